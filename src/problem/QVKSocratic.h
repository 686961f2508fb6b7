#pragma once
// The socratic data of a step: the hints a student may buy with points
// (each leads to another step, or adds a link to it), the hint that
// restarts the problem with new numbers, the hint that shows the complete
// solution, and the step the flow goes on to after this one. Owned by its
// step; the points, taken hints and the path walked live in the problem.

#include "expr/QVKExpression.h"
#include "platform/xml/XmlDom.h"

#include <QString>

#include <memory>
#include <vector>

class QObject;
class TQVKProblem;
class TQVKSocraticStep;
class TQVKElement;
class TQVKStep;
class TRVDocument;

// Halves go to the even neighbour (2.5 gives 2, 3.5 gives 4).
int RoundHalfEven(double Value);

class TQVKSocraticHint
{
public:
    explicit TQVKSocraticHint(TQVKSocraticStep *AOwner);

    TQVKSocraticStep *SocraticStep;
    QString Text;
    QString Summary;
    TQVKExpression Condition; // kept and written back; nothing evaluates it
    QString Target;           // a step name, or "<restart>"
    int Points = 0;
    bool Link = false;  // adds a link to Target instead of going there
    bool Taken = false; // a link hint was taken (play state)
    QString Group;      // hints of one group share their cost

    // The solution hint without a text offers "Show the complete solution".
    QString GetText() const;
    // Summary, else the text; the solution hint with neither: "Solution".
    QString GetSummary() const;
    bool IsSolutionHint() const;
    // Points less those already booked for the group, not below 0.
    int GetAvailablePoints() const;
    // The available points times the problem's multiplier, halves to even;
    // the solution hint is also held to the points left and to the maximum
    // still available on the solution step.
    int GetPointValue() const;
    // From another hint, with its displayed text, summary and available
    // points.
    void Assign(const TQVKSocraticHint &Source);
    // The header shown above what the hint brings, with its point value
    // and, for a link hint, the link to its target.
    QString HeaderXml(int PointValue) const;

    // Takes the hint in the running problem: books its points, records it
    // and either links or navigates.
    void Select();
    // The same bookkeeping while the shown steps are rendered into Editor
    // (View is the widget showing it; may be null).
    void SelectInto(TRVDocument &Editor, QObject *View);

    void ReadFromXML(TXmlNode Element);
    void WriteToXML(TXmlNode Element) const;

    TQVKProblem *GetProblem() const;
};

class TQVKSocraticStep
{
public:
    explicit TQVKSocraticStep(TQVKStep *AStep);
    ~TQVKSocraticStep();

    TQVKStep *Step;
    QString NavTo; // empty when it names the step itself
    std::vector<std::unique_ptr<TQVKSocraticHint>> Hints;
    std::vector<std::unique_ptr<TQVKSocraticHint>> IncHints;
    std::unique_ptr<TQVKSocraticHint> RestartHint;
    std::unique_ptr<TQVKSocraticHint> SolutionHint;

    // Attributes "navto", "solnpts", "solnstep", "solntext"; "hint" and
    // "hintinc" children in order; anything else is ignored.
    void ReadFromXML(TXmlNode Element);
    void WriteToXML(TXmlNode Element) const;

    // Appended when Index is negative (or past the end), else inserted.
    TQVKSocraticHint *AddHint(int Index = -1);
    TQVKSocraticHint *AddIncHint(int Index = -1);
    int GetHintCount() const { return int(Hints.size()); }
    TQVKSocraticHint *GetHint(int Index) const;
    int GetIncHintCount() const { return int(IncHints.size()); }
    TQVKSocraticHint *GetIncHint(int Index) const;
    // The first listed hint, then incremental hint, whose target is Target
    // (case ignored); then the restart hint, then the solution hint.
    TQVKSocraticHint *FindHint(const QString &Target) const;
    // The problem's element named by the solution hint's target, or null.
    TQVKElement *GetSolutionStep() const;
    void ResetTaken();
};

// A taken hint: its text and what it cost.
struct TQVKSocPointInfo
{
    QString Text;
    int Points = 0;
};
