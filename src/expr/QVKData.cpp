#include "expr/QVKData.h"

#include "expr/QVKValue.h"
#include "utils/Exceptions.h"
#include "utils/FloatText.h"

#include <cmath>

namespace {

// A typed number without currency: grouping commas and blanks are ignored,
// "@CNUM{...}" (the equation editor's number box) is unwrapped, "INF" and
// "-INF" stand for the infinities and "(x)" for -x.
double ReadNumberText(const QString &Text)
{
    QString t = Text;
    t.remove(QLatin1Char(','));
    t.remove(QLatin1Char(' '));
    const QLatin1String box("@CNUM{");
    if (t.startsWith(box) && t.indexOf(QLatin1Char('}')) == t.size() - 1)
        t = t.mid(box.size(), t.size() - box.size() - 1);
    if (t == QLatin1String("INF"))
        return HUGE_VAL;
    if (t == QLatin1String("-INF"))
        return -HUGE_VAL;
    bool negate = false;
    if (t.size() >= 3 && t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        negate = true;
        t = t.mid(1, t.size() - 2);
    }
    // Only the plain decimal form from here on; StrToFloat would also take
    // "NAN" and the infinities in any letter case.
    const QString upper = t.toUpper();
    if (upper.contains(QLatin1String("INF")) || upper.contains(QLatin1String("NAN")))
        throw EConvertError(QStringLiteral("Could not convert '%1' into a floating point value").arg(t));
    const double v = StrToFloat(t);
    return negate ? -v : v;
}

} // namespace

void TQVKData::SetText(const QString &Text)
{
    const double n = ReadNumberText(Text);
    Formatted = Text;
    Number = n;
}

void VarQVKCreate(const QString &Formatted, TQVKValue &Value, double Number)
{
    Value = TQVKValue::FromData(Number, Formatted);
}

void VarQVKCreateInt(long long Number, const QString &Formatted, TQVKValue &Value)
{
    Value = TQVKValue::FromData(double(Number), Formatted);
}

bool VarIsQVK(const TQVKValue &Value)
{
    return Value.IsData();
}
