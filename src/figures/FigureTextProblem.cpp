#include "figures/FigureTextProblem.h"

#include "problem/QVKProblem.h"

TTextProblemSettings TextProblemSettings(TQVKProblem &Problem)
{
    TTextProblemSettings s;
    s.SIComma = Problem.SICommaFormatting();
    s.SICommaChar = Problem.SICommaChar;
    s.SICommaDecimal = Problem.SICommaDecimal();
    s.MathServer = Problem.MathServer;
    s.HostControl = Problem.AXControl;
    s.MathClientSource = Problem.MathClientSource();
    return s;
}

QString ExpandTextWithProblem(TQVKProblem &Problem, const QString &Text, int Flags)
{
    return Problem.ExpandVariablesEx(Text, Flags);
}
