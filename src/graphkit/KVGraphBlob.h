#pragma once
// The looks of the draggable points: a shape blob draws a symbol and
// optional dotted guide lines through its location; the drawing cursor
// (follows the mouse, keeps the focus, a grey dot with guide lines while
// focused) and the editing handle (small squares or circles) are its two
// ready-made kinds.

#include "graphkit/KVGraphParts.h"

#include <functional>

class TKVGraphShapeBlob : public TKVGraphBlob
{
    Q_OBJECT
    Q_PROPERTY(int Size READ Size WRITE SetSize)
    Q_PROPERTY(bool ShowVertLine READ ShowVertLine WRITE SetShowVertLine)
    Q_PROPERTY(bool ShowHorzLine READ ShowHorzLine WRITE SetShowHorzLine)
public:
    explicit TKVGraphShapeBlob(QObject *AOwner = nullptr);

    // Symbol radius and hit half-width in pixels.
    int Size() const { return m_size; }
    void SetSize(int V);
    bool ShowVertLine() const { return m_showVertLine; }
    void SetShowVertLine(bool V);
    bool ShowHorzLine() const { return m_showHorzLine; }
    void SetShowHorzLine(bool V);

    // The guide lines, then the symbol; the mask arguments are not read.
    void Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor) override;
    // Hit within Size pixels of the location on both axes.
    TKVGraphBlob *HitTest(double X, double Y) override;
    // A translucent red disc of radius Size.
    virtual void PaintSymbol(Bitmap32 &Bitmap, TFixedPoint Center);

private:
    int m_size = 10;
    bool m_showVertLine = false;
    bool m_showHorzLine = false;
};

// Called with the blob's location before its symbol is drawn (the drawing
// manager draws the current tool's preview there).
using TKVGraphPaintSymbolEvent = std::function<void(TKVGraphBlob *Sender, Bitmap32 &Bitmap, double X, double Y)>;

class TGraphCursor : public TKVGraphShapeBlob
{
    Q_OBJECT
public:
    explicit TGraphCursor(QObject *AOwner = nullptr);

    TKVGraphPaintSymbolEvent OnPaintSymbol;
    // No symbol and no guide lines.
    bool Plain() const { return m_plain; }
    void SetPlain(bool Value);

    void DoFocusGained() override;
    void DoFocusLost() override;
    void GetMoveLimits(double &XMin, double &XMax, double &YMin, double &YMax) override;
    void PaintSymbol(Bitmap32 &Bitmap, TFixedPoint Center) override;

private:
    void UpdateLook();
    bool m_plain = false;
};

class TGraphHandle : public TKVGraphShapeBlob
{
    Q_OBJECT
public:
    explicit TGraphHandle(QObject *AOwner = nullptr);

    TKVGraphPaintSymbolEvent OnPaintSymbol;
    // Circles instead of squares.
    bool Round = false;
    bool NoSymbol = false;

    void DoFocusGained() override;
    void DoFocusLost() override;
    void GetMoveLimits(double &XMin, double &XMax, double &YMin, double &YMax) override;
    void PaintSymbol(Bitmap32 &Bitmap, TFixedPoint Center) override;

private:
    void UpdateLook();
};

Color32 HandleEdgeColor();
Color32 HandleFocusColor();
Color32 HandleFillColor();

// A handle at a fixed-point pixel: an edge-coloured square (circle) of
// half-size 3 with one of half-size 2 inside, in the focus colour when
// focused, else the fill colour.
void DrawHandleSquare(Bitmap32 &Bitmap, Fixed X, Fixed Y, bool Focused);
void DrawHandleCircle(Bitmap32 &Bitmap, Fixed X, Fixed Y, bool Focused);
