// The loan schedule example in a student's hands: the time line and the
// collection are displays the keyboard passes over, they keep what they show
// through a wrong answer's popup and a resize, and the page stays usable by
// keys around them.
#include "answers/QVKCollection.h"
#include "answers/controls/QVKCollectionControls.h"
#include "answers/controls/QVKInputFieldControls.h"
#include "answers/controls/QVKTimelineControls.h"
#include "expr/QVKValue.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyPresenter.h"
#include "support/KeyScript.h"
#include "support/ScriptedPresenter.h"

#include <QApplication>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <vector>

namespace {

bool InsideDisplay(QWidget *W)
{
    for (; W; W = W->parentWidget())
        if (dynamic_cast<TQVKTimelineControl *>(W) || dynamic_cast<TQVKCollectionControl *>(W))
            return true;
    return false;
}

} // namespace

class TimelineCollectionKeys : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }
    void TearDown() override
    {
        Panel.reset();
        Settle();
    }
    TQVKProblem &P() { return *Panel->Problem(); }

    TKeyPresenter Presenter;
    std::unique_ptr<TQVKProblemPanel> Panel = std::make_unique<TQVKProblemPanel>();
};

TEST_F(TimelineCollectionKeys, DisplaysAreSkippedByTheKeysAndSurviveAPopupAndAResize)
{
    Panel->LoadFile(QStringLiteral(LEDGERLY_TEST_DATA "/../examples/loan-schedule.qvk"), false, false);
    ASSERT_TRUE(Panel->Problem());
    Panel->Form()->resize(882, 522);
    Panel->Form()->show();
    Panel->Form()->activateWindow();
    Settle();

    // The schedule in the first step, and the collection in the second
    // showing the object its variable picks (view 3 is past the two items:
    // the schedule, by default).
    std::vector<TQVKTimelineControl *> timelines;
    std::vector<TQVKCollectionControl *> collections;
    for (QWidget *w : Panel->Form()->findChildren<QWidget *>()) {
        if (auto *t = dynamic_cast<TQVKTimelineControl *>(w))
            timelines.push_back(t);
        if (auto *c = dynamic_cast<TQVKCollectionControl *>(w))
            collections.push_back(c);
    }
    ASSERT_GE(timelines.size(), 1u);
    ASSERT_EQ(collections.size(), 1u);
    TQVKCollectionControl *collection = collections.front();
    TQVKTimelineControl *schedule = timelines.front();
    EXPECT_TRUE(schedule->isVisible());
    EXPECT_FALSE(schedule->isEnabled());
    ASSERT_TRUE(collection->HostedObject());
    TQVKValue view;
    P().GetObjectValue(QStringLiteral("view"), false, view);
    EXPECT_EQ(collection->HostedObject()->Name(),
              QStringList({"interest_rule", "payment_rule", "schedule"}).value(view.ToInteger() - 1));
    EXPECT_TRUE(collection->HostedControl()->isVisible());
    EXPECT_FALSE(collection->isEnabled());
    const QSize scheduleSize = schedule->size();
    QWidget *hosted = collection->HostedControl();

    // The focus waits in the answer field; Tab and Shift+Tab never stop on a
    // display.
    auto *field = dynamic_cast<TQVKEqEditorField *>(QApplication::focusWidget());
    ASSERT_TRUE(field);
    for (int press = 0; press < 6; ++press) {
        Key(Qt::Key_Tab, press % 2 ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_FALSE(InsideDisplay(QApplication::focusWidget())) << press;
    }
    field->setFocus();
    Settle();

    // A wrong answer: its popup closes by Escape; the displays are
    // refreshed but keep their objects.
    const int popups = Presenter.Count(QStringLiteral("Popup message"));
    Type(QStringLiteral("1"));
    Key(Qt::Key_Return);
    ASSERT_EQ(Presenter.Count(QStringLiteral("Popup message")), popups + 1);
    ASSERT_TRUE(P().PopupMessage);
    Key(Qt::Key_Escape);
    EXPECT_FALSE(P().PopupMessage);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(collection->HostedControl(), hosted) << "the same object keeps its control";
    EXPECT_EQ(schedule->size(), scheduleSize);

    // A narrower and a wider page: the time line keeps its own size, the
    // collection follows what it hosts.
    for (const QSize size : {QSize(600, 522), QSize(1100, 600)}) {
        Panel->Form()->resize(size);
        Settle();
        EXPECT_EQ(schedule->size(), scheduleSize);
        EXPECT_EQ(collection->size(), collection->HostedControl()->size());
    }
}
