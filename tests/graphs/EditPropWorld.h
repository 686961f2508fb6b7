#pragma once
// A graph-drawing answer as the edit objects' properties see it: named
// objects found ignoring case, point texts that are plain numbers, and axis
// ranges (0..10 on both axes unless a test sets others, so that the point
// tolerance is 0.001 axis units). Objects are added by kind and points;
// `Ask` evaluates a property as a rule would, and `Want` describes what a
// row of a table expects.

#include "expr/QVKOrderedPairData.h"
#include "expr/QVKValue.h"
#include "graphs/QVKXYGraphEditKinds.h"
#include "support/MessageOf.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace editprops {

inline TKVGraphPt P(double X, double Y) { return MakeGraphPt(X, Y); }

struct World : IQVKEditObjectOwner
{
    double XMin = 0, XMax = 10, YMin = 0, YMax = 10;
    std::map<QString, std::unique_ptr<TQVKXYGraphEditObject>> Objects;

    double EvaluatePointText(const QString &Text) override
    {
        bool ok = false;
        const double v = Text.toDouble(&ok);
        if (!ok)
            throw Exception(QStringLiteral("not a number: ") + Text);
        return v;
    }
    TQVKXYGraphEditObject *FindRuleObject(const QString &Name) override
    {
        auto it = Objects.find(Name.toLower());
        return it == Objects.end() ? nullptr : it->second.get();
    }
    bool GetAxisRanges(double &X0, double &X1, double &Y0, double &Y1) override
    {
        X0 = XMin, X1 = XMax, Y0 = YMin, Y1 = YMax;
        return true;
    }
    IQVKProblemHost *Problem() override { return nullptr; }

    template <class T> T &Add(const char *Name, std::initializer_list<TKVGraphPt> Pts)
    {
        auto o = std::make_unique<T>(this);
        o->Name = QString::fromLatin1(Name);
        // Full precision: the point's own setter keeps 4 significant digits.
        for (const TKVGraphPt &p : Pts) {
            TKVGraphExprPt *pt = o->AddPoint();
            pt->X = QString::number(p.X, 'g', 17);
            pt->Y = QString::number(p.Y, 'g', 17);
        }
        T &ref = *o;
        Objects[o->Name.toLower()] = std::move(o);
        return ref;
    }
    // Texts as they come, for coordinates no number formatting writes
    // ("nan", "inf").
    template <class T> T &AddTexts(const char *Name, std::initializer_list<std::pair<const char *, const char *>> Pts)
    {
        auto o = std::make_unique<T>(this);
        o->Name = QString::fromLatin1(Name);
        for (const auto &p : Pts) {
            TKVGraphExprPt *pt = o->AddPoint();
            pt->X = QString::fromLatin1(p.first);
            pt->Y = QString::fromLatin1(p.second);
        }
        T &ref = *o;
        Objects[o->Name.toLower()] = std::move(o);
        return ref;
    }
    TQVKXYGraphEditObject &Get(const char *Name) { return *FindRuleObject(QString::fromLatin1(Name)); }
};

// Argument values as a rule's expression gives them.
inline TQVKValue N(double V) { return TQVKValue::FromReal(V); }
inline TQVKValue Pt(double X, double Y) { return TQVKValue::FromOrderedPair(N(X), N(Y)); }
inline TQVKValue Ref(const char *Name) { return TQVKValue::FromString(QLatin1Char('@') + QString::fromLatin1(Name)); }
inline TQVKValue S(const char *Text) { return TQVKValue::FromString(QString::fromLatin1(Text)); }

inline TQVKValue ArgsOf(const std::vector<TQVKValue> &Args)
{
    return Args.empty() ? TQVKValue() : TQVKValue::FromArray(TQVKValueArray(Args.begin(), Args.end()));
}

inline TQVKValue Ask(TQVKXYGraphEditObject &O, const char *Prop, const std::vector<TQVKValue> &Args = {})
{
    TQVKValue result;
    O.GetProperty(QString::fromLatin1(Prop), ArgsOf(Args), result);
    return result;
}

struct Want
{
    enum Kind { True, False, Number, Pair, Nothing, Raises } K;
    double X = 0, Y = 0;
    const char *Message = nullptr; // Raises: the exact text, or null for any
};
inline const Want T{Want::True}, F{Want::False}, Nothing{Want::Nothing};
inline Want Num(double V) { return {Want::Number, V}; }
inline Want PairW(double X, double Y) { return {Want::Pair, X, Y}; }
inline Want Raises(const char *Message = nullptr) { return {Want::Raises, 0, 0, Message}; }

inline void ExpectNumber(const TQVKValue &V, double Want, const char *What)
{
    ASSERT_TRUE(V.IsNumber()) << What << ": got " << V.KindName().toStdString();
    const double got = V.ToReal();
    if (std::isnan(Want))
        EXPECT_TRUE(std::isnan(got)) << What << ": got " << got;
    else if (std::isinf(Want))
        EXPECT_EQ(got, Want) << What;
    else
        EXPECT_NEAR(got, Want, 1e-9) << What;
}

inline void Check(TQVKXYGraphEditObject &O, const char *Prop, const std::vector<TQVKValue> &Args, const Want &W)
{
    TQVKValue got;
    QString message = QStringLiteral("<no exception>");
    try {
        O.GetProperty(QString::fromLatin1(Prop), ArgsOf(Args), got);
    } catch (const Exception &e) {
        message = e.Message;
    }
    if (W.K == Want::Raises) {
        EXPECT_NE(message, QStringLiteral("<no exception>")) << "expected an error";
        if (W.Message) {
            EXPECT_EQ(message, QString::fromLatin1(W.Message));
        }
        return;
    }
    ASSERT_EQ(message, QStringLiteral("<no exception>"));
    switch (W.K) {
    case Want::True:
    case Want::False:
        ASSERT_TRUE(got.IsBoolean()) << "got " << got.KindName().toStdString();
        EXPECT_EQ(got.AsBoolean(), W.K == Want::True);
        break;
    case Want::Number: ExpectNumber(got, W.X, "number"); break;
    case Want::Pair:
        ASSERT_TRUE(got.IsOrderedPair()) << "got " << got.KindName().toStdString();
        ExpectNumber(got.AsOrderedPair().Item1, W.X, "x");
        ExpectNumber(got.AsOrderedPair().Item2, W.Y, "y");
        break;
    case Want::Nothing: EXPECT_TRUE(got.IsEmpty()) << "got " << got.KindName().toStdString(); break;
    case Want::Raises: break;
    }
}

// One row: object, property, arguments, expectation, and the rule it
// follows (shown when the row fails).
struct Row
{
    const char *Obj;
    const char *Prop;
    std::vector<TQVKValue> Args;
    Want W;
    const char *Rule;
};

inline void RunRows(World &W, const std::vector<Row> &Rows)
{
    for (const Row &r : Rows) {
        SCOPED_TRACE(std::string("@") + r.Obj + "." + r.Prop + ": " + r.Rule);
        Check(W.Get(r.Obj), r.Prop, r.Args, r.W);
    }
}

} // namespace editprops
