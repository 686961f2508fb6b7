// What an interval draws on a number line, probed pixel by pixel on a
// 300 x 40 line from -10 to 10: the band's rows, the end markers (circles
// or brackets), the arrows where the interval runs past the axis, the
// value labels above the line, and nothing at all for an interval beyond
// the axis. Each case's picture is written under the test's temporary
// folder (numberline/) for a person to look at.

#include "../graphkit/GraphFrameSupport.h"
#include "../support/BitmapProbe.h"

#include "graphs/KVNumberLine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr Color32 Blue = Color32Of(clBlue);
constexpr Color32 White = 0xFFFFFFFFu;

struct Interval
{
    double Min, Max;
    TKVNumberLinePtStyle MinStyle, MaxStyle;
    bool ShowLine = true;
    bool Notation = false;
    bool MinLabel = false;
    bool MaxLabel = false;
};

struct Line
{
    std::unique_ptr<TKVNumberLine> G = std::make_unique<TKVNumberLine>();
    TKVNumberLinePlot *P = nullptr;
    explicit Line(const Interval *I)
    {
        useFakeText(*G);
        G->SetColor(clWhite);
        if (!I)
            return;
        P = new TKVNumberLinePlot(G.get());
        P->SetMinimum(I->Min);
        P->SetMaximum(I->Max);
        P->SetMinPointStyle(I->MinStyle);
        P->SetMaxPointStyle(I->MaxStyle);
        P->SetShowLine(I->ShowLine);
        P->SetIntervalNotation(I->Notation);
        P->SetMinShowLabel(I->MinLabel);
        P->SetMaxShowLabel(I->MaxLabel);
    }
    const Bitmap32 &Paint()
    {
        G->PaintBuffer();
        return G->Buffer();
    }
    int X(double V) const { return G->AxisX()->ValueToPixel(V); }
    int Y() const { return G->AxisY()->ValueToPixel(0); }
};

// A pixel at Dx, Dy from the line's point of a value.
struct Probe
{
    double Value;
    int Dx, Dy;
    bool IsBlue;
};

struct PaintCase
{
    const char *Name;
    Interval I;
    std::vector<Probe> Probes;
};

bool isBlue(Color32 C) { return colorDistance(C, Blue) <= 8; }

// Any pixel of the rectangle tinted away from the white background.
bool anyTinted(const Bitmap32 &B, int X1, int Y1, int X2, int Y2)
{
    for (int y = Y1; y <= Y2; ++y)
        for (int x = X1; x <= X2; ++x)
            if (colorDistance(B.pixel(x, y), White) > 60 && blueOf(B.pixel(x, y)) > redOf(B.pixel(x, y)) + 40)
                return true;
    return false;
}

} // namespace

TEST(NumberLinePaint, BandsEndsAndArrowsLieWhereTheIntervalSays)
{
    const std::vector<PaintCase> cases = {
        {"closed_band",
         {-5, 5, nlptClose, nlptClose},
         {// The band covers rows Y-2..Y+2 and no more.
          {2.5, 0, -2, true},
          {2.5, 0, 2, true},
          {2.5, 0, -3, false},
          {2.5, 0, 3, false},
          // Filled circles of half-size 4 at both ends, the band not beyond.
          {-5, 0, -3, true},
          {5, 0, 3, true},
          {-5, -7, 0, false},
          {5, 7, 0, false}}},
        {"open_ends",
         {-5, 5, nlptOpen, nlptOpen},
         {{2.5, 0, 0, true}, {-5, 0, 0, false}, {5, 0, 0, false}}},
        {"past_the_left_end",
         {-20, 3, nlptClose, nlptClose},
         {// The band starts at the axis minimum and an arrow points on.
          {-10, 0, 0, true},
          {-10, -7, -2, true},
          {-10, -12, 0, true},
          {-10, -7, -4, false},
          {3, 0, -3, true}}},
        {"past_the_right_end",
         {-3, 20, nlptClose, nlptOpen},
         {{10, 0, 0, true}, {10, 7, 2, true}, {10, 12, 0, true}, {10, 7, 4, false}, {-3, 0, -3, true}}},
        {"only_a_min",
         {2, 0, nlptClose, nlptNone, false},
         {{2, 0, -3, true}, {1, 0, 0, false}, {0, 0, -3, false}}},
        {"min_equals_max",
         {3, 3, nlptClose, nlptClose},
         {{3, 0, -3, true}, {3, 7, 0, false}, {3, -7, 0, false}}},
        {"swapped_ends_keep_their_styles",
         {5, -5, nlptClose, nlptOpen},
         {{5, 0, 0, true}, {-5, 0, 0, false}, {0.5, 0, 0, true}}},
        {"end_within_the_slack_of_the_axis",
         {-10 + 1e-9, 0, nlptClose, nlptClose},
         {{-10, 0, -3, true}, {-10, -12, 0, false}}},
        {"end_just_past_the_axis",
         {-10 - 1e-6, 0, nlptClose, nlptClose},
         {{-10, -12, 0, true}, {-10, 0, -3, false}}},
        {"no_line_no_arrow",
         {-20, 3, nlptClose, nlptClose, false},
         {{-10, -12, 0, false}, {0.5, 0, 0, false}, {3, 0, -3, true}}},
    };
    for (const PaintCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Line line(&c.I);
        const Bitmap32 &b = line.Paint();
        writeEnlargedPng(b, "numberline", c.Name);
        for (const Probe &p : c.Probes) {
            const int x = line.X(p.Value) + p.Dx;
            const int y = line.Y() + p.Dy;
            EXPECT_EQ(isBlue(b.pixel(x, y)), p.IsBlue)
                << "at " << p.Value << " " << p.Dx << "," << p.Dy << std::hex << " 0x" << b.pixel(x, y);
        }
    }
}

TEST(NumberLinePaint, SwappedEndsDrawTheSameAsTheOrderedPair)
{
    const Interval swapped{5, -5, nlptClose, nlptOpen, true, false, true, false};
    const Interval ordered{-5, 5, nlptOpen, nlptClose, true, false, false, true};
    Line a(&swapped);
    Line b(&ordered);
    EXPECT_TRUE(samePixels(a.Paint(), b.Paint()));
}

TEST(NumberLinePaint, AnIntervalWhollyBeyondTheAxisDrawsNothing)
{
    Line empty(nullptr);
    const Bitmap32 blank = empty.Paint();
    for (const Interval &i : {Interval{-30, -20, nlptClose, nlptClose, true, false, true, true},
                              Interval{20, 30, nlptOpen, nlptOpen, true, true, true, true},
                              Interval{-30, -10.5, nlptClose, nlptClose}}) {
        SCOPED_TRACE(i.Min);
        Line line(&i);
        EXPECT_TRUE(samePixels(line.Paint(), blank));
    }
}

TEST(NumberLinePaint, IntervalNotationDrawsBracketsInsteadOfCircles)
{
    struct BracketCase
    {
        const char *Name;
        TKVNumberLinePtStyle Style;
    };
    for (const BracketCase &c : {BracketCase{"brackets_open", nlptOpen}, BracketCase{"brackets_closed", nlptClose}}) {
        SCOPED_TRACE(c.Name);
        const Interval i{-5, 5, c.Style, c.Style, true, true};
        Line line(&i);
        const Bitmap32 &b = line.Paint();
        writeEnlargedPng(b, "numberline", c.Name);
        const int y = line.Y();
        for (double v : {-5.0, 5.0}) {
            const int x = line.X(v);
            // Taller than the band: the bracket reaches rows a circle or
            // the band never do.
            EXPECT_TRUE(anyTinted(b, x - 2, y - 7, x + 2, y - 6)) << v;
            EXPECT_TRUE(anyTinted(b, x - 2, y + 6, x + 2, y + 7)) << v;
            // No circle: the corner of a circle's box stays white, outside
            // the band.
            const int side = v < 0 ? -1 : 1;
            EXPECT_FALSE(isBlue(b.pixel(x - 3 * side, y - 3))) << v;
        }
    }
}

TEST(NumberLinePaint, EndLabelsSitAboveTheLineOnlyWhenAsked)
{
    struct LabelCase
    {
        const char *Name;
        bool MinLabel, MaxLabel;
    };
    for (const LabelCase &c : {LabelCase{"labels_none", false, false}, LabelCase{"labels_min", true, false},
                               LabelCase{"labels_both", true, true}}) {
        SCOPED_TRACE(c.Name);
        const Interval i{-5, 5, nlptClose, nlptOpen, true, false, c.MinLabel, c.MaxLabel};
        Line line(&i);
        const Bitmap32 &b = line.Paint();
        writeEnlargedPng(b, "numberline", c.Name);
        // Fixed glyphs are 13 high: the text's top is 5 + 13 above the line,
        // its bottom at the major ticks' end.
        const int top = line.Y() - 18;
        const int bottom = line.Y() - 6;
        EXPECT_EQ(anyTinted(b, line.X(-5) - 8, top, line.X(-5) + 8, bottom), c.MinLabel);
        EXPECT_EQ(anyTinted(b, line.X(5) - 8, top, line.X(5) + 8, bottom), c.MaxLabel);
        // Nothing of a label below its top.
        EXPECT_FALSE(anyTinted(b, line.X(-5) - 8, 0, line.X(-5) + 8, top - 1));
    }
}

TEST(NumberLinePaint, SettersRepaintOnlyOnAChange)
{
    const Interval i{-5, 5, nlptClose, nlptClose};
    Line line(&i);
    line.Paint();
    ASSERT_FALSE(line.G->Stale);
    line.P->SetMinimum(-5);
    line.P->SetIntervalNotation(false);
    EXPECT_FALSE(line.G->Stale);
    line.P->SetMaxPointStyle(nlptOpen);
    EXPECT_TRUE(line.G->Stale);
}

TEST(NumberLinePaint, TheLineSettingsOfANewNumberLine)
{
    TKVNumberLine g;
    EXPECT_EQ(g.Width(), 300);
    EXPECT_EQ(g.Height(), 40);
    EXPECT_FALSE(g.AxisY()->Visible());
    EXPECT_EQ(g.AxisX()->Minimum(), -10);
    EXPECT_EQ(g.AxisX()->Maximum(), 10);
    EXPECT_TRUE(g.AxisX()->ShowMinArrow() && g.AxisX()->ShowMaxArrow());
    EXPECT_EQ(g.AxisX()->TickStyle(), tkFull);
    EXPECT_FALSE(g.ClipFunctions());
    EXPECT_EQ(g.MinorTickLength(), 4);
    TKVNumberLinePlot p;
    EXPECT_EQ(p.Color(), clBlue);
    EXPECT_TRUE(p.ShowLine());
}
