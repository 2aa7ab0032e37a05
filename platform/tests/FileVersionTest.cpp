#include <gtest/gtest.h>

#include "FileVersion.h"
#include "ProgramFolder.h"
#include "TestSupport.h"

TEST(FileVersion, ReadsTheBlockOfABuiltExecutable)
{
    // Test binaries carry the suite's version block like every program.
    EXPECT_NE(FileVersionText(GetExecutablePath()), "0.0.0.0");
    EXPECT_TRUE(ReadFileVersion(GetExecutablePath()).has_value());
}

TEST(FileVersion, DataFileWithBlock)
{
    CTestFolder folder;
    folder.Write("m.lng", "header " + FileVersionBlock("0.2.1.7") + "\nrest");
    EXPECT_EQ(FileVersionText(folder.File("m.lng")), "0.2.1.7");
}

TEST(FileVersion, FileWithoutVersionGivesZeros)
{
    CTestFolder folder;
    folder.Write("plain", "OSR_FILE_VERSION without digits");
    EXPECT_EQ(FileVersionText(folder.File("plain")), "0.0.0.0");
    EXPECT_EQ(FileVersionText(folder.File("missing")), "0.0.0.0");
}
