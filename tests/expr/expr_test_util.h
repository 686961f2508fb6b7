/*
 * Turns expression text into a tree and a tree into one line of text, so a grammar test can
 * compare two strings instead of walking nodes. ParseText returns either the tree or the number
 * and column of the first error; Dump then takes the root and calls itself for the nodes below.
 * Each parse has its own parser and nothing is kept between calls, so their order does not matter.
 */
#pragma once
// Helpers of the expression-language tests: run the parser the way the
// holder does, and write a tree in a fixed structural form that does not
// depend on the text writers, so that grammar tests state exactly which
// nodes were built.

#include "expr/QVKExpr.h"
#include "expr/QVKExprFunction.h"
#include "expr/QVKExprObject.h"
#include "expr/QVKExprParser.h"
#include "expr/QVKExprVariable.h"
#include "expr/QVKData.h"
#include "support/Printers.h"

#include <QString>

#include <ostream>

// On failure Root stays null and Number and Column are filled; after a run without errors both
// stay -1.
struct ParseResult
{
    TQVKExprPtr Root;
    bool Failed = false;
    int Number = -1;
    int Column = -1; // as messages show it (the token's column minus one)
};

// Parses with the X parser after the bar preparation; the first error ends
// the run, as with every handler of the system.
inline ParseResult ParseText(const QString &Text, IQVKProblem *Problem = nullptr, bool MarkPowers = false)
{
    // A local type of its own, so the catch below takes only this exit and another exception from
    // the parser still reaches the test.
    struct Stop
    {
    };
    ParseResult result;
    QString prepared = Text;
    // Changes the text in place, hence the copy, and has to run before Load.
    TQVKExprParser::MarkClosingBars(prepared);
    TQVKExprParserX parser;
    parser.Problem = Problem;
    parser.MarkFunctionPowers = MarkPowers;
    parser.OnError = [&](TQVKExprParser *, const TQVKParseError &E) {
        result.Failed = true;
        result.Number = E.Number;
        result.Column = E.Col - 1;
        throw Stop();
    };
    parser.Load(prepared);
    try {
        parser.Execute();
    } catch (const Stop &) {
        return result;
    }
    // Moved out because the parser is destroyed when the function returns.
    result.Root = std::move(parser.Root);
    return result;
}

// The first cast that fits decides, so a class derived from another one listed has to be tested
// before it. A minus over the letter x gives "Minus[x]".
inline QString Dump(const TQVKExpr *N)
{
    if (!N)
        return QStringLiteral("<null>");
    auto kids = [&](const QString &Name) {
        QString t = Name + QLatin1Char('[');
        for (int i = 0; i < N->GetChildCount(); ++i)
            t += (i ? QStringLiteral(",") : QString()) + Dump(N->GetChild(i));
        return t + QLatin1Char(']');
    };
    if (auto *l = dynamic_cast<const TQVKExprLiteral *>(N)) {
        // The source spelling wins where it was kept, so 0.50 and 0.5 can be told apart although
        // their values are equal.
        if (!l->SourceText.isEmpty())
            return l->SourceText;
        if (l->Value.IsData())
            return l->Value.AsData().Formatted;
        return l->Value.ToText();
    }
    if (auto *b = dynamic_cast<const TQVKExprBinary *>(N))
        return kids(BinaryOpName(b->Op) + (b->FunctionPower ? QStringLiteral("^fp") : QString()));
    if (auto *r = dynamic_cast<const TQVKExprRelational *>(N))
        return kids(RelOpName(r->Op));
    if (auto *u = dynamic_cast<const TQVKExprUnary *>(N))
        return kids(u->Op == uoMinus ? QStringLiteral("Minus") : QStringLiteral("Not"));
    if (dynamic_cast<const TQVKExprList *>(N))
        return kids(QStringLiteral("List"));
    if (dynamic_cast<const TQVKExprOrderedPair *>(N))
        return kids(QStringLiteral("Pair"));
    if (dynamic_cast<const TQVKExprMixedNum *>(N))
        return kids(QStringLiteral("Mnum"));
    if (dynamic_cast<const TQVKExprParen *>(N))
        return kids(QStringLiteral("Paren"));
    if (auto *f = dynamic_cast<const TQVKExprFunction *>(N))
        return kids(f->Name() + (f->InverseNotation ? QStringLiteral("~inv") : QString()));
    if (auto *s = dynamic_cast<const TQVKExprSymbolicVar *>(N))
        return s->Name;
    // The mark keeps a variable x, written "~x", apart from the symbolic letter x, written "x".
    if (auto *v = dynamic_cast<const TQVKExprVariable *>(N))
        return QLatin1Char('~') + v->Name;
    if (auto *s = dynamic_cast<const TQVKExprStringLiteral *>(N))
        return QLatin1Char('\'') + s->Text + QLatin1Char('\'');
    if (auto *o = dynamic_cast<const TQVKExprObject *>(N)) {
        QString t = QStringLiteral("Object[") + o->Name + QLatin1Char('|') + o->Member;
        for (int i = 0; i < o->ArgCount(); ++i)
            t += QLatin1Char(',') + Dump(o->GetArg(i));
        return t + QLatin1Char(']');
    }
    if (auto *m = dynamic_cast<const TQVKExprModel *>(N)) {
        QString t = QStringLiteral("Model[") + m->Name;
        for (int i = 0; i < m->ArgCount(); ++i)
            t += QLatin1Char(',') + Dump(m->GetArg(i));
        return t + QLatin1Char(']');
    }
    if (auto *m = dynamic_cast<const TQVKExprMath *>(N))
        return (m->IsEvaluate ? QStringLiteral("Meval[") : QStringLiteral("Math[")) + Dump(m->Operand.get()) +
               QLatin1Char(']');
    if (auto *r = dynamic_cast<const TQVKExprReduce *>(N))
        return QStringLiteral("Reduce[") + Dump(r->Operand.get()) + QLatin1Char(',') + r->Template + QLatin1Char(']');
    if (auto *s = dynamic_cast<const TQVKExprSimEq *>(N))
        return QStringLiteral("SymEq[%1,%2,%3]").arg(s->ResponseText, s->SolutionText).arg(s->Rule);
    // Stands for a node class without a branch above; a new class needs its own, or different
    // trees dump alike.
    return QStringLiteral("?");
}
