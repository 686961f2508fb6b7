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
    while (std::fabs(f1) > 0.005) {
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

void FillVariantArray(int, const TQVKValue &, double, TQVKValue &Result)
{
    Result = TQVKValue::FromArray({});
}

void SubVariantArray(const TQVKValue &, int, int, TQVKValue &Result)
{
    Result = TQVKValue();
}
