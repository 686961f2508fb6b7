// The model manager, the formula models and the coded models, checked
// against values worked out here from their closed forms.

#include "expr/QVKExpression.h"
#include "expr/QVKModelManager.h"
#include "expr/QVKModels.h"
#include "expr/QVKValue.h"
#include "support/FakeProblem.h"
#include "utils/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

TQVKValue R(double v) { return TQVKValue::FromReal(v); }
TQVKValue S(const char *v) { return TQVKValue::FromString(QString::fromUtf8(v)); }
// A formatted number, as number literals and variables give them.
TQVKValue D(double n, const char *text) { return TQVKValue::FromData(n, QString::fromUtf8(text)); }
// The nesting matters to the models: A({}) is an empty argument list, while A({A({})}) is a list
// of one argument that is itself an empty array.
TQVKValue A(std::initializer_list<TQVKValue> items) { return TQVKValue::FromArray(TQVKValueArray(items)); }
// The result is one array value, so it can stand as a whole argument list, as in Nums({1, 2, 3})
// for three scalars, or as a single array argument inside A({...}).
TQVKValue Nums(std::initializer_list<double> xs)
{
    TQVKValueArray items;
    for (double x : xs)
        items.push_back(R(x));
    return TQVKValue::FromArray(items);
}

// The shared fake, with the named models of the manager under test.
class ModelProblem : public FakeProblem
{
public:
    // Not owned. It stays null until the body of the ModelsTest constructor sets it, so the two
    // overrides below, which use it unchecked, must not be reached while the manager itself is
    // being built.
    TQVKModelManager *Manager = nullptr;

    int GetModelArgCount(const QString &Name) override { return Manager->GetModelArgCount(Name); }
    void EvaluateModel(const QString &Name, const TQVKValue &Args, TQVKValue &Result) override
    {
        Manager->EvaluateModel(Name, Args, Result);
    }
};

class ModelsTest : public ::testing::Test
{
protected:
    // The manager takes the address of the problem and a callback that appends to Shown, and the
    // back pointer is set last, once the manager exists. Both directions are needed: the manager
    // knows its problem, and expressions of that problem find their models through it.
    ModelsTest() : Manager(&Problem, [this](const QString &m) { Shown << m; }) { Problem.Manager = &Manager; }

    // Calls the manager directly, without an expression text. The argument count check made when a
    // text is read is bypassed, which lets tests hand a model too few arguments.
    TQVKValue Eval(const QString &Name, const TQVKValue &Args)
    {
        TQVKValue result;
        Manager.EvaluateModel(Name, Args, result);
        return result;
    }
    double Num(const QString &Name, const TQVKValue &Args) { return Eval(Name, Args).ToReal(); }
    // The message of the failure, or "no error".
    QString Error(const QString &Name, const TQVKValue &Args)
    {
        // Catches Exception and types derived from it; anything else leaves the helper and fails
        // the test. Success returns the fixed text "no error", so a test that accepts any failure
        // compares for inequality with it.
        try {
            Eval(Name, Args);
        } catch (const Exception &e) {
            return e.Message;
        }
        return QStringLiteral("no error");
    }
    std::vector<double> Numbers(const TQVKValue &Array)
    {
        std::vector<double> out;
        for (int i = 0; i < Array.Count(); ++i)
            out.push_back(Array.Item(i).ToReal());
        return out;
    }

    ModelProblem Problem;
    // Shown and Problem are declared before Manager because members are built in that order and
    // destroyed in reverse. The manager's callback writes to Shown and may run during its
    // construction, so moving Manager up would let it touch members that do not exist yet.
    QStringList Shown;
    TQVKModelManager Manager;
};

// ---------------------------------------------------------------------------
// Manager

TEST_F(ModelsTest, RegistersEveryModelAndEveryFormulaParses)
{
    // The list is in registration order and is compared index by index, so a new model has to be
    // entered here at the position where it is registered, not at the end by habit.
    const char *expected[] = {"Demand", "Supply", "CeilingPF", "FloorPC", "Quota", "CeilingDemand", "CeilingSupply",
                              "FloorDemand", "FloorSupply", "TaxDemand", "TaxSupply", "BudgetConstraint", "DemandPC",
                              "SupplyPC", "CostsPC", "MonopolyDemand", "MonopolyMarginalCost",
                              "MonopolyMarginalRevenue", "Expenditure", "QuotaDemand", "Accumulate",
                              "MarginalRevenuePC", "MarketEquilibriumPC", "FirmEquilibriumPC", "EquilibriumSD", "PV",
                              "IRRannuity", "IRRvariableCF", "IRRperpetuity", "Months519", "Mean", "NormCurve",
                              "OrderA", "OrderD", "Median", "List", "Frequency", "StdDev", "Mode", "Sum", "Product",
                              "Covariance", "Correlation", "NormDist"};
    // An assertion rather than an expectation: the loop below indexes Models by the length of the
    // expected list and would run past its end if models were lacking.
    ASSERT_EQ(Manager.Models.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_EQ(Manager.Models[i]->Name, QString::fromLatin1(expected[i])) << i;

    // Registration checks every formula with the real parser; a formula
    // that failed would be reported in both places.
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(Problem.Log.isEmpty()) << Problem.Log.join(QLatin1Char('\n')).toStdString();
    for (const auto &m : Manager.Models)
        if (auto *f = dynamic_cast<TQVKModelDefExpr *>(m.get())) {
            // The cast picks out the formula models; coded models yield null and are skipped. An
            // empty ErrorText means that the formula was parsed without complaint, although the
            // tree of that parse is gone again.
            EXPECT_TRUE(f->ErrorText.isEmpty()) << f->ErrorText.toStdString();
            EXPECT_EQ(f->Tree, nullptr) << "validation keeps no tree";
        }
}

TEST_F(ModelsTest, FindsByNameIgnoringCaseAndOneDollar)
{
    // The spellings below are compared by pointer, so they must lead to the same registered object
    // and not merely to one of equal name. One leading dollar is dropped: "$$Demand" leaves
    // "$Demand", which matches nothing.
    TQVKModelDef *demand = Manager.FindModel(QStringLiteral("Demand"));
    ASSERT_NE(demand, nullptr);
    EXPECT_EQ(Manager.FindModel(QStringLiteral("$demand")), demand);
    EXPECT_EQ(Manager.FindModel(QStringLiteral("DEMAND")), demand);
    EXPECT_EQ(Manager.FindModel(QStringLiteral("$$Demand")), nullptr);
    EXPECT_EQ(Manager.FindModel(QStringLiteral("Demandx")), nullptr);
    // An unknown name gives null, but an empty one throws. A lone "$" counts as empty, since
    // nothing is left once the dollar is dropped.
    EXPECT_THROW(Manager.FindModel(QString()), Exception);
    EXPECT_THROW(Manager.FindModel(QStringLiteral("$")), Exception);

    // A positive count is exact: Demand has DS0, nine A and three B parameters, 1 + 9 + 3 = 13. A
    // negative count is a minimum: -3 lets Frequency take three or more arguments. Accumulate
    // counts 1 because its numbers come in one array. An unknown model gives 0 and no error.
    const struct
    {
        const char *name;
        int count;
    } counts[] = {{"$Demand", 13}, {"TaxDemand", 6}, {"Accumulate", 1}, {"IRRperpetuity", 6},
                  {"Mean", -1},    {"Frequency", -3}, {"EquilibriumSD", 4}, {"NoSuchModel", 0}};
    for (const auto &c : counts)
        EXPECT_EQ(Manager.GetModelArgCount(QString::fromLatin1(c.name)), c.count) << c.name;

    // The message repeats the name as the caller wrote it, dollar included.
    EXPECT_EQ(Error(QStringLiteral("$NoSuch"), A({})), QStringLiteral("Model $NoSuch does not exist."));
}

TEST_F(ModelsTest, Signatures)
{
    // The texts are compared character by character, including the leading dollar, the dots and
    // the spaces after commas, which Months519 has and the formula models do not.
    const struct
    {
        const char *name;
        const char *signature;
    } cases[] = {
        {"Demand", "$Demand(DS0,A0,A1,A2,A3,A4,A5,A6,A7,A8,B0,B1,B2)"},
        {"SupplyPC", "$SupplyPC(YCoordsS,G0,G1,G2,G3,E,F,Production)"},
        {"Accumulate", "$Accumulate(m0,m1,...,mn)"},
        {"EquilibriumSD", "$EquilibriumSD(MarketDemandX,MarketDemandY,MarketSupplyX,MarketSupplyY)"},
        {"FirmEquilibriumPC", "$FirmEquilibriumPC(FirmDemandX,FirmDemandY,FirmSupplyX,FirmSupplyY)"},
        {"IRRperpetuity", "$IRRperpetuity(IV,a,n,p,prate,guessI)"},
        {"Months519", "$Months519(principal, mdr, years)"},
        {"Median", "$Median(x1,x2....,xn)"},
        {"Frequency", "$Frequency(min,max,x1,x2....,xn)"},
        {"Correlation", "$Correlation(A1,A2)"},
        {"NormDist", "$NormDist(x)"},
    };
    for (const auto &c : cases) {
        QString text;
        Manager.FindModel(QString::fromLatin1(c.name))->GetSignature(text);
        EXPECT_EQ(text, QString::fromLatin1(c.signature));
    }
}

// ---------------------------------------------------------------------------
// Formula models

TEST_F(ModelsTest, FormulaModelsBindArgumentsByPosition)
{
    // Demand: (A0+..+A4-A5-..-A8)/(B0+B1-B2) - DS0/(B0+B1-B2)
    const double a[9] = {50, 10, 5, 3, 2, 4, 1, 2, 3};
    // Worked through: the A terms give 70 - 10 = 60, the slope is 2 + 1 - 0.5 = 2.5, and the
    // result is 60 / 2.5 - 6 / 2.5 = 24 - 2.4 = 21.6.
    const double b0 = 2, b1 = 1, b2 = 0.5, ds0 = 6;
    const double slope = b0 + b1 - b2;
    const double demand = (a[0] + a[1] + a[2] + a[3] + a[4] - a[5] - a[6] - a[7] - a[8]) / slope - ds0 / slope;
    TQVKValueArray demandArgs{R(ds0)};
    for (double x : a)
        demandArgs.push_back(R(x));
    // The list must end up as DS0, A0 to A8, B0 to B2, the order of the signature, because
    // arguments are bound by position and carry no names.
    demandArgs.insert(demandArgs.end(), {R(b0), R(b1), R(b2)});
    EXPECT_NEAR(Num(QStringLiteral("Demand"), TQVKValue::FromArray(demandArgs)), demand, 1e-12);

    const struct
    {
        const char *name;
        TQVKValue args;
        // Some expected values traced from the arguments: BudgetConstraint is (100 - 2 * 5) / 10 =
        // 9; MonopolyDemand is 1000 - 2 * 3 = 994, with "1,000" taken as the number 1000; in
        // Expenditure 10 + 20 + 30 + 5 = 65, 0.8 * 40 = 32 and 0.8 * (1 - 0.25) - 0.1 = 0.5.
        double expected;
    } cases[] = {
        // The bare T of the two tax curves is the parameter T.
        {"TaxDemand", Nums({10, 100, 0, 0, 2, 5}), 75},
        {"TaxSupply", Nums({10, 100, 0, 0, 2, 5}), 125},
        {"CeilingPF", Nums({123, 7}), 7},
        {"FloorPC", Nums({-4, 3.5}), 3.5},
        {"Quota", Nums({9, 40}), 40},
        {"BudgetConstraint", Nums({2, 100, 5, 10}), 9},
        {"QuotaDemand", Nums({4, 20, 2, 2, 2}), 8},
        {"CostsPC", Nums({3, 10, 2, 1, 0.5, 4}), 11 + 12 + 4.5},
        // E and F are parameters here, not the constant e.
        {"SupplyPC", Nums({3, 1, 0, 0, 1, 1, 1, 5}), 6},
        {"Expenditure", Nums({100, 10, 20, 30, 5, 40, 0.8, 0.25, 0.1}), 65 - 32 + 0.5 * 100},
        // Missing trailing arguments read as 0: B is 0 here.
        {"CeilingDemand", Nums({2, 10}), 10},
        // Formatted numbers take part by their number.
        {"MonopolyDemand", A({D(3, "3"), D(1000, "1,000"), R(0), R(0), R(0), R(0), D(2, "2.00")}), 994},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(Num(QString::fromLatin1(c.name), c.args), c.expected, 1e-9) << c.name;
}

TEST_F(ModelsTest, FormulaOverArrayOfCoordinatesGivesCurve)
{
    // The "*0.0" term spreads the constant over the coordinates.
    EXPECT_EQ(Numbers(Eval(QStringLiteral("CeilingPF"), A({Nums({1, 2, 3}), R(7)}))), (std::vector<double>{7, 7, 7}));
    // Here the result varies along the curve: 10 - 2 * 2 * x gives 10, 6 and 2 for x = 0, 1 and 2,
    // one item for each coordinate.
    EXPECT_EQ(Numbers(Eval(QStringLiteral("MonopolyMarginalRevenue"), A({Nums({0, 1, 2}), R(10), R(0), R(0), R(0),
                                                                             R(0), R(2)}))),
              (std::vector<double>{10, 6, 2}));
}

TEST(FormulaModel, BadFormulaIsRecordedAndGivesZero)
{
    // The formula has "+*", which no operand separates. ArgCount comes from the parameter list
    // "X,Y", so it is 2 even though the formula itself cannot be parsed.
    TQVKModelDefExpr model(QStringLiteral("Bad"), QStringLiteral("X,Y"), QStringLiteral("~X+*~Y"));
    EXPECT_EQ(model.ArgCount, 2);
    // Validate records the failure in ErrorText and ErrorColumn instead of throwing, so one bad
    // formula does not stop its caller.
    model.Validate();
    EXPECT_TRUE(model.ErrorText.startsWith(QStringLiteral("Model Bad(X,Y): ~X+*~Y\r\n"))) << model.ErrorText.toStdString();
    EXPECT_TRUE(model.ErrorText.contains(QStringLiteral(" near column "))) << model.ErrorText.toStdString();
    EXPECT_GT(model.ErrorColumn, 0);

    // The result starts out as a text so that the 0 checked afterwards must have been written by
    // Evaluate and cannot be a leftover or default value.
    TQVKValue result = S("unchanged");
    model.Evaluate(A({R(1), R(2)}), result);
    EXPECT_EQ(result.ToReal(), 0);
    EXPECT_TRUE(model.ArgStack.empty());
}

TEST(FormulaModel, ErrorTextKeepsPercentSignsOfTheFormula)
{
    // '%' is no token of the language; the reason must quote the formula and
    // the column as they are, not fill the formula's "%1" with the column.
    TQVKModelDefExpr model(QStringLiteral("Bad"), QStringLiteral("X"), QStringLiteral("~X+%1"));
    model.Validate();
    EXPECT_TRUE(model.ErrorText.startsWith(QStringLiteral("Model Bad(X): ~X+%1\r\n"))) << model.ErrorText.toStdString();
    // The column named in the text is one less than the one kept in ErrorColumn. Code that changes
    // either of them has to keep this distance.
    EXPECT_TRUE(model.ErrorText.endsWith(QStringLiteral(" near column %1").arg(model.ErrorColumn - 1)))
        << model.ErrorText.toStdString();
}

TEST(FormulaModel, UnknownParameterIsRejected)
{
    // The formula is well formed, but Q is not among the parameters X and B. The name is rejected
    // at parsing time, before any arguments are bound.
    TQVKModelDefExpr model(QStringLiteral("Curve"), QStringLiteral("X,B"), QStringLiteral("~B*~X+~Q"));
    try {
        // Unlike Validate, EnsureParsed throws. The exception carries the plain reason, while
        // ErrorText holds the same reason with the column added.
        model.EnsureParsed();
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Parameter Q does not exist in model Curve"));
    }
    EXPECT_TRUE(model.ErrorText.startsWith(QStringLiteral("Parameter Q does not exist in model Curve near column ")))
        << model.ErrorText.toStdString();
    // Once failed, the formula is not parsed again and evaluates to 0.
    TQVKValue result;
    EXPECT_NO_THROW(model.Evaluate(A({R(1), R(2)}), result));
    EXPECT_EQ(result.ToReal(), 0);
}

TEST(FormulaModel, FailingEvaluationLeavesNoArguments)
{
    // This formula parses, since subtracting a text is legal grammar; it fails when 'abc' has to
    // become a number. Such a failure reaches the caller as an exception, whereas a formula that
    // could not be parsed quietly evaluates to 0.
    TQVKModelDefExpr model(QStringLiteral("Odd"), QStringLiteral("X"), QStringLiteral("~X-'abc'"));
    model.Validate();
    ASSERT_TRUE(model.ErrorText.isEmpty()) << model.ErrorText.toStdString();
    TQVKValue result;
    EXPECT_THROW(model.Evaluate(A({R(3)}), result), EConvertError);
    // The arguments have to come off the stack on the failing path as well; leftovers would still
    // be there when the next evaluation of the same model puts its own on.
    EXPECT_TRUE(model.ArgStack.empty());
    // The tree is kept and serves the next call.
    EXPECT_NE(model.Tree, nullptr);
}

// ---------------------------------------------------------------------------
// Economics

TEST_F(ModelsTest, AccumulateAndMarginalRevenue)
{
    // Running sums: 1, then 1 + 2 = 3, then 3 + 3 = 6. An empty array is accepted and gives an
    // empty array, while a scalar is refused.
    EXPECT_EQ(Numbers(Eval(QStringLiteral("Accumulate"), A({Nums({1, 2, 3})}))), (std::vector<double>{1, 3, 6}));
    EXPECT_EQ(Eval(QStringLiteral("Accumulate"), A({A({})})).Count(), 0);
    EXPECT_EQ(Error(QStringLiteral("Accumulate"), A({R(5)})), QStringLiteral("Accumulate expects array as argument"));

    // The first array sets the length of the result and its values do not show in it: three
    // coordinates give three times 8, an item of the second array.
    EXPECT_EQ(Numbers(Eval(QStringLiteral("MarginalRevenuePC"), A({Nums({1, 2, 3}), Nums({5, 8})}))),
              (std::vector<double>{8, 8, 8}));
    // Messages are compared exactly as the models spell them, so any change of wording in a model
    // needs the same change here.
    EXPECT_EQ(Error(QStringLiteral("MarginalRevenuePC"), A({R(1), Nums({5, 8})})),
              QStringLiteral("MarginalRevenuePC expects first argument as array"));
    EXPECT_EQ(Error(QStringLiteral("MarginalRevenuePC"), A({Nums({1}), R(8)})),
              QStringLiteral("MargainalRevenuePC expects second argument to be an array."));
}

TEST_F(ModelsTest, EquilibriumOfCrossingCurves)
{
    // The demand curve is the line y = 10 - x from (0, 10) to (10, 0), shared by the cases below.
    // Against the supply line y = x it crosses at x = 5, y = 5.
    const TQVKValue demandX = Nums({0, 10}), demandY = Nums({10, 0});
    const struct
    {
        const char *what;
        TQVKValue args;
        // The pair x, y of the crossing. In the short case the supply ends at 4.95, and 0.05 more,
        // about 1 % of its length, reaches the demand line. In the last case it ends at 4 and
        // would need another quarter of its length, so no crossing is found and the answer is the
        // demand at 0, which is 10.
        std::vector<double> expected;
    } cases[] = {
        {"two crossing lines", A({demandX, demandY, Nums({0, 10}), Nums({0, 10})}), {5, 5}},
        // Supply 2 + 0.5x in two pieces: 2 + 0.5x = 10 - x at x = 16/3.
        {"crossing on a later segment",
         A({demandX, demandY, Nums({0, 4, 8}), Nums({2, 4, 6})}),
         {16.0 / 3, 10 - 16.0 / 3}},
        // The supply segment stops 1 % of its length short of the demand
        // line: still a crossing, reported on the demand curve.
        {"just short of the other curve",
         A({demandX, demandY, Nums({0, 4.95}), Nums({0, 4.95})}),
         {5, 5}},
        {"curves that do not meet give argument 0", A({demandX, demandY, Nums({0, 4}), Nums({0, 4})}), {0, 10}},
    };
    // The three models run through the same table and must agree on it; their error messages,
    // checked further down, differ.
    for (const char *name : {"MarketEquilibriumPC", "EquilibriumSD", "FirmEquilibriumPC"}) {
        for (const auto &c : cases) {
            const std::vector<double> got = Numbers(Eval(QString::fromLatin1(name), c.args));
            ASSERT_EQ(got.size(), 2u) << name << ": " << c.what;
            EXPECT_NEAR(got[0], c.expected[0], 1e-9) << name << ": " << c.what;
            EXPECT_NEAR(got[1], c.expected[1], 1e-9) << name << ": " << c.what;
        }
    }

    // Called as EquilibriumSD, yet the message names MarketEquilibriumPC.
    EXPECT_EQ(Error(QStringLiteral("EquilibriumSD"), A({demandX, demandY, R(1), Nums({0, 1})})),
              QStringLiteral("MarketEquilibriumPC expects all 4 arugments to be arrays"));
    EXPECT_EQ(Error(QStringLiteral("MarketEquilibriumPC"), A({demandX, Nums({1}), demandX, demandY})),
              QStringLiteral("MarketEquilbriumPC requires x and y arrays to have same number of values."));
    EXPECT_EQ(Error(QStringLiteral("FirmEquilibriumPC"), A({demandX, demandY, demandX, Nums({1, 2, 3})})),
              QStringLiteral("FirmEquilbriumPC requires x and y arrays to have same number of values."));
    EXPECT_NE(Error(QStringLiteral("FirmEquilibriumPC"), A({demandX, demandY, demandX})), QStringLiteral("no error"));

    // The search stops at the first crossing: items past it are never read,
    // so one that is no number does not matter; one read before it does.
    const TQVKValue lateText = A({A({R(0), R(2), S("a")}), Nums({0, 0, 0}), Nums({1, 1}), Nums({-1, 1})});
    // The first demand segment runs along y = 0 from x = 0 to 2 and the supply stands upright at x
    // = 1, so they cross at (1, 0) and the text in third place is not reached. In the second list
    // the text is the end of that first segment and has to be read.
    EXPECT_EQ(Numbers(Eval(QStringLiteral("MarketEquilibriumPC"), lateText)), (std::vector<double>{1, 0}));
    const TQVKValue earlyText = A({A({R(0), S("a"), R(2)}), Nums({0, 0, 0}), Nums({1, 1}), Nums({-1, 1})});
    EXPECT_NE(Error(QStringLiteral("MarketEquilibriumPC"), earlyText), QStringLiteral("no error"));
}

// ---------------------------------------------------------------------------
// Finance

TEST_F(ModelsTest, PresentValueMatchesAnnuityFormula)
{
    for (const auto &[rate, n, payment] : {std::tuple{0.1, 2, 100.0}, {0.05, 10, 250.0}, {0.01, 360, 1000.0}}) {
        // The closed form of a level annuity, payment * (1 - (1 + rate)^-n) / rate. The tolerance
        // is scaled by the value because the three cases differ widely in size.
        const double closed = payment * (1 - std::pow(1 + rate, -n)) / rate;
        EXPECT_NEAR(Num(QStringLiteral("PV"), A({R(rate), R(n), R(payment)})), closed, 1e-9 * closed) << n;
    }
    EXPECT_NEAR(Num(QStringLiteral("PV"), A({R(0.1), R(2), R(100)})), 173.553719, 1e-6);
    // Uneven payments: 100/1.1 + 300/1.21.
    EXPECT_NEAR(Num(QStringLiteral("PV"), A({R(0.1), R(2), Nums({100, 300})})), 100 / 1.1 + 300 / 1.21, 1e-9);
    // No periods means an empty sum, hence 0; a negative count further down is treated the same
    // way.
    EXPECT_EQ(Num(QStringLiteral("PV"), A({R(0.1), R(0), R(100)})), 0);

    // Period counts far beyond any loan are valued without adding every
    // term; the value still agrees with the term-by-term sum.
    for (const double rate : {0.05, 1e-9, 0.0, -0.5, -3.0}) {
        // The rates probe where a closed form is delicate: at 1e-9 the difference 1 - (1 +
        // rate)^-n loses digits, at 0 the form divides by zero, at -0.5 the terms grow until the
        // sum is infinite, and at -3 the base is -2 and the terms alternate in sign.
        const int n = 100001;
        double sum = 0;
        for (int i = 1; i <= n; ++i)
            sum += 2 / std::pow(1 + rate, i);
        const double got = Num(QStringLiteral("PV"), A({R(rate), R(n), R(2)}));
        // Infinity must be compared for equality, since the difference of two infinities is NaN
        // and a nearness check would fail on it.
        if (std::isinf(sum))
            EXPECT_EQ(got, sum) << rate;
        else
            EXPECT_NEAR(got, sum, 1e-9 * std::fabs(sum)) << rate;
    }
    // With two billion periods the discounted rest vanishes and the value is that of a perpetuity,
    // 1 / 0.05 = 20. Adding the terms one by one would take far too long here.
    EXPECT_NEAR(Num(QStringLiteral("PV"), A({R(0.05), R(2000000000), R(1)})), 20, 1e-9);
    EXPECT_EQ(Num(QStringLiteral("PV"), A({R(0.1), R(-3), R(100)})), 0);
    EXPECT_EQ(Error(QStringLiteral("PV"), A({R(0.1), R(3), Nums({100, 100})})),
              QStringLiteral("Payment argument to PV needs to be scalar or an array sized to periods"));
}

TEST_F(ModelsTest, RatesOfReturnSolveTheirEquations)
{
    const double tolerance = 0.005; // the root finder stops on the residual

    // At 10 % five payments of 263.8 are worth 263.8 * 3.79079, about 1000.01. The rate is
    // therefore checked loosely, and the residual of the equation against the tolerance the solver
    // works to.
    const double r1 = Num(QStringLiteral("IRRannuity"), A({R(1000), R(263.8), R(5)}));
    EXPECT_NEAR(r1, 0.1, 1e-3);
    EXPECT_LE(std::fabs(1000 - 263.8 * (1 - std::pow(1 + r1, -5)) / r1), tolerance);

    const double r2 = Num(QStringLiteral("IRRvariableCF"), A({Nums({-1000, 500, 600}), R(3), R(0.1)}));
    EXPECT_NEAR(r2, 0.0639, 1e-3);
    // The first cash flow is not discounted, the second by one period and the third by two. The
    // exact root solves 1000u² - 500u - 600 = 0 with u = 1 + rate, which gives u of about 1.0639.
    EXPECT_LE(std::fabs(-1000 + 500 / (1 + r2) + 600 / std::pow(1 + r2, 2)), tolerance);
    // Only the first n items count.
    const double r3 = Num(QStringLiteral("IRRvariableCF"), A({Nums({-1000, 1100, 999999}), R(2), R(0.05)}));
    // With two items the equation is 1000 = 1100 / (1 + rate), so the rate is 0.1. Had the third
    // item been counted, the rate would be far higher.
    EXPECT_NEAR(r3, 0.1, 1e-3);

    // 1000 buys 5 payments of 80 and then a perpetuity of 80 growing 2 %.
    const double r4 =
        Num(QStringLiteral("IRRperpetuity"), A({R(1000), R(80), R(5), R(80), R(0.02), R(0.09)}));
    // The growing perpetuity is worth 80 / (rate - 0.02) after period 5 and is discounted by those
    // five periods to the start.
    const double tail = 80 / std::pow(1 + r4, 5) / (r4 - 0.02);
    EXPECT_LE(std::fabs(1000 - 80 * (1 - std::pow(1 + r4, -5)) / r4 - tail), tolerance);
    // The rate must lie above the 2 % growth, because the perpetuity has no finite value at or
    // below it. The upper bound rules out a distant root.
    EXPECT_GT(r4, 0.02);
    EXPECT_LT(r4, 0.2);
}

TEST_F(ModelsTest, RateModelsNameTheirBadArguments)
{
    const struct
    {
        const char *name;
        TQVKValue args;
        // The argument at fault decides the message. A missing argument is reported like one of
        // the wrong kind, as in the IRRannuity row with two arguments, and 1e12, though whole, is
        // too large for a 32-bit integer and is refused as not being one.
        const char *message;
    } cases[] = {
        {"IRRannuity", A({S("x"), R(1), R(5)}),
         "First argument of IRRannuity should be a value equal to initial value of investment"},
        {"IRRannuity", A({R(1000), Nums({1}), R(5)}), "Second argument of IRRannuity should be a value equal to an anuuity"},
        {"IRRannuity", A({R(1000), R(1)}),
         "Third argument of IRRannuity should be integer equal to number of annuities"},
        {"IRRvariableCF", A({R(1), R(3), R(0.1)}),
         "First argument of IRRvariableCF should be an array representing cash flow"},
        {"IRRvariableCF", A({Nums({-1, 2}), R(2)}),
         "Third argument of IRRvariableCF should be a value resresenting a rough guess of IRR"},
        {"IRRperpetuity", A({R(1), R(1), R(1), R(1), S("g"), R(0.1)}),
         "Fifth argument of IRRperpetuity should be a value of interest rate the perpetuity can grow at"},
        {"IRRperpetuity", A({R(1), R(1), R(1), S("p"), R(0), R(0.1)}),
         "Fourth argument of IRRperpetuity should be a perpetuity value"},
        {"Months519", A({S("p"), R(0.01), R(5)}),
         "First argument of months519 should be a value equal to principal value of investment"},
        {"Months519", A({R(1000), S("r"), R(5)}),
         "Second argument of months519 should be a value equal to monthly discount rate"},
        {"Months519", A({R(1000), R(0.01), R(1e12)}), "Third argument of months519 should be an integer"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Error(QString::fromLatin1(c.name), c.args), QString::fromLatin1(c.message)) << c.message;

    // Too short a cash flow is refused rather than read past its end.
    EXPECT_NE(Error(QStringLiteral("IRRvariableCF"), A({Nums({-1000, 500}), R(3), R(0.1)})), QStringLiteral("no error"));
}

TEST_F(ModelsTest, RateModelsReportFailureInsteadOfAMeaninglessRate)
{
    // A rate of zero makes the loan model's residual 0 / 0 everywhere; the
    // answer must be an error, not the starting point taken as converged.
    EXPECT_NE(Error(QStringLiteral("Months519"), A({R(1000), R(0), R(5)})), QStringLiteral("no error"));
    // Payments that can never repay the investment: no rate solves it.
    EXPECT_NE(Error(QStringLiteral("IRRvariableCF"), A({Nums({-1000, 0, 0}), R(3), R(0.1)})), QStringLiteral("no error"));
}

TEST_F(ModelsTest, LoanTermBalancesThePrincipal)
{
    const double principal = 10000, rate = 0.01;
    const int years = 5;
    const double x = Num(QStringLiteral("Months519"), A({R(principal), R(rate), R(years)}));
    // The same quantities worked out here.
    const double annual = std::round((std::pow(1 + rate, 12) - 1) * 10000) / 10000;
    // The payment is rounded to cents and the annual rate to four decimals before they are used.
    // The residual below holds only with the same rounding: unrounded they would be about 222.444
    // and 0.126825.
    const double payment = std::round(principal * rate / (1 - std::pow(1 / (1 + rate), 12 * years)) * 100) / 100;
    EXPECT_DOUBLE_EQ(annual, 0.1268);
    EXPECT_DOUBLE_EQ(payment, 222.44);
    // From the principal are taken the monthly payments over x months, an annuity at the annual
    // rate over x / 12 - 1 years discounted by six months, and one payment discounted by six
    // months.
    const double residual = principal - (1 - std::pow(1 / (1 + rate), x)) * payment / rate -
                            (payment / annual) / std::pow(1 + rate, 6) * (1 - std::pow(1 / (1 + annual), x / 12 - 1)) -
                            payment / std::pow(1 + rate, 6);
    // The term itself has no closed form to compare with, so the test puts it back into the
    // equation and checks what remains.
    EXPECT_LE(std::fabs(residual), 0.005);
    EXPECT_GT(x, 0);
}

// ---------------------------------------------------------------------------
// Statistics

TEST_F(ModelsTest, StatisticsOfSmallSets)
{
    // Array arguments are opened one level and joined with the scalars, so A({Nums({1, 2}), R(3)})
    // and Nums({1, 2, 3}) are the same data. An empty array adds no items. Covariance and
    // Correlation instead need their two arrays kept apart.
    const struct
    {
        const char *name;
        TQVKValue args;
        // StdDev divides by n - 1: the mean is 5, the squared deviations add up to 32, and 32 / 7
        // goes under the root. Covariance does likewise: (0.5 * 1 + 0.5 * 1) / 1 = 1. Correlation
        // of the four pairs is 4 / 5 = 0.8. Mode settles ties by the smallest value, so {5, 4, 3},
        // where nothing repeats, gives 3.
        double expected;
    } cases[] = {
        {"Mean", A({Nums({1, 2}), R(3)}), 2},
        {"Mean", Nums({1, 2, 3}), 2},
        {"Mean", A({D(1.5, "1.50"), D(2.5, "2.50")}), 2},
        {"StdDev", Nums({2, 4, 4, 4, 5, 5, 7, 9}), std::sqrt(32.0 / 7)},
        {"Sum", A({Nums({1, 2}), R(3.5), A({})}), 6.5},
        {"Product", A({Nums({2, 3}), R(4)}), 24},
        {"Median", Nums({3, 1, 2}), 2},
        {"Median", A({Nums({4, 1}), R(3), R(2)}), 2.5},
        {"Median", Nums({7}), 7},
        {"Mode", Nums({1, 2, 2, 3, 3}), 2},
        {"Mode", Nums({5, 4, 3}), 3},
        {"Mode", Nums({9, 1, 9, 1, 9}), 9},
        {"Covariance", A({Nums({1, 2}), Nums({3, 5})}), 1},
        {"Covariance", A({Nums({1, 2, 3}), Nums({6, 4, 2})}), -2},
        {"Correlation", A({Nums({1, 2, 3}), Nums({6, 4, 2})}), -1},
        {"Correlation", A({Nums({1, 2, 3, 4}), Nums({1, 3, 2, 4})}), 0.8},
        {"NormCurve", Nums({0, 1, 0}), 1 / std::sqrt(2 * std::numbers::pi)},
        {"NormCurve", Nums({10, 2, 12}), std::exp(-0.5) / (2 * std::sqrt(2 * std::numbers::pi))},
        {"NormDist", Nums({0}), 0.5},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(Num(QString::fromLatin1(c.name), c.args), c.expected, 1e-12) << c.name;

    // The closed approximation of the distribution function.
    EXPECT_NEAR(Num(QStringLiteral("NormDist"), Nums({1.96})), 0.975, 1e-3);
    // The symmetry around 0 holds to rounding error even though the values themselves are
    // approximations, which the line above allows 1e-3.
    EXPECT_NEAR(Num(QStringLiteral("NormDist"), Nums({-1})) + Num(QStringLiteral("NormDist"), Nums({1})), 1, 1e-12);

    // Both bounds belong to the range: 2, 3 and 4 are counted, which gives 3. The count comes back
    // as an integer value, not a real.
    const TQVKValue frequency = Eval(QStringLiteral("Frequency"), A({R(2), R(4), Nums({1, 2, 3, 4, 5})}));
    EXPECT_TRUE(frequency.IsInteger());
    EXPECT_EQ(frequency.ToInteger(), 3);
}

TEST_F(ModelsTest, OrderingAndListing)
{
    EXPECT_EQ(Numbers(Eval(QStringLiteral("OrderA"), A({Nums({3, 1}), R(2), D(-1, "-1")}))),
              (std::vector<double>{-1, 1, 2, 3}));
    EXPECT_EQ(Numbers(Eval(QStringLiteral("OrderD"), A({Nums({3, 1}), R(2)}))), (std::vector<double>{3, 2, 1}));

    // Formatted numbers keep the text they were written as.
    EXPECT_EQ(Eval(QStringLiteral("List"), A({D(1234.5, "1,234.50"), Nums({2, 3}), S("x")})).ToText(),
              QStringLiteral("1,234.50,2,3,x"));
    // A plain real has no stored text, so it is listed as the number itself is written.
    EXPECT_EQ(Eval(QStringLiteral("List"), A({R(2.5)})).ToText(), QStringLiteral("2.5"));
}

TEST_F(ModelsTest, StatisticsErrors)
{
    // Several rows guard a division: StdDev of one item would divide by n - 1 = 0, the mean of no
    // items by 0, and a correlation with a constant array by its zero deviation.
    const struct
    {
        const char *name;
        TQVKValue args;
        const char *message; // empty: any error
    } cases[] = {
        {"Mean", A({A({Nums({1, 2}), R(3)})}), ""}, // an inner array is one item
        {"Product", A({A({Nums({1, 2}), R(3)})}), ""},
        {"Mean", A({A({})}), ""},
        {"StdDev", Nums({5}), ""},
        {"Median", A({A({})}), ""},
        {"Mode", A({A({})}), ""},
        {"Sum", A({S("abc")}), ""},
        {"Covariance", A({R(1), Nums({1, 2})}), "$Covariance model expects two array arguments"},
        {"Correlation", A({Nums({1, 2})}), "$Correlation model expects two array arguments"},
        {"Covariance", A({Nums({1, 2}), Nums({1, 2, 3})}), "The data arrays must have same number of elements"},
        {"Correlation", A({Nums({1}), Nums({2})}), "The data arrays have to have at least two elements"},
        {"Correlation", A({Nums({1, 1}), Nums({2, 3})}), "Data array 1 has zero standard deviation"},
        {"Correlation", A({Nums({1, 2}), Nums({3, 3})}), "Data array 2 has zero standard deviation"},
    };
    for (const auto &c : cases) {
        const QString got = Error(QString::fromLatin1(c.name), c.args);
        if (*c.message)
            EXPECT_EQ(got, QString::fromLatin1(c.message)) << c.name;
        else
            EXPECT_NE(got, QStringLiteral("no error")) << c.name;
    }
}

// ---------------------------------------------------------------------------
// Through an expression of a problem

TEST_F(ModelsTest, ExpressionsCallModelsThroughTheProblem)
{
    const struct
    {
        const char *text;
        double expected;
    } cases[] = {
        {"$TaxDemand(10, 100, 0, 0, 2, 5)", 75},
        {"$taxdemand(10, 100, 0, 0, 2, 5) + 1", 76},
        {"$Mean([1, 2], 3)", 2},
        {"$PV(0.1, 2, 100)", 100 / 1.1 + 100 / 1.21},
        {"$Frequency(2, 4, [1, 2, 3, 4, 5])", 3},
    };
    for (const auto &c : cases) {
        // The whole path is taken here: the text is parsed for this problem, the call reaches the
        // problem's overrides, and these pass it to the manager. Model names keep ignoring letter
        // case along the way.
        TQVKExpression expr(&Problem, QString::fromLatin1(c.text));
        TQVKValue value;
        expr.Evaluate(value);
        EXPECT_NEAR(value.ToReal(), c.expected, 1e-9) << c.text;
    }

    TQVKExpression accumulate(&Problem, QStringLiteral("$Accumulate([1, 2, 3])"));
    TQVKValue value;
    accumulate.Evaluate(value);
    EXPECT_EQ(Numbers(value), (std::vector<double>{1, 3, 6}));

    // The argument count is checked when the text is read.
    for (const char *text : {"$PV(0.1, 3)", "$Demand(1, 2)", "$Frequency(1, 2)"}) {
        TQVKExpression tooFew(&Problem, QString::fromLatin1(text));
        // Evaluate parses first, so the count is refused before any model runs. Demand with two
        // arguments therefore fails here, although a formula model called directly reads missing
        // trailing arguments as 0.
        EXPECT_THROW(tooFew.Evaluate(value), Exception) << text;
    }
    // The loop above already demands that this text throws; this part looks at the message, and by
    // containment, so that text placed around it does not matter.
    TQVKExpression pv(&Problem, QStringLiteral("$PV(0.1, 3)"));
    try {
        pv.Evaluate(value);
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("Model $PV expected 3 arguments.  Only 2 arguments specified")))
            << e.Message.toStdString();
    }
}

// ---------------------------------------------------------------------------
// Median and mode themselves

TEST(Statistics, MedianAndMode)
{
    EXPECT_EQ(StatMedian({5, 1, 4, 2, 3}), 3);
    // With an even number of items the median is the mean of the two in the middle, (-1 + 1) / 2 =
    // 0.
    EXPECT_EQ(StatMedian({-1, 1}), 0);
    // Both 2.5 and 1 occur twice, and the smaller one wins whatever the order of the input.
    EXPECT_EQ(StatMode({2.5, 1, 2.5, 1}), 1);
    EXPECT_EQ(StatMode({4}), 4);
    // NaN compares false with everything and so breaks the ordering that sorting relies on. One
    // NaN among the data must make the result NaN, even where, as for the mode below, another
    // value occurs more often.
    const double nan = std::nan("");
    EXPECT_TRUE(std::isnan(StatMedian({3, nan, 1, 2, nan, 5, 4, 0, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0})));
    EXPECT_TRUE(std::isnan(StatMode({nan, 1, 1})));
    // There is no middle or most frequent item in an empty set, so both functions throw instead of
    // returning a number.
    EXPECT_THROW(StatMedian({}), Exception);
    EXPECT_THROW(StatMode({}), Exception);
}

} // namespace
