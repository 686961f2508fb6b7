#pragma once
// The size hints every top-level window gives the window manager are sound
// at every display scale.
//
// A window manager sizes a window that asks for a resize increment as its
// base size plus whole increments. At a display scale Qt asks for an
// increment of one logical pixel (in the window system's pixels) for every
// window, and sends the window's base size beside it, scaled: a window that
// never set a base size has none (-1 by -1), which becomes -2 by -2 at 150 %
// and 200 %. A window manager that reads the base size as sent, unsigned,
// sizes the window from 65534: it opened as a strip 20 pixels high, or
// filled the screen. A window whose base size is unset or negative is given
// a base size of nothing (0 by 0) before it is first shown, so that its
// increments count from nothing, and it opens whole at its own size.

class QWindow;

// Installs the rule for every top-level window of the application, those
// made already included. Call once the application object exists; later
// calls do nothing.
void KeepSizeHintsSound();

// Gives Window, a top-level window, a base size of nothing where it has none
// or a negative one.
void MakeSizeHintsSound(QWindow *Window);
