#include <gtest/gtest.h>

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
