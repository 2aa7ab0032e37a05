/*
 * Translates the core's Variant to and from the (qv) struct a bus message carries, and holds the
 * one table that gives each operation its name, argument signatures and call on an
 * IOstrel32_CoreBase. VariantToBus writes the tag and a boxed value through the BusVar streaming
 * operators, which are registered once with the D-Bus type system. VariantFromBus reads the same
 * layout back from the QDBusArgument the bus delivers and checks that the boxed value's type
 * matches the tag. The table is built once on first use: OperationOf indexes it by the enum value,
 * and FindOperation keeps pointers into it.
 */
#include "CoreBusContract.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QHash>
#include <QMetaType>

namespace {

// The var as it is written into a message: marshalled straight into the message being
// sent, without an intermediate QDBusArgument.
struct BusVar
{
    quint16 vt = VT_EMPTY;
    QDBusVariant value;
};

// Tag first as q, then the boxed value as v, which gives exactly VarSignature, the layout
// VariantFromBus checks for.
QDBusArgument& operator<<(QDBusArgument& argument, const BusVar& var)
{
    argument.beginStructure();
    argument << var.vt << var.value;
    argument.endStructure();
    return argument;
}

// qDBusRegisterMetaType needs both directions, even though incoming vars are read by hand in
// VariantFromBus.
const QDBusArgument& operator>>(const QDBusArgument& argument, BusVar& var)
{
    argument.beginStructure();
    argument >> var.vt >> var.value;
    argument.endStructure();
    return argument;
}

void RegisterBusVar()
{
    // A function-local static, so the registration runs once even when called from several
    // threads.
    static const int registered = qDBusRegisterMetaType<BusVar>().id();
    Q_UNUSED(registered);
}

QString Text(const QVariantList& arguments, int index)
{
    return arguments.at(index).toString();
}

int Integer(const QVariantList& arguments, int index)
{
    return arguments.at(index).toInt();
}

// Rows must stay in OperationId order, because OperationOf indexes the vector by the enum value.
// Each invoke lambda reads its arguments by position, with the types its signatures name.
const std::vector<CoreBus::Operation>& Table()
{
    using Core = IOstrel32_CoreBase;
    using Arguments = QVariantList;
    using enum CoreBus::OperationId;
    // One operation a row (or two), as the table is read.
    // clang-format off
    static const std::vector<CoreBus::Operation> table = {
        {SetInputVariable, "SetInputVariable", {{"szVar", "s"}},
         [](Core& c, const Arguments& a, Variant& v) { return c.SetInputVariable(Text(a, 0), v); }},
        {GetResultVariable, "GetResultVariable", {{"iIdx", "i"}, {"szVar", "s"}},
         [](Core& c, const Arguments& a, Variant& v) { return c.GetResultVariable(Integer(a, 0), Text(a, 1), v); }},
        {UpdateDatabase, "UpdateDatabase", {}, [](Core& c, const Arguments&, Variant& v) { return c.UpdateDatabase(v); }},
        {CalculateRaw, "CalculateRaw", {}, [](Core& c, const Arguments&, Variant& v) { return c.CalculateRaw(v); }},
        {ConvertToCustom, "ConvertToCustom", {}, [](Core& c, const Arguments&, Variant& v) { return c.ConvertToCustom(v); }},
        {RoundResults, "RoundResults", {}, [](Core& c, const Arguments&, Variant& v) { return c.RoundResults(v); }},
        {GetActiveCalculationsCount, "GetActiveCalculationsCount", {},
         [](Core& c, const Arguments&, Variant& v) { return c.GetActiveCalculationsCount(v); }},
        {ClearResults, "ClearResults", {}, [](Core& c, const Arguments&, Variant& v) { return c.ClearResults(v); }},
        {GetDatabaseStatus, "GetDatabaseStatus", {},
         [](Core& c, const Arguments&, Variant& v) { return c.GetDatabaseStatus(v); }},
        {ApplyMaxDeviation, "ApplyMaxDeviation", {},
         [](Core& c, const Arguments&, Variant& v) { return c.ApplyMaxDeviation(v); }},
        {InitCalculation, "InitCalculation", {}, [](Core& c, const Arguments&, Variant& v) { return c.InitCalculation(v); }},
        {CalculateSingleFlow, "CalculateSingleFlow", {{"iDeviceId", "i"}, {"flow", "d"}},
         [](Core& c, const Arguments& a, Variant& v) {
             // The second argument is the "d" one, already a double.
             return c.CalculateSingleFlow(Integer(a, 0), a.at(1).toDouble(), v);
         }},
        {CalculateSingleDevice, "CalculateSingleDevice", {{"iDeviceId", "i"}, {"append", "n"}},
         [](Core& c, const Arguments& a, Variant& v) {
             // "n" is the bus's 16-bit integer, read as short and handed over as the append flag.
             return c.CalculateSingleDevice(Integer(a, 0), a.at(1).value<short>(), v);
         }},
        {FilterResults, "FilterResults", {{"szFilterType", "s"}},
         [](Core& c, const Arguments& a, Variant& v) { return c.FilterResults(Text(a, 0), v); }},
        {PerformCalculation, "PerformCalculation", {{"szCalculationType", "s"}},
         [](Core& c, const Arguments& a, Variant& v) { return c.PerformCalculation(Text(a, 0), v); }},
    };
    // clang-format on
    return table;
}

} // namespace

namespace CoreBus {

QVariant VariantToBus(const Variant& var)
{
    VARTYPE vt = var.vt();
    QVariant value;
    switch (vt) {
    case VT_I2:
        value = QVariant::fromValue<short>(var.i2());
        break;
    case VT_I4:
    // VT_INT travels as an int like VT_I4; the tag alone keeps them apart, so VariantFromBus can
    // rebuild the right one.
    case VT_INT:
        value = QVariant::fromValue<int>(var.i4());
        break;
    case VT_R8:
        value = QVariant::fromValue<double>(var.r8());
        break;
    case VT_BSTR:
        value = QVariant::fromValue(var.bstr());
        break;
    case VT_BOOL:
        // A bool travels as a short (bus type n), so VariantFromBus expects a short for VT_BOOL.
        value = QVariant::fromValue<short>(var.boolVal());
        break;
    case VT_BYTE_ARRAY:
        value = QVariant::fromValue(var.bytes());
        break;
    default:
        // Any other tag is sent as VT_EMPTY carrying int 0, the exact pair that the VT_EMPTY case
        // of VariantFromBus accepts.
        vt = VT_EMPTY;
        value = QVariant::fromValue<int>(0);
        break;
    }
    // The type must be registered before the QVariant is built, so that the message can marshal
    // BusVar.
    RegisterBusVar();
    return QVariant::fromValue(BusVar{vt, QDBusVariant(value)});
}

bool VariantFromBus(const QVariant& argument, Variant& var)
{
    // The bus hands a received struct over as an unread QDBusArgument, not as BusVar.
    if (argument.metaType() != QMetaType::fromType<QDBusArgument>())
        return false;
    const QDBusArgument bus = argument.value<QDBusArgument>();
    // The layout is checked before anything is read, so a wrong struct returns false and leaves
    // var untouched.
    if (bus.currentSignature() != QLatin1String(VarSignature))
        return false;
    quint16 vt = 0;
    QDBusVariant boxed;
    bus.beginStructure();
    bus >> vt >> boxed;
    bus.endStructure();

    const QVariant value = boxed.variant();
    const QMetaType type = value.metaType();
    // Each tag accepts exactly one boxed type. For example, VT_I2 arriving with an int returns
    // false, and var keeps its old value.
    switch (vt) {
    case VT_EMPTY:
        if (type != QMetaType::fromType<int>())
            return false;
        var = Variant();
        return true;
    case VT_I2:
        if (type != QMetaType::fromType<short>())
            return false;
        var = Variant::FromI2(value.value<short>());
        return true;
    case VT_I4:
    case VT_INT:
        if (type != QMetaType::fromType<int>())
            return false;
        // The same int value serves both tags; the tag decides which constructor is used.
        var = vt == VT_I4 ? Variant::FromI4(value.toInt()) : Variant::FromInt(value.toInt());
        return true;
    case VT_R8:
        if (type != QMetaType::fromType<double>())
            return false;
        var = Variant::FromDouble(value.toDouble());
        return true;
    case VT_BSTR:
        if (type != QMetaType::fromType<QString>())
            return false;
        var = Variant::FromString(value.toString());
        return true;
    case VT_BOOL:
        if (type != QMetaType::fromType<short>())
            return false;
        var = Variant::FromBool(value.value<short>());
        return true;
    case VT_BYTE_ARRAY:
        if (type != QMetaType::fromType<QByteArray>())
            return false;
        var = Variant::FromBytes(value.toByteArray());
        return true;
    default:
        return false;
    }
}

// For example, CalculateSingleFlow gives "i" + "d" + "(qv)" = "id(qv)"; an operation without
// arguments gives just "(qv)".
QString Operation::CallSignature() const
{
    QString signature;
    for (const OperationArgument& argument : arguments)
        signature += QLatin1String(argument.signature);
    return signature + QLatin1String(VarSignature);
}

const std::vector<Operation>& Operations()
{
    return Table();
}

const Operation& OperationOf(OperationId id)
{
    // at() throws for an id outside the table, and the assertion catches a table row that is out
    // of enum order in debug builds.
    const Operation& operation = Table().at(static_cast<std::size_t>(id));
    Q_ASSERT(operation.id == id);
    return operation;
}

const Operation* FindOperation(const QString& name)
{
    // Built once. The pointers stay valid because the table is a static vector that never changes
    // after it is built.
    static const QHash<QString, const Operation*> byName = [] {
        QHash<QString, const Operation*> map;
        for (const Operation& operation : Table())
            map.insert(QString::fromLatin1(operation.name), &operation);
        return map;
    }();
    // Exact, case-sensitive match; an unknown name gives nullptr.
    return byName.value(name, nullptr);
}

} // namespace CoreBus
