/*
 * Measures and paints equation text and shapes through Qt. Both the measurer and the canvas turn a
 * TKVEqFont into a QFont with EqQtFont, so text is drawn in the font it was measured in. The
 * measurer caches metrics and widths per font. The canvas adds m_origin to the node's coordinates,
 * asks Shows whether the result can be visible, and only then sets the painter's pen, brush or
 * font and draws. The shared measurer is created on demand and deleted by a routine that runs when
 * the application object goes.
 */
#include "platform/paint/QtPaint.h"

#include <QGuiApplication>

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <cstdlib>

static QString ResolveFace(const QString &Name)
{
    // Matching ignores case. A name not listed passes through unchanged, leaving the choice to
    // Qt's font matching.
    const QString n = Name.toLower();
    if (n == QLatin1String("times new roman"))
        return QStringLiteral("Liberation Serif");
    if (n == QLatin1String("arial"))
        return QStringLiteral("Liberation Sans");
    if (n == QLatin1String("courier new"))
        return QStringLiteral("Liberation Mono");
    // The symbol faces are never used as such: their characters are drawn
    // through Unicode from fonts that carry the mathematical signs.
    if (n == QLatin1String("symbol"))
        return QStringLiteral("DejaVu Serif");
    if (n == QLatin1String("lucida sans unicode"))
        return QStringLiteral("DejaVu Sans");
    return Name;
}

QFont EqQtFont(const TKVEqFont &Font)
{
    QFont f(ResolveFace(Font.Name));
    // Qt rejects pixel sizes of zero or less, so a tiny or zero point size still becomes 1.
    f.setPixelSize(qMax(1, Font.PixelSize()));
    f.setBold(Font.Bold);
    f.setItalic(Font.Italic);
    f.setUnderline(Font.Underline);
    f.setStrikeOut(Font.StrikeOut);
    return f;
}

TKVEqFont EqFontWithQtFont(TKVEqFont Font, const QFont &Q)
{
    Font.Name = Q.family();
    // pointSize() is -1 for a font whose size was set in pixels; Font then keeps its own size.
    if (Q.pointSize() > 0)
        Font.Size = Q.pointSize();
    Font.Bold = Q.bold();
    Font.Italic = Q.italic();
    Font.Underline = Q.underline();
    Font.StrikeOut = Q.strikeOut();
    return Font;
}

namespace {
// The colour does not change a font's measurements.
bool SameMeasure(const TKVEqFont &A, const TKVEqFont &B)
{
    return A.Size == B.Size && A.PixelsPerInch == B.PixelsPerInch && A.Bold == B.Bold && A.Italic == B.Italic &&
           A.Underline == B.Underline && A.StrikeOut == B.StrikeOut && A.Name == B.Name;
}
// Texts kept per font before the widths are forgotten and measured anew;
// an equation shows far fewer different texts than this.
constexpr int kMaxWidthsPerFont = 8192;
// Codes 0 to 0x23FF, so a font's table has 9216 entries.
constexpr int kCharTable = 0x2400;
} // namespace

// Finds the cache entry for Font or makes one. Entries are held by pointer and not removed while
// the measurer lives, so m_last and returned references stay valid when m_fonts grows.
TKVEqQtMeasurer::FontEntry &TKVEqQtMeasurer::Entry(const TKVEqFont &Font)
{
    if (m_last && SameMeasure(m_last->Font, Font))
        return *m_last;
    for (const std::unique_ptr<FontEntry> &e : m_fonts)
        if (SameMeasure(e->Font, Font)) {
            m_last = e.get();
            return *m_last;
        }
    auto e = std::make_unique<FontEntry>(FontEntry{Font, QFontMetricsF(EqQtFont(Font)), {}, 0, {}, {}});
    const int ascent = qRound(e->Metrics.ascent());
    const int descent = qRound(e->Metrics.descent());
    e->Text.Ascent = ascent;
    e->Text.Descent = descent;
    // Ascent 24 and descent 6 at pixel size 27 leave 3. The lower bound of 0 covers fonts whose
    // cell is smaller than their pixel size.
    e->Text.InternalLeading = qMax(0, ascent + descent - qMax(1, Font.PixelSize()));
    e->Height = ascent + descent;
    // Must come before the move below, which leaves e null.
    m_last = e.get();
    m_fonts.push_back(std::move(e));
    return *m_last;
}

TKVEqTextMetrics TKVEqQtMeasurer::GetTextMetrics(const TKVEqFont &Font)
{
    return Entry(Font).Text;
}

QSize TKVEqQtMeasurer::GetTextExtent(const TKVEqFont &Font, const QString &Text)
{
    FontEntry &e = Entry(Font);
    // Most leaves are one character (letters, operators, symbols up to the
    // mathematical operators): those are kept in a table.
    if (Text.size() == 1 && Text.at(0).unicode() < kCharTable) {
        // The table is allocated at the font's first single-character text.
        if (e.CharWidths.empty())
            e.CharWidths.assign(kCharTable, -1);
        // A reference into the table, so the width measured below is stored for the next call.
        int &width = e.CharWidths[Text.at(0).unicode()];
        if (width < 0)
            width = qRound(e.Metrics.horizontalAdvance(Text));
        return QSize(width, e.Height);
    }
    auto it = e.Widths.constFind(Text);
    if (it != e.Widths.constEnd())
        return QSize(it.value(), e.Height);
    // Clearing everything keeps memory bounded; forgotten texts are simply measured again.
    if (e.Widths.size() >= kMaxWidthsPerFont)
        e.Widths.clear();
    const int width = qRound(e.Metrics.horizontalAdvance(Text));
    e.Widths.insert(Text, width);
    return QSize(width, e.Height);
}

namespace {
TKVEqQtMeasurer *g_qtMeasurer = nullptr;
void DropQtMeasurer()
{
    // The default is reset before the delete, or DefaultEqMeasurer() would go on returning a
    // deleted object.
    if (DefaultEqMeasurer() == g_qtMeasurer)
        SetDefaultEqMeasurer(nullptr);
    delete g_qtMeasurer;
    g_qtMeasurer = nullptr;
}
} // namespace

TKVEqMeasurer *QtEqMeasurer()
{
    if (!QGuiApplication::instance())
        return nullptr;
    if (!g_qtMeasurer) {
        g_qtMeasurer = new TKVEqQtMeasurer;
        // Registered again with each new measurer, because DropQtMeasurer sets the pointer back to
        // null.
        qAddPostRoutine(DropQtMeasurer);
    }
    return g_qtMeasurer;
}

// ---------------------------------------------------------------------------

TKVEqQtCanvas::TKVEqQtCanvas(QPainter *Painter) : m_painter(Painter) {}

void TKVEqQtCanvas::SkipOutside(const QRect &Area)
{
    // Wide pens, antialiased edges and rounding reach a little past a
    // shape's box.
    m_shown = Area.isNull() ? QRect() : Area.normalized().adjusted(-4, -4, 4, 4);
}

bool TKVEqQtCanvas::Shows(const QRect &Box) const
{
    if (m_shown.isNull())
        return true;
    // A centred stroke reaches half its width past the box, so the full width errs towards
    // drawing.
    const int reach = qMax(0, Pen.Width);
    return m_shown.intersects(Box.normalized().adjusted(-reach, -reach, reach + 1, reach + 1));
}

void TKVEqQtCanvas::ApplyPen(bool WithBrush)
{
    QPen pen(Pen.Color);
    // Width 0 is Qt's cosmetic pen, one pixel wide whatever the painter's scale.
    pen.setWidth(Pen.Width <= 1 ? 0 : Pen.Width);
    // A flat cap stops at the end point instead of running half the pen width past it.
    pen.setCapStyle(Qt::FlatCap);
    m_painter->setPen(pen);
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    if (WithBrush && Brush.Style == TKVEqBrushStyle::Solid)
        m_painter->setBrush(Brush.Color);
    else
        m_painter->setBrush(Qt::NoBrush);
}

void TKVEqQtCanvas::TextOut(int X, int Y, const QString &Text)
{
    // m_textFont starts out equal to the default Font, so without m_haveFont the first text in
    // that font would be drawn with an unresolved QFont.
    if (!m_haveFont || !(m_textFont == Font)) {
        m_textFont = Font;
        m_qtFont = EqQtFont(Font);
        m_textAscent = qRound(QFontMetricsF(m_qtFont).ascent());
        m_haveFont = true;
    }
    // No character reaches further than two of the font's sizes from the
    // text's start, right or down, per character.
    const int size = qMax(1, m_qtFont.pixelSize());
    if (!Shows(QRect(X + m_origin.x() - size, Y + m_origin.y() - size, (int(Text.size()) + 2) * 2 * size, 4 * size)))
        return;
    m_painter->setFont(m_qtFont);
    m_painter->setPen(Font.Color);
    // drawText at a point expects the baseline, while Y is the top of the character cell, hence
    // the ascent.
    m_painter->drawText(QPointF(X + m_origin.x(), Y + m_origin.y() + m_textAscent), Text);
}

void TKVEqQtCanvas::TextRect(const QRect &R, const QString &Text, TTextAlign Align)
{
    if (R.width() <= 0 || R.height() <= 0 || !Shows(R.translated(m_origin)))
        return;
    const QFont f = EqQtFont(Font);
    // Shortened with the same QFont that draws it, so the ellipsis fits the width of R.
    const QString shown = QFontMetrics(f).elidedText(Text, Qt::ElideRight, R.width());
    const Qt::Alignment h = Align == taRight ? Qt::AlignRight : Align == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    m_painter->setFont(f);
    m_painter->setPen(Font.Color);
    m_painter->drawText(R.translated(m_origin), int(h | Qt::AlignTop | Qt::TextSingleLine), shown);
}

void TKVEqQtCanvas::Line(QPoint From, QPoint To)
{
    From += m_origin;
    To += m_origin;
    if (!Shows(QRect(From, To)))
        return;
    if (Pen.Width > 1) {
        ApplyPen(false);
        m_painter->drawLine(From, To);
        return;
    }
    // Bresenham from From towards To, leaving To itself unset.
    QPolygon pixels;
    int x = From.x(), y = From.y();
    const int dx = std::abs(To.x() - x), dy = -std::abs(To.y() - y);
    const int sx = x < To.x() ? 1 : -1, sy = y < To.y() ? 1 : -1;
    // dy is negative, so err balances both axes. From (0,0) to (3,1) err starts at 2 and the
    // pixels are (0,0), (1,0) and (2,1); the loop stops on reaching (3,1).
    int err = dx + dy;
    while (x != To.x() || y != To.y()) {
        pixels << QPoint(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    // From and To coincide, and the end pixel is not to be set.
    if (pixels.isEmpty())
        return;
    ApplyPen(false);
    m_painter->drawPoints(pixels);
}

void TKVEqQtCanvas::LineTo(int X, int Y)
{
    Line(m_pen, QPoint(X, Y));
    m_pen = QPoint(X, Y);
}

void TKVEqQtCanvas::Polyline(const QList<QPoint> &Points)
{
    // With a thin pen each line leaves its end unset and the next one starts there, so only the
    // last point stays open. m_pen is not moved.
    for (int i = 1; i < Points.size(); ++i)
        Line(Points[i - 1], Points[i]);
}

void TKVEqQtCanvas::Arc(int X1, int Y1, int X2, int Y2, int X3, int Y3, int X4, int Y4)
{
    // The rectangle passed to drawArc is one smaller each way, so anything under 2 would leave it
    // no extent.
    if (X2 - X1 < 2 || Y2 - Y1 < 2 || !Shows(QRect(QPoint(X1, Y1), QPoint(X2, Y2)).translated(m_origin)))
        return;
    const double cx = (X1 + X2) / 2.0, cy = (Y1 + Y2) / 2.0;
    // Screen y grows downwards, so counter-clockwise on screen is the
    // positive angle of Qt's arcs once y is negated.
    const double a0 = std::atan2(-(Y3 - cy), X3 - cx) * 180.0 / M_PI;
    const double a1 = std::atan2(-(Y4 - cy), X4 - cx) * 180.0 / M_PI;
    double span = a1 - a0;
    // Start 90 and end 0 degrees give -90, then 270. Equal angles give a full turn of 360.
    while (span <= 0)
        span += 360.0;
    ApplyPen(false);
    // Qt counts arc angles in sixteenths of a degree: 90 becomes 1440.
    m_painter->drawArc(QRect(X1 + m_origin.x(), Y1 + m_origin.y(), X2 - X1 - 1, Y2 - Y1 - 1), qRound(a0 * 16),
                       qRound(span * 16));
}

void TKVEqQtCanvas::Rectangle(int X1, int Y1, int X2, int Y2)
{
    if (X2 <= X1 || Y2 <= Y1)
        return;
    const QRect r(X1 + m_origin.x(), Y1 + m_origin.y(), X2 - X1, Y2 - Y1);
    if (!Shows(r))
        return;
    // The inside is filled first so that the outline lies on top; ApplyPen(false) then keeps
    // drawRect from filling again.
    if (Brush.Style == TKVEqBrushStyle::Solid)
        m_painter->fillRect(r, Brush.Color);
    ApplyPen(false);
    // A one-pixel outline covers one pixel more than the rectangle's size: for X1 0 and X2 10 the
    // width passed is 9 and columns 0 to 9 are set.
    m_painter->drawRect(r.adjusted(0, 0, -1, -1));
}

void TKVEqQtCanvas::FillRect(const QRect &R)
{
    // Only the brush's colour counts here, not its style.
    if (Shows(R.translated(m_origin)))
        m_painter->fillRect(R.translated(m_origin), Brush.Color);
}

void TKVEqQtCanvas::Ellipse(int X1, int Y1, int X2, int Y2)
{
    if (!Shows(QRect(QPoint(X1, Y1), QPoint(X2, Y2)).translated(m_origin)))
        return;
    ApplyPen(true);
    // Reduced by one as in Rectangle, so the outline stays inside X2 and Y2.
    m_painter->drawEllipse(QRect(X1 + m_origin.x(), Y1 + m_origin.y(), X2 - X1 - 1, Y2 - Y1 - 1));
}

void TKVEqQtCanvas::Polygon(const QList<QPoint> &Points)
{
    // The origin is added first because Shows expects a box in painter pixels.
    QPolygon poly;
    for (const QPoint &p : Points)
        poly << p + m_origin;
    if (!Shows(poly.boundingRect()))
        return;
    ApplyPen(true);
    // drawPolygon joins the last point to the first itself, so Points need not repeat it.
    m_painter->drawPolygon(poly);
}
