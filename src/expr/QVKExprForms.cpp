// Answer-form predicates, structural equality, similarity, normal forms and
// folding of the core node kinds.
//
// The answer checks ask these of a student's parsed answer: is it a single
// number, a fraction in lowest terms, a product of numbers, a mixed number,
// does it group thousands, is it an equation. The similar-form rule compares
// two normal forms with IsSimilar, which ignores the order of terms and
// factors; the exact rule compares with Equals. Normal forms and folded
// forms are new trees owned by the caller and never share nodes with the
// tree they came from.

#include "expr/FloatControl.h"
#include "expr/IQVKProblem.h"
#include "expr/QVKExpr.h"
#include "expr/QVKExprFunction.h"
#include "utils/KVMath.h"

#include <algorithm>
#include <cmath>

namespace {

bool Same(const TQVKExpr *A, const TQVKExpr *B)
{
    return A && B && A->Equals(B);
}

bool Similar(const TQVKExpr *A, const TQVKExpr *B, bool Option)
{
    return A && B && A->IsSimilar(B, Option);
}

TQVKExprPtr Lit(int X)
{
    return std::make_unique<TQVKExprLiteral>(TQVKValue::FromInteger(X));
}

TQVKExprPtr Binary(int Op, TQVKExprPtr L, TQVKExprPtr R)
{
    return std::make_unique<TQVKExprBinary>(Op, std::move(L), std::move(R));
}

// (-1) * 1 as the normal forms write the exponent of a reciprocal.
TQVKExprPtr MinusOneTimesOne()
{
    return Binary(boMultiply, Lit(-1), Lit(1));
}

const TQVKExprLiteral *AsLiteral(const TQVKExpr *Node)
{
    return QVKNodeAs<TQVKExprLiteral>(Node);
}

// Mode-0 equality of a literal's value with a small integer; a value that
// cannot be compared (a string, an array) is no such number.
bool LiteralEquals(const TQVKExpr *Node, int X)
{
    const auto *l = AsLiteral(Node);
    if (!l)
        return false;
    try {
        return ValueEquals(l->Value, TQVKValue::FromInteger(X));
    } catch (const Exception &) {
        return false;
    }
}

// The value ordering of V against the integer 0; false when V cannot be
// ordered.
bool NotBelowZero(const TQVKValue &V)
{
    try {
        return ValueCompare(V, TQVKValue::FromInteger(0)) >= 0;
    } catch (const Exception &) {
        return false;
    }
}

// The terms of a sum (Op boAdd, dropping literals equal to 0) or the factors
// of a product (Op boMultiply, dropping literals equal to 1), left to right.
// A stack of its own, since a long sum is a long chain of Op nodes.
void Collect(const TQVKExpr *Node, int Op, std::vector<const TQVKExpr *> &Out)
{
    std::vector<const TQVKExpr *> pending{Node};
    while (!pending.empty()) {
        const TQVKExpr *node = pending.back();
        pending.pop_back();
        if (node && node->IsBinaryNode() && static_cast<const TQVKExprBinary *>(node)->Op == Op) {
            const auto *b = static_cast<const TQVKExprBinary *>(node);
            pending.push_back(b->Right.get());
            pending.push_back(b->Left.get());
            continue;
        }
        if (LiteralEquals(node, Op == boAdd ? 0 : 1))
            continue;
        Out.push_back(node);
    }
}

// The most comparisons one matching of terms or factors may make: terms in
// the same order need one each, however many, while two long lists in
// different orders need up to the square of their length. This many cover
// two lists of 1,400 in reverse order (chains were once limited to 1,000),
// in well under a second.
constexpr long kMaxSimilarComparisons = 1000000;

// Each item of A finds a distinct partner in B to which it is similar, the
// first one in B's order that is still free. Taken partners are skipped by
// a chain to the next free one, so terms in the same order match in one
// pass however long the sum. Beyond kMaxSimilarComparisons the matching
// gives up with "Expression is too long to compare" (an answer check then
// finds the answer wrong) instead of working for minutes.
bool MatchOneToOne(const std::vector<const TQVKExpr *> &A, const std::vector<const TQVKExpr *> &B, bool Option)
{
    if (A.size() != B.size())
        return false;
    const int n = int(B.size());
    std::vector<int> next(size_t(n) + 1);
    for (int i = 0; i <= n; ++i)
        next[size_t(i)] = i;
    auto freeFrom = [&next](int I) {
        int root = I;
        while (next[size_t(root)] != root)
            root = next[size_t(root)];
        while (next[size_t(I)] != root) {
            const int up = next[size_t(I)];
            next[size_t(I)] = root;
            I = up;
        }
        return root;
    };
    long comparisons = 0;
    for (const TQVKExpr *a : A) {
        int i = freeFrom(0);
        while (i < n) {
            if (++comparisons > kMaxSimilarComparisons)
                throw EQVKExprError(QStringLiteral("Expression is too long to compare"));
            if (Similar(a, B[size_t(i)], Option))
                break;
            i = freeFrom(i + 1);
        }
        if (i == n)
            return false;
        next[size_t(i)] = i + 1;
    }
    return true;
}

// The signs of a factor list: literals of magnitude 1 are taken out and,
// when their product is negative, one -1 goes to the end. The -1 is a node
// of Keep, since the list only points into the caller's trees.
void MergeSigns(std::vector<const TQVKExpr *> &Factors, std::vector<TQVKExprPtr> &Keep)
{
    double product = 1;
    bool any = false;
    // The factors that stay are moved up in one pass (a long product loses
    // many).
    auto kept = Factors.begin();
    for (const TQVKExpr *factor : Factors) {
        const auto *l = AsLiteral(factor);
        double v = 0;
        bool unit = false;
        if (l) {
            try {
                v = l->Value.ToReal();
                unit = std::fabs(std::fabs(v) - 1.0) <= 1e-16;
            } catch (const Exception &) {
            }
        }
        if (unit) {
            product *= v;
            any = true;
        } else {
            *kept++ = factor;
        }
    }
    Factors.erase(kept, Factors.end());
    if (any && product < 0) {
        Keep.push_back(std::make_unique<TQVKExprLiteral>(TQVKValue::FromInteger(-1)));
        Factors.push_back(Keep.back().get());
    }
}

// Multiplies out the constant factors whose value is a real; they leave the
// list.
double TakeConstants(std::vector<const TQVKExpr *> &Factors)
{
    double product = 1;
    auto kept = Factors.begin();
    for (const TQVKExpr *factor : Factors) {
        bool taken = false;
        if (factor->IsConstant()) {
            try {
                product *= factor->Eval().ToReal();
                taken = true;
            } catch (const Exception &) {
            }
        }
        if (!taken)
            *kept++ = factor;
    }
    Factors.erase(kept, Factors.end());
    return product;
}

bool SumsSimilar(const TQVKExprBinary &This, const TQVKExpr *Other, bool Option)
{
    std::vector<const TQVKExpr *> mine, theirs;
    Collect(&This, boAdd, mine);
    Collect(Other, boAdd, theirs);
    return MatchOneToOne(mine, theirs, Option);
}

bool ProductsSimilar(const TQVKExprBinary &This, const TQVKExpr *Other, bool Option)
{
    std::vector<const TQVKExpr *> mine, theirs;
    std::vector<TQVKExprPtr> keep;
    Collect(&This, boMultiply, mine);
    Collect(Other, boMultiply, theirs);
    MergeSigns(mine, keep);
    MergeSigns(theirs, keep);
    if (Option) {
        const double a = TakeConstants(mine);
        const double b = TakeConstants(theirs);
        if (std::fabs(a - b) > 1e-12 * std::min(std::fabs(a), std::fabs(b)))
            return false;
    }
    return MatchOneToOne(mine, theirs, Option);
}

// A folded number: its magnitude as a literal, under a unary minus when it
// is negative.
TQVKExprPtr SignedLiteral(IQVKProblem *Problem, const QString &Format, double R)
{
    TQVKExprPtr lit = MakeFormattedLiteral(Problem, Format, std::fabs(R));
    if (R < 0)
        return std::make_unique<TQVKExprUnary>(uoMinus, std::move(lit));
    return lit;
}

} // namespace

// ---------------------------------------------------------------------------
// TQVKExprLiteral

bool TQVKExprLiteral::IsNumber() const { return true; }
bool TQVKExprLiteral::IsConstant() const { return true; }
bool TQVKExprLiteral::IsSimpleQuotient() const { return false; }
bool TQVKExprLiteral::IsFraction() const { return false; }
bool TQVKExprLiteral::IsReducedFraction() const { return false; }
bool TQVKExprLiteral::IsNumericProduct() const { return true; }

bool TQVKExprLiteral::IsInteger() const
{
    // The fractional part keeps the sign of the value, so 3.0000001 and
    // -3.0000001 count as whole while 2.9999999 does not.
    try {
        const double x = Value.ToReal();
        return std::fabs(x - std::trunc(x)) <= 1e-6;
    } catch (const Exception &) {
        return false;
    }
}

bool TQVKExprLiteral::HasRequiredCommas() const
{
    try {
        const double x = Value.ToReal();
        if (std::fabs(x) < 1000)
            return true;
        return Value.ToText().contains(QLatin1Char(','));
    } catch (const Exception &) {
        return true;
    }
}

bool TQVKExprLiteral::Equals(const TQVKExpr *Other) const
{
    const auto *other = AsLiteral(Other);
    if (!other)
        return false;
    try {
        return ValueEquals(Value, other->Value);
    } catch (const Exception &) {
        return false;
    }
}

bool TQVKExprLiteral::IsSimilar(const TQVKExpr *Other, bool) const { return Equals(Other); }
bool TQVKExprLiteral::IsSimpleTerm() const { return NotBelowZero(Value); }
bool TQVKExprLiteral::IsMixedNumber() const { return false; }
bool TQVKExprLiteral::IsEquation() const { return false; }
const TQVKExpr *TQVKExprLiteral::FindDivision() const { return nullptr; }
const TQVKExpr *TQVKExprLiteral::FindOrderedPair() const { return nullptr; }

TQVKExprPtr TQVKExprLiteral::Normalize() const
{
    // A negative number becomes its magnitude (a real) times -1, so that its
    // sign merges with the other signs of a product.
    bool negative = false;
    try {
        negative = ValueCompare(Value, TQVKValue::FromInteger(0)) < 0;
    } catch (const Exception &) {
    }
    if (!negative)
        return Clone();
    return Binary(boMultiply, std::make_unique<TQVKExprLiteral>(TQVKValue::FromReal(std::fabs(Value.ToReal()))),
                  Lit(-1));
}

TQVKExprPtr TQVKExprLiteral::Simplify(IQVKProblem *, const QString &) const { return Clone(); }

// ---------------------------------------------------------------------------
// TQVKExprList

bool TQVKExprList::IsNumber() const { return false; }
bool TQVKExprList::IsConstant() const { return false; }
bool TQVKExprList::IsSimpleQuotient() const { return false; }
bool TQVKExprList::IsFraction() const { return false; }
bool TQVKExprList::IsReducedFraction() const { return false; }
bool TQVKExprList::IsNumericProduct() const { return false; }
bool TQVKExprList::IsInteger() const { return false; }
bool TQVKExprList::HasRequiredCommas() const { return true; }

bool TQVKExprList::Equals(const TQVKExpr *Other) const
{
    const auto *other = QVKNodeAs<TQVKExprList>(Other);
    if (!other || other->Items.size() != Items.size())
        return false;
    for (size_t i = 0; i < Items.size(); ++i)
        if (!Same(Items[i].get(), other->Items[i].get()))
            return false;
    return true;
}

bool TQVKExprList::IsSimilar(const TQVKExpr *Other, bool Option) const
{
    const auto *other = QVKNodeAs<TQVKExprList>(Other);
    if (!other)
        return false;
    std::vector<const TQVKExpr *> mine, theirs;
    for (const auto &item : Items)
        mine.push_back(item.get());
    for (const auto &item : other->Items)
        theirs.push_back(item.get());
    return MatchOneToOne(mine, theirs, Option);
}

bool TQVKExprList::IsSimpleTerm() const { return false; }
bool TQVKExprList::IsMixedNumber() const { return false; }
bool TQVKExprList::IsEquation() const { return false; }
const TQVKExpr *TQVKExprList::FindDivision() const { return nullptr; }
const TQVKExpr *TQVKExprList::FindOrderedPair() const { return nullptr; }

TQVKExprPtr TQVKExprList::Normalize() const
{
    auto list = std::make_unique<TQVKExprList>();
    for (const auto &item : Items)
        list->Add(item->Normalize());
    return list;
}

TQVKExprPtr TQVKExprList::Simplify(IQVKProblem *, const QString &) const { return Clone(); }

// ---------------------------------------------------------------------------
// TQVKExprBinary

bool TQVKExprBinary::IsNumber() const { return false; }

bool TQVKExprBinary::IsConstant() const
{
    const std::vector<const TQVKExprBinary *> spine = LeftSpineOf(*this);
    if (!spine.back()->Left->IsConstant())
        return false;
    for (const TQVKExprBinary *node : spine)
        if (!node->Right->IsConstant())
            return false;
    return true;
}

bool TQVKExprBinary::IsSimpleQuotient() const
{
    return Op == boDivide && Left->IsSimpleTerm() && Right->IsSimpleTerm();
}

bool TQVKExprBinary::IsFraction() const { return Op == boDivide && Left->IsInteger() && Right->IsInteger(); }

bool TQVKExprBinary::IsReducedFraction() const
{
    return IsFraction() && FloatGcd(Left->Eval().ToReal(), Right->Eval().ToReal()) == 1;
}

bool TQVKExprBinary::IsNumericProduct() const { return Op == boMultiply && Left->IsNumber() && Right->IsNumber(); }
bool TQVKExprBinary::IsInteger() const { return false; }

bool TQVKExprBinary::HasRequiredCommas() const
{
    const std::vector<const TQVKExprBinary *> spine = LeftSpineOf(*this);
    if (!spine.back()->Left->HasRequiredCommas())
        return false;
    for (const TQVKExprBinary *node : spine)
        if (!node->Right->HasRequiredCommas())
            return false;
    return true;
}

bool TQVKExprBinary::Equals(const TQVKExpr *Other) const
{
    // The two spines side by side: the operators and the right operands
    // level by level, then the two bottom left operands.
    const TQVKExprBinary *mine = this;
    for (;;) {
        // A division also equals divx(a, b); the function node knows that rule.
        if (mine->Op == boDivide)
            if (const auto *f = dynamic_cast<const TQVKExprFunction *>(Other))
                return f->Equals(mine);
        const auto *other = QVKNodeAs<TQVKExprBinary>(Other);
        if (!other || other->Op != mine->Op || !Same(mine->Right.get(), other->Right.get()))
            return false;
        if (!mine->Left || !mine->Left->IsBinaryNode())
            return Same(mine->Left.get(), other->Left.get());
        mine = static_cast<const TQVKExprBinary *>(mine->Left.get());
        Other = other->Left.get();
    }
}

bool TQVKExprBinary::IsSimilar(const TQVKExpr *Other, bool Option) const
{
    const TQVKExprBinary *mine = this;
    for (;;) {
        const auto *other = QVKNodeAs<TQVKExprBinary>(Other);
        if (!other)
            return false;
        if (mine->Op == boAdd)
            return SumsSimilar(*mine, Other, Option);
        if (mine->Op == boMultiply)
            return ProductsSimilar(*mine, Other, Option);
        if (other->Op != mine->Op || !Similar(mine->Right.get(), other->Right.get(), Option))
            return false;
        if (!mine->Left || !mine->Left->IsBinaryNode())
            return Similar(mine->Left.get(), other->Left.get(), Option);
        mine = static_cast<const TQVKExprBinary *>(mine->Left.get());
        Other = other->Left.get();
    }
}

bool TQVKExprBinary::IsSimpleTerm() const { return Op == boPower || Op == boDivide; }
bool TQVKExprBinary::IsMixedNumber() const { return false; }

bool TQVKExprBinary::IsEquation() const
{
    const std::vector<const TQVKExprBinary *> spine = LeftSpineOf(*this);
    if (spine.back()->Left->IsEquation())
        return true;
    for (const TQVKExprBinary *node : spine)
        if (node->Right->IsEquation())
            return true;
    return false;
}

const TQVKExpr *TQVKExprBinary::FindDivision() const
{
    // Depth first, the node before its left operand before its right one.
    const std::vector<const TQVKExprBinary *> spine = LeftSpineOf(*this);
    for (const TQVKExprBinary *node : spine)
        if (node->Op == boDivide)
            return node;
    if (const TQVKExpr *d = spine.back()->Left->FindDivision())
        return d;
    for (auto it = spine.rbegin(); it != spine.rend(); ++it)
        if (const TQVKExpr *d = (*it)->Right->FindDivision())
            return d;
    return nullptr;
}

const TQVKExpr *TQVKExprBinary::FindOrderedPair() const
{
    const std::vector<const TQVKExprBinary *> spine = LeftSpineOf(*this);
    if (const TQVKExpr *p = spine.back()->Left->FindOrderedPair())
        return p;
    for (auto it = spine.rbegin(); it != spine.rend(); ++it)
        if (const TQVKExpr *p = (*it)->Right->FindOrderedPair())
            return p;
    return nullptr;
}

namespace {

// The most divisions a chain may have for its normal form to be made.
constexpr long kMaxNormalDivisions = 1000;

// The normal form of Node whose left operand's normal form is L.
TQVKExprPtr NormalizeOver(const TQVKExprBinary &Node, TQVKExprPtr L)
{
    const TQVKExpr *Right = Node.Right.get();
    switch (Node.Op) {
    case boSubtract: {
        // a - b becomes a + (-1)b; a literal subtrahend has its own sign
        // flipped instead (5 - 3 becomes 5 + 3(-1)).
        TQVKExprPtr r = Right->Normalize();
        if (auto *lit = QVKNodeAs<TQVKExprLiteral>(r.get())) {
            lit->Value = ValueNegate(lit->Value);
            return Binary(boAdd, std::move(L), r->Normalize());
        }
        return Binary(boAdd, std::move(L), Binary(boMultiply, Lit(-1), r->Normalize()));
    }
    case boMultiply: {
        // Factors 1 are dropped. Normalising is deterministic, so the forms
        // made here serve wherever the same operand is asked for again.
        TQVKExprPtr l = std::move(L);
        TQVKExprPtr r = Right->Normalize();
        if (LiteralEquals(l.get(), 1))
            return r;
        if (LiteralEquals(r.get(), 1))
            return l;
        return Binary(boMultiply, std::move(l), std::move(r));
    }
    case boDivide: {
        // a / b becomes a * b^((-1)1); a denominator that is already a
        // power with a literal exponent has that exponent negated.
        TQVKExprPtr l = std::move(L);
        TQVKExprPtr r = Right->Normalize();
        const bool numeratorOne = LiteralEquals(l.get(), 1);
        if (auto *power = QVKNodeAs<TQVKExprBinary>(r.get()); power && power->Op == boPower) {
            if (auto *exponent = QVKNodeAs<TQVKExprLiteral>(power->Right.get())) {
                exponent->Value = ValueNegate(exponent->Value);
                if (numeratorOne)
                    return r->Normalize();
                return Binary(boMultiply, l->Normalize(), r->Normalize());
            }
        }
        TQVKExprPtr p;
        if (const auto *u = QVKNodeAs<TQVKExprUnary>(Right))
            p = Binary(boMultiply, Lit(-1), Binary(boPower, u->Operand->Normalize(), MinusOneTimesOne()));
        else
            p = Binary(boPower, r->Normalize(), MinusOneTimesOne());
        if (numeratorOne)
            return p;
        return Binary(boMultiply, l->Normalize(), std::move(p));
    }
    default:
        return Binary(Node.Op, std::move(L), Right->Normalize());
    }
}

// The folded form of Node whose left operand's folded form is L.
TQVKExprPtr SimplifyOver(const TQVKExprBinary &Node, TQVKExprPtr L, IQVKProblem *Problem, const QString &Format)
{
    const int Op = Node.Op;
    TQVKExprPtr l = std::move(L);
    TQVKExprPtr r = Node.Right->Simplify(Problem, Format);
    const bool arithmetic = Op == boAdd || Op == boSubtract || Op == boMultiply || Op == boDivide || Op == boPower;
    if (!arithmetic || !l->IsNumber() || !r->IsNumber())
        return Binary(Op, std::move(l), std::move(r));

    // The values are those of the node's own operands; the folded forms
    // only decide whether both sides are numbers.
    double a = Node.Left->Eval().ToReal();
    double b = Node.Right->Eval().ToReal();
    // While arithmetic is strict a fold overflows or divides by zero as the
    // evaluation of the same operands would.
    switch (Op) {
    case boAdd: return SignedLiteral(Problem, Format, CheckFloatResult(a + b, a, b));
    case boSubtract: return SignedLiteral(Problem, Format, CheckFloatResult(a - b, a, b));
    case boMultiply: return SignedLiteral(Problem, Format, CheckFloatResult(a * b, a, b));
    case boPower: {
        // Zero to a negative power is a pole, a division by zero.
        if (a == 0 && b < 0)
            return SignedLiteral(Problem, Format, StrictDivide(1.0, 0.0));
        const double p = RealPower(a, b);
        // The real power has no value for a negative base and a fractional
        // exponent, strict or not.
        if (std::isnan(p) && !std::isnan(a) && !std::isnan(b))
            throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
        return SignedLiteral(Problem, Format, CheckFloatResult(p, a, b));
    }
    default: break;
    }

    // Division: the fraction in lowest terms, the sign in front.
    const int g = FloatGcd(a, b);
    const bool negative = a * b < 0;
    a = std::fabs(a);
    b = std::fabs(b);
    TQVKExprPtr result;
    if (g != 0 && std::fabs(b / g - 1) > 1e-6)
        result = Binary(boDivide, MakeFormattedLiteral(Problem, Format, a / g), MakeFormattedLiteral(Problem, Format, b / g));
    else if (g != 0)
        result = MakeFormattedLiteral(Problem, Format, a / g);
    else
        result = MakeFormattedLiteral(Problem, Format, StrictDivide(a, b));
    if (negative)
        return std::make_unique<TQVKExprUnary>(uoMinus, std::move(result));
    return result;
}

} // namespace

// Both forms are built along the spine from its bottom up, each node over
// the form already made of its left operand.

TQVKExprPtr TQVKExprBinary::Normalize() const
{
    const std::vector<const TQVKExprBinary *> spine = LeftSpineOf(*this);
    // Every division normalises the normal form of its left operand once
    // more, so the work grows with the square of the divisions in a chain.
    // Up to the length chains had before they were walked in a loop that
    // stays well under a second; beyond it the form is refused (an answer
    // check then finds the answer wrong) instead of working for minutes.
    if (std::count_if(spine.begin(), spine.end(), [](const TQVKExprBinary *Node) { return Node->Op == boDivide; }) >
        kMaxNormalDivisions)
        throw EQVKExprError(QStringLiteral("Expression is nested too deeply"));
    TQVKExprPtr form = spine.back()->Left->Normalize();
    for (auto it = spine.rbegin(); it != spine.rend(); ++it)
        form = NormalizeOver(**it, std::move(form));
    return form;
}

TQVKExprPtr TQVKExprBinary::Simplify(IQVKProblem *Problem, const QString &Format) const
{
    const std::vector<const TQVKExprBinary *> spine = LeftSpineOf(*this);
    TQVKExprPtr form = spine.back()->Left->Simplify(Problem, Format);
    for (auto it = spine.rbegin(); it != spine.rend(); ++it)
        form = SimplifyOver(**it, std::move(form), Problem, Format);
    return form;
}

// ---------------------------------------------------------------------------
// TQVKExprRelational

bool TQVKExprRelational::IsNumber() const { return false; }
bool TQVKExprRelational::IsConstant() const { return false; }
bool TQVKExprRelational::IsSimpleQuotient() const { return false; }
bool TQVKExprRelational::IsFraction() const { return false; }
bool TQVKExprRelational::IsReducedFraction() const { return false; }
bool TQVKExprRelational::IsNumericProduct() const { return false; }
bool TQVKExprRelational::IsInteger() const { return false; }
bool TQVKExprRelational::HasRequiredCommas() const { return true; }

bool TQVKExprRelational::Equals(const TQVKExpr *Other) const
{
    const auto *other = QVKNodeAs<TQVKExprRelational>(Other);
    return other && other->Op == Op && Same(Left.get(), other->Left.get()) && Same(Right.get(), other->Right.get());
}

bool TQVKExprRelational::IsSimilar(const TQVKExpr *Other, bool Option) const
{
    const auto *other = QVKNodeAs<TQVKExprRelational>(Other);
    return other && other->Op == Op && Similar(Left.get(), other->Left.get(), Option) &&
           Similar(Right.get(), other->Right.get(), Option);
}

bool TQVKExprRelational::IsSimpleTerm() const { return false; }
bool TQVKExprRelational::IsMixedNumber() const { return false; }
bool TQVKExprRelational::IsEquation() const { return EquationMode && Op == roEQ; }
const TQVKExpr *TQVKExprRelational::FindDivision() const { return nullptr; }
const TQVKExpr *TQVKExprRelational::FindOrderedPair() const { return nullptr; }

TQVKExprPtr TQVKExprRelational::Normalize() const
{
    return std::make_unique<TQVKExprRelational>(Problem, Op, Left->Normalize(), Right->Normalize(), false);
}

TQVKExprPtr TQVKExprRelational::Simplify(IQVKProblem *, const QString &) const { return Clone(); }

// ---------------------------------------------------------------------------
// TQVKExprUnary: the predicates pass to the operand.

bool TQVKExprUnary::IsNumber() const { return Operand->IsNumber(); }
bool TQVKExprUnary::IsConstant() const { return Operand->IsConstant(); }
bool TQVKExprUnary::IsSimpleQuotient() const { return Operand->IsSimpleQuotient(); }
bool TQVKExprUnary::IsFraction() const { return Operand->IsFraction(); }
bool TQVKExprUnary::IsReducedFraction() const { return Operand->IsReducedFraction(); }
bool TQVKExprUnary::IsNumericProduct() const { return Operand->IsNumericProduct(); }
bool TQVKExprUnary::IsInteger() const { return Operand->IsInteger(); }
bool TQVKExprUnary::HasRequiredCommas() const { return Operand->HasRequiredCommas(); }

bool TQVKExprUnary::Equals(const TQVKExpr *Other) const
{
    // The operator is not compared: -x equals "not x".
    const auto *other = QVKNodeAs<TQVKExprUnary>(Other);
    return other && Same(Operand.get(), other->Operand.get());
}

bool TQVKExprUnary::IsSimilar(const TQVKExpr *Other, bool Option) const
{
    const auto *other = QVKNodeAs<TQVKExprUnary>(Other);
    return other && Similar(Operand.get(), other->Operand.get(), Option);
}

bool TQVKExprUnary::IsSimpleTerm() const { return false; }
bool TQVKExprUnary::IsMixedNumber() const { return Operand->IsMixedNumber(); }
bool TQVKExprUnary::IsEquation() const { return false; }
const TQVKExpr *TQVKExprUnary::FindDivision() const { return Operand->FindDivision(); }
const TQVKExpr *TQVKExprUnary::FindOrderedPair() const { return Operand->FindOrderedPair(); }

TQVKExprPtr TQVKExprUnary::Normalize() const
{
    return Binary(boMultiply, Lit(-1), Operand->Normalize());
}

TQVKExprPtr TQVKExprUnary::Simplify(IQVKProblem *, const QString &) const { return Clone(); }

// ---------------------------------------------------------------------------
// TQVKExprParen

bool TQVKExprParen::IsNumber() const { return false; }
bool TQVKExprParen::IsConstant() const { return Inner->IsConstant(); }
bool TQVKExprParen::IsSimpleQuotient() const { return false; }
bool TQVKExprParen::IsFraction() const { return false; }
bool TQVKExprParen::IsReducedFraction() const { return false; }
bool TQVKExprParen::IsNumericProduct() const { return false; }
bool TQVKExprParen::IsInteger() const { return false; }
bool TQVKExprParen::HasRequiredCommas() const { return Inner->HasRequiredCommas(); }

bool TQVKExprParen::Equals(const TQVKExpr *Other) const
{
    const auto *other = QVKNodeAs<TQVKExprParen>(Other);
    return other && Same(Inner.get(), other->Inner.get());
}

bool TQVKExprParen::IsSimilar(const TQVKExpr *Other, bool Option) const
{
    const auto *other = QVKNodeAs<TQVKExprParen>(Other);
    return other && Similar(Inner.get(), other->Inner.get(), Option);
}

bool TQVKExprParen::IsSimpleTerm() const { return false; }
bool TQVKExprParen::IsMixedNumber() const { return false; }
bool TQVKExprParen::IsEquation() const { return false; }
const TQVKExpr *TQVKExprParen::FindDivision() const { return nullptr; }
const TQVKExpr *TQVKExprParen::FindOrderedPair() const { return nullptr; }

TQVKExprPtr TQVKExprParen::Normalize() const { return std::make_unique<TQVKExprParen>(Inner->Normalize()); }
TQVKExprPtr TQVKExprParen::Simplify(IQVKProblem *, const QString &) const { return Clone(); }

// ---------------------------------------------------------------------------
// TQVKExprMixedNum

bool TQVKExprMixedNum::IsNumber() const { return true; }
bool TQVKExprMixedNum::IsConstant() const { return true; }
bool TQVKExprMixedNum::IsSimpleQuotient() const { return false; }
bool TQVKExprMixedNum::IsFraction() const { return false; }
bool TQVKExprMixedNum::IsReducedFraction() const { return false; }
bool TQVKExprMixedNum::IsNumericProduct() const { return true; }
bool TQVKExprMixedNum::IsInteger() const { return false; }

bool TQVKExprMixedNum::HasRequiredCommas() const
{
    return Whole->HasRequiredCommas() && Numerator->HasRequiredCommas() && Denominator->HasRequiredCommas();
}

bool TQVKExprMixedNum::Equals(const TQVKExpr *Other) const
{
    const auto *other = QVKNodeAs<TQVKExprMixedNum>(Other);
    return other && Same(Whole.get(), other->Whole.get()) && Same(Numerator.get(), other->Numerator.get()) &&
           Same(Denominator.get(), other->Denominator.get());
}

bool TQVKExprMixedNum::IsSimilar(const TQVKExpr *Other, bool) const { return Equals(Other); }

bool TQVKExprMixedNum::IsSimpleTerm() const
{
    try {
        return NotBelowZero(Whole->Eval());
    } catch (const Exception &) {
        return false;
    }
}

bool TQVKExprMixedNum::IsMixedNumber() const { return true; }
bool TQVKExprMixedNum::IsEquation() const { return false; }
const TQVKExpr *TQVKExprMixedNum::FindDivision() const { return nullptr; }
const TQVKExpr *TQVKExprMixedNum::FindOrderedPair() const { return nullptr; }
TQVKExprPtr TQVKExprMixedNum::Normalize() const { return Clone(); }
TQVKExprPtr TQVKExprMixedNum::Simplify(IQVKProblem *, const QString &) const { return Clone(); }

// ---------------------------------------------------------------------------
// TQVKExprOrderedPair: both coordinates must have the form asked for.

bool TQVKExprOrderedPair::IsNumber() const { return First->IsNumber() && Second->IsNumber(); }
bool TQVKExprOrderedPair::IsConstant() const { return false; }

bool TQVKExprOrderedPair::IsSimpleQuotient() const
{
    return (First->IsSimpleQuotient() || First->IsInteger()) && (Second->IsSimpleQuotient() || Second->IsInteger());
}

bool TQVKExprOrderedPair::IsFraction() const
{
    return (First->IsFraction() || First->IsInteger()) && (Second->IsFraction() || Second->IsInteger());
}

bool TQVKExprOrderedPair::IsReducedFraction() const
{
    return First->IsReducedFraction() && Second->IsReducedFraction();
}

bool TQVKExprOrderedPair::IsNumericProduct() const
{
    return (First->IsNumericProduct() || First->IsNumber()) && (Second->IsNumericProduct() || Second->IsNumber());
}

bool TQVKExprOrderedPair::IsInteger() const { return false; }
bool TQVKExprOrderedPair::HasRequiredCommas() const { return false; }

bool TQVKExprOrderedPair::Equals(const TQVKExpr *Other) const
{
    const auto *other = QVKNodeAs<TQVKExprOrderedPair>(Other);
    return other && Same(First.get(), other->First.get()) && Same(Second.get(), other->Second.get());
}

bool TQVKExprOrderedPair::IsSimilar(const TQVKExpr *Other, bool Option) const
{
    const auto *other = QVKNodeAs<TQVKExprOrderedPair>(Other);
    return other && Similar(First.get(), other->First.get(), Option) &&
           Similar(Second.get(), other->Second.get(), Option);
}

bool TQVKExprOrderedPair::IsSimpleTerm() const { return true; }
bool TQVKExprOrderedPair::IsMixedNumber() const { return false; }
bool TQVKExprOrderedPair::IsEquation() const { return false; }

const TQVKExpr *TQVKExprOrderedPair::FindDivision() const
{
    if (const TQVKExpr *d = First->FindDivision())
        return d;
    return Second->FindDivision();
}

const TQVKExpr *TQVKExprOrderedPair::FindOrderedPair() const { return this; }

TQVKExprPtr TQVKExprOrderedPair::Normalize() const
{
    return std::make_unique<TQVKExprOrderedPair>(First->Normalize(), Second->Normalize());
}

TQVKExprPtr TQVKExprOrderedPair::Simplify(IQVKProblem *, const QString &) const { return Clone(); }
