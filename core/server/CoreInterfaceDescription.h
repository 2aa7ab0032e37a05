#pragma once
// The introspection data of the core's bus interfaces, with the documentation strings of the
// type library. Answered to Introspect and written, at registration, as the interface file.

#include <QString>

// The <interface> element of one core object.
QString CoreObjectInterfaceXml();
// The <interface> element of the class factory.
QString CoreFactoryInterfaceXml();
// Both interfaces as one complete introspection document (the interface file).
QString CoreInterfaceDocument();
