/*
 * Implements the fake core. Construction resets the process-wide module state and opens the device
 * database. Each call goes through Dispatch, which runs the hook, lets Failed pick the first
 * failure switch that applies, otherwise invokes the operation on the in-process core, and then
 * counts and records the call. The update switch instead marks a real update in CCoreModuleState,
 * so the core itself refuses.
 */
#include "FakeCore.h"

#include <algorithm>

#include "CoreModuleState.h"

CFakeCore::CFakeCore(const QString& databaseFile) : m_object(m_tables, m_database), m_core(m_object)
{
    // Resetting before the database opens keeps the counters and status of an earlier fake from
    // reaching this one.
    CCoreModuleState::Instance().ResetForTesting();
    // A plain file path is wrapped into a read-only SQLite connection string; text that starts
    // with "Provider=", in any case, is used as given.
    const QString connectionString =
        databaseFile.startsWith(QLatin1String("Provider="), Qt::CaseInsensitive)
            ? databaseFile
            : QStringLiteral("Provider=SQLite;Data Source=%1;Mode=Read;").arg(databaseFile);
    m_openResult = m_database.Open(connectionString);
}

CFakeCore::~CFakeCore()
{
    // A running update switch is ended first, so the process state does not stay in an update for
    // the next fake.
    ReportDatabaseUpdateRunning(false);
    m_database.Close();
}

QString CFakeCore::SampleDeviceDatabase()
{
    return QStringLiteral(OSR_SAMPLE_DEVICE_DATABASE);
}

void CFakeCore::LoseTransport(HRESULT hr, int fromCall)
{
    m_transportFailure = hr;
    // fromCall counts from the calls made so far, and values below 1 become 1: with 5 calls made
    // and fromCall 2, m_transportLostFrom is 7, so the sixth call still passes and the seventh
    // fails.
    m_transportLostFrom = m_callCount + static_cast<std::size_t>(std::max(fromCall, 1));
}

void CFakeCore::NeverAnswer(bool never)
{
    m_neverAnswer = never;
}

void CFakeCore::RefuseOperation(const QString& operation, HRESULT hr, Times times)
{
    Q_ASSERT(CoreBus::FindOperation(operation));
    m_refusals.push_back({operation, hr, times, QString()});
}

void CFakeCore::RefuseVariable(const QString& operation, const QString& variable, HRESULT hr, Times times)
{
    Q_ASSERT(CoreBus::FindOperation(operation));
    Q_ASSERT(!variable.isEmpty());
    m_refusals.push_back({operation, hr, times, variable});
}

void CFakeCore::ReportDatabaseUpdateRunning(bool running)
{
    // Repeating the current state does nothing, which keeps each BeginUpdate paired with exactly
    // one EndUpdate.
    if (running == m_updateRunning)
        return;
    CCoreModuleState& state = CCoreModuleState::Instance();
    if (running) {
        // Counted as a real update, so the core refuses and reports exactly as it would.
        m_statusBeforeUpdate = state.DatabaseStatus();
        m_updateRunning = state.BeginUpdate();
        Q_ASSERT(m_updateRunning);
    } else {
        state.EndUpdate(m_statusBeforeUpdate == 1);
        m_updateRunning = false;
    }
}

void CFakeCore::ClearSwitches()
{
    m_refusals.clear();
    // 0 means the transport is not lost; the call record and the BeforeEachCall hook are not
    // cleared here.
    m_transportLostFrom = 0;
    m_neverAnswer = false;
    ReportDatabaseUpdateRunning(false);
}

QStringList CFakeCore::CallNames() const
{
    QStringList names;
    for (const FakeCoreCall& call : m_calls)
        names << call.operation;
    return names;
}

bool CFakeCore::Failed(const CoreBus::Operation& operation, const QVariantList& arguments, HRESULT& hr)
{
    // m_callCount + 1 is the number of the call being decided, matching the 1-based
    // m_transportLostFrom.
    if (m_transportLostFrom != 0 && m_callCount + 1 >= m_transportLostFrom) {
        hr = m_transportFailure;
        return true;
    }
    if (m_neverAnswer) {
        hr = RPC_S_SERVER_UNAVAILABLE;
        return true;
    }
    // The variable name is looked for among all arguments, so the refusal applies to any row
    // number.
    const auto refusal = std::find_if(m_refusals.begin(), m_refusals.end(), [&](const Refusal& candidate) {
        return candidate.operation == QLatin1String(operation.name) &&
               (candidate.variable.isEmpty() || arguments.contains(QVariant(candidate.variable)));
    });
    if (refusal == m_refusals.end())
        return false;
    hr = refusal->hr;
    // A Once refusal is removed after its first use, while an Always refusal stays.
    if (refusal->times == Times::Once)
        m_refusals.erase(refusal);
    return true;
}

HRESULT CFakeCore::Dispatch(const CoreBus::Operation& operation, const QVariantList& arguments, Variant& var)
{
    // The var is copied in before the call as varIn, so the record keeps what went in even though
    // the core may overwrite var.
    FakeCoreCall call{QLatin1String(operation.name), arguments, var, S_OK, Variant()};
    if (m_beforeEachCall)
        m_beforeEachCall(call.operation);
    if (!Failed(operation, arguments, call.hr))
        call.hr = operation.invoke(m_core, arguments, var);
    // The call is counted even when recording is off, so LoseTransport keeps counting correctly.
    ++m_callCount;
    if (!m_recording)
        return call.hr;
    call.varOut = var;
    m_calls.push_back(std::move(call));
    return m_calls.back().hr;
}

HRESULT CFakeCore::Call(const CoreBus::Operation& operation, const QVariantList& arguments, Variant& var)
{
    return Dispatch(operation, arguments, var);
}
