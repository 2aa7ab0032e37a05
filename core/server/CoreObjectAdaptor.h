#pragma once
// One calculation object on the bus: answers the operations of the core interface for the
// client that created it, and only for that client.

#include <QDBusVirtualObject>
#include <QString>

#include "Ostrel32_CoreBase.h"
#include "Ostrel32_CoreInProcess.h"

class CCoreClassFactory;

class CCoreObjectAdaptor : public QDBusVirtualObject
{
public:
    CCoreObjectAdaptor(CCoreClassFactory& factory, const QString& path, const QString& creator);

    const QString& Path() const { return m_path; }
    // The unique bus name of the creating client.
    const QString& Creator() const { return m_creator; }

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    void CallOperation(const QDBusMessage& message, const QDBusConnection& connection);

    CCoreClassFactory& m_factory;
    QString m_path;
    QString m_creator;
    COstrel32_CoreBase m_object;
    COstrel32_CoreInProcess m_core;
};
