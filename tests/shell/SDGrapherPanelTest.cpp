// The drawing answer in the real panel, by keys: the palette docked under
// the inline graph is reached with Tab, a tool is picked with Space, and a
// point is plotted on the graph with the arrows and Space; the palette stays
// docked when the page is laid out again after a resize.
#include "graphkit/GraphManager.h"
#include "graphkit/GraphPalette.h"
#include "graphkit/KVGraphBlob.h"
#include "graphkit/KVGraphWidget.h"
#include "graphkit/QVKXYGraphControl.h"
#include "graphs/QVKSDGrapher.h"
#include "graphs/QVKXYGraph.h"
#include "problem/QVKProblem.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyScript.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// Tabs (or Shift+Tabs) until Reached holds for the focused widget; false
// when a full round did not get there.
template <typename Pred> bool TabTo(Pred Reached, bool Back = false)
{
    for (int i = 0; i < 60; ++i) {
        if (QApplication::focusWidget() && Reached(QApplication::focusWidget()))
            return true;
        Key(Back ? Qt::Key_Backtab : Qt::Key_Tab, Back ? Qt::ShiftModifier : Qt::NoModifier);
    }
    return false;
}

class SDGrapherPanel : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }
    void SetUp() override
    {
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->LoadFile(QStringLiteral(LEDGERLY_TEST_DATA "/../examples/break-even-graph.qvk"), false, false);
        ASSERT_TRUE(Panel->Problem());
        Panel->Form()->resize(882, 522);
        Panel->Form()->show();
        Panel->Form()->activateWindow();
        Settle();
        Answer = dynamic_cast<TQVKSDGrapher *>(Panel->Problem()->FindObject(QStringLiteral("draw")));
        ASSERT_TRUE(Answer);
        Control = Answer->GetGraphControl();
        ASSERT_TRUE(Control);
        Widget = dynamic_cast<TKVGraphWidget *>(Control->Host());
        ASSERT_TRUE(Widget);
    }
    void TearDown() override
    {
        Panel.reset();
        Settle();
    }
    TfrmGraphPalette *Palette() const { return dynamic_cast<TfrmGraphPalette *>(Control->Palette()); }
    void ExpectDocked(const char *When)
    {
        TfrmGraphPalette *p = Palette();
        ASSERT_TRUE(p) << When;
        EXPECT_TRUE(p->isVisible()) << When;
        EXPECT_EQ(p->parentWidget(), Widget) << When;
        EXPECT_EQ(p->y() + p->height(), Widget->height()) << When;
        EXPECT_TRUE(Widget->isVisible()) << When;
    }

    TScriptedPresenter Presenter;
    std::unique_ptr<TQVKProblemPanel> Panel;
    TQVKSDGrapher *Answer = nullptr;
    TQVKXYGraphControl *Control = nullptr;
    TKVGraphWidget *Widget = nullptr;
};

} // namespace

TEST_F(SDGrapherPanel, ThePaletteIsReachedByTabAndAToolPickedAndPlottedByKeys)
{
    ExpectDocked("after opening");
    TfrmGraphPalette *p = Palette();
    ASSERT_TRUE(p);
    const QString pointHint = QStringLiteral("Plot point");
    ASSERT_TRUE(TabTo([&](QWidget *W) { return p->isAncestorOf(W) && W->accessibleName() == pointHint; }))
        << "Tab never reached the palette's point button";
    Key(Qt::Key_Space);
    EXPECT_EQ(Control->Manager()->ToolIndex(), 6);

    // Back to the graph, where the arrows move the drawing cursor and Space
    // plots the point under it.
    ASSERT_TRUE(TabTo([&](QWidget *W) { return W == Widget; }, true)) << "Shift+Tab never reached the graph";
    Key(Qt::Key_Right);
    Key(Qt::Key_Up);
    Key(Qt::Key_Space);
    EXPECT_EQ(Control->Manager()->GetObjectCount(), 1);
    EXPECT_FALSE(Answer->Empty);
    EXPECT_EQ(Presenter.Count(QStringLiteral("Message")), 0); // no "Select a tool" box

    // A resize lays the page out again; the palette stays under the graph.
    Panel->Form()->resize(1000, 700);
    Settle();
    ExpectDocked("after a resize");
    EXPECT_EQ(Control->Manager()->GetObjectCount(), 1);
}

// Each arrow press moves the drawing cursor one grid step (the axis's tick
// spacing) and nothing more: the key stays with the graph, so the page
// around it does not scroll on the same press, which would also carry the
// graph away under the pointer that follows the cursor.
TEST_F(SDGrapherPanel, EachArrowMovesTheDrawingCursorOneStepAndThePageHoldsStill)
{
    // A window low enough for the page to scroll both ways about the graph.
    Panel->Form()->resize(882, 380);
    Settle();
    TfrmGraphPalette *p = Palette();
    ASSERT_TRUE(p);
    ASSERT_TRUE(TabTo([&](QWidget *W) { return p->isAncestorOf(W) && W->accessibleName() == "Plot point"; }));
    Key(Qt::Key_Space);
    ASSERT_TRUE(TabTo([&](QWidget *W) { return W == Widget; }, true)) << "Shift+Tab never reached the graph";

    QAbstractScrollArea *frame = nullptr;
    for (QWidget *w = Widget->parentWidget(); w && !frame; w = w->parentWidget())
        frame = qobject_cast<QAbstractScrollArea *>(w);
    ASSERT_TRUE(frame);
    QScrollBar *scroll = frame->verticalScrollBar();
    ASSERT_GT(scroll->maximum(), 0) << "the page must be able to scroll";
    scroll->setValue(scroll->maximum() / 2);
    Settle();
    const int scrolled = scroll->value();

    TGraphCursor *cursor = Control->Manager()->Cursor();
    ASSERT_TRUE(cursor);
    const double stepX = Control->AxisX()->TickSpacing(), stepY = Control->AxisY()->TickSpacing();
    ASSERT_GT(stepX, 0);
    ASSERT_GT(stepY, 0);
    // Into the plot first, away from its edges.
    for (int i = 0; i < 3; ++i) {
        Key(Qt::Key_Right);
        Key(Qt::Key_Up);
    }
    struct Press
    {
        int key;
        int dx, dy;
    };
    // Runs of each direction, and turns between them.
    const Press script[] = {{Qt::Key_Up, 0, 1}, {Qt::Key_Up, 0, 1},    {Qt::Key_Down, 0, -1}, {Qt::Key_Down, 0, -1},
                            {Qt::Key_Up, 0, 1}, {Qt::Key_Right, 1, 0}, {Qt::Key_Right, 1, 0}, {Qt::Key_Left, -1, 0},
                            {Qt::Key_Up, 0, 1}, {Qt::Key_Down, 0, -1}, {Qt::Key_Right, 1, 0}, {Qt::Key_Up, 0, 1}};
    int n = 0;
    for (const Press &press : script) {
        SCOPED_TRACE("press " + std::to_string(++n));
        const double x = cursor->LocationX(), y = cursor->LocationY();
        Key(press.key);
        EXPECT_NEAR(cursor->LocationX(), x + press.dx * stepX, 1e-9);
        EXPECT_NEAR(cursor->LocationY(), y + press.dy * stepY, 1e-9);
        EXPECT_EQ(scroll->value(), scrolled);
    }
}

TEST_F(SDGrapherPanel, TheLabelMenuOffersEachTextOnce)
{
    // The example offers "Total revenue" and "Total cost" both as labels
    // and as the required lines' labels.
    EXPECT_EQ(Control->Manager()->LabelTexts(), QStringList({"Total cost", "Total revenue"}));
}
