#pragma once
// The log lines of the update component: each of its parts writes to the trace log its
// program gave it, with the source name and line in front.

#include "TraceLog.h"

// Nothing when there is no log or it does not take the level.
void UpliftLogLine(CTraceLog* traceLog, int level, const char* format, ...) __attribute__((format(printf, 3, 4)));

// For members of a class with a CTraceLog* m_traceLog.
#define UPLIFT_LOG(level, format, ...) \
    UpliftLogLine(m_traceLog, level, "%s[%d] " format, TraceSourceName(__FILE__), __LINE__ __VA_OPT__(, ) __VA_ARGS__)
