#include "CoreClassFactory.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QStringList>
#include <QThread>
#include <algorithm>

#include "CallThread.h"
#include "CoreBusContract.h"
#include "CoreInterfaceDescription.h"
#include "CoreObjectAdaptor.h"
#include "CoreServerModule.h"
#include "TraceLog.h"

// The bus library holds a lock on its object tree while it hands a message to an object,
// so registering and unregistering objects waits for the event loop.
//
// The class object lives in the module's thread; each calculation object in the thread that
// receives its calls from the bus, and hands them to its call thread. An object is therefore
// deleted in the bus library's thread, after the message it may be handing over there.

namespace {

// Each object takes a thread of the machine: a client that makes objects and releases none
// must neither take the machine's threads nor keep other clients from creating theirs.
constexpr int kMaxObjectsPerClient = 32;
constexpr int kMaxObjects = 256;

} // namespace

void CCoreClassFactory::ObjectDeleter::operator()(CCoreObjectAdaptor* object) const
{
    // The object is off the bus already. The bus library's own note of an object's end
    // waits for its thread, which is the object's thread here and would wait for itself.
    QObject::disconnect(object, &QObject::destroyed, nullptr, nullptr);
    if (object->thread() == QThread::currentThread())
        delete object;
    else
        object->deleteLater();
}

CCoreClassFactory::CCoreClassFactory(CCoreServerModule& module, const QDBusConnection& bus)
    : m_module(module), m_bus(bus), m_clients(QString(), bus, QDBusServiceWatcher::WatchForUnregistration)
{
    QObject::connect(&m_clients, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& client) {
        QMetaObject::invokeMethod(
            this, [this, client] { ClientVanished(client); }, Qt::QueuedConnection);
    });
}

CCoreClassFactory::~CCoreClassFactory()
{
    Revoke();
    // A call that an object is serving right now may still turn to the factory (a release);
    // it ends before the factory does.
    m_endingCallThreads.clear();
}

bool CCoreClassFactory::Register()
{
    m_registered = m_bus.registerVirtualObject(CoreBus::FactoryPath, this);
    return m_registered;
}

void CCoreClassFactory::Revoke()
{
    if (m_registered)
        m_bus.unregisterObject(CoreBus::FactoryPath);
    m_registered = false;
    for (auto& [path, object] : m_objects) {
        m_bus.unregisterObject(path);
        FinishCalls(object);
    }
    m_objects.clear();
    for (const QDBusMessage& creation : m_waitingCreations)
        Refuse(creation, QStringLiteral("The core is ending; create the object again."));
    m_waitingCreations.clear();
}

void CCoreClassFactory::FinishCalls(Object& object)
{
    std::erase_if(m_endingCallThreads, [](const auto& ending) { return ending.thread->IsFinished(); });
    object.callThread->WhenFinished(this, [this] { CallThreadEnded(); });
    object.callThread->Finish();
    m_endingCallThreads.push_back({object.adaptor->Creator(), std::move(object.callThread)});
}

void CCoreClassFactory::CallThreadEnded()
{
    std::erase_if(m_endingCallThreads, [](const auto& ending) { return ending.thread->IsFinished(); });
    std::vector<QDBusMessage> waiting;
    waiting.swap(m_waitingCreations);
    for (const QDBusMessage& creation : waiting)
        CreateInstance(creation);
}

int CCoreClassFactory::EndingCountOf(const QString* client) const
{
    return static_cast<int>(
        std::count_if(m_endingCallThreads.begin(), m_endingCallThreads.end(), [client](const EndingCallThread& ending) {
            return !ending.thread->IsFinished() && (client == nullptr || ending.creator == *client);
        }));
}

QString CCoreClassFactory::introspect(const QString&) const
{
    return CoreFactoryInterfaceXml();
}

bool CCoreClassFactory::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage || message.member() != CoreBus::CreateInstanceMethod)
        return false;
    if (!message.interface().isEmpty() && message.interface() != CoreBus::FactoryInterface)
        return false;
    if (!message.signature().isEmpty()) {
        connection.send(
            message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("CreateInstance takes no arguments")));
        return true;
    }
    // Locked at once, so the core cannot end before the object exists. A creation that
    // reaches a core whose last object has just gone is refused: its name may already belong
    // to nobody or to a fresh core, where calls through the name would not find the object.
    if (!m_module.TryLock()) {
        connection.send(message.createErrorReply(CoreBus::CoreEndingError,
                                                 QStringLiteral("The core is ending; create the object again.")));
        return true;
    }
    QMetaObject::invokeMethod(
        this, [this, message] { CreateInstance(message); }, Qt::QueuedConnection);
    return true;
}

void CCoreClassFactory::Refuse(const QDBusMessage& message, const QString& text)
{
    m_bus.send(message.createErrorReply(CoreBus::CannotServeError, text));
    m_module.Unlock();
}

void CCoreClassFactory::CreateInstance(const QDBusMessage& message)
{
    const QString creator = message.service();
    const int objectsOfCreator = ObjectCountOf(creator);
    if (objectsOfCreator >= kMaxObjectsPerClient) {
        Refuse(message, QStringLiteral("The client holds %1 objects of the core already; release one first.")
                            .arg(objectsOfCreator));
        return;
    }
    if (ObjectCount() >= kMaxObjects) {
        Refuse(message, QStringLiteral("The core serves %1 objects already; try again later.").arg(ObjectCount()));
        return;
    }
    // Objects that are gone hold their threads until their last call ends: the creation waits
    // for that (the next thread that ends makes it).
    if (objectsOfCreator + EndingCountOf(&creator) >= kMaxObjectsPerClient ||
        ObjectCount() + EndingCountOf(nullptr) >= kMaxObjects) {
        m_waitingCreations.push_back(message);
        return;
    }
    Object object;
    object.callThread = std::make_unique<CCallThread>();
    if (!object.callThread->Started()) {
        OSR_ERROR("core: no thread could be started for a new object (%d objects)", ObjectCount());
        Refuse(message, QStringLiteral("The core could not start a thread for the object."));
        return;
    }
    const QString path = CoreBus::FactoryPath + '/' + QString::number(m_nextObjectNumber++);
    object.adaptor.reset(new CCoreObjectAdaptor(*this, path, creator, *object.callThread));
    object.adaptor->moveToThread(CCoreServerModule::BusThread(m_bus));
    if (!m_bus.registerVirtualObject(path, object.adaptor.get())) {
        m_bus.send(message.createErrorReply(QDBusError::Failed, QStringLiteral("the object path is taken")));
        m_module.Unlock();
        return;
    }
    const bool watched = objectsOfCreator > 0;
    m_objects.emplace(path, std::move(object));
    m_bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(path))));

    if (!watched) {
        m_clients.addWatchedService(creator);
        // A client that left before the watch was in place sends no signal any more.
        if (!m_bus.interface()->isServiceRegistered(creator).value())
            ClientVanished(creator);
    }
}

void CCoreClassFactory::ReleaseObject(const QString& path)
{
    QMetaObject::invokeMethod(
        this, [this, path] { DestroyObject(path); }, Qt::QueuedConnection);
}

void CCoreClassFactory::DestroyObject(const QString& path, QueuedCalls queued)
{
    const auto found = m_objects.find(path);
    if (found == m_objects.end())
        return;
    const QString creator = found->second.adaptor->Creator();
    m_bus.unregisterObject(path);
    // Nobody waits for their answers.
    if (queued == QueuedCalls::Dropped)
        found->second.callThread->DropPosted();
    FinishCalls(found->second);
    m_objects.erase(found);
    if (ObjectCountOf(creator) == 0)
        m_clients.removeWatchedService(creator);
    m_module.Unlock();
}

void CCoreClassFactory::ClientVanished(const QString& client)
{
    QStringList paths;
    for (const auto& [path, object] : m_objects)
        if (object.adaptor->Creator() == client)
            paths.append(path);
    for (const QString& path : paths)
        DestroyObject(path, QueuedCalls::Dropped);
}

int CCoreClassFactory::ObjectCountOf(const QString& client) const
{
    return static_cast<int>(std::count_if(m_objects.begin(), m_objects.end(), [&client](const auto& entry) {
        return entry.second.adaptor->Creator() == client;
    }));
}
