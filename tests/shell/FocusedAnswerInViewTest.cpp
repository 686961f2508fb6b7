// A question opens at its top, its first line where the student starts
// reading, though the answer that takes the keyboard lies below. The frame
// scrolls, by the least amount, to an answer out of view only when the
// student works on it: types into it, moves to it with Tab, or gets it back
// wrong from a check; down and sideways.
#include "page/QVKFramePanel.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyPresenter.h"
#include "support/KeyScript.h"
#include "utils/KVMath.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

QString Example(const char *Name) { return QStringLiteral(LEDGERLY_TEST_DATA "/../examples/") + QLatin1String(Name); }

// Popups are read and closed with Enter.
class TEnterPresenter : public TKeyPresenter
{
public:
    TEnterPresenter() { AnswerKey(QStringLiteral("Popup message"), Qt::Key_Return); }
};

class FocusedAnswerInView : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }
    // Opens File in the player's first window size.
    void Open(const QString &File)
    {
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->LoadFile(File, false, false);
        ASSERT_TRUE(Panel->Problem());
        ShowAsThePlayerOpens(*Panel->Form());
    }
    void Shot(const QString &Name)
    {
        Panel->Form()->grab().save(
            QDir(QString::fromStdString(::testing::TempDir())).filePath(Name + QStringLiteral(".png")));
    }
    void TearDown() override
    {
        Panel.reset();
        Settle();
    }
    // The frame holding the focused widget, when it lies in a frame's text.
    static TQVKFramePanel *FrameOfFocus()
    {
        for (QWidget *w = QApplication::focusWidget(); w; w = w->parentWidget())
            if (auto *panel = qobject_cast<TQVKFramePanel *>(w))
                return panel;
        return nullptr;
    }
    // The focused widget lies wholly within its frame's visible part.
    static ::testing::AssertionResult FocusInView()
    {
        QWidget *focus = QApplication::focusWidget();
        TQVKFramePanel *panel = FrameOfFocus();
        if (!focus || !panel)
            return ::testing::AssertionFailure() << "the focus is in no frame";
        QWidget *port = panel->View()->viewport();
        const QRect r(focus->mapTo(port, QPoint(0, 0)), focus->size());
        if (!port->rect().contains(r))
            return ::testing::AssertionFailure()
                   << "the focused answer at " << r.x() << "," << r.y() << " " << r.width() << "x" << r.height()
                   << " lies outside the frame's " << port->width() << "x" << port->height();
        return ::testing::AssertionSuccess();
    }
    // The focused widget's place in its frame's visible part.
    static QRect FocusInPort()
    {
        QWidget *focus = QApplication::focusWidget();
        return QRect(focus->mapTo(FrameOfFocus()->View()->viewport(), QPoint(0, 0)), focus->size());
    }
    static void ScrollAway(TQVKFramePanel *Panel)
    {
        Panel->View()->SetVScrollPos(0);
        Panel->View()->SetHScrollPos(0);
        Settle();
    }

    TEnterPresenter Presenter;
    std::unique_ptr<TQVKProblemPanel> Panel;
};

} // namespace

// A question of thirty lines whose field ends the last one opens at its
// first line with the keys on the field; the first key typed brings the
// field up just far enough to show it, at the frame's foot.
TEST_F(FocusedAnswerInView, ATallQuestionOpensAtItsTopAndTypingShowsItsField)
{
    ASSERT_NO_FATAL_FAILURE(Open(QStringLiteral(LEDGERLY_TEST_DATA "/shell/tall-question.qvk")));
    TQVKFramePanel *frame = FrameOfFocus();
    ASSERT_TRUE(frame) << "the field does not have the focus";
    ASSERT_TRUE(frame->ScrollBarVisible()) << "the question fits its frame";
    EXPECT_EQ(frame->View()->VScrollPos(), 0) << "the question opened below its first line";
    EXPECT_FALSE(FocusInView()) << "the field is not below the frame's foot";
    Shot(QStringLiteral("tall-question-at-open"));

    Type(QStringLiteral("3"));
    EXPECT_TRUE(FocusInView());
    EXPECT_EQ(FocusInPort().bottom(), frame->View()->viewport()->rect().bottom()) << "not the least scroll";
    Shot(QStringLiteral("tall-question-typed"));

    // Scrolled back to the top by the student, the frame stays there
    // while nothing is typed; Shift alone types nothing.
    ScrollAway(frame);
    Key(Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_EQ(frame->View()->VScrollPos(), 0);
}

// The expense report at the player's first size opens at its title, its
// figures and charts in view; its answer, below them, has the keys. Tab
// onto the answer from the frame's text shows it; a wrong answer's popup,
// closed, gives the keys back to the answer, shown though the student had
// scrolled away.
TEST_F(FocusedAnswerInView, TheReportOpensAtItsTitleAndTabOrAWrongAnswerShowsTheField)
{
    RandomSeed(7);
    ASSERT_NO_FATAL_FAILURE(Open(Example("expense-analysis.qvk")));
    TQVKFramePanel *frame = FrameOfFocus();
    ASSERT_TRUE(frame) << "the first answer does not have the focus";
    QWidget *answer = QApplication::focusWidget();
    EXPECT_EQ(frame->View()->VScrollPos(), 0) << "the report opened below its title";
    EXPECT_FALSE(FocusInView()) << "the answer is in view at this size: the case shows nothing";
    Shot(QStringLiteral("report-at-open"));

    // A click on the frame's text, then Tab to the answer.
    frame->View()->setFocus(Qt::MouseFocusReason);
    ASSERT_NE(QApplication::focusWidget(), answer);
    ScrollAway(frame);
    for (int i = 0; i < 30 && QApplication::focusWidget() != answer; ++i)
        Key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), answer);
    EXPECT_TRUE(FocusInView());
    EXPECT_EQ(FocusInPort().bottom(), frame->View()->viewport()->rect().bottom()) << "not the least scroll";

    Type(QStringLiteral("1"));
    ScrollAway(frame);
    ASSERT_EQ(QApplication::focusWidget(), answer);
    Key(Qt::Key_Return);
    // A popup shown without a modal loop has the keyboard: Enter closes it.
    for (int i = 0; i < 2 && QApplication::focusWidget() != answer; ++i)
        Key(Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), answer);
    EXPECT_TRUE(FocusInView());
}

// A ledger wider than the frame opens at its left edge, the accounts'
// names in view, though its answer cells at the far end have the keys; the
// start, middle and end of the range show the table's columns; typing in
// a cell scrolls sideways to it.
TEST_F(FocusedAnswerInView, SidewaysToACellOfAWideTable)
{
    ASSERT_NO_FATAL_FAILURE(Open(QStringLiteral(LEDGERLY_TEST_DATA "/shell/wide-ledger.qvk")));
    TQVKFramePanel *frame = FrameOfFocus();
    ASSERT_TRUE(frame) << "the ledger does not have the focus";
    TRVView *view = frame->View();
    ASSERT_TRUE(frame->HasHorizontalRange());
    EXPECT_EQ(view->HScrollPos(), 0) << "the ledger opened away from its left edge";
    EXPECT_FALSE(FocusInView());
    QScrollBar *bar = view->horizontalScrollBar();
    for (const auto &[name, value] :
         {std::pair{"start", 0}, std::pair{"middle", bar->maximum() / 2}, std::pair{"end", bar->maximum()}}) {
        bar->setValue(value);
        Settle();
        Shot(QStringLiteral("wide-ledger-%1").arg(QLatin1String(name)));
    }
    // Typing in the cell brings it into view.
    bar->setValue(0);
    Settle();
    Type(QStringLiteral("5"));
    EXPECT_TRUE(FocusInView());
    EXPECT_GT(view->HScrollPos(), 0);
}
