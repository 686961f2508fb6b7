#pragma once
// The built-in function node: a call of one of the 55 functions of the
// expression language (square root, rounding, min/max, IfThen, the array
// functions...). The table below is the one place that names them: the
// parser builds nodes by code, and evaluation, text and markup read the
// name from the table.
//
// Ownership: the node owns its arguments (its children). A function whose
// first argument is an array is mapped over the array, except "min", "max"
// and "SubArray", which take arrays whole.

#include "expr/QVKExpr.h"

#include <QString>

#include <cmath>

// Function codes, in table order (the code is what the node stores).
enum TQVKFunctionCode : int {
    fnAbs = 0,
    fnSin = 1,
    fnCos = 2,
    fnTan = 3,
    fnArcSin = 4,
    fnArcCos = 5,
    fnArcTan = 6,
    fnExp = 7,
    fnLog = 8,
    fnSqrt = 9,
    fnLn = 10,
    fnFloor = 11,
    fnCeil = 12,
    fnLogX = 13,
    fnRtX = 14,
    fnGcf = 15,
    fnDiv = 16,
    fnMod = 17,
    fnMin = 18,
    fnMax = 19,
    fnPerm = 20,
    fnComb = 21,
    fnSimpAB = 22,
    fnSimpBA = 23,
    fnGcs = 24,
    fnGcsr = 25,
    fnLcm = 26,
    fnTrunc = 27,
    fnRound = 28,
    fnFact = 29,
    fnDivX = 30,
    fnSec = 31,
    fnCsc = 32,
    fnCot = 33,
    fnArcSec = 34,
    fnArcCsc = 35,
    fnArcCot = 36,
    fnIfThen = 37,
    fnFillArray = 38,
    fnSubArray = 39,
    fnFrac2Mnum = 40,
    fnEqCase = 41,
    fnNEqCase = 42,
    fnSinh = 43,
    fnCosh = 44,
    fnTanh = 45,
    fnCsch = 46,
    fnSech = 47,
    fnCoth = 48,
    fnArcSinh = 49,
    fnArcCosh = 50,
    fnArcTanh = 51,
    fnArcCsch = 52,
    fnArcSech = 53,
    fnArcCoth = 54
};

inline constexpr int QVKFunctionCount = 55;

// The name stored for a code ("abs", "IfThen", ...); empty outside 0..54.
QString QVKFunctionName(int Code);
// The code of a name as the table spells it (letter case counts), or -1.
int QVKFunctionCode(const QString &Name);

// A literal for a folded number: the real X when Format is blank (or there
// is no problem to format with), else a formatted number whose text is the
// problem's formatting of X by the template Format.
TQVKExprPtr MakeFormattedLiteral(IQVKProblem *Problem, const QString &Format, double X);

// Whether Code is one of the functions worked on complex numbers (the
// trigonometric, hyperbolic and exponential families, ln and sqrt).
bool IsComplexFunction(int Code);

// The same functions on a real inside their real domain, where the complex
// result has no imaginary part: the real library call gives that value
// directly and spares the complex arithmetic on the common path. False when
// X lies outside the domain (the complex path then decides).
[[gnu::always_inline]] inline bool RealFunction(int Code, double X, double &Result)
{
    switch (Code) {
    case fnSin: Result = std::sin(X); return true;
    case fnCos: Result = std::cos(X); return true;
    case fnTan: Result = std::tan(X); return true;
    case fnArcTan: Result = std::atan(X); return true;
    case fnExp: Result = std::exp(X); return true;
    case fnSinh: Result = std::sinh(X); return true;
    case fnCosh: Result = std::cosh(X); return true;
    case fnTanh: Result = std::tanh(X); return true;
    case fnArcSinh: Result = std::asinh(X); return true;
    case fnSqrt:
        if (X < 0)
            return false;
        Result = std::sqrt(X);
        return true;
    case fnLn:
        if (!(X > 0))
            return false;
        Result = std::log(X);
        return true;
    case fnArcSin:
    case fnArcCos:
        if (!(std::fabs(X) <= 1))
            return false;
        Result = Code == fnArcSin ? std::asin(X) : std::acos(X);
        return true;
    default:
        return false;
    }
}

class TQVKExprFunction : public TQVKExpr
{
public:
    // Null entries of Args are skipped.
    TQVKExprFunction(int ACode, TQVKExprList_t AArgs = {});

    std::uint8_t Code;
    TQVKExprList_t Args;
    // Set by the parser when an inverse function was written as the name
    // raised to -1 ("sin^-1 x"); only the markup reads it, clones drop it.
    bool InverseNotation = false;

    // Appends Node when it is not null.
    void AddArg(TQVKExprPtr Node);

    QString Name() const { return QVKFunctionName(Code); }

    void Evaluate(TQVKValue &Result) const override;
    TQVKFastValue EvaluateFast(TQVKValue &Scratch) const override;
    void ToText(QString &Text) const override;
    int GetChildCount() const override;
    // Out of range: EListError.
    TQVKExpr *GetChild(int Index) const override;
    // Below the count replaces, at the count appends, beyond fails with
    // "Can not add expression at position %d".
    void SetChild(int Index, TQVKExprPtr Node) override;
    bool HasRequiredCommas() const override;
    bool Equals(const TQVKExpr *Other) const override;
    bool IsSimilar(const TQVKExpr *Other, bool Option) const override;
    bool IsSimpleTerm() const override;
    TQVKExprPtr Clone() const override;
    TQVKExprPtr Normalize() const override;
    TQVKExprPtr Simplify(IQVKProblem *Problem, const QString &Format) const override;
    void ToMarkup(bool KeepVariables, QString &Text) const override;

    // The argument part of the markup as it follows the function's name:
    // "" without arguments; for one argument its own markup when it is a
    // parenthesised node, " " + markup when it is a simple term, else
    // "(" + markup + ")"; for several "(" + markups joined by "," + ")".
    // A power in function-power notation writes it after "name@SUP{e}".
    QString ArgumentMarkup(bool KeepVariables) const;

    // The whole, numerator and denominator that "Frac2Mnum" is written as.
    // Raises "First parameter of Frac2Mnum must be an integer" and its
    // second and third parameter variants.
    struct TMixedParts {
        qint64 Whole;
        qint64 Num;
        qint64 Den;
    };
    TMixedParts MixedNumberParts() const;

private:
    // The function computed once on the argument values a, b, c.
    TQVKValue Compute(const TQVKValue &A, const TQVKValue &B, const TQVKValue &C) const;
    TQVKValue MinMax() const;
    // MinMax for the numeric path: plain reals are compared as they come.
    TQVKFastValue MinMaxFast(TQVKValue &Scratch) const;
    void EvaluateWith(const TQVKValue &A, TQVKValue &Result) const;
};
