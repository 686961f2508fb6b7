/*
 * Copies the settings a figure text needs out of the problem into a plain struct and passes text
 * expansion on to it, so callers need only the problem's forward declaration.
 */
#include "figures/FigureTextProblem.h"

#include "problem/IQVKProblemHost.h"

TTextProblemSettings TextProblemSettings(IQVKProblemHost &Problem)
{
    TTextProblemSettings s;
    s.SIComma = Problem.SICommaFormatting();
    s.SICommaChar = Problem.GetSICommaChar();
    s.SICommaDecimal = Problem.SICommaDecimal();
    s.MathServer = Problem.GetMathServer();
    s.HostControl = Problem.GetAXControl();
    s.MathClientSource = Problem.MathClientSource();
    return s;
}

QString ExpandTextWithProblem(IQVKProblemHost &Problem, const QString &Text, int Flags)
{
    return Problem.ExpandVariablesEx(Text, Flags);
}
