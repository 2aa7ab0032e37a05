/*
 * Serves one calculation object on the bus. handleMessage filters incoming messages and refuses at
 * once what it can answer directly. Every accepted call is posted to the call thread. There
 * CallOperation checks the signature and the var, invokes the operation on the calculation and
 * sends the reply. Release is posted the same way and removes the object through the factory
 * before answering.
 */
#include "CoreObjectAdaptor.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include "CallThread.h"
#include "CoreBusContract.h"
#include "CoreClassFactory.h"
#include "CoreInterfaceDescription.h"

CCoreObjectAdaptor::CCoreObjectAdaptor(CCoreClassFactory& factory, const QString& path, const QString& creator,
                                       CCallThread& callThread)
    : m_factory(factory), m_path(path), m_creator(creator), m_callThread(callThread),
      m_calculation(std::make_shared<Calculation>())
{
}

QString CCoreObjectAdaptor::introspect(const QString&) const
{
    return CoreObjectInterfaceXml();
}

bool CCoreObjectAdaptor::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    // Returning false leaves the message to the bus library, which answers it or reports it
    // unknown.
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    // Introspection and the standard interfaces are answered by the bus library.
    if (!message.interface().isEmpty() && message.interface() != CoreBus::ObjectInterface)
        return false;

    if (message.member() == CoreBus::ReleaseMethod) {
        if (!message.signature().isEmpty()) {
            connection.send(
                message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("Release takes no arguments")));
            return true;
        }
        // A caller other than the creator gets a normal reply carrying E_ACCESSDENIED, not a bus
        // error, and the object stays.
        if (message.service() != m_creator) {
            connection.send(message.createReply(QVariant(E_ACCESSDENIED)));
            return true;
        }
        // After the calls taken before, which answer first. The object goes before the answer,
        // so that a creation that follows the answer finds it gone.
        m_callThread.Post([&factory = m_factory, path = m_path, message, connection] {
            factory.ReleaseObject(path);
            connection.send(message.createReply(QVariant(S_OK)));
        });
        return true;
    }
    // Without an interface name, an unknown member may belong to a standard interface, so it is
    // left to the bus library. On the core interface it is answered with an UnknownMethod error.
    if (!CoreBus::FindOperation(message.member())) {
        if (message.interface().isEmpty())
            return false;
        connection.send(message.createErrorReply(
            QDBusError::UnknownMethod,
            QStringLiteral("%1 has no method %2").arg(CoreBus::ObjectInterface, message.member())));
        return true;
    }
    // The lambda holds its own reference to the calculation. The object therefore lives until this
    // call has run, even if a Release takes the adaptor off the bus first.
    m_callThread.Post([calculation = m_calculation, creator = m_creator, message, connection] {
        CallOperation(*calculation, creator, message, connection);
    });
    return true;
}

void CCoreObjectAdaptor::CallOperation(Calculation& calculation, const QString& creator, const QDBusMessage& message,
                                       const QDBusConnection& connection)
{
    const CoreBus::Operation& operation = *CoreBus::FindOperation(message.member());
    // The invoke functions rely on checked arguments, so the signature must match exactly. For
    // SetInputVariable it is "s" followed by the var's signature.
    if (message.signature() != operation.CallSignature()) {
        connection.send(message.createErrorReply(
            QDBusError::InvalidArgs, QStringLiteral("%1 takes (%2), not (%3)")
                                         .arg(message.member(), operation.CallSignature(), message.signature())));
        return;
    }
    QVariantList arguments = message.arguments();
    Variant var;
    // takeLast removes the var from the list, leaving only the operation's own arguments in table
    // order for invoke.
    if (!CoreBus::VariantFromBus(arguments.takeLast(), var)) {
        connection.send(message.createErrorReply(QDBusError::InvalidArgs,
                                                 QStringLiteral("var holds a type tag the core does not know "
                                                                "or a value that does not fit its tag")));
        return;
    }
    // For operations the creator check happens here, not in handleMessage. A refused caller gets
    // E_ACCESSDENIED, with its own var sent back unchanged.
    const HRESULT hr =
        message.service() == creator ? operation.invoke(calculation.core, arguments, var) : E_ACCESSDENIED;
    connection.send(message.createReply(QVariantList{hr, CoreBus::VariantToBus(var)}));
}
