// A homework opened after hand-in shows each item as its handed-in copy:
// every answer on it is read-only, by mouse and by keyboard, while the
// problem is not in review (its marks and texts are those of a problem still
// played). Similar Exercise leaves the copy for a fresh exercise that takes
// answers and offers Check Answer again. A test item shown in review is
// read-only the same way, whether it was kept from the play or loaded for
// the review; beside neither does the input marker show.
#include "answers/controls/QVKInputFieldControls.h"
#include "graphkit/GraphPalette.h"
#include "graphkit/KVCustomGraph.h"
#include "graphkit/KVGraphAxis.h"
#include "graphkit/KVGraphExprPt.h"
#include "graphkit/KVGraphWidget.h"
#include "graphkit/QVKXYGraphControl.h"
#include "graphs/FrmXYGrapher.h"
#include "graphs/QVKSDGrapherControls.h"
#include "graphs/QVKXYPointCursor.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyScript.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <set>

namespace {

using B = TQVKProblemPanel::TButton;

// Every answer kind on one page: fields, multiple choices, a fill-in, an
// essay, accounting tables, the cursors and a graph to draw on.
const QString EveryAnswer = QStringLiteral(LEDGERLY_TEST_DATA "/apps/every-answer.qvk");

bool FocusInside(const QWidget *W)
{
    const QWidget *focus = QApplication::focusWidget();
    return focus && (focus == W || W->isAncestorOf(focus));
}

// The part of W under the pointer in W's middle, and where in it that is.
QWidget *PartAtMiddle(QWidget *W, QPointF &At)
{
    const QPoint middle = W->rect().center();
    QWidget *part = W->childAt(middle);
    if (!part)
        part = W;
    At = part->mapFrom(W, middle);
    return part;
}

// The wheel turned one notch down over the middle of W, as to the part of W
// under the pointer.
void WheelMiddle(QWidget *W)
{
    QPointF at;
    QWidget *part = PartAtMiddle(W, at);
    QWheelEvent wheel(at, part->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(part, &wheel);
    Settle();
}

// A person's click (and double click) in the middle of W, then the wheel:
// to the part of W under the pointer.
void ClickMiddle(QWidget *W)
{
    QPointF at;
    QWidget *part = PartAtMiddle(W, at);
    const QPointF global = part->mapToGlobal(at);
    for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                           QEvent::MouseButtonRelease}) {
        QMouseEvent e(t, at, global, Qt::LeftButton, t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(part, &e);
    }
    WheelMiddle(W);
}

// Keys as they would come to W's parts had one of them the keyboard.
void KeysTo(QWidget *W)
{
    QList<QWidget *> parts = W->findChildren<QWidget *>();
    parts.prepend(W);
    for (QWidget *part : parts)
        for (const auto &[key, text] :
             {std::pair{int(Qt::Key_7), QStringLiteral("7")}, std::pair{int(Qt::Key_Space), QStringLiteral(" ")},
              std::pair{int(Qt::Key_Down), QString()}}) {
            for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
                QKeyEvent e(t, key, Qt::NoModifier, text);
                QApplication::sendEvent(part, &e);
            }
        }
    Settle();
}

// What W shows, to see that nothing tried on it changed it.
QImage Look(QWidget *W) { return W->grab().toImage(); }

// The panel's yellow input marker stays hidden, whichever graph of the page
// has the keys (a number line's, a cursor's, a drawing's): nothing waits for
// an answer on a page that takes none.
void ExpectNoInputMarker(TQVKProblemPanel &Panel)
{
    QWidget *marker = Panel.Form()->findChild<QWidget *>(QStringLiteral("pnlArrowMarker"));
    ASSERT_TRUE(marker);
    const QList<TKVGraphWidget *> graphs = Panel.Form()->findChildren<TKVGraphWidget *>();
    EXPECT_GE(graphs.size(), 2);
    for (TKVGraphWidget *graph : graphs) {
        if (!graph->isVisible())
            continue;
        graph->setFocus(Qt::MouseFocusReason);
        Settle();
        EXPECT_FALSE(marker->isVisible()) << "beside " << graph->accessibleName().toStdString();
    }
}

// Each graph answer alone on its graph, an item each: a point plotted on a
// graph with a zoom button, a drawing (a graph with its palette), a mark on
// a number line (written below). Each item was answered before it was
// handed in.
const char *const GraphItems[] = {"plot-break-even.qvk", "break-even-graph.qvk", "mark.qvk"};

const QByteArray MarkOnALine = QByteArrayLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<qvk version=\"1.0\"><objects>"
    "<numberline name=\"ratios\"><axis labelspacing=\"2\" min=\"0\" max=\"4\" tickspacing=\"0.5\"/>"
    "<plot title=\"the bank’s range\" linecolor=\"$00008000\" min=\"1.5\" max=\"2.5\"/></numberline>"
    "<nlcursor name=\"mark\" graph=\"ratios\" format=\"#.#\" start=\"0\" increment=\"0.1\" show=\"1\">"
    "<points><pt x=\"2\"/></points></nlcursor></objects>"
    "<windows><window name=\"main\"><step name=\"ask\"><rvxml><document>"
    "<text>Café Müller’s current ratio: €80 000 over "
    "€40 000. Mark it on the line “ratios”.</text>"
    "<control>ratios</control><text>Your mark: </text><control br=\"0\">mark</control>"
    "</document></rvxml></step></window></windows>"
    "<layout type=\"full\"><frame window=\"main\"/></layout><controller><display step=\"ask\"/></controller></qvk>");

// A person's press, move or release of the left button at At in W.
void Mouse(QWidget *W, QEvent::Type Type, QPoint At)
{
    const Qt::MouseButtons buttons = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(Type, QPointF(At), W->mapToGlobal(QPointF(At)),
                  Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(W, &e);
}

void Click(QWidget *W, QPoint At)
{
    Mouse(W, QEvent::MouseButtonPress, At);
    Mouse(W, QEvent::MouseButtonRelease, At);
    Settle();
}

void Drag(QWidget *W, QPoint From, QPoint To)
{
    Mouse(W, QEvent::MouseButtonPress, From);
    Mouse(W, QEvent::MouseMove, (From + To) / 2);
    Mouse(W, QEvent::MouseMove, To);
    Mouse(W, QEvent::MouseButtonRelease, To);
    Settle();
}

TKVCustomGraph *GraphIn(QWidget *W)
{
    auto *widget = qobject_cast<TKVGraphWidget *>(W);
    return widget ? widget->Graph() : nullptr;
}

QPoint PixelOf(TKVCustomGraph *G, double X, double Y)
{
    return QPoint(G->AxisX()->ValueToPixel(X), G->AxisY()->ValueToPixel(Y));
}

// Where the answer on the graph in W stands: its point cursor and the
// points of what is drawn there.
std::vector<QPoint> AnswerPoints(QWidget *W)
{
    std::vector<QPoint> at;
    TKVCustomGraph *g = GraphIn(W);
    for (TQVKXYPointCursor *c : W->findChildren<TQVKXYPointCursor *>())
        at.push_back(QPoint(c->ViewX(), c->ViewY()));
    if (auto *c = qobject_cast<TQVKXYGraphControl *>(g))
        for (IEditableGraphObject *o : c->Manager()->GetObjects())
            for (int i = 0; i < o->GetPointCount(); ++i)
                at.push_back(PixelOf(g, o->GetPoint(i)->GetX(), o->GetPoint(i)->GetY()));
    return at;
}

void KeyTo(QWidget *W, int Key)
{
    for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent e(t, Key, Qt::NoModifier, Key == Qt::Key_Space ? QStringLiteral(" ") : QString());
        QApplication::sendEvent(W, &e);
    }
    Settle();
}

// Everything a person may try on the graph in W to change its answer: each
// button of a palette beside it, then a click on the plot; a click on the
// plot; a drag of each point of the answer; the keys that plot, move and
// delete.
void TryToChange(QWidget *W)
{
    TKVCustomGraph *g = GraphIn(W);
    ASSERT_TRUE(g);
    const QPoint free = PixelOf(g, (g->AxisX()->Minimum() + g->AxisX()->Maximum()) * 0.6,
                                (g->AxisY()->Minimum() + g->AxisY()->Maximum()) * 0.6);
    for (TfrmGraphPalette *palette : W->window()->findChildren<TfrmGraphPalette *>())
        for (TPaletteButton *b : palette->findChildren<TPaletteButton *>())
            if (b != palette->btnHelp && palette->isVisible()) {
                Click(b, b->rect().center());
                Click(W, free);
                Click(W, free + QPoint(30, 20));
            }
    Click(W, free);
    for (QPoint at : AnswerPoints(W))
        Drag(W, at, at + QPoint(25, -25));
    for (int key : {Qt::Key_Right, Qt::Key_Up, Qt::Key_Space, Qt::Key_Delete, Qt::Key_Backspace})
        KeyTo(W, key);
}

// A window opened over a graph: every try on its graph, nothing of which
// plots there, again at another size; then Enter (which closes the Graph
// Window), and OK if the window is still open.
int TryInWindowThenOk(QObject *Window)
{
    auto *dialog = qobject_cast<QDialog *>(Window);
    EXPECT_TRUE(dialog);
    if (!dialog)
        return 2;
    dialog->show();
    Settle();
    // Nothing to do there: no prompt asks for a point or a tool.
    QLabel *prompt = nullptr;
    if (auto *enlarged = qobject_cast<TFrmXYGrapher *>(dialog))
        prompt = enlarged->lblPrompt;
    else if (auto *drawing = qobject_cast<TfrmSDGrapher *>(dialog))
        prompt = drawing->lblPrompt;
    EXPECT_TRUE(prompt && prompt->text().trimmed().isEmpty()) << (prompt ? prompt->text().toStdString() : "");
    auto *graph = dialog->findChild<TKVGraphWidget *>();
    EXPECT_TRUE(graph);
    for (int size = 0; graph && size < 2; ++size) {
        if (size == 1) {
            dialog->resize(dialog->width() + 120, dialog->height() + 90);
            Settle();
        }
        const std::vector<QPoint> shown = AnswerPoints(graph);
        TryToChange(graph);
        EXPECT_EQ(AnswerPoints(graph), shown) << "nothing plots in the window";
    }
    if (graph)
        KeyTo(graph, Qt::Key_Return);
    // Nothing can be selected in a Graph Window that only shows: Enter is
    // its OK, as with nothing selected.
    if (qobject_cast<TfrmSDGrapher *>(dialog)) {
        EXPECT_FALSE(dialog->isVisible()) << "Enter closes the Graph Window";
    }
    if (dialog->isVisible()) {
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == QLatin1String("OK"))
                Click(b, b->rect().center());
    }
    EXPECT_FALSE(dialog->isVisible()) << "OK closes the window";
    return dialog->result();
}

class HandedInGraphs : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }
    void SetUp() override
    {
        // Before the hand-in: each item answered on its graph and its
        // answers saved, as the course keeps them.
        for (std::size_t i = 0; i < std::size(GraphItems); ++i) {
            Open(false, int(i));
            QWidget *graph = Graph();
            ASSERT_TRUE(graph) << GraphItems[i];
            TKVCustomGraph *g = GraphIn(graph);
            if (auto *c = qobject_cast<TQVKXYGraphControl *>(g); c && c->Editing()) {
                c->Manager()->SelectTool(6);
                Click(graph, PixelOf(g, 2, 4));
            } else {
                g->SetFocusedBlob(graph->findChild<TQVKXYPointCursor *>());
                for (int n = 0; n < 3; ++n) {
                    g->KeyDown(Qt::Key_Right, Qt::NoModifier);
                    g->KeyDown(Qt::Key_Up, Qt::NoModifier);
                }
            }
            P().StoreAnswers();
            Saved.push_back(P().SaveReviewData());
        }
        Open(true, 0);
    }
    void TearDown() override
    {
        Panel.reset();
        Settle();
    }
    // The homework of the graph items at item Item, handed in or not.
    void Open(bool HandedIn, int Item)
    {
        Panel.reset();
        Settle();
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->OnGetItemFile = [this](int Index, QString &Name) {
            Name = Dir.filePath(QStringLiteral("item%1-%2.qvk").arg(Index).arg(++Asked));
            QFile out(Name);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            QFile example(QStringLiteral(LEDGERLY_TEST_DATA "/../examples/") + QLatin1String(GraphItems[Index]));
            out.write(example.open(QIODevice::ReadOnly) ? example.readAll() : MarkOnALine);
        };
        Panel->OnGetReviewData = [this](int Index, QString &Name) {
            if (std::size_t(Index) >= Saved.size())
                return;
            Name = Dir.filePath(QStringLiteral("review%1-%2.xml").arg(Index).arg(++Asked));
            QFile out(Name);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(Saved[std::size_t(Index)]);
        };
        for (std::size_t i = 0; i < std::size(GraphItems); ++i) {
            auto item = std::make_unique<TQVKExerciseInfo>();
            item->Ordinal = int(i);
            item->Id = 21 + int(i);
            item->Points = 10;
            Panel->AddItem(std::move(item));
        }
        Panel->ReviewMode = HandedIn;
        Panel->StartHomework(Item);
        ShowAsThePlayerOpens(*Panel->Form());
        ASSERT_TRUE(Panel->Problem());
    }
    TQVKProblem &P() { return *Panel->Problem(); }
    // The item's graph on the page.
    QWidget *Graph()
    {
        for (TKVGraphWidget *w : Panel->Form()->findChildren<TKVGraphWidget *>())
            if (w->isVisible())
                return w;
        return nullptr;
    }
    // The answers as a post would send them, and where the page shows them.
    std::string Answers()
    {
        P().StoreAnswers();
        QString text = QString::fromUtf8(P().SaveReviewData());
        text.remove(QRegularExpression(QStringLiteral(" time=\"[^\"]*\"")));
        for (QPoint at : AnswerPoints(Graph()))
            text += QStringLiteral("\nshown at %1,%2").arg(at.x()).arg(at.y());
        return text.toStdString();
    }

    QTemporaryDir Dir;
    int Asked = 0;
    std::vector<QByteArray> Saved;
    TScriptedPresenter Presenter;
    std::unique_ptr<TQVKProblemPanel> Panel;
};

class HandedInHomework : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }
    void SetUp() override
    {
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->OnGetItemFile = [this](int Index, QString &Name) {
            Name = Dir.filePath(QStringLiteral("item%1-%2.qvk").arg(Index).arg(++Asked));
            QFile::copy(EveryAnswer, Name);
        };
        for (int i = 0; i < 2; ++i) {
            auto item = std::make_unique<TQVKExerciseInfo>();
            item->Ordinal = i;
            item->Id = 11 + i;
            item->Points = 10;
            Panel->AddItem(std::move(item));
        }
        Panel->ReviewMode = true;
        Panel->StartHomework(0);
        ShowAsThePlayerOpens(*Panel->Form());
        ASSERT_TRUE(Panel->Problem());
    }
    void TearDown() override
    {
        Panel.reset();
        Settle();
    }
    TQVKProblem &P() { return *Panel->Problem(); }
    std::vector<TQVKControlInfo *> Answers()
    {
        std::vector<TQVKControlInfo *> answers;
        for (const auto &info : P().ObjectManager->ControlInfos)
            if (P().ObjectManager->IsAnswerInfo(info.get()) && qobject_cast<QWidget *>(info->Control.data()))
                answers.push_back(info.get());
        return answers;
    }

    QTemporaryDir Dir;
    int Asked = 0;
    TScriptedPresenter Presenter;
    std::unique_ptr<TQVKProblemPanel> Panel;
};

TEST_F(HandedInHomework, EveryAnswerRefusesTheMouseAndTheKeyboard)
{
    EXPECT_TRUE(P().HandedInCopy);
    EXPECT_FALSE(P().ReviewMode);
    EXPECT_FALSE(P().AnswersEditable());
    const std::vector<TQVKControlInfo *> answers = Answers();
    std::set<QString> kinds;
    for (TQVKControlInfo *info : answers)
        kinds.insert(info->Object->ElementName.toLower());
    EXPECT_EQ(kinds, (std::set<QString>{"field", "multchoice", "fillin", "essay", "acctable", "nlcursor", "xycursor",
                                        "sdgrapher"}));
    // The page gave none of them the keyboard, and neither a click nor keys
    // answer one (a cursor's answer is its point, below).
    for (TQVKControlInfo *info : answers) {
        SCOPED_TRACE(info->Object->Name().toStdString());
        auto *control = qobject_cast<QWidget *>(info->Control.data());
        const bool empty = info->Object->IsEmpty(info);
        const QString kind = info->Object->ElementName.toLower();
        if (kind != QLatin1String("xycursor") && kind != QLatin1String("nlcursor")) {
            EXPECT_TRUE(empty);
        }
        EXPECT_FALSE(FocusInside(control));
        ClickMiddle(control);
        EXPECT_FALSE(FocusInside(control)) << "a click gave it the keyboard";
        KeysTo(control);
        EXPECT_EQ(info->Object->IsEmpty(info), empty) << "it took an answer";
    }
    // The cursors' points stay on their graphs: neither dragged nor moved by
    // the arrow keys.
    const QList<TQVKXYPointCursor *> points = Panel->Form()->findChildren<TQVKXYPointCursor *>();
    EXPECT_EQ(points.size(), 2) << "the number line's mark and the graph's point";
    for (TQVKXYPointCursor *point : points) {
        TKVCustomGraph *graph = point->GetGraph();
        ASSERT_TRUE(graph);
        const double x = point->LocationX(), y = point->LocationY();
        const int vx = point->ViewX(), vy = point->ViewY();
        graph->MouseDown(Qt::LeftButton, Qt::NoModifier, vx, vy);
        graph->MouseMove(Qt::LeftButton, Qt::NoModifier, vx + 40, vy - 30);
        graph->MouseUp(Qt::LeftButton, Qt::NoModifier, vx + 40, vy - 30);
        graph->SetFocusedBlob(point);
        graph->KeyDown(Qt::Key_Right, Qt::NoModifier);
        graph->KeyDown(Qt::Key_Up, Qt::NoModifier);
        EXPECT_EQ(point->LocationX(), x);
        EXPECT_EQ(point->LocationY(), y);
    }
    // Tab passes over them: round the whole chain, no answer takes the keys.
    QAbstractButton *help = Panel->Form()->findChild<QAbstractButton *>(QStringLiteral("btnHelp"));
    ASSERT_TRUE(help);
    help->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 40; ++i) {
        Key(Qt::Key_Tab);
        for (TQVKControlInfo *info : answers)
            ASSERT_FALSE(FocusInside(qobject_cast<QWidget *>(info->Control.data())))
                << info->Object->Name().toStdString();
    }
    // No way to hand anything in: no Check Answer.
    const std::vector<B> row = Panel->RowButtons();
    EXPECT_EQ(std::count(row.begin(), row.end(), B::btnCheckAnswer), 0);
}

TEST_F(HandedInHomework, NoInputMarkerShowsBesideAnyAnswer) { ExpectNoInputMarker(*Panel); }

// A test handed in and reviewed, of two items with every answer kind. The
// student typed into a field of item 1 and drew on its graph: that item is
// kept with its page through the hand-in; item 2 is first loaded for the
// review.
class ReviewedTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }
    void SetUp() override
    {
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->OnGetItemFile = [this](int Index, QString &Name) {
            Name = Dir.filePath(QStringLiteral("item%1-%2.qvk").arg(Index).arg(++Asked));
            QFile::copy(EveryAnswer, Name);
        };
        for (int i = 0; i < 2; ++i) {
            auto item = std::make_unique<TQVKExerciseInfo>();
            item->Ordinal = i;
            item->Id = 31 + i;
            item->Points = 10;
            Panel->AddItem(std::move(item));
        }
        Panel->AllowReview = true;
        Panel->StartTest(0);
        ShowAsThePlayerOpens(*Panel->Form());
        ASSERT_TRUE(Panel->Problem());
        TQVKEqEditorField *field = nullptr;
        for (const auto &info : P().ObjectManager->ControlInfos)
            if ((field = dynamic_cast<TQVKEqEditorField *>(info->Control.data())))
                break;
        ASSERT_TRUE(field);
        ClickMiddle(field);
        Type(QStringLiteral("42"));
        ASSERT_EQ(field->AnswerText(), QStringLiteral("42"));
        for (TKVGraphWidget *w : Panel->Form()->findChildren<TKVGraphWidget *>())
            if (auto *c = qobject_cast<TQVKXYGraphControl *>(GraphIn(w)); c && c->Editing()) {
                c->Manager()->SelectTool(6);
                Click(w, PixelOf(c, 2, 4));
                ASSERT_EQ(c->Manager()->GetObjectCount(), 1);
            }
        Panel->SubmitTest(false);
        ASSERT_TRUE(Panel->ReviewMode);
        Panel->ReviewTest();
        Settle();
        ASSERT_EQ(Panel->ItemIndex, 0);
    }
    void TearDown() override
    {
        Panel.reset();
        Settle();
    }
    TQVKProblem &P() { return *Panel->Problem(); }

    QTemporaryDir Dir;
    int Asked = 0;
    TScriptedPresenter Presenter;
    std::unique_ptr<TQVKProblemPanel> Panel;
};

TEST_F(ReviewedTest, EveryAnswerRefusesTheMouseAndTheKeyboard)
{
    for (int item : {0, 1}) {
        SCOPED_TRACE(item == 0 ? "the item played, kept with its page" : "an item loaded for the review");
        Panel->GoToTestItem(item);
        Settle();
        ASSERT_EQ(Panel->ItemIndex, item);
        ASSERT_TRUE(Panel->Problem());
        EXPECT_TRUE(P().ReviewMode);
        // Each answer's own control, whether or not review still counts it
        // as one that takes an answer.
        const std::set<QString> answerKinds{"field",    "multchoice", "fillin",   "essay",
                                            "acctable", "nlcursor",   "xycursor", "sdgrapher"};
        std::set<QString> kinds;
        for (const auto &info : P().ObjectManager->ControlInfos) {
            auto *control = qobject_cast<QWidget *>(info->Control.data());
            const QString kind = info->Object ? info->Object->ElementName.toLower() : QString();
            if (!control || !info->PropertyName.isEmpty() || !answerKinds.count(kind))
                continue;
            kinds.insert(kind);
            SCOPED_TRACE(kind.toStdString());
            const QImage before = Look(control);
            ClickMiddle(control);
            EXPECT_FALSE(FocusInside(control)) << "a click gave it the keyboard";
            KeysTo(control);
            EXPECT_FALSE(FocusInside(control));
            EXPECT_TRUE(Look(control) == before) << "it took input";
        }
        EXPECT_EQ(kinds, answerKinds);
        // The graphs: no palette draws, no point is dragged or moved by the
        // keys, no click plots.
        for (TKVGraphWidget *graph : Panel->Form()->findChildren<TKVGraphWidget *>()) {
            if (!graph->isVisible())
                continue;
            SCOPED_TRACE(graph->accessibleName().toStdString());
            const std::vector<QPoint> shown = AnswerPoints(graph);
            TryToChange(graph);
            EXPECT_EQ(AnswerPoints(graph), shown);
            for (TfrmGraphPalette *palette : graph->findChildren<TfrmGraphPalette *>())
                for (TPaletteButton *b : palette->findChildren<TPaletteButton *>()) {
                    EXPECT_EQ(b->isEnabled(), b == palette->btnHelp) << b->objectName().toStdString();
                }
        }
        ExpectNoInputMarker(*Panel);
    }
    EXPECT_EQ(Presenter.Transcript(), QString());
}

// The wheel turned over a read-only answer scrolls the page, as it does over
// the page's text.
TEST_F(HandedInHomework, TheWheelOverAnAnswerScrollsThePage)
{
    for (TQVKControlInfo *info : Answers()) {
        SCOPED_TRACE(info->Object->Name().toStdString());
        auto *control = qobject_cast<QWidget *>(info->Control.data());
        // The page: the first scroll area round the control (a formula's
        // box stands in the formula).
        QAbstractScrollArea *page = nullptr;
        for (QWidget *w = control->parentWidget(); w && !page; w = w->parentWidget())
            page = qobject_cast<QAbstractScrollArea *>(w);
        ASSERT_TRUE(page);
        QScrollBar *bar = page->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0) << "the page is taller than its window";
        bar->setValue(0);
        WheelMiddle(control);
        EXPECT_GT(bar->value(), 0);
    }
}

// Back on an item after another: the copy is still read-only.
TEST_F(HandedInHomework, ACopyShownAgainStaysReadOnly)
{
    Panel->GoToHomeworkItem(1);
    Panel->GoToHomeworkItem(0);
    ASSERT_TRUE(Panel->Problem());
    EXPECT_TRUE(P().HandedInCopy);
    for (TQVKControlInfo *info : Answers()) {
        SCOPED_TRACE(info->Object->Name().toStdString());
        auto *control = qobject_cast<QWidget *>(info->Control.data());
        const bool empty = info->Object->IsEmpty(info);
        ClickMiddle(control);
        KeysTo(control);
        EXPECT_FALSE(FocusInside(control));
        EXPECT_EQ(info->Object->IsEmpty(info), empty);
    }
}

TEST_F(HandedInHomework, SimilarExerciseTakesAnswersAndOffersCheckAnswerAgain)
{
    ASSERT_TRUE(P().IsAlgorithmic);
    std::vector<B> row = Panel->RowButtons();
    ASSERT_NE(std::find(row.begin(), row.end(), B::btnSimilarExercise), row.end());
    Panel->Button(B::btnSimilarExercise)->click();
    Settle();
    ASSERT_TRUE(Panel->Problem());
    EXPECT_FALSE(P().HandedInCopy);
    EXPECT_TRUE(P().AnswersEditable());
    row = Panel->RowButtons();
    EXPECT_NE(std::find(row.begin(), row.end(), B::btnCheckAnswer), row.end());

    // A field takes a click and typed digits again.
    TQVKEqEditorField *field = nullptr;
    for (TQVKControlInfo *info : Answers())
        if ((field = dynamic_cast<TQVKEqEditorField *>(info->Control.data())))
            break;
    ASSERT_TRUE(field);
    ClickMiddle(field);
    ASSERT_TRUE(FocusInside(field));
    Type(QStringLiteral("42"));
    EXPECT_EQ(field->AnswerText(), QStringLiteral("42"));
}

// No graph answer of a handed-in copy changes, whatever is tried on its
// graph on the page and in the windows its zoom button opens to look at it:
// the enlarged graph of a point, the Graph Window of a drawing.
TEST_F(HandedInGraphs, NoGraphAnswerChangesOnThePageOrInAWindowOpenedOverIt)
{
    Presenter.Answer(QStringLiteral("Clear all confirmation"), QDialog::Accepted);
    Presenter.Answer(QStringLiteral("Enlarged Graph"), TryInWindowThenOk);
    Presenter.Answer(QStringLiteral("Graph Window"), TryInWindowThenOk);
    for (std::size_t i = 0; i < std::size(GraphItems); ++i) {
        SCOPED_TRACE(GraphItems[i]);
        Panel->GoToHomeworkItem(int(i));
        Settle();
        ASSERT_EQ(Panel->ItemIndex, int(i));
        ASSERT_TRUE(P().HandedInCopy);
        QWidget *graph = Graph();
        ASSERT_TRUE(graph);
        ASSERT_FALSE(AnswerPoints(graph).empty()) << "the handed-in answer is shown";
        const std::string before = Answers();

        TryToChange(graph);
        KeyTo(graph, Qt::Key_Return);
        EXPECT_EQ(Answers(), before) << "on the page";
        auto *control = qobject_cast<TQVKXYGraphControl *>(GraphIn(graph));
        if (auto *zoom = qobject_cast<QAbstractButton *>(control ? control->ZoomButton.data() : nullptr)) {
            const int opened = int(Presenter.Shown.size());
            Click(zoom, zoom->rect().center());
            EXPECT_GT(int(Presenter.Shown.size()), opened) << "the zoom opens the graph to look at";
            EXPECT_EQ(Answers(), before) << "through the zoom";
        }
    }
    EXPECT_EQ(Presenter.Count(QStringLiteral("Message")), 0) << Presenter.Transcript().toStdString();
}

// The drawing's palette offers nothing that draws on a handed-in copy: its
// tools, Delete and Clear all show disabled; its help still answers.
TEST_F(HandedInGraphs, TheDrawingsPaletteShowsItsToolsDisabled)
{
    Panel->GoToHomeworkItem(1);
    Settle();
    QWidget *graph = Graph();
    ASSERT_TRUE(graph);
    auto *palette = graph->findChild<TfrmGraphPalette *>();
    ASSERT_TRUE(palette);
    ASSERT_TRUE(palette->isVisible());
    for (TPaletteButton *b : palette->findChildren<TPaletteButton *>()) {
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_EQ(b->isEnabled(), b == palette->btnHelp);
    }
}

} // namespace
