// The number line's questions to its problem: values of its expressions,
// the log, and whether the problem prints. Kept apart from the drawing
// units, whose colour names clash with the problem's.

#include "graphs/QVKNumberLine.h"

#include "expr/QVKExpression.h"
#include "expr/QVKValue.h"
#include "problem/QVKProblem.h"
#include "utils/Exceptions.h"

double TQVKNumberLine::EvaluateText(const QString &Text)
{
    TQVKExpression e = TQVKExpression::CreateWithVariables(Problem);
    e.SetText(Text);
    TQVKValue v;
    e.Evaluate(v);
    return v.IsReal() ? v.AsReal() : v.ToReal();
}

double TQVKNumberLine::EvaluateSetting(const QString &Text, const QString &SettingName)
{
    TQVKExpression e = TQVKExpression::CreateWithVariables(Problem);
    TQVKValue v;
    try {
        e.SetText(Text);
        e.Evaluate(v);
    } catch (const Exception &E) {
        if (Problem) {
            Problem->LogMessage(QStringLiteral("Error in object %1 setting %2").arg(Name(), SettingName));
            Problem->LogMessage(E.Message);
        }
        return 0;
    }
    // A value that is not a number is the document's fault and is not
    // passed over.
    return v.IsReal() ? v.AsReal() : v.ToReal();
}

bool TQVKNumberLine::IsPrinting() const { return Problem && Problem->Printing; }
