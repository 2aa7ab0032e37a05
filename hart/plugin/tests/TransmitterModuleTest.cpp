#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "HartTestSupport.h"
#include "TestSupport.h"
#include "TraceLog.h"
#include "TransmitterModule.h"

namespace {

// A module with nothing of its own but what the queue tests need.
class CQueueModule final : public CTransmitterModule
{
public:
    ~CQueueModule() override = default;
    int CreatePages(QWidget* parent, int, int, int, int) override
    {
        parentWindow = parent;
        return 0;
    }
    void DestroyPages() override {}
    int GetPageCount() override { return 0; }
    CDialogPage* GetPage(int) override { return nullptr; }
    int Connect(CHartPort* lent) override
    {
        port = lent;
        return 0;
    }
    void Logout() override {}
    void ReadAll(QWidget*) override {}
    void WriteAll(QWidget*) override {}
    BOOL GetSupportedDeviceTypes(const std::uint8_t**, int*) override { return FALSE; }
    void Log(const QString& text) override
    {
        CTransmitterModule::Log(text);
        if (onLog)
            onLog(text);
    }

    std::function<void(const QString&)> onLog;
};

QProgressDialog* ShownProgress()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QProgressDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

class TransmitterModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previousFolder = QDir::currentPath();
        QDir::setCurrent(folder.Path());
        ASSERT_TRUE(line.port.IsOpen());
        ASSERT_TRUE(line.Identify());
        module = std::make_unique<CQueueModule>();
        line.driver.SetNotifySink(module.get());
        module->driver = &line.driver;
    }

    void TearDown() override
    {
        line.driver.SetNotifySink(nullptr);
        module.reset();
        QDir::setCurrent(m_previousFolder);
    }

    // Records of the commands, with their priorities, queued in this order.
    void Queue(std::initializer_list<std::pair<int, int>> commands)
    {
        for (auto [number, priority] : commands) {
            auto record = std::make_unique<CHartCommand>();
            ASSERT_TRUE(line.driver.GetCommand(number, *record));
            record->executionPriority = priority;
            module->commandQueue.push_back(record.get());
            records.push_back(std::move(record));
        }
    }

    QStringList LogLines() const
    {
        return QString::fromLatin1(folder.Read(QStringLiteral("Hart.log"))).split(QLatin1Char('\n'));
    }
    QStringList ExecutedCommands() const { return LogLines().filter(QRegularExpression(QStringLiteral("^Command "))); }

    CTestFolder folder;
    CSimulatedLine line;
    std::unique_ptr<CQueueModule> module;
    std::vector<std::unique_ptr<CHartCommand>> records;

private:
    QString m_previousFolder;
};

} // namespace

TEST_F(TransmitterModuleTest, QueueRunsByPriorityWithoutProgressForTwo)
{
    Queue({{1, 10}, {2, 200}, {3, 100}});
    bool progressShown = false;
    module->onLog = [&](const QString&) { progressShown = progressShown || ShownProgress(); };
    EXPECT_EQ(module->RunCommandQueue(FALSE), 0);
    EXPECT_EQ(ExecutedCommands(),
              QStringList({"Command 002 Read Current and Percent of Range",
                           "Command 003 Read Current and Dynamic Variables", "Command 001 Read Primary Variable"}))
        << LogLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(progressShown);
    // The caller empties the queue.
    EXPECT_EQ(module->commandQueue.size(), 3u);

    module->commandQueue.clear();
    Queue({{1, 1}, {3, 2}});
    EXPECT_EQ(module->RunCommandQueue(TRUE), 0);
    EXPECT_FALSE(progressShown);
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(TransmitterModuleTest, SortHandlesEqualAndManyPriorities)
{
    const int priorities[] = {5, 9, 5, 1, 9, 200, 0, 5, 77, 3, 3};
    for (int priority : priorities)
        Queue({{1, priority}});
    module->SortQueue(0, static_cast<int>(module->commandQueue.size()) - 1, FALSE);
    for (std::size_t i = 1; i < module->commandQueue.size(); ++i)
        EXPECT_GE(module->commandQueue[i - 1]->executionPriority, module->commandQueue[i]->executionPriority);
    module->SortQueue(0, static_cast<int>(module->commandQueue.size()) - 1, TRUE);
    for (std::size_t i = 1; i < module->commandQueue.size(); ++i)
        EXPECT_LE(module->commandQueue[i - 1]->executionPriority, module->commandQueue[i]->executionPriority);
}

TEST_F(TransmitterModuleTest, AbortOnFailureCountsTheRest)
{
    for (BOOL showProgress : {FALSE, TRUE}) {
        SCOPED_TRACE(showProgress);
        module->commandQueue.clear();
        Queue({{1, 40}, {2, 30}, {3, 20}, {1, 10}});
        module->commandQueue[1]->abortOnFailure = TRUE;
        // The device falls silent when the second record is sent.
        int started = 0;
        module->onLog = [&](const QString& text) {
            if (text.startsWith(QStringLiteral("Command ")) && ++started == 2) {
                CHartSimulator::Faults silent;
                silent.silent = true;
                line.simulator.SetFaults(silent);
            }
        };
        EXPECT_EQ(module->RunCommandQueue(showProgress), 3);
        EXPECT_EQ(started, 2);
        EXPECT_TRUE(records[records.size() - 3]->errorFlag);
        line.simulator.SetFaults({});
        line.Settle(50);
    }
    EXPECT_FALSE(ShownProgress());
}

TEST_F(TransmitterModuleTest, CancellingTheProgressCountsTheRest)
{
    Queue({{1, 50}, {2, 40}, {3, 30}, {1, 20}, {2, 10}});
    bool pressed = false;
    QString title;
    module->onLog = [&](const QString& text) {
        // The user presses cancel while the first record is exchanged.
        if (pressed || !text.startsWith(QStringLiteral("Command ")))
            return;
        QProgressDialog* dialog = ShownProgress();
        if (!dialog)
            return;
        title = dialog->windowTitle();
        EXPECT_FALSE(dialog->windowFlags() & Qt::WindowMinimizeButtonHint);
        if (auto* cancel = dialog->findChild<QPushButton*>()) {
            EXPECT_EQ(cancel->text(), line.driver.Translate(QStringLiteral("Progress Cancel")));
            QTest::mouseClick(cancel, Qt::LeftButton);
            pressed = true;
        }
    };
    line.simulator.SetResponseCode(32); // every record fails: device busy
    EXPECT_EQ(module->RunCommandQueue(TRUE), 1 + 4);
    EXPECT_TRUE(pressed);
    // The records not run are marked, without an error text of a run: nothing takes them for answered.
    EXPECT_EQ(module->NotRunCount(), 4);
    EXPECT_FALSE(records[0]->errorText.isEmpty());
    for (std::size_t i = 1; i < records.size(); ++i) {
        EXPECT_TRUE(records[i]->errorFlag) << i;
        EXPECT_TRUE(records[i]->errorText.isEmpty()) << i;
    }
    EXPECT_EQ(title, line.driver.Translate(QStringLiteral("Progress Title")));
    EXPECT_EQ(ExecutedCommands().size(), 1);
    EXPECT_FALSE(ShownProgress());
}

// The device's end of the line goes while the run is under way: the record that meets the
// hung-up line is tried once and fails, and the records after it are not run.
TEST_F(TransmitterModuleTest, AHungUpLineStopsTheRunAndCountsTheRestNotRun)
{
    Queue({{1, 20}, {2, 10}});
    EXPECT_EQ(module->RunCommandQueue(FALSE), 0);
    EXPECT_FALSE(module->LostLine());

    module->commandQueue.clear();
    records.clear();
    Queue({{1, 50}, {2, 40}, {3, 30}, {1, 20}, {2, 10}});
    int started = 0;
    module->onLog = [&](const QString& text) {
        if (text.startsWith(QStringLiteral("Command ")) && ++started == 2)
            line.simulator.Stop();
    };
    const qsizetype before = LogLines().size();
    EXPECT_EQ(module->RunCommandQueue(TRUE), 1 + 3);
    EXPECT_TRUE(module->LostLine());
    EXPECT_EQ(module->NotRunCount(), 3);
    EXPECT_EQ(started, 2);
    EXPECT_FALSE(records[1]->errorText.isEmpty());
    for (std::size_t i = 2; i < records.size(); ++i) {
        EXPECT_TRUE(records[i]->errorFlag) << i;
        EXPECT_TRUE(records[i]->errorText.isEmpty()) << i;
    }
    EXPECT_EQ(LogLines().mid(before - 1).filter(QRegularExpression(QStringLiteral("^TX: "))).size(), 2);
    EXPECT_FALSE(ShownProgress());
}

TEST_F(TransmitterModuleTest, NoDriverRunsNothing)
{
    Queue({{1, 1}, {2, 2}, {3, 3}});
    module->driver = nullptr;
    const int requests = line.simulator.Requests();
    EXPECT_EQ(module->RunCommandQueue(TRUE), 3);
    EXPECT_EQ(module->NotRunCount(), 3);
    for (const auto& record : records)
        EXPECT_TRUE(record->errorFlag);
    QCoreApplication::processEvents();
    EXPECT_EQ(line.simulator.Requests(), requests);
    EXPECT_FALSE(ShownProgress());
}

TEST_F(TransmitterModuleTest, LogLinesFromBothThreadsStayWhole)
{
    // A new module empties the log.
    module->Log(QStringLiteral("from before"));
    line.driver.SetNotifySink(nullptr);
    module = std::make_unique<CQueueModule>();
    EXPECT_EQ(folder.Read(QStringLiteral("Hart.log")), QByteArray());

    const QString threadLine = QStringLiteral("cyclic ") + QString(200, QLatin1Char('c'));
    const QString windowLine = QStringLiteral("window ") + QString(200, QLatin1Char('w'));
    std::thread other([&] {
        for (int i = 0; i < 500; ++i)
            module->Log(threadLine);
    });
    for (int i = 0; i < 500; ++i)
        module->Log(windowLine);
    other.join();
    QStringList lines = LogLines();
    ASSERT_EQ(lines.takeLast(), QString()); // the last line break
    EXPECT_EQ(lines.size(), 1000);
    EXPECT_EQ(lines.count(threadLine), 500);
    EXPECT_EQ(lines.count(windowLine), 500);
    // Umlauts as the suite's text files hold them.
    module->Log(QStringLiteral("Gerät"));
    EXPECT_TRUE(folder.Read(QStringLiteral("Hart.log")).endsWith("Ger\xe4t\n"));
}

TEST(TransmitterModuleLogTest, WorksOnWithoutALogFile)
{
    CTestFolder folder;
    const QString previous = QDir::currentPath();
    QDir().mkdir(folder.File("Hart.log")); // a folder where the file should be
    QDir::setCurrent(folder.Path());
    {
        CQueueModule module;
        EXPECT_FALSE(module.logFile.isOpen());
        module.Log(QStringLiteral("nowhere"));
        EXPECT_EQ(module.RunCommandQueue(TRUE), 0);
    }
    QDir::setCurrent(previous);
}

// "Hart.log" in the current folder that is a link, or anything but a plain file, is left as it
// is and the module works without a log.
namespace {

// A module started in folder, whose "Hart.log" it must not open, logs into nothing; the trace
// log goes to trace.
void RunModuleWithoutItsLog(const CTestFolder& folder, const CTestFolder& trace)
{
    g_traceLog.SetLevel(LOGLEVEL_OFF);
    ASSERT_TRUE(g_traceLog.Open(trace.File("trace.log").toLocal8Bit().constData()));
    g_traceLog.SetLevel(LOGLEVEL_TRACE);
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.Path());
    {
        CQueueModule module;
        EXPECT_FALSE(module.logFile.isOpen());
        module.Log(QStringLiteral("written nowhere"));
        module.LogFailure(QStringLiteral("failed nowhere"));
    }
    QDir::setCurrent(previous);
    g_traceLog.Close();
    g_traceLog.SetLevel(LOGLEVEL_OFF);
}

} // namespace

TEST(TransmitterModuleLogTest, LeavesALinkOrAnythingButAPlainFileAlone)
{
    CTestFolder outside;
    outside.Write("target.txt", "someone else's file\n");
    const struct
    {
        const char* name;
        std::function<bool(const QString& log)> make;
    } cases[] = {
        {"link to a file", [&](const QString& log) { return QFile::link(outside.File("target.txt"), log); }},
        {"link to nothing", [&](const QString& log) { return QFile::link(outside.File("created.txt"), log); }},
        {"second name of a file",
         [&](const QString& log) {
             return ::link(QFile::encodeName(outside.File("target.txt")).constData(),
                           QFile::encodeName(log).constData()) == 0;
         }},
        {"pipe", [](const QString& log) { return ::mkfifo(QFile::encodeName(log).constData(), 0600) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTestFolder folder;
        CTestFolder trace;
        ASSERT_TRUE(c.make(folder.File("Hart.log")));
        RunModuleWithoutItsLog(folder, trace);
        EXPECT_EQ(outside.Read("target.txt"), QByteArray("someone else's file\n"));
        EXPECT_FALSE(QFile::exists(outside.File("created.txt")));
        EXPECT_TRUE(trace.Read("trace.log").contains("'Hart.log' not opened: "))
            << trace.Read("trace.log").toStdString();
    }
}

// In a shared folder another user's "Hart.log" keeps its content; the module works on without
// a log and says why in the trace log.
TEST(TransmitterModuleLogTest, LeavesAnotherUsersLogAlone)
{
    CTestFolder folder;
    CTestFolder trace;
    folder.Write("Hart.log", "another user's traffic\n");
    const QByteArray log = QFile::encodeName(folder.File("Hart.log"));
    if (::chown(log.constData(), 65534, 65534) != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    ::chmod(log.constData(), 0666);
    RunModuleWithoutItsLog(folder, trace);
    EXPECT_EQ(folder.Read("Hart.log"), QByteArray("another user's traffic\n"));
    struct stat info
    {
    };
    ASSERT_EQ(::stat(log.constData(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_TRUE(trace.Read("trace.log").contains("'Hart.log' not opened: owned by another user"))
        << trace.Read("trace.log").toStdString();
}

// With the device away, every reconnect attempt logs the same lines. Over a day of attempts
// (the clock in the test's hand) each failure line is written once an hour with its count,
// and the log with its one older copy stays under its size.
TEST_F(TransmitterModuleTest, ADayOfReconnectsToAnAbsentDeviceStaysUnderTheLimit)
{
    // What one attempt logs, from the driver itself with the device silent.
    class CRecordingSink final : public CHartLogSink
    {
    public:
        void Log(const QString& text) override { lines.push_back({text, false}); }
        void LogFailure(const QString& text) override { lines.push_back({text, true}); }
        std::vector<std::pair<QString, bool>> lines;
    } attempt;
    CHartSimulator::Faults silent;
    silent.silent = true;
    line.simulator.SetFaults(silent);
    line.driver.SetNotifySink(&attempt);
    CHartCommand identify;
    ASSERT_TRUE(line.driver.GetCommand(0, identify));
    EXPECT_FALSE(line.driver.ExecuteCommand(identify, TRUE, 0, 3));
    line.driver.SetNotifySink(nullptr);
    QStringList failures;
    for (const auto& [text, failure] : attempt.lines) {
        if (failure)
            failures << text;
    }
    ASSERT_FALSE(failures.isEmpty());
    ASSERT_TRUE(failures.contains(identify.errorText));

    constexpr qint64 kLimit = 128 * 1024;
    constexpr qint64 kAttemptMs = 1500;
    constexpr qint64 kHourMs = 3600 * 1000;
    qint64 now = 0;
    module->SetLogClock([&] { return now; });
    module->SetLogSizeLimit(kLimit);
    for (; now < 24 * kHourMs; now += kAttemptMs) {
        for (const auto& [text, failure] : attempt.lines)
            failure ? module->LogFailure(text) : module->Log(text);
    }
    EXPECT_LE(QFileInfo(folder.File("Hart.log")).size(), kLimit);
    EXPECT_LE(QFileInfo(folder.File("Hart.log.1")).size(), kLimit);
    EXPECT_GT(QFileInfo(folder.File("Hart.log.1")).size(), kLimit / 2);
    const QStringList kept =
        QString::fromLatin1(folder.Read(QStringLiteral("Hart.log.1")) + folder.Read(QStringLiteral("Hart.log")))
            .split(QLatin1Char('\n'));
    // Written at the first attempt and then on the hour: 2400 attempts an hour, the first
    // of them written.
    EXPECT_GE(kept.count(identify.errorText + QStringLiteral(" (repeated: 2399)")), 1);
    EXPECT_EQ(kept.count(identify.errorText), 0);
    EXPECT_EQ(kept.filter(identify.errorText).size(),
              kept.count(identify.errorText + QStringLiteral(" (repeated: 2399)")));
    // What is not a failure is all there, attempt by attempt.
    EXPECT_GT(kept.count(attempt.lines.front().first), 1000);

    // At its end the module writes what it counted since.
    module->LogFailure(identify.errorText);
    module->LogFailure(identify.errorText);
    module.reset();
    const QStringList lines = QString::fromLatin1(folder.Read(QStringLiteral("Hart.log"))).split(QLatin1Char('\n'));
    const QStringList last = lines.mid(std::max<qsizetype>(0, lines.size() - 5));
    EXPECT_TRUE(last.contains(identify.errorText + QStringLiteral(" (repeated: 2399)")))
        << last.join('\n').toStdString();
    EXPECT_TRUE(last.contains(identify.errorText + QStringLiteral(" (repeated: 1)"))) << last.join('\n').toStdString();
}
