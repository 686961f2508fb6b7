#pragma once
// The panel's message boxes: each runs through the message presenter under
// a kind of its own, so a test answers it and a person sees a real box.

#include <QPointer>
#include <QString>

class QMessageBox;
class QWidget;

// A Yes/No question; true for Yes. Open, when given, points at the box
// while it is open, so that its asker can close it unanswered.
bool AskYesNoBox(QWidget *Parent, const QString &Kind, const QString &Text, QPointer<QMessageBox> *Open = nullptr);
// An error box with OK.
void ShowErrorBox(QWidget *Parent, const QString &Kind, const QString &Text);
