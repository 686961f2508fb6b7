#pragma once
// Windows divide a problem's text: each has a frame on the page and lists
// its steps in the order they can be shown, every detour's steps right after
// the step they leave from. The window manager owns the windows, each window
// owns its steps; all are read with the problem and live until the next
// load. Windows are named elements of the problem like steps.

#include "problem/QVKElement.h"
#include "problem/QVKStep.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class TQVKWindowManager;

class TQVKWindow : public TQVKElement
{
public:
    explicit TQVKWindow(TQVKWindowManager *AOwner);
    ~TQVKWindow() override;

    std::vector<std::unique_ptr<TQVKStep>> Steps;

    int GetStepCount() const { return int(Steps.size()); }
    TQVKStep *GetStep(int Index) const;
    // Without regard to case; -1 when the window has no such step.
    int IndexOfStep(const QString &AName) const;
    TQVKStep *AddStep();
    // Moves the step at From to index To, the others keeping their order.
    void MoveStep(int From, int To);

    // "name", then one "step" child per step; other children are ignored.
    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Element) override;
    void ElementRenamed(const QString &OldName, const QString &NewName) override;
    void ObjectRenamed(const QString &OldName, const QString &NewName) override;
    void ElementDeleted(const QString &AName) override;
    void ClearUndo() override;
};

class TQVKWindowManager : public TQVKElement
{
public:
    explicit TQVKWindowManager(TQVKElement *AOwner);
    ~TQVKWindowManager() override;

    std::vector<std::unique_ptr<TQVKWindow>> Windows;

    int GetWindowCount() const { return int(Windows.size()); }
    TQVKWindow *GetWindow(int Index) const;
    TQVKWindow *AddWindow();
    // The windows from the last to the first, each window's steps from the
    // first; names without regard to case. Null when none matches.
    TQVKStep *FindStep(const QString &AName) const;

    // One window per "window" child, appended; other children are ignored.
    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Element) override;

    // Takes the steps of detours out of the controller's script, then lays
    // each window's steps out in script order, every detour's steps (in this
    // window) right after the step they leave from, with their nesting
    // depth; steps the script never reaches follow in their old order. A
    // call made while one runs does nothing. A detour that leads back to a
    // step being placed is not followed again: the step is skipped and the
    // loop logged.
    void ReorderSteps();

    void ElementRenamed(const QString &OldName, const QString &NewName) override;
    void ObjectRenamed(const QString &OldName, const QString &NewName) override;
    void ElementDeleted(const QString &AName) override;
    void ClearUndo() override;
    // Every step marked "import" takes the text of the exercise's step of
    // the same name; its object references are resolved against the
    // exercise (objects the guided solution lacks are copied in), and the
    // text's own styles join the problem's style sheet as "EX_" styles.
    void ImportFromExercise(TQVKProblem *Exercise) override;

private:
    bool m_Reordering = false;
};

// The first step of Window whose detour lists AName, or null (printing shows
// a detour's steps with the step they explain).
TQVKStep *FindStepWithDetourStep(TQVKWindow *Window, const QString &AName);
