#pragma once
// The windows of the program a student sees besides the given one (the
// page's own form), by title, else by class, sorted: what a test expects to
// be closed after a hand-in or when an item is left.

#include <QApplication>
#include <QStringList>
#include <QWidget>

inline QStringList VisibleWindowsBesides(const QWidget *Own)
{
    QStringList shown;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w != Own)
            shown << (w->windowTitle().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->windowTitle());
    shown.sort();
    return shown;
}
