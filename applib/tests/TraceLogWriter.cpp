// Appends numbered lines to a log file, as a second instance of a program would.
#include <QCoreApplication>
#include <string>

#include "TraceLog.h"

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    CTraceLog log("osr-test-interleave LoggingMutex");
    log.SetAppend(true);
    if (!log.Open(argv[1]))
        return 1;
    log.SetLevel(LOGLEVEL_TRACE);
    const std::string padding(200, 'x');
    const int count = std::stoi(argv[3]);
    for (int i = 0; i < count; ++i)
        log.Trace("%s line %d %s", argv[2], i, padding.c_str());
    return 0;
}
