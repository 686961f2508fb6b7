// The break-even plotting example in a student's hands, through the panel:
// the point moved with the arrow keys on the graph, Enter checking it as
// Check Answer does, a wrong try and then the right one, and three wrong
// tries ending the question with the correct point shown.
#include "graphs/QVKXYCursor.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "utils/HostHooks.h"
#include "support/ScriptedPresenter.h"
#include "utils/QVKStrings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMetaObject>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

class XYCursorExamplePlay : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }
    void SetUp() override
    {
        Presenter.AnswerPopupsAsRead();
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->Form()->resize(882, 600);
        Panel->Form()->show();
        Panel->LoadFile(QStringLiteral(LEDGERLY_TEST_DATA "/../examples/plot-break-even.qvk"), false, false);
        ASSERT_TRUE(Panel->Problem());
        Answer = dynamic_cast<TQVKXYCursor *>(P().FindObject(QStringLiteral("be")));
        ASSERT_TRUE(Answer);
        ASSERT_TRUE(GraphWidget());
        Answer->FirstPoint(X, Y);
    }
    void TearDown() override
    {
        // The page placed anew never counts as a second cursor.
        EXPECT_FALSE(Presenter.Transcript().contains(QLatin1String("XY-Cursors")))
            << Presenter.Transcript().toStdString();
        Panel.reset();
    }

    TQVKProblem &P() { return *Panel->Problem(); }
    // The graph as the page shows it now: the panel places the page anew
    // when the question ends.
    QWidget *GraphWidget()
    {
        for (const auto &info : P().ObjectManager->ControlInfos)
            if (info->Object && info->Object->Name() == QLatin1String("cvp") && info->PropertyName.isEmpty())
                return qobject_cast<QWidget *>(info->Control.data());
        return nullptr;
    }
    void Key(int K, int Times = 1)
    {
        for (int i = 0; i < Times; ++i) {
            QWidget *graph = GraphWidget();
            ASSERT_TRUE(graph);
            QKeyEvent press(QEvent::KeyPress, K, Qt::NoModifier);
            QApplication::sendEvent(graph, &press);
            if ((graph = GraphWidget())) {
                QKeyEvent release(QEvent::KeyRelease, K, Qt::NoModifier);
                QApplication::sendEvent(graph, &release);
            }
        }
        QCoreApplication::processEvents();
    }
    // The cursor from where it stands to (ToX, ToY) by the arrow keys.
    void MoveBy(int Right, int Up)
    {
        Key(Right > 0 ? Qt::Key_Right : Qt::Key_Left, std::abs(Right));
        Key(Up > 0 ? Qt::Key_Up : Qt::Key_Down, std::abs(Up));
    }

    TScriptedPresenter Presenter;
    std::unique_ptr<TQVKProblemPanel> Panel;
    TQVKXYCursor *Answer = nullptr;
    double X = 0, Y = 0; // the break-even point
};

} // namespace

TEST_F(XYCursorExamplePlay, EnterChecksAWrongTryThenTheRightPoint)
{
    EXPECT_EQ(P().State, qvkWaitingInput);
    EXPECT_EQ(Panel->StatusText(), LoadQVKString(sqvkGraphCursorMove));
    ASSERT_TRUE(Panel->Button(TQVKProblemPanel::TButton::btnCheckAnswer)->isEnabled())
        << "the cursor starts plotted: there is an answer to check";
    // One hundred units short: wrong, and the question goes on.
    MoveBy(int(X) - 1, int(Y));
    Key(Qt::Key_Return);
    EXPECT_FALSE(Answer->Correct);
    EXPECT_EQ(P().State, qvkWaitingInput);
    EXPECT_FALSE(Answer->Cursor.isNull()) << "a wrong try keeps the cursor";
    // Onto the crossing: right, and the cursor gives way to a black marker.
    MoveBy(1, 0);
    EXPECT_EQ(Answer->ValueX, X);
    Key(Qt::Key_Return);
    EXPECT_TRUE(Answer->Correct);
    EXPECT_TRUE(Answer->Finished);
    EXPECT_EQ(P().State, qvkComplete);
    EXPECT_TRUE(Answer->Cursor.isNull());
    EXPECT_FALSE(Answer->AnswerMarker.isNull());
    EXPECT_FALSE(P().WrongAnswersShown);
    // Keys on a graph still shown after the end check nothing.
    if (GraphWidget()) {
        Key(Qt::Key_Return, 3);
        Key(Qt::Key_Delete);
    }
    EXPECT_EQ(P().State, qvkComplete);
}

TEST_F(XYCursorExamplePlay, WrongToTheEndShowsTheCorrectPoint)
{
    // The origin is never the break-even point (fixed costs are positive).
    for (int tries = 0; tries < 5 && P().State == qvkWaitingInput; ++tries)
        Key(Qt::Key_Return);
    EXPECT_EQ(P().State, qvkComplete);
    EXPECT_FALSE(Answer->Correct);
    EXPECT_TRUE(P().WrongAnswersShown);
    EXPECT_FALSE(Answer->AnswerMarker.isNull()) << "the red marker at the correct point";
    EXPECT_TRUE(Panel->StatusText().contains(QLatin1String("Roll your mouse over the red indicators")))
        << Panel->StatusText().toStdString();
    EXPECT_EQ(Answer->ValueX, 0);
    EXPECT_EQ(Answer->ValueY, 0);
}
