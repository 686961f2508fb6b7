// The XY cursor answer on screen, offscreen, driven by real key and pointer
// events on the graph widget: the cursor on the xygraph, its steps, Enter
// and Delete, the field, the instruction line, locking into a marker and
// the hint over a red marker.

#include "XYCursorFieldProbe.h"
#include "XYGraphProblem.h"

#include "../support/BitmapProbe.h"
#include "support/ScriptedPresenter.h"

#include "graphkit/KVGraphAxis.h"
#include "graphkit/KVGraphParts.h"
#include "graphkit/KVGraphWidget.h"
#include "graphkit/QVKXYGraphControl.h"
#include "graphs/FrmXYGrapher.h"
#include "graphs/QVKXYCursor.h"
#include "graphs/QVKXYGraph.h"
#include "graphs/QVKXYPointCursor.h"
#include "utils/QVKStrings.h"

#include <QApplication>
#include <QBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Two accepted answers. The order matters: the first, (1,2), is the one shown as the correct
// answer.
const QString TwoPoints = QStringLiteral("<points><pt x=\"1\" y=\"2\"/><pt x=\"3\" y=\"4\"/></points>");

// Both ranges are fixed at 0 to 10, which the tests of the axis ends count on. The spacings go in
// as raw attribute text, so a case can pass an expression such as "1/0".
QString Axes(const QString &XTicks = QStringLiteral("1"), const QString &YTicks = QStringLiteral("1"))
{
    return QStringLiteral("<xaxis min=\"0\" max=\"10\" tickspacing=\"%1\"/><yaxis min=\"0\" max=\"10\" "
                          "tickspacing=\"%2\"/>")
        .arg(XTicks, YTicks);
}

// The step as the page shows it: the xygraph g and the answer's field a,
// side by side in one window.
struct Page
{
    XYGraphProblem P;
    TQVKXYGraph *Graph = nullptr;
    TQVKXYCursor *Answer = nullptr;
    // Declared after P and so destroyed before it: the graph and field widgets go while the
    // problem still exists.
    std::unique_ptr<QWidget> Window;
    QWidget *GraphWidget = nullptr;
    QWidget *Field = nullptr;
    int CheckRequests = 0;

    // Builds the problem first, then both controls, and updates them only once they sit in the
    // window. If the graph or the answer is not found it stops early and the widgets stay null, so
    // a test has to assert on Graph and Answer before it uses them.
    explicit Page(const QString &Attrs = QString(), const QString &Body = TwoPoints, const QString &AxesXml = Axes())
    {
        Graph = P.Load(AxesXml, QString(),
                       QStringLiteral("<xycursor name=\"a\" graph=\"g\" %1>%2</xycursor>").arg(Attrs, Body));
        Answer = dynamic_cast<TQVKXYCursor *>(P.Find(QStringLiteral("a")));
        if (!Graph || !Answer)
            return;
        // The handler captures this, so a Page has to stay at the address where it was built.
        XYOnCheckRequest(P.Problem(), [this] { ++CheckRequests; });
        Window = std::make_unique<QWidget>();
        auto *layout = new QHBoxLayout(Window.get());
        GraphWidget = qobject_cast<QWidget *>(Graph->MakeControl(nullptr, QString(), QString()));
        Field = qobject_cast<QWidget *>(Answer->MakeControl(nullptr, QString(), QString()));
        // Adding a control to the layout makes Window its parent, which is what deletes the two
        // raw widget pointers in the end.
        layout->addWidget(GraphWidget);
        layout->addWidget(Field);
        Update();
        Window->show();
    }
    // Updates the graph before the answer, whose cursor is placed on that graph. The baseline is
    // there for the signature only; nothing reads it afterwards. Calling this again must not add
    // another cursor.
    void Update()
    {
        int baseline = 0;
        Graph->UpdateControl(nullptr, GraphWidget, baseline);
        Answer->UpdateControl(nullptr, Field, baseline);
    }
    TQVKXYGraphControl *Control() const { return TQVKXYGraph::ControlOf(GraphWidget); }
    // Null once the answer has been locked or released, which the tests use as proof that the
    // cursor is gone.
    TQVKXYPointCursor *Cursor() const { return Answer->Cursor.data(); }
    // Asks the axes for the widget pixel of a graph point at each call, so the tests hold no pixel
    // positions that depend on the size of the plot.
    QPoint Pixel(double X, double Y) const
    {
        return QPoint(Control()->AxisX()->ValueToPixel(X), Control()->AxisY()->ValueToPixel(Y));
    }
    // sendEvent delivers at once and straight to the graph widget, whichever widget has the focus,
    // so results can be checked on the next line. Each round is a full press and release;
    // KeyConsumed read afterwards is its value after the release.
    void Key(int K, int Times = 1)
    {
        for (int i = 0; i < Times; ++i) {
            QKeyEvent press(QEvent::KeyPress, K, Qt::NoModifier);
            QApplication::sendEvent(GraphWidget, &press);
            QKeyEvent release(QEvent::KeyRelease, K, Qt::NoModifier);
            QApplication::sendEvent(GraphWidget, &release);
        }
    }
    // The button is the left one for each event type; Buttons tells what is held down. A drag
    // therefore passes LeftButton with its moves, while a hover or a release keeps the default of
    // none.
    void Mouse(QWidget *W, QEvent::Type Type, QPoint At, Qt::MouseButtons Buttons = Qt::NoButton)
    {
        QMouseEvent e(Type, QPointF(At), W->mapToGlobal(QPointF(At)), Qt::LeftButton, Buttons, Qt::NoModifier);
        QApplication::sendEvent(W, &e);
    }
    // Grades the point the cursor stands on by calling the answer directly, without going through
    // the problem's check request, so CheckRequests does not change. The tests expect 0 for a
    // right answer and 5 for a wrong one.
    std::uint8_t Check()
    {
        TQVKControlInfo info(Field, Answer, nullptr, QString(), 0, 0);
        return Answer->CheckAnswer(&info);
    }
    // The correct answer has to be shown before locking, since locking frees the cursor and leaves
    // the marker. With ShowCorrect the marker for a wrong (3,2) ends at (1,2); without it a right
    // (3,4) keeps its place.
    void Lock(bool ShowCorrect)
    {
        TQVKControlInfo info(Field, Answer, nullptr, QString(), 0, 0);
        if (ShowCorrect)
            Answer->ShowCorrectAnswer(&info);
        Answer->LockAnswer(&info);
    }
    // The text starts out empty, so an answer that writes nothing also reads as having no
    // instruction.
    QString Instruction(bool TestMode = false)
    {
        QString text;
        Answer->GetInstructionText(nullptr, {}, TestMode, text);
        return text;
    }
    TKVGraphLabel *Marker() const { return Answer->AnswerMarker.data(); }
};

} // namespace

TEST(XYCursorScreen, TheCursorStartsPlottedAndFocusedAtTheStart)
{
    Page page(QStringLiteral("startx=\"2\" starty=\"5\" show=\"1\""));
    ASSERT_TRUE(page.Answer && page.Control());
    TQVKXYPointCursor *c = page.Cursor();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->GetGraph(), page.Control());
    EXPECT_EQ(c->State(), TQVKXYPointCursor::csPlotted);
    EXPECT_TRUE(c->Focused());
    EXPECT_EQ(c->LocationX(), 2);
    EXPECT_EQ(c->LocationY(), 5);
    EXPECT_TRUE(page.Graph->CursorAttached);
    EXPECT_FALSE(page.Answer->Empty) << "there is no unanswered state: the cursor starts plotted";
    EXPECT_EQ(XYFieldText(page.Field), QLatin1String("(2,5)"));
    // A second update makes no second cursor.
    page.Update();
    // The graph's blobs can be of other types too. The cast gives null for those, so each adds 0
    // and each cursor adds 1.
    int blobs = 0;
    for (int i = 0; i < page.Control()->GetBlobCount(); ++i)
        blobs += qobject_cast<TQVKXYPointCursor *>(page.Control()->GetBlob(i)) != nullptr;
    EXPECT_EQ(blobs, 1);
}

TEST(XYCursorScreen, ArrowKeysStepByTheTickSpacings)
{
    struct Case
    {
        const char *name;
        QString xTicks, yTicks;
        double stepX, stepY;
    };
    // The spacings are given twice, as the text the axis reads and as the step expected from it.
    // In the last case an unknown variable and a division by zero both have to fall back to a step
    // of 1.
    const Case cases[] = {
        {"whole units", QStringLiteral("1"), QStringLiteral("1"), 1, 1},
        {"halves and twos", QStringLiteral("0.5"), QStringLiteral("2"), 0.5, 2},
        {"spacings that fail give 1", QStringLiteral("~nosuch"), QStringLiteral("1/0"), 1, 1},
    };
    for (const Case &c : cases) {
        Page page(QStringLiteral("startx=\"2\" starty=\"2\" format=\"#.#\""), TwoPoints, Axes(c.xTicks, c.yTicks));
        ASSERT_TRUE(page.Cursor()) << c.name;
        EXPECT_EQ(page.Cursor()->SnapIntervalX(), c.stepX) << c.name;
        EXPECT_EQ(page.Cursor()->SnapIntervalY(), c.stepY) << c.name;
        // Three steps right and one left make two net steps in x, and two up make two in y, so
        // both directions of the x axis are used.
        page.Key(Qt::Key_Right, 3);
        page.Key(Qt::Key_Up, 2);
        page.Key(Qt::Key_Left);
        // For steps of 0.5 and 2 from (2,2) this is (3,6). Each case stays inside 0 to 10, so
        // stopping at an axis end cannot hide a wrong step.
        const double x = 2 + 2 * c.stepX, y = 2 + 2 * c.stepY;
        EXPECT_DOUBLE_EQ(page.Cursor()->LocationX(), x) << c.name;
        EXPECT_DOUBLE_EQ(page.Cursor()->LocationY(), y) << c.name;
        EXPECT_DOUBLE_EQ(page.Answer->ValueX, x) << c.name;
        EXPECT_DOUBLE_EQ(page.Answer->ValueY, y) << c.name;
        // The digits depend on the answer's format, so the expected text comes from PointText
        // instead of a literal.
        EXPECT_EQ(XYFieldText(page.Field), page.Answer->PointText(x, y)) << c.name;
    }
}

TEST(XYCursorScreen, HeldKeysAndDragsStopAtTheAxisEnds)
{
    Page page(QStringLiteral("startx=\"5\" starty=\"5\""));
    ASSERT_TRUE(page.Cursor());
    // From 5 with a step of 1 the end is reached after five presses; the other 395 must change
    // nothing.
    page.Key(Qt::Key_Right, 400);
    page.Key(Qt::Key_Up, 400);
    EXPECT_EQ(page.Cursor()->LocationX(), 10);
    EXPECT_EQ(page.Cursor()->LocationY(), 10);
    page.Key(Qt::Key_Left, 400);
    page.Key(Qt::Key_Down, 400);
    EXPECT_EQ(page.Cursor()->LocationX(), 0);
    EXPECT_EQ(page.Cursor()->LocationY(), 0);
    EXPECT_EQ(XYFieldText(page.Field), QLatin1String("(0,0)"));
    // Dragged with the pointer far outside the plot, then back onto a
    // point between the grid lines: it snaps to the grid.
    page.Control()->PaintBuffer();
    // The keys have left the cursor at (0,0), so the press lands on it and the moves that follow
    // drag it.
    page.Mouse(page.GraphWidget, QEvent::MouseButtonPress, page.Pixel(0, 0), Qt::LeftButton);
    // Widget y grows downwards, so (900,-900) is far to the right and above. Both coordinates have
    // to stop at 10.
    page.Mouse(page.GraphWidget, QEvent::MouseMove, page.Pixel(0, 0) + QPoint(900, -900), Qt::LeftButton);
    EXPECT_EQ(page.Cursor()->LocationX(), 10);
    EXPECT_EQ(page.Cursor()->LocationY(), 10);
    // At a spacing of 1, 6.3 snaps to 6 and 2.8 to 3. Cutting off the fraction would give (6,2),
    // so the y value tells snapping to the nearest line from truncating.
    page.Mouse(page.GraphWidget, QEvent::MouseMove, page.Pixel(6.3, 2.8), Qt::LeftButton);
    page.Mouse(page.GraphWidget, QEvent::MouseButtonRelease, page.Pixel(6.3, 2.8));
    EXPECT_EQ(page.Cursor()->LocationX(), 6);
    EXPECT_EQ(page.Cursor()->LocationY(), 3);
    // The answer's own value has to follow the drag as well, since grading and the field work from
    // it and not from the pixels.
    EXPECT_EQ(page.Answer->ValueX, 6);
    EXPECT_EQ(XYFieldText(page.Field), QLatin1String("(6,3)"));
}

TEST(XYCursorScreen, EnterAndDeleteAreConsumedByTheGraph)
{
    Page page;
    ASSERT_TRUE(page.Cursor());
    TQVKXYGraphControl *g = page.Control();
    // Plotted: Enter asks for the check, every time it is pressed.
    page.Key(Qt::Key_Return);
    EXPECT_TRUE(g->KeyConsumed);
    EXPECT_EQ(page.CheckRequests, 1);
    // Key_Return and the keypad's Key_Enter must act alike: one request before and five here make
    // 6.
    page.Key(Qt::Key_Enter, 5);
    EXPECT_EQ(page.CheckRequests, 6);
    // Delete is swallowed and deletes nothing.
    page.Key(Qt::Key_Delete, 3);
    EXPECT_TRUE(g->KeyConsumed);
    EXPECT_TRUE(page.Cursor());
    EXPECT_EQ(page.CheckRequests, 6);
    // A moving cursor is plotted by Enter, which gives up the focus.
    page.Cursor()->SetState(TQVKXYPointCursor::csMoving);
    page.Key(Qt::Key_Return);
    EXPECT_EQ(page.Cursor()->State(), TQVKXYPointCursor::csPlotted);
    EXPECT_FALSE(page.Cursor()->Focused());
    EXPECT_EQ(page.CheckRequests, 6);
    // Other keys pass.
    page.Key(Qt::Key_A);
    // The flag was true after Delete, so false here shows that it is set anew for each key and
    // does not stick.
    EXPECT_FALSE(g->KeyConsumed);
}

TEST(XYCursorScreen, InstructionLineFollowsTheCursor)
{
    Page page;
    ASSERT_TRUE(page.Cursor());
    struct Case
    {
        const char *name;
        // Handed to SetState as a plain number: in the table 0 goes with a moving cursor and 1
        // with a plotted one.
        std::uint8_t state;
        bool focused, testMode;
        int text;
    };
    // In these cases test mode changes the line only for a plotted cursor with the focus; without
    // the focus both modes give the same text.
    const Case cases[] = {
        {"moving", 0, true, false, sqvkGraphCursorMovePlot},
        {"plotted, focused", 1, true, false, sqvkGraphCursorMove},
        {"plotted, focused, in a test", 1, true, true, sqvkGraphCursorMoveTest},
        {"plotted, not focused", 1, false, false, sqvkGraphCursorPlotted},
        {"plotted, not focused, in a test", 1, false, true, sqvkGraphCursorPlotted},
    };
    for (const Case &c : cases) {
        page.Cursor()->SetState(c.state);
        page.Cursor()->SetFocused(c.focused);
        EXPECT_EQ(page.Instruction(c.testMode), LoadQVKString(c.text)) << c.name;
    }
    // The loop compares texts by their ids only, so this pins the wording behind one of them.
    EXPECT_EQ(LoadQVKString(sqvkGraphCursorMove),
              QLatin1String("Use the arrow keys to move the graph cursor, then click Check Answer."));
    page.Lock(false);
    EXPECT_TRUE(page.Instruction().isEmpty()) << "no cursor, no instruction";
}

TEST(XYCursorScreen, RightAnswerLocksIntoABlackMarkerAtTheStudentsPoint)
{
    Page page(QStringLiteral("show=\"1\""));
    ASSERT_TRUE(page.Cursor());
    // With no startx or starty the cursor begins at (0,0), so three right and four up reach (3,4),
    // the second accepted point.
    page.Key(Qt::Key_Right, 3);
    page.Key(Qt::Key_Up, 4);
    EXPECT_EQ(page.Check(), 0);
    EXPECT_TRUE(page.Answer->Correct);
    page.Lock(false);
    EXPECT_FALSE(page.Cursor()) << "locking frees the cursor";
    EXPECT_FALSE(page.Graph->CursorAttached);
    TKVGraphLabel *m = page.Marker();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->Tag(), -1);
    EXPECT_EQ(m->Symbol(), grCircle);
    EXPECT_EQ(m->SymbolSize(), 4);
    EXPECT_TRUE(m->FillSymbol());
    EXPECT_EQ(m->SymbolColor(), TColor(0));
    // TColor keeps blue in the high byte and red in the low one, so 0xD8B09A is red 9A, green B0,
    // blue D8. This is the same colour as the 0xFF9AB0D8 looked for in the image below.
    EXPECT_EQ(m->SymbolBackground(), TColor(0xD8B09A));
    EXPECT_EQ(m->LocationX(), 3);
    EXPECT_EQ(m->LocationY(), 4);
    EXPECT_EQ(XYFieldColor(page.Field), QColor(217, 226, 241));
    EXPECT_EQ(XYFieldBevelColor(page.Field), QColor(217, 226, 241));
    EXPECT_FALSE(XYWrongAnswersShown(page.P.Problem()));
    // Enter no longer asks for anything; hovering a black marker shows no hint.
    page.Key(Qt::Key_Return);
    // Page::Check graded the answer without a request, so a count of 0 means that Enter on the
    // locked graph asked for nothing.
    EXPECT_EQ(page.CheckRequests, 0);
    page.Control()->PaintBuffer();
    page.Mouse(page.GraphWidget, QEvent::MouseMove, page.Pixel(3, 4));
    EXPECT_FALSE(page.Answer->Hint);
    const Bitmap32 image = page.Control()->ComposedImage();
    const QPoint at = page.Pixel(3, 4);
    // The pixel in the middle of the marker must have its fill colour; the limit of 24 leaves room
    // for small differences in drawing.
    EXPECT_LE(colorDistance(image.pixel(at.x(), at.y()), 0xFF9AB0D8u), 24);
    writeEnlargedPng(image, "ledgerly_cursors", "xycursor-right");
}

TEST(XYCursorScreen, WrongAnswerShowsTheRedMarkerAtTheCorrectPointWithItsHint)
{
    Page page(QStringLiteral("show=\"1\""));
    ASSERT_TRUE(page.Cursor());
    // (3,2) takes x from the second point and y from the first. It matches neither as a whole, so
    // it has to be graded 5.
    page.Key(Qt::Key_Right, 3);
    page.Key(Qt::Key_Up, 2);
    // The focus is taken away first; otherwise the check below could not tell that grading gave it
    // back.
    page.Cursor()->SetFocused(false);
    EXPECT_EQ(page.Check(), 5);
    EXPECT_FALSE(page.Answer->Correct);
    EXPECT_TRUE(page.Cursor()->Focused()) << "a wrong answer gives the cursor the focus";
    page.Lock(true);
    EXPECT_TRUE(XYWrongAnswersShown(page.P.Problem()));
    EXPECT_EQ(XYFieldText(page.Field), QLatin1String("(1,2)")) << "the field shows the correct point";
    TKVGraphLabel *m = page.Marker();
    ASSERT_TRUE(m);
    // With blue in the high byte, 0x2423BF is red BF, green 23, blue 24.
    EXPECT_EQ(m->SymbolColor(), TColor(0x2423BF));
    EXPECT_EQ(m->LocationX(), 1);
    EXPECT_EQ(m->LocationY(), 2);
    page.Control()->PaintBuffer();
    writeEnlargedPng(page.Control()->ComposedImage(), "ledgerly_cursors", "xycursor-wrong");

    // Hovering the marker shows what the student answered, 10 pixels right
    // of and below it; leaving it hides the hint.
    page.Mouse(page.GraphWidget, QEvent::MouseMove, page.Pixel(1, 2));
    // An ASSERT, because the lines below read through the hint.
    ASSERT_TRUE(page.Answer->Hint);
    EXPECT_EQ(XYHintResponse(page.Answer->Hint), QLatin1String("(3,2)"));
    EXPECT_EQ(page.Answer->Hint->pos(), page.GraphWidget->mapToGlobal(page.Pixel(1, 2) + QPoint(10, 10)));
    EXPECT_TRUE(page.Answer->Hint->isVisible());
    // The hint has to appear without becoming the active window, so the page keeps the keyboard.
    EXPECT_FALSE(page.Answer->Hint->isActiveWindow());
    page.Mouse(page.GraphWidget, QEvent::MouseMove, page.Pixel(8, 8));
    // The pointer itself has to be null after leaving, not just the widget hidden.
    EXPECT_FALSE(page.Answer->Hint);
}

TEST(XYCursorScreen, FieldsForShowOutputAndResponse)
{
    struct Case
    {
        const char *name;
        QString attrs, property;
        bool seen;
        QString text;
    };
    // An empty property makes the answer's own field; "output" and "response" make fields that
    // only display. The cursor is never moved here, so the response equals the start, (2,5).
    const Case cases[] = {
        {"no show: unseen, the graph still has the cursor", QString(), QString(), false, QStringLiteral("(2,5)")},
        {"show", QStringLiteral("show=\"1\""), QString(), true, QStringLiteral("(2,5)")},
        {"output: the first point", QString(), QStringLiteral("output"), true, QStringLiteral("(1,2)")},
        {"response: the student's point", QString(), QStringLiteral("response"), true, QStringLiteral("(2,5)")},
        {"output of a custom answer",
         QStringLiteral("customcorrectanswer=\"1\" customanswerx=\"~k\" customanswery=\"y\""), QStringLiteral("output"),
         true, QStringLiteral("(4,y)")},
    };
    for (const Case &c : cases) {
        XYGraphProblem p;
        // The variable k may only be 4, so "~k" in the custom answer expands to 4 in each run. The
        // plain "y" refers to nothing and stays as it is, giving "(4,y)".
        TQVKXYGraph *g = p.Load(Axes(), QString(),
                                QStringLiteral(R"(<var name="k" type="int"><constraint><incl><expr>4</expr>)"
                                               R"(</incl></constraint></var>)"
                                               "<xycursor name=\"a\" graph=\"g\" startx=\"2\" starty=\"5\" %1>%2"
                                               "</xycursor>")
                                    .arg(c.attrs, TwoPoints));
        auto *a = dynamic_cast<TQVKXYCursor *>(p.Find(QStringLiteral("a")));
        ASSERT_TRUE(g && a) << c.name;
        // These controls get no parent window, so the test owns them. Locals go in reverse order:
        // the field, then the graph, then the problem.
        std::unique_ptr<QObject> graph(g->MakeControl(nullptr, QString(), QString()));
        std::unique_ptr<QObject> field(a->MakeControl(nullptr, QString(), c.property));
        int baseline = 0;
        g->UpdateControl(nullptr, graph.get(), baseline);
        a->UpdateControl(nullptr, field.get(), baseline);
        auto *w = qobject_cast<QWidget *>(field.get());
        EXPECT_EQ(w->width() > 1, c.seen) << c.name;
        EXPECT_EQ(w->height() > 1, c.seen) << c.name;
        if (!c.seen) {
            // An unseen field shrinks to nothing instead of being left out, and the text check
            // below still finds its point in it.
            EXPECT_EQ(w->size(), QSize(0, 0)) << c.name;
        }
        EXPECT_EQ(XYFieldText(field.get()), c.text) << c.name;
        // Dark text on the white field, as in every answer field.
        EXPECT_LT(XYFieldTextColor(field.get()).lightness(), 100) << c.name;
        EXPECT_EQ(a->Cursor.isNull(), !c.property.isEmpty()) << c.name << ": only the answer field takes the graph";
    }
}

TEST(XYCursorScreen, ASecondCursorOnTheGraphIsReported)
{
    Page page;
    ASSERT_TRUE(page.Cursor());
    TQVKXYPointCursor *first = page.Cursor();
    TScriptedPresenter presenter;
    // Has to be set before the call that raises the message, and again before the third field is
    // made below.
    presenter.ExpectMessage();
    // The message does not stop the call: a field is still returned, and the lines below put it
    // through an update.
    std::unique_ptr<QObject> second(page.Answer->MakeControl(nullptr, QString(), QString()));
    EXPECT_EQ(presenter.Last(QStringLiteral("Message")).Text,
              QLatin1String("Attempt to create to XY-Cursors at the same time."));
    EXPECT_EQ(page.Cursor(), first) << "the existing cursor stays";
    // Placed on the same graph, the second field makes no second cursor.
    int baseline = 0;
    page.Answer->UpdateControl(nullptr, second.get(), baseline);
    EXPECT_EQ(page.Cursor(), first);
    int cursors = 0;
    for (int i = 0; i < page.Control()->GetBlobCount(); ++i)
        cursors += qobject_cast<TQVKXYPointCursor *>(page.Control()->GetBlob(i)) != nullptr;
    EXPECT_EQ(cursors, 1);
    // On a graph made anew the cursor moves there, keeping its point.
    page.Key(Qt::Key_Right, 2);
    std::unique_ptr<QObject> graph2(page.Graph->MakeControl(nullptr, QString(), QString()));
    page.Graph->UpdateControl(nullptr, graph2.get(), baseline);
    // The cursor on the old graph still exists when the third field is made, so the message comes
    // a second time.
    presenter.ExpectMessage();
    std::unique_ptr<QObject> third(page.Answer->MakeControl(nullptr, QString(), QString()));
    page.Answer->UpdateControl(nullptr, third.get(), baseline);
    ASSERT_TRUE(page.Cursor());
    EXPECT_EQ(page.Cursor()->GetGraph(), TQVKXYGraph::ControlOf(graph2.get()));
    EXPECT_EQ(page.Cursor()->LocationX(), 2);
    // page.Control() still goes through the first GraphWidget, so this loop searches the old graph
    // and not graph2.
    for (int i = 0; i < page.Control()->GetBlobCount(); ++i)
        EXPECT_FALSE(qobject_cast<TQVKXYPointCursor *>(page.Control()->GetBlob(i))) << "none left on the old graph";
}

TEST(XYCursorScreen, ClearAnswerAndClickingTheField)
{
    Page page(QStringLiteral("startx=\"7\" starty=\"1\" show=\"1\""));
    ASSERT_TRUE(page.Cursor());
    // Moves the point to (7,4), so the return to (7,1) shows that clearing goes back to the given
    // start and not to (0,0).
    page.Key(Qt::Key_Up, 3);
    TQVKControlInfo info(page.Field, page.Answer, nullptr, QString(), 0, 0);
    page.Answer->ClearAnswer(&info);
    EXPECT_EQ(page.Cursor()->LocationX(), 7);
    EXPECT_EQ(page.Cursor()->LocationY(), 1);
    EXPECT_EQ(XYFieldText(page.Field), QLatin1String("(7,1)"));
    // A click on the field hands the focus to the graph.
    QApplication::setActiveWindow(page.Window.get());
    // The field takes the focus first, so the check at the end proves that the click passed it on.
    page.Field->setFocus();
    page.Mouse(page.Field, QEvent::MouseButtonPress, QPoint(2, 2), Qt::LeftButton);
    page.Mouse(page.Field, QEvent::MouseButtonRelease, QPoint(2, 2));
    EXPECT_TRUE(page.GraphWidget->hasFocus());
}

TEST(XYCursorScreen, TheEnlargeWindowPlotsInPointModeAndOkBringsThePointBack)
{
    struct Case
    {
        const char *name;
        bool show;
        int result;  // how the window ends
        double x, y; // where the cursor stands afterwards
    };
    // The keys pressed in the window move its cursor from (2,5) to (4,7). OK has to bring that
    // point to the page, while Cancel has to leave (2,5).
    const Case cases[] = {
        {"OK takes the point back", true, TFrmXYGrapher::mrOK, 4, 7},
        {"Cancel leaves the cursor where it was", true, TFrmXYGrapher::mrCancel, 2, 5},
        {"without the field no position is shown", false, TFrmXYGrapher::mrOK, 4, 7},
    };
    for (const Case &c : cases) {
        Page page(QStringLiteral("startx=\"2\" starty=\"5\" format=\"#.#\"")
                  + (c.show ? QStringLiteral(" show=\"1\"") : QString()));
        ASSERT_TRUE(page.Cursor()) << c.name;
        // The answer reaches the enlarged window through these two hooks: one for when it is
        // shown, one for when it is accepted. Without them the rest of the case would test
        // nothing.
        ASSERT_TRUE(page.Graph->OnEnlargeShow && page.Graph->OnEnlargeAccepted) << c.name;
        TScriptedPresenter presenter;
        // Runs while ShowEnlargedFromControl below is still at work, so capturing the case and the
        // page by reference is sound.
        presenter.Expect(QStringLiteral("Enlarged Graph"), [&](QObject *Dialog) {
            auto *form = qobject_cast<TFrmXYGrapher *>(Dialog);
            EXPECT_TRUE(form && form->Cursor) << c.name;
            // An early return instead of an ASSERT, whose plain return would not compile in a
            // lambda that returns int.
            if (!form || !form->Cursor)
                return 2;
            // The window's own cursor, separate from the page's; the two are compared further
            // down.
            TQVKXYPointCursor *w = form->Cursor;
            EXPECT_EQ(form->Format, QLatin1String("#.#")) << c.name;
            EXPECT_TRUE(form->btnCancel->isVisibleTo(form)) << c.name;
            EXPECT_EQ(w->LocationX(), 2) << c.name;
            EXPECT_EQ(w->LocationY(), 5) << c.name;
            EXPECT_EQ(w->State(), TQVKXYPointCursor::csPlotted) << c.name;
            EXPECT_TRUE(w->Focused()) << c.name;
            EXPECT_EQ(w->SnapIntervalX(), 1) << c.name;
            // The expected text includes the trailing space. When the field is not shown the label
            // is hidden, and the probe then returns an empty string.
            EXPECT_EQ(XYEqLabelText(form->lblPos, form), c.show ? QStringLiteral("(2.0,5.0) ") : QString()) << c.name;
            // The student moves the point with the keys in the window.
            for (auto [key, times] : {std::pair{Qt::Key_Right, 2}, std::pair{Qt::Key_Up, 2}})
                for (int i = 0; i < times; ++i) {
                    // Page::Key sends to the graph on the page, so the events for the window's
                    // graph are made here.
                    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
                    QApplication::sendEvent(form->GraphWidget, &press);
                }
            EXPECT_EQ(w->LocationX(), 4) << c.name;
            EXPECT_EQ(w->LocationY(), 7) << c.name;
            // The inline cursor has not moved yet.
            EXPECT_EQ(page.Cursor()->LocationX(), 2) << c.name;
            // Ends the window with the case's result, and the handler returns the same number.
            TScriptedPresenter::Close(Dialog, c.result);
            return c.result;
        });
        page.Graph->ShowEnlargedFromControl();
        EXPECT_EQ(page.Cursor()->LocationX(), c.x) << c.name;
        EXPECT_EQ(page.Cursor()->LocationY(), c.y) << c.name;
        // The answer's value has to agree with the cursor, or grading would use another point than
        // the one on screen.
        EXPECT_EQ(page.Answer->ValueX, c.x) << c.name;
        EXPECT_EQ(page.Answer->ValueY, c.y) << c.name;
        EXPECT_EQ(page.Cursor()->State(), TQVKXYPointCursor::csPlotted) << c.name;
        EXPECT_FALSE(page.Answer->Empty) << c.name;
    }
    // Locked, the graph's hooks are gone.
    Page page;
    page.Lock(false);
    EXPECT_FALSE(page.Graph->OnEnlargeShow);
    EXPECT_FALSE(page.Graph->OnEnlargeAccepted);
}

TEST(XYCursorScreen, AnAnswerLeavingTakesItsPartsOffTheGraph)
{
    // What the answer's end does, on a graph that lives on: no cursor and
    // no key handler of the answer stay behind, and a marker calls nothing.
    Page page(QStringLiteral("show=\"1\""));
    ASSERT_TRUE(page.Cursor());
    TQVKXYGraphControl *g = page.Control();
    // Called by hand so that the graph outlives the parts; the pointer g stays usable for the
    // checks that follow.
    page.Answer->ReleaseGraphParts();
    EXPECT_TRUE(page.Answer->Cursor.isNull());
    EXPECT_FALSE(g->OnKeyDown);
    for (int i = 0; i < g->GetBlobCount(); ++i)
        EXPECT_FALSE(qobject_cast<TQVKXYPointCursor *>(g->GetBlob(i)));
    page.Key(Qt::Key_Return);
    EXPECT_EQ(page.CheckRequests, 0);

    // A locked answer has a marker in place of the cursor, so it needs a page of its own.
    Page locked;
    ASSERT_TRUE(locked.Cursor());
    locked.Lock(false);
    ASSERT_TRUE(locked.Marker());
    locked.Answer->ReleaseGraphParts();
    // The marker itself is still there after the release. Only its callbacks are emptied, so a
    // later hover cannot reach the answer.
    EXPECT_FALSE(locked.Marker()->OnEnter);
    EXPECT_FALSE(locked.Marker()->OnLeave);
}
