#include "CoreClient.h"

#include <QDBusMessage>
#include <QDBusObjectPath>

#include "CoreBusContract.h"
#include "ProgramFolder.h"
#include "Process.h"

namespace {
// How long the registration run may take, as the clients have always waited.
constexpr int kRegistrationTimeoutMs = 30000;
// Creation may start the core, which opens its database first.
constexpr int kCreateTimeoutMs = 60000;
} // namespace

bool IsTransportFailure(HRESULT hr)
{
    return hr == RPC_E_DISCONNECTED || hr == RPC_S_SERVER_UNAVAILABLE;
}

CoreClient::CoreClient(const QDBusConnection& bus)
    : m_bus(bus)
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
                                                       CoreBus::FactoryInterface,
                                                       CoreBus::CreateInstanceMethod);
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kCreateTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        m_lastTransportError = reply.errorName() + ": " + reply.errorMessage();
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
    if (Create())
        return true;
    m_programFolder = WithTrailingSeparator(programFolder);
    RunCoreProgram(QStringLiteral("-RegServer"));
    m_registered = true;
    return Create();
}

void CoreClient::Release()
{
    if (IsCreated()) {
        QDBusMessage call = QDBusMessage::createMethodCall(m_coreName, m_objectPath, CoreBus::ObjectInterface,
                                                           CoreBus::ReleaseMethod);
        // The answer does not matter: the object is gone for this client either way.
        m_bus.call(call, QDBus::Block, m_timeoutMs);
        m_objectPath.clear();
        m_coreName.clear();
    }
    if (m_registered) {
        m_registered = false;
        RunCoreProgram(QStringLiteral("-UnregServer"));
    }
}

void CoreClient::RunCoreProgram(const QString& programSwitch) const
{
    // Neither the start nor the exit code decides anything; the next creation does.
    RunProcess(m_programFolder + CoreProgramName(), {programSwitch}, kRegistrationTimeoutMs);
}

HRESULT CoreClient::Call(const QString& operation, QVariantList arguments, Variant& var)
{
    if (!IsCreated()) {
        m_lastTransportError = QStringLiteral("no core object");
        return RPC_E_DISCONNECTED;
    }
    arguments.append(CoreBus::VariantToBus(var));
    QDBusMessage call = QDBusMessage::createMethodCall(m_coreName, m_objectPath, CoreBus::ObjectInterface, operation);
    call.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, m_timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        m_lastTransportError = reply.errorName() + ": " + reply.errorMessage();
        return RPC_S_SERVER_UNAVAILABLE;
    }
    const QVariantList answer = reply.arguments();
    Variant result;
    if (answer.size() != 2 || answer.front().metaType() != QMetaType::fromType<int>()
        || !CoreBus::VariantFromBus(answer.back(), result)) {
        m_lastTransportError = operation + QStringLiteral(" answered with signature ") + reply.signature();
        return RPC_S_SERVER_UNAVAILABLE;
    }
    var = result;
    return answer.front().toInt();
}

HRESULT CoreClient::SetInputVariable(const QString& szVar, Variant& var)
{
    return Call(QStringLiteral("SetInputVariable"), {szVar}, var);
}

HRESULT CoreClient::GetResultVariable(int iIdx, const QString& szVar, Variant& var)
{
    return Call(QStringLiteral("GetResultVariable"), {iIdx, szVar}, var);
}

HRESULT CoreClient::UpdateDatabase(Variant& var)
{
    return Call(QStringLiteral("UpdateDatabase"), {}, var);
}

HRESULT CoreClient::CalculateRaw(Variant& var)
{
    return Call(QStringLiteral("CalculateRaw"), {}, var);
}

HRESULT CoreClient::ConvertToCustom(Variant& var)
{
    return Call(QStringLiteral("ConvertToCustom"), {}, var);
}

HRESULT CoreClient::RoundResults(Variant& var)
{
    return Call(QStringLiteral("RoundResults"), {}, var);
}

HRESULT CoreClient::GetActiveCalculationsCount(Variant& var)
{
    return Call(QStringLiteral("GetActiveCalculationsCount"), {}, var);
}

HRESULT CoreClient::ClearResults(Variant& var)
{
    return Call(QStringLiteral("ClearResults"), {}, var);
}

HRESULT CoreClient::GetDatabaseStatus(Variant& var)
{
    return Call(QStringLiteral("GetDatabaseStatus"), {}, var);
}

HRESULT CoreClient::ApplyMaxDeviation(Variant& var)
{
    return Call(QStringLiteral("ApplyMaxDeviation"), {}, var);
}

HRESULT CoreClient::InitCalculation(Variant& var)
{
    return Call(QStringLiteral("InitCalculation"), {}, var);
}

HRESULT CoreClient::CalculateSingleFlow(int iDeviceId, double flow, Variant& var)
{
    return Call(QStringLiteral("CalculateSingleFlow"), {iDeviceId, flow}, var);
}

HRESULT CoreClient::CalculateSingleDevice(int iDeviceId, VARIANT_BOOL append, Variant& var)
{
    return Call(QStringLiteral("CalculateSingleDevice"), {iDeviceId, QVariant::fromValue<short>(append)}, var);
}

HRESULT CoreClient::FilterResults(const QString& szFilterType, Variant& var)
{
    return Call(QStringLiteral("FilterResults"), {szFilterType}, var);
}

HRESULT CoreClient::PerformCalculation(const QString& szCalculationType, Variant& var)
{
    return Call(QStringLiteral("PerformCalculation"), {szCalculationType}, var);
}
