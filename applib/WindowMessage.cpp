/*
 * Gives message ids to names so that every copy of this code in the process agrees on them, and
 * delivers messages to objects that also derive from CMessageTarget, either at once or through a
 * queued Qt event. The name table and the custom event type are kept as dynamic properties of the
 * application object when it exists, otherwise in function-local statics. One mutex guards these
 * and the table of given names. A posted message becomes a CWindowMessageEvent; the receiver's
 * event() must pass it to DeliverPostedMessage, which unpacks it and sends it like
 * SendWindowMessage does.
 */
#include "WindowMessage.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QVariant>
#include <optional>

#include "ReceiverGuard.h"

namespace {

// Registered ids count up from here, one per name in the table.
constexpr UINT kFirstRegisteredMessage = 0xC000;
// Kept on the application object, which a plug-in shares with its host, so both agree.
constexpr const char* kRegistryProperty = "osr.registeredWindowMessages";
constexpr const char* kEventTypeProperty = "osr.windowMessageEventType";

// A function-local static, so the mutex exists on first use whatever the order of static
// initialisation.
QMutex& RegistryLock()
{
    static QMutex lock;
    return lock;
}

// Without an application object (only before main() has made one) a local table serves.
QVariantHash& LocalRegistry()
{
    static QVariantHash names;
    return names;
}

// The type is stored on the application object so that every copy of this code reads the same
// number; before the application exists, a type kept in a static is used instead.
QEvent::Type WindowMessageEventType()
{
    QMutexLocker locker(&RegistryLock());
    static int localType = 0;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        if (localType == 0)
            localType = QEvent::registerEventType();
        return static_cast<QEvent::Type>(localType);
    }
    // An invalid QVariant means no copy has registered the type yet.
    QVariant type = app->property(kEventTypeProperty);
    if (!type.isValid()) {
        type = QEvent::registerEventType();
        app->setProperty(kEventTypeProperty, type);
    }
    return static_cast<QEvent::Type>(type.toInt());
}

class CWindowMessageEvent : public QEvent
{
public:
    CWindowMessageEvent(UINT message, WPARAM wParam, LPARAM lParam, std::optional<QString> text)
        : QEvent(WindowMessageEventType()), m_message(message), m_wParam(wParam), m_lParam(lParam),
          m_text(std::move(text))
    {
    }

    void Deliver(QObject* receiver) const
    {
        // With a text, lParam becomes the address of the QString the event owns; the pointer holds
        // while WindowProc runs, because the event outlives its own delivery.
        const LPARAM lParam = m_text ? reinterpret_cast<LPARAM>(&*m_text) : m_lParam;
        SendWindowMessage(receiver, m_message, m_wParam, lParam);
    }

private:
    UINT m_message;
    WPARAM m_wParam;
    LPARAM m_lParam;
    std::optional<QString> m_text;
};

// Names given to ids that are not registered, such as the page data messages.
QHash<UINT, QByteArray>& GivenNames()
{
    static QHash<UINT, QByteArray> names;
    return names;
}

} // namespace

UINT RegisterWindowMessage(const char* name)
{
    QMutexLocker locker(&RegistryLock());
    QCoreApplication* app = QCoreApplication::instance();
    // The table is taken out of the property as a copy, so a new entry has to be written back
    // below.
    QVariantHash names = app ? app->property(kRegistryProperty).toHash() : LocalRegistry();
    const QString key = QString::fromLatin1(name);
    if (const auto found = names.constFind(key); found != names.constEnd())
        return found->toUInt();
    // Ids are dense and names are never removed: with three names registered, the next one gets
    // 0xC000 + 3 = 0xC003.
    const UINT id = kFirstRegisteredMessage + static_cast<UINT>(names.size());
    names.insert(key, id);
    if (app)
        app->setProperty(kRegistryProperty, names);
    else
        LocalRegistry() = names;
    return id;
}

void NameWindowMessage(UINT message, const char* name)
{
    QMutexLocker locker(&RegistryLock());
    // A later call for the same id replaces the earlier name.
    GivenNames().insert(message, QByteArray(name));
}

QByteArray WindowMessageName(UINT message)
{
    QMutexLocker locker(&RegistryLock());
    // A given name wins over a registered one for the same id.
    if (const auto given = GivenNames().constFind(message); given != GivenNames().constEnd())
        return *given;
    QCoreApplication* app = QCoreApplication::instance();
    const QVariantHash names = app ? app->property(kRegistryProperty).toHash() : LocalRegistry();
    // A linear search by value, since the table is keyed by name.
    for (auto name = names.constBegin(); name != names.constEnd(); ++name) {
        if (name->toUInt() == message)
            return name.key().toLatin1();
    }
    // For example, message 5 with no name gives "message 5".
    return QByteArray("message ") + QByteArray::number(message);
}

LRESULT SendWindowMessage(QObject* target, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The target arrives as a QObject; only one that also derives from CMessageTarget has a
    // WindowProc.
    auto* receiver = dynamic_cast<CMessageTarget*>(target);
    if (!receiver)
        return 0;
    LRESULT answer = 0;
    // The name is passed as a function rather than a string, so the lookup is left to
    // CReceiverGuard; answer stays 0 unless the WindowProc call completes.
    CReceiverGuard::Run(
        target, [message] { return WindowMessageName(message); },
        [&] { answer = receiver->WindowProc(message, wParam, lParam); });
    return answer;
}

void PostWindowMessage(QObject* target, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null target drops the message; postEvent takes ownership of the event.
    if (target)
        QCoreApplication::postEvent(target, new CWindowMessageEvent(message, wParam, lParam, std::nullopt));
}

void PostWindowMessage(QObject* target, UINT message, WPARAM wParam, const QString& text)
{
    if (target)
        QCoreApplication::postEvent(target, new CWindowMessageEvent(message, wParam, 0, text));
}

bool DeliverPostedMessage(QObject* receiver, QEvent* event)
{
    // This check is what lets the static_cast below treat the event as a CWindowMessageEvent.
    if (event->type() != WindowMessageEventType())
        return false;
    static_cast<const CWindowMessageEvent*>(event)->Deliver(receiver);
    return true;
}
