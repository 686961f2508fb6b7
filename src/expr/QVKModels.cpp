#include "expr/QVKModels.h"

#include "expr/FloatControl.h"
#include "expr/KVFinancial.h"
#include "utils/Exceptions.h"
#include "utils/KVGeometry.h"
#include "utils/KVMath.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace {

const QString VarArgsSignature = QStringLiteral("(x1,x2....,xn)");

[[noreturn]] void Fail(const QString &Message)
{
    throw Exception(Message);
}

// The same failure as a real 0 / 0 of the statistics: a set too small for
// the divisor it needs. Raised always, not only in strict arithmetic, since
// a NaN shown as a statistic would be a wrong answer that looks right.
[[noreturn]] void FailEmptyDivisor()
{
    throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
}

// Argument k as a number, an integer or an array, failing with Message when
// it is missing or cannot be read that way.
double RealArg(const TQVKValue &Args, int K, const QString &Message)
{
    try {
        return Args.Item(K).ToReal();
    } catch (const Exception &) {
        Fail(Message);
    }
}

int IntArg(const TQVKValue &Args, int K, const QString &Message)
{
    try {
        return Args.Item(K).ToInteger();
    } catch (const Exception &) {
        Fail(Message);
    }
}

const TQVKValue &ArrayArg(const TQVKValue &Args, int K, const QString &Message)
{
    if (K > Args.HighBound() || !Args.Item(K).IsArray())
        Fail(Message);
    return Args.Item(K);
}

std::vector<double> ToNumbers(const TQVKValue &Array, int From = 0)
{
    std::vector<double> out;
    for (int i = From; i < Array.Count(); ++i)
        out.push_back(Array.Item(i).ToReal());
    return out;
}

TQVKValue RealArray(const std::vector<double> &Numbers)
{
    TQVKValueArray items;
    items.reserve(Numbers.size());
    for (double x : Numbers)
        items.push_back(TQVKValue::FromReal(x));
    return TQVKValue::FromArray(std::move(items));
}

double Mean(const std::vector<double> &X)
{
    if (X.empty())
        FailEmptyDivisor();
    double sum = 0.0;
    for (double x : X)
        sum += x;
    return sum / static_cast<double>(X.size());
}

// Sample standard deviation.
double StdDev(const std::vector<double> &X)
{
    if (X.size() < 2)
        FailEmptyDivisor();
    const double m = Mean(X);
    double ss = 0.0;
    for (double x : X)
        ss += (x - m) * (x - m);
    return std::sqrt(ss / static_cast<double>(X.size() - 1));
}

// Runs the secant root finder on a residual. A residual that turns NaN
// (a rate at which the formula is undefined, or unreadable inputs) is an
// invalid operation: left alone, the finder's stopping test would take it
// for convergence and report a meaningless rate as the answer.
double SolveResidual(const std::function<double(double)> &Residual, double X0, double Step)
{
    TQVKNewtonRamson finder([&Residual](double X) {
        const double f = Residual(X);
        if (std::isnan(f))
            throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
        return f;
    });
    return finder.Solve(X0, Step);
}

// Rounds to a multiple of 10^-Decimals, halves to the even neighbour.
double RoundHalfEven(double X, int Decimals)
{
    const double scale = std::pow(10.0, Decimals);
    return std::nearbyint(X * scale) / scale;
}

// The crossing search shared by the three equilibrium models.
void FindEquilibrium(const TQVKValue &Args, TQVKValue &Result, const QString &NotArrays, const QString &Unequal)
{
    for (int k = 0; k < 4; ++k)
        ArrayArg(Args, k, NotArrays);
    const TQVKValue &x1 = Args.Item(0);
    const TQVKValue &y1 = Args.Item(1);
    const TQVKValue &x2 = Args.Item(2);
    const TQVKValue &y2 = Args.Item(3);
    if (x1.HighBound() != y1.HighBound() || x2.HighBound() != y2.HighBound())
        Fail(Unequal);

    // Items are read as numbers only when the search reaches them: the search
    // stops at the first crossing, and an item beyond it that is no number
    // does not keep the model from answering.
    const auto point = [](const TQVKValue &X, const TQVKValue &Y, int I) {
        return MakeGraphPt(X.Item(I).ToReal(), Y.Item(I).ToReal());
    };
    for (int i = 1; i < x1.Count(); ++i) {
        const TKVGraphPt a0 = point(x1, y1, i - 1), a1 = point(x1, y1, i);
        for (int j = 1; j < x2.Count(); ++j) {
            TKVGraphPt p;
            if (IntersectSegments(a0, a1, point(x2, y2, j - 1), point(x2, y2, j), p, 0.02)) {
                Result = TQVKValue::FromArray({TQVKValue::FromReal(p.X), TQVKValue::FromReal(p.Y)});
                return;
            }
        }
    }
    Result = x1;
}

} // namespace

// ---------------------------------------------------------------------------
// Median and mode

namespace {

// A NaN (a 0 / 0 computed outside strict arithmetic) has no place in an
// ordering, and sorting with it would break the sort's preconditions; the
// statistic of such a set is NaN, as the mean of it would be.
bool HasNaN(const std::vector<double> &Values)
{
    return std::any_of(Values.begin(), Values.end(), [](double x) { return std::isnan(x); });
}

} // namespace

double StatMedian(std::vector<double> Values)
{
    if (Values.empty())
        Fail(QStringLiteral("Statistics need at least one value"));
    if (HasNaN(Values))
        return std::numeric_limits<double>::quiet_NaN();
    std::sort(Values.begin(), Values.end());
    const size_t n = Values.size();
    if (n % 2 == 1)
        return Values[n / 2];
    return (Values[n / 2 - 1] + Values[n / 2]) / 2.0;
}

double StatMode(std::vector<double> Values)
{
    if (Values.empty())
        Fail(QStringLiteral("Statistics need at least one value"));
    if (HasNaN(Values))
        return std::numeric_limits<double>::quiet_NaN();
    std::sort(Values.begin(), Values.end());
    // Runs of equal values in ascending order; a later run must be strictly
    // longer to win, so ties go to the smallest value.
    double best = Values[0];
    size_t bestCount = 0;
    for (size_t i = 0; i < Values.size();) {
        size_t j = i;
        while (j < Values.size() && Values[j] == Values[i])
            ++j;
        if (j - i > bestCount) {
            bestCount = j - i;
            best = Values[i];
        }
        i = j;
    }
    return best;
}

// ---------------------------------------------------------------------------
// Economics

void TQVKModelAccumulate::Evaluate(const TQVKValue &Args, TQVKValue &Result)
{
    const TQVKValue &m = ArrayArg(Args, 0, QStringLiteral("Accumulate expects array as argument"));
    TQVKValueArray totals;
    totals.reserve(m.Count());
    for (int i = 0; i < m.Count(); ++i)
        totals.push_back(i == 0 ? m.Item(0) : ValueBinaryOp(boAdd, totals.back(), m.Item(i)));
    Result = TQVKValue::FromArray(std::move(totals));
}

void TQVKModelAccumulate::GetSignature(QString &Text) const
{
    TQVKModelDef::GetSignature(Text);
    Text += QStringLiteral("(m0,m1,...,mn)");
}

void TQVKModelMarginalRevenuePC::Evaluate(const TQVKValue &Args, TQVKValue &Result)
{
    const TQVKValue &x = ArrayArg(Args, 0, QStringLiteral("MarginalRevenuePC expects first argument as array"));
    const TQVKValue &equil =
        ArrayArg(Args, 1, QStringLiteral("MargainalRevenuePC expects second argument to be an array."));
    const TQVKValue &price = equil.Item(1);
    Result = TQVKValue::FromArray(TQVKValueArray(static_cast<size_t>(x.Count()), price));
}

void TQVKModelMarginalRevenuePC::GetSignature(QString &Text) const
{
    TQVKModelDef::GetSignature(Text);
    Text += QStringLiteral("(XCoordsCosts,MarketEquil)");
}

void TQVKModelMarketEquilibriumPC::Evaluate(const TQVKValue &Args, TQVKValue &Result)
{
    FindEquilibrium(Args, Result, QStringLiteral("MarketEquilibriumPC expects all 4 arugments to be arrays"),
                    QStringLiteral("MarketEquilbriumPC requires x and y arrays to have same number of values."));
}

void TQVKModelMarketEquilibriumPC::GetSignature(QString &Text) const
{
    TQVKModelDef::GetSignature(Text);
    Text += QStringLiteral("(MarketDemandX,MarketDemandY,MarketSupplyX,MarketSupplyY)");
}

void TQVKModelFirmEquilibriumPC::Evaluate(const TQVKValue &Args, TQVKValue &Result)
{
    FindEquilibrium(Args, Result, QStringLiteral("FirmEquilibriumPC expects all 4 arguments to be arrays"),
                    QStringLiteral("FirmEquilbriumPC requires x and y arrays to have same number of values."));
}

void TQVKModelFirmEquilibriumPC::GetSignature(QString &Text) const
{
    TQVKModelDef::GetSignature(Text);
    Text += QStringLiteral("(FirmDemandX,FirmDemandY,FirmSupplyX,FirmSupplyY)");
}

// ---------------------------------------------------------------------------
// Finance

namespace {

// Above this many periods a single payment is valued by the sum's closed
// form: the period count comes from an expression a student may type, and
// summing billions of terms one by one would freeze the player. Below it the
// terms are added one by one, which is also what an array of payments needs.
constexpr int PVLoopLimit = 100000;

double LevelPaymentValue(double Rate, int N, double Payment)
{
    if (Rate == 0.0)
        return N * Payment;
    if (Rate > -1.0) // sum of v^i for i = 1..N, v = 1 / (1 + Rate), kept exact for tiny rates
        return Payment * -std::expm1(-N * std::log1p(Rate)) / Rate;
    if (Rate == -1.0) // every term divides by zero
        return StrictDivide(Payment, 0.0);
    const double q = 1.0 / (1.0 + Rate); // negative: the terms alternate
    return Payment * q * (1.0 - std::pow(q, N)) / (1.0 - q);
}

} // namespace

void TQVKModelPV::Evaluate(const TQVKValue &Args, TQVKValue &Result)
{
    const double rate = Args.Item(0).ToReal();
    const int n = Args.Item(1).ToInteger();
    const TQVKValue &payment = Args.Item(2);
    if (payment.IsArray() && payment.Count() != n)
        Fail(QStringLiteral("Payment argument to PV needs to be scalar or an array sized to periods"));
    if (!payment.IsArray() && n > PVLoopLimit) {
        Result = TQVKValue::FromReal(CheckFloatResult(LevelPaymentValue(rate, n, payment.ToReal()), rate));
        return;
    }
    const double scalar = payment.IsArray() ? 0.0 : payment.ToReal();
    double pv = 0.0;
    for (int i = 1; i <= n; ++i) {
        const double p = payment.IsArray() ? payment.Item(i - 1).ToReal() : scalar;
        pv += StrictDivide(p, std::pow(1.0 + rate, i));
    }
    Result = TQVKValue::FromReal(pv);
}

void TQVKModelPV::GetSignature(QString &Text) const
{
    TQVKModelDef::GetSignature(Text);
    Text += QStringLiteral("(rate,periods,payment)");
}

double TQVKModelIRR_annuity::Residual(double R) const
{
    return IV - A * (1.0 - 1.0 / std::pow(1.0 + R, N)) / R;
}

void TQVKModelIRR_annuity::Evaluate(const TQVKValue &Args, TQVKValue &Result)
{
    IV = RealArg(Args, 0,
                 QStringLiteral("First argument of IRRannuity should be a value equal to initial value of investment"));
    A = RealArg(Args, 1, QStringLiteral("Second argument of IRRannuity should be a value equal to an anuuity"));
    N = IntArg(Args, 2,
               QStringLiteral("Third argument of IRRannuity should be integer equal to number of annuities"));
    Result = TQVKValue::FromReal(SolveResidual([this](double r) { return Residual(r); }, 0.01, 0.05));
}

void TQVKModelIRR_annuity::GetSignature(QString &Text) const
{
    TQVKModelDef::GetSignature(Text);
    Text += QStringLiteral("(IV,a,n)");
}

double TQVKModelIRR_variableCF::Residual(double R) const
{
    double sum = 0.0;
    for (int i = 0; i < N; ++i)
        sum += CashFlow[static_cast<size_t>(i)] / std::pow(1.0 + R, i);
    return sum;
}

void TQVKModelIRR_variableCF::Evaluate(const TQVKValue &Args, TQVKValue &Result)
{
    const TQVKValue &cf =
        ArrayArg(Args, 0, QStringLiteral("First argument of IRRvariableCF should be an array representing cash flow"));
    N = Args.Item(1).ToInteger();
    if (cf.Count() < N)
        Fail(QStringLiteral("The cash flow of IRRvariableCF needs at least %1 values; it has %2").arg(N).arg(cf.Count()));
    if (Args.HighBound() < 2)
        Fail(QStringLiteral("Third argument of IRRvariableCF should be a value resresenting a rough guess of IRR"));
    const double guess = Args.Item(2).ToReal();
    CashFlow.clear();
    for (int i = 0; i < N; ++i)
        CashFlow.push_back(cf.Item(i).ToReal());
    Result = TQVKValue::FromReal(SolveResidual([this](double r) { return Residual(r); }, guess, 0.05));
}

void TQVKModelIRR_variableCF::GetSignature(QString &Text) const
{
    TQVKModelDef::GetSignature(Text);
    Text += QStringLiteral("(cf,n,guessI)");
}

double TQVKModelIRR_perpetuity::Residual(double R) const
{
    const double grow = std::pow(1.0 + R, N);
    return IV - A * (1.0 - 1.0 / grow) / R - P / grow / (R - G);
}

void TQVKModelIRR_perpetuity::Evaluate(const TQVKValue &Args, TQVKValue &Result)
{
    IV = RealArg(
        Args, 0, QStringLiteral("First argument of IRRperpetuity should be a value equal to initial value of investment"));
    A = RealArg(Args, 1, QStringLiteral("Second argument of IRRperpetuity should be an anuuity value"));
    N = IntArg(Args, 2,
               QStringLiteral("Third argument of IRRperpetuity should be integer equal to number of annuities"));
    P = RealArg(Args, 3, QStringLiteral("Fourth argument of IRRperpetuity should be a perpetuity value"));
    G = RealArg(
        Args, 4,
        QStringLiteral("Fifth argument of IRRperpetuity should be a value of interest rate the perpetuity can grow at"));
    const double guess =
        RealArg(Args, 5, QStringLiteral("Sixth argument of IRRperpetuity should be a value representing a rough guess of IRR"));
    Result = TQVKValue::FromReal(SolveResidual([this](double r) { return Residual(r); }, guess, 0.05));
}

void TQVKModelIRR_perpetuity::GetSignature(QString &Text) const
{
    TQVKModelDef::GetSignature(Text);
    Text += QStringLiteral("(IV,a,n,p,prate,guessI)");
}

double TQVKModelMonth519::Residual(double X) const
{
    const double lead = std::pow(1.0 + Rate, 6);
    return Principal - (1.0 - std::pow(1.0 / (1.0 + Rate), X)) * Payment / Rate -
           (Payment / AnnualRate) / lead * (1.0 - std::pow(1.0 / (1.0 + AnnualRate), X / 12.0 - 1.0)) -
           Payment / lead;
}

void TQVKModelMonth519::Evaluate(const TQVKValue &Args, TQVKValue &Result)
{
    Principal = RealArg(
        Args, 0, QStringLiteral("First argument of months519 should be a value equal to principal value of investment"));
    Rate = RealArg(Args, 1, QStringLiteral("Second argument of months519 should be a value equal to monthly discount rate"));
    Years = IntArg(Args, 2, QStringLiteral("Third argument of months519 should be an integer"));

    AnnualRate = RoundHalfEven(std::pow(1.0 + Rate, 12) - 1.0, 4);
    if (AnnualRate == 0.0)
        AnnualRate = 0.0001;
    Payment = RoundHalfEven(Principal * Rate / (1.0 - std::pow(1.0 / (1.0 + Rate), 12.0 * Years)), 2);
    if (Payment == 0.0)
        Payment = 0.01;
    Result = TQVKValue::FromReal(SolveResidual([this](double x) { return Residual(x); }, 5.0 * Years, 1.0));
}

void TQVKModelMonth519::GetSignature(QString &Text) const
{
    TQVKModelDef::GetSignature(Text);
    Text += QStringLiteral("(principal, mdr, years)");
}

// ---------------------------------------------------------------------------
// Statistics over any number of arguments

void TQVKModelVarArgs::GetSignature(QString &Text) const
{
    TQVKModelDef::GetSignature(Text);
    Text += VarArgsSignature;
}

void TQVKModelVarArgs::Flatten(const TQVKValue &Args)
{
    Flat.clear();
    for (int i = 0; i < Args.Count(); ++i) {
        const TQVKValue &arg = Args.Item(i);
        if (arg.IsArray()) {
            for (int j = 0; j < arg.Count(); ++j)
                Flat.push_back(arg.Item(j));
        } else {
            Flat.push_back(arg);
        }
    }
}

std::vector<double> TQVKModelVarArgs::FlatNumbers(int From) const
{
    std::vector<double> out;
    for (size_t i = static_cast<size_t>(std::max(From, 0)); i < Flat.size(); ++i)
        out.push_back(Flat[i].ToReal());
    return out;
}

void TQVKModelMean::Evaluate(const TQVKValue &Args, TQVKValue &Result)
{
    Flatten(Args);
    Result = TQVKValue::FromReal(Mean(FlatNumbers()));
}

void TQVKModelStdDev::Evaluate(const TQVKValue &Args, TQVKValue &Result)
{
    Flatten(Args);
    Result = TQVKValue::FromReal(StdDev(FlatNumbers()));
}

void TQVKModelSum::Evaluate(const TQVKValue &Args, TQVKValue &Result)
{
    Flatten(Args);
    double sum = 0.0;
    for (double x : FlatNumbers())
        sum += x;
    Result = TQVKValue::FromReal(sum);
}

void TQVKModelProduct::Evaluate(const TQVKValue &Args, TQVKValue &Result)
{
    Flatten(Args);
    TQVKValue product = TQVKValue::FromInteger(1);
    for (const TQVKValue &item : Flat) {
        // An array inside an array argument stays one item. Multiplying by it
        // would spread the product over its elements and answer an array
        // where a statistic is a number; like the other statistics, such an
        // item is refused.
        if (item.IsArray())
            throw EVariantError(QStringLiteral("Invalid variant operation"));
        product = ValueBinaryOp(boMultiply, product, item);
    }
    Result = product;
}

void TQVKModelOrderA::Evaluate(const TQVKValue &Args, TQVKValue &Result)
{
    Flatten(Args);
    std::vector<double> x = FlatNumbers();
    ShellSort(x, false);
    Result = RealArray(x);
}

void TQVKModelOrderD::Evaluate(const TQVKValue &Args, TQVKValue &Result)
{
    Flatten(Args);
    std::vector<double> x = FlatNumbers();
    ShellSort(x, true);
    Result = RealArray(x);
}

void TQVKModelMedian::Evaluate(const TQVKValue &Args, TQVKValue &Result)
{
    Flatten(Args);
    Result = TQVKValue::FromReal(StatMedian(FlatNumbers()));
}

void TQVKModelMode::Evaluate(const TQVKValue &Args, TQVKValue &Result)
{
    Flatten(Args);
    Result = TQVKValue::FromReal(StatMode(FlatNumbers()));
}

void TQVKModelFrequency::Evaluate(const TQVKValue &Args, TQVKValue &Result)
{
    Flatten(Args);
    const double min = Args.Item(0).ToReal();
    const double max = Args.Item(1).ToReal();
    int count = 0;
    for (double x : FlatNumbers(2))
        if (min <= x && x <= max)
            ++count;
    Result = TQVKValue::FromInteger(count);
}

void TQVKModelFrequency::GetSignature(QString &Text) const
{
    TQVKModelDef::GetSignature(Text);
    Text += QStringLiteral("(min,max,x1,x2....,xn)");
}

void TQVKModelList::Evaluate(const TQVKValue &Args, TQVKValue &Result)
{
    Flatten(Args);
    // Each item is appended as its text. For texts and formatted numbers
    // this is what adding the item to the text gives; a plain number is
    // appended as its text too, where the value model's addition would try
    // to read the list so far as a number.
    QString text;
    for (size_t i = 0; i < Flat.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += Flat[i].ToText();
    }
    Result = TQVKValue::FromString(text);
}

// ---------------------------------------------------------------------------
// Two-array statistics

namespace {

// Checks the two data arrays and returns their items as numbers, with s the
// sum of the products of the deviations from the means.
void PairedData(const TQVKValue &Args, const QString &NotArrays, std::vector<double> &X, std::vector<double> &Y,
                double &S)
{
    const TQVKValue &a1 = ArrayArg(Args, 0, NotArrays);
    const TQVKValue &a2 = ArrayArg(Args, 1, NotArrays);
    if (a1.HighBound() != a2.HighBound())
        Fail(QStringLiteral("The data arrays must have same number of elements"));
    if (a1.Count() < 2)
        Fail(QStringLiteral("The data arrays have to have at least two elements"));
    X = ToNumbers(a1);
    Y = ToNumbers(a2);
    const double mx = Mean(X), my = Mean(Y);
    S = 0.0;
    for (size_t i = 0; i < X.size(); ++i)
        S += (X[i] - mx) * (Y[i] - my);
}

} // namespace

void TQVKModelCovariance::Evaluate(const TQVKValue &Args, TQVKValue &Result)
{
    std::vector<double> x, y;
    double s = 0.0;
    PairedData(Args, QStringLiteral("$Covariance model expects two array arguments"), x, y, s);
    Result = TQVKValue::FromReal(s / static_cast<double>(x.size() - 1));
}

void TQVKModelCovariance::GetSignature(QString &Text) const
{
    TQVKModelDef::GetSignature(Text);
    Text += QStringLiteral("(A1,A2)");
}

void TQVKModelCorrelation::Evaluate(const TQVKValue &Args, TQVKValue &Result)
{
    std::vector<double> x, y;
    double s = 0.0;
    PairedData(Args, QStringLiteral("$Correlation model expects two array arguments"), x, y, s);
    const double sx = StdDev(x);
    if (sx == 0.0)
        Fail(QStringLiteral("Data array 1 has zero standard deviation"));
    const double sy = StdDev(y);
    if (sy == 0.0)
        Fail(QStringLiteral("Data array 2 has zero standard deviation"));
    Result = TQVKValue::FromReal(s / sx / sy / static_cast<double>(x.size() - 1));
}

void TQVKModelCorrelation::GetSignature(QString &Text) const
{
    TQVKModelDef::GetSignature(Text);
    Text += QStringLiteral("(A1,A2)");
}

// ---------------------------------------------------------------------------
// Normal distribution

void TQVKModelNormCurve::Evaluate(const TQVKValue &Args, TQVKValue &Result)
{
    const double mu = Args.Item(0).ToReal();
    const double sd = Args.Item(1).ToReal();
    const double x = Args.Item(2).ToReal();
    // A zero deviation has no density; in strict arithmetic that is raised
    // like any other division by zero.
    Result = TQVKValue::FromReal(CheckFloatResult(static_cast<double>(NormalDensity(mu, sd, x)), mu, sd));
}

void TQVKModelNormCurve::GetSignature(QString &Text) const
{
    TQVKModelDef::GetSignature(Text);
    Text += QStringLiteral("(mu,sd,x)");
}

void TQVKModelNormDist::Evaluate(const TQVKValue &Args, TQVKValue &Result)
{
    Result = TQVKValue::FromReal(static_cast<double>(NormalCdf(Args.Item(0).ToReal())));
}

void TQVKModelNormDist::GetSignature(QString &Text) const
{
    TQVKModelDef::GetSignature(Text);
    Text += QStringLiteral("(x)");
}
