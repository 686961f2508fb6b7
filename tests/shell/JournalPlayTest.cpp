// The journal example in a student's hands, through the panel and the real
// grid, by keyboard alone: Tab from cell to cell, Down, Home and Enter in
// the account lists, amounts typed, Ctrl+Tab out of the grid to Check
// Answer.
#include "answers/controls/QVKAccountingGrid.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "shell/FrmCalculator.h"
#include "shell/FrmLearningAides.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKPrinter.h"
#include "shell/QVKProblemPanel.h"
#include "platform/richtext/RVView.h"
#include "utils/HostHooks.h"
#include "support/PdfText.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void Key(int K, Qt::KeyboardModifiers Mods = Qt::NoModifier, const QString &Text = QString())
{
    QWidget *target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr) << "nothing has the focus";
    QKeyEvent press(QEvent::KeyPress, K, Mods, Text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, K, Mods, Text);
    QApplication::sendEvent(target, &release);
}

void Type(const QString &Text)
{
    for (QChar c : Text)
        Key(c.isDigit() ? Qt::Key_0 + (c.unicode() - u'0') : int(c.unicode()), Qt::NoModifier, QString(c));
}

class JournalPlay : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }
    void SetUp() override
    {
        Presenter.AnswerPopupsAsRead();
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->Form()->resize(882, 522);
        Panel->Form()->show();
        QApplication::setActiveWindow(Panel->Form());
        Panel->LoadFile(QStringLiteral(LEDGERLY_TEST_DATA "/../examples/journal-entries.qvk"), false, false);
        ASSERT_TRUE(Panel->Problem());
        for (const auto &info : Panel->Problem()->ObjectManager->ControlInfos)
            if (auto *grid = dynamic_cast<TQVKAccountingGrid *>(info->Control.data()); grid && !grid->OutputMode &&
                                                                                     !grid->ResponseMode) {
                Grid = grid;
                Info = info.get();
                Table = dynamic_cast<TQVKAccountingTable *>(info->Object);
                break;
            }
        ASSERT_TRUE(Grid);
        ASSERT_TRUE(Table);
        ASSERT_EQ(Table->Name(), "journal");
    }

    // Fills every input cell from the first by keyboard; Amount gives what
    // to type in a number cell whose right answer is Right (empty: none).
    void FillIn(const std::function<QString(TQVKAccountingCell *Cell, const QString &Right)> &Amount)
    {
        Grid->setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        int inputs = 0;
        for (TQVKAccountingRow *row : Table->Rows)
            for (TQVKAccountingCell *cell : row->Cells)
                inputs += cell && cell->IsInputCell();
        for (int i = 0; i < inputs; ++i) {
            TQVKAccountingCell *cell = Grid->GetCellAt(Grid->Col(), Grid->Row());
            ASSERT_TRUE(cell && cell->IsInputCell()) << TKVCustomGrid::CellName(Grid->Col(), Grid->Row()).toStdString();
            if (cell->CellType == actInputList) {
                Key(Qt::Key_Down);
                ASSERT_TRUE(Grid->Editor()->ListVisible());
                Key(Qt::Key_Home); // the blank item standing first
                for (int k = 0; k <= cell->ListItem; ++k)
                    Key(Qt::Key_Down);
                Key(Qt::Key_Return);
            } else {
                QString right;
                cell->GetCorrectText(right);
                Type(Amount(cell, right));
            }
            Key(Qt::Key_Tab);
        }
        // Round the grid and back at its first input cell.
        EXPECT_EQ(TKVCustomGrid::CellName(Grid->Col(), Grid->Row()), "B2");
        Key(Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_FALSE(Grid->isAncestorOf(QApplication::focusWidget()));
        EXPECT_NE(QApplication::focusWidget(), Grid);
    }
    void CheckAnswer()
    {
        auto *check = Panel->Button(TQVKProblemPanel::TButton::btnCheckAnswer);
        ASSERT_TRUE(check->isEnabled());
        check->click();
        if (auto *popup = qobject_cast<QWidget *>(Panel->Problem()->PopupMessage.data()))
            popup->close();
        QApplication::processEvents();
    }

    TScriptedPresenter Presenter;
    std::unique_ptr<TQVKProblemPanel> Panel;
    TQVKAccountingGrid *Grid = nullptr;
    TQVKControlInfo *Info = nullptr;
    TQVKAccountingTable *Table = nullptr;
};

} // namespace

TEST_F(JournalPlay, TheRightEntriesTypedByKeyboardEarnEveryPoint)
{
    ASSERT_NO_FATAL_FAILURE(FillIn([](TQVKAccountingCell *, const QString &Right) { return Right; }));
    EXPECT_EQ(Table->GetPoints(), 16);
    EXPECT_EQ(Table->CheckAnswer(Info), qvkAnswerCorrect);
    EXPECT_DOUBLE_EQ(Table->EarnedPoints, 16);
    ASSERT_NO_FATAL_FAILURE(CheckAnswer());
    EXPECT_TRUE(Table->IsCorrect());
    EXPECT_TRUE(Table->IsFinished());
    EXPECT_FALSE(Grid->Options().testFlag(goEditing));
}

// In an assignment's printout the journal is printed with the student's
// work, as every item that a test may show: a problem kept out of tests
// prints a message in its place and "N/A" on the answer sheet.
TEST_F(JournalPlay, AnAssignmentsPrintoutHoldsTheStudentsJournal)
{
    bool typed = false;
    ASSERT_NO_FATAL_FAILURE(FillIn([&](TQVKAccountingCell *, const QString &Right) {
        if (Right.isEmpty() || typed)
            return Right;
        typed = true;
        return QStringLiteral("11111");
    }));
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("homework.pdf"));
    TQVKPrinter printer;
    printer.SetDevice(TPrintDevice::CreatePdf(out));
    printer.ShowPrintDialog = false;
    printer.AnswerSheet = true;
    printer.PrintProblems({Panel->Problem()}, nullptr, false);
    const QString text = PdfText(out);
    EXPECT_FALSE(text.contains(QStringLiteral("not suitable for printing"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("N/A"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("11111"))) << text.toStdString();
}

TEST_F(JournalPlay, OneWrongAmountAndOneLeftBlankEarnTheirShare)
{
    int amounts = 0;
    QString wrongTyped;
    ASSERT_NO_FATAL_FAILURE(FillIn([&](TQVKAccountingCell *, const QString &Right) {
        if (Right.isEmpty())
            return QString();
        ++amounts;
        if (amounts == 2) {
            wrongTyped = QStringLiteral("1,001");
            return wrongTyped;
        }
        return amounts == 5 ? QString() : Right;
    }));
    EXPECT_EQ(Table->CheckAnswer(Info), qvkAnswerIncorrect);
    // 16 cells count, 14 of them right.
    EXPECT_DOUBLE_EQ(Table->EarnedPoints, 14);
    // The answers are part of the saved answer state.
    EXPECT_TRUE(Panel->Problem()->SaveReviewData().contains(wrongTyped.toUtf8()));
}

// The journal as the calculator's target: the grid has the focus on an
// amount cell with no editor open, the student opens the calculator from
// the side panel, computes by keyboard and sends; the number lands in the
// cell's editor (opened for it) and in the cell's answer, and the
// calculator sits by that cell, not by the whole table.
TEST_F(JournalPlay, TheCalculatorSendsIntoTheCurrentAmountCell)
{
    Grid->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    TQVKAccountingCell *cell = nullptr;
    for (int i = 0; i < 40; ++i) {
        cell = Grid->GetCellAt(Grid->Col(), Grid->Row());
        if (cell && cell->CellType == actInputField)
            break;
        Key(Qt::Key_Tab);
    }
    ASSERT_TRUE(cell && cell->CellType == actInputField);
    Grid->HideEditor(true);
    ASSERT_FALSE(Grid->Editor() && Grid->Editor()->isVisible());
    ASSERT_EQ(QApplication::focusWidget(), Grid);
    const QString before = cell->Response;

    TFrmLearningAides *aides = Panel->LearningAides();
    ASSERT_TRUE(aides);
    QAbstractButton *open = aides->Button(TFrmLearningAides::laCalculator);
    ASSERT_TRUE(open && open->isVisible());
    const QPointF at = QRectF(open->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, open->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(open, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, open->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(open, &release);
    QApplication::processEvents();

    TfrmCalculator *calc = Panel->Calculator();
    ASSERT_TRUE(calc && calc->isVisible());
    EXPECT_EQ(calc->Target(), Grid);
    ASSERT_EQ(QApplication::focusWidget(), calc);
    // By the cell: its left edge, under it (or over it when there is no
    // room below).
    const QRect cellRect(Grid->mapToGlobal(Grid->ClientToWidget(Grid->CellRect(Grid->Col(), Grid->Row()).topLeft())),
                         Grid->CellRect(Grid->Col(), Grid->Row()).size());
    const QRect placed = calc->frameGeometry();
    EXPECT_TRUE(placed.top() == cellRect.bottom() + 1 || placed.bottom() + 1 == cellRect.top()) << placed.top();
    EXPECT_TRUE(placed.left() == cellRect.left() ||
                placed.right() == calc->screen()->availableGeometry().right())
        << placed.left() << " " << cellRect.left();

    Type(QStringLiteral("125"));
    Key(Qt::Key_Asterisk, Qt::NoModifier, QStringLiteral("*"));
    Type(QStringLiteral("8"));
    Key(Qt::Key_Return);
    ASSERT_EQ(calc->DisplayText(), QStringLiteral("1000"));

    // What the student sees: the calculator beside the journal cell.
    QImage shot = Panel->Form()->grab().toImage();
    {
        QPainter p(&shot);
        p.drawPixmap(calc->mapToGlobal(QPoint(0, 0)) - Panel->Form()->mapToGlobal(QPoint(0, 0)), calc->grab());
    }
    EXPECT_TRUE(shot.save(QStringLiteral(LEDGERLY_BUILD_DIR "/calculator-journal.png")));

    calc->Button(QStringLiteral("send"))->click();
    QApplication::processEvents();
    TQVKAccountingInPlaceEdit *editor = Grid->Editor();
    ASSERT_TRUE(editor && editor->isVisible());
    EXPECT_EQ(editor->text(), QStringLiteral("1000"));
    EXPECT_EQ(editor->cursorPosition(), 4);
    EXPECT_EQ(cell->Response, QStringLiteral("1000"));
    EXPECT_NE(cell->Response, before);

    // A list cell is not typed into: the send leaves it alone.
    QApplication::setActiveWindow(Panel->Form());
    Grid->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    for (int i = 0; i < 40; ++i) {
        Key(Qt::Key_Tab);
        TQVKAccountingCell *c = Grid->GetCellAt(Grid->Col(), Grid->Row());
        if (c && c->CellType == actInputList)
            break;
    }
    TQVKAccountingCell *list = Grid->GetCellAt(Grid->Col(), Grid->Row());
    ASSERT_TRUE(list && list->CellType == actInputList);
    const int choice = list->Choice;
    calc->SetTarget(Grid);
    calc->Button(QStringLiteral("send"))->click();
    EXPECT_EQ(list->Choice, choice);
    EXPECT_TRUE(list->Response.isEmpty() || list->Response != QStringLiteral("1000"));
}

// A test plays every step of its item before the hand-in, so a step that
// showed the right journal would show a student in a test the answers to
// copy: as a test item the example asks for the journal and never shows
// the right one.
TEST(JournalAsTestItem, NeverShowsTheRightJournal)
{
    StartLedgerly();
    TScriptedPresenter presenter;
    presenter.AnswerPopupsAsRead();
    TQVKProblemPanel panel;
    panel.Form()->resize(882, 522);
    panel.Form()->show();
    panel.LoadFile(QStringLiteral(LEDGERLY_TEST_DATA "/../examples/journal-entries.qvk"), true, false);
    ASSERT_TRUE(panel.Problem());
    int asked = 0;
    for (const auto &info : panel.Problem()->ObjectManager->ControlInfos) {
        auto *grid = dynamic_cast<TQVKAccountingGrid *>(info->Control.data());
        EXPECT_FALSE(grid && grid->OutputMode) << "the right journal is shown";
        asked += grid && !grid->OutputMode && !grid->ResponseMode && info->Object->Name() == QLatin1String("journal");
    }
    EXPECT_EQ(asked, 1) << "the journal is not asked for";
    QStringList shown;
    for (TRVView *view : panel.Form()->findChildren<TRVView *>())
        shown << view->LinearText();
    EXPECT_FALSE(shown.join(QLatin1Char('|')).contains(QStringLiteral("The right journal")));
}
