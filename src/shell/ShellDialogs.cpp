#include "shell/ShellDialogs.h"

#include "utils/HostHooks.h"

#include <QMessageBox>

bool AskYesNoBox(QWidget *Parent, const QString &Kind, const QString &Text, QPointer<QMessageBox> *Open)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Ledgerly"), Text, QMessageBox::Yes | QMessageBox::No,
                    Parent);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
    if (Open)
        *Open = &box;
    return RunModalDialog(&box, Kind, Text) == QMessageBox::Yes;
}

void ShowErrorBox(QWidget *Parent, const QString &Kind, const QString &Text)
{
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Ledgerly"), Text, QMessageBox::Ok, Parent);
    RunModalDialog(&box, Kind, Text);
}
