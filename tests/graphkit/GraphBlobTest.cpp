// Blobs: limits and snapping, the moved event, key steps, painting into
// their own layer, and the cursor and handle looks.

#include "GraphFrameSupport.h"

#include "graphkit/KVGraphBlob.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace {

// Moves, focuses and paints blobs on a small graph and checks three things: the stored location,
// what the handlers are told, and the pixels of the blob's own layer. A move passes through
// limits, grid or tick snapping and then OnMoved before it is stored, and a stored move repaints
// the layer if there is one. Tests that read a Layer call PaintBuffer after creating the blob,
// because that call supplies it. Blobs are created with the graph as owner and are freed with it,
// while a host on the stack has to be detached before it goes out of scope.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// The closing PaintBuffer lays the graph out, so the axes have their scale and pixel positions
// before a test asks for them. Both ranges are -10 to 10, which are also the limits that a blob on
// this graph is held to.
std::unique_ptr<TKVXYGraph> blobGraph()
{
    auto g = fakeGraph(321, 321);
    g->AxisX()->SetRange(-10, 10);
    g->AxisY()->SetRange(-10, 10);
    g->PaintBuffer();
    return g;
}

// Counts its paints.
class CountingBlob : public TKVGraphShapeBlob
{
public:
    using TKVGraphShapeBlob::TKVGraphShapeBlob;
    int Paints = 0;
    void PaintSymbol(Bitmap32 &Bitmap, TFixedPoint Center) override
    {
        // Counting before the base call leaves the picture unchanged, so the same blob can serve
        // for pixel checks as well.
        ++Paints;
        TKVGraphShapeBlob::PaintSymbol(Bitmap, Center);
    }
};

// Stands in for the window and counts the requests to show a new picture. A test compares counts
// before and after a move, as PaintBuffer and earlier moves may have added to them.
struct CountingHost : IKVGraphHost
{
    int Invalidates = 0;
    void GraphInvalidate() override { ++Invalidates; }
    void ClearChildControls(int) override {}
};

} // namespace

TEST(GraphBlob, LimitsAndSnapping)
{
    struct Case
    {
        const char *name;
        double interval, origin, x, expected;
    };
    // The value is divided by the step, rounded and multiplied back: 3.26 / 0.5 = 6.52 gives 7,
    // hence 3.5. With an origin of 0.25 the grid points are 0.25 + 0.5k, so the highest one inside
    // the limits is 9.75 and the lowest is -9.75, since -10.25 would lie outside. Exact halves go
    // to the even neighbour, 2.5 to 2 and 3.5 to 4.
    const Case cases[] = {
        {"snapped up", 0.5, 0, 3.26, 3.5},
        {"limited", 0.5, 0, 12, 10},
        {"limited below", 0.5, 0, -12, -10},
        {"origin moves the upper limit", 0.5, 0.25, 12, 9.75},
        {"origin moves the lower limit", 0.5, 0.25, -12, -9.75},
        {"half to even down", 1, 0, 2.5, 2},
        {"half to even up", 1, 0, 3.5, 4},
        {"NaN is the lower limit", 0, 0, NaN, -10},
        {"NaN on a grid is the lowest grid point", 0.5, 0.25, NaN, -9.75},
        {"minus infinity", 0, 0, -Inf, -10},
        {"no grid keeps the value", 0, 0, 3.26, 3.26},
        {"a tiny step is no grid", 1e-9, 0, 3.26, 3.26},
    };
    for (const Case &c : cases) {
        auto g = blobGraph();
        auto *b = new TKVGraphBlob(g.get());
        b->SetSnapIntervalX(c.interval);
        b->SetSnapOriginX(c.origin);
        b->SetSnapIntervalY(c.interval);
        b->SetSnapOriginY(c.origin);
        // The same value goes to both coordinates, so each case checks X and Y in one move.
        b->MoveTo(c.x, c.x, bsMoved);
        EXPECT_DOUBLE_EQ(b->LocationX(), c.expected) << c.name;
        EXPECT_DOUBLE_EQ(b->LocationY(), c.expected) << c.name;
    }
    // Off a graph nothing is limited.
    TKVGraphBlob loose;
    loose.MoveTo(50, NaN, bsMoved);
    EXPECT_EQ(loose.LocationX(), 50);
    // The location setters limit too; a new grid moves the stored location.
    auto g = blobGraph();
    auto *b = new TKVGraphBlob(g.get());
    b->SetLocationX(30);
    EXPECT_EQ(b->LocationX(), 10);
    b->SetLocationY(3.3);
    // Setting the step snaps at once, without a move: the stored 3.3 becomes 3.
    b->SetSnapIntervalY(1);
    EXPECT_EQ(b->LocationY(), 3);
}

TEST(GraphBlob, SnapsToTicksWithoutAGrid)
{
    auto g = blobGraph();
    const TKVGraphTickList *ticks = g->AxisX()->TickList();
    ASSERT_TRUE(ticks && ticks->Count() > 2);
    const double tick = ticks->Items(1).Value;
    // Scale is in pixels per axis unit, so its inverse is the width of one pixel in axis units.
    // The distances to the tick below are stated in pixels this way.
    const double pixel = 1 / g->AxisX()->Scale();
    auto *b = new TKVGraphBlob(g.get());
    b->SnapToTicks = true;
    // A fifth of a pixel from the tick is close enough to land exactly on it, while the 2.2 pixels
    // tried next are too far and the value stays as given.
    b->MoveTo(tick + 0.2 * pixel, 0, bsMoved);
    EXPECT_EQ(b->LocationX(), tick);
    b->MoveTo(tick + 2.2 * pixel, 0, bsMoved);
    EXPECT_DOUBLE_EQ(b->LocationX(), tick + 2.2 * pixel);
    // A grid wins over the ticks.
    b->SetSnapIntervalX(0.3);
    b->MoveTo(tick + 0.2 * pixel, 0, bsMoved);
    // std::remainder gives the signed distance to the nearest multiple, so a result a hair below a
    // multiple of 0.3 also comes out near 0. std::fmod would give almost 0.3 there.
    EXPECT_NEAR(std::remainder(b->LocationX(), 0.3), 0, 1e-12);
}

TEST(GraphBlob, SmallMovesAreStoredAtEitherSign)
{
    // The relative tolerance that makes a move "no move" grows with large
    // positive values only: a move of 0.004 at -500000 is a move, while at
    // +500000 it is within the tolerance of 0.005 and nothing is stored.
    struct Case
    {
        const char *name;
        double from, to, stored;
    };
    // The tolerance at 500000 is 500000 * 1e-8 = 0.005, so a step of 0.004 is dropped and one of
    // 0.006 is kept. The step of 5e-9 is still far above the spacing of doubles at this size,
    // about 6e-11, so it is the comparison that drops it and not rounding in the sum.
    const Case cases[] = {
        {"negative, small step", -500000, -499999.996, -499999.996},
        {"negative, step below 1e-8", -500000, -500000 + 5e-9, -500000},
        {"positive, within the relative tolerance", 500000, 500000.004, 500000},
        {"positive, beyond it", 500000, 500000.006, 500000.006},
    };
    for (const Case &c : cases) {
        auto g = fakeGraph(321, 321);
        // The wide range keeps the limits out of play: 500000 is well inside it and is not cut
        // back.
        g->AxisX()->SetRange(-1e6, 1e6);
        g->AxisY()->SetRange(-1e6, 1e6);
        CountingHost host;
        g->SetHost(&host);
        auto *b = new CountingBlob(g.get());
        g->PaintBuffer();
        ASSERT_NE(b->Layer, nullptr);
        b->MoveTo(c.from, c.from, bsMoved);
        // The count is taken after the move to the starting point, which may paint too, so that
        // only the second move is measured.
        const int paints = b->Paints;
        b->MoveTo(c.to, c.to, bsMouseDrag);
        EXPECT_EQ(b->LocationX(), c.stored) << c.name;
        EXPECT_EQ(b->LocationY(), c.stored) << c.name;
        // A move that is stored paints the blob once; one that is dropped must not paint at all.
        EXPECT_EQ(b->Paints, paints + (c.stored == c.to ? 1 : 0)) << c.name;
        // The host is declared after the graph and so is destroyed first. Without this the graph
        // would hold a dangling host pointer while it is being destroyed.
        g->SetHost(nullptr);
    }
}

TEST(GraphBlob, MovedHandlerHasTheLastWord)
{
    auto g = blobGraph();
    auto *b = new TKVGraphBlob(g.get());
    QStringList seen;
    // X and Y arrive by reference after the limits were applied, so the handler sees 10 and not
    // the 12 that was asked for. What it writes back is stored as it stands, even the 50 that lies
    // outside the axis.
    b->OnMoved = [&](TKVGraphBlob *, double &X, double &, TKVGraphBlobState State) {
        seen << QString::number(X) + QLatin1Char('@') + QString::number(int(State));
        X = 50;
    };
    b->MoveTo(12, 1, bsMoved);
    EXPECT_EQ(seen, QStringList{QStringLiteral("10@3")});
    EXPECT_EQ(b->LocationX(), 50); // not limited again
    EXPECT_EQ(b->LocationY(), 1);
}

TEST(GraphBlob, AMoveRepaintsOnlyItsLayer)
{
    auto g = blobGraph();
    CountingHost host;
    g->SetHost(&host);
    auto *b = new CountingBlob(g.get());
    b->SetSize(3);
    g->PaintBuffer();
    ASSERT_NE(b->Layer, nullptr);
    ASSERT_FALSE(g->Stale);
    const int paints = b->Paints, invalidates = host.Invalidates;

    // A report that moves nothing neither paints nor invalidates.
    b->MoveTo(0, 0, bsMouseDown);
    b->MoveTo(0, 0, bsMouseUp);
    EXPECT_EQ(b->Paints, paints);
    EXPECT_EQ(host.Invalidates, invalidates);

    b->MoveTo(5, 5, bsMoved);
    EXPECT_FALSE(g->Stale);
    EXPECT_EQ(b->Paints, paints + 1);
    EXPECT_EQ(host.Invalidates, invalidates + 1);
    const Bitmap32 &layer = b->Layer->bitmap;
    // The symbol is painted partly transparent, with an alpha of 200 at its centre. The old place
    // at the origin must be back to fully transparent, or the blob would leave a trail behind it.
    EXPECT_EQ(alphaOf(layer.pixel(b->ViewX(), b->ViewY())), 200);
    EXPECT_EQ(layer.pixel(g->AxisX()->ValueToPixel(0), g->AxisY()->ValueToPixel(0)), 0x00FFFFFFu);
    const Bitmap32 composed = g->ComposedImage();
    // The blob shows in the composed image but not in the buffer, which is why a move can leave
    // the buffer as it is.
    EXPECT_NE(composed.pixel(b->ViewX(), b->ViewY()), g->Buffer().pixel(b->ViewX(), b->ViewY()));

    // With DisableRedraw set the new location is still stored, but the layer is not painted.
    b->DisableRedraw = true;
    b->MoveTo(-5, -5, bsMoved);
    EXPECT_EQ(b->Paints, paints + 1);
    EXPECT_EQ(b->LocationX(), -5);
    g->SetHost(nullptr);
}

TEST(GraphBlob, KeySteps)
{
    auto g = blobGraph();
    auto *b = new TKVGraphBlob(g.get());
    b->MoveTo(1, 1, bsMoved);
    QList<int> states;
    b->OnMoved = [&](TKVGraphBlob *, double &, double &, TKVGraphBlobState S) { states << S; };
    // The Y axis scale is negative, because values grow upward and pixel rows grow downward, so
    // its size is taken.
    const double unitsPerPixel = 1 / std::fabs(g->AxisY()->Scale());
    b->MoveByKey(0, 1); // up
    EXPECT_DOUBLE_EQ(b->LocationY(), 1 + unitsPerPixel);
    b->MoveByKey(1, 0);
    EXPECT_DOUBLE_EQ(b->LocationX(), 1 + 1 / g->AxisX()->Scale());
    // The blob is one pixel past 1 here, about 1.07, and the new grid takes it back to 1. The key
    // step then covers a whole grid step to 0.5; a step of one pixel would have been rounded back
    // to 1.
    b->SetSnapIntervalX(0.5);
    b->SetSnapIntervalY(0.5);
    b->MoveByKey(-1, -1);
    EXPECT_DOUBLE_EQ(b->LocationX(), 0.5);
    EXPECT_DOUBLE_EQ(b->LocationY(), 0.5);
    EXPECT_EQ(states.first(), int(bsKeyMove));
}

TEST(GraphBlob, ViewOfInfiniteLocations)
{
    // A blob that allows infinite coordinates shows them off the axis ends.
    class Unlimited : public TKVGraphBlob
    {
    public:
        using TKVGraphBlob::TKVGraphBlob;
        void GetMoveLimits(double &XMin, double &XMax, double &YMin, double &YMax) override
        {
            // The limits are what turns an infinite value into an axis end on an ordinary blob,
            // -Inf into -10 for instance. Opening them lets MoveTo store the infinity itself.
            XMin = YMin = -Inf;
            XMax = YMax = Inf;
        }
    };
    auto g = blobGraph();
    auto *b = new Unlimited(g.get());
    b->MoveTo(-Inf, Inf, bsMoved);
    EXPECT_EQ(b->ViewX(), g->AxisX()->StartPixel() - 10);
    EXPECT_EQ(b->ViewY(), g->AxisY()->EndPixel() + 10);
    // A key step brings an infinite coordinate back to the axis end.
    b->MoveByKey(1, -1);
    EXPECT_EQ(b->LocationX(), -10);
    EXPECT_EQ(b->LocationY(), 10);
}

TEST(GraphBlob, HidingAFocusedBlobDropsTheFocus)
{
    auto g = blobGraph();
    auto *b = new TKVGraphBlob(g.get());
    int gained = 0, lost = 0;
    b->OnFocusGained = [&](QObject *) { ++gained; };
    b->OnFocusLost = [&](QObject *) { ++lost; };
    b->SetFocused(true);
    EXPECT_EQ(g->FocusedBlob, b);
    // Hiding must clear the graph's FocusedBlob and report the loss once, otherwise an unseen blob
    // would still be the focused one.
    b->SetVisible(false);
    EXPECT_EQ(g->FocusedBlob, nullptr);
    EXPECT_EQ(gained, 1);
    EXPECT_EQ(lost, 1);
    // A blob of another graph takes no focus here and leaves none.
    auto other = blobGraph();
    auto *foreign = new TKVGraphBlob(other.get());
    b->SetVisible(true);
    b->SetFocused(true);
    g->SetFocusedBlob(foreign);
    EXPECT_EQ(g->FocusedBlob, nullptr);
}

TEST(GraphBlob, CursorShowsGuidesOnlyWhenFocusedAndNotPlain)
{
    auto g = blobGraph();
    auto *c = new TGraphCursor(g.get());
    EXPECT_TRUE(c->FollowMouse());
    // A cursor enters itself as the graph's FollowBlob on creation; no call by the test is needed.
    EXPECT_EQ(g->FollowBlob, c);
    EXPECT_TRUE(c->StickyFocus);
    EXPECT_EQ(c->Size(), 3);
    EXPECT_FALSE(c->ShowVertLine() || c->ShowHorzLine());
    c->SetFocused(true);
    EXPECT_TRUE(c->ShowVertLine() && c->ShowHorzLine());
    g->PaintBuffer();
    const Bitmap32 &layer = c->Layer->bitmap;
    // A grey dot at the location and dotted lines across the plot.
    EXPECT_EQ(layer.pixel(c->ViewX(), c->ViewY()), 0xFF999999u);
    int guide = 0;
    for (int y = g->PlotRect.Top; y < g->PlotRect.Bottom; ++y)
        guide += alphaOf(layer.pixel(c->ViewX(), y)) > 0;
    // The upper bound tells a dotted line from a solid one, which would mark every row of the
    // plot. The lower bound makes sure that the line runs along the plot and is not just the dot
    // at the centre.
    EXPECT_GT(guide, 50);
    EXPECT_LT(guide, g->PlotRect.Height() - 10);
    c->SetPlain(true);
    EXPECT_FALSE(c->ShowVertLine() || c->ShowHorzLine());
    // Gaining focus switches the guides on for an ordinary cursor, so the focus is dropped and
    // taken again to show that a plain one stays without them.
    c->SetFocused(false);
    c->SetFocused(true);
    EXPECT_FALSE(c->ShowVertLine());
    g->PaintBuffer();
    // Transparent white means that nothing was painted here: a plain cursor has no dot either.
    EXPECT_EQ(c->Layer->bitmap.pixel(c->ViewX(), c->ViewY()), 0x00FFFFFFu);
}

TEST(GraphBlob, HandleLookAndHitArea)
{
    auto g = blobGraph();
    auto *h = new TGraphHandle(g.get());
    h->MoveTo(2, 2, bsMoved);
    EXPECT_FALSE(h->FollowMouse());
    EXPECT_FALSE(h->StickyFocus);
    g->PaintBuffer();
    const int x = h->ViewX(), y = h->ViewY();
    EXPECT_EQ(h->Layer->bitmap.pixel(x, y), HandleFillColor());
    // The square look reaches 3 pixels from the centre, where its edge is drawn, and 5 pixels out
    // the layer is empty.
    EXPECT_EQ(h->Layer->bitmap.pixel(x + 3, y), HandleEdgeColor());
    EXPECT_EQ(alphaOf(h->Layer->bitmap.pixel(x + 5, y)), 0);
    h->SetFocused(true);
    g->PaintBuffer();
    EXPECT_EQ(h->Layer->bitmap.pixel(x, y), HandleFocusColor());
    EXPECT_EQ(h->Layer->bitmap.pixel(x - 3, y + 1), HandleEdgeColor());
    auto *ax = g->AxisX();
    auto *ay = g->AxisY();
    // HitTest takes axis units, so the pixel offsets are converted first. The hit area reaches 4
    // pixels each way, corners included, one more than the drawn edge; 5 pixels away is a miss.
    EXPECT_EQ(h->HitTest(ax->PixelToValue(x + 4), ay->PixelToValue(y - 4)), h);
    EXPECT_EQ(h->HitTest(ax->PixelToValue(x + 5), ay->PixelToValue(y)), nullptr);
    // Round handles are circles of the same colours.
    h->Round = true;
    // Round is a plain field and assigning it paints nothing, so the layer has to be redrawn by
    // hand.
    h->Redraw();
    EXPECT_EQ(h->Layer->bitmap.pixel(x, y), HandleFocusColor());
    // The point (3, 3) is about 4.2 pixels from the centre, outside a circle of radius 3 but on
    // the corner of the square look.
    EXPECT_EQ(alphaOf(h->Layer->bitmap.pixel(x + 3, y + 3)), 0);
}
