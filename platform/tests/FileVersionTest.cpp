#include <gtest/gtest.h>

#include <QFile>

#include "FileVersion.h"
#include "ProgramFolder.h"
#include "TestSupport.h"

TEST(FileVersion, ReadsTheNoteOfABuiltExecutable)
{
    // Test binaries carry the suite's version note like every program; the running program
    // knows its own from memory, and the file gives the same.
    ASSERT_TRUE(ReadFileVersion(GetExecutablePath()).has_value());
    EXPECT_NE(FileVersionText(GetExecutablePath()), "0.0.0.0");
    EXPECT_EQ(ProgramFileVersionText(), FileVersionText(GetExecutablePath()));

    // A copy of the program is a program file like any other.
    CTestFolder folder;
    ASSERT_TRUE(QFile::copy(GetExecutablePath(), folder.File("copy")));
    EXPECT_EQ(FileVersionText(folder.File("copy")), ProgramFileVersionText());
}

TEST(FileVersion, DataFileWithBlockInItsHeader)
{
    CTestFolder folder;
    folder.Write("m.lng", "header " + FileVersionBlock("0.2.1.7") + "\nrest");
    EXPECT_EQ(FileVersionText(folder.File("m.lng")), "0.2.1.7");
    // Only the header is read: a block far behind it does not count.
    folder.Write("late", QByteArray(1 << 20, 'x') + FileVersionBlock("0.2.1.7"));
    EXPECT_EQ(FileVersionText(folder.File("late")), "0.0.0.0");
}

TEST(FileVersion, AFileReplacedIsReadAgain)
{
    CTestFolder folder;
    folder.Write("m.lng", FileVersionBlock("1.0.0.0"));
    EXPECT_EQ(FileVersionText(folder.File("m.lng")), "1.0.0.0");
    folder.Write("m.lng", "new " + FileVersionBlock("1.10.0.0"));
    EXPECT_EQ(FileVersionText(folder.File("m.lng")), "1.10.0.0");
}

TEST(FileVersion, StandInProgramGivesItsFilesVersion)
{
    CTestFolder folder;
    folder.Write("prog", "ELF..." + FileVersionBlock("3.2.1.0") + "...");
    OverrideExecutablePathForTesting(folder.File("prog"));
    EXPECT_EQ(ProgramFileVersionText(), "3.2.1.0");
    OverrideExecutablePathForTesting({});
    EXPECT_NE(ProgramFileVersionText(), "3.2.1.0");
}

TEST(FileVersion, FileWithoutVersionGivesZeros)
{
    CTestFolder folder;
    folder.Write("plain", "OSR_FILE_VERSION without digits");
    // An ELF header whose program headers lie outside the file.
    QByteArray elf(64, '\0');
    elf.replace(0, 6,
                QByteArray("\x7f"
                           "ELF\x02\x01",
                           6));
    elf[32] = '\x7f';
    elf[54] = 56;
    elf[56] = 4;
    folder.Write("broken-elf", elf);
    EXPECT_EQ(FileVersionText(folder.File("plain")), "0.0.0.0");
    EXPECT_EQ(FileVersionText(folder.File("broken-elf")), "0.0.0.0");
    EXPECT_EQ(FileVersionText(folder.File("missing")), "0.0.0.0");
}
