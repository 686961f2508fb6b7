/*
 * Paints, hit-tests and styles draggable points. A shape blob draws its guide lines first and then
 * calls the virtual PaintSymbol, which the cursor and the handle override with their own marks.
 * Both of them set their properties again in UpdateLook, at construction and at a change of focus,
 * so values set from outside for size, guide lines, mouse following or sticky focus last only
 * until the next such call. Hit testing uses the same Size, but compares whole pixels and ignores
 * the drawn shape.
 */
#include "graphkit/KVGraphBlob.h"

#include "graphkit/VectorHelpers.h"

#include <cmath>
#include <cstdlib>

// ------------------------------------------------------------ shape blob

TKVGraphShapeBlob::TKVGraphShapeBlob(QObject *AOwner)
    : TKVGraphBlob(AOwner)
{
}

// Each setter leaves early on an equal value, so setting the same look again does not call Changed
// from here.
#define SHAPE_BLOB_SETTER(Name, Type, field)                                                                   \
    void TKVGraphShapeBlob::Set##Name(Type V)                                                                  \
    {                                                                                                          \
        if (field == V)                                                                                        \
            return;                                                                                            \
        field = V;                                                                                             \
        Changed();                                                                                             \
    }
SHAPE_BLOB_SETTER(Size, int, m_size)
SHAPE_BLOB_SETTER(ShowVertLine, bool, m_showVertLine)
SHAPE_BLOB_SETTER(ShowHorzLine, bool, m_showHorzLine)
#undef SHAPE_BLOB_SETTER

void TKVGraphShapeBlob::Paint(Bitmap32 &Bitmap, bool, Color32)
{
    TKVCustomGraph *g = GetGraph();
    if (!g)
        return;
    constexpr Color32 guide = 0xE1000000u;
    // A location that is NaN or infinite has no place on the axis, so its guide line is left out;
    // each direction is tested separately.
    if (m_showVertLine && std::isfinite(LocationX()))
        g->DrawVerticalGuide(Bitmap, grDotted, LocationX(), guide);
    if (m_showHorzLine && std::isfinite(LocationY()))
        g->DrawHorizontalGuide(Bitmap, grDotted, LocationY(), guide);
    // Fixed has 16 fraction bits, so the factor 65536 turns a whole pixel into fixed point: pixel
    // 3 becomes 196608.
    PaintSymbol(Bitmap, TFixedPoint{Fixed(ViewX()) * 65536, Fixed(ViewY()) * 65536});
}

TKVGraphBlob *TKVGraphShapeBlob::HitTest(double X, double Y)
{
    if (!GetGraph())
        return nullptr;
    // The differences are taken in 64 bits, so that pixels far apart cannot overflow. The area is
    // a square: with Size 3 a point 3 pixels off on both axes hits, one 4 pixels off on either
    // axis misses.
    const long long px = XToPixel(X), py = YToPixel(Y);
    if (std::llabs(ViewX() - px) <= m_size && std::llabs(ViewY() - py) <= m_size)
        return this;
    return nullptr;
}

void TKVGraphShapeBlob::PaintSymbol(Bitmap32 &Bitmap, TFixedPoint Center)
{
    const Fixed r = Fixed(m_size) * 65536;
    DrawEllipse(Bitmap, TFixedRect{Center.X - r, Center.Y - r, Center.X + r, Center.Y + r}, 0xC8FF0000u, 15);
}

// ---------------------------------------------------------------- cursor

TGraphCursor::TGraphCursor(QObject *AOwner)
    : TKVGraphShapeBlob(AOwner)
{
    UpdateLook();
}

// Resets everything to the unfocused look and then adds the guide lines if focused and not plain.
// The final Changed is unconditional, because m_plain or the focus may have changed without any
// setter seeing a new value.
void TGraphCursor::UpdateLook()
{
    SetShowVertLine(false);
    SetShowHorzLine(false);
    SetFollowMouse(true);
    StickyFocus = true;
    SetSize(3);
    if (Focused() && !m_plain) {
        SetShowVertLine(true);
        SetShowHorzLine(true);
    }
    Changed();
}

void TGraphCursor::SetPlain(bool Value)
{
    m_plain = Value;
    UpdateLook();
}

// The look is refreshed before the base handler runs, so whatever that handler triggers already
// finds the new properties.
void TGraphCursor::DoFocusGained()
{
    UpdateLook();
    TKVGraphShapeBlob::DoFocusGained();
}

void TGraphCursor::DoFocusLost()
{
    UpdateLook();
    TKVGraphShapeBlob::DoFocusLost();
}

void TGraphCursor::GetMoveLimits(double &XMin, double &XMax, double &YMin, double &YMax)
{
    TKVGraphShapeBlob::GetMoveLimits(XMin, XMax, YMin, YMax);
}

void TGraphCursor::PaintSymbol(Bitmap32 &Bitmap, TFixedPoint Center)
{
    // The handler runs first and also for a plain cursor, so a preview still appears when the dot
    // is suppressed; otherwise the dot is painted over it.
    if (OnPaintSymbol)
        OnPaintSymbol(this, Bitmap, LocationX(), LocationY());
    if (!m_plain)
        DrawGraphSymbol(Bitmap, grCircle, Center.X, Center.Y, 0xFF999999u, 0xFF999999u, true, Size());
}

// ---------------------------------------------------------------- handle

TGraphHandle::TGraphHandle(QObject *AOwner)
    : TKVGraphShapeBlob(AOwner)
{
    UpdateLook();
}

// Focus does not alter the size or the guide lines here, only the fill colour chosen in
// PaintSymbol; the closing Changed is what asks for that repaint.
void TGraphHandle::UpdateLook()
{
    SetShowVertLine(false);
    SetShowHorzLine(false);
    SetFollowMouse(false);
    StickyFocus = false;
    SetSize(4); // the hit half-width
    Changed();
}

void TGraphHandle::DoFocusGained()
{
    UpdateLook();
    TKVGraphShapeBlob::DoFocusGained();
}

void TGraphHandle::DoFocusLost()
{
    UpdateLook();
    TKVGraphShapeBlob::DoFocusLost();
}

void TGraphHandle::GetMoveLimits(double &XMin, double &XMax, double &YMin, double &YMax)
{
    TKVGraphShapeBlob::GetMoveLimits(XMin, XMax, YMin, YMax);
}

void TGraphHandle::PaintSymbol(Bitmap32 &Bitmap, TFixedPoint Center)
{
    // NoSymbol suppresses only the built-in mark; the handler has already been called by then.
    if (OnPaintSymbol)
        OnPaintSymbol(this, Bitmap, LocationX(), LocationY());
    if (NoSymbol)
        return;
    if (Round)
        DrawHandleCircle(Bitmap, Center.X, Center.Y, Focused());
    else
        DrawHandleSquare(Bitmap, Center.X, Center.Y, Focused());
}

// --------------------------------------------------------------- helpers

Color32 HandleEdgeColor()
{
    return 0xFF3366CCu;
}

Color32 HandleFocusColor()
{
    return 0xFFFFCB5Au;
}

Color32 HandleFillColor()
{
    return 0xFF4080FFu;
}

namespace {

// The order matters: the smaller symbol covers the middle of the larger one and leaves a rim in
// the edge colour.
void drawHandle(Bitmap32 &Bitmap, TKVGRShape Shape, Fixed X, Fixed Y, bool Focused)
{
    DrawGraphSymbol(Bitmap, Shape, X, Y, HandleEdgeColor(), HandleEdgeColor(), true, 3);
    const Color32 c = Focused ? HandleFocusColor() : HandleFillColor();
    DrawGraphSymbol(Bitmap, Shape, X, Y, c, c, true, 2);
}

} // namespace

void DrawHandleSquare(Bitmap32 &Bitmap, Fixed X, Fixed Y, bool Focused)
{
    drawHandle(Bitmap, grSquare, X, Y, Focused);
}

void DrawHandleCircle(Bitmap32 &Bitmap, Fixed X, Fixed Y, bool Focused)
{
    drawHandle(Bitmap, grCircle, X, Y, Focused);
}
