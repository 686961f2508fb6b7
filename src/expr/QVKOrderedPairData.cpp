#include "expr/QVKOrderedPairData.h"

#include "utils/Exceptions.h"

namespace {

// Texts and formatted numbers join by their own text. Other items (plain
// numbers, booleans) join by their ToText: reading "(" as a number, as a
// plain "+" would, makes a pair such as (1 + 1, 2) impossible to show.
QString ItemText(const TQVKValue &Item)
{
    return Item.ToText();
}

} // namespace

QString TQVKOrderedPairData::GetText() const
{
    return QLatin1Char('(') + ItemText(Item1) + QLatin1Char(',') + ItemText(Item2) + QLatin1Char(')');
}

void TQVKOrderedPairData::SetText(const QString &Text)
{
    const qsizetype comma = Text.indexOf(QLatin1Char(','));
    if (comma < 0)
        throw EConvertError(QStringLiteral("Can not convert %1 to an ordered pair").arg(Text));
    Item1 = TQVKValue::FromString(Text.left(comma));
    Item2 = TQVKValue::FromString(Text.mid(comma + 1));
}

void VarOrderedPairCreate(const TQVKValue &Item1, const TQVKValue &Item2, TQVKValue &Value)
{
    Value = TQVKValue::FromOrderedPair(Item1, Item2);
}

bool VarIsOrderedPair(const TQVKValue &Value)
{
    return Value.IsOrderedPair();
}

void VarOrderedPairItem1(const TQVKValue &Value, TQVKValue &Item)
{
    Item = Value.ToOrderedPair().Item1;
}

void VarOrderedPairItem2(const TQVKValue &Value, TQVKValue &Item)
{
    Item = Value.ToOrderedPair().Item2;
}
