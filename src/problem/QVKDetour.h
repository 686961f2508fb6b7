#pragma once
// A step's detour in a guided solution: further steps that explain the step
// in smaller pieces, shown when the student asks for help on it. The detour
// lists step names only; the steps themselves live in their windows. Owned
// by its step, made on first use.

#include "platform/xml/XmlDom.h"

#include <QString>

#include <memory>
#include <vector>

class TQVKStep;
class TQVKDetour;

class TQVKDetourStep
{
public:
    TQVKDetourStep(TQVKDetour *ADetour, const QString &AName) : Detour(ADetour), Name(AName) {}
    TQVKDetour *Detour;
    QString Name;
};

class TQVKDetour
{
public:
    explicit TQVKDetour(TQVKStep *AStep) : Step(AStep) {}

    TQVKStep *Step;
    std::vector<std::unique_ptr<TQVKDetourStep>> Steps;
    // The index of the detour step shown last: play state, set when the
    // detour is taken and as the controller goes on through it.
    int Position = 0;

    TQVKDetourStep *AddStep(const QString &Name);
    int GetStepCount() const { return int(Steps.size()); }
    // Null outside the list.
    TQVKDetourStep *GetStep(int Index) const;
    void DeleteStep(int Index);
    // First match without regard to case, or -1.
    int IndexOfStep(const QString &Name) const;
    // A step of the problem went away: its first entry goes.
    void RemoveStep(const QString &Name);
    // A step of the problem was renamed: every entry follows.
    void RenameStep(const QString &OldName, const QString &NewName);

    // Every "step" child adds an entry with its "name" (empty when
    // missing); other children are ignored. Entries without a name are
    // kept but never written.
    void ReadFromXML(TXmlNode Element);
    void WriteToXML(TXmlNode Element);
};
