#include <QDir>
#include <gtest/gtest.h>

#include "ProgramFolder.h"

TEST(ProgramFolder, ExecutableFolderKeepsCaseAndEndsInSeparator)
{
    OverrideExecutablePathForTesting("/opt/Prog/Ostrel");
    EXPECT_EQ(GetExecutableFolder(), "/opt/Prog/");
    OverrideExecutablePathForTesting({});
    EXPECT_TRUE(GetExecutablePath().endsWith("platform_tests"));
}

TEST(ProgramFolder, BuildFolderSuffixesCompareWithoutCase)
{
    const QStringList suffixes{"debug", "release"};
    struct Case
    {
        const char* folder;
        const char* expected;
    };
    const Case cases[] = {
        {"/opt/Prog/Release/", "/opt/Prog/"},
        {"/opt/Prog/DEBUG/", "/opt/Prog/"},
        {"/opt/Prog/", "/opt/Prog/"},
        {"/opt/MyRelease/", "/opt/MyRelease/"}, // only a whole folder name counts
        {"/opt/Prog/Release/Debug/", "/opt/Prog/"},
        {"/opt/Prog/Debug/Release/", "/opt/Prog/Debug/"}, // debug is looked at first
        {"/opt/Prog", "/opt/Prog/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripBuildFolderSuffixes(c.folder, suffixes), c.expected) << c.folder;
}

// A name longer than a path may be names no file: refused at once rather than walked up part by
// part (which costs the square of its length).
TEST(ProgramFolder, ANameLongerThanAPathMayBeIsRefused)
{
    const QString folder = QDir::tempPath();
    EXPECT_FALSE(ResolveInsideFolder(folder, QStringLiteral("sub/a.bmp")).isEmpty());
    EXPECT_TRUE(ResolveInsideFolder(folder, QStringLiteral("x/").repeated(3000) + QStringLiteral("a.bmp")).isEmpty());
    EXPECT_TRUE(ResolveInsideFolder(folder, QStringLiteral("../a.bmp")).isEmpty());
}
