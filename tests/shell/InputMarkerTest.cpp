// The input marker: the arrow left of the frame that points at the line of
// the answer waiting with the keyboard. It follows the keys from answer to
// answer and the text as it scrolls, points at a table's current cell, and
// is hidden while no answer with a line of its own has the keys: on a
// multiple choice, once the problem no longer waits, and while the line is
// scrolled out of its frame.
#include "answers/controls/QVKAccountingGrid.h"
#include "page/QVKFramePanel.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyPresenter.h"
#include "support/KeyScript.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

QString Example(const char *Name) { return QStringLiteral(LEDGERLY_TEST_DATA "/../examples/") + QLatin1String(Name); }

class InputMarker : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }
    void TearDown() override
    {
        Panel.reset();
        Settle();
    }
    void Open(const QString &File)
    {
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->LoadFile(File, false, false);
        ASSERT_TRUE(Panel->Problem());
        ShowAsThePlayerOpens(*Panel->Form());
        Marker = Panel->Form()->findChild<QWidget *>(QStringLiteral("pnlArrowMarker"));
        ASSERT_TRUE(Marker);
    }
    // The answer control of the object named Name.
    QWidget *Control(const char *Name)
    {
        for (const auto &info : Panel->Problem()->ObjectManager->ControlInfos)
            if (info->Object && info->Object->Name() == QLatin1String(Name) && info->PropertyName.isEmpty())
                return qobject_cast<QWidget *>(info->Control.data());
        return nullptr;
    }
    static TQVKFramePanel *FrameOf(QWidget *W)
    {
        for (; W; W = W->parentWidget())
            if (auto *frame = qobject_cast<TQVKFramePanel *>(W))
                return frame;
        return nullptr;
    }
    // The marker's vertical middle and its left edge, in global
    // coordinates.
    int MarkerMiddle() const { return Marker->mapToGlobal(QPoint(0, Marker->height() / 2)).y(); }
    int MarkerLeft() const { return Marker->mapToGlobal(QPoint(0, 0)).x(); }
    // Shown beside the line Y (global) of W's frame: its middle on the
    // line, its left 6 pixels left of the frame's edge.
    ::testing::AssertionResult PointsAt(QWidget *W, int Y) const
    {
        TQVKFramePanel *frame = FrameOf(W);
        if (!frame)
            return ::testing::AssertionFailure() << "the control is in no frame";
        if (!Marker->isVisible())
            return ::testing::AssertionFailure() << "the marker is hidden";
        const int left = frame->mapToGlobal(QPoint(0, 0)).x() - 6;
        if (std::abs(MarkerMiddle() - Y) > 1 || MarkerLeft() != left)
            return ::testing::AssertionFailure()
                   << "the marker's middle is at " << MarkerMiddle() << " and its left at " << MarkerLeft() << ", not "
                   << Y << " and " << left;
        return ::testing::AssertionSuccess();
    }
    static int Middle(QWidget *W) { return W->mapToGlobal(QPoint(0, W->height() / 2)).y(); }

    TKeyPresenter Presenter;
    std::unique_ptr<TQVKProblemPanel> Panel;
    QWidget *Marker = nullptr;
};

} // namespace

// Two fields on lines of their own and a multiple choice: the marker
// points at the field with the keys, goes with Tab to the next one, hides
// on the choices, comes back with the keys, and goes when the answers are
// shown and nothing waits any more.
TEST_F(InputMarker, FollowsTheKeysFromFieldToFieldAndHidesOnChoices)
{
    ASSERT_NO_FATAL_FAILURE(Open(Example("interest.qvk")));
    QWidget *simple = Control("simple"), *compound = Control("compound"), *cheaper = Control("cheaper");
    ASSERT_TRUE(simple && compound && cheaper);
    ASSERT_EQ(QApplication::focusWidget(), simple);
    EXPECT_TRUE(PointsAt(simple, Middle(simple)));

    ASSERT_TRUE(TabTo(compound));
    EXPECT_TRUE(PointsAt(compound, Middle(compound)));
    EXPECT_GT(MarkerMiddle(), Middle(simple));

    QWidget *choice = nullptr;
    for (int i = 0; i < 10 && !choice; ++i) {
        Key(Qt::Key_Tab);
        if (cheaper->isAncestorOf(QApplication::focusWidget()))
            choice = QApplication::focusWidget();
    }
    ASSERT_TRUE(choice) << "Tab does not reach the choices";
    EXPECT_FALSE(Marker->isVisible()) << "the choices have no line to point at";

    ASSERT_TRUE(TabTo(simple));
    EXPECT_TRUE(PointsAt(simple, Middle(simple)));

    Panel->ForceAnswer();
    Settle();
    EXPECT_NE(Panel->Problem()->State, qvkWaitingInput);
    EXPECT_FALSE(Marker->isVisible()) << "nothing waits for an answer";
}

// In a journal the marker points at the row of the table's current cell,
// not at the middle of the whole table.
TEST_F(InputMarker, PointsAtTheCurrentCellOfATable)
{
    ASSERT_NO_FATAL_FAILURE(Open(Example("journal-entries.qvk")));
    QWidget *focus = QApplication::focusWidget();
    TQVKAccountingGrid *grid = nullptr;
    for (QWidget *w = focus; w && !grid; w = w->parentWidget())
        grid = dynamic_cast<TQVKAccountingGrid *>(w);
    ASSERT_TRUE(grid) << "the journal's table does not have the keys";
    ASSERT_TRUE(grid->HasCurrentCell());
    const QRect cell = grid->CellRect(grid->Col(), grid->Row());
    const int line = grid->mapToGlobal(grid->ClientToWidget(QPoint(0, (cell.top() + cell.bottom() + 1) / 2))).y();
    EXPECT_TRUE(PointsAt(grid, line));
    EXPECT_GT(std::abs(line - Middle(grid)), 2 * Marker->height()) << "the case shows nothing: the cell is the middle";
}

// A question taller than its frame opens at its top with the keys on the
// field below the frame's foot: no arrow points past the frame. Typing
// scrolls the field into view, and the arrow comes with it; scrolled away
// by the student, it goes again.
TEST_F(InputMarker, HiddenWhileItsLineIsScrolledOutOfTheFrame)
{
    ASSERT_NO_FATAL_FAILURE(Open(QStringLiteral(LEDGERLY_TEST_DATA "/shell/tall-question.qvk")));
    QWidget *field = QApplication::focusWidget();
    TQVKFramePanel *frame = FrameOf(field);
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->ScrollBarVisible());
    EXPECT_FALSE(Marker->isVisible());

    Type(QStringLiteral("3"));
    EXPECT_TRUE(PointsAt(field, Middle(field)));

    frame->View()->SetVScrollPos(0);
    Settle();
    EXPECT_FALSE(Marker->isVisible());
}
