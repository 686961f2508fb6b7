// An essay among graded answers, played with the keyboard through the real
// panel: an answered essay is kept for the instructor and is never a wrong
// answer (no "Sorry", no try again, the step goes on as the graded answers
// decide) though it is not a right one (the problem records 0); the essay's references only show it, so
// checking a step that shows them leaves the student's essay as it was; and
// the essay, euro sign and emoji included, comes back after a save.
#include "answers/QVKEssay.h"
#include "answers/controls/QVKEssayControls.h"
#include "answers/controls/QVKInputFieldControls.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "problem/QVKStep.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyScript.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using B = TQVKProblemPanel::TButton;

const QString Popup = QStringLiteral("Popup message");
const QString CorrectPopup = QStringLiteral("Correct popup");

// An essay asked on its own step or beside a field (2 x 3, two tries), then
// a summary that shows the essay and its sample answer by reference.
QByteArray Exercise(bool WithField)
{
    const QString field = WithField ? QStringLiteral("<text>Two times three: </text><control br=\"0\">x</control>")
                                    : QString();
    return QStringLiteral(
               "<?xml version=\"1.0\"?>\n<qvk version=\"1.0\"><objects>"
               "<field name=\"x\" rule=\"numeric\" maxtries=\"2\"><solution><expr>6</expr></solution></field>"
               "<essay name=\"why\"><sampleanswermsg><display step=\"sample\"/></sampleanswermsg></essay></objects>"
               "<windows><window name=\"w\">"
               "<step name=\"ask\"><rvxml><document>%1<text>Explain why.</text><control>why</control>"
               "</document></rvxml></step>"
               "<step name=\"summary\"><rvxml><document><text>You wrote:</text><control>why.response</control>"
               "<text>A sample answer:</text><control>why.output</control></document></rvxml></step>"
               "<step name=\"sample\"><rvxml><document><text>Because it is.</text></document></rvxml></step>"
               "</window></windows><layout type=\"full\"><frame window=\"w\"/></layout><controller>"
               "<display step=\"ask\"/><display step=\"summary\"/></controller></qvk>")
        .arg(field)
        .toUtf8();
}

// With LEDGERLY_SHOT_DIR set, keeps a picture of what the test looked at.
void Shot(const QString &Name, QWidget *Widget)
{
    const QByteArray dir = qgetenv("LEDGERLY_SHOT_DIR");
    if (!dir.isEmpty())
        Widget->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/essay-grading-") + Name
                            + QStringLiteral(".png"));
}

class EssayGrading : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }
    void TearDown() override
    {
        Panel.reset();
        Settle();
    }
    void Open(const QByteArray &Stream, bool Homework)
    {
        Panel.reset();
        Settle();
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->OnGetReviewData = [this](int, QString &FileName) { FileName = ReviewFile; };
        Panel->Form()->resize(882, 522);
        Panel->Form()->show();
        Panel->Form()->activateWindow();
        Panel->LoadStream(Stream, false, -1, -1, Homework);
        ASSERT_TRUE(Panel->Problem());
        P().OnRecord = [this](TQVKProblem *, int Code) {
            Recorded.push_back(Code);
            return true;
        };
        Settle();
    }
    TQVKProblem &P() { return *Panel->Problem(); }
    // The essay's control for a reference (empty: the one the student
    // writes in) among the controls of the page.
    TQVKEssayControl *Essay(const QString &Suffix = QString())
    {
        for (auto *control : Panel->Form()->findChildren<TQVKEssayControl *>())
            if (control->PropSuffix.compare(Suffix, Qt::CaseInsensitive) == 0)
                return control;
        return nullptr;
    }
    TQVKEqEditorField *Field()
    {
        auto fields = Panel->Form()->findChildren<TQVKEqEditorField *>();
        return fields.isEmpty() ? nullptr : fields.front();
    }
    void Check() { Panel->Button(B::btnCheckAnswer)->click(), Settle(); }

    TScriptedPresenter Presenter;
    std::unique_ptr<TQVKProblemPanel> Panel;
    std::vector<int> Recorded;
    QString ReviewFile;
};

// What Check Answer says and records with an essay written, for each state
// of the graded answers beside it.
TEST_F(EssayGrading, AnAnsweredEssayIsNeverAWrongAnswer)
{
    struct TCase
    {
        const char *Name;
        bool WithField;
        const char *Answer;  // typed into the field
        const char *Feedback; // the kind of window shown, or "" for none
        const char *Text;     // what the popup message says
        TQVKProblemState State;
        bool AllCorrect;
        std::vector<int> Recorded;
        const char *Status; // the status line under the problem
    };
    const TCase cases[] = {
        // Only the essay: it is kept; nothing to praise, nothing wrong, but
        // the problem is not all correct: it records 0, and the status line
        // points at no wrong answer.
        {"essay alone", false, "", "", "", qvkComplete, false, {0}, "This question is complete."},
        // The graded answer right: the praise; the essay beside it still
        // waits for its grade, so the exercise records 0.
        {"field right", true, "6", "Correct popup", "", qvkComplete, false, {0}, "This question is complete."},
        // The graded answer wrong: its feedback, not the essay's; nothing
        // final has gone wrong yet.
        {"field wrong", true, "7", "Popup message", "Please try again.", qvkWaitingInput, true, {}, ""},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Recorded.clear();
        Open(Exercise(c.WithField), false);
        ASSERT_EQ(P().State, qvkWaitingInput);
        if (c.WithField) {
            Field()->setFocus();
            TypeText(QString::fromLatin1(c.Answer));
        }
        ASSERT_TRUE(Essay());
        Essay()->RichViewEdit->setFocus();
        TypeText(QStringLiteral("Because two threes are six."));
        const int popups = Presenter.Count(Popup);
        if (QLatin1String(c.Feedback) == CorrectPopup)
            Presenter.Expect(CorrectPopup, 1);
        Check();
        if (QLatin1String(c.Feedback) == Popup) {
            ASSERT_EQ(Presenter.Count(Popup), popups + 1);
            EXPECT_EQ(Presenter.Last(Popup).Text.trimmed(), QLatin1String(c.Text));
        } else {
            EXPECT_EQ(Presenter.Count(Popup), popups) << Presenter.Last(Popup).Text.toStdString();
        }
        EXPECT_FALSE(Presenter.Last(Popup).Text.contains(QStringLiteral("Sorry")));
        EXPECT_EQ(P().State, c.State);
        EXPECT_EQ(P().AllCorrect, c.AllCorrect);
        EXPECT_EQ(Recorded, c.Recorded);
        if (*c.Status) {
            EXPECT_EQ(Panel->StatusText(), QLatin1String(c.Status));
        }
        Shot(QString::fromLatin1(c.Name).replace(QLatin1Char(' '), QLatin1Char('-')), Panel->Form());
    }
}

// The summary step shows the essay and its sample by reference: it waits
// for nothing, the student's essay stays what was typed (euro sign and emoji
// too), and it comes back in homework opened again.
TEST_F(EssayGrading, TheEssayOutlivesItsReferencesASaveAndAReload)
{
    const QString essay = QString::fromUtf8("Costs fell by 5 \xE2\x82\xAC. \xF0\x9F\x98\x80 Caf\xC3\xA9 na\xC3\xAFve.");
    Open(Exercise(false), true);
    ASSERT_TRUE(Essay());
    Essay()->RichViewEdit->setFocus();
    TypeText(essay);
    ASSERT_EQ(Essay()->RichViewEdit->LinearText(), essay);
    Check();
    // The summary placed two references and no answer: the problem is done.
    EXPECT_EQ(P().CurrentStep, P().FindStep(QStringLiteral("summary")));
    EXPECT_EQ(P().State, qvkComplete);
    TQVKEssayControl *response = Essay(QStringLiteral("response"));
    TQVKEssayControl *output = Essay(QStringLiteral("output"));
    ASSERT_TRUE(response);
    ASSERT_TRUE(output);
    EXPECT_EQ(response->RichViewEdit->LinearText(), essay);
    EXPECT_TRUE(response->Locked());
    EXPECT_EQ(output->RichViewEdit->LinearText(), QStringLiteral("Because it is."));
    for (const auto &info : P().ObjectManager->ControlInfos)
        EXPECT_FALSE(info->Object && info->Object->IsAnswerControl(info.get())) << info->PropertyName.toStdString();
    EXPECT_EQ(Essay()->RichViewEdit->LinearText(), essay);

    // The saved state (also what is posted) holds the essay as plain XML
    // that keeps each character.
    const QByteArray saved = P().SaveReviewData();
    EXPECT_TRUE(saved.contains("\xE2\x82\xAC") || saved.contains("&#8364;")) << saved.toStdString();
    EXPECT_FALSE(saved.contains("&#128;") || saved.contains("&#55357;")) << saved.toStdString();
    QTemporaryDir dir;
    ReviewFile = dir.filePath(QStringLiteral("review.xml"));
    {
        QFile out(ReviewFile);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(saved);
    }
    Open(Exercise(false), true);
    ASSERT_TRUE(P().ReviewDataLoaded);
    EXPECT_EQ(P().State, qvkComplete);
    ASSERT_TRUE(Essay());
    EXPECT_EQ(Essay()->RichViewEdit->LinearText(), essay);
    ASSERT_TRUE(Essay(QStringLiteral("response")));
    EXPECT_EQ(Essay(QStringLiteral("response"))->RichViewEdit->LinearText(), essay);
    Shot(QStringLiteral("reloaded"), Panel->Form());
}

} // namespace
