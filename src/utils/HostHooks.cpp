/*
 * Keeps two process-wide hooks, the message presenter and the external link handler, and sends
 * dialogs through the presenter when one is installed. Without one, dialogs are invoked directly
 * by slot name, just as the presenter's default methods do.
 */
#include "utils/HostHooks.h"

#include <QMetaObject>
#include <QObject>

namespace {
IMessagePresenter *g_presenter = nullptr;
TExternalLinkHandler &LinkHandler()
{
    // Built on first use, so installing a handler does not depend on the order in which globals
    // are initialised.
    static TExternalLinkHandler handler;
    return handler;
}
} // namespace

TExternalLinkHandler SetExternalLinkHandler(TExternalLinkHandler Handler)
{
    // The move leaves the stored handler in an unspecified state, so the next line must assign it
    // at once.
    TExternalLinkHandler previous = std::move(LinkHandler());
    LinkHandler() = std::move(Handler);
    return previous;
}

const TExternalLinkHandler &ExternalLinkHandler() { return LinkHandler(); }

IMessagePresenter *SetMessagePresenter(IMessagePresenter *Presenter)
{
    IMessagePresenter *previous = g_presenter;
    g_presenter = Presenter;
    return previous;
}

IMessagePresenter *MessagePresenter()
{
    return g_presenter;
}

// The dialog's own slots: this layer knows no widgets, and QDialog's exec
// and QWidget's show are invokable by name.
int IMessagePresenter::RunModal(QObject *Dialog, const QString &, const QString &)
{
    // Remains the answer when Dialog is null or the call cannot be made.
    int result = 0;
    if (Dialog)
        QMetaObject::invokeMethod(Dialog, "exec", Qt::DirectConnection, Q_RETURN_ARG(int, result));
    return result;
}

void IMessagePresenter::ShowMessageBox(const QString &Text, TMessageKind) { ShowMessage(Text); }

void IMessagePresenter::ShowModeless(QObject *Dialog, const QString &, const QString &)
{
    if (Dialog)
        QMetaObject::invokeMethod(Dialog, "show", Qt::DirectConnection);
}

int RunModalDialog(QObject *Dialog, const QString &Kind, const QString &Text)
{
    // An installed presenter receives even a null Dialog; the null check below covers the direct
    // route only.
    if (g_presenter)
        return g_presenter->RunModal(Dialog, Kind, Text);
    int result = 0;
    if (Dialog)
        QMetaObject::invokeMethod(Dialog, "exec", Qt::DirectConnection, Q_RETURN_ARG(int, result));
    return result;
}

void ShowModelessDialog(QObject *Dialog, const QString &Kind, const QString &Text)
{
    if (g_presenter)
        g_presenter->ShowModeless(Dialog, Kind, Text);
    else if (Dialog)
        QMetaObject::invokeMethod(Dialog, "show", Qt::DirectConnection);
}
