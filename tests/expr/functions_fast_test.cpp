// Built-in functions of one argument answer a number to the operator above
// them without building a value. Whatever the argument, the outcome must be
// the one the general evaluation gives, down to the last bit and the error.

#include "value_helpers.h"

#include "expr/FloatControl.h"
#include "expr/QVKExpr.h"
#include "expr/QVKExprFunction.h"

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
