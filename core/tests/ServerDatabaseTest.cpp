// The device database on the test script's PostgreSQL server, loaded from the same scripts
// as the shipped SQLite file: the core loads the same tables from both, calculates the same
// rows and finds the same texts.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

#include "CoreCalculationFixture.h"
#include "CoreDatabase.h"
#include "DataLink.h"
#include "ProgramFolder.h"
#include "SqlCallBound.h"
#include "TestSupport.h"
#include "ThreadCall.h"

using namespace coretest;

namespace {

QString Number(double value)
{
    return QString::number(value, 'g', 17);
}

QStringList Dump(const CCoreTables& tables)
{
    QStringList lines;
    for (const CoreDeviceRecord& d : tables.Devices) {
        lines << QStringList{QString::number(d.Id),
                             QString::number(d.Standard),
                             QString::number(d.Liquid),
                             QString::number(d.DeviceFamily),
                             d.V_Number,
                             QString::number(d.ConeId),
                             Number(d.StandardVF),
                             QString::number(d.FloatId),
                             QString::number(d.FloatMaterialId),
                             Number(d.FloatDiameter),
                             Number(d.FloatMass),
                             Number(d.FloatDensity),
                             QString::number(d.TemperatureCorrectionTypeId),
                             QString::number(d.TemperatureCorrection),
                             Number(d.PressureDrop),
                             d.ARU_Table,
                             Number(d.D_Max_Max_Percent),
                             Number(d.D_Max_Max),
                             Number(d.D_Max_Min_Percent),
                             Number(d.D_Max_Min),
                             Number(d.D_Min_Percent),
                             Number(d.D_Min),
                             Number(d.Ru_Min),
                             Number(d.Ru_Max),
                             QString::number(d.Prefer)}
                     .join('|');
    }
    for (const DeviceFamilyRecord& f : tables.DeviceFamilies) {
        lines << QStringList{QString::number(f.DeviceFamily),
                             f.VNumberMask,
                             f.Output,
                             Number(f.T_MinMin),
                             Number(f.T_MinMax),
                             Number(f.T_MaxMin),
                             Number(f.T_MaxMax),
                             Number(f.P_MaxMin),
                             Number(f.P_MaxMax)}
                     .join('|');
    }
    for (const AruTableRecord& table : tables.AruTables) {
        lines << table.TableName + QString("|%1|%2").arg(table.ColumnCount).arg(table.RowCount);
        for (const std::vector<double>& row : table.Rows) {
            QStringList values;
            for (double value : row)
                values << Number(value);
            lines << values.join('|');
        }
    }
    for (const TemperatureCorrectionCurve& curve : tables.Curves) {
        QStringList points{QString::number(curve.TemperatureCorrectionTypeId), QString::number(curve.PointCount)};
        for (int i = 0; i < curve.PointCount; ++i)
            points << Number(curve.Delta[i]) + ':' + Number(curve.CorrectionFactor[i]);
        lines << points.join('|');
    }
    return lines;
}

QString Dump(const CalculationResult& r)
{
    return QStringList{QString::number(r.DeviceDbId),
                       Number(r.Qmin),
                       Number(r.Qmax),
                       QString::number(r.FloatDbId),
                       QString::number(r.FloatMaterialDbId),
                       QString::number(r.ConeDbId),
                       r.VNumber,
                       QString::number(r.IsStandardDevice),
                       Number(r.MaxMaxFlow),
                       Number(r.MaxMinFlow),
                       Number(r.MinFlow),
                       Number(r.MaxMaxDelta),
                       Number(r.MaxMinDelta),
                       Number(r.MinDelta),
                       Number(r.MaxMaxAlpha),
                       Number(r.MaxMinAlpha),
                       Number(r.MinAlpha),
                       Number(r.Ruppel),
                       Number(r.FloatTerm),
                       Number(r.RhoOperation),
                       Number(r.PressureDrop),
                       QString::number(r.Valid),
                       QString::number(r.Fitting),
                       QString::number(r.ErrorCode),
                       QString::number(r.WarningCode)}
        .join('|');
}

// One side: a program folder whose device database is the shipped file or a data link
// naming the server database, the tables loaded from it, and a calculation object on them.
struct Side
{
    CTestFolder folder;
    CCoreDatabase database;
    CCoreTables tables;
    CCoreModuleState state;
    COstrel32_CoreBase core{tables, database};

    void Open()
    {
        OverrideExecutablePathForTesting(folder.File("Ostrel32_Core"));
        const HRESULT hr = database.Open();
        OverrideExecutablePathForTesting({});
        ASSERT_EQ(hr, S_OK);
        ASSERT_EQ(Update(), S_OK);
    }

    // The update reads the data link of the program folder too.
    HRESULT Update()
    {
        OverrideExecutablePathForTesting(folder.File("Ostrel32_Core"));
        const HRESULT hr = database.UpdateDatabase(tables, state);
        OverrideExecutablePathForTesting({});
        return hr;
    }

    void Set(const char* name, Variant value)
    {
        ASSERT_EQ(core.SetInputVariable(QString::fromUtf8(name), &value), S_OK) << name;
    }

    // Every row of a calculation: one device (deviceId) or all that fit (0).
    QStringList Calculate(bool liquid, double kelvin, int deviceId)
    {
        core.ClearResults(nullptr);
        Set("IsLiquid", Bool(liquid ? 1 : 0));
        Set("rho", Real(liquid ? 0.86 : 0.0014));
        Set("eta", Real(liquid ? 4.0 : 0.018));
        Set("T", Real(kelvin));
        Set("p", Real(3.0));
        Set("Qmax", Real(liquid ? 1700.0 : 40.0));
        Set("WantErrors", Bool(1));
        EXPECT_EQ(core.InitCalculation(nullptr), S_OK);
        if (deviceId != 0)
            EXPECT_EQ(core.CalculateSingleDevice(deviceId, 0, nullptr), S_OK);
        else
            EXPECT_GE(core.CalculateRaw(nullptr), 0);
        QStringList rows;
        for (const CalculationResult& row : core.Results())
            rows << Dump(row);
        return rows;
    }

    QStringList LookUps()
    {
        // A look-up that could not ask the database shows as such.
        const auto text = [](const auto& answer) {
            if constexpr (std::is_same_v<std::decay_t<decltype(answer)>, std::optional<QString>>)
                return answer.value_or(QStringLiteral("(failed)"));
            else
                return answer ? QString::number(*answer) : QStringLiteral("(failed)");
        };
        QStringList found;
        QString language;
        found << text(database.LookupFloatMaterialDbId("ptfe", language)) << language;
        found << text(database.LookupFloatDbId("float s25 L")) << text(database.LookupConeDbId("Messkonus K50"))
              << text(database.LookupConeDbId("METERING%")) << text(database.LookupConeDbId("none"));
        for (const CoreDeviceRecord& device : tables.Devices) {
            found << text(database.LookupDeviceTypeDbId(device.Id))
                  << text(database.LookupConeSizeDbId(device.FloatId));
            for (const char* code : {"de", "EN", "fr"}) {
                found << text(database.LookupFloatDescription(device.FloatId, code))
                      << text(database.LookupFloatMaterialDescription(device.FloatMaterialId, code))
                      << text(database.LookupConeDescription(device.ConeId, code));
            }
        }
        return found;
    }
};

class CoreOnBothEnginesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_server = std::make_unique<CTestServerDatabase>();
        if (m_server->IsServerMissing())
            GTEST_SKIP() << m_server->Error().toStdString();
        ASSERT_TRUE(m_server->Error().isEmpty()) << m_server->Error().toStdString();
        const QString error = m_server->LoadSampleDatabases(m_onServer.folder.File("OSR32DB.udl"));
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_TRUE(QFile::copy(QStringLiteral(OSR_BIN_DIR "/OSR32DB.mdb"), m_inFile.folder.File("OSR32DB.mdb")));
        ASSERT_NO_FATAL_FAILURE(m_inFile.Open());
        ASSERT_NO_FATAL_FAILURE(m_onServer.Open());
        SetDatabaseLoaded(true);
    }
    void TearDown() override { SetDatabaseLoaded(false); }

    std::unique_ptr<CTestServerDatabase> m_server;
    Side m_inFile;
    Side m_onServer;
};

} // namespace

TEST_F(CoreOnBothEnginesTest, SameTablesFromBothEngines)
{
    EXPECT_EQ(m_onServer.database.Revision(), m_inFile.database.Revision());
    const QStringList expected = Dump(m_inFile.tables);
    const QStringList loaded = Dump(m_onServer.tables);
    ASSERT_EQ(loaded.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i)
        EXPECT_EQ(loaded[i], expected[i]) << i;
    EXPECT_GE(m_onServer.tables.DeviceCount(), 8);
    EXPECT_GE(m_onServer.tables.AruTableCount(), 7);

    // Reloading on the server gives the same tables again.
    EXPECT_EQ(m_onServer.Update(), S_OK);
    EXPECT_EQ(Dump(m_onServer.tables), expected);
}

TEST_F(CoreOnBothEnginesTest, SameRowsForEverySampleDevice)
{
    for (const CoreDeviceRecord& device : m_inFile.tables.Devices) {
        SCOPED_TRACE(device.V_Number.toStdString());
        const bool liquid = device.Liquid != 0;
        for (double kelvin : {295.0, 333.0}) {
            const QStringList expected = m_inFile.Calculate(liquid, kelvin, device.Id);
            ASSERT_EQ(expected.size(), 1);
            EXPECT_EQ(m_onServer.Calculate(liquid, kelvin, device.Id), expected) << kelvin;
        }
    }
    for (bool liquid : {true, false}) {
        const QStringList expected = m_inFile.Calculate(liquid, 295.0, 0);
        EXPECT_FALSE(expected.isEmpty());
        EXPECT_EQ(m_onServer.Calculate(liquid, 295.0, 0), expected) << liquid;
    }
}

TEST_F(CoreOnBothEnginesTest, SameTextsFromTheLookUps)
{
    const QStringList expected = m_inFile.LookUps();
    EXPECT_EQ(m_onServer.LookUps(), expected);
    // The look-ups by description ignore case on both engines.
    EXPECT_EQ(expected[2], "22");
    EXPECT_EQ(expected[3], "5");
}

// An update program loads a new revision into the server database in one transaction (a float
// and the revision row): the next update takes the revision with the tables it describes.
TEST_F(CoreOnBothEnginesTest, ARevisionLoadedInOneTransactionComesWithItsTables)
{
    const QStringList before = m_onServer.Calculate(true, 295.0, 201);
    ASSERT_EQ(before.size(), 1);
    ASSERT_EQ(m_onServer.database.Revision(), "2026.2");
    CDatabaseConnection writer;
    ASSERT_EQ(CDataLink::Open(m_server->ConnectionString(), writer), S_OK);
    for (const char* statement :
         {"BEGIN", "UPDATE OSR_FLOAT_DATA SET FloatMass = 40 WHERE OSR_FLOAT_DATA.Float = 21 AND FloatMaterial = 1",
          "INSERT INTO OSR_REVISIONS (Revision, RevisionDate) VALUES ('2027.1', '2027-01-15')", "COMMIT"}) {
        QSqlQuery query(writer.Database());
        ASSERT_TRUE(query.exec(QString::fromLatin1(statement))) << query.lastError().text().toStdString();
    }

    EXPECT_EQ(m_onServer.Update(), S_OK);
    EXPECT_EQ(m_onServer.database.Revision(), "2027.1");
    const QStringList after = m_onServer.Calculate(true, 295.0, 201);
    EXPECT_NE(after, before);

    // A core started now.
    Side fresh;
    ASSERT_TRUE(QFile::copy(m_onServer.folder.File("OSR32DB.udl"), fresh.folder.File("OSR32DB.udl")));
    ASSERT_NO_FATAL_FAILURE(fresh.Open());
    EXPECT_EQ(fresh.database.Revision(), "2027.1");
    EXPECT_EQ(fresh.Calculate(true, 295.0, 201), after);
}

// A restart of the server ends the core's session: the next update connects again, and while
// the server is away each update fails as it did, with one attempt to connect.
TEST(CoreOnARestartedServerTest, TheNextUpdateConnectsAgain)
{
    OSR_OWN_SERVER_DATABASE(cluster, server);
    Side side;
    const QString error = server.LoadSampleDatabases(side.folder.File("OSR32DB.udl"));
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_NO_FATAL_FAILURE(side.Open());
    SetDatabaseLoaded(true);
    const QStringList rows = side.Calculate(true, 295.0, 201);
    ASSERT_EQ(rows.size(), 1);

    ASSERT_TRUE(cluster.Stop()) << cluster.Error().toStdString();
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_EQ(side.Update(), CORE_E_DATABASE_INCOMPLETE) << attempt;
        EXPECT_EQ(side.state.DatabaseStatus(), 0);
        EXPECT_FALSE(side.database.IsStillTheOneOpened());
    }
    ASSERT_TRUE(cluster.Start()) << cluster.Error().toStdString();
    EXPECT_EQ(side.Update(), S_OK);
    EXPECT_EQ(side.state.DatabaseStatus(), 1);
    EXPECT_EQ(side.database.Revision(), "2026.2");
    EXPECT_EQ(side.Calculate(true, 295.0, 201), rows);
    QString language;
    EXPECT_EQ(side.database.LookupFloatMaterialDbId("PTFE", language), 2);
    SetDatabaseLoaded(false);
}

// A restart of the server ends the session the look-ups use: while the server is away a
// look-up fails the call (never "any", an empty text or -1) and nothing is kept; once it is
// back the look-up connects again and finds what it found before.
TEST(CoreOnARestartedServerTest, TheLookUpsConnectAgainAndNeverAnswerAnyMeanwhile)
{
    OSR_OWN_SERVER_DATABASE(cluster, server);
    Side side;
    const QString error = server.LoadSampleDatabases(side.folder.File("OSR32DB.udl"));
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_NO_FATAL_FAILURE(side.Open());
    SetDatabaseLoaded(true);
    // A look-up opens the connection anew from the data link of the program folder.
    OverrideExecutablePathForTesting(side.folder.File("Ostrel32_Core"));
    const QString heavyFloat = QString::fromUtf8("Schwebek\xC3\xB6rper S25 schwer");
    // Every row of a liquid calculation for the float named, with the name's HRESULT.
    const auto calculateFor = [&side](const QString& floatName) {
        side.Calculate(true, 295.0, 0);
        Variant name = Variant::FromString(floatName);
        const HRESULT hr = side.core.SetInputVariable("FloatName", &name);
        side.Set("Language", Variant::FromString("de"));
        EXPECT_EQ(side.core.InitCalculation(nullptr), S_OK);
        EXPECT_GE(side.core.CalculateRaw(nullptr), 0);
        return hr;
    };
    ASSERT_EQ(calculateFor(heavyFloat), S_OK);
    ASSERT_EQ(side.core.Inputs().FloatDbId, 21);
    const std::size_t rowCount = side.core.Results().size();
    ASSERT_GT(rowCount, 0u);

    ASSERT_TRUE(cluster.Stop()) << cluster.Error().toStdString();
    Variant name = Variant::FromString(heavyFloat);
    EXPECT_EQ(side.core.SetInputVariable("FloatName", &name), E_FAIL);
    EXPECT_EQ(side.core.Inputs().FloatDbId, 21) << "a failed look-up changes no input";
    for (const char* result : {"FloatName", "ConeName", "FloatMaterialName", "DeviceTypeDbId", "ConeSizeDbId"}) {
        Variant var = Variant::FromString("kept");
        EXPECT_EQ(side.core.GetResultVariable(0, result, &var), E_FAIL) << result;
        EXPECT_EQ(var, Variant::FromString("kept")) << result;
    }

    ASSERT_TRUE(cluster.Start()) << cluster.Error().toStdString();
    EXPECT_EQ(calculateFor(heavyFloat), S_OK);
    EXPECT_EQ(side.core.Inputs().FloatDbId, 21);
    EXPECT_EQ(side.core.Results().size(), rowCount);
    for (const CalculationResult& row : side.core.Results())
        EXPECT_EQ(row.FloatDbId, 21) << row.VNumber.toStdString();
    Variant var;
    EXPECT_EQ(side.core.GetResultVariable(0, "FloatName", &var), S_OK);
    EXPECT_EQ(var, Variant::FromString(heavyFloat));
    for (const char* result : {"ConeName", "FloatMaterialName"}) {
        EXPECT_EQ(side.core.GetResultVariable(0, result, &var), S_OK) << result;
        EXPECT_FALSE(var.bstr().isEmpty()) << result;
    }
    for (const char* result : {"DeviceTypeDbId", "ConeSizeDbId"}) {
        EXPECT_EQ(side.core.GetResultVariable(0, result, &var), S_OK) << result;
        EXPECT_GT(var.i4(), 0) << result;
    }
    EXPECT_EQ(side.database.Revision(), "2026.2");
    OverrideExecutablePathForTesting({});
    SetDatabaseLoaded(false);
}

// Every process of the server stopped while the core holds its session (the machine still
// takes the data, so only our own bound ends a wait): an update and a look-up fail within the
// link's time, and once the server goes on the next update connects again and loads.
TEST(CoreOnAStoppedServerTest, AnUpdateFailsWithinTheBoundAndTheNextOneLoads)
{
    OSR_OWN_SERVER_DATABASE(cluster, server);
    Side side;
    const QString link = side.folder.File("OSR32DB.udl");
    const QString error = server.LoadSampleDatabases(link);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    QString connectionString;
    ASSERT_EQ(CDataLink::ReadFile(link, &connectionString), S_OK);
    ASSERT_TRUE(CDataLink::WriteFile(link, connectionString + "Connect Timeout=3;"));
    ASSERT_NO_FATAL_FAILURE(side.Open());
    SetDatabaseLoaded(true);
    const QStringList rows = side.Calculate(true, 295.0, 201);
    ASSERT_EQ(rows.size(), 1);

    {
        // Far above the bound: only keeps a wait without end from holding the run.
        constexpr qint64 kHangingMs = 60000;
        CPausedCluster paused(cluster);
        ASSERT_TRUE(paused.IsPaused());
        QElapsedTimer timer;
        timer.start();
        QString language;
        // A look-up that cannot ask fails; it never finds "nothing".
        EXPECT_EQ(side.database.LookupFloatMaterialDbId("PTFE", language), std::nullopt);
        EXPECT_LT(timer.elapsed(), kHangingMs);
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(attempt);
            timer.restart();
            EXPECT_EQ(side.Update(), CORE_E_DATABASE_INCOMPLETE);
            EXPECT_LT(timer.elapsed(), kHangingMs);
            EXPECT_EQ(side.state.DatabaseStatus(), 0);
        }
    }
    EXPECT_EQ(side.Update(), S_OK);
    EXPECT_EQ(side.state.DatabaseStatus(), 1);
    EXPECT_EQ(side.Calculate(true, 295.0, 201), rows);
    SetDatabaseLoaded(false);
}

// Another session holds the float texts locked (a maintenance transaction's reload on the
// server, a tool saving the file in place): the look-ups fail the calls (never "any", an empty
// text or -1), nothing failed is kept, and once the lock ends they find what they found before.
TEST(CoreUnderALockTest, ALookUpThatMeetsALockFailsAndIsRightOnceTheLockEnds)
{
    const QString heavyFloat = QString::fromUtf8("Schwebek\xC3\xB6rper S25 schwer");
    for (const bool onServer : {false, true}) {
        SCOPED_TRACE(onServer ? "PostgreSQL" : "SQLite");
        Side side;
        std::unique_ptr<CTestServerDatabase> server;
        CDatabaseConnection holder;
        QStringList lockStatements;
        if (onServer) {
            server = std::make_unique<CTestServerDatabase>();
            if (server->IsServerMissing())
                continue;
            ASSERT_TRUE(server->Error().isEmpty()) << server->Error().toStdString();
            const QString link = side.folder.File("OSR32DB.udl");
            ASSERT_EQ(server->LoadSampleDatabases(link), QString());
            QString connectionString;
            ASSERT_EQ(CDataLink::ReadFile(link, &connectionString), S_OK);
            // A lock ends a statement after half the link's time.
            ASSERT_TRUE(CDataLink::WriteFile(link, connectionString + "Connect Timeout=2;"));
            ASSERT_EQ(CDataLink::Open(server->ConnectionString(), holder), S_OK);
            lockStatements = QStringList{"BEGIN", "LOCK TABLE osr32db.mas_float IN ACCESS EXCLUSIVE MODE"};
        } else {
            const QString file = side.folder.File("OSR32DB.mdb");
            ASSERT_TRUE(QFile::copy(QStringLiteral(OSR_BIN_DIR "/OSR32DB.mdb"), file));
            ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
            ASSERT_EQ(CDataLink::Open("Provider=SQLite;Data Source=" + file, holder), S_OK);
            lockStatements = QStringList{"BEGIN EXCLUSIVE"};
        }
        ASSERT_NO_FATAL_FAILURE(side.Open());
        SetDatabaseLoaded(true);
        OverrideExecutablePathForTesting(side.folder.File("Ostrel32_Core"));
        ASSERT_EQ(side.Calculate(true, 295.0, 201).size(), 1);
        ASSERT_GT(side.core.Results().front().FloatDbId, 0);
        side.Set("Language", Variant::FromString("de"));

        for (const QString& statement : lockStatements) {
            QSqlQuery query(holder.Database());
            ASSERT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
        }
        Variant name = Variant::FromString(heavyFloat);
        EXPECT_EQ(side.core.SetInputVariable("FloatName", &name), E_FAIL);
        EXPECT_EQ(side.core.Inputs().FloatDbId, -1) << "a failed look-up stores no float, not even any";
        Variant text = Variant::FromString("kept");
        EXPECT_EQ(side.core.GetResultVariable(0, "FloatName", &text), E_FAIL);
        EXPECT_EQ(text, Variant::FromString("kept"));
        {
            QSqlQuery query(holder.Database());
            ASSERT_TRUE(query.exec("ROLLBACK")) << query.lastError().text().toStdString();
        }

        EXPECT_EQ(side.core.GetResultVariable(0, "FloatName", &text), S_OK);
        EXPECT_FALSE(text.bstr().isEmpty()) << "the failed look-up was not kept";
        name = Variant::FromString(heavyFloat);
        EXPECT_EQ(side.core.SetInputVariable("FloatName", &name), S_OK);
        EXPECT_EQ(side.core.Inputs().FloatDbId, 21);
        OverrideExecutablePathForTesting({});
        SetDatabaseLoaded(false);
    }
}

// Every process of the server stopped while look-ups of several clients come at once: the first
// waits for the server within the link's time, the ones asked meanwhile fail as soon as it found
// the server silent instead of waiting for it again each, and once the server goes on a new
// look-up connects again.
TEST(CoreOnAStoppedServerTest, LookUpsAskedWhileOneWaitsForASilentServerFailAtOnce)
{
    OSR_OWN_SERVER_DATABASE(cluster, server);
    struct ConnectionThread : QThread
    {
        ~ConnectionThread() override
        {
            quit();
            wait();
        }
    } connectionThread;
    connectionThread.start();
    Side side;
    side.database.UseConnectionThread(&connectionThread);
    const QString link = side.folder.File("OSR32DB.udl");
    ASSERT_EQ(server.LoadSampleDatabases(link), QString());
    QString connectionString;
    ASSERT_EQ(CDataLink::ReadFile(link, &connectionString), S_OK);
    ASSERT_TRUE(CDataLink::WriteFile(link, connectionString + "Connect Timeout=2;"));
    ASSERT_NO_FATAL_FAILURE(side.Open());
    OverrideExecutablePathForTesting(side.folder.File("Ostrel32_Core"));
    const auto passedBounds = [&connectionThread] {
        return CallInThread(&connectionThread, [] { return CSqlCallBound::PassedOnThisThread(); });
    };
    {
        CPausedCluster paused(cluster);
        ASSERT_TRUE(paused.IsPaused());
        const int before = passedBounds();
        std::atomic<int> failed = 0;
        std::vector<std::thread> clients;
        for (const char* name : {"Float S25 l", "Float S25 s", "Messkonus"})
            clients.emplace_back([&side, &failed, name] {
                if (!side.database.LookupFloatDbId(QString::fromLatin1(name)))
                    ++failed;
            });
        for (std::thread& client : clients)
            client.join();
        EXPECT_EQ(failed, 3);
        EXPECT_EQ(passedBounds() - before, 1) << "the silent server was waited for once";
    }
    EXPECT_EQ(side.database.LookupFloatDbId("Float S25 l"), 22);
    OverrideExecutablePathForTesting({});
    side.database.Close();
}
