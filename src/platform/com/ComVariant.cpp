/*
 * Builds typed values and converts between Boolean, integer, double and text. ChangeType first
 * reduces the source to a number or leaves it as text, then builds the wanted kind from that. It
 * assigns Out only on success, so a failed conversion leaves the caller's variable as it was.
 */
#include "platform/com/ComVariant.h"

#include <cmath>
#include <limits>

TComVariant TComVariant::Bool(bool Value)
{
    TComVariant v;
    v.m_Type = VT_BOOL;
    v.m_Bool = Value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

TComVariant TComVariant::Long(std::int32_t Value)
{
    TComVariant v;
    v.m_Type = VT_I4;
    v.m_Long = Value;
    return v;
}

TComVariant TComVariant::Short(std::int16_t Value)
{
    TComVariant v;
    v.m_Type = VT_I2;
    v.m_Short = Value;
    return v;
}

TComVariant TComVariant::Double(double Value)
{
    TComVariant v;
    v.m_Type = VT_R8;
    v.m_Double = Value;
    return v;
}

TComVariant TComVariant::Text(const QString &Value)
{
    TComVariant v;
    v.m_Type = VT_BSTR;
    v.m_Text = Value;
    return v;
}

TComVariant TComVariant::ShortRef(std::int16_t *Value)
{
    TComVariant v;
    v.m_Type = VT_I2 | VT_BYREF;
    v.m_Ref = Value;
    return v;
}

// Reads without converting: kinds other than a short or a reference to one give 0, as does a null
// reference.
std::int16_t TComVariant::AsShort() const
{
    if (m_Type == VT_I2)
        return m_Short;
    if (m_Type == (VT_I2 | VT_BYREF) && m_Ref)
        return *m_Ref;
    return 0;
}

namespace {

// A number read from text the way the boundary reads it: "." decimals, an
// optional sign, blanks around it; false for anything else.
bool NumberOfText(const QString &Text, double &Value)
{
    const QString t = Text.trimmed();
    if (t.isEmpty())
        return false;
    bool ok = false;
    Value = t.toDouble(&ok);
    return ok && std::isfinite(Value);
}

bool LongOfDouble(double Value, std::int32_t &Out)
{
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(Value);
    // The test is written as "not in range" so that NaN, which fails both comparisons, is refused
    // too.
    if (!(r >= double(std::numeric_limits<std::int32_t>::min()) && r <= double(std::numeric_limits<std::int32_t>::max())))
        return false;
    Out = std::int32_t(r);
    return true;
}

} // namespace

HRESULT TComVariant::ChangeType(std::uint16_t Kind, TComVariant &Out) const
{
    // Reduce the source to one of: Boolean, number, text.
    const std::uint16_t from = m_Type == (VT_I2 | VT_BYREF) ? std::uint16_t(VT_I2) : m_Type;
    double number = 0.0;
    bool isNumber = false;
    switch (from) {
    // True counts as -1, so it becomes -1 as an integer or a double.
    case VT_BOOL: number = m_Bool != VARIANT_FALSE ? -1.0 : 0.0; isNumber = true; break;
    case VT_I2: number = AsShort(); isNumber = true; break;
    case VT_I4: number = m_Long; isNumber = true; break;
    case VT_R8: number = m_Double; isNumber = true; break;
    case VT_BSTR: break;
    // An empty value ends here whatever kind is wanted.
    default: return DISP_E_TYPEMISMATCH;
    }

    switch (Kind) {
    // A double is written with up to 15 significant digits, so the sum of 0.1 and 0.2 reads "0.3".
    case VT_BSTR:
        if (from == VT_BSTR)
            Out = Text(m_Text);
        else if (from == VT_BOOL)
            Out = Text(m_Bool != VARIANT_FALSE ? QStringLiteral("True") : QStringLiteral("False"));
        else if (from == VT_R8)
            Out = Text(QString::number(m_Double, 'g', 15));
        else
            Out = Text(QString::number(qint64(number)));
        return S_OK;
    case VT_BOOL:
        // The words are tried before numbers. Text such as "0.5" is true because it is not zero,
        // while "yes" is a mismatch.
        if (from == VT_BSTR) {
            const QString t = m_Text.trimmed();
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                Out = Bool(true);
            else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                Out = Bool(false);
            else if (NumberOfText(t, number))
                Out = Bool(number != 0.0);
            else
                return DISP_E_TYPEMISMATCH;
            return S_OK;
        }
        Out = Bool(number != 0.0);
        return S_OK;
    case VT_I4:
    case VT_I2: {
        // The words give the same -1 and 0 as a real Boolean, so "True" and True convert alike.
        if (!isNumber) {
            const QString t = m_Text.trimmed();
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
                number = -1;
            else if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
                number = 0;
            else if (!NumberOfText(t, number))
                return DISP_E_TYPEMISMATCH;
        }
        std::int32_t value = 0;
        if (!LongOfDouble(number, value))
            return DISP_E_TYPEMISMATCH;
        // The short range is tested after rounding: 32767.4 becomes 32767 and fits, 32767.5
        // becomes 32768 and is refused.
        if (Kind == VT_I2) {
            if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
                return DISP_E_TYPEMISMATCH;
            Out = Short(std::int16_t(value));
        } else {
            Out = Long(value);
        }
        return S_OK;
    }
    case VT_R8:
        // Unlike the integer kinds, a double takes only numeric text, so "true" is a mismatch
        // here.
        if (!isNumber && !NumberOfText(m_Text, number))
            return DISP_E_TYPEMISMATCH;
        Out = Double(number);
        return S_OK;
    // By-reference kinds end here too, so a conversion yields only plain values.
    default:
        return DISP_E_TYPEMISMATCH;
    }
}
