#pragma once
// Every top-level window the player opens lies wholly within the available
// area of its screen, frame and title bar included, at any display scale.
// Windows have design sizes in logical pixels; a laptop at 125-200 %
// scaling has far fewer logical pixels than its resolution says, and a
// window opened at its design size, or placed below a control near the
// screen's edge, would reach under the screen's edge with its buttons.
//
// One rule serves every window: KeepWindowsOnScreen, installed once by the
// program, fits each window as it is shown and whenever the program resizes
// it (a window the student resizes by hand stays where the student has it). A
// window that fits where it is is left as it is (no move, no new size). A
// window that is too large for the area is made as large as the area
// allows; when its layout will not let it be that small, its content is
// put into a scroll area, so that it scrolls instead of being cut.
//
// Only what lies between a window's head and foot scrolls: a row of
// buttons at the foot of its layout (a button box, a row of push buttons,
// or a row marked by KeepInSight) and a row marked at its head stay outside
// the scroll area, in sight, where they were.
//
// A window opens on the screen of the window it comes from: one that no
// code placed is centred over the window it comes from (its owner, else
// the window active as it opens) when it is first shown.
//
// A window that has not been shown has no frame yet: its frame is taken to
// be the one the window system gives the program's other windows, so that
// a window placed before it is shown already counts its title bar. Where a
// window goes is worked out once, as the window system is about to show it,
// and the window manager puts it there as it maps and frames it: nothing
// moves it while it is being framed. Only a window that got another frame
// than the one it was placed with (the first to open, placed before any was
// framed) is fitted again once it is framed.

#include <QMargins>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

// Installs the rule for every top-level window of the application (menus
// and drop-down lists, which Qt places itself, excepted). Call once the
// application object exists; later calls do nothing.
void KeepWindowsOnScreen();

// The screen of the window Window comes from: its owner's window's, else
// (a window with no owner) the active window's, else its own.
QScreen *OwnerScreen(const QWidget *Window);

// The window a message or a window without an owner comes from: the modal
// window open, else the active window, else (between two windows) the
// largest window shown.
QWidget *CurrentWindow();

// Centres Window, frame included, on the available area of Screen.
void CentreOnScreen(QWidget *Window, QScreen *Screen);

// Marks Row, an item of its window's outermost vertical layout at the head
// or the foot, as one that stays in sight when the window's content has to
// scroll.
void KeepInSight(QWidget *Row);

// Fits Window now, whether shown or not: for a window its owner has just
// placed (below a control, beside a page). Does nothing for a child widget
// or a maximised or full-screen window.
void FitOnScreen(QWidget *Window);

// The frame Window has on the screen, or, before it has one, the frame the
// window system gives the program's other framed windows (none when no
// window is framed, or the window asks for no frame).
QMargins ExpectedFrameMargins(const QWidget *Window);

// Placing a window beside what it serves. At a display scale each screen
// counts logical coordinates from its own corner, and Qt maps a widget's
// points on the screen each point lies on: on a page across the seam of two
// monitors, the page's window, its graph and the screens' areas count on
// different screens, and a place worked out from them together lands far
// from where it was meant. A place is worked out on one screen's count:
//
// The screen the point Local of Widget lies on (null where none does).
QScreen *ScreenOfPoint(const QWidget *Widget, const QPoint &Local);
// Widget's rectangle, and a window's frame (before it has one, the frame
// the window system gives the others), counted on Screen's coordinates.
QRect RectCountedOn(const QWidget *Widget, const QScreen *Screen);
QRect FrameCountedOn(const QWidget *Window, const QScreen *Screen);
// Moves Window's frame, title bar included, to TopLeft counted on Screen's
// coordinates: onto the screen that point lies on.
void MoveFrameCountedOn(QWidget *Window, const QPoint &TopLeft, const QScreen *Screen);
// Centres Window's frame, title bar included, over Over (a window's frame,
// or a widget), on the monitor Over's middle lies on, moved only as far as
// it must to start on that monitor: a window centred over a page across the
// seam opens on the page's monitor, not on the one its left edge reaches.
void CentreFrameOver(QWidget *Window, const QWidget *Over);

// Where a frame goes so that it lies within Area: no larger than Area (nor
// smaller than MinFrame), moved left and up as little as needed, then right
// and down onto Area's left and top edges. A frame within Area is returned
// as it is.
QRect FrameWithin(const QRect &Frame, const QSize &MinFrame, const QRect &Area);
