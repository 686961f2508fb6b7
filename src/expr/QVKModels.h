#pragma once
// The models computed by code rather than by a formula: running totals and
// equilibrium points for economics graphs, present value, rates of return and
// a loan term for finance, and descriptive statistics. The model manager
// (expr/QVKModelManager.h) owns one of each and registers them by name.
//
// Argument k is Args.Item(k) of the 0-based argument array; an array
// argument is a 0-based array value. Numbers are read by the value model's
// conversions (a formatted number gives its number); a value that is not a
// number fails with the conversion error unless a model names its own
// message. A missing argument fails like any index outside an array, or
// with the model's own message where it has one.
//
// The fields of the rate models hold the arguments of the evaluation in
// progress, read by their residual functions; evaluations never interleave.

#include "expr/QVKModelManager.h"

#include <QString>

#include <vector>

// Median and mode of a set of numbers. Both raise "Statistics need at least
// one value" for an empty set, and give NaN for a set that holds a NaN. The
// median of an even count is the mean of the two middle values; the mode is
// the most frequent value, the smallest one among equally frequent values
// (values compare exactly).
double StatMedian(std::vector<double> Values);
double StatMode(std::vector<double> Values);

// ---------------------------------------------------------------------------
// Economics

// Running totals of a series: item i is the sum of items 0..i.
class TQVKModelAccumulate : public TQVKModelDef
{
public:
    TQVKModelAccumulate() : TQVKModelDef(QStringLiteral("Accumulate"), 1) {}
    void Evaluate(const TQVKValue &Args, TQVKValue &Result) override;
    void GetSignature(QString &Text) const override;
};

// The horizontal marginal-revenue line of a price-taking firm: one copy of
// the market price (item 1 of the equilibrium point) per X coordinate.
class TQVKModelMarginalRevenuePC : public TQVKModelDef
{
public:
    TQVKModelMarginalRevenuePC() : TQVKModelDef(QStringLiteral("MarginalRevenuePC"), 2) {}
    void Evaluate(const TQVKValue &Args, TQVKValue &Result) override;
    void GetSignature(QString &Text) const override;
};

// Where two polylines (X1, Y1) and (X2, Y2) first meet, as the array (x, y);
// segments are stretched by 2 % of their length at each end. Without a
// crossing the result is argument 0 unchanged. Registered twice, as
// MarketEquilibriumPC and EquilibriumSD.
class TQVKModelMarketEquilibriumPC : public TQVKModelDef
{
public:
    explicit TQVKModelMarketEquilibriumPC(const QString &AName = QStringLiteral("MarketEquilibriumPC"))
        : TQVKModelDef(AName, 4)
    {
    }
    void Evaluate(const TQVKValue &Args, TQVKValue &Result) override;
    void GetSignature(QString &Text) const override;
};

// The same crossing for the firm's curves; only its messages differ.
class TQVKModelFirmEquilibriumPC : public TQVKModelDef
{
public:
    TQVKModelFirmEquilibriumPC() : TQVKModelDef(QStringLiteral("FirmEquilibriumPC"), 4) {}
    void Evaluate(const TQVKValue &Args, TQVKValue &Result) override;
    void GetSignature(QString &Text) const override;
};

// ---------------------------------------------------------------------------
// Finance

// Present value of payments at the end of each period; the payment is one
// number or an array of exactly `periods` items.
class TQVKModelPV : public TQVKModelDef
{
public:
    TQVKModelPV() : TQVKModelDef(QStringLiteral("PV"), 3) {}
    void Evaluate(const TQVKValue &Args, TQVKValue &Result) override;
    void GetSignature(QString &Text) const override;
};

// Internal rate of return of an investment IV paying A at the end of each of
// N periods.
class TQVKModelIRR_annuity : public TQVKModelDef
{
public:
    TQVKModelIRR_annuity() : TQVKModelDef(QStringLiteral("IRRannuity"), 3) {}
    void Evaluate(const TQVKValue &Args, TQVKValue &Result) override;
    void GetSignature(QString &Text) const override;
    double Residual(double R) const;

    double IV = 0.0;
    double A = 0.0;
    int N = 0;
};

// Rate at which the first N items of a cash flow (item 0 undiscounted) sum
// to zero, searched from the author's guess.
class TQVKModelIRR_variableCF : public TQVKModelDef
{
public:
    TQVKModelIRR_variableCF() : TQVKModelDef(QStringLiteral("IRRvariableCF"), 3) {}
    void Evaluate(const TQVKValue &Args, TQVKValue &Result) override;
    void GetSignature(QString &Text) const override;
    double Residual(double R) const;

    std::vector<double> CashFlow;
    int N = 0;
};

// Rate of return of N annuity payments A followed by a perpetuity P that
// grows at G, for an investment IV.
class TQVKModelIRR_perpetuity : public TQVKModelDef
{
public:
    TQVKModelIRR_perpetuity() : TQVKModelDef(QStringLiteral("IRRperpetuity"), 6) {}
    void Evaluate(const TQVKValue &Args, TQVKValue &Result) override;
    void GetSignature(QString &Text) const override;
    double Residual(double R) const;

    double IV = 0.0;
    double A = 0.0;
    int N = 0;
    double P = 0.0;
    double G = 0.0;
};

// A loan term in months: the number of months x that balances the
// principal against the rounded monthly payment, with the tail valued at the
// effective annual rate.
class TQVKModelMonth519 : public TQVKModelDef
{
public:
    TQVKModelMonth519() : TQVKModelDef(QStringLiteral("Months519"), 3) {}
    void Evaluate(const TQVKValue &Args, TQVKValue &Result) override;
    void GetSignature(QString &Text) const override;
    double Residual(double X) const;

    double Principal = 0.0;
    double Rate = 0.0; // monthly
    int Years = 0;
    double AnnualRate = 0.0;
    double Payment = 0.0;
};

// ---------------------------------------------------------------------------
// Statistics over any number of arguments

// Base of the models that take their arguments as one flat list: each
// argument that is not an array is one item, an array contributes its items
// (one level only: an array inside an array stays one item).
class TQVKModelVarArgs : public TQVKModelDef
{
public:
    using TQVKModelDef::TQVKModelDef;
    void GetSignature(QString &Text) const override;

    // Fills Flat from Args.
    void Flatten(const TQVKValue &Args);
    // The items of Flat from index From on, as numbers.
    std::vector<double> FlatNumbers(int From = 0) const;

    TQVKValueArray Flat;
};

class TQVKModelMean : public TQVKModelVarArgs
{
public:
    TQVKModelMean() : TQVKModelVarArgs(QStringLiteral("Mean"), -1) {}
    void Evaluate(const TQVKValue &Args, TQVKValue &Result) override;
};

// Sample standard deviation (divisor count - 1).
class TQVKModelStdDev : public TQVKModelVarArgs
{
public:
    TQVKModelStdDev() : TQVKModelVarArgs(QStringLiteral("StdDev"), -1) {}
    void Evaluate(const TQVKValue &Args, TQVKValue &Result) override;
};

class TQVKModelSum : public TQVKModelVarArgs
{
public:
    TQVKModelSum() : TQVKModelVarArgs(QStringLiteral("Sum"), -1) {}
    void Evaluate(const TQVKValue &Args, TQVKValue &Result) override;
};

class TQVKModelProduct : public TQVKModelVarArgs
{
public:
    TQVKModelProduct() : TQVKModelVarArgs(QStringLiteral("Product"), -1) {}
    void Evaluate(const TQVKValue &Args, TQVKValue &Result) override;
};

// The items as numbers, sorted ascending.
class TQVKModelOrderA : public TQVKModelVarArgs
{
public:
    TQVKModelOrderA() : TQVKModelVarArgs(QStringLiteral("OrderA"), -1) {}
    void Evaluate(const TQVKValue &Args, TQVKValue &Result) override;
};

// The items as numbers, sorted descending.
class TQVKModelOrderD : public TQVKModelVarArgs
{
public:
    TQVKModelOrderD() : TQVKModelVarArgs(QStringLiteral("OrderD"), -1) {}
    void Evaluate(const TQVKValue &Args, TQVKValue &Result) override;
};

class TQVKModelMedian : public TQVKModelVarArgs
{
public:
    TQVKModelMedian() : TQVKModelVarArgs(QStringLiteral("Median"), -1) {}
    void Evaluate(const TQVKValue &Args, TQVKValue &Result) override;
};

class TQVKModelMode : public TQVKModelVarArgs
{
public:
    TQVKModelMode() : TQVKModelVarArgs(QStringLiteral("Mode"), -1) {}
    void Evaluate(const TQVKValue &Args, TQVKValue &Result) override;
};

// How many items from the third on lie in [min, max], as an integer.
class TQVKModelFrequency : public TQVKModelVarArgs
{
public:
    TQVKModelFrequency() : TQVKModelVarArgs(QStringLiteral("Frequency"), -3) {}
    void Evaluate(const TQVKValue &Args, TQVKValue &Result) override;
    void GetSignature(QString &Text) const override;
};

// The items' texts joined with ","; a formatted number keeps the text it was
// written as.
class TQVKModelList : public TQVKModelVarArgs
{
public:
    TQVKModelList() : TQVKModelVarArgs(QStringLiteral("List"), -1) {}
    void Evaluate(const TQVKValue &Args, TQVKValue &Result) override;
};

// ---------------------------------------------------------------------------
// Two-array statistics

class TQVKModelCovariance : public TQVKModelDef
{
public:
    TQVKModelCovariance() : TQVKModelDef(QStringLiteral("Covariance"), 2) {}
    void Evaluate(const TQVKValue &Args, TQVKValue &Result) override;
    void GetSignature(QString &Text) const override;
};

class TQVKModelCorrelation : public TQVKModelDef
{
public:
    TQVKModelCorrelation() : TQVKModelDef(QStringLiteral("Correlation"), 2) {}
    void Evaluate(const TQVKValue &Args, TQVKValue &Result) override;
    void GetSignature(QString &Text) const override;
};

// ---------------------------------------------------------------------------
// Normal distribution

// Density of the normal distribution with mean mu and deviation sd at x.
class TQVKModelNormCurve : public TQVKModelDef
{
public:
    TQVKModelNormCurve() : TQVKModelDef(QStringLiteral("NormCurve"), 3) {}
    void Evaluate(const TQVKValue &Args, TQVKValue &Result) override;
    void GetSignature(QString &Text) const override;
};

// The standard normal distribution function at x.
class TQVKModelNormDist : public TQVKModelDef
{
public:
    TQVKModelNormDist() : TQVKModelDef(QStringLiteral("NormDist"), 1) {}
    void Evaluate(const TQVKValue &Args, TQVKValue &Result) override;
    void GetSignature(QString &Text) const override;
};
