#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "Process.h"

TEST(Process, ArgumentsReachTheProgramUnchangedWithoutAShell)
{
    const auto outcome = RunProcess("printf", {"%s|", "a b", "$(echo x)", "'q'"}, 5000);
    ASSERT_TRUE(outcome.started);
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.output, "a b|$(echo x)|'q'|");
}

TEST(Process, MissingProgramIsNotStarted)
{
    EXPECT_FALSE(RunProcess("/no/such/program", {}, 1000).started);
    EXPECT_FALSE(StartDetachedProcess("/no/such/program", {}));
}

TEST(Process, TimeoutKillsAndReports)
{
    const auto outcome = RunProcess("sleep", {"10"}, 100);
    EXPECT_TRUE(outcome.started);
    EXPECT_FALSE(outcome.finished);
}

// Far beyond what any of these programs takes to end.
constexpr int kGenerousWaitMs = 60000;

TEST(Process, AHandOverGivesTheExitStatusOfAProgramThatEnds)
{
    const struct
    {
        const char* script;
        int exitCode;
    } cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"kill -KILL $$", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const ProcessOutcome outcome = HandOverToProgram("sh", {"-c", c.script}, kGenerousWaitMs);
        EXPECT_TRUE(outcome.started);
        EXPECT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
    }
    EXPECT_FALSE(HandOverToProgram("/no/such/program", {}, kGenerousWaitMs).started);
}

// The program waits for a file that only this program's event loop writes.
TEST(Process, TheEventLoopRunsWhileAHandOverWaits)
{
    QTemporaryDir folder;
    const QString signal = folder.filePath("written");
    QTimer::singleShot(0, [&] {
        QFile file(signal);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    });
    const ProcessOutcome outcome = HandOverToProgram(
        "sh",
        {"-c", "i=0; while [ ! -e \"$1\" ] && [ $i -lt 6000 ]; do sleep 0.01; i=$((i+1)); done; [ -e \"$1\" ]", "sh",
         signal},
        kGenerousWaitMs);
    EXPECT_EQ(outcome.exitCode, 0);
}

// Clicks and keys made while a hand-over waits are not carried out, neither then nor afterwards.
TEST(Process, InputMadeWhileAHandOverWaitsIsDropped)
{
    QTemporaryDir folder;
    const QString clicked = folder.filePath("clicked");
    QPushButton button(QStringLiteral("Weiter"));
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    // The program ends once the clicks are made.
    QTimer::singleShot(0, &button, [&] {
        QTest::mouseClick(&button, Qt::LeftButton);
        button.setFocus();
        QTest::keyClick(&button, Qt::Key_Space);
        EXPECT_TRUE(QFile(clicked).open(QIODevice::WriteOnly));
    });
    const ProcessOutcome outcome = HandOverToProgram(
        "sh", {"-c", "i=0; while [ ! -e \"$1\" ] && [ $i -lt 6000 ]; do sleep 0.01; i=$((i+1)); done", "sh", clicked},
        kGenerousWaitMs);
    EXPECT_TRUE(outcome.finished);
    EXPECT_TRUE(QFile::exists(clicked));
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
}

// A program that stays (a mail program with its window open): the hand-over ends after the time
// given and leaves it running; its failing end later is told.
TEST(Process, AProgramThatStaysRunsOnAfterTheHandOver)
{
    QTemporaryDir folder;
    const QString quit = folder.filePath("quit");
    const QString ended = folder.filePath("ended");
    int lateExitCode = 0;
    const ProcessOutcome outcome = HandOverToProgram(
        "sh",
        {"-c", "i=0; while [ ! -e \"$1\" ] && [ $i -lt 6000 ]; do sleep 0.01; i=$((i+1)); done; touch \"$2\"; exit 4",
         "sh", quit, ended},
        100, [&](int exitCode) { lateExitCode = exitCode; });
    EXPECT_TRUE(outcome.started);
    EXPECT_FALSE(outcome.finished);

    // Still running: it ends only when told to.
    ASSERT_TRUE(QFile(quit).open(QIODevice::WriteOnly));
    for (QDeadlineTimer deadline(kGenerousWaitMs); lateExitCode == 0 && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(QFile::exists(ended));
    EXPECT_EQ(lateExitCode, 4);
}

TEST(Process, AFailedOpenerIsReportedOnlyWhileTheAskerLives)
{
    // A desktop without a handler: the opener ends with an error.
    OverrideDesktopOpenerForTesting(QStringLiteral("false"));
    auto gone = std::make_unique<QObject>();
    QObject living;
    bool goneTold = false, livingTold = false;
    OpenWithDesktop(QStringLiteral("/tmp/help.html"), gone.get(), [&] { goneTold = true; });
    gone.reset();
    OpenWithDesktop(QStringLiteral("/tmp/help.html"), &living, [&] { livingTold = true; });
    for (QDeadlineTimer deadline(10000); !livingTold && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QDeadlineTimer settle(300);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    OverrideDesktopOpenerForTesting(QString());
    EXPECT_TRUE(livingTold);
    EXPECT_FALSE(goneTold);
}
