#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>

#include "DatabaseTestSupport.h"
#include "SqlHelpers.h"
#include "TestSupport.h"

namespace {

class InstalledDatabaseTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"OSR32DB.mdb", "Messstoffdatenbank.mdb"})
            ASSERT_TRUE(QFile::copy(QStringLiteral(OSR_BIN_DIR "/") + name, m_folder.File(name))) << name;
        OverrideExecutablePathForTesting(m_folder.File("ostrel"));
    }
    void TearDown() override { OverrideExecutablePathForTesting(QString()); }

    // The update program's way: a copy with a new revision renamed over the installed file.
    void Install(const QString& name, const QString& revisionTable, const QString& revision)
    {
        const QString copy = m_folder.File(name + ".neu");
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(m_folder.File(name), copy));
        {
            QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("installer"));
            writer.setDatabaseName(copy);
            ASSERT_TRUE(writer.open());
            QSqlQuery query(writer);
            EXPECT_TRUE(query.exec(QStringLiteral("INSERT INTO %1 (Revision, RevisionDate) VALUES ('%2', '2027-01-15')")
                                       .arg(revisionTable, revision)));
            writer.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("installer"));
        Rename(copy, m_folder.File(name));
    }
    static void Rename(const QString& from, const QString& to)
    {
        ASSERT_EQ(std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
    }
    static QString DeviceRevision(const CDeviceDatabase& database)
    {
        return FirstText(database.GetSession(),
                         QStringLiteral("SELECT Revision FROM OSR_REVISIONS ORDER BY RevisionDate DESC"));
    }

    CTestFolder m_folder;
};

} // namespace

// A database file installed by a rename beside the running program is opened at the next
// follow, and what is read then (here the revision, cached before) is the new file's; a file
// taken away leaves the database closed until one is back; a database the program closed
// stays closed.
TEST_F(InstalledDatabaseTest, EachDatabaseFollowsTheFileInstalledNow)
{
    CSubstanceDb substances;
    CDeviceDatabase devices;
    ASSERT_EQ(substances.Open(), S_OK);
    ASSERT_EQ(devices.Open(), S_OK);
    EXPECT_FALSE(substances.FollowInstalledFile());
    EXPECT_FALSE(devices.FollowInstalledFile());
    EXPECT_EQ(substances.GetRevision(), "MDB 2026.3");
    EXPECT_EQ(DeviceRevision(devices), "2026.2");

    Install(QStringLiteral("Messstoffdatenbank.mdb"), QStringLiteral("MDB_REVISIONS"), QStringLiteral("MDB 2027.1"));
    Install(QStringLiteral("OSR32DB.mdb"), QStringLiteral("OSR_REVISIONS"), QStringLiteral("2027.1"));
    EXPECT_EQ(substances.GetRevision(), "MDB 2026.3") << "read from the file opened until it follows";
    EXPECT_EQ(DeviceRevision(devices), "2026.2");
    EXPECT_TRUE(substances.FollowInstalledFile());
    EXPECT_TRUE(devices.FollowInstalledFile());
    EXPECT_EQ(substances.GetRevision(), "MDB 2027.1");
    EXPECT_EQ(DeviceRevision(devices), "2027.1");
    EXPECT_FALSE(substances.FollowInstalledFile());
    EXPECT_FALSE(devices.FollowInstalledFile());

    Rename(m_folder.File("OSR32DB.mdb"), m_folder.File("OSR32DB.alt"));
    EXPECT_TRUE(devices.FollowInstalledFile());
    EXPECT_FALSE(devices.IsOpen());
    Rename(m_folder.File("OSR32DB.alt"), m_folder.File("OSR32DB.mdb"));
    EXPECT_TRUE(devices.FollowInstalledFile());
    EXPECT_TRUE(devices.IsOpen());
    EXPECT_EQ(DeviceRevision(devices), "2027.1");

    devices.Close();
    Install(QStringLiteral("OSR32DB.mdb"), QStringLiteral("OSR_REVISIONS"), QStringLiteral("2028.1"));
    EXPECT_FALSE(devices.FollowInstalledFile());
    EXPECT_FALSE(devices.IsOpen());
}
