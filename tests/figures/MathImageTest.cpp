/*
 * Checks that StripHoldForm turns each closed HoldForm[...] into (...) and leaves other text
 * alone, first on a table of small inputs, then on very deep nesting.
 */
#include "utils/HoldFormText.h"

#include <gtest/gtest.h>

TEST(StripHoldForm, RemovesWrappersAndKeepsEverythingElse)
{
    // A wrapper ends at its matching bracket, not the first one: HoldForm[f[x]] gives (f[x]). In
    // HoldForm[[b] the only ] closes the inner bracket, so the wrapper stays open and is cut.
    const struct {
        const char *Text;
        const char *Expected;
    } Cases[] = {
        {"", ""},
        {"x^2 + 1", "x^2 + 1"},
        {"a+HoldForm[b]+c", "a+(b)+c"},
        {"HoldForm[f[x]]", "(f[x])"},
        {"HoldForm[a]*HoldForm[b]", "(a)*(b)"},
        {"HoldForm[HoldForm[a] + g[HoldForm[b]]]", "((a) + g[(b)])"},
        {"f[HoldForm[x]]]", "f[(x)]]"},
        {"holdform[x]", "holdform[x]"},
        // An unclosed wrapper is dropped with the rest of the text.
        {"HoldForm[x", ""},
        {"a+HoldForm[b+HoldForm[c]", "a+"},
        {"HoldForm[a]+HoldForm[b", "(a)+"},
        {"HoldForm[a]]+HoldForm[[b]", "(a)]+"},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(StripHoldForm(QString::fromLatin1(Case.Text)), QString::fromLatin1(Case.Expected)) << Case.Text;
}

TEST(StripHoldForm, DeepNestingDoesNotExhaustTheStack)
{
    // One recursive call per level could overflow the stack at this depth.
    const int Depth = 200000;
    QString Text;
    for (int I = 0; I < Depth; ++I)
        Text += QStringLiteral("HoldForm[");
    Text += u'x';
    Text += QString(Depth, u']');
    const QString Result = StripHoldForm(Text);
    EXPECT_EQ(Result, QString(Depth, u'(') + u'x' + QString(Depth, u')'));
}
