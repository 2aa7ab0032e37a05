// A program's connection to the core: creation with registration when needed, the version
// texts, the loading of the device tables, following the device database before each run and
// the unregistration at the end.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <cmath>

#include "CoreConnection.h"
#include "CoreModuleState.h"
#include "DataLink.h"
#include "DatabaseConnection.h"
#include "DeviceDatabaseSettings.h"
#include "FakeCore.h"
#include "FakeCoreCreator.h"
#include "RecordingNotifier.h"
#include "SqlHelpers.h"
#include "TestSupport.h"

namespace {

const QString kFolder = QStringLiteral("/opt/ostrel dir/");

TEST(CoreConnectionTest, CreationRegistrationAndRelease)
{
    struct Case
    {
        const char* what;
        CFakeCoreCreator::Registration registration;
        bool connected;
        QStringList events;
    };
    const Case cases[] = {
        {"registered already: no registration at all",
         CFakeCoreCreator::Registration::NotNeeded,
         true,
         {"Create", "Release"}},
        {"registered by the program, released before the unregistration",
         CFakeCoreCreator::Registration::Needed,
         true,
         {"Create failed", "-RegServer " + kFolder, "Create", "Release", "-UnregServer " + kFolder}},
        {"registration fails: the unregistration is still tried",
         CFakeCoreCreator::Registration::Fails,
         false,
         {"Create failed", "-RegServer " + kFolder, "Create failed", "-UnregServer " + kFolder}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CRecordingNotifier notifier;
        CScopedNotifier scoped(&notifier);
        CFakeCore fake;
        CFakeCoreCreator creator(fake, c.registration);
        {
            CCoreConnection connection(creator);
            EXPECT_EQ(connection.Connect(kFolder), c.connected);
            EXPECT_EQ(connection.Core() != nullptr, c.connected);
            // The program tells its user in its own words.
            EXPECT_TRUE(notifier.boxes.empty());
            if (c.connected) {
                // The core's tables are loaded before its database version is read.
                EXPECT_EQ(fake.CallNames(), QStringList({"GetResultVariable", "UpdateDatabase", "GetResultVariable"}));
                EXPECT_EQ(connection.CoreVersionText().count('.'), 3) << connection.CoreVersionText().toStdString();
                EXPECT_FALSE(connection.CoreVersionText().contains("OSR"));
                EXPECT_NE(connection.DbVersionText(), "?");
                Variant var;
                EXPECT_EQ(connection.Core()->GetDatabaseStatus(var), S_OK);
                EXPECT_EQ(var.i4(), 1);
            } else {
                EXPECT_EQ(connection.CoreVersionText(), "0.0.0.0");
                EXPECT_EQ(connection.DbVersionText(), "0.0.0.0");
            }
        }
        EXPECT_EQ(creator.LiveObjects(), 0);
        EXPECT_EQ(creator.Events(), c.events);
    }
}

TEST(CoreConnectionTest, VersionTexts)
{
    EXPECT_EQ(CCoreConnection::TrimVersion("OSR(exe) 1.2.3.4; "), "1.2.3.4");
    EXPECT_EQ(CCoreConnection::TrimVersion("1.0.3.2"), "1.0.3.2");
    EXPECT_EQ(CCoreConnection::TrimVersion(""), "");

    // A version that cannot be read is "?"; the tables are loaded and their version read all the same.
    CFakeCore fake;
    fake.RefuseOperation("GetResultVariable", E_FAIL, CFakeCore::Times::Once);
    CFakeCoreCreator creator(fake);
    CCoreConnection connection(creator);
    connection.Connect(kFolder);
    EXPECT_EQ(connection.CoreVersionText(), "?");
    EXPECT_NE(connection.DbVersionText(), "?");
    EXPECT_TRUE(fake.CallNames().contains("UpdateDatabase"));

    // A refused table load leaves the connection usable and says nothing.
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    fake.ReportDatabaseUpdateRunning();
    connection.Connect(kFolder);
    EXPECT_NE(connection.Core(), nullptr);
    EXPECT_TRUE(notifier.boxes.empty());
}

// Before each run the program reads its own device database and the revision of the core's
// tables is read: the core reloads when its tables are of another revision than the one the
// program read, however the program's database was reached (a server changed in place is
// never opened anew). A reload the core refuses (another client calculating) fails the run;
// the tables it kept are what the core names before the next one. Two updates within one run:
// the program reads again until both are of one state, a few times at most.
TEST(CoreConnectionTest, TheCoreReloadsWhenItsTablesAreOfAnotherRevision)
{
    CFakeCore fake;
    CFakeCoreCreator creator(fake);
    CCoreConnection connection(creator);
    ASSERT_TRUE(connection.Connect(kFolder));
    const QString core = connection.DbVersionText();
    ASSERT_NE(core, "?");
    const QString other = QStringLiteral("2099.9");
    const struct
    {
        QStringList programReads; // what the program's database says, one read each
        HRESULT refusal;
        HRESULT result;
        QStringList calls;
    } runs[] = {
        {{core}, S_OK, S_OK, {"GetResultVariable", "GetDatabaseStatus"}},
        // The core's database is another state than the program's: it stays so.
        {{other, other, other, other},
         S_OK,
         E_FAIL,
         {"GetResultVariable", "UpdateDatabase", "GetResultVariable", "GetResultVariable", "UpdateDatabase",
          "GetResultVariable", "GetResultVariable", "UpdateDatabase", "GetResultVariable", "GetResultVariable"}},
        // The program read a state the core does not have yet, then the one the core loaded.
        {{other, core},
         S_OK,
         S_OK,
         {"GetResultVariable", "UpdateDatabase", "GetResultVariable", "GetResultVariable", "GetDatabaseStatus"}},
        {{other}, E_ABORT, E_ABORT, {"GetResultVariable", "UpdateDatabase"}},
        {{core}, S_OK, S_OK, {"GetResultVariable", "GetDatabaseStatus"}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(&run - runs);
        fake.ClearCalls();
        if (FAILED(run.refusal))
            fake.RefuseOperation("UpdateDatabase", run.refusal, CFakeCore::Times::Once);
        int reads = 0;
        EXPECT_EQ(connection.FollowDatabase([&]() -> std::optional<DatabaseStateName> {
            return DatabaseStateName{run.programReads.at(std::min<qsizetype>(reads++, run.programReads.size() - 1)),
                                     {}};
        }),
                  run.result);
        EXPECT_EQ(reads, run.programReads.size());
        EXPECT_EQ(fake.CallNames(), run.calls);
        EXPECT_EQ(connection.DbVersionText(), core);
    }

    // A program that cannot read its database runs nothing.
    fake.ClearCalls();
    EXPECT_EQ(connection.FollowDatabase([] { return std::optional<DatabaseStateName>(); }), E_FAIL);
    EXPECT_TRUE(fake.CallNames().isEmpty());
}

// What a program reads of a device database it changes in place: its revision and content,
// and a connection that writes.
class CChangedDatabase
{
public:
    explicit CChangedDatabase(const QString& connectionString) : m_connectionString(connectionString)
    {
        m_opened = CDataLink::Open(connectionString, m_writer);
    }
    HRESULT Opened() const { return m_opened; }

    std::optional<DatabaseStateName> State() const
    {
        CDatabaseConnection reader;
        DataLinkOptions options;
        options.readOnly = true;
        if (CDataLink::Open(m_connectionString, reader, options) != S_OK)
            return std::nullopt;
        return DatabaseStateName{DeviceDatabaseSettings::Revision(reader.Database()),
                                 DeviceDatabaseSettings::Content(reader.Database())};
    }
    // The error text, or empty.
    QString Change(const QString& statements)
    {
        for (const QString& statement : statements.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            QSqlQuery query(m_writer.Database());
            if (!ExecuteBound(query, statement.trimmed()))
                return query.lastError().text();
        }
        return {};
    }

private:
    QString m_connectionString;
    CDatabaseConnection m_writer;
    HRESULT m_opened = E_FAIL;
};

// One in-place change the core calculates with, and what the core's tables hold after it.
struct InPlaceChange
{
    const char* change;
    std::function<bool(const CCoreTables&)> loaded;
};

const CoreDeviceRecord* DeviceOf(const CCoreTables& tables, int id)
{
    const CoreDeviceRecord* device = tables.FindDevice(id);
    EXPECT_NE(device, nullptr) << id;
    return device;
}

bool AllDevices(const CCoreTables& tables, const std::function<bool(const CoreDeviceRecord&)>& which,
                const std::function<bool(const CoreDeviceRecord&)>& holds)
{
    int found = 0;
    for (const CoreDeviceRecord& device : tables.Devices) {
        if (which(device)) {
            ++found;
            if (!holds(device))
                return false;
        }
    }
    return found > 0;
}

// Every figure the core calculates with changed in place under the same revision, one after
// the other while the program runs: the program's state names another content each time, the
// next run has the core reload, and the core's tables hold the change. A run without a change
// goes on without a reload.
void ExpectInPlaceChangesFollowed(const QString& connectionString)
{
    CChangedDatabase database(connectionString);
    ASSERT_EQ(database.Opened(), S_OK);
    CFakeCore fake(connectionString);
    ASSERT_EQ(fake.OpenResult(), S_OK);
    CFakeCoreCreator creator(fake);
    CCoreConnection connection(creator);
    ASSERT_TRUE(connection.Connect(kFolder));
    const auto programState = [&database] { return database.State(); };
    const std::optional<DatabaseStateName> original = database.State();
    ASSERT_TRUE(original);
    ASSERT_FALSE(original->Content.isEmpty());
    fake.ClearCalls();
    ASSERT_EQ(connection.FollowDatabase(programState), S_OK);
    EXPECT_EQ(fake.CallNames(), QStringList({"GetResultVariable", "GetResultVariable", "GetDatabaseStatus"}));

    const CoreDeviceRecord* before = DeviceOf(fake.Tables(), 205);
    ASSERT_NE(before, nullptr);
    const AruTableRecord* k1 = fake.Tables().FindAruTable("ARU_MA25_K1");
    ASSERT_TRUE(k1 != nullptr && k1->RowCount > 1 && k1->ColumnCount > 2);
    const double k1Alpha = k1->Rows[1][1];
    const double k1Alpha2 = k1->Rows[1][2];
    const InPlaceChange changes[] = {
        // Two devices swap tables of names of one length, then one takes another table.
        {"UPDATE OSR_DEVICE_DATA SET ARU_Table = CASE WHEN Id = 205 THEN 'ARU_MA25_K2' ELSE 'ARU_MA25_K1' END "
         "WHERE Id IN (203, 205)",
         [](const CCoreTables& t) {
             return DeviceOf(t, 205)->ARU_Table == "ARU_MA25_K2" && DeviceOf(t, 203)->ARU_Table == "ARU_MA25_K1";
         }},
        {"UPDATE OSR_DEVICE_DATA SET ARU_Table = 'ARU_MA25_K1' WHERE Id = 205",
         [](const CCoreTables& t) { return DeviceOf(t, 205)->ARU_Table == "ARU_MA25_K1"; }},
        {"UPDATE ARU_MA25_K1 SET \"001\" = \"001\" * 1.25, \"002\" = \"002\" * 1.25",
         [&](const CCoreTables& t) {
             const AruTableRecord* table = t.FindAruTable("ARU_MA25_K1");
             return table != nullptr && table->RowCount > 1 && std::abs(table->Rows[1][1] - 1.25 * k1Alpha) < 1e-9 &&
                    std::abs(table->Rows[1][2] - 1.25 * k1Alpha2) < 1e-9;
         }},
        {"UPDATE OSR_Float_Extra_Data SET TemperatureCorrection = -1 WHERE TemperatureCorrection = 0",
         [](const CCoreTables& t) {
             return AllDevices(
                 t, [](const CoreDeviceRecord&) { return true; },
                 [](const CoreDeviceRecord& d) { return d.TemperatureCorrection != 0; });
         }},
        {"UPDATE OSR_FloatMaterial_Extra_Data SET TemperatureCorrectionTypeId = 2 WHERE FloatMaterialId = 1",
         [](const CCoreTables& t) {
             return AllDevices(
                 t, [](const CoreDeviceRecord& d) { return d.FloatMaterialId == 1; },
                 [](const CoreDeviceRecord& d) { return d.TemperatureCorrectionTypeId == 2; });
         }},
        {"UPDATE OSR_Type_Extra_Data SET T_MaxMax = 90 WHERE Id = 2",
         [](const CCoreTables& t) {
             const DeviceFamilyRecord* family = t.FindDeviceFamily(2);
             return family != nullptr && family->T_MaxMax == 90.0 + kCelsiusToKelvinOffset;
         }},
        {"UPDATE OSR_DEVICE_DATA SET V_Number = 'MA25-K1-Z' WHERE Id = 205",
         [](const CCoreTables& t) { return DeviceOf(t, 205)->V_Number.ToString() == "MA25-K1-Z"; }},
        {"UPDATE OSR_DEVICE_DATA SET Ru_Max = Ru_Max + 1 WHERE Id = 205",
         [before = *before](const CCoreTables& t) { return DeviceOf(t, 205)->Ru_Max == before.Ru_Max + 1; }},
    };
    QString previous = original->Content;
    for (const InPlaceChange& c : changes) {
        SCOPED_TRACE(c.change);
        ASSERT_FALSE(c.loaded(fake.Tables())) << "before the change";
        ASSERT_EQ(database.Change(QString::fromLatin1(c.change)), QString());
        const std::optional<DatabaseStateName> changed = database.State();
        ASSERT_TRUE(changed);
        EXPECT_EQ(changed->Revision, original->Revision);
        EXPECT_NE(changed->Content, previous);
        previous = changed->Content;
        fake.ClearCalls();
        EXPECT_EQ(connection.FollowDatabase(programState), S_OK);
        EXPECT_TRUE(fake.CallNames().contains("UpdateDatabase")) << fake.CallNames().join(' ').toStdString();
        EXPECT_TRUE(c.loaded(fake.Tables()));
        fake.ClearCalls();
        EXPECT_EQ(connection.FollowDatabase(programState), S_OK);
        EXPECT_FALSE(fake.CallNames().contains("UpdateDatabase"));
    }
}

TEST(CoreConnectionTest, InPlaceChangesOfAFileAreFollowed)
{
    CTestFolder folder;
    const QString file = folder.File("OSR32DB.mdb");
    ASSERT_TRUE(QFile::copy(CFakeCore::SampleDeviceDatabase(), file));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    ExpectInPlaceChangesFollowed(QStringLiteral("Provider=SQLite;Data Source=%1;").arg(file));
}

TEST(CoreConnectionTest, InPlaceChangesOnAServerAreFollowed)
{
    CTestServerDatabase server;
    if (server.IsServerMissing())
        GTEST_SKIP() << "no PostgreSQL server";
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    CTestFolder folder;
    ASSERT_EQ(server.LoadSampleDatabases(folder.File("OSR32DB.udl")), QString());
    ExpectInPlaceChangesFollowed(server.ConnectionString());
}

// The core serves every client: another one has it reload a changed database, then the change
// is withdrawn. The next run of this program has the core reload, since the core names the
// state it holds, not the one this connection last asked for; a new connection likewise.
TEST(CoreConnectionTest, AnotherClientsReloadIsFollowed)
{
    CTestFolder folder;
    const QString file = folder.File("OSR32DB.mdb");
    ASSERT_TRUE(QFile::copy(CFakeCore::SampleDeviceDatabase(), file));
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    const QString connectionString = QStringLiteral("Provider=SQLite;Data Source=%1;").arg(file);
    CChangedDatabase database(connectionString);
    ASSERT_EQ(database.Opened(), S_OK);
    CFakeCore fake(connectionString);
    CFakeCoreCreator creator(fake);
    CCoreConnection program(creator);
    CCoreConnection other(creator);
    ASSERT_TRUE(program.Connect(kFolder));
    ASSERT_TRUE(other.Connect(kFolder));
    const auto programState = [&database] { return database.State(); };
    ASSERT_EQ(program.FollowDatabase(programState), S_OK);
    const double mass = DeviceOf(fake.Tables(), 205)->FloatMass;

    ASSERT_EQ(database.Change("UPDATE OSR_FLOAT_DATA SET FloatMass = FloatMass * 2"), QString());
    ASSERT_EQ(other.FollowDatabase(programState), S_OK);
    EXPECT_EQ(DeviceOf(fake.Tables(), 205)->FloatMass, 2 * mass);
    ASSERT_EQ(database.Change("UPDATE OSR_FLOAT_DATA SET FloatMass = FloatMass / 2"), QString());

    fake.ClearCalls();
    EXPECT_EQ(program.FollowDatabase(programState), S_OK);
    EXPECT_TRUE(fake.CallNames().contains("UpdateDatabase"));
    EXPECT_EQ(DeviceOf(fake.Tables(), 205)->FloatMass, mass);

    // What the core loaded at another client's asking is known without a reload.
    program.Disconnect();
    ASSERT_TRUE(program.Connect(kFolder));
    fake.ClearCalls();
    EXPECT_EQ(program.FollowDatabase(programState), S_OK);
    EXPECT_EQ(fake.CallNames(), QStringList({"GetResultVariable", "GetResultVariable", "GetDatabaseStatus"}));
}

} // namespace

// Another client's reload failed (a lock another session held on the device database): the
// core keeps the revision it read and has no tables. The program's next run has the core load
// them instead of taking the revision for tables of its state, and fails while they cannot be
// loaded.
TEST(CoreConnectionTest, TheCoreReloadsWhenAnotherClientsReloadLeftItWithoutTables)
{
    CFakeCore fake;
    CFakeCoreCreator creator(fake);
    CCoreConnection connection(creator);
    ASSERT_TRUE(connection.Connect(kFolder));
    const QString revision = connection.DbVersionText();
    // By the revision alone: whether the core holds tables at all decides.
    const auto program = [&] { return std::optional(DatabaseStateName{revision, {}}); };
    ASSERT_EQ(connection.FollowDatabase(program), S_OK);
    const auto failedReload = [] {
        CCoreModuleState& state = CCoreModuleState::Instance();
        ASSERT_TRUE(state.BeginUpdate());
        state.EndUpdate(false);
    };
    const auto tablesLoaded = [&connection] {
        Variant var;
        return connection.Core()->GetDatabaseStatus(var) == S_OK && var.i4() == 1;
    };

    failedReload();
    fake.ClearCalls();
    EXPECT_EQ(connection.FollowDatabase(program), S_OK);
    EXPECT_TRUE(fake.CallNames().contains("UpdateDatabase")) << fake.CallNames().join(' ').toStdString();
    EXPECT_TRUE(tablesLoaded());

    failedReload();
    fake.RefuseOperation("UpdateDatabase", CORE_E_DATABASE_INCOMPLETE, CFakeCore::Times::Once);
    EXPECT_EQ(connection.FollowDatabase(program), CORE_E_DATABASE_INCOMPLETE) << "no run without tables";
    EXPECT_EQ(connection.FollowDatabase(program), S_OK);
    EXPECT_TRUE(tablesLoaded());
}
