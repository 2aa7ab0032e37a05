/*
 * Writes formatted log lines, with optional time and thread prefixes, to a log file and to an
 * optional viewer object. Settings come by default from a .cfg file beside the executable. Open
 * names and opens the file, and OpenConfigured opens it only when a level is set. Each line is
 * appended with one write under a named mutex, so processes of the same executable can share the
 * file.
 */
#include "TraceLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FileVersion.h"
#include "IniFile.h"
#include "ProgramFolder.h"
#include "TextCodec.h"

// The process-wide log, made with the default mutex name.
CTraceLog g_traceLog;

namespace {

// Longer messages are cut to this many bytes.
constexpr int kMaxMessage = 4095;
constexpr int kLockWaitMs = 500;

QString ExecutableWithoutExtension()
{
    const QString path = GetExecutablePath();
    const qsizetype slash = path.lastIndexOf('/');
    const qsizetype dot = path.lastIndexOf('.');
    // Only a dot after the last slash counts: "/opt/v1.2/tool" stays whole, and
    // "/opt/app/tool.bin" becomes "/opt/app/tool".
    return dot > slash ? path.left(dot) : path;
}

QByteArray FormatMessage(const char* format, va_list arguments)
{
    char buffer[kMaxMessage + 1];
    // vsnprintf returns the length the full text would have, so that length is clamped to what the
    // buffer held; an encoding error gives an empty message.
    const int length = std::vsnprintf(buffer, sizeof buffer, format, arguments);
    if (length < 0)
        return {};
    return QByteArray(buffer, std::min(length, kMaxMessage));
}

} // namespace

QEvent::Type CTraceLineEvent::EventType()
{
    // Registered once; Qt takes the hint only when that number is free, and otherwise picks
    // another.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType(QEvent::User + WM_TRACE_LINE));
    return type;
}

CTraceLog::CTraceLog(const char* mutexName)
    : m_mutex(std::make_unique<CNamedMutex>(mutexName ? QString::fromLocal8Bit(mutexName) : DefaultMutexName()))
{
}

CTraceLog::~CTraceLog()
{
    Close();
}

QString CTraceLog::DefaultMutexName()
{
    const QString path = GetExecutablePath();
    // Named after the executable file, so every process of the same program locks the same mutex.
    return path.mid(path.lastIndexOf('/') + 1) + " LoggingMutex";
}

QString CTraceLog::DefaultSettingsFileName()
{
    return ExecutableWithoutExtension() + ".cfg";
}

QString CTraceLog::DefaultLogFileName(const char* subFolder, bool stamp)
{
    QString name;
    if (subFolder) {
        const QString base = ExecutableWithoutExtension();
        name = GetExecutableFolder() + QString::fromLocal8Bit(subFolder) + "/" + base.mid(base.lastIndexOf('/') + 1);
    } else {
        name = ExecutableWithoutExtension();
    }
    // The stamp uses hyphens in the time, so the file name holds no colons.
    if (stamp)
        name += QDateTime::currentDateTime().toString(" yyyy-MM-dd HH-mm-ss");
    return name + ".log";
}

BOOL CTraceLog::Open(const char* fileName)
{
    // Opening again closes any open file first.
    Close();
    const QString path = fileName ? QString::fromLocal8Bit(fileName) : DefaultLogFileName(m_subFolder, m_fileNameStamp);
    // Writes always go to the current end, so several openers never overwrite each
    // other's lines; without append the file is emptied first.
    int flags = O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC;
    if (!m_append)
        flags |= O_TRUNC;
    m_fd = ::open(QFile::encodeName(path).constData(), flags, 0644);
    if (m_fd < 0)
        return FALSE;
    const auto version = ProgramFileVersion().value_or(FileVersionNumbers{0, 0, 0, 0});
    Log(LOGLEVEL_INFO, "#TraceLog gestartet von '%s' Version %d.%d.%d.%d", ToCp1252(GetExecutablePath()).c_str(),
        version[0], version[1], version[2], version[3]);
    return TRUE;
}

BOOL CTraceLog::ReadConfig(const char* settingsFile)
{
    const QString path = settingsFile ? QString::fromLocal8Bit(settingsFile) : DefaultSettingsFileName();
    // Missing keys leave logging and flushing off; the result is always TRUE.
    m_level = static_cast<int>(ReadIniInt(path, "Settings", "LogLevel", LOGLEVEL_OFF));
    m_flush = ReadIniInt(path, "Settings", "FlushBuffers", 0) != 0;
    return TRUE;
}

void CTraceLog::OpenConfigured()
{
    if (IsOpen())
        return;
    // The settings file is read only while logging is still off, so a level set in code is kept.
    if (m_level == LOGLEVEL_OFF)
        ReadConfig();
    if (m_level != LOGLEVEL_OFF)
        Open();
}

void CTraceLog::Close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void CTraceLog::LogV(int level, const char* format, va_list arguments)
{
    if (!format || !IsEnabled(level))
        return;
    const QByteArray message = FormatMessage(format, arguments);

    QByteArray line;
    if (m_timePrefix) {
        timespec ticks{};
        clock_gettime(CLOCK_MONOTONIC, &ticks);
        // Only the millisecond part comes from the monotonic clock: 12 s and 345678901 ns give
        // 345.
        const long milliseconds = (ticks.tv_sec * 1000L + ticks.tv_nsec / 1000000L) % 1000L;
        char stamp[40];
        std::snprintf(stamp, sizeof stamp, "%s:%03ld ",
                      QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm:ss").toLatin1().constData(),
                      milliseconds);
        line += stamp;
    }
    if (m_threadPrefix) {
        char thread[24];
        // The thread id in hexadecimal, at least four digits wide.
        std::snprintf(thread, sizeof thread, "0x%04X ", static_cast<unsigned>(gettid()));
        line += thread;
    }
    line += message;

    // The viewer gets its own copy of the line even when no file is open.
    if (m_viewer)
        QCoreApplication::postEvent(m_viewer, new CTraceLineEvent(line));
    if (m_fd >= 0)
        WriteLine(line);
}

void CTraceLog::WriteLine(const QByteArray& line)
{
    CNamedMutexLocker lock(*m_mutex, kLockWaitMs);
    if (!lock.IsLocked())
        return; // dropped, as a busy log must never stall the program
    if (m_sizeLimitOn) {
        struct stat info
        {
        };
        // Once the file has reached the limit it is emptied, and append mode puts this line at its
        // start.
        if (::fstat(m_fd, &info) == 0 && static_cast<unsigned long long>(info.st_size) >= m_sizeLimit)
            (void)::ftruncate(m_fd, 0);
    }
    // One write per line: other processes appending to the same file see whole lines.
    const QByteArray whole = line + "\r\n";
    (void)::write(m_fd, whole.constData(), static_cast<size_t>(whole.size()));
    // Syncs only with FlushBuffers set, as each sync waits for the disk.
    if (m_flush)
        ::fdatasync(m_fd);
}

void CTraceLog::Log(int level, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    LogV(level, format, arguments);
    va_end(arguments);
}

// Each level writer is the same variadic forwarder to LogV with its own level.
#define OSR_TRACE_LEVEL_WRITER(name, level)       \
    void CTraceLog::name(const char* format, ...) \
    {                                             \
        va_list arguments;                        \
        va_start(arguments, format);              \
        LogV(level, format, arguments);           \
        va_end(arguments);                        \
    }

OSR_TRACE_LEVEL_WRITER(Trace, LOGLEVEL_TRACE)
OSR_TRACE_LEVEL_WRITER(Debug, LOGLEVEL_DEBUG)
OSR_TRACE_LEVEL_WRITER(Info, LOGLEVEL_INFO)
OSR_TRACE_LEVEL_WRITER(Warning, LOGLEVEL_WARNING)
OSR_TRACE_LEVEL_WRITER(Error, LOGLEVEL_ERROR)
OSR_TRACE_LEVEL_WRITER(Fatal, LOGLEVEL_FATAL)
