#pragma once
// Paints a laid-out rich-text document on any QPainter: a view's viewport,
// an image written to PNG, a printed page. The renderer draws what the
// layout placed; it lays nothing out itself.

#include "platform/richtext/RVLayout.h"

#include <functional>

class QObject;
class QPainter;
class QWidget;

// Prints one hosted control into Rect (painter pixels of the layout) in
// place of the control's own picture; false when it leaves the control to
// draw itself. The print engine sets it to the problem's handler, which
// asks the control's object.
using TRVPrintComponent = std::function<bool(QObject *Control, QPainter &Painter, const QRect &Rect)>;

struct TRVPaintOptions
{
    // Where the layout's (0, 0) lands on the painter.
    QPoint Offset;
    // The part of the layout to paint (layout coordinates); empty: all.
    QRect Clip;
    // Only the lines that reach into Clip are drawn: a printed page, whose
    // neighbours draw the lines beyond its ends (drawn here as well, out of
    // sight, they would be in the printout twice). Else the lines near Clip
    // are drawn too, for the glyphs that reach past their line.
    bool ClipLines = false;
    // Document items FirstSelected to LastSelected (cells with their table)
    // are painted selected; -1: nothing is selected.
    int FirstSelected = -1;
    int LastSelected = -1;
    // Hosted controls are drawn too (into images and pages). A view leaves
    // this off: its controls are child widgets that paint themselves.
    bool PaintControls = false;
    // Asked first for every hosted control drawn (see TRVPrintComponent).
    TRVPrintComponent PrintComponent;
    // The link under the mouse, drawn in its style's hover colours.
    const TRVItem *HoverItem = nullptr;
    // The document's background; invalid: none is filled.
    QColor Background;
};

// Paints Widget and its children with its top left at At, through
// Painter's transform, as vector drawing (text stays text on a printed
// page).
void RVPaintWidget(QPainter &Painter, QWidget &Widget, const QPoint &At);

class TRVRenderer
{
public:
    static void Paint(const TRVLayout &Layout, QPainter &Painter, const TRVPaintOptions &Options);

    // The ground of a view: Window (painter pixels) filled with the
    // document's colour and its background picture laid over it, stretched
    // over Window, tiled from Window's top left ("fixedtile": stays with the
    // window) or from DocumentOrigin, where the document's top left is
    // ("tile": scrolls with the text), or centred in Window.
    static void PaintBackground(QPainter &Painter, const TRVDocument &Document, const QRect &Window,
                                QPoint DocumentOrigin);

    // A symbol item at (X, Y) (its top left). Selected: its box filled in
    // the style sheet's selection colour and the equation in the selected
    // text colour, which is taken back afterwards. A painter whose device
    // has another resolution than the item was laid out at makes the item
    // lay itself out again at that resolution, point size kept.
    static void PaintSymbol(TQVKRVSymbolItemInfo &Item, QPainter &Painter, int X, int Y, bool Selected,
                            const TRVStyle &Style, int PixelsPerInch);
};
