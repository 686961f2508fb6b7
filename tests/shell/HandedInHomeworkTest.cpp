// A homework opened after hand-in shows each item as its handed-in copy:
// every answer on it is read-only, by mouse and by keyboard, while the
// problem is not in review (its marks and texts are those of a problem still
// played). Similar Exercise leaves the copy for a fresh exercise that takes
// answers and offers Check Answer again.
#include "answers/controls/QVKInputFieldControls.h"
#include "graphkit/KVCustomGraph.h"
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
#include <QFile>
#include <QMouseEvent>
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

} // namespace
