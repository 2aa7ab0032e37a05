// The access-code file: what it accepts, and that only a private file of the user is read.

#include <QFile>
#include <gtest/gtest.h>

#include "N6AccessCodes.h"
#include "TestSupport.h"

namespace {

using Result = CN6AccessCodes::LoadResult;

// Level 0 takes four printable characters packed with the first one in the lowest byte, so "ABCD"
// gives 0x44434241. Levels 1 and 2 take decimal or 0x hex numbers of up to 32 bits. A bad line
// gives Malformed, but valid lines are still taken, as Level1=1 and Level2=7 show.
TEST(N6AccessCodesTest, LinesAndValues)
{
    const struct
    {
        const char* label;
        const char* text;
        Result result;
        std::optional<std::uint32_t> level0, level1, level2;
    } cases[] = {
        {"all three", "Level0=ABCD\nLevel1=305419896\nLevel2=0x9abcdef0\n", Result::Ok, 0x44434241u, 305419896u,
         0x9ABCDEF0u},
        {"keys without case, blanks, comments, CRLF", "# codes\r\n; more\r\n\r\n level0 = wxyz \r\nLEVEL2=0\r\n",
         Result::Ok, 0x7A797877u, std::nullopt, 0u},
        {"level 0 must be four printable characters", "Level0=ABC\nLevel1=1\n", Result::Malformed, std::nullopt, 1u,
         std::nullopt},
        {"no blank inside the characters", "Level0=AB D\n", Result::Malformed, std::nullopt, std::nullopt,
         std::nullopt},
        {"numbers above 32 bits", "Level1=4294967296\nLevel2=0x100000000\n", Result::Malformed, std::nullopt,
         std::nullopt, std::nullopt},
        {"signs and stray text", "Level1=-1\nLevel2=12abc\n", Result::Malformed, std::nullopt, std::nullopt,
         std::nullopt},
        {"unknown key and no equals sign", "Level3=1\nLevel1\nLevel2=7\n", Result::Malformed, std::nullopt,
         std::nullopt, 7u},
        {"empty", "", Result::Ok, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        CN6AccessCodes codes;
        EXPECT_EQ(codes.Parse(QByteArray(row.text)), row.result);
        // Code returns an optional, which is empty for a level that was not given.
        EXPECT_EQ(codes.Code(0), row.level0);
        EXPECT_EQ(codes.Code(1), row.level1);
        EXPECT_EQ(codes.Code(2), row.level2);
        // Level 3 is out of range and never has a code.
        EXPECT_EQ(codes.Code(3), std::nullopt);
    }
}

TEST(N6AccessCodesTest, OnlyAPrivateFileOfTheUserIsRead)
{
    CTestFolder folder;
    folder.Write(QStringLiteral("N6.cfg"), "Level1=17\n");
    const QString path = folder.File(QStringLiteral("N6.cfg"));
    CN6AccessCodes codes;

    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // A file that group or others can read is refused, and no code from it is kept.
    EXPECT_EQ(codes.Load(path), Result::NotPrivate);
    EXPECT_FALSE(codes.Code(1));

    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(codes.Load(path), Result::Ok);
    EXPECT_EQ(codes.Code(1), 17u);

    // Not through a link, and not a folder.
    ASSERT_TRUE(QFile::link(path, folder.File(QStringLiteral("link.cfg"))));
    // A symbolic link to a private file is refused, and so is a folder. A missing path gives its
    // own result.
    EXPECT_EQ(codes.Load(folder.File(QStringLiteral("link.cfg"))), Result::NotPrivate);
    EXPECT_EQ(codes.Load(folder.Path()), Result::NotPrivate);
    EXPECT_EQ(codes.Load(folder.File(QStringLiteral("none.cfg"))), Result::Missing);

    // 9 bytes of valid text plus 5000 filler bytes go over the size limit. The whole file is
    // refused, including its valid first line.
    folder.Write(QStringLiteral("big.cfg"), QByteArray("Level1=1\n") + QByteArray(5000, '#'));
    QFile::setPermissions(folder.File(QStringLiteral("big.cfg")), QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(codes.Load(folder.File(QStringLiteral("big.cfg"))), Result::TooLarge);
    EXPECT_FALSE(codes.Code(1));
}

TEST(N6AccessCodesTest, TheShippedFileIsPrivateAndComplete)
{
    CN6AccessCodes codes;
    // The shipped file must be private and must load with codes for all three levels.
    ASSERT_EQ(codes.Load(QStringLiteral(N6_EXTENSION_DIR "/N6.cfg")), Result::Ok);
    for (int level = 0; level <= 2; ++level)
        EXPECT_TRUE(codes.Code(level)) << level;
}

} // namespace
