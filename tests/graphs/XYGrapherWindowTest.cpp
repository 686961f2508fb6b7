// The enlarge window in point mode, driven as a person drives it: the key
// script through the shown window (Enter plots, then closes with OK; Delete
// is swallowed; Escape cancels), the mouse plotting and selecting the point,
// the prompts and the position line, the buttons' places; and a picture of
// the window.

#include "XYGraphProblem.h"

#include "equation/EqLabelWidget.h"
#include "graphs/FrmXYGrapher.h"
#include "graphs/QVKXYGraph.h"
#include "graphs/QVKXYPointCursor.h"
#include "graphkit/KVGraphAxis.h"
#include "graphkit/KVGraphWidget.h"
#include "graphkit/QVKXYGraphControl.h"
#include "support/ScriptedPresenter.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

const QString Enlarged = QStringLiteral("Enlarged Graph");
const QString Plot = QStringLiteral(" Click on the graph to plot a point.");
const QString Select = QStringLiteral(" Click on the point to select it.");
const QString Arrows = QStringLiteral(" Click on the graph or use the arrow keys to plot a point.");

void Key(QWidget *W, int K)
{
    QKeyEvent press(QEvent::KeyPress, K, Qt::NoModifier);
    QApplication::sendEvent(W, &press);
    QKeyEvent release(QEvent::KeyRelease, K, Qt::NoModifier);
    QApplication::sendEvent(W, &release);
}

void Mouse(QWidget *W, QEvent::Type Type, QPoint At, Qt::MouseButtons Buttons)
{
    QMouseEvent e(Type, QPointF(At), W->mapToGlobal(QPointF(At)), Qt::LeftButton, Buttons, Qt::NoModifier);
    QApplication::sendEvent(W, &e);
}

QPoint PixelOf(TQVKXYGraphControl *C, double X, double Y)
{
    return QPoint(C->AxisX()->ValueToPixel(X), C->AxisY()->ValueToPixel(Y));
}

// A graph of 0..10 by 1 whose enlarge window opens in point mode, as the
// point-plotting answer opens it.
struct PointGraph
{
    XYGraphProblem P;
    TQVKXYGraph *Graph = nullptr;
    QPointF Accepted{-1, -1};
    int AcceptedCount = 0;

    PointGraph()
    {
        Graph = P.Load(QStringLiteral("<xaxis min=\"0\" max=\"10\" tickspacing=\"1\"/>"
                                      "<yaxis min=\"0\" max=\"10\" tickspacing=\"1\"/>"),
                       QStringLiteral("title=\"Plot the point\""));
        if (!Graph)
            return;
        Graph->OnEnlargeShow = [](TFrmXYGrapher *W) { W->SetPointMode(true); };
        Graph->OnEnlargeAccepted = [this](TFrmXYGrapher *W) {
            ++AcceptedCount;
            Accepted = QPointF(W->Cursor->LocationX(), W->Cursor->LocationY());
        };
    }
};

// Shows the window as the modal loop would, runs Script on it and answers
// the result the window ended with (0 while it is still open).
TScriptedPresenter::TAction Drive(std::function<void(TFrmXYGrapher *)> Script)
{
    return [Script](QObject *Dialog) {
        auto *form = qobject_cast<TFrmXYGrapher *>(Dialog);
        EXPECT_TRUE(form);
        if (!form)
            return 0;
        form->setResult(0);
        form->show();
        QApplication::processEvents();
        Script(form);
        const int result = form->isVisible() ? 0 : form->result();
        form->hide();
        return result;
    };
}

} // namespace

TEST(XYGrapherWindow, EnterPlotsThenClosesWithOkAndDeleteIsSwallowed)
{
    PointGraph g;
    ASSERT_TRUE(g.Graph);
    TScriptedPresenter presenter;
    presenter.Expect(Enlarged, Drive([](TFrmXYGrapher *W) {
        QWidget *graph = W->GraphWidget;
        EXPECT_TRUE(graph->hasFocus());
        EXPECT_TRUE(W->pnlStatus->isVisible());
        EXPECT_TRUE(W->btnCancel->isVisible());
        EXPECT_EQ(W->lblPrompt->text(), Plot);
        // The moving point follows the pointer and shows where it is.
        Mouse(graph, QEvent::MouseMove, PixelOf(W->GraphControl, 3, 4), Qt::NoButton);
        EXPECT_NEAR(W->Cursor->LocationX(), 3, 0.1);
        EXPECT_TRUE(W->lblPos->GetText().startsWith(QLatin1Char('(')));

        Key(graph, Qt::Key_Delete);
        EXPECT_TRUE(W->isVisible());
        EXPECT_EQ(W->Cursor->State(), TQVKXYPointCursor::csMoving);
        EXPECT_TRUE(W->GraphControl->KeyConsumed);

        Key(graph, Qt::Key_Return);
        EXPECT_TRUE(W->isVisible());
        EXPECT_EQ(W->Cursor->State(), TQVKXYPointCursor::csPlotted);
        EXPECT_FALSE(W->Cursor->Focused());
        EXPECT_EQ(W->lblPrompt->text(), Select);
        // A plotted point stays where it is when the pointer moves on.
        const double x = W->Cursor->LocationX();
        Mouse(graph, QEvent::MouseMove, PixelOf(W->GraphControl, 8, 8), Qt::NoButton);
        EXPECT_EQ(W->Cursor->LocationX(), x);

        Key(graph, Qt::Key_Enter); // the keypad's Enter too
    }));
    g.Graph->ShowEnlargedFromControl();
    EXPECT_EQ(g.AcceptedCount, 1);
    EXPECT_NEAR(g.Accepted.x(), 3, 0.1);
    EXPECT_NEAR(g.Accepted.y(), 4, 0.1);
}

TEST(XYGrapherWindow, EscapeAndCancelEndWithoutThePoint)
{
    struct TCase
    {
        const char *Name;
        std::function<void(TFrmXYGrapher *)> Close;
    };
    const TCase cases[] = {
        {"Escape", [](TFrmXYGrapher *W) { Key(W->GraphWidget, Qt::Key_Escape); }},
        {"Cancel", [](TFrmXYGrapher *W) { W->btnCancel->click(); }},
        {"Tab to Cancel, Space",
         [](TFrmXYGrapher *W) {
             // The graph, OK, then Cancel.
             Key(W->GraphWidget, Qt::Key_Tab);
             EXPECT_TRUE(W->btnOK->hasFocus());
             Key(W->btnOK, Qt::Key_Tab);
             EXPECT_TRUE(W->btnCancel->hasFocus());
             Key(W->btnCancel, Qt::Key_Space);
         }},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        PointGraph g;
        ASSERT_TRUE(g.Graph);
        TScriptedPresenter presenter;
        int result = -1;
        presenter.Expect(Enlarged, Drive([&](TFrmXYGrapher *W) {
            Key(W->GraphWidget, Qt::Key_Return);
            c.Close(W);
            result = W->result();
        }));
        g.Graph->ShowEnlargedFromControl();
        EXPECT_EQ(result, TFrmXYGrapher::mrCancel);
        EXPECT_EQ(g.AcceptedCount, 0);
    }
}

TEST(XYGrapherWindow, TheMousePlotsSelectsAndTheArrowsMoveThePoint)
{
    PointGraph g;
    ASSERT_TRUE(g.Graph);
    TScriptedPresenter presenter;
    presenter.Expect(Enlarged, Drive([](TFrmXYGrapher *W) {
        QWidget *graph = W->GraphWidget;
        TQVKXYGraphControl *c = W->GraphControl;
        // A press on the graph plots the point where it was pressed.
        Mouse(graph, QEvent::MouseButtonPress, PixelOf(c, 2, 5), Qt::LeftButton);
        Mouse(graph, QEvent::MouseButtonRelease, PixelOf(c, 2, 5), Qt::NoButton);
        EXPECT_EQ(W->Cursor->State(), TQVKXYPointCursor::csPlotted);
        EXPECT_NEAR(W->Cursor->LocationX(), 2, 0.1);
        EXPECT_NEAR(W->Cursor->LocationY(), 5, 0.1);
        EXPECT_EQ(W->lblPrompt->text(), Select);
        // Pressing the point selects it: the arrows move it now.
        const QPoint at(W->Cursor->ViewX(), W->Cursor->ViewY());
        Mouse(graph, QEvent::MouseButtonPress, at, Qt::LeftButton);
        Mouse(graph, QEvent::MouseButtonRelease, at, Qt::NoButton);
        EXPECT_TRUE(W->Cursor->Focused());
        EXPECT_EQ(W->lblPrompt->text(), Arrows);
        const double x = W->Cursor->LocationX();
        Key(graph, Qt::Key_Right);
        EXPECT_GT(W->Cursor->LocationX(), x);
        Key(graph, Qt::Key_Return);
    }));
    g.Graph->ShowEnlargedFromControl();
    EXPECT_EQ(g.AcceptedCount, 1);
    EXPECT_GT(g.Accepted.x(), 2);
}

TEST(XYGrapherWindow, ThePositionLineWritesBothValuesAndABlank)
{
    struct TCase
    {
        const char *Format;
        double X, Y;
        const char *Text;
    };
    const TCase cases[] = {
        {"", 1.5, 2, "(1.5,2) "},
        {"", 0.125, 9.996, "(0.13,10) "},
        {"", 7.25, 0, "(7.25,0) "},
        // The point the graph allows, not the one asked for.
        {"", 12, -1, "(10,0) "},
        {"#.##", 1.5, 2, "(1.50,2.00) "},
    };
    PointGraph g;
    ASSERT_TRUE(g.Graph);
    TFrmXYGrapher form;
    g.Graph->ConfigureControl(form.GraphControl, false);
    form.SetPointMode(true);
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Text);
        form.Format = QLatin1String(c.Format);
        form.PlotClick(form.GraphControl, c.X, c.Y);
        EXPECT_EQ(form.lblPos->GetText(), QLatin1String(c.Text));
    }
    // A hidden position is not kept up.
    form.ShowPosition(false);
    form.PlotClick(form.GraphControl, 7, 7);
    EXPECT_EQ(form.lblPos->GetText(), QLatin1String("(1.50,2.00) "));
}

TEST(XYGrapherWindow, PointModeComesAndGoesWithItsButtonsAndHandlers)
{
    TFrmXYGrapher form;
    form.resize(500, 420);
    form.show();
    QApplication::processEvents();
    const int panel = form.pnlButtons->width();
    // OK alone is centred; with Cancel both are, 10 pixels apart.
    EXPECT_EQ(form.btnOK->x(), (panel - 92) / 2);
    EXPECT_EQ(form.lblPrompt->text(), QStringLiteral(" This is a prompt"));

    form.SetPointMode(true);
    QApplication::processEvents();
    ASSERT_TRUE(form.HasCursor());
    EXPECT_TRUE(form.btnCancel->isVisible());
    EXPECT_EQ(form.btnOK->x(), (panel - 194) / 2);
    EXPECT_EQ(form.btnCancel->x(), form.btnOK->x() + 102);
    EXPECT_TRUE(form.GraphControl->OnKeyDown);
    EXPECT_TRUE(form.GraphControl->OnPlotClick);

    form.resize(641, 420);
    QApplication::processEvents();
    EXPECT_EQ(form.btnOK->x(), (form.pnlButtons->width() - 194) / 2);

    const int blobs = form.GraphControl->GetBlobCount();
    form.SetPointMode(true); // again: the same cursor
    EXPECT_EQ(form.GraphControl->GetBlobCount(), blobs);
    form.SetPointMode(false);
    EXPECT_FALSE(form.HasCursor());
    EXPECT_EQ(form.GraphControl->GetBlobCount(), blobs - 1);
    EXPECT_FALSE(form.btnCancel->isVisible());
    EXPECT_FALSE(form.pnlStatus->isVisible());
    EXPECT_FALSE(form.GraphControl->OnKeyDown);
    EXPECT_FALSE(form.GraphControl->OnPlotClick);
    EXPECT_EQ(form.btnOK->x(), (form.pnlButtons->width() - 92) / 2);
}

TEST(XYGrapherWindow, APictureOfTheWindowInPointMode)
{
    PointGraph g;
    ASSERT_TRUE(g.Graph);
    TFrmXYGrapher form;
    form.GraphControl->Enlarged = true;
    g.Graph->ConfigureControl(form.GraphControl, false);
    form.SetPointMode(true);
    form.show();
    QApplication::processEvents();
    form.PlotClick(form.GraphControl, 4, 6);
    Key(form.GraphWidget, Qt::Key_Return);
    QApplication::processEvents();
    const QImage picture = form.grab().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_GE(picture.width(), 316 + 20);
    // The frame's blue at the left border, the white graph inside it.
    EXPECT_EQ(QColor(picture.pixel(2, picture.height() / 2)).blue() > 150, true);
    const QPoint inside = form.GraphWidget->mapTo(&form, QPoint(2, 2));
    EXPECT_EQ(picture.pixel(inside), qRgb(255, 255, 255));
    if (const char *out = std::getenv("LEDGERLY_SHOT_DIR"))
        picture.save(QString::fromLocal8Bit(out) + QStringLiteral("/enlarge-window.png"));
}
