// The expense analysis example's monthly graph plotted in the Data Grapher as
// a student does it: the window opened through the problem's graph tool, each
// mode driven with keys (arrows on the modes and in the boxes, Space on
// "Plot Lines", Enter plots, Escape closes), and the graph's control checked
// after each Plot. Each mode's window and graph are written as PNGs for a
// person to look at.

#include "XYGraphProblem.h"

#include "support/BitmapProbe.h"

#include "graphkit/KVGraphAxis.h"
#include "graphkit/KVGraphWidget.h"
#include "graphkit/QVKXYGraphControl.h"
#include "graphs/FrmDataGrapher.h"
#include "graphs/QVKDataGraph.h"
#include "graphs/QVKXYGraph.h"
#include "problem/QVKProblem.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

QString ExampleFile() { return QStringLiteral(LEDGERLY_TEST_DATA "/../examples/expense-analysis.qvk"); }

void Key(int K)
{
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "nothing has the focus";
    QKeyEvent press(QEvent::KeyPress, K, Qt::NoModifier, K == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, K, Qt::NoModifier, K == Qt::Key_Space ? QStringLiteral(" ") : QString());
    QApplication::sendEvent(target, &release);
}

void Keys(int K, int Times)
{
    for (int i = 0; i < Times; ++i)
        Key(K);
}

// The example's graph on the page and the Data Grapher the problem opened
// for it.
struct Page
{
    XYGraphProblem P;
    TQVKXYGraph *Graph = nullptr;
    std::unique_ptr<QWidget> GraphWidget;
    TfrmDataGrapher *W = nullptr;

    Page()
    {
        Graph = P.LoadFile(ExampleFile(), QStringLiteral("trend"));
        EXPECT_TRUE(Graph);
        GraphWidget.reset(qobject_cast<QWidget *>(Graph->MakeControl(nullptr, QString(), QString())));
        int baseline = 0;
        Graph->UpdateControl(nullptr, GraphWidget.get(), baseline);
        GraphWidget->move(40, 60);
        GraphWidget->show();
        P.Problem()->ShowDataGrapher(Graph, GraphWidget.get());
        W = qobject_cast<TfrmDataGrapher *>(P.Problem()->GraphToolWindow.data());
        EXPECT_TRUE(W);
        if (W) {
            W->activateWindow();
            QApplication::setActiveWindow(W);
        }
        QApplication::processEvents();
    }
    ~Page() { P.Problem()->CloseGraphToolWindow(); }

    TQVKXYGraphControl *Control() const { return TQVKXYGraph::ControlOf(GraphWidget.get()); }
    // Focuses row Row's box and moves its choice down Times items.
    void Pick(int Row, int Times)
    {
        W->ChoiceBoxes().at(size_t(Row))->setFocus();
        Keys(Qt::Key_Down, Times);
    }
    void Save(const char *Mode)
    {
        W->grab().save(probePngPath("graphs", (std::string("datagrapher-window-") + Mode).c_str()), "PNG");
        GraphWidget->grab().save(probePngPath("graphs", (std::string("datagrapher-graph-") + Mode).c_str()), "PNG");
    }
};

struct AxisSeen
{
    bool Visible;
    double Min, Max;
    QString Title;
};

void ExpectAxis(const TKVGraphAxis *A, const AxisSeen &E, const char *Which)
{
    SCOPED_TRACE(Which);
    ASSERT_TRUE(A);
    EXPECT_EQ(A->Visible(), E.Visible);
    if (!E.Visible)
        return;
    EXPECT_DOUBLE_EQ(A->Minimum(), E.Min);
    EXPECT_DOUBLE_EQ(A->Maximum(), E.Max);
    EXPECT_EQ(A->Title(), E.Title);
}

} // namespace

// The graph's click opens the window below the graph, offering the example's
// three arrays in the two-plot mode.
TEST(DataGrapherExample, TheProblemOpensTheWindowBelowTheGraph)
{
    Page page;
    ASSERT_TRUE(page.W);
    EXPECT_TRUE(page.W->isVisible());
    EXPECT_EQ(page.W->windowTitle(), "Data Grapher");
    EXPECT_EQ(page.W->OfferedTexts(), QStringList({"Revenue ($000)", "Expenses ($000)", "Profit ($000)"}));
    EXPECT_TRUE(page.W->radTimeSeries2->isChecked());
    EXPECT_EQ(page.W->pos(), page.GraphWidget->mapToGlobal(QPoint(0, page.GraphWidget->height() + 20)));
    EXPECT_FALSE(page.W->btnPlot->isEnabled());
    // Escape hides it; the problem keeps it for the next click.
    page.W->radTimeSeries2->setFocus();
    Key(Qt::Key_Escape);
    EXPECT_FALSE(page.W->isVisible());
    page.P.Problem()->ShowDataGrapher(page.Graph, page.GraphWidget.get());
    EXPECT_EQ(page.P.Problem()->GraphToolWindow.data(), page.W);
    EXPECT_TRUE(page.W->isVisible());
}

// Revenue on the Y axis and profit on the alternate one: two parts, each
// axis titled and ranged by its series, the months below.
TEST(DataGrapherExample, TwoPlotsByKeys)
{
    Page page;
    ASSERT_TRUE(page.W);
    page.Pick(0, 1);
    Key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), page.W->ChoiceBoxes().at(1));
    Keys(Qt::Key_Down, 3);
    Key(Qt::Key_Return);
    TQVKXYGraphControl *c = page.Control();
    EXPECT_EQ(c->GetPlotCount(), 2);
    ExpectAxis(c->AxisX(), {true, 0, 12, "month"}, "x");
    ExpectAxis(c->AxisY(), {true, 0, 100, "Revenue ($000)"}, "y");
    ExpectAxis(c->AltAxisY(), {true, 0, 70, "Profit ($000)"}, "alternate y");
    page.Save("two-plots");
}

// Three series over the months on one Y axis widened to hold them all.
TEST(DataGrapherExample, MultipleTimeSeriesByKeys)
{
    Page page;
    ASSERT_TRUE(page.W);
    page.W->radTimeSeries2->setFocus();
    Key(Qt::Key_Right);
    ASSERT_TRUE(page.W->radTimeSeries->isChecked());
    ASSERT_EQ(page.W->ChoiceBoxes().size(), 3u);
    for (int row = 0; row < 3; ++row)
        page.Pick(row, row + 1);
    Key(Qt::Key_Return);
    TQVKXYGraphControl *c = page.Control();
    EXPECT_EQ(c->GetPlotCount(), 3);
    ExpectAxis(c->AxisX(), {true, 0, 12, "month"}, "x");
    // The axis holds the widest range; its title stays the graph's own.
    ExpectAxis(c->AxisY(), {true, 0, 100, "$000"}, "y");
    page.Save("multiple");
}

// Revenue against expenses, points joined: one part, the axes from the two
// series.
TEST(DataGrapherExample, ScatterByKeys)
{
    Page page;
    ASSERT_TRUE(page.W);
    page.W->radTimeSeries2->setFocus();
    Keys(Qt::Key_Right, 2);
    ASSERT_TRUE(page.W->radScatter->isChecked());
    page.Pick(0, 1);
    EXPECT_FALSE(page.W->btnPlot->isEnabled());
    page.Pick(1, 2);
    page.W->chbPlotLines->setFocus();
    Key(Qt::Key_Space);
    EXPECT_TRUE(page.W->chbPlotLines->isChecked());
    Key(Qt::Key_Return);
    TQVKXYGraphControl *c = page.Control();
    EXPECT_EQ(c->GetPlotCount(), 1);
    EXPECT_TRUE(page.Graph->GetDataGraph()->ScatterLines);
    ExpectAxis(c->AxisX(), {true, 0, 100, "Revenue ($000)"}, "x");
    ExpectAxis(c->AxisY(), {true, 0, 70, "Expenses ($000)"}, "y");
    page.Save("scatter");

    // Reset takes the data off the graph and keeps the window's rows.
    page.W->btnReset->click();
    EXPECT_EQ(c->GetPlotCount(), 0);
    EXPECT_EQ(page.W->ChoiceBoxes().at(0)->currentIndex(), 1);
    EXPECT_EQ(page.W->ChoiceBoxes().at(1)->currentIndex(), 2);
}
