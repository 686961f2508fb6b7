/*
 * Keeps a graph point's look and allowed positions in step with its state, its focus and its
 * one-dimensional mode. Changes of any of these go through ApplyState, which sets size, guide
 * lines and mouse following and asks for a repaint; PaintSymbol then picks colours from the same
 * state and focus. Movement is bounded separately, by GetMoveLimits for the range and
 * ConstrainLocation for the final position, both built on EndOverhang.
 */
#include "graphs/QVKXYPointCursor.h"

#include "graphkit/GraphUtils.h"
#include "graphkit/KVCustomGraph.h"
#include "graphkit/KVGraphAxis.h"

TQVKXYPointCursor::TQVKXYPointCursor(QObject *Graph) : TKVGraphShapeBlob(Graph) { ApplyState(); }

void TQVKXYPointCursor::SetState(std::uint8_t Value)
{
    if (Value == m_state)
        return;
    m_state = Value;
    ApplyState();
}

void TQVKXYPointCursor::SetOneDimensional(bool Value)
{
    if (Value == m_oneDimensional)
        return;
    m_oneDimensional = Value;
    ApplyState();
}

void TQVKXYPointCursor::ApplyState()
{
    // Everything is switched off first, so each branch turns on only what it needs and a plotted
    // point without focus has just its size to set.
    SetShowVertLine(false);
    SetShowHorzLine(false);
    SetFollowMouse(false);
    StickyFocus = true;
    const bool guides = !m_oneDimensional;
    if (m_state == csMoving) {
        SetSize(3);
        SetShowVertLine(guides);
        SetShowHorzLine(guides);
        SetFollowMouse(true);
    } else if (Focused()) {
        SetSize(5);
        SetShowVertLine(guides);
        SetShowHorzLine(guides);
    } else {
        SetSize(3);
    }
    Redraw();
}

double TQVKXYPointCursor::EndOverhang() const { return GetGraph() ? GetXAxis()->PixelsToUnits(10) : 0; }

void TQVKXYPointCursor::DoFocusGained()
{
    ApplyState();
    TKVGraphShapeBlob::DoFocusGained();
}

void TQVKXYPointCursor::DoFocusLost()
{
    ApplyState();
    TKVGraphShapeBlob::DoFocusLost();
}

// On an axis from -10 to 10 where 10 pixels make 0.5 units, x may run from -10.5 to 10.5 and y is
// held at 0.
void TQVKXYPointCursor::GetMoveLimits(double &XMin, double &XMax, double &YMin, double &YMax)
{
    if (!m_oneDimensional || !GetGraph()) {
        TKVGraphShapeBlob::GetMoveLimits(XMin, XMax, YMin, YMax);
        return;
    }
    const double d = EndOverhang();
    XMin = GetXAxis()->Minimum() - d;
    XMax = GetXAxis()->Maximum() + d;
    YMin = 0;
    YMax = 0;
}

void TQVKXYPointCursor::ConstrainLocation(double &X, double &Y)
{
    if (m_oneDimensional && GetGraph()) {
        // Past an end the point stands exactly one overhang beyond it, off
        // the grid, so that it reads as an infinity rather than a value.
        const TKVGraphAxis *axis = GetXAxis();
        // The tolerance keeps a point that rounding put a hair past the end as the end value. On
        // that same axis, x = 10.2 becomes 10.5, while 10 itself goes on to the inherited rule.
        if (X < axis->Minimum() - 1e-8) {
            X = axis->Minimum() - EndOverhang();
            Y = 0;
            return;
        }
        if (X > axis->Maximum() + 1e-8) {
            X = axis->Maximum() + EndOverhang();
            Y = 0;
            return;
        }
    }
    TKVGraphShapeBlob::ConstrainLocation(X, Y);
}

void TQVKXYPointCursor::PaintSymbol(Bitmap32 &Bitmap, TFixedPoint Center)
{
    if (m_state == csMoving) {
        DrawGraphSymbol(Bitmap, grCircle, Center.X, Center.Y, PointCursorMovingColor, PointCursorMovingColor, true,
                        Size());
    } else if (Focused()) {
        // A disc of size 5 with one of size 3 over it leaves the ring; the inner disc matches the
        // unfocused point's size.
        DrawGraphSymbol(Bitmap, grCircle, Center.X, Center.Y, PointCursorFocusColor, PointCursorFocusColor, true,
                        Size());
        DrawGraphSymbol(Bitmap, grCircle, Center.X, Center.Y, PointCursorPlottedColor, PointCursorPlottedColor, true,
                        Size() - 2);
    } else {
        DrawGraphSymbol(Bitmap, grCircle, Center.X, Center.Y, PointCursorPlottedColor, PointCursorPlottedColor, true,
                        Size());
    }
}
