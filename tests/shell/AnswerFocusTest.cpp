// Where the keyboard is when a student plays by keys alone: every kind of
// answer waits with the focus when its page opens, after a popup closes and
// after Continue; the journal's lists drop only when asked; a socratic
// exercise read without its hints still ends; every answer control carries
// a name a screen reader can say.
#include "answers/QVKInputField.h"
#include "answers/QVKMultChoice.h"
#include "answers/controls/QVKAccountingGrid.h"
#include "answers/controls/QVKInputFieldControls.h"
#include "answers/controls/QVKMultChoiceControls.h"
#include "page/QVKPopupMsg.h"
#include "platform/richtext/RVItem.h"
#include "platform/richtext/RVView.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "problem/QVKStep.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyPresenter.h"
#include "support/KeyScript.h"
#include "utils/HostHooks.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QListWidget>
#include <QPointer>

#include <gtest/gtest.h>

namespace {

using B = TQVKProblemPanel::TButton;

QString Example(const QString &Name) { return QStringLiteral(LEDGERLY_TEST_DATA "/../examples/") + Name; }

QString FocusName()
{
    QWidget *w = QApplication::focusWidget();
    return w ? QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->accessibleName()
             : QStringLiteral("(none)");
}

// The student reads every popup and closes it with Enter: modeless popups
// are shown for real, modal ones are shown and answered by Enter on what
// they focused.
class TEnterPresenter : public TKeyPresenter
{
public:
    TEnterPresenter()
    {
        AnswerKey(QStringLiteral("Popup message"), Qt::Key_Return);
        AnswerKey(QStringLiteral("Correct popup"), Qt::Key_Return);
    }
};

struct TSubject
{
    TQVKSubject Saved = TQVKProblem::Subject;
    explicit TSubject(TQVKSubject S) { TQVKProblem::Subject = S; }
    ~TSubject() { TQVKProblem::Subject = Saved; }
};

class AnswerFocus : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }
    void TearDown() override
    {
        Panel.reset();
        Settle();
    }
    void OpenFile(const QString &File)
    {
        Panel.reset();
        Settle();
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->LoadFile(File, false, false);
        ASSERT_TRUE(Panel->Problem());
        ShowAsThePlayerOpens(*Panel->Form());
    }
    // A problem document in a panel Width pixels wide.
    void OpenStream(const QByteArray &Document, int Width)
    {
        Panel.reset();
        Settle();
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->LoadStream(Document, false, -1, -1, false);
        ASSERT_TRUE(Panel->Problem());
        Panel->Form()->resize(Width, 400);
        Panel->Form()->show();
        Panel->Form()->activateWindow();
        Settle();
    }
    TQVKProblem &P() { return *Panel->Problem(); }
    std::vector<TQVKControlInfo *> Answers()
    {
        std::vector<TQVKControlInfo *> list;
        for (const auto &info : P().ObjectManager->ControlInfos)
            if (info->Control && P().ObjectManager->IsAnswerInfo(info.get()))
                list.push_back(info.get());
        return list;
    }
    // The answer control that holds the keyboard, or none.
    TQVKControlInfo *FocusedAnswer()
    {
        QWidget *focus = QApplication::focusWidget();
        for (TQVKControlInfo *info : Answers()) {
            auto *w = qobject_cast<QWidget *>(info->Control.data());
            if (focus && (AnswerFocusTarget(w) == focus || w->isAncestorOf(focus)))
                return info;
        }
        return nullptr;
    }
    // The first answer of the page in reading order (the top one, the left
    // one of a line).
    TQVKControlInfo *FirstAnswer()
    {
        TQVKControlInfo *best = nullptr;
        QPoint at;
        for (TQVKControlInfo *info : Answers()) {
            auto *w = qobject_cast<QWidget *>(info->Control.data());
            const QPoint p = w->mapToGlobal(QPoint(0, 0));
            if (!best || p.y() + w->height() <= at.y() || (p.y() < at.y() + 1 && p.x() < at.x())) {
                best = info;
                at = p;
            }
        }
        return best;
    }

    TEnterPresenter Presenter;
    std::unique_ptr<TQVKProblemPanel> Panel;
};

// ---------------------------------------------------------------------------
// Opening a problem

// Every example opens with its first answer holding the keys, whatever its
// kind, and every answer control of the page is named for a person: never
// by the object's internal name.
TEST_F(AnswerFocus, EveryExampleOpensOnItsFirstAnswerAndNamesItsAnswers)
{
    TSubject subject(qvkSubjectAccounting);
    const QStringList files = QDir(Example(QString()))
                                  .entryList({QStringLiteral("*.qvk"), QStringLiteral("*.zip")}, QDir::Files);
    ASSERT_GE(files.size(), 10);
    int kinds = 0;
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        ASSERT_NO_FATAL_FAILURE(OpenFile(Example(file)));
        if (P().State != qvkWaitingInput) {
            EXPECT_EQ(QApplication::focusWidget(), Panel->Button(B::btnContinue)) << FocusName().toStdString();
            continue;
        }
        TQVKControlInfo *focused = FocusedAnswer();
        ASSERT_TRUE(focused) << "the keys are on " << FocusName().toStdString();
        EXPECT_EQ(focused, FirstAnswer());
        for (TQVKControlInfo *info : Answers()) {
            auto *w = qobject_cast<QWidget *>(info->Control.data());
            const QString name = w->accessibleName();
            EXPECT_FALSE(name.isEmpty()) << w->metaObject()->className();
            EXPECT_NE(name, info->Object->Name()) << w->metaObject()->className();
            // The widget it hands the keys to says the same.
            if (w->focusProxy()) {
                EXPECT_EQ(AnswerFocusTarget(w)->accessibleName(), name) << w->metaObject()->className();
            }
        }
        kinds += !dynamic_cast<TQVKEqEditorField *>(focused->Control.data());
    }
    // Choices, a grid, an essay, a graph and a point on a graph open first
    // in some examples.
    EXPECT_GE(kinds, 4);
}

// ---------------------------------------------------------------------------
// After a popup and after Continue

// A wrong pick of a multiple choice: Enter checks it, Enter closes the
// popup, and the keys are back on the choices, never on Check Answer; the
// last try's popup closes onto the next step, whose choices hold the keys.
TEST_F(AnswerFocus, AWrongPickGivesTheKeysBackToTheChoices)
{
    TSubject subject(qvkSubjectAccounting);
    ASSERT_NO_FATAL_FAILURE(OpenFile(Example(QStringLiteral("account-classification.qvk"))));
    TQVKControlInfo *info = FocusedAnswer();
    ASSERT_TRUE(info) << FocusName().toStdString();
    auto *choices = dynamic_cast<TQVKMCControl *>(info->Control.data());
    ASSERT_TRUE(choices);
    auto *m = static_cast<TQVKMultChoice *>(info->Object);
    const auto wrong = [&](TQVKMCButton *Button) {
        for (int p = 0; p < choices->PanelCount(); ++p)
            if (choices->Panel(p)->Button == Button)
                return !m->GetAnswer(m->Order[size_t(p)])->Correct;
        return false;
    };
    TQVKStep *step = dynamic_cast<TQVKStep *>(P().CurrentStep);
    for (int attempt = 0; attempt < 6 && P().CurrentStep == step && P().State == qvkWaitingInput; ++attempt) {
        SCOPED_TRACE(attempt);
        // Down to a wrong choice, Space picks it, Enter checks.
        auto *button = dynamic_cast<TQVKMCButton *>(QApplication::focusWidget());
        ASSERT_TRUE(button && choices->isAncestorOf(button)) << FocusName().toStdString();
        for (int i = 0; i < choices->PanelCount() && !wrong(button); ++i) {
            Key(Qt::Key_Down);
            button = dynamic_cast<TQVKMCButton *>(QApplication::focusWidget());
            ASSERT_TRUE(button);
        }
        if (!button->isChecked())
            Key(Qt::Key_Space);
        ASSERT_TRUE(button->isChecked());
        const int popups = int(Presenter.Shown.size());
        Key(Qt::Key_Return);
        ASSERT_GT(int(Presenter.Shown.size()), popups) << "Enter did not check";
        if (auto *popup = qobject_cast<QWidget *>(P().PopupMessage.data()); popup && popup->isVisible()) {
            ASSERT_TRUE(popup->isAncestorOf(QApplication::focusWidget())) << FocusName().toStdString();
            Key(Qt::Key_Return);
        }
        Settle();
        ASSERT_NE(QApplication::focusWidget(), Panel->Button(B::btnCheckAnswer));
        if (P().CurrentStep == step && P().State == qvkWaitingInput) {
            EXPECT_TRUE(choices->isAncestorOf(QApplication::focusWidget())) << FocusName().toStdString();
        }
    }
    ASSERT_NE(P().CurrentStep, step) << "the tries never ran out";
    // The next step waits: its first answer has the keys.
    if (P().State == qvkPaused) {
        EXPECT_EQ(QApplication::focusWidget(), Panel->Button(B::btnContinue)) << FocusName().toStdString();
        Key(Qt::Key_Space);
    }
    ASSERT_EQ(P().State, qvkWaitingInput);
    EXPECT_EQ(FocusedAnswer(), FirstAnswer()) << FocusName().toStdString();
    EXPECT_TRUE(FocusedAnswer());
}

// After a right answer and Continue, a number line's step has the keys on
// the line: Right moves the mark, not the focus along the button row.
TEST_F(AnswerFocus, ContinueOntoANumberLineFocusesTheLine)
{
    TSubject subject(qvkSubjectAccounting);
    ASSERT_NO_FATAL_FAILURE(OpenFile(Example(QStringLiteral("current-ratio.qvk"))));
    TQVKControlInfo *info = FocusedAnswer();
    ASSERT_TRUE(info) << FocusName().toStdString();
    auto *field = dynamic_cast<TQVKInputField *>(info->Object);
    ASSERT_TRUE(field);
    QString right;
    field->GetCorrectAnswerText(-1, right);
    Type(right.remove(QLatin1Char(' ')));
    Key(Qt::Key_Return);
    for (int i = 0; i < 4 && P().State == qvkPaused; ++i) {
        ASSERT_EQ(QApplication::focusWidget(), Panel->Button(B::btnContinue)) << FocusName().toStdString();
        Key(Qt::Key_Space);
    }
    ASSERT_EQ(P().State, qvkWaitingInput);
    ASSERT_NE(P().CurrentStep, field->Problem->FindStep(QStringLiteral("ask")));
    TQVKControlInfo *line = FocusedAnswer();
    ASSERT_TRUE(line) << "the keys are on " << FocusName().toStdString();
    EXPECT_NE(QApplication::focusWidget(), Panel->Button(B::btnCheckAnswer));
    QWidget *before = QApplication::focusWidget();
    Key(Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), before) << FocusName().toStdString();
}

// ---------------------------------------------------------------------------
// A long answer near the frame's edge

// Wherever the line puts the field, however near the frame's right edge, a
// long answer never takes it past the edge: the field scrolls its text and
// keeps the caret in view.
TEST_F(AnswerFocus, AFieldNearTheEdgeScrollsInsteadOfGrowingPastIt)
{
    const QByteArray document =
        "<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><meta name=\"problemtype\" value=\"exercise\"/><objects>"
        "<field name=\"x\" rule=\"numeric\"><solution><expr>4908.18</expr></solution></field></objects>"
        "<windows><window name=\"w\"><step name=\"ask\"><rvxml><document><text>What is the cost of the goods the "
        "shop sold during the year, in dollars and cents? </text><control br=\"0\">x</control></document></rvxml>"
        "</step></window></windows><layout type=\"full\"><frame window=\"w\"/></layout><controller>"
        "<display step=\"ask\"/></controller></qvk>";
    // From the narrowest panel (its button row sets how narrow) on.
    ASSERT_NO_FATAL_FAILURE(OpenStream(document, 1));
    const int narrowest = Panel->Form()->width();
    int nearEdge = 0;
    for (int width = narrowest; width <= narrowest + 400; width += 9) {
        SCOPED_TRACE(width);
        ASSERT_NO_FATAL_FAILURE(OpenStream(document, width));
        auto *field = dynamic_cast<TQVKEqEditorField *>(QApplication::focusWidget());
        ASSERT_TRUE(field) << FocusName().toStdString();
        QWidget *host = field->parentWidget();
        nearEdge += host->width() - field->x() < 90;
        Type(QStringLiteral("4908.18"));
        EXPECT_LE(field->x() + field->width(), host->width());
        EXPECT_TRUE(field->rect().contains(field->CaretRect())) << field->CaretRect().x() << " in " << field->width();
        EXPECT_EQ(field->GetText(), QStringLiteral("4908.18"));
    }
    EXPECT_GT(nearEdge, 0) << "no width put the field near the edge";
}

// An answer stays readable as it is typed: the text after the field on its
// line moves along as the field grows, and a field at the end of a line
// that no longer fits there moves to the next line, whole, instead of
// scrolling its text in a sliver or running past the frame's edge.
TEST_F(AnswerFocus, AGrowingFieldPushesItsLineAlongAndMovesToTheNextLine)
{
    const QString document = QStringLiteral(
        "<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><meta name=\"problemtype\" value=\"exercise\"/><objects>"
        "<field name=\"x\" rule=\"numeric\"><solution><expr>1759.17</expr></solution></field></objects>"
        "<windows><window name=\"w\"><step name=\"ask\"><rvxml><document><text>%1</text><control br=\"0\">x</control>"
        "<text br=\"0\">%2</text></document></rvxml></step></window></windows><layout type=\"full\"><frame "
        "window=\"w\"/></layout><controller><display step=\"ask\"/></controller></qvk>");
    struct Case
    {
        const char *name;
        QString before, after;
        int width;
    };
    const Case cases[] = {
        {"text after the field", QStringLiteral("Cash: "), QStringLiteral(" dollars, as the bank shows it."), 600},
        {"the field at the end of a narrow line",
         QStringLiteral("The shop counts its inventory at the start and at the end of the year and buys goods in "
                        "between. It pays for them in cash or on account and keeps its records in a ledger. What "
                        "is the cost of the goods the shop sold during the year? "),
         QStringLiteral(" "), 0},
    };
    for (const Case &c : cases) {
        // From the narrowest panel (its button row sets how narrow) on.
        ASSERT_NO_FATAL_FAILURE(OpenStream(document.arg(c.before, c.after).toUtf8(), 1));
        const int narrowest = Panel->Form()->width();
        const int first = c.width ? c.width : narrowest, last = c.width ? c.width : narrowest + 400;
        int moved = 0;
        for (int width = first; width <= last; width += 9) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(width));
            ASSERT_NO_FATAL_FAILURE(OpenStream(document.arg(c.before, c.after).toUtf8(), width));
            auto *field = dynamic_cast<TQVKEqEditorField *>(QApplication::focusWidget());
            ASSERT_TRUE(field) << FocusName().toStdString();
            auto *view = qobject_cast<TRVView *>(field->parentWidget()->parentWidget());
            ASSERT_TRUE(view);
            const int top = field->y();
            Type(QStringLiteral("1759.17"));
            ASSERT_EQ(field->GetText(), QStringLiteral("1759.17"));
            EXPECT_EQ(field->ScrollX(), 0) << "the answer is cut off in a field " << field->width() << " wide";
            EXPECT_LE(field->x() + field->width(), view->viewport()->width());
            moved += field->y() > top;
            // The text after the field starts right of it on its line, or
            // on a line below.
            int fieldItem = -1;
            for (int i = 0; i < view->ItemCount(); ++i)
                if (auto *item = dynamic_cast<TQVKRVControlItemInfo *>(&view->Document().Items.Item(i));
                    item && item->Control() == field)
                    fieldItem = i;
            ASSERT_GE(fieldItem, 0);
            const QRect after = view->GetItemRect(fieldItem + 1).translated(0, -view->VScrollPos());
            const QRect box = field->geometry();
            EXPECT_TRUE(after.left() >= box.right() || after.top() >= box.bottom())
                << "the text after the field at " << after.x() << "," << after.y() << " lies under it at " << box.x()
                << "," << box.y() << " " << box.width() << "x" << box.height();
        }
        if (!c.width) {
            EXPECT_GT(moved, 0) << "no width moved the field to the next line";
        }
    }
}

// ---------------------------------------------------------------------------
// The journal's pick lists

// Tab, Shift+Tab or an arrow landing on an account cell drops its list with
// the highlight on the entry the cell shows (the blank one while it shows
// nothing); Tab on a dropped list closes it and goes on to the next cell,
// Escape closes it keeping the entry, Ctrl+Tab leaves the grid.
TEST_F(AnswerFocus, JournalListsDropOnKeyboardMovesAndStartOnTheCellsEntry)
{
    ASSERT_NO_FATAL_FAILURE(OpenFile(Example(QStringLiteral("journal-entries.qvk"))));
    TQVKControlInfo *info = FocusedAnswer();
    ASSERT_TRUE(info) << FocusName().toStdString();
    auto *grid = dynamic_cast<TQVKAccountingGrid *>(info->Control.data());
    ASSERT_TRUE(grid);
    const auto cell = [grid] { return grid->GetCellAt(grid->Col(), grid->Row()); };
    const auto dropped = [grid] { return grid->Editor() && grid->Editor()->ListVisible(); };
    const auto highlighted = [grid]() -> QString {
        QListWidgetItem *item = grid->Editor()->PickList()->currentItem();
        return item ? item->text() : QStringLiteral("(nothing)");
    };
    int lists = 0;
    for (int i = 0; i < 12; ++i) {
        Key(Qt::Key_Tab);
        SCOPED_TRACE(TKVCustomGrid::CellName(grid->Col(), grid->Row()).toStdString());
        ASSERT_TRUE(grid->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == grid);
        ASSERT_TRUE(cell() && cell()->IsInputCell());
        if (cell()->CellType != actInputList) {
            EXPECT_FALSE(dropped()) << "an amount cell has no list";
            continue;
        }
        ++lists;
        ASSERT_TRUE(dropped()) << "Tab onto an account cell drops its list";
        EXPECT_EQ(highlighted().trimmed(), QString()) << "an untouched cell starts on its blank entry";
        // Two entries down, Enter takes it; the cell shows it.
        Key(Qt::Key_Down);
        Key(Qt::Key_Down);
        const QString picked = highlighted();
        Key(Qt::Key_Return);
        EXPECT_FALSE(dropped());
        EXPECT_EQ(grid->Editor()->text(), picked);
        const QString listCell = TKVCustomGrid::CellName(grid->Col(), grid->Row());
        // Away and back by Shift+Tab: dropped, on the picked entry.
        Key(Qt::Key_Tab);
        EXPECT_FALSE(dropped());
        Key(Qt::Key_Tab, Qt::ShiftModifier);
        ASSERT_EQ(TKVCustomGrid::CellName(grid->Col(), grid->Row()), listCell);
        ASSERT_TRUE(dropped()) << "Shift+Tab onto an account cell drops its list";
        EXPECT_EQ(highlighted(), picked);
        // Tab on the dropped list closes it and moves on, the entry kept.
        Key(Qt::Key_Tab);
        EXPECT_FALSE(dropped());
        EXPECT_NE(TKVCustomGrid::CellName(grid->Col(), grid->Row()), listCell);
        EXPECT_EQ(cell()->CellType, actInputField);
        // Left out of the empty amount cell lands on the account: dropped.
        Key(Qt::Key_Left);
        ASSERT_EQ(TKVCustomGrid::CellName(grid->Col(), grid->Row()), listCell);
        ASSERT_TRUE(dropped()) << "an arrow onto an account cell drops its list";
        EXPECT_EQ(highlighted(), picked);
        Key(Qt::Key_Escape);
        EXPECT_FALSE(dropped());
        EXPECT_EQ(grid->Editor()->text(), picked);
        if (lists == 2) {
            // Ctrl+Tab from a dropped list leaves the grid; the list closes.
            Key(Qt::Key_Down, Qt::AltModifier);
            ASSERT_TRUE(dropped());
            Key(Qt::Key_Tab, Qt::ControlModifier);
            EXPECT_FALSE(dropped());
            EXPECT_FALSE(grid->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == grid)
                << FocusName().toStdString();
            break;
        }
    }
    EXPECT_EQ(lists, 2);
}

// ---------------------------------------------------------------------------
// Socratic play without hints

// Read under the accounting subject a socratic exercise has no hints: the
// last wrong try ends the exercise instead of waiting for a hint that no
// menu offers; a right answer ends it too.
TEST_F(AnswerFocus, ASocraticExerciseWithoutHintsPlaysToItsEnd)
{
    TSubject subject(qvkSubjectAccounting);
    ASSERT_NO_FATAL_FAILURE(OpenFile(Example(QStringLiteral("socratic-cogs.qvk"))));
    ASSERT_EQ(P().ProblemType, qvkSocraticEx);
    for (int attempt = 0; attempt < 6 && P().State == qvkWaitingInput; ++attempt) {
        ASSERT_TRUE(FocusedAnswer()) << FocusName().toStdString();
        auto *editor = dynamic_cast<TQVKEqEditorField *>(FocusedAnswer()->Control.data());
        ASSERT_TRUE(editor);
        editor->Clear();
        Type(QStringLiteral("1"));
        Key(Qt::Key_Return);
        if (auto *popup = qobject_cast<QWidget *>(P().PopupMessage.data()); popup && popup->isVisible())
            Key(Qt::Key_Return);
        Settle();
    }
    EXPECT_EQ(P().State, qvkComplete);
    EXPECT_NE(Panel->StatusText(), TQVKProblemPanel::SelectHintText);
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_TRUE(focus->isVisible() && focus->isEnabled()) << FocusName().toStdString();

    ASSERT_NO_FATAL_FAILURE(OpenFile(Example(QStringLiteral("socratic-cogs.qvk"))));
    auto *field = dynamic_cast<TQVKInputField *>(FocusedAnswer()->Object);
    ASSERT_TRUE(field);
    QString right;
    field->GetCorrectAnswerText(-1, right);
    Type(right.remove(QLatin1Char(' ')));
    Key(Qt::Key_Return);
    for (int i = 0; i < 6 && P().State == qvkPaused; ++i)
        Key(Qt::Key_Space);
    EXPECT_EQ(P().State, qvkComplete);
    EXPECT_TRUE(field->IsCorrect());
}

} // namespace
