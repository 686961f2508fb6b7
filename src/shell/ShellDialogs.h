#pragma once
// The panel's message boxes: each runs through the message presenter under
// a kind of its own, so a test answers it and a person sees a real box.

#include <QPointer>
#include <QString>

class QMessageBox;
class QWidget;

// An answer of a Yes/No box.
enum class TYesNo { Yes, No };

// A Yes/No question; true for Yes. BackOut is the answer that leaves
// things as they were, the one Escape and the window's close give (and a
// box closed without any answer): No to "Are you sure?", but Yes to "Do
// you want to complete this exercise now?", where No is what hands work
// in. Open, when given, points at the box while it is open, so that its
// asker can close it unanswered.
bool AskYesNoBox(QWidget *Parent, const QString &Kind, const QString &Text, TYesNo BackOut,
                 QPointer<QMessageBox> *Open = nullptr);
// An error box with OK.
void ShowErrorBox(QWidget *Parent, const QString &Kind, const QString &Text);
