#pragma once
// The labels variables and arrays show their values in where the rich text
// places them. A variable shows its value in the math image's control (a
// math variable's text goes to the math server like a math image's); an
// array shows an item, its length or the whole list in an equation label
// that keeps which of these it shows. The problem document reaches both
// through IQVKValueControls (problem/QVKVariable.h), which
// RegisterFigureObjectKinds installs.

#include "figures/QVKEqControls.h"
#include "problem/QVKVariable.h"

// An array's label: the property of the array it shows (an item's position,
// "length", or empty for the whole list).
class TQVKArrayLabel : public TQVKEqLabel
{
public:
    explicit TQVKArrayLabel(const QString &APropertyName, QWidget *Parent = nullptr)
        : TQVKEqLabel(Parent), PropertyName(APropertyName)
    {
    }
    QString PropertyName;
};

class TQVKValueControls : public IQVKValueControls
{
public:
    QObject *CreateVariableControl(IQVKProblemHost *Problem, QObject *View) override;
    QObject *CreateArrayControl(IQVKProblemHost *Problem, QObject *View, const QString &PropertyName) override;
    bool IsVariableControl(QObject *Control) const override;
    bool IsArrayControl(QObject *Control, QString &PropertyName) const override;
    void SetText(QObject *Control, const QString &Text) override;
    void ShowError(QObject *Control, const QString &Message) override;
    void ShowMathText(TQVKProblem *Problem, QObject *Control, const QString &Text) override;
    void SetAutoSize(QObject *Control, bool AutoSize) override;
    void PrepareArrayControl(QObject *Control) override;
};
