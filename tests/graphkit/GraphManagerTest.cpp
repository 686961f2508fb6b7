// Drawing on a graph through the manager, its tools and the factory, driven
// with synthetic calls on an XY graph control of 321 x 321 pixels with axes
// from -10 to 10 and ticks every unit: clicks, previews, hit tests,
// selection and its handles, dragging, nudging, deleting.

#include "GraphFrameSupport.h"

#include "graphkit/GraphObjectFactory.h"
#include "graphkit/GraphObjects.h"
#include "graphkit/GraphTextObject.h"
#include "graphkit/GraphTools.h"
#include "graphkit/QVKXYGraphControl.h"

#include <cmath>
#include <limits>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// One graph per test, set up the same way and reached through two pointers: G owns the control, M
// is the control's own manager and is not freed here. G has to stay declared first, because
// members initialise in declaration order and M is read from G.
struct Drawing
{
    std::unique_ptr<TQVKXYGraphControl> G = std::make_unique<TQVKXYGraphControl>();
    TGraphManager *M = G->Manager();
    // Names of the manager's callbacks in the order they came. Building and drawing also add to
    // it, so a test clears it just before the step it wants to look at.
    QStringList Events;

    Drawing()
    {
        useFakeText(*G);
        G->Resize(321, 321);
        G->AxisX()->SetRange(-10, 10);
        G->AxisY()->SetRange(-10, 10);
        G->AxisX()->SetTickSpacing(1);
        G->AxisY()->SetTickSpacing(1);
        // Size, ranges and tick spacing are set before this paint and before ApplySnap, so
        // snapping is worked out for ticks of one unit. The tests that use the pointer and the
        // arrow keys count on landing on whole units.
        G->PaintBuffer();
        M->ApplySnap();
        // The three handlers hold this, so a Drawing must stay where it was built. Moving one
        // would leave them writing to the old object's list.
        M->OnPromptChanged = [this](TGraphManager *) { Events << QStringLiteral("prompt"); };
        M->OnCursorTextChanged = [this](TGraphManager *) { Events << QStringLiteral("cursor"); };
        M->OnObjectMoved = [this](TGraphManager *) { Events << QStringLiteral("moved"); };
    }
    // Goes through the axes, so tests can name places by value and still send pixel events. Valid
    // for the current size and ranges only.
    QPoint Px(double X, double Y) const { return {G->AxisX()->ValueToPixel(X), G->AxisY()->ValueToPixel(Y)}; }
    // A left press of the drawing cursor at a value, as the graph reports
    // it.
    void Press(double X, double Y)
    {
        G->PaintBuffer();
        // The value goes straight to the manager and does not pass through pixels, so a press at
        // 3, 2 is stored as just that. Click is the route for tests about pixels, snapping or
        // hitting something on the plot.
        M->CursorMoved(M->Cursor(), X, Y, bsMouseDown);
    }
    // Press, move and release through the frame's pointer handling.
    void Click(QPoint P)
    {
        G->PaintBuffer();
        // A drawing cursor follows a move with no button held, so this brings it to P before the
        // press reads its position.
        G->MouseMove(Qt::NoButton, Qt::NoModifier, P.x(), P.y());
        G->MouseDown(Qt::LeftButton, Qt::NoModifier, P.x(), P.y());
        G->MouseUp(Qt::LeftButton, Qt::NoModifier, P.x(), P.y());
    }
    void Click(double X, double Y) { Click(Px(X, Y)); }
    // Relies on the press of the last point finishing the object, going back to tool 1 and
    // selecting what was made. The number of points must therefore be what the tool takes, such as
    // 2 for tool 2 or 4 for tool 10; with fewer, nothing new is finished and the result is not the
    // object wanted.
    IEditableGraphObject *Draw(int Tool, std::initializer_list<TKVGraphPt> Points)
    {
        M->SelectTool(Tool);
        for (const TKVGraphPt &p : Points)
            Press(p.X, p.Y);
        return M->GetSelectedObject();
    }
    void Key(int K) { G->KeyDown(K, Qt::NoModifier); }
    QStringList PointTexts(IEditableGraphObject *O) const
    {
        // Reads the expression texts of the points and not their numbers, so the comparison is
        // exact: a point at 10, 2 must be stored as "10" and "2".
        QStringList r;
        for (int i = 0; i < O->GetPointCount(); ++i)
            r << O->GetPoint(i)->X + QLatin1Char(',') + O->GetPoint(i)->Y;
        return r;
    }
    // Null while a drawing tool is active. Callers use the result unchecked, so they call it right
    // after Draw or a selection, when tool 1 is in place.
    TSelectionTool *Selection() const { return dynamic_cast<TSelectionTool *>(M->Tool()); }
};

// A part with a negative tag that is no drawn object.
class TaggedPlot : public TKVGraphCustomPlot
{
public:
    // The same tag the factory gives its drawn objects, so a count taken with one of these on the
    // graph shows that the manager does not go by the tag alone.
    explicit TaggedPlot(QObject *Owner) : TKVGraphCustomPlot(Owner) { SetTag(-1); }
    void Paint(Bitmap32 &, bool, Color32) override {}
};

} // namespace

// ------------------------------------------------------------------ factory

TEST(GraphFactory, ToolsAndObjectsByIndex)
{
    TGraphObjectFactory f;
    // Just outside both ends of the range: 0 is the index ToolIndex gives once the tool is
    // dropped, and 16 is one past the polygon tool.
    EXPECT_EQ(f.CreateTool(0), nullptr);
    EXPECT_EQ(f.CreateTool(16), nullptr);
    auto line = f.CreateTool(2);
    ASSERT_TRUE(dynamic_cast<TLineGraphTool *>(line.get()));
    EXPECT_TRUE(static_cast<TLineGraphTool *>(line.get())->ExtendLine);
    // For drawing tools the kind is the tool index less 2: 11 gives 9, 12 gives 10, 5 gives 3. The
    // temporary tool lives to the end of its statement, which is long enough for the call to Kind.
    EXPECT_EQ(static_cast<TLineGraphTool *>(f.CreateTool(11).get())->Kind(), 9);
    EXPECT_EQ(static_cast<TLineGraphTool *>(f.CreateTool(12).get())->Kind(), 10);
    EXPECT_EQ(static_cast<TLineGraphTool *>(f.CreateTool(5).get())->Kind(), 3);
    EXPECT_TRUE(dynamic_cast<TSelectionTool *>(f.CreateTool(1).get()));
    EXPECT_TRUE(dynamic_cast<TPolygonGraphTool *>(f.CreateTool(15).get()));

    TKVXYGraph g;
    // Kinds 2 and 3 are one class, told apart by the parabola type alone, so both checks are
    // needed to see that the factory sets it.
    IEditableGraphObject *up = f.CreateObject(&g, 2), *side = f.CreateObject(&g, 3);
    ASSERT_TRUE(up && side);
    EXPECT_EQ(qobject_cast<TGraphParabolaObject *>(up->GetComponent())->ParabolaType(), ptUpDown);
    EXPECT_EQ(qobject_cast<TGraphParabolaObject *>(side->GetComponent())->ParabolaType(), ptLeftRight);
    // Kinds end at 13, the polygon; one past that gives null and no default object.
    EXPECT_EQ(f.CreateObject(&g, 14), nullptr);
    EXPECT_EQ(ComponentTag(up->GetComponent()), -1);
    // CreateText leaves the tag at 0, whereas CreateObject sets -1, so the two ways of making a
    // component are not interchangeable where tags are used to pick parts.
    EXPECT_EQ(ComponentTag(f.CreateText(&g)->GetComponent()), 0);
    auto *point = qobject_cast<TGraphPointObject *>(f.CreateObject(&g, 4)->GetComponent());
    EXPECT_FALSE(point->DrawLines());
    EXPECT_FALSE(point->DrawValues());
    EXPECT_TRUE(qobject_cast<TGraphHandle *>(f.CreateHandle(&g, 4))->Round);
    EXPECT_TRUE(qobject_cast<TGraphHandle *>(f.CreateHandle(&g, 12))->NoSymbol);
}

TEST(GraphFactory, ColoursAndPrompts)
{
    TGraphObjectFactory f;
    TKVXYGraph g;
    // Kinds share colours in groups: 0, 4 and 11 have one, 6 and 13 another, 9 and 10 a third, and
    // 12 stands alone.
    const struct
    {
        int Kind;
        TColor Colour;
    } colours[] = {{0, 0x00E0703C}, {4, 0x00E0703C}, {6, 0x0070E03C}, {13, 0x0070E03C},
                   {9, 0x000000FF}, {10, 0x000000FF}, {12, 0x00A6FFFF}, {11, 0x00E0703C}};
    for (const auto &c : colours)
        EXPECT_EQ(f.GetObjectColor(f.CreateObject(&g, c.Kind)), c.Colour) << c.Kind;
    EXPECT_EQ(f.GetToolColor(6), 0x960000FFu);
    EXPECT_EQ(f.GetToolColor(14), 0xFF4080FFu);
    EXPECT_EQ(f.GetSelectionColor(), 0x00FF8040);
    // 114 and 117 are the opening prompts of tools 9 and 10, the two curves, which begin with the
    // same words although their later prompts differ in number.
    EXPECT_EQ(f.GetPrompt(117), f.GetPrompt(114));
    EXPECT_EQ(f.GetPrompt(120), QStringLiteral("Click the graph to plot the last point of your curve."));
    EXPECT_EQ(f.GetPrompt(126), QStringLiteral("Click the graph to plot next point of polygon. Click at first point "
                                               "or hit ESC to finish plotting."));
    // Numbers on either side of the known prompts give an empty text, so a caller can show the
    // result without checking the number first.
    EXPECT_TRUE(f.GetPrompt(99).isEmpty());
    EXPECT_TRUE(f.GetPrompt(127).isEmpty());
}

// ------------------------------------------------------------ clicks, cursor

TEST(GraphManager, ClicksMakeALineAndSelectIt)
{
    Drawing d;
    d.M->SelectTool(2);
    EXPECT_EQ(d.M->GetPrompt(), QStringLiteral("Click the graph to plot the first point on your line."));
    d.Press(1, 1);
    d.Press(1, 1); // the same spot again adds nothing
    EXPECT_EQ(d.M->Tool()->GetPointCount(), 1);
    EXPECT_EQ(d.M->GetPrompt(), QStringLiteral("Click the graph to plot the second point on your line."));
    EXPECT_EQ(d.M->GetObjectCount(), 0);
    // Set between the two presses on purpose: the style in force when the object is finished is
    // the one it gets, as the check for style 1 below shows.
    d.M->SetLineStyle(1);
    d.Press(3, 2);
    ASSERT_EQ(d.M->GetObjectCount(), 1);
    IEditableGraphObject *o = d.M->GetObject(0);
    EXPECT_EQ(o->GetKind(), 0);
    EXPECT_EQ(d.PointTexts(o), (QStringList{"1,1", "3,2"}));
    EXPECT_EQ(o->GetColor(), 0x00E0703C);
    EXPECT_EQ(o->GetLineStyle(), 1);
    // Finishing an object hands over to the selection tool, which is why the new line is selected
    // at once and its two handles exist.
    EXPECT_EQ(d.M->ToolIndex(), 1);
    EXPECT_EQ(d.M->GetSelectedObject(), o);
    EXPECT_EQ(d.M->GetPrompt(), QStringLiteral("An object is selected.  Delete it, change style, or move it with "
                                               "keyboard arrow keys or by dragging."));
    EXPECT_EQ(d.Selection()->PointHandleCount(), 2);
}

TEST(GraphManager, EveryToolMakesItsKindWithItsPrompts)
{
    // One drawing serves all the rows, so from the second row on a tool is chosen while the
    // previous object is still selected, and the new object must replace it as the selection.
    Drawing d;
    const struct
    {
        int Tool;
        // Exactly as many points as the tool needs. The press of the last one finishes the object,
        // so one point too few would leave nothing selected. Tool 15 is left to its own test
        // because a polygon has no fixed count.
        std::vector<TKVGraphPt> Points;
        int Kind;
        int FirstPrompt;
        TColor Colour;
    } rows[] = {
        {3, {{0, 0}, {2, 0}}, 1, 105, 0x00E0703C},          {4, {{0, 0}, {1, 1}}, 2, 103, 0x00E0703C},
        {5, {{0, 0}, {1, 1}}, 3, 103, 0x00E0703C},          {6, {{1, 2}}, 4, 107, 0x00E0703C},
        {7, {{0, 0}, {2, 0}, {1, 2}}, 5, 109, 0x00E0703C},  {8, {{0, 0}, {2, 3}}, 6, 112, 0x0070E03C},
        {9, {{0, 0}, {1, 2}, {2, 0}}, 7, 114, 0x00E0703C},  {10, {{0, 0}, {1, 2}, {2, 1}, {3, 3}}, 8, 117, 0x00E0703C},
        {11, {{0, 0}, {2, 2}}, 9, 101, 0x000000FF},         {12, {{0, 0}, {2, 2}}, 10, 101, 0x000000FF},
        {13, {{-3, -3}}, 11, 121, 0x00E0703C},              {14, {{5, -5}}, 12, 122, 0x00A6FFFF},
    };
    for (const auto &r : rows) {
        d.M->SelectTool(r.Tool);
        EXPECT_EQ(d.M->GetPrompt(), d.M->Factory()->GetPrompt(r.FirstPrompt)) << r.Tool;
        for (const TKVGraphPt &p : r.Points)
            d.Press(p.X, p.Y);
        IEditableGraphObject *o = d.M->GetSelectedObject();
        ASSERT_TRUE(o) << r.Tool;
        EXPECT_EQ(o->GetKind(), r.Kind) << r.Tool;
        EXPECT_EQ(o->GetPointCount(), int(r.Points.size())) << r.Tool;
        EXPECT_EQ(o->GetColor(), r.Colour) << r.Tool;
        EXPECT_EQ(ComponentTag(o->GetComponent()), -1) << r.Tool;
    }
    // The text is being edited in place only when the window can edit.
    EXPECT_FALSE(d.M->Editing);
}

TEST(GraphManager, PressesThroughThePointerFollowTheSnappedCursor)
{
    Drawing d;
    d.M->SelectTool(6);
    // A little off the grid point (2, -3): the cursor snaps to it.
    d.Click(d.Px(2, -3) + QPoint(3, -2));
    // At 15 pixels a unit the offset is 0.2 to the right and about 0.13 up, so an unsnapped point
    // would be near 2.2, -2.87. The exact text "2,-3" proves the snapped position was stored.
    ASSERT_EQ(d.M->GetObjectCount(), 1);
    EXPECT_EQ(d.PointTexts(d.M->GetObject(0)), QStringList{"2,-3"});
}

TEST(GraphManager, CursorLooksPerTool)
{
    Drawing d;
    const struct
    {
        int Tool;
        bool Visible, Plain;
    } rows[] = {{0, false, false}, {1, false, false}, {2, true, false}, {6, true, false},
                {14, true, true},  {15, true, false}, {13, true, false}};
    for (const auto &r : rows) {
        d.M->SelectTool(r.Tool);
        TGraphCursor *c = d.M->Cursor();
        EXPECT_EQ(c->Visible(), r.Visible) << r.Tool;
        // Plain is compared only for tools that show a cursor; the false in the rows for tools 0
        // and 1 is just a filler.
        if (r.Visible) {
            EXPECT_EQ(c->Plain(), r.Plain) << r.Tool;
            EXPECT_FALSE(c->ShowCursor);
            // The cursor must hold the focus, since that is how arrow keys and space reach it when
            // drawing by keyboard.
            EXPECT_EQ(d.G->FocusedBlob, c) << r.Tool;
        }
    }
}

TEST(GraphManager, CursorText)
{
    Drawing d;
    // The text keeps two decimals at most and drops trailing zeros: 1.23456 becomes 1.23, while
    // -0.5 stays as it is.
    d.M->SetCursorPoint(1.23456, -0.5);
    EXPECT_EQ(d.M->GetCursorText(), QStringLiteral("(1.23,-0.5)"));
    d.Events.clear();
    // One missing coordinate blanks the whole text, and the owner still hears of it exactly once,
    // so a display can clear itself.
    d.M->SetCursorPoint(2, NaN);
    EXPECT_TRUE(d.M->GetCursorText().isEmpty());
    EXPECT_EQ(d.Events, QStringList{"cursor"});
    d.M->SetCursorPoint(1, 1);
    d.M->SelectTool(2);
    EXPECT_TRUE(d.M->GetCursorText().isEmpty());
    // A drawing cursor moved by the pointer shows where it is.
    d.G->PaintBuffer();
    const QPoint p = d.Px(4, 5);
    d.G->MouseMove(Qt::NoButton, Qt::NoModifier, p.x(), p.y());
    EXPECT_EQ(d.M->GetCursorText(), QStringLiteral("(4,5)"));
}

TEST(GraphManager, KeyboardDrawingMovesTheCursorAndSpacePlots)
{
    Drawing d;
    d.M->SelectTool(2);
    // Gives the keys a known start. From there an arrow moves one snap step of one unit: right
    // twice and up once ends at 2, 1.
    d.M->Cursor()->MoveTo(0, 0, bsMoved);
    d.Key(Qt::Key_Right);
    d.Key(Qt::Key_Right);
    d.Key(Qt::Key_Up);
    EXPECT_EQ(d.M->GetCursorText(), QStringLiteral("(2,1)"));
    d.Key(Qt::Key_Space);
    EXPECT_TRUE(d.G->KeyConsumed);
    d.Key(Qt::Key_Space); // same spot: nothing
    d.Key(Qt::Key_Down);
    d.Key(Qt::Key_Space);
    ASSERT_EQ(d.M->GetObjectCount(), 1);
    EXPECT_EQ(d.PointTexts(d.M->GetObject(0)), (QStringList{"2,1", "2,0"}));
}

// ------------------------------------------------------------------ hit test

TEST(GraphManager, FindObjectAtPrefersPointsThenTheNearestThenTheFirst)
{
    Drawing d;
    IEditableGraphObject *line1 = d.Draw(2, {{-5, 0}, {5, 0}});
    IEditableGraphObject *line2 = d.Draw(2, {{-5, 0.5}, {5, 0.5}});
    new TaggedPlot(d.G.get());
    const double half = 0.25; // pixels are 15 to a unit: both lines 4 pixels off
    // 0.25 units is 3.75 pixels, which counts as 4 from both lines, so the tie goes to the line
    // drawn first. At 0.45 the second line is about 1 pixel away and the first about 7, so the
    // nearer wins.
    EXPECT_EQ(d.M->FindObjectAt(0, half), line1);
    EXPECT_EQ(d.M->FindObjectAt(0, 0.45), line2);
    IEditableGraphObject *point = d.Draw(6, {{1, 0}});
    // The line is nearer (0 pixels) but the point is within reach.
    EXPECT_EQ(d.M->FindObjectAt(1.2, 0), point);
    // The closest line is 2.5 units away, about 37 pixels, which is out of reach, so the answer is
    // null and not simply the nearest object.
    EXPECT_EQ(d.M->FindObjectAt(3, 3), nullptr);
    EXPECT_EQ(d.M->GetObjectCount(), 3);
    // The tagged plot was added before the point, yet the point has index 2: indexes count drawn
    // objects and are not positions among the graph's plots.
    EXPECT_EQ(d.M->IndexOfObject(point), 2);
    d.M->ClearAll();
    EXPECT_EQ(d.M->GetObjectCount(), 0);
    EXPECT_EQ(d.M->ToolIndex(), 0);
    EXPECT_EQ(d.G->GetPlotCount(), 1); // the tagged plot stays
}

// --------------------------------------------------------------- polygon

TEST(GraphManager, PolygonClosesNearItsFirstPointOrWithEsc)
{
    Drawing d;
    // The rows below step 7 and 8 pixels from the first point, about half a unit, so the snap mode
    // is changed first. The new mode is put in force by ApplySnap, as in the fixture.
    d.M->SnapMode = 1;
    d.M->ApplySnap();
    const QPoint p0 = d.Px(0, 0);
    // Gives the value at a pixel offset from the origin's pixel, because closing is judged in
    // pixels while Press takes values. A negative DY goes up the screen.
    auto at = [&d, p0](int DX, int DY) {
        return MakeGraphPt(d.G->AxisX()->PixelToValue(p0.x() + DX), d.G->AxisY()->PixelToValue(p0.y() + DY));
    };
    // The two sides of the closing distance: a press 7 pixels from the first point closes the
    // polygon, one 8 pixels away becomes a further point.
    const struct
    {
        int DX;
        bool Closes;
    } rows[] = {{7, true}, {8, false}};
    for (const auto &r : rows) {
        d.M->SelectTool(15);
        for (const TKVGraphPt &p : {at(0, 0), at(60, 0), at(60, -60)})
            d.Press(p.X, p.Y);
        EXPECT_EQ(d.M->GetPrompt(), d.M->Factory()->GetPrompt(126));
        const TKVGraphPt last = at(r.DX, 0);
        d.Press(last.X, last.Y);
        EXPECT_EQ(d.M->ToolIndex() == 1, r.Closes) << r.DX;
        // The closing press is not stored, so three corners stay three points; the press that
        // misses is added and makes four.
        if (r.Closes)
            EXPECT_EQ(d.M->GetSelectedObject()->GetPointCount(), 3);
        else
            EXPECT_EQ(d.M->Tool()->GetPointCount(), 4);
    }
    // Esc with two points does nothing; with three it finishes, but the
    // manager's show-points kinds are not applied.
    d.M->ShowPointsKinds = 1 << 13;
    d.M->SetLineStyle(1);
    // Must start with no points. If the four left by the 8 pixel row survived, Esc after two more
    // presses would find six and finish, and the tool would not stay at 15.
    d.M->SelectTool(15);
    d.Press(1, 1);
    d.Press(2, 1);
    d.Key(Qt::Key_Escape);
    EXPECT_EQ(d.M->ToolIndex(), 15);
    d.Press(2, 2);
    const int before = d.M->GetObjectCount();
    d.Key(Qt::Key_Escape);
    ASSERT_EQ(d.M->GetObjectCount(), before + 1);
    IEditableGraphObject *poly = d.M->GetSelectedObject();
    ASSERT_TRUE(poly);
    EXPECT_EQ(poly->GetKind(), 13);
    EXPECT_FALSE(poly->GetShowPoints());
    EXPECT_EQ(poly->GetColor(), 0x0070E03C);
}

// -------------------------------------------------------------- previews

TEST(GraphManager, RectanglePreviewIsASegmentWhenInLine)
{
    Drawing d;
    d.M->SelectTool(8);
    d.Press(-2, -2);
    // As large as the graph, since the preview draws at the graph's own pixel positions.
    Bitmap32 layer(d.G->Width(), d.G->Height());
    const QPoint inside = d.Px(0, 0);
    // The origin is the probe. With the stored corner at -2, -2, a pointer at 2, 2 spans a
    // rectangle around it; a pointer at -2, 3 gives no width, so just a segment at x = -2 is
    // drawn, two units to the left of the probe.
    const struct
    {
        double X, Y;
        bool Filled;
    } rows[] = {{2, 2, true}, {-2, 3, false}};
    for (const auto &r : rows) {
        layer.clear(0);
        d.M->Tool()->DrawPreview(layer, r.X, r.Y);
        EXPECT_EQ(alphaOf(layer.pixel(inside.x(), inside.y())) > 0, r.Filled) << r.X;
        // The stored corner is marked and nothing lands outside the plot.
        const QPoint c = d.Px(-2, -2);
        EXPECT_NE(layer.pixel(c.x(), c.y()), 0u);
        // This pixel lies in the margin left of and above the plot, so ink here would mean the
        // preview is not clipped.
        EXPECT_EQ(layer.pixel(1, 1), 0u);
    }
}

TEST(GraphManager, PreviewColours)
{
    Drawing d;
    d.M->SelectTool(2);
    EXPECT_EQ(d.M->GetPreviewColor(), 0x960000FFu);
    d.M->SelectTool(1);
    // The general colour, used by the selection tool with nothing selected. A selected point or
    // arrow takes the colour of the tool that draws it, and a selected line falls back to the
    // general one.
    EXPECT_EQ(d.M->GetPreviewColor(), color32(255, 185, 40, 255));
    d.Draw(6, {{1, 1}});
    EXPECT_EQ(d.M->GetPreviewColor(), d.M->Factory()->GetToolColor(6));
    d.Draw(11, {{1, 1}, {2, 3}});
    EXPECT_EQ(d.M->GetPreviewColor(), d.M->Factory()->GetToolColor(11));
    d.Draw(2, {{1, 1}, {2, 3}});
    EXPECT_EQ(d.M->GetPreviewColor(), color32(255, 185, 40, 255));
}

// ------------------------------------------------------- select and drag

TEST(GraphManager, DragMovesPerAxisAndOnlyAtTheEnd)
{
    Drawing d;
    IEditableGraphObject *line = d.Draw(2, {{8, 0}, {9, 1}});
    d.M->SelectTool(1);
    // Halfway along the line and clear of both ends, so the press takes hold of the line itself.
    d.M->PlotMouseDown(8.5, 0.5);
    ASSERT_EQ(d.M->GetSelectedObject(), line);
    // Three to the right pushes the second point past 10: x stays, y moves.
    d.M->PlotMouseMove(11.5, 2.5);
    EXPECT_EQ(d.PointTexts(line), (QStringList{"8,0", "9,1"})) << "points change only on release";
    TKVBlobGroup *h = d.Selection()->Handles();
    // The handles show the drag while the points wait. The pointer went 3 right and 2 up: 9 + 3 is
    // 12, past the range, so x is refused for the whole line, while y goes from 0 to 2.
    EXPECT_EQ(h->GetMember(0)->LocationX(), 8);
    EXPECT_EQ(h->GetMember(0)->LocationY(), 2);
    d.Events.clear();
    d.M->GraphMouseUp();
    EXPECT_EQ(d.PointTexts(line), (QStringList{"8,2", "9,3"}));
    EXPECT_TRUE(d.Events.contains("moved"));

    // Dragged away and back to the starting pixel: still a drag.
    d.M->PlotMouseDown(8.5, 2.5);
    // The grab is on the line's new place, 8,2 to 9,3. The two moves cancel out, so what is tested
    // is that having moved counts, and not the distance between press and release.
    d.M->PlotMouseMove(6.5, 2.5);
    d.M->PlotMouseMove(8.5, 2.5);
    d.Events.clear();
    d.M->GraphMouseUp();
    EXPECT_TRUE(d.Events.contains("moved"));
    EXPECT_EQ(d.PointTexts(line), (QStringList{"8,2", "9,3"}));
}

// An owner that keeps the drawing hears of each step once it is done:
// not of half an object, not in the middle of a drag, and at the end of a
// text's in-place edit.
TEST(GraphManager, TheDrawingChangedEventComesAtTheEndOfEachStep)
{
    Drawing d;
    int n = 0;
    d.M->OnDrawingChanged = [&n](TGraphManager *) { ++n; };
    d.M->SelectTool(2);
    d.Press(0, 0);
    EXPECT_EQ(n, 0) << "half a line";
    d.Press(5, 5);
    IEditableGraphObject *line = d.M->GetSelectedObject();
    ASSERT_TRUE(line);
    // At least one and not exactly one: finishing an object may raise the event for more than one
    // change. Only the text edit below is held to a single event.
    EXPECT_GE(n, 1) << "the line done";

    d.M->SelectTool(1);
    d.M->PlotMouseDown(2.5, 2.5);
    ASSERT_EQ(d.M->GetSelectedObject(), line);
    // Cleared after the press, so an event raised by selecting the line cannot be taken for one
    // raised during the drag.
    n = 0;
    d.M->PlotMouseMove(3.5, 2.5);
    EXPECT_EQ(n, 0) << "in the middle of a drag";
    d.M->GraphMouseUp();
    EXPECT_GE(n, 1) << "the drag's release";

    IEditableGraphObject *text = d.Draw(13, {{-5, -5}});
    ASSERT_TRUE(text);
    // Started by hand, because drawing a text here does not open an in-place edit by itself.
    d.M->BeginEdit(text);
    n = 0;
    d.M->EndEdit();
    EXPECT_EQ(n, 1) << "the edit's end";
    d.M->EndEdit();
    EXPECT_EQ(n, 1) << "no edit to end";

    n = 0;
    d.M->DeleteSelected();
    EXPECT_GE(n, 1) << "a delete";
}

TEST(GraphManager, CircleCentreHandleCarriesTheOtherPoint)
{
    Drawing d;
    IEditableGraphObject *circle = d.Draw(3, {{0, 0}, {2, 0}});
    ASSERT_EQ(circle->GetCenterHandle(), 0);
    TKVBlobGroup *h = d.Selection()->Handles();
    // A drag step on the centre moves the other point by the same amount: the centre goes from 0,0
    // to 1,3, so 2,0 becomes 3,3. The stored points are written with the mouse-up call that
    // follows.
    h->GetMember(0)->MoveTo(1, 3, bsMouseDrag);
    EXPECT_EQ(h->GetMember(1)->LocationX(), 3);
    EXPECT_EQ(h->GetMember(1)->LocationY(), 3);
    h->GetMember(0)->MoveTo(1, 3, bsMouseUp);
    EXPECT_EQ(d.PointTexts(circle)[0], QStringLiteral("1,3"));
    // Held by the axis range, the other point keeps the pair rigid.
    h->GetMember(0)->MoveTo(9, 3, bsMouseDrag);
    // Taking the centre to 9 would put the other point at 11. The step is cut back by one for
    // both, leaving 10 and 8, so the radius of 2 is kept.
    EXPECT_EQ(h->GetMember(1)->LocationX(), 10);
    EXPECT_EQ(h->GetMember(0)->LocationX(), 8);
}

TEST(GraphManager, ArrowKeysNudgeASelectionAndStopAtTheEdge)
{
    Drawing d;
    IEditableGraphObject *line = d.Draw(2, {{8, 0}, {9, 1}});
    // With two points no handle has the focus, so the arrow keys act on the selection as a whole.
    // A one-point object is handled differently, as the next test shows.
    ASSERT_EQ(d.G->FocusedBlob, nullptr);
    d.Key(Qt::Key_Up);
    EXPECT_EQ(d.PointTexts(line), (QStringList{"8,1", "9,2"}));
    d.Key(Qt::Key_Right);
    EXPECT_EQ(d.PointTexts(line), (QStringList{"9,1", "10,2"}));
    d.Key(Qt::Key_Right); // the second point is at the edge: nothing moves
    EXPECT_EQ(d.PointTexts(line), (QStringList{"9,1", "10,2"}));
}

TEST(GraphManager, OnePointSelectionFocusesItsHandle)
{
    Drawing d;
    IEditableGraphObject *point = d.Draw(6, {{2, 3}});
    TKVBlobGroup *h = d.Selection()->Handles();
    ASSERT_EQ(h->GetMemberCount(), 1);
    // A single handle takes the focus, so arrow keys move the handle, and the object and the
    // cursor text follow from that.
    EXPECT_EQ(d.G->FocusedBlob, h->GetMember(0));
    EXPECT_EQ(d.M->GetCursorText(), QStringLiteral("(2,3)"));
    d.Key(Qt::Key_Left); // the graph moves the focused handle
    EXPECT_EQ(d.PointTexts(point), QStringList{"1,3"});
    EXPECT_EQ(d.M->GetCursorText(), QStringLiteral("(1,3)"));
}

TEST(GraphManager, EnterDropsTheSelectionUnlessTheOwnerHandlesIt)
{
    Drawing d;
    IEditableGraphObject *line = d.Draw(2, {{1, 1}, {2, 2}});
    // The owner's claim on Enter: while set, the key must leave the selection alone.
    d.M->EnterHandled = true;
    d.Key(Qt::Key_Return);
    EXPECT_EQ(d.M->GetSelectedObject(), line);
    d.M->EnterHandled = false;
    d.Key(Qt::Key_Return);
    EXPECT_EQ(d.M->GetSelectedObject(), nullptr);
    EXPECT_EQ(d.M->GetPrompt(), d.M->Factory()->GetPrompt(108));
}

TEST(GraphManager, DeletingSelectsTheNextOrDropsTheTool)
{
    Drawing d;
    IEditableGraphObject *a = d.Draw(2, {{1, 1}, {2, 2}});
    d.Draw(2, {{1, 3}, {2, 4}});
    IEditableGraphObject *c = d.Draw(2, {{1, 5}, {2, 6}});
    ASSERT_EQ(d.M->GetSelectedObject(), c);
    // The deleted line had index 2 and nothing follows it, so the selection falls back to the new
    // last object, index 1. Deleting index 0 later selects what has moved into its place.
    d.Key(Qt::Key_Delete);
    ASSERT_EQ(d.M->GetObjectCount(), 2);
    EXPECT_EQ(d.M->GetSelectedObject(), d.M->GetObject(1));
    d.M->SelectObject(a);
    d.M->DeleteSelected();
    EXPECT_EQ(d.M->GetObjectCount(), 1);
    EXPECT_EQ(d.M->GetSelectedObject(), d.M->GetObject(0));
    d.M->DeleteSelected();
    EXPECT_EQ(d.M->GetObjectCount(), 0);
    EXPECT_EQ(d.M->ToolIndex(), 0);
}

TEST(GraphManager, ClickOnEmptyPlotDropsTheSelectionAndHandles)
{
    Drawing d;
    d.Draw(2, {{1, 1}, {2, 2}});
    ASSERT_TRUE(d.Selection()->Handles());
    // The handles of a selection count as one blob, their group, so dropping a line with two
    // handles lowers the count by 1.
    const int blobs = d.G->GetBlobCount();
    d.Click(-5, 5);
    EXPECT_EQ(d.M->GetSelectedObject(), nullptr);
    EXPECT_EQ(d.Selection()->Handles(), nullptr);
    EXPECT_EQ(d.G->GetBlobCount(), blobs - 1);
    // Clicking the line selects it again; pressing on a handle drags it.
    d.Click(1.5, 1.5);
    ASSERT_TRUE(d.M->GetSelectedObject());
    // The events below go to the frame directly, so the paint that Click does for its callers has
    // to be done here, after the selection has made new handles.
    d.G->PaintBuffer();
    const QPoint h = d.Px(2, 2), to = d.Px(4, 1);
    d.G->MouseDown(Qt::LeftButton, Qt::NoModifier, h.x(), h.y());
    d.G->MouseMove(Qt::LeftButton, Qt::NoModifier, to.x(), to.y());
    d.G->MouseUp(Qt::LeftButton, Qt::NoModifier, to.x(), to.y());
    EXPECT_EQ(d.PointTexts(d.M->GetSelectedObject()), (QStringList{"1,1", "4,1"}));
}

// ---------------------------------------------------------------- labels

TEST(GraphLabelBlob, OnlyTheFrameBandHits)
{
    Drawing d;
    auto *text = new TGraphTextObject(d.G.get());
    text->AddPoint();
    text->SetText(QStringLiteral("Demand curve"));
    d.G->PaintBuffer();
    // Declared after the drawing, so it is destroyed first, while the graph it was given still
    // exists.
    TKVBlobGroup group(d.G.get());
    TGraphLabelBlob *blob = TGraphObjectFactory().CreateLabelBlob(&group, text);
    const TKVRect r = text->DisplayTextRect();
    // The text must be large enough for its middle to lie clear of the band along the edges; in a
    // tiny rectangle the row for the middle would prove nothing.
    ASSERT_GT(r.Width(), 20);
    ASSERT_GT(r.Height(), 10);
    const int midY = (r.Top + r.Bottom) / 2, midX = (r.Left + r.Right) / 2;
    // The band reaches 5 pixels outside the text and a little way inside it: Right + 5 and Bottom
    // + 5 hit, Left - 6 and Bottom + 6 miss, Left + 2 with Top + 1 hits, and the middle misses.
    const struct
    {
        int X, Y;
        bool Hits;
    } rows[] = {{r.Left - 3, midY, true},      {r.Left - 6, midY, false},    {midX, midY, false},
                {r.Right + 5, midY, true},      {r.Left + 2, r.Top + 1, true}, {r.Left - 4, r.Top - 4, true},
                {midX, r.Bottom + 5, true},     {midX, r.Bottom + 6, false}};
    for (const auto &row : rows) {
        const double x = d.G->AxisX()->PixelToValue(row.X), y = d.G->AxisY()->PixelToValue(row.Y);
        EXPECT_EQ(blob->HitTest(x, y) == blob, row.Hits) << row.X << "," << row.Y;
        EXPECT_EQ(group.HitTest(x, y) == blob, row.Hits) << "through the group";
    }
    group.SetVisible(false);
    EXPECT_FALSE(blob->Visible());
}

TEST(GraphManager, LabelledLineGetsALabelHandleThatFollows)
{
    Drawing d;
    // Bit 0 stands for kind 0, the line. This and the label list must be set before drawing, since
    // the label is made along with the object.
    d.M->LabelKinds = 1 << 0;
    d.M->SetLabelList({QStringLiteral("Supply")});
    IEditableGraphObject *line = d.Draw(2, {{1, 1}, {3, 2}});
    ASSERT_TRUE(line->GetLabel());
    TKVBlobGroup *h = d.Selection()->Handles();
    // Two point handles and then the label's, which comes last and is left out of
    // PointHandleCount. Code that walks the handles to change points must stop at that count.
    ASSERT_EQ(h->GetMemberCount(), 3);
    EXPECT_EQ(d.Selection()->PointHandleCount(), 2);
    TKVGraphBlob *labelHandle = h->GetMember(2);
    EXPECT_EQ(labelHandle->Tag(), -1);
    const double lx = labelHandle->LocationX(), ly = labelHandle->LocationY();
    const int ref = line->GetLabel()->RefPoint();
    // Moves the handle of the point the label is anchored to by one left and one up. The label
    // handle must shift by the same amount at once, during the drag and before any release.
    h->GetMember(ref)->MoveTo(h->GetMember(ref)->LocationX() - 1, h->GetMember(ref)->LocationY() + 1, bsMouseDrag);
    EXPECT_NEAR(labelHandle->LocationX(), lx - 1, 1e-9);
    EXPECT_NEAR(labelHandle->LocationY(), ly + 1, 1e-9);
}

TEST(GraphManager, GetObjectsListsWhatGetObjectGivesInOnePass)
{
    Drawing d;
    d.Draw(6, {{1, 1}});
    new TaggedPlot(d.G.get()); // a negative tag but no drawn object
    d.Draw(2, {{0, 0}, {2, 2}});
    d.Draw(6, {{3, 3}});
    const std::vector<IEditableGraphObject *> all = d.M->GetObjects();
    // The tagged plot sits between the first and second objects, so an index that also counted
    // plots would disagree from the second entry on.
    ASSERT_EQ(int(all.size()), d.M->GetObjectCount());
    ASSERT_EQ(all.size(), 3u);
    for (int i = 0; i < d.M->GetObjectCount(); ++i)
        EXPECT_EQ(all[size_t(i)], d.M->GetObject(i)) << i;
}

TEST(GraphManager, TheLabelListHoldsEachTextOnce)
{
    Drawing d;
    // Duplicates are exact matches with case taken into account: the second "Total cost" goes,
    // "total cost" stays, and the order of first appearance is kept.
    d.M->SetLabelList({"Total cost", "Total revenue", "Total cost", "total cost"});
    EXPECT_EQ(d.M->LabelTexts(), QStringList({"Total cost", "Total revenue", "total cost"}));
}
