/*
 * Table-driven check of ParseCoreCommandLine: a switch counts when a '-' or '/' sits right before
 * its name, in any letter case, and nothing follows it. Words before it are passed over, while
 * trailing text, a longer name, a bare name or a space after the sign give None.
 */
#include <gtest/gtest.h>

#include "CoreCommandLine.h"

TEST(CoreCommandLine, WholeRestOfTheLineDecides)
{
    const struct
    {
        const char* line;
        CoreSwitch expected;
    } cases[] = {
        {"", CoreSwitch::None},
        {"-RegServer", CoreSwitch::RegServer},
        {"/regserver", CoreSwitch::RegServer},
        {"-REGSERVER", CoreSwitch::RegServer},
        {"-UnregServer", CoreSwitch::UnregServer},
        {"/UNREGSERVER", CoreSwitch::UnregServer},
        {"-Service", CoreSwitch::Service},
        {"-RegServer now", CoreSwitch::None},
        {"-Servicex", CoreSwitch::None},
        {"RegServer", CoreSwitch::None},
        {"-Embedding -RegServer", CoreSwitch::RegServer},
        {"/tmp/x -service", CoreSwitch::Service},
        {"- RegServer", CoreSwitch::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseCoreCommandLine(QString::fromLatin1(c.line)), c.expected) << c.line;
}
