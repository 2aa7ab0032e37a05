#pragma once
// The class object of the core on the bus: CreateInstance makes one calculation object per
// call, registers it under its own path and locks the module for it; releasing the object,
// or its creator leaving the bus, unregisters it and unlocks the module again. Each object
// serves its calls in a thread of its own, so one client's wait holds no other client; a
// client's objects and all objects are bounded, and a creation that cannot be served is
// refused with CannotServeError. An object counts against the bounds until its thread has
// ended; a creation that only such threads hold off waits for their end.

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QDBusVirtualObject>
#include <QString>
#include <map>
#include <memory>
#include <vector>

class CCallThread;
class CCoreObjectAdaptor;
class CCoreServerModule;

class CCoreClassFactory : public QDBusVirtualObject
{
public:
    CCoreClassFactory(CCoreServerModule& module, const QDBusConnection& bus);
    ~CCoreClassFactory() override;

    // Puts the class object on the bus; false when its path is taken.
    bool Register();
    // Takes the class object and every remaining calculation object off the bus.
    void Revoke();

    // The object goes once the current message has been answered.
    void ReleaseObject(const QString& path);
    int ObjectCount() const { return static_cast<int>(m_objects.size()); }

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private:
    void CreateInstance(const QDBusMessage& message);
    // Calls still queued for the object are dropped when its client has left.
    enum class QueuedCalls { Served, Dropped };
    void DestroyObject(const QString& path, QueuedCalls queued = QueuedCalls::Served);
    void ClientVanished(const QString& client);
    int ObjectCountOf(const QString& client) const;
    // Objects gone whose threads still run (of one client, or of all with none named).
    int EndingCountOf(const QString* client) const;
    // A call thread has ended: the creations that waited for it are made now.
    void CallThreadEnded();
    // Answers the creation with an error the client shows, and gives its lock back.
    void Refuse(const QDBusMessage& message, const QString& text);

    CCoreServerModule& m_module;
    QDBusConnection m_bus;
    QDBusServiceWatcher m_clients;
    struct ObjectDeleter
    {
        void operator()(CCoreObjectAdaptor* object) const;
    };
    using ObjectPointer = std::unique_ptr<CCoreObjectAdaptor, ObjectDeleter>;
    struct Object
    {
        std::unique_ptr<CCallThread> callThread;
        ObjectPointer adaptor;
    };
    // The thread ends after the calls the object has taken; the factory waits for it at its
    // own end at the latest.
    void FinishCalls(Object& object);

    std::map<QString, Object> m_objects;
    struct EndingCallThread
    {
        QString creator;
        std::unique_ptr<CCallThread> thread;
    };
    std::vector<EndingCallThread> m_endingCallThreads;
    std::vector<QDBusMessage> m_waitingCreations;
    quint64 m_nextObjectNumber = 1;
    bool m_registered = false;
};
