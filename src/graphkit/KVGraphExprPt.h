#pragma once
// A defining point of a drawn object: its coordinates are texts, so that a
// point may be an expression of the problem's variables as well as a plain
// number. The drawable object that holds the point owns it.

#include "graphkit/KVGraphTypes.h"

#include <QString>

#include <functional>

// Turns a coordinate text into a value; may raise the evaluator's error.
using TKVGraphExprEvaluateEvent = std::function<double(const QString &Text)>;

class TKVGraphExprPt
{
public:
    TKVGraphExprPt() = default;

    QString X = QStringLiteral("0");
    QString Y = QStringLiteral("0");
    // Unset: the texts are read as plain numbers.
    TKVGraphExprEvaluateEvent OnEvaluate;

    // Copies the two texts only; the evaluator stays this point's own.
    void Assign(const TKVGraphExprPt &Source);

    // OnEvaluate of the text, or the text as a number; a text that is no
    // number (without an evaluator) raises EConvertError.
    double Evaluate(const QString &Text) const;
    double GetX() const { return Evaluate(X); }
    double GetY() const { return Evaluate(Y); }
    TKVGraphPt GetPoint() const { return MakeGraphPt(GetX(), GetY()); }

    // The text becomes the value with 4 significant digits (empty for NaN).
    void SetX(double Value);
    void SetY(double Value);
    void SetPoint(const TKVGraphPt &Pt);
};
