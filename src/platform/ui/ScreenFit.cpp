#include "platform/ui/ScreenFit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace {

// The frame margins the rule last fitted a window with, kept on the window
// so that the window is fitted again once its real frame is known.
const char *const FittedFrameProperty = "ledgerlyFittedFrame";

// Menus and drop-down lists are placed on the screen by Qt itself; a
// widget that is never shown on a screen (a page laid out for printing)
// is no window anyone sees.
bool IsFitted(const QWidget *W)
{
    if (!W->isWindow() || W->testAttribute(Qt::WA_DontShowOnScreen))
        return false;
    const Qt::WindowType type = W->windowType();
    return type != Qt::Popup && type != Qt::Desktop;
}

bool Frameless(const QWidget *W)
{
    const Qt::WindowType type = W->windowType();
    return (W->windowFlags() & Qt::FramelessWindowHint) || type == Qt::ToolTip || type == Qt::Popup
           || type == Qt::SplashScreen;
}

QMargins ShownFrame(const QWidget *W)
{
    const QWindow *handle = W->windowHandle();
    return handle && W->isVisible() ? handle->frameMargins() : QMargins();
}

QRect Packed(const QMargins &M) { return QRect(M.left(), M.top(), M.right(), M.bottom()); }

// The screen a frame will be seen on: the one under its centre, else under
// its top-left corner, else its owner's.
QScreen *ScreenFor(const QWidget *W, const QRect &Frame)
{
    if (QScreen *s = QGuiApplication::screenAt(Frame.center()))
        return s;
    if (QScreen *s = QGuiApplication::screenAt(Frame.topLeft()))
        return s;
    if (const QWidget *owner = W->parentWidget())
        if (QScreen *s = owner->window()->screen())
            return s;
    return W->screen() ? W->screen() : QGuiApplication::primaryScreen();
}

QSize SmallestClient(const QWidget *W)
{
    QSize smallest = W->minimumSize();
    if (const QLayout *layout = W->layout(); layout && layout->sizeConstraint() != QLayout::SetNoConstraint)
        smallest = smallest.expandedTo(layout->totalMinimumSize());
    return smallest;
}

// A window whose layout will not let it be as small as the screen: its
// content moves, as it is, into a scroll area filling the window. Only a
// dialog of the player's own, whose layout nothing reaches once it is made,
// can be moved so: Qt's own dialogs (message boxes, the print dialog) size
// themselves through their layouts, a main window's central widget belongs
// to whoever set it, and the page's window lays out its own page, which
// scrolls already.
bool CanScroll(const QWidget *W)
{
    return W->layout() && qobject_cast<const QDialog *>(W) && W->metaObject()->className()[0] != 'Q'
           && !W->findChild<QScrollArea *>(QStringLiteral("ScreenFitScroll"), Qt::FindDirectChildrenOnly);
}

void PutIntoScrollArea(QWidget *W)
{
    QPointer<QWidget> focus = W->focusWidget();
    struct TChild
    {
        QWidget *Widget;
        QPoint Pos;
        bool Hidden;
    };
    std::vector<TChild> children;
    for (QWidget *child : W->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow())
            children.push_back({child, child->pos(), child->isHidden()});

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("ScreenFitContent"));
    content->setLayout(W->layout()); // takes the layout and the widgets it places
    for (const TChild &c : children) {
        if (c.Widget->parentWidget() != content) {
            c.Widget->setParent(content);
            c.Widget->move(c.Pos);
        }
        c.Widget->setVisible(!c.Hidden);
    }
    auto *scroll = new QScrollArea(W);
    scroll->setObjectName(QStringLiteral("ScreenFitScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto *outer = new QVBoxLayout(W);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    scroll->setVisible(true);
    outer->activate();
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

// The window the rule is fitting now: the moves and resizes it makes do
// not start a fit of their own.
QWidget *g_fitting = nullptr;

class TScreenFitFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        const QEvent::Type type = Event->type();
        if ((type != QEvent::Show && type != QEvent::Resize && type != QEvent::Move) || !Watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(Watched);
        if (w == g_fitting || !IsFitted(w))
            return false;
        if (type == QEvent::Move) {
            // A move is the student's, unless the window's frame has just
            // become known and is not the one it was fitted with.
            const QMargins shown = ShownFrame(w);
            if (shown.isNull() || w->property(FittedFrameProperty).toRect() == Packed(shown))
                return false;
        }
        FitOnScreen(w);
        if (type == QEvent::Show) {
            // Once more when the show is done: the window's own show
            // handling may have sized or placed it, and its frame may be
            // known by then.
            QPointer<QWidget> later = w;
            QMetaObject::invokeMethod(
                w,
                [later] {
                    if (later && later->isVisible())
                        FitOnScreen(later);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

QMargins ExpectedFrameMargins(const QWidget *Window)
{
    if (!Window || Frameless(Window))
        return {};
    if (const QMargins own = ShownFrame(Window); !own.isNull())
        return own;
    // Not framed yet: the window system frames it as it frames the others.
    QMargins m;
    for (const QWidget *top : QApplication::topLevelWidgets()) {
        if (top == Window || Frameless(top))
            continue;
        const QMargins f = ShownFrame(top);
        m = QMargins(std::max(m.left(), f.left()), std::max(m.top(), f.top()), std::max(m.right(), f.right()),
                     std::max(m.bottom(), f.bottom()));
    }
    return m;
}

QRect FrameWithin(const QRect &Frame, const QSize &MinFrame, const QRect &Area)
{
    if (Area.isEmpty() || Area.contains(Frame))
        return Frame;
    const QSize size = Frame.size().boundedTo(Area.size()).expandedTo(MinFrame);
    const int x = std::max(Area.left(), std::min(Frame.left(), Area.right() + 1 - size.width()));
    const int y = std::max(Area.top(), std::min(Frame.top(), Area.bottom() + 1 - size.height()));
    return QRect(QPoint(x, y), size);
}

void FitOnScreen(QWidget *Window)
{
    if (!Window || !IsFitted(Window) || g_fitting == Window
        || (Window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    QWidget *const outer = g_fitting;
    g_fitting = Window;
    const QMargins m = ExpectedFrameMargins(Window);
    Window->setProperty(FittedFrameProperty, Packed(m));
    // A top-level window's position is its frame's.
    const QRect frame(Window->pos(), Window->size().grownBy(m));
    if (QScreen *screen = ScreenFor(Window, frame)) {
        const QRect area = screen->availableGeometry();
        QRect target = FrameWithin(frame, SmallestClient(Window).grownBy(m), area);
        if (!area.contains(target) && CanScroll(Window)) {
            PutIntoScrollArea(Window);
            target = FrameWithin(frame, SmallestClient(Window).grownBy(m), area);
        }
        const QSize client = target.size().shrunkBy(m);
        if (client != Window->size())
            Window->resize(client);
        if (target.topLeft() != frame.topLeft())
            Window->move(target.topLeft());
    }
    g_fitting = outer;
}

void KeepWindowsOnScreen()
{
    static QPointer<QObject> filter;
    if (filter || !QCoreApplication::instance())
        return;
    filter = new TScreenFitFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}
