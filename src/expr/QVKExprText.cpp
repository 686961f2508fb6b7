// Function-notation text and equation markup of the core node kinds.
//
// The markup is what a student sees as the correct answer and what the
// equation editor reads back, so it uses the fewest parentheses and
// multiplication signs that keep the reading unambiguous: 2x, 2sin x,
// (a+b)(c+d), but 2*3 and x*2. The decisions look only at node kinds and at
// the operands' own markup; they never re-parse text.

#include "expr/QVKExpr.h"
#include "expr/QVKExprFunction.h"
#include "expr/QVKExprObject.h"
#include "expr/QVKExprVariable.h"

namespace {

QString ValueText(const TQVKValue &V)
{
    try {
        return V.ToText();
    } catch (const Exception &) {
        return QString();
    }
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

QString Wrap(const QString &Text)
{
    return QLatin1Char('(') + Text + QLatin1Char(')');
}

const TQVKExprBinary *AsBinary(const TQVKExpr *Node)
{
    return dynamic_cast<const TQVKExprBinary *>(Node);
}

bool IsBinaryOp(const TQVKExpr *Node, int Op)
{
    const auto *b = AsBinary(Node);
    return b && b->Op == Op;
}

bool IsSum(const TQVKExpr *Node)
{
    return IsBinaryOp(Node, boAdd) || IsBinaryOp(Node, boSubtract);
}

// A parenthesised node writes its inner node where the command's braces
// already delimit it (fractions, roots). One level only: brackets nested
// inside were written on purpose and stay.
const TQVKExpr *SkipParen(const TQVKExpr *Node)
{
    if (const auto *p = dynamic_cast<const TQVKExprParen *>(Node))
        return p->Inner.get();
    return Node;
}

// The kind of a node for the multiplication-sign table.
int SignKind(const TQVKExpr *Node)
{
    if (!Node)
        return 7;
    if (dynamic_cast<const TQVKExprUnary *>(Node))
        return 0;
    if (const auto *l = dynamic_cast<const TQVKExprLiteral *>(Node)) {
        const QString s = l->SourceText;
        if (s.compare(QLatin1String("&pi;"), Qt::CaseInsensitive) == 0 ||
            s.compare(QLatin1String("e"), Qt::CaseInsensitive) == 0 ||
            s.compare(QLatin1String("&inf;"), Qt::CaseInsensitive) == 0)
            return 2;
        return 1;
    }
    if (dynamic_cast<const TQVKExprSymbolicVar *>(Node))
        return 2;
    if (const auto *f = dynamic_cast<const TQVKExprFunction *>(Node))
        return f->Code == fnFact ? 1 : 6;
    if (const auto *b = AsBinary(Node)) {
        switch (b->Op) {
        case boDivide: return 3;
        case boPower: return 4;
        case boMultiply: return 5;
        default: return 7;
        }
    }
    return 7;
}

// Whether a multiplication sign is written between a left operand of kind
// row and a right operand of kind column (when no other rule decides).
constexpr bool SignTable[8][8] = {
    {1, 1, 0, 0, 1, 0, 0, 1},
    {1, 1, 0, 1, 1, 1, 0, 1},
    {1, 1, 0, 0, 1, 0, 0, 1},
    {1, 1, 0, 1, 1, 1, 0, 1},
    {1, 1, 1, 1, 1, 1, 0, 1},
    {1, 1, 0, 1, 1, 1, 0, 1},
    {1, 1, 1, 1, 1, 1, 0, 1},
    {1, 1, 1, 1, 1, 1, 1, 1},
};

// A product LT RT with the sign only where the reading needs one.
QString ProductMarkup(const TQVKExprBinary &Node, const TQVKExpr *L, const TQVKExpr *R, QString LT, QString RT)
{
    bool lp = IsSum(L);
    bool rp = IsSum(R);
    if (lp && dynamic_cast<const TQVKExprLiteral *>(R))
        rp = true;

    const int kL = SignKind(L);
    int kR = SignKind(R);

    // A function at the right end of the left operand would swallow a
    // parenthesised right operand as its argument: "sin x(a,b)".
    const TQVKExpr *end = L;
    while (const auto *b = AsBinary(end))
        end = b->Right.get();
    if (SignKind(end) == 6 && RT.startsWith(QLatin1Char('(')))
        lp = true;

    // A power or product on the right is read from its first factor.
    if ((kR == 4 || kR == 5) && AsBinary(R))
        kR = SignKind(AsBinary(R)->Left.get());

    bool sign;
    if (lp && rp)
        sign = false;
    else if (lp && R && R->IsSimpleTerm())
        sign = false;
    else if (lp && kR == 5)
        sign = false;
    else if (rp && L && L->IsSimpleTerm() && kL != 6)
        sign = false;
    else if (rp && (kL == 0 || kL == 5))
        sign = false;
    else if (RT.startsWith(QLatin1Char('(')))
        sign = false;
    else
        sign = SignTable[kL][kR];

    if (lp)
        LT = Wrap(LT);
    if (rp)
        RT = Wrap(RT);
    // A sign typed in its entity spelling is kept even where none is needed.
    QString op;
    if (!Node.OperatorText.isEmpty())
        op = Node.OperatorText;
    else if (sign)
        op = QStringLiteral("*");
    return LT + op + RT;
}

} // namespace

// ---------------------------------------------------------------------------
// Literal

void TQVKExprLiteral::ToText(QString &Text) const { Text = ValueText(Value); }

void TQVKExprLiteral::ToMarkup(bool, QString &Text) const
{
    if (!SourceText.isEmpty()) {
        Text = SourceText;
        return;
    }
    // A grouped number is written with the number command, whose text the
    // equation editor reads without the separators.
    Text = ValueText(Value);
    if (Text.contains(QLatin1Char(',')))
        Text = QStringLiteral("@CNUM{") + QString(Text).remove(QLatin1Char(',')) + QLatin1Char('}');
}

// ---------------------------------------------------------------------------
// List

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

// ---------------------------------------------------------------------------
// Binary operator

void TQVKExprBinary::ToText(QString &Text) const { Text = Bracketed(BinaryOpName(Op), {Left.get(), Right.get()}); }

void TQVKExprBinary::ToMarkup(bool KeepVariables, QString &Text) const
{
    // A reduction operand is written as its folded tree, and every decision
    // below looks at that tree; the folded copies live for this call only,
    // so the node itself is never changed.
    TQVKExprPtr leftFolded;
    TQVKExprPtr rightFolded;
    const TQVKExpr *L = Left.get();
    const TQVKExpr *R = Right.get();
    if (const auto *r = dynamic_cast<const TQVKExprReduce *>(L)) {
        leftFolded = r->GetSimplified();
        if (leftFolded)
            L = leftFolded.get();
    }
    if (const auto *r = dynamic_cast<const TQVKExprReduce *>(R)) {
        rightFolded = r->GetSimplified();
        if (rightFolded)
            R = rightFolded.get();
    }

    auto markup = [KeepVariables](const TQVKExpr *Node) { return Node ? Node->AsMarkup(KeepVariables) : QString(); };

    switch (Op) {
    case boAdd: {
        QString rt = markup(R);
        if (rt.startsWith(QLatin1Char('-')))
            rt = Wrap(rt);
        Text = markup(L) + QLatin1Char('+') + rt;
        return;
    }
    case boSubtract: {
        QString rt = markup(R);
        if (IsSum(R) || rt.startsWith(QLatin1Char('-')))
            rt = Wrap(rt);
        Text = markup(L) + QLatin1Char('-') + rt;
        return;
    }
    case boMultiply:
        Text = ProductMarkup(*this, L, R, markup(L), markup(R));
        return;
    case boDivide: {
        // A sign on the numerator or the denominator goes in front of the
        // fraction; two signs cancel. Any unary node counts here.
        const auto *lu = dynamic_cast<const TQVKExprUnary *>(L);
        const auto *ru = dynamic_cast<const TQVKExprUnary *>(R);
        const TQVKExpr *num = lu ? lu->Operand.get() : L;
        const TQVKExpr *den = ru ? ru->Operand.get() : R;
        const QString body = QStringLiteral("@DIV{") + markup(SkipParen(num)) + QLatin1Char(';') +
                             markup(SkipParen(den)) + QLatin1Char('}');
        Text = (bool(lu) != bool(ru)) ? QLatin1Char('-') + body : body;
        return;
    }
    case boPower: {
        const QString rt = markup(R);
        const auto *f = dynamic_cast<const TQVKExprFunction *>(L);
        if (FunctionPower && f) {
            Text = f->Name() + QStringLiteral("@SUP{") + rt + QLatin1Char('}') + f->ArgumentMarkup(KeepVariables);
            return;
        }
        QString lt = markup(L);
        if (f || !L || !L->IsSimpleTerm())
            lt = Wrap(lt);
        Text = lt + QStringLiteral("@SUP{") + rt + QLatin1Char('}');
        return;
    }
    case boMod: {
        QString lt = markup(L);
        QString rt = markup(R);
        if (IsSum(L))
            lt = Wrap(lt);
        if (IsSum(R))
            rt = Wrap(rt);
        Text = lt + QStringLiteral(" mod ") + rt;
        return;
    }
    case boNroot:
        // Radicand, then the index.
        Text = QStringLiteral("@RT{") + markup(SkipParen(L)) + QLatin1Char(';') + markup(SkipParen(R)) +
               QLatin1Char('}');
        return;
    case boOr:
        Text = markup(L) + QStringLiteral(" or ") + markup(R);
        return;
    case boAnd: {
        QString lt = markup(L);
        QString rt = markup(R);
        if (IsBinaryOp(L, boOr))
            lt = Wrap(lt);
        if (IsBinaryOp(R, boOr))
            rt = Wrap(rt);
        Text = lt + QStringLiteral(" and ") + rt;
        return;
    }
    default:
        Text = markup(L) + QLatin1Char('?') + markup(R);
        return;
    }
}

// ---------------------------------------------------------------------------
// Relation

void TQVKExprRelational::ToText(QString &Text) const { Text = Bracketed(RelOpName(Op), {Left.get(), Right.get()}); }

void TQVKExprRelational::ToMarkup(bool KeepVariables, QString &Text) const
{
    static const char *const symbols[] = {">", ">=", "<", "<=", "=", "<>", " CONTAINS ", " ONLY "};
    const QString symbol = Op < 8 ? QString::fromLatin1(symbols[Op]) : QStringLiteral("?");
    Text = Left->AsMarkup(KeepVariables) + symbol + Right->AsMarkup(KeepVariables);
}

// ---------------------------------------------------------------------------
// Unary operator

void TQVKExprUnary::ToText(QString &Text) const
{
    Text = Bracketed(Op == uoNot ? QStringLiteral("Not") : QStringLiteral("Minus"), {Operand.get()});
}

void TQVKExprUnary::ToMarkup(bool KeepVariables, QString &Text) const
{
    // A double negation (or a double "not") is written as its operand.
    if (const auto *inner = dynamic_cast<const TQVKExprUnary *>(Operand.get()); inner && inner->Op == Op) {
        Text = inner->Operand->AsMarkup(KeepVariables);
        return;
    }
    QString t = Operand->AsMarkup(KeepVariables);
    if (Op == uoMinus || Op == uoNot) {
        if (!Operand->IsSimpleTerm())
            t = Wrap(t);
        Text = (Op == uoMinus ? QStringLiteral("-") : QStringLiteral(" not ")) + t;
        return;
    }
    Text = QLatin1Char('?') + t;
}

// ---------------------------------------------------------------------------
// Parentheses, mixed number, ordered pair

void TQVKExprParen::ToText(QString &Text) const { Text = Wrap(Inner->AsMarkup(false)); }

void TQVKExprParen::ToMarkup(bool KeepVariables, QString &Text) const { Text = Wrap(Inner->AsMarkup(KeepVariables)); }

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

void TQVKExprOrderedPair::ToText(QString &Text) const
{
    Text = Bracketed(QStringLiteral("Pair"), {First.get(), Second.get()});
}

void TQVKExprOrderedPair::ToMarkup(bool KeepVariables, QString &Text) const
{
    Text = QLatin1Char('(') + First->AsMarkup(KeepVariables) + QLatin1Char(',') + Second->AsMarkup(KeepVariables) +
           QLatin1Char(')');
}
