/*
 * Declares a variant held by value, whose tag picks which of its separate members counts. The
 * factories set the tag and that member. The accessors read their member without checking the tag,
 * and Clear returns the variant to VT_EMPTY.
 */
#pragma once
// A small automation variant: a type tag and one value. Only the tags the suite's
// interfaces use are supported; the tag is kept exactly as given.

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "WinTypes.h"

using VARTYPE = std::uint16_t;

enum VarEnum : VARTYPE {
    VT_EMPTY = 0,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_BOOL = 11,
    VT_UI1 = 17,
    VT_INT = 22,
    VT_ARRAY = 0x2000,
};

// 0x2000 | 17 gives 0x2011, the tag FromBytes sets.
constexpr VARTYPE VT_BYTE_ARRAY = VT_ARRAY | VT_UI1;

class Variant
{
public:
    Variant() = default;

    static Variant FromI2(std::int16_t value);
    static Variant FromI4(std::int32_t value);
    static Variant FromInt(std::int32_t value);
    static Variant FromDouble(double value);
    static Variant FromBool(VARIANT_BOOL value);
    static Variant FromString(const QString& value);
    static Variant FromBytes(const QByteArray& value);

    VARTYPE vt() const { return m_vt; }
    bool IsEmpty() const { return m_vt == VT_EMPTY; }

    // Narrowing casts: i2() of FromI4(70000) gives 4464, and an accessor for another tag returns
    // its member's default, such as 0.0 from r8().
    std::int16_t i2() const { return static_cast<std::int16_t>(m_integer); }
    std::int32_t i4() const { return static_cast<std::int32_t>(m_integer); }
    double r8() const { return m_double; }
    VARIANT_BOOL boolVal() const { return static_cast<VARIANT_BOOL>(m_integer); }
    const QString& bstr() const { return m_string; }
    const QByteArray& bytes() const { return m_bytes; }

    void Clear() { *this = Variant(); }

    bool operator==(const Variant& other) const;

private:
    VARTYPE m_vt = VT_EMPTY;
    // Holds the I2, I4, INT and BOOL values.
    std::int64_t m_integer = 0;
    double m_double = 0.0;
    QString m_string;
    QByteArray m_bytes;
};
