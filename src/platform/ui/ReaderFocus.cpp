#include "platform/ui/ReaderFocus.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QEvent>
#include <QItemSelectionModel>
#include <QListWidgetItem>
#include <QVariant>
#include <QWidget>

namespace {

// The widget's own name, kept while the widget is named by what it says
// now.
const char *const OwnNameProperty = "ledgerlyOwnReaderName";

// Gives a widget its own name back as the keys leave it.
class TOwnNameKeeper : public QObject
{
public:
    explicit TOwnNameKeeper(QWidget *Widget) : QObject(Widget)
    {
        setObjectName(QStringLiteral("ledgerlyOwnNameKeeper"));
        Widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::FocusOut || Event->type() == QEvent::Hide) {
            auto *w = static_cast<QWidget *>(Watched);
            const QVariant own = w->property(OwnNameProperty);
            if (own.isValid()) {
                w->setProperty(OwnNameProperty, QVariant());
                w->setAccessibleName(own.toString());
            }
        }
        return false;
    }
};

} // namespace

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

void MakeDropDownOf(QWidget *List, QWidget *Owner)
{
    // A tool tip's kind of window stands outside the window manager's
    // activation, so the owner keeps the focus and hands the list its keys.
    List->setParent(Owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                               | Qt::WindowDoesNotAcceptFocus);
    List->setAttribute(Qt::WA_ShowWithoutActivating);
    List->setFocusPolicy(Qt::NoFocus);
}

void NameBlankEntry(QListWidgetItem *Entry)
{
    if (Entry && Entry->text().trimmed().isEmpty())
        Entry->setData(Qt::AccessibleTextRole, QStringLiteral("blank"));
}

void SayFocusAnewAs(QWidget *Widget, const QString &Text)
{
    if (!Widget || !Widget->hasFocus() || !QAccessible::isActive())
        return;
    if (!Widget->property(OwnNameProperty).isValid()) {
        Widget->setProperty(OwnNameProperty, Widget->accessibleName());
        if (!Widget->findChild<QObject *>(QStringLiteral("ledgerlyOwnNameKeeper"), Qt::FindDirectChildrenOnly))
            new TOwnNameKeeper(Widget);
    }
    Widget->setAccessibleName(Text);
    SayFocusAnew(Widget);
}
