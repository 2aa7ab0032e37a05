#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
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

TEST(Process, WaitingWhilePaintingGivesTheExitStatus)
{
    const struct
    {
        const char* script;
        int exitCode;
    } cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"kill -KILL $$", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const ProcessOutcome outcome = RunProcessWhilePainting("sh", {"-c", c.script});
        EXPECT_TRUE(outcome.started);
        EXPECT_TRUE(outcome.finished);
        EXPECT_EQ(outcome.exitCode, c.exitCode);
    }
    EXPECT_FALSE(RunProcessWhilePainting("/no/such/program", {}).started);
}

// The program waits for a file that only this program's event loop writes.
TEST(Process, TheEventLoopRunsWhileTheProgramRuns)
{
    QTemporaryDir folder;
    const QString signal = folder.filePath("written");
    QTimer::singleShot(0, [&] {
        QFile file(signal);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    });
    const ProcessOutcome outcome = RunProcessWhilePainting(
        "sh", {"-c", "i=0; while [ ! -e \"$1\" ] && [ $i -lt 6000 ]; do sleep 0.01; i=$((i+1)); done; [ -e \"$1\" ]",
               "sh", signal});
    EXPECT_EQ(outcome.exitCode, 0);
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
