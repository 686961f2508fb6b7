// Drawn texts and labels on a headless graph with fake glyph boxes: text
// placement, the shown text for blanks and broken formulas, hit tests, the
// in-place edit and the label menu through a fake host, and the leader
// line.

#include "GraphFrameSupport.h"

#include "graphkit/GraphObjects.h"
#include "graphkit/GraphTextObject.h"

#include <functional>

namespace {

struct FakeEdit : IKVInPlaceEdit
{
    QString text;
    bool *alive;
    explicit FakeEdit(bool *Alive) : alive(Alive) { *alive = true; }
    ~FakeEdit() override { *alive = false; }
    QString Text() const override { return text; }
};

// Records what the objects ask of the window.
struct FakeHost : IKVGraphHost
{
    void GraphInvalidate() override {}
    void ClearChildControls(int) override {}
    std::unique_ptr<IKVInPlaceEdit> CreateInPlaceEdit(QPoint TopLeft, int Width, const QString &Text,
                                                      const TKVEqFont &Font, std::function<void()> Enter,
                                                      std::function<void()> Exit) override
    {
        auto e = std::make_unique<FakeEdit>(&editAlive);
        e->text = Text;
        edit = e.get();
        at = TopLeft;
        width = Width;
        font = Font;
        onEnter = std::move(Enter);
        onExit = std::move(Exit);
        return e;
    }
    int PopupMenu(const QStringList &Items, bool Formula, QPoint At) override
    {
        menuItems = Items;
        menuFormula = Formula;
        menuAt = At;
        ++menus;
        return choice;
    }
    FakeEdit *edit = nullptr;
    bool editAlive = false;
    QPoint at;
    int width = 0;
    TKVEqFont font;
    std::function<void()> onEnter, onExit;
    QStringList menuItems;
    bool menuFormula = false;
    QPoint menuAt;
    int menus = 0;
    int choice = -1;
};

// The manager routes the end of an edit back to the object, as the drawing
// manager does.
struct Manager : IGraphObjectManager
{
    TKVCustomGraph *graph = nullptr;
    IEditableGraphObject *editing = nullptr;
    QStringList texts;
    bool formula = false;
    int endEdits = 0;
    TKVCustomGraph *Graph() const override { return graph; }
    bool FormulaLabels() const override { return formula; }
    QStringList LabelTexts() const override { return texts; }
    void EndEdit() override
    {
        ++endEdits;
        if (editing)
            editing->EndEdit();
        editing = nullptr;
    }
};

// 400 x 300, 13 pixels a unit, origin at (200, 150); glyphs 8 wide and 13
// high at level 2 ("Ab" is 17 x 13).
struct TextFixture
{
    std::unique_ptr<TKVXYGraph> g = fakeGraph();
    FakeHost host;
    Manager manager;
    TextFixture()
    {
        g->SetHost(&host);
        manager.graph = g.get();
        g->PaintBuffer();
    }
    ~TextFixture() { g->SetHost(nullptr); }
    template <class T>
    T *text(double X, double Y, const QString &Text)
    {
        auto *t = new T(g.get());
        t->AddPoint()->SetPoint({X, Y});
        t->SetText(Text);
        return t;
    }
};

QPoint sizeOf(TGraphTextObject &T, const QString &S) { return T.MeasureText(S); }

} // namespace

TEST(GraphTextObject, CalcTextRectPlacesTextAndFrame)
{
    struct Case
    {
        const char *name;
        bool label;
        int margin;
        TAlignment h;
        TKVVAlignment v;
        TKVRect text, frame;
    };
    const Case cases[] = {
        {"left/top, no margin", false, 0, taLeftJustify, taTop, {100, 50, 140, 62}, {100, 50, 140, 62}},
        {"centre/middle, margin 5", false, 5, taCenter, taMiddle, {80, 44, 120, 56}, {75, 39, 125, 61}},
        {"label left/middle", true, 5, taLeftJustify, taMiddle, {105, 44, 145, 56}, {100, 39, 150, 61}},
        {"right/bottom, margin 2", false, 2, taRightJustify, taBottom, {58, 36, 98, 48}, {56, 34, 100, 50}},
    };
    for (const Case &c : cases) {
        std::unique_ptr<TGraphTextObject> t =
            c.label ? std::make_unique<TGraphObjectLabel>() : std::make_unique<TGraphTextObject>();
        if (!c.label)
            t->SetMargin(c.margin);
        EXPECT_EQ(t->Margin(), c.margin) << c.name;
        t->SetHAlignment(c.h);
        t->SetVAlignment(c.v);
        TKVRect r;
        t->CalcTextRect(QPoint(100, 50), QPoint(40, 12), r);
        EXPECT_EQ(r, c.text) << c.name;
        EXPECT_EQ(t->GetFrameRect(), c.frame) << c.name;
    }
    // Halves go toward zero: a 41-wide text centred at 100 starts at 80.
    TGraphTextObject odd;
    odd.SetHAlignment(taCenter);
    odd.SetVAlignment(taMiddle);
    TKVRect r;
    odd.CalcTextRect(QPoint(100, 50), QPoint(41, 13), r);
    EXPECT_EQ(r.Left, 80);
    EXPECT_EQ(r.Top, 44);
}

TEST(GraphTextObject, ShownTextForBlanksAndBrokenFormulas)
{
    TextFixture f;
    auto *t = f.text<TGraphTextObject>(0, 0, QStringLiteral("   "));
    EXPECT_EQ(t->GetDisplayText(), QStringLiteral("???"));
    EXPECT_EQ(t->Text(), QStringLiteral("   "));
    EXPECT_EQ(t->MeasureText(t->GetDisplayText()), sizeOf(*t, QStringLiteral("???")));
    EXPECT_TRUE(t->NoClip());
    EXPECT_EQ(t->GetKind(), 11);

    // A formula that does not parse is measured as "!ERROR-" and its text.
    const QString bad = QStringLiteral("@DIV{a;");
    auto *broken = f.text<TGraphTextObject>(0, 0, bad);
    broken->SetFormula(true);
    EXPECT_EQ(broken->MeasureText(bad), t->MeasureText(QStringLiteral("!ERROR-") + bad));
    // ... and drawn so: the ink of the longer text reaches past the
    // formula's own width.
    Bitmap32 b(400, 300);
    b.clear(White);
    broken->Paint(b, false, 0xFFFFFFFFu);
    const int w = t->MeasureText(QStringLiteral("!ERROR-") + bad).x();
    EXPECT_GT(inkIn(b, 200 + w - 12, 150, 200 + w, 163), 0);
    auto *good = f.text<TGraphTextObject>(0, 0, QStringLiteral("x^2"));
    good->SetFormula(true);
    EXPECT_GT(good->MeasureText(QStringLiteral("x^2")).x(), 0);
}

TEST(GraphTextObject, HitTestCoversTheTextRectangle)
{
    TextFixture f;
    // Anchor (200, 150), "Ab" 17 x 13 below-right: pixels 200..216, 150..162.
    auto *t = f.text<TGraphTextObject>(0, 0, QStringLiteral("Ab"));
    const auto hit = [&](int Px, int Py) { return t->HitDistance(f.g->AxisX()->PixelToValue(Px), f.g->AxisY()->PixelToValue(Py)); };
    EXPECT_EQ(hit(200, 150), 3);
    EXPECT_EQ(hit(216, 162), 3);
    EXPECT_EQ(hit(217, 155), -1); // the right edge is outside
    EXPECT_EQ(hit(205, 163), -1); // the bottom edge too
    EXPECT_EQ(hit(199, 155), -1);
    TGraphTextObject none;
    EXPECT_EQ(none.HitDistance(0, 0), -1);
}

TEST(GraphTextObject, InPlaceEditEndsThroughTheManager)
{
    struct Case
    {
        const char *name;
        QString typed;
        bool byEnter;
        QString stored;
    };
    const Case cases[] = {
        {"Enter stores the text trimmed", QStringLiteral("  total cost "), true, QStringLiteral("total cost")},
        {"focus loss stores it too", QStringLiteral("revenue"), false, QStringLiteral("revenue")},
        {"blanks only store an empty text", QStringLiteral("    "), true, QString()},
    };
    for (const Case &c : cases) {
        TextFixture f;
        auto *t = f.text<TGraphTextObject>(2, 3, QStringLiteral("old"));
        f.manager.editing = t;
        ASSERT_TRUE(t->BeginEdit(&f.manager)) << c.name;
        ASSERT_TRUE(f.host.editAlive) << c.name;
        // The box sits on the text (anchor (226, 111), margin 0) and
        // reaches the graph's right side; it starts with the stored text.
        EXPECT_EQ(f.host.at, QPoint(226, 111)) << c.name;
        EXPECT_EQ(f.host.width, 400 - 226) << c.name;
        EXPECT_EQ(f.host.edit->text, QStringLiteral("old")) << c.name;
        EXPECT_EQ(f.host.font.Name, QStringLiteral("Times New Roman")) << c.name;
        EXPECT_EQ(f.host.font.Size, 10) << c.name;
        f.host.edit->text = c.typed;
        (c.byEnter ? f.host.onEnter : f.host.onExit)();
        EXPECT_EQ(f.manager.endEdits, 1) << c.name;
        EXPECT_FALSE(f.host.editAlive) << c.name;
        EXPECT_EQ(t->Text(), c.stored) << c.name;
        EXPECT_EQ(t->GetDisplayText(), c.stored.isEmpty() ? QStringLiteral("???") : c.stored) << c.name;
    }
    // Without a window nothing is edited, and ending changes nothing.
    auto g = fakeGraph();
    auto *t = new TGraphTextObject(g.get());
    t->AddPoint();
    t->SetText(QStringLiteral("kept"));
    EXPECT_TRUE(t->BeginEdit(nullptr));
    EXPECT_EQ(t->Edit(), nullptr);
    EXPECT_TRUE(t->EndEdit());
    EXPECT_EQ(t->Text(), QStringLiteral("kept"));
    // A label is not edited in place.
    TGraphObjectLabel label;
    EXPECT_FALSE(label.BeginEdit(nullptr));
}

TEST(GraphTextObject, LabelMenuOffersTheManagersTexts)
{
    struct Case
    {
        const char *name;
        QStringList texts;
        bool formula;
        int choice;
        QString result;
    };
    const Case cases[] = {
        {"a text chosen", {"Supply", "Demand", "Cost"}, false, 1, QStringLiteral("Demand")},
        {"menu closed without a choice", {"Supply"}, false, -1, QStringLiteral("before")},
        {"no texts: an empty menu", {}, false, -1, QStringLiteral("before")},
        {"formula labels ask for formula items", {"x^2"}, true, 0, QStringLiteral("x^2")},
    };
    for (const Case &c : cases) {
        TextFixture f;
        auto *line = new TGraphLineObject(f.g.get());
        line->AddPoint()->SetPoint({1, 2});
        line->AddPoint()->SetPoint({5, 6});
        f.manager.formula = c.formula;
        f.manager.texts = c.texts;
        line->SetLabelText(&f.manager, QStringLiteral("before"));
        TGraphObjectLabel *l = line->GetLabel();
        const TKVRect r = l->DisplayTextRect();
        f.host.choice = c.choice;
        l->Click(&f.manager, 5, 6);
        EXPECT_EQ(f.host.menus, 1) << c.name;
        EXPECT_EQ(f.host.menuItems, c.texts) << c.name;
        EXPECT_EQ(f.host.menuFormula, c.formula) << c.name;
        EXPECT_EQ(l->Text(), c.result) << c.name;
        // Under the label's text: its left edge, its bottom edge.
        EXPECT_EQ(f.host.menuAt, QPoint(r.Left, r.Bottom)) << c.name;
    }
}

TEST(GraphTextObject, LeaderLineOnlyWhenTheLabelWasMovedAway)
{
    struct Case
    {
        const char *name;
        TKVGraphPt labelAt;
        bool leader;
    };
    const Case cases[] = {
        {"at its anchor", {5, 0}, false},
        {"20 pixels off (not more)", {5 + 20.0 / 13, 0}, false},
        {"far off to the upper right", {8, 5}, true},
    };
    for (const Case &c : cases) {
        TextFixture f;
        auto *line = new TGraphLineObject(f.g.get());
        line->SetColor(clRed);
        line->AddPoint()->SetPoint({-5, 0});
        line->AddPoint()->SetPoint({5, 0});
        line->SetLabelText(&f.manager, QStringLiteral("S"));
        TGraphObjectLabel *l = line->GetLabel();
        l->LabelPoint()->SetPoint(c.labelAt);
        Bitmap32 b(400, 300);
        b.clear(White);
        l->Paint(b, false, 0xFFFFFFFFu);
        // The leader leaves the line's end (265, 150) upward to the right,
        // starting a few pixels off it; probe the stretch between.
        const int ink = inkIn(b, 275, 100, 300, 135);
        EXPECT_EQ(ink > 0, c.leader) << c.name;
        EXPECT_EQ(inkIn(b, 262, 147, 268, 153), 0) << c.name << ": the leader stays off the reference point";
        if (c.leader) {
            EXPECT_NEAR(l->CenterX(), f.g->AxisX()->PixelToValue((l->GetFrameRect().Left + l->GetFrameRect().Right) / 2), 0.1);
        }
    }
}
