// A time-up while the student has a window of the item open: the test is
// handed in once, every window opened from the page closes before the item
// is recorded, and what the student did in a window over an answer (a line
// drawn in the Graph Window, a point moved in the enlarged graph) is in the
// item's post, as with the window's OK.
#include "CourseSession.h"

#include "graphkit/GraphManager.h"
#include "graphkit/KVGraphAxis.h"
#include "graphkit/KVGraphWidget.h"
#include "graphkit/QVKXYGraphControl.h"
#include "graphs/FrmXYGrapher.h"
#include "graphs/QVKSDGrapherControls.h"
#include "graphs/QVKXYCursor.h"
#include "graphs/QVKXYGraph.h"
#include "graphs/QVKXYPointCursor.h"
#include "page/QVKPopupStepWindows.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyScript.h"
#include "support/PagePieces.h"
#include "support/ScriptedPresenter.h"
#include "support/VisibleWindows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QMouseEvent>

#include <functional>

namespace {

class TimeUpWindows : public CourseSession
{
protected:
    TQVKProblemPanel &Panel() const { return *Form->Panel(); }
    TQVKProblem &P() const { return *Panel().Problem(); }

    // A timed test of one item, File from the examples (or a package).
    void OpenTimedItem(const char *File)
    {
        const QString name = QLatin1String(File);
        QFile::remove(Root.filePath(name));
        ASSERT_TRUE(QFile::copy(QStringLiteral(LEDGERLY_TEST_DATA "/../examples/") + name, Root.filePath(name)));
        Open(QStringLiteral(R"(<testresults timelimit="60"><ex id="1" points="10" file="%1"/></testresults>)")
                 .arg(name)
                 .toUtf8());
        ShowAsThePlayerOpens(*Form);
    }

    // The time runs out; the student answers the time-up box with OK.
    void RunOutOfTime()
    {
        Presenter.Expect(TPlayerActiveForm::TimeUpKind, int(QMessageBox::Ok));
        Clock.Advance(61000);
        EXPECT_FALSE(Presenter.Pending()) << "no time-up";
    }

    template <class T>
    T *Object() const
    {
        for (int i = 0; i < P().ObjectManager->GetObjectCount(); ++i)
            if (auto *o = dynamic_cast<T *>(P().ObjectManager->GetObject(i)))
                return o;
        return nullptr;
    }
    // The graph that opens a tool window on a click on its plot.
    void ClickPlotOf(const char *GraphName)
    {
        auto *graph = dynamic_cast<TQVKXYGraph *>(P().ObjectManager->FindObject(QLatin1String(GraphName)));
        ASSERT_TRUE(graph && graph->GetControl());
        graph->ControlPlotClick(graph->GetControl(), 0, 0);
    }

    QStringList VisibleWindows() const { return VisibleWindowsBesides(Form.get()); }

    TScriptedPresenter Presenter;
};

void Mouse(QWidget *W, QEvent::Type Type, QPoint At, Qt::MouseButtons Buttons)
{
    QMouseEvent e(Type, QPointF(At), W->mapToGlobal(QPointF(At)), Qt::LeftButton, Buttons, Qt::NoModifier);
    QApplication::sendEvent(W, &e);
}

void ClickAt(QWidget *W, TKVCustomGraph *G, double X, double Y)
{
    const QPoint at(G->AxisX()->ValueToPixel(X), G->AxisY()->ValueToPixel(Y));
    Mouse(W, QEvent::MouseMove, at, Qt::NoButton);
    Mouse(W, QEvent::MouseButtonPress, at, Qt::LeftButton);
    Mouse(W, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

} // namespace

TEST_F(TimeUpWindows, EveryWindowOfTheItemClosesAndWhatWasDoneInOneOverAnAnswerIsPosted)
{
    struct TCase
    {
        const char *Name;
        const char *File;
        // Opens the window the way a student does and lets the time run
        // out while it is open.
        std::function<void()> OpenAndRunOut;
        // What the item's post holds of the student's work in the window.
        const char *Posted;
    };
    // A modal window: the time runs out inside its loop, after Work.
    const auto insideModal = [this](const char *Kind, std::function<void(QDialog *)> Work, std::function<void()> Open) {
        bool ran = false;
        Presenter.Expect(QLatin1String(Kind), [this, &ran, Work](QObject *Window) {
            auto *dialog = qobject_cast<QDialog *>(Window);
            EXPECT_TRUE(dialog);
            if (!dialog)
                return 0;
            ran = true;
            dialog->show();
            Settle();
            if (Work)
                Work(dialog);
            RunOutOfTime();
            EXPECT_FALSE(dialog->isVisible()) << "the hand-in left it open";
            return dialog->result();
        });
        Open();
        EXPECT_TRUE(ran) << Kind << " never opened";
    };
    const TCase cases[] = {
        {"Graph Window with a line drawn", "break-even-graph.qvk",
         [&] {
             auto *button = Form->findChild<TQVKSDGrapherButton *>();
             ASSERT_TRUE(button);
             insideModal(
                 "Graph Window",
                 [](QDialog *D) {
                     auto *form = qobject_cast<TfrmSDGrapher *>(D);
                     ASSERT_TRUE(form);
                     TGraphManager *m = form->GraphControl->Manager();
                     const int before = m->GetObjectCount();
                     m->SelectTool(2);
                     ClickAt(form->GraphWidget, form->GraphControl, 1, 4);
                     ClickAt(form->GraphWidget, form->GraphControl, 8, 32);
                     ASSERT_GT(m->GetObjectCount(), before);
                 },
                 [button] { button->click(); });
         },
         "line"},
        {"enlarged graph with the point moved", "plot-break-even.qvk",
         [&] {
             auto *graph = Object<TQVKXYGraph>();
             ASSERT_TRUE(graph && graph->GetControl());
             auto *zoom = qobject_cast<QAbstractButton *>(graph->GetControl()->ZoomButton.data());
             ASSERT_TRUE(zoom);
             insideModal(
                 "Enlarged Graph",
                 [](QDialog *D) {
                     auto *form = qobject_cast<TFrmXYGrapher *>(D);
                     ASSERT_TRUE(form && form->Cursor);
                     form->Cursor->MoveTo(7, 21, bsMoved);
                 },
                 [zoom] { zoom->click(); });
         },
         "valuex=\"7\" valuey=\"21\""},
        {"Graph Interactions", "cvp-explorer.qvk",
         [this] {
             ClickPlotOf("profitgraph");
             ASSERT_TRUE(P().GraphToolWindow);
             RunOutOfTime();
         },
         nullptr},
        {"Data Grapher", "expense-analysis.qvk",
         [this] {
             ClickPlotOf("trend");
             ASSERT_TRUE(P().GraphToolWindow);
             RunOutOfTime();
         },
         nullptr},
        {"calculator", "break-even-graph.qvk",
         [this] {
             Panel().DoLearningAide(QStringLiteral("calculator"));
             RunOutOfTime();
         },
         nullptr},
        {"tool palette", "break-even-graph.qvk",
         [this] {
             Panel().DoLearningAide(QStringLiteral("toolpalette"));
             RunOutOfTime();
         },
         nullptr},
        {"popup step", "bank-reconciliation.qvk",
         [this] {
             auto *popup = Form->findChild<TQVKPopupStepPanel *>();
             ASSERT_TRUE(popup);
             popup->ShowPopup();
             ShowPopupStepWindows();
             RunOutOfTime();
         },
         nullptr},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Presenter.AnswerPopupsAsRead();
        ASSERT_NO_FATAL_FAILURE(OpenTimedItem(c.File));
        ASSERT_TRUE(Form->Panel()->Problem());
        const std::size_t before = Posts().size();
        ASSERT_EQ(VisibleWindows(), QStringList());
        c.OpenAndRunOut();
        Settle();

        // Handed in once, as out of time, after the item's one record.
        const auto posts = Posts();
        ASSERT_EQ(posts.size(), before + 2) << Presenter.Transcript().toStdString();
        EXPECT_EQ(posts[before].Param("item"), "1");
        EXPECT_FALSE(posts[before].Has("outoftime"));
        EXPECT_EQ(posts[before + 1].Param("outoftime"), "yes");
        if (c.Posted) {
            EXPECT_NE(posts[before].Param("data").find(c.Posted), std::string::npos) << posts[before].Param("data");
        }
        EXPECT_TRUE(Panel().ReviewMode);
        EXPECT_NE(Panel().TestSummary(), nullptr);
        EXPECT_EQ(VisibleWindows(), QStringList()) << "a window of the item outlived the hand-in";
        Form.reset();
        Settle();
    }
}
