#pragma once
// The fake core of the tests: the real calculation object of this process on a device
// database of the test's choosing, reached through the core interface as the programs reach
// the core, without a bus. It records every call and can be told to fail the way the bus
// and the core fail: refuse an operation, lose the transport, never answer, or answer as
// while a database update runs. Like the core after its start, it has opened the database
// and not yet loaded the device tables (a client calls UpdateDatabase first).
//
// The count of active calculations, the running updates and the database status belong to
// the process, as they belong to the core process: a new fake starts them afresh.

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <vector>

#include "CoreDatabase.h"
#include "CoreOperationCaller.h"
#include "CoreTables.h"
#include "Ostrel32_CoreBase.h"
#include "Ostrel32_CoreInProcess.h"

// One call as the fake saw it.
struct FakeCoreCall
{
    QString operation;
    // The operation's arguments without the var, in their bus types (i int, d double,
    // n short, s QString).
    QVariantList arguments;
    Variant varIn;
    HRESULT hr = S_OK;
    Variant varOut;
};

class CFakeCore : public CCoreOperationCaller
{
public:
    enum class Times { Once, Always };

    // databaseFile: an SQLite device database, or a whole connection string when it begins
    // with "Provider=". The sample device database of the build when not given.
    explicit CFakeCore(const QString& databaseFile = SampleDeviceDatabase());
    ~CFakeCore() override;
    CFakeCore(const CFakeCore&) = delete;
    CFakeCore& operator=(const CFakeCore&) = delete;

    static QString SampleDeviceDatabase();
    // How opening the database went (S_OK, or the code the core's start would fail with).
    HRESULT OpenResult() const { return m_openResult; }

    // Failure switches; the first that applies decides a call, in this order.
    // From the fromCall-th call on (1: the next one), every call fails with hr
    // (RPC_E_DISCONNECTED or RPC_S_SERVER_UNAVAILABLE) and never reaches the core.
    void LoseTransport(HRESULT hr = RPC_E_DISCONNECTED, int fromCall = 1);
    // No call is answered within the call time-out: RPC_S_SERVER_UNAVAILABLE, as the bus
    // proxy gives then; the core does not see the call.
    void NeverAnswer(bool never = true);
    // The operation (by its name) answers hr without reaching the core, var unchanged.
    void RefuseOperation(const QString& operation, HRESULT hr, Times times = Times::Always);
    // The same for the calls of an operation that name one variable: SetInputVariable or
    // GetResultVariable of that name (any row).
    void RefuseVariable(const QString& operation, const QString& variable, HRESULT hr, Times times = Times::Always);
    // The core answers as while a database update runs: UpdateDatabase E_ABORT,
    // GetDatabaseStatus 0, the calculations fail.
    void ReportDatabaseUpdateRunning(bool running = true);
    // All switches off.
    void ClearSwitches();
    // Runs before each call reaches the core, on the caller's thread: what happens meanwhile
    // happens while the caller waits for the core.
    void BeforeEachCall(std::function<void(const QString& operation)> hook) { m_beforeEachCall = std::move(hook); }

    // Every call in order, failed ones included.
    const std::vector<FakeCoreCall>& Calls() const { return m_calls; }
    QStringList CallNames() const;
    void ClearCalls() { m_calls.clear(); }
    // Runs of hundreds of thousands of calls keep no record (the switches still count them).
    void RecordCalls(bool record) { m_recording = record; }

    // The calculation object behind the fake, for looking at its inputs and rows.
    const COstrel32_CoreBase& Object() const { return m_object; }
    // The device tables the object calculates with.
    const CCoreTables& Tables() const { return m_tables; }

    // The call of an operation, as CFakeCoreCreator's objects hand it on.
    HRESULT Dispatch(const CoreBus::Operation& operation, const QVariantList& arguments, Variant& var);

protected:
    HRESULT Call(const CoreBus::Operation& operation, const QVariantList& arguments, Variant& var) override;

private:
    struct Refusal
    {
        QString operation;
        HRESULT hr;
        Times times;
        QString variable; // empty: every call of the operation
    };

    bool Failed(const CoreBus::Operation& operation, const QVariantList& arguments, HRESULT& hr);

    CCoreTables m_tables;
    CCoreDatabase m_database;
    COstrel32_CoreBase m_object;
    COstrel32_CoreInProcess m_core;
    HRESULT m_openResult = E_FAIL;

    std::vector<FakeCoreCall> m_calls;
    std::size_t m_callCount = 0;
    bool m_recording = true;
    std::vector<Refusal> m_refusals;
    std::size_t m_transportLostFrom = 0; // call number (1-based); 0: not lost
    HRESULT m_transportFailure = RPC_E_DISCONNECTED;
    bool m_neverAnswer = false;
    std::function<void(const QString&)> m_beforeEachCall;
    bool m_updateRunning = false;
    int m_statusBeforeUpdate = 0;
};
