#include "CoreClient.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QThread>

#include "CoreBusContract.h"
#include "Process.h"
#include "ProgramFolder.h"

namespace {
// How long the registration run may take, as the clients have always waited.
constexpr int kRegistrationTimeoutMs = 30000;
// Creation may start the core, which opens its database first.
constexpr int kCreateTimeoutMs = 60000;
// A refused creation is tried again this often, this many milliseconds apart.
constexpr int kCreateAttempts = 100;
constexpr unsigned long kCreateRetryPauseMs = 10;
} // namespace

CoreClient::CoreClient(const QDBusConnection& bus) : m_bus(bus)
{
}

CoreClient::~CoreClient()
{
    Release();
}

QString CoreClient::CoreProgramName()
{
    return QStringLiteral("Ostrel32_Core");
}

bool CoreClient::Create()
{
    if (IsCreated())
        return true;
    QDBusMessage call = QDBusMessage::createMethodCall(CoreBus::ServiceName, CoreBus::FactoryPath,
                                                       CoreBus::FactoryInterface, CoreBus::CreateInstanceMethod);
    // A core that is ending refuses; until it has left the name, the bus may route the next
    // creation to it again.
    QDBusMessage reply = m_bus.call(call, QDBus::Block, kCreateTimeoutMs);
    for (int attempt = 0; attempt < kCreateAttempts && reply.errorName() == CoreBus::CoreEndingError; ++attempt) {
        QThread::msleep(kCreateRetryPauseMs);
        reply = m_bus.call(call, QDBus::Block, kCreateTimeoutMs);
    }
    m_refusalReason.clear();
    if (reply.type() != QDBusMessage::ReplyMessage) {
        m_lastTransportError = reply.errorName() + ": " + reply.errorMessage();
        if (reply.errorName() == CoreBus::CannotServeError)
            m_refusalReason = reply.errorMessage();
        return false;
    }
    const QVariantList answer = reply.arguments();
    if (answer.size() != 1 || answer.front().metaType() != QMetaType::fromType<QDBusObjectPath>()) {
        m_lastTransportError = QStringLiteral("CreateInstance answered with signature ") + reply.signature();
        return false;
    }
    // Later calls go to this very process, not to whoever owns the well-known name then.
    m_coreName = reply.service();
    m_objectPath = answer.front().value<QDBusObjectPath>().path();
    m_lastTransportError.clear();
    return true;
}

bool CoreClient::CreateRegistering(const QString& programFolder)
{
    // A core that runs and refused is registered already.
    if (Create() || !m_refusalReason.isEmpty())
        return IsCreated();
    m_programFolder = programFolder;
    RunCoreProgram(m_programFolder, QStringLiteral("-RegServer"));
    m_registered = true;
    return Create();
}

void CoreClient::Release()
{
    if (IsCreated()) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(m_coreName, m_objectPath, CoreBus::ObjectInterface, CoreBus::ReleaseMethod);
        // The answer does not matter: the object is gone for this client either way.
        m_bus.call(call, QDBus::Block, m_timeoutMs);
        m_objectPath.clear();
        m_coreName.clear();
    }
    if (m_registered) {
        m_registered = false;
        RunCoreProgram(m_programFolder, QStringLiteral("-UnregServer"));
    }
}

bool CoreClient::RunCoreProgram(const QString& programFolder, const QString& programSwitch)
{
    // The exit code decides nothing; the next creation does.
    const ProcessOutcome outcome =
        RunProcess(WithTrailingSeparator(programFolder) + CoreProgramName(), {programSwitch}, kRegistrationTimeoutMs);
    return outcome.started && outcome.finished;
}

HRESULT CoreClient::Call(const CoreBus::Operation& operation, const QVariantList& operationArguments, Variant& var)
{
    if (!IsCreated()) {
        m_lastTransportError = QStringLiteral("no core object");
        return RPC_E_DISCONNECTED;
    }
    QVariantList arguments = operationArguments;
    arguments.append(CoreBus::VariantToBus(var));
    const QString name = QLatin1String(operation.name);
    QDBusMessage call = QDBusMessage::createMethodCall(m_coreName, m_objectPath, CoreBus::ObjectInterface, name);
    call.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, m_timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        m_lastTransportError = reply.errorName() + ": " + reply.errorMessage();
        return RPC_S_SERVER_UNAVAILABLE;
    }
    const QVariantList answer = reply.arguments();
    Variant result;
    if (answer.size() != 2 || answer.front().metaType() != QMetaType::fromType<int>() ||
        !CoreBus::VariantFromBus(answer.back(), result)) {
        m_lastTransportError = name + QStringLiteral(" answered with signature ") + reply.signature();
        return RPC_S_SERVER_UNAVAILABLE;
    }
    var = result;
    return answer.front().toInt();
}

CCoreClientCreator::CCoreClientCreator(const QDBusConnection& bus) : m_bus(bus)
{
}

CCoreClientCreator::~CCoreClientCreator()
{
    // A core started early that no creation took over ends only after its last object: one
    // is made and let go, so that it does not stay behind when the program ended early.
    if (m_startedEarly)
        Create();
}

std::unique_ptr<IOstrel32_CoreBase> CCoreClientCreator::Create()
{
    m_startedEarly = false;
    auto client = std::make_unique<CoreClient>(m_bus);
    client->SetCallTimeout(m_timeoutMs);
    if (!client->Create()) {
        m_lastError = client->LastTransportError();
        m_refusalReason = client->RefusalReason();
        return nullptr;
    }
    m_lastError.clear();
    m_refusalReason.clear();
    return client;
}

void CCoreClientCreator::StartEarly()
{
    // The bus starts the registered core as it would for the first creation; the answer is
    // not awaited (an unregistered core is registered by Connect as before).
    QDBusMessage start =
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                       QStringLiteral("org.freedesktop.DBus"), QStringLiteral("StartServiceByName"));
    start << CoreBus::ServiceName << 0u;
    m_startedEarly = m_bus.send(start);
}

bool CCoreClientCreator::IsTransportReady()
{
    if (m_bus.isConnected())
        return true;
    m_lastError = m_bus.lastError().message();
    return false;
}

bool CCoreClientCreator::RegisterCore(const QString& programFolder)
{
    return CoreClient::RunCoreProgram(programFolder, QStringLiteral("-RegServer"));
}

bool CCoreClientCreator::UnregisterCore(const QString& programFolder)
{
    return CoreClient::RunCoreProgram(programFolder, QStringLiteral("-UnregServer"));
}
