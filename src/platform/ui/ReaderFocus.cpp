#include "platform/ui/ReaderFocus.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QItemSelectionModel>
#include <QListWidgetItem>
#include <QWidget>

void RenewReaderFace(QWidget *Widget)
{
    if (!Widget || !QAccessible::isActive())
        return;
    // Dropping the cached face gives the widget a new id, and so a new
    // object on the bus, the next time it is asked for.
    if (QAccessibleInterface *face = QAccessible::queryAccessibleInterface(Widget))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
}

void SayFocusAnew(QWidget *Widget)
{
    if (!Widget || !Widget->hasFocus() || !QAccessible::isActive())
        return;
    RenewReaderFace(Widget);
    QAccessibleEvent event(Widget, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void ForgetReaderCurrent(QAbstractItemView *List)
{
    if (List && List->selectionModel())
        List->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void NameBlankEntry(QListWidgetItem *Entry)
{
    if (Entry && Entry->text().trimmed().isEmpty())
        Entry->setData(Qt::AccessibleTextRole, QStringLiteral("blank"));
}
