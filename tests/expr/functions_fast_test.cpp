// Built-in functions of one argument, and min and max, answer a number to
// the operator above them without building a value. Whatever the argument, the outcome must be
// the one the general evaluation gives, down to the last bit and the error.

#include "value_helpers.h"

#include "expr/FloatControl.h"
#include "expr/QVKExpr.h"
#include "expr/QVKExprFunction.h"
#include "expr/QVKExprVariable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

std::string BitExact(const std::function<TQVKValue()> &f)
{
    return valuetest::Outcome([&] {
        TQVKValue v = f();
        if (!v.IsReal())
            return v;
        const double x = v.AsReal();
        return TQVKValue::FromString(std::isnan(x) ? QStringLiteral("Double nan")
                                                   : QStringLiteral("Double %1%2").arg(QString::number(x, 'g', 17),
                                                                                      std::signbit(x) ? "-" : ""));
    }).toStdString();
}

TQVKExprPtr Call(int Code, const TQVKValue &Arg)
{
    std::vector<TQVKExprPtr> args;
    args.push_back(std::make_unique<TQVKExprLiteral>(Arg));
    return std::make_unique<TQVKExprFunction>(Code, std::move(args));
}

TQVKExprPtr Call(int Code, const std::vector<TQVKValue> &Args)
{
    std::vector<TQVKExprPtr> args;
    for (const TQVKValue &arg : Args)
        args.push_back(std::make_unique<TQVKExprLiteral>(arg));
    return std::make_unique<TQVKExprFunction>(Code, std::move(args));
}

// The node's answer on the numeric path as the value it stands for.
TQVKValue FastEval(const TQVKExpr &Node)
{
    TQVKValue scratch;
    const TQVKFastValue v = Node.EvaluateFast(scratch);
    return v.Value ? *v.Value : TQVKValue::FromReal(v.Number);
}

} // namespace

TEST(FunctionFastPath, AgreesWithTheGeneralEvaluationForEveryFunctionAndArgument)
{
    using namespace valuetest;
    const double inf = std::numeric_limits<double>::infinity();
    // Domain edges of the real functions, and every kind that must leave the
    // numeric path.
    const std::vector<TQVKValue> arguments = {
        R(0),    R(-0.0), R(0.5),  R(-0.5), R(1),   R(-1),       R(2),         R(-4),  R(1e308), R(-1e308),
        R(inf),  R(-inf), R(std::nan("")), D(4, "4.00"), D(-1, "(1)"), D(0.5), I(3), I(-2),   S("9"),   S("x"),
        B(true), Emp(),   Nul(),   C(0, 1), A({R(1), D(-4)})};
    for (const bool strict : {false, true}) {
        TStrictArithmetic scope(strict);
        for (int code = fnAbs; code <= fnArcCoth; ++code) {
            for (const TQVKValue &arg : arguments) {
                const std::string expected =
                    BitExact([&] { return ValueBinaryOp(boMultiply, Call(code, arg)->Eval(), R(1)); });
                const std::string fast = BitExact([&] {
                    return TQVKExprBinary(boMultiply, Call(code, arg), std::make_unique<TQVKExprLiteral>(R(1))).Eval();
                });
                EXPECT_EQ(fast, expected) << QVKFunctionName(code).toStdString() << "(" << Describe(arg).toStdString()
                                          << ") strict=" << strict;
            }
        }
    }
}

TEST(FunctionFastPath, MinAndMaxAgreeWithTheGeneralEvaluationForEveryKindAndPosition)
{
    using namespace valuetest;
    // Reals within the comparison tolerance of each other (the first of
    // equals wins), signed zeros, NaN, and every kind that must leave the
    // numeric path at the first, a middle or the last argument.
    const std::vector<TQVKValue> kinds = {
        R(1),    R(1 + 1e-10), R(-0.0), R(0),   R(std::nan("")), R(-2.5), D(1, "1.00"), D(-3),
        I(1),    I64(-7),      S("2"),  S("x"), B(true),         Emp(),   Nul(),        C(0, 1),
        C(1, 0), A({R(2), D(-4)}),      A({})};
    std::vector<std::vector<TQVKValue>> lists;
    for (const TQVKValue &a : kinds) {
        lists.push_back({a});
        for (const TQVKValue &b : kinds) {
            lists.push_back({a, b});
            lists.push_back({R(0.5), a, b});
        }
    }
    lists.push_back(std::vector<TQVKValue>(9, R(1))); // beyond the numbers kept on the numeric path
    lists.push_back({R(3), R(1), R(2), R(1 - 1e-10), R(0.5), R(9), R(-1), S("-5")});
    lists.push_back({});
    for (const int code : {int(fnMin), int(fnMax)}) {
        for (const auto &list : lists) {
            const TQVKExprPtr node = Call(code, list);
            const std::string expected = BitExact([&] { return node->Eval(); });
            const std::string fast = BitExact([&] { return FastEval(*node); });
            QStringList described;
            for (const TQVKValue &v : list)
                described << Describe(v);
            EXPECT_EQ(fast, expected) << QVKFunctionName(code).toStdString() << "("
                                      << described.join(QStringLiteral("; ")).toStdString() << ")";
        }
    }
}

TEST(FunctionFastPath, MinAndMaxEvaluateEachArgumentOnceInOrderWhenLeavingTheNumericPath)
{
    // "b" answers a string, so the choice leaves the numeric path after "a"
    // has been evaluated: neither may be evaluated again.
    QStringList calls;
    const auto handler = [&](const TQVKExprSymbolicVar *, const QString &Name, TQVKValue &Result) {
        calls << Name;
        Result = Name == QLatin1String("b") ? TQVKValue::FromString(QStringLiteral("1.5"))
                                            : TQVKValue::FromReal(Name == QLatin1String("a") ? 2.0 : 3.0);
    };
    std::vector<TQVKExprPtr> args;
    for (const char *name : {"a", "b", "c"}) {
        auto symbol = std::make_unique<TQVKExprSymbolicVar>(nullptr, QString::fromLatin1(name));
        symbol->OnSymbolicValue = handler;
        args.push_back(std::move(symbol));
    }
    const TQVKExprFunction node(fnMin, std::move(args));
    const TQVKValue result = FastEval(node);
    EXPECT_EQ(calls, QStringList({"a", "b", "c"}));
    EXPECT_EQ(valuetest::Describe(result), valuetest::Describe(TQVKValue::FromString(QStringLiteral("1.5"))));
}
