/*
 * Tests the device database on the sample files. Covered are read-only opening, translated texts
 * per table and language, rejection of names that are no table, and the log lines of failed
 * statements. Also covered are the units an output signal allows, where the data link is found,
 * how the state fingerprint reacts to changed tables, and reads after a server restart. The
 * fixture registers the database strings and points the executable path at the bin folder before
 * opening, so each TEST_F starts with an open database. The plain TESTs build their own folders
 * and paths. Several tests change process-wide state: the executable path, the registry, the trace
 * log and the global connections.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSqlQuery>
#include <functional>
#include <iterator>
#include <utility>

#include "DataLink.h"
#include "DatabaseStrings.h"
#include "DatabaseTestSupport.h"
#include "DeviceDatabase.h"
#include "ProgramFolder.h"
#include "RecordingNotifier.h"
#include "Registry.h"
#include "ResourceStrings.h"
#include "TestSupport.h"
#include "TraceLog.h"

namespace {

// Local-machine registry key whose Path value names the core folder; the data-link test writes
// this value and deletes it at the end.
const QString kCoreKey = QStringLiteral("SOFTWARE\\DORWIG\\OSR32-Core");

class DeviceDatabaseTest : public testing::Test
{
protected:
    void SetUp() override
    {
        RegisterDatabaseStrings();
        // The path must be set before Open, since the data link is looked up relative to the
        // executable, as the open tests below show.
        LiveInBinFolder();
        // A fatal failure in SetUp makes gtest skip the test body, so no body runs on a closed
        // database.
        ASSERT_EQ(m_database.Open(), S_OK);
    }

    CDeviceDatabase m_database;
};

} // namespace

TEST_F(DeviceDatabaseTest, OpensTheSampleFileReadOnly)
{
    EXPECT_TRUE(m_database.IsOpen());
    QSqlQuery query(m_database.GetSession());
    // The DELETE must fail because the session is read-only; otherwise the shared sample file
    // would change under later tests.
    EXPECT_FALSE(query.exec(QStringLiteral("DELETE FROM Mas_Language")));
    m_database.Close();
    EXPECT_FALSE(m_database.IsOpen());
}

TEST_F(DeviceDatabaseTest, TranslationsInBothLanguages)
{
    // "EN" finds the same English text as "en", so the language code is matched regardless of
    // case.
    const struct
    {
        const char* table;
        const char* languageTable;
        int id;
        const char* language;
        const char* text;
    } cases[] = {
        {"OSR_Type", "Mas_Type", 1, "de", "Glas-Schwebekörper-Durchflussmesser GA"},
        {"OSR_Type", "Mas_Type", 1, "EN", "Glass tube variable-area flowmeter GA"},
        {"OSR_Pipesize", "Mas_Pipesize", 3, "de", "DN50"},
        {"OSR_Cone", "Mas_Cone", 2, "en", "Metering cone K15-2 wide"},
        {"OSR_Float", "Mas_Float", 21, "de", "Schwebekörper S25 schwer"},
        {"OSR_FloatMaterial", "Mas_FloatMaterial", 1, "en", "Stainless steel 1.4404"},
        {"OSR_Indicator", "Mas_Indicator", 2, "de", "Zeigeranzeige"},
        {"OSR_Indicator", "Mas_Indicator", 3, "en", "Digital LCD display"},
        {"OSR_ElectricOutputSignal", "Mas_ElectricOutputSignal", 3, "de", "Transmitter 4-20 mA HART, eigensicher"},
        {"OSR_ElectricOutputSignal", "Mas_ElectricOutputSignal", 1, "en", "without transmitter"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m_database.GetTranslation(c.table, c.languageTable, c.id, c.language), QString::fromUtf8(c.text))
            << c.table << " " << c.id << " " << c.language;
    }
}

TEST_F(DeviceDatabaseTest, MissingTextIsEmptyAndAFailureIsAQuestionMark)
{
    // A query that runs but finds nothing (unknown id, language without texts) yields an empty
    // string, while a failure yields "?".
    EXPECT_EQ(m_database.GetTranslation("OSR_Type", "Mas_Type", 99, "de"), QString());
    EXPECT_EQ(m_database.GetTranslation("OSR_Type", "Mas_Type", 1, "fr"), QString());
    EXPECT_EQ(m_database.GetTranslation("OSR_Nothing", "Mas_Type", 1, "de"), "?");
    // Names that are no table of the database never reach a statement.
    EXPECT_EQ(m_database.GetTranslation("OSR_Type, Mas_Language --", "Mas_Type", 1, "de"), "?");
    EXPECT_EQ(m_database.GetTranslation("OSR_Type", "Mas_Type WHERE 1=1 --", 1, "de"), "?");
    // The language is a value: a quote in it finds nothing and breaks nothing.
    EXPECT_EQ(m_database.GetTranslation("OSR_Type", "Mas_Type", 1, "de' OR '1'='1"), QString());
}

TEST_F(DeviceDatabaseTest, FailuresAreLoggedWithTheirStatement)
{
    CTestFolder folder;
    // The level is raised to ERROR only after the log is open, so the file holds the entries of
    // the calls below.
    g_traceLog.SetLevel(LOGLEVEL_OFF);
    ASSERT_TRUE(g_traceLog.Open(folder.File("device.log").toLocal8Bit().constData()));
    g_traceLog.SetLevel(LOGLEVEL_ERROR);
    EXPECT_EQ(m_database.GetTranslation("OSR_Nothing", "Mas_Type", 7, "de"), "?");
    // Each call leaves one expected line. Signal 99 has no type, logged as eosType -1; unit kind 9
    // is out of range; the call after Close logs the statement it could not run.
    EXPECT_FALSE(m_database.IsUnitAllowed(99, 3, 1, false));
    EXPECT_FALSE(m_database.IsUnitAllowed(2, 9, 1, false));
    m_database.Close();
    // Only the prefix up to "result=0x" is matched, so the test does not depend on which code the
    // closed session reports.
    EXPECT_FALSE(m_database.IsUnitAllowed(2, 3, 1, false));
    g_traceLog.Close();
    g_traceLog.SetLevel(LOGLEVEL_OFF);

    // Latin-1 is enough, since every expected line is plain ASCII.
    const QString log = QString::fromLatin1(folder.Read("device.log"));
    for (const char* line : {"GetTranslation(table=OSR_Nothing, langTable=Mas_Type, id=7, language=de)=0x80040E37",
                             "wrong eosType=-1", "wrong unitType=9",
                             "g_osrDb OpenSql=SELECT OSR_ElectricOutputSignal_Extra_Data.OSR_EOS_TYPE FROM "
                             "OSR_ElectricOutputSignal_Extra_Data WHERE OSR_ElectricOutputSignal_Extra_Data.OSR_ID=? "
                             "result=0x"})
        EXPECT_TRUE(log.contains(QString::fromLatin1(line))) << line << "\n" << log.toStdString();
}

TEST_F(DeviceDatabaseTest, AllowedAndRefusedUnits)
{
    // With the recorder scoped to this test, any box a refusal showed would land in
    // notifier.boxes. The last argument is false throughout, so none may appear.
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    const struct
    {
        int outputSignal;
        int kind;
        int unit;
        bool allowed;
    } cases[] = {
        {1, 4, 9, true},   // no transmitter: every unit
        {1, 7, 1, false},  // ... but not a kind outside 1 to 6
        {2, 3, 1, true},   // HART: C
        {2, 3, 3, true},   //        F
        {3, 4, 5, true},   // HART, other output of the same type: psi
        {2, 5, 32, false}, // a density unit not listed
        {4, 4, 1, false},  // 0-20 mA: no mbar
        {4, 4, 2, true},   //          bar
        {4, 6, 4, false},  //          no cSt
        {4, 1, 2, true},   // volume flow m³/h
        {4, 2, 74, true},  // mass flow reads the flow units as well
        {4, 2, 73, false}, //           t/h is not listed
        {99, 3, 1, false}, // an output signal without extra data
    };
    // Per the row comments, kind picks the output signal's unit list: 1 flow, 3 temperature, 4
    // pressure, 5 density, 6 viscosity. Kind 2, mass flow, is checked against the flow list.
    // Output signal 1 allows every unit of a valid kind.
    for (const auto& c : cases) {
        EXPECT_EQ(m_database.IsUnitAllowed(c.outputSignal, c.kind, c.unit, false), c.allowed)
            << c.outputSignal << " " << c.kind << " " << c.unit;
    }
    EXPECT_TRUE(notifier.boxes.empty());
}

TEST_F(DeviceDatabaseTest, RefusalsShowTheMessageOnlyWhenAsked)
{
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    // Two failures each show the error box: output signal 99 has no extra data, and kind 0 lies
    // outside 1 to 6.
    EXPECT_FALSE(m_database.IsUnitAllowed(99, 3, 1, true));
    EXPECT_FALSE(m_database.IsUnitAllowed(2, 0, 1, true));
    ASSERT_EQ(notifier.boxes.size(), 2u);
    EXPECT_EQ(notifier.boxes[0].text, "Die Einheit konnte in der Datenbank nicht gefunden werden.");
    EXPECT_EQ(notifier.boxes[0].caption, "Fehler");
    EXPECT_EQ(notifier.boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
    // A unit that the type does not list is a plain no, without a message.
    EXPECT_FALSE(m_database.IsUnitAllowed(4, 4, 1, true));
    // The count stays at two, so the unlisted unit was refused without a box.
    EXPECT_EQ(notifier.boxes.size(), 2u);
}

TEST_F(DeviceDatabaseTest, OutputSignalsCarryTheirCurrentRange)
{
    QSqlQuery query(m_database.GetSession());
    // Output signal 2, the HART transmitter in the rows above, must carry the 4 to 20 mA range.
    ASSERT_TRUE(query.exec("SELECT mA_Min, mA_Max FROM OSR_ElectricOutputSignal_Extra_Data WHERE OSR_ID=2"));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toDouble(), 4.0);
    EXPECT_EQ(query.value(1).toDouble(), 20.0);
    // Every variant names an indicator and an output signal that have texts.
    ASSERT_TRUE(query.exec("SELECT COUNT(*) FROM OSR_DEVICE_VARIANTS WHERE IndicatorId NOT IN (SELECT OSR_ID FROM "
                           "OSR_Indicator) OR EosId NOT IN (SELECT OSR_ID FROM OSR_ElectricOutputSignal_Extra_Data)"));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 0);
    // Every device type needs a sort order and a picture whose bytes contain "BM"; instr on BLOBs
    // searches the whole picture.
    ASSERT_TRUE(query.exec("SELECT COUNT(*) FROM OSR_Type_Extra_Data WHERE SortOrder IS NULL OR "
                           "instr(Picture, CAST('BM' AS BLOB)) = 0"));
    ASSERT_TRUE(query.next());
    EXPECT_EQ(query.value(0).toInt(), 0);
}

TEST(DeviceDatabaseOpenTest, MissingFileFailsAndCreatesNothing)
{
    CTestFolder folder;
    // The executable lies in release/, but DataLinkPath looks one folder up, beside release/.
    OverrideExecutablePathForTesting(folder.File("release/ostrel"));
    QDir().mkpath(folder.File("release"));
    EXPECT_EQ(CDeviceDatabase::DataLinkPath(), folder.File("OSR32DB.udl"));
    CDeviceDatabase database;
    EXPECT_TRUE(FAILED(database.Open()));
    EXPECT_FALSE(database.IsOpen());
    // Neither folder gains a database file, so a failed Open leaves no empty database behind.
    EXPECT_FALSE(QFile::exists(folder.File("OSR32DB.mdb")));
    EXPECT_FALSE(QFile::exists(folder.File("release/OSR32DB.mdb")));
    CSubstanceDb substances;
    // The substance database fails the same way when its file is absent.
    EXPECT_TRUE(FAILED(substances.Open()));
    EXPECT_FALSE(QFile::exists(folder.File("Messstoffdatenbank.mdb")));
}

TEST(DeviceDatabaseOpenTest, TheDataLinkOfTheCoreFolderServesBothDatabases)
{
    CTestFolder core;
    CTestFolder program;
    OverrideExecutablePathForTesting(program.File("ostrel"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(OSR_BIN_DIR "/OSR32DB.mdb"), core.File("device.db")));
    // The data link names its database relative to itself, so device.db resolves inside the core
    // folder.
    ASSERT_TRUE(CDataLink::WriteFile(core.File("OSR32DB.udl"), "Provider=SQLite;Data Source=device.db;Mode=Read;"));
    ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::LocalMachine, kCoreKey, "Path", core.Path().chopped(1)));

    CDeviceDatabase devices;
    CSubstanceDb substances;
    // With the registry value set, the data link comes from the core folder, not from beside the
    // program.
    EXPECT_EQ(CDeviceDatabase::DataLinkPath(), core.File("OSR32DB.udl"));
    EXPECT_EQ(devices.Open(), S_OK);
    EXPECT_EQ(substances.Open(), S_OK);
    // Both connections reach the same file, showing that one data link serves both databases.
    EXPECT_EQ(devices.GetSession().databaseName(), substances.GetSession().databaseName());
    EXPECT_EQ(devices.GetTranslation("OSR_Type", "Mas_Type", 2, "en"), "Metal tube variable-area flowmeter MA");
    // Removing the value lets later tests in the process find the data link beside the program
    // again.
    CRegistry::DeleteValue(RegistryRoot::LocalMachine, kCoreKey, "Path");
}

// The state a run reads names what the tables the core loads hold: a copy byte for byte has
// the fingerprint of its original; every change of a figure or text the core calculates with
// changes it, also under the same revision, and one of another table leaves it.
TEST(DeviceDatabaseOpenTest, TheStateNamesWhatTheCoresTablesHold)
{
    CTestFolder folder;
    OverrideExecutablePathForTesting(folder.File("ostrel"));
    const QString installed = folder.File("OSR32DB.mdb");
    ASSERT_TRUE(QFile::copy(QStringLiteral(OSR_BIN_DIR "/OSR32DB.mdb"), installed));
    // Each call opens a fresh connection, so each state is read from the file as it lies on disk.
    const auto stateNow = [] {
        CDeviceDatabase database;
        DeviceDatabaseState state;
        EXPECT_EQ(database.Open(), S_OK);
        EXPECT_TRUE(database.ReadState(205, 2, &state, true));
        return state;
    };
    const DeviceDatabaseState original = stateNow();
    ASSERT_FALSE(original.Content.isEmpty());
    // A second read must give the same fingerprint; otherwise the comparisons below could not tell
    // a change from noise.
    EXPECT_EQ(stateNow().Content, original.Content) << "read again";
    const struct
    {
        const char* change;
        bool sameContent;
    } cases[] = {
        {"UPDATE OSR_FLOAT_DATA SET FloatMass = FloatMass * 2;", false},
        // Two floats swap their masses: the sums alone stay.
        {"UPDATE OSR_FLOAT_DATA SET FloatMass = 4.5 WHERE Float = 21 AND FloatMaterial = 4; "
         "UPDATE OSR_FLOAT_DATA SET FloatMass = 31.0 WHERE Float = 11 AND FloatMaterial = 1;",
         false},
        {"UPDATE OSR_DEVICE_DATA SET Ru_Max = Ru_Max + 1 WHERE Id = 205;", false},
        {"UPDATE OSR_DEVICE_DATA SET ARU_Table = ARU_Table || 'X' WHERE Id = 205;", false},
        {"UPDATE OSR_TEMPERATURE_CORRECTION SET CorrectionFactor = CorrectionFactor * 1.01;", false},
        {"DELETE FROM OSR_ARU_TABLES WHERE rowid = (SELECT MAX(rowid) FROM OSR_ARU_TABLES);", false},
        // Two devices swap alpha-Ru tables whose names are of one length.
        {"UPDATE OSR_DEVICE_DATA SET ARU_Table = CASE WHEN Id = 205 THEN 'ARU_MA25_K2' ELSE 'ARU_MA25_K1' END "
         "WHERE Id IN (203, 205);",
         false},
        {"UPDATE ARU_MA25_K1 SET \"001\" = \"001\" * 1.25;", false},
        {"UPDATE OSR_Float_Extra_Data SET TemperatureCorrection = -1 WHERE OSR_ID = 11;", false},
        {"UPDATE OSR_FloatMaterial_Extra_Data SET TemperatureCorrectionTypeId = 2 WHERE FloatMaterialId = 1;", false},
        {"UPDATE OSR_Type_Extra_Data SET T_MaxMax = 90 WHERE Id = 2;", false},
        {"UPDATE OSR_DEVICE_DATA SET V_Number = 'MA25-K1-Z' WHERE Id = 205;", false},
        {"UPDATE OSR_ElectricOutputSignal_Extra_Data SET mA_Min = 0 WHERE OSR_ID = 2;", true},
    };
    // Every case starts from a fresh copy, so changes never add up across cases. Only the last
    // one, in the output signals' current range, keeps the content.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        ASSERT_TRUE(QFile::remove(installed));
        ASSERT_TRUE(QFile::copy(QStringLiteral(OSR_BIN_DIR "/OSR32DB.mdb"), installed));
        // InstallChangedCopy returns an empty string on success and an error text otherwise, which
        // the assertion prints.
        ASSERT_EQ(InstallChangedCopy(installed, QString::fromLatin1(c.change)), QString());
        const DeviceDatabaseState changed = stateNow();
        // The revision stays the same in every case, so only the content fingerprint can tell the
        // changes apart.
        EXPECT_EQ(changed.Revision, original.Revision);
        EXPECT_EQ(changed.Content == original.Content, c.sameContent);
    }
}

// The device database on a PostgreSQL server that restarts while a program keeps it open: each
// read of the device database asks once more on a connection opened anew and answers as
// before, with no follow of the installed database between.
TEST(DeviceDatabaseServerTest, EveryReadAnswersAlikeAfterAServerRestart)
{
    // cluster controls the server process, which the loop below stops and starts; server loads the
    // sample databases.
    OSR_OWN_SERVER_DATABASE(cluster, server);
    CTestFolder folder;
    ASSERT_EQ(server.LoadSampleDatabases(folder.File("OSR32DB.udl")), QString());
    OverrideExecutablePathForTesting(folder.File("ostrel"));
    CDeviceDatabase database;
    // The guard closes the connection and clears the path override even when an ASSERT ends the
    // test early.
    const auto closed = qScopeGuard([&] {
        database.Close();
        OverrideExecutablePathForTesting(QString());
    });
    ASSERT_EQ(database.Open(), S_OK);
    const std::pair<const char*, std::function<QString()>> reads[] = {
        {"standard data",
         [&] {
             StandardDeviceData standard;
             return database.GetStandardData(205, &standard)
                        ? standard.AlphaRuTable + ' ' + QString::number(standard.FloatMass)
                        : QStringLiteral("failed");
         }},
        {"currents",
         [&] {
             OutputCurrents currents;
             return database.GetOutputCurrents(2, &currents) ? QString::number(currents.Max) : QStringLiteral("failed");
         }},
        {"translation", [&] { return database.GetTranslation("OSR_Type", "Mas_Type", 2, "de"); }},
        {"revision", [&] { return database.Revision(); }},
        {"state",
         [&] {
             DeviceDatabaseState state;
             return database.ReadState(205, 2, &state, true) ? state.Revision + ' ' + state.Content
                                                             : QStringLiteral("failed");
         }},
    };
    QStringList before;
    for (const auto& [what, read] : reads)
        before << read();
    // A "?" or "failed" in the first round would make the comparisons after each restart prove
    // nothing.
    ASSERT_FALSE(before.contains(QStringLiteral("?")) || before.contains(QStringLiteral("failed")))
        << before.join(' ').toStdString();
    // Each read the first after a restart.
    for (std::size_t index = 0; index < std::size(reads); ++index) {
        SCOPED_TRACE(reads[index].first);
        ASSERT_TRUE(cluster.Stop() && cluster.Start()) << cluster.Error().toStdString();
        // before holds the answers in the order of reads, so index pairs each read with its
        // earlier answer.
        EXPECT_EQ(reads[index].second(), before[static_cast<qsizetype>(index)]);
    }
}

TEST(SharedUnitIdsTest, EveryUnitTheOutputSignalsNameIsAUnitOfTheSubstanceDatabase)
{
    LiveInBinFolder();
    CDeviceDatabase devices;
    CSubstanceDb substances;
    ASSERT_EQ(devices.Open(), S_OK);
    ASSERT_EQ(substances.Open(), S_OK);
    // Mass flow has no list of its own here, since it reads the flow units, as
    // AllowedAndRefusedUnits shows.
    const std::pair<const char*, QuantityKind> tables[] = {
        {"OSR_ElectricOutputSignal_FlowUnits", QuantityKind::VolumeFlow},
        {"OSR_ElectricOutputSignal_TemperatureUnits", QuantityKind::Temperature},
        {"OSR_ElectricOutputSignal_PressureUnits", QuantityKind::Pressure},
        {"OSR_ElectricOutputSignal_DensityUnits", QuantityKind::Density},
        {"OSR_ElectricOutputSignal_ViscosityUnits", QuantityKind::Viscosity},
    };
    for (const auto& [table, kind] : tables) {
        QSqlQuery query(devices.GetSession());
        // DISTINCT checks each unit id once per table, even when several output signals name it.
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT DISTINCT UnitId FROM %1").arg(table)));
        int units = 0;
        while (query.next()) {
            ++units;
            EXPECT_TRUE(substances.LookupUnit(kind, query.value(0).toInt())) << table << " " << query.value(0).toInt();
        }
        // An empty table would pass the loop unnoticed, so each table must name at least one unit.
        EXPECT_GT(units, 0) << table;
    }
}

// The program's global connections may still be open when the process ends (CTest runs
// each test in a process of its own, so the end of this one is the check).
TEST(GlobalDatabasesTest, MayStayOpenUntilTheProcessEnds)
{
    LiveInBinFolder();
    ASSERT_EQ(g_osrDb.Open(), S_OK);
    ASSERT_EQ(g_substanceDb.Open(), S_OK);
    // The connections are used and then left open; nothing in the test closes them.
    EXPECT_EQ(g_osrDb.GetTranslation("OSR_Indicator", "Mas_Indicator", 1, "de"), "Skala auf dem Messglas");
}
