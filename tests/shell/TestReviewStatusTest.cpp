// The status under a reviewed test item, through the real panel against the
// loopback course server: the picture says the score the item was given,
// whether the item's problem was kept from the play (a timed test that ran
// out of time) or loaded again for the review, and an essay item shows its
// grade or nothing until it is graded.
#include "CourseSession.h"

#include "answers/controls/QVKEssayControls.h"
#include "answers/controls/QVKInputFieldControls.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "shell/FrmNavigation.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyScript.h"
#include "support/ScriptedPresenter.h"

#include <QLabel>
#include <QMessageBox>

namespace {

// Status pictures: 0 incorrect, 1 correct, 2 changed by the publisher,
// 4 partly correct; -1 none.
const QString Complete = QStringLiteral("This question is complete.");
const QString RollOver = QStringLiteral("Roll your mouse over the red indicators to see incorrect answers.");

// Two fields worth a point each, both answered 6.
QByteArray TwoFields()
{
    return QByteArrayLiteral("<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><objects>"
                             "<field name=\"x\" rule=\"numeric\"><solution><expr>6</expr></solution></field>"
                             "<field name=\"y\" rule=\"numeric\"><solution><expr>6</expr></solution></field>"
                             "</objects><windows><window name=\"w\"><step name=\"ask\"><rvxml><document>"
                             "<text>Two times three: </text><control br=\"0\">x</control>"
                             "<text>Three times two: </text><control br=\"0\">y</control>"
                             "</document></rvxml></step></window></windows>"
                             "<layout type=\"full\"><frame window=\"w\"/></layout>"
                             "<controller><display step=\"ask\"/></controller></qvk>");
}

QByteArray Essay()
{
    return QByteArrayLiteral("<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><objects><essay name=\"why\"/></objects>"
                             "<windows><window name=\"w\"><step name=\"ask\"><rvxml><document>"
                             "<text>Explain why.</text><control>why</control>"
                             "</document></rvxml></step></window></windows>"
                             "<layout type=\"full\"><frame window=\"w\"/></layout>"
                             "<controller><display step=\"ask\"/></controller></qvk>");
}

class TestReviewStatus : public CourseSession
{
protected:
    void SetUp() override
    {
        CourseSession::SetUp();
        Write(QStringLiteral("f.qvk"), TwoFields());
        Write(QStringLiteral("e.qvk"), Essay());
    }
    TQVKProblemPanel &Panel() const { return *Form->Panel(); }
    // Types each text into the fields of the page in turn.
    void Answer(const QStringList &Texts)
    {
        QList<TQVKEqEditorField *> fields;
        for (const auto &info : Panel().Problem()->ObjectManager->ControlInfos)
            if (auto *field = dynamic_cast<TQVKEqEditorField *>(info->Control.data()))
                fields << field;
        ASSERT_EQ(fields.size(), Texts.size());
        for (int i = 0; i < Texts.size(); ++i) {
            fields[i]->setFocus();
            TypeText(Texts[i]);
        }
    }
    // Goes to item Index in review by its navigation button and Enter.
    void Review(int Index)
    {
        ASSERT_TRUE(Panel().Navigation());
        TNavButton *button = Panel().Navigation()->Button(Index);
        ASSERT_TRUE(button && button->Info && button->Info->Ordinal == Index);
        button->setFocus();
        Key(Qt::Key_Return);
        ASSERT_EQ(Panel().ItemIndex, Index);
        ASSERT_TRUE(Panel().Problem());
    }
    QString Hint() const
    {
        auto *image = Panel().Form()->findChild<QLabel *>(QStringLiteral("imgCorrect"));
        return image ? image->toolTip() : QStringLiteral("(no picture)");
    }
};

// A timed test runs out of time with every item played: each is reviewed
// from the problem kept in its slot, and the picture follows the score each
// item was posted with.
TEST_F(TestReviewStatus, AnItemKeptFromATestThatRanOutOfTimeShowsItsScore)
{
    struct TRow
    {
        bool PartialCredit;
        int Images[4]; // partial, full, zero, essay
    };
    const TRow table[] = {
        {true, {4, 1, 0, -1}},
        {false, {0, 1, 0, -1}},
    };
    for (const TRow &row : table) {
        SCOPED_TRACE(row.PartialCredit ? "partial credit" : "no partial credit");
        TScriptedPresenter presenter;
        presenter.AnswerPopupsAsRead();
        Open(QStringLiteral(R"(<testresults timelimit="10" partialcredit="%1">
  <ex id="1" points="4" file="f.qvk"/>
  <ex id="2" points="4" file="f.qvk"/>
  <ex id="3" points="4" file="f.qvk"/>
  <ex id="4" points="2" essay="yes" file="e.qvk"/>
</testresults>)")
                 .arg(row.PartialCredit ? QStringLiteral("yes") : QStringLiteral("no"))
                 .toUtf8());
        ShowAsThePlayerOpens(*Form);
        const std::size_t before = Posts().size();
        Answer({QStringLiteral("6"), QStringLiteral("7")});
        Form->SelectItem(1);
        Answer({QStringLiteral("6"), QStringLiteral("6")});
        Form->SelectItem(2);
        Answer({QStringLiteral("5"), QStringLiteral("7")});
        Form->SelectItem(3);
        auto essays = Panel().Form()->findChildren<TQVKEssayControl *>();
        ASSERT_EQ(essays.size(), 1);
        essays.front()->RichViewEdit->setFocus();
        TypeText(QStringLiteral("Because."));

        // The time runs out: the item on screen is posted and the test handed in.
        presenter.Expect(TPlayerActiveForm::TimeUpKind, int(QMessageBox::Ok));
        Clock.Advance(20000);
        ASSERT_TRUE(Panel().ReviewMode);
        const auto posts = Posts();
        ASSERT_EQ(posts.size(), before + 5);
        EXPECT_EQ(posts[before].Param("correct"), "0.5");
        EXPECT_EQ(posts[before + 1].Param("correct"), "1");
        EXPECT_EQ(posts[before + 2].Param("correct"), "0");
        EXPECT_EQ(posts[before + 3].Param("item"), "4");

        // Each page is marked as it is shown: a wrong answer beside its
        // correct one; an essay has none to show.
        const QString statuses[4] = {RollOver, Complete, RollOver, Complete};
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i + 1);
            Review(i);
            EXPECT_EQ(Panel().StatusImageIndex(), row.Images[i]);
            EXPECT_EQ(Panel().StatusText(), statuses[i]);
        }
    }
}

// A handed-in test reviewed from the server: each item is loaded again with
// its saved answers and its page marked, and the picture still says the
// item's recorded score; an instructor sees when the problem now takes the
// answers the item was scored down for, and an essay shows its grade once it
// has one.
TEST_F(TestReviewStatus, AnItemLoadedForReviewShowsTheScoreItWasGiven)
{
    // The saved answers of the two fields, as a homework posts them.
    const auto save = [this](const QString &File, const QStringList &Texts) {
        TScriptedPresenter presenter;
        presenter.AnswerPopupsAsRead();
        Open("<HomeworkResults><ex id=\"1\" points=\"2\" file=\"f.qvk\"/></HomeworkResults>");
        ShowAsThePlayerOpens(*Form);
        Answer(Texts);
        const std::size_t before = Posts().size();
        Panel().Button(TQVKProblemPanel::btnCheckAnswer)->click();
        Settle();
        // A wrong answer with tries left is recorded as the student leaves it.
        if (Panel().Problem()->State != qvkComplete)
            Form->RecordResult(Panel().Problem(), 0);
        ASSERT_GT(Posts().size(), before);
        Write(File, QByteArray::fromStdString(Posts().back().Param("data")));
    };
    save(QStringLiteral("right.xml"), {QStringLiteral("6"), QStringLiteral("6")});
    save(QStringLiteral("half.xml"), {QStringLiteral("6"), QStringLiteral("7")});

    struct TRow
    {
        const char *Case;
        const char *Root; // attributes of the list's root
        const char *Item; // attributes of its first item
        int Image;
        QString Status;
        bool PublisherHint;
    };
    const char *const handedIn = R"(handedin="12/14/2026 9:00 AM" partialcredit="yes")";
    const char *const noCredit = R"(handedin="12/14/2026 9:00 AM")";
    const TRow table[] = {
        // Nothing saved: the empty fields get their correct answers shown.
        {"zero", handedIn, R"(points="4" lastcorrect="0" file="f.qvk")", 0, RollOver, false},
        {"partial score", handedIn, R"(points="4" lastcorrect="2" file="f.qvk" answers="half.xml")", 4, RollOver,
         false},
        {"partial score without partial credit", noCredit,
         R"(points="4" lastcorrect="2" file="f.qvk" answers="half.xml")", 0, RollOver, false},
        {"full score the page no longer gives", handedIn, R"(points="4" lastcorrect="4" file="f.qvk")", 1, RollOver,
         false},
        {"partial score the page now gives in full", handedIn,
         R"(points="4" lastcorrect="2" file="f.qvk" answers="right.xml")", 4, Complete, false},
        {"the same seen by the instructor", R"(profview="yes" partialcredit="yes")",
         R"(points="4" lastcorrect="2" file="f.qvk" answers="right.xml")", 2, Complete, true},
        {"essay not graded", handedIn, R"(points="2" essay="yes" lastcorrect="0" file="e.qvk")", -1, Complete, false},
        {"essay graded in full", handedIn, R"(points="2" essay="yes" graded="yes" lastcorrect="2" file="e.qvk")", 1,
         Complete, false},
        {"essay graded in part", handedIn, R"(points="2" essay="yes" graded="yes" lastcorrect="1.5" file="e.qvk")", 4,
         Complete, false},
        {"essay graded 0", handedIn, R"(points="2" essay="yes" graded="yes" lastcorrect="0" file="e.qvk")", 0,
         Complete, false},
    };
    for (const TRow &row : table) {
        SCOPED_TRACE(row.Case);
        TScriptedPresenter presenter;
        presenter.AnswerPopupsAsRead();
        Open(QStringLiteral("<testresults %1><ex id=\"1\" %2/><ex id=\"2\" points=\"1\" file=\"f.qvk\"/></testresults>")
                 .arg(QLatin1String(row.Root), QLatin1String(row.Item))
                 .toUtf8());
        ShowAsThePlayerOpens(*Form);
        ASSERT_TRUE(Panel().ReviewMode);
        Review(1);
        Review(0);
        EXPECT_EQ(Panel().StatusImageIndex(), row.Image);
        EXPECT_EQ(Panel().StatusText(), row.Status);
        if (row.PublisherHint) {
            EXPECT_TRUE(Hint().startsWith(QStringLiteral("This problem has been updated by the Publisher")))
                << Hint().toStdString();
        } else {
            EXPECT_EQ(Hint(), QString());
        }
    }
}

} // namespace
