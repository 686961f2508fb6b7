/*
 * Stores computed coordinates as rounded texts and reads them back through the evaluator, or as
 * plain numbers without one.
 */
#include "graphkit/KVGraphExprPt.h"

#include "utils/FloatText.h"
#include "utils/KVStrUtils.h"

void TKVGraphExprPt::Assign(const TKVGraphExprPt &Source)
{
    X = Source.X;
    Y = Source.Y;
}

double TKVGraphExprPt::Evaluate(const QString &Text) const
{
    if (OnEvaluate)
        return OnEvaluate(Text);
    return StrToFloat(Text);
}

void TKVGraphExprPt::SetX(double Value)
{
    // Replaces any expression; 1.23456 is kept as 1.235.
    X = FormatSignificant(4, Value);
}

void TKVGraphExprPt::SetY(double Value)
{
    Y = FormatSignificant(4, Value);
}

void TKVGraphExprPt::SetPoint(const TKVGraphPt &Pt)
{
    SetX(Pt.X);
    SetY(Pt.Y);
}
