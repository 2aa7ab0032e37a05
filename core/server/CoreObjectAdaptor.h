#pragma once
// One calculation object on the bus: answers the operations of the core interface for the
// client that created it, and only for that client. The bus library hands the calls over in
// its own thread; they are served in the object's call thread, which sends the answers.

#include <QDBusVirtualObject>
#include <QString>
#include <memory>

#include "Ostrel32_CoreBase.h"
#include "Ostrel32_CoreInProcess.h"

class CCallThread;
class CCoreClassFactory;

class CCoreObjectAdaptor : public QDBusVirtualObject
{
public:
    // The calls are served in callThread, which outlives the object's last call.
    CCoreObjectAdaptor(CCoreClassFactory& factory, const QString& path, const QString& creator,
                       CCallThread& callThread);

    const QString& Path() const { return m_path; }
    // The unique bus name of the creating client.
    const QString& Creator() const { return m_creator; }

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    // The calculation object; its calls may still be served after the adaptor is off the bus.
    struct Calculation
    {
        COstrel32_CoreBase object;
        COstrel32_CoreInProcess core{object};
    };
    static void CallOperation(Calculation& calculation, const QString& creator, const QDBusMessage& message,
                              const QDBusConnection& connection);

    CCoreClassFactory& m_factory;
    QString m_path;
    QString m_creator;
    CCallThread& m_callThread;
    std::shared_ptr<Calculation> m_calculation;
};
