#include "platform/ui/ScreenFit.h"

#include "platform/ui/WindowHints.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QEvent>
#include <QFrame>
#include <QLayout>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#ifdef LEDGERLY_HAVE_XCB
#include <xcb/xcb.h>
#else
struct xcb_connection_t;
#endif

namespace {

// The frame margins the rule last fitted a window with, kept on the window
// so that the window is fitted again once its real frame is known, where
// that is another.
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

xcb_connection_t *X11Connection();

// The frame extents the window manager declares for a made window, counted
// as Qt counts the window's margins: none where it declares none (yet), or
// off X; not asked (what Qt says stands) where the window manager declares
// no frames at all.
std::optional<QMargins> DeclaredFrame(const QWidget *W);
bool FramesDeclared();

// The frame the window system shows around a window. While a window manager
// frames a window Qt's margins pass through values no frame has (a negative
// bottom, or a frame of no top and a tall bottom as the window manager
// reparents the client): on X the window manager's own declaration counts,
// and a window it has declared no frame for has none yet. A margin Qt
// reports that the declaration bears out is taken as it is.
const char *const DeclaredFrameProperty = "ledgerlyDeclaredFrame";

QRect Packed(const QMargins &M) { return QRect(M.left(), M.top(), M.right(), M.bottom()); }

QMargins ShownFrame(const QWidget *W)
{
    const QWindow *handle = W->windowHandle();
    if (!handle || !W->isVisible())
        return {};
    const QMargins m = handle->frameMargins();
    if (m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0)
        return {};
    if (!X11Connection() || !FramesDeclared())
        return m;
    if (!m.isNull() && W->property(DeclaredFrameProperty).toRect() == Packed(m))
        return m;
    const std::optional<QMargins> declared = DeclaredFrame(W);
    if (!declared)
        return {};
    const_cast<QWidget *>(W)->setProperty(DeclaredFrameProperty, Packed(*declared));
    return *declared;
}

// Set on a window that was moved before the window system made it: the
// window manager puts its frame, not its client, where it is moved while it
// has no frame yet.
const char *const PlacedByFrameProperty = "ledgerlyPlacedByFrame";

bool Made(const QWidget *W) { return W->windowHandle() && W->windowHandle()->handle(); }

// Whether the window manager puts a made window's frame, not its client,
// where the window is moved while it has no frame. On X11 Qt fixed it as it
// made the window, from whether its last placing was a move (NorthWest
// gravity) or a geometry of its client (Static, as for a window its code
// sized with setGeometry after moving it), and the window's size hints say
// which; elsewhere a window moved before it was made counts as placed by
// its frame.
bool PlacedByFrame(const QWidget *W)
{
#ifdef LEDGERLY_HAVE_XCB
    if (xcb_connection_t *connection = Made(W) ? X11Connection() : nullptr) {
        // WM_SIZE_HINTS: 18 words, flags first, the gravity last.
        constexpr uint32_t words = 18, gravityFlag = 1u << 9;
        const xcb_get_property_cookie_t cookie = xcb_get_property(
            connection, 0, xcb_window_t(W->winId()), XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, words);
        if (xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr)) {
            const auto *hints = static_cast<const uint32_t *>(xcb_get_property_value(reply));
            const bool told = reply->format == 32 && xcb_get_property_value_length(reply) >= int(words * 4)
                              && (hints[0] & gravityFlag);
            const bool byFrame = told && hints[words - 1] == XCB_GRAVITY_NORTH_WEST;
            std::free(reply);
            if (told)
                return byFrame;
        }
    }
#endif
    return W->property(PlacedByFrameProperty).toBool();
}

xcb_connection_t *X11Connection()
{
#ifdef LEDGERLY_HAVE_XCB
    // The offscreen platform answers for X11 too, with no connection to it.
    auto *x11 = QGuiApplication::platformName() == QLatin1String("xcb")
                    ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    return x11 ? x11->connection() : nullptr;
#else
    return nullptr;
#endif
}

#ifdef LEDGERLY_HAVE_XCB
xcb_atom_t Atom(xcb_connection_t *Connection, const char *Name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        Connection, xcb_intern_atom(Connection, 0, uint16_t(std::strlen(Name)), Name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

xcb_atom_t FrameExtentsAtom(xcb_connection_t *Connection)
{
    static const xcb_atom_t atom = Atom(Connection, "_NET_FRAME_EXTENTS");
    return atom;
}
#endif

// Whether the window manager running as the program first asks says, in the
// root window's list of what it supports, that it declares its frames.
bool FramesDeclared()
{
#ifdef LEDGERLY_HAVE_XCB
    static const bool declared = [] {
        xcb_connection_t *connection = X11Connection();
        if (!connection)
            return false;
        const xcb_atom_t extents = FrameExtentsAtom(connection), supported = Atom(connection, "_NET_SUPPORTED");
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
        bool found = false;
        if (reply && reply->format == 32) {
            const auto *atoms = static_cast<const xcb_atom_t *>(xcb_get_property_value(reply));
            found = std::find(atoms, atoms + xcb_get_property_value_length(reply) / 4, extents)
                    != atoms + xcb_get_property_value_length(reply) / 4;
        }
        std::free(reply);
        return found;
    }();
    return declared;
#else
    return false;
#endif
}

std::optional<QMargins> DeclaredFrame(const QWidget *W)
{
#ifdef LEDGERLY_HAVE_XCB
    xcb_connection_t *connection = Made(W) ? X11Connection() : nullptr;
    if (!connection)
        return std::nullopt;
    const xcb_atom_t extents = FrameExtentsAtom(connection);
    if (extents == XCB_ATOM_NONE)
        return std::nullopt;
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, xcb_window_t(W->winId()), extents, XCB_ATOM_CARDINAL, 0, 4),
        nullptr);
    if (!reply)
        return std::nullopt;
    std::optional<QMargins> frame;
    if (reply->format == 32 && xcb_get_property_value_length(reply) >= 16) {
        // Left, right, top, bottom, in the window system's pixels.
        const auto *v = static_cast<const uint32_t *>(xcb_get_property_value(reply));
        const qreal ratio = W->windowHandle()->devicePixelRatio();
        const auto logical = [ratio](uint32_t Pixels) { return qRound(qreal(Pixels) / ratio); };
        frame = QMargins(logical(v[0]), logical(v[2]), logical(v[1]), logical(v[3]));
    }
    std::free(reply);
    return frame;
#else
    Q_UNUSED(W);
    return std::nullopt;
#endif
}

// Where a window's frame stands. A window manager that frames a window only
// as it maps it leaves the widget counting no frame, or a passing one, until
// the widget next moves: its position is then not its frame's. The window
// system's own frame counts once it is there. Before it is, how the window
// manager will frame the window was fixed when the window system made it:
// a window moved before it was made gets its frame where it was put (the
// Graph Window at its graph); a window made first (the print preview, made
// as it is shown) gets its client there, and its frame a title bar higher.
QPoint FramePosition(const QWidget *W)
{
    const QMargins shown = ShownFrame(W);
    if (!shown.isNull())
        return W->geometry().topLeft() - QPoint(shown.left(), shown.top());
    if (Made(W) && W->frameGeometry() == W->geometry() && !PlacedByFrame(W)) {
        const QMargins m = ExpectedFrameMargins(W);
        return W->pos() - QPoint(m.left(), m.top());
    }
    return W->pos();
}

// A shown window fitted with another frame than the one the window system
// shows around it now: one placed before any window of the program was
// framed (the first to open), or framed unlike the others. A window fitted
// with the frame it got is where it was put, and stays there.
bool AwaitedItsFrame(const QWidget *W)
{
    const QMargins shown = ShownFrame(W);
    return !shown.isNull() && W->property(FittedFrameProperty).toRect() != Packed(shown);
}

// Moves a window's frame, title bar included, to TopLeft. A window the
// window system has made but not yet framed is moved by its client: Qt asks
// the window manager to place the client of a window moved then, whatever
// it asked as it made the window.
void MoveFrameTo(QWidget *W, const QPoint &TopLeft)
{
    if (Made(W) && ShownFrame(W).isNull() && W->frameGeometry() == W->geometry()) {
        const QMargins m = ExpectedFrameMargins(W);
        W->setProperty(PlacedByFrameProperty, false);
        W->move(TopLeft + QPoint(m.left(), m.top()));
        return;
    }
    W->move(TopLeft + (W->pos() - FramePosition(W)));
}

// The window Window comes from: its owner's window, else, for a window made
// with no owner, the window active as it opens.
QWidget *OwnerWindow(const QWidget *W)
{
    if (const QWidget *owner = W->parentWidget())
        return owner->window();
    QWidget *current = CurrentWindow();
    return current != W ? current : nullptr;
}

// The first show of a window that nothing placed: over the window it comes
// from, on that window's screen.
const char *const PlacedProperty = "ledgerlyPlaced";
// Set on a window that only the fit has moved before its first show (a
// window taller than the screen, made before it is shown, fitted at the
// origin): it is still one that nothing placed.
const char *const MovedByFitProperty = "ledgerlyMovedByFit";

// At a display scale each screen has logical coordinates of its own: its
// logical area starts at its top-left in the window system's pixels and is
// scaled about that corner, so that two monitors side by side leave a gap
// between their logical areas (at 150 % a 1366-pixel monitor ends at 911,
// the next starts at 1366). A window counts its logical geometry on the
// screen it is on: a page across the seam, on the right monitor by its
// middle, stands left of that monitor's logical area, and a point of it on
// the left monitor (where the Graph Window goes) counts on the left one.
// Windows and screens are compared in the window system's pixels, where
// the monitors meet.
QPoint ToDevice(const QScreen *S, const QPoint &P)
{
    const QPoint origin = S->geometry().topLeft();
    return origin + (QPointF(P - origin) * S->devicePixelRatio()).toPoint();
}

QPoint FromDevice(const QScreen *S, const QPoint &P)
{
    const QPoint origin = S->geometry().topLeft();
    return origin + (QPointF(P - origin) / S->devicePixelRatio()).toPoint();
}

QRect ToDevice(const QScreen *S, const QRect &R)
{
    return QRect(ToDevice(S, R.topLeft()), (QSizeF(R.size()) * S->devicePixelRatio()).toSize());
}

QScreen *ScreenAtDevice(const QPoint &P)
{
    for (QScreen *s : QGuiApplication::screens())
        if (ToDevice(s, s->geometry()).contains(P))
            return s;
    return nullptr;
}

// The screen whose coordinates Frame, a window's frame, counts on: a window
// the window system has made counts on its screen; one not yet made counts
// on the screen of the point it was put at (a point of a page, counted on
// the screen that point is on), as it will once made on that screen.
QScreen *CountedOn(const QWidget *W, const QRect &Frame)
{
    if (Made(W) && W->screen()) {
        // A made window moved onto another monitor counts there at once,
        // while Qt names its new screen only once the window system has
        // moved it: its place counts on the screen Qt maps it on, the one
        // its middle lies on.
        QScreen *current = W->screen();
        const QRect client = W->geometry();
        if (current->geometry().contains(client.center()))
            return current;
        QScreen *reaching = current;
        for (QScreen *s : QGuiApplication::screens()) {
            if (s->geometry().contains(client.center()))
                return s;
            if (s->geometry().intersects(client))
                reaching = s;
        }
        return reaching;
    }
    if (QScreen *s = QGuiApplication::screenAt(Frame.topLeft()))
        return s;
    if (QScreen *s = QGuiApplication::screenAt(Frame.center()))
        return s;
    return W->screen() ? W->screen() : QGuiApplication::primaryScreen();
}

// A window's frame in the window system's pixels.
QRect DeviceFrame(const QWidget *W, const QRect &Frame) { return ToDevice(CountedOn(W, Frame), Frame); }

void CentreOver(QWidget *W, const QWidget *Owner)
{
    QRect frame(QPoint(), W->size().grownBy(ExpectedFrameMargins(W)));
    frame.moveCenter(Owner->frameGeometry().center());
    MoveFrameTo(W, frame.topLeft());
}

// Whether a window put at Frame is seen where its owner is: on a screen the
// owner's frame reaches. A page straddling two monitors shows what is on it
// on both, and a window put at a part of the page (the Graph Window at its
// graph) may have its middle on either.
bool WhereOwnerIs(const QWidget *W, const QRect &Frame, const QWidget *Owner)
{
    const QRect frame = DeviceFrame(W, Frame);
    QScreen *s = ScreenAtDevice(frame.center());
    if (!s)
        s = ScreenAtDevice(frame.topLeft());
    return s
           && (s == Owner->screen()
               || ToDevice(s, s->geometry()).intersects(DeviceFrame(Owner, Owner->frameGeometry())));
}

// The owner the window was centred over, or null when it keeps its place.
QWidget *PlaceOverOwner(QWidget *W)
{
    if (W->property(PlacedProperty).toBool())
        return nullptr;
    W->setProperty(PlacedProperty, true);
    QWidget *owner = OwnerWindow(W);
    if (!owner || !owner->isVisible())
        return nullptr;
    const QMargins m = ExpectedFrameMargins(W);
    const QRect frame(FramePosition(W), W->size().grownBy(m));
    // A window of the player's that its code placed where its owner is seen
    // stays where it was put. Qt's own dialogs (message boxes, the print
    // dialog) are centred over their owner, as Qt means to and did not
    // always (one was seen in the screen's corner), and so is a window
    // placed by nothing (still at the origin every new window starts from)
    // or placed on a screen its owner is not on (a new window's is the
    // primary one).
    const bool qtDialog = qobject_cast<QDialog *>(W) && W->metaObject()->className()[0] == 'Q';
    const bool placed = !qtDialog && W->testAttribute(Qt::WA_Moved) && !W->property(MovedByFitProperty).toBool()
                        && W->pos() != QPoint(0, 0);
    if (placed && WhereOwnerIs(W, frame, owner))
        return nullptr;
    CentreOver(W, owner);
    return owner;
}

// The screen a frame (in the window system's pixels) will be seen on: the
// one under its centre, else under its top-left corner, else its owner's. A
// window its code put at a point before it is first shown (the Graph Window
// at its graph, the Data Grapher below its graph) goes on the screen of that
// point, its top-left, even where its middle would fall on the next monitor.
QScreen *ScreenFor(const QWidget *W, const QRect &Frame)
{
    if (!Made(W) && W->testAttribute(Qt::WA_Moved))
        if (QScreen *s = ScreenAtDevice(Frame.topLeft()))
            return s;
    if (QScreen *s = ScreenAtDevice(Frame.center()))
        return s;
    if (QScreen *s = ScreenAtDevice(Frame.topLeft()))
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

const char *const KeptInSightProperty = "ledgerlyKeptInSight";

// A row that stays in sight: one marked so, a button box, or a row of push
// buttons and nothing else.
bool IsKeptRow(QLayoutItem *Item, bool Foot)
{
    if (QWidget *w = Item->widget()) {
        if (w->property(KeptInSightProperty).toBool())
            return true;
        if (!Foot)
            return false;
        if (qobject_cast<QDialogButtonBox *>(w))
            return true;
        const QList<QWidget *> inside = w->findChildren<QWidget *>();
        return !inside.isEmpty() && std::all_of(inside.begin(), inside.end(), [](QWidget *c) {
            return qobject_cast<QPushButton *>(c) != nullptr;
        });
    }
    QLayout *row = Item->layout();
    if (!Foot || !row)
        return false;
    bool anyButton = false;
    for (int i = 0; i < row->count(); ++i) {
        QLayoutItem *child = row->itemAt(i);
        if (child->spacerItem())
            continue;
        if (!qobject_cast<QPushButton *>(child->widget()) && !qobject_cast<QDialogButtonBox *>(child->widget()))
            return false;
        anyButton = true;
    }
    return anyButton;
}

void AddWidgetsOf(QLayoutItem *Item, std::vector<QWidget *> &Widgets)
{
    if (QWidget *w = Item->widget())
        Widgets.push_back(w);
    else if (QLayout *l = Item->layout())
        for (int i = 0; i < l->count(); ++i)
            AddWidgetsOf(l->itemAt(i), Widgets);
}

void PutIntoScrollArea(QWidget *W)
{
    QPointer<QWidget> focus = W->focusWidget();
    // The head and the foot stay in the window, in sight.
    std::vector<QLayoutItem *> head, foot;
    std::vector<QWidget *> kept;
    if (auto *box = qobject_cast<QBoxLayout *>(W->layout()); box && box->direction() == QBoxLayout::TopToBottom) {
        while (box->count() > 1 && IsKeptRow(box->itemAt(0), false))
            head.push_back(box->takeAt(0));
        while (box->count() > 1 && IsKeptRow(box->itemAt(box->count() - 1), true))
            foot.insert(foot.begin(), box->takeAt(box->count() - 1));
        for (QLayoutItem *item : head)
            AddWidgetsOf(item, kept);
        for (QLayoutItem *item : foot)
            AddWidgetsOf(item, kept);
    }
    struct TChild
    {
        QWidget *Widget;
        QPoint Pos;
        bool Hidden;
    };
    std::vector<TChild> children;
    for (QWidget *child : W->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (!child->isWindow() && std::find(kept.begin(), kept.end(), child) == kept.end())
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
    outer->setSpacing(0);
    const auto addKept = [outer](QLayoutItem *Item) {
        if (QLayout *row = Item->layout())
            outer->addLayout(row);
        else {
            outer->addWidget(Item->widget(), 0, Item->alignment());
            delete Item;
        }
    };
    for (QLayoutItem *item : head)
        addKept(item);
    outer->addWidget(scroll, 1);
    for (QLayoutItem *item : foot)
        addKept(item);
    scroll->setVisible(true);
    outer->activate();
    if (focus)
        focus->setFocus(Qt::OtherFocusReason);
}

// The window the rule is fitting now: the moves and resizes it makes do
// not start a fit of their own.
QWidget *g_fitting = nullptr;

QWidget *WidgetOf(const QWindow *Window)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->windowHandle() == Window)
            return w;
    return nullptr;
}

// The windows centred over their owners as they began to show, with where
// they were put: each is centred again at the size its show gave it, unless
// its show placed it itself.
struct TCentred
{
    QPointer<QWidget> Window, Owner;
    QPoint At;
};
std::vector<TCentred> g_centred;

void RememberCentredOver(QWidget *W, QWidget *Owner)
{
    g_centred.erase(std::remove_if(g_centred.begin(), g_centred.end(),
                                   [W](const TCentred &C) { return !C.Window || C.Window == W; }),
                    g_centred.end());
    if (Owner)
        g_centred.push_back({W, Owner, W->pos()});
}

// The last placing, as the window system is about to show W: centred again
// over its owner where its show changed its size, then fitted on its
// screen. A window that nothing placed still tells the window manager where
// it goes, so that the window manager does not place it by its own rule.
void PlaceAsShown(QWidget *W)
{
    const auto centred = std::find_if(g_centred.begin(), g_centred.end(),
                                      [W](const TCentred &C) { return C.Window == W; });
    if (centred != g_centred.end()) {
        if (centred->Owner && centred->Owner->isVisible() && W->pos() == centred->At)
            CentreOver(W, centred->Owner);
        g_centred.erase(centred);
    }
    FitOnScreen(W);
    if (QWindow *handle = W->windowHandle(); handle && W->testAttribute(Qt::WA_Moved))
        handle->setX(handle->x());
}

class TScreenFitFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        const QEvent::Type type = Event->type();
        if (type == QEvent::PlatformSurface && !Watched->isWidgetType()
            && static_cast<QPlatformSurfaceEvent *>(Event)->surfaceEventType()
                   == QPlatformSurfaceEvent::SurfaceCreated) {
            // Whether the window was placed before it was made decides how
            // the window manager will frame it (see FramePosition).
            if (auto *window = qobject_cast<QWindow *>(Watched))
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w->windowHandle() == window)
                        w->setProperty(PlacedByFrameProperty, w->testAttribute(Qt::WA_Moved));
            return false;
        }
        if (type == QEvent::Show && !Watched->isWidgetType()) {
            // The window system is about to show the window: its show
            // handling is done (a message box has sized itself to its text),
            // and its owner, its screen and the frame the window manager
            // gives the program's windows are known. It is placed now, once,
            // and the window manager puts it there as it maps it.
            if (auto *window = qobject_cast<QWindow *>(Watched))
                if (QWidget *w = WidgetOf(window); w && w != g_fitting && IsFitted(w))
                    PlaceAsShown(w);
            return false;
        }
        if (type == QEvent::Expose || (type == QEvent::Move && !Watched->isWidgetType())) {
            // A window placed with another frame than the one it got (the
            // first window, placed before any was framed) is fitted again
            // once the window system shows its frame: its exposes and moves
            // tell that a frame has come or changed. A window framed as it
            // was placed is not moved again: moving a window the window
            // manager is still framing races it, and the window opened
            // with its title bar above the screen, or in the corner.
            if (auto *window = qobject_cast<QWindow *>(Watched))
                if (QWidget *w = WidgetOf(window); w && w != g_fitting && IsFitted(w) && w->isVisible()
                                                    && AwaitedItsFrame(w))
                    FitOnScreen(w);
            return false;
        }
        if ((type != QEvent::Show && type != QEvent::Resize && type != QEvent::Move) || !Watched->isWidgetType())
            return false;
        auto *w = static_cast<QWidget *>(Watched);
        if (w == g_fitting || !IsFitted(w))
            return false;
        if (type == QEvent::Show) {
            // Over its owner, at the size it has so far; placed again at the
            // size its show gives it, just before the window system shows it.
            RememberCentredOver(w, PlaceOverOwner(w));
            FitOnScreen(w);
            return false;
        }
        // A size or a place the window system reports (the student's drag,
        // the window manager's as it frames the window) is the window
        // system's: the window is fitted again only where its frame has
        // come out other than it was placed with. A size the program sets
        // is fitted at once.
        if ((type == QEvent::Move || Event->spontaneous()) && !AwaitedItsFrame(w))
            return false;
        FitOnScreen(w);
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
    const QRect frame(FramePosition(Window), Window->size().grownBy(m));
    const QRect device = DeviceFrame(Window, frame);
    if (QScreen *screen = ScreenFor(Window, device)) {
        // The frame counted on the screen it is to lie on; where that is
        // the screen it counts on already, it is the frame as it is.
        const QRect onScreen = screen == CountedOn(Window, frame)
                                   ? frame
                                   : QRect(FromDevice(screen, device.topLeft()), frame.size());
        QRect area = screen->availableGeometry();
        // At a fractional scale the frame's logical margins are rounded and
        // its edges fall between device pixels: a frame fitted to the last
        // logical pixel could end a device pixel past the screen's edge.
        if (const qreal ratio = screen->devicePixelRatio(); !m.isNull() && ratio != std::floor(ratio))
            area = area.marginsRemoved(QMargins(1, 1, 1, 1));
        QRect target = FrameWithin(onScreen, SmallestClient(Window).grownBy(m), area);
        if (!area.contains(target) && CanScroll(Window)) {
            PutIntoScrollArea(Window);
            target = FrameWithin(onScreen, SmallestClient(Window).grownBy(m), area);
        }
        const QSize client = target.size().shrunkBy(m);
        if (client != Window->size())
            Window->resize(client);
        if (target.topLeft() != onScreen.topLeft()) {
            if (!Window->testAttribute(Qt::WA_Moved) && !Window->property(PlacedProperty).toBool())
                Window->setProperty(MovedByFitProperty, true);
            MoveFrameTo(Window, target.topLeft());
        }
    }
    g_fitting = outer;
}

QWidget *CurrentWindow()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    // Between two windows (one just closed, the next not yet active): the
    // largest window shown, the player's own.
    QWidget *largest = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && IsFitted(w) && !Frameless(w)
            && (!largest || w->width() * w->height() > largest->width() * largest->height()))
            largest = w;
    return largest;
}

QScreen *OwnerScreen(const QWidget *Window)
{
    if (!Window)
        return QGuiApplication::primaryScreen();
    if (const QWidget *owner = OwnerWindow(Window); owner && owner->screen())
        return owner->screen();
    return Window->screen() ? Window->screen() : QGuiApplication::primaryScreen();
}

void CentreOnScreen(QWidget *Window, QScreen *Screen)
{
    if (!Window || !Screen)
        return;
    QRect frame(QPoint(), Window->size().grownBy(ExpectedFrameMargins(Window)));
    frame.moveCenter(Screen->availableGeometry().center());
    MoveFrameTo(Window, frame.topLeft());
}

void KeepInSight(QWidget *Row)
{
    if (Row)
        Row->setProperty(KeptInSightProperty, true);
}

void KeepWindowsOnScreen()
{
    static QPointer<QObject> filter;
    if (filter || !QCoreApplication::instance())
        return;
    filter = new TScreenFitFilter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
    // A window fitted to the screen is also sized whole by the window manager.
    KeepSizeHintsSound();
}

namespace {

// Logical Rect, counted on From's coordinates, counted on To's instead:
// unchanged where they are one screen.
QRect Recounted(const QRect &Rect, const QScreen *From, const QScreen *To)
{
    if (!From || !To || From == To)
        return Rect;
    const QRect device = ToDevice(From, Rect);
    return QRect(FromDevice(To, device.topLeft()), (QSizeF(device.size()) / To->devicePixelRatio()).toSize());
}

// Widget's rectangle counted as its window is: on the window's screen.
QRect OnItsWindowsScreen(const QWidget *Widget)
{
    const QWidget *window = Widget->window();
    return QRect(window->geometry().topLeft() + Widget->mapTo(window, QPoint(0, 0)), Widget->size());
}

} // namespace

QScreen *ScreenOfPoint(const QWidget *Widget, const QPoint &Local)
{
    if (!Widget)
        return nullptr;
    const QScreen *screen = Widget->window()->screen();
    if (!screen)
        return QGuiApplication::screenAt(Widget->mapToGlobal(Local));
    return ScreenAtDevice(ToDevice(screen, OnItsWindowsScreen(Widget).topLeft() + Local));
}

QRect RectCountedOn(const QWidget *Widget, const QScreen *Screen)
{
    if (!Widget)
        return {};
    return Recounted(OnItsWindowsScreen(Widget), Widget->window()->screen(), Screen);
}

QRect FrameCountedOn(const QWidget *Window, const QScreen *Screen)
{
    if (!Window)
        return {};
    const QRect frame(FramePosition(Window), Window->size().grownBy(ExpectedFrameMargins(Window)));
    return Recounted(frame, CountedOn(Window, frame), Screen);
}

void MoveFrameCountedOn(QWidget *Window, const QPoint &TopLeft, const QScreen *Screen)
{
    if (!Window)
        return;
    if (!Screen) {
        MoveFrameTo(Window, TopLeft);
        return;
    }
    const QPoint device = ToDevice(Screen, TopLeft);
    QScreen *onto = ScreenAtDevice(device);
    MoveFrameTo(Window, !onto || onto == Screen ? TopLeft : FromDevice(onto, device));
}

void CentreFrameOver(QWidget *Window, const QWidget *Over)
{
    if (!Window || !Over)
        return;
    QScreen *screen = ScreenOfPoint(Over, Over->rect().center());
    if (!screen)
        screen = Over->window()->screen();
    if (!screen)
        return;
    const QRect over = Over->isWindow() ? FrameCountedOn(Over, screen) : RectCountedOn(Over, screen);
    QRect frame(QPoint(), Window->size().grownBy(ExpectedFrameMargins(Window)));
    frame.moveCenter(over.center());
    // Its full size kept: the fit as it is shown makes it smaller where it
    // must; only its corner is brought onto the monitor.
    frame = FrameWithin(frame, frame.size(), screen->availableGeometry());
    MoveFrameCountedOn(Window, frame.topLeft(), screen);
}
