#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTest>
#include <condition_variable>
#include <thread>

#include "HartMessages.h"
#include "SimulatedLineTest.h"
#include "WindowMessage.h"

namespace {

// Generous: the sanitizer builds run several times slower on a busy machine.
constexpr int kWaitMs = 15000;

struct Message
{
    UINT id;
    WPARAM wParam;
    LPARAM lParam;
};

// A window that keeps what reaches it.
class CRecordingWindow : public QObject, public CMessageTarget
{
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        messages.push_back({message, wParam, lParam});
        return 0;
    }
    int Count(UINT id) const
    {
        return static_cast<int>(
            std::count_if(messages.begin(), messages.end(), [id](const Message& m) { return m.id == id; }));
    }
    std::vector<Message> messages;
};

// The module as the driver sees it: its log and the transmitter page as its parent window.
// It tells the test when an exchange of a command begins.
class CModuleSink : public CLinesSink
{
public:
    void Log(const QString& text) override
    {
        CLinesSink::Log(text);
        if (text.startsWith(QStringLiteral("Command "))) {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_started;
            m_changed.notify_all();
        }
    }
    QObject* ParentWindow() const override { return window; }

    int Started()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_started;
    }
    // Waits until more than `count` exchanges have begun.
    bool WaitForStartAfter(int count, int ms = kWaitMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_started > count; });
    }

    QObject* window = nullptr;

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_started = 0;
};

class HartCyclicTest : public CSimulatedLineTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CSimulatedLineTest::SetUp());
        sink.window = &transmitterWindow;
        driver = MakeDriver();
        ASSERT_TRUE(driver->GetCommand(3, poll));
    }

    void TearDown() override { driver.reset(); }

    std::unique_ptr<CHartDriver> MakeDriver()
    {
        auto made = std::make_unique<CHartDriver>(&line.port, TRUE);
        made->LoadDriverData(ShippedHartBase(), FALSE);
        made->SetNotifySink(&sink);
        return made;
    }

    // Starts the page's poll and waits until its first values reached the page.
    void StartPoll()
    {
        ASSERT_TRUE(driver->StartCyclic(&poll, &pageWindow));
        ASSERT_TRUE(QTest::qWaitFor([&] { return pageWindow.Count(ids.timerDataAvailable) >= 1; }, kWaitMs));
    }
    void SilenceDevice()
    {
        CHartSimulator::Faults silent;
        silent.silent = true;
        line.simulator.SetFaults(silent);
    }

    int Failures() const { return sink.Lines().count(line.driver.Translate(QStringLiteral("ERROR_READ_NO_DATA"))); }
    int Polls() const { return sink.Lines().filter(QRegularExpression(QStringLiteral("^Command 003 "))).size(); }

    const HartMessageIds& ids = HartMessages();
    CModuleSink sink;
    CRecordingWindow transmitterWindow;
    CRecordingWindow pageWindow;
    CHartCommand poll;
    std::unique_ptr<CHartDriver> driver;
};

} // namespace

TEST_F(HartCyclicTest, PollPostsTheValuesToThePageAndTheTransmitterPage)
{
    line.simulator.SetPrimaryVariable(7.891f, 12.345f);
    // The gate is closed until a page starts the poll.
    QTest::qWait(700);
    EXPECT_EQ(sink.Started(), 0);
    EXPECT_FALSE(driver->StartCyclic(nullptr, &pageWindow));
    EXPECT_FALSE(driver->StartCyclic(&poll, nullptr));

    ASSERT_TRUE(driver->StartCyclic(&poll, &pageWindow));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pageWindow.Count(ids.timerDataAvailable) >= 2; }, kWaitMs));
    ASSERT_FALSE(transmitterWindow.messages.empty());
    const Message values = transmitterWindow.messages.front();
    EXPECT_EQ(values.id, ids.timerDataAvailable);
    EXPECT_EQ(static_cast<LPARAM>(values.wParam), 1234);
    EXPECT_EQ(values.lParam, 789);
    EXPECT_EQ(pageWindow.messages.front().wParam, 0u);
    EXPECT_EQ(pageWindow.messages.front().lParam, 0);

    // The page reads its record behind the gate.
    driver->LockCyclic(TRUE);
    float value = 0;
    EXPECT_TRUE(poll.GetFloat(QStringLiteral("PV Value"), value));
    EXPECT_EQ(value, 12.345f);
    driver->LockCyclic(FALSE);

    // Negative values are cut towards zero.
    line.simulator.SetPrimaryVariable(12.349f, -1.509f);
    transmitterWindow.messages.clear();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !transmitterWindow.messages.empty(); }, kWaitMs));
    EXPECT_EQ(static_cast<LPARAM>(transmitterWindow.messages.front().wParam), -150);
    EXPECT_EQ(transmitterWindow.messages.front().lParam, 1234);

    // Stopping tells the transmitter page to clear its values and ends the posts.
    driver->StopCyclic();
    // What the poll posted before it stopped is handed out now.
    QCoreApplication::sendPostedEvents();
    transmitterWindow.messages.clear();
    pageWindow.messages.clear();
    const int started = sink.Started();
    QTest::qWait(1200);
    EXPECT_EQ(sink.Started(), started);
    EXPECT_TRUE(pageWindow.messages.empty());
    EXPECT_TRUE(transmitterWindow.messages.empty());
}

TEST_F(HartCyclicTest, LossAfterThreeFailedPollsThenReidentification)
{
    ASSERT_NO_FATAL_FAILURE(StartPoll());

    // The device falls silent between two polls.
    driver->LockCyclic(TRUE);
    SilenceDevice();
    const int pollsBefore = Polls();
    driver->LockCyclic(FALSE);
    // Two failures post nothing, the third posts the loss; then no poll of command 3 follows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return transmitterWindow.Count(ids.deviceLost) == 1; }, kWaitMs))
        << sink.Lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Polls() - pollsBefore, 3);
    EXPECT_EQ(Failures(), 3);

    // From now on command 0 every round; its failures post no further loss.
    const int identifications = sink.Lines().count(QStringLiteral("Command 000 Read Unique Identifier"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return sink.Lines().count(QStringLiteral("Command 000 Read Unique Identifier")) >= identifications + 2; },
        kWaitMs));
    EXPECT_EQ(transmitterWindow.Count(ids.deviceLost), 1);
    EXPECT_EQ(pageWindow.Count(ids.deviceLost), 0);

    line.simulator.SetFaults({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return transmitterWindow.Count(ids.deviceReconnect) == 1; }, kWaitMs));
    const auto reconnect = std::find_if(transmitterWindow.messages.begin(), transmitterWindow.messages.end(),
                                        [&](const Message& m) { return m.id == ids.deviceReconnect; });
    EXPECT_EQ(reconnect->wParam, 230u);
    // The poll resumes.
    const int polls = pageWindow.Count(ids.timerDataAvailable);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pageWindow.Count(ids.timerDataAvailable) > polls; }, kWaitMs));
    EXPECT_EQ(transmitterWindow.Count(ids.deviceReconnect), 1);
}

TEST_F(HartCyclicTest, WithoutASinkWindowThePageGetsLossAndReturn)
{
    sink.window = nullptr;
    driver->SetNotifySink(&sink);
    SilenceDevice();
    ASSERT_TRUE(driver->StartCyclic(&poll, &pageWindow));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pageWindow.Count(ids.deviceLost) == 1; }, kWaitMs));
    line.simulator.SetFaults({});
    ASSERT_TRUE(QTest::qWaitFor([&] { return pageWindow.Count(ids.deviceReconnect) == 1; }, kWaitMs));
    EXPECT_TRUE(transmitterWindow.messages.empty());
}

TEST_F(HartCyclicTest, QueueFailuresLeadToReidentificationWithoutALossPost)
{
    ASSERT_NO_FATAL_FAILURE(StartPoll());

    // A queue run on the window thread, the poll kept out.
    driver->LockCyclic(TRUE);
    SilenceDevice();
    for (int i = 0; i < 3; ++i) {
        CHartCommand command;
        ASSERT_TRUE(driver->GetCommand(1, command));
        EXPECT_FALSE(driver->ExecuteCommand(command, FALSE, 0, 3));
    }
    EXPECT_EQ(driver->errorCount, 3);
    line.simulator.SetFaults({});
    driver->LockCyclic(FALSE);

    ASSERT_TRUE(QTest::qWaitFor([&] { return transmitterWindow.Count(ids.deviceReconnect) == 1; }, kWaitMs));
    EXPECT_EQ(transmitterWindow.Count(ids.deviceLost), 0);
    EXPECT_EQ(pageWindow.Count(ids.deviceLost), 0);
    driver->LockCyclic(TRUE);
    EXPECT_EQ(driver->errorCount, 0);
    driver->LockCyclic(FALSE);
}

TEST_F(HartCyclicTest, StopCyclicWaitsForThePollInFlight)
{
    // A slow device: the answer comes well inside the time-out, but late.
    line.simulator.SetAnswerDelay(120);
    ASSERT_TRUE(driver->StartCyclic(&poll, &pageWindow));
    ASSERT_TRUE(sink.WaitForStartAfter(0));
    driver->StopCyclic();
    // The exchange has ended: its answer is in the log and the record is written back.
    const QStringList lines = sink.Lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), QStringLiteral(" ")) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(lines.filter(QStringLiteral("RD: ")).size() == 1);
}

TEST_F(HartCyclicTest, DestroyedDuringAPollOrThePauseEndsCleanly)
{
    line.simulator.SetAnswerDelay(60);
    // During an exchange: the destructor waits for it, and nothing is delivered afterwards.
    ASSERT_TRUE(driver->StartCyclic(&poll, &pageWindow));
    ASSERT_TRUE(sink.WaitForStartAfter(0));
    driver.reset();
    QTest::qWait(700);
    EXPECT_TRUE(pageWindow.messages.empty());

    // During the pause: the destructor wakes the thread and returns.
    driver = MakeDriver();
    ASSERT_NO_FATAL_FAILURE(StartPoll());
    driver.reset();

    // A window gone before its messages arrive receives nothing; the other still does.
    driver = MakeDriver();
    auto page = std::make_unique<CRecordingWindow>();
    ASSERT_TRUE(driver->StartCyclic(&poll, page.get()));
    const int started = sink.Started();
    ASSERT_TRUE(sink.WaitForStartAfter(started));
    // Posted but not delivered: the next exchange begins only after the first one posted,
    // and this thread runs no event loop meanwhile.
    ASSERT_TRUE(sink.WaitForStartAfter(started + 1));
    page.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !transmitterWindow.messages.empty(); }, kWaitMs));

    // The gate is open again for the drivers that remain.
    driver.reset();
    driver = MakeDriver();
    ASSERT_NO_FATAL_FAILURE(StartPoll());
}

// The driver knows its device; another one that answers in its place gets nothing but command 0
// from the poll, and is reported once. A command of the window thread does not go to it either.
// When the driver's device answers again, the poll goes on.
TEST_F(HartCyclicTest, AnotherDeviceFoundInThePlaceOfTheDriversOwnGetsOnlyCommandZero)
{
    driver->SetDevice(line.port.longAddress);
    std::uint8_t ownId[3] = {};
    std::copy(line.port.longAddress + 2, line.port.longAddress + 5, ownId);
    ASSERT_NO_FATAL_FAILURE(StartPoll());

    const std::uint8_t otherId[3] = {0x0C, 0x0C, 0x0C};
    driver->LockCyclic(TRUE);
    line.simulator.SetIdentity(0x26, 99, otherId);
    line.simulator.ClearReceived();
    driver->LockCyclic(FALSE);
    ASSERT_TRUE(QTest::qWaitFor([&] { return transmitterWindow.Count(ids.deviceReconnect) == 1; }, kWaitMs));
    const auto reconnect = std::find_if(transmitterWindow.messages.begin(), transmitterWindow.messages.end(),
                                        [&](const Message& m) { return m.id == ids.deviceReconnect; });
    EXPECT_EQ(reconnect->wParam, 99u);
    // Three more rounds: command 0 each, no further report.
    ASSERT_TRUE(QTest::qWaitFor([&] { return line.simulator.ReceivedCommands().size() >= 4; }, kWaitMs));
    EXPECT_EQ(line.simulator.ReceivedCommands(), std::vector<int>(line.simulator.ReceivedCommands().size(), 0));
    EXPECT_EQ(transmitterWindow.Count(ids.deviceReconnect), 1);

    driver->LockCyclic(TRUE);
    EXPECT_FALSE(driver->IsDeviceOnLine());
    CHartCommand read;
    ASSERT_TRUE(driver->GetCommand(1, read));
    EXPECT_FALSE(driver->ExecuteCommand(read, FALSE, 0, 3));
    EXPECT_EQ(read.errorText, Text("ERROR_OTHER_DEVICE"));
    EXPECT_TRUE(line.simulator.ReceivedCommands({1}).empty());
    // The driver's own device is back: reported, and polled again.
    line.simulator.SetIdentity(0x26, 230, ownId);
    driver->LockCyclic(FALSE);
    ASSERT_TRUE(QTest::qWaitFor([&] { return transmitterWindow.Count(ids.deviceReconnect) == 2; }, kWaitMs));
    const int polls = pageWindow.Count(ids.timerDataAvailable);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pageWindow.Count(ids.timerDataAvailable) > polls; }, kWaitMs));
    EXPECT_TRUE(driver->IsDeviceOnLine());
}
