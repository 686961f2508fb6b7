#pragma once
// The paint seam on Qt: fonts measured with QFontMetricsF and
// painted with QPainter. The face names equations ask for ("Times New
// Roman", "Symbol", "Lucida Sans Unicode") are resolved to fonts installed
// with the player (Liberation for the metric-compatible faces, DejaVu for
// the symbol faces), so symbols are always drawn from their Unicode code
// points in a font that has them.

#include "platform/paint/Paint.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>

#include <memory>
#include <vector>

class QPainter;

// The QFont that stands for Font: resolved face, pixel size, style.
QFont EqQtFont(const TKVEqFont &Font);
// Font with the family, style and (when it is given in points) size of a
// widget's font Q; its colour and everything else stay. A widget hosted in
// rich text is told its text style this way.
TKVEqFont EqFontWithQtFont(TKVEqFont Font, const QFont &Q);

// Internal leading is ascent + descent - pixel size, as the screen reports it.
// Needs a QGuiApplication for as long as it is used (fonts need one).
class TKVEqQtMeasurer : public TKVEqMeasurer
{
public:
    TKVEqTextMetrics GetTextMetrics(const TKVEqFont &Font) override;
    QSize GetTextExtent(const TKVEqFont &Font, const QString &Text) override;

private:
    // Every leaf measures with one of a handful of fonts: for each, the
    // resolved metrics, its text metrics and the widths of the texts
    // measured in it are kept, so measuring a text a second time is a hash
    // lookup. Consecutive measurements mostly use the same font, which is
    // tried first.
    struct FontEntry
    {
        TKVEqFont Font;
        QFontMetricsF Metrics;
        TKVEqTextMetrics Text;
        int Height = 0;
        QHash<QString, int> Widths;
        // Single characters below kCharTable, by code (-1: not measured yet).
        std::vector<int> CharWidths;
    };
    FontEntry &Entry(const TKVEqFont &Font);
    std::vector<std::unique_ptr<FontEntry>> m_fonts;
    FontEntry *m_last = nullptr;
};

// One Qt measurer for the whole process, for hosts to hand to documents or
// to SetDefaultEqMeasurer once their QGuiApplication exists. It holds font
// metrics, which must go before the application object does: it is dropped
// then (and the default measurer reset if it was this one), and made again
// if another application object follows. Null without an application.
TKVEqMeasurer *QtEqMeasurer();

// Paints on a QPainter the caller owns and keeps active. Lines of the
// default pen are set pixel by pixel so that the end pixel stays unset, as
// the strokes of the equation constructs expect.
class TKVEqQtCanvas : public TKVEqCanvas
{
public:
    explicit TKVEqQtCanvas(QPainter *Painter);
    // From now on leaves out every shape wholly outside Area (painter
    // pixels; a null rectangle leaves out nothing): an equation many pages
    // wide drawn in bands would otherwise send its every stroke and
    // character through the painter for each band. Only for a painter whose
    // transform stays as it is while the canvas draws.
    void SkipOutside(const QRect &Area);

    void TextOut(int X, int Y, const QString &Text) override;
    void LineTo(int X, int Y) override;
    void Polyline(const QList<QPoint> &Points) override;
    void Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4) override;
    void Rectangle(int X1, int Y1, int X2, int Y2) override;
    void FillRect(const QRect &R) override;
    void Ellipse(int X1, int Y1, int X2, int Y2) override;
    void Polygon(const QList<QPoint> &Points) override;
    void TextRect(const QRect &R, const QString &Text, TTextAlign Align) override;

private:
    void Line(QPoint From, QPoint To);
    void ApplyPen(bool WithBrush);
    // False for a shape (painter pixels) left out by SkipOutside.
    bool Shows(const QRect &Box) const;
    QPainter *m_painter;
    // The area SkipOutside was given, a few pixels wider; null when nothing
    // is left out.
    QRect m_shown;
    // The Qt font of the last text drawn and its ascent: runs of text in
    // one font resolve it once.
    bool m_haveFont = false;
    TKVEqFont m_textFont;
    QFont m_qtFont;
    int m_textAscent = 0;
};
