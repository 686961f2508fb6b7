// The point cursor: its two states and their looks, and the number-line
// mode in which the point may stand just beyond either end of the axis.

#include "../graphkit/GraphFrameSupport.h"
#include "../support/BitmapProbe.h"

#include "graphs/QVKXYPointCursor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// 0..10 on x by whole units, -5..5 on y.
std::unique_ptr<TKVXYGraph> cursorGraph()
{
    auto g = fakeGraph(321, 241);
    g->AxisX()->SetRange(0, 10);
    g->AxisY()->SetRange(-5, 5);
    g->PaintBuffer();
    return g;
}

struct Drag
{
    TKVXYGraph &G;
    // Presses on the cursor, moves to the pixel (X, Y) and releases there.
    void operator()(TQVKXYPointCursor &C, int X, int Y)
    {
        G.MouseDown(Qt::LeftButton, Qt::NoModifier, C.ViewX(), C.ViewY());
        G.MouseMove(Qt::LeftButton, Qt::NoModifier, X, Y);
        G.MouseUp(Qt::LeftButton, Qt::NoModifier, X, Y);
    }
};

} // namespace

TEST(XYPointCursor, OneDimensionalDragPastTheEndsAndBack)
{
    auto g = cursorGraph();
    auto *c = new TQVKXYPointCursor(g.get());
    c->SetOneDimensional(true);
    c->SetState(TQVKXYPointCursor::csPlotted);
    c->SetVisible(true);
    c->SetSnapIntervalX(1);
    c->SetSnapIntervalY(1);
    c->MoveTo(5, 0, bsMoved);
    g->PaintBuffer();
    const double d = g->AxisX()->PixelsToUnits(10);
    ASSERT_GT(d, 0.1);
    ASSERT_LT(d, 0.5); // so that snapping could not reach the overhang
    const int yPixel = g->AxisY()->ValueToPixel(2.5);
    Drag drag{*g};

    struct Case
    {
        const char *name;
        int pixel; // where the pointer is released
        double expectedX;
    };
    const int right = g->AxisX()->ValueToPixel(10), left = g->AxisX()->ValueToPixel(0);
    const Case cases[] = {
        {"far past the right end", right + 40, 10 + d},
        {"back inside snaps to the grid", g->AxisX()->ValueToPixel(3.3), 3},
        {"just past the right end", right + 3, 10 + d},
        {"onto the right end itself", right, 10},
        {"past the left end", left - 25, -d},
        {"back inside from the left", g->AxisX()->ValueToPixel(6.6), 7},
    };
    for (const Case &k : cases) {
        drag(*c, k.pixel, yPixel);
        EXPECT_DOUBLE_EQ(c->LocationX(), k.expectedX) << k.name;
        EXPECT_EQ(c->LocationY(), 0) << k.name << ": y stays on the line";
    }

    // The limits themselves: the overhang each side, y pinned to 0.
    double xMin = 0, xMax = 0, yMin = -1, yMax = 1;
    c->GetMoveLimits(xMin, xMax, yMin, yMax);
    EXPECT_DOUBLE_EQ(xMin, -d);
    EXPECT_DOUBLE_EQ(xMax, 10 + d);
    EXPECT_EQ(yMin, 0);
    EXPECT_EQ(yMax, 0);

    // Within 1e-8 of an end is the end, not past it.
    double x = 10 + 5e-9, y = 3;
    c->ConstrainLocation(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 0);
}

TEST(XYPointCursor, TwoDimensionalKeepsTheGridLimits)
{
    auto g = cursorGraph();
    auto *c = new TQVKXYPointCursor(g.get());
    c->SetState(TQVKXYPointCursor::csPlotted);
    c->SetVisible(true);
    c->SetSnapIntervalX(1);
    c->SetSnapIntervalY(1);
    c->MoveTo(5, 2, bsMoved);
    g->PaintBuffer();
    Drag{*g}(*c, g->AxisX()->ValueToPixel(10) + 40, g->AxisY()->ValueToPixel(3.4));
    EXPECT_EQ(c->LocationX(), 10);
    EXPECT_EQ(c->LocationY(), 3);
    // Key steps go by the grid and stop at the axis end.
    c->MoveByKey(1, 0);
    EXPECT_EQ(c->LocationX(), 10);
    c->MoveByKey(-1, 1);
    EXPECT_EQ(c->LocationX(), 9);
    EXPECT_EQ(c->LocationY(), 4);
}

TEST(XYPointCursor, StatesSetSizeGuidesAndMouseFollowing)
{
    struct Case
    {
        const char *name;
        std::uint8_t state;
        bool focused, oneDimensional;
        int size;
        bool guides, follows;
    };
    const Case cases[] = {
        {"moving", 0, false, false, 3, true, true},
        {"moving, focused", 0, true, false, 3, true, true},
        {"moving on a line", 0, false, true, 3, false, true},
        {"plotted", 1, false, false, 3, false, false},
        {"plotted, focused", 1, true, false, 5, true, false},
        {"plotted, focused on a line", 1, true, true, 5, false, false},
    };
    for (const Case &k : cases) {
        auto g = cursorGraph();
        auto *c = new TQVKXYPointCursor(g.get());
        c->SetVisible(true);
        c->SetOneDimensional(k.oneDimensional);
        c->SetState(k.state);
        c->SetFocused(k.focused);
        EXPECT_EQ(c->Size(), k.size) << k.name;
        EXPECT_EQ(c->ShowVertLine(), k.guides) << k.name;
        EXPECT_EQ(c->ShowHorzLine(), k.guides) << k.name;
        EXPECT_EQ(c->FollowMouse(), k.follows) << k.name;
        EXPECT_TRUE(c->StickyFocus) << k.name;
    }
    // Losing the focus shrinks a plotted cursor again.
    auto g = cursorGraph();
    auto *c = new TQVKXYPointCursor(g.get());
    c->SetState(1);
    c->SetFocused(true);
    ASSERT_EQ(c->Size(), 5);
    c->SetFocused(false);
    EXPECT_EQ(c->Size(), 3);
    EXPECT_FALSE(c->ShowVertLine());
}

TEST(XYPointCursor, LooksByPixel)
{
    struct Case
    {
        const char *name;
        std::uint8_t state;
        bool focused;
        Color32 centre; // at the location
        Color32 rim;    // 3 pixels right of and below it (off the guides)
    };
    const Case cases[] = {
        {"moving: grey disc of 3", 0, false, PointCursorMovingColor, 0x00FFFFFFu},
        {"plotted: black disc of 3", 1, false, PointCursorPlottedColor, 0x00FFFFFFu},
        {"plotted and focused: gold ring about black", 1, true, PointCursorPlottedColor, PointCursorFocusColor},
    };
    for (const Case &k : cases) {
        auto g = cursorGraph();
        auto *c = new TQVKXYPointCursor(g.get());
        c->SetVisible(true);
        c->SetState(k.state);
        c->SetFocused(k.focused);
        c->MoveTo(5, 0, bsMoved);
        g->PaintBuffer();
        ASSERT_NE(c->Layer, nullptr) << k.name;
        const Bitmap32 &layer = c->Layer->bitmap;
        const int x = c->ViewX(), y = c->ViewY();
        EXPECT_LE(colorDistance(layer.pixel(x, y), k.centre), 8) << k.name;
        EXPECT_LE(colorDistance(layer.pixel(x + 3, y + 3), k.rim), 8) << k.name;
        // Well outside the symbol, off the guide lines, nothing is drawn.
        EXPECT_EQ(layer.pixel(x + 9, y + 9) >> 24, 0u) << k.name;
        writeEnlargedPng(g->ComposedImage(), "ledgerly_cursors",
                         k.state == 0 ? "moving"
                         : k.focused  ? "focused"
                                      : "plotted");
    }
}
