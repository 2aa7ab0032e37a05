/*
 * Formats a log line into the given trace log, doing nothing without a log or an enabled level.
 */
#include "UpliftLog.h"

#include <cstdarg>

void UpliftLogLine(CTraceLog* traceLog, int level, const char* format, ...)
{
    if (!traceLog || !traceLog->IsEnabled(level))
        return;
    va_list arguments;
    va_start(arguments, format);
    traceLog->LogV(level, format, arguments);
    va_end(arguments);
}
