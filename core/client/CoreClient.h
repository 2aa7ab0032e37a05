#pragma once
// A client's proxy for one object of the calculation core on the session bus: creates the
// object (optionally registering the core first), carries the 15 operations of the core
// interface over the bus and releases the object again.
//
// Every operation returns the core's HRESULT. When the call never reached the core or no
// answer came back (no object, core gone, malformed answer, time-out), it returns one of the
// two transport codes of the interface instead; LastTransportError() then holds the bus's
// error text.

#include <QDBusConnection>
#include <QString>
#include <QVariantList>
#include <memory>

#include "CoreOperationCaller.h"
#include "IOstrel32_CoreCreator.h"

class CoreClient : public CCoreOperationCaller
{
public:
    explicit CoreClient(const QDBusConnection& bus = QDBusConnection::sessionBus());
    ~CoreClient() override;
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
    // The core's own text when it refused the last creation; empty otherwise.
    QString RefusalReason() const { return m_refusalReason; }
    // Longest wait for one answer; the bus's default when not set.
    void SetCallTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    // The core program's file name in its folder.
    static QString CoreProgramName();
    // Runs the core program of a folder with a switch ("-RegServer", "-UnregServer") and
    // waits for it at most 30 s; false when it could not start or did not end in time.
    static bool RunCoreProgram(const QString& programFolder, const QString& programSwitch);

protected:
    HRESULT Call(const CoreBus::Operation& operation, const QVariantList& arguments, Variant& var) override;

private:
    QDBusConnection m_bus;
    QString m_coreName;
    QString m_objectPath;
    QString m_programFolder;
    bool m_registered = false;
    int m_timeoutMs = -1;
    QString m_lastTransportError;
    QString m_refusalReason;
};

// The programs' creator: core objects on a bus through CoreClient.
class CCoreClientCreator : public IOstrel32_CoreCreator
{
public:
    explicit CCoreClientCreator(const QDBusConnection& bus = QDBusConnection::sessionBus());
    ~CCoreClientCreator() override;
    CCoreClientCreator(const CCoreClientCreator&) = delete;
    CCoreClientCreator& operator=(const CCoreClientCreator&) = delete;

    // For the objects created from now on; the bus's default when not set.
    void SetCallTimeout(int milliseconds) { m_timeoutMs = milliseconds; }

    std::unique_ptr<IOstrel32_CoreBase> Create() override;
    bool RegisterCore(const QString& programFolder) override;
    bool UnregisterCore(const QString& programFolder) override;
    QString LastError() const override { return m_lastError; }
    QString RefusalReason() const override { return m_refusalReason; }
    void StartEarly() override;
    bool IsTransportReady() override;

private:
    QDBusConnection m_bus;
    int m_timeoutMs = -1;
    QString m_lastError;
    QString m_refusalReason;
    bool m_startedEarly = false;
};
