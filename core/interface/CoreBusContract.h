#pragma once
// The calculation core's bus contract, shared by the server and every client: the names on
// the session bus and the form in which a var travels. Scripts and other programs rely on it,
// so none of it may change.
//
//   name       "Ostrel32_Core.Ostrel32_CoreBase"
//   factory    object "/Ostrel32_CoreBase", interface "Ostrel32_Core.ClassFactory",
//              CreateInstance() -> o (the new object's path, under "/Ostrel32_CoreBase/")
//   object     interface "Ostrel32_Core.IOstrel32_CoreBase": the 15 operations, each taking its
//              own arguments and then the var, answering (i hr, (qv) var); Release() -> i hr
//   var        struct (qv): the VT tag, then the value as the tag says

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <vector>

#include "IOstrel32_CoreBase.h"
#include "Variant.h"

namespace CoreBus {

inline const QString ServiceName = QStringLiteral("Ostrel32_Core.Ostrel32_CoreBase");
inline const QString FactoryPath = QStringLiteral("/Ostrel32_CoreBase");
inline const QString FactoryInterface = QStringLiteral("Ostrel32_Core.ClassFactory");
inline const QString ObjectInterface = QStringLiteral("Ostrel32_Core.IOstrel32_CoreBase");
inline const QString CreateInstanceMethod = QStringLiteral("CreateInstance");
inline const QString ReleaseMethod = QStringLiteral("Release");
// The answer to a CreateInstance that reached a core after its last object had gone and it
// gave up its name: the client creates again (the bus then starts a fresh core).
inline const QString CoreEndingError = QStringLiteral("Ostrel32_Core.Error.CoreEnding");
// The answer to a CreateInstance the core cannot serve: the client holds as many objects as
// one client may, the core serves as many as it may, or no thread could be started for it.
inline const QString CannotServeError = QStringLiteral("Ostrel32_Core.Error.CannotServe");
// The D-Bus signature of a var.
inline constexpr char VarSignature[] = "(qv)";

// The bus form of a var, for a message's argument list: the struct (qv).
QVariant VariantToBus(const Variant& var);

// Reads a var from a message argument. False when the argument is no (qv) struct, the tag
// is not one the core knows or the value does not have the tag's type; var is then unchanged.
bool VariantFromBus(const QVariant& argument, Variant& var);

// The 15 operations in interface order; the values index Operations().
enum class OperationId : int {
    SetInputVariable,
    GetResultVariable,
    UpdateDatabase,
    CalculateRaw,
    ConvertToCustom,
    RoundResults,
    GetActiveCalculationsCount,
    ClearResults,
    GetDatabaseStatus,
    ApplyMaxDeviation,
    InitCalculation,
    CalculateSingleFlow,
    CalculateSingleDevice,
    FilterResults,
    PerformCalculation,
};

struct OperationArgument
{
    const char* name;
    const char* signature; // D-Bus type
};

// One operation as it appears on the bus, and its call on any implementation of the
// interface. The server's interface description and adaptor and every client's calls are
// built from this one table.
struct Operation
{
    OperationId id;
    const char* name;
    // Without the var, which always follows them.
    std::vector<OperationArgument> arguments;
    // The arguments have the types of their signatures already (i int, d double, n short,
    // s QString), as the bus delivers them and OperationCaller packs them.
    HRESULT (*invoke)(IOstrel32_CoreBase& core, const QVariantList& arguments, Variant& var);

    // The message signature of a call: the arguments, then the var.
    QString CallSignature() const;
};

// In interface order.
const std::vector<Operation>& Operations();
const Operation& OperationOf(OperationId id);
// nullptr for a name the interface does not have.
const Operation* FindOperation(const QString& name);

} // namespace CoreBus
