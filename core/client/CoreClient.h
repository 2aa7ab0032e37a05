#pragma once
// A client's proxy for one object of the calculation core on the session bus: creates the
// object (optionally registering the core first), wraps the 15 operations with typed
// arguments and releases the object again.
//
// Every operation returns the core's HRESULT. When the call never reached the core or no
// answer came back (no object, core gone, malformed answer, time-out), it returns one of the
// two transport codes below instead, which the core itself never answers;
// LastTransportError() then holds the bus's error text.

#include <QDBusConnection>
#include <QString>
#include <QVariantList>

#include "HResult.h"
#include "Variant.h"

// No object: never created, creation failed, or already released.
constexpr HRESULT RPC_E_DISCONNECTED = MakeHResult(0x80010108u);
// The call failed on the bus: the core is not there, did not answer in time or answered
// with something other than the contract.
constexpr HRESULT RPC_S_SERVER_UNAVAILABLE = MakeHResult(0x800706BAu);

bool IsTransportFailure(HRESULT hr);

class CoreClient
{
public:
    explicit CoreClient(const QDBusConnection& bus = QDBusConnection::sessionBus());
    ~CoreClient();
    CoreClient(const CoreClient&) = delete;
    CoreClient& operator=(const CoreClient&) = delete;

    // One attempt to create the core object (the bus starts the core when it is registered).
    bool Create();
    // When the first attempt fails: runs the core in programFolder with "-RegServer", waits
    // for it at most 30 s, and tries once more. The core is then unregistered with
    // "-UnregServer" when this client releases it, whether or not creation succeeded.
    bool CreateRegistering(const QString& programFolder);
    // Releases the object, then unregisters the core if this client registered it.
    void Release();

    bool IsCreated() const { return !m_objectPath.isEmpty(); }
    bool HasRegisteredCore() const { return m_registered; }
    // The object's path and the unique bus name of the core process that holds it.
    QString ObjectPath() const { return m_objectPath; }
    QString CoreBusName() const { return m_coreName; }
    QString LastTransportError() const { return m_lastTransportError; }
    // Longest wait for one answer; the bus's default when not set.
    void SetCallTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    HRESULT SetInputVariable(const QString& szVar, Variant& var);
    HRESULT GetResultVariable(int iIdx, const QString& szVar, Variant& var);
    HRESULT UpdateDatabase(Variant& var);
    HRESULT CalculateRaw(Variant& var);
    HRESULT ConvertToCustom(Variant& var);
    HRESULT RoundResults(Variant& var);
    HRESULT GetActiveCalculationsCount(Variant& var);
    HRESULT ClearResults(Variant& var);
    HRESULT GetDatabaseStatus(Variant& var);
    HRESULT ApplyMaxDeviation(Variant& var);
    HRESULT InitCalculation(Variant& var);
    HRESULT CalculateSingleFlow(int iDeviceId, double flow, Variant& var);
    HRESULT CalculateSingleDevice(int iDeviceId, VARIANT_BOOL append, Variant& var);
    HRESULT FilterResults(const QString& szFilterType, Variant& var);
    HRESULT PerformCalculation(const QString& szCalculationType, Variant& var);

    // The core program's file name in its folder.
    static QString CoreProgramName();

private:
    HRESULT Call(const QString& operation, QVariantList arguments, Variant& var);
    void RunCoreProgram(const QString& programSwitch) const;

    QDBusConnection m_bus;
    QString m_coreName;
    QString m_objectPath;
    QString m_programFolder;
    bool m_registered = false;
    int m_timeoutMs = -1;
    QString m_lastTransportError;
};
