/*
 * Builds each message box on the stack, runs it through RunModalDialog under the caller's kind
 * and, for a question, turns the result into a bool.
 */
#include "shell/ShellDialogs.h"

#include "utils/HostHooks.h"

#include <QMessageBox>

bool AskYesNoBox(QWidget *Parent, const QString &Kind, const QString &Text, TYesNo BackOut,
                 QPointer<QMessageBox> *Open)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Ledgerly"), Text, QMessageBox::Yes | QMessageBox::No,
                    Parent);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(BackOut == TYesNo::Yes ? QMessageBox::Yes : QMessageBox::No);
    // The QPointer clears itself when the box is destroyed on return.
    if (Open)
        *Open = &box;
    switch (RunModalDialog(&box, Kind, Text)) {
    case QMessageBox::Yes:
        return true;
    case QMessageBox::No:
        return false;
    // A result that is neither button counts as BackOut.
    default:
        return BackOut == TYesNo::Yes;
    }
}

void ShowErrorBox(QWidget *Parent, const QString &Kind, const QString &Text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Ledgerly"), Text, QMessageBox::Ok, Parent);
    RunModalDialog(&box, Kind, Text);
}
