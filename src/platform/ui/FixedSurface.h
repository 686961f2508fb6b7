#pragma once
// The colours and fonts of the surfaces the page fills with a colour of its
// own: the side columns, the test status panel, the popup windows and their
// buttons, the load-error page, the choice control, the grid and its editor.
//
// Their fills are fixed, so what is drawn on them must be too: a desktop
// theme's palette would otherwise write its light text on the light fills
// (a dark theme) or put its dark button faces on the yellow popups. Such a
// surface carries the style's own standard palette, every role of every
// colour group pinned (so its children inherit all of it and take nothing
// from the application's palette), with its fill on top. Menus, message
// boxes, the calculator, the log and the print preview are no such surface:
// they follow the desktop.

#include <QColor>
#include <QFont>
#include <QPalette>

class QWidget;

// The style's standard palette, every role pinned, with Fill as the window
// colour of every group.
QPalette FixedSurfacePalette(const QColor &Fill);

// Gives Surface that palette and has it fill its background with Fill.
void FillFixedSurface(QWidget *Surface, const QColor &Fill);

// The caption font of a popup's 92 x 25 button: a pixel size like the
// page's other fixed texts, so that a larger desktop font cannot cut a
// caption at both ends.
QFont FixedButtonFont();
