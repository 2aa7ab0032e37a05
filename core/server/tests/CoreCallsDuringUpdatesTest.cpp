// The real core on a bus of the test's own while one client reloads the device tables over and
// over: the calls of the other clients answer as without the reloads or fail, never with a
// success made without the tables. And clients that leave with calls queued.

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

#include "CalibrationCallSequence.h"
#include "CoreBusContract.h"
#include "CoreCheck.h"
#include "CoreClient.h"
#include "CoreConnection.h"
#include "CoreRegistration.h"
#include "DataLink.h"
#include "PrivateBus.h"
#include "Process.h"
#include "Registry.h"
#include "TestSupport.h"

namespace {

const QString kCoreProgramToInstall = QStringLiteral(CORE_PROGRAM);

// What the calibration program asks for one point of hot water on a device whose float has
// temperature correction: each answer, or the failure of the step that failed (later steps
// are not made then, as in the program).
struct PointAnswers
{
    HRESULT failure = S_OK;
    double alphaM = 0;
    int preferred = 0;
    double correctedFlow = 0;
    int errorCode = 0;

    bool operator==(const PointAnswers&) const = default;
};

PointAnswers CalculatePoint(IOstrel32_CoreBase& core, int deviceId, double flow)
{
    PointAnswers answers;
    const auto step = [&answers](HRESULT hr) {
        if (FAILED(hr) && SUCCEEDED(answers.failure))
            answers.failure = hr;
        return SUCCEEDED(answers.failure);
    };
    Variant var;
    if (!step(core.CalculateSingleDevice(deviceId, 0, var)) || !step(core.GetResultVariable(0, "AlphaM", var)))
        return answers;
    answers.alphaM = var.r8();
    if (!step(core.GetResultVariable(0, "Preferred", var)))
        return answers;
    answers.preferred = var.i4();
    var = Variant::FromString(QStringLiteral("flow"));
    if (!step(core.CalculateSingleFlow(deviceId, flow, var)))
        return answers;
    var.Clear();
    if (!step(core.FilterResults(QStringLiteral("TemperatureCorrection"), var)) ||
        !step(core.GetResultVariable(0, "MaxMinFlow", var)))
        return answers;
    answers.correctedFlow = var.r8();
    if (step(core.GetResultVariable(0, "ErrorCode", var)))
        answers.errorCode = var.i4();
    return answers;
}

// The device names of every row of a search, or the failure.
struct SearchAnswer
{
    HRESULT hr = S_OK;
    QStringList devices;

    bool operator==(const SearchAnswer&) const = default;
};

SearchAnswer Search(IOstrel32_CoreBase& core, const QString& deviceId)
{
    Variant var;
    core.ClearResults(var);
    CalibrationCallSequence::SetMedium(core, 0.9982, 1.002, 293.15);
    Variant mask = Variant::FromString(deviceId);
    core.SetInputVariable("DeviceId", mask);
    core.InitCalculation(var);
    SearchAnswer answer;
    answer.hr = core.CalculateRaw(var);
    for (int row = 0; row < answer.hr; ++row) {
        const HRESULT read = core.GetResultVariable(row, "DeviceName", var);
        answer.devices << (SUCCEEDED(read) ? var.bstr() : QStringLiteral("(not read)"));
    }
    return answer;
}

class CoreCallsDuringUpdatesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_bus.IsRunning());
        CRegistry::DeleteKey(RegistryRoot::ClassesRoot, QString());
    }

    // The core program copied beside a device database, and registered from there.
    void InstallWith(const QString& database)
    {
        const QString core = m_installation.File("Ostrel32_Core");
        ASSERT_TRUE(CopyProgram(kCoreProgramToInstall, core));
        ASSERT_TRUE(QFile::copy(database, m_installation.File("OSR32DB.mdb")));
        ASSERT_EQ(RunProcess(core, {"-RegServer"}, 30000).exitCode, 0);
    }

    // Hot water at 80 °C on a device, the medium the calibration program sets.
    static void SetHotWater(IOstrel32_CoreBase& core)
    {
        Variant var;
        core.ClearResults(var);
        CalibrationCallSequence::SetMedium(core, 0.9650, 0.35, 353.15);
        core.InitCalculation(var);
    }

    // Runs the point sequence on one client while another reloads in a loop, until both have
    // done their share; every answer must be the one without reloads or a failure.
    void PointsDuringUpdates(int deviceId, double flow, int updates, int points)
    {
        CoreClient calculating(m_bus.Connect());
        CoreClient updating(m_bus.Connect());
        ASSERT_TRUE(calculating.Create());
        ASSERT_TRUE(updating.Create());
        Variant var;
        ASSERT_EQ(updating.UpdateDatabase(var), S_OK);
        SetHotWater(calculating);
        const PointAnswers expected = CalculatePoint(calculating, deviceId, flow);
        ASSERT_EQ(expected.failure, S_OK);
        ASSERT_GT(expected.alphaM, 0.0);
        ASSERT_NE(expected.correctedFlow, flow) << "the device's float has temperature correction";

        std::atomic<int> updated = 0;
        std::atomic<int> refused = 0;
        std::atomic<bool> done = false;
        std::thread updater([&] {
            while (!done) {
                Variant unused;
                if (updating.UpdateDatabase(unused) == S_OK)
                    ++updated;
                else
                    ++refused;
            }
        });
        int wrong = 0;
        int failed = 0;
        int made = 0;
        while (made < points || updated < updates) {
            const PointAnswers answers = CalculatePoint(calculating, deviceId, flow);
            ++made;
            if (FAILED(answers.failure)) {
                ++failed;
                // A failure the program shows; the inputs stay as they were.
                EXPECT_FALSE(IsTransportFailure(answers.failure)) << calculating.LastTransportError().toStdString();
            } else if (!(answers == expected)) {
                ++wrong;
                if (wrong <= 3)
                    ADD_FAILURE() << "point " << made << ": AlphaM " << answers.alphaM << " Preferred "
                                  << answers.preferred << " corrected flow " << answers.correctedFlow << " error "
                                  << answers.errorCode << " instead of " << expected.alphaM << ", "
                                  << expected.preferred << ", " << expected.correctedFlow;
            }
        }
        done = true;
        updater.join();
        EXPECT_EQ(wrong, 0) << "of " << made << " points during " << updated << " updates";
        // The calls wait for an update that runs when they come, so none had to fail.
        EXPECT_EQ(failed, 0);
        EXPECT_EQ(refused, 0);
    }

    CPrivateBus m_bus;
    CTestFolder m_installation;
};

} // namespace

TEST_F(CoreCallsDuringUpdatesTest, TheCalibrationPointSequenceIsRightWhileAnotherClientReloads)
{
    InstallWith(QFileInfo(kCoreProgramToInstall).absolutePath() + "/OSR32DB.mdb");
    // The DN25 metal device of the sample database: float with temperature correction.
    PointsDuringUpdates(201, 500.0, 100, 400);
}

// The same on a database whose load takes a while, so that most calls meet a load.
TEST_F(CoreCallsDuringUpdatesTest, TheCalibrationPointSequenceIsRightWhileAnotherClientReloadsALargeDatabase)
{
    InstallWith(QStringLiteral(OSR_SYNTHETIC_DEVICE_DATABASE));
    CoreClient finder(m_bus.Connect());
    ASSERT_TRUE(finder.Create());
    Variant var;
    ASSERT_EQ(finder.UpdateDatabase(var), S_OK);
    // The first liquid device whose float has temperature correction and that calculates.
    SetHotWater(finder);
    int deviceId = 0;
    double flow = 0.0;
    for (int candidate = 1; candidate < 200 && deviceId == 0; ++candidate) {
        // A point within the device's range.
        if (finder.CalculateSingleDevice(candidate, 0, var) != S_OK ||
            finder.GetResultVariable(0, "MaxMinFlow", var) != S_OK)
            continue;
        flow = 0.8 * var.r8();
        const PointAnswers answers = CalculatePoint(finder, candidate, flow);
        if (flow > 0.0 && answers.failure == S_OK && answers.correctedFlow != flow && answers.alphaM > 0.0)
            deviceId = candidate;
    }
    ASSERT_NE(deviceId, 0);
    finder.Release();
    PointsDuringUpdates(deviceId, flow, 4, 3);
}

// A search over a family that branches into two others answers all its rows or fails, however
// the reloads of another client fall: never a success with some rows or none.
TEST_F(CoreCallsDuringUpdatesTest, ASearchIsWholeWhileAnotherClientReloads)
{
    InstallWith(QFileInfo(kCoreProgramToInstall).absolutePath() + "/OSR32DB.mdb");
    CoreClient searching(m_bus.Connect());
    CoreClient updating(m_bus.Connect());
    ASSERT_TRUE(searching.Create());
    ASSERT_TRUE(updating.Create());
    Variant var;
    ASSERT_EQ(updating.UpdateDatabase(var), S_OK);
    const SearchAnswer branching = Search(searching, "MX");
    ASSERT_GT(branching.hr, 1);
    const SearchAnswer plain = Search(searching, "MA25-K1-S");
    ASSERT_GT(plain.hr, 0);
    const QString branches = branching.devices.join(',');
    ASSERT_TRUE(branches.contains("GA15") && branches.contains("MA25")) << branches.toStdString();

    std::atomic<int> updated = 0;
    std::atomic<bool> done = false;
    std::thread updater([&] {
        while (!done) {
            Variant unused;
            if (updating.UpdateDatabase(unused) == S_OK)
                ++updated;
        }
    });
    int wrong = 0;
    int failed = 0;
    int searches = 0;
    while (searches < 300 || updated < 100) {
        for (const SearchAnswer* expected : {&branching, &plain}) {
            const SearchAnswer answer = Search(searching, expected == &branching ? "MX" : "MA25-K1-S");
            ++searches;
            if (FAILED(answer.hr))
                ++failed;
            else if (!(answer == *expected) && ++wrong <= 3)
                ADD_FAILURE() << "search " << searches << ": " << answer.hr << " rows "
                              << answer.devices.join(',').toStdString() << " instead of " << expected->hr << " "
                              << expected->devices.join(',').toStdString();
        }
    }
    done = true;
    updater.join();
    EXPECT_EQ(wrong, 0) << "of " << searches << " searches during " << updated << " updates";
    EXPECT_EQ(failed, 0);
}

namespace {

int ThreadsOf(qint64 pid)
{
    return static_cast<int>(
        QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

} // namespace

// A client that has queued long searches on each of its objects leaves the bus (killed): the
// calls queued for its objects are dropped, so their threads end after the call each serves
// now instead of serving every queued call for nobody, and the other clients are served.
TEST_F(CoreCallsDuringUpdatesTest, AKilledClientsQueuedCallsAreDroppedAndItsThreadsEnd)
{
    InstallWith(QStringLiteral(OSR_SYNTHETIC_DEVICE_DATABASE));
    CoreClient calm(m_bus.Connect());
    ASSERT_TRUE(calm.Create());
    Variant var;
    ASSERT_EQ(calm.UpdateDatabase(var), S_OK);
    const qint64 pid = m_bus.OwnerProcess(CoreBus::ServiceName);
    ASSERT_GT(pid, 0);
    const int threadsBefore = ThreadsOf(pid);

    QDBusConnection doomed = m_bus.Connect();
    constexpr int kObjects = 32;
    constexpr int kCallsEach = 1000;
    for (int object = 0; object < kObjects; ++object) {
        const QDBusMessage created =
            doomed.call(QDBusMessage::createMethodCall(calm.CoreBusName(), CoreBus::FactoryPath,
                                                       CoreBus::FactoryInterface, CoreBus::CreateInstanceMethod),
                        QDBus::Block, 30000);
        ASSERT_EQ(created.type(), QDBusMessage::ReplyMessage) << created.errorMessage().toStdString();
        const QString path = created.arguments().value(0).value<QDBusObjectPath>().path();
        // A search over every device of the database, over and over.
        const auto call = [&](const QString& member, const QVariantList& arguments) {
            QDBusMessage message =
                QDBusMessage::createMethodCall(calm.CoreBusName(), path, CoreBus::ObjectInterface, member);
            message.setArguments(arguments);
            return message;
        };
        const QDBusMessage setUp[] = {
            call("SetInputVariable", {"rho", CoreBus::VariantToBus(Variant::FromDouble(0.9982))}),
            call("SetInputVariable", {"eta", CoreBus::VariantToBus(Variant::FromDouble(1.0))}),
            call("SetInputVariable", {"Qmax", CoreBus::VariantToBus(Variant::FromDouble(500.0))}),
            call("InitCalculation", {CoreBus::VariantToBus(Variant())}),
        };
        for (const QDBusMessage& message : setUp)
            ASSERT_TRUE(doomed.send(message));
        for (int n = 0; n < kCallsEach; ++n)
            ASSERT_TRUE(doomed.send(call("CalculateRaw", {CoreBus::VariantToBus(Variant())})));
    }
    // The searches have begun.
    ASSERT_TRUE(CPrivateBus::WaitFor([&] {
        Variant active;
        return calm.GetActiveCalculationsCount(active) == S_OK && active.i4() > 0;
    }));
    m_bus.Disconnect(doomed);

    EXPECT_TRUE(CPrivateBus::WaitFor([&] { return ThreadsOf(pid) <= threadsBefore; }, 30000))
        << ThreadsOf(pid) << " threads, " << threadsBefore << " before";
    EXPECT_EQ(calm.ClearResults(var), S_OK);
    CoreClient newcomer(m_bus.Connect());
    ASSERT_TRUE(newcomer.Create()) << newcomer.LastTransportError().toStdString();
    EXPECT_EQ(newcomer.ClearResults(var), S_OK);
}

// A core that runs and refuses the object (the client holds as many as it may): the program
// does not register the core again, which would stop it for every client, and its box names
// the core's reason.
TEST_F(CoreCallsDuringUpdatesTest, ARefusedCreationRegistersNothingAndNamesTheCoresReason)
{
    InstallWith(QFileInfo(kCoreProgramToInstall).absolutePath() + "/OSR32DB.mdb");
    QDBusConnection client = m_bus.Connect();
    CCoreClientCreator creator(client);
    std::vector<std::unique_ptr<IOstrel32_CoreBase>> held;
    for (std::unique_ptr<IOstrel32_CoreBase> object = creator.Create(); object; object = creator.Create())
        held.push_back(std::move(object));
    ASSERT_FALSE(held.empty()) << creator.LastError().toStdString();
    ASSERT_FALSE(creator.RefusalReason().isEmpty()) << creator.LastError().toStdString();
    const qint64 pid = m_bus.OwnerProcess(CoreBus::ServiceName);

    CCoreConnection connection(creator);
    EXPECT_FALSE(connection.Connect(m_installation.Path()));
    EXPECT_FALSE(connection.HasRegisteredCore());
    EXPECT_EQ(connection.RefusalReason(), creator.RefusalReason());
    EXPECT_TRUE(connection.FailureText("No core.").startsWith("No core."));
    EXPECT_TRUE(connection.FailureText("No core.").contains(creator.RefusalReason()));
    EXPECT_EQ(m_bus.OwnerProcess(CoreBus::ServiceName), pid) << "the core runs on";
    Variant var;
    EXPECT_EQ(held.front()->ClearResults(var), S_OK);

    // The installation check neither (nor unregisters the installed core afterwards): it
    // prints the core's reason.
    const QString appIdKey = "AppID\\" + CCoreRegistration::AppId;
    ASSERT_TRUE(CRegistry::KeyExists(RegistryRoot::ClassesRoot, appIdKey));
    QString printed;
    QTextStream out(&printed);
    EXPECT_EQ(CCoreCheck(creator, out).Run(m_installation.Path(), 201), CCoreCheck::NoCore);
    EXPECT_TRUE(printed.contains(creator.RefusalReason())) << printed.toStdString();
    EXPECT_FALSE(printed.contains("registering")) << printed.toStdString();
    EXPECT_TRUE(CRegistry::KeyExists(RegistryRoot::ClassesRoot, appIdKey)) << "the core stays registered";
    EXPECT_EQ(m_bus.OwnerProcess(CoreBus::ServiceName), pid) << "the core runs on";
    EXPECT_EQ(held.front()->ClearResults(var), S_OK);

    held.pop_back();
    EXPECT_TRUE(connection.Connect(m_installation.Path())) << "served once the client holds fewer";
    EXPECT_FALSE(connection.HasRegisteredCore());
}

// Another session holds the device table locked on the server (a maintenance transaction): a
// client's reload fails there and leaves the core with the revision it read and no tables. The
// next run of a program does not take that revision for tables of its state: it has the core
// load them, fails while the lock holds, and goes on once it ended.
TEST_F(CoreCallsDuringUpdatesTest, ARunAfterAnotherClientsFailedReloadLoadsTheTablesOrFails)
{
    CTestServerDatabase server;
    if (server.IsServerMissing())
        GTEST_SKIP() << server.Error().toStdString();
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    const QString link = m_installation.File("OSR32DB.udl");
    ASSERT_EQ(server.LoadSampleDatabases(link), QString());
    QString connectionString;
    ASSERT_EQ(CDataLink::ReadFile(link, &connectionString), S_OK);
    // A lock ends a statement after half the link's time.
    ASSERT_TRUE(CDataLink::WriteFile(link, connectionString + "Connect Timeout=2;"));
    InstallWith(QFileInfo(kCoreProgramToInstall).absolutePath() + "/OSR32DB.mdb");

    CCoreClientCreator creator(m_bus.Connect());
    CCoreConnection connection(creator);
    ASSERT_TRUE(connection.Connect(m_installation.Path()));
    const QString revision = connection.DbVersionText();
    ASSERT_NE(revision, "?");
    const auto program = [&revision] { return std::optional(DatabaseStateName{revision, {}}); };
    ASSERT_EQ(connection.FollowDatabase(program), S_OK);
    const auto tablesLoaded = [&connection] {
        Variant var;
        return connection.Core()->GetDatabaseStatus(var) == S_OK && var.i4() == 1;
    };
    ASSERT_TRUE(tablesLoaded());

    CDatabaseConnection holder;
    ASSERT_EQ(CDataLink::Open(server.ConnectionString(), holder), S_OK);
    for (const char* statement : {"BEGIN", "LOCK TABLE osr32db.osr_device_data IN ACCESS EXCLUSIVE MODE"}) {
        QSqlQuery query(holder.Database());
        ASSERT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
    }
    CoreClient other(m_bus.Connect());
    ASSERT_TRUE(other.Create());
    Variant var;
    ASSERT_EQ(other.UpdateDatabase(var), CORE_E_DATABASE_INCOMPLETE);
    ASSERT_EQ(connection.DbVersionText(), revision);
    // The point sequence's calculations meanwhile fail instead of answering a row of no device
    // (and then its Alpha/M and preference as 0).
    SetHotWater(*connection.Core());
    EXPECT_EQ(connection.Core()->CalculateSingleDevice(201, 0, var), CORE_E_DATABASE_INCOMPLETE);
    var = Variant::FromString(QStringLiteral("delta"));
    EXPECT_EQ(connection.Core()->CalculateSingleFlow(201, 40.0, var), CORE_E_DATABASE_INCOMPLETE);
    EXPECT_EQ(connection.FollowDatabase(program), CORE_E_DATABASE_INCOMPLETE) << "no run without tables";
    {
        QSqlQuery query(holder.Database());
        ASSERT_TRUE(query.exec("ROLLBACK")) << query.lastError().text().toStdString();
    }

    EXPECT_EQ(connection.FollowDatabase(program), S_OK);
    EXPECT_TRUE(tablesLoaded());
    EXPECT_EQ(connection.DbVersionText(), revision);
    const PointAnswers answers = CalculatePoint(*connection.Core(), 201, 500.0);
    EXPECT_EQ(answers.failure, S_OK);
    EXPECT_GT(answers.alphaM, 0.0);
    EXPECT_NE(answers.correctedFlow, 500.0);
}
