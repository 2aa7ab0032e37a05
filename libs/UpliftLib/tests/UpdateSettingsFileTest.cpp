/*
 * Reads and writes UpdateSettings in CUplift's file and registry forms. The fixture writes XML
 * into a temporary folder and loads it back. The cases check attribute parsing and defaults when
 * parts are missing or the file is broken. They also check that a saved login goes to a separate
 * owner-only login file, not the shared settings file, and comes back after a second save, and
 * they check the registry key layout.
 */
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "Registry.h"
#include "TestServers.h"
#include "TextScrambler.h"
#include "Uplift.h"

namespace {

class UpdateSettingsFileTest : public testing::Test
{
protected:
    // Every file lives in the QTemporaryDir, which is removed with the fixture.
    QString Path(const char* name) const { return m_dir.path() + '/' + QLatin1String(name); }
    UpdateSettings Load(const QByteArray& content)
    {
        WriteTestFile(Path("Uplift.xml"), content);
        return m_uplift.LoadSettingsFromFile(Path("Uplift.xml"));
    }

    QTemporaryDir m_dir;
    CUplift m_uplift;
};

} // namespace

TEST_F(UpdateSettingsFileTest, FileAttributesAndDefaults)
{
    // Packages "DE, CH  " are lower-cased and their trailing blanks dropped, giving "de, ch".
    UpdateSettings settings =
        Load("<uplift><settings basedir=\"http://h/u/\" schedule=\"DAILY|07:00\" protocol=\"HTTP\" "
             "nextuplift=\"2026-05-06 07:08:09\" packages=\"DE, CH  \"/></uplift>");
    EXPECT_EQ(settings.protocol, UPDATE_PROTOCOL_HTTP);
    EXPECT_EQ(settings.baseDir, QStringLiteral("http://h/u/"));
    EXPECT_EQ(settings.schedule, QStringLiteral("DAILY|07:00"));
    EXPECT_EQ(FormatUpdateTime(settings.nextUpdate), QStringLiteral("2026-05-06 07:08:09"));
    // The weekday is filled in when the text is read: 2026-05-06 is a Wednesday, 3 when Sunday is
    // 0.
    EXPECT_EQ(settings.nextUpdate.wDayOfWeek, 3);
    EXPECT_EQ(settings.packages, QStringLiteral("de, ch"));
    // A file without a login gives the user "anonymous" and a non-empty password.
    EXPECT_EQ(settings.userName, QStringLiteral("anonymous"));
    EXPECT_FALSE(settings.password.isEmpty());

    const struct
    {
        const char* content;
        int protocol;
        const char* next;
        const char* packages;
    } cases[] = {
        {"<uplift><settings protocol=\"ftp\" nextuplift=\"2024-1-5 7:00:00\" packages=\"*\"/></uplift>", 0,
         "2100-12-31 00:00:00", "all"},
        {"<uplift><settings protocol=\"FILE\"/></uplift>", 3, "2100-12-31 00:00:00", "all"},
        {"<uplift/>", 0, "2100-12-31 00:00:00", ""},
        {"<other><settings protocol=\"FTP\"/></other>", 0, "2100-12-31 00:00:00", ""},
        {"<uplift><settings", 0, "2100-12-31 00:00:00", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        settings = Load(c.content);
        EXPECT_EQ(settings.protocol, c.protocol);
        EXPECT_EQ(FormatUpdateTime(settings.nextUpdate), QString::fromLatin1(c.next));
        EXPECT_EQ(settings.packages, QString::fromLatin1(c.packages));
    }
}

TEST_F(UpdateSettingsFileTest, SavedLoginStaysOutOfTheSharedFileAndSurvives)
{
    UpdateSettings settings;
    settings.protocol = UPDATE_PROTOCOL_FTP;
    settings.baseDir = QStringLiteral("ftp://127.0.0.1:2121/pub/upd/");
    settings.schedule = QStringLiteral("WEEKLY|0100010|06:30");
    settings.nextUpdate = ComputeNextUpdateAt(settings.schedule, QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
    settings.packages = QStringLiteral("de");
    settings.userName = QStringLiteral("updater");
    settings.password = QStringLiteral("s3cret-Pass");
    ASSERT_TRUE(m_uplift.SaveSettingsToFile(settings, Path("Uplift.xml")));

    // The shared file keeps only the source and schedule; the user name and password appear
    // nowhere in it.
    const QByteArray shared = ReadTestFile(Path("Uplift.xml"));
    EXPECT_FALSE(shared.contains("username"));
    EXPECT_FALSE(shared.contains("password"));
    EXPECT_FALSE(shared.contains("s3cret"));
    EXPECT_TRUE(shared.contains("protocol=\"FTP\""));
    const QByteArray login = ReadTestFile(Path(CUplift::kLoginFileName));
    // The login file holds no plain password and is readable and writable by its owner alone.
    EXPECT_FALSE(login.contains("s3cret"));
    EXPECT_EQ(QFile::permissions(Path(CUplift::kLoginFileName)),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);

    // Saved again (as after an update) it still logs in with the same user.
    UpdateSettings loaded = m_uplift.LoadSettingsFromFile(Path("Uplift.xml"));
    ASSERT_TRUE(m_uplift.SaveSettingsToFile(loaded, Path("Uplift.xml")));
    loaded = m_uplift.LoadSettingsFromFile(Path("Uplift.xml"));
    EXPECT_EQ(loaded.userName, settings.userName);
    EXPECT_EQ(loaded.password, settings.password);
    EXPECT_EQ(loaded.baseDir, settings.baseDir);
    EXPECT_EQ(loaded.schedule, settings.schedule);
    EXPECT_EQ(loaded.nextUpdate, settings.nextUpdate);
    EXPECT_EQ(loaded.packages, settings.packages);

    // A login written into the settings file by hand wins over the saved one.
    loaded = Load("<uplift><settings protocol=\"FTP\" username=\"hand\" password=\"typed\"/></uplift>");
    EXPECT_EQ(loaded.userName, QStringLiteral("hand"));
    EXPECT_EQ(loaded.password, QStringLiteral("typed"));
}

TEST_F(UpdateSettingsFileTest, RegistryForm)
{
    // An unknown program gives protocol 0, and saving without a program name fails.
    EXPECT_EQ(m_uplift.LoadSettingsFromRegistry(QStringLiteral("NoSuchProgram")).protocol, 0);
    EXPECT_FALSE(m_uplift.SaveSettingsToRegistry(UpdateSettings(), QString()));

    UpdateSettings settings;
    settings.protocol = UPDATE_PROTOCOL_FILE;
    settings.baseDir = QStringLiteral("/srv/updates/");
    settings.schedule = QStringLiteral("EVERYSTART");
    settings.packages = QStringLiteral("all");
    ASSERT_TRUE(m_uplift.SaveSettingsToRegistry(settings, QStringLiteral("Ostrel")));
    const QString key = QStringLiteral("Software\\telquist\\Uplift\\Ostrel");
    EXPECT_EQ(CRegistry::ReadString(RegistryRoot::CurrentUser, key, QStringLiteral("Protocol")),
              QStringLiteral("FILE"));
    EXPECT_EQ(CRegistry::ReadString(RegistryRoot::CurrentUser, key, QStringLiteral("NextUplift")),
              QStringLiteral("2100-12-31 00:00:00"));
    // No password value is written when the settings have none.
    EXPECT_FALSE(CRegistry::ReadString(RegistryRoot::CurrentUser, key, QStringLiteral("Password")));

    CRegistry::WriteString(RegistryRoot::CurrentUser, key, QStringLiteral("UserName"), QStringLiteral("updater"));
    // The registry holds the password scrambled, and loading returns it in plain text.
    CRegistry::WriteString(RegistryRoot::CurrentUser, key, QStringLiteral("Password"),
                           ScrambleText(QStringLiteral("pw")));
    const UpdateSettings loaded = m_uplift.LoadSettingsFromRegistry(QStringLiteral("Ostrel"));
    EXPECT_EQ(loaded.protocol, UPDATE_PROTOCOL_FILE);
    EXPECT_EQ(loaded.baseDir, settings.baseDir);
    EXPECT_EQ(loaded.schedule, settings.schedule);
    EXPECT_EQ(loaded.userName, QStringLiteral("updater"));
    EXPECT_EQ(loaded.password, QStringLiteral("pw"));
}
