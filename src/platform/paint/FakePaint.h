#pragma once
// Stand-ins for the Qt side of the paint seam, for tests and the fuzzer: a
// measurer with fixed glyph boxes, so layout numbers can be worked out by
// hand, and a canvas that records its calls as text.

#include "platform/paint/Paint.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

// Fixed glyph boxes for tests and the fuzzer: with s the point size,
// ascent s, descent s div 4, internal leading s div 5, every character
// s div 2 wide except "m", which is (3 s) div 4 wide. The face and style do
// not matter, so layout numbers can be worked out by hand.
class TKVEqFakeMeasurer : public TKVEqMeasurer
{
public:
    TKVEqTextMetrics GetTextMetrics(const TKVEqFont &Font) override;
    QSize GetTextExtent(const TKVEqFont &Font, const QString &Text) override;
};

// Lists every call in absolute coordinates, one line each, for tests that
// check what a node paints: "TextOut 3,-4 \"x\" Times New Roman 20 #000000".
class TKVEqRecordingCanvas : public TKVEqCanvas
{
public:
    QStringList Calls;

    void TextOut(int X, int Y, const QString &Text) override;
    void LineTo(int X, int Y) override;
    void Polyline(const QList<QPoint> &Points) override;
    void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) override;
    void Rectangle(int X1, int Y1, int X2, int Y2) override;
    void FillRect(const QRect &R) override;
    void Ellipse(int X1, int Y1, int X2, int Y2) override;
    void Polygon(const QList<QPoint> &Points) override;
    // "TextRect 3,4 40x12 right \"x\" Times New Roman 20 #000000"
    void TextRect(const QRect &R, const QString &Text, TTextAlign Align) override;

private:
    QString Points(const QList<QPoint> &Pts) const;
};
