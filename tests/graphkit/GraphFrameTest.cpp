// The graph frame: plot rectangle and aspect layouts, the fixed paint order,
// the region pass, parts by class and tag, blob layers, repainting only
// when stale, and the window that shows a frame.

#include "GraphFrameSupport.h"

#include "graphkit/GraphObjects.h"
#include "graphkit/KVGraphWidget.h"

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStringList>

#include <cmath>
#include <functional>
#include <vector>

namespace {

// Builds graphs of a known size with fake text, lets PaintBuffer lay them out and paint them, and
// compares plot rectangles, call logs and single pixels with values worked out by hand. Painting
// runs from layout through the mask and region pass to shapes, plots, markers and labels, while
// blobs go to layers that ComposedImage puts on top of the buffer. Many pixel checks rest on the
// default 400 x 300 layout, with the plot at (70, 20)-(330, 280), the origin at (200, 150) and 13
// pixels a unit; a change to margins or fake glyph sizes moves them. Parts belong to the graph
// they were created with, and the later tests cover clearing, copying and moving them and the
// window around the frame.
constexpr Color32 WhitePx = 0xFFFFFFFFu;
constexpr Color32 RedPx = 0xFFFF0000u;
// The background of the frame outside the plot; inside the plot the background is white. Pixels
// are compared as whole ARGB values, so the alpha byte has to be given too.
constexpr Color32 FacePx = 0xFFF0F0F0u;

// Marks the graph stale first, so that PaintBuffer lays it out again even when the setup changed
// only a plain field such as IsotropicAlignTop. The rectangle is a result of painting and is not
// valid before it.
TKVRect plotRectOf(TKVCustomGraph &G)
{
    G.Stale = true;
    G.PaintBuffer();
    return G.PlotRect;
}

} // namespace

TEST(GraphFrame, PlotRectangles)
{
    // 400 x 300 with the fake font: the Y axis labels ("-8", 17 x 13) want
    // 3 pixels left and 6 above and below; the margins of 20 win.
    struct Case
    {
        const char *name;
        std::function<void(TKVXYGraph &)> setup;
        TKVRect rect;
    };
    // Margins of 20 leave 360 x 260 pixels. By default both ranges are 20 units, so 18 pixels a
    // unit would fit across but only 13 down; 13 is used for both, the plot becomes 260 wide, and
    // half of the spare 100 columns puts its left side at 20 + 50 = 70.
    const Case cases[] = {
        {"default: isotropic, width shrunk and centred", [](TKVXYGraph &) {}, {70, 20, 330, 280}},
        {"not isotropic", [](TKVXYGraph &G) { G.SetIsotropic(false); }, {20, 20, 380, 280}},
        {"isotropic, height shrunk and centred", [](TKVXYGraph &G) { G.AxisY()->SetRange(-5, 5); },
         {20, 60, 380, 240}},
        {"isotropic aligned at the top",
         [](TKVXYGraph &G) {
             // Across, 360 / 20 = 18 pixels a unit; down, 260 / 10 = 26. The smaller 18 makes the
             // plot 180 high. Centred it would run from 60 to 240, and aligned at the top the
             // spare 80 rows all stay below it.
             G.AxisY()->SetRange(-5, 5);
             G.IsotropicAlignTop = true;
         },
         {20, 20, 380, 200}},
        {"square, centred across",
         [](TKVXYGraph &G) {
             // The side of the square is the shorter of 360 and 260, whatever the axis ranges are,
             // and the spare 100 columns are shared between left and right.
             G.SetIsotropic(false);
             G.SetSquareGraph(true);
             G.AxisY()->SetRange(-5, 5);
         },
         {70, 20, 330, 280}},
        {"square is not used when isotropic",
         [](TKVXYGraph &G) {
             // Isotropic is on by default and wins, so the result is the one for equal scales at
             // 18 pixels a unit and not a square of 260.
             G.SetSquareGraph(true);
             G.AxisY()->SetRange(-5, 5);
         },
         {20, 60, 380, 240}},
        {"no margins: the room the axes want",
         [](TKVXYGraph &G) {
             // With margins of zero the room that the axes want is no longer covered by something
             // larger and shows directly in the rectangle: 3 on the left, 6 at the top and 300 - 6
             // = 294 at the bottom.
             G.SetIsotropic(false);
             G.SetMargins(0, 0, 0, 0);
         },
         {3, 6, 400, 294}},
        {"extra margins come off after the margins",
         [](TKVXYGraph &G) {
             // Extra margins are added to the ordinary ones and do not compete with them for the
             // larger value: 20 + 10 = 30 on the left and 280 - 5 = 275 at the bottom.
             G.SetIsotropic(false);
             G.SetExtraMarginLeft(10);
             G.SetExtraMarginBottom(5);
         },
         {30, 20, 380, 275}},
        {"a title takes its height at the top",
         [](TKVXYGraph &G) {
             // One line of fake text is 10 + 3 = 13 pixels high, so the top moves from 6 to 19.
             G.SetIsotropic(false);
             G.SetMargins(0, 0, 0, 0);
             G.SetTitle(QStringLiteral("Title"));
         },
         {3, 19, 400, 294}},
        {"a title below",
         [](TKVXYGraph &G) {
             // The same 13 pixels now come off the bottom, 294 - 13 = 281, and the top goes back
             // to 6.
             G.SetIsotropic(false);
             G.SetMargins(0, 0, 0, 0);
             G.SetTitle(QStringLiteral("Title"));
             G.SetTitlePosition(tpBottom);
         },
         {3, 6, 400, 281}},
        {"no automatic room", [](TKVXYGraph &G) {
             G.SetIsotropic(false);
             G.SetMargins(0, 0, 0, 0);
             G.SetAutoAdjustMargins(false);
         },
         {0, 0, 400, 300}},
        {"margins wider than the control: one pixel in the middle",
         [](TKVXYGraph &G) {
             // The left side would be at 250 and the right side at 400 - 250 = 150, so the sides
             // cross. The plot then falls back to a single pixel at the middle of the control,
             // which keeps its width and height above zero.
             G.SetIsotropic(false);
             G.SetMargins(250, 200, 250, 200);
         },
         {200, 150, 201, 151}},
    };
    for (const Case &c : cases) {
        auto g = fakeGraph(400, 300);
        c.setup(*g);
        const TKVRect r = plotRectOf(*g);
        EXPECT_EQ(r, c.rect) << c.name << ": got " << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
        // The axes span the plot rectangle.
        EXPECT_EQ(g->AxisX()->StartPixel(), r.Left) << c.name;
        // The Y axis starts at the bottom because its values grow upward while pixel rows are
        // counted downward.
        EXPECT_EQ(g->AxisY()->StartPixel(), r.Bottom) << c.name;
    }
}

TEST(GraphFrame, IsotropicScalesAreEqual)
{
    auto g = fakeGraph(400, 300);
    // Ranges of 20 and 4 units would give two different scales if each axis simply filled its
    // side. The scales are equal in size but opposite in sign, since Y runs against the pixel
    // rows.
    g->AxisX()->SetRange(-3, 17);
    g->AxisY()->SetRange(0, 4);
    plotRectOf(*g);
    EXPECT_DOUBLE_EQ(g->AxisX()->Scale(), -g->AxisY()->Scale());
}

TEST(GraphFrame, ZeroXRangeCollapsesThePlotAndPaintsOnlyTheBackground)
{
    auto g = fakeGraph(100, 80);
    // A range of zero width has no usable scale. The plot is given no height, and the parts are
    // not painted.
    g->AxisX()->SetRange(3, 3);
    // The region fills in red by default, so if any of it were painted, the count of pixels that
    // differ from the background would not be 0.
    new TKVGraphRegion(g.get());
    g->PaintBuffer();
    EXPECT_EQ(g->PlotRect.Top, g->PlotRect.Bottom);
    EXPECT_EQ(countNot(g->Buffer(), FacePx), 0);
}

namespace {

// The log that the parts below write to. They use it without a null check, so it has to be set
// before the first paint, and it must not outlive the list it points to.
QStringList *paintLog = nullptr;

class LoggedShape : public TKVGraphShape
{
public:
    using TKVGraphShape::TKVGraphShape;
    void Paint(Bitmap32 &, bool, Color32) override { *paintLog << QStringLiteral("shape"); }
};

// Logs the mask colour as eight hex digits with leading zeros, so the text always has the same
// width. The marker has an entry of its own because it is painted in a later pass than the fill.
class LoggedRegion : public TKVGraphRegion
{
public:
    using TKVGraphRegion::TKVGraphRegion;
    void Paint(Bitmap32 &, bool, Color32 M) override
    {
        *paintLog << QStringLiteral("region %1").arg(M, 8, 16, QLatin1Char('0'));
    }
    void PaintMarker(Bitmap32 &) override { *paintLog << QStringLiteral("marker"); }
};

class LoggedLabel : public TKVGraphLabel
{
public:
    // The name tells two labels apart in the log, which the class alone could not do.
    LoggedLabel(QObject *Owner, const char *Name)
        : TKVGraphLabel(Owner), m_name(QString::fromLatin1(Name))
    {
    }
    void Paint(Bitmap32 &, bool, Color32) override { *paintLog << m_name; }

private:
    QString m_name;
};

} // namespace

TEST(GraphFrame, PaintOrder)
{
    QStringList log;
    paintLog = &log;
    auto g = fakeGraph();
    new LoggedLabel(g.get(), "label on top");
    // This label is created first and has to be painted last, so the flag must outweigh the order
    // of creation.
    g->GetLabel(0)->SetOnTop(true);
    new LoggedLabel(g.get(), "label");
    // One PaintBuffer calls a plot twice, first with AsMask to lay down the boundaries for the
    // regions and later to draw it.
    new LambdaPlot(g.get(), [&](TKVGraphCustomPlot &, Bitmap32 &, bool AsMask, Color32 M) {
        log << (AsMask ? QStringLiteral("plot mask %1").arg(M, 8, 16, QLatin1Char('0')) : QStringLiteral("plot"));
    });
    auto *hidden = new LambdaPlot(g.get(), [&](TKVGraphCustomPlot &, Bitmap32 &, bool AsMask, Color32) {
        log << (AsMask ? QStringLiteral("hidden plot mask") : QStringLiteral("hidden plot"));
    });
    // A hidden plot still takes part in the mask pass, so it bounds regions without being seen,
    // but it is left out when the plots are drawn.
    hidden->SetVisible(false);
    auto *unbounding = new LambdaPlot(g.get(), [&](TKVGraphCustomPlot &, Bitmap32 &, bool AsMask, Color32) {
        log << (AsMask ? QStringLiteral("no-region plot mask") : QStringLiteral("no-region plot"));
    });
    // NoRegion is the opposite case: the plot is drawn but left out of the mask pass, so a fill
    // runs through it.
    unbounding->SetNoRegion(true);
    unbounding->SetNoClip(true);
    new LoggedShape(g.get());
    new LoggedRegion(g.get());
    g->PaintBuffer();
    // The shape was created after the plots and the region last of all, yet they come before the
    // plots here: the kind of part sets the order, not its age.
    EXPECT_EQ(log.join(u'|'), QStringLiteral("plot mask fffefefe|hidden plot mask|region 00010101|shape|plot|"
                                             "no-region plot|marker|label|label on top"));
    // The list is local to this test, so the shared pointer is cleared before the list goes away.
    paintLog = nullptr;
}

TEST(GraphFrame, RepaintsOnlyWhenStale)
{
    auto g = fakeGraph();
    auto *plot = new CirclePlot(g.get());
    g->PaintBuffer();
    g->PaintBuffer();
    // One count for two calls shows that the second found nothing to do. It also shows that
    // without a region on the graph the mask pass is skipped, as it would have added a paint of
    // its own.
    EXPECT_EQ(plot->Paints, 1);
    g->AxisX()->SetTickSpacing(1);
    EXPECT_TRUE(g->Stale);
    g->PaintBuffer();
    EXPECT_EQ(plot->Paints, 2);
    // The colour and the new size both make the graph stale, but they are settled by a single
    // repaint, so the count goes from 2 to 3.
    plot->SetColor(clRed);
    g->Resize(401, 300);
    g->PaintBuffer();
    EXPECT_EQ(plot->Paints, 3);
    plot->SetColor(clRed); // the same value: nothing to do
    EXPECT_FALSE(g->Stale);
}

TEST(GraphFrame, AFailingPartIsSkippedAndTheRestPaints)
{
    auto g = fakeGraph();
    auto *bad = new CirclePlot(g.get(), 0, 0, 2);
    // The exception is thrown in both passes. It must stop only this plot: the other circle still
    // has to reach the mask, or the blue fill would have no boundary there.
    bad->Throw = true;
    auto *good = new CirclePlot(g.get(), 0, 0, 5);
    good->SetColor(clRed);
    auto *region = new TKVGraphRegion(g.get());
    region->SetColor(clBlue);
    EXPECT_NO_THROW(g->PaintBuffer());
    EXPECT_EQ(bad->Paints, 2); // in the region pass and in the plot pass
    EXPECT_EQ(good->Paints, 2);
    // The region inside the good circle and the circle itself are there.
    EXPECT_EQ(g->Buffer().pixel(220, 170), 0xFF0000FFu);
    EXPECT_EQ(g->Buffer().pixel(200, 150 - 65), RedPx);
}

namespace {

// A graph with a circle of radius 5 about the origin (65 pixels: the plot
// is (70, 20)-(330, 280) at 13 pixels a unit, the origin at (200, 150)).
struct RegionFixture
{
    RegionFixture()
    {
        // Without axes nothing but the fills is drawn in the plot; the
        // plot rectangle stays the same.
        g->AxisX()->SetVisible(false);
        g->AxisY()->SetVisible(false);
    }
    // The graph has to stay the first member: members are initialised in the order of declaration,
    // and the circle and the region take it as their owner.
    std::unique_ptr<TKVXYGraph> g = fakeGraph();
    CirclePlot *circle = new CirclePlot(g.get());
    TKVGraphRegion *region = new TKVGraphRegion(g.get());
    double dist(int X, int Y) const { return std::hypot(X - 200, Y - 150); }
};

} // namespace

TEST(GraphFrame, RegionFillsTheDiscWithItsBoundaryAtHalfStrength)
{
    RegionFixture f;
    f.circle->SetVisible(false); // bounds the fill without being drawn
    f.g->PaintBuffer();
    const Bitmap32 &b = f.g->Buffer();
    // The fill reaches the boundary pixels at about half strength, so there the red is blended
    // over white with 0x7F of 0xFF.
    const Color32 half = blendColor32(WhitePx, RedPx, 0x7F);
    int halves = 0;
    const TKVRect p = f.g->PlotRect;
    for (int y = p.Top; y < p.Bottom; ++y)
        for (int x = p.Left; x < p.Right; ++x) {
            const Color32 c = b.pixel(x, y);
            const double d = f.dist(x, y);
            // The circle has a radius of 65 pixels. Within 2 pixels of it the exact colour depends
            // on how the ellipse is rasterised, so that band may hold full red, white or the half
            // tone but nothing else.
            if (d < 63)
                ASSERT_EQ(c, RedPx) << x << "," << y;
            else if (d > 67)
                ASSERT_EQ(c, WhitePx) << x << "," << y;
            else if (c == half)
                ++halves;
            else
                ASSERT_TRUE(c == RedPx || c == WhitePx) << std::hex << c;
        }
    // The circumference is about 2 * 3.14 * 65 = 408 pixels, so 200 is a loose lower bound that
    // does not depend on the exact pixels of the circle.
    EXPECT_GT(halves, 200); // the circle's own pixels
}

TEST(GraphFrame, RegionOutsideEveryCurveFillsThePlotUpToTheFrame)
{
    RegionFixture f;
    // The seed at (8, 8) is 104 pixels right of the origin and 104 above it, about 147 away and so
    // outside the circle of 65.
    f.region->SetLocationX(8);
    f.region->SetLocationY(8);
    f.g->PaintBuffer();
    const Bitmap32 &b = f.g->Buffer();
    const TKVRect p = f.g->PlotRect;
    EXPECT_EQ(b.pixel(p.Left, p.Top), RedPx);
    // For the fill the right and bottom sides are exclusive, so the last column and row that it
    // covers are Right - 1 and Bottom - 1.
    EXPECT_EQ(b.pixel(p.Right - 1, p.Top), RedPx);
    EXPECT_EQ(b.pixel(p.Left, p.Bottom - 1), RedPx);
    EXPECT_EQ(b.pixel(p.Left - 1, p.Top), FacePx); // nothing outside the plot
    EXPECT_EQ(b.pixel(p.Left, p.Top - 1), FacePx);
    EXPECT_EQ(b.pixel(220, 170), WhitePx);       // the disc is not reached
}

TEST(GraphFrame, RegionColoursAndSeedOffsets)
{
    struct Case
    {
        const char *name;
        TColor color;
        int offsetX, offsetY;
        Color32 atCentre, outside;
    };
    // An offset is in pixels and is added to the seed. Moving it 100 across or 90 up takes it past
    // the radius of 65, so the fill lands outside and the disc stays white.
    const Case cases[] = {
        {"black stays black", clBlack, 0, 0, 0xFF000000u, WhitePx},
        {"offset out of the disc", clRed, 100, 0, WhitePx, RedPx},
        {"offset y counts upward", clRed, 0, 90, WhitePx, RedPx},
    };
    for (const Case &c : cases) {
        RegionFixture f;
        f.region->SetColor(c.color);
        f.region->SetOffsetX(c.offsetX);
        f.region->SetOffsetY(c.offsetY);
        f.g->PaintBuffer();
        // The first point is about 28 pixels from the centre and inside the disc. The second is
        // about 149 away, outside the disc but still in the plot.
        EXPECT_EQ(f.g->Buffer().pixel(220, 170), c.atCentre) << c.name;
        EXPECT_EQ(f.g->Buffer().pixel(300, 260), c.outside) << c.name;
    }
    // The seed moved up by 90 pixels lands above the disc, not below it.
    RegionFixture f;
    f.region->SetOffsetY(90);
    f.g->PaintBuffer();
    EXPECT_EQ(f.region->SeedPixel(), QPoint(200, 60));
}

TEST(GraphFrame, PlotsAreClippedToThePlotRectExtendedRightAndDown)
{
    for (bool noClip : {false, true}) {
        auto g = fakeGraph();
        // The plot tries to paint the whole bitmap, so what turns red shows the clip itself. The
        // mask call is left alone, as only the drawing pass is tested.
        auto *plot = new LambdaPlot(g.get(), [](TKVGraphCustomPlot &, Bitmap32 &B, bool AsMask, Color32) {
            if (!AsMask)
                B.fillRect(0, 0, B.width(), B.height(), RedPx);
        });
        plot->SetNoClip(noClip);
        g->PaintBuffer();
        const TKVRect p = g->PlotRect;
        const Bitmap32 &b = g->Buffer();
        // The clip is one pixel larger than PlotRect on the right and at the bottom, because the
        // axes end on exactly those pixels and a curve at the end of its range would lose them
        // otherwise. On the left there is no such extra pixel.
        EXPECT_EQ(b.pixel(p.Right, p.Bottom), RedPx);
        EXPECT_EQ(b.pixel(p.Right + 1, p.Top) == RedPx, noClip);
        EXPECT_EQ(b.pixel(p.Left - 1, p.Top) == RedPx, noClip);
        EXPECT_EQ(b.pixel(p.Left, p.Bottom + 1) == RedPx, noClip);
    }
}

TEST(GraphFrame, PartsByClassAndOrder)
{
    auto g = fakeGraph();
    auto *r1 = new TKVGraphRegion(g.get());
    auto *plot = new CirclePlot(g.get());
    auto *r2 = new TKVGraphRegion(g.get());
    EXPECT_EQ(g->GetPartCount(), 3);
    // The index runs over the parts kind by kind and by age only within a kind, so the second
    // region comes before the plot that is older than it.
    EXPECT_EQ(g->GetPart(0), r1);
    EXPECT_EQ(g->GetPart(1), r2);
    EXPECT_EQ(g->GetPart(2), plot);
    // An index outside the list gives nullptr on either side, so a caller can walk the parts until
    // it meets one.
    EXPECT_EQ(g->GetPart(3), nullptr);
    EXPECT_EQ(g->GetPart(-1), nullptr);

    auto *label = new TKVGraphLabel(g.get());
    auto *shape = new TKVGraphShape(g.get());
    auto *blob = new SquareBlob(g.get(), QPoint(5, 5), RedPx);
    // The full order of kinds is regions, shapes, plots, labels, blobs. Code that stores an index
    // must expect it to shift when a part of an earlier kind is added.
    const QList<TKVGraphPart *> expected{r1, r2, shape, plot, label, blob};
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(g->GetPart(i), expected[i]) << i;
    // A part owned by a part belongs to the same graph but is not filed.
    auto *sub = new TKVGraphLabel(label);
    EXPECT_EQ(sub->GetGraph(), g.get());
    EXPECT_EQ(g->GetLabelCount(), 1);
    // Deleting a part directly takes it off the graph's lists, and the parts after it move up.
    delete r1;
    EXPECT_EQ(g->GetRegionCount(), 1);
    EXPECT_EQ(g->GetPart(0), r2);
}

TEST(GraphFrame, ClearPartsByTag)
{
    auto g = fakeGraph();
    // Adds one part of each of the five kinds under the given tag, so that every kind can be
    // checked after a clear.
    auto add = [&](int Tag) {
        for (TKVGraphPart *p : std::initializer_list<TKVGraphPart *>{
                 new TKVGraphRegion(g.get()), new CirclePlot(g.get()), new TKVGraphLabel(g.get()),
                 new TKVGraphShape(g.get()), new SquareBlob(g.get(), QPoint(), RedPx)})
            p->SetTag(Tag);
    };
    add(7);
    add(0);
    add(3);
    // The argument is the tag to keep and not the tag to remove. Of the three sets only the one
    // tagged 7 survives, apart from the blobs.
    g->ClearParts(7);
    EXPECT_EQ(g->GetRegionCount(), 1);
    EXPECT_EQ(g->GetPlotCount(), 1);
    EXPECT_EQ(g->GetLabelCount(), 1);
    EXPECT_EQ(g->GetShapeCount(), 1);
    EXPECT_EQ(g->GetBlobCount(), 3); // blobs are never cleared
    EXPECT_EQ(g->GetRegion(0)->Tag(), 7);
    g->ClearParts(0);
    // The parts tagged 7 go now as well, and what is left are the three blobs.
    EXPECT_EQ(g->GetPartCount(), 3);
    g->Clear();
    EXPECT_EQ(g->GetPartCount(), 3);
}

// A clear frees its parts as a batch; what it keeps is left as it was: the
// kept parts and any other child stay the graph's children in their order,
// a freed part sees its graph to the end (a blob group forgets its members
// through it), and a part freed with another (a drawn object's label, kept
// by tag but owned by its object) is gone with it.
TEST(GraphFrame, AClearLeavesTheRestOfTheGraphAsItWas)
{
    class Witness : public CirclePlot
    {
    public:
        Witness(QObject *Owner, std::vector<TKVCustomGraph *> &Seen) : CirclePlot(Owner), m_seen(Seen) {}
        // Runs before the destructors of the base classes, so it records what a derived part sees
        // of its graph at the last moment when it can still use it.
        ~Witness() override { m_seen.push_back(GetGraph()); }

    private:
        std::vector<TKVCustomGraph *> &m_seen;
    };
    // Declared before the graph, so it is still there when the graph's destruction makes the last
    // witness write to it.
    std::vector<TKVCustomGraph *> seen;
    auto g = fakeGraph();
    auto *keptLabel = new TKVGraphLabel(g.get());
    keptLabel->SetTag(-1);
    auto *object = new TGraphPointObject(g.get());
    object->CreateLabel(nullptr);
    auto *other = new QObject(g.get());
    for (int i = 0; i < 3; ++i)
        new Witness(g.get(), seen);
    auto *keptRegion = new TKVGraphRegion(g.get());
    keptRegion->SetTag(-1);
    auto *blob = new SquareBlob(g.get(), QPoint(), RedPx);
    // Eight children were created here by hand; the ninth is the label that the point object made,
    // which is also a direct child of the graph.
    ASSERT_EQ(g->children().size(), 9);
    ASSERT_TRUE(object->GetLabel());

    g->ClearParts(-1);
    EXPECT_EQ(g->children(), (QObjectList{keptLabel, other, keptRegion, blob}));
    // The plain QObject is a child of the graph but not a part, so four children make three parts.
    EXPECT_EQ(g->GetPartCount(), 3);
    EXPECT_EQ(g->GetLabel(0), keptLabel);
    // Three entries, each with the live graph: a part must not be cut off from its graph before
    // its destructor has run.
    EXPECT_EQ(seen, std::vector<TKVCustomGraph *>(3, g.get()));
    for (QObject *c : g->children()) {
        if (auto *p = qobject_cast<TKVGraphPart *>(c)) {
            EXPECT_EQ(p->GetGraph(), g.get());
        }
    }

    // The graph frees what is left with itself, each part still seeing it.
    new Witness(g.get(), seen);
    g.reset();
    EXPECT_EQ(seen.size(), 4u);
    // After reset g.get() is null, so the recorded pointer can no longer be compared with the
    // graph and is only checked for being set.
    EXPECT_NE(seen.back(), nullptr);
}

TEST(GraphFrame, AFreedPartIsForgottenByTheInteraction)
{
    auto g = fakeGraph();
    auto *blob = new SquareBlob(g.get(), QPoint(), RedPx);
    auto *label = new TKVGraphLabel(g.get());
    auto *plot = new CirclePlot(g.get());
    // These are raw pointers that the mouse and key handling goes through. Each has to be cleared
    // when its part is deleted, even though the deletion does not go through the graph, or the
    // next event would use freed memory.
    g->DraggedBlob = g->FocusedBlob = g->FollowBlob = blob;
    g->HoverLabel = label;
    g->ClickedPlot = plot;
    delete blob;
    delete label;
    delete plot;
    EXPECT_EQ(g->DraggedBlob, nullptr);
    EXPECT_EQ(g->FocusedBlob, nullptr);
    EXPECT_EQ(g->FollowBlob, nullptr);
    EXPECT_EQ(g->HoverLabel, nullptr);
    EXPECT_EQ(g->ClickedPlot, nullptr);
}

TEST(GraphFrame, BlobLayers)
{
    auto g = fakeGraph();
    auto *a = new SquareBlob(g.get(), QPoint(10, 10), RedPx);
    auto *b = new SquareBlob(g.get(), QPoint(30, 10), 0xFF0000FFu);
    auto *hidden = new SquareBlob(g.get(), QPoint(50, 10), RedPx);
    hidden->SetVisible(false);
    g->PaintBuffer();
    ASSERT_EQ(g->Layers().count(), 2);
    // Visible blobs get one layer each, in the order of creation, and Layer points into the
    // graph's own list. A hidden blob gets none, so code that uses Layer has to allow for null.
    EXPECT_EQ(a->Layer, &g->Layers().at(0));
    EXPECT_EQ(b->Layer, &g->Layers().at(1));
    EXPECT_EQ(hidden->Layer, nullptr);
    // The buffer holds no blob; the composed picture shows them.
    EXPECT_EQ(g->Buffer().pixel(10, 10), FacePx);
    const Bitmap32 composed = g->ComposedImage();
    EXPECT_EQ(composed.pixel(10, 10), RedPx);
    EXPECT_EQ(composed.pixel(30, 10), 0xFF0000FFu);
    EXPECT_EQ(composed.pixel(50, 10), FacePx);
    // The squares cover columns 8 to 12 and 28 to 32, so column 20 between them shows the buffer
    // through both transparent layers.
    EXPECT_EQ(composed.pixel(20, 10), FacePx);
}

TEST(GraphFrame, CopyPartsByTagAndMoveOwner)
{
    auto source = fakeGraph();
    auto *keep = new TKVGraphLabel(source.get());
    keep->SetTag(1);
    keep->SetText(QStringLiteral("copied"));
    // The font is taken as a copy, changed and set again, because changing the copy alone does not
    // reach the label.
    TKVEqFont font = keep->Font();
    font.Size = 14;
    keep->SetFont(font);
    keep->SetLocationUnits(TKVGraphLocationUnits::XAxis);
    auto *shape = new TKVGraphShape(source.get());
    shape->SetTag(2);
    shape->AddPoint(MakeGraphPt(1, 2));
    shape->AddPoint(MakeGraphPt(3, 4));
    (new TKVGraphLabel(source.get()))->SetTag(5);

    auto dest = fakeGraph();
    // Only parts with a listed tag are copied, so the label tagged 5 stays behind. The copies
    // belong to the new graph, and the source keeps both of its labels.
    dest->CopyPartsByTag(source.get(), {1, 2});
    ASSERT_EQ(dest->GetLabelCount(), 1);
    ASSERT_EQ(dest->GetShapeCount(), 1);
    EXPECT_EQ(dest->GetLabel(0)->Text(), QStringLiteral("copied"));
    EXPECT_EQ(dest->GetLabel(0)->Font().Size, 14);
    EXPECT_EQ(dest->GetLabel(0)->LocationUnits(), TKVGraphLocationUnits::XAxis);
    EXPECT_EQ(dest->GetLabel(0)->parent(), dest.get());
    EXPECT_EQ(dest->GetShape(0)->GetPointCount(), 2);
    EXPECT_EQ(dest->GetShape(0)->GetPoint(1).Y, 4);
    EXPECT_EQ(source->GetLabelCount(), 2);

    // Moves the part itself instead of copying it: the same pointer stays valid, leaves the lists
    // of one graph and enters those of the other.
    TKVCustomGraph::MoveComponentOwner(keep, dest.get());
    EXPECT_EQ(source->GetLabelCount(), 1);
    EXPECT_EQ(dest->GetLabelCount(), 2);
    EXPECT_EQ(keep->GetGraph(), dest.get());
}

TEST(GraphFrame, SwapAxes)
{
    auto g = fakeGraph();
    TKVGraphAxis *x = g->AxisX();
    TKVGraphAxis *y = g->AxisY();
    // The two axis objects change places and take their settings with them. Orientation belongs to
    // the place and is set anew, so the former Y axis now has 0.
    g->SwapAxes();
    EXPECT_EQ(g->AxisX(), y);
    EXPECT_EQ(g->AxisY(), x);
    EXPECT_EQ(g->AxisX()->Orientation, 0);
    EXPECT_EQ(g->AxisY()->Orientation, 1);
}

TEST(GraphFrame, GridOutlineAndArrows)
{
    auto g = fakeGraph();
    g->SetShowGrid(true);
    g->SetShowOutline(true);
    g->SetOutlineColor(clRed);
    g->AxisX()->SetShowMaxArrow(true);
    g->PaintBuffer();
    const Bitmap32 &b = g->Buffer();
    const TKVRect p = g->PlotRect; // (70, 20)-(330, 280)
    const Color32 grid = Color32Of(clGrayText);
    // The other coordinate, 100, lies between two grid lines in both checks: the line for y = 4 is
    // at row 98 and the one for x = -8 at column 96. So each check meets only the line that it is
    // meant for.
    EXPECT_EQ(b.pixel(70 + 13 * 2, 100), grid);  // x = -8
    EXPECT_EQ(b.pixel(100, 150 - 13 * 6), grid); // y = 6
    EXPECT_EQ(b.pixel(p.Left, p.Top), RedPx);
    // The outline is drawn on the Right and Bottom pixels themselves, one further out than the
    // last pixels of the fill.
    EXPECT_EQ(b.pixel(p.Right, p.Bottom), RedPx);
    EXPECT_EQ(b.pixel(p.Right, 100), RedPx);
    // The arrow line runs 12 pixels beyond the right edge, the dart to 15.
    EXPECT_EQ(b.pixel(p.Right + 11, 150), 0xFF000000u);
    EXPECT_NE(b.pixel(p.Right + 14, 150), FacePx);
    EXPECT_EQ(b.pixel(p.Right + 17, 150), FacePx);
}

TEST(GraphFrame, AxisTicksAndLabelsWhereTheyBelong)
{
    auto g = fakeGraph();
    g->PaintBuffer();
    const Bitmap32 &b = g->Buffer();
    const Color32 ink = 0xFF000000u;
    // X axis at row 150; the major tick at x = 4 (pixel 252) runs 5 down.
    EXPECT_EQ(b.pixel(252, 155), ink);
    EXPECT_EQ(b.pixel(251, 154), WhitePx);
    // Its label "4" (9 x 13) is centred at the tick's end: columns 248..256,
    // rows 155..167; the fake glyph box fills 7 columns and the 10 rows
    // above the baseline.
    EXPECT_EQ(inkIn(b, 248, 155, 255, 165), 7 * 10);
    EXPECT_EQ(inkIn(b, 247, 151, 248, 170) + inkIn(b, 255, 151, 256, 170), 0);
    // The minor tick at x = 2 (pixel 226) is 3 long.
    EXPECT_EQ(b.pixel(226, 153), ink);
    EXPECT_NE(b.pixel(226, 154), ink);
    // The Y axis at column 200; the label "8" left of the tick at row 46.
    EXPECT_EQ(b.pixel(195, 46), ink);
    // The range holds 7 * 8 = 56 pixels, so more than 40 means that the glyph box covers most of
    // it.
    EXPECT_GT(inkIn(b, 186, 42, 193, 50), 40);
}

TEST(GraphFrame, WidgetShowsTheComposedPicture)
{
    TKVGraphWidget w;
    useFakeText(*w.Graph());
    new SquareBlob(w.Graph(), QPoint(10, 10), RedPx);
    w.resize(240, 180);
    EXPECT_EQ(w.focusPolicy(), Qt::StrongFocus);
    EXPECT_FALSE(w.accessibleName().isEmpty());
    // The widget is never shown; grab() is what makes it take its size and paint, so the graph's
    // width is read after it. The conversion gives pixels in the same format as the composed
    // image, so that the two can be compared whole.
    const QImage shown = w.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(w.Graph()->Width(), 240);
    const QImage headless = w.Graph()->ComposedImage().toImage();
    ASSERT_EQ(shown.size(), headless.size());
    EXPECT_EQ(shown, headless);
    EXPECT_EQ(shown.pixel(10, 10), RedPx);
    // Child windows go with ClearControls, except those of the kept tag.
    auto *kept = new QWidget(&w);
    // Child windows carry their tag as a dynamic Qt property named Tag. The second child has none,
    // so it does not match the 4 passed to ClearParts and is deleted.
    kept->setProperty("Tag", 4);
    new QWidget(&w);
    w.Graph()->ClearParts(4);
    EXPECT_EQ(w.findChildren<QWidget *>(Qt::FindDirectChildrenOnly), QList<QWidget *>{kept});
}

namespace {

// Replaces the handlers without calling the base, so the log shows what the window passes on and
// nothing in the frame reacts to it.
class InputGraph : public TKVXYGraph
{
public:
    QStringList seen;
    void MouseDown(Qt::MouseButton B, Qt::KeyboardModifiers, int X, int Y) override
    {
        seen << QStringLiteral("down %1 %2,%3").arg(int(B)).arg(X).arg(Y);
    }
    void KeyDown(int Key, Qt::KeyboardModifiers) override { seen << QStringLiteral("key %1").arg(Key); }
};

} // namespace

TEST(GraphFrame, WindowHandsInputToTheFrame)
{
    auto *graph = new InputGraph;
    TKVGraphWidget w(graph);
    w.resize(100, 100);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(12, 34), QPointF(12, 34), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers at once and returns afterwards, so the events can live on the stack and
    // the log is complete when it is read.
    QCoreApplication::sendEvent(&w, &press);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &key);
    EXPECT_EQ(graph->seen.join(u'|'), QStringLiteral("down 1 12,34|key %1").arg(int(Qt::Key_Left)));

    QList<double> clicks;
    graph->OnPlotClick = [&](TKVCustomGraph *, double X, double Y) { clicks << X << Y; };
    // Calls the handler directly with axis values, without going through a mouse event.
    graph->DoPlotClick(1.5, -2);
    EXPECT_EQ(clicks, (QList<double>{1.5, -2}));
}

TEST(GraphFrame, TickStylesAndAxisLocations)
{
    struct Case
    {
        const char *name;
        std::function<void(TKVXYGraph &)> setup;
        QList<QPoint> ink;   // black pixels
        QList<QPoint> clear; // not black
    };
    // The X axis is at row 150 and a major tick is 5 pixels long, so its end is at row 155 when it
    // points down and at row 145 when it points up. The label stays below in the inverted case,
    // because the tick style does not move it.
    const Case cases[] = {
        // The major tick at x = 4 (column 252) and its label "4" (glyph box
        // columns 248..254).
        {"normal: tick down, label below", [](TKVXYGraph &) {},
         {QPoint(252, 155), QPoint(249, 160)}, {QPoint(252, 145), QPoint(249, 140)}},
        {"inverted: tick up into the plot, label still below",
         [](TKVXYGraph &G) { G.AxisX()->SetTickStyle(tkInverted); },
         {QPoint(252, 145), QPoint(249, 160)}, {QPoint(252, 154), QPoint(249, 140)}},
        {"full: both sides", [](TKVXYGraph &G) { G.AxisX()->SetTickStyle(tkFull); },
         {QPoint(252, 145), QPoint(252, 155)}, {QPoint(252, 144)}},
        // At the plot's top (row 20): tick up to row 15, label above it
        // (rows 2..11).
        {"at the maximum: tick and label above", [](TKVXYGraph &G) { G.AxisX()->SetLocation(aoMaximum); },
         {QPoint(252, 15), QPoint(249, 5)}, {QPoint(252, 25), QPoint(252, 14)}},
        {"hidden ticks and labels",
         [](TKVXYGraph &G) {
             // The axis line itself stays, as the pixel beside the tick at (251, 150) shows, while
             // the end of the tick and the label's box are empty.
             G.AxisX()->HideTicks = true;
             G.AxisX()->HideLabels = true;
         },
         {QPoint(251, 150)}, {QPoint(252, 155), QPoint(249, 160)}},
    };
    for (const Case &c : cases) {
        auto g = fakeGraph();
        c.setup(*g);
        g->PaintBuffer();
        for (QPoint p : c.ink)
            EXPECT_EQ(g->Buffer().pixel(p.x(), p.y()), 0xFF000000u) << c.name << " " << p.x() << "," << p.y();
        // These points are only required not to be black, since the background differs: white
        // inside the plot and grey outside it.
        for (QPoint p : c.clear)
            EXPECT_NE(g->Buffer().pixel(p.x(), p.y()), 0xFF000000u) << c.name << " " << p.x() << "," << p.y();
    }
}

// System colours are 0x80000000 plus the index, as problem documents write
// them; a value with a top byte of FF resolves by its index alike.
TEST(GraphColor, SystemColoursInEitherFormResolveAlike)
{
    EXPECT_EQ(clWindow, TColor(0x80000005u));
    EXPECT_EQ(clBtnFace, TColor(0x8000000Fu));
    // For index 15 the two forms are 0xFF00000F and 0x8000000F, and both must give the same RGB
    // value.
    for (int index : {5, 8, 15, 17})
        EXPECT_EQ(ColorToRGB(TColor(0xFF000000u | unsigned(index))), ColorToRGB(SystemColor(index))) << index;
    EXPECT_EQ(ColorToRGB(TColor(0x80000005u)), 0xFFFFFF);
    // A value with a zero top byte is already a colour and comes back unchanged.
    EXPECT_EQ(ColorToRGB(0x123456), 0x123456);
}
