/*
 * Creates one application-wide event filter at session start, which answers tool-tip requests
 * itself and restores the number formats on a locale change.
 */
#include "shell/KVApplication.h"

#include "shell/PlayerActiveForm.h"
#include "utils/KVStrUtils.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

#include <climits>

namespace {
// Becomes null by itself when the application deletes the filter it owns.
QPointer<TKVApplication> g_Application;
}

bool TKVApplication::eventFilter(QObject *Watched, QEvent *Event)
{
    switch (Event->type()) {
    case QEvent::ToolTip: {
        auto *widget = qobject_cast<QWidget *>(Watched);
        if (!widget || widget->toolTip().isEmpty())
            break;
        const auto *help = static_cast<QHelpEvent *>(Event);
        // The rectangle hides the tip once the mouse leaves the control.
        QToolTip::showText(help->globalPos(), widget->toolTip(), widget, widget->rect(), INT_MAX);
        // Keeps the widget from showing the tip again with Qt's own time limit.
        return true;
    }
    case QEvent::LocaleChange:
        if (Watched == qApp)
            UseUSFormatSettings();
        break;
    default:
        break;
    }
    return QObject::eventFilter(Watched, Event);
}

void StartSessionModule()
{
    UseUSFormatSettings();
    // A plain QCoreApplication has no widgets and gets no filter.
    if (qApp && !g_Application && qobject_cast<QApplication *>(qApp)) {
        g_Application = new TKVApplication(qApp);
        qApp->installEventFilter(g_Application);
    }
    ReadDownloadTimeout();
}

TKVApplication *KVApplication() { return g_Application.data(); }
