// Function-notation text and equation markup of the core node kinds. The
// markup here is a plain first version: every operator is written, and a
// compound operand is put in parentheses, so the text reads back to the same
// tree even where it is not the shortest form.

#include "expr/QVKExpr.h"

namespace {

QString ValueText(const TQVKValue &V)
{
    try {
        return V.ToText();
    } catch (const Exception &) {
        return QString();
    }
}

QString ChildMarkup(const TQVKExpr *Node, bool KeepVariables)
{
    QString text;
    Node->ToMarkup(KeepVariables, text);
    if (dynamic_cast<const TQVKExprBinary *>(Node) || dynamic_cast<const TQVKExprRelational *>(Node) ||
        dynamic_cast<const TQVKExprUnary *>(Node))
        return QLatin1Char('(') + text + QLatin1Char(')');
    return text;
}

QString Bracketed(const QString &Name, std::initializer_list<const TQVKExpr *> Items)
{
    QString text = Name + QLatin1Char('[');
    bool first = true;
    for (const TQVKExpr *item : Items) {
        if (!first)
            text += QLatin1Char(',');
        first = false;
        text += item->AsText();
    }
    return text + QLatin1Char(']');
}

} // namespace

void TQVKExprLiteral::ToText(QString &Text) const { Text = ValueText(Value); }

void TQVKExprLiteral::ToMarkup(bool, QString &Text) const
{
    if (!SourceText.isEmpty()) {
        Text = SourceText;
        return;
    }
    Text = ValueText(Value);
    if (Text.contains(QLatin1Char(',')))
        Text = QStringLiteral("@CNUM{") + QString(Text).remove(QLatin1Char(',')) + QLatin1Char('}');
}

void TQVKExprList::ToText(QString &Text) const
{
    Text = QStringLiteral("List[");
    for (size_t i = 0; i < Items.size(); ++i) {
        if (i)
            Text += QLatin1Char(',');
        Text += Items[i]->AsText();
    }
    Text += QLatin1Char(']');
}

void TQVKExprList::ToMarkup(bool KeepVariables, QString &Text) const
{
    Text.clear();
    for (size_t i = 0; i < Items.size(); ++i) {
        if (i)
            Text += QLatin1Char(',');
        Text += Items[i]->AsMarkup(KeepVariables);
    }
}

void TQVKExprBinary::ToText(QString &Text) const { Text = Bracketed(BinaryOpName(Op), {Left.get(), Right.get()}); }

void TQVKExprBinary::ToMarkup(bool KeepVariables, QString &Text) const
{
    const QString l = ChildMarkup(Left.get(), KeepVariables);
    const QString r = ChildMarkup(Right.get(), KeepVariables);
    switch (Op) {
    case boAdd:
        Text = l + QLatin1Char('+') + r;
        break;
    case boSubtract:
        Text = l + QLatin1Char('-') + r;
        break;
    case boMultiply:
        Text = l + QLatin1Char('*') + r;
        break;
    case boDivide:
        Text = QStringLiteral("@DIV{") + Left->AsMarkup(KeepVariables) + QLatin1Char(';') +
               Right->AsMarkup(KeepVariables) + QLatin1Char('}');
        break;
    case boPower:
        Text = l + QStringLiteral("@SUP{") + Right->AsMarkup(KeepVariables) + QLatin1Char('}');
        break;
    case boMod:
        Text = l + QStringLiteral(" mod ") + r;
        break;
    case boNroot:
        Text = QStringLiteral("@RT{") + Left->AsMarkup(KeepVariables) + QLatin1Char(';') +
               Right->AsMarkup(KeepVariables) + QLatin1Char('}');
        break;
    case boOr:
        Text = l + QStringLiteral(" or ") + r;
        break;
    case boAnd:
        Text = l + QStringLiteral(" and ") + r;
        break;
    default:
        Text = l + QLatin1Char('?') + r;
        break;
    }
}

void TQVKExprRelational::ToText(QString &Text) const { Text = Bracketed(RelOpName(Op), {Left.get(), Right.get()}); }

void TQVKExprRelational::ToMarkup(bool KeepVariables, QString &Text) const
{
    static const char *const symbols[] = {">", ">=", "<", "<=", "=", "<>", " CONTAINS ", " ONLY "};
    const QString symbol = Op < 8 ? QString::fromLatin1(symbols[Op]) : QStringLiteral("?");
    Text = Left->AsMarkup(KeepVariables) + symbol + Right->AsMarkup(KeepVariables);
}

void TQVKExprUnary::ToText(QString &Text) const
{
    Text = Bracketed(Op == uoNot ? QStringLiteral("Not") : QStringLiteral("Minus"), {Operand.get()});
}

void TQVKExprUnary::ToMarkup(bool KeepVariables, QString &Text) const
{
    const QString t = ChildMarkup(Operand.get(), KeepVariables);
    if (Op == uoMinus)
        Text = QLatin1Char('-') + t;
    else if (Op == uoNot)
        Text = QStringLiteral(" not ") + t;
    else
        Text = QLatin1Char('?') + Operand->AsMarkup(KeepVariables);
}

void TQVKExprParen::ToText(QString &Text) const { Text = QLatin1Char('(') + Inner->AsMarkup(false) + QLatin1Char(')'); }

void TQVKExprParen::ToMarkup(bool KeepVariables, QString &Text) const
{
    Text = QLatin1Char('(') + Inner->AsMarkup(KeepVariables) + QLatin1Char(')');
}

void TQVKExprMixedNum::ToText(QString &Text) const
{
    Text = QStringLiteral("Mnum[") + Whole->AsMarkup(false) + QLatin1Char(',') + Numerator->AsMarkup(false) +
           QLatin1Char(',') + Denominator->AsMarkup(false) + QLatin1Char(']');
}

void TQVKExprMixedNum::ToMarkup(bool KeepVariables, QString &Text) const
{
    Text = QStringLiteral("@MNUM{") + Whole->AsMarkup(KeepVariables) + QLatin1Char(';') +
           Numerator->AsMarkup(KeepVariables) + QLatin1Char(';') + Denominator->AsMarkup(KeepVariables) +
           QLatin1Char('}');
}

void TQVKExprOrderedPair::ToText(QString &Text) const { Text = Bracketed(QStringLiteral("Pair"), {First.get(), Second.get()}); }

void TQVKExprOrderedPair::ToMarkup(bool KeepVariables, QString &Text) const
{
    Text = QLatin1Char('(') + First->AsMarkup(KeepVariables) + QLatin1Char(',') + Second->AsMarkup(KeepVariables) +
           QLatin1Char(')');
}
