/*
 * Draws the faces of the palette's buttons in code and hands them out as images. A static table
 * ties each keyword to its image numbers, and an index built in the constructor finds a keyword's
 * row. Image has Draw paint a whole strip at the first request and answers from the kept images
 * afterwards. A symbol face is a body with a glyph on it or, where the art table has none, a
 * structure of boxes and lines; the other strips carry a word or a mark.
 */
#include "shell/DmPalette.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

namespace {

// Row r's faces are images 4r … 4r + 3 of the symbol strip.
#define ROW(kw, r, g) {kw, 4 * (r), 4 * (r) + 1, 4 * (r) + 2, 4 * (r) + 3, g}

// The row number must equal the entry's position, because Draw goes from image i back to
// kButtons[i / 4]. Plus has images 0 to 3, lt in row 5 has 20 to 23, and subsub in row 56 has 224
// to 227, so a row inserted in the middle means renumbering those after it. Keywords must be lower
// case, since FindButton lowers what it looks up.
const std::array<TPaletteButtonInfo, PaletteButtonCount> kButtons = {{
    ROW("plus", 0, 0),        ROW("minus", 1, 0),       ROW("asterisk", 2, 0),      ROW("divide", 3, 0),
    ROW("cross", 4, 0),       ROW("lt", 5, 1),          ROW("le", 6, 1),            ROW("gt", 7, 1),
    ROW("ge", 8, 1),          ROW("ne", 9, 1),          ROW("equal", 10, 1),        ROW("over", 11, 2),
    ROW("mnum", 12, 2),       ROW("super", 13, 2),      ROW("abs", 14, 2),          ROW("sqrt", 15, 3),
    ROW("nroot", 16, 3),      ROW("sub", 17, 3),        ROW("union", 18, 3),        ROW("intersect", 19, 3),
    ROW("pair", 20, 3),       ROW("pi", 21, 4),         ROW("inf", 22, 4),          ROW("imag", 23, 4),
    ROW("exp", 24, 4),        ROW("pipe", 25, 4),       ROW("emptyset", 26, 4),     ROW("angle", 27, 4),
    ROW("cdelta", 28, 4),     ROW("element", 29, 5),    ROW("notelement", 30, 5),   ROW("subset", 31, 5),
    ROW("notsubset", 32, 5),  ROW("propsubset", 33, 5), ROW("notpropsubset", 34, 5), ROW("and", 35, 6),
    ROW("or", 36, 6),         ROW("not", 37, 6),        ROW("lognot", 38, 6),       ROW("alpha", 39, 7),
    ROW("beta", 40, 7),       ROW("gamma", 41, 7),      ROW("theta", 42, 7),        ROW("mu", 43, 7),
    ROW("sigma", 44, 7),      ROW("lambda", 45, 7),     ROW("chi", 46, 7),          ROW("rho", 47, 7),
    ROW("phiv", 48, 7),       ROW("grad", 49, 8),       ROW("integral", 50, 8),     ROW("hat", 51, 8),
    ROW("overbar", 52, 8),    ROW("overdbar", 53, 8),   ROW("sum", 54, 8),          ROW("supsub", 55, 8),
    ROW("subsub", 56, 8),
}};

#undef ROW

// What a symbol face shows: a glyph, or a structure of empty boxes drawn
// by DrawStructure.
struct TFaceArt
{
    const char *Keyword;
    const char16_t *Glyph; // null for a structure
};

// A keyword that is not listed here is drawn as a structure, so a new button needs an entry here
// or a branch in DrawStructure; with neither, its face is a bare body.
const TFaceArt kArt[] = {
    {"plus", u"+"},         {"minus", u"\u2212"},    {"asterisk", u"*"},       {"divide", u"\u00F7"},
    {"cross", u"\u00D7"},   {"lt", u"<"},            {"le", u"\u2264"},        {"gt", u">"},
    {"ge", u"\u2265"},      {"ne", u"\u2260"},       {"equal", u"="},          {"union", u"\u222A"},
    {"intersect", u"\u2229"}, {"pi", u"\u03C0"},     {"inf", u"\u221E"},       {"imag", u"i"},
    {"exp", u"e"},          {"pipe", u"|"},          {"emptyset", u"\u2205"},  {"angle", u"\u2220"},
    {"cdelta", u"\u0394"},  {"element", u"\u2208"},  {"notelement", u"\u2209"}, {"subset", u"\u2286"},
    {"notsubset", u"\u2288"}, {"propsubset", u"\u2282"}, {"notpropsubset", u"\u2284"}, {"and", u"\u2227"},
    {"or", u"\u2228"},      {"not", u"~"},           {"lognot", u"\u00AC"},    {"alpha", u"\u03B1"},
    {"beta", u"\u03B2"},    {"gamma", u"\u03B3"},    {"theta", u"\u03B8"},     {"mu", u"\u03BC"},
    {"sigma", u"\u03C3"},   {"lambda", u"\u03BB"},   {"chi", u"\u03C7"},       {"rho", u"\u03C1"},
    {"phiv", u"\u03C6"},    {"grad", u"\u2207"},
};

// Runs once per symbol face while the strip is drawn, not each time an image is asked for.
const char16_t *GlyphOf(const char *Keyword)
{
    for (const TFaceArt &art : kArt)
        if (qstrcmp(art.Keyword, Keyword) == 0)
            return art.Glyph;
    return nullptr;
}

const QColor FaceColour(236, 240, 248);
const QColor OverColour(255, 244, 200);
const QColor DownColour(200, 210, 228);
const QColor InkColour(0, 0, 0);
const QColor GreyInk(150, 150, 150);

// The button's body for a face: raised, lit, pressed; a disabled face is
// the raised one with grey ink.
void DrawBody(QPainter &P, const QRect &R, TdmPalette::TFace Face)
{
    const QColor fill = Face == TdmPalette::bfOver ? OverColour : Face == TdmPalette::bfDown ? DownColour : FaceColour;
    P.fillRect(R, fill);
    const bool sunken = Face == TdmPalette::bfDown;
    // The edge colours swap when pressed: white at the top and left looks raised, white at the
    // bottom and right looks sunken.
    const QColor light = sunken ? QColor(120, 130, 150) : Qt::white;
    const QColor dark = sunken ? Qt::white : QColor(120, 130, 150);
    P.setPen(light);
    P.drawLine(R.topLeft(), R.topRight());
    P.drawLine(R.topLeft(), R.bottomLeft());
    P.setPen(dark);
    P.drawLine(R.bottomLeft(), R.bottomRight());
    P.drawLine(R.topRight(), R.bottomRight());
}

// An empty box of an equation (where the student types).
void Box(QPainter &P, qreal X, qreal Y, qreal W, qreal H)
{
    // Takes over the current pen's colour, so the boxes of a disabled face come out grey like its
    // lines.
    QPen pen(P.pen().color());
    pen.setWidthF(1);
    pen.setStyle(Qt::DotLine);
    P.setPen(pen);
    P.setBrush(Qt::NoBrush);
    // The half pixel puts the 1-pixel outline on whole pixels, where antialiasing would otherwise
    // spread it over two. Line adds no such shift, so its callers pass values like 13.5
    // themselves.
    P.drawRect(QRectF(X + 0.5, Y + 0.5, W, H));
    // Back to solid, or the lines drawn after a box would be dotted too.
    pen.setStyle(Qt::SolidLine);
    P.setPen(pen);
}

void Line(QPainter &P, qreal X1, qreal Y1, qreal X2, qreal Y2) { P.drawLine(QPointF(X1, Y1), QPointF(X2, Y2)); }

void Text(QPainter &P, const QRectF &R, const QString &S, int Pixels)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // Pixels, not points, so the text keeps its size on the fixed face whatever the screen's
    // resolution.
    f.setPixelSize(Pixels);
    P.setFont(f);
    P.drawText(R, Qt::AlignCenter, S);
}

// The structures, drawn on a 27 × 27 face with the ink already set.
void DrawStructure(QPainter &P, const QString &K)
{
    // The ink is the caller's pen colour, black or grey. A keyword that matches no branch draws
    // nothing.
    const QColor ink = P.pen().color();
    P.setPen(QPen(ink, 1));
    // The bar at 13.5 is the middle of the 27-pixel face, with one box above it and one below.
    if (K == QLatin1String("over")) {
        Box(P, 9, 4, 8, 7);
        Line(P, 6, 13.5, 21, 13.5);
        Box(P, 9, 16, 8, 7);
    } else if (K == QLatin1String("mnum")) {
        Box(P, 3, 9, 8, 9);
        Box(P, 14, 4, 7, 6);
        Line(P, 12, 13.5, 24, 13.5);
        Box(P, 14, 16, 7, 6);
    } else if (K == QLatin1String("super")) {
        Box(P, 5, 10, 10, 11);
        Box(P, 16, 4, 6, 6);
    } else if (K == QLatin1String("sub")) {
        Box(P, 5, 6, 10, 11);
        Box(P, 16, 16, 6, 6);
    } else if (K == QLatin1String("supsub")) {
        Box(P, 4, 8, 9, 11);
        Box(P, 15, 3, 6, 6);
        Box(P, 15, 17, 6, 6);
    } else if (K == QLatin1String("subsub")) {
        // Each box is smaller and lower than the one before: 9, 5 and 4 wide, ending at x 12, 18
        // and 23.
        Box(P, 3, 6, 9, 10);
        Box(P, 13, 14, 5, 5);
        Box(P, 19, 19, 4, 4);
    } else if (K == QLatin1String("abs")) {
        Line(P, 7.5, 5, 7.5, 22);
        Box(P, 10, 8, 7, 10);
        Line(P, 19.5, 5, 19.5, 22);
    } else if (K == QLatin1String("sqrt") || K == QLatin1String("nroot")) {
        // One path makes the tick, the stroke down to 22, the rise to 5.5 and the bar out to 24.
        // The box sits under the bar, and nroot adds a small one above the tick.
        QPainterPath path;
        path.moveTo(4, 15);
        path.lineTo(7, 13);
        path.lineTo(10, 22);
        path.lineTo(13, 5.5);
        path.lineTo(24, 5.5);
        P.drawPath(path);
        Box(P, 14, 9, 8, 10);
        if (K == QLatin1String("nroot"))
            Box(P, 3, 6, 5, 5);
    } else if (K == QLatin1String("pair")) {
        // The parts share the width from left to right: bracket 0 to 6, box 5 to 11, comma 11 to
        // 15, box 15 to 21, bracket 21 to 27.
        Text(P, QRectF(0, 0, 6, 27), QStringLiteral("("), 15);
        Box(P, 5, 9, 6, 9);
        Text(P, QRectF(11, 2, 4, 27), QStringLiteral(","), 13);
        Box(P, 15, 9, 6, 9);
        Text(P, QRectF(21, 0, 6, 27), QStringLiteral(")"), 15);
    } else if (K == QLatin1String("integral")) {
        Text(P, QRectF(0, 0, 14, 27), QStringLiteral("\u222B"), 18);
        Box(P, 13, 9, 9, 10);
    } else if (K == QLatin1String("sum")) {
        Text(P, QRectF(0, 0, 15, 27), QStringLiteral("\u03A3"), 16);
        Box(P, 15, 9, 8, 10);
    } else if (K == QLatin1String("hat") || K == QLatin1String("overbar") || K == QLatin1String("overdbar")) {
        Box(P, 8, 10, 11, 12);
        // The hat peaks at 13.5, halfway between its ends at 9 and 18. The second bar of overdbar
        // lies 3 pixels above the first.
        if (K == QLatin1String("hat")) {
            Line(P, 9, 8, 13.5, 4);
            Line(P, 13.5, 4, 18, 8);
        } else {
            Line(P, 8, 6.5, 20, 6.5);
            if (K == QLatin1String("overdbar"))
                Line(P, 8, 3.5, 20, 3.5);
        }
    }
}

void DrawSymbolFace(QPainter &P, const TPaletteButtonInfo &Row, TdmPalette::TFace Face)
{
    const QRect r(0, 0, 27, 27);
    DrawBody(P, r.adjusted(0, 0, -1, -1), Face);
    P.setPen(Face == TdmPalette::bfDisabled ? GreyInk : InkColour);
    // A pressed face moves its symbol one pixel right and down. The body is drawn before the shift
    // and stays in place.
    const QPoint shift = Face == TdmPalette::bfDown ? QPoint(1, 1) : QPoint();
    P.translate(shift);
    if (const char16_t *glyph = GlyphOf(Row.Keyword))
        Text(P, QRectF(r), QString::fromUtf16(glyph), 16);
    else
        DrawStructure(P, QString::fromLatin1(Row.Keyword));
    P.translate(-shift);
}

void DrawBarFace(QPainter &P, TdmPalette::TStrip Strip, TdmPalette::TFace Face)
{
    const QSize size = TdmPalette::StripSize(Strip);
    const QRect r(QPoint(0, 0), size);
    DrawBody(P, r.adjusted(0, 0, -1, -1), Face);
    P.setPen(Face == TdmPalette::bfDisabled ? GreyInk : InkColour);
    // The shift is still on the painter at return; Draw makes a new painter for each image, so it
    // does not add up.
    if (Face == TdmPalette::bfDown)
        P.translate(1, 1);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(11);
    f.setBold(Strip != TdmPalette::stUndo);
    P.setFont(f);
    if (Strip == TdmPalette::stUndo) {
        // A curved arrow back, then the word.
        QPainterPath path;
        path.moveTo(13, 13);
        path.cubicTo(13, 6, 5, 6, 5, 10);
        P.drawPath(path);
        Line(P, 3, 8, 5, 11);
        Line(P, 5, 11, 8, 9);
        // The word starts at 16 to clear the arrow; with a width of 54 it gets 54 - 18 = 36 pixels
        // and ends 2 short of the edge.
        P.drawText(QRect(16, 0, size.width() - 18, size.height()), Qt::AlignCenter, QStringLiteral("Undo"));
    } else if (Strip == TdmPalette::stMore) {
        P.drawText(r, Qt::AlignCenter, QStringLiteral("more"));
    } else {
        P.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
    }
}

} // namespace

TdmPalette::TdmPalette()
{
    // Room for more than the table's 57 keywords, so the inserts do not make the index grow.
    m_Index.reserve(101);
    for (int row = 0; row < PaletteButtonCount; ++row)
        m_Index.insert(QString::fromLatin1(kButtons[std::size_t(row)].Keyword), row);
}

const std::array<TPaletteButtonInfo, PaletteButtonCount> &TdmPalette::Buttons() { return kButtons; }

const TPaletteButtonInfo *TdmPalette::FindButton(const QString &Keyword) const
{
    // Letter case does not matter: PLUS finds row 0. The result points into the static table, so
    // the caller must not delete it.
    const auto it = m_Index.constFind(Keyword.toLower());
    return it == m_Index.constEnd() ? nullptr : &kButtons[std::size_t(*it)];
}

// The size of one face, not of the whole strip. DrawSymbolFace and DrawStructure have the 27 by 27
// written into their coordinates, so that size cannot change here alone.
QSize TdmPalette::StripSize(TStrip Strip)
{
    switch (Strip) {
    case stSymbol:
        return {27, 27};
    case stMore:
        return {34, 19};
    case stUndo:
        return {54, 19};
    case stHelp:
        return {20, 19};
    }
    return {};
}

QImage TdmPalette::Image(TStrip Strip, int Index) const
{
    auto &strip = m_Strips[std::size_t(Strip)];
    // Drawn on demand because painting text needs a running QGuiApplication, which the constructor
    // does not. Draw fills the same vector that strip refers to, so the checks below see the new
    // images.
    if (strip.empty())
        Draw(Strip);
    // An index outside the strip gives a null image, as 4 does for the Undo strip with its faces 0
    // to 3.
    if (Index < 0 || Index >= int(strip.size()))
        return {};
    return strip[std::size_t(Index)];
}

void TdmPalette::Draw(TStrip Strip) const
{
    auto &strip = m_Strips[std::size_t(Strip)];
    const int count = Strip == stSymbol ? SymbolImageCount() : 4;
    strip.assign(std::size_t(count), QImage());
    for (int i = 0; i < count; ++i) {
        QImage image(StripSize(Strip), QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, and the body is one pixel narrower and lower than the
        // image, so the rest must be cleared.
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setRenderHint(QPainter::TextAntialiasing, true);
        // Image 22 is button 22 / 4 = 5, lt, with face 22 % 4 = 2. This needs the TFace values to
        // run from 0 to 3 in strip order.
        if (Strip == stSymbol)
            DrawSymbolFace(p, kButtons[std::size_t(i / 4)], TFace(i % 4));
        else
            DrawBarFace(p, Strip, TFace(i));
        // Ended before the image goes into the strip, since copying a QImage that is still being
        // painted on makes a deep copy.
        p.end();
        strip[std::size_t(i)] = image;
    }
}

TdmPalette &dmPalette()
{
    // Made at the first call and shared from then on, so callers get the strips already drawn.
    static TdmPalette module;
    return module;
}
