// The Data Grapher window on small data graphs: which arrays it offers, the
// rows of each mode, the Plot button's counts, what Plot and Reset write into
// the data graph, the choices kept across modes and rebinding, the keyboard
// through the real window, and where it places itself.

#include "XYGraphProblem.h"

#include "graphkit/QVKXYGraphControl.h"
#include "graphs/FrmDataGrapher.h"
#include "graphs/QVKDataGraph.h"
#include "graphs/QVKXYGraph.h"
#include "platform/ui/ScreenFit.h"
#include "problem/QVKArray.h"

#include "expr/QVKValue.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// An array of Count elements 1, 2, ... with the comments Text.
QString Array(const QString &Name, const QString &Text, int Count = 3)
{
    QString xml = QStringLiteral("<array name=\"%1\" comments=\"%2\">").arg(Name, Text);
    for (int i = 1; i <= Count; ++i)
        xml += QStringLiteral("<data expr=\"%1\"/>").arg(i);
    return xml + QStringLiteral("</array>");
}

// A data graph over the array "x" with one Y series per name.
QString DataGraph(const QStringList &YNames, int NumberSets = 5)
{
    QString xml = QStringLiteral("<datagraph numbersets=\"%1\"><XSeries arrayname=\"x\" min=\"0\" max=\"4\" inc=\"1\"/>")
                      .arg(NumberSets);
    for (const QString &n : YNames)
        xml += QStringLiteral("<YSeries arrayname=\"%1\" min=\"0\" max=\"10\" inc=\"2\"/>").arg(n);
    return xml + QStringLiteral("</datagraph>");
}

// A problem with the arrays "x", "a" ... "e" (comments "A" ... "E"), the
// variable "v", and the graph "g" of DataGraphXml, shown in its widget, and
// the window bound to it.
struct Grapher
{
    XYGraphProblem P;
    TQVKXYGraph *Graph = nullptr;
    std::unique_ptr<QWidget> GraphWidget;
    TfrmDataGrapher W;

    explicit Grapher(const QString &DataGraphXml)
    {
        QString objects = Array(QStringLiteral("x"), QStringLiteral("X")) +
                          QStringLiteral("<var name=\"v\" type=\"int\"><constraint><limits><limit type=\"ge\">1</limit>"
                                         "<limit type=\"le\">1</limit></limits></constraint></var>");
        for (const char *n : {"a", "b", "c", "d", "e"})
            objects += Array(QLatin1String(n), QString(QLatin1String(n)).toUpper());
        Graph = P.Load(DataGraphXml, QString(), objects);
        EXPECT_TRUE(Graph);
        GraphWidget.reset(qobject_cast<QWidget *>(Graph->MakeControl(nullptr, QString(), QString())));
        int baseline = 0;
        Graph->UpdateControl(nullptr, GraphWidget.get(), baseline);
        W.SetGraph(Graph, Control());
    }
    TQVKXYGraphControl *Control() const { return TQVKXYGraph::ControlOf(GraphWidget.get()); }
    TQVKDataGraph *DG() const { return Graph->GetDataGraph(); }

    QStringList RowLabels() const
    {
        QStringList l;
        for (QLabel *label : W.ChoiceLabels())
            l << label->text();
        return l;
    }
    // Picks list position Choice in row Row as the student's click does.
    void Choose(int Row, int Choice) { W.ChoiceBoxes().at(size_t(Row))->setCurrentIndex(Choice); }
    std::vector<int> Selections() const
    {
        std::vector<int> s;
        for (QComboBox *b : W.ChoiceBoxes())
            s.push_back(b->currentIndex());
        return s;
    }
    // The Y series chosen for the graph, with their axes.
    std::vector<std::pair<int, int>> Chosen() const
    {
        std::vector<std::pair<int, int>> c;
        for (int i = 0; i < DG()->DataSetCount(); ++i)
            if (DG()->GetDataSet(i)->Chosen)
                c.emplace_back(i, DG()->GetDataSet(i)->Axis);
        return c;
    }
};

} // namespace

// Only Y series whose name is an array are offered, under the array's
// comments, in the series' order; a series naming a variable or nothing is
// left out, and with nothing offered Plot stays off in every mode.
TEST(DataGrapher, OffersTheYSeriesWhoseArrayExists)
{
    {
        Grapher g(DataGraph({"c", "nothing", "v", "a"}));
        EXPECT_EQ(g.W.OfferedTexts(), QStringList({"C", "A"}));
        EXPECT_EQ(g.W.OfferedSeries(0), 0);
        EXPECT_EQ(g.W.OfferedSeries(1), 3);
        ASSERT_EQ(g.W.ChoiceBoxes().size(), 2u);
        QComboBox *box = g.W.ChoiceBoxes()[0];
        ASSERT_EQ(box->count(), 3);
        EXPECT_EQ(box->itemText(0), "None");
        EXPECT_EQ(box->itemText(2), "A");
        EXPECT_EQ(box->maxVisibleItems(), 15);
    }
    Grapher g(DataGraph({"nothing", "v"}));
    EXPECT_TRUE(g.W.OfferedTexts().isEmpty());
    for (QRadioButton *mode : {g.W.radTimeSeries2, g.W.radTimeSeries, g.W.radScatter}) {
        mode->click();
        SCOPED_TRACE(mode->text().toStdString());
        for (QComboBox *box : g.W.ChoiceBoxes()) {
            EXPECT_EQ(box->count(), 1);
            EXPECT_EQ(box->currentText(), "None");
        }
        EXPECT_FALSE(g.W.btnPlot->isEnabled());
    }
}

// The rows of each mode: the two-plot mode (the default) two "Y Axis" rows,
// Multiple Time Series NumberSets "Y" rows, neither more than the Y series;
// Scatter Diagram "X Axis" and "Y Axis" with "Plot Lines" shown. Each box is
// named for the keyboard by its row's label.
TEST(DataGrapher, EachModeBuildsItsRows)
{
    struct Case
    {
        int NumberSets;
        int YSeries;
        QStringList TwoPlots, Multiple;
    };
    const QStringList ys = {"a", "b", "c", "d", "e"};
    const Case cases[] = {
        {3, 5, {"Y Axis1", "Y Axis2"}, {"Y1", "Y2", "Y3"}},
        {5, 5, {"Y Axis1", "Y Axis2"}, {"Y1", "Y2", "Y3", "Y4", "Y5"}},
        {1, 3, {"Y Axis1", "Y Axis2"}, {"Y1"}},
        {5, 1, {"Y Axis1"}, {"Y1"}},
        {0, 2, {"Y Axis1", "Y Axis2"}, {}},
        {5, 0, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "numbersets " << c.NumberSets << ", " << c.YSeries << " series");
        Grapher g(DataGraph(ys.mid(0, c.YSeries), c.NumberSets));
        EXPECT_TRUE(g.W.radTimeSeries2->isChecked());
        EXPECT_EQ(g.RowLabels(), c.TwoPlots);
        EXPECT_FALSE(g.W.chbPlotLines->isVisibleTo(&g.W));
        g.W.radTimeSeries->click();
        EXPECT_EQ(g.RowLabels(), c.Multiple);
        EXPECT_FALSE(g.W.chbPlotLines->isVisibleTo(&g.W));
        g.W.radScatter->click();
        EXPECT_EQ(g.RowLabels(), QStringList({"X Axis", "Y Axis"}));
        EXPECT_TRUE(g.W.chbPlotLines->isVisibleTo(&g.W));
        for (size_t i = 0; i < g.W.ChoiceBoxes().size(); ++i) {
            EXPECT_EQ(g.W.ChoiceBoxes()[i]->accessibleName(), g.W.ChoiceLabels()[i]->text());
            EXPECT_EQ(g.W.ChoiceLabels()[i]->buddy(), g.W.ChoiceBoxes()[i]);
        }
    }
}

// Plot needs exactly two choices in the scatter mode and at least one in
// the others.
TEST(DataGrapher, PlotIsEnabledByTheChoiceCounts)
{
    struct Case
    {
        QRadioButton *TfrmDataGrapher::*Mode;
        std::vector<int> Choices;
        bool Enabled;
    };
    const Case cases[] = {
        {&TfrmDataGrapher::radTimeSeries2, {0, 0}, false},
        {&TfrmDataGrapher::radTimeSeries2, {0, 2}, true},
        {&TfrmDataGrapher::radTimeSeries2, {1, 2}, true},
        {&TfrmDataGrapher::radTimeSeries, {0, 0, 0}, false},
        {&TfrmDataGrapher::radTimeSeries, {0, 0, 3}, true},
        {&TfrmDataGrapher::radScatter, {0, 0}, false},
        {&TfrmDataGrapher::radScatter, {1, 0}, false},
        {&TfrmDataGrapher::radScatter, {0, 2}, false},
        {&TfrmDataGrapher::radScatter, {1, 2}, true},
        {&TfrmDataGrapher::radScatter, {2, 2}, true},
    };
    for (const Case &c : cases) {
        Grapher g(DataGraph({"a", "b", "c"}, 3));
        (g.W.*c.Mode)->click();
        SCOPED_TRACE((g.W.*c.Mode)->text().toStdString());
        for (size_t row = 0; row < c.Choices.size(); ++row)
            g.Choose(int(row), c.Choices[row]);
        EXPECT_EQ(g.W.btnPlot->isEnabled(), c.Enabled) << testing::PrintToString(c.Choices);
        // Taking a choice back disables it again where one was needed.
        if (c.Enabled && g.W.radTimeSeries2->isChecked()) {
            for (size_t row = 0; row < c.Choices.size(); ++row)
                g.Choose(int(row), 0);
            EXPECT_FALSE(g.W.btnPlot->isEnabled());
        }
    }
}

// Switching modes makes the rows again, and each mode shows what was chosen
// in it before; both time-series modes read the same series choices.
TEST(DataGrapher, ModesKeepTheirChoicesWhenSwitching)
{
    Grapher g(DataGraph({"a", "b", "c", "d"}, 3));
    g.Choose(0, 2);
    g.Choose(1, 4);
    g.W.radScatter->click();
    EXPECT_EQ(g.Selections(), (std::vector<int>{0, 0}));
    g.Choose(0, 3);
    g.Choose(1, 1);
    g.W.radTimeSeries->click();
    EXPECT_EQ(g.Selections(), (std::vector<int>{2, 4, 0}));
    g.Choose(2, 1);
    g.W.radTimeSeries2->click();
    EXPECT_EQ(g.Selections(), (std::vector<int>{2, 4}));
    EXPECT_TRUE(g.W.btnPlot->isEnabled());
    g.W.radScatter->click();
    EXPECT_EQ(g.Selections(), (std::vector<int>{3, 1}));
    EXPECT_TRUE(g.W.btnPlot->isEnabled());
    g.W.radTimeSeries->click();
    EXPECT_EQ(g.Selections(), (std::vector<int>{2, 4, 1}));
}

// Plot writes the choice into the data graph: Y series indices (not list
// positions, which skip the series without an array), the row as the axis
// in the two-plot mode, "Plot Lines" as ScatterLines; an earlier choice is
// cleared first.
TEST(DataGrapher, PlotWritesTheChoiceIntoTheDataGraph)
{
    // Offered: A (series 1), B (series 2), C (series 4).
    const QString xml = DataGraph({"nothing", "a", "b", "v", "c"}, 3);
    {
        Grapher g(xml);
        g.Choose(0, 3);
        g.Choose(1, 1);
        g.W.btnPlot->click();
        EXPECT_EQ(g.DG()->PlotMode, 2);
        EXPECT_EQ(g.Chosen(), (std::vector<std::pair<int, int>>{{1, 1}, {4, 0}}));
        // Only the second row: the first series goes.
        g.Choose(0, 0);
        g.W.btnPlot->click();
        EXPECT_EQ(g.Chosen(), (std::vector<std::pair<int, int>>{{1, 1}}));
    }
    {
        Grapher g(xml);
        g.W.radTimeSeries->click();
        g.Choose(0, 2);
        g.Choose(2, 3);
        g.W.btnPlot->click();
        EXPECT_EQ(g.DG()->PlotMode, 1);
        EXPECT_EQ(g.Chosen(), (std::vector<std::pair<int, int>>{{2, 0}, {4, 0}}));
    }
    for (bool lines : {false, true}) {
        Grapher g(xml);
        g.W.radScatter->click();
        g.Choose(0, 3);
        g.Choose(1, 2);
        g.W.chbPlotLines->setChecked(lines);
        g.W.btnPlot->click();
        EXPECT_EQ(g.DG()->PlotMode, 3);
        EXPECT_EQ(g.DG()->XIndex, 4);
        EXPECT_EQ(g.DG()->YIndex, 2);
        EXPECT_EQ(g.DG()->ScatterLines, lines);
        EXPECT_TRUE(g.Chosen().empty());
    }
}

// Reset shows no data: nothing chosen, indices 0, PlotMode 0; the window's
// own choices stay for the next Plot.
TEST(DataGrapher, ResetClearsTheGraphAndKeepsTheWindowsChoices)
{
    Grapher g(DataGraph({"a", "b", "c"}, 3));
    g.W.radScatter->click();
    g.Choose(0, 1);
    g.Choose(1, 3);
    g.W.btnPlot->click();
    g.W.radTimeSeries2->click();
    g.Choose(0, 2);
    g.W.btnPlot->click();
    ASSERT_EQ(g.Chosen().size(), 1u);
    g.W.btnReset->click();
    EXPECT_EQ(g.DG()->PlotMode, 0);
    EXPECT_EQ(g.DG()->XIndex, 0);
    EXPECT_EQ(g.DG()->YIndex, 0);
    EXPECT_TRUE(g.Chosen().empty());
    EXPECT_EQ(g.Selections(), (std::vector<int>{2, 0}));
    EXPECT_TRUE(g.W.btnPlot->isEnabled());
    g.W.radScatter->click();
    EXPECT_EQ(g.Selections(), (std::vector<int>{1, 3}));
}

// With NumberSets 1 and several series the two-plot mode's second row still
// keeps its choice and plots on the alternate axis; Multiple Time Series
// shows one row and plots only that row's choice, not the second one the
// two-plot mode keeps.
TEST(DataGrapher, OneSetStillGivesTheTwoPlotModeBothRows)
{
    Grapher g(DataGraph({"a", "b", "c"}, 1));
    EXPECT_EQ(g.W.SeriesChoices().size(), 2u);
    g.Choose(0, 1);
    g.Choose(1, 3);
    g.W.radScatter->click();
    g.W.radTimeSeries2->click();
    EXPECT_EQ(g.Selections(), (std::vector<int>{1, 3}));
    g.W.btnPlot->click();
    EXPECT_EQ(g.Chosen(), (std::vector<std::pair<int, int>>{{0, 0}, {2, 1}}));
    g.W.radTimeSeries->click();
    ASSERT_EQ(g.Selections(), (std::vector<int>{1}));
    g.W.btnPlot->click();
    EXPECT_EQ(g.Chosen(), (std::vector<std::pair<int, int>>{{0, 0}}));
}

// Binding again (each time the problem shows the window) resets the scatter
// choices and keeps the series choices; a graph offering fewer arrays turns
// the choices past its list into "None".
TEST(DataGrapher, SetGraphResetsTheScatterAndKeepsTheSeriesChoices)
{
    Grapher g(DataGraph({"a", "b", "c", "d"}, 4));
    g.W.radTimeSeries->click();
    g.Choose(0, 4);
    g.Choose(1, 2);
    g.W.radScatter->click();
    g.Choose(0, 1);
    g.Choose(1, 2);
    g.W.SetGraph(g.Graph, g.Control());
    EXPECT_EQ(g.Selections(), (std::vector<int>{0, 0}));
    EXPECT_FALSE(g.W.btnPlot->isEnabled());
    g.W.radTimeSeries->click();
    EXPECT_EQ(g.Selections(), (std::vector<int>{4, 2, 0, 0}));

    Grapher other(DataGraph({"e", "a", "b"}, 2));
    g.W.SetGraph(other.Graph, other.Control());
    EXPECT_EQ(g.W.OfferedTexts(), QStringList({"E", "A", "B"}));
    EXPECT_EQ(g.Selections(), (std::vector<int>{0, 2}));
    g.W.btnPlot->click();
    EXPECT_EQ(other.Chosen(), (std::vector<std::pair<int, int>>{{1, 0}}));
    // Unbound, there are no rows and nothing to plot.
    g.W.SetGraph(nullptr, nullptr);
    EXPECT_TRUE(g.W.ChoiceBoxes().empty());
    EXPECT_FALSE(g.W.btnPlot->isEnabled());
    g.W.PlotClick();
    g.W.ResetClick();
}

// The client height follows the rows: the bottom panel sits 10 pixels below
// the last box, each row 10 pixels below the one above.
TEST(DataGrapher, TheWindowGrowsAndShrinksWithTheRows)
{
    Grapher g(DataGraph({"a", "b", "c", "d", "e"}, 5));
    std::map<QString, int> heights;
    for (QRadioButton *mode : {g.W.radTimeSeries, g.W.radScatter, g.W.radTimeSeries2}) {
        mode->click();
        SCOPED_TRACE(mode->text().toStdString());
        const auto &boxes = g.W.ChoiceBoxes();
        ASSERT_FALSE(boxes.empty());
        for (size_t i = 1; i < boxes.size(); ++i)
            EXPECT_EQ(boxes[i]->y() + 4, boxes[i - 1]->geometry().bottom() + 1 + 10);
        const int lastBottom = boxes.back()->mapTo(&g.W, QPoint(0, boxes.back()->height())).y();
        EXPECT_EQ(g.W.pnlBottom->y(), lastBottom + 10);
        EXPECT_EQ(g.W.height(), g.W.pnlBottom->geometry().bottom() + 1);
        EXPECT_EQ(g.W.pnlBottom->height(), 40);
        EXPECT_EQ(g.W.width(), 446);
        EXPECT_EQ(boxes.front()->x(), 60);
        EXPECT_EQ(boxes.front()->width(), 446 - 70);
        heights[mode->text()] = g.W.height();
    }
    EXPECT_GT(heights["Multiple Time Series"], heights["Time Series (1 or 2 plots)"]);
    EXPECT_EQ(heights["Scatter Diagram"], heights["Time Series (1 or 2 plots)"]);
    // A hostile row count stops at what a screen holds.
    Grapher many(DataGraph(QStringList(60, QStringLiteral("a")), 100000));
    many.W.radTimeSeries->click();
    EXPECT_EQ(many.W.ChoiceBoxes().size(), 20u);
}

namespace {

// A key pressed on the widget that has the focus, as the window gets it.
void Key(int K)
{
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "nothing has the focus";
    QKeyEvent press(QEvent::KeyPress, K, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, K, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

void Show(QWidget &W)
{
    W.show();
    W.activateWindow();
    QApplication::setActiveWindow(&W);
    QApplication::processEvents();
}

} // namespace

// The window by the keyboard alone: arrows move between the modes, Tab runs
// modes, rows, "Plot Lines" and the buttons in that order, arrows pick an
// array in a box, Enter plots (Plot is the default button) and Escape only
// hides the window.
TEST(DataGrapher, TheKeyboardDrivesTheWindow)
{
    Grapher g(DataGraph({"a", "b", "c"}, 3));
    Show(g.W);
    EXPECT_TRUE(g.W.isWindow());
    EXPECT_TRUE(g.W.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(g.W.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_EQ(g.W.windowTitle(), "Data Grapher");
    EXPECT_TRUE(g.W.btnPlot->isDefault());

    g.W.radTimeSeries2->setFocus();
    Key(Qt::Key_Right);
    EXPECT_TRUE(g.W.radTimeSeries->isChecked());
    EXPECT_EQ(g.RowLabels(), QStringList({"Y1", "Y2", "Y3"}));
    Key(Qt::Key_Right);
    EXPECT_TRUE(g.W.radScatter->isChecked());
    Key(Qt::Key_Left);
    ASSERT_TRUE(g.W.radTimeSeries->isChecked());

    // Tab leaves the modes from the checked one (arrows move among them)
    // for each row, then the bottom panel.
    std::vector<QWidget *> expected(g.W.ChoiceBoxes().begin(), g.W.ChoiceBoxes().end());
    expected.push_back(g.W.btnReset); // "Plot Lines" is hidden here
    expected.push_back(g.W.btnCancel);
    for (QWidget *next : expected) {
        Key(Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next) << (QApplication::focusWidget()
                                                              ? QApplication::focusWidget()->accessibleName().toStdString()
                                                              : std::string("none"));
    }
    // Plot is off while nothing is chosen: Tab skips it.
    Key(Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), g.W.btnPlot);

    g.W.ChoiceBoxes()[1]->setFocus();
    Key(Qt::Key_Down);
    Key(Qt::Key_Down);
    EXPECT_EQ(g.Selections(), (std::vector<int>{0, 2, 0}));
    EXPECT_TRUE(g.W.btnPlot->isEnabled());
    Key(Qt::Key_Return);
    EXPECT_EQ(g.DG()->PlotMode, 1);
    EXPECT_EQ(g.Chosen(), (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_TRUE(g.W.isVisible());

    Key(Qt::Key_Escape);
    EXPECT_FALSE(g.W.isVisible());
    // Shown again for the same graph, the series choice is still there.
    g.W.SetGraph(g.Graph, g.Control());
    Show(g.W);
    EXPECT_EQ(g.Selections(), (std::vector<int>{0, 2, 0}));
    // Closing by the window's own close hides it too (the problem keeps it).
    g.W.close();
    EXPECT_FALSE(g.W.isVisible());
    EXPECT_EQ(g.W.ChoiceBoxes().size(), 3u);
}

// The window opens 20 pixels below the control's bottom-left corner, moved
// fully onto the screen, with the frame it will have, when that would leave
// it.
TEST(DataGrapher, ItOpensBelowTheGraphOnTheScreen)
{
    Grapher g(DataGraph({"a", "b"}, 2));
    const QRect area = g.GraphWidget->screen()->availableGeometry();
    g.GraphWidget->move(area.topLeft() + QPoint(30, 40));
    g.GraphWidget->show();
    g.W.PositionBelowControl();
    EXPECT_EQ(g.W.pos(), g.GraphWidget->mapToGlobal(QPoint(0, g.GraphWidget->height() + 20)));
    g.GraphWidget->move(area.bottomRight() - QPoint(10, 10));
    g.W.PositionBelowControl();
    // Not shown yet, it is framed as the graph's window is.
    const QMargins frame = ExpectedFrameMargins(&g.W);
    EXPECT_EQ(frame, g.GraphWidget->windowHandle()->frameMargins());
    EXPECT_EQ(g.W.x() + frame.left() + g.W.width() + frame.right(), area.right() + 1);
    EXPECT_EQ(g.W.y() + frame.top() + g.W.height() + frame.bottom(), area.bottom() + 1);
}

// Arrays of a million elements plot in every mode: the window never reads
// the elements, and configuring the graph makes one part per chosen series
// over all of them.
TEST(DataGrapher, MillionElementArraysPlotInEveryMode)
{
    Grapher g(DataGraph({"a", "b"}, 2));
    for (const char *name : {"x", "a", "b"}) {
        TQVKValueArray items;
        items.reserve(1000000);
        for (int i = 0; i < 1000000; ++i)
            items.push_back(TQVKValue::FromReal(name[0] == 'b' && i % 7 == 0 ? std::nan("") : (i % 97) * 0.1));
        dynamic_cast<TQVKArray *>(g.P.Find(QLatin1String(name)))->Value = TQVKValue::FromArray(std::move(items));
    }
    const struct
    {
        QRadioButton *TfrmDataGrapher::*Mode;
        int Parts;
    } cases[] = {{&TfrmDataGrapher::radTimeSeries, 2}, {&TfrmDataGrapher::radTimeSeries2, 2}, {&TfrmDataGrapher::radScatter, 1}};
    for (const auto &c : cases) {
        (g.W.*c.Mode)->click();
        g.Choose(0, 1);
        g.Choose(1, 2);
        g.W.btnPlot->click();
        EXPECT_EQ(g.Control()->GetPlotCount(), c.Parts) << (g.W.*c.Mode)->text().toStdString();
    }
}
