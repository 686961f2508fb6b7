// A test item the test cannot show (a socratic exercise, a problem marked
// "notest") is not played: left by another item's button or by Submit Test,
// it is posted as not attempted and counted Incomplete, never as full
// points the student did nothing for. A played page that asks nothing is
// still right as it stands. Through the real panel against the loopback
// course server, by keys.
#include "CourseSession.h"

#include "shell/FrmNavigation.h"
#include "shell/FrmTestSummary.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyScript.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMessageBox>

namespace {

using B = TQVKProblemPanel::TButton;

// A problem of one field, marked not for tests.
QByteArray NotForTests()
{
    return QByteArrayLiteral("<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><meta name=\"notest\" value=\"yes\"/>"
                             "<objects><field name=\"x\" rule=\"numeric\"><solution><expr>6</expr></solution></field>"
                             "</objects><windows><window name=\"w\"><step name=\"ask\"><rvxml><document>"
                             "<text>Two times three: </text><control br=\"0\">x</control>"
                             "</document></rvxml></step></window></windows>"
                             "<layout type=\"full\"><frame window=\"w\"/></layout>"
                             "<controller><display step=\"ask\"/></controller></qvk>");
}

// A page that only tells.
QByteArray NoAnswers()
{
    return QByteArrayLiteral("<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><objects/>"
                             "<windows><window name=\"w\"><step name=\"read\"><rvxml><document>"
                             "<text>Read the notes on depreciation.</text>"
                             "</document></rvxml></step></window></windows>"
                             "<layout type=\"full\"><frame window=\"w\"/></layout>"
                             "<controller><display step=\"read\"/></controller></qvk>");
}

class UnplayedTestItem : public CourseSession
{
protected:
    void SetUp() override
    {
        CourseSession::SetUp();
        Write(QStringLiteral("n.qvk"), NotForTests());
        Write(QStringLiteral("t.qvk"), NoAnswers());
        Write(QStringLiteral("f.qvk"), TwoFieldItem(6, 6));
    }
    TQVKProblemPanel &Panel() const { return *Form->Panel(); }
    void Press(QWidget *Widget)
    {
        ASSERT_TRUE(Widget && Widget->isVisible());
        Widget->setFocus();
        Key(Qt::Key_Return);
        Settle();
    }
};

TEST_F(UnplayedTestItem, IsPostedAsNotAttemptedAndCountedIncomplete)
{
    struct TRow
    {
        const char *Case;
        const char *File;
        bool BySubmit; // left by Submit Test, else by the next item's button
        const char *Correct; // item 1's post
        const char *Warning; // Submit Test's question
        int Correct1, Incomplete;
        const char *Score;
    };
    const char *const two = "You still have 2 incomplete questions.  Are you sure you want to submit your test?";
    const char *const one = "You still have 1 incomplete question.  Are you sure you want to submit your test?";
    const TRow table[] = {
        {"socratic, item button", "s.qvk", false, "-1", two, 0, 2, "0% (0 of 4 pts)"},
        {"socratic, Submit Test", "s.qvk", true, "-1", two, 0, 2, "0% (0 of 4 pts)"},
        {"notest, item button", "n.qvk", false, "-1", two, 0, 2, "0% (0 of 4 pts)"},
        {"notest, Submit Test", "n.qvk", true, "-1", two, 0, 2, "0% (0 of 4 pts)"},
        {"played page without answers, item button", "t.qvk", false, "1", one, 1, 1, "50% (2 of 4 pts)"},
        {"played page without answers, Submit Test", "t.qvk", true, "1", one, 1, 1, "50% (2 of 4 pts)"},
    };
    for (const TRow &row : table) {
        SCOPED_TRACE(row.Case);
        TScriptedPresenter presenter;
        presenter.AnswerPopupsAsRead();
        Open(QStringLiteral(R"(<testresults partialcredit="yes">
  <ex id="1" points="2" file="%1"/>
  <ex id="2" points="2" file="f.qvk"/>
</testresults>)")
                 .arg(QLatin1String(row.File))
                 .toUtf8());
        ShowAsThePlayerOpens(*Form);
        const std::size_t before = Posts().size();
        if (!row.BySubmit) {
            ASSERT_TRUE(Panel().Navigation());
            Press(Panel().Navigation()->Button(1));
            ASSERT_EQ(Panel().ItemIndex, 1);
            ASSERT_EQ(Posts().size(), before + 1);
        }
        presenter.Expect(TQVKProblemPanelBase::SubmitKind, QMessageBox::Yes);
        Press(Panel().Button(B::btnSubmitTest));
        ASSERT_TRUE(Panel().ReviewMode);
        EXPECT_EQ(presenter.Last(TQVKProblemPanelBase::SubmitKind).Text, QLatin1String(row.Warning));

        const auto posts = Posts();
        ASSERT_GE(posts.size(), before + 1);
        EXPECT_EQ(posts[before].Param("item"), "1");
        EXPECT_EQ(posts[before].Param("correct"), row.Correct);
        EXPECT_DOUBLE_EQ(Panel().Items[0]->LastCorrect, row.Correct1 ? 2 : -1);

        const TQVKReviewSummary &summary = Panel().ReviewSummary();
        EXPECT_EQ(summary.Correct, row.Correct1);
        EXPECT_EQ(summary.Incorrect, 0);
        EXPECT_EQ(summary.Incomplete, row.Incomplete);
        ASSERT_TRUE(Panel().TestSummary());
        EXPECT_EQ(Panel().TestSummary()->Label("lblScore")->text(), QString::fromLatin1(row.Score));
        EXPECT_EQ(Panel().TestSummary()->Label("lblIncomplete")->text(), QString::number(row.Incomplete));
    }
}

} // namespace
