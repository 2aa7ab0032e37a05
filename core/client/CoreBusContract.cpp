/*
 * Converts Variant values to and from their bus form, a structure of the type code and a boxed
 * D-Bus variant. VariantToBus maps each supported type to a fixed Qt type and sends any other as
 * VT_EMPTY carrying an int zero. VariantFromBus accepts only an argument matching VarSignature
 * whose boxed type is exactly the one its code expects; otherwise it returns false. The
 * marshalling type is registered on the first conversion to the bus.
 */
#include "CoreBusContract.h"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusVariant>
#include <QMetaType>

namespace {

// The var as it is written into a message: marshalled straight into the message being
// sent, without an intermediate QDBusArgument.
struct BusVar
{
    quint16 vt = VT_EMPTY;
    QDBusVariant value;
};

// The order here, code then boxed value, must match the reading operator below and VarSignature.
QDBusArgument& operator<<(QDBusArgument& argument, const BusVar& var)
{
    argument.beginStructure();
    argument << var.vt << var.value;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, BusVar& var)
{
    argument.beginStructure();
    argument >> var.vt >> var.value;
    argument.endStructure();
    return argument;
}

void RegisterBusVar()
{
    // The static local makes the registration run only once.
    static const int registered = qDBusRegisterMetaType<BusVar>().id();
    Q_UNUSED(registered);
}

} // namespace

namespace CoreBus {

QVariant VariantToBus(const Variant& var)
{
    VARTYPE vt = var.vt();
    QVariant value;
    switch (vt) {
    case VT_I2:
        // VT_I2 and VT_BOOL both travel as short, so only vt tells them apart on the reading side.
        value = QVariant::fromValue<short>(var.i2());
        break;
    case VT_I4:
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
        value = QVariant::fromValue<short>(var.boolVal());
        break;
    case VT_BYTE_ARRAY:
        value = QVariant::fromValue(var.bytes());
        break;
    default:
        // Any other type loses its value: it is sent as VT_EMPTY with 0, which VariantFromBus
        // reads back as an empty Variant.
        vt = VT_EMPTY;
        value = QVariant::fromValue<int>(0);
        break;
    }
    RegisterBusVar();
    return QVariant::fromValue(BusVar{vt, QDBusVariant(value)});
}

bool VariantFromBus(const QVariant& argument, Variant& var)
{
    // Only an argument still held as a QDBusArgument is read; any other argument type fails.
    if (argument.metaType() != QMetaType::fromType<QDBusArgument>())
        return false;
    const QDBusArgument bus = argument.value<QDBusArgument>();
    if (bus.currentSignature() != QLatin1String(VarSignature))
        return false;
    quint16 vt = 0;
    QDBusVariant boxed;
    bus.beginStructure();
    bus >> vt >> boxed;
    bus.endStructure();

    const QVariant value = boxed.variant();
    const QMetaType type = value.metaType();
    switch (vt) {
    case VT_EMPTY:
        // VT_EMPTY must carry the int placeholder that VariantToBus writes.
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
        // VT_I4 and VT_INT share int on the bus; vt picks which constructor restores the original
        // type.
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

} // namespace CoreBus
