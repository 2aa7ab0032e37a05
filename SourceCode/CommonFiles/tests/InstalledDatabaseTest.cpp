#include <gtest/gtest.h>

#include <QFile>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdio>

#include "ConnectionString.h"
#include "DataLink.h"
#include "DatabaseTestSupport.h"
#include "InstalledDatabase.h"
#include "SqlCallBound.h"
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

// Both databases on one server reached through the data link (no files beside the program),
// with a bound of two seconds, and every process of the server stopped: a use that finds the
// server silent waits for it once, not once a database nor a probe and then a new connection;
// the next use waits once again, and once the server goes on the next one reads from it.
TEST(InstalledDatabaseServerTest, AUseThatFindsItsServerSilentWaitsForItOnce)
{
    OSR_OWN_SERVER_DATABASE(cluster, server);
    CTestFolder folder;
    const QString link = folder.File("OSR32DB.udl");
    ASSERT_EQ(server.LoadSampleDatabases(link), QString());
    QString connectionString;
    ASSERT_EQ(CDataLink::ReadFile(link, &connectionString), S_OK);
    CConnectionString settings(connectionString);
    settings.Set(QStringLiteral("Connect Timeout"), QStringLiteral("2"));
    ASSERT_TRUE(CDataLink::WriteFile(link, settings.ToString()));
    OverrideExecutablePathForTesting(folder.File("ostrel"));
    const auto closed = qScopeGuard([] {
        g_substanceDb.Close();
        g_osrDb.Close();
        OverrideExecutablePathForTesting(QString());
    });
    ASSERT_EQ(g_osrDb.Open(), S_OK);
    ASSERT_EQ(g_substanceDb.Open(), S_OK);
    {
        CPausedCluster paused(cluster);
        ASSERT_TRUE(paused.IsPaused());
        for (const char* use : {"first use", "next use"}) {
            SCOPED_TRACE(use);
            const int passed = CSqlCallBound::PassedOnThisThread();
            FollowInstalledDatabases();
            EXPECT_EQ(CSqlCallBound::PassedOnThisThread() - passed, 1);
            EXPECT_FALSE(g_substanceDb.IsOpen());
            EXPECT_FALSE(g_osrDb.IsOpen());
        }
    }
    const int passed = CSqlCallBound::PassedOnThisThread();
    FollowInstalledDatabases();
    ASSERT_TRUE(g_substanceDb.IsOpen());
    ASSERT_TRUE(g_osrDb.IsOpen());
    EXPECT_EQ(g_substanceDb.GetRevision(), "MDB 2026.3");
    EXPECT_EQ(g_osrDb.Revision(), "2026.2");
    EXPECT_EQ(CSqlCallBound::PassedOnThisThread(), passed);

    // A use that reads first (the revision, read anew after a follow) and follows both after:
    // the read finds the server silent, and neither the follow nor the reads after it wait again;
    // the next use waits once again.
    FollowInstalledDatabases();
    {
        CPausedCluster paused(cluster);
        ASSERT_TRUE(paused.IsPaused());
        for (const char* use : {"first use", "next use"}) {
            SCOPED_TRACE(use);
            const CInstalledDatabase::Use databaseUse;
            const int before = CSqlCallBound::PassedOnThisThread();
            EXPECT_EQ(g_substanceDb.GetRevision(), "?");
            FollowInstalledDatabases();
            EXPECT_EQ(g_osrDb.Revision(), "?");
            EXPECT_EQ(g_substanceDb.GetRevision(), "?");
            FollowInstalledDatabases();
            EXPECT_EQ(CSqlCallBound::PassedOnThisThread() - before, 1);
            EXPECT_FALSE(g_substanceDb.IsOpen());
            EXPECT_FALSE(g_osrDb.IsOpen());
        }
    }
    const CInstalledDatabase::Use databaseUse;
    const int after = CSqlCallBound::PassedOnThisThread();
    FollowInstalledDatabases();
    ASSERT_TRUE(g_substanceDb.IsOpen());
    ASSERT_TRUE(g_osrDb.IsOpen());
    EXPECT_EQ(g_substanceDb.GetRevision(), "MDB 2026.3");
    EXPECT_EQ(g_osrDb.Revision(), "2026.2");
    EXPECT_EQ(CSqlCallBound::PassedOnThisThread(), after);
}
