#pragma once
// Pieces of a played page that tests reach by name.

#include "page/QVKPopupStepWindows.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"

#include <QApplication>
#include <QString>
#include <QWidget>

// The control of the answer named Name (the answer's own, not one of a
// property's); null when the page has none.
inline QWidget *AnswerControl(const TQVKProblem &Problem, const QString &Name)
{
    for (const auto &info : Problem.ObjectManager->ControlInfos)
        if (info->Object && info->Object->Name() == Name && info->PropertyName.isEmpty())
            return qobject_cast<QWidget *>(info->Control.data());
    return nullptr;
}

// Shows the popup step windows a popup step opened: the program shows them,
// the scripted presenter only notes them.
inline void ShowPopupStepWindows()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TfrmPopupStep *>(w))
            w->show();
}
