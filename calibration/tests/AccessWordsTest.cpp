/*
 * Tests CAccessWords on a scoped test registry. They check that words are stored only as salted
 * digests in the machine root, how LevelOf maps passwords to levels, what SetWord and ClearWord
 * refuse, and the command-line tool's set, status and clear commands. Further tests, some of which
 * need root or a tmpfs, check that a relocated registry root grants no level, nor does a machine
 * file that others may write or that a user owns. They also check that a full disk is reported as
 * such.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

#include "AccessWords.h"
#include "Registry.h"
#include "TestSupport.h"

namespace {

class AccessWordsTest : public testing::Test
{
protected:
    // Returns the raw stored value of a level under the machine root, or an empty string when
    // there is none, so tests see exactly what SetWord wrote.
    QString StoredDigest(int level) const
    {
        return CRegistry::ReadString(RegistryRoot::LocalMachine, CAccessWords::Key(), CAccessWords::ValueName(level))
            .value_or(QString());
    }

    // Held for the whole test. The tests expect it to start with no word set, which
    // LevelsOfPasswords checks first.
    CScopedTestRegistry m_registry;
};

TEST_F(AccessWordsTest, WordsAreKeptOnlyAsSaltedDigestsOfTheMachine)
{
    ASSERT_TRUE(CAccessWords::SetWord(1, QStringLiteral("Kalibrieren")));
    const QString digest = StoredDigest(1);
    // The stored value must begin with the digest prefix and must not contain the word itself.
    EXPECT_TRUE(digest.startsWith(QStringLiteral("$y$"))) << qPrintable(digest);
    EXPECT_FALSE(digest.contains(QStringLiteral("Kalibrieren")));
    // The same word again gets another salt.
    ASSERT_TRUE(CAccessWords::SetWord(1, QStringLiteral("Kalibrieren")));
    EXPECT_NE(StoredDigest(1), digest);
    // Nothing of it in the user's settings.
    EXPECT_FALSE(CRegistry::KeyExists(RegistryRoot::CurrentUser, CAccessWords::Key()));
    // The whole machine ini file is searched as well, so the word appears in no other value of it
    // either.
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
        {"Prüfstand", 1}, {"Werk-Admin 2", 2}, {"prüfstand", 0}, {"Prüfstand ", 0}, {"Werk-Admin", 0}, {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CAccessWords::LevelOf(QString::fromUtf8(c.password)), c.level) << c.password;

    // The same word for both: level 1 is tested first.
    ASSERT_TRUE(CAccessWords::SetWord(2, QStringLiteral("Prüfstand")));
    EXPECT_EQ(CAccessWords::LevelOf(QStringLiteral("Prüfstand")), 1);

    ASSERT_TRUE(CAccessWords::ClearWord(1));
    EXPECT_FALSE(CAccessWords::IsSet(1));
    // With level 1 cleared, the shared word falls through to level 2.
    EXPECT_EQ(CAccessWords::LevelOf(QStringLiteral("Prüfstand")), 2);
    EXPECT_TRUE(CAccessWords::ClearWord(1)) << "clearing an unset word is no error";
}

TEST_F(AccessWordsTest, RefusesEmptyWordsAndUnknownLevels)
{
    // Empty words and levels other than 1 and 2 are refused. ClearWord rejects level 3, although
    // it accepts an unset level 1.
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
    // The test build of the tool, with its machine-wide keys in this test's folder.
    const QString tool = QStringLiteral(OSR_TESTS_BIN_DIR "/ostrel_access_testing");
    // Runs the tool with the test's machine root passed in OSR_TEST_MACHINE_REGISTRY, writes the
    // input and closes stdin so prompts see its end, and returns the exit code with stdout and
    // stderr joined.
    const auto run = [&tool](const QStringList& arguments, const QByteArray& input) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("OSR_TEST_MACHINE_REGISTRY", CRegistry::RootFolder(RegistryRoot::LocalMachine));
        process.setProcessEnvironment(environment);
        process.start(tool, arguments);
        process.write(input);
        process.closeWriteChannel();
        process.waitForFinished(30000);
        return std::pair{process.exitCode(), process.readAllStandardOutput() + process.readAllStandardError()};
    };
    // The word is typed twice, as a confirmation, and must not be echoed.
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

    // An option form the tool does not accept must end with a non-zero code and a usage text.
    std::tie(code, output) = run({"--level", "2"}, "");
    EXPECT_NE(code, 0);
    EXPECT_TRUE(output.contains("usage")) << output.constData();
}

// A user who moves the registry to a folder of their own and plants a digest there gets no
// level from it, and the shipped tool writes nothing there.
TEST_F(AccessWordsTest, AMovedRegistryGrantsNothing)
{
    CTestFolder own;
    // A digest made by CAccessWords itself is planted in a machine ini in a folder of the test's
    // own, and OSR_REGISTRY_ROOT points there.
    QDir().mkpath(own.File("machine"));
    QSettings planted(own.File("machine/HKEY_LOCAL_MACHINE.ini"), QSettings::IniFormat);
    planted.setValue("software/dorwig/ostrel/access/level2digest", QString::fromLatin1(CAccessWords::Digest("selbst")));
    planted.sync();
    qputenv("OSR_REGISTRY_ROOT", own.Path().toLocal8Bit());
    EXPECT_EQ(CAccessWords::LevelOf(QStringLiteral("selbst")), 0);

    // The second half needs root, so that it can start the shipped tool through setpriv under a
    // non-root user and group.
    if (geteuid() != 0 || QStandardPaths::findExecutable("setpriv").isEmpty())
        GTEST_SKIP() << "an ordinary user is made only by root";
    // An ordinary user with the variable set.
    CTestFolder userRoot;
    // The folder is writable by everyone, so a missing machine folder afterwards comes from the
    // tool declining, not from permissions.
    QFile::setPermissions(userRoot.Path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther |
                                               QFile::WriteOther | QFile::ExeOther);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("OSR_REGISTRY_ROOT", userRoot.Path());
    environment.insert("HOME", userRoot.Path());
    process.setProcessEnvironment(environment);
    // setpriv runs the tool's "set 2" as uid and gid 65534, with supplementary groups cleared.
    process.start("setpriv", {"--reuid=65534", "--regid=65534", "--clear-groups", "--",
                              QStringLiteral(OSR_BIN_DIR "/ostrel_access"), "set", "2"});
    process.write("meins\nmeins\n");
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(30000));
    const QByteArray output = process.readAllStandardOutput() + process.readAllStandardError();
    // The tool must fail, say it is for administrators only, and create no machine folder under
    // the root it was given.
    EXPECT_NE(process.exitCode(), 0) << output.constData();
    EXPECT_TRUE(output.contains("administrators only")) << output.constData();
    EXPECT_FALSE(QFileInfo::exists(userRoot.File("machine")));
}

// The words count only from a file that root owns and nobody else may write.
TEST_F(AccessWordsTest, WordsCountOnlyFromAFileOnlyRootCanWrite)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "the machine's file of a test is root's only when the test runs as root";
    ASSERT_TRUE(CAccessWords::SetWord(2, QStringLiteral("Werk")));
    const QString file = CRegistry::RootFile(RegistryRoot::LocalMachine);
    // As SetWord writes it, the machine file is writable by neither group nor others.
    EXPECT_EQ(QFileInfo(file).permissions() & (QFile::WriteGroup | QFile::WriteOther), QFile::Permissions());
    EXPECT_EQ(CAccessWords::LevelOf(QStringLiteral("Werk")), 2);
    const QFile::Permissions written = QFileInfo(file).permissions();
    const struct
    {
        const char* label;
        std::function<void()> change;
    } cases[] = {
        {"group may write", [&] { QFile::setPermissions(file, written | QFile::WriteGroup); }},
        {"others may write", [&] { QFile::setPermissions(file, written | QFile::WriteOther); }},
        {"owned by a user", [&] { ASSERT_EQ(chown(QFile::encodeName(file).constData(), 65534, 65534), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each change on its own must void both LevelOf and IsSet. Root ownership and the written
        // permissions are then restored and level 2 must match again, so no case carries into the
        // next.
        c.change();
        EXPECT_EQ(CAccessWords::LevelOf(QStringLiteral("Werk")), 0);
        EXPECT_FALSE(CAccessWords::IsSet(2));
        ASSERT_EQ(chown(QFile::encodeName(file).constData(), 0, 0), 0);
        QFile::setPermissions(file, written);
        EXPECT_EQ(CAccessWords::LevelOf(QStringLiteral("Werk")), 2);
    }
}

// On a full disk the tool says so, instead of sending the user to an administrator.
TEST_F(AccessWordsTest, AFullDiskIsReportedAsSuch)
{
    CSmallFileSystem disk;
    // The test needs a tmpfs of its own that it can fill, and is skipped otherwise.
    if (!disk.IsTmpfs())
        GTEST_SKIP() << "needs a small file system of its own";
    // The machine store is moved onto the small disk, and level 1 is set there before the disk
    // fills.
    CRegistry::MoveMachineStore(disk.Path() + "machine");
    ASSERT_TRUE(CAccessWords::SetWord(1, QStringLiteral("eins")));
    // Twenty filler values of 400 characters enlarge the machine file before the disk is filled.
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::LocalMachine, "Software\\Filler", QString("V%1").arg(i),
                                           QString(400, 'v')));
    disk.Fill(1024);
    QString error;
    // The failed write must report a full disk, not mention administrators, and the earlier level
    // 1 word must still match.
    EXPECT_FALSE(CAccessWords::SetWord(2, QStringLiteral("zwei"), &error));
    EXPECT_TRUE(error.contains("full")) << qPrintable(error);
    EXPECT_FALSE(error.contains("administrators")) << qPrintable(error);
    EXPECT_EQ(CAccessWords::LevelOf(QStringLiteral("eins")), 1);
}

} // namespace
