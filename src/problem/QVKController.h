#pragma once
// The controller is the script of a problem: one display action per step to
// show, in order, and the position reached. Each time the problem moves on
// it asks the controller to advance; the controller shows the next step
// through the problem and answers whether the flow stops there (to wait for
// answers or for the student to continue). While detours are under way
// their steps come first; the controller keeps the stack of steps whose
// detours are being shown. Owned by the problem, made again at every load.

#include "problem/QVKElement.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TQVKStep;

class TQVKAction : public TQVKElement
{
public:
    using TQVKElement::TQVKElement;
    virtual void GetStepName(QString &AName) = 0;
    // True when the flow stops at what the action showed.
    virtual bool Execute() = 0;
};

class TQVKDisplayAction : public TQVKAction
{
public:
    using TQVKAction::TQVKAction;
    QString StepName;

    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Element) override;
    void GetStepName(QString &AName) override { AName = StepName; }
    // Shows the step through the problem, without prefix, not on a new
    // line; a step that does not exist is the problem's to report.
    bool Execute() override;
    void ElementRenamed(const QString &OldName, const QString &NewName) override;
};

class TQVKController : public TQVKElement
{
public:
    explicit TQVKController(TQVKElement *AOwner);
    ~TQVKController() override;

    std::vector<std::unique_ptr<TQVKAction>> Actions;
    int Position = 0; // the next action to execute
    std::vector<TQVKStep *> DetourStack; // not owned; the last is the current detour

    // Every "display" child becomes an action (appended); other nodes go to
    // the problem's load messages.
    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Element) override;
    // Back to the first action; the actions stay.
    void Clear() override { Position = 0; }
    void Restart() { Position = 0; }

    int GetActionCount() const { return int(Actions.size()); }
    TQVKAction *GetAction(int Index) const;
    TQVKDisplayAction *AddDisplayAction(const QString &StepName);

    // Shows what comes next and answers whether the flow stops. After the
    // last action the problem is complete (waiting for input in test mode
    // outside review) and the flow stops.
    bool Advance();
    // Percent of the script done, halves rounded to even.
    int GetProgress() const;
    // The first display action of that step (case ignored), or -1.
    int IndexOfStep(const QString &AName) const;
    // Frees the action, then the problem orders its steps again.
    void RemoveAction(int Index);
    void GetStepNames(QStringList &List) const;

    void PushDetour(TQVKStep *Step) { DetourStack.push_back(Step); }
    TQVKStep *TopDetour() const { return DetourStack.empty() ? nullptr : DetourStack.back(); }
    TQVKStep *PopDetour();

    void ElementRenamed(const QString &OldName, const QString &NewName) override;

private:
    // Shows the next step of the detour under way, if any: true when it
    // showed one, with the flow's answer in Stops.
    bool AdvanceDetour(bool &Stops);
};
