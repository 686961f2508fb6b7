// The drawn graph objects on a graph: label anchoring, line styles, the
// "Points" form through copying, hit tests in pixels, and pixel probes of
// each kind's Paint, DrawShape and region-mask pass.

#include "GraphFrameSupport.h"

#include "graphkit/DuplicateComponent.h"
#include "graphkit/GraphObjects.h"
#include "graphkit/GraphTextObject.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

// The default 400 x 300 frame: plot (70, 20)-(330, 280), axes -10..10,
// 13 pixels a unit, the origin at pixel (200, 150).
struct ObjectsFixture
{
    std::unique_ptr<TKVXYGraph> g = fakeGraph();
    // Painted once on building, since many tests below call Paint or HitDistance on an object
    // directly without painting the graph first.
    ObjectsFixture() { g->PaintBuffer(); }
};

// Makes an object the way the tests need it: owned by the given parent, tagged -1 like a drawn
// object, with as many points as listed. It accepts too few points for the kind, or none, which
// the tests of incomplete objects rely on.
template <class T>
T *make(QObject *Owner, const std::vector<TKVGraphPt> &Points, TColor Color = clBlue)
{
    auto *o = new T(Owner);
    o->SetTag(-1);
    o->SetColor(Color);
    for (const TKVGraphPt &p : Points) {
        TKVGraphExprPt *e = o->AddPoint();
        e->SetPoint(p);
    }
    return o;
}

// Value to pixel for the default frame, written out by hand so that probes do not depend on the
// axis code. For example 2 is column 226 and 5 is row 85, since rows grow downward.
int px(double X) { return int(std::nearbyint(200 + 13 * X)); }
int py(double Y) { return int(std::nearbyint(150 - 13 * Y)); }

// True when some pixel within Radius of (X, Y) is C laid over black with a
// coverage of at least 35 % (each channel within 30 of that mix).
bool colourNear(const Bitmap32 &B, int X, int Y, Color32 C, int Radius = 1)
{
    const double cr = redOf(C), cg = greenOf(C), cb = blueOf(C);
    // The divisor for k below. Black for C would make it 0 and k not a number, so no pixel would
    // match; C must be a colour other than black.
    const double cc = cr * cr + cg * cg + cb * cb;
    for (int y = Y - Radius; y <= Y + Radius; ++y)
        for (int x = X - Radius; x <= X + Radius; ++x) {
            if (x < 0 || y < 0 || x >= B.width() || y >= B.height())
                continue;
            const Color32 p = B.pixel(x, y);
            const double pr = redOf(p), pg = greenOf(p), pb = blueOf(p);
            // The share of C that fits the pixel best. For pure blue over black at half coverage,
            // 128 * 255 / 65025 gives 0.5 with nothing left over. White also gives k = 1 for blue,
            // but its red and green are 255 off and it is refused.
            const double k = (pr * cr + pg * cg + pb * cb) / cc;
            if (k >= 0.35 && std::fabs(pr - k * cr) <= 30 && std::fabs(pg - k * cg) <= 30 &&
                std::fabs(pb - k * cb) <= 30)
                return true;
        }
    return false;
}

// A manager for labels: formula labels off, no texts.
struct NoManager : IGraphObjectManager
{
    TKVCustomGraph *graph = nullptr;
    bool formula = false;
    QStringList texts;
    int endEdits = 0;
    TKVCustomGraph *Graph() const override { return graph; }
    bool FormulaLabels() const override { return formula; }
    QStringList LabelTexts() const override { return texts; }
    void EndEdit() override { ++endEdits; }
};

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(GraphObjects, LabelAnchoring)
{
    // The label hangs on the point with the largest x, the later one on a tie, so 4,0 and 4,3 give
    // index 2. The vertical alignment follows from where that point lies in the object's y range:
    // top, bottom, or taMiddle when it is between them or the range has no height.
    struct Case
    {
        const char *name;
        // A function and not a finished object, because each case builds its object on a fresh
        // graph inside the loop.
        std::function<TAbstractGraphObject *(QObject *)> make;
        TKVGraphPt anchor;
        int refPoint;
        TKVVAlignment v;
    };
    const Case cases[] = {
        {"rising line: the right end, above the others", [](QObject *O) { return make<TGraphLineObject>(O, {{1, 2}, {5, 6}}); },
         {5, 6}, 1, taTop},
        {"horizontal line", [](QObject *O) { return make<TGraphLineObject>(O, {{0, 3}, {4, 3}}); }, {4, 3}, 1, taMiddle},
        {"falling line", [](QObject *O) { return make<TGraphLineObject>(O, {{0, 5}, {4, 1}}); }, {4, 1}, 1, taBottom},
        {"line drawn right to left", [](QObject *O) { return make<TGraphLineObject>(O, {{5, 6}, {1, 2}}); }, {5, 6}, 0,
         taTop},
        {"triangle: a tie at x = 4, the later point wins", [](QObject *O) {
             return make<TGraphTriangleObject>(O, {{0, 0}, {4, 0}, {4, 3}});
         },
         {4, 3}, 2, taTop},
        {"point in the middle of the y range", [](QObject *O) {
             return make<TGraphPolygonObject>(O, {{0, 0}, {2, 1}, {0, 2}});
         },
         {2, 1}, 1, taMiddle},
    };
    for (const Case &c : cases) {
        ObjectsFixture f;
        TAbstractGraphObject *o = c.make(f.g.get());
        // No manager is passed, so placing a label must work without one.
        o->CreateLabel(nullptr);
        TGraphObjectLabel *l = o->GetLabel();
        ASSERT_NE(l, nullptr) << c.name;
        EXPECT_DOUBLE_EQ(l->LabelPoint()->GetX(), c.anchor.X) << c.name;
        EXPECT_DOUBLE_EQ(l->LabelPoint()->GetY(), c.anchor.Y) << c.name;
        EXPECT_EQ(l->RefPoint(), c.refPoint) << c.name;
        EXPECT_EQ(l->HAlignment(), taLeftJustify) << c.name;
        EXPECT_EQ(l->VAlignment(), c.v) << c.name;
        EXPECT_TRUE(l->PositionSet()) << c.name;
        // The label carries the same tag as a drawn object and reports kind 11, the kind of a
        // text. CanSelect is what sets it apart for selection.
        EXPECT_EQ(l->Tag(), -1) << c.name;
        EXPECT_EQ(l->ParentObject.data(), o) << c.name;
        EXPECT_EQ(l->GetKind(), 11) << c.name;
        EXPECT_FALSE(l->CanSelect()) << c.name;
        EXPECT_EQ(l->Margin(), 5) << c.name;
    }
}

TEST(GraphObjects, PlacedLabelStaysAndLabelGoesWithItsObject)
{
    ObjectsFixture f;
    auto *line = make<TGraphLineObject>(f.g.get(), {{1, 2}, {5, 6}});
    NoManager m;
    // Differs from the default on purpose, so the check of Formula shows that the setting came
    // from this manager.
    m.formula = true;
    line->SetLabelText(&m, QStringLiteral("D"));
    TGraphObjectLabel *l = line->GetLabel();
    EXPECT_TRUE(l->Formula());
    EXPECT_EQ(l->Text(), QStringLiteral("D"));
    QString t;
    line->GetLabelText(t);
    EXPECT_EQ(t, QStringLiteral("D"));
    // Moving the object no longer moves a placed label.
    line->SetPoint(1, 8, 1);
    // The moved end is now 8,1 and would be the new anchor, but the label was placed at 5,6 and
    // keeps that position, here compared as text.
    EXPECT_EQ(l->LabelPoint()->X, QStringLiteral("5"));
    EXPECT_EQ(l->LabelPoint()->Y, QStringLiteral("6"));
    // A second CreateLabel keeps the first label.
    line->CreateLabel(&m);
    EXPECT_EQ(line->GetLabel(), l);

    // Freeing the label first is noticed; freeing the object frees its label.
    delete l;
    // The object must forget a label deleted behind its back; otherwise the CreateLabel that
    // follows would keep the dead one instead of making a new one.
    EXPECT_EQ(line->GetLabel(), nullptr);
    line->CreateLabel(nullptr);
    // A QPointer turns null when its object is destroyed, so the label's end can be checked after
    // the line is gone without touching freed memory.
    QPointer<TGraphObjectLabel> second = line->GetLabel();
    delete line;
    EXPECT_TRUE(second.isNull());
}

TEST(GraphObjects, RegionLabelFollowsEveryChange)
{
    ObjectsFixture f;
    auto *r = make<TGraphRegionObject>(f.g.get(), {{1, 1}});
    r->CreateLabel(nullptr);
    TGraphObjectLabel *l = r->GetLabel();
    ASSERT_NE(l, nullptr);
    // Labels of other objects point back to their owner; a region's does not. It also follows the
    // region when the point changes, where a line's label stays put.
    EXPECT_EQ(l->ParentObject.data(), nullptr);
    r->SetPoint(0, -3, 4);
    EXPECT_DOUBLE_EQ(l->LabelPoint()->GetX(), -3);
    EXPECT_DOUBLE_EQ(l->LabelPoint()->GetY(), 4);
    EXPECT_EQ(l->VAlignment(), taMiddle);
    EXPECT_DOUBLE_EQ(r->LocationX(), -3);
    EXPECT_TRUE(r->DrawMarker());
    EXPECT_EQ(r->GetKind(), 12);
    EXPECT_EQ(r->GetLineStyle(), 2);
    // Cast down to a plain graph part first, so the way to the interface is a real run-time cast,
    // as for code that walks a graph's parts. GetComponent must lead back to the same object.
    EXPECT_EQ(dynamic_cast<IEditableGraphObject *>(static_cast<TKVGraphPart *>(r))->GetComponent(), r);
}

TEST(GraphObjects, LineStyleByKind)
{
    ObjectsFixture f;
    struct Case
    {
        const char *name;
        TAbstractGraphObject *o;
        // What GetLineStyle gives after asking for 1. Kinds without a line style ignore the
        // request, answer 2 and go on drawing solid.
        std::uint8_t afterDashed;
        TKVGRLineStyle style;
    };
    const Case cases[] = {
        {"line", make<TGraphLineObject>(f.g.get(), {}), 1, grDashed},
        {"curve", make<TGraphCurveXObject>(f.g.get(), {}), 1, grDashed},
        {"circle has none", make<TGraphCircleObject>(f.g.get(), {}), 2, grSolid},
        {"point has none", make<TGraphPointObject>(f.g.get(), {}), 2, grSolid},
        {"text has none", make<TGraphTextObject>(f.g.get(), {}), 2, grSolid},
    };
    for (const Case &c : cases) {
        c.o->SetLineStyle(1);
        EXPECT_EQ(c.o->GetLineStyle(), c.afterDashed) << c.name;
        EXPECT_EQ(c.o->LineStyle(), c.style) << c.name;
    }
    // A number outside the known styles falls back to 0 and does not keep the dashed style set in
    // the loop.
    cases[0].o->SetLineStyle(7);
    EXPECT_EQ(cases[0].o->GetLineStyle(), 0);
}

TEST(GraphObjects, PointsTravelThroughCopying)
{
    struct Case
    {
        const char *name;
        QStringList stream;
        QStringList x, y;
    };
    // Joins the X and Y texts of one point inside a stream entry, so "1", a null character and "2"
    // are the point 1, 2. Expressions such as a+1 travel as text and are not evaluated.
    const QChar nul(0);
    const Case cases[] = {
        {"no point", {}, {}, {}},
        {"one point", {QStringLiteral("1.5") + nul + QStringLiteral("a+1")}, {"1.5"}, {"a+1"}},
        {"two points", {QStringLiteral("1") + nul + QStringLiteral("2"), QStringLiteral("3") + nul + QStringLiteral("4")},
         {"1", "3"}, {"2", "4"}},
        // Empty words are skipped: an empty X text lets the Y text stand as X.
        {"empty x text", {nul + QStringLiteral("7")}, {"7"}, {""}},
    };
    for (const Case &c : cases) {
        // On the stack and on no graph: reading, writing and copying points must work without an
        // owner.
        TGraphLineObject line;
        line.ReadPoints(c.stream);
        line.SetExtendLine(true);
        line.SetColor(clRed);
        std::unique_ptr<QObject> copy = DuplicateComponent(line);
        auto *l = qobject_cast<TGraphLineObject *>(copy.get());
        ASSERT_NE(l, nullptr) << c.name;
        ASSERT_EQ(l->GetPointCount(), c.x.size()) << c.name;
        for (int i = 0; i < c.x.size(); ++i) {
            EXPECT_EQ(l->GetPoint(i)->X, c.x[i]) << c.name;
            EXPECT_EQ(l->GetPoint(i)->Y, c.y[i]) << c.name;
        }
        // An ordinary property and the colour go along with the points, which shows the special
        // form for points does not replace the normal copying.
        EXPECT_TRUE(l->ExtendLine()) << c.name;
        EXPECT_EQ(l->Color(), clRed) << c.name;
        // What is written reads back to the same texts.
        EXPECT_EQ(l->WritePoints(), line.WritePoints()) << c.name;
    }
    TGraphLineObject empty;
    EXPECT_TRUE(empty.WritePoints().isEmpty());
}

TEST(GraphObjects, EveryKindIsCopiedWithTheGraphsParts)
{
    ObjectsFixture src;
    std::vector<TKVGraphPart *> parts = {
        make<TGraphLineObject>(src.g.get(), {{0, 0}, {1, 1}}),
        make<TGraphCircleObject>(src.g.get(), {{0, 0}, {1, 1}}),
        make<TGraphParabolaObject>(src.g.get(), {{0, 0}, {1, 1}}),
        make<TGraphPointObject>(src.g.get(), {{0, 0}}),
        make<TGraphTriangleObject>(src.g.get(), {{0, 0}, {1, 0}, {0, 1}}),
        make<TGraphRectangleObject>(src.g.get(), {{0, 0}, {1, 1}}),
        make<TGraphCurve3Object>(src.g.get(), {{0, 0}, {1, 1}, {2, 0}}),
        make<TGraphCurveXObject>(src.g.get(), {{0, 0}, {1, 1}, {2, 0}, {3, 1}}),
        make<TGraphArrowLineObject>(src.g.get(), {{0, 0}, {1, 1}}),
        make<TGraphDblArrowLineObject>(src.g.get(), {{0, 0}, {1, 1}}),
        make<TGraphTextObject>(src.g.get(), {{0, 0}}),
        make<TGraphRegionObject>(src.g.get(), {{0, 0}}),
        make<TGraphPolygonObject>(src.g.get(), {{0, 0}, {1, 0}, {1, 1}, {0, 1}}),
        make<TGraphObjectLabel>(src.g.get(), {{0, 0}}),
    };
    // Indexes into the list above: 2 is the parabola, 10 the text, 13 the label. The casts are
    // unchecked, so a new entry has to go at the end or these indexes must change with it.
    auto *para = static_cast<TGraphParabolaObject *>(parts[2]);
    para->SetParabolaType(ptLeftRight);
    static_cast<TGraphTextObject *>(parts[10])->SetText(QStringLiteral("hello"));
    static_cast<TGraphObjectLabel *>(parts[13])->SetDX(2.5);
    ObjectsFixture dst;
    dst.g->CopyPartsByTag(src.g.get(), {-1});
    // The kinds expected from the list, in its order. The parabola was turned sideways, so it
    // counts as 3 and no 2 appears; 11 appears twice, for the text and the label.
    const std::uint8_t kinds[] = {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 11};
    std::vector<IEditableGraphObject *> copies;
    for (int i = 0; i < dst.g->GetPartCount(); ++i)
        if (auto *e = dynamic_cast<IEditableGraphObject *>(dst.g->GetPart(i)))
            copies.push_back(e);
    ASSERT_EQ(copies.size(), parts.size());
    // Kinds are tallied and the tallies compared, so the order in which the copies arrive does not
    // matter. The 14 places hold kinds 0 to 13.
    std::vector<int> seen(14, 0);
    for (IEditableGraphObject *e : copies) {
        EXPECT_GT(e->GetPointCount(), 0);
        ++seen[std::size_t(e->GetKind())];
    }
    std::vector<int> expected(14, 0);
    for (std::uint8_t k : kinds)
        ++expected[k];
    EXPECT_EQ(seen, expected);
    for (IEditableGraphObject *e : copies) {
        // The label is tried first, so it is judged by its DX and kept out of the text check,
        // whatever its base class is.
        if (auto *t = qobject_cast<TGraphObjectLabel *>(e->GetComponent())) {
            EXPECT_DOUBLE_EQ(t->DX(), 2.5);
        } else if (auto *t2 = qobject_cast<TGraphTextObject *>(e->GetComponent())) {
            EXPECT_EQ(t2->Text(), QStringLiteral("hello"));
        }
    }
    EXPECT_NO_THROW(dst.g->PaintBuffer());
}

TEST(GraphObjects, HitDistancesInPixels)
{
    ObjectsFixture f;
    QObject *g = f.g.get();
    // One unit is 13 pixels; a pixel is 1/13.
    const double pix = 1.0 / 13;
    struct Case
    {
        const char *name;
        TAbstractGraphObject *o;
        double x, y;
        // Whole pixels from the object; 0 means on it or inside a filled one, and -1 means no hit
        // at all, so a caller must test for -1 before looking for the smallest distance.
        int expected;
    };
    // Distances are units times 13. From 7,4 to the segment's end 4,0 is 5 units, so 65; the
    // rectangle's corner 2,2 to 5,6 is again 5 units. Circles and parabolas answer -1 far from the
    // curve, triangles and polygons as soon as the point is outside, while rectangles still give a
    // distance. Too few points or one that is not a number also give -1.
    const Case cases[] = {
        {"segment, on it", make<TGraphLineObject>(g, {{0, 0}, {4, 0}}), 2, 0, 0},
        {"segment, 1 unit above", make<TGraphLineObject>(g, {{0, 0}, {4, 0}}), 2, 1, 13},
        {"segment, beyond its end", make<TGraphLineObject>(g, {{0, 0}, {4, 0}}), 7, 4, 65},
        {"coincident points: the vertical line", make<TGraphLineObject>(g, {{1, 1}, {1, 1}}), 3, -8, 26},
        {"circle, on it", make<TGraphCircleObject>(g, {{0, 0}, {3, 4}}), 0, 5, 0},
        {"circle, 1 unit outside", make<TGraphCircleObject>(g, {{0, 0}, {3, 4}}), 6, 0, 13},
        {"circle, at its centre", make<TGraphCircleObject>(g, {{0, 0}, {3, 4}}), 0, 0, -1},
        {"parabola, on it", make<TGraphParabolaObject>(g, {{0, 0}, {1, 1}}), 2, 4, 0},
        {"parabola, far off the curve", make<TGraphParabolaObject>(g, {{0, 0}, {1, 1}}), 2, 0, -1},
        {"point", make<TGraphPointObject>(g, {{1, 1}}), 4, 5, 65},
        {"triangle, inside", make<TGraphTriangleObject>(g, {{0, 0}, {4, 0}, {4, 3}}), 3, 1, 0},
        {"triangle, a pixel outside", make<TGraphTriangleObject>(g, {{0, 0}, {4, 0}, {4, 3}}), 4 + pix, 1, -1},
        {"triangle, a pixel below", make<TGraphTriangleObject>(g, {{0, 0}, {4, 0}, {4, 3}}), 2, -pix, -1},
        {"rectangle, inside", make<TGraphRectangleObject>(g, {{0, 0}, {2, 2}}), 1, 1, 0},
        {"rectangle, on its border", make<TGraphRectangleObject>(g, {{0, 0}, {2, 2}}), 2, 1, 0},
        {"rectangle, right of it", make<TGraphRectangleObject>(g, {{0, 0}, {2, 2}}), 3, 1, 13},
        {"rectangle, above it", make<TGraphRectangleObject>(g, {{0, 0}, {2, 2}}), 1, 4, 26},
        {"rectangle, off a corner", make<TGraphRectangleObject>(g, {{0, 0}, {2, 2}}), 5, 6, 65},
        {"curve 3, on its start", make<TGraphCurve3Object>(g, {{0, 0}, {1, 1}, {2, 0}}), 0, 0, 0},
        {"curve 3, above its top", make<TGraphCurve3Object>(g, {{0, 0}, {1, 1}, {2, 0}}), 1, 2, 13},
        {"curve X, on a point", make<TGraphCurveXObject>(g, {{2, 0}, {0, 0}, {1, 1}}), 1, 1, 0},
        {"polygon, inside", make<TGraphPolygonObject>(g, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}), 1, 1, 0},
        {"polygon, outside", make<TGraphPolygonObject>(g, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}), 5, 1, -1},
        {"line with one point", make<TGraphLineObject>(g, {{0, 0}}), 0, 0, -1},
        {"curve 3 with two points", make<TGraphCurve3Object>(g, {{0, 0}, {1, 1}}), 0, 0, -1},
        {"line with a NaN point", make<TGraphLineObject>(g, {{0, 0}, {NaN, 1}}), 0, 0, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.o->HitDistance(c.x, c.y), c.expected) << c.name;
    auto *region = make<TGraphRegionObject>(g, {{1, 1}});
    // A region is measured to its single point: from 1,1 to 4,5 is 5 units, or 65 pixels. Its
    // extent plays no part.
    EXPECT_EQ(region->HitDistance(4, 5), 65);
    // It has two valid points but no graph, so there are no axes to turn units into pixels, and
    // the answer is -1.
    TGraphLineObject offGraph;
    offGraph.AddPoint();
    offGraph.AddPoint()->SetPoint({1, 1});
    EXPECT_EQ(offGraph.HitDistance(0, 0), -1);
}

TEST(GraphObjects, PaintShapeAndMaskPixels)
{
    // Each figure and a pixel on it (probed within a pixel); a second pixel
    // that a figure must leave alone.
    struct Case
    {
        const char *name;
        std::function<TAbstractGraphObject *(QObject *)> make;
        QPoint on, off;
        bool filled;
    };
    // The probes tell similar figures apart. The plain line stops at 5 and leaves 7 alone, while
    // the extended one, drawn from -1 to 1, reaches 8. The arrow has ink beside its right tip and
    // none beside the left one, which is where the double arrow is probed. The parabola given by
    // 0,0 and 2,4 must also pass through -2,4.
    const Case cases[] = {
        {"line", [](QObject *O) { return make<TGraphLineObject>(O, {{-5, 0}, {5, 0}}); }, {px(2), py(0)}, {px(7), py(0)}, false},
        {"extended line", [](QObject *O) {
             auto *l = make<TGraphLineObject>(O, {{-1, 0}, {1, 0}});
             l->SetExtendLine(true);
             return l;
         },
         {px(8), py(0)}, {px(0), py(2)}, false},
        {"arrow", [](QObject *O) { return make<TGraphArrowLineObject>(O, {{-5, 0}, {5, 0}}); }, {px(5) - 3, py(0) - 2},
         {px(-5) + 3, py(0) - 2}, false},
        {"double arrow", [](QObject *O) { return make<TGraphDblArrowLineObject>(O, {{-5, 0}, {5, 0}}); },
         {px(-5) + 3, py(0) - 2}, {px(0), py(0) - 4}, false},
        {"circle", [](QObject *O) { return make<TGraphCircleObject>(O, {{0, 0}, {5, 0}}); }, {px(0), py(5)}, {px(0), py(0)}, false},
        {"parabola", [](QObject *O) { return make<TGraphParabolaObject>(O, {{0, 0}, {2, 4}}); }, {px(-2), py(4)}, {px(0), py(4)}, false},
        {"curve 3", [](QObject *O) { return make<TGraphCurve3Object>(O, {{-4, 0}, {0, 4}, {4, 0}}); }, {px(0), py(4)}, {px(0), py(0)}, false},
        {"curve X", [](QObject *O) { return make<TGraphCurveXObject>(O, {{-4, 0}, {0, 4}, {4, 0}}); }, {px(0), py(4)}, {px(0), py(0)}, false},
        {"triangle", [](QObject *O) { return make<TGraphTriangleObject>(O, {{0, 0}, {6, 0}, {0, 6}}); }, {px(1), py(1)}, {px(5), py(5)}, true},
        {"rectangle", [](QObject *O) { return make<TGraphRectangleObject>(O, {{0, 0}, {4, 4}}); }, {px(2), py(2)}, {px(6), py(2)}, true},
        {"polygon", [](QObject *O) { return make<TGraphPolygonObject>(O, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}); }, {px(2), py(2)}, {px(6), py(2)}, true},
    };
    const Color32 blue = Color32Of(clBlue);
    // Nearly white, so it cannot be confused with the blue of the figure or with the white passed
    // to the ordinary paint.
    const Color32 mask = 0xFFFEFEFEu;
    for (const Case &c : cases) {
        ObjectsFixture f;
        TAbstractGraphObject *o = c.make(f.g.get());
        Bitmap32 b(400, 300);
        b.clear(Black);
        // White is passed here and blue must come out: outside the mask pass the object's own
        // colour counts, not the argument.
        o->Paint(b, false, 0xFFFFFFFFu);
        EXPECT_TRUE(colourNear(b, c.on.x(), c.on.y(), blue)) << c.name << ": paint";
        // Compared exactly, so not even a faint smoothed edge may reach the second probe.
        EXPECT_EQ(b.pixel(c.off.x(), c.off.y()), Black) << c.name << ": paint off the figure";
        if (c.filled) {
            // Alpha 200 over black: blue's channel at about 200.
            const Color32 p = b.pixel(c.on.x(), c.on.y());
            EXPECT_NEAR(int(blueOf(p)), 200, 3) << c.name;
        }

        Bitmap32 m(400, 300);
        m.clear(Black);
        o->Paint(m, true, mask);
        EXPECT_TRUE(colourNear(m, c.on.x(), c.on.y(), mask)) << c.name << ": mask";
        // Looks one pixel further around than the other probes, so a blue outline or edge next to
        // the mask colour would be noticed too.
        EXPECT_FALSE(colourNear(m, c.on.x(), c.on.y(), blue, 2)) << c.name << ": no colour in the mask";

        Bitmap32 s(400, 300);
        s.clear(Black);
        // Takes the points as an argument so an outline can be drawn where the object is not yet.
        // For the filled kinds the probe is inside, so the shape must be filled in the asked
        // colour and not just outlined.
        o->DrawShape(s, o->PlotPoints(), Green);
        EXPECT_TRUE(colourNear(s, c.on.x(), c.on.y(), Green)) << c.name << ": shape";
    }
}

TEST(GraphObjects, RegionTextAndPointPixels)
{
    ObjectsFixture f;
    // The region's outline while dragged: its marker at the seed, in its
    // own colours whatever colour is asked for.
    auto *r = make<TGraphRegionObject>(f.g.get(), {{2, 2}});
    Bitmap32 b(400, 300);
    b.clear(Black);
    r->DrawShape(b, TKVGraphPtArray{{2, 2}}, Green);
    EXPECT_TRUE(colourNear(b, px(2), py(2), 0xFFFFCB5Au, 3));
    // A wider search than for the marker itself, so green anywhere around the seed would be found.
    EXPECT_FALSE(colourNear(b, px(2), py(2), Green, 6));
    // Texts and points ignore the mask pass's colour and draw their own.
    auto *t = make<TGraphTextObject>(f.g.get(), {{-4, 4}}, clBlue);
    t->SetText(QStringLiteral("Ab"));
    auto *p = make<TGraphPointObject>(f.g.get(), {{4, -4}}, clBlue);
    Bitmap32 m(400, 300);
    // White ground this time, so the checks below look for ink and for an exact colour; colourNear
    // assumes a black one.
    m.clear(White);
    t->Paint(m, true, 0xFFFEFEFEu);
    p->Paint(m, true, 0xFFFEFEFEu);
    // The box starts at the text's point and runs 17 pixels right and 13 down, so the ink has to
    // lie right of and below the anchor.
    EXPECT_GT(inkIn(m, px(-4), py(4), px(-4) + 17, py(4) + 13), 0);
    EXPECT_EQ(m.pixel(px(4), py(-4)), Color32Of(clBlue));
}

TEST(GraphObjects, ShowPointsMarksTheFirstTwoPoints)
{
    ObjectsFixture f;
    auto *t = make<TGraphTriangleObject>(f.g.get(), {{-6, -6}, {-2, -6}, {-6, -2}}, clRed);
    t->SetShowPoints(true);
    auto *p = make<TGraphPointObject>(f.g.get(), {{5, 5}}, clRed);
    p->SetShowPoints(true);
    Bitmap32 b(400, 300);
    b.clear(White);
    t->Paint(b, false, 0xFFFFFFFFu);
    p->Paint(b, false, 0xFFFFFFFFu);
    // The marks are opaque; the fill under them is not.
    EXPECT_EQ(b.pixel(px(-6), py(-6)), Color32Of(clRed));
    EXPECT_EQ(b.pixel(px(-2), py(-6)), Color32Of(clRed));
    // The third corner is at pixel 122, 176 and the probe 1 right and 3 down of it, just inside
    // the triangle. A mark there would be solid red; the translucent fill over white is not, so
    // two marks are all there are.
    EXPECT_NE(b.pixel(px(-6) + 1, py(-2) + 3), Color32Of(clRed));
}

TEST(GraphObjects, PointValuesStayInsideThePlot)
{
    struct Case
    {
        const char *name;
        TKVGraphPt at;
        bool xTextLeft, yTextBelow;
    };
    // At 9.5 the point's column is 324 and the plot ends at 330, which leaves 6 pixels, too few
    // for the text, so it goes to the left. The row is 26 with the plot's top at 20, so the y
    // value goes below.
    const Case cases[] = {
        {"middle of the plot", {2, 2}, false, false},
        {"near the right edge", {9.5, 2}, true, false},
        {"near the top edge", {2, 9.5}, false, true},
        {"top right corner", {9.5, 9.5}, true, true},
    };
    for (const Case &c : cases) {
        ObjectsFixture f;
        auto *p = make<TGraphPointObject>(f.g.get(), {c.at}, clRed);
        p->SetDrawValues(true);
        Bitmap32 b(400, 300);
        b.clear(White);
        p->Paint(b, false, 0xFFFFFFFFu);
        const int x = px(c.at.X), y = py(c.at.Y);
        const TKVRect &plot = f.g->PlotRect;
        QPoint xs, ys;
        // Measured with the axis's own format and font, so the boxes probed below have the size of
        // the text that is drawn there.
        MeasureAntialiasedText(f.g->RasterFontFor(f.g->AxisX()->LabelFont()), f.g->AxisX()->FormatValue(c.at.X), 2, xs);
        MeasureAntialiasedText(f.g->RasterFontFor(f.g->AxisY()->LabelFont()), f.g->AxisY()->FormatValue(c.at.Y), 2, ys);
        // The x value sits on the plot's bottom, beside the point's column.
        const int xTop = plot.Bottom - xs.y() - 3;
        // Two boxes of the text's size, one on either side of the column and 3 pixels from it.
        // Exactly one may hold ink, so a text that is missing, doubled or on the wrong side fails.
        const int leftInk = inkIn(b, x - xs.x() - 3, xTop, x - 3, xTop + xs.y());
        const int rightInk = inkIn(b, x + 3, xTop, x + 3 + xs.x(), xTop + xs.y());
        EXPECT_EQ(leftInk > 0, c.xTextLeft) << c.name;
        EXPECT_EQ(rightInk > 0, !c.xTextLeft) << c.name;
        // The y value sits at the plot's left, above (or below) the row.
        const int aboveInk = inkIn(b, plot.Left + 3, y - ys.y() - 3, plot.Left + 3 + ys.x(), y - 3);
        const int belowInk = inkIn(b, plot.Left + 3, y + 3, plot.Left + 3 + ys.x(), y + 3 + ys.y());
        EXPECT_EQ(belowInk > 0, c.yTextBelow) << c.name;
        EXPECT_EQ(aboveInk > 0, !c.yTextBelow) << c.name;
    }
}

// Puts objects with extreme or degenerate points on one graph, then paints it and hit-tests them.
// Only exceptions are compared for; a hang or a crash would show as a test that does not finish.
TEST(GraphObjects, BadInputPaintsNothingAndNeverHangs)
{
    ObjectsFixture f;
    QObject *g = f.g.get();
    const double inf = std::numeric_limits<double>::infinity();
    make<TGraphLineObject>(g, {{NaN, 0}, {1, 1}});
    // Extending a line needs differences and slopes, and products of coordinates this large
    // overflow to infinity. The circle below meets the same limit when it squares its radius.
    make<TGraphLineObject>(g, {{-1e300, -1e300}, {1e300, 1e300}})->SetExtendLine(true);
    make<TGraphCircleObject>(g, {{0, 0}, {1e300, 1e300}});
    // The two points differ in x by 1e-300, whose square underflows to 0, so a curvature worked
    // out from it would divide by zero.
    make<TGraphParabolaObject>(g, {{0, 0}, {1e-300, 1}});
    make<TGraphParabolaObject>(g, {{inf, 0}, {1, 1}});
    make<TGraphPointObject>(g, {{1e9, -1e9}})->SetDrawValues(true);
    make<TGraphCurve3Object>(g, {{0, 0}, {0, 0}, {0, 0}});
    // All three points share one x, so a curve worked out along x has steps of zero width.
    make<TGraphCurveXObject>(g, {{1, 1}, {1, 2}, {1, 3}});
    std::vector<TKVGraphPt> many;
    // 5000 corners spread between -9 and 9 in an order that makes the outline cross itself again
    // and again, a heavy load for the fill.
    for (int i = 0; i < 5000; ++i)
        many.push_back({9 * std::cos(i * 0.37), 9 * std::sin(i * 0.91)});
    make<TGraphPolygonObject>(g, many);
    auto *text = make<TGraphTextObject>(g, {{0, 0}});
    text->SetText(QString(10000, QLatin1Char('W')));
    auto *formula = make<TGraphTextObject>(g, {{1, 1}});
    formula->SetFormula(true);
    // Brackets nested 300 deep around one letter, so laying out the formula must cope with deep
    // nesting and not just long text.
    formula->SetText(QString(300, QLatin1Char('(')) + QStringLiteral("x") + QString(300, QLatin1Char(')')));
    EXPECT_NO_THROW(f.g->PaintBuffer());
    for (int i = 0; i < f.g->GetPartCount(); ++i)
        if (auto *e = dynamic_cast<IEditableGraphObject *>(f.g->GetPart(i))) {
            // Asked after the paint and for the same objects, since the distance works from the
            // same extreme points by a path of its own.
            EXPECT_NO_THROW(e->HitDistance(0.5, 0.5));
        }
}
