#pragma once
// Text lines with a severity level, written to a log file beside the program. Writes are
// held apart across threads and processes by a named lock.

#include <QEvent>
#include <QObject>
#include <QString>
#include <cstdarg>
#include <memory>

#include "NamedMutex.h"
#include "WinTypes.h"

enum TraceLevel : int {
    LOGLEVEL_TRACE = 0,
    LOGLEVEL_DEBUG = 10,
    LOGLEVEL_INFO = 20,
    LOGLEVEL_WARNING = 30,
    LOGLEVEL_ERROR = 40,
    LOGLEVEL_FATAL = 50,
    LOGLEVEL_OFF = 9999999,
};

// Message posted to the viewer window for each line (WM_USER+229).
constexpr int WM_TRACE_LINE = 1253;

// The event a viewer window receives; it owns a copy of the line.
class CTraceLineEvent : public QEvent
{
public:
    static QEvent::Type EventType();
    explicit CTraceLineEvent(QByteArray line) : QEvent(EventType()), m_line(std::move(line)) {}
    const QByteArray& Line() const { return m_line; }

private:
    QByteArray m_line;
};

class CTraceLog
{
public:
    // Without a name the lock is named after the executable: "<file name> LoggingMutex".
    explicit CTraceLog(const char* mutexName = nullptr);
    virtual ~CTraceLog();
    CTraceLog(const CTraceLog&) = delete;
    CTraceLog& operator=(const CTraceLog&) = delete;

    BOOL Open(const char* fileName = nullptr);
    BOOL IsOpen() const { return m_fd >= 0; }
    BOOL ReadConfig(const char* settingsFile = nullptr);
    // What every program does at start: the level of its settings file unless one was set,
    // and the log opened when that level writes anything.
    void OpenConfigured();
    void Close();

    void SetLevel(int level) { m_level = level; }
    int GetLevel() const { return m_level; }
    void SetViewerWindow(QObject* viewer) { m_viewer = viewer; }
    void SetFlushBuffers(bool flush) { m_flush = flush; }
    void SetFileNameStamp(bool stamp) { m_fileNameStamp = stamp; }
    void SetTimePrefix(bool on) { m_timePrefix = on; }
    void SetThreadPrefix(bool on) { m_threadPrefix = on; }
    void SetSubFolder(const char* folder) { m_subFolder = folder; }
    void SetAppend(bool append) { m_append = append; }
    void SetMaxFileSize(unsigned bytes)
    {
        m_sizeLimitOn = bytes != 0;
        m_sizeLimit = bytes;
    }

    // Whether a line of this level would be written.
    bool IsEnabled(int level) const { return m_level != LOGLEVEL_OFF && level >= m_level; }

    void Log(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void LogV(int level, const char* format, va_list arguments) __attribute__((format(printf, 3, 0)));
    void Trace(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Debug(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Info(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Warning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Error(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Fatal(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Names derived from the executable path.
    static QString DefaultLogFileName(const char* subFolder, bool stamp);
    static QString DefaultSettingsFileName();
    static QString DefaultMutexName();

private:
    void WriteLine(const QByteArray& line);

    int m_fd = -1;
    std::unique_ptr<CNamedMutex> m_mutex;
    int m_level = LOGLEVEL_OFF;
    QObject* m_viewer = nullptr;
    bool m_flush = false;
    bool m_fileNameStamp = false;
    bool m_timePrefix = false;
    bool m_threadPrefix = false;
    const char* m_subFolder = nullptr;
    bool m_append = false;
    bool m_sizeLimitOn = false;
    unsigned m_sizeLimit = 0;
};

extern CTraceLog g_traceLog;

// The source file name without its folder, for the "%s[%d] " prefix of log lines.
constexpr const char* TraceSourceName(const char* path)
{
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    return name;
}

// Every line of the suite's code starts with the source file name and line number.
// Arguments are evaluated only when the line is written; "%s" arguments are
// Windows-1252 bytes (ToCp1252).
#define OSR_LOG(level, format, ...)                                                                                  \
    do {                                                                                                             \
        if (g_traceLog.IsEnabled(level))                                                                             \
            g_traceLog.Log(level, "%s[%d] " format, TraceSourceName(__FILE__), __LINE__ __VA_OPT__(, ) __VA_ARGS__); \
    } while (false)
#define OSR_TRACE(format, ...) OSR_LOG(LOGLEVEL_TRACE, format __VA_OPT__(, ) __VA_ARGS__)
#define OSR_WARNING(format, ...) OSR_LOG(LOGLEVEL_WARNING, format __VA_OPT__(, ) __VA_ARGS__)
#define OSR_ERROR(format, ...) OSR_LOG(LOGLEVEL_ERROR, format __VA_OPT__(, ) __VA_ARGS__)
