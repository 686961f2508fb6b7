#include "expr/KVFinancial.h"

#include <cmath>

namespace {
// Zero is avoided as an iterate because the models divide by the rate.
double AvoidZero(double X)
{
    return X == 0 ? 1e-8 : X;
}
} // namespace

double TQVKNewtonRamson::Solve(double X0, double Step) const
{
    double x0 = AvoidZero(X0);
    double x1 = AvoidZero(x0 + Step);
    double f0 = Func(x0);
    double f1 = Func(x1);
    int k = 0;
    for (;;) {
        // A NaN residual fails every comparison, so the stopping test alone
        // would take it for convergence and hand back a meaningless root. A
        // NaN at the older point does not spoil a root already found, but
        // would make the next step NaN.
        if (std::isnan(f1))
            throw EQVKRootError(QStringLiteral("Newton-Ramson algorithm reached an undefined function value"));
        if (std::fabs(f1) <= 0.005)
            break;
        if (std::isnan(f0))
            throw EQVKRootError(QStringLiteral("Newton-Ramson algorithm reached an undefined function value"));
        // Equal values at the starting pair would make the first secant step
        // a division by zero; later pairs are caught below, after the new
        // value is known.
        if (k == 0 && f0 == f1)
            throw EQVKRootError(QStringLiteral("Newton-Ramson algorithm reached a constant function point"));
        // Half of the secant step, taken from x0: the damping keeps the rate
        // models away from the poles of their residuals.
        const double x2 = AvoidZero(x0 - 0.5 * f0 * (x0 - x1) / (f0 - f1));
        x0 = x1;
        f0 = f1;
        x1 = x2;
        f1 = Func(x1);
        if (++k >= 1000)
            throw EQVKRootError(QStringLiteral("Newton-Ramson algorithm reached 1000 iterations"));
        if (f0 == f1)
            throw EQVKRootError(QStringLiteral("Newton-Ramson algorithm reached a constant function point"));
    }
    return x1;
}

void FillVariantArray(int Count, const TQVKValue &Value, double Step, TQVKValue &Result)
{
    if (Count < 0)
        throw EVariantError(QStringLiteral("Error creating variant or safe array"));
    if (Count > MaxFillArrayCount)
        throw Exception(QStringLiteral("Array size too large"));
    TQVKValueArray items;
    items.reserve(std::size_t(Count));
    for (int i = 0; i < Count; ++i) {
        if (Step > 0)
            items.push_back(ValueBinaryOp(boAdd, Value, TQVKValue::FromReal(double(i) * Step)));
        else
            items.push_back(Value);
    }
    Result = TQVKValue::FromArray(std::move(items));
}

void SubVariantArray(const TQVKValue &Source, int Start, int Count, TQVKValue &Result)
{
    if (!Source.IsArray())
        throw Exception(QStringLiteral("First parameter is not an array."));
    const int high = Source.HighBound();
    if (qint64(Start) - 1 > high)
        throw Exception(QStringLiteral("Start element is outside of array"));
    // A start before the first item is the index error of the array access.
    if (Start < 1)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(qint64(Start) - 1));
    if (Count < 1)
        Count = 1;
    if (qint64(Count) > qint64(high) - Start + 2)
        Count = high - Start + 2;
    if (Count == 1) {
        Result = Source.Item(Start - 1);
        return;
    }
    TQVKValueArray items;
    items.reserve(std::size_t(Count));
    for (int i = 0; i < Count; ++i)
        items.push_back(Source.Item(Start - 1 + i));
    Result = TQVKValue::FromArray(std::move(items));
}
