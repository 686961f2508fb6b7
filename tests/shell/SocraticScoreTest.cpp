// A socratic exercise is scored by the points the student keeps: only a
// hint bought costs points. Where no hint is sold (the accounting subject
// reads no socratic data), a wrong last try ends the step as in any
// exercise and earns nothing; under finance the last wrong try waits for a
// hint, and the hint's cost is what the student loses. Played in the real
// panel from every place that posts it, and read back from the server.
#include "CourseSession.h"

#include "answers/QVKInputField.h"
#include "answers/controls/QVKInputFieldControls.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKStep.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyScript.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractButton>

namespace {

using B = TQVKProblemPanel::TButton;

struct TSubject
{
    TQVKSubject Saved = TQVKProblem::Subject;
    explicit TSubject(TQVKSubject S) { TQVKProblem::Subject = S; }
    ~TSubject() { TQVKProblem::Subject = Saved; }
};

enum class TWhere { Homework, ExerciseList, SingleProblem };
// Wrong answers are "1"; the finance plays buy the formula hint (10 points)
// once the tries are spent and answer it right.
enum class TPlay { RightFirst, WrongThenRight, WrongEveryTry, WrongEveryTryThenHint };

class SocraticScore : public CourseSession
{
protected:
    TQVKProblem *Problem() const { return Form->Panel()->Problem(); }

    void OpenAt(TWhere Where)
    {
        switch (Where) {
        case TWhere::Homework:
            Open(R"(<HomeworkResults><ex id="1" points="2" file="s.qvk"/></HomeworkResults>)");
            break;
        case TWhere::ExerciseList:
            Open(R"(<navigation><ex id="9" sectionid="4" file="s.qvk"/></navigation>)");
            break;
        case TWhere::SingleProblem:
            // The problem's own address with a results address: homework
            // of one problem, with no list and no item score.
            Write(QStringLiteral("list.xml"), "<HomeworkResults/>");
            Form = std::make_unique<TPlayerActiveForm>();
            Form->resize(900, 640);
            Form->show();
            Form->Source = Server->Url(QStringLiteral("/s.qvk"));
            Form->GetResultsURL = Server->Url(QStringLiteral("/results?list=list.xml"));
            Form->SubmitURL = Server->Url(QStringLiteral("/submit"));
            Form->ServerParams = QStringLiteral("course=demo");
            Form->Start();
            ASSERT_NE(Problem(), nullptr);
            ASSERT_TRUE(Form->Panel()->HomeworkMode);
            break;
        }
        ASSERT_EQ(Problem()->ProblemType, qvkSocraticEx);
    }

    // The open answer field of the step shown.
    TQVKControlInfo *OpenField() const
    {
        for (const auto &info : Problem()->ObjectManager->ControlInfos)
            if (dynamic_cast<TQVKEqEditorField *>(info->Control.data()) && info->Object->IsAnswerControl(info.get()))
                return info.get();
        return nullptr;
    }

    // Types Text (the right answer when empty) and presses Check Answer.
    void Check(QString Text = QString())
    {
        TQVKControlInfo *info = OpenField();
        ASSERT_TRUE(info) << "no answer field open";
        if (Text.isEmpty()) {
            static_cast<TQVKInputField *>(info->Object)->GetCorrectAnswerText(-1, Text);
            Text.remove(QLatin1Char(' '));
        }
        auto *editor = static_cast<TQVKEqEditorField *>(info->Control.data());
        editor->Clear();
        editor->TypeText(Text);
        QAbstractButton *check = Form->Panel()->Button(B::btnCheckAnswer);
        ASSERT_TRUE(check->isVisible() && check->isEnabled());
        check->click();
        Settle();
    }

    void Play(TPlay How)
    {
        const QString wrong = QStringLiteral("1");
        switch (How) {
        case TPlay::RightFirst:
            Check();
            break;
        case TPlay::WrongThenRight:
            Check(wrong);
            Check();
            break;
        case TPlay::WrongEveryTry:
            for (int i = 0; i < 5 && Problem()->State == qvkWaitingInput; ++i)
                ASSERT_NO_FATAL_FAILURE(Check(wrong));
            break;
        case TPlay::WrongEveryTryThenHint: {
            ASSERT_NO_FATAL_FAILURE(Play(TPlay::WrongEveryTry));
            ASSERT_EQ(Problem()->State, qvkWaitingHint);
            auto *step = dynamic_cast<TQVKStep *>(Problem()->CurrentStep);
            ASSERT_TRUE(step && step->Socratic);
            TQVKSocraticHint *formula = step->Socratic->FindHint(QStringLiteral("formula"));
            ASSERT_TRUE(formula);
            formula->Select();
            Check();
            break;
        }
        }
        while (Problem()->State == qvkPaused)
            Form->Panel()->Button(B::btnContinue)->click();
    }
};

} // namespace

TEST_F(SocraticScore, TheRecordCarriesThePointsEarned)
{
    struct TCase
    {
        TWhere Where;
        TQVKSubject Subject;
        TPlay How;
        const char *Result;       // "result" posted
        const char *PointsLeft;   // "ptsremaining" posted (exercise lists only)
        double ItemScore;         // the homework item's score of 2 points; -1: not read
    };
    const TWhere hw = TWhere::Homework, list = TWhere::ExerciseList, single = TWhere::SingleProblem;
    const TQVKSubject acc = qvkSubjectAccounting, fin = qvkSubjectFinance;
    const TCase cases[] = {
        {hw, acc, TPlay::RightFirst, "1", "", 2},
        {hw, acc, TPlay::WrongThenRight, "1", "", 2},
        {hw, acc, TPlay::WrongEveryTry, "0", "", 0},
        {list, acc, TPlay::RightFirst, "1", "100", 0},
        {list, acc, TPlay::WrongThenRight, "1", "100", 0},
        {list, acc, TPlay::WrongEveryTry, "0", "0", 0},
        {single, acc, TPlay::RightFirst, "1", "", 0},
        {single, acc, TPlay::WrongThenRight, "1", "", 0},
        {single, acc, TPlay::WrongEveryTry, "0", "", 0},
        // Where hints are sold, a wrong last try waits for one, and the
        // points it cost are all the student loses.
        {hw, fin, TPlay::RightFirst, "1", "", 2},
        {hw, fin, TPlay::WrongEveryTryThenHint, "0.9", "", -1},
        {list, fin, TPlay::WrongEveryTryThenHint, "0", "90", 0},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "where " << int(c.Where) << ", subject " << int(c.Subject) << ", play "
                                        << int(c.How));
        TSubject subject(c.Subject);
        Server = std::make_unique<TCourseServer>(Root.path());
        ASSERT_NO_FATAL_FAILURE(OpenAt(c.Where));
        TScriptedPresenter presenter;
        presenter.AnswerPopupsAsRead();
        ASSERT_NO_FATAL_FAILURE(Play(c.How));
        EXPECT_EQ(Problem()->State, qvkComplete);

        // Where no hint is sold, no message asks for one.
        if (c.Subject == acc) {
            for (const TScriptedPresenter::TShown &shown : presenter.Shown)
                EXPECT_FALSE(shown.Text.contains(QLatin1String("hint"))) << shown.Text.toStdString();
        }
        if (c.How == TPlay::WrongEveryTry && c.Subject == acc) {
            const QStringList texts = presenter.Texts(QStringLiteral("Popup message"));
            ASSERT_EQ(texts.size(), 2) << presenter.Transcript().toStdString();
            EXPECT_TRUE(texts[0].contains(QLatin1String("Please try again."))) << texts[0].toStdString();
            EXPECT_TRUE(texts[1].contains(QLatin1String("Sorry, your answer is not correct.")))
                << texts[1].toStdString();
        }

        ASSERT_FALSE(Posts().empty());
        const TCourseServer::TRequest post = Posts().back();
        EXPECT_EQ(post.Param("result"), c.Result) << post.Body;
        EXPECT_EQ(post.Param("ptsremaining"), c.PointsLeft) << post.Body;
        if (c.Where == list) {
            EXPECT_EQ(post.Param("socratic"), "1");
        } else {
            EXPECT_EQ(post.Param("state"), "2") << post.Body;
        }
        if (c.Where == hw && c.ItemScore >= 0) {
            EXPECT_DOUBLE_EQ(Form->Panel()->Items[0]->LastCorrect, c.ItemScore);
            EXPECT_EQ(Form->Panel()->Items[0]->InProgress, 0);
        }
        Form.reset();
    }
}
