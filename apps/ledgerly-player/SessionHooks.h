#pragma once
// The hooks a program with windows installs for blocking downloads: what
// the user sees while one runs, and how a server's request for a user name
// and password is answered.

#include "platform/net/URLDownloader.h"
#include "platform/net/URL_Loader.h"
#include "utils/HostHooks.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <vector>

// The busy cursor for every wait. A modal wait also cancels the mouse
// capture and disables the program's windows other than the active one;
// each wait undoes exactly what it did, so nested waits unwind in order.
class TQtWaitIndicator : public TWaitIndicator
{
public:
    void BeginWait(bool Modal) override;
    void EndWait(bool Modal) override;
    int Depth() const { return int(m_Waits.size()); }

private:
    struct TWait
    {
        bool Modal = false;
        QList<QPointer<QWidget>> Disabled;
    };
    std::vector<TWait> m_Waits;
};

// Asks for a user name and password in a dialog run through the message
// presenter (kind "Credentials"); Cancel gives up.
class TDialogCredentialsProvider : public TCredentialsProvider
{
public:
    bool GetCredentials(const QUrl &Url, const QString &Realm, int Attempt, QString &User,
                        QString &Password) override;
};

// Messages for a person at the screen: each in a message box with the icon
// of its kind (a warning when the caller names none); dialogs run by their
// own loops (the presenter's defaults).
class TScreenPresenter : public IMessagePresenter
{
public:
    void ShowMessage(const QString &Text) override;
    void ShowMessageBox(const QString &Text, TMessageKind Kind) override;
};
