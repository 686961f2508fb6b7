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

// A product of L and R with the sign only where the reading needs one: RT
// becomes what follows the left operand's markup (bracketed where needed,
// after the sign, if any), and WrapLeft says whether that markup goes in
// brackets.
void ProductMarkup(const TQVKExprBinary &Node, const TQVKExpr *L, const TQVKExpr *R, QString &RT, bool &WrapLeft)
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

    WrapLeft = lp;
    if (rp)
        RT = Wrap(RT);
    // A sign typed in its entity spelling is kept even where none is needed.
    if (!Node.OperatorText.isEmpty())
        RT = Node.OperatorText + RT;
    else if (sign)
        RT = QLatin1Char('*') + RT;
}

// The markup of a spine is built from its bottom up. Most operators append
// to the markup of their left operand; those that bracket it or open a
// command in front of it leave that text in Prefixes (outermost last), so
// that no step copies the text made so far.
struct TMarkupBuilder
{
    QString Body;
    std::vector<QString> Prefixes;

    void WrapBody()
    {
        Prefixes.push_back(QStringLiteral("("));
        Body += QLatin1Char(')');
    }

    QString Take()
    {
        QString text;
        for (auto it = Prefixes.rbegin(); it != Prefixes.rend(); ++it)
            text += *it;
        return text + Body;
    }
};

// The operands whose markup a binary node writes: a division writes its
// operands without a sign (it goes in front) and without brackets, a root
// without brackets.
const TQVKExpr *LeftMarkupNode(const TQVKExprBinary &Node, const TQVKExpr *L)
{
    if (Node.Op == boDivide) {
        const auto *lu = dynamic_cast<const TQVKExprUnary *>(L);
        return SkipParen(lu ? lu->Operand.get() : L);
    }
    return Node.Op == boNroot ? SkipParen(L) : L;
}

const TQVKExpr *RightMarkupNode(const TQVKExprBinary &Node, const TQVKExpr *R)
{
    if (Node.Op == boDivide) {
        const auto *ru = dynamic_cast<const TQVKExprUnary *>(R);
        return SkipParen(ru ? ru->Operand.get() : R);
    }
    return Node.Op == boNroot ? SkipParen(R) : R;
}

// Node's markup after the markup of its left operand L, which is in Out;
// RT is the markup of RightMarkupNode. L and R are the operands as the
// decisions see them (a reduction folded).
void MarkupStep(const TQVKExprBinary &Node, const TQVKExpr *L, const TQVKExpr *R, QString RT, TMarkupBuilder &Out)
{
    switch (Node.Op) {
    case boAdd:
        if (RT.startsWith(QLatin1Char('-')))
            RT = Wrap(RT);
        Out.Body += QLatin1Char('+');
        Out.Body += RT;
        return;
    case boSubtract:
        if (IsSum(R) || RT.startsWith(QLatin1Char('-')))
            RT = Wrap(RT);
        Out.Body += QLatin1Char('-');
        Out.Body += RT;
        return;
    case boMultiply: {
        bool wrapLeft = false;
        ProductMarkup(Node, L, R, RT, wrapLeft);
        if (wrapLeft)
            Out.WrapBody();
        Out.Body += RT;
        return;
    }
    case boDivide: {
        // A sign on the numerator or the denominator goes in front of the
        // fraction; two signs cancel. Any unary node counts here.
        const bool lu = dynamic_cast<const TQVKExprUnary *>(L) != nullptr;
        const bool ru = dynamic_cast<const TQVKExprUnary *>(R) != nullptr;
        Out.Prefixes.push_back(lu != ru ? QStringLiteral("-@DIV{") : QStringLiteral("@DIV{"));
        Out.Body += QLatin1Char(';');
        Out.Body += RT;
        Out.Body += QLatin1Char('}');
        return;
    }
    case boPower:
        if (!L || !L->IsSimpleTerm() || dynamic_cast<const TQVKExprFunction *>(L))
            Out.WrapBody();
        Out.Body += QStringLiteral("@SUP{");
        Out.Body += RT;
        Out.Body += QLatin1Char('}');
        return;
    case boMod:
        if (IsSum(L))
            Out.WrapBody();
        if (IsSum(R))
            RT = Wrap(RT);
        Out.Body += QStringLiteral(" mod ");
        Out.Body += RT;
        return;
    case boNroot:
        // Radicand, then the index.
        Out.Prefixes.push_back(QStringLiteral("@RT{"));
        Out.Body += QLatin1Char(';');
        Out.Body += RT;
        Out.Body += QLatin1Char('}');
        return;
    case boOr:
        Out.Body += QStringLiteral(" or ");
        Out.Body += RT;
        return;
    case boAnd:
        if (IsBinaryOp(L, boOr))
            Out.WrapBody();
        if (IsBinaryOp(R, boOr))
            RT = Wrap(RT);
        Out.Body += QStringLiteral(" and ");
        Out.Body += RT;
        return;
    default:
        Out.Body += QLatin1Char('?');
        Out.Body += RT;
        return;
    }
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

void TQVKExprBinary::ToText(QString &Text) const
{
    // Op[Op[Op[a,b],c],d] for a spine: every name down it, the bottom left
    // operand, then the right operands back up.
    const std::vector<const TQVKExprBinary *> spine = LeftSpineOf(*this);
    Text.clear();
    for (const TQVKExprBinary *node : spine) {
        Text += BinaryOpName(node->Op);
        Text += QLatin1Char('[');
    }
    Text += spine.back()->Left->AsText();
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
        Text += QLatin1Char(',');
        Text += (*it)->Right->AsText();
        Text += QLatin1Char(']');
    }
}

void TQVKExprBinary::ToMarkup(bool KeepVariables, QString &Text) const
{
    // A reduction operand is written as its folded tree, and every decision
    // looks at that tree; the folded copies live for this call only, so the
    // node itself is never changed.
    auto folded = [](const TQVKExpr *Node, TQVKExprPtr &Keep) {
        if (const auto *r = dynamic_cast<const TQVKExprReduce *>(Node)) {
            Keep = r->GetSimplified();
            if (Keep)
                return static_cast<const TQVKExpr *>(Keep.get());
        }
        return Node;
    };
    auto markup = [KeepVariables](const TQVKExpr *Node) { return Node ? Node->AsMarkup(KeepVariables) : QString(); };

    const std::vector<const TQVKExprBinary *> spine = LeftSpineOf(*this);
    const TQVKExprBinary &bottom = *spine.back();
    TQVKExprPtr leftFolded;
    const TQVKExpr *bottomLeft = folded(bottom.Left.get(), leftFolded);

    // The right operands first, from the top down, then the bottom left
    // operand: the order in which a sum's operands have always been written.
    std::vector<TQVKExprPtr> rightsFolded(spine.size());
    std::vector<const TQVKExpr *> rights(spine.size());
    std::vector<QString> rightTexts(spine.size());
    for (size_t i = 0; i < spine.size(); ++i) {
        rights[i] = folded(spine[i]->Right.get(), rightsFolded[i]);
        rightTexts[i] = markup(RightMarkupNode(*spine[i], rights[i]));
    }
    TMarkupBuilder out;
    const size_t last = spine.size() - 1;
    const auto *f = dynamic_cast<const TQVKExprFunction *>(bottomLeft);
    if (bottom.Op == boPower && bottom.FunctionPower && f) {
        // Function-power notation puts the exponent inside the function's
        // markup: sin@SUP{2} x.
        out.Body = f->Name() + QStringLiteral("@SUP{") + rightTexts[last] + QLatin1Char('}') +
                   f->ArgumentMarkup(KeepVariables);
    } else {
        out.Body = markup(LeftMarkupNode(bottom, bottomLeft));
        MarkupStep(bottom, bottomLeft, rights[last], std::move(rightTexts[last]), out);
    }
    for (size_t i = last; i-- > 0;) {
        MarkupStep(*spine[i], spine[i + 1], rights[i], std::move(rightTexts[i]), out);
        rightsFolded[i + 1].reset();
    }
    Text = out.Take();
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
