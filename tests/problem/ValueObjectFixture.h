/*
 * Gives each test its own problem and puts the object kinds in place while the test runs. The
 * constructor keeps the "var" and "array" factories it displaces and the destructor hands them
 * back, so nothing leaks into later tests. A test loads its objects first, then finds them by name
 * to read values. Draw starts a new round, and the log then holds that round's messages.
 */
#pragma once
// A problem with the real variable and array kinds installed, a seeded
// generator, and helpers to load objects and read values.

#include "figures/FigureKinds.h"
#include "graphs/GraphKinds.h"
#include "page/QVKPopupStepWindows.h"
#include "problem/ProblemKinds.h"
#include "figures/MathImage.h"
#include "problem/QVKArray.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKPopupStep.h"
#include "problem/QVKProblem.h"
#include "problem/QVKVariable.h"

#include "expr/QVKValue.h"
#include "utils/KVMath.h"

#include <gtest/gtest.h>

class ValueObjects : public ::testing::Test
{
protected:
    ValueObjects()
    {
        // Saved before the Register calls, so that what is kept is the state from before this
        // test.
        m_Var = SetObjectFactory(QStringLiteral("var"), {});
        m_Array = SetObjectFactory(QStringLiteral("array"), {});
        RegisterProblemObjectKinds();
        RegisterFigureObjectKinds();
        RegisterGraphObjectKinds();
        InstallPopupStepControls();
        RandomSeed(12345);
    }
    ~ValueObjects() override
    {
        SetObjectFactory(QStringLiteral("var"), m_Var);
        SetObjectFactory(QStringLiteral("array"), m_Array);
    }

    TQVKProblem Problem;

    void Load(const QString &Objects, const QString &Attributes = QString())
    {
        Problem.LoadFromStream((QStringLiteral("<qvk") + Attributes + QStringLiteral("><objects>") + Objects +
                                QStringLiteral("</objects></qvk>"))
                                   .toUtf8());
    }
    // Null when the name is unknown or belongs to another kind of object; Text and Number don't
    // check, so their name must exist.
    TQVKVariable *Var(const QString &Name) { return dynamic_cast<TQVKVariable *>(Problem.FindObject(Name)); }
    TQVKArray *Arr(const QString &Name) { return dynamic_cast<TQVKArray *>(Problem.FindObject(Name)); }
    QString Text(const QString &Name)
    {
        QString t;
        Problem.FindObject(Name)->GetValueText(t);
        return t;
    }
    double Number(const QString &Name)
    {
        TQVKValue v;
        Var(Name)->GetValue(v);
        return v.ToReal();
    }
    // The log without its time stamps.
    QStringList LogMessages() const
    {
        QStringList lines;
        // A line without a tab is kept whole, since indexOf gives -1 and the cut then starts at 0.
        for (const QString &line : Problem.Log)
            lines << line.mid(line.indexOf(QLatin1Char('\t')) + 1);
        return lines;
    }
    // Draws every value again, as a new play does.
    void Draw()
    {
        // Held values must go before EvaluateAll, which leaves a held value as it is.
        Problem.Log.clear();
        Problem.ObjectManager->ClearHeldValues();
        Problem.ObjectManager->EvaluateAll();
    }

private:
    TQVKObjectFactory m_Var, m_Array;
};
