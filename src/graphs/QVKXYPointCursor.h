#pragma once
// The draggable point of the point-plotting answers: the student moves it
// with the arrow keys or the mouse and plots it with Enter or a click. It
// has two states, moving (grey, follows the mouse) and plotted (black; gold
// ring while it holds the graph's focus), and a one-dimensional mode for
// number lines, where y stays 0 and the point may stand 10 pixels beyond
// either end of the axis to mean minus or plus infinity.
//
// The blob is a part of the graph it is made on (owned by it, or by
// whatever QObject the caller passes); every move is reported through the
// inherited OnMoved, which callers set to show the position.

#include "graphkit/KVGraphBlob.h"

#include <cstdint>

class TQVKXYPointCursor : public TKVGraphShapeBlob
{
    Q_OBJECT
public:
    enum : std::uint8_t { csMoving = 0, csPlotted = 1 };

    explicit TQVKXYPointCursor(QObject *Graph = nullptr);

    std::uint8_t State() const { return m_state; }
    // The same state does nothing; a new one applies its look.
    void SetState(std::uint8_t Value);
    bool OneDimensional() const { return m_oneDimensional; }
    void SetOneDimensional(bool Value);

    // Size, guide lines, mouse following and sticky focus for the state and
    // focus, then a repaint.
    void ApplyState();

    // How far beyond each axis end a one-dimensional point may stand: 10
    // pixels in x-axis units (0 off a graph).
    double EndOverhang() const;

    void DoFocusGained() override;
    void DoFocusLost() override;
    void GetMoveLimits(double &XMin, double &XMax, double &YMin, double &YMax) override;
    void ConstrainLocation(double &X, double &Y) override;
    void PaintSymbol(Bitmap32 &Bitmap, TFixedPoint Center) override;

private:
    std::uint8_t m_state = csMoving;
    bool m_oneDimensional = false;
};

// The looks, for tests and for anything that draws a cursor elsewhere.
constexpr Color32 PointCursorMovingColor = 0xFF999999u;
constexpr Color32 PointCursorFocusColor = 0xFFFFCB5Au;
constexpr Color32 PointCursorPlottedColor = 0xFF000000u;
