#pragma once
// The values the control's boundary passes: a Boolean (true is -1), text, a
// 32-bit long, a double, and a 16-bit integer passed by reference (the one
// out argument of the events). A by-reference value points at the caller's
// storage, which must outlive the call.

#include "platform/com/ComBase.h"

#include <QString>

#include <cstdint>

enum TVarType : std::uint16_t {
    VT_EMPTY = 0,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_BOOL = 11,
    VT_BYREF = 0x4000,
};

using VARIANT_BOOL = std::int16_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

class TComVariant
{
public:
    TComVariant() = default;
    static TComVariant Bool(bool Value);
    static TComVariant Long(std::int32_t Value);
    static TComVariant Short(std::int16_t Value);
    static TComVariant Double(double Value);
    static TComVariant Text(const QString &Value);
    // A 16-bit integer by reference: the callee reads and may change *Value.
    static TComVariant ShortRef(std::int16_t *Value);

    // The kind; a by-reference value has VT_BYREF set on its base kind.
    std::uint16_t Type() const { return m_Type; }
    bool IsEmpty() const { return m_Type == VT_EMPTY; }

    // The value as held; each answers a neutral value for another kind.
    bool AsBool() const { return m_Type == VT_BOOL && m_Bool != VARIANT_FALSE; }
    VARIANT_BOOL AsVariantBool() const { return m_Type == VT_BOOL ? m_Bool : VARIANT_FALSE; }
    std::int32_t AsLong() const { return m_Type == VT_I4 ? m_Long : 0; }
    double AsDouble() const { return m_Type == VT_R8 ? m_Double : 0.0; }
    QString AsText() const { return m_Type == VT_BSTR ? m_Text : QString(); }
    std::int16_t *ShortPointer() const { return m_Type == (VT_I2 | VT_BYREF) ? m_Ref : nullptr; }
    // A 16-bit value, held or by reference.
    std::int16_t AsShort() const;

    // The value converted to Kind (VT_BOOL, VT_I4, VT_I2, VT_R8 or VT_BSTR)
    // by the rules of the boundary: text reads "true"/"false" in any case or
    // a number for a Boolean, a whole number for an integer (blanks around
    // it allowed), a number with "." for a double; a Boolean is -1 or 0 as a
    // number and "True"/"False" as text; a double becomes an integer by
    // rounding and fails outside the range. DISP_E_TYPEMISMATCH (and Out
    // untouched) when the value does not convert.
    HRESULT ChangeType(std::uint16_t Kind, TComVariant &Out) const;

private:
    std::uint16_t m_Type = VT_EMPTY;
    VARIANT_BOOL m_Bool = VARIANT_FALSE;
    std::int16_t m_Short = 0;
    std::int32_t m_Long = 0;
    double m_Double = 0.0;
    QString m_Text;
    std::int16_t *m_Ref = nullptr;
};
