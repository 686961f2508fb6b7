// The answer that takes the keyboard is in view: its frame scrolls to it,
// down and sideways, when the page opens, when Tab reaches it and when a
// popup gives the focus back, so that a student never types unseen.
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

TEST_F(FocusedAnswerInView, AtOpenOnTabAndAfterAPopup)
{
    // The draw of the report: its first answer opens below the charts, out
    // of view in this window size.
    RandomSeed(7);
    ASSERT_NO_FATAL_FAILURE(Open(Example("expense-analysis.qvk")));
    // At open: the answer has the keyboard and is in view.
    TQVKFramePanel *frame = FrameOfFocus();
    ASSERT_TRUE(frame) << "the first answer does not have the focus";
    QWidget *answer = QApplication::focusWidget();
    EXPECT_TRUE(FocusInView());
    EXPECT_GT(frame->View()->VScrollPos(), 0) << "the frame did not need to scroll";
    Shot(QStringLiteral("focused-answer-at-open"));

    // A click on the frame's text, which scrolls it to its top, then Tab
    // to the answer.
    frame->View()->setFocus(Qt::MouseFocusReason);
    ASSERT_NE(QApplication::focusWidget(), answer);
    ScrollAway(frame);
    for (int i = 0; i < 30 && QApplication::focusWidget() != answer; ++i)
        Key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), answer);
    EXPECT_TRUE(FocusInView());

    // A wrong answer's popup, closed by Enter, gives the focus back in view
    // though the student had scrolled away.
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

// A ledger wider than the frame: the frame scrolls sideways to its answer
// cells at its far end when it opens, and back when Tab leaves them for the
// buttons and returns; the start, middle and end of the range show the
// table's columns.
TEST_F(FocusedAnswerInView, SidewaysToACellOfAWideTable)
{
    ASSERT_NO_FATAL_FAILURE(Open(QStringLiteral(LEDGERLY_TEST_DATA "/shell/wide-ledger.qvk")));
    TQVKFramePanel *frame = FrameOfFocus();
    ASSERT_TRUE(frame) << "the ledger does not have the focus";
    TRVView *view = frame->View();
    ASSERT_TRUE(frame->HasHorizontalRange());
    EXPECT_TRUE(FocusInView());
    EXPECT_GT(view->HScrollPos(), 0) << "the answer cells at the far end are not in view";
    QScrollBar *bar = view->horizontalScrollBar();
    for (const auto &[name, value] :
         {std::pair{"start", 0}, std::pair{"middle", bar->maximum() / 2}, std::pair{"end", bar->maximum()}}) {
        bar->setValue(value);
        Settle();
        Shot(QStringLiteral("wide-ledger-%1").arg(QLatin1String(name)));
    }
    // Typing in the cell brings it back into view.
    bar->setValue(0);
    Settle();
    Type(QStringLiteral("5"));
    EXPECT_TRUE(FocusInView());
}
