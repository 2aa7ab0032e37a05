#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utility>

#include "CoreDatabase.h"
#include "DataLink.h"
#include "Process.h"
#include "ProgramFolder.h"
#include "Registry.h"
#include "TestSupport.h"
#include "TraceLog.h"

namespace {

const QString kCoreKey = "SOFTWARE\\DORWIG\\OSR32-Core";

// Builds an SQLite file from the device schema, a content script and one more statement.
void BuildDatabase(const QString& path, const QString& contentScript, const QString& extraSql = {})
{
    // One transaction: the file is written once.
    QStringList arguments{"-bail", path, "BEGIN", ".read \"" + QString(OSR_DEVICE_SCHEMA_SCRIPT) + "\"",
                          ".read \"" + contentScript + "\""};
    if (!extraSql.isEmpty())
        arguments << extraSql;
    arguments << "COMMIT";
    const ProcessOutcome outcome = RunProcess("sqlite3", arguments, 60000);
    ASSERT_TRUE(outcome.finished && outcome.exitCode == 0) << outcome.output.toStdString();
}

QString FixtureScript()
{
    return TestDataPath(OSR_CORE_TEST_DATA_DIR, "CoreFixture.sql");
}

// A program folder of its own per test; the registry value "Path" is removed afterwards.
class CoreDatabaseTest : public testing::Test
{
protected:
    void SetUp() override { UseProgramFolder(m_folder.Path()); }
    void TearDown() override
    {
        m_database.Close();
        OverrideExecutablePathForTesting({});
        CRegistry::DeleteValue(RegistryRoot::LocalMachine, kCoreKey, "Path");
        CRegistry::DeleteValue(RegistryRoot::LocalMachine, kCoreKey, "DatabasePassword");
    }
    static void UseProgramFolder(const QString& folder) { OverrideExecutablePathForTesting(folder + "Ostrel32_Core"); }
    QString Folder(const QString& name) const
    {
        QDir().mkpath(m_folder.File(name));
        return m_folder.File(name) + '/';
    }
    // The fixture as the program folder's Jet file, with one statement applied.
    void MakeFixture(const QString& extraSql = {}, const QString& folder = {})
    {
        BuildDatabase((folder.isEmpty() ? m_folder.Path() : folder) + "OSR32DB.mdb", FixtureScript(), extraSql);
    }
    HRESULT OpenAndUpdate()
    {
        const HRESULT hr = m_database.Open();
        if (FAILED(hr))
            return hr;
        return m_database.UpdateDatabase(m_tables, m_state);
    }

    CTestFolder m_folder;
    CCoreDatabase m_database;
    CCoreTables m_tables;
    CCoreModuleState m_state;
};

} // namespace

TEST_F(CoreDatabaseTest, LoadsTheFixtureByTheStopRules)
{
    MakeFixture();
    ASSERT_EQ(OpenAndUpdate(), S_OK);
    EXPECT_EQ(m_state.DatabaseStatus(), 1);
    EXPECT_EQ(m_state.UpdateRunningCount(), 0);
    EXPECT_EQ(m_database.Revision(), "fixture-revisio"); // 15 characters kept

    ASSERT_EQ(m_tables.DeviceCount(), 3);
    const CoreDeviceRecord& first = m_tables.Devices[0];
    EXPECT_EQ(first.Id, 11);
    EXPECT_EQ(first.Standard, -1);
    EXPECT_EQ(first.Liquid, -1); // 1 in the file, sign-extended as a boolean
    EXPECT_EQ(first.TemperatureCorrection, -1);
    EXPECT_EQ(first.TemperatureCorrectionTypeId, 1);
    EXPECT_DOUBLE_EQ(first.FloatDiameter, 20.0);
    EXPECT_DOUBLE_EQ(first.FloatMass, 25.0);
    EXPECT_DOUBLE_EQ(first.D_Max_Min, 85.0);
    EXPECT_EQ(first.ARU_Table, "ARU_ONE");
    EXPECT_EQ(first.Prefer, 1);
    EXPECT_EQ(m_tables.Devices[2].V_Number, "C1-with-a-long-V-num");

    ASSERT_EQ(m_tables.DeviceFamilyCount(), 3);
    EXPECT_EQ(m_tables.DeviceFamilies[0].Output, "A;C");
    EXPECT_DOUBLE_EQ(m_tables.DeviceFamilies[0].T_MinMin, 253.0);
    EXPECT_DOUBLE_EQ(m_tables.DeviceFamilies[0].T_MaxMax, 373.0);
    EXPECT_DOUBLE_EQ(m_tables.DeviceFamilies[0].P_MaxMax, 10.0);
    // A family without limits.
    const DeviceFamilyRecord& unlimited = m_tables.DeviceFamilies[1];
    for (double t : {unlimited.T_MinMin, unlimited.T_MinMax, unlimited.T_MaxMin, unlimited.T_MaxMax})
        EXPECT_DOUBLE_EQ(t, 273.0);
    EXPECT_DOUBLE_EQ(unlimited.P_MaxMin, 0.0);
    EXPECT_DOUBLE_EQ(unlimited.P_MaxMax, 0.0);

    // The list ends at the empty name; tables that cannot be opened stay empty.
    ASSERT_EQ(m_tables.AruTableCount(), 5);
    const AruTableRecord* one = m_tables.FindAruTable("ARU_ONE");
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->ColumnCount, 3);
    ASSERT_EQ(one->RowCount, 4);
    EXPECT_EQ(one->Rows[0], (std::vector<double>{0, 0.01, 1.0}));
    EXPECT_EQ(one->Rows[3], (std::vector<double>{100, 1.46, 1.0}));
    for (const char* empty : {"ARU_MISSING", "ARU_ONE; DROP TABLE OSR_REVISIONS", "ARU_NODELTA"}) {
        const AruTableRecord* record = m_tables.FindAruTable(empty);
        ASSERT_NE(record, nullptr) << empty;
        EXPECT_EQ(record->ColumnCount + record->RowCount, 0) << empty;
        EXPECT_TRUE(record->Rows.empty()) << empty;
    }
    const AruTableRecord* zero = m_tables.FindAruTable("ARU_ZERO");
    ASSERT_NE(zero, nullptr);
    EXPECT_EQ(zero->ColumnCount, 2);
    EXPECT_EQ(zero->RowCount, 0);
    EXPECT_EQ(m_tables.FindAruTable("ARU_AFTER"), nullptr);

    ASSERT_EQ(m_tables.CurveCount(), 2);
    EXPECT_EQ(m_tables.Curves[0].TemperatureCorrectionTypeId, 1);
    EXPECT_EQ(m_tables.Curves[0].Delta, (std::vector<double>{0, 50, 110}));
    EXPECT_EQ(m_tables.Curves[1].CorrectionFactor, (std::vector<double>{0.03, 0.02}));
    EXPECT_EQ(m_tables.Curves[1].PointCount, 2);

    // Every update starts from empty tables.
    ASSERT_EQ(m_database.UpdateDatabase(m_tables, m_state), S_OK);
    EXPECT_EQ(m_tables.DeviceCount(), 3);
}

TEST_F(CoreDatabaseTest, StopRowsEndTheirTables)
{
    struct Case
    {
        const char* sql;
        int devices, families, curves;
    };
    const Case cases[] = {
        // Sorts between A1 and B1.
        {"INSERT INTO OSR_DEVICE_DATA VALUES (0, 0, 1, 1, 'B0', 1, 0, 7, 3, 50, 'ARU_ONE', 100, 100, 77, 85, 9, 10, 0.005, 5, 0)",
         1, 3, 2},
        {"INSERT INTO OSR_DEVICE_DATA VALUES (-4, 0, 1, 1, 'A2', 1, 0, 7, 3, 50, 'ARU_ONE', 100, 100, 77, 85, 9, 10, 0.005, 5, 0)",
         1, 3, 2},
        {"INSERT INTO OSR_DEVICE_FAMILIES VALUES (0, 'Z*', '', 1, 15)", 3, 1, 2},
        // A negative family number is no stop row.
        {"INSERT INTO OSR_DEVICE_FAMILIES VALUES (-1, 'Z*', '', 1, 15)", 3, 4, 2},
        // Type 0 sorts first and ends the curves at once; the update still succeeds.
        {"INSERT INTO OSR_TEMPERATURE_CORRECTION VALUES (9, 0, 20, 0.01)", 3, 3, 0},
    };
    for (const Case& c : cases) {
        QFile::remove(m_folder.File("OSR32DB.mdb"));
        MakeFixture(c.sql);
        EXPECT_EQ(OpenAndUpdate(), S_OK) << c.sql;
        EXPECT_EQ(m_tables.DeviceCount(), c.devices) << c.sql;
        EXPECT_EQ(m_tables.DeviceFamilyCount(), c.families) << c.sql;
        EXPECT_EQ(m_tables.CurveCount(), c.curves) << c.sql;
        EXPECT_EQ(m_state.DatabaseStatus(), 1) << c.sql;
    }
}

TEST_F(CoreDatabaseTest, WrongAlphaRuColumnNameFailsTheUpdate)
{
    for (const char* sql :
         {"ALTER TABLE ARU_ONE RENAME COLUMN \"002\" TO \"003\"", "ALTER TABLE ARU_ONE RENAME COLUMN Delta TO delta"}) {
        QFile::remove(m_folder.File("OSR32DB.mdb"));
        MakeFixture(sql);
        EXPECT_EQ(OpenAndUpdate(), CORE_E_DATABASE_INCOMPLETE) << sql;
        EXPECT_EQ(m_state.DatabaseStatus(), 0);
        EXPECT_EQ(m_state.UpdateRunningCount(), 0);
        // The loading stopped at that table; what was loaded before stays.
        EXPECT_EQ(m_tables.DeviceCount(), 3);
        ASSERT_EQ(m_tables.AruTableCount(), 5);
        EXPECT_EQ(m_tables.AruTables[0].RowCount, 0);
        EXPECT_TRUE(m_tables.AruTables[1].TableName.isEmpty());
        EXPECT_EQ(m_tables.CurveCount(), 0);
    }
}

// A crafted database file can neither keep the core loading without end nor fill its memory:
// the tables are read only from stored tables, within a row bound and a deadline.
TEST_F(CoreDatabaseTest, CraftedFilesNeitherHangNorExhaustTheCore)
{
    // Recursive views never end: in place of the list of alpha-Ru tables, and of the
    // revisions, which are sorted at the opening.
    for (const char* sql :
         {"DROP TABLE OSR_ARU_TABLES; CREATE VIEW OSR_ARU_TABLES AS WITH RECURSIVE r(n) AS "
          "(SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT 'ARU_ONE' AS TableName, 'x' AS Description FROM r;",
          "DROP TABLE IF EXISTS OSR_REVISIONS; CREATE VIEW OSR_REVISIONS AS WITH RECURSIVE r(n) AS "
          "(SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT 'x' AS Revision, n AS RevisionDate FROM r;"}) {
        SCOPED_TRACE(sql);
        QFile::remove(m_folder.File("OSR32DB.mdb"));
        MakeFixture(sql);
        EXPECT_EQ(m_database.Open(), DB_E_NOTABLE);
        EXPECT_FALSE(m_database.IsOpen());
    }

    // An alpha-Ru table that is a view is not read.
    QFile::remove(m_folder.File("OSR32DB.mdb"));
    MakeFixture("ALTER TABLE ARU_ONE RENAME TO ARU_ONE_ROWS; CREATE VIEW ARU_ONE AS SELECT * FROM ARU_ONE_ROWS;");
    ASSERT_EQ(OpenAndUpdate(), S_OK);
    ASSERT_NE(m_tables.FindAruTable("ARU_ONE"), nullptr);
    EXPECT_EQ(m_tables.FindAruTable("ARU_ONE")->RowCount, 0);

    // A load that outlasts its deadline (here the sorting of 900 000 joined rows) fails soon
    // after the deadline.
    m_database.Close();
    QFile::remove(m_folder.File("OSR32DB.mdb"));
    MakeFixture("INSERT INTO OSR_FLOAT_DATA (Float, FloatMaterial, FloatDiameter, FloatMass, FloatDensity) "
                "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r WHERE n < 300000) "
                "SELECT 7, 3, 20, 25, 8 FROM r;");
    CCoreDatabase::SetLoadDeadline(100);
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_TRUE(FAILED(OpenAndUpdate()));
    EXPECT_LT(elapsed.elapsed(), 10000);
    EXPECT_EQ(m_state.DatabaseStatus(), 0);
    CCoreDatabase::SetLoadDeadline(60000);
}

// The update reads the database the data link names at that moment: the update program
// replaces the file by a rename under the open connection, and a data link may name another.
TEST_F(CoreDatabaseTest, UpdateReadsTheDatabaseAsItIsNamedNow)
{
    MakeFixture("UPDATE OSR_REVISIONS SET Revision = 'first'");
    ASSERT_EQ(OpenAndUpdate(), S_OK);
    const QString installed = m_folder.File("OSR32DB.mdb");
    const QString aside = m_folder.File("aside.mdb");
    const auto replaceBy = [&](const QString& revision, double mass) {
        const QString copy = m_folder.File("OSR32DB.mdb.new");
        BuildDatabase(copy, FixtureScript(),
                      QString("UPDATE OSR_REVISIONS SET Revision = '%1'; UPDATE OSR_FLOAT_DATA SET FloatMass = %2")
                          .arg(revision)
                          .arg(mass));
        ASSERT_EQ(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(installed).constData()), 0);
    };
    const struct
    {
        const char* label;
        std::function<void()> change;
        HRESULT expected;
        const char* revision;
        double mass; // of the first device once loaded
    } steps[] = {
        {"unchanged", [] {}, S_OK, "first", 25.0},
        {"replaced by a rename", [&] { replaceBy("second", 40.0); }, S_OK, "second", 40.0},
        {"moved away", [&] { ASSERT_TRUE(QFile::rename(installed, aside)); }, CORE_E_DATABASE_INCOMPLETE, "", 0},
        {"still away: one more attempt", [] {}, CORE_E_DATABASE_INCOMPLETE, "", 0},
        {"back in place", [&] { ASSERT_TRUE(QFile::rename(aside, installed)); }, S_OK, "second", 40.0},
        {"the data link names another file",
         [&] {
             BuildDatabase(m_folder.File("linked.db"), FixtureScript(),
                           "UPDATE OSR_REVISIONS SET Revision = 'linked'; UPDATE OSR_FLOAT_DATA SET FloatMass = 30");
             ASSERT_TRUE(CDataLink::WriteFile(m_folder.File("OSR32DB.udl"), "Provider=SQLite;Data Source=linked.db"));
         },
         S_OK, "linked", 30.0},
        {"the data link goes: the Jet file again", [&] { QFile::remove(m_folder.File("OSR32DB.udl")); }, S_OK, "second",
         40.0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.label);
        ASSERT_NO_FATAL_FAILURE(step.change());
        // Only an unchanged database is still the one opened.
        EXPECT_EQ(m_database.IsStillTheOneOpened(), QString(step.label) == "unchanged");
        EXPECT_EQ(m_database.UpdateDatabase(m_tables, m_state), step.expected);
        EXPECT_EQ(m_state.DatabaseStatus(), SUCCEEDED(step.expected) ? 1 : 0);
        if (FAILED(step.expected))
            continue;
        EXPECT_TRUE(m_database.IsStillTheOneOpened());
        EXPECT_EQ(m_database.Revision(), step.revision);
        ASSERT_EQ(m_tables.DeviceCount(), 3);
        EXPECT_DOUBLE_EQ(m_tables.Devices[0].FloatMass, step.mass);
        // The look-ups answer from the database the tables came from.
        EXPECT_EQ(m_database.LookupFloatDescription(7, "de"), "Schwimmer A");
    }
}

// An update program may write the installed file in place (same file, one transaction): the
// next update takes the revision with the tables it describes, as a fresh core would.
TEST_F(CoreDatabaseTest, TheRevisionComesWithTheTablesOfEachUpdate)
{
    MakeFixture();
    ASSERT_EQ(OpenAndUpdate(), S_OK);
    ASSERT_EQ(m_database.Revision(), "fixture-revisio");
    const ProcessOutcome written =
        RunProcess("sqlite3",
                   {m_folder.File("OSR32DB.mdb"), "BEGIN; UPDATE OSR_FLOAT_DATA SET FloatMass = 40; INSERT INTO "
                                                  "OSR_REVISIONS VALUES ('2027.1', '2027-01-15'); COMMIT;"},
                   30000);
    ASSERT_TRUE(written.finished && written.exitCode == 0) << written.output.toStdString();

    EXPECT_TRUE(m_database.IsStillTheOneOpened()) << "written in place: the same file";
    ASSERT_EQ(m_database.UpdateDatabase(m_tables, m_state), S_OK);
    ASSERT_EQ(m_tables.DeviceCount(), 3);
    EXPECT_DOUBLE_EQ(m_tables.Devices[0].FloatMass, 40.0);
    EXPECT_EQ(m_database.Revision(), "2027.1");

    CCoreDatabase fresh;
    CCoreTables tables;
    CCoreModuleState state;
    ASSERT_EQ(fresh.Open(), S_OK);
    ASSERT_EQ(fresh.UpdateDatabase(tables, state), S_OK);
    EXPECT_EQ(fresh.Revision(), m_database.Revision());
}

// A pipe where the database or its data link should be would hold the core until someone
// writes to it: it is refused like a file that cannot be opened, and the core goes on.
TEST_F(CoreDatabaseTest, APipeInPlaceOfTheDatabaseOrItsDataLinkIsRefused)
{
    const QString installed = m_folder.File("OSR32DB.mdb");
    const QString dataLink = m_folder.File("OSR32DB.udl");
    const QString pipe = m_folder.File("pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    // At the start.
    ASSERT_EQ(::mkfifo(QFile::encodeName(installed).constData(), 0600), 0);
    EXPECT_EQ(m_database.Open(), E_ACCESSDENIED);
    ASSERT_TRUE(QFile::remove(installed));
    ASSERT_TRUE(QFile::link(pipe, dataLink));
    EXPECT_EQ(m_database.Open(), E_ACCESSDENIED);
    ASSERT_TRUE(QFile::remove(dataLink));

    // At an update, after which the core serves the database put back.
    MakeFixture();
    ASSERT_EQ(OpenAndUpdate(), S_OK);
    const struct
    {
        const char* label;
        QString path;
        QString linked;
    } cases[] = {
        {"the data link", dataLink, {}},
        {"the database file", installed, {}},
        {"the file a data link names", dataLink, "Provider=SQLite;Data Source=pipe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString aside = m_folder.File("aside");
        if (c.linked.isEmpty()) {
            if (QFile::exists(c.path)) {
                ASSERT_TRUE(QFile::rename(c.path, aside));
            }
            ASSERT_EQ(::mkfifo(QFile::encodeName(c.path).constData(), 0600), 0);
        } else {
            ASSERT_TRUE(CDataLink::WriteFile(c.path, c.linked));
        }
        EXPECT_EQ(m_database.UpdateDatabase(m_tables, m_state), CORE_E_DATABASE_INCOMPLETE);
        EXPECT_EQ(m_state.DatabaseStatus(), 0);
        ASSERT_TRUE(QFile::remove(c.path));
        if (QFile::exists(aside)) {
            ASSERT_TRUE(QFile::rename(aside, c.path));
        }
        EXPECT_EQ(m_database.UpdateDatabase(m_tables, m_state), S_OK);
        EXPECT_EQ(m_tables.DeviceCount(), 3);
    }
}

// A data link naming a server that takes the connection and never answers: without a
// "Connect Timeout" of its own the open gives up after the default, the update fails, and the
// link put back serves again.
TEST_F(CoreDatabaseTest, ADataLinkToASilentServerFailsAfterTheDefaultTimeout)
{
    if (!QSqlDatabase::isDriverAvailable("QPSQL"))
        GTEST_SKIP() << "no PostgreSQL driver";
    CSilentServer silent;
    ASSERT_NE(silent.Port(), 0);
    // A shorter default than the program's, to keep the test short; the link names none.
    CDataLink::SetDefaultConnectTimeout(2);
    MakeFixture();
    ASSERT_EQ(OpenAndUpdate(), S_OK);
    ASSERT_TRUE(CDataLink::WriteFile(m_folder.File("OSR32DB.udl"), silent.PostgresConnectionString()));
    EXPECT_EQ(m_database.UpdateDatabase(m_tables, m_state), CORE_E_DATABASE_INCOMPLETE);
    EXPECT_EQ(m_state.DatabaseStatus(), 0);
    EXPECT_EQ(m_database.Open(), E_FAIL) << "at the start likewise";

    ASSERT_TRUE(QFile::remove(m_folder.File("OSR32DB.udl")));
    EXPECT_EQ(m_database.UpdateDatabase(m_tables, m_state), S_OK);
    EXPECT_EQ(m_tables.DeviceCount(), 3);
    CDataLink::SetDefaultConnectTimeout(0);
}

TEST_F(CoreDatabaseTest, UpdateIsRefusedWhileCalculatingOrUpdating)
{
    MakeFixture();
    ASSERT_EQ(OpenAndUpdate(), S_OK);
    ASSERT_EQ(m_state.BeginCalculation(), CCoreModuleState::CalculationCounted);
    EXPECT_EQ(m_database.UpdateDatabase(m_tables, m_state), E_ABORT);
    EXPECT_EQ(m_tables.DeviceCount(), 3);
    EXPECT_EQ(m_state.DatabaseStatus(), 1);
    m_state.EndCalculation();

    ASSERT_TRUE(m_state.BeginUpdate());
    EXPECT_EQ(m_database.UpdateDatabase(m_tables, m_state), E_ABORT);
    EXPECT_EQ(m_tables.DeviceCount(), 3);
    m_state.EndUpdate(true);
    EXPECT_EQ(m_database.UpdateDatabase(m_tables, m_state), S_OK);
}

// An update that comes between a look-up's read and the keeping of its answer (a client's
// update queued right behind another's look-up): the text read before it is not kept, so the
// next look-up reads the database as the update loaded it.
TEST_F(CoreDatabaseTest, ALookUpReadBeforeAnUpdateIsNotKeptAfterIt)
{
    MakeFixture();
    ASSERT_EQ(OpenAndUpdate(), S_OK);
    bool updated = false;
    CCoreDatabase::SetBeforeLookupKeptForTesting([&] {
        if (std::exchange(updated, true))
            return;
        const ProcessOutcome written =
            RunProcess("sqlite3",
                       {m_folder.File("OSR32DB.mdb"),
                        "UPDATE Mas_Float SET Description = 'Schwimmer B' WHERE Description = 'Schwimmer A'"},
                       30000);
        EXPECT_EQ(written.exitCode, 0) << written.output.constData();
        EXPECT_EQ(m_database.UpdateDatabase(m_tables, m_state), S_OK);
    });
    EXPECT_EQ(m_database.LookupFloatDescription(7, "de"), "Schwimmer A") << "read before the update";
    CCoreDatabase::SetBeforeLookupKeptForTesting({});
    EXPECT_TRUE(updated);
    EXPECT_EQ(m_database.LookupFloatDescription(7, "de"), "Schwimmer B");
}

TEST_F(CoreDatabaseTest, UpdateWithoutAnOpenDatabaseIsIncomplete)
{
    EXPECT_EQ(m_database.UpdateDatabase(m_tables, m_state), CORE_E_DATABASE_INCOMPLETE);
    EXPECT_EQ(m_state.DatabaseStatus(), 0);
    EXPECT_EQ(m_state.UpdateRunningCount(), 0);
}

TEST_F(CoreDatabaseTest, OpenFailuresGiveTheStartUpTexts)
{
    struct Case
    {
        const char* what;
        const char* sql;
        HRESULT expected;
        const char* text;
    };
    const Case cases[] = {
        {"no database", nullptr, STG_E_FILENOTFOUND, "Could not open the Database!\nConfiguration-File not found!"},
        {"not a database", nullptr, STG_E_INVALIDHEADER,
         "Could not open the Database!\nOne of the DataTables has a wrong structure!"},
        {"missing column", "ALTER TABLE OSR_DEVICE_DATA DROP COLUMN Prefer", DB_E_PARAMNOTOPTIONAL,
         "Could not open the Database!\nTable-Structure is not up to date!"},
        {"missing table", "DROP TABLE OSR_TEMPERATURE_CORRECTION", DB_E_NOTABLE,
         "Could not open the Database!\nA table seems to be missing!"},
        {"missing list table", "DROP TABLE OSR_ARU_TABLES", DB_E_NOTABLE,
         "Could not open the Database!\nA table seems to be missing!"},
    };
    for (const Case& c : cases) {
        QFile::remove(m_folder.File("OSR32DB.mdb"));
        if (QString(c.what) == "not a database")
            m_folder.Write("OSR32DB.mdb", QByteArray(8192, 'x'));
        else if (c.sql)
            MakeFixture(c.sql);
        const HRESULT hr = m_database.Open();
        EXPECT_EQ(hr, c.expected) << c.what;
        EXPECT_EQ(CCoreDatabase::OpenFailureText(hr), c.text) << c.what;
        EXPECT_FALSE(m_database.IsOpen()) << c.what;
    }
    // A failed read-only open leaves no empty database behind.
    QFile::remove(m_folder.File("OSR32DB.mdb"));
    EXPECT_EQ(m_database.Open(), STG_E_FILENOTFOUND);
    EXPECT_FALSE(QFile::exists(m_folder.File("OSR32DB.mdb")));

    EXPECT_EQ(CCoreDatabase::OpenFailureText(DB_E_ERRORSINCOMMAND),
              "Could not open the Database!\nError in SQL-Statement!");
    EXPECT_EQ(CCoreDatabase::OpenFailureText(REGDB_E_CLASSNOTREG),
              "Could not open the Database!\nError: 80040154\nCheck the DB-Configuration file!");
    EXPECT_EQ(CCoreDatabase::OpenFailureText(E_FAIL),
              "Could not open the Database!\nError: 80004005\nCheck the DB-Configuration file!");
}

TEST_F(CoreDatabaseTest, EmptyRevisionTableGivesQuestionMark)
{
    MakeFixture("DELETE FROM OSR_REVISIONS");
    ASSERT_EQ(m_database.Open(), S_OK);
    EXPECT_EQ(m_database.Revision(), "?");
}

TEST_F(CoreDatabaseTest, DataLinkFileComesFirstThenTheJetFile)
{
    // Program folder: a Jet file with revision "jet"; a data link file naming another database.
    MakeFixture("UPDATE OSR_REVISIONS SET Revision = 'jet'");
    const QString other = Folder("other");
    BuildDatabase(other + "devices.db", FixtureScript(), "UPDATE OSR_REVISIONS SET Revision = 'udl'");
    ASSERT_TRUE(
        CDataLink::WriteFile(m_folder.File("OSR32DB.udl"), "Provider=SQLite;Data Source=" + other + "devices.db"));
    ASSERT_EQ(m_database.Open(), S_OK);
    EXPECT_EQ(m_database.Revision(), "udl");

    // A data link file that cannot be used fails the open: the Jet file never stands in for
    // it unseen.
    ASSERT_TRUE(CDataLink::WriteFile(m_folder.File("OSR32DB.udl"), "Provider=Unknown.Provider;Data Source=x"));
    EXPECT_EQ(m_database.Open(), REGDB_E_CLASSNOTREG);
    EXPECT_FALSE(m_database.IsOpen());
    // Without a data link file the Jet file of the program folder.
    QFile::remove(m_folder.File("OSR32DB.udl"));
    ASSERT_EQ(m_database.Open(), S_OK);
    EXPECT_EQ(m_database.Revision(), "jet");
}

TEST_F(CoreDatabaseTest, RegistryPathNamesTheDataLinkFolder)
{
    MakeFixture("UPDATE OSR_REVISIONS SET Revision = 'program'");
    const QString core = Folder("core");
    MakeFixture("UPDATE OSR_REVISIONS SET Revision = 'core jet'", core);
    BuildDatabase(core + "linked.db", FixtureScript(), "UPDATE OSR_REVISIONS SET Revision = 'core udl'");
    ASSERT_TRUE(CDataLink::WriteFile(core + "OSR32DB.udl", "Provider=SQLite;Data Source=linked.db"));

    // No trailing separator in the value.
    QString value = core;
    value.chop(1);
    ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::LocalMachine, kCoreKey, "Path", value));
    EXPECT_EQ(CCoreDatabase::DataLinkPath(), core + "OSR32DB.udl");
    ASSERT_EQ(m_database.Open(), S_OK);
    EXPECT_EQ(m_database.Revision(), "core udl");

    // The Jet fallback always uses the program folder, never the registry folder.
    QFile::remove(core + "OSR32DB.udl");
    ASSERT_EQ(m_database.Open(), S_OK);
    EXPECT_EQ(m_database.Revision(), "program");

    // An empty value counts as none.
    ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::LocalMachine, kCoreKey, "Path", ""));
    EXPECT_EQ(CCoreDatabase::DataLinkPath(), m_folder.File("OSR32DB.udl"));
}

TEST_F(CoreDatabaseTest, DatabasePasswordIsASettingAndNeverLogged)
{
    EXPECT_EQ(CCoreDatabase::DatabasePassword(), "mtx46%galbreno");
    ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::LocalMachine, kCoreKey, "DatabasePassword", "jet;secret"));
    EXPECT_EQ(CCoreDatabase::DatabasePassword(), "jet;secret");

    // Everything the opening logs, through a data link file that fails, the Jet fallback
    // that fails, and a good open whose update fails.
    g_traceLog.SetLevel(LOGLEVEL_TRACE);
    ASSERT_TRUE(g_traceLog.Open(m_folder.File("core.log").toLocal8Bit().constData()));
    ASSERT_TRUE(CDataLink::WriteFile(m_folder.File("OSR32DB.udl"),
                                     "Provider=SQLite;Data Source=missing.db;User ID=admin;Password=link-secret"));
    EXPECT_EQ(m_database.Open(), STG_E_FILENOTFOUND);
    MakeFixture("ALTER TABLE ARU_ONE RENAME COLUMN \"002\" TO \"003\"");
    EXPECT_EQ(OpenAndUpdate(), CORE_E_DATABASE_INCOMPLETE);
    g_traceLog.Close();
    g_traceLog.SetLevel(LOGLEVEL_OFF);

    const QString log = QString::fromUtf8(m_folder.Read("core.log"));
    EXPECT_TRUE(log.contains("80030002")) << log.toStdString();
    for (const char* secret : {"jet;secret", "link-secret", "Provider=", "Data Source", "Password"})
        EXPECT_FALSE(log.contains(secret, Qt::CaseInsensitive)) << secret;
}

TEST_F(CoreDatabaseTest, BuildFolderSuffixIsTheParentFolder)
{
    MakeFixture("UPDATE OSR_REVISIONS SET Revision = 'parent'");
    for (const char* build : {"Release", "debug", "RELEAS~1", "ReleaseMinDependency"}) {
        UseProgramFolder(Folder(build));
        EXPECT_EQ(CCoreDatabase::ProgramFolder(), m_folder.Path()) << build;
        ASSERT_EQ(m_database.Open(), S_OK) << build;
        EXPECT_EQ(m_database.Revision(), "parent");
    }
    // Case is kept; only a whole folder name counts.
    UseProgramFolder(Folder("MyRelease"));
    EXPECT_EQ(CCoreDatabase::ProgramFolder(), m_folder.File("MyRelease/"));
}

TEST_F(CoreDatabaseTest, LooksUpDescriptionsOnTheSession)
{
    MakeFixture();
    ASSERT_EQ(m_database.Open(), S_OK);
    EXPECT_EQ(m_database.LookupFloatDbId("Float"), 7);
    EXPECT_EQ(m_database.LookupFloatDbId(""), 7);
    EXPECT_EQ(m_database.LookupFloatDbId("Kugel"), -1);
    // The text is a value, never part of the statement.
    EXPECT_EQ(m_database.LookupFloatDbId("x' OR '1'='1"), -1);

    QString language;
    EXPECT_EQ(m_database.LookupFloatMaterialDbId("Stainless", language), 3);
    EXPECT_EQ(language, "en");
    language = "de";
    EXPECT_EQ(m_database.LookupFloatMaterialDbId("Stainless", language), 3);
    EXPECT_EQ(language, "de");

    EXPECT_EQ(m_database.LookupFloatDescription(7, "de"), "Schwimmer A");
    EXPECT_EQ(m_database.LookupFloatMaterialDescription(3, "EN"), "Stainless steel");
    EXPECT_EQ(m_database.LookupFloatDescription(7, ""), "");
    EXPECT_EQ(m_database.LookupConeDescription(1, "de"), "");
    EXPECT_EQ(m_database.LookupConeDbId("Cone"), -1);
    EXPECT_EQ(m_database.LookupDeviceTypeDbId(11), -1);
}

TEST(CoreSampleDatabaseTest, ShippedDatabaseDrivesTheCore)
{
    CTestFolder folder;
    ASSERT_TRUE(QFile::copy(QString(OSR_BIN_DIR) + "/OSR32DB.mdb", folder.File("OSR32DB.mdb")));
    OverrideExecutablePathForTesting(folder.File("Ostrel32_Core"));
    CCoreDatabase database;
    CCoreTables tables;
    CCoreModuleState state;
    ASSERT_EQ(database.Open(), S_OK);
    ASSERT_EQ(database.UpdateDatabase(tables, state), S_OK);
    OverrideExecutablePathForTesting({});

    EXPECT_EQ(database.Revision(), "2026.2");
    EXPECT_GE(tables.DeviceCount(), 8);
    EXPECT_GE(tables.DeviceFamilyCount(), 4);
    EXPECT_GE(tables.AruTableCount(), 2);
    EXPECT_EQ(tables.CurveCount(), 3);
    for (const AruTableRecord& table : tables.AruTables)
        EXPECT_GT(table.RowCount, 2) << table.TableName.toStdString();
    for (const CoreDeviceRecord& device : tables.Devices) {
        EXPECT_NE(tables.FindAruTable(device.ARU_Table), nullptr) << device.V_Number.toStdString();
        EXPECT_NE(tables.FindDeviceFamily(device.DeviceFamily), nullptr) << device.V_Number.toStdString();
        EXPECT_NE(tables.FindCurve(device.TemperatureCorrectionTypeId) != nullptr,
                  device.TemperatureCorrectionTypeId == 0);
    }

    // Water at 20 degrees Celsius through the DN25 metal device: its Ruppel number lies in
    // the table's flat part, so alpha at full scale is the row's value at the first column.
    const CoreDeviceRecord* device = tables.FindDevice(201);
    ASSERT_NE(device, nullptr);
    const double rho = 0.998;
    const double floatTerm = std::sqrt(device->FloatMass * (1.0 - rho / device->FloatDensity) * rho);
    const AruTableRecord* table = tables.FindAruTable(device->ARU_Table);
    ASSERT_NE(table, nullptr);
    EXPECT_LT(1.0 * 0.319 / floatTerm, table->Rows[0][4]);
    const auto full = std::find_if(table->Rows.begin() + 1, table->Rows.end(),
                                   [&](const std::vector<double>& row) { return row[0] == device->D_Max_Max; });
    ASSERT_NE(full, table->Rows.end());
    const double flow = (*full)[1] * device->FloatDiameter * floatTerm * 11.273957158962796;
    EXPECT_GT(flow, 300.0);
    EXPECT_LT(flow, 5000.0);

    // A family whose output branches and one without limits.
    EXPECT_TRUE(tables.FindDeviceFamily(4)->Output.contains(';'));
    EXPECT_DOUBLE_EQ(tables.FindDeviceFamily(5)->T_MaxMax, 273.0);

    QString language;
    EXPECT_EQ(database.LookupFloatMaterialDbId("PTFE", language), 2);
    EXPECT_EQ(language, "de");
    EXPECT_EQ(database.LookupConeDescription(tables.FindDevice(201)->ConeId, "en"), "Metering cone K25-1");
    EXPECT_EQ(database.LookupFloatDescription(21, "DE"), QString::fromUtf8("Schwebek\xC3\xB6rper S25 schwer"));
    EXPECT_EQ(database.LookupFloatDbId("Float S25 l"), 22);
    EXPECT_EQ(database.LookupConeDbId("Messkonus K50"), 5);
    EXPECT_EQ(database.LookupDeviceTypeDbId(301), 3);
    EXPECT_EQ(database.LookupConeSizeDbId(21), 2);
}

TEST(CoreSyntheticDatabaseTest, LoadsTheLargeDatabase)
{
    const QString path = OSR_SYNTHETIC_DEVICE_DATABASE;
    OverrideExecutablePathForTesting(path.left(path.lastIndexOf('/') + 1) + "Ostrel32_Core");
    CCoreDatabase database;
    CCoreTables tables;
    CCoreModuleState state;
    ASSERT_EQ(database.Open(), S_OK);
    OverrideExecutablePathForTesting({});
    ASSERT_EQ(database.UpdateDatabase(tables, state), S_OK);
    EXPECT_EQ(tables.DeviceCount(), 20000);
    EXPECT_EQ(tables.DeviceFamilyCount(), 200);
    EXPECT_EQ(tables.AruTableCount(), 50);
    EXPECT_EQ(tables.CurveCount(), 2);
    EXPECT_EQ(state.DatabaseStatus(), 1);
    EXPECT_EQ(database.Revision(), "synthetic");
}
