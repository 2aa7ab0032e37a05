/*
 * Tests the trace log's level filter, message limits, prefixes and size limit, its settings file
 * and append mode, the named lock with its timeout, the copy sent to a viewer object, writing from
 * two processes and the logging macro. LogFixture gives each test a fresh folder, a lock name of
 * its own and a log that is opened at LOGLEVEL_OFF and only then set to the wanted level. Lines
 * splits file content at '\n' and drops the empty piece after the last line end, leaving the '\r'
 * on each line.
 */
#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <chrono>
#include <gtest/gtest.h>

#include "ProgramFolder.h"
#include "TestSupport.h"
#include "TextCodec.h"
#include "TraceLog.h"

namespace {

// Tests run in parallel processes: each log gets a lock of its own.
QByteArray UniqueMutexName()
{
    // The process id and a running counter together keep names apart both between parallel test
    // processes and between logs of one test.
    static int counter = 0;
    return "osr-test-" + QByteArray::number(QCoreApplication::applicationPid()) + "-" + QByteArray::number(++counter) +
           " LoggingMutex";
}

// "a\r\nb\r\n" becomes {"a\r", "b\r"}.
QList<QByteArray> Lines(const QByteArray& content)
{
    QList<QByteArray> lines = content.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

struct LogFixture
{
    CTestFolder folder;
    QByteArray mutexName = UniqueMutexName();
    // mutexName is declared before log, so it is built first and its constData pointer is valid
    // when the log is constructed.
    CTraceLog log{mutexName.constData()};
    QString path = folder.File("test.log");

    void Open(int level)
    {
        log.SetLevel(LOGLEVEL_OFF); // no header line
        ASSERT_TRUE(log.Open(path.toLocal8Bit().constData()));
        log.SetLevel(level);
    }
    QByteArray Content() const { return folder.Read("test.log"); }
};

} // namespace

TEST(TraceLog, LevelFiltering)
{
    struct Case
    {
        int configured;
        int line;
        bool written;
    };
    // A line is written when its level reaches the configured one: at 30, WARNING, ERROR and FATAL
    // are written, INFO and DEBUG are not; at LOGLEVEL_OFF nothing is written, not even a line at
    // or above OFF.
    const Case cases[] = {
        {0, LOGLEVEL_TRACE, true},           {30, LOGLEVEL_INFO, false},
        {30, LOGLEVEL_DEBUG, false},         {30, LOGLEVEL_WARNING, true},
        {30, LOGLEVEL_ERROR, true},          {30, LOGLEVEL_FATAL, true},
        {50, LOGLEVEL_ERROR, false},         {LOGLEVEL_OFF, LOGLEVEL_FATAL, false},
        {LOGLEVEL_OFF, LOGLEVEL_OFF, false}, {LOGLEVEL_OFF, LOGLEVEL_OFF + 1, false},
    };
    for (const Case& c : cases) {
        // A new fixture per case, so each case reads a file holding only its own line.
        LogFixture f;
        f.Open(c.configured);
        f.log.Log(c.line, "line %d", 1);
        // By default a line is the bare message followed by CR LF, with no prefix.
        EXPECT_EQ(f.Content() == "line 1\r\n", c.written) << c.configured << " " << c.line;
    }
}

TEST(TraceLog, NullFormatAndLongMessage)
{
    LogFixture f;
    f.Open(0);
    // A null format writes nothing, not even a line end.
    f.log.Log(LOGLEVEL_ERROR, nullptr);
    EXPECT_TRUE(f.Content().isEmpty());
    const std::string longText(5000, 'x');
    f.log.Error("%s", longText.c_str());
    // 5000 characters are cut to 4095, and the line end is still added.
    EXPECT_EQ(f.Content(), QByteArray(4095, 'x') + "\r\n");
}

TEST(TraceLog, BothPrefixes)
{
    LogFixture f;
    f.Open(0);
    f.log.SetTimePrefix(true);
    f.log.SetThreadPrefix(true);
    f.log.Info("hello");
    // The time carries milliseconds after a third colon, and the thread id is hexadecimal with at
    // least four digits.
    const QRegularExpression shape("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d:\\d{3} 0x[0-9A-F]{4,} hello\\r\\n$");
    EXPECT_TRUE(shape.match(QString::fromLatin1(f.Content())).hasMatch()) << f.Content().constData();
}

TEST(TraceLog, SizeLimitEmptiesTheFileFirst)
{
    LogFixture f;
    f.Open(0);
    f.log.SetMaxFileSize(1000);
    // 998 characters plus CR LF reach the 1000-byte limit exactly; the next line empties the file
    // before it is written instead of appending.
    f.log.Trace("%s", std::string(998, 'a').c_str()); // exactly 1000 bytes with the line end
    ASSERT_EQ(f.Content().size(), 1000);
    f.log.Trace("next");
    EXPECT_EQ(f.Content(), "next\r\n");
}

TEST(TraceLog, SettingsFileGivesLevelAndHeader)
{
    CTestFolder folder;
    folder.Write("p.cfg", "[Settings]\r\nLogLevel=20\r\n");
    CTraceLog log(UniqueMutexName().constData());
    // LogLevel under [Settings] sets the level: 20 lets Warning through but not Trace.
    log.ReadConfig(folder.File("p.cfg").toLocal8Bit().constData());
    EXPECT_EQ(log.GetLevel(), 20);
    ASSERT_TRUE(log.Open(folder.File("p.log").toLocal8Bit().constData()));
    log.Trace("not written");
    log.Warning("written");
    const auto lines = Lines(folder.Read("p.log"));
    ASSERT_EQ(lines.size(), 2);
    // Opening at a level other than OFF writes a header naming the executable and its version as
    // the file's first line.
    EXPECT_EQ(lines[0], "#TraceLog gestartet von '" + GetExecutablePath().toLocal8Bit() + "' Version 1.0.0.0\r");

    // The log holds Windows-1252 text like every other line: so does the path in the header.
    OverrideExecutablePathForTesting(folder.File("Gerät"));
    ASSERT_TRUE(log.Open(folder.File("p.log").toLocal8Bit().constData()));
    OverrideExecutablePathForTesting(QString());
    EXPECT_EQ(Lines(folder.Read("p.log")).value(0), "#TraceLog gestartet von '" +
                                                        QByteArray::fromStdString(ToCp1252(folder.File("Gerät"))) +
                                                        "' Version 0.0.0.0\r");
    // lines was read before the reopen, so it still holds the first file's second line.
    EXPECT_EQ(lines[1], "written\r");

    CTraceLog missing(UniqueMutexName().constData());
    missing.ReadConfig(folder.File("none.cfg").toLocal8Bit().constData());
    // A missing settings file leaves the level at LOGLEVEL_OFF.
    EXPECT_EQ(missing.GetLevel(), LOGLEVEL_OFF);
}

TEST(TraceLog, OpenWithoutAppendEmptiesWithAppendKeeps)
{
    CTestFolder folder;
    folder.Write("a.log", "old\r\n");
    CTraceLog log(UniqueMutexName().constData());
    // Append must be set before Open for the old content to stay.
    log.SetAppend(true);
    ASSERT_TRUE(log.Open(folder.File("a.log").toLocal8Bit().constData()));
    log.SetLevel(0);
    log.Trace("new");
    EXPECT_EQ(folder.Read("a.log"), "old\r\nnew\r\n");
    log.SetAppend(false);
    log.SetLevel(LOGLEVEL_OFF);
    ASSERT_TRUE(log.Open(folder.File("a.log").toLocal8Bit().constData()));
    EXPECT_TRUE(folder.Read("a.log").isEmpty());
    // A failed Open leaves the log closed.
    EXPECT_FALSE(log.Open(folder.File("no/such/folder/a.log").toLocal8Bit().constData()));
    EXPECT_FALSE(log.IsOpen());
}

TEST(TraceLog, BusyLockDropsTheLineAfterAtMost500ms)
{
    LogFixture f;
    f.Open(0);
    // A second lock of the same name holds the log's lock, so the write has to wait; it gives up
    // after about 500 ms and drops the line, and the lower bound of 450 ms leaves room for timer
    // slack.
    CNamedMutex other(QString::fromLatin1(f.mutexName));
    ASSERT_TRUE(other.Lock(100));
    const auto start = std::chrono::steady_clock::now();
    f.log.Error("dropped");
    const auto waited = std::chrono::steady_clock::now() - start;
    other.Unlock();
    EXPECT_GE(waited, std::chrono::milliseconds(450));
    EXPECT_TRUE(f.Content().isEmpty());
    // Once the lock is free, lines are written again.
    f.log.Error("kept");
    EXPECT_EQ(f.Content(), "kept\r\n");
}

TEST(TraceLog, ViewerWindowGetsACopyOfEachLine)
{
    struct Viewer : QObject
    {
        QList<QByteArray> lines;
        bool event(QEvent* e) override
        {
            // Every other event goes on to QObject.
            if (e->type() != CTraceLineEvent::EventType())
                return QObject::event(e);
            lines.append(static_cast<CTraceLineEvent*>(e)->Line());
            return true;
        }
    } viewer;
    CTraceLog log(UniqueMutexName().constData());
    log.SetLevel(0);
    // The line reaches the viewer as a posted event, without a line end, and no file has to be
    // open for it.
    log.SetViewerWindow(&viewer);
    log.Trace("to the viewer %d", 7);
    QCoreApplication::processEvents();
    EXPECT_EQ(viewer.lines, QList<QByteArray>{"to the viewer 7"});
}

TEST(TraceLog, TwoProcessesAppendingInterleaveOnlyWholeLines)
{
    CTestFolder folder;
    const QString path = folder.File("shared.log");
    folder.Write("shared.log", "");
    const int linesEach = 2000;
    QProcess a, b;
    for (QProcess* p : {&a, &b})
        p->start(TRACELOG_WRITER, {path, p == &a ? "A" : "B", QString::number(linesEach)});
    ASSERT_TRUE(a.waitForFinished(60000));
    ASSERT_TRUE(b.waitForFinished(60000));
    ASSERT_EQ(a.exitCode(), 0);
    ASSERT_EQ(b.exitCode(), 0);

    const auto lines = Lines(folder.Read("shared.log"));
    // Not a line is lost: 2 × 2000.
    ASSERT_EQ(lines.size(), 2 * linesEach);
    int countA = 0;
    int countB = 0;
    // A torn or mixed line would fail to match this pattern.
    const QRegularExpression whole("^([AB]) line (\\d+) x{200}\\r$");
    for (const QByteArray& line : lines) {
        const auto match = whole.match(QString::fromLatin1(line));
        ASSERT_TRUE(match.hasMatch()) << line.constData();
        (match.captured(1) == "A" ? countA : countB)++;
    }
    EXPECT_EQ(countA, linesEach);
    EXPECT_EQ(countB, linesEach);
}

TEST(TraceLog, MacroAddsSourceAndLineAndSkipsArgumentsWhenOff)
{
    CTestFolder folder;
    g_traceLog.SetLevel(LOGLEVEL_OFF);
    ASSERT_TRUE(g_traceLog.Open(folder.File("g.log").toLocal8Bit().constData()));
    int evaluated = 0;
    auto count = [&] { return ++evaluated; };
    // With the level off the macro does not evaluate its arguments.
    OSR_ERROR("off %d", count());
    EXPECT_EQ(evaluated, 0);
    g_traceLog.SetLevel(0);
    OSR_ERROR("CTest::Run failed %d", count());
    // g_traceLog is shared by the whole test program: it is closed before the file is read and set
    // back to LOGLEVEL_OFF for the other tests.
    g_traceLog.Close();
    g_traceLog.SetLevel(LOGLEVEL_OFF);
    EXPECT_EQ(evaluated, 1);
    // The macro puts the source file name and line number in brackets before the message.
    EXPECT_TRUE(folder.Read("g.log").startsWith("TraceLogTest.cpp["));
    EXPECT_TRUE(folder.Read("g.log").endsWith("] CTest::Run failed 1\r\n"));
}
