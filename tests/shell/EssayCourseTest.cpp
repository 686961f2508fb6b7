// Essays on a course page, played through the real panel against the
// loopback course server: the score an item shows is the score it posts
// (an essay's points count in the item's total, and it earns nothing until
// the instructor grades it), and an essay posted with the item's saved
// answers comes back whole, every character, when the item is opened again
// from what was posted.
#include "CourseSession.h"

#include "answers/QVKInputField.h"
#include "answers/controls/QVKEssayControls.h"
#include "answers/controls/QVKInputFieldControls.h"
#include "platform/richtext/RVView.h"
#include "problem/QVKProblem.h"
#include "shell/FrmLearningAides.h"
#include "shell/FrmNavigation.h"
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

// Homework: an essay's points count in the item's total though it earns
// nothing until the instructor grades it, so the item's score in the panel,
// the host's result, the posted "result" and the item's button all give the
// graded answers' share of the whole. An item holding an answered essay is
// not all correct: without partial credit it scores 0. Its button shows the
// same face when the item is opened again from what was posted and what the
// server recorded.
TEST_F(EssayCourse, AHomeworkItemShowsTheScoreItPosts)
{
    struct TRow
    {
        const char *Case;
        const char *File;
        const char *Field; // typed into the field, none without one
        bool PartialCredit;
        const char *Result;
        double Points;
        const char *Shown;
        int Face; // of the item's button, the current item
    };
    // Button faces of the current item: zero score 3, partial score 4, each
    // plus 5 for the current item.
    const TRow table[] = {
        {"essay alone", "e.qvk", "", true, "0", 0, "0 of 2 pts", 8},
        {"essay and a right answer", "m.qvk", "6", true, "0.5", 2, "2 of 4 pts", 9},
        {"essay and a wrong answer", "m.qvk", "7", true, "0", 0, "0 of 4 pts", 8},
        {"essay and a right answer, no partial credit", "m.qvk", "6", false, "0", 0, "0 of 4 pts", 8},
    };
    for (const TRow &row : table) {
        SCOPED_TRACE(row.Case);
        TScriptedPresenter presenter;
        presenter.AnswerPopupsAsRead();
        const int points = QByteArray(row.File) == "e.qvk" ? 2 : 4;
        const QString list = QStringLiteral("<HomeworkResults partialcredit=\"%1\"><ex id=\"21\" points=\"%2\" "
                                            "file=\"%3\"%4/></HomeworkResults>")
                                 .arg(row.PartialCredit ? QStringLiteral("yes") : QStringLiteral("no"))
                                 .arg(points)
                                 .arg(QLatin1String(row.File));
        Open(list.arg(QString()).toUtf8());
        const std::size_t before = Posts().size();
        Posted.clear();
        Answer(QStringLiteral("Because two threes are six."), QString::fromLatin1(row.Field));
        // A wrong answer with tries left finishes nothing yet: the student
        // gives up the item, as on leaving it, and it is recorded as it stands.
        if (Panel().Problem()->State != qvkComplete)
            Form->RecordResult(Panel().Problem(), 0);
        // The page never blames the essay.
        EXPECT_FALSE(presenter.Last(QStringLiteral("Popup message")).Text.contains(QStringLiteral("Sorry")));
        ASSERT_GT(Posts().size(), before);
        EXPECT_EQ(Posts().back().Param("result"), row.Result);
        EXPECT_EQ(Posts().back().Param("item"), "1");
        ASSERT_FALSE(Posted.empty());
        EXPECT_EQ(Posted.back().second, QString::fromLatin1(row.Result));
        const TQVKExerciseInfo &item = *Panel().Items[0];
        EXPECT_DOUBLE_EQ(item.LastCorrect, row.Points);
        ASSERT_TRUE(Panel().LearningAides());
        EXPECT_EQ(Panel().LearningAides()->lblExercisePoints->text(), QString::fromLatin1(row.Shown));
        ASSERT_TRUE(Panel().Navigation());
        EXPECT_EQ(Panel().Navigation()->Button(0)->GetImageIndex(), row.Face);

        // Opened again: the server serves the answers it was sent and the
        // score it recorded for the item.
        const std::string data = Posts().back().Param("data");
        Write(QStringLiteral("saved.xml"), QByteArray::fromStdString(data));
        Open(list
                 .arg(QStringLiteral(" lastcorrect=\"%1\" inprogress=\"0\" answers=\"saved.xml\"")
                          .arg(QString::fromStdString(Posts().back().Param("result")).toDouble() * points))
                 .toUtf8());
        ASSERT_TRUE(Panel().Problem()->ReviewDataLoaded) << data;
        EXPECT_EQ(Panel().Navigation()->Button(0)->GetImageIndex(), row.Face);
        EXPECT_EQ(Panel().LearningAides()->lblExercisePoints->text(), QString::fromLatin1(row.Shown));
    }
}

// A test posts the essay's item as its share of the item's points (an
// essay alone 0, beside a right answer a half); the item and the summary
// count that share with partial credit and 0 without. An item of an essay
// alone stays counted as ungraded until the instructor grades it.
TEST_F(EssayCourse, ATestsSummaryCountsWhatWasPosted)
{
    struct TRow
    {
        bool PartialCredit;
        double Second; // the second item's points
        const char *Score;
        int Correct, Partial, Incorrect;
    };
    const TRow table[] = {
        {true, 2, "33.3% (2 of 6 pts)", 0, 1, 0},
        {false, 0, "0% (0 of 6 pts)", 0, 0, 1},
    };
    for (const TRow &row : table) {
        SCOPED_TRACE(row.PartialCredit ? "partial credit" : "no partial credit");
        TScriptedPresenter presenter;
        presenter.AnswerPopupsAsRead();
        Open(QStringLiteral(R"(<testresults partialcredit="%1" useplaintext="yes">
  <ex id="31" points="2" essay="yes" file="e.qvk"/>
  <ex id="32" points="4" file="m.qvk"/>
</testresults>)")
                 .arg(row.PartialCredit ? QStringLiteral("yes") : QStringLiteral("no"))
                 .toUtf8());
        const std::size_t before = Posts().size();
        Posted.clear();
        Answer(QStringLiteral("Because."), QString(), false);
        Panel().NextQuestion();
        Settle();
        ASSERT_EQ(Posts().size(), before + 1);
        EXPECT_EQ(Posts().back().Param("item"), "1");
        EXPECT_EQ(Posts().back().Param("correct"), "0");
        EXPECT_DOUBLE_EQ(Panel().Items[0]->LastCorrect, 0);

        Answer(QStringLiteral("Because."), QStringLiteral("6"), false);
        Panel().SubmitTest(false);
        Settle();
        const auto posts = Posts();
        ASSERT_EQ(posts.size(), before + 3);
        EXPECT_EQ(posts[before + 1].Param("item"), "2");
        // The share of the item's answer points, with or without credit for it.
        EXPECT_EQ(posts[before + 1].Param("correct"), "0.5");
        ASSERT_GE(Posted.size(), 2u);
        EXPECT_EQ(Posted[1].second, QStringLiteral("0.5"));
        EXPECT_DOUBLE_EQ(Panel().Items[1]->LastCorrect, row.Second);
        const TQVKReviewSummary &summary = Panel().ReviewSummary();
        EXPECT_EQ(summary.TotalPoints, 6);
        EXPECT_DOUBLE_EQ(summary.EarnedPoints, row.Second);
        EXPECT_EQ(summary.Ungraded, 1);
        EXPECT_EQ(summary.Correct, row.Correct);
        EXPECT_EQ(summary.PartiallyCorrect, row.Partial);
        EXPECT_EQ(summary.Incorrect, row.Incorrect);
        ASSERT_TRUE(Panel().TestSummary());
        EXPECT_EQ(Panel().TestSummary()->Label("lblScore")->text(), QString::fromLatin1(row.Score));
    }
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

// A character beyond the basic plane written as references to its two
// UTF-16 halves ("&#55357;&#56832;", as writers counting code units write
// it) reads as the one character wherever the player reads text: the
// problem's Unicode text and a plain paragraph of its rich text, and the
// saved answers' essay and field answer. A half without its partner reads
// as U+FFFD with a line in the log; the document is never refused, nor are
// the student's answers lost.
TEST_F(EssayCourse, HalvesOfAPairReadAsOneCharacter)
{
    TScriptedPresenter presenter;
    presenter.AnswerPopupsAsRead();
    const QString problem = QString::fromUtf8(Problem(true));
    const QString replacement(QChar::ReplacementCharacter);
    const struct
    {
        const char *Name;
        const char *Reference;
        QString Read;
        int LogLines; // per place
    } cases[] = {
        {"a pair", "&#55357;&#56832;", QString::fromUtf8("\xF0\x9F\x98\x80"), 0},
        {"a pair in hexadecimal", "&#xD83D;&#xde00;", QString::fromUtf8("\xF0\x9F\x98\x80"), 0},
        {"a lone high half", "&#55357;-", replacement + QLatin1Char('-'), 1},
        {"a lone low half", "&#56832;", replacement, 1},
        {"a low half before a high half", "&#56832;&#55357;", replacement + replacement, 2},
        {"a high half at the end", "&#xD83D;", replacement, 1},
    };
    // The answers a first session posts: a field answer and an essay, each
    // then given the references at its end.
    Write(QStringLiteral("plain.qvk"), Problem(true));
    Open("<HomeworkResults><ex id=\"21\" points=\"4\" file=\"plain.qvk\"/></HomeworkResults>");
    // An essay beyond the code page is Unicode text ("utext").
    Answer(QString::fromUtf8("Q\xE2\x82\xB9"), QStringLiteral("6"));
    ASSERT_FALSE(Posts().empty());
    const QString posted = QString::fromStdString(Posts().back().Param("data"));
    ASSERT_TRUE(posted.contains(QLatin1String(">Q&#8377;<")) && posted.contains(QLatin1String("value=\"6\"")))
        << posted.toStdString();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString ref = QString::fromLatin1(c.Reference);
        // The problem's "utext" and a "text" paragraph, each ending so.
        QString document = problem;
        document.replace(QLatin1String("<text>Explain why.</text>"),
                         QStringLiteral("<utext>U") + ref + QStringLiteral("</utext><text>T") + ref
                             + QStringLiteral("</text><text>Explain why.</text>"));
        Write(QStringLiteral("h.qvk"), document.toUtf8());
        QString saved = posted;
        saved.replace(QLatin1String(">Q&#8377;<"), QStringLiteral(">Q&#8377;") + ref + QLatin1Char('<'));
        saved.replace(QLatin1String("value=\"6\""), QStringLiteral("value=\"6") + ref + QLatin1Char('"'));
        Write(QStringLiteral("saved.xml"), saved.toUtf8());
        Open("<HomeworkResults><ex id=\"21\" points=\"4\" file=\"h.qvk\" answers=\"saved.xml\"/></HomeworkResults>");
        TQVKProblem *loaded = Panel().Problem();
        ASSERT_TRUE(loaded);
        EXPECT_FALSE(Panel().LoadErrorShown());
        QStringList shown;
        for (TRVView *view : Panel().Form()->findChildren<TRVView *>())
            shown << view->LinearText();
        EXPECT_TRUE(shown.join(QLatin1Char('|')).contains(QStringLiteral("U") + c.Read + QStringLiteral("\nT") + c.Read))
            << shown.join(QLatin1Char('|')).toStdString();
        ASSERT_TRUE(loaded->ReviewDataLoaded) << saved.toStdString();
        ASSERT_TRUE(Essay());
        EXPECT_EQ(Essay()->RichViewEdit->LinearText(), QString::fromUtf8("Q\xE2\x82\xB9") + c.Read);
        auto *field = dynamic_cast<TQVKInputField *>(loaded->FindObject(QStringLiteral("x")));
        ASSERT_TRUE(field);
        EXPECT_EQ(field->Response, QStringLiteral("6") + c.Read);
        // One line for each half left alone, in the problem and in the
        // saved answers.
        EXPECT_EQ(int(loaded->Log.filter(QStringLiteral("is read as U+FFFD")).size()), 4 * c.LogLines)
            << loaded->Log.join(QLatin1Char('\n')).toStdString();
    }
}

// An essay written beyond Western Europe and corrected by keys: emoji, a
// family joined by U+200D and a flag are moved over and removed whole, so
// what is posted holds every character the student sees, and no half of one
// (no U+FFFD), and comes back so.
TEST_F(EssayCourse, AnEssayEditedByKeysIsPostedWithWholeCharacters)
{
    TScriptedPresenter presenter;
    presenter.AnswerPopupsAsRead();
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString family =
        QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7");
    const QString flag = QString::fromUtf8("\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5");
    Open("<HomeworkResults><ex id=\"21\" points=\"2\" file=\"e.qvk\"/></HomeworkResults>");
    ASSERT_TRUE(Essay());
    Essay()->RichViewEdit->setFocus();
    // As an emoji picker commits them: a character of several code points
    // comes as one text.
    for (const QString &typed : {QStringLiteral("A"), smile, QStringLiteral("B"), family, QStringLiteral("C"), flag,
                                 QStringLiteral("D")}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        QApplication::sendEvent(QApplication::focusWidget(), &press);
    }
    ASSERT_EQ(Essay()->RichViewEdit->LinearText(), QStringLiteral("A") + smile + "B" + family + "C" + flag + "D");
    Key(Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b")); // D
    Key(Qt::Key_Left);                                              // before the flag
    Type(QStringLiteral("x"));
    Key(Qt::Key_Left);
    Key(Qt::Key_Left);
    Key(Qt::Key_Left);   // before the family
    Key(Qt::Key_Delete); // the family
    Key(Qt::Key_Left);
    Key(Qt::Key_Left); // before the smile
    Type(QStringLiteral("y"));
    const QString essay = QStringLiteral("Ay") + smile + "BCx" + flag;
    EXPECT_EQ(Essay()->RichViewEdit->LinearText(), essay);
    Panel().Button(B::btnCheckAnswer)->click();
    Settle();
    ASSERT_FALSE(Posts().empty());
    const std::string data = Posts().back().Param("data");
    EXPECT_NE(data.find("Ay&#128512;BCx&#127471;&#127477;"), std::string::npos) << data;
    EXPECT_EQ(data.find("&#65533;"), std::string::npos) << data;

    Write(QStringLiteral("saved.xml"), QByteArray::fromStdString(data));
    Open("<HomeworkResults><ex id=\"21\" points=\"2\" file=\"e.qvk\" answers=\"saved.xml\"/></HomeworkResults>");
    ASSERT_TRUE(Panel().Problem()->ReviewDataLoaded) << data;
    ASSERT_TRUE(Essay());
    EXPECT_EQ(Essay()->RichViewEdit->LinearText(), essay);
}

} // namespace
