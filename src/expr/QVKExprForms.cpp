// Answer-form predicates, structural equality and normal forms of the core
// node kinds. These are the first, plain versions: every predicate gives the
// protocol's base answer except where the parser already relies on one
// (IsNumber, for "sin^-1 x"), Equals is a plain structural comparison, and
// Normalize and Simplify copy the tree.

#include "expr/QVKExpr.h"

namespace {

bool Same(const TQVKExpr *A, const TQVKExpr *B)
{
    return A && B && A->Equals(B);
}

} // namespace

// ---------------------------------------------------------------------------
// TQVKExprLiteral

bool TQVKExprLiteral::IsNumber() const
{
    return true;
}

bool TQVKExprLiteral::IsConstant() const
{
    return TQVKExpr::IsConstant();
}

bool TQVKExprLiteral::IsSimpleQuotient() const
{
    return TQVKExpr::IsSimpleQuotient();
}

bool TQVKExprLiteral::IsFraction() const
{
    return TQVKExpr::IsFraction();
}

bool TQVKExprLiteral::IsReducedFraction() const
{
    return TQVKExpr::IsReducedFraction();
}

bool TQVKExprLiteral::IsNumericProduct() const
{
    return TQVKExpr::IsNumericProduct();
}

bool TQVKExprLiteral::IsInteger() const
{
    return TQVKExpr::IsInteger();
}

bool TQVKExprLiteral::HasRequiredCommas() const
{
    return TQVKExpr::HasRequiredCommas();
}

bool TQVKExprLiteral::Equals(const TQVKExpr *Other) const
{
    const auto *other = dynamic_cast<const TQVKExprLiteral *>(Other);
    if (!other)
        return false;
    try {
        return ValueEquals(Value, other->Value);
    } catch (const Exception &) {
        return false;
    }
}

bool TQVKExprLiteral::IsSimilar(const TQVKExpr *Other, bool Option) const
{
    return TQVKExpr::IsSimilar(Other, Option);
}

bool TQVKExprLiteral::IsSimpleTerm() const
{
    return TQVKExpr::IsSimpleTerm();
}

bool TQVKExprLiteral::IsMixedNumber() const
{
    return TQVKExpr::IsMixedNumber();
}

bool TQVKExprLiteral::IsEquation() const
{
    return TQVKExpr::IsEquation();
}

const TQVKExpr *TQVKExprLiteral::FindDivision() const
{
    return TQVKExpr::FindDivision();
}

const TQVKExpr *TQVKExprLiteral::FindOrderedPair() const
{
    return TQVKExpr::FindOrderedPair();
}

TQVKExprPtr TQVKExprLiteral::Normalize() const
{
    return Clone();
}

TQVKExprPtr TQVKExprLiteral::Simplify(IQVKProblem *, const QString &) const
{
    return Clone();
}

// ---------------------------------------------------------------------------
// TQVKExprList

bool TQVKExprList::IsNumber() const
{
    return TQVKExpr::IsNumber();
}

bool TQVKExprList::IsConstant() const
{
    return TQVKExpr::IsConstant();
}

bool TQVKExprList::IsSimpleQuotient() const
{
    return TQVKExpr::IsSimpleQuotient();
}

bool TQVKExprList::IsFraction() const
{
    return TQVKExpr::IsFraction();
}

bool TQVKExprList::IsReducedFraction() const
{
    return TQVKExpr::IsReducedFraction();
}

bool TQVKExprList::IsNumericProduct() const
{
    return TQVKExpr::IsNumericProduct();
}

bool TQVKExprList::IsInteger() const
{
    return TQVKExpr::IsInteger();
}

bool TQVKExprList::HasRequiredCommas() const
{
    return TQVKExpr::HasRequiredCommas();
}

bool TQVKExprList::Equals(const TQVKExpr *Other) const
{
    const auto *other = dynamic_cast<const TQVKExprList *>(Other);
    if (!other || other->Items.size() != Items.size())
        return false;
    for (size_t i = 0; i < Items.size(); ++i)
        if (!Same(Items[i].get(), other->Items[i].get()))
            return false;
    return true;
}

bool TQVKExprList::IsSimilar(const TQVKExpr *Other, bool Option) const
{
    return TQVKExpr::IsSimilar(Other, Option);
}

bool TQVKExprList::IsSimpleTerm() const
{
    return TQVKExpr::IsSimpleTerm();
}

bool TQVKExprList::IsMixedNumber() const
{
    return TQVKExpr::IsMixedNumber();
}

bool TQVKExprList::IsEquation() const
{
    return TQVKExpr::IsEquation();
}

const TQVKExpr *TQVKExprList::FindDivision() const
{
    return TQVKExpr::FindDivision();
}

const TQVKExpr *TQVKExprList::FindOrderedPair() const
{
    return TQVKExpr::FindOrderedPair();
}

TQVKExprPtr TQVKExprList::Normalize() const
{
    return Clone();
}

TQVKExprPtr TQVKExprList::Simplify(IQVKProblem *, const QString &) const
{
    return Clone();
}

// ---------------------------------------------------------------------------
// TQVKExprBinary

bool TQVKExprBinary::IsNumber() const
{
    return TQVKExpr::IsNumber();
}

bool TQVKExprBinary::IsConstant() const
{
    return TQVKExpr::IsConstant();
}

bool TQVKExprBinary::IsSimpleQuotient() const
{
    return TQVKExpr::IsSimpleQuotient();
}

bool TQVKExprBinary::IsFraction() const
{
    return TQVKExpr::IsFraction();
}

bool TQVKExprBinary::IsReducedFraction() const
{
    return TQVKExpr::IsReducedFraction();
}

bool TQVKExprBinary::IsNumericProduct() const
{
    return TQVKExpr::IsNumericProduct();
}

bool TQVKExprBinary::IsInteger() const
{
    return TQVKExpr::IsInteger();
}

bool TQVKExprBinary::HasRequiredCommas() const
{
    return TQVKExpr::HasRequiredCommas();
}

bool TQVKExprBinary::Equals(const TQVKExpr *Other) const
{
    const auto *other = dynamic_cast<const TQVKExprBinary *>(Other);
    return other && other->Op == Op && Same(Left.get(), other->Left.get()) && Same(Right.get(), other->Right.get());
}

bool TQVKExprBinary::IsSimilar(const TQVKExpr *Other, bool Option) const
{
    return TQVKExpr::IsSimilar(Other, Option);
}

bool TQVKExprBinary::IsSimpleTerm() const
{
    return TQVKExpr::IsSimpleTerm();
}

bool TQVKExprBinary::IsMixedNumber() const
{
    return TQVKExpr::IsMixedNumber();
}

bool TQVKExprBinary::IsEquation() const
{
    return TQVKExpr::IsEquation();
}

const TQVKExpr *TQVKExprBinary::FindDivision() const
{
    return TQVKExpr::FindDivision();
}

const TQVKExpr *TQVKExprBinary::FindOrderedPair() const
{
    return TQVKExpr::FindOrderedPair();
}

TQVKExprPtr TQVKExprBinary::Normalize() const
{
    return Clone();
}

TQVKExprPtr TQVKExprBinary::Simplify(IQVKProblem *, const QString &) const
{
    return Clone();
}

// ---------------------------------------------------------------------------
// TQVKExprRelational

bool TQVKExprRelational::IsNumber() const
{
    return TQVKExpr::IsNumber();
}

bool TQVKExprRelational::IsConstant() const
{
    return TQVKExpr::IsConstant();
}

bool TQVKExprRelational::IsSimpleQuotient() const
{
    return TQVKExpr::IsSimpleQuotient();
}

bool TQVKExprRelational::IsFraction() const
{
    return TQVKExpr::IsFraction();
}

bool TQVKExprRelational::IsReducedFraction() const
{
    return TQVKExpr::IsReducedFraction();
}

bool TQVKExprRelational::IsNumericProduct() const
{
    return TQVKExpr::IsNumericProduct();
}

bool TQVKExprRelational::IsInteger() const
{
    return TQVKExpr::IsInteger();
}

bool TQVKExprRelational::HasRequiredCommas() const
{
    return TQVKExpr::HasRequiredCommas();
}

bool TQVKExprRelational::Equals(const TQVKExpr *Other) const
{
    const auto *other = dynamic_cast<const TQVKExprRelational *>(Other);
    return other && other->Op == Op && Same(Left.get(), other->Left.get()) && Same(Right.get(), other->Right.get());
}

bool TQVKExprRelational::IsSimilar(const TQVKExpr *Other, bool Option) const
{
    return TQVKExpr::IsSimilar(Other, Option);
}

bool TQVKExprRelational::IsSimpleTerm() const
{
    return TQVKExpr::IsSimpleTerm();
}

bool TQVKExprRelational::IsMixedNumber() const
{
    return TQVKExpr::IsMixedNumber();
}

bool TQVKExprRelational::IsEquation() const
{
    return EquationMode && Op == roEQ;
}

const TQVKExpr *TQVKExprRelational::FindDivision() const
{
    return TQVKExpr::FindDivision();
}

const TQVKExpr *TQVKExprRelational::FindOrderedPair() const
{
    return TQVKExpr::FindOrderedPair();
}

TQVKExprPtr TQVKExprRelational::Normalize() const
{
    return Clone();
}

TQVKExprPtr TQVKExprRelational::Simplify(IQVKProblem *, const QString &) const
{
    return Clone();
}

// ---------------------------------------------------------------------------
// TQVKExprUnary

bool TQVKExprUnary::IsNumber() const
{
    return Operand->IsNumber();
}

bool TQVKExprUnary::IsConstant() const
{
    return TQVKExpr::IsConstant();
}

bool TQVKExprUnary::IsSimpleQuotient() const
{
    return TQVKExpr::IsSimpleQuotient();
}

bool TQVKExprUnary::IsFraction() const
{
    return TQVKExpr::IsFraction();
}

bool TQVKExprUnary::IsReducedFraction() const
{
    return TQVKExpr::IsReducedFraction();
}

bool TQVKExprUnary::IsNumericProduct() const
{
    return TQVKExpr::IsNumericProduct();
}

bool TQVKExprUnary::IsInteger() const
{
    return TQVKExpr::IsInteger();
}

bool TQVKExprUnary::HasRequiredCommas() const
{
    return TQVKExpr::HasRequiredCommas();
}

bool TQVKExprUnary::Equals(const TQVKExpr *Other) const
{
    const auto *other = dynamic_cast<const TQVKExprUnary *>(Other);
    return other && Same(Operand.get(), other->Operand.get());
}

bool TQVKExprUnary::IsSimilar(const TQVKExpr *Other, bool Option) const
{
    return TQVKExpr::IsSimilar(Other, Option);
}

bool TQVKExprUnary::IsSimpleTerm() const
{
    return TQVKExpr::IsSimpleTerm();
}

bool TQVKExprUnary::IsMixedNumber() const
{
    return TQVKExpr::IsMixedNumber();
}

bool TQVKExprUnary::IsEquation() const
{
    return TQVKExpr::IsEquation();
}

const TQVKExpr *TQVKExprUnary::FindDivision() const
{
    return TQVKExpr::FindDivision();
}

const TQVKExpr *TQVKExprUnary::FindOrderedPair() const
{
    return TQVKExpr::FindOrderedPair();
}

TQVKExprPtr TQVKExprUnary::Normalize() const
{
    return Clone();
}

TQVKExprPtr TQVKExprUnary::Simplify(IQVKProblem *, const QString &) const
{
    return Clone();
}

// ---------------------------------------------------------------------------
// TQVKExprParen

bool TQVKExprParen::IsNumber() const
{
    return TQVKExpr::IsNumber();
}

bool TQVKExprParen::IsConstant() const
{
    return TQVKExpr::IsConstant();
}

bool TQVKExprParen::IsSimpleQuotient() const
{
    return TQVKExpr::IsSimpleQuotient();
}

bool TQVKExprParen::IsFraction() const
{
    return TQVKExpr::IsFraction();
}

bool TQVKExprParen::IsReducedFraction() const
{
    return TQVKExpr::IsReducedFraction();
}

bool TQVKExprParen::IsNumericProduct() const
{
    return TQVKExpr::IsNumericProduct();
}

bool TQVKExprParen::IsInteger() const
{
    return TQVKExpr::IsInteger();
}

bool TQVKExprParen::HasRequiredCommas() const
{
    return TQVKExpr::HasRequiredCommas();
}

bool TQVKExprParen::Equals(const TQVKExpr *Other) const
{
    const auto *other = dynamic_cast<const TQVKExprParen *>(Other);
    return other && Same(Inner.get(), other->Inner.get());
}

bool TQVKExprParen::IsSimilar(const TQVKExpr *Other, bool Option) const
{
    return TQVKExpr::IsSimilar(Other, Option);
}

bool TQVKExprParen::IsSimpleTerm() const
{
    return TQVKExpr::IsSimpleTerm();
}

bool TQVKExprParen::IsMixedNumber() const
{
    return TQVKExpr::IsMixedNumber();
}

bool TQVKExprParen::IsEquation() const
{
    return TQVKExpr::IsEquation();
}

const TQVKExpr *TQVKExprParen::FindDivision() const
{
    return TQVKExpr::FindDivision();
}

const TQVKExpr *TQVKExprParen::FindOrderedPair() const
{
    return TQVKExpr::FindOrderedPair();
}

TQVKExprPtr TQVKExprParen::Normalize() const
{
    return Clone();
}

TQVKExprPtr TQVKExprParen::Simplify(IQVKProblem *, const QString &) const
{
    return Clone();
}

// ---------------------------------------------------------------------------
// TQVKExprMixedNum

bool TQVKExprMixedNum::IsNumber() const
{
    return true;
}

bool TQVKExprMixedNum::IsConstant() const
{
    return TQVKExpr::IsConstant();
}

bool TQVKExprMixedNum::IsSimpleQuotient() const
{
    return TQVKExpr::IsSimpleQuotient();
}

bool TQVKExprMixedNum::IsFraction() const
{
    return TQVKExpr::IsFraction();
}

bool TQVKExprMixedNum::IsReducedFraction() const
{
    return TQVKExpr::IsReducedFraction();
}

bool TQVKExprMixedNum::IsNumericProduct() const
{
    return TQVKExpr::IsNumericProduct();
}

bool TQVKExprMixedNum::IsInteger() const
{
    return TQVKExpr::IsInteger();
}

bool TQVKExprMixedNum::HasRequiredCommas() const
{
    return TQVKExpr::HasRequiredCommas();
}

bool TQVKExprMixedNum::Equals(const TQVKExpr *Other) const
{
    const auto *other = dynamic_cast<const TQVKExprMixedNum *>(Other);
    return other && Same(Whole.get(), other->Whole.get()) && Same(Numerator.get(), other->Numerator.get()) &&
           Same(Denominator.get(), other->Denominator.get());
}

bool TQVKExprMixedNum::IsSimilar(const TQVKExpr *Other, bool Option) const
{
    return TQVKExpr::IsSimilar(Other, Option);
}

bool TQVKExprMixedNum::IsSimpleTerm() const
{
    return TQVKExpr::IsSimpleTerm();
}

bool TQVKExprMixedNum::IsMixedNumber() const
{
    return TQVKExpr::IsMixedNumber();
}

bool TQVKExprMixedNum::IsEquation() const
{
    return TQVKExpr::IsEquation();
}

const TQVKExpr *TQVKExprMixedNum::FindDivision() const
{
    return TQVKExpr::FindDivision();
}

const TQVKExpr *TQVKExprMixedNum::FindOrderedPair() const
{
    return TQVKExpr::FindOrderedPair();
}

TQVKExprPtr TQVKExprMixedNum::Normalize() const
{
    return Clone();
}

TQVKExprPtr TQVKExprMixedNum::Simplify(IQVKProblem *, const QString &) const
{
    return Clone();
}

// ---------------------------------------------------------------------------
// TQVKExprOrderedPair

bool TQVKExprOrderedPair::IsNumber() const
{
    return First->IsNumber() && Second->IsNumber();
}

bool TQVKExprOrderedPair::IsConstant() const
{
    return TQVKExpr::IsConstant();
}

bool TQVKExprOrderedPair::IsSimpleQuotient() const
{
    return TQVKExpr::IsSimpleQuotient();
}

bool TQVKExprOrderedPair::IsFraction() const
{
    return TQVKExpr::IsFraction();
}

bool TQVKExprOrderedPair::IsReducedFraction() const
{
    return TQVKExpr::IsReducedFraction();
}

bool TQVKExprOrderedPair::IsNumericProduct() const
{
    return TQVKExpr::IsNumericProduct();
}

bool TQVKExprOrderedPair::IsInteger() const
{
    return TQVKExpr::IsInteger();
}

bool TQVKExprOrderedPair::HasRequiredCommas() const
{
    return TQVKExpr::HasRequiredCommas();
}

bool TQVKExprOrderedPair::Equals(const TQVKExpr *Other) const
{
    const auto *other = dynamic_cast<const TQVKExprOrderedPair *>(Other);
    return other && Same(First.get(), other->First.get()) && Same(Second.get(), other->Second.get());
}

bool TQVKExprOrderedPair::IsSimilar(const TQVKExpr *Other, bool Option) const
{
    return TQVKExpr::IsSimilar(Other, Option);
}

bool TQVKExprOrderedPair::IsSimpleTerm() const
{
    return TQVKExpr::IsSimpleTerm();
}

bool TQVKExprOrderedPair::IsMixedNumber() const
{
    return TQVKExpr::IsMixedNumber();
}

bool TQVKExprOrderedPair::IsEquation() const
{
    return TQVKExpr::IsEquation();
}

const TQVKExpr *TQVKExprOrderedPair::FindDivision() const
{
    return TQVKExpr::FindDivision();
}

const TQVKExpr *TQVKExprOrderedPair::FindOrderedPair() const
{
    return TQVKExpr::FindOrderedPair();
}

TQVKExprPtr TQVKExprOrderedPair::Normalize() const
{
    return Clone();
}

TQVKExprPtr TQVKExprOrderedPair::Simplify(IQVKProblem *, const QString &) const
{
    return Clone();
}
