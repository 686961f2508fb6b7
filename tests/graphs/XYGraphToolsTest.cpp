// A graph the student explores: a double click enlarges only a plain graph,
// and a click on the plot opens the graph's tool window, the Data Grapher
// before Graph Interactions. The tool windows are fakes registered by kind,
// as the real ones register.

#include "XYGraphProblem.h"

#include "graphs/GraphTools.h"
#include "graphs/QVKXYGraph.h"
#include "graphkit/KVGraphWidget.h"
#include "graphkit/QVKXYGraphControl.h"
#include "problem/QVKProblem.h"
#include "support/ScriptedPresenter.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const char *const Axes = "<xaxis min=\"0\" max=\"10\" tickspacing=\"1\"/><yaxis min=\"0\" max=\"10\" tickspacing=\"1\"/>";
const char *const DataGraph = "<datagraph><XSeries arrayname=\"x\"/></datagraph>";
// Differs from Plain only by the interaction element, so a different outcome between the two comes
// from that element alone.
const char *const Interactive = "<plot label=\"a\" linecolor=\"clBlack\" type=\"data\"><interaction xaxis=\"1\"/>"
                                "<data><pt x=\"0\" y=\"0\"/><pt x=\"4\" y=\"4\"/></data></plot>";
const char *const Plain = "<plot label=\"a\" linecolor=\"clBlack\" type=\"data\">"
                          "<data><pt x=\"0\" y=\"0\"/><pt x=\"4\" y=\"4\"/></data></plot>";

// Keeps a graph on screen for the length of a test. The destructor body runs before any member
// goes, so the tool window is closed while graph and widget still exist; then the widget is
// destroyed before the problem.
struct Shown
{
    XYGraphProblem P;
    TQVKXYGraph *Graph = nullptr;
    std::unique_ptr<QWidget> Widget;

    // When the graph does not load, Widget stays null, so a test has to assert Graph before it
    // touches the widget.
    Shown(const QString &Body, const QString &Attrs = QString())
    {
        Graph = P.Load(QLatin1String(Axes) + Body, Attrs);
        if (!Graph)
            return;
        Widget.reset(qobject_cast<QWidget *>(Graph->MakeControl(nullptr, QString(), QString())));
        int baseline = 0;
        Graph->UpdateControl(nullptr, Widget.get(), baseline);
        Widget->show();
    }
    ~Shown()
    {
        if (P.Problem())
            P.Problem()->CloseGraphToolWindow();
    }
    TQVKXYGraphControl *Control() const { return TQVKXYGraph::ControlOf(Widget.get()); }
};

// sendEvent delivers at once, so the effects of a click can be checked as soon as this returns.
void Mouse(QWidget *W, QEvent::Type Type, QPoint At)
{
    // An event lists the buttons down after it happened: a release no longer includes the left
    // button, a press or double click does.
    const Qt::MouseButtons held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(Type, QPointF(At), W->mapToGlobal(QPointF(At)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(W, &e);
}

// Both tool windows as fakes that record what was opened and on what.
struct FakeTools
{
    QStringList Opened;
    TQVKXYGraph *Graph = nullptr;
    TQVKXYGraphControl *Control = nullptr;

    // The callbacks keep a pointer to this object, so clicks may reach them only while it lives;
    // each case makes its own.
    FakeTools()
    {
        for (const QString &kind : {QStringLiteral("Data Grapher"), QStringLiteral("Graph Interactions")})
            RegisterGraphTool(kind, {[this, kind]() -> QWidget * {
                                         Opened << kind;
                                         return new QWidget;
                                     },
                                     [this](QWidget *, TQVKXYGraph *G, TQVKXYGraphControl *C) {
                                         Graph = G;
                                         Control = C;
                                     }});
    }
};

} // namespace

TEST(XYGraphTools, ADoubleClickEnlargesOnlyAPlainGraph)
{
    struct TCase
    {
        const char *Name;
        const char *Body;
        const char *Attrs;
        bool Attached;
        bool Enlarges;
    };
    // Each case after the first changes one thing about the plain graph that is enough to prevent
    // enlarging.
    const TCase cases[] = {
        {"plain", Plain, "", false, true},
        {"data graph", DataGraph, "", false, false},
        {"interactive plot", Interactive, "", false, false},
        {"answer attached", Plain, "", true, false},
        {"no zoom button", Plain, "zoombtn=\"None\"", false, false},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Shown s(QLatin1String(c.Body), QLatin1String(c.Attrs));
        ASSERT_TRUE(s.Graph);
        FakeTools tools; // the first press is a plot click
        // Set when the widget is already up, so the graph has to look at it when the click comes.
        s.Graph->CursorAttached = c.Attached;
        TScriptedPresenter presenter;
        // The presenter is told of a dialog only where one is due; the count at the end must be 0
        // for the other cases.
        if (c.Enlarges)
            presenter.Expect(QStringLiteral("Enlarged Graph"), 1);
        // Around x = 5 on the axes, while the plot's line ends at (4, 4), so the click meets the
        // plot area and not the line.
        const QPoint at(s.Widget->width() / 2, s.Widget->height() / 3);
        // A double click arrives as press, release, double click, release, and the full sequence
        // is sent because the first press already counts as a plot click.
        Mouse(s.Widget.get(), QEvent::MouseButtonPress, at);
        Mouse(s.Widget.get(), QEvent::MouseButtonRelease, at);
        Mouse(s.Widget.get(), QEvent::MouseButtonDblClick, at);
        Mouse(s.Widget.get(), QEvent::MouseButtonRelease, at);
        EXPECT_EQ(presenter.Count(QStringLiteral("Enlarged Graph")), c.Enlarges ? 1 : 0);
    }
}

TEST(XYGraphTools, APlotClickOpensTheDataGrapherBeforeTheInteractions)
{
    struct TCase
    {
        const char *Name;
        QString Body;
        const char *Opens;
    };
    // The first case puts the interactive plot ahead of the data graph, so the Data Grapher wins
    // by rank and not by its place in the problem.
    const TCase cases[] = {
        {"data graph and interactive plot", QLatin1String(Interactive) + QLatin1String(DataGraph), "Data Grapher"},
        {"data graph", QLatin1String(Plain) + QLatin1String(DataGraph), "Data Grapher"},
        {"interactive plot", QLatin1String(Interactive), "Graph Interactions"},
        {"plain", QLatin1String(Plain), ""},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Shown s(c.Body);
        ASSERT_TRUE(s.Graph);
        FakeTools tools;
        // An empty Opens means that no tool is due, and then the control must have no click
        // handler at all, not one that does nothing.
        EXPECT_EQ(bool(s.Control()->OnPlotClick), *c.Opens != 0);
        const QPoint at(s.Widget->width() / 2, s.Widget->height() / 3);
        Mouse(s.Widget.get(), QEvent::MouseButtonPress, at);
        Mouse(s.Widget.get(), QEvent::MouseButtonRelease, at);
        EXPECT_EQ(tools.Opened, *c.Opens ? QStringList{QLatin1String(c.Opens)} : QStringList());
        if (*c.Opens) {
            // The tool must be attached to the very graph and control that were clicked.
            EXPECT_EQ(tools.Graph, s.Graph);
            EXPECT_EQ(tools.Control, s.Control());
        }
    }
}
