#pragma once
// A feedback message: the names of steps whose rich text is shown one after
// another in the popup message window, with an optional condition that
// decides whether the message applies and the window's size in characters
// and lines. Steps hold their wrong, final and correct messages; answer
// objects and popup steps hold their own. The holder chooses the element's
// tag and owns the message.

#include "expr/QVKExpression.h"
#include "platform/xml/XmlDom.h"

#include <QString>
#include <QStringList>

class TQVKProblem;
class QObject;
class TRVDocument;

class TQVKMessage
{
public:
    explicit TQVKMessage(TQVKProblem *AProblem);

    TQVKProblem *Problem; // not owned
    QStringList Steps;
    TQVKExpression Condition; // BlankIsZero: a blank condition is 0, false
    int WidthChars = 70;
    int HeightLines = 0; // 0: fit the text
    bool IsCorrectMessage = false;

    void SetProblem(TQVKProblem *AProblem);
    // Everything but IsCorrectMessage.
    void Assign(const TQVKMessage &Source);

    // "cw" and "ch"; every "display" child adds its "step"; "expr" sets the
    // condition. Other elements are ignored; other nodes go to the
    // problem's load messages.
    void ReadFromXML(TXmlNode Element);
    // "cw" and "ch" always, "expr" when there is a condition, then one
    // "display" per step.
    void WriteToXML(TXmlNode Element);

    // No steps and a condition of blanks only: holders do not write it.
    bool IsEmpty() const;
    int GetStepCount() const { return int(Steps.size()); }
    void GetStepName(int Index, QString &Name) const { Name = Steps.value(Index); }
    void ClearSteps() { Steps.clear(); }
    void GetStepsCommaText(QString &Text) const;
    // Every occurrence, in any letter case.
    void RenameStep(const QString &OldName, const QString &NewName);

    // True without a condition; otherwise the condition's value as a
    // Boolean (a number is true when not 0). A condition that cannot be
    // parsed or evaluated does not hold; nothing is reported.
    bool ConditionHolds();
    // Closes the problem's open popup message and plays this message in a
    // new one over the problem's panel. Modal: the window's result
    // (TQVKModalResult: Closed, or Detour when Need Help started one);
    // otherwise qvkModalNone.
    int Show(bool Modal);
    // The rich text of every step of the message appended to Target (View
    // is the widget showing it, for the controls; may be null), each joined
    // by its step's newline mode; names of no step are skipped.
    void LoadIntoRichView(TRVDocument &Target, QObject *View);
};
