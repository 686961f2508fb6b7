// How the constructs of the equation tree measure, place and paint
// themselves. Each measures from its rows' metrics (reading them measures
// the rows), places the rows relative to its own top-left corner, and paints
// only its own strokes, after the rows are drawn. Spacing is a percentage of
// the construct's em; which em (the width of "m" or the font's height) each
// construct uses is part of its layout.
//
// A computed ascent, descent or width below 0 is taken as 0.

#include "equation/EqConstructs.h"

#include "equation/EqDocument.h"
#include "equation/EqLeaves.h"

#include <QObject>

#include <cmath>

namespace {

// Round halves to the even neighbour, as the layout rounds everywhere.
int RoundEven(double Value)
{
    // lrint follows the floating-point rounding mode in force, which by default sends halves to
    // the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return int(std::lrint(Value));
}

// The em is passed through as it is. When one side is clamped, the two no longer add up to the
// height the caller reckoned with: ascent 12 and descent -3 give a box 12 high, not 9.
TKVEqMetrics Clamped(int Ascent, int Descent, int Width, int Em)
{
    return TKVEqMetrics(qMax(0, Ascent), qMax(0, Descent), qMax(0, Width), Em);
}

// The font's height: text-metric ascent plus descent.
int FontHeight(TKVEqNode &Node)
{
    const TKVEqTextMetrics tm = Node.GetTextMetrics();
    return tm.Ascent + tm.Descent;
}

// The em by the width of "m", as against FontHeight. CalcMetrics hands its em to PercentOfEm
// explicitly, while Arrange and Paint use the one-argument form. Both have to come to the same em,
// or strokes and rows miss the box that was measured.
int EmOf(TKVEqNode &Node)
{
    return KVEqUtils::EmWidth(Node.GetFont(), Node.GetMeasurer());
}

// The glyphs of the Symbol face the signs are drawn with, by their Unicode
// equivalents: the upper and lower halves of the integral, the summation
// sign and the prime.
QString SymbolGlyph(int Code)
{
    // A code with no case of its own is taken as a Unicode code point, so a new sign needs a case
    // here unless its code already is one.
    switch (Code) {
    case 243: return QString(QChar(0x2320));
    case 245: return QString(QChar(0x2321));
    case 229: return QString(QChar(0x2211));
    case 162: return QString(QChar(0x2032));
    default: return QString(QChar(Code));
    }
}

// Works on a copy, so the caller's font keeps its name. Size and style carry over, which makes the
// signs grow with the text around them.
TKVEqFont SymbolFace(const TKVEqFont &Font)
{
    TKVEqFont f = Font;
    f.Name = QStringLiteral("Symbol");
    return f;
}

void Line(TKVEqCanvas &Canvas, int X1, int Y1, int X2, int Y2)
{
    Canvas.MoveTo(X1, Y1);
    Canvas.LineTo(X2, Y2);
}

// Shapes filled in the font colour; the brush is restored afterwards.
class FontColourBrush
{
public:
    // The initialiser list copies the brush before the body changes it. The canvas is held by
    // reference, so it must outlive this object, and the fill lasts to the end of the enclosing
    // scope.
    explicit FontColourBrush(TKVEqCanvas &Canvas) : m_canvas(Canvas), m_saved(Canvas.Brush)
    {
        Canvas.Brush.Color = Canvas.Font.Color;
        Canvas.Brush.Style = TKVEqBrushStyle::Solid;
    }
    ~FontColourBrush() { m_canvas.Brush = m_saved; }
    // A copy would put the saved brush back a second time, at whatever moment it was destroyed, so
    // copying is ruled out.
    FontColourBrush(const FontColourBrush &) = delete;
    FontColourBrush &operator=(const FontColourBrush &) = delete;

private:
    TKVEqCanvas &m_canvas;
    TKVEqBrush m_saved;
};

// A row's metrics, or zeros for a row that is missing.
struct RowBox
{
    TKVEqRow *Row = nullptr;
    int Ascent = 0;
    int Descent = 0;
    int Width = 0;
    int Height() const { return Ascent + Descent; }
};

// Reading the metrics measures the row at its present font size, so SetScriptSize has to be called
// before Box. The pointer stays in the result to let callers tell a missing row from an empty one.
RowBox Box(TKVEqRow *Row)
{
    RowBox b;
    b.Row = Row;
    if (Row) {
        b.Ascent = Row->GetAscent();
        b.Descent = Row->GetDescent();
        b.Width = Row->GetWidth();
    }
    return b;
}

void Place(TKVEqRow *Row, int X, int Y)
{
    if (Row)
        Row->SetPosition(X, Y);
}

// A node without a document counts as read-only, so an unfilled fraction collapses there too.
bool ReadOnly(TKVEqNode &Node)
{
    TKVEqDocument *doc = Node.GetDocument();
    return !(doc && doc->Editable);
}

// The stack of a fraction, shared by the plain and the mixed kind: the
// numerator above the bar and the denominator below it, each a tenth of the
// em away from it; the bar's offset above the baseline; the width of the
// wider row with its margins.
struct FractionStack
{
    // Above and Below are counted from the bar, not from the baseline. Callers add LineOffset to
    // the one and take it from the other to get ascent and descent.
    int Above = 0;
    int Below = 0;
    int Width = 0;
    int LineOffset = 0;
    int Em = 0;
};

// With text ascent 80 and descent 20 the em is 100 and the gap 10. Two rows of ascent 60 and
// descent 20 give Above = max(35, 20 + 10) + 60 = 95 and Below = max(100, 60 + 10) + 20 = 120. The
// bar lies 40 above the baseline, so TKVEqDivide ends up with ascent 135 and descent 80.
FractionStack StackRows(const RowBox &Num, const RowBox &Den, const TKVEqTextMetrics &Tm)
{
    FractionStack f;
    f.Em = Tm.Ascent + Tm.Descent;
    const int gap = EqPercentOf(10, f.Em);
    // The denominator's baseline lies at least one em under the bar, and further down when its
    // ascent plus the gap needs more. Without a denominator the em of space remains.
    f.Below = f.Em;
    if (Den.Row)
        f.Below = qMax(f.Em, Den.Ascent + gap) + Den.Descent;
    f.Above = EqPercentOf(35, f.Em);
    if (Num.Row)
        f.Above = qMax(f.Above, Num.Descent + gap) + Num.Ascent;
    // Both sides get 12% of the em outside the bar and 8% by which the bar overhangs the wider
    // row. Paint insets the bar by the same 12%, so the two figures have to change together.
    f.Width = qMax(Num.Width, Den.Width) + 2 * EqPercentOf(8, f.Em) + 2 * EqPercentOf(12, f.Em);
    f.LineOffset = RoundEven(0.5 * Tm.Ascent);
    return f;
}

} // namespace

// ---------------------------------------------------------------------------
// Scripts

TKVEqMetrics TKVEqSuperScript::CalcMetrics()
{
    // The script and everything in it use the smaller font.
    SetScriptSize();
    // Read after SetScriptSize, so the em and the side margins belong to the smaller font. Arrange
    // puts 8% of the 16% on the left, and the rest stays on the right.
    const int em = FontHeight(*this);
    const RowBox script = Box(GetRow(0));
    return Clamped(script.Ascent, script.Descent, script.Width + PercentOfEm(16, em), em);
}

void TKVEqSuperScript::Arrange()
{
    Place(GetRow(0), PercentOfEm(8), 0);
}

void TKVEqSuperScript::Paint(TKVEqCanvas &) {}

// Below a superscript comes the row that holds it, whichever index is asked for. TKVEqSubScript
// mirrors this: the holding row is above it, and it offers nothing below.
TKVEqRow *TKVEqSuperScript::RowBelow(int)
{
    return GetEnclosingRow();
}

TKVEqRow *TKVEqSubScript::RowAbove(int)
{
    return GetEnclosingRow();
}

TKVEqRow *TKVEqSubScript::RowBelow(int)
{
    return nullptr;
}

// Row 0 is the base, row 1 the superscript and row 2 the subscript. The script size is set on the
// two rows and not on the node, so the base and the em keep the full font. It has to happen before
// Box measures them.
TKVEqMetrics TKVEqSupSub::CalcMetrics()
{
    const int em = FontHeight(*this);
    if (TKVEqRow *sup = GetRow(1))
        sup->SetScriptSize();
    if (TKVEqRow *sub = GetRow(2))
        sub->SetScriptSize();
    const RowBox base = Box(GetRow(0)), sup = Box(GetRow(1)), sub = Box(GetRow(2));
    // The 24% is three margins of 8%: before the base, between base and scripts, and after the
    // scripts. Arrange uses the first two as 8% and 16%.
    const int left = PercentOfEm(24, em) + base.Width;
    // The superscript's bottom stands at least two thirds of the base's ascent above the baseline.
    // For a base ascent of 15 and a script 10 high, ascent is 10 + 10 = 20. For a base of 30 and a
    // script of 8 the sum is 28, so the base's 30 wins and the script lines up with its top.
    const int ascent = qMax(base.Ascent, (2 * base.Ascent) / 3 + sup.Height());
    // Normally the subscript's baseline is a quarter em below the base's; under a deep base it
    // drops to the base's lower edge. With em 40 and a subscript descent of 3 this gives 13; a
    // base descent of 5 leaves that alone, while one of 20 makes it 20 + 3 = 23.
    int descent = PercentOfEm(25, em) + sub.Descent;
    if (descent < base.Descent)
        descent = base.Descent + sub.Descent;
    return Clamped(ascent, descent, left + qMax(sup.Width, sub.Width), em);
}

void TKVEqSupSub::Arrange()
{
    const RowBox base = Box(GetRow(0)), sub = Box(GetRow(2));
    // Subtracting the row's ascent from the node's puts the row's baseline on the node's. The
    // scripts are instead pinned to the top and bottom edges, relying on CalcMetrics having sized
    // those edges for them.
    Place(GetRow(0), PercentOfEm(8), GetAscent() - base.Ascent);
    Place(GetRow(1), PercentOfEm(16) + base.Width, 0);
    Place(GetRow(2), PercentOfEm(16) + base.Width, GetHeight() - sub.Height());
}

void TKVEqSupSub::Paint(TKVEqCanvas &) {}

// ---------------------------------------------------------------------------
// Fractions

TKVEqMetrics TKVEqDivide::CalcMetrics()
{
    // The small kind is the same fraction in script size; the size is set
    // before the rows are measured, so they are measured once, in it.
    if (Kind == 1)
        SetScriptSize();
    const RowBox num = Box(GetRow(0)), den = Box(GetRow(1));
    // One unfilled row is enough to hide the whole fraction in a read-only document, and it then
    // takes up no space at all. A row that is missing altogether does not count as unfilled.
    // Arrange and Draw both test the flag set here.
    Collapsed = ReadOnly(*this) && ((num.Row && !num.Row->IsFilled()) || (den.Row && !den.Row->IsFilled()));
    if (Collapsed) {
        LineOffset = 0;
        return TKVEqMetrics(0, 0, 0, 0);
    }
    const FractionStack f = StackRows(num, den, GetTextMetrics());
    LineOffset = f.LineOffset;
    // Moving LineOffset from one side to the other leaves the total height alone and raises the
    // bar that far above the baseline.
    return Clamped(f.Above + LineOffset, f.Below - LineOffset, f.Width, f.Em);
}

void TKVEqDivide::Arrange()
{
    if (Collapsed)
        return;
    const int w = GetWidth(), h = GetHeight();
    const RowBox num = Box(GetRow(0)), den = Box(GetRow(1));
    // The numerator hangs from the top edge and the denominator stands on the bottom edge. Their
    // distances from the bar follow from Above and Below in StackRows.
    Place(num.Row, (w - num.Width) / 2, 0);
    Place(den.Row, (w - den.Width) / 2, h - den.Height());
}

void TKVEqDivide::Paint(TKVEqCanvas &Canvas)
{
    const int y = GetAscent() - LineOffset;
    Line(Canvas, PercentOfEm(12), y, GetWidth() - PercentOfEm(12), y);
}

void TKVEqDivide::Draw(TKVEqCanvas &Canvas)
{
    // Called for its effect, not its result: CalcMetrics sets Collapsed, so the metrics must be up
    // to date before the flag is tested. A collapsed fraction draws neither rows nor bar.
    GetMetrics();
    if (!Collapsed)
        TKVEqStack::Draw(Canvas);
}

bool TKVEqDivide::IsIntegerFraction()
{
    TKVEqRow *num = GetRow(0), *den = GetRow(1);
    return num && den && num->IsInteger() && den->IsInteger();
}

// ---------------------------------------------------------------------------
// Roots

TKVEqMetrics TKVEqSqrt::CalcMetrics()
{
    // Row 0 is the radicand and row 1 an optional index. The sign takes a full em on the left and
    // 35% on the right. With em 100 and a radicand 200 wide the width is 335: the radicand runs
    // from 100 to 300 and the bar from 75 to 325.
    const int m = EmOf(*this);
    const int c = PercentOfEm(25, m);
    int width = m + c + PercentOfEm(10, m);
    // A quarter em of clearance over the radicand, plus one pixel for the bar. Paint takes off the
    // same amounts to find the bar's height, so it comes out at 0 unless an index makes the root
    // taller.
    int ascent = c + 1, descent = 0;
    if (TKVEqRow *radicand = GetRow(0)) {
        ascent = radicand->GetAscent() + c + 1;
        descent = radicand->GetDescent();
        width += radicand->GetWidth();
    }
    if (TKVEqRow *index = GetRow(1)) {
        index->SetScriptSize();
        // The index overlaps the first half em of the sign, ending just where the stroke touches
        // the bottom. The sign's left edge x0 in Paint moves right by what remains.
        width += PercentOfEm(20, m) + index->GetWidth() - m / 2;
        // The index stands on top of the em-high left part of the sign, so the height must reach
        // em plus index. With em 40, an index 12 high and a descent of 5, ascent is at least 47
        // and the height 52.
        ascent = qMax(ascent, m + index->GetHeight() - descent);
    }
    return Clamped(ascent, descent, width, m);
}

void TKVEqSqrt::Arrange()
{
    const int w = GetWidth(), h = GetHeight(), em = GetEm();
    if (TKVEqRow *index = GetRow(1))
        index->SetPosition(PercentOfEm(20), h - em - index->GetHeight());
    if (TKVEqRow *radicand = GetRow(0))
        radicand->SetPosition(w - radicand->GetWidth() - PercentOfEm(35), h - radicand->GetHeight());
}

void TKVEqSqrt::Paint(TKVEqCanvas &Canvas)
{
    const int w = GetWidth(), h = GetHeight();
    const RowBox radicand = Box(GetRow(0));
    // The 135% is the em on the left and the 35% on the right that CalcMetrics added. Without an
    // index x0 is therefore 0.
    const int x0 = w - radicand.Width - PercentOfEm(135);
    const int top = h - radicand.Height() - PercentOfEm(25) - 1;
    // With an em of 100 and x0 = 0, integer division puts the points at (12, h - 75), (25, h -
    // 88), (50, h) and (75, top), and the bar then runs on to 10 short of the right edge.
    const int e = PercentOfEm(100);
    // The rising tick, the fall to the bottom, the rise to the top of the
    // radicand, the bar over it.
    Canvas.Polyline({{x0 + e / 8, h - e + (3 * e) / 8 - e / 8},
                     {x0 + e / 4, h - e + e / 8},
                     {x0 + e / 2, h},
                     {x0 + e - e / 4, top},
                     {w - PercentOfEm(10), top}});
}

TKVEqNode *TKVEqSqrt::NodeAtPoint(int X, int Y)
{
    // Left and Top mean something only once the layout is done. The local point is used for the
    // test alone; the base class gets the original coordinates. A click on the margin before the
    // index, or on the first half em when there is none, selects the root itself and not a row.
    EnsureLayout();
    const int px = X - Left(), py = Y - Top();
    if (ContainsPoint(px, py)) {
        TKVEqRow *index = GetRow(1);
        const int limit = index ? index->Left() : PercentOfEm(50);
        if (px < limit)
            return this;
    }
    return TKVEqComposite::NodeAtPoint(X, Y);
}

TKVEqRow *TKVEqSqrt::LastRow()
{
    // From the right the caret comes into the radicand.
    TKVEqRow *radicand = GetRow(0);
    return radicand ? radicand->LastRow() : nullptr;
}

TKVEqRow *TKVEqSqrt::FirstRow()
{
    // From the left into the index, which reads before the radicand.
    TKVEqRow *first = GetRow(GetCount() - 1);
    return first ? first->FirstRow() : nullptr;
}

// ---------------------------------------------------------------------------
// Integrals, sums, primes, styles and sizes

namespace {

struct SignMeasure
{
    int LimitHeight = 0;
    int LimitWidth = 0;
};

// Limit rows in script size: their stacked height and the larger width.
SignMeasure MeasureLimits(TKVEqComposite &Sign)
{
    // Row 0 is the lower limit and row 1 the upper. The limits count as a pair: if one is missing,
    // neither adds to the size. PlaceLimits, UpperHeight and LowerHeight apply the same test,
    // which keeps the painted sign where the metrics left room for it.
    SignMeasure m;
    TKVEqRow *lower = Sign.GetRow(0), *upper = Sign.GetRow(1);
    if (!lower || !upper)
        return m;
    // Both sizes are set before the first height or width is read, since reading measures the row.
    lower->SetScriptSize();
    upper->SetScriptSize();
    m.LimitHeight = lower->GetHeight() + upper->GetHeight();
    m.LimitWidth = qMax(lower->GetWidth(), upper->GetWidth());
    return m;
}

void PlaceLimits(TKVEqComposite &Sign)
{
    const int w = Sign.GetWidth(), h = Sign.GetHeight();
    TKVEqRow *lower = Sign.GetRow(0), *upper = Sign.GetRow(1);
    if (!lower || !upper)
        return;
    upper->SetPosition((w - upper->GetWidth()) / 2, 0);
    lower->SetPosition((w - lower->GetWidth()) / 2, h - lower->GetHeight());
}

// The room taken above the sign, which is where Paint starts drawing it. It is 0 unless both
// limits exist.
int UpperHeight(TKVEqComposite &Sign)
{
    TKVEqRow *upper = Sign.GetRow(1);
    return Sign.GetRow(0) && upper ? upper->GetHeight() : 0;
}

int LowerHeight(TKVEqComposite &Sign)
{
    TKVEqRow *lower = Sign.GetRow(0);
    return lower && Sign.GetRow(1) ? lower->GetHeight() : 0;
}

} // namespace

TKVEqMetrics TKVEqIntegral::CalcMetrics()
{
    const int em = EmOf(*this);
    const SignMeasure limits = MeasureLimits(*this);
    const TKVEqFont symbol = SymbolFace(GetFont());
    const TKVEqTextMetrics stm = GetTextMetrics(symbol);
    const QSize glyph = GetTextExtent(SymbolGlyph(243), symbol);
    // Paint reuses the glyph sizes stored here instead of measuring again, so they are valid only
    // after the metrics have been computed.
    SymbolLeading = stm.InternalLeading;
    GlyphWidth = glyph.width();
    GlyphHeight = glyph.height();
    // Two half signs, one above the other, each counted as one ascent of the Symbol font.
    SignHeight = 2 * stm.Ascent;
    const int total = limits.LimitHeight + SignHeight;
    // The box is centred on a line a quarter of the text ascent above the baseline. With limits of
    // 20, a sign of 40 and a text ascent of 16, total is 60, ascent 34 and descent 26, so the
    // middle lies 4 above the baseline.
    const int ascent = total / 2 + GetTextMetrics().Ascent / 4;
    return Clamped(ascent, total - ascent, qMax(limits.LimitWidth, GlyphWidth), em);
}

void TKVEqIntegral::Arrange()
{
    PlaceLimits(*this);
}

void TKVEqIntegral::Paint(TKVEqCanvas &Canvas)
{
    const TKVEqFont saved = Canvas.Font;
    // The face comes from the canvas font, while CalcMetrics started from GetFont. The stored
    // glyph sizes fit the drawing when the two agree.
    Canvas.Font = SymbolFace(Canvas.Font);
    const int x = (GetWidth() - GlyphWidth) / 2;
    // The lower half ends where the lower limit begins. Each glyph cell is GlyphHeight tall, but
    // the sign has room for two ascents, so taller cells overlap: for ascent 20 and cell height 24
    // the halves cover 0 to 24 and 16 to 40.
    const int y2 = GetHeight() - LowerHeight(*this) - GlyphHeight;
    Canvas.TextOut(x, UpperHeight(*this), SymbolGlyph(243));
    Canvas.TextOut(x, y2, SymbolGlyph(245));
    if (Contour) {
        const int cx = x + GlyphWidth / 2, cy = y2 + SymbolLeading / 2;
        // The circle's radius is 30% of the glyph's width. The extra pixel on the right and bottom
        // makes its box 2r + 1 across, so it has a middle pixel.
        const int r = (GlyphWidth * 30) / 100;
        Canvas.Ellipse(cx - r, cy - r, cx + r + 1, cy + r + 1);
    }
    Canvas.Font = saved;
}

namespace {
// Half as large again as the text, rounded half to even: size 11 gives 16.5 and so 16, size 13
// gives 19.5 and so 20. CalcMetrics and Paint both go through here, so they agree on the face.
TKVEqFont SumFace(const TKVEqFont &Font)
{
    TKVEqFont f = SymbolFace(Font);
    f.Size = RoundEven(1.5 * Font.Size);
    return f;
}
} // namespace

TKVEqMetrics TKVEqSum::CalcMetrics()
{
    const int em = EmOf(*this);
    const SignMeasure limits = MeasureLimits(*this);
    const TKVEqFont symbol = SumFace(GetFont());
    const TKVEqTextMetrics stm = GetTextMetrics(symbol);
    const QSize glyph = GetTextExtent(SymbolGlyph(229), symbol);
    SymbolLeading = stm.InternalLeading;
    GlyphWidth = glyph.width();
    GlyphHeight = glyph.height();
    // The internal leading at the top of the glyph cell is left out of the height. Paint makes up
    // for it by drawing the glyph that much higher, so the sign itself meets the upper limit.
    SignHeight = stm.Ascent + stm.Descent - stm.InternalLeading;
    const int total = limits.LimitHeight + SignHeight;
    const int ascent = total / 2 + GetTextMetrics().Ascent / 4;
    return Clamped(ascent, total - ascent, qMax(limits.LimitWidth, GlyphWidth), em);
}

void TKVEqSum::Arrange()
{
    PlaceLimits(*this);
}

void TKVEqSum::Paint(TKVEqCanvas &Canvas)
{
    const TKVEqFont saved = Canvas.Font;
    Canvas.Font = SumFace(Canvas.Font);
    Canvas.TextOut((GetWidth() - GlyphWidth) / 2, UpperHeight(*this) - SymbolLeading, SymbolGlyph(229));
    Canvas.Font = saved;
}

namespace {
// Kind 0, 1 and 2 give one, two and three marks. Values outside that range are held to the nearest
// end, so there is at least one mark and at most three.
QString PrimeMarks(int Kind)
{
    return QString(qBound(1, Kind + 1, 3), SymbolGlyph(162).at(0));
}
} // namespace

TKVEqMetrics TKVEqPrime::CalcMetrics()
{
    const int em = EmOf(*this);
    const TKVEqFont symbol = SymbolFace(GetFont());
    // The marks add to the width alone; ascent and descent stay those of the base. Paint draws
    // them straight after the base, raised by the leading above the glyphs.
    const int marks = GetTextExtent(PrimeMarks(Kind), symbol).width();
    SymbolLeading = GetTextMetrics(symbol).InternalLeading;
    const RowBox base = Box(GetRow(0));
    return Clamped(base.Ascent, base.Descent, base.Width + marks, em);
}

void TKVEqPrime::Arrange()
{
    Place(GetRow(0), 0, 0);
}

void TKVEqPrime::Paint(TKVEqCanvas &Canvas)
{
    const TKVEqFont saved = Canvas.Font;
    Canvas.Font = SymbolFace(Canvas.Font);
    Canvas.TextOut(Box(GetRow(0)).Width, -SymbolLeading, PrimeMarks(Kind));
    Canvas.Font = saved;
}

TKVEqMetrics TKVEqItalic::CalcMetrics()
{
    // The style flags are set on the node's own font, which must exist before the switch
    // dereferences it. The content is measured after that, so its widths are those of the styled
    // font.
    MakeOwnFont();
    // Style 0 is bold, 2 underline and 3 strike-out; 1 and every other value mean italic.
    switch (Style) {
    case 0: m_ownFont->Bold = true; break;
    case 2: m_ownFont->Underline = true; break;
    case 3: m_ownFont->StrikeOut = true; break;
    default: m_ownFont->Italic = true; break;
    }
    const int em = FontHeight(*this);
    const RowBox content = Box(GetRow(0));
    return Clamped(content.Ascent, content.Descent, content.Width, em);
}

void TKVEqItalic::Arrange()
{
    Place(GetRow(0), 0, 0);
}

void TKVEqItalic::Paint(TKVEqCanvas &) {}

TKVEqMetrics TKVEqBigger::CalcMetrics()
{
    // The size has to change before the em is read and the content measured, or both would still
    // be those of the surrounding font.
    ChangeSize(Points);
    const int em = EmOf(*this);
    const RowBox content = Box(GetRow(0));
    return Clamped(content.Ascent, content.Descent, content.Width, em);
}

void TKVEqBigger::Arrange() {}

void TKVEqBigger::Paint(TKVEqCanvas &) {}

void TKVEqBigger::SetPoints(int Value)
{
    // An unchanged value leaves the existing layout valid and spares a new measurement of
    // everything around it.
    if (Value == Points)
        return;
    Points = Value;
    // The whole content changes size, and so does whatever holds it.
    Invalidate();
    InvalidateUp();
}

// ---------------------------------------------------------------------------
// T-accounts and mixed numbers

TKVEqMetrics TKVEqCheck::CalcMetrics()
{
    const int em = FontHeight(*this);
    const int pad = PercentOfEm(20, em);
    // Row 0 is the title, rows 1 to n are the left entries and rows n + 1 to 2n the right ones.
    // With n = 3, entry 0 pairs rows 1 and 4.
    const int n = EntryCount();
    LeftWidth = 0;
    RightWidth = 0;
    int h = pad;
    for (int i = 0; i < n; ++i) {
        const RowBox left = Box(GetRow(1 + i)), right = Box(GetRow(1 + n + i));
        LeftWidth = qMax(LeftWidth, left.Width);
        RightWidth = qMax(RightWidth, right.Width);
        // The two entries of a line share a baseline, so the larger ascent and the larger descent
        // are taken separately. A left entry of 10 and 6 beside a right one of 14 and 2 needs 14 +
        // 6 = 20, though neither is taller than 16.
        h += qMax(left.Ascent, right.Ascent) + qMax(left.Descent, right.Descent) + pad;
    }
    const RowBox title = Box(GetRow(0));
    h += title.Height();
    // The title is split at the middle of its first "=": that point goes on
    // the vertical rule.
    int leftPart = 0, rightPart = 0;
    if (title.Row && title.Row->GetCount() > 0) {
        bool split = false;
        for (TKVEqNode *child : title.Row->GetChildren()) {
            const int w = child->GetWidth();
            auto *op = dynamic_cast<TKVEqOp *>(child);
            if (split) {
                rightPart += w;
            } else if (op && op->Code == 6) {
                // An odd width gives its spare pixel to the right: 7 splits into 3 and 4, and the
                // sum stays exact. Later "=" signs fall into the right part. With no "=" the whole
                // title counts as left, so its end meets the rule.
                leftPart += w / 2;
                rightPart += w - w / 2;
                split = true;
            } else {
                leftPart += w;
            }
        }
    } else {
        leftPart = title.Width;
    }
    // The title may reach one pad beyond the column on either side. With pad 4, a left part of 30
    // and entries up to 20 wide, LeftWidth becomes 26 and TitleShift 0. The title then starts at 4
    // and its split point falls at 34, where Paint draws the rule (2 * 4 + 26). TitleShift cannot
    // go negative, because LeftWidth is at least leftPart - pad.
    LeftWidth = qMax(LeftWidth, leftPart - pad);
    RightWidth = qMax(RightWidth, rightPart - pad);
    TitleShift = LeftWidth - leftPart + pad;
    const int ascent = h / 2;
    // The four pads are one at each outer edge and one on each side of the vertical rule.
    return Clamped(ascent, h - ascent, LeftWidth + RightWidth + 4 * pad, em);
}

void TKVEqCheck::Arrange()
{
    const int pad = PercentOfEm(20), w = GetWidth();
    const int n = EntryCount();
    const RowBox title = Box(GetRow(0));
    Place(title.Row, pad + TitleShift, 0);
    // One pad above the horizontal rule and one below it. CalcMetrics counts the first on its own
    // and then one per entry, so the last entry ends exactly at the bottom edge.
    int y = pad + title.Height() + pad;
    for (int i = 0; i < n; ++i) {
        const RowBox left = Box(GetRow(1 + i)), right = Box(GetRow(1 + n + i));
        const int ascent = qMax(left.Ascent, right.Ascent);
        // Entries in both columns are right-aligned: the left ones end one pad before the vertical
        // rule, the right ones one pad before the outer edge.
        Place(left.Row, pad + LeftWidth - left.Width, y + ascent - left.Ascent);
        Place(right.Row, w - pad - right.Width, y + ascent - right.Ascent);
        y += ascent + qMax(left.Descent, right.Descent) + pad;
    }
}

void TKVEqCheck::Paint(TKVEqCanvas &Canvas)
{
    const int pad = PercentOfEm(20), w = GetWidth(), h = GetHeight();
    const int y0 = pad + Box(GetRow(0)).Height();
    Line(Canvas, pad, y0, w - pad, y0);
    const int x = 2 * pad + LeftWidth;
    Line(Canvas, x, y0, x, h);
}

TKVEqMetrics TKVEqMnum::CalcMetrics()
{
    // Row 0 is the whole number, row 1 the numerator and row 2 the denominator. In a read-only
    // document any one of them unfilled collapses the whole, as in TKVEqDivide.
    const RowBox whole = Box(GetRow(0)), num = Box(GetRow(1)), den = Box(GetRow(2));
    Collapsed = ReadOnly(*this) && ((whole.Row && !whole.Row->IsFilled()) || (num.Row && !num.Row->IsFilled()) ||
                                    (den.Row && !den.Row->IsFilled()));
    if (Collapsed) {
        LineOffset = 0;
        return TKVEqMetrics(0, 0, 0, 0);
    }
    // The whole number stands before the stack, on the same baseline.
    const FractionStack f = StackRows(num, den, GetTextMetrics());
    LineOffset = f.LineOffset;
    return Clamped(qMax(f.Above + LineOffset, whole.Ascent), qMax(f.Below - LineOffset, whole.Descent),
                   f.Width + whole.Width, f.Em);
}

void TKVEqMnum::Arrange()
{
    if (Collapsed)
        return;
    const int w = GetWidth(), h = GetHeight();
    const RowBox whole = Box(GetRow(0)), num = Box(GetRow(1)), den = Box(GetRow(2));
    Place(whole.Row, 0, GetAscent() - whole.Ascent);
    // The fraction's rows are centred in what the whole number leaves free. With a total width of
    // 80, a whole number 20 wide and a numerator of 30, x is 20 + (80 - 20 - 30) / 2 = 35.
    Place(num.Row, whole.Width + (w - whole.Width - num.Width) / 2, 0);
    Place(den.Row, whole.Width + (w - whole.Width - den.Width) / 2, h - den.Height());
}

void TKVEqMnum::Draw(TKVEqCanvas &Canvas)
{
    // Brings Collapsed up to date before it is tested, for the same reason as in
    // TKVEqDivide::Draw.
    GetMetrics();
    if (!Collapsed)
        TKVEqStack::Draw(Canvas);
}

void TKVEqMnum::PaintChildren(TKVEqCanvas &Canvas)
{
    TKVEqDocument *doc = GetDocument();
    if (doc && doc->Authoring) {
        // The author sees the mixed number as one grey unit.
        const TKVEqBrush saved = Canvas.Brush;
        Canvas.Brush.Color = QColor(225, 225, 225);
        Canvas.Brush.Style = TKVEqBrushStyle::Solid;
        // Filled before the base class draws the rows, so the grey lies behind them. The brush is
        // put back first, so the rows do not inherit it.
        Canvas.FillRect(QRect(0, 0, GetWidth() + 1, GetHeight() + 1));
        Canvas.Brush = saved;
    }
    TKVEqStack::PaintChildren(Canvas);
}

void TKVEqMnum::Paint(TKVEqCanvas &Canvas)
{
    const int y = GetAscent() - LineOffset;
    Line(Canvas, Box(GetRow(0)).Width + PercentOfEm(12), y, GetWidth() - PercentOfEm(12), y);
}

// ---------------------------------------------------------------------------
// Over and under

TKVEqMetrics TKVEqOverUnder::CalcMetrics()
{
    const int em = FontHeight(*this);
    // Starts at 1, so the content in row 0 keeps its full size. It must run before the Box calls
    // below, which measure the rows.
    for (int i = 1; i < GetCount(); ++i)
        if (TKVEqRow *row = GetRow(i))
            row->SetScriptSize();
    const RowBox content = Box(GetRow(0));
    // Kind 1 has row 1 above and row 2 below, kind 3 has row 1 below, and any other kind has row 1
    // above. An absent side is an empty RowBox, which adds no height and which Place ignores.
    // Arrange repeats this choice and has to stay in step with it.
    const RowBox over = Kind == 3 ? RowBox() : Box(GetRow(1));
    const RowBox under = Kind == 1 ? Box(GetRow(2)) : Kind == 3 ? Box(GetRow(1)) : RowBox();
    const int t = PercentOfEm(10, em);
    const int width = qMax(content.Width, qMax(over.Width, under.Width));
    // The tenth of an em is added at top and bottom alike, even on a side that has no row.
    return Clamped(content.Ascent + over.Height() + t, content.Descent + under.Height() + t, width, em);
}

void TKVEqOverUnder::Arrange()
{
    const int w = GetWidth(), h = GetHeight();
    const RowBox content = Box(GetRow(0));
    const RowBox over = Kind == 3 ? RowBox() : Box(GetRow(1));
    const RowBox under = Kind == 1 ? Box(GetRow(2)) : Kind == 3 ? Box(GetRow(1)) : RowBox();
    Place(content.Row, (w - content.Width) / 2, GetAscent() - content.Ascent);
    Place(over.Row, (w - over.Width) / 2, 0);
    Place(under.Row, (w - under.Width) / 2, h - under.Height());
}

void TKVEqOverUnder::Paint(TKVEqCanvas &) {}

// ---------------------------------------------------------------------------
// Decorations

namespace {
// Kind is compared with these values directly, so their order fixes its meaning, from 0 for
// bkOverbar to 19 for bkSidot. Inserting a name in the middle would change the decoration of every
// kind after it.
enum BarKind {
    bkOverbar, bkUndrbar, bkOvdbbar, bkUndbbar, bkArrowl, bkArrowr, bkArrowdb, bkRayl, bkRayr, bkRaydb,
    bkOverbrc, bkUndrbrc, bkArc, bkSlash, bkHat, bkTilde, bkAccent, bkUmlaut, bkRep, bkSidot
};

// The floor of 4 keeps arrowheads drawable in small fonts. Paint derives a head's half height a /
// 2 and length 3a / 2 from it, so at the floor a head is 6 long and reaches 2 either side of the
// shaft.
int BarA(int Em)
{
    return qMax(EqPercentOf(25, Em), 4);
}

// The same floor keeps bl in Paint at 6 or more, so the radius of the arc is never divided by
// zero.
int BarB(int Em)
{
    return qMax(EqPercentOf(20, Em), 4);
}
} // namespace

TKVEqMetrics TKVEqBAR::CalcMetrics()
{
    const int em = EmOf(*this);
    const int a = BarA(em), b = BarB(em), s = PercentOfEm(6, em);
    int extraAscent = 0, extraDescent = 0, minWidth = 0;
    // Room for the decoration, matched to what Paint draws: arrows go below the content, rays
    // above. A slash, or a kind not listed, adds nothing, since it needs no space outside the
    // content.
    switch (Kind) {
    case bkOverbar:
    case bkRep: extraAscent = s + 1; break;
    case bkUndrbar: extraDescent = s + 1; break;
    case bkOvdbbar: extraAscent = s + 4; break;
    case bkUndbbar: extraDescent = s + 4; break;
    case bkArrowl:
    case bkArrowr:
        extraDescent = s + a + 2;
        // Leaves some shaft beside the heads on narrow content. With a = 8 a head is 12 long: one
        // head leaves 15 of the 27 pixels, and two heads leave 6 of the 30 allowed for bkArrowdb.
        minWidth = 3 * a + 3;
        break;
    case bkArrowdb:
        extraDescent = s + a + 2;
        minWidth = 3 * a + 6;
        break;
    case bkRayl:
    case bkRayr:
        extraAscent = s + a;
        minWidth = 3 * a + 3;
        break;
    case bkRaydb:
        extraAscent = s + a;
        minWidth = 3 * a + 6;
        break;
    case bkOverbrc: extraAscent = s + 10; break;
    case bkUndrbrc: extraDescent = s + 10; break;
    case bkArc:
    case bkHat:
    case bkAccent:
    case bkSidot: extraAscent = s + b; break;
    case bkUmlaut: extraAscent = s + 2; break;
    // The tilde is drawn as text, so its room is the height of the character's own cell and not a
    // share of the em.
    case bkTilde: extraAscent = GetTextExtent(QStringLiteral("~")).height(); break;
    default: break;
    }
    const RowBox content = Box(GetRow(0));
    return Clamped(extraAscent + content.Ascent, extraDescent + content.Descent, qMax(content.Width, minWidth), em);
}

void TKVEqBAR::Arrange()
{
    const RowBox content = Box(GetRow(0));
    Place(content.Row, (GetWidth() - content.Width) / 2, GetAscent() - content.Ascent);
}

void TKVEqBAR::Paint(TKVEqCanvas &Canvas)
{
    const int w = GetWidth(), h = GetHeight(), em = GetEm();
    const int a = BarA(em), b = BarB(em);
    const int ah = a / 2, al = (3 * a) / 2, bh = b / 2, bl = (3 * b) / 2;
    // Y is the centre line of the shaft. The shaft stops short of a headed end by the pen's width,
    // so a thick line does not show past the tip. The pen goes back to width 1 before the heads
    // are drawn, and it stays at 1 afterwards.
    auto arrow = [&](int Y) {
        const bool leftHead = Kind == bkArrowl || Kind == bkArrowdb || Kind == bkRayl || Kind == bkRaydb;
        const bool rightHead = Kind == bkArrowr || Kind == bkArrowdb || Kind == bkRayr || Kind == bkRaydb;
        const int pw = PercentOfEm(2);
        Canvas.Pen.Width = pw;
        Line(Canvas, leftHead ? 1 + pw : 1, Y, rightHead ? w - 1 - pw : w - 1, Y);
        Canvas.Pen.Width = 1;
        FontColourBrush brush(Canvas);
        if (leftHead)
            Canvas.Polygon({{1, Y}, {1 + al, Y - ah}, {1 + al, Y + ah}});
        if (rightHead)
            Canvas.Polygon({{w - 1, Y}, {w - 1 - al, Y - ah}, {w - 1 - al, Y + ah}});
    };
    // The brace is 10 pixels deep at any size; under the content it opens
    // upwards.
    auto brace = [&](bool Under) {
        const int m = w / 2;
        const QList<QPoint> top = {{0, 10},     {0, 7},     {1, 6},     {1, 5},      {2, 4},
                                   {m - 2, 4},  {m - 1, 3}, {m, 0},     {m + 1, 3},  {m + 2, 4},
                                   {w - 3, 4},  {w - 2, 5}, {w - 2, 6}, {w - 1, 7},  {w - 1, 10}};
        // For the lower brace the points are mirrored top to bottom. With h = 40 the tip moves
        // from y 0 to 39 and the ends from 10 to 29, so the tip still points away from the
        // content.
        QList<QPoint> points = top;
        if (Under)
            for (QPoint &p : points)
                p.setY(h - 1 - p.y());
        Canvas.Polyline(points);
    };
    switch (Kind) {
    case bkOverbar:
    case bkRep: Line(Canvas, 0, 0, w, 0); break;
    case bkUndrbar: Line(Canvas, 0, h - 1, w, h - 1); break;
    case bkOvdbbar:
        Line(Canvas, 0, 0, w, 0);
        Line(Canvas, 0, 3, w, 3);
        break;
    case bkUndbbar:
        Line(Canvas, 0, h - 1, w, h - 1);
        Line(Canvas, 0, h - 4, w, h - 4);
        break;
    case bkArrowl:
    case bkArrowr:
    // A head reaches ah to either side of Y, so this puts its lower edge on the last pixel row, h
    // - 1. The rays use ah, which puts their upper edge at 0.
    case bkArrowdb: arrow(h - ah - 1); break;
    case bkRayl:
    case bkRayr:
    case bkRaydb: arrow(ah); break;
    case bkOverbrc: brace(false); break;
    case bkUndrbrc: brace(true); break;
    case bkArc: {
        const int half = w / 2;
        // The radius of the circle that rises bl over a chord of twice half. For half = 20 and bl
        // = 10 it is (400 + 100) / 20 = 25. The circle's top touches y 0 and its ends meet the
        // edges at y = bl.
        const int r = (half * half + bl * bl) / (2 * bl);
        Canvas.Arc(half - r, 0, half + r, 2 * r, w - 1, bl, 0, bl);
        break;
    }
    case bkSlash: Line(Canvas, 0, h - 1, w - 1, 0); break;
    case bkHat: Canvas.Polyline({{1, bl - 2}, {w / 2, 0}, {2 * (w / 2), bl - 1}}); break;
    case bkTilde: {
        const TKVEqBrush saved = Canvas.Brush;
        const int tw = GetTextExtent(QStringLiteral("~")).width();
        Canvas.TextOut(w / 2 - tw / 2, 0, QStringLiteral("~"));
        Canvas.Brush = saved;
        break;
    }
    case bkAccent: Line(Canvas, (w + bh) / 2, 0, (w - bh) / 2, bl); break;
    case bkUmlaut: {
        FontColourBrush brush(Canvas);
        // Two dots of 2 by 2 pixels with a gap of two between them: they cover the columns 3 and 2
        // left of w / 2, and 1 and 2 right of it. Their size does not follow the font.
        Canvas.FillRect(QRect(w / 2 - 3, 0, 2, 2));
        Canvas.FillRect(QRect(w / 2 + 1, 0, 2, 2));
        break;
    }
    case bkSidot: {
        FontColourBrush brush(Canvas);
        Canvas.Ellipse(w / 2 - bh + 1, 2, w / 2 + bh, 2 * bh + 1);
        break;
    }
    default: break;
    }
}

// ---------------------------------------------------------------------------
// Stretchy brackets and bars

namespace {
enum BracePart { bpNone, bpCurly, bpParen, bpSquare, bpAngle, bpDouble };

// Kinds 1 to 15 come in threes, one three to a shape: both sides, left alone, right alone. Kind 4
// is a pair of parentheses, 5 the left one and 6 the right one. Together with RightPart this
// decides width, placement and painting, so a new kind has to be added to both.
BracePart LeftPart(int Kind)
{
    switch (Kind) {
    case 1: case 2: return bpCurly;
    case 4: case 5: return bpParen;
    case 7: case 8: return bpSquare;
    case 10: case 11: return bpAngle;
    case 13: case 14: return bpDouble;
    default: return bpNone;
    }
}

BracePart RightPart(int Kind)
{
    switch (Kind) {
    case 1: case 3: return bpCurly;
    case 4: case 6: return bpParen;
    case 7: case 9: return bpSquare;
    case 10: case 12: return bpAngle;
    case 13: case 15: return bpDouble;
    default: return bpNone;
    }
}

// Kind 16 has a bracket above and below, 17 above alone and 18 below alone. These kinds have no
// side parts, so they leave the width unchanged.
bool HorizontalOver(int Kind)
{
    return Kind == 16 || Kind == 17;
}

bool HorizontalUnder(int Kind)
{
    return Kind == 16 || Kind == 18;
}
} // namespace

TKVEqMetrics TKVEqCBrace::CalcMetrics()
{
    const int em = EmOf(*this);
    BracketWidth = qMax(em / 3, 4);
    // Double brackets need the larger minimum because their second stroke runs at half the
    // bracket's width: at 6 it is 3 pixels in from the outer one.
    if (Kind >= 13 && Kind <= 15)
        BracketWidth = qMax(BracketWidth, 6);
    const int p = PercentOfEm(20, em), bw = BracketWidth;
    const TKVEqTextMetrics tm = GetTextMetrics();
    const RowBox content = Box(GetRow(0));
    // The brackets cover at least the height of a line of text, even around small content. The
    // leading is taken off so they do not stand above the letters.
    int ascent = qMax(tm.Ascent - tm.InternalLeading, content.Ascent);
    int descent = qMax(tm.Descent, content.Descent);
    if (HorizontalOver(Kind))
        ascent += p + bw;
    if (HorizontalUnder(Kind))
        descent += p + bw;
    // Each comparison counts as 0 or 1, so a side that exists adds one bracket and one gap.
    // Arrange moves the content right by the same amount when there is a left part.
    const int sides = (LeftPart(Kind) != bpNone) + (RightPart(Kind) != bpNone);
    return Clamped(ascent, descent, content.Width + sides * (p + bw), em);
}

void TKVEqCBrace::Arrange()
{
    const RowBox content = Box(GetRow(0));
    const int x = LeftPart(Kind) != bpNone ? PercentOfEm(20) + BracketWidth : 0;
    Place(content.Row, x, GetAscent() - content.Ascent);
}

void TKVEqCBrace::Paint(TKVEqCanvas &Canvas)
{
    const int w = GetWidth(), h = GetHeight(), bw = BracketWidth;
    // y4 is the last pixel row, c the middle row and d the size of the curly corners. f is where
    // the right bracket starts, so that f + bw is the last column: w = 50 and bw = 6 give f = 43
    // and 49.
    const int y4 = h - 1, c = (h - 1) / 2, d = qMax(2, bw / 2), f = w - bw - 1;
    // Strokes doubled one pixel inwards give large brackets the weight of
    // the font's own.
    const bool heavy = GetFont().Size > 13;
    switch (LeftPart(Kind)) {
    case bpCurly:
        Canvas.Polyline({{bw, 0}, {bw - d, d}, {bw - d, c - d}, {0, c}, {bw - d, c + d}, {bw - d, y4 - d}, {bw, y4}});
        break;
    case bpParen:
        // An arc is given by the box of its circle, then its start and its end, going
        // counterclockwise on the screen: here from the top to the left edge. Swapping the two
        // points would ask for the rest of the circle.
        Canvas.Arc(0, 0, 2 * bw + 1, 2 * bw + 1, bw, 0, 0, bw);
        Canvas.Arc(0, y4 - 2 * bw, 2 * bw + 1, y4 + 1, 0, y4 - bw, bw, y4);
        Line(Canvas, 0, bw - 1, 0, y4 - bw);
        if (heavy) {
            Line(Canvas, 1, bw - 1, 1, y4 - bw);
            Canvas.Arc(1, 0, 2 * bw, 2 * bw + 1, bw, 0, 0, bw);
            Canvas.Arc(1, y4 - 2 * bw, 2 * bw, y4 + 1, 0, y4 - bw, bw, y4);
        }
        break;
    case bpSquare: Canvas.Polyline({{bw, 0}, {0, 0}, {0, y4}, {bw + 1, y4}}); break;
    case bpAngle: Canvas.Polyline({{bw, 0}, {0, c}, {bw, y4}}); break;
    case bpDouble:
        Canvas.Polyline({{bw, 0}, {0, 0}, {0, y4}, {bw + 1, y4}});
        Line(Canvas, bw / 2, 0, bw / 2, y4);
        break;
    default: break;
    }
    switch (RightPart(Kind)) {
    case bpCurly:
        Canvas.Polyline(
            {{f, 0}, {f + d, d}, {f + d, c - d}, {f + bw, c}, {f + d, c + d}, {f + d, y4 - d}, {f, y4}});
        break;
    case bpParen:
        Canvas.Arc(f - bw, 0, f + bw + 1, 2 * bw + 1, f + bw, bw, f, 0);
        Canvas.Arc(f - bw, y4 - 2 * bw, f + bw + 1, y4 + 1, f, y4, f + bw, y4 - bw);
        Line(Canvas, f + bw, bw, f + bw, y4 - bw + 1);
        if (heavy) {
            Line(Canvas, f + bw - 1, bw, f + bw - 1, y4 - bw + 1);
            Canvas.Arc(f - bw + 1, 0, f + bw, 2 * bw + 1, f + bw - 1, bw, f, 0);
            Canvas.Arc(f - bw + 1, y4 - 2 * bw, f + bw, y4 + 1, f, y4, f + bw - 1, y4 - bw);
        }
        break;
    case bpSquare: Canvas.Polyline({{f, 0}, {f + bw, 0}, {f + bw, y4}, {f - 1, y4}}); break;
    case bpAngle: Canvas.Polyline({{f, 0}, {f + bw, c}, {f, y4}}); break;
    case bpDouble:
        Canvas.Polyline({{f, 0}, {f + bw, 0}, {f + bw, y4}, {f - 1, y4}});
        Line(Canvas, f + bw - bw / 2, 0, f + bw - bw / 2, y4);
        break;
    default: break;
    }
    // The hooks are bw deep. CalcMetrics reserved that plus a fifth of an em, which keeps them
    // clear of the content.
    if (HorizontalOver(Kind))
        Canvas.Polyline({{0, bw}, {0, 0}, {w - 1, 0}, {w - 1, bw + 1}});
    if (HorizontalUnder(Kind))
        Canvas.Polyline({{0, y4 - bw}, {0, y4}, {w - 1, y4}, {w - 1, y4 - bw - 1}});
}

namespace {
// Per bar kind: the extra width, the content's x beyond P, and the bars'
// x positions (from the left edge, or from the right edge when negative:
// -1 is W - 1).
struct AbsLayout
{
    int Extra;
    int ContentX;
    int Bars[4];
    int BarCount;
};

const AbsLayout &AbsKind(int Kind)
{
    static const AbsLayout kinds[] = {
        {2, 1, {0, -1}, 2},          // ABS
        {8, 4, {0, 2, -3, -1}, 4},   // NORM
        {4, 4, {0, 2}, 2},           // NORML
        {4, 0, {-3, -1}, 2},         // NORMR
        {1, 1, {0}, 1},              // ABSL
        {1, 0, {-1}, 1},             // ABSR
    };
    // A kind outside 1 to 6 gets the first entry, plain bars on both sides, so the index stays
    // within the table.
    return kinds[Kind >= 1 && Kind <= 6 ? Kind - 1 : 0];
}
} // namespace

TKVEqMetrics TKVEqABS::CalcMetrics()
{
    const int em = EmOf(*this);
    const int p = PercentOfEm(20, em);
    const TKVEqTextMetrics tm = GetTextMetrics();
    const RowBox content = Box(GetRow(0));
    // The bars run the full height of the box, so taking the text's ascent and descent as a
    // minimum keeps them a line tall around small content.
    return Clamped(qMax(tm.Ascent, content.Ascent), qMax(tm.Descent, content.Descent),
                   content.Width + 2 * p + AbsKind(Kind).Extra, em);
}

void TKVEqABS::Arrange()
{
    const RowBox content = Box(GetRow(0));
    Place(content.Row, PercentOfEm(20) + AbsKind(Kind).ContentX, GetAscent() - content.Ascent);
}

void TKVEqABS::Paint(TKVEqCanvas &Canvas)
{
    const int w = GetWidth(), h = GetHeight();
    const AbsLayout &k = AbsKind(Kind);
    for (int i = 0; i < k.BarCount; ++i) {
        // For kind 2 and w = 40 the positions 0, 2, -3 and -1 become 0, 2, 37 and 39.
        const int x = k.Bars[i] < 0 ? w + k.Bars[i] : k.Bars[i];
        Line(Canvas, x, 0, x, h);
    }
}

// ---------------------------------------------------------------------------
// Matrices and tables

namespace {
enum MatFamily { mfMatrix, mfAugmented, mfRowRuled, mfColumnRuled, mfFramed, mfHeader };

MatFamily FamilyOf(int Kind)
{
    // Three kinds to a family: 1 to 3 are plain, 4 to 6 augmented, and so on to 16 to 18 with
    // header rules. Within the three, AlignmentOf picks the alignment, so kind 8 is row-ruled and
    // left-aligned. Values outside the range fall to the nearest family.
    return MatFamily(qBound(0, (Kind - 1) / 3, 5));
}

// 0 centred, 1 left, 2 right.
int AlignmentOf(int Kind)
{
    return qMax(0, Kind - 1) % 3;
}
} // namespace

TKVEqMetrics TKVEqMat::CalcMetrics()
{
    const TKVEqTextMetrics tm = GetTextMetrics();
    const int em = tm.Ascent + tm.Descent;
    const int g = PercentOfEm(30, em);
    const int rows = RowCount(), cols = ColCount();
    // Sized by the widest row count the matrix reports. Rows may be shorter than this, but
    // RowLength must not exceed ColCount, since the loop indexes ColWidths by it.
    ColWidths = QList<int>(cols, 0);
    RowHeights = QList<int>(rows, 0);
    int ascTotal = 0, descTotal = 0;
    const int middle = rows / 2;
    const bool odd = rows % 2 == 1;
    for (int r = 0; r < rows; ++r) {
        int ascent = 0, descent = 0, height = 0;
        for (int c = 0; c < RowLength(r); ++c) {
            TKVEqRow *cell = GetCell(r, c);
            if (!cell)
                continue;
            ascent = qMax(ascent, cell->GetAscent());
            descent = qMax(descent, cell->GetDescent());
            height = qMax(height, cell->GetHeight());
            ColWidths[c] = qMax(ColWidths[c], cell->GetWidth());
        }
        // Rows above the middle count wholly above the baseline, rows below
        // it wholly below; an odd middle row is split at its baseline.
        int above = g, below = g;
        if (odd && r == middle) {
            above += ascent;
            below += descent;
        } else if (r < middle) {
            above += height;
        } else {
            below += height;
        }
        // Every row gives one g to each total, and for an odd count these even out around the
        // middle. With g = 6 and three rows 20 high, the middle one split 14 and 6, the totals are
        // 52 and 44. The middle cell starts at 32 + 6 = 38, so its baseline falls at 38 + 14 = 52,
        // on the grid's own.
        RowHeights[r] = above + below;
        ascTotal += above;
        descTotal += below;
    }
    int total = 0;
    for (int &w : ColWidths) {
        // From here on a column's width includes its gap on both sides. Arrange and Paint count on
        // that when they add up positions.
        w += 2 * g;
        total += w;
    }
    int width = total, ascent = ascTotal, descent = descTotal;
    // Rules take pixels of their own. An augmented matrix has one vertical rule; a row-ruled one
    // adds rows - 1 horizontal ones; a column-ruled one has cols - 1 vertical and one horizontal;
    // a header has one of each. Arrange moves the cells past these pixels, so the cases there must
    // match.
    switch (FamilyOf(Kind)) {
    case mfMatrix: break;
    case mfAugmented: width += 1; break;
    case mfRowRuled:
        width += 1;
        descent += rows - 1;
        break;
    case mfColumnRuled:
        width += cols - 1;
        ascent += 1;
        break;
    case mfFramed:
        width += cols;
        ascent += 2;
        descent += rows + 1;
        break;
    case mfHeader:
        width += 1;
        ascent += 1;
        break;
    }
    if (rows % 2 == 0) {
        // An even grid is lowered so that its middle sits half a text
        // ascent above the baseline.
        const int shift = RoundEven(0.5 * tm.Ascent);
        // The shift passes from one side to the other, so the height stays the same as long as
        // descent does not fall below 0 and get clamped.
        ascent += shift;
        descent -= shift;
    }
    return Clamped(ascent, descent, width, em);
}

void TKVEqMat::Arrange()
{
    const int g = PercentOfEm(30);
    const int rows = RowCount(), cols = ColCount();
    const MatFamily family = FamilyOf(Kind);
    const int align = AlignmentOf(Kind);
    int top = 0;
    for (int r = 0; r < rows && r < RowHeights.size(); ++r) {
        // In the row-ruled family a band includes the pixel of the rule beneath it, so the cells
        // of later rows move down by one for each rule above them.
        const int band = RowHeights[r] + (family == mfRowRuled ? 1 : 0);
        int left = 0;
        for (int c = 0; c < cols && c < ColWidths.size(); ++c) {
            const int colW = ColWidths[c];
            TKVEqRow *cell = GetCell(r, c);
            if (cell) {
                const int cw = cell->GetWidth();
                int x = align == 1 ? left + g : align == 2 ? left + colW - cw - g : left + (colW - cw) / 2;
                // Cells are centred in the band by height and not lined up on a common baseline:
                // one 20 high in a band of 32 starts 6 down.
                int y = top + (band - cell->GetHeight()) / 2;
                // Moves a cell past the rules to its left and above it. In the augmented family
                // the one rule stands before the last column, so that column alone moves.
                switch (family) {
                case mfAugmented:
                    if (c == cols - 1)
                        x += 1;
                    break;
                case mfRowRuled:
                    if (c >= 1)
                        x += 1;
                    break;
                case mfColumnRuled:
                    x += c;
                    if (r >= 1)
                        y += 1;
                    break;
                case mfFramed:
                    x += c + 1;
                    y += r == 0 ? 1 : 2;
                    break;
                case mfHeader:
                    if (c >= 1)
                        x += 1;
                    if (r >= 1)
                        y += 1;
                    break;
                default: break;
                }
                cell->SetPosition(x, y);
            }
            left += colW;
        }
        top += band;
    }
}

void TKVEqMat::Paint(TKVEqCanvas &Canvas)
{
    const int w = GetWidth(), h = GetHeight();
    const int rows = RowHeights.size(), cols = ColWidths.size();
    switch (FamilyOf(Kind)) {
    case mfMatrix: break;
    case mfAugmented:
        if (cols > 0) {
            // The pixel just left of the last column, counted back from the right edge.
            const int x = w - ColWidths[cols - 1] - 1;
            Line(Canvas, x, 0, x, h - 1);
        }
        break;
    case mfRowRuled: {
        if (cols > 0)
            Line(Canvas, ColWidths[0], 0, ColWidths[0], h - 1);
        int y = 0;
        for (int r = 0; r + 1 < rows; ++r) {
            y += RowHeights[r];
            // Adding r steps over the rules already drawn. With bands of 32 the rules lie at 32,
            // 65 and 98.
            Line(Canvas, 0, y + r, w - 1, y + r);
        }
        break;
    }
    case mfColumnRuled: {
        if (rows > 0)
            Line(Canvas, 0, RowHeights[0], w - 1, RowHeights[0]);
        int x = cols > 0 ? ColWidths[0] : 0;
        for (int c = 0; c + 1 < cols; ++c) {
            Line(Canvas, x, 0, x, h - 1);
            // The extra 1 is the width of the rule just drawn, matching the c that Arrange adds to
            // a cell's x.
            x += ColWidths[c + 1] + 1;
        }
        break;
    }
    case mfFramed: {
        Canvas.Polyline({{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}, {0, 0}});
        if (rows > 0)
            Line(Canvas, 0, RowHeights[0] + 1, w - 1, RowHeights[0] + 1);
        int x = cols > 0 ? 1 + ColWidths[0] : 0;
        for (int c = 0; c + 1 < cols; ++c) {
            Line(Canvas, x, 0, x, h - 1);
            x += ColWidths[c + 1] + 1;
        }
        break;
    }
    case mfHeader:
        if (rows > 0)
            Line(Canvas, 0, RowHeights[0], w - 1, RowHeights[0]);
        if (cols > 0)
            Line(Canvas, ColWidths[0], 0, ColWidths[0], h - 1);
        break;
    }
}

namespace {
// The grid position of child Index, or false when it is no cell.
bool CellPosition(const TKVEqMat &Mat, int Index, int &Row, int &Column)
{
    for (int r = Mat.RowCount() - 1; r >= 0; --r)
        if (Mat.RowStarts.at(r) <= Index) {
            if (Index - Mat.RowStarts.at(r) >= Mat.RowLength(r))
                return false;
            Row = r;
            Column = Index - Mat.RowStarts.at(r);
            return true;
        }
    return false;
}
} // namespace

// Moves within the same column. The first row has nothing above it, and RowBelow likewise stops at
// the last; a child that is no cell yields null in both.
TKVEqRow *TKVEqMat::RowAbove(int Index)
{
    int r = 0, c = 0;
    if (!CellPosition(*this, Index, r, c) || r == 0)
        return nullptr;
    return GetCell(r - 1, c);
}

TKVEqRow *TKVEqMat::RowBelow(int Index)
{
    int r = 0, c = 0;
    if (!CellPosition(*this, Index, r, c) || r + 1 >= RowCount())
        return nullptr;
    return GetCell(r + 1, c);
}

// ---------------------------------------------------------------------------
// Long division and corner layouts

TKVEqMetrics TKVEqLDiv::CalcMetrics()
{
    const int em = EmOf(*this);
    const int a = PercentOfEm(15, em), b = PercentOfEm(10, em), c = PercentOfEm(20, em);
    // Row 0 is the dividend, row 1 the divisor and row 2 the quotient. The quotient adds its
    // height, a gap b on both sides of the rule and one pixel for the rule itself.
    const RowBox dividend = Box(GetRow(0)), divisor = Box(GetRow(1)), quotient = Box(GetRow(2));
    const int ascent = qMax(divisor.Ascent, dividend.Ascent + quotient.Height() + 2 * b + 1);
    const int descent = qMax(divisor.Descent, dividend.Descent);
    // From left to right: a, divisor, b, the arc's bulge c, b, the wider of dividend and quotient,
    // b, a. With em 100, a divisor of 50 and a column of 200 this makes 330; the arc starts at x
    // 75 and the column at 105.
    const int width = qMax(dividend.Width, quotient.Width) + divisor.Width + 2 * a + 3 * b + c;
    return Clamped(ascent, descent, width, em);
}

void TKVEqLDiv::Arrange()
{
    const int a = PercentOfEm(15), b = PercentOfEm(10);
    const RowBox dividend = Box(GetRow(0)), divisor = Box(GetRow(1)), quotient = Box(GetRow(2));
    const int column = qMax(dividend.Width, quotient.Width);
    const int xc = GetWidth() - a - b - column;
    Place(dividend.Row, xc, GetAscent() - dividend.Ascent);
    Place(divisor.Row, a, GetAscent() - divisor.Ascent);
    Place(quotient.Row, xc, 0);
}

void TKVEqLDiv::Paint(TKVEqCanvas &Canvas)
{
    const int a = PercentOfEm(15), b = PercentOfEm(10), c = PercentOfEm(20);
    const RowBox dividend = Box(GetRow(0)), divisor = Box(GetRow(1)), quotient = Box(GetRow(2));
    const int xs = divisor.Width + a + b, ys = quotient.Height() + b;
    Line(Canvas, xs, ys, GetWidth() - a, ys);
    // From the rule down to the dividend's lower edge, crossing the rule's pixel and the gap b.
    const int t = dividend.Height() + b + 1;
    if (c == 0) {
        // Too small a font for the arc to have a radius: a straight stroke.
        Line(Canvas, xs, ys, xs, ys + t);
        return;
    }
    // The circle through both ends of a chord of length t whose arc bulges
    // c to the right.
    const int r = (c * c + (t * t) / 4) / (2 * c);
    // With c = 10 and t = 40 the radius is (100 + 400) / 20 = 25. The box's right edge is xs + c,
    // so the arc bulges out to there, running from the lower end up to the end of the rule.
    Canvas.Arc(xs + c - 2 * r, ys + t / 2 - r, xs + c, ys + t / 2 + r, xs, ys + t, xs, ys);
}

namespace {
// CIS shows its first row on the left, SYNDIV on the right.
TKVEqRow *CornerLeft(TKVEqCIS &Node)
{
    return Node.GetRow(Node.Kind == 2 ? 1 : 0);
}

TKVEqRow *CornerRight(TKVEqCIS &Node)
{
    return Node.GetRow(Node.Kind == 2 ? 0 : 1);
}
} // namespace

TKVEqMetrics TKVEqCIS::CalcMetrics()
{
    const int em = EmOf(*this);
    // The strip e under the rows holds the horizontal stroke, and s is the gap on either side of
    // the upright one. k is the room for its slant; for kind 2 the stroke is vertical and needs
    // one pixel.
    const int e = qMax(3, PercentOfEm(10, em)), s = PercentOfEm(20, em);
    const int k = Kind == 2 ? 1 : qMax(5, PercentOfEm(10, em));
    const RowBox left = Box(CornerLeft(*this)), right = Box(CornerRight(*this));
    return Clamped(qMax(left.Ascent, right.Ascent), qMax(left.Descent, right.Descent) + e,
                   left.Width + 2 * s + right.Width + k, em);
}

void TKVEqCIS::Arrange()
{
    const RowBox left = Box(CornerLeft(*this)), right = Box(CornerRight(*this));
    Place(left.Row, 0, GetAscent() - left.Ascent);
    Place(right.Row, GetWidth() - right.Width, GetAscent() - right.Ascent);
}

void TKVEqCIS::Paint(TKVEqCanvas &Canvas)
{
    const int s = PercentOfEm(20), w = GetWidth(), h = GetHeight();
    const int d = Kind == 2 ? 0 : qMax(5, PercentOfEm(10));
    const int wl = Box(CornerLeft(*this)).Width;
    // With em 40, a left row of 30 and a right row of 50, the width is 30 + 16 + 50 + 5 = 101. The
    // stroke falls from x 43 to 38, then follows the bottom edge, and the right row starts at 51.
    Canvas.Polyline({{wl + s + d, 0}, {wl + s, h - 1}, {w, h - 1}});
}

// ---------------------------------------------------------------------------
// Embedded controls

TKVEqMetrics TKVEqObject::CalcMetrics()
{
    const int em = EmOf(*this);
    if (GetControl()) {
        // A control that does not offer the hosting interface has no size to ask for, so it takes
        // up no room and SetPosition leaves it alone.
        if (auto *hosted = dynamic_cast<IKVEqHostedControl *>(Control())) {
            const QSize size = hosted->ControlSize();
            // A negative offset lowers the control below the baseline: height 30 and offset -8
            // give ascent 22 and descent 8. A positive one lifts it; the descent is then clamped
            // to 0 and the gap beneath counts as ascent.
            return Clamped(size.height() + BaselineOffset, -BaselineOffset, size.width(), em);
        }
        return TKVEqMetrics(0, 0, 0, em);
    }
    // Without a control the name stands in for it, in a box one line high with the margin on both
    // sides.
    const TKVEqTextMetrics tm = GetTextMetrics();
    const int width = GetTextExtent(Name).width() + 2 * PercentOfEm(Margin, em);
    return Clamped(tm.Ascent, tm.Descent, width, em);
}

void TKVEqObject::Paint(TKVEqCanvas &Canvas)
{
    if (GetControl())
        return; // the control paints itself
    TKVEqDocument *doc = GetDocument();
    const TKVEqPen savedPen = Canvas.Pen;
    const TKVEqBrush savedBrush = Canvas.Brush;
    // Without a document the default pen and brush serve. Both are put back at the end, so later
    // nodes do not draw in the box's colours.
    Canvas.Pen = doc ? doc->EmptyBoxPen : TKVEqPen();
    Canvas.Brush = doc ? doc->EmptyBoxBrush : TKVEqBrush();
    Canvas.Rectangle(0, 0, GetWidth(), GetHeight());
    // Cleared after the rectangle has been filled and before the name is written over it.
    Canvas.Brush.Style = TKVEqBrushStyle::Clear;
    Canvas.TextOut(PercentOfEm(Margin), 0, Name);
    Canvas.Pen = savedPen;
    Canvas.Brush = savedBrush;
}

void TKVEqObject::SetPosition(int ALeft, int ATop)
{
    // Must come first, because the loop below reads this node's own Left and Top.
    TKVEqNode::SetPosition(ALeft, ATop);
    TKVEqDocument *doc = GetDocument();
    if (!doc || !doc->Container || !GetControl())
        return;
    auto *hosted = dynamic_cast<IKVEqHostedControl *>(Control());
    if (!hosted)
        return;
    // The stored positions of this node and its ancestors: the parent is
    // placing its children now, so they are current.
    QPoint origin;
    // Adds up offsets to reach the document's coordinates: a node at (5, 2) in a row at (10, 0) in
    // a construct at (40, 12) gives (55, 14).
    for (TKVEqNode *n = this; n; n = n->Parent())
        origin += QPoint(n->Left(), n->Top());
    hosted->PlaceControl(doc->Container, QRect(origin, QSize(GetWidth(), GetHeight())));
}

void TKVEqObject::DeleteRange(TKVEqCaretEvent &Event)
{
    // Acts when the range begins at the front of the object, whichever way it was selected. A
    // range that starts further on leaves the name and the event untouched.
    if (qMin(Event.Position, Event.Anchor) != 0)
        return;
    Name.clear();
    InvalidateUp();
    Event.Changed = true;
}

void TKVEqObject::SetName(const QString &AName)
{
    // Setting the same name again keeps the existing control and its state.
    if (AName == Name)
        return;
    Name = AName;
    // The node deletes the control that belonged to the old name; deleting null is harmless when
    // there was none. LookupFailed is reset because a failure under the old name says nothing
    // about the new one.
    delete m_control.data();
    m_control.clear();
    LookupFailed = false;
    InvalidateUp();
}

void TKVEqObject::SetControlOffset(int Offset)
{
    if (Offset == BaselineOffset)
        return;
    // The offset goes into ascent and descent, so whatever holds this node has to be measured
    // again as well.
    BaselineOffset = Offset;
    InvalidateUp();
}
