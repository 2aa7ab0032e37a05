/*
 * Checks the INI readers on a CRLF file that holds the same key in two sections.
 */
#include <gtest/gtest.h>

#include "IniFile.h"
#include "TestSupport.h"

TEST(IniFile, ReadsLikeTheProfileFunctions)
{
    CTestFolder folder;
    folder.Write("p.cfg", "[Other]\r\nLogLevel=5\r\n[settings]\r\n loglevel = 20 \r\nFlush=1x\r\n");
    const QString path = folder.File("p.cfg");
    // Section and key names match without case, and spaces around the value are trimmed.
    EXPECT_EQ(ReadIniInt(path, "Settings", "LogLevel", 9999999), 20);
    // "1x" reads as its leading 1.
    EXPECT_EQ(ReadIniInt(path, "Settings", "Flush", 0), 1);
    EXPECT_EQ(ReadIniInt(path, "Settings", "FlushBuffers", 0), 0);
    EXPECT_EQ(ReadIniInt(folder.File("missing.cfg"), "Settings", "LogLevel", 9999999), 9999999);
    EXPECT_EQ(ReadIniString(path, "Other", "LogLevel", "x"), "5");
}
