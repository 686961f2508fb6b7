#pragma once
// A problem with the input field and the value kinds installed, loaded
// from the objects the test names, and the controls of its fields made as
// the rich text would make them.

#include "answers/AnswerKinds.h"
#include "answers/QVKInputField.h"
#include "answers/controls/QVKInputFieldControls.h"
#include "figures/FigureKinds.h"
#include "figures/MathImage.h"
#include "problem/ProblemKinds.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "problem/QVKVariable.h"
#include "utils/KVMath.h"

#include "support/WidgetApp.h"

#include <gtest/gtest.h>

class AnswerObjects : public ::testing::Test
{
protected:
    AnswerObjects()
    {
        TestWidgetApp();
        RegisterProblemObjectKinds();
        RegisterAnswerObjectKinds();
        RegisterFigureObjectKinds();
        RandomSeed(4242);
    }

    TQVKProblem Problem;

    void Load(const QString &Objects, const QString &Attributes = QString())
    {
        Problem.LoadFromStream((QStringLiteral("<qvk") + Attributes + QStringLiteral("><objects>") + Objects +
                                QStringLiteral("</objects></qvk>"))
                                   .toUtf8());
        Problem.ObjectManager->EvaluateAll();
    }
    TQVKInputField *Field(const QString &Name) { return dynamic_cast<TQVKInputField *>(Problem.FindObject(Name)); }

    // The field's control for a reference with Property, registered with the
    // page as the rich text does, so that the step's helpers see it.
    TQVKControlInfo *Place(TQVKInputField *F, const QString &Property = QString())
    {
        QObject *control = F->MakeControl(nullptr, QString(), Property);
        Problem.ObjectManager->ControlInfos.push_back(
            std::make_unique<TQVKControlInfo>(control, F, nullptr, Property, 0, 0));
        int baseline = 0;
        F->UpdateControl(nullptr, control, baseline);
        return Problem.ObjectManager->ControlInfos.back().get();
    }
    static TQVKEqEditorField *Editor(TQVKControlInfo *Info)
    {
        return dynamic_cast<TQVKEqEditorField *>(Info->Control.data());
    }
    static TQVKEqLabelField *Label(TQVKControlInfo *Info)
    {
        return dynamic_cast<TQVKEqLabelField *>(Info->Control.data());
    }
};
