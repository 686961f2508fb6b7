#include "platform/paint/RasterFont.h"

#include <QFontMetricsF>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

RasterFont::~RasterFont() = default;

// ------------------------------------------------------------ Qt fonts

void RasterFont::appendLines(QStringView, QPointF, const QTransform &, Polygon32 &) const {}

QtRasterFont::QtRasterFont(const QFont &Font)
    : m_raw(QRawFont::fromFont(Font)), m_underline(Font.underline()), m_strikeOut(Font.strikeOut())
{
    if (m_underline || m_strikeOut) {
        const QFontMetricsF metrics(Font);
        m_underlinePos = metrics.underlinePos();
        m_strikeOutPos = metrics.strikeOutPos();
        m_lineWidth = std::max(1.0, metrics.lineWidth());
    }
}

double QtRasterFont::ascent() const
{
    return m_raw.ascent();
}

double QtRasterFont::descent() const
{
    return m_raw.descent();
}

double QtRasterFont::advance(QStringView Text) const
{
    if (Text.isEmpty() || !m_raw.isValid())
        return 0;
    const QList<quint32> glyphs = m_raw.glyphIndexesForString(Text.toString());
    const QList<QPointF> advances = m_raw.advancesForGlyphIndexes(glyphs);
    double w = 0;
    for (const QPointF &a : advances)
        w += a.x();
    return w;
}

const Polygon32 &QtRasterFont::glyph(quint32 Index) const
{
    auto it = m_glyphs.find(Index);
    if (it != m_glyphs.end())
        return *it;
    Polygon32 outline;
    const QPainterPath path = m_raw.pathForGlyph(Index);
    for (const QPolygonF &poly : path.toSubpathPolygons()) {
        outline.newContour();
        for (const QPointF &p : poly)
            outline.add(p);
    }
    return *m_glyphs.insert(Index, outline);
}

void QtRasterFont::appendOutline(QStringView Text, QPointF Origin, const QTransform &Transform,
                                 Polygon32 &Out) const
{
    if (Text.isEmpty() || !m_raw.isValid())
        return;
    const QList<quint32> glyphs = m_raw.glyphIndexesForString(Text.toString());
    const QList<QPointF> advances = m_raw.advancesForGlyphIndexes(glyphs);
    double pen = 0;
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        const Polygon32 &g = glyph(glyphs[i]);
        for (int c = 0; c < g.contourCount(); ++c) {
            Out.newContour();
            for (const QPointF &p : g.contour(c))
                Out.add(Origin + Transform.map(QPointF(p.x() + pen, p.y())));
        }
        pen += advances.value(i).x();
    }
}

void QtRasterFont::appendLines(QStringView Text, QPointF Origin, const QTransform &Transform, Polygon32 &Out) const
{
    if (!(m_underline || m_strikeOut) || Text.isEmpty())
        return;
    const double length = advance(Text);
    const auto line = [&](double Top) {
        Out.newContour();
        Out.add(Origin + Transform.map(QPointF(0, Top)));
        Out.add(Origin + Transform.map(QPointF(length, Top)));
        Out.add(Origin + Transform.map(QPointF(length, Top + m_lineWidth)));
        Out.add(Origin + Transform.map(QPointF(0, Top + m_lineWidth)));
    };
    // y runs down from the baseline: the underline's top is below it, the
    // strike-out's middle above it.
    if (m_underline)
        line(m_underlinePos);
    if (m_strikeOut)
        line(-m_strikeOutPos - m_lineWidth / 2);
}

// ----------------------------------------------------------- fake font

FakeRasterFont::FakeRasterFont(int Advance, int Ascent, int Descent)
    : m_advance(Advance)
    , m_ascent(Ascent)
    , m_descent(Descent)
{
}

double FakeRasterFont::advance(QStringView Text) const
{
    return double(m_advance) * double(Text.size());
}

void FakeRasterFont::appendOutline(QStringView Text, QPointF Origin, const QTransform &Transform,
                                   Polygon32 &Out) const
{
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (Text[i] == u' ')
            continue;
        const double x0 = double(i) * m_advance, x1 = x0 + m_advance - 1;
        Out.newContour();
        Out.add(Origin + Transform.map(QPointF(x0, -m_ascent)));
        Out.add(Origin + Transform.map(QPointF(x1, -m_ascent)));
        Out.add(Origin + Transform.map(QPointF(x1, 0)));
        Out.add(Origin + Transform.map(QPointF(x0, 0)));
    }
}

// -------------------------------------------------------------- layout

namespace {

struct TextLine
{
    QStringView text;
    int width; // at the layout scale, whole pixels
};

struct TextLayout
{
    std::vector<TextLine> lines;
    int level = 0;     // supersampling level
    int scale = 1;     // 2^level
    int lineHeight = 0; // at the layout scale
    int width = 0;     // widest line, at the layout scale
    QSize box;         // the box at the drawn size
};

int scaledWidth(const RasterFont &Font, QStringView Text, int Scale)
{
    return int(std::ceil(Font.advance(Text) * Scale - 1e-9));
}

// Lays Text out at 2^Level times its size, wrapping at WrapWidth (at the
// drawn size) when WordBreak is set.
TextLayout layoutText(const RasterFont &Font, QStringView Text, int Level, unsigned Flags, int WrapWidth)
{
    TextLayout l;
    l.level = std::clamp(Level, 0, 4);
    l.scale = 1 << l.level;
    l.lineHeight = int(std::ceil((Font.ascent() + Font.descent()) * l.scale - 1e-9));
    const int wrapScaled = WrapWidth * l.scale;

    auto addLine = [&](QStringView Line) {
        while (Line.endsWith(u'\r'))
            Line.chop(1);
        l.lines.push_back({Line, scaledWidth(Font, Line, l.scale)});
    };

    qsizetype start = 0;
    while (true) {
        const qsizetype nl = Text.indexOf(u'\n', start);
        const QStringView para = Text.mid(start, nl < 0 ? Text.size() - start : nl - start);
        if (!(Flags & TextFlag::WordBreak)) {
            addLine(para);
        } else {
            // Greedy breaking at spaces: a line takes words while it fits.
            qsizetype pos = 0;
            bool any = false;
            while (pos < para.size() || !any) {
                while (any && pos < para.size() && para[pos] == u' ')
                    ++pos; // spaces at a break are dropped
                qsizetype end = pos;
                qsizetype fitEnd = -1;
                while (end < para.size()) {
                    qsizetype wordEnd = end;
                    while (wordEnd < para.size() && para[wordEnd] == u' ')
                        ++wordEnd;
                    while (wordEnd < para.size() && para[wordEnd] != u' ')
                        ++wordEnd;
                    QStringView candidate = para.mid(pos, wordEnd - pos);
                    while (candidate.endsWith(u' '))
                        candidate.chop(1);
                    if (fitEnd >= 0 && scaledWidth(Font, candidate, l.scale) > wrapScaled)
                        break;
                    fitEnd = wordEnd;
                    end = wordEnd;
                }
                QStringView line = para.mid(pos, (fitEnd < 0 ? pos : fitEnd) - pos);
                while (line.endsWith(u' '))
                    line.chop(1);
                addLine(line);
                any = true;
                pos = fitEnd < 0 ? para.size() : fitEnd;
            }
        }
        if (nl < 0)
            break;
        start = nl + 1;
    }

    for (const TextLine &line : l.lines)
        l.width = std::max(l.width, line.width);
    const int h = l.lineHeight * int(l.lines.size());
    if (l.level == 0)
        l.box = QSize(l.width, h);
    else
        l.box = QSize((l.width >> l.level) + 1, h >> l.level);
    return l;
}

} // namespace

void drawText(Bitmap32 &Bitmap, const RasterFont &Font, QStringView Text, int AALevel, Color32 Color, QRect &Rect,
              unsigned Flags)
{
    const QRect r0 = Rect;
    const TextLayout l = layoutText(Font, Text, AALevel, Flags, r0.width());
    if (Flags & TextFlag::CalcRect) {
        Rect = QRect(r0.topLeft(), l.box);
        return;
    }
    int left = r0.left(), top = r0.top();
    if (Flags & TextFlag::Center)
        left += (r0.width() - l.box.width()) / 2;
    if (Flags & TextFlag::VCenter)
        top += (r0.height() - l.box.height()) / 2;

    thread_local Polygon32 outline;
    thread_local Polygon32 lines;
    outline.clear();
    lines.clear();
    const double k = l.scale;
    for (std::size_t i = 0; i < l.lines.size(); ++i) {
        const TextLine &line = l.lines[i];
        double x = left;
        if (Flags & TextFlag::Center)
            x += (l.width - line.width) / 2 / k;
        const double baseline = top + double(l.lineHeight) * double(i) / k + Font.ascent();
        Font.appendOutline(line.text, QPointF(x, baseline), QTransform(), outline);
        Font.appendLines(line.text, QPointF(x, baseline), QTransform(), lines);
    }
    // Ink beyond the text's box (a descender below a short line box, an
    // overhang) is cut off at the box, which is all a caller made room for.
    const QRect box(left, top, l.box.width(), l.box.height());
    Bitmap.fillPolygon(outline, Color, Bitmap32::FillRule::NonZero, true, &box);
    if (lines.contourCount() > 0)
        Bitmap.fillPolygon(lines, Color, Bitmap32::FillRule::NonZero, true, &box);
}

QSize measureText(const RasterFont &Font, QStringView Text, int AALevel)
{
    return layoutText(Font, Text, AALevel, 0, 0).box;
}

QSize measureWrappedText(const RasterFont &Font, QStringView Text, int AALevel, int Width)
{
    return layoutText(Font, Text, AALevel, TextFlag::WordBreak, Width).box;
}

void fillTextOutline(Bitmap32 &Bitmap, const RasterFont &Font, QStringView Text, QPointF Origin,
                     const QTransform &Transform, Color32 Color, bool Antialiased)
{
    thread_local Polygon32 outline;
    outline.clear();
    Font.appendOutline(Text, Origin, Transform, outline);
    Bitmap.fillPolygon(outline, Color, Bitmap32::FillRule::NonZero, Antialiased);
    outline.clear();
    Font.appendLines(Text, Origin, Transform, outline);
    if (outline.contourCount() > 0)
        Bitmap.fillPolygon(outline, Color, Bitmap32::FillRule::NonZero, Antialiased);
}
