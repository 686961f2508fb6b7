#pragma once
// The panel's message boxes: each runs through the message presenter under
// a kind of its own, so a test answers it and a person sees a real box.

#include <QString>

class QWidget;

// A Yes/No question; true for Yes.
bool AskYesNoBox(QWidget *Parent, const QString &Kind, const QString &Text);
// An error box with OK.
void ShowErrorBox(QWidget *Parent, const QString &Kind, const QString &Text);
