#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include "AccessWords.h"
#include "Registry.h"
#include "TestSupport.h"

namespace {

class AccessWordsTest : public testing::Test
{
protected:
    QString StoredDigest(int level) const
    {
        return CRegistry::ReadString(RegistryRoot::LocalMachine, CAccessWords::Key(), CAccessWords::ValueName(level))
            .value_or(QString());
    }

    CScopedTestRegistry m_registry;
};

TEST_F(AccessWordsTest, WordsAreKeptOnlyAsSaltedDigestsOfTheMachine)
{
    ASSERT_TRUE(CAccessWords::SetWord(1, QStringLiteral("Kalibrieren")));
    const QString digest = StoredDigest(1);
    EXPECT_TRUE(digest.startsWith(QStringLiteral("$y$"))) << qPrintable(digest);
    EXPECT_FALSE(digest.contains(QStringLiteral("Kalibrieren")));
    // The same word again gets another salt.
    ASSERT_TRUE(CAccessWords::SetWord(1, QStringLiteral("Kalibrieren")));
    EXPECT_NE(StoredDigest(1), digest);
    // Nothing of it in the user's settings.
    EXPECT_FALSE(CRegistry::KeyExists(RegistryRoot::CurrentUser, CAccessWords::Key()));
    const QString machineFile = CRegistry::RootFolder(RegistryRoot::LocalMachine) + "/HKEY_LOCAL_MACHINE.ini";
    QFile file(machineFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("Kalibrieren"));
}

TEST_F(AccessWordsTest, LevelsOfPasswords)
{
    // Nothing set: no password gives a level.
    for (const char* password : {"", "x", "$y$"})
        EXPECT_EQ(CAccessWords::LevelOf(QString::fromUtf8(password)), 0) << password;

    ASSERT_TRUE(CAccessWords::SetWord(1, QStringLiteral("Prüfstand")));
    ASSERT_TRUE(CAccessWords::SetWord(2, QStringLiteral("Werk-Admin 2")));
    const struct
    {
        const char* password;
        int level;
    } cases[] = {
        {"Prüfstand", 1},
        {"Werk-Admin 2", 2},
        {"prüfstand", 0},
        {"Prüfstand ", 0},
        {"Werk-Admin", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CAccessWords::LevelOf(QString::fromUtf8(c.password)), c.level) << c.password;

    // The same word for both: level 1 is tested first.
    ASSERT_TRUE(CAccessWords::SetWord(2, QStringLiteral("Prüfstand")));
    EXPECT_EQ(CAccessWords::LevelOf(QStringLiteral("Prüfstand")), 1);

    ASSERT_TRUE(CAccessWords::ClearWord(1));
    EXPECT_FALSE(CAccessWords::IsSet(1));
    EXPECT_EQ(CAccessWords::LevelOf(QStringLiteral("Prüfstand")), 2);
    EXPECT_TRUE(CAccessWords::ClearWord(1)) << "clearing an unset word is no error";
}

TEST_F(AccessWordsTest, RefusesEmptyWordsAndUnknownLevels)
{
    EXPECT_FALSE(CAccessWords::SetWord(1, QString()));
    EXPECT_FALSE(CAccessWords::SetWord(0, QStringLiteral("a")));
    EXPECT_FALSE(CAccessWords::SetWord(3, QStringLiteral("a")));
    EXPECT_FALSE(CAccessWords::ClearWord(3));
    // A stored value that is no digest matches nothing, not even itself.
    ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::LocalMachine, CAccessWords::Key(), CAccessWords::ValueName(1),
                                       QStringLiteral("klartext")));
    EXPECT_EQ(CAccessWords::LevelOf(QStringLiteral("klartext")), 0);
}

TEST_F(AccessWordsTest, AdministratorCommandSetsAndClearsWithoutEcho)
{
    const QString tool = QStringLiteral(OSR_BIN_DIR "/ostrel_access");
    const auto run = [&tool](const QStringList& arguments, const QByteArray& input) {
        QProcess process;
        process.start(tool, arguments);
        process.write(input);
        process.closeWriteChannel();
        process.waitForFinished(30000);
        return std::pair{process.exitCode(), process.readAllStandardOutput() + process.readAllStandardError()};
    };
    auto [code, output] = run({"set", "2"}, "Neues Wort\nNeues Wort\n");
    EXPECT_EQ(code, 0) << output.constData();
    EXPECT_FALSE(output.contains("Neues Wort"));
    EXPECT_EQ(CAccessWords::LevelOf(QStringLiteral("Neues Wort")), 2);

    std::tie(code, output) = run({"set", "1"}, "eins\nzwei\n");
    EXPECT_NE(code, 0) << "the two entries differ";
    EXPECT_FALSE(CAccessWords::IsSet(1));

    std::tie(code, output) = run({"status"}, "");
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(output.contains("1: not set")) << output.constData();
    EXPECT_TRUE(output.contains("2: set")) << output.constData();

    std::tie(code, output) = run({"clear", "2"}, "");
    EXPECT_EQ(code, 0) << output.constData();
    EXPECT_FALSE(CAccessWords::IsSet(2));

    std::tie(code, output) = run({"--level", "2"}, "");
    EXPECT_NE(code, 0);
    EXPECT_TRUE(output.contains("usage")) << output.constData();
}

} // namespace
