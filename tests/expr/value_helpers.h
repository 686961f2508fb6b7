/*
 * Builds operand values from plain C++ numbers and UTF-8 text, and turns what an operation yields
 * into a single string. A test hands Outcome a callable; Outcome runs it inside a try block and
 * passes the returned value on to Describe, which names the kind along with the text. An exception
 * takes the other path and becomes "!", its class and its message. Success and failure thus fit
 * the same expected column, told apart by the leading "!".
 */
#pragma once
// Shorthands for the value-model tests: building values, and describing a
// result (kind and text) or the exception it raised as one string, so that
// tables of cases can state the expected outcome in one column.

#include "expr/QVKData.h"
#include "expr/QVKOrderedPairData.h"
#include "expr/QVKValue.h"
#include "utils/Exceptions.h"
#include "utils/FloatText.h"

#include <QStringList>

#include <initializer_list>

namespace valuetest {

inline TQVKValue I(std::int32_t v) { return TQVKValue::FromInteger(v); }
inline TQVKValue I64(std::int64_t v) { return TQVKValue::FromInt64(v); }
inline TQVKValue R(double v) { return TQVKValue::FromReal(v); }
inline TQVKValue B(bool v) { return TQVKValue::FromBoolean(v); }
inline TQVKValue S(const char *v) { return TQVKValue::FromString(QString::fromUtf8(v)); }
inline TQVKValue C(double re, double im) { return TQVKValue::FromComplex({re, im}); }
// A formatted number as a literal gives it: the text it was written as.
inline TQVKValue D(double n, const char *text) { return TQVKValue::FromData(n, QString::fromUtf8(text)); }
// The text is derived from the number here; use the two-argument form when the written form
// matters, as in D(2.5, "2.50").
inline TQVKValue D(double n) { return TQVKValue::FromData(n, FloatToStr(n)); }
inline TQVKValue P(const TQVKValue &a, const TQVKValue &b) { return TQVKValue::FromOrderedPair(a, b); }
inline TQVKValue A(std::initializer_list<TQVKValue> items) { return TQVKValue::FromArray(TQVKValueArray(items)); }
inline TQVKValue Nul() { return TQVKValue::Null(); }
inline TQVKValue Emp() { return TQVKValue(); }

inline QString Describe(const TQVKValue &v)
{
    switch (v.Kind()) {
    case TQVKValueKind::Empty:
        return QStringLiteral("Empty");
    case TQVKValueKind::Null:
        return QStringLiteral("Null");
    case TQVKValueKind::Data:
        // The two-argument arg() fills both places in one pass, so a "%2" inside the formatted
        // text would not be replaced. D(2.5, "2.50") gives "Data 2.50=2.5".
        return QStringLiteral("Data %1=%2").arg(v.AsData().Formatted, FloatToStr(v.AsData().Number));
    case TQVKValueKind::OrderedPair:
        return QStringLiteral("Pair(%1; %2)").arg(Describe(v.AsOrderedPair().Item1), Describe(v.AsOrderedPair().Item2));
    case TQVKValueKind::Array: {
        QStringList parts;
        for (const TQVKValue &item : v.AsArray())
            parts << Describe(item);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    default:
        // ToText raises for null and for arrays, which is why those kinds have cases of their own
        // above.
        return v.KindName() + QLatin1Char(' ') + v.ToText();
    }
}

// The result described, or "!<exception class> <message>".
template<class F>
QString Outcome(F &&f)
{
    try {
        return Describe(f());
    } catch (const EConvertError &e) {
        return QStringLiteral("!EConvertError ") + e.Message;
    } catch (const EVariantError &e) {
        return QStringLiteral("!EVariantError ") + e.Message;
    } catch (const EDivByZero &e) {
        return QStringLiteral("!EDivByZero ") + e.Message;
    } catch (const EIntOverflow &e) {
        return QStringLiteral("!EIntOverflow ") + e.Message;
    } catch (const ERangeError &e) {
        return QStringLiteral("!ERangeError ") + e.Message;
    } catch (const EZeroDivide &e) {
        return QStringLiteral("!EZeroDivide ") + e.Message;
    } catch (const EOverflow &e) {
        return QStringLiteral("!EOverflow ") + e.Message;
    } catch (const EInvalidOp &e) {
        return QStringLiteral("!EInvalidOp ") + e.Message;
    } catch (const EListError &e) {
        return QStringLiteral("!EListError ") + e.Message;
    } catch (const Exception &e) {
        // Handlers are tried in order, so this general one has to stay last or it would hide the
        // class names of exceptions derived from Exception.
        return QStringLiteral("!Exception ") + e.Message;
    }
}

} // namespace valuetest
