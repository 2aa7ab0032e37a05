/*
 * Builds the introspection XML of the two bus interfaces as text. The factory interface has a
 * single creation method. The object interface has one method per entry of the operation list,
 * plus Release. Each interface and each operation method carries a documentation annotation, and
 * the document wraps both interfaces in one node element.
 */
#include "CoreInterfaceDescription.h"

#include "CoreBusContract.h"

namespace {

const char kDocAnnotation[] = "org.gtk.GDBus.DocString";

QString DocString(const QString& text, const QString& indent)
{
    return indent + QStringLiteral("<annotation name=\"%1\" value=\"%2\"/>\n").arg(QLatin1String(kDocAnnotation), text);
}

QString Argument(const char* name, const char* type, const char* direction)
{
    return QStringLiteral("      <arg name=\"%1\" type=\"%2\" direction=\"%3\"/>\n")
        .arg(QLatin1String(name), QLatin1String(type), QLatin1String(direction));
}

// The documentation text of an operation is the word "Methode" followed by the method name. The
// one exception is GetActiveCalculationsCount, which is documented as "Methode
// GetActiveCalculations".
QString MethodDocString(const QString& name)
{
    // The type library has always named this one by its short form.
    if (name == QLatin1String("GetActiveCalculationsCount"))
        return QStringLiteral("Methode GetActiveCalculations");
    return QStringLiteral("Methode ") + name;
}

} // namespace

QString CoreObjectInterfaceXml()
{
    QString xml = QStringLiteral("  <interface name=\"%1\">\n").arg(CoreBus::ObjectInterface);
    xml += DocString(QStringLiteral("IOstrel32_CoreBase-Schnittstelle"), QStringLiteral("    "));
    // Every operation method takes its own inputs in table order, then the var as input, and
    // answers hr and the var as outputs. A call's input signature is therefore the argument types
    // followed by the var type.
    for (const CoreBus::Operation& operation : CoreBus::Operations()) {
        const QString name = QLatin1String(operation.name);
        xml += QStringLiteral("    <method name=\"%1\">\n").arg(name);
        xml += DocString(MethodDocString(name), QStringLiteral("      "));
        for (const CoreBus::OperationArgument& argument : operation.arguments)
            xml += Argument(argument.name, argument.signature, "in");
        xml += Argument("var", CoreBus::VarSignature, "in");
        xml += Argument("hr", "i", "out");
        xml += Argument("var", CoreBus::VarSignature, "out");
        xml += QStringLiteral("    </method>\n");
    }
    // Release has no inputs and no documentation annotation, only the hr answer.
    xml += QStringLiteral("    <method name=\"%1\">\n").arg(CoreBus::ReleaseMethod);
    xml += Argument("hr", "i", "out");
    xml += QStringLiteral("    </method>\n");
    xml += QStringLiteral("  </interface>\n");
    return xml;
}

QString CoreFactoryInterfaceXml()
{
    QString xml = QStringLiteral("  <interface name=\"%1\">\n").arg(CoreBus::FactoryInterface);
    xml += DocString(QStringLiteral("Ostrel32_CoreBase Class"), QStringLiteral("    "));
    xml += QStringLiteral("    <method name=\"%1\">\n").arg(CoreBus::CreateInstanceMethod);
    xml += Argument("object", "o", "out");
    xml += QStringLiteral("    </method>\n");
    xml += QStringLiteral("  </interface>\n");
    return xml;
}

QString CoreInterfaceDocument()
{
    // The factory interface comes before the object interface inside the single node element.
    return QStringLiteral("<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
                          " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n"
                          "<!-- Ostrel32_Core 1.0 Typbibliothek -->\n"
                          "<node>\n") +
           CoreFactoryInterfaceXml() + CoreObjectInterfaceXml() + QStringLiteral("</node>\n");
}
