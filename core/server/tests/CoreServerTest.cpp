// The core program on a bus of the test's own: registration by the program, activation by
// the bus, objects per client, lifetime and the bus contract as other clients see it.

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <memory>
#include <sys/resource.h>
#include <thread>
#include <vector>

#include "CoreBusContract.h"
#include "CoreClient.h"
#include "CoreDatabase.h"
#include "CoreRegistration.h"
#include "DataLink.h"
#include "DeviceFigures.h"
#include "Ostrel32_CoreBase.h"
#include "Ostrel32_CoreInProcess.h"
#include "PrivateBus.h"
#include "Process.h"
#include "Registry.h"
#include "TestSupport.h"

namespace {

const QString kProgram = QStringLiteral(CORE_PROGRAM);
const QString kExternalClient = QStringLiteral(EXTERNAL_CLIENT);

class CoreServerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_bus.IsRunning());
        // The registry folder belongs to the test process, so a registration of an earlier
        // test would still be there.
        CRegistry::DeleteKey(RegistryRoot::ClassesRoot, QString());
    }

    static ProcessOutcome RunCore(const QStringList& arguments, const QString& program = kProgram)
    {
        return RunProcess(program, arguments, 30000);
    }

    static QString ProgramFolder() { return QFileInfo(kProgram).absolutePath(); }

    void Register() { ASSERT_EQ(RunCore({"-RegServer"}).exitCode, 0); }

    qint64 CorePid() { return m_bus.OwnerProcess(CoreBus::ServiceName); }

    // A call on an object as an arbitrary client composes it.
    static QDBusMessage ObjectCall(const CoreClient& client, const QString& member, const QVariantList& arguments)
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(client.CoreBusName(), client.ObjectPath(), CoreBus::ObjectInterface, member);
        call.setArguments(arguments);
        return call;
    }

    static Variant VarOf(const QDBusMessage& reply)
    {
        Variant var;
        EXPECT_TRUE(reply.arguments().size() == 2 && CoreBus::VariantFromBus(reply.arguments().at(1), var));
        return var;
    }

    CPrivateBus m_bus;
};

bool SameVariant(const Variant& a, const Variant& b)
{
    return a == b && a.vt() == b.vt();
}

int ThreadCount(qint64 pid)
{
    return static_cast<int>(
        QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// The size of a process's address space, in bytes.
rlim_t AddressSpaceOf(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmSize:"))
            return static_cast<rlim_t>(line.mid(7).trimmed().split(' ').value(0).toULongLong()) * 1024;
    return 0;
}

// A creation by hand, as a client of any bus library makes it: the new object's path, or
// empty when refused (the error then in error).
QString CreateObject(QDBusConnection& connection, const QString& core, QDBusMessage* error = nullptr)
{
    const QDBusMessage created =
        connection.call(QDBusMessage::createMethodCall(core, CoreBus::FactoryPath, CoreBus::FactoryInterface,
                                                       CoreBus::CreateInstanceMethod),
                        QDBus::Block, 30000);
    if (created.type() != QDBusMessage::ReplyMessage) {
        if (error)
            *error = created;
        return {};
    }
    return created.arguments().value(0).value<QDBusObjectPath>().path();
}

// ClearResults on an object made by hand; its HRESULT, or a failure when it does not answer
// within the bound.
HRESULT ClearObject(QDBusConnection& connection, const QString& core, const QString& path)
{
    QDBusMessage call = QDBusMessage::createMethodCall(core, path, CoreBus::ObjectInterface, "ClearResults");
    call.setArguments({CoreBus::VariantToBus(Variant())});
    const QDBusMessage reply = connection.call(call, QDBus::Block, 10000);
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toInt() : RPC_S_SERVER_UNAVAILABLE;
}

} // namespace

TEST_F(CoreServerTest, ClientRegistersTheCoreTheBusStartsItAndItEndsWithTheLastRelease)
{
    QDBusConnection connection = m_bus.Connect();
    CoreClient client(connection);
    ASSERT_TRUE(client.CreateRegistering(ProgramFolder())) << client.LastTransportError().toStdString();
    EXPECT_TRUE(client.HasRegisteredCore());
    EXPECT_TRUE(QFileInfo::exists(CCoreRegistration::ActivationFilePath()));
    const qint64 pid = CorePid();
    ASSERT_GT(pid, 0);
    EXPECT_NE(pid, QCoreApplication::applicationPid());
    EXPECT_TRUE(client.ObjectPath().startsWith("/Ostrel32_CoreBase/"));

    Variant version;
    EXPECT_EQ(client.GetResultVariable(0, "Version", version), S_OK);
    EXPECT_EQ(version.vt(), VT_BSTR);
    EXPECT_EQ(version.bstr(), "OSR(exe) 1.0.0.0; ");
    Variant status;
    EXPECT_EQ(client.GetDatabaseStatus(status), S_OK);
    EXPECT_EQ(status.vt(), VT_INT);
    EXPECT_EQ(status.i4(), 0);

    client.Release();
    EXPECT_FALSE(client.IsCreated());
    EXPECT_FALSE(QFileInfo::exists(CCoreRegistration::ActivationFilePath()));
    EXPECT_FALSE(CRegistry::KeyExists(RegistryRoot::ClassesRoot, "CLSID\\" + CCoreRegistration::ClassId));
    EXPECT_TRUE(CPrivateBus::WaitFor([&] { return !CPrivateBus::ProcessAlive(pid); }));
    EXPECT_EQ(CorePid(), 0);
    Variant var;
    EXPECT_EQ(client.ClearResults(var), RPC_E_DISCONNECTED);
}

TEST_F(CoreServerTest, RegisteredCoreIsCreatedWithoutRegisteringAgain)
{
    Register();
    CoreClient client(m_bus.Connect());
    ASSERT_TRUE(client.CreateRegistering(ProgramFolder()));
    EXPECT_FALSE(client.HasRegisteredCore());
    client.Release();
    EXPECT_TRUE(QFileInfo::exists(CCoreRegistration::ActivationFilePath()));
}

TEST_F(CoreServerTest, UnregisteredCoreCannotBeCreated)
{
    CoreClient client(m_bus.Connect());
    EXPECT_FALSE(client.Create());
    EXPECT_FALSE(client.LastTransportError().isEmpty());
    Variant var;
    EXPECT_EQ(client.ClearResults(var), RPC_E_DISCONNECTED);
    EXPECT_TRUE(IsTransportFailure(RPC_E_DISCONNECTED));
    EXPECT_FALSE(IsTransportFailure(E_FAIL));
}

TEST_F(CoreServerTest, TwoClientsKeepTheirOwnInputsAndRowsAndShareOneTableLoad)
{
    Register();
    CoreClient first(m_bus.Connect());
    CoreClient second(m_bus.Connect());
    ASSERT_TRUE(first.Create());
    ASSERT_TRUE(second.Create());
    EXPECT_EQ(first.CoreBusName(), second.CoreBusName());
    EXPECT_NE(first.ObjectPath(), second.ObjectPath());

    Variant var;
    ASSERT_EQ(first.UpdateDatabase(var), S_OK);
    EXPECT_EQ(second.GetDatabaseStatus(var), S_OK);
    EXPECT_EQ(var.i4(), 1) << "the second client sees the tables the first one loaded";

    // Water at 20 °C through two devices, with different wanted flows.
    const struct
    {
        CoreClient* client;
        int device;
        double qmax;
    } runs[] = {{&first, 201, 800.0}, {&second, 202, 1500.0}};
    for (const auto& run : runs) {
        ASSERT_EQ(run.client->ClearResults(var), S_OK);
        const std::pair<const char*, Variant> inputs[] = {
            {"IsLiquid", Variant::FromBool(1)},  {"rho", Variant::FromDouble(0.9982)},
            {"eta", Variant::FromDouble(1.002)}, {"p", Variant::FromDouble(1.013)},
            {"T", Variant::FromDouble(293.15)},  {"Qmax", Variant::FromDouble(run.qmax)},
        };
        for (const auto& [name, value] : inputs) {
            Variant in = value;
            ASSERT_EQ(run.client->SetInputVariable(name, in), S_OK) << name;
        }
    }
    for (const auto& run : runs) {
        ASSERT_EQ(run.client->InitCalculation(var), S_OK);
        ASSERT_EQ(run.client->CalculateSingleDevice(run.device, 0, var), S_OK);
    }
    EXPECT_EQ(first.GetResultVariable(0, "DeviceId", var), S_OK);
    EXPECT_EQ(var.bstr(), "MA25-K1-S");
    EXPECT_EQ(second.GetResultVariable(0, "DeviceId", var), S_OK);
    EXPECT_EQ(var.bstr(), "MA25-K1-L");
    // Each object kept the wanted flow of its own client.
    EXPECT_EQ(first.GetResultVariable(0, "Qmax", var), S_OK);
    const double firstQmax = var.r8();
    EXPECT_EQ(second.GetResultVariable(0, "Qmax", var), S_OK);
    EXPECT_NE(firstQmax, var.r8());

    ASSERT_EQ(second.ClearResults(var), S_OK);
    EXPECT_EQ(second.GetResultVariable(0, "DeviceId", var), E_INVALIDARG);
    EXPECT_EQ(first.GetResultVariable(0, "DeviceId", var), S_OK) << "clearing one object leaves the other's rows";
    EXPECT_EQ(var.bstr(), "MA25-K1-S");
    EXPECT_EQ(second.GetActiveCalculationsCount(var), S_OK);
    EXPECT_EQ(var.vt(), VT_INT);
    EXPECT_EQ(var.i4(), 0) << "between calls no calculation runs";

    // A row count travels as the result itself.
    Variant mask = Variant::FromString(QStringLiteral("MA25-*"));
    ASSERT_EQ(first.SetInputVariable("DeviceId", mask), S_OK);
    ASSERT_EQ(first.InitCalculation(var), S_OK);
    const HRESULT rows = first.CalculateRaw(var);
    EXPECT_GT(rows, 1);
    EXPECT_EQ(first.GetResultVariable(rows - 1, "DeviceId", var), S_OK);
    EXPECT_TRUE(var.bstr().startsWith("MA25-")) << var.bstr().toStdString();
}

TEST_F(CoreServerTest, AnObjectAnswersOnlyItsCreator)
{
    Register();
    CoreClient owner(m_bus.Connect());
    ASSERT_TRUE(owner.Create());
    QDBusConnection stranger = m_bus.Connect();

    const Variant sent = Variant::FromDouble(5.0);
    const QDBusMessage reply =
        stranger.call(ObjectCall(owner, "SetInputVariable", {"Qmax", CoreBus::VariantToBus(sent)}));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(reply.arguments().at(0).toInt(), E_ACCESSDENIED);
    EXPECT_TRUE(SameVariant(VarOf(reply), sent));

    const QDBusMessage release = stranger.call(ObjectCall(owner, "Release", {}));
    ASSERT_EQ(release.type(), QDBusMessage::ReplyMessage);
    EXPECT_EQ(release.arguments().at(0).toInt(), E_ACCESSDENIED);

    Variant var;
    EXPECT_EQ(owner.ClearResults(var), S_OK) << "the object is still there for its creator";
}

TEST_F(CoreServerTest, ACoreThatIsGoneIsATransportFailureNotAResult)
{
    Register();
    CoreClient client(m_bus.Connect());
    ASSERT_TRUE(client.Create());
    const qint64 pid = CorePid();
    ASSERT_GT(pid, 0);
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    ASSERT_TRUE(CPrivateBus::WaitFor([&] { return !CPrivateBus::ProcessAlive(pid); }));

    Variant var = Variant::FromDouble(2.0);
    const HRESULT hr = client.SetInputVariable("Qmax", var);
    EXPECT_EQ(hr, RPC_S_SERVER_UNAVAILABLE);
    EXPECT_TRUE(IsTransportFailure(hr));
    EXPECT_FALSE(client.LastTransportError().isEmpty());
    EXPECT_EQ(var.r8(), 2.0);
    // Later calls do not start another core behind the client's back.
    EXPECT_EQ(client.ClearResults(var), RPC_S_SERVER_UNAVAILABLE);
    EXPECT_EQ(CorePid(), 0);
}

TEST_F(CoreServerTest, KilledClientReleasesItsObjectAndTheCoreEnds)
{
    Register();
    QProcess holder;
    holder.start(QStringLiteral("/usr/bin/python3"), {kExternalClient, m_bus.Address(), "hold"});
    ASSERT_TRUE(holder.waitForReadyRead(30000)) << holder.readAllStandardError().toStdString();
    EXPECT_TRUE(holder.readLine().startsWith("/Ostrel32_CoreBase/"));
    const qint64 pid = CorePid();
    ASSERT_GT(pid, 0);

    holder.kill();
    holder.waitForFinished(5000);
    EXPECT_TRUE(CPrivateBus::WaitFor([&] { return !CPrivateBus::ProcessAlive(pid); }));
    EXPECT_EQ(CorePid(), 0);
}

TEST_F(CoreServerTest, CreationRightAfterTheLastReleaseFindsACore)
{
    Register();
    CoreClient first(m_bus.Connect());
    CoreClient second(m_bus.Connect());
    for (int round = 0; round < 5; ++round) {
        ASSERT_TRUE(first.Create()) << round;
        first.Release();
        // The core that served the first client is ending now, or has ended.
        ASSERT_TRUE(second.Create()) << round << ": " << second.LastTransportError().toStdString();
        Variant var;
        EXPECT_EQ(second.ClearResults(var), S_OK) << round;
        second.Release();
    }
}

TEST_F(CoreServerTest, ACoreStartedEarlyServesTheNextCreationOrEndsWithItsCreator)
{
    Register();
    {
        CCoreClientCreator creator(m_bus.Connect());
        creator.StartEarly();
        ASSERT_TRUE(CPrivateBus::WaitFor([&] { return CorePid() > 0; }));
        const qint64 pid = CorePid();
        std::unique_ptr<IOstrel32_CoreBase> core = creator.Create();
        ASSERT_TRUE(core) << creator.LastError().toStdString();
        EXPECT_EQ(CorePid(), pid);
        core.reset();
        EXPECT_TRUE(CPrivateBus::WaitFor([&] { return !CPrivateBus::ProcessAlive(pid); }));
    }
    // A program that ends before it creates an object leaves no core behind.
    qint64 pid = 0;
    {
        CCoreClientCreator creator(m_bus.Connect());
        creator.StartEarly();
        ASSERT_TRUE(CPrivateBus::WaitFor([&] { return CorePid() > 0; }));
        pid = CorePid();
    }
    EXPECT_TRUE(CPrivateBus::WaitFor([&] { return !CPrivateBus::ProcessAlive(pid); }));
    EXPECT_EQ(CorePid(), 0);
}

// Through the well-known name alone, as a client of another bus library would: every cycle
// reaches its object, also when its creation meets the previous core while that one ends
// (it refuses, the client creates again).
TEST_F(CoreServerTest, CreateCallReleaseCyclesThroughTheWellKnownNameAlwaysReachTheirObject)
{
    Register();
    QDBusConnection connection = m_bus.Connect();
    auto call = [&](const QString& path, const QString& interface, const QString& member,
                    const QVariantList& arguments) {
        QDBusMessage message = QDBusMessage::createMethodCall(CoreBus::ServiceName, path, interface, member);
        message.setArguments(arguments);
        return connection.call(message, QDBus::Block, 60000);
    };
    int refused = 0;
    for (int cycle = 0; cycle < 100; ++cycle) {
        QDBusMessage created = call(CoreBus::FactoryPath, CoreBus::FactoryInterface, CoreBus::CreateInstanceMethod, {});
        for (int attempt = 0; attempt < 100 && created.errorName() == CoreBus::CoreEndingError; ++attempt, ++refused)
            created = call(CoreBus::FactoryPath, CoreBus::FactoryInterface, CoreBus::CreateInstanceMethod, {});
        ASSERT_EQ(created.type(), QDBusMessage::ReplyMessage) << cycle << ": " << created.errorName().toStdString();
        const QString path = created.arguments().value(0).value<QDBusObjectPath>().path();
        const QDBusMessage cleared =
            call(path, CoreBus::ObjectInterface, "ClearResults", {CoreBus::VariantToBus(Variant())});
        ASSERT_EQ(cleared.type(), QDBusMessage::ReplyMessage) << cycle << ": " << cleared.errorName().toStdString();
        EXPECT_EQ(cleared.arguments().value(0).toInt(), S_OK) << cycle;
        const QDBusMessage released = call(path, CoreBus::ObjectInterface, CoreBus::ReleaseMethod, {});
        ASSERT_EQ(released.type(), QDBusMessage::ReplyMessage) << cycle << ": " << released.errorName().toStdString();
    }
    RecordProperty("refused_creations", refused);
}

// A client that makes objects and releases none gets as many as one client may, each of
// which answers; the rest are refused with an error it can show. The core's threads stay
// bounded, and other clients' objects, old and new, answer meanwhile.
TEST_F(CoreServerTest, OneClientsObjectsAreBoundedAndOtherClientsAreServedMeanwhile)
{
    Register();
    CoreClient other(m_bus.Connect());
    ASSERT_TRUE(other.Create());
    const QString core = other.CoreBusName();
    const qint64 pid = CorePid();
    ASSERT_GT(pid, 0);

    QDBusConnection leaking = m_bus.Connect();
    constexpr int kCreations = 300;
    QStringList objects;
    int refused = 0;
    for (int creation = 0; creation < kCreations; ++creation) {
        QDBusMessage error;
        const QString path = CreateObject(leaking, core, &error);
        if (!path.isEmpty()) {
            objects << path;
            continue;
        }
        EXPECT_EQ(error.errorName(), CoreBus::CannotServeError) << creation;
        EXPECT_FALSE(error.errorMessage().isEmpty());
        ++refused;
    }
    EXPECT_GT(refused, 0);
    EXPECT_GT(objects.size(), 1);
    EXPECT_LT(ThreadCount(pid), kCreations / 2);
    for (const QString& path : objects)
        EXPECT_EQ(ClearObject(leaking, core, path), S_OK) << path.toStdString();

    Variant var;
    EXPECT_EQ(other.ClearResults(var), S_OK);
    CoreClient newcomer(m_bus.Connect());
    ASSERT_TRUE(newcomer.Create()) << newcomer.LastTransportError().toStdString();
    EXPECT_EQ(newcomer.ClearResults(var), S_OK);
}

// The system starts no more threads for the core (its address space holds no further thread
// stack): a creation is refused with an error the client shows, never answered with an object
// that does not answer, and the objects there are keep answering.
TEST_F(CoreServerTest, ACreationForWhichNoThreadStartsIsRefused)
{
    Register();
    CoreClient first(m_bus.Connect());
    ASSERT_TRUE(first.Create());
    const qint64 pid = CorePid();
    ASSERT_GT(pid, 0);
    rlimit before{};
    ASSERT_EQ(prlimit(static_cast<pid_t>(pid), RLIMIT_AS, nullptr, &before), 0);
    const rlim_t used = AddressSpaceOf(pid);
    ASSERT_GT(used, 0u);
    // Room for the memory a call needs, not for the stack of one more thread.
    const rlimit tight{used + 2 * 1024 * 1024, before.rlim_max};
    ASSERT_EQ(prlimit(static_cast<pid_t>(pid), RLIMIT_AS, &tight, nullptr), 0);

    QDBusConnection second = m_bus.Connect();
    bool refused = false;
    for (int attempt = 0; attempt < 16 && !refused; ++attempt) {
        QDBusMessage error;
        const QString path = CreateObject(second, first.CoreBusName(), &error);
        if (path.isEmpty()) {
            EXPECT_EQ(error.errorName(), CoreBus::CannotServeError) << error.errorMessage().toStdString();
            refused = true;
        } else {
            EXPECT_EQ(ClearObject(second, first.CoreBusName(), path), S_OK) << "an object that was answered answers";
        }
    }
    EXPECT_TRUE(refused);
    Variant var;
    EXPECT_EQ(first.ClearResults(var), S_OK);

    ASSERT_EQ(prlimit(static_cast<pid_t>(pid), RLIMIT_AS, &before, nullptr), 0);
    CoreClient third(m_bus.Connect());
    ASSERT_TRUE(third.Create()) << third.LastTransportError().toStdString();
    EXPECT_EQ(third.ClearResults(var), S_OK);
}

// Updates of one client while others calculate, over and over: the other clients'
// calculations never refuse an update.
TEST_F(CoreServerTest, UpdatesWhileOtherClientsCalculateAreNeverRefused)
{
    Register();
    CoreClient updating(m_bus.Connect());
    ASSERT_TRUE(updating.Create());
    Variant var;
    ASSERT_EQ(updating.UpdateDatabase(var), S_OK);
    std::vector<std::unique_ptr<CoreClient>> calculating;
    for (int client = 0; client < 3; ++client) {
        calculating.push_back(std::make_unique<CoreClient>(m_bus.Connect()));
        ASSERT_TRUE(calculating.back()->Create());
    }
    std::atomic<bool> done = false;
    std::atomic<int> calculations = 0;
    std::vector<std::thread> threads;
    for (auto& client : calculating) {
        threads.emplace_back([&client = *client, &done, &calculations] {
            while (!done) {
                Variant unused;
                client.ClearResults(unused);
                for (const auto& [name, value] :
                     {std::pair("IsLiquid", Variant::FromBool(1)), std::pair("rho", Variant::FromDouble(0.9982)),
                      std::pair("eta", Variant::FromDouble(1.002)), std::pair("p", Variant::FromDouble(1.013)),
                      std::pair("T", Variant::FromDouble(293.15)), std::pair("Qmax", Variant::FromDouble(800.0)),
                      std::pair("DeviceId", Variant::FromString("MA25-*"))}) {
                    Variant in = value;
                    client.SetInputVariable(name, in);
                }
                client.InitCalculation(unused);
                client.CalculateRaw(unused);
                ++calculations;
            }
        });
    }
    int refused = 0;
    for (int update = 0; update < 150; ++update)
        if (updating.UpdateDatabase(var) == E_ABORT)
            ++refused;
    done = true;
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(refused, 0);
    EXPECT_GT(calculations.load(), 0);
}

TEST_F(CoreServerTest, AVarComesBackAsSentWithItsTag)
{
    Register();
    CoreClient client(m_bus.Connect());
    ASSERT_TRUE(client.Create());
    const Variant vars[] = {
        Variant(),
        Variant::FromI2(-5),
        Variant::FromI4(70000),
        Variant::FromInt(-9),
        Variant::FromDouble(1.5e-300),
        Variant::FromString(QStringLiteral("Grüße µ")),
        Variant::FromBool(VARIANT_TRUE),
        Variant::FromBool(1),
        Variant::FromBytes(QByteArray("\x00\x01\xff", 3)),
    };
    for (const Variant& sent : vars) {
        Variant var = sent;
        EXPECT_EQ(client.ClearResults(var), S_OK);
        EXPECT_TRUE(SameVariant(var, sent)) << "tag " << sent.vt();
    }
}

TEST_F(CoreServerTest, MalformedCallsGetBusErrors)
{
    Register();
    QDBusConnection connection = m_bus.Connect();
    CoreClient client(connection);
    ASSERT_TRUE(client.Create());

    QDBusArgument unknownTag;
    unknownTag.beginStructure();
    unknownTag << quint16(99) << QDBusVariant(QVariant(1));
    unknownTag.endStructure();
    QDBusArgument wrongValue;
    wrongValue.beginStructure();
    wrongValue << quint16(VT_R8) << QDBusVariant(QVariant(QStringLiteral("1.5")));
    wrongValue.endStructure();

    const struct
    {
        const char* member;
        QVariantList arguments;
        const char* error;
    } cases[] = {
        {"SetInputVariable", {42, CoreBus::VariantToBus(Variant())}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"ClearResults", {}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"ClearResults", {QVariant::fromValue(unknownTag)}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"ClearResults", {QVariant::fromValue(wrongValue)}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"Release", {1}, "org.freedesktop.DBus.Error.InvalidArgs"},
        {"NoSuchOperation", {}, "org.freedesktop.DBus.Error.UnknownMethod"},
    };
    for (const auto& c : cases) {
        const QDBusMessage reply = connection.call(ObjectCall(client, c.member, c.arguments));
        EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << c.member;
        EXPECT_EQ(reply.errorName(), c.error) << c.member;
    }
    Variant var;
    EXPECT_EQ(client.ClearResults(var), S_OK);
}

TEST_F(CoreServerTest, TheInterfaceCanBeIntrospected)
{
    Register();
    QDBusConnection connection = m_bus.Connect();
    CoreClient client(connection);
    ASSERT_TRUE(client.Create());
    const QDBusMessage reply = connection.call(QDBusMessage::createMethodCall(
        client.CoreBusName(), client.ObjectPath(), "org.freedesktop.DBus.Introspectable", "Introspect"));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage);
    const QString xml = reply.arguments().at(0).toString();
    EXPECT_TRUE(xml.contains("<interface name=\"Ostrel32_Core.IOstrel32_CoreBase\">"));
    for (const char* method :
         {"SetInputVariable", "GetResultVariable", "UpdateDatabase", "CalculateRaw", "ConvertToCustom", "RoundResults",
          "GetActiveCalculationsCount", "ClearResults", "GetDatabaseStatus", "ApplyMaxDeviation", "InitCalculation",
          "CalculateSingleFlow", "CalculateSingleDevice", "FilterResults", "PerformCalculation", "Release"})
        EXPECT_TRUE(xml.contains(QStringLiteral("<method name=\"%1\">").arg(method))) << method;
    EXPECT_TRUE(xml.contains("<arg name=\"append\" type=\"n\" direction=\"in\"/>"));

    // Another bus library reads the class object's description too.
    const ProcessOutcome gdbus = RunProcess(QStringLiteral("gdbus"),
                                            {"introspect", "--address", m_bus.Address(), "--dest", CoreBus::ServiceName,
                                             "--object-path", CoreBus::FactoryPath},
                                            30000);
    EXPECT_EQ(gdbus.exitCode, 0) << gdbus.output.constData();
    EXPECT_TRUE(gdbus.output.contains("CreateInstance(out o object)")) << gdbus.output.constData();
}

TEST_F(CoreServerTest, AClientOfAnotherBusLibraryCalculatesAFlow)
{
    Register();
    const ProcessOutcome run =
        RunProcess(QStringLiteral("/usr/bin/python3"), {kExternalClient, m_bus.Address(), "201"}, 60000);
    ASSERT_EQ(run.exitCode, 0) << run.output.constData();
    // "tag=5 flow=<kg/h> error=0"
    const QList<QByteArray> fields = run.output.trimmed().split(' ');
    ASSERT_EQ(fields.size(), 3) << run.output.constData();
    EXPECT_EQ(fields[0], "tag=5");
    const double flow = fields[1].mid(5).toDouble();
    EXPECT_GT(flow, 100.0) << run.output.constData();
    EXPECT_LT(flow, 10000.0) << run.output.constData();
    EXPECT_EQ(fields[2], "error=0");
}

TEST_F(CoreServerTest, AnUnregistrationThatFailsEndsWithAFailureCode)
{
    Register();
    // Something that cannot be removed like a file stands where the activation file is.
    QFile::remove(CCoreRegistration::ActivationFilePath());
    QDir().mkpath(CCoreRegistration::ActivationFilePath() + "/inside");
    EXPECT_NE(RunCore({"-UnregServer"}).exitCode, 0);
    QDir(CCoreRegistration::ActivationFilePath()).removeRecursively();
    EXPECT_EQ(RunCore({"/unregserver"}).exitCode, 0);
}

TEST_F(CoreServerTest, UnregisteredCoreEndsWithTheRegistryErrorAndNeverTakesTheName)
{
    const ProcessOutcome run = RunCore({});
    EXPECT_EQ(run.exitCode, 2) << run.output.constData();
    EXPECT_FALSE(run.output.contains("Dienst gestartet"));
    // A switch followed by more text starts the server, which then ends the same way.
    EXPECT_EQ(RunCore({"-RegServer", "now"}).exitCode, 2);
}

TEST_F(CoreServerTest, MissingDatabaseShowsTheBoxAndEndsWithMinusOne)
{
    // A copy of the program in a folder without a database or data link file.
    CTestFolder folder;
    const QString copy = folder.File("Ostrel32_Core");
    ASSERT_TRUE(CopyProgram(kProgram, copy));
    ASSERT_EQ(RunCore({"-RegServer"}, copy).exitCode, 0);

    const ProcessOutcome run = RunCore({}, copy);
    EXPECT_EQ(run.exitCode, 255) << run.output.constData();
    EXPECT_TRUE(run.output.contains("Ostrel32-Core: " + CCoreDatabase::OpenFailureText(STG_E_FILENOTFOUND).toUtf8()))
        << run.output.constData();
    EXPECT_FALSE(run.output.contains("Dienst gestartet"));
    EXPECT_EQ(CorePid(), 0);

    // The bus cannot create it either.
    CoreClient client(m_bus.Connect());
    EXPECT_FALSE(client.Create());
}

TEST_F(CoreServerTest, TheCoreWritesTheTraceLogItsSettingsConfigure)
{
    CTestFolder folder;
    const QString copy = folder.File("Ostrel32_Core");
    ASSERT_TRUE(CopyProgram(kProgram, copy));
    folder.Write("Ostrel32_Core.cfg", "[Settings]\r\nLogLevel=0\r\n");
    ASSERT_EQ(RunCore({"-RegServer"}, copy).exitCode, 0);
    // Without a database the start fails, and says why in the log.
    EXPECT_EQ(RunCore({}, copy).exitCode, 255);
    const QByteArray log = folder.Read("Ostrel32_Core.log");
    EXPECT_TRUE(log.contains("device database cannot be opened")) << log.constData();
}

TEST_F(CoreServerTest, AServiceOutlivesItsLastObjectUntilStopped)
{
    ASSERT_EQ(RunCore({"-Service"}).exitCode, 0);
    QProcess service;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(CCoreRegistration::ServiceEnvironmentVariable, "1");
    service.setProcessEnvironment(environment);
    service.start(kProgram, {});
    ASSERT_TRUE(CPrivateBus::WaitFor([&] { return CorePid() == service.processId(); }));

    CoreClient client(m_bus.Connect());
    ASSERT_TRUE(client.Create());
    client.Release();
    EXPECT_FALSE(service.waitForFinished(500)) << "a service does not end with its last object";
    EXPECT_EQ(CorePid(), service.processId());
    // A request the service does not know is noted and changes nothing.
    ::kill(static_cast<pid_t>(service.processId()), SIGUSR1);
    EXPECT_FALSE(service.waitForFinished(500));
    ASSERT_TRUE(client.Create());
    client.Release();

    ::kill(static_cast<pid_t>(service.processId()), SIGTERM);
    ASSERT_TRUE(service.waitForFinished(10000));
    EXPECT_EQ(service.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(service.exitCode(), 0);
    EXPECT_EQ(CorePid(), 0);
}

TEST_F(CoreServerTest, AServiceRegistrationStartedByHandRunsAsALocalServer)
{
    ASSERT_EQ(RunCore({"-Service"}).exitCode, 0);
    QProcess server;
    server.start(kProgram, {});
    ASSERT_TRUE(CPrivateBus::WaitFor([&] { return CorePid() == server.processId(); }));
    CoreClient client(m_bus.Connect());
    ASSERT_TRUE(client.Create());
    client.Release();
    ASSERT_TRUE(server.waitForFinished(10000));
    EXPECT_EQ(server.exitCode(), 0);
    EXPECT_TRUE(server.readAllStandardOutput().contains("Dienst gestartet\n"));
}

TEST_F(CoreServerTest, TheCoreEndsWhenItsBusGoesAwayAndClosesTheDatabaseWhereItUsedIt)
{
    Register();
    QProcess server;
    server.setProcessChannelMode(QProcess::MergedChannels);
    server.start(kProgram, {});
    ASSERT_TRUE(CPrivateBus::WaitFor([&] { return CorePid() == server.processId(); }));
    CoreClient client(m_bus.Connect());
    ASSERT_TRUE(client.Create());
    Variant var;
    ASSERT_EQ(client.UpdateDatabase(var), S_OK);

    m_bus.Kill();
    EXPECT_TRUE(server.waitForFinished(10000));
    // The database library complains of a connection used from a thread that did not open it.
    const QByteArray output = server.readAll();
    EXPECT_FALSE(output.contains("thread")) << output.constData();
}

// An update program replaces the device database by a rename while a client holds the core:
// the next reload and calculation take the new file, as a core started on it would.
TEST_F(CoreServerTest, TheNextReloadTakesTheDatabaseFileAnUpdateInstalled)
{
    CTestFolder installation;
    const QString core = installation.File("Ostrel32_Core");
    ASSERT_TRUE(CopyProgram(kProgram, core));
    const QString installed = installation.File("OSR32DB.mdb");
    ASSERT_TRUE(QFile::copy(ProgramFolder() + "/OSR32DB.mdb", installed));
    ASSERT_EQ(RunCore({"-RegServer"}, core).exitCode, 0);
    CoreClient client(m_bus.Connect());
    ASSERT_TRUE(client.Create());
    Variant var;
    ASSERT_EQ(client.UpdateDatabase(var), S_OK);
    const DeviceFigures before = CalculateDevice201(client);
    EXPECT_EQ(before.revision, "2026.2");
    ASSERT_GT(before.maxMaxFlow, 0.0);

    // Copied, changed and renamed over the installed file: one float heavier, a new revision.
    const QString copy = installation.File("OSR32DB.mdb.new");
    ASSERT_TRUE(QFile::copy(installed, copy));
    ASSERT_EQ(MakeTheFloatHeavier(copy), QString());
    ASSERT_EQ(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(installed).constData()), 0);

    EXPECT_EQ(client.UpdateDatabase(var), S_OK);
    const DeviceFigures after = CalculateDevice201(client);
    EXPECT_EQ(after.revision, "2027.1");

    // A core of this process started on the new file.
    CCoreDatabase database;
    ASSERT_EQ(database.Open("Provider=SQLite;Data Source=" + installed), S_OK);
    CCoreTables tables;
    COstrel32_CoreBase object(tables, database);
    COstrel32_CoreInProcess fresh(object);
    ASSERT_EQ(fresh.UpdateDatabase(var), S_OK);
    const DeviceFigures expected = CalculateDevice201(fresh);
    EXPECT_EQ(expected.revision, "2027.1");
    EXPECT_NE(expected.maxMaxFlow, before.maxMaxFlow);
    EXPECT_EQ(after.maxMaxFlow, expected.maxMaxFlow);
    CCoreModuleState::Instance().ResetForTesting();
}

// A data link naming a server that takes the connection and never answers (no "Connect
// Timeout" of its own): the update answers 0x800A0141 once the default has passed, the core
// serves its other clients, and with the link taken away again the next update loads.
TEST_F(CoreServerTest, ADataLinkToASilentServerAnswersAndTheCoreServesAgain)
{
    CSilentServer silent;
    ASSERT_NE(silent.Port(), 0);
    CTestFolder installation;
    const QString core = installation.File("Ostrel32_Core");
    ASSERT_TRUE(CopyProgram(kProgram, core));
    ASSERT_TRUE(QFile::copy(ProgramFolder() + "/OSR32DB.mdb", installation.File("OSR32DB.mdb")));
    ASSERT_EQ(RunCore({"-RegServer"}, core).exitCode, 0);
    CoreClient first(m_bus.Connect());
    CoreClient second(m_bus.Connect());
    ASSERT_TRUE(first.Create());
    ASSERT_TRUE(second.Create());
    // The waits end with the answer; these bounds only keep a hanging core from holding the run.
    first.SetCallTimeout(180000);
    second.SetCallTimeout(180000);
    Variant var;
    ASSERT_EQ(first.UpdateDatabase(var), S_OK);

    ASSERT_TRUE(CDataLink::WriteFile(installation.File("OSR32DB.udl"), silent.PostgresConnectionString()));
    EXPECT_EQ(first.UpdateDatabase(var), CORE_E_DATABASE_INCOMPLETE);
    EXPECT_EQ(second.GetDatabaseStatus(var), S_OK);
    EXPECT_EQ(var.i4(), 0);

    ASSERT_TRUE(QFile::remove(installation.File("OSR32DB.udl")));
    EXPECT_EQ(second.UpdateDatabase(var), S_OK);
    const DeviceFigures figures = CalculateDevice201(second);
    EXPECT_EQ(figures.revision, "2026.2");
    EXPECT_GT(figures.maxMaxFlow, 0.0);
}

// Every process of the device database's server stopped while the core holds its session
// (the machine still takes the data, so only the core's own bound ends the wait): the update
// answers 0x800A0141 within the link's time, a client on a bus connection of its own that
// calls meanwhile gets its answer within its usual wait, and once the server goes on the next
// update loads again.
TEST_F(CoreServerTest, AServerThatStopsAnswersWithinTheBoundAndTheCoreServesItsOtherClients)
{
    OSR_OWN_SERVER_DATABASE(cluster, server);
    CTestFolder installation;
    const QString core = installation.File("Ostrel32_Core");
    ASSERT_TRUE(CopyProgram(kProgram, core));
    const QString link = installation.File("OSR32DB.udl");
    ASSERT_EQ(server.LoadSampleDatabases(link), QString());
    QString connectionString;
    ASSERT_EQ(CDataLink::ReadFile(link, &connectionString), S_OK);
    // Long enough that the second client's calls are answered before the wait gives up
    // on any machine.
    ASSERT_TRUE(CDataLink::WriteFile(link, connectionString + "Connect Timeout=8;"));
    ASSERT_EQ(RunCore({"-RegServer"}, core).exitCode, 0);
    CoreClient first(m_bus.Connect());
    CoreClient second(m_bus.Connect());
    ASSERT_TRUE(first.Create());
    ASSERT_TRUE(second.Create());
    Variant var;
    ASSERT_EQ(first.UpdateDatabase(var), S_OK);
    Variant wantErrors = Variant::FromBool(1);
    ASSERT_EQ(second.SetInputVariable("WantErrors", wantErrors), S_OK);
    {
        CPausedCluster paused(cluster);
        ASSERT_TRUE(paused.IsPaused());
        HRESULT update = S_OK;
        std::atomic<bool> updateAnswered = false;
        std::thread waiting([&first, &update, &updateAnswered] {
            Variant unused;
            update = first.UpdateDatabase(unused);
            updateAnswered = true;
        });
        // The update has begun once the tables count as not loaded.
        Variant status;
        do {
            ASSERT_EQ(second.GetDatabaseStatus(status), S_OK);
        } while (status.i4() != 0 && !updateAnswered);
        // The other client is answered while the update still waits for the server; its
        // calculation waits for the update, finds the tables not loaded and fails.
        EXPECT_EQ(second.InitCalculation(var), S_OK);
        EXPECT_EQ(second.GetActiveCalculationsCount(var), S_OK);
        EXPECT_FALSE(updateAnswered) << "the other client waited for the update";
        EXPECT_EQ(second.CalculateSingleDevice(201, 0, var), CORE_E_DATABASE_INCOMPLETE);
        waiting.join();
        EXPECT_EQ(update, CORE_E_DATABASE_INCOMPLETE);
        EXPECT_EQ(second.GetDatabaseStatus(status), S_OK);
        EXPECT_EQ(status.i4(), 0);
    }
    EXPECT_EQ(second.UpdateDatabase(var), S_OK);
    const DeviceFigures figures = CalculateDevice201(second);
    EXPECT_EQ(figures.revision, "2026.2");
    EXPECT_GT(figures.maxMaxFlow, 0.0);
}
