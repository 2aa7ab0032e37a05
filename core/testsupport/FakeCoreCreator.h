#pragma once
// The creator the tests hand to a program in place of CCoreClientCreator: its objects all
// reach one CFakeCore (switches and the record of calls are that fake's). Whether creation
// needs a registration first, or fails even then, is a switch; what happened is kept in
// order in Events():
//   "Create", "Create failed", "-RegServer <folder>", "-UnregServer <folder>", "Release".

#include <QString>
#include <QStringList>
#include <memory>

#include "FakeCore.h"
#include "IOstrel32_CoreCreator.h"

class CFakeCoreCreator : public IOstrel32_CoreCreator
{
public:
    enum class Registration {
        NotNeeded, // the core is registered: creation works
        Needed,    // creation works only between RegisterCore and UnregisterCore
        Fails,     // creation never works; the registration commands cannot be run
        Refused,   // a running core refuses every object (it serves as many as it may), registered or not
    };

    explicit CFakeCoreCreator(CFakeCore& core, Registration registration = Registration::NotNeeded);

    void SetRegistration(Registration registration) { m_registration = registration; }
    const QStringList& Events() const { return m_events; }
    // Objects created and not yet released.
    int LiveObjects() const { return m_liveObjects; }

    std::unique_ptr<IOstrel32_CoreBase> Create() override;
    bool RegisterCore(const QString& programFolder) override;
    bool UnregisterCore(const QString& programFolder) override;
    QString LastError() const override { return m_lastError; }
    QString RefusalReason() const override { return m_refusalReason; }

private:
    class CObject;

    CFakeCore& m_core;
    Registration m_registration;
    bool m_registered = false;
    int m_liveObjects = 0;
    QStringList m_events;
    QString m_lastError;
    QString m_refusalReason;
};
