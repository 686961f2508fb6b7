// Essays on a course page, played through the real panel against the
// loopback course server: the score an item shows is the score it posts
// (an essay earns nothing automatically and its points are not among those
// the automatic score is taken of), and an essay posted with the item's
// saved answers comes back whole, every character, when the item is opened
// again from what was posted.
#include "CourseSession.h"

#include "answers/controls/QVKEssayControls.h"
#include "answers/controls/QVKInputFieldControls.h"
#include "problem/QVKProblem.h"
#include "shell/FrmLearningAides.h"
#include "shell/FrmTestSummary.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyScript.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

namespace {

using B = TQVKProblemPanel::TButton;

// An essay alone, or beside a field (2 x 3), on the problem's one step.
QByteArray Problem(bool WithField)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><objects>"
                          "<field name=\"x\" rule=\"numeric\"><solution><expr>6</expr></solution></field>"
                          "<essay name=\"why\"/></objects>"
                          "<windows><window name=\"w\"><step name=\"ask\"><rvxml><document>%1"
                          "<text>Explain why.</text><control>why</control></document></rvxml></step></window></windows>"
                          "<layout type=\"full\"><frame window=\"w\"/></layout>"
                          "<controller><display step=\"ask\"/></controller></qvk>")
        .arg(WithField ? QStringLiteral("<text>Two times three: </text><control br=\"0\">x</control>") : QString())
        .toUtf8();
}

class EssayCourse : public CourseSession
{
protected:
    void SetUp() override
    {
        CourseSession::SetUp();
        Write(QStringLiteral("e.qvk"), Problem(false));
        Write(QStringLiteral("m.qvk"), Problem(true));
    }
    TQVKProblemPanel &Panel() { return *Form->Panel(); }
    TQVKEssayControl *Essay()
    {
        for (auto *control : Panel().Form()->findChildren<TQVKEssayControl *>())
            if (control->PropSuffix.isEmpty())
                return control;
        return nullptr;
    }
    // Writes EssayText (and FieldText into the field, when there is one)
    // and presses Check Answer (a test has none: its items are graded when
    // left).
    void Answer(const QString &EssayText, const QString &FieldText = QString(), bool Check = true)
    {
        if (!FieldText.isEmpty()) {
            auto fields = Panel().Form()->findChildren<TQVKEqEditorField *>();
            ASSERT_FALSE(fields.isEmpty());
            fields.front()->setFocus();
            TypeText(FieldText);
        }
        ASSERT_TRUE(Essay());
        Essay()->RichViewEdit->setFocus();
        TypeText(EssayText);
        if (!Check)
            return;
        Panel().Button(B::btnCheckAnswer)->click();
        Settle();
    }
};

// Homework with partial credit: the item's score in the panel, the host's
// result and the posted "result" are one figure. An essay alone posts 0 (its
// points wait for the instructor's grade), never the full points on the
// panel beside a 0 in the gradebook; beside a right answer the essay's
// points are left out of the share, so the right answer scores in full.
TEST_F(EssayCourse, AHomeworkItemShowsTheScoreItPosts)
{
    struct TRow
    {
        const char *Case;
        const char *File;
        const char *Field; // typed into the field, none without one
        const char *Result;
        double Points;
        const char *Shown;
    };
    const TRow table[] = {
        {"essay alone", "e.qvk", "", "0", 0, "0 of 2 pts"},
        {"essay and a right answer", "m.qvk", "6", "1", 4, "4 of 4 pts"},
        {"essay and a wrong answer", "m.qvk", "7", "0", 0, "0 of 4 pts"},
    };
    for (const TRow &row : table) {
        SCOPED_TRACE(row.Case);
        TScriptedPresenter presenter;
        presenter.AnswerPopupsAsRead();
        const int points = QByteArray(row.File) == "e.qvk" ? 2 : 4;
        Open(QStringLiteral("<HomeworkResults partialcredit=\"yes\"><ex id=\"21\" points=\"%1\" file=\"%2\"/>"
                            "</HomeworkResults>")
                 .arg(points)
                 .arg(QLatin1String(row.File))
                 .toUtf8());
        const std::size_t before = Posts().size();
        Answer(QStringLiteral("Because two threes are six."), QString::fromLatin1(row.Field));
        // A wrong answer with tries left finishes nothing yet: the student
        // gives up the item, as on leaving it, and it is recorded as it stands.
        if (Panel().Problem()->State != qvkComplete)
            Form->RecordResult(Panel().Problem(), 0);
        ASSERT_GT(Posts().size(), before);
        EXPECT_EQ(Posts().back().Param("result"), row.Result);
        ASSERT_FALSE(Posted.empty());
        EXPECT_EQ(Posted.back().second, QString::fromLatin1(row.Result));
        const TQVKExerciseInfo &item = *Panel().Items[0];
        EXPECT_DOUBLE_EQ(item.LastCorrect, row.Points);
        ASSERT_TRUE(Panel().LearningAides());
        EXPECT_EQ(Panel().LearningAides()->lblExercisePoints->text(), QString::fromLatin1(row.Shown));
    }
}

// A test: an item of an essay alone posts "correct" 0 and counts nothing in
// the summary until the instructor grades it (it is counted ungraded); a
// right answer beside an essay counts in full.
TEST_F(EssayCourse, ATestsSummaryCountsWhatWasPosted)
{
    TScriptedPresenter presenter;
    presenter.AnswerPopupsAsRead();
    Open(R"(<testresults partialcredit="yes" useplaintext="yes">
  <ex id="31" points="2" essay="yes" file="e.qvk"/>
  <ex id="32" points="4" file="m.qvk"/>
</testresults>)");
    Answer(QStringLiteral("Because."), QString(), false);
    Panel().NextQuestion();
    Settle();
    ASSERT_FALSE(Posts().empty());
    EXPECT_EQ(Posts().back().Param("item"), "1");
    EXPECT_EQ(Posts().back().Param("correct"), "0");
    EXPECT_DOUBLE_EQ(Panel().Items[0]->LastCorrect, 0);

    Answer(QStringLiteral("Because."), QStringLiteral("6"), false);
    Panel().SubmitTest(false);
    Settle();
    const auto posts = Posts();
    ASSERT_GE(posts.size(), 3u);
    EXPECT_EQ(posts[posts.size() - 2].Param("item"), "2");
    EXPECT_EQ(posts[posts.size() - 2].Param("correct"), "1");
    EXPECT_DOUBLE_EQ(Panel().Items[1]->LastCorrect, 4);
    const TQVKReviewSummary &summary = Panel().ReviewSummary();
    EXPECT_EQ(summary.TotalPoints, 6);
    EXPECT_DOUBLE_EQ(summary.EarnedPoints, 4);
    EXPECT_EQ(summary.Ungraded, 1);
    EXPECT_EQ(summary.Correct, 1);
    ASSERT_TRUE(Panel().TestSummary());
    EXPECT_EQ(Panel().TestSummary()->Label("lblScore")->text(), QStringLiteral("66.7% (4 of 6 pts)"));
}

// What is posted reads back as what was saved: the essay, euro sign, an
// emoji beyond the basic plane and accented letters included, comes back
// whole when the item is opened from the answers the server received.
TEST_F(EssayCourse, APostedEssayComesBackWhole)
{
    TScriptedPresenter presenter;
    presenter.AnswerPopupsAsRead();
    const QString essay = QString::fromUtf8(
        "Costs fell by 5 \xE2\x82\xAC \xF0\x9F\x98\x80 \xE2\x80\x94 caf\xC3\xA9, na\xC3\xAFve & <ok>.");
    Open("<HomeworkResults><ex id=\"21\" points=\"2\" file=\"e.qvk\"/></HomeworkResults>");
    Answer(essay);
    ASSERT_EQ(Panel().Problem()->State, qvkComplete);
    ASSERT_FALSE(Posts().empty());
    const std::string data = Posts().back().Param("data");
    ASSERT_FALSE(data.empty());

    // The server keeps the answers it was sent and serves them back.
    Write(QStringLiteral("saved.xml"), QByteArray::fromStdString(data));
    Open("<HomeworkResults><ex id=\"21\" points=\"2\" file=\"e.qvk\" answers=\"saved.xml\"/></HomeworkResults>");
    ASSERT_TRUE(Panel().Problem()->ReviewDataLoaded) << data;
    ASSERT_TRUE(Essay());
    EXPECT_EQ(Essay()->RichViewEdit->LinearText(), essay);
}

} // namespace
