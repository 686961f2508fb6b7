// The panel in a student's hands, driven by key scripts: the keys go to
// whatever has the keyboard focus, as they do for a person. Feedback popups
// take the keys while open and give them back; the focus lands on the answer
// that waits after every action; Tab stops only where a mark shows; the
// page is laid out afresh after resizing; a long answer keeps its caret in
// view; the socratic hints are bought from a menu; Enter presses the button
// the keyboard is on; a window beside the page holds no button; answer
// fields carry names a screen reader can say.
#include "answers/QVKInputField.h"
#include "answers/controls/QVKInputFieldControls.h"
#include "graphkit/KVGraphAxis.h"
#include "graphkit/QVKXYGraphControl.h"
#include "graphs/FrmInteractions.h"
#include "graphs/QVKSDGrapher.h"
#include "graphs/QVKXYGraph.h"
#include "page/QVKFramePanel.h"
#include "page/QVKPageSetup.h"
#include "page/QVKPopupMsg.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "problem/QVKSocratic.h"
#include "problem/QVKStep.h"
#include "problem/QVKVariable.h"
#include "shell/FrmCalculator.h"
#include "shell/FrmToolPalette.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "support/ImageProbe.h"
#include "support/KeyScript.h"
#include "support/Printers.h"
#include "support/KeyPresenter.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QFile>
#include <QTemporaryDir>
#include <QPushButton>

#include <functional>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

const QString Popup = QStringLiteral("Popup message");
const QString CorrectPopup = QStringLiteral("Correct popup");
const QString HintConfirmation = QStringLiteral("Hint confirmation");

QString Example(const char *Name) { return QStringLiteral(LEDGERLY_TEST_DATA "/../examples/") + QLatin1String(Name); }

using B = TQVKProblemPanel::TButton;

// A click of the mouse, or a double click, on a graph of the page: the
// graph takes the focus.
void ClickGraphWidget(QWidget *GraphWidget, QPoint At, bool Double = false)
{
    GraphWidget->setFocus(Qt::MouseFocusReason);
    std::vector<QEvent::Type> types{QEvent::MouseButtonPress, QEvent::MouseButtonRelease};
    if (Double)
        types.insert(types.end(), {QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease});
    for (QEvent::Type type : types) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, QPointF(At), GraphWidget->mapToGlobal(QPointF(At)), Qt::LeftButton, held,
                          Qt::NoModifier);
        QApplication::sendEvent(GraphWidget, &event);
    }
    Settle();
}

// Tab onto the shown button of Window called Caption, then Space on it.
void PressByKeys(QWidget *Window, const QString &Caption)
{
    QAbstractButton *found = nullptr;
    for (QAbstractButton *b : Window->findChildren<QAbstractButton *>())
        if (b->isVisible() && (b->accessibleName() == Caption || b->text() == Caption))
            found = b;
    ASSERT_TRUE(found) << "no button " << Caption.toStdString();
    found->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Space);
}

// With LEDGERLY_SHOT_DIR set, keeps a picture of what a test looked at, for
// a person to review.
void Shot(const QString &Name, const QImage &Image)
{
    const QByteArray dir = qgetenv("LEDGERLY_SHOT_DIR");
    if (!dir.isEmpty())
        Image.save(QString::fromLocal8Bit(dir) + QStringLiteral("/focus-") + Name + QStringLiteral(".png"));
}

QString FocusName()
{
    QWidget *w = QApplication::focusWidget();
    if (!w)
        return QStringLiteral("(none)");
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->accessibleName();
}

class KeyboardTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        StartLedgerly();
    }
    void SetUp() override { Panel = std::make_unique<TQVKProblemPanel>(); }
    void TearDown() override
    {
        Panel.reset();
        Settle();
    }
    // Loads and shows the panel as the player does: window up and active.
    void Open(const QByteArray &Document)
    {
        Panel->LoadStream(Document, false, -1, -1, false);
        Show();
    }
    void OpenFile(const QString &File)
    {
        Panel->LoadFile(File, false, false);
        Show();
    }
    void Show()
    {
        ASSERT_TRUE(Panel->Problem());
        Panel->Form()->resize(882, 522);
        Panel->Form()->show();
        Panel->Form()->activateWindow();
        Settle();
    }

    TQVKProblem &P() { return *Panel->Problem(); }
    TQVKEqEditorField *Field(const QString &Name)
    {
        for (const auto &info : P().ObjectManager->ControlInfos)
            if (info->Object && info->Object->Name() == Name)
                if (auto *e = dynamic_cast<TQVKEqEditorField *>(info->Control.data()))
                    return e;
        return nullptr;
    }
    QWidget *OpenPopup() { return qobject_cast<QWidget *>(P().PopupMessage.data()); }
    QWidget *ControlOf(const TQVKNamedObject *Object)
    {
        for (const auto &info : P().ObjectManager->ControlInfos)
            if (info->Object == Object)
                return qobject_cast<QWidget *>(info->Control.data());
        return nullptr;
    }
    // A click of a person's mouse on the point At of Graph: the graph takes
    // the focus and hears the press and the release.
    void ClickGraph(TQVKXYGraph &Graph, TKVGraphPt At)
    {
        QWidget *widget = ControlOf(&Graph);
        TQVKXYGraphControl *control = TQVKXYGraph::ControlOf(widget);
        ASSERT_TRUE(widget && control);
        ClickGraphWidget(widget, QPoint(control->AxisX()->ValueToPixel(At.X), control->AxisY()->ValueToPixel(At.Y)));
    }

    TKeyPresenter Presenter;
    std::unique_ptr<TQVKProblemPanel> Panel;
};

// One field (2 x 3) with three tries, a pause, an end.
QByteArray Exercise(const QString &Before = QStringLiteral("Two times three: "))
{
    return QStringLiteral(
               "<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><meta name=\"problemtype\" value=\"exercise\"/><objects>"
               "<field name=\"x\" rule=\"numeric\" maxtries=\"3\"><solution><expr>6</expr></solution></field>"
               "<field name=\"y\" rule=\"numeric\" maxtries=\"3\"><solution><expr>1</expr></solution></field></objects>"
               "<windows><window name=\"w\">"
               "<step name=\"ask\"><rvxml><document><text>%1</text><control br=\"0\">x</control>"
               "<text>Now one: </text><control br=\"0\">y</control></document></rvxml></step>"
               "<step name=\"why\" pause=\"1\"><rvxml><document><text>Because.</text></document></rvxml></step>"
               "<step name=\"end\"><rvxml><document><text>Done.</text></document></rvxml></step>"
               "</window></windows><layout type=\"full\"><frame window=\"w\"/></layout><controller>"
               "<display step=\"ask\"/><display step=\"why\"/><display step=\"end\"/></controller></qvk>")
        .arg(Before)
        .toUtf8();
}

// ---------------------------------------------------------------------------
// Feedback popups and the keyboard

// The wrong-answer popup takes the keys when it opens; while it is open the
// page's Check Answer and Enter use no try; each of its keys closes it and
// the focus comes back to the first answer that waits.
TEST_F(KeyboardTest, WrongAnswerPopupTakesTheKeysAndGivesThemBack)
{
    struct Case
    {
        const char *Name;
        int Key;
    };
    for (const Case &c : {Case{"Enter", Qt::Key_Return}, Case{"Escape", Qt::Key_Escape}, Case{"Space", Qt::Key_Space}}) {
        SCOPED_TRACE(c.Name);
        SetUp();
        Open(Exercise());
        const int shown = Presenter.Count(Popup);
        TQVKEqEditorField *x = Field(QStringLiteral("x"));
        ASSERT_TRUE(x);
        ASSERT_EQ(QApplication::focusWidget(), x) << FocusName().toStdString();
        Type(QStringLiteral("5"));
        Key(Qt::Key_Tab, Qt::ControlModifier);
        Type(QStringLiteral("1"));
        Key(Qt::Key_Return); // both answered: the check
        ASSERT_EQ(Presenter.Count(Popup), shown + 1);
        QWidget *popup = OpenPopup();
        ASSERT_TRUE(popup && popup->isVisible());
        EXPECT_EQ(QApplication::activeWindow(), popup);
        ASSERT_TRUE(popup->isAncestorOf(QApplication::focusWidget())) << FocusName().toStdString();
        EXPECT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("Done"));
        if (c.Key == Qt::Key_Return)
            Shot(QStringLiteral("popup"), popup->grab().toImage());

        // The page does nothing while the popup is open.
        EXPECT_TRUE(Panel->FlowPopupOpen());
        Panel->Button(B::btnCheckAnswer)->click();
        Panel->EnterPressed();
        EXPECT_EQ(Presenter.Count(Popup), shown + 1);

        Key(c.Key);
        EXPECT_FALSE(OpenPopup());
        EXPECT_FALSE(Panel->FlowPopupOpen());
        EXPECT_EQ(Presenter.Count(Popup), shown + 1) << "a key on the popup used another try";
        EXPECT_EQ(QApplication::activeWindow(), Panel->Form());
        EXPECT_EQ(QApplication::focusWidget(), Field(QStringLiteral("x"))) << FocusName().toStdString();
        TearDown();
    }
}

// The praise popup and the final-answer popup take the keys too; after the
// praise the status line says Continue, and that button has the focus.
TEST_F(KeyboardTest, ModalPopupsAreAnsweredByKeysAndFocusFollowsTheStatusLine)
{
    // Similar Exercise loads the file again.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("exercise.qvk"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(Exercise());
    }
    OpenFile(file);
    Type(QStringLiteral("6"));
    Key(Qt::Key_Return); // the second field waits: Enter moves on
    EXPECT_EQ(QApplication::focusWidget(), Field(QStringLiteral("y")));
    Type(QStringLiteral("1"));
    Presenter.ExpectKey(CorrectPopup, Qt::Key_Return);
    Key(Qt::Key_Return);
    ASSERT_EQ(P().State, qvkPaused);
    EXPECT_EQ(Panel->StatusText(), TQVKProblemPanel::PressContinueText);
    EXPECT_EQ(QApplication::focusWidget(), Panel->Button(B::btnContinue)) << FocusName().toStdString();
    Key(Qt::Key_Return);
    ASSERT_EQ(P().State, qvkComplete);
    EXPECT_EQ(QApplication::focusWidget(), Panel->Button(B::btnSimilarExercise)) << FocusName().toStdString();

    // Similar Exercise from the keyboard: the new page's first field.
    Key(Qt::Key_Space);
    ASSERT_EQ(P().State, qvkWaitingInput);
    EXPECT_EQ(QApplication::focusWidget(), Field(QStringLiteral("x"))) << FocusName().toStdString();

    // Wrong on every try: the last popup is modal and Escape ends it.
    for (int i = 0; i < 2; ++i) {
        Type(QStringLiteral("5"));
        Key(Qt::Key_Tab, Qt::ControlModifier);
        Type(QStringLiteral("5"));
        Key(Qt::Key_Return);
        ASSERT_TRUE(OpenPopup());
        Key(Qt::Key_Escape);
        Field(QStringLiteral("x"))->Clear();
        Field(QStringLiteral("y"))->Clear();
        Field(QStringLiteral("x"))->setFocus();
    }
    Type(QStringLiteral("5"));
    Key(Qt::Key_Tab, Qt::ControlModifier);
    Type(QStringLiteral("5"));
    Presenter.ExpectKey(Popup, Qt::Key_Escape);
    Key(Qt::Key_Return);
    EXPECT_EQ(P().State, qvkPaused);
    EXPECT_EQ(QApplication::focusWidget(), Panel->Button(B::btnContinue)) << FocusName().toStdString();
}

// ---------------------------------------------------------------------------
// Focus after the page changes

TEST_F(KeyboardTest, StartOverAndDetourLeaveTheFocusOnWhatWaits)
{
    Open(Exercise());
    Type(QStringLiteral("4"));
    // Tab: from the last field along the page; Check Answer waits for both
    // answers, so the next stop is Start Over.
    Key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_FALSE(Panel->Button(B::btnCheckAnswer)->isEnabled());
    Key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), Panel->Button(B::btnStartOver)) << FocusName().toStdString();
    Key(Qt::Key_Space);
    EXPECT_TRUE(Field(QStringLiteral("x"))->IsEmpty());
    // Start Over is disabled now: the focus must not stay on it.
    EXPECT_FALSE(Panel->Button(B::btnStartOver)->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), Field(QStringLiteral("x"))) << FocusName().toStdString();

    // A detour of a guided solution: its first step pauses, so Continue.
    TearDown();
    SetUp();
    OpenFile(Example("depreciation.qvk"));
    P().RequestDetour(QStringLiteral("task"));
    Settle();
    ASSERT_EQ(P().State, qvkPaused);
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus, Panel->Button(B::btnContinue)) << FocusName().toStdString();
}

// The Graph Interactions window, opened by a click on the profit curve,
// takes the keys at once (Escape closes it), leaves the status line and the
// buttons under the page in sight, and gives the keys back to the answer
// that waits, not to the graph the click focused.
TEST_F(KeyboardTest, GraphInteractionsTakesTheKeysAndGivesThemBack)
{
    struct Case
    {
        const char *Name;
        bool CloseButton;
    };
    for (const Case &c : {Case{"Escape", false}, Case{"Close", true}}) {
        SCOPED_TRACE(c.Name);
        SetUp();
        OpenFile(Example("cvp-explorer.qvk"));
        TQVKEqEditorField *answer = Field(QStringLiteral("profit_at"));
        ASSERT_TRUE(answer);
        auto *graph = dynamic_cast<TQVKXYGraph *>(P().FindObject(QStringLiteral("profitgraph")));
        ASSERT_TRUE(graph);
        auto *plot = dynamic_cast<TQVKXYPlotData *>(graph->FindPlot(QStringLiteral("profit")));
        ASSERT_TRUE(plot);

        // A click on the curve at 500 units: the graph takes the focus, the
        // window opens.
        ClickGraph(*graph, plot->GetValue(5));
        auto *window = qobject_cast<TfrmInteractions *>(P().GraphToolWindow.data());
        ASSERT_TRUE(window && window->isVisible());
        EXPECT_EQ(QApplication::activeWindow(), window);
        ASSERT_TRUE(window->isAncestorOf(QApplication::focusWidget())) << FocusName().toStdString();
        Shot(QStringLiteral("interactions"), Panel->Form()->grab().toImage());

        // The status line and Check Answer stay in sight.
        QLabel *status = nullptr;
        for (QLabel *l : Panel->Form()->findChildren<QLabel *>())
            if (l->isVisible() && l->text() == Panel->StatusText() && !l->text().isEmpty())
                status = l;
        ASSERT_TRUE(status);
        for (QWidget *w : {static_cast<QWidget *>(status), static_cast<QWidget *>(Panel->Button(B::btnCheckAnswer))}) {
            const QRect onScreen(w->mapToGlobal(QPoint(0, 0)), w->size());
            EXPECT_FALSE(window->frameGeometry().intersects(onScreen))
                << w->accessibleName().toStdString() << " covered";
        }

        if (c.CloseButton) {
            window->CloseButton()->setFocus();
            Key(Qt::Key_Space);
        } else {
            Key(Qt::Key_Escape);
        }
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(QApplication::activeWindow(), Panel->Form()->window());
        EXPECT_EQ(QApplication::focusWidget(), answer) << FocusName().toStdString();
        Type(QStringLiteral("5"));
        EXPECT_FALSE(answer->IsEmpty()) << "the typing reached nothing";
        TearDown();
    }
}

// A window beside the page (Graph Interactions, the Data Grapher, the
// calculator, the symbol palette) holds none of the buttons, open or closed:
// once the answer is typed, Check Answer and Start Over work, and a click on
// Check Answer grades as Enter does.
TEST_F(KeyboardTest, ToolWindowsLeaveTheButtonsToTheAnswers)
{
    auto graph = [this](const char *Name) {
        return dynamic_cast<TQVKXYGraph *>(P().FindObject(QLatin1String(Name)));
    };
    auto toolWindow = [this] { return qobject_cast<QWidget *>(P().GraphToolWindow.data()); };
    const auto interactions = [&]() -> QWidget * {
        TQVKXYGraph *g = graph("profitgraph");
        auto *plot = g ? dynamic_cast<TQVKXYPlotData *>(g->FindPlot(QStringLiteral("profit"))) : nullptr;
        if (!plot)
            return nullptr;
        ClickGraph(*g, plot->GetValue(5));
        return toolWindow();
    };
    const auto dataGrapher = [&]() -> QWidget * {
        TQVKXYGraph *g = graph("trend");
        if (!g)
            return nullptr;
        ClickGraph(*g, TKVGraphPt{6, 50});
        return toolWindow();
    };
    const auto calculator = [this]() -> QWidget * {
        Panel->DoLearningAide(QStringLiteral("calculator"));
        return Panel->Calculator();
    };
    const auto palette = [this]() -> QWidget * {
        Panel->DoLearningAide(QStringLiteral("toolpalette"));
        return Panel->ToolPalette();
    };
    struct Case
    {
        const char *Name;
        const char *File;
        const char *Field;
        std::function<QWidget *()> Open;
        bool CloseByEscape;
    };
    const Case cases[] = {
        {"Graph Interactions, closed", "cvp-explorer.qvk", "profit_at", interactions, true},
        {"Graph Interactions, left open", "cvp-explorer.qvk", "profit_at", interactions, false},
        {"Data Grapher, closed", "expense-analysis.qvk", "wage_share", dataGrapher, true},
        {"Data Grapher, left open", "expense-analysis.qvk", "wage_share", dataGrapher, false},
        {"calculator", "cvp-explorer.qvk", "profit_at", calculator, false},
        {"symbol palette", "cvp-explorer.qvk", "profit_at", palette, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        OpenFile(Example(c.File));
        QWidget *window = c.Open();
        ASSERT_TRUE(window && window->isVisible());
        if (c.CloseByEscape) {
            ASSERT_TRUE(window->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == window);
            Key(Qt::Key_Escape);
            EXPECT_FALSE(window->isVisible());
        }
        // The student clicks the field and types a wrong answer.
        Panel->Form()->activateWindow();
        TQVKEqEditorField *answer = Field(QLatin1String(c.Field));
        ASSERT_TRUE(answer);
        answer->setFocus(Qt::MouseFocusReason);
        Settle();
        Type(QStringLiteral("5"));
        EXPECT_TRUE(Panel->Button(B::btnCheckAnswer)->isEnabled());
        EXPECT_TRUE(Panel->Button(B::btnStartOver)->isEnabled());

        const int shown = Presenter.Count(Popup);
        Panel->Button(B::btnCheckAnswer)->click();
        EXPECT_EQ(Presenter.Count(Popup), shown + 1) << "Check Answer did not grade";
        TearDown();
    }
}

// The modal Graph Window holds the whole row while it is open, and Enter on
// the page with it; once it closes the row follows the answers again.
TEST_F(KeyboardTest, TheGraphWindowHoldsTheRowWhileOpen)
{
    OpenFile(Example("break-even-graph.qvk"));
    auto *answer = dynamic_cast<TQVKSDGrapher *>(P().FindObject(QStringLiteral("draw")));
    ASSERT_TRUE(answer && answer->GetGraphControl());
    auto *graph = dynamic_cast<QWidget *>(answer->GetGraphControl()->Host());
    ASSERT_TRUE(graph);
    const std::vector<B> row = Panel->RowButtons();
    ASSERT_FALSE(row.empty());

    bool looked = false;
    Presenter.Expect(QStringLiteral("Graph Window"), [&](QObject *Dialog) {
        auto *window = qobject_cast<QDialog *>(Dialog);
        if (!window)
            return 0;
        window->show();
        Settle();
        for (B b : row)
            EXPECT_FALSE(Panel->Button(b)->isEnabled()) << TQVKProblemPanel::ButtonCaption(b).toStdString();
        const int tries = P().Tries;
        Panel->EnterPressed();
        Panel->CheckAnswer();
        EXPECT_EQ(P().Tries, tries);
        looked = true;
        return AnswerByKey(Dialog, Qt::Key_Escape);
    });
    graph->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")); // nothing drawn: the Graph Window opens
    EXPECT_TRUE(looked);
    EXPECT_FALSE(P().GraphWindowOpen);
    EXPECT_EQ(Panel->Button(B::btnCheckAnswer)->isEnabled(), P().AllAnswered());
    EXPECT_EQ(Panel->Button(B::btnStartOver)->isEnabled(), P().AnyAnswered());
}

// A window the student opened from the page gives the keys back when it
// closes, however it closes: to the first answer that waits when they were
// on what opened it (the graph clicked, the aide's button) or on nothing,
// and the next key typed reaches that answer; where the student put them
// meanwhile, they stay.
TEST_F(KeyboardTest, ClosingAWindowOpenedFromThePageGivesTheKeysBack)
{
    const auto graphWidget = [this](const char *Name) -> QWidget * {
        for (const auto &info : P().ObjectManager->ControlInfos)
            if (info->Object && info->Object->Name() == QLatin1String(Name))
                return qobject_cast<QWidget *>(info->Control.data());
        return nullptr;
    };
    // The graph's window opens from a double click on the graph.
    const auto enlarge = [this, graphWidget] {
        QWidget *graph = graphWidget("cvp");
        ASSERT_TRUE(graph);
        ClickGraphWidget(graph, QPoint(graph->width() / 2, graph->height() / 2), true);
        EXPECT_FALSE(Presenter.Pending()) << "the graph's window did not open";
    };
    // A modal window of Kind closed by the key on what it focused, or by
    // its button Caption pressed by keys.
    const auto closeByKey = [this](const QString &Kind, int KeyCode) { Presenter.ExpectKey(Kind, KeyCode); };
    const auto closeByButton = [this](const QString &Kind, const QString &Caption) {
        Presenter.Expect(Kind, [Caption](QObject *Dialog) {
            auto *dialog = qobject_cast<QDialog *>(Dialog);
            if (!dialog)
                return 0;
            int result = -1;
            QObject::connect(dialog, &QDialog::finished, [&result](int Result) { result = Result; });
            dialog->show();
            Settle();
            PressByKeys(dialog, Caption);
            EXPECT_FALSE(dialog->isVisible()) << Caption.toStdString() << " did not close the window";
            if (dialog->isVisible())
                dialog->done(2);
            return result;
        });
    };
    // The Data Grapher opens from a click on the monthly graph.
    const auto dataGrapher = [this, graphWidget]() -> QWidget * {
        QWidget *graph = graphWidget("trend");
        EXPECT_TRUE(graph);
        if (!graph)
            return nullptr;
        ClickGraphWidget(graph, QPoint(graph->width() / 2, graph->height() / 2));
        auto *window = qobject_cast<QWidget *>(P().GraphToolWindow.data());
        EXPECT_TRUE(window && window->isVisible()) << "the Data Grapher did not open";
        return window && window->isVisible() ? window : nullptr;
    };
    const QString enlarged = QStringLiteral("Enlarged Graph"), help = QStringLiteral("Help Me Solve This");

    struct Case
    {
        const char *Name;
        const char *File;
        std::function<void()> OpenAndClose;
    };
    const std::vector<Case> cases{
        {"graph window, Escape", "cost-volume-profit.qvk",
         [&] {
             closeByKey(enlarged, Qt::Key_Escape);
             enlarge();
         }},
        {"graph window, OK", "cost-volume-profit.qvk",
         [&] {
             closeByButton(enlarged, QStringLiteral("OK"));
             enlarge();
         }},
        {"Data Grapher, Close", "expense-analysis.qvk",
         [&] {
             if (QWidget *window = dataGrapher())
                 PressByKeys(window, QStringLiteral("Close"));
         }},
        {"Help Me Solve This, Close", "petty-cash-package.zip",
         [&] {
             closeByButton(help, QStringLiteral("Close"));
             PressByKeys(Panel->Form(), help);
             EXPECT_FALSE(Presenter.Pending()) << "the guided solution did not open";
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        OpenFile(Example(c.File));
        QWidget *answer = QApplication::focusWidget();
        ASSERT_TRUE(answer && Panel->Form()->isAncestorOf(answer)) << "no answer waits with the keys";
        c.OpenAndClose();
        Settle();
        EXPECT_EQ(QApplication::activeWindow(), Panel->Form()->window());
        EXPECT_EQ(QApplication::focusWidget(), answer) << FocusName().toStdString();
        if (QApplication::focusWidget() == answer) {
            Type(QStringLiteral("5"));
            EXPECT_TRUE(Panel->AnyAnswered()) << "the typing reached nothing";
        }
        TearDown();
    }

    // The Data Grapher open, the student goes back to the page and puts the
    // keys on its text; closing the grapher leaves them there.
    SetUp();
    OpenFile(Example("expense-analysis.qvk"));
    QWidget *window = dataGrapher();
    ASSERT_TRUE(window);
    Panel->Form()->activateWindow();
    Settle();
    QWidget *text = nullptr;
    for (QWidget *w = QApplication::focusWidget(); w && !text; w = w->parentWidget())
        if (auto *frame = qobject_cast<TQVKFramePanel *>(w))
            text = frame->View();
    ASSERT_TRUE(text);
    text->setFocus(Qt::MouseFocusReason);
    window->activateWindow();
    Settle();
    PressByKeys(window, QStringLiteral("Close"));
    Settle();
    EXPECT_EQ(QApplication::activeWindow(), Panel->Form()->window());
    EXPECT_EQ(QApplication::focusWidget(), text) << FocusName().toStdString();
}

// Every Tab stop of every example is a visible, enabled control that looks
// different while it has the focus.
TEST_F(KeyboardTest, TabStopsAreVisibleAndMarked)
{
    for (const char *file : {"depreciation.qvk", "bank-reconciliation.qvk", "interest.qvk", "inventory.qvk",
                             "socratic-cogs.qvk", "petty-cash-package.zip"}) {
        SCOPED_TRACE(file);
        SetUp();
        OpenFile(Example(file));
        QList<QWidget *> seen;
        for (int i = 0; i < 12; ++i) {
            QWidget *w = QApplication::focusWidget();
            ASSERT_TRUE(w) << "step " << i;
            EXPECT_TRUE(w->isVisible() && w->isEnabled()) << FocusName().toStdString();
            EXPECT_TRUE(Panel->Form()->isAncestorOf(w)) << FocusName().toStdString();
            // The mark may lie round the control, drawn by what holds it.
            const auto look = [w] {
                QWidget *holder = w->parentWidget() ? w->parentWidget() : w;
                return holder->grab(w->geometry().adjusted(-3, -3, 3, 3)).toImage();
            };
            const QImage focused = look();
            Key(Qt::Key_Tab);
            if (QApplication::focusWidget() != w) {
                EXPECT_FALSE(imageprobe::SameImage(look(), focused, 0, 0,
                                                   QStringLiteral("focus-mark-diff.png")))
                    << "no focus mark on " << (QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ')
                                               + w->accessibleName()).toStdString();
            }
            if (seen.contains(w))
                break;
            seen.append(w);
        }
        TearDown();
    }
}

// ---------------------------------------------------------------------------
// Resizing

// A page made narrow and wide again looks as a page opened at that size:
// the same text wrap, frames and controls, on screen as in a fresh render.
TEST_F(KeyboardTest, ResizedPageMatchesAFreshRender)
{
    const QString words = QStringLiteral(
        "A shop starts the year with inventory, buys goods during the year and counts what is left at the end; "
        "the cost of goods sold is what went out of the door, and every line of this text wraps at the page's edge. ");
    const QByteArray document = Exercise(words + words + QStringLiteral("Two times three: "));
    Open(document);
    Shot(QStringLiteral("before-resize"), Panel->Form()->grab().toImage());
    for (const QSize size : {QSize(600, 400), QSize(1200, 700), QSize(500, 600), QSize(760, 480)}) {
        Panel->Form()->resize(size);
        Settle();
    }
    QApplication::focusWidget()->clearFocus();
    Settle();
    const QImage resized = Panel->Form()->grab().toImage();
    const QImage onScreen = Panel->Form()->screen()->grabWindow(Panel->Form()->winId()).toImage();

    TQVKProblemPanel fresh;
    fresh.Form()->resize(760, 480);
    fresh.LoadStream(document, false, -1, -1, false);
    fresh.Form()->show();
    Settle();
    if (QApplication::focusWidget())
        QApplication::focusWidget()->clearFocus();
    Settle();
    const QImage expected = fresh.Form()->grab().toImage();
    Shot(QStringLiteral("after-resize"), resized);
    Shot(QStringLiteral("after-resize-screen"), onScreen);
    EXPECT_TRUE(imageprobe::SameImage(resized, expected, 8, 0, QStringLiteral("resize-diff.png")));
    if (!onScreen.isNull() && onScreen.size() == expected.size()) {
        EXPECT_TRUE(imageprobe::SameImage(onScreen.convertToFormat(expected.format()), expected, 8, 0,
                                          QStringLiteral("resize-screen-diff.png")));
    }
}

// ---------------------------------------------------------------------------
// Long answers

TEST_F(KeyboardTest, LongAnswerKeepsTheCaretInView)
{
    Open(Exercise());
    TQVKEqEditorField *x = Field(QStringLiteral("x"));
    ASSERT_EQ(QApplication::focusWidget(), x);
    QWidget *host = x->parentWidget();
    for (int i = 0; i < 120; ++i)
        Type(QStringLiteral("7"));
    Settle();
    // Grown to the host's edge and no further; the caret at the visible end.
    EXPECT_LE(x->x() + x->width(), host->width());
    EXPECT_GT(x->ScrollX(), 0);
    const QRect caret = x->CaretRect();
    ASSERT_FALSE(caret.isNull());
    EXPECT_TRUE(x->rect().contains(caret)) << caret.x() << " in width " << x->width();
    EXPECT_GT(caret.x(), x->width() / 2);

    // Home brings the start back; End the end again.
    Key(Qt::Key_Home);
    EXPECT_EQ(x->ScrollX(), 0);
    EXPECT_TRUE(x->rect().contains(x->CaretRect()));
    Key(Qt::Key_End);
    EXPECT_GT(x->ScrollX(), 0);
    EXPECT_TRUE(x->rect().contains(x->CaretRect()));
    EXPECT_EQ(x->GetText(), QString(120, QLatin1Char('7')));
    Shot(QStringLiteral("long-answer"), Panel->Form()->grab().toImage());
}

// ---------------------------------------------------------------------------
// Socratic hints

// Socratic data is read under the finance subject; the player is set to it
// for the length of a test.
class TFinanceSubject
{
public:
    TFinanceSubject() : m_Saved(TQVKProblem::Subject) { TQVKProblem::Subject = qvkSubjectFinance; }
    ~TFinanceSubject() { TQVKProblem::Subject = m_Saved; }

private:
    TQVKSubject m_Saved;
};

TEST_F(KeyboardTest, HintsMenuOffersTheStepsHintsAndTakesOneByKeys)
{
    TFinanceSubject finance;
    OpenFile(Example("socratic-cogs.qvk"));
    ASSERT_EQ(P().State, qvkWaitingInput);
    const std::vector<B> row = Panel->RowButtons();
    ASSERT_NE(std::find(row.begin(), row.end(), B::btnHints), row.end());
    EXPECT_EQ(QApplication::focusWidget(), Field(QStringLiteral("cogs"))) << FocusName().toStdString();

    // Tab along the row to Hints; Space opens the menu with the first hint
    // active.
    while (QApplication::focusWidget() != Panel->Button(B::btnHints)) {
        QWidget *before = QApplication::focusWidget();
        Key(Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), before);
    }
    Key(Qt::Key_Space);
    QMenu *menu = Panel->HintsMenu();
    ASSERT_TRUE(menu->isVisible());
    ASSERT_EQ(QApplication::activePopupWidget(), menu);
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << a->text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Work out the goods available for sale first (20 points)"),
                                  QStringLiteral("Show me the formula (10 points)"),
                                  QStringLiteral("Show the complete solution (60 points)")}));
    ASSERT_TRUE(menu->activeAction());
    EXPECT_EQ(menu->activeAction(), menu->actions().first());
    {
        // The menu over the page, as the student sees it.
        QImage page = Panel->Form()->grab().toImage();
        QPainter painter(&page);
        painter.drawImage(Panel->Form()->mapFromGlobal(menu->pos()), menu->grab().toImage());
        painter.end();
        Shot(QStringLiteral("hint-menu"), page);
    }

    // Escape closes the menu and takes nothing.
    Key(Qt::Key_Escape);
    EXPECT_FALSE(menu->isVisible());
    EXPECT_EQ(P().GetTakenHintCount(), 0);

    // Down to the formula; Enter; the cost is confirmed with Escape
    // (declined), then again with Enter: the formula's step and its field
    // wait.
    Panel->Button(B::btnHints)->setFocus();
    Key(Qt::Key_Space);
    Key(Qt::Key_Down);
    EXPECT_EQ(menu->activeAction(), menu->actions().at(1));
    Presenter.ExpectKey(HintConfirmation, Qt::Key_Escape);
    Key(Qt::Key_Return);
    EXPECT_EQ(P().GetTakenHintCount(), 0);
    EXPECT_TRUE(Presenter.Last(HintConfirmation).Text.contains(QStringLiteral("10 points")));

    Panel->Button(B::btnHints)->setFocus();
    Key(Qt::Key_Space);
    Key(Qt::Key_Down);
    Presenter.ExpectKey(HintConfirmation, Qt::Key_Return);
    Key(Qt::Key_Return);
    ASSERT_EQ(P().GetTakenHintCount(), 1);
    EXPECT_EQ(P().CurrentStep, P().FindStep(QStringLiteral("formula")));
    EXPECT_EQ(QApplication::focusWidget(), Field(QStringLiteral("cogs_formula"))) << FocusName().toStdString();
}

// Enter on a button the student moved the keyboard to presses that button,
// as Space does; the form's own Enter (check, or move on) stays for every
// other place. Each page below has its answers typed, so the form's Enter
// would check and spend a try.
TEST_F(KeyboardTest, EnterPressesTheFocusedButton)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("exercise.qvk"));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(Exercise());
    }
    QStringList aides;
    struct Case
    {
        const char *Name;
        std::function<QWidget *()> Target;
        std::function<void()> Expect;
    };
    const Case cases[] = {
        {"Start Over", [this] { return Panel->Button(B::btnStartOver); },
         [this] {
             EXPECT_TRUE(Field(QStringLiteral("x"))->IsEmpty());
             EXPECT_TRUE(Field(QStringLiteral("y"))->IsEmpty());
             EXPECT_EQ(P().Tries, 0) << "a try was spent";
         }},
        {"help", [this] { return Panel->Form()->findChild<QWidget *>(QStringLiteral("btnHelp")); },
         [&] {
             EXPECT_EQ(aides, QStringList{QStringLiteral("help")});
             EXPECT_EQ(P().Tries, 0) << "a try was spent";
         }},
        {"Check Answer", [this] { return Panel->Button(B::btnCheckAnswer); },
         [this] { EXPECT_EQ(P().Tries, 1) << "Check Answer did not check"; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        aides.clear();
        Panel->OnLearningAide = [&aides](const QString &Keyword) { aides << Keyword; };
        OpenFile(file);
        Type(QStringLiteral("5"));
        Key(Qt::Key_Tab, Qt::ControlModifier);
        Type(QStringLiteral("5"));
        ASSERT_TRUE(TabTo(c.Target())) << FocusName().toStdString();
        Key(Qt::Key_Return);
        c.Expect();
        TearDown();
    }

    // A socratic step's Hints: its menu opens, no try is spent.
    {
        TFinanceSubject finance;
        SetUp();
        OpenFile(Example("socratic-cogs.qvk"));
        Type(QStringLiteral("1"));
        ASSERT_TRUE(Panel->Button(B::btnCheckAnswer)->isEnabled());
        ASSERT_TRUE(TabTo(Panel->Button(B::btnHints))) << FocusName().toStdString();
        Key(Qt::Key_Return);
        EXPECT_TRUE(Panel->HintsMenu() && Panel->HintsMenu()->isVisible());
        EXPECT_EQ(P().Tries, 0) << "a try was spent";
        Key(Qt::Key_Escape);
        TearDown();
    }

    // A finished exercise of a list: on Similar Exercise, Enter gives a
    // similar exercise, not the next one.
    SetUp();
    OpenFile(file);
    for (int i = 0; i < 3; ++i) {
        auto item = std::make_unique<TQVKExerciseInfo>();
        item->Ordinal = i;
        item->ObjectiveId = 1;
        Panel->AddItem(std::move(item));
    }
    Panel->ItemIndex = 0;
    P().SetState(qvkComplete);
    Panel->UpdateAll();
    ASSERT_FALSE(Panel->Button(B::btnNextExercise)->isHidden());
    int next = 0;
    Panel->OnNextExerciseRequest = [&next] { ++next; };
    ASSERT_TRUE(TabTo(Panel->Button(B::btnSimilarExercise))) << FocusName().toStdString();
    Key(Qt::Key_Return);
    EXPECT_EQ(next, 0);
    EXPECT_EQ(P().State, qvkWaitingInput);
}

// ---------------------------------------------------------------------------
// Names for a screen reader

TEST_F(KeyboardTest, AnswerFieldsAreNamedForAPerson)
{
    struct Case
    {
        const char *Name;
        QString Before;
        QString FieldX;
    };
    const Case cases[] = {
        {"label on its line", QStringLiteral("Two times three: "), QStringLiteral("Two times three")},
        {"last sentence of a long line", QStringLiteral("Prices rose. What is two times three? "),
         QStringLiteral("What is two times three?")},
        {"no text before it", QString(), QStringLiteral("Answer 1")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        Open(Exercise(c.Before));
        EXPECT_EQ(Field(QStringLiteral("x"))->accessibleName(), c.FieldX);
        EXPECT_EQ(Field(QStringLiteral("y"))->accessibleName(), QStringLiteral("Now one"));
        TearDown();
    }

    TFinanceSubject finance;
    SetUp();
    OpenFile(Example("socratic-cogs.qvk"));
    EXPECT_EQ(Field(QStringLiteral("cogs"))->accessibleName(),
              QStringLiteral("What is the cost of goods sold for the year?"));
}

} // namespace
