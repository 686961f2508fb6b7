// The "Graph Interactions" window, offscreen, through the real window: on
// the cvp-explorer example (a profit graph whose data plot offers an x value
// picker and a selling-price track bar, linked to a revenue graph) and on
// small graphs made for one rule each. Changes run with the step delay at 0;
// every message box goes through the scripted presenter.

#include "XYGraphProblem.h"

#include "support/ScriptedPresenter.h"
#include "expr/QVKValue.h"
#include "graphkit/KVGraphFunction.h"
#include "graphkit/KVGraphParts.h"
#include "graphkit/QVKXYGraphControl.h"
#include "graphs/FrmInteractions.h"
#include "graphs/QVKXYGraph.h"
#include "problem/QVKProblem.h"
#include "problem/QVKVariable.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QSlider>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The path climbs out of the test data folder to the examples folder beside it. The literals are
// joined at compile time, so the macro has to be a string literal.
QString ExampleFile() { return QStringLiteral(LEDGERLY_TEST_DATA "/../examples/cvp-explorer.qvk"); }

// Runs changes without waiting, and puts the delay back afterwards.
struct NoDelay
{
    // The delay is set by a static call rather than on one window. The destructor writes 200
    // instead of the value found before, so a test that sets its own delay must do so after this
    // object is built.
    NoDelay() { TfrmInteractions::SetStepDelayMs(0); }
    ~NoDelay() { TfrmInteractions::SetStepDelayMs(200); }
};

// V is used without a null check, so callers pass only variables they know were found.
double Real(TQVKVariable *V)
{
    TQVKValue v;
    V->GetValue(v);
    return v.ToReal();
}

void SetReal(TQVKVariable *V, double X) { V->SetValue(TQVKValue::FromReal(X)); }

// Both events go straight to W and are handled before the call returns. The release goes to the
// same W even when the press moved the focus, as Tab does. The assertion leaves only this helper,
// not the test that called it.
void Key(QWidget *W, int Key)
{
    ASSERT_TRUE(W);
    QKeyEvent press(QEvent::KeyPress, Key, Qt::NoModifier);
    QApplication::sendEvent(W, &press);
    QKeyEvent release(QEvent::KeyRelease, Key, Qt::NoModifier);
    QApplication::sendEvent(W, &release);
}

// The hints of the control's plot parts, in order.
QStringList PlotHints(TQVKXYGraphControl *C)
{
    // The order matters to callers: during a change they expect the moved curve at 0 and the
    // starting curve at 1.
    QStringList hints;
    for (int i = 0; i < C->GetPlotCount(); ++i)
        hints << C->GetPlot(i)->Hint();
    return hints;
}

// The marker labels on the control: (x, colour) of each label drawn as a dot.
std::vector<std::pair<double, TColor>> MarkerDots(TQVKXYGraphControl *C)
{
    // TColor keeps red in its low byte, so 255 is pure red and 0x808080 is grey.
    std::vector<std::pair<double, TColor>> dots;
    for (int i = 0; i < C->GetLabelCount(); ++i)
        dots.emplace_back(C->GetLabel(i)->LocationX(), C->GetLabel(i)->SymbolColor());
    return dots;
}

// The example's step as the page shows it, with known values: price $34,
// variable cost $14, fixed costs $8,000.
struct Explorer
{
    // Members are destroyed in reverse order, so the interactions window goes before the graph
    // widgets, the widgets before the problem they draw, and the delay is put back last. Profit,
    // Revenue and Price are plain pointers into P and own nothing.
    NoDelay Fast;
    TScriptedPresenter Presenter;
    XYGraphProblem P;
    TQVKXYGraph *Profit = nullptr;
    TQVKXYGraph *Revenue = nullptr;
    TQVKVariable *Price = nullptr;
    std::unique_ptr<QWidget> ProfitWidget, RevenueWidget;
    std::unique_ptr<TfrmInteractions> Window;
    std::vector<double> Steps; // the price at each re-plot of the last change

    Explorer()
    {
        Profit = P.LoadFile(ExampleFile(), QStringLiteral("profitgraph"));
        Revenue = dynamic_cast<TQVKXYGraph *>(P.Find(QStringLiteral("revenuegraph")));
        Price = dynamic_cast<TQVKVariable *>(P.Find(QStringLiteral("price")));
        // A constructor cannot use the fatal assertions, so a failed load just returns and leaves
        // Window null. Each test therefore asserts Loaded() before it touches anything else.
        if (!Profit || !Revenue || !Price)
            return;
        // The values are fixed before the resets and the controls below, so that the first curves
        // are drawn from them. With these numbers profit at x units is (34 - 14) * x - 8000, which
        // the later tests count on.
        SetReal(Price, 34);
        SetReal(dynamic_cast<TQVKVariable *>(P.Find(QStringLiteral("vc"))), 14);
        SetReal(dynamic_cast<TQVKVariable *>(P.Find(QStringLiteral("fixed"))), 8000);
        P.Problem()->ResetArrays();
        Profit->ResetValue();
        Revenue->ResetValue();
        int baseline = 0;
        // The controls are made without a parent, so the unique_ptr is their only owner. A test
        // can reset one to see what happens when a graph's control goes away.
        ProfitWidget.reset(qobject_cast<QWidget *>(Profit->MakeControl(nullptr, QString(), QString())));
        RevenueWidget.reset(qobject_cast<QWidget *>(Revenue->MakeControl(nullptr, QString(), QString())));
        Profit->UpdateControl(nullptr, ProfitWidget.get(), baseline);
        Revenue->UpdateControl(nullptr, RevenueWidget.get(), baseline);
        ProfitWidget->show();
        RevenueWidget->show();
        Window = std::make_unique<TfrmInteractions>();
        // The variable is read inside the callback, so the list records the price in force at each
        // step, beginning with the price before the change and ending with the target.
        Window->OnStep = [this](int) { Steps.push_back(Real(Price)); };
        Window->SetGraph(Profit, ProfitControl());
        Window->show();
    }
    // Window is created near the end of the constructor, so a non-null pointer means that the
    // graphs, the price and both controls were found and made.
    bool Loaded() const { return Window != nullptr; }
    TQVKXYGraphControl *ProfitControl() const { return TQVKXYGraph::ControlOf(ProfitWidget.get()); }
    TQVKXYGraphControl *RevenueControl() const { return TQVKXYGraph::ControlOf(RevenueWidget.get()); }
    TQVKXYPlot *ProfitPlot() const { return Profit->FindPlot(QStringLiteral("profit")); }
    TQVKXYPlot *RevenuePlot() const { return Revenue->FindPlot(QStringLiteral("revenue")); }
    // The bar is looked up on every call because the window rebuilds its track bars, for example
    // on a reset, and a kept pointer would go stale. A missing bar throws through at() instead of
    // reading past the end.
    QSlider *Bar() const { return Window->TrackBars().at(0); }
    QString ValueText() const { return Window->ValueLabels().at(0)->text(); }
    // Moves the price's track bar to Position and lets it go.
    void MoveTo(int Position)
    {
        // Moving the bar only changes the label; the release applies the value. Clearing first
        // leaves just this change's steps in the list, and with the delay at 0 they have all run
        // when the call returns. Position p stands for a price of 20 + 2p dollars.
        Steps.clear();
        Bar()->setValue(Position);
        Window->TrackBarReleased();
    }
};

} // namespace

TEST(GraphInteractionsExample, OpensFromTheProblemBelowTheGraphWithOnePlotsControls)
{
    Explorer e;
    ASSERT_TRUE(e.Loaded());
    e.Window.reset(); // the problem makes its own

    TQVKProblem *problem = e.P.Problem();
    problem->ShowGraphInteractions(e.Profit, e.ProfitWidget.get());
    // The problem holds its tool window through a general pointer, so the cast also checks that
    // the right kind of window was made.
    auto *w = qobject_cast<TfrmInteractions *>(problem->GraphToolWindow.data());
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QLatin1String("Graph Interactions"));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    // Qt::Tool shares bits with the dialog and popup types, so the whole type field is masked out
    // and compared instead of testing single bits.
    EXPECT_EQ(w->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_EQ(w->Graph(), e.Profit);

    // One interactive plot: no list, its title in place of the prompt.
    EXPECT_FALSE(w->PlotList()->isVisible());
    EXPECT_EQ(w->SelectLabel()->text(), QLatin1String("Profit"));

    // The x picker lists the plot's x values as the axis writes them.
    ASSERT_TRUE(w->XValuePicker());
    EXPECT_FALSE(w->YValuePicker());
    QStringList items;
    for (int i = 0; i < w->XValuePicker()->count(); ++i)
        items << w->XValuePicker()->itemText(i);
    // Entry 0 is the prompt, so entry n stands for (n - 1) * 100 units. The other tests pick by
    // index on that basis: 3 is 200 units, 11 is 1,000.
    EXPECT_EQ(items, QStringList({"Select a value to plot", "0", "100", "200", "300", "400", "500", "600", "700",
                                  "800", "900", "1,000"}));

    // 20 to 60 by 2: positions 0 to 20, $34 at 7.
    ASSERT_EQ(w->TrackBars().size(), 1u);
    QSlider *bar = w->TrackBars()[0];
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 20);
    EXPECT_EQ(bar->value(), 7);
    EXPECT_EQ(bar->accessibleName(), QLatin1String("selling price per unit"));
    EXPECT_EQ(w->ValueLabels()[0]->text(), QLatin1String("$34"));
    QStringList texts;
    for (QLabel *l : w->findChildren<QLabel *>())
        texts << l->text();
    // These labels have no accessor of their own, so they are looked for by text among all labels
    // of the window. The two trailing spaces are part of the text.
    for (const char *t : {"selling price per unit", "units sold", "Current Value:  ", "$20", "$60"})
        EXPECT_TRUE(texts.contains(QLatin1String(t))) << t;

    // Below the graph, 20 pixels down, unless the screen pushed it up.
    const QPoint corner = e.ProfitWidget->mapToGlobal(QPoint(0, e.ProfitWidget->height()));
    const QRect screen = w->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(w->frameGeometry())) << w->frameGeometry().x() << "," << w->frameGeometry().y();
    // The exact place is checked only when the window fits under the graph on this screen.
    // Otherwise the containment check above is the whole requirement, which keeps the test
    // independent of the screen's size.
    if (corner.y() + 20 + w->frameGeometry().height() <= screen.bottom()) {
        EXPECT_EQ(w->pos(), QPoint(corner.x(), corner.y() + 20));
    }

    // Close hides; the problem keeps the window.
    w->CloseButton()->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(problem->GraphToolWindow);
    // This window belongs to the problem, not to the fixture, whose own was dropped at the start,
    // so it is closed through the problem.
    problem->CloseGraphToolWindow();
}

TEST(GraphInteractionsExample, AClickOnThePlotOpensTheWindowThroughTheProblem)
{
    Explorer e;
    ASSERT_TRUE(e.Loaded());
    e.Window.reset(); // the problem makes its own
    TQVKProblem *problem = e.P.Problem();
    // With no tool window beforehand, the one found after the click can only have come from the
    // click.
    ASSERT_FALSE(problem->GraphToolWindow);

    QWidget *graph = e.ProfitWidget.get();
    const QPoint at(graph->width() / 2, graph->height() / 3);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // Qt's event carries the button that caused it and the buttons still held afterwards. On
        // the release the left button is the cause but is no longer held, so the second value must
        // be empty.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(at), graph->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(graph, &event);
    }
    auto *w = qobject_cast<TfrmInteractions *>(problem->GraphToolWindow.data());
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Graph(), e.Profit);
    // The document frees its tool window with itself.
}

TEST(GraphInteractionsExample, PickedValuesAreMarkedRedOnThePlotAndItsLinkedPlotThenTurnGrey)
{
    Explorer e;
    ASSERT_TRUE(e.Loaded());
    QComboBox *picker = e.Window->XValuePicker();
    ASSERT_TRUE(picker);

    // Setting the index in code emits the same change signal as a user's choice, so the mark is
    // made before the next line runs.
    picker->setCurrentIndex(3); // 200 units
    ASSERT_EQ(e.ProfitPlot()->MarkerCount(), 1);
    EXPECT_EQ(e.ProfitPlot()->GetMarker(0)->Value, 200);
    EXPECT_EQ(e.ProfitPlot()->GetMarker(0)->Color, TColor(255));
    ASSERT_EQ(e.RevenuePlot()->MarkerCount(), 1);
    // The linked plot's mark remembers the plot it was copied from, which tells it apart from a
    // mark picked on the revenue graph itself.
    EXPECT_EQ(e.RevenuePlot()->GetMarker(0)->SourcePlot, e.ProfitPlot());
    EXPECT_EQ(e.RevenuePlot()->GetMarker(0)->Color, TColor(255));
    // Both graphs re-plotted with the dots.
    using Dots = std::vector<std::pair<double, TColor>>;
    EXPECT_EQ(MarkerDots(e.ProfitControl()), Dots({{200, 255}}));
    EXPECT_EQ(MarkerDots(e.RevenueControl()), Dots({{200, 255}}));

    picker->setCurrentIndex(5); // 400 units: the earlier marks turn grey
    EXPECT_EQ(MarkerDots(e.ProfitControl()), Dots({{200, 0x808080}, {400, 255}}));
    EXPECT_EQ(MarkerDots(e.RevenueControl()), Dots({{200, 0x808080}, {400, 255}}));

    // The first entry is the prompt: choosing it marks nothing.
    picker->setCurrentIndex(0);
    // The index really moves from 5 to 0, so the window is told of the choice; the unchanged count
    // shows that it ignores the prompt, not that no signal came.
    EXPECT_EQ(e.ProfitPlot()->MarkerCount(), 2);
}

TEST(GraphInteractionsExample, AChangeReplotsElevenTimesBesideTheStartingCurve)
{
    Explorer e;
    ASSERT_TRUE(e.Loaded());
    e.Window->XValuePicker()->setCurrentIndex(11); // 1,000 units marked

    // Position 13 is 20 + 13 * 2 = 46 dollars, 12 above the start, so each of the ten intervals is
    // 1.2 dollars.
    e.MoveTo(13); // $46
    // Ten intervals give eleven plots, because the first one is drawn at the old price.
    ASSERT_EQ(e.Steps.size(), 11u);
    for (int k = 0; k <= 10; ++k)
        EXPECT_NEAR(e.Steps[size_t(k)], 34 + k * 1.2, 1e-9) << k;
    // The intermediate prices allow for rounding, but the final one is compared exactly: the
    // change must end on the target itself and not on a sum of small increments.
    EXPECT_EQ(Real(e.Price), 46);
    EXPECT_EQ(e.ValueText(), QLatin1String("$46"));
    EXPECT_TRUE(e.Profit->Interacting);
    // The revenue graph has no track bar in this window; it takes part because its plot is linked
    // to the profit plot.
    EXPECT_TRUE(e.Revenue->Interacting);

    // The moved curve carries the new value in its hint, the starting
    // curve the old one.
    const QStringList hints = PlotHints(e.ProfitControl());
    ASSERT_EQ(hints.size(), 2);
    EXPECT_EQ(hints[0].toStdString(), "Profit\r\nselling price per unit = $46");
    EXPECT_EQ(hints[1].toStdString(), "Profit\r\nselling price per unit = $34");
    EXPECT_EQ(e.RevenueControl()->GetPlotCount(), 2);
    // The marks follow both curves: profit at 1,000 units is
    // (46 - 14) * 1000 - 8000 now, (34 - 14) * 1000 - 8000 before.
    std::vector<double> ys;
    for (int i = 0; i < e.ProfitControl()->GetLabelCount(); ++i)
        ys.push_back(e.ProfitControl()->GetLabel(i)->LocationY());
    // The labels are sorted because only their heights matter here, not whether the moved or the
    // starting curve's mark comes first.
    std::sort(ys.begin(), ys.end());
    EXPECT_EQ(ys, std::vector<double>({12000, 24000}));
    // The revenue graph was re-plotted at the new price.
    auto *revenue = dynamic_cast<TQVKXYPlotData *>(e.RevenuePlot());
    // Point 10 is the one at 1,000 units, so revenue there is 46 * 1000.
    EXPECT_EQ(revenue->GetValue(10).Y, 46000);
}

TEST(GraphInteractionsExample, AReleaseWithoutAChangeAppliesNothing)
{
    Explorer e;
    ASSERT_TRUE(e.Loaded());
    struct Case
    {
        const char *What;
        // The positions are set one after another with no release between them, as in a single
        // drag. Only the place where the drag ends may decide whether there is anything to apply.
        std::vector<int> Moves; // positions before the release
    };
    const Case cases[] = {
        {"a release where the bar stands", {}},
        {"a move away and back", {12, 7}},
        {"back to a value already applied", {13, 15, 13}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // One fixture serves all the cases, so the first two run at 34 dollars and this one first
        // applies 46. It shows that a release is compared with the value last applied, not with
        // the price the window opened on.
        if (std::string(c.What) == "back to a value already applied") {
            e.MoveTo(13);
            ASSERT_EQ(e.Steps.size(), 11u);
        }
        const double before = Real(e.Price);
        // Clearing comes after the setup above, whose own eleven steps would otherwise be taken
        // for steps of this release.
        e.Steps.clear();
        for (int m : c.Moves)
            e.Bar()->setValue(m);
        e.Window->TrackBarReleased();
        EXPECT_TRUE(e.Steps.empty());
        EXPECT_EQ(Real(e.Price), before);
    }
}

TEST(GraphInteractionsExample, ResetGraphPutsThePriceTheMarksAndTheCurveBack)
{
    Explorer e;
    ASSERT_TRUE(e.Loaded());
    e.Window->XValuePicker()->setCurrentIndex(4);
    // Two changes are made so that the reset has to return to the price before the first one, 34,
    // and not merely undo the second and stop at 26.
    e.MoveTo(3);  // $26
    e.MoveTo(18); // $56
    ASSERT_EQ(Real(e.Price), 56);

    e.Window->ResetButton()->click();
    EXPECT_EQ(Real(e.Price), 34);
    EXPECT_FALSE(e.Profit->Interacting);
    EXPECT_FALSE(e.Revenue->Interacting);
    EXPECT_EQ(e.ProfitPlot()->MarkerCount(), 0);
    EXPECT_EQ(e.RevenuePlot()->MarkerCount(), 0);
    EXPECT_EQ(PlotHints(e.ProfitControl()), QStringList({"Profit"}));
    EXPECT_EQ(e.RevenueControl()->GetPlotCount(), 1);
    EXPECT_EQ(e.RevenueControl()->GetLabelCount(), 0);
    EXPECT_EQ(dynamic_cast<TQVKXYPlotData *>(e.RevenuePlot())->GetValue(10).Y, 34000);
    // This text supplies the new value shown in the moved curve's hint; if it were left over, the
    // hint would still report 56 dollars after the reset.
    EXPECT_TRUE(e.ProfitPlot()->Interaction->NewValuesText.isEmpty());
    // The track bar is rebuilt on the restored price, and a release there
    // changes nothing.
    EXPECT_EQ(e.Bar()->value(), 7);
    EXPECT_EQ(e.ValueText(), QLatin1String("$34"));
    e.Steps.clear();
    e.Window->TrackBarReleased();
    EXPECT_TRUE(e.Steps.empty());
    // Another change starts from the restored price.
    e.MoveTo(8);
    ASSERT_EQ(e.Steps.size(), 11u);
    // The first step at 34 shows that the reset also cleared the window's own idea of the current
    // value; a leftover 56 would start the movement from there.
    EXPECT_EQ(e.Steps.front(), 34);
    EXPECT_EQ(e.Steps.back(), 36);
}

TEST(GraphInteractionsExample, KeyScriptTabArrowsPagesEscapeCloseAndResize)
{
    Explorer e;
    ASSERT_TRUE(e.Loaded());
    TfrmInteractions *w = e.Window.get();
    w->activateWindow();
    // Activation by the window system may arrive later or not at all offscreen. Making the window
    // active inside Qt lets the focus calls below take effect at once.
    QApplication::setActiveWindow(w);
    e.Window->XValuePicker()->setFocus();

    Key(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), e.Bar());

    struct Step
    {
        int Key;
        int Position;
        double Price;
    };
    // The rows build on each other, each starting where the one before ended: 7, 8, 9, 10, 9, 8,
    // 20, 0. A page key moves one position, like an arrow. Every row ends at a new position, so
    // each must apply a change; inserting one that stays put would break the count of eleven.
    const Step script[] = {
        {Qt::Key_Right, 8, 36}, {Qt::Key_Right, 9, 38}, {Qt::Key_PageUp, 10, 40},
        {Qt::Key_PageDown, 9, 38}, {Qt::Key_Left, 8, 36}, {Qt::Key_End, 20, 60}, {Qt::Key_Home, 0, 20},
    };
    for (const Step &s : script) {
        SCOPED_TRACE(s.Key);
        e.Steps.clear();
        Key(e.Bar(), s.Key);
        EXPECT_EQ(e.Bar()->value(), s.Position);
        EXPECT_EQ(e.Steps.size(), 11u); // the key's release applied it
        EXPECT_EQ(Real(e.Price), s.Price);
        // The number is written in its shortest form, so 36 gives "$36", matching the variable's
        // format for whole dollars.
        EXPECT_EQ(e.ValueText(), QStringLiteral("$%1").arg(s.Price));
    }
    // A held key's repeats apply nothing until it comes up.
    e.Steps.clear();
    // The last argument marks the event as an auto-repeat. The press still moves the bar from 0 to
    // 1, but the matching release is not a real one and must not apply the value, or holding a key
    // would start a full change for every repeat.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(e.Bar(), &press);
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(e.Bar(), &repeat);
    EXPECT_TRUE(e.Steps.empty());
    EXPECT_EQ(e.Bar()->value(), 1);

    // On to the buttons; Space on Reset Graph resets.
    Key(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w->ResetButton());
    // A Qt button clicks when Space comes up, so the release that Key sends is what triggers the
    // reset.
    Key(w->ResetButton(), Qt::Key_Space);
    EXPECT_EQ(Real(e.Price), 34);

    // A wider window keeps its buttons at the right edge.
    w->resize(w->width() + 100, w->height() + 30);
    // The button's far edge is mapped into window coordinates, which holds however deeply the
    // button is nested. The margins of 9 pixels at the right and 7 at the bottom must survive the
    // resize.
    EXPECT_EQ(w->CloseButton()->mapTo(w, QPoint(w->CloseButton()->width(), 0)).x(), w->width() - 9);
    EXPECT_EQ(w->CloseButton()->mapTo(w, QPoint(0, w->CloseButton()->height())).y(), w->height() - 7);

    Key(w, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    w->show();
    Key(w->CloseButton(), Qt::Key_Space);
    EXPECT_FALSE(w->isVisible());
}

TEST(GraphInteractionsExample, TheWindowHidesWhenItsGraphControlGoes)
{
    Explorer e;
    ASSERT_TRUE(e.Loaded());
    ASSERT_TRUE(e.Window->isVisible());
    // Nothing tells the window about this deletion. It has to notice by itself, hide and drop its
    // pointer, since a later change would otherwise draw on a destroyed control.
    e.ProfitWidget.reset();
    EXPECT_FALSE(e.Window->isVisible());
    EXPECT_FALSE(e.Window->Control());
}

TEST(GraphInteractionsExample, APictureOfTheWindowDuringAChange)
{
    Explorer e;
    ASSERT_TRUE(e.Loaded());
    e.Window->XValuePicker()->setCurrentIndex(6);
    QImage window, graph;
    // This replaces the fixture's callback, so Steps stays empty in this test. The pictures are
    // taken inside the callback because the change is over when MoveTo returns and the
    // intermediate state would be gone.
    e.Window->OnStep = [&](int Step) {
        if (Step == 5) {
            window = e.Window->grab().toImage();
            graph = e.ProfitWidget->grab().toImage();
        }
    };
    e.MoveTo(15);
    ASSERT_FALSE(window.isNull());
    // The picture for a person to look at: the graph with the window below.
    QImage both(std::max(window.width(), graph.width()), window.height() + graph.height() + 4,
                QImage::Format_ARGB32);
    // A new QImage has undefined contents, so the gap and any part not covered by the narrower
    // picture must be filled.
    both.fill(Qt::white);
    {
        // The block ends the painter before the image is saved; an image should not be used
        // elsewhere while a painter is active on it.
        QPainter p(&both);
        p.drawImage(0, 0, graph);
        p.drawImage(0, graph.height() + 4, window);
    }
    EXPECT_TRUE(both.save(QStringLiteral(LEDGERLY_BUILD_DIR "/graph-interactions-change.png")));
    // The track bar's value label shows the target while the curve moves.
    EXPECT_EQ(e.ValueText(), QLatin1String("$50"));
    // Mid-change the graph shows the moved curve (fuchsia), the starting
    // curve (blue) and the red marks.
    const auto count = [&](QRgb Colour) {
        int n = 0;
        for (int y = 0; y < graph.height(); ++y)
            for (int x = 0; x < graph.width(); ++x)
                n += (graph.pixel(x, y) & 0xFFFFFF) == (Colour & 0xFFFFFF);
        return n;
    };
    EXPECT_GT(count(qRgb(255, 0, 255)), 20);
    EXPECT_GT(count(qRgb(0, 0, 255)), 20);
    EXPECT_GT(count(qRgb(255, 0, 0)), 10);
}

// ---- small graphs, one rule each ----------------------------------------

namespace {

struct Small
{
    // As in the larger fixture, the window is destroyed before the widget and the widget before
    // the problem. There is no presenter here: each test declares one ahead of this object, so it
    // is in place when Load shows a message and outlives the window.
    NoDelay Fast;
    XYGraphProblem P;
    TQVKXYGraph *Graph = nullptr;
    std::unique_ptr<QWidget> Widget;
    std::unique_ptr<TfrmInteractions> Window;

    // An xygraph "g" with Plots and the variable x (Format, value X).
    bool Load(const QString &Plots, const QString &Format = QStringLiteral("#.#"), double X = 2.5)
    {
        Graph = P.Load(QStringLiteral("<xaxis min=\"0\" max=\"10\"/><yaxis min=\"0\" max=\"10\"/>") + Plots, QString(),
                       QStringLiteral("<var name=\"x\" type=\"real\" format=\"%1\" comments=\"rate\">"
                                      "<constraint><incl><expr>1</expr></incl></constraint></var>")
                           .arg(Format));
        if (!Graph)
            return false;
        // The data points are expressions in x, so the value has to be set before the graph is
        // reset, or the curve would be computed from the old one.
        SetReal(Var(), X);
        Graph->ResetValue();
        Widget.reset(qobject_cast<QWidget *>(Graph->MakeControl(nullptr, QString(), QString())));
        int baseline = 0;
        Graph->UpdateControl(nullptr, Widget.get(), baseline);
        Window = std::make_unique<TfrmInteractions>();
        Window->SetGraph(Graph, TQVKXYGraph::ControlOf(Widget.get()));
        return true;
    }
    TQVKVariable *Var() const { return dynamic_cast<TQVKVariable *>(P.Find(QStringLiteral("x"))); }
};

QString DataPlot(const QString &Label, const QString &Interaction)
{
    // The curve runs from (0, x) to (10, 2x), so with x at 2.5 its points are (0, 2.5) and (10,
    // 5). Passing both texts in one arg call replaces them in a single pass, so a percent sign
    // with a digit inside Interaction would be left alone.
    return QStringLiteral("<plot label=\"%1\" title=\"Curve %1\" type=\"data\" drawlines=\"1\">%2"
                          "<data><pt x=\"0\" y=\"~x\"/><pt x=\"10\" y=\"~x*2\"/></data></plot>")
        .arg(Label, Interaction);
}

QString ParamPlot(const QString &Min, const QString &Max, const QString &Inc)
{
    // The limits and the increment are passed as text because the window evaluates them as
    // expressions; the tests also use this to pass ones that cannot be evaluated.
    return DataPlot(QStringLiteral("a"), QStringLiteral("<interaction><param varname=\"x\" min=\"%1\" max=\"%2\" "
                                                        "inc=\"%3\"/></interaction>")
                                             .arg(Min, Max, Inc));
}

} // namespace

TEST(GraphInteractionsWindow, TrackBarPositionsAndValueLabels)
{
    struct Case
    {
        const char *Min, *Max, *Inc;
        double Value;
        const char *Format;
        int Positions, Position;
        const char *Label;
    };
    // The number of positions is the range over the increment, rounded, and the positions then
    // spread evenly over the whole range. For 0 to 10 by 0.3 that is 33.3, so 33 positions of
    // 10/33 each; 9.0 falls at 29.7, goes to 30, and the label reads 30 * 10 / 33 = 9.09. The
    // label shows the position's value, not the variable's: 2.6 stands at 5 and reads 2.5.
    const Case cases[] = {
        {"0", "10", "0.5", 2.5, "#.#", 20, 5, "2.5"},
        {"0", "10", "0.5", 2.6, "#.#", 20, 5, "2.5"},    // the nearest position
        {"0", "10", "0.3", 9.0, "#.##", 33, 30, "9.09"}, // 33.3 positions rounded
        {"0", "10", "0.5", 12, "#.#", 20, 20, "10.0"},   // beyond the end: the end
        {"0", "10", "0.5", 2.5, "#", 20, 5, "3"},        // the variable's own format
        {"5", "5", "1", 5, "#", 0, 0, "5"},              // an empty range
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.Min << ".." << c.Max << " by " << c.Inc << " at " << c.Value);
        TScriptedPresenter presenter;
        Small s;
        ASSERT_TRUE(s.Load(ParamPlot(c.Min, c.Max, c.Inc), c.Format, c.Value));
        ASSERT_EQ(s.Window->TrackBars().size(), 1u);
        EXPECT_EQ(s.Window->TrackBars()[0]->maximum(), c.Positions);
        EXPECT_EQ(s.Window->TrackBars()[0]->value(), c.Position);
        EXPECT_EQ(s.Window->ValueLabels()[0]->text().toStdString(), c.Label);
    }
}

TEST(GraphInteractionsWindow, BadRangesAreToldAndLeaveAnInertOrUnitTrackBar)
{
    // Character 30 separates the headline of a message from its detail.
    const QString rs = QChar(30);
    struct Case
    {
        const char *Min, *Max, *Inc;
        // Only the beginning of the message is given, since an expression error goes on with text
        // from the evaluator.
        QString Message;
        int Positions;
        bool Applies;
    };
    // A limit or increment that cannot be evaluated leaves a bar with one position that never
    // touches the variable. A zero increment is reported too, but the bar then works in units of
    // 1, giving 10 positions for 0 to 10.
    const Case cases[] = {
        {"~nosuch", "10", "1",
         QStringLiteral("Error getting min value for variable x") + rs + QStringLiteral("Expression: ~nosuch\r\nError: "),
         1, false},
        {"0", "10*", "1",
         QStringLiteral("Error getting max value for variable x") + rs + QStringLiteral("Expression: 10*\r\nError: "), 1,
         false},
        {"0", "10", "~nosuch",
         QStringLiteral("Error getting increment value for variable x") + rs +
             QStringLiteral("Expression: ~nosuch\r\nError: "),
         1, false},
        {"0", "10", "0",
         QStringLiteral("Increment for parameter x is set to zero.  This is not correct.  It must be set to a number "
                        "greater than zero."),
         10, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Message.toStdString());
        TScriptedPresenter presenter;
        // The message appears while Load builds the track bar, so it must be announced to the
        // presenter before that.
        presenter.ExpectMessage();
        Small s;
        ASSERT_TRUE(s.Load(ParamPlot(c.Min, c.Max, c.Inc)));
        ASSERT_EQ(presenter.Count(QStringLiteral("Message")), 1);
        const QString shown = presenter.Last(QStringLiteral("Message")).Text;
        EXPECT_TRUE(shown.startsWith(c.Message)) << shown.toStdString();
        // The two sides must agree: a message ending in "Error: " has to be followed by a reason,
        // while the one about the zero increment must match in full with nothing added.
        EXPECT_EQ(shown.size() > c.Message.size(), c.Message.endsWith(QLatin1String("Error: ")));
        QSlider *bar = s.Window->TrackBars().at(0);
        EXPECT_EQ(bar->maximum(), c.Positions);
        // An inert bar moves but changes nothing.
        bar->setValue(1);
        s.Window->TrackBarReleased();
        // Position 1 of the unit bar stands for 1, so x moves from 2.5 to 1 there and stays at 2.5
        // for the inert bars.
        EXPECT_EQ(Real(s.Var()) != 2.5, c.Applies);
    }
}

TEST(GraphInteractionsWindow, TheFirstMoveToZeroIsApplied)
{
    // Before any change the parameters start from their variables, so a
    // first move to 0 is a change like any other.
    TScriptedPresenter presenter;
    Small s;
    ASSERT_TRUE(s.Load(ParamPlot("0", "10", "0.5")));
    std::vector<double> steps;
    s.Window->OnStep = [&](int) { steps.push_back(Real(s.Var())); };
    // The bar goes from position 5 to 0. A window that took 0 for the parameter's starting value
    // would see no difference here and apply nothing.
    s.Window->TrackBars()[0]->setValue(0);
    s.Window->TrackBarReleased();
    ASSERT_EQ(steps.size(), 11u);
    EXPECT_EQ(steps.front(), 2.5);
    // Each step is a tenth of the way from 2.5 to 0, so step 4 is 2.5 - 4 * 0.25 = 1.5.
    EXPECT_NEAR(steps[4], 1.5, 1e-12);
    EXPECT_EQ(steps.back(), 0);
    EXPECT_EQ(Real(s.Var()), 0);
}

TEST(GraphInteractionsWindow, OnlyPlotsWithPickersOrParametersAreListed)
{
    struct Case
    {
        const char *What;
        QString Plots;
        QStringList Listed;
        bool ListShown;
        const char *Prompt;
    };
    const QString picker = QStringLiteral("<interaction xaxis=\"1\"/>");
    const QString linksOnly = QStringLiteral("<interaction plotlinks=\"a\"/>");
    const QString yPicker = QStringLiteral("<interaction yaxis=\"1\"/>");
    // A plot that only has links offers nothing to operate and is left out. The list is hidden
    // only when exactly one plot remains; with none it is shown empty, and the prompt stays.
    const Case cases[] = {
        {"one interactive plot", DataPlot("a", picker) + DataPlot("b", linksOnly), {"Curve a"}, false, "Curve a"},
        {"two", DataPlot("a", picker) + DataPlot("b", linksOnly) + DataPlot("c", yPicker), {"Curve a", "Curve c"}, true,
         "Select a curve"},
        {"none", DataPlot("b", linksOnly), {}, true, "Select a curve"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        TScriptedPresenter presenter;
        Small s;
        ASSERT_TRUE(s.Load(c.Plots));
        // Child widgets count as visible only once their window is shown, so the visibility check
        // below would fail for every case without this.
        s.Window->show();
        QStringList listed;
        for (int i = 0; i < s.Window->PlotList()->count(); ++i)
            listed << s.Window->PlotList()->item(i)->text();
        EXPECT_EQ(listed, c.Listed);
        EXPECT_EQ(s.Window->PlotList()->isVisible(), c.ListShown);
        EXPECT_EQ(s.Window->SelectLabel()->text(), QLatin1String(c.Prompt));
        // When several curves are listed one of them is selected from the start, so the window has
        // no selected plot only when the list is empty.
        EXPECT_EQ(s.Window->SelectedPlot() != nullptr, !c.Listed.isEmpty());
    }
}

TEST(GraphInteractionsWindow, ChoosingAnotherCurveBuildsItsControls)
{
    TScriptedPresenter presenter;
    Small s;
    ASSERT_TRUE(s.Load(DataPlot("a", "<interaction xaxis=\"1\"/>") +
                       DataPlot("c", "<interaction yaxis=\"1\"><param varname=\"x\" min=\"0\" max=\"4\" inc=\"1\"/>"
                                     "</interaction>")));
    s.Window->show();
    EXPECT_TRUE(s.Window->XValuePicker());
    EXPECT_FALSE(s.Window->YValuePicker());
    EXPECT_TRUE(s.Window->TrackBars().empty());

    // Changing the row rebuilds the controls, so the pickers and bars are fetched again afterwards
    // and not kept from before.
    s.Window->PlotList()->setCurrentRow(1);
    EXPECT_FALSE(s.Window->XValuePicker());
    ASSERT_TRUE(s.Window->YValuePicker());
    // y values of (0, 2.5) and (10, 5), as the Y axis writes them.
    EXPECT_EQ(s.Window->YValuePicker()->count(), 3);
    ASSERT_EQ(s.Window->TrackBars().size(), 1u);
    // 2.5 lies exactly between positions 2 and 3, and the half goes up.
    EXPECT_EQ(s.Window->TrackBars()[0]->value(), 3); // 2.5 of 0..4: the nearest position
    // Tab runs from the list to the picker, the track bar and the buttons.
    s.Window->activateWindow();
    QApplication::setActiveWindow(s.Window.get());
    s.Window->PlotList()->setFocus();
    // The casts give the list a single element type, which the loop needs to deduce it. The order
    // written here is the expected tab order.
    for (QWidget *next : {static_cast<QWidget *>(s.Window->YValuePicker()),
                          static_cast<QWidget *>(s.Window->TrackBars()[0]),
                          static_cast<QWidget *>(s.Window->ResetButton()),
                          static_cast<QWidget *>(s.Window->CloseButton())}) {
        Key(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }
}

TEST(GraphInteractionsWindow, ValueListsAreDistinctAndInNumericOrder)
{
    TScriptedPresenter presenter;
    Small s;
    // The x values are out of order, hold 9 twice and include an empty one. The duplicate is
    // listed once, the empty one not at all, and 10 comes last, whereas sorting as text would put
    // it first.
    ASSERT_TRUE(s.Load(QStringLiteral(
        "<plot label=\"a\" title=\"a\" type=\"data\" drawlines=\"1\"><interaction xaxis=\"1\"/><data>"
        "<pt x=\"9\" y=\"1\"/><pt x=\"10\" y=\"1\"/><pt x=\"2\" y=\"1\"/><pt x=\"9\" y=\"2\"/><pt x=\"\" y=\"3\"/>"
        "</data></plot><plot label=\"f\" title=\"f\" type=\"function\" fx=\"x\"><interaction xaxis=\"1\"/></plot>")));
    TQVKXYPlot *a = s.Graph->FindPlot(QStringLiteral("a"));
    // The second argument chooses the axis; 0 asks for the x values.
    const QStringList items = s.Window->ValueListItems(a, 0);
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0], QLatin1String("Select a value to plot"));
    double v1 = 0, v2 = 0, v3 = 0;
    // The entries are compared as numbers, so the test does not depend on how the axis formats
    // them.
    v1 = items[1].toDouble();
    v2 = items[2].toDouble();
    v3 = items[3].toDouble();
    EXPECT_EQ(std::vector<double>({v1, v2, v3}), std::vector<double>({2, 9, 10}));
    // Only a data plot has values to pick.
    EXPECT_TRUE(s.Window->ValueListItems(s.Graph->FindPlot(QStringLiteral("f")), 0).isEmpty());
}

TEST(GraphInteractionsWindow, StepsArePacedByTheClockNotByTheTimer)
{
    // The test's clock moves by Advance at each reading; the steps are
    // 200 ms apart by that clock, whatever the timer or the machine does.
    struct Case
    {
        const char *What;
        int Advance;
        int ReadingsPerStep;
    };
    // Each step reads the clock once at its start and then until 200 ms have gone by. Advancing
    // 300 ms, the second reading is already past the limit; advancing 100 ms, it takes the start
    // plus two more. The eleven steps thus make 22 and 33 readings, and an extra reading in the
    // window's loop would change these numbers.
    const Case cases[] = {
        {"a step that took longer than the delay does not wait", 300, 2},
        {"a step ends once the clock has passed 200 ms", 100, 3},
    };
    // The clock function refers to local variables of the loop below. Should an assertion leave
    // the test early, this guard removes the function so that later tests do not call it with
    // those variables gone.
    struct ClockGuard
    {
        ~ClockGuard() { TfrmInteractions::SetClock({}); }
    } guard;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        TScriptedPresenter presenter;
        Small s;
        ASSERT_TRUE(s.Load(ParamPlot("0", "10", "0.5")));
        // This has to follow the construction of Small, which sets the delay to 0; Small puts 200
        // back when it is destroyed.
        TfrmInteractions::SetStepDelayMs(200);
        std::chrono::steady_clock::time_point now{};
        int readings = 0;
        TfrmInteractions::SetClock([&] {
            ++readings;
            now += std::chrono::milliseconds(c.Advance);
            return now;
        });
        int steps = 0;
        s.Window->OnStep = [&](int) { ++steps; };
        s.Window->TrackBars()[0]->setValue(0);
        s.Window->TrackBarReleased();
        // The clock is taken away before the variables it refers to end with this turn of the
        // loop.
        TfrmInteractions::SetClock({});
        EXPECT_EQ(steps, 11);
        EXPECT_EQ(readings, 11 * c.ReadingsPerStep);
        EXPECT_EQ(Real(s.Var()), 0);
    }
}

TEST(GraphInteractionsWindow, TheClickedCurveIsSelectedAndAMoveOnlyShowsItsValue)
{
    TScriptedPresenter presenter;
    Small s;
    const QString param = QStringLiteral("<interaction><param varname=\"x\" min=\"0\" max=\"4\" inc=\"0.5\"/></interaction>");
    ASSERT_TRUE(s.Load(DataPlot("a", "<interaction xaxis=\"1\"/>") + DataPlot("b", "<interaction plotlinks=\"a\"/>") +
                       DataPlot("c", param)));
    TQVKXYGraphControl *c = TQVKXYGraph::ControlOf(s.Widget.get());
    ASSERT_EQ(c->GetPlotCount(), 3);
    struct Case
    {
        int Clicked; // the part clicked, by plot
        int Row;     // the entry selected
    };
    // Curves a and c are listed, as rows 0 and 1, so the third plot is row 1. Curve b only has
    // links and is not listed: clicking it selects row -1 and builds neither a picker nor a bar.
    for (const Case &k : {Case{2, 1}, Case{0, 0}, Case{1, -1}}) {
        SCOPED_TRACE(k.Clicked);
        // SetGraph reads the clicked part from the control, so it must be set first. Calling it
        // again for the same graph makes the window choose anew.
        c->ClickedPlot = c->GetPlot(k.Clicked);
        s.Window->SetGraph(s.Graph, c);
        EXPECT_EQ(s.Window->PlotList()->currentRow(), k.Row);
        EXPECT_EQ(s.Window->TrackBars().size(), k.Row == 1 ? 1u : 0u);
        EXPECT_EQ(s.Window->XValuePicker() != nullptr, k.Row == 0);
    }

    // Moving the bar shows the value it stands for; the variable changes
    // only when the bar is let go.
    c->ClickedPlot = c->GetPlot(2);
    // The last case above left nothing selected, so curve c is chosen again to get its track bar
    // back.
    s.Window->SetGraph(s.Graph, c);
    // Position 7 in steps of 0.5 from 0 is 3.5.
    s.Window->TrackBars()[0]->setValue(7);
    EXPECT_EQ(s.Window->ValueLabels()[0]->text().toStdString(), "3.5");
    EXPECT_EQ(Real(s.Var()), 2.5);
    s.Window->TrackBarReleased();
    EXPECT_EQ(Real(s.Var()), 3.5);
}
