/*
 * Builds tagged variants through one factory per tag, each filling only the member its tag reads,
 * and compares them tag first, then by that member.
 */
#include "Variant.h"

#include <cstring>

Variant Variant::FromI2(std::int16_t value)
{
    Variant v;
    v.m_vt = VT_I2;
    v.m_integer = value;
    return v;
}

Variant Variant::FromI4(std::int32_t value)
{
    Variant v;
    v.m_vt = VT_I4;
    v.m_integer = value;
    return v;
}

Variant Variant::FromInt(std::int32_t value)
{
    Variant v;
    v.m_vt = VT_INT;
    v.m_integer = value;
    return v;
}

Variant Variant::FromDouble(double value)
{
    Variant v;
    v.m_vt = VT_R8;
    v.m_double = value;
    return v;
}

Variant Variant::FromBool(VARIANT_BOOL value)
{
    Variant v;
    v.m_vt = VT_BOOL;
    v.m_integer = value;
    return v;
}

Variant Variant::FromString(const QString& value)
{
    Variant v;
    v.m_vt = VT_BSTR;
    v.m_string = value;
    return v;
}

Variant Variant::FromBytes(const QByteArray& value)
{
    Variant v;
    v.m_vt = VT_BYTE_ARRAY;
    v.m_bytes = value;
    return v;
}

// A differing tag makes values unequal even when the numbers match: FromI4(1) and FromInt(1)
// differ.
bool Variant::operator==(const Variant& other) const
{
    if (m_vt != other.m_vt)
        return false;
    switch (m_vt) {
    // Bitwise comparison also makes 0.0 and -0.0 unequal.
    case VT_R8:
        // Bitwise, so that NaN round trips compare equal.
        return std::memcmp(&m_double, &other.m_double, sizeof m_double) == 0;
    case VT_BSTR:
        return m_string == other.m_string;
    case VT_BYTE_ARRAY:
        return m_bytes == other.m_bytes;
    // Empty, I2, I4, INT and BOOL all keep their value in m_integer, so one comparison serves them
    // all.
    default:
        return m_integer == other.m_integer;
    }
}
