// Members over the form and the panel: what a control without a problem
// answers, the preview-only members with a submit address, the members
// whose windows are not built yet, the error mapping, saving a text file
// through the dialogs, and the switches that reach the panel.
#include "ControlFixture.h"
#include "control/LedgerlyImpl.h"
#include "platform/zip/ZipFixture.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "support/ScriptedPresenter.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QUrl>

namespace {

QByteArray Doc()
{
    QFile f(QStringLiteral(LEDGERLY_TEST_DATA "/../examples/interest.qvk"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class MembersTest : public ControlFixture
{
protected:
    TQVKProblemPanel *Panel() const { return dynamic_cast<TLedgerlyX *>(Window())->Panel(); }
    // A package with two videos and a web page, loaded as a page loads it.
    void LoadPackage()
    {
        ASSERT_TRUE(Dir.isValid());
        const QString path = Dir.filePath(QStringLiteral("media.zip"));
        ASSERT_TRUE(WriteZipFixture(
            path, {{QStringLiteral("_manifest.xml"),
                    "<?xml version=\"1.0\"?>\n<corvpackage type=\"kvx\"><file type=\"qvkex\" name=\"ex.qvk\"/>"
                    "<media url=\"http://m/a.mp4\" title=\"A\" server_name=\"video1\" content_type=\"video/mp4\"/>"
                    "<media url=\"http://m/b.mp4\" title=\"B\" server_name=\"video2\" content_type=\"Video / MP4\"/>"
                    "<media url=\"http://m/c.htm\" title=\"C\" server_name=\"web\" content_type=\"text/html\"/>"
                    "</corvpackage>"},
                   {QStringLiteral("ex.qvk"), Doc()}}));
        ASSERT_EQ(Call(QStringLiteral("LoadProblem"), {TComVariant::Text(QUrl::fromLocalFile(path).toString())}), S_OK);
        ASSERT_EQ(Get(QStringLiteral("ProblemType")).AsText(), QStringLiteral("exercise"));
    }
    QTemporaryDir Dir;
};

TEST_F(MembersTest, WithoutAProblemMembersAnswerEmpty)
{
    Create();
    EXPECT_EQ(Get(QStringLiteral("ProblemType")).AsText(), QString());
    EXPECT_EQ(Get(QStringLiteral("ProblemState")).AsText(), QString());
    EXPECT_EQ(Get(QStringLiteral("SourceId")).AsText(), QString());
    EXPECT_EQ(Get(QStringLiteral("ReviewData")).AsText(), QString());
    EXPECT_EQ(Get(QStringLiteral("ExerciseDisplayName")).AsText(), QString());
    EXPECT_EQ(Get(QStringLiteral("CurQuestion")).AsLong(), 0);
    EXPECT_FALSE(Get(QStringLiteral("HoldStep")).AsBool());
    EXPECT_EQ(Put(QStringLiteral("HoldStep"), TComVariant::Bool(true)), S_OK);
    EXPECT_FALSE(Get(QStringLiteral("HoldStep")).AsBool());
    TComVariant meta;
    EXPECT_EQ(Call(QStringLiteral("GetMeta"), {TComVariant::Text(QStringLiteral("title"))}, &meta), S_OK);
    EXPECT_EQ(meta.AsText(), QString());
    for (const char *method : {"ClearInputs", "PrintProblem"}) {
        const TComMember *m = LedgerlyMembers().Find(QString::fromLatin1(method));
        std::vector<TComVariant> args(m->Args.size(), TComVariant::Text(QString()));
        EXPECT_EQ(Control->Invoke(m->DispId, DISPATCH_METHOD, args, nullptr), S_OK) << method;
    }
}

TEST_F(MembersTest, AProblemLoadedThroughTheControlAnswersForItself)
{
    Create();
    LoadPackage();
    EXPECT_EQ(Get(QStringLiteral("ProblemState")).AsText(), QStringLiteral("waitinginput"));
    ASSERT_EQ(Put(QStringLiteral("HoldStep"), TComVariant::Bool(true)), S_OK);
    EXPECT_TRUE(Get(QStringLiteral("HoldStep")).AsBool());
    EXPECT_TRUE(Get(QStringLiteral("ReviewData")).AsText().contains(QLatin1String("<")));
}

TEST_F(MembersTest, MediaOutsideItsGroupFailsWithTheReason)
{
    Create();
    LoadPackage();
    struct TCase
    {
        QString ContentType;
        int Index;
        HRESULT Expected;
        QString Text;
    };
    const TCase cases[] = {
        {QStringLiteral("video/mp4"), 0, S_OK, QStringLiteral("video1@http://m/a.mp4")},
        {QStringLiteral("VIDEO/MP4"), 1, S_OK, QStringLiteral("video2@http://m/b.mp4")},
        {QStringLiteral("audio/mp3"), 0, S_OK, QString()},
        {QStringLiteral("video/mp4"), 2, E_UNEXPECTED, QString()},
        {QStringLiteral("text/html"), -1, E_UNEXPECTED, QString()},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.ContentType.toStdString() + " " + std::to_string(c.Index));
        TComVariant text;
        EXPECT_EQ(Call(QStringLiteral("GetMedia"), {TComVariant::Text(c.ContentType), TComVariant::Long(c.Index)}, &text),
                  c.Expected);
        if (c.Expected == S_OK) {
            EXPECT_EQ(text.AsText(), c.Text);
            EXPECT_TRUE(ErrorDescription().isEmpty()) << "a call that succeeds leaves no old error behind";
        } else {
            EXPECT_FALSE(ErrorDescription().isEmpty());
        }
    }
    TComVariant count;
    ASSERT_EQ(Call(QStringLiteral("GetMediaCount"), {TComVariant::Text(QStringLiteral("video / mp4"))}, &count), S_OK);
    EXPECT_EQ(count.AsLong(), 2);
}

// A host's StartOver plays the problem again from its first step: the page
// asks its question, waits for the answers with the keyboard on the first
// one, and counts each answer's points once.
TEST_F(MembersTest, StartOverPlaysTheFirstStepAgain)
{
    Create();
    Window()->show();
    const QString path = QStringLiteral(LEDGERLY_TEST_DATA "/../examples/interest.qvk");
    ASSERT_EQ(Call(QStringLiteral("LoadProblem"), {TComVariant::Text(QUrl::fromLocalFile(path).toString())}), S_OK);
    TQVKProblem *problem = Panel()->Problem();
    ASSERT_TRUE(problem);
    ASSERT_EQ(problem->State, qvkWaitingInput);
    const int points = problem->TotalAnswerPoints;
    const auto placed = problem->ObjectManager->ControlInfos.size();
    QString instruction;
    problem->GetInstructionText(instruction);
    ASSERT_GT(points, 0);
    ASSERT_FALSE(instruction.isEmpty());
    // Played to its end first.
    ASSERT_EQ(Call(QStringLiteral("ForceAnswer")), S_OK);
    while (problem->State == qvkPaused)
        problem->NextStep();
    ASSERT_EQ(problem->State, qvkComplete);

    ASSERT_EQ(Call(QStringLiteral("StartOver")), S_OK);
    EXPECT_EQ(Get(QStringLiteral("ProblemState")).AsText(), QStringLiteral("waitinginput"));
    EXPECT_EQ(Panel()->StatusText(), instruction);
    EXPECT_EQ(problem->ObjectManager->ControlInfos.size(), placed);
    EXPECT_EQ(problem->TotalAnswerPoints, points);
    EXPECT_GT(Window()->findChild<QProgressBar *>()->value(), 0);

    // The first step is played again: a key goes into the first answer,
    // and the step is answered and left.
    QWidget *focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    EXPECT_TRUE(Window()->isAncestorOf(focus));
    EXPECT_FALSE(problem->AnyAnswered());
    QKeyEvent five(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, QStringLiteral("5"));
    QApplication::sendEvent(focus, &five);
    EXPECT_TRUE(problem->AnyAnswered());
    ASSERT_EQ(Call(QStringLiteral("ForceAnswer")), S_OK);
    EXPECT_EQ(Get(QStringLiteral("ProblemState")).AsText(), QStringLiteral("paused"));
}

TEST_F(MembersTest, PreviewOnlyMembersRefuseWithASubmitAddress)
{
    Create();
    ASSERT_EQ(Put(QStringLiteral("SubmitURL"), TComVariant::Text(QStringLiteral("http://127.0.0.1:1/post"))), S_OK);
    EXPECT_TRUE(Panel()->HasSubmitURL);
    TScriptedPresenter presenter;
    presenter.Expect(QStringLiteral("Error"), QMessageBox::Ok);
    presenter.Expect(QStringLiteral("Error"), QMessageBox::Ok);
    EXPECT_EQ(Call(QStringLiteral("ShowVarList")), S_OK);
    EXPECT_EQ(Call(QStringLiteral("ForceAnswer")), S_OK);
    ASSERT_EQ(presenter.Shown.size(), 2u);
    EXPECT_EQ(presenter.Shown[0].Text, QStringLiteral("Answers can only be displayed during preview."));
    EXPECT_EQ(presenter.Shown[1].Text, QStringLiteral("Answers can only be forced during preview."));

    ASSERT_EQ(Put(QStringLiteral("SubmitURL"), TComVariant::Text(QString())), S_OK);
    EXPECT_FALSE(Panel()->HasSubmitURL);
}

TEST_F(MembersTest, ToolWindowMembersReachThePanel)
{
    Create();
    // No problem shows tool buttons yet, and no palette exists to show.
    TComVariant v;
    EXPECT_EQ(Call(QStringLiteral("CanShowToolPalette"), {}, &v), S_OK);
    EXPECT_FALSE(v.AsBool());
    EXPECT_EQ(Call(QStringLiteral("ShowToolPalette")), S_OK);
    // The extra-button list reads back what the host set.
    EXPECT_EQ(Put(QStringLiteral("MoreButtons"), TComVariant::Text(QStringLiteral("calc,sqrt"))), S_OK);
    EXPECT_EQ(Call(QStringLiteral("MoreButtons"), {}, &v), S_OK);
    EXPECT_EQ(v.AsText(), QStringLiteral("calc,sqrt"));
    // Without a submit address the variable list opens.
    EXPECT_EQ(Call(QStringLiteral("ShowVarList")), S_OK);
    // The learning-aide switches are the panel's own.
    EXPECT_EQ(Put(QStringLiteral("HideGuidedSolution"), TComVariant::Bool(true)), S_OK);
    EXPECT_TRUE(Panel()->HideGuidedSolution);
    EXPECT_EQ(Put(QStringLiteral("HideAskMyInstructor"), TComVariant::Bool(true)), S_OK);
    EXPECT_TRUE(Panel()->HideAskMyInstructor);
    EXPECT_EQ(Put(QStringLiteral("AlwaysShowSpreadSheet"), TComVariant::Bool(true)), S_OK);
    EXPECT_TRUE(Panel()->AlwaysShowSpreadSheet);
}

// A new control hides the sample problem until its host says otherwise.
TEST_F(MembersTest, ANewControlHidesTheSampleProblem)
{
    Create();
    EXPECT_TRUE(Get(QStringLiteral("HideSampleProblem")).AsBool());
    ASSERT_EQ(Put(QStringLiteral("HideSampleProblem"), TComVariant::Bool(false)), S_OK);
    EXPECT_FALSE(Get(QStringLiteral("HideSampleProblem")).AsBool());
}

TEST_F(MembersTest, SwitchesReachThePanel)
{
    Create();
    Panel()->SICommaDecimal = true;
    ASSERT_EQ(Put(QStringLiteral("useSI"), TComVariant::Bool(true)), S_OK);
    EXPECT_TRUE(Panel()->SICommaFormatting);
    EXPECT_FALSE(Panel()->SICommaDecimal) << "SI formatting keeps the decimal point";
    EXPECT_TRUE(Get(QStringLiteral("useSI")).AsBool());
    ASSERT_EQ(Put(QStringLiteral("ShowCalcualtor"), TComVariant::Bool(false)), S_OK);
    EXPECT_FALSE(Panel()->ShowCalculator);
    ASSERT_EQ(Put(QStringLiteral("PreviewTestItem"), TComVariant::Bool(true)), S_OK);
    EXPECT_TRUE(Panel()->PreviewTestItem);
    ASSERT_EQ(Put(QStringLiteral("PrintHeader"), TComVariant::Text(QStringLiteral("<rvxml/>"))), S_OK);
    EXPECT_EQ(Get(QStringLiteral("PrintHeader")).AsText(), QStringLiteral("<rvxml/>"));
    ASSERT_EQ(Put(QStringLiteral("MathServer"), TComVariant::Text(QStringLiteral("http://math"))), S_OK);
    EXPECT_EQ(Panel()->MathServer, QStringLiteral("http://math"));
}

TEST_F(MembersTest, SaveTextFileAsksBeforeReplacing)
{
    Create();
    ASSERT_TRUE(Dir.isValid());
    const QString path = Dir.filePath(QStringLiteral("notes.txt"));
    const auto choose = [&path](QObject *Dialog) {
        static_cast<QFileDialog *>(Dialog)->selectFile(path);
        return int(QDialog::Accepted);
    };
    const auto save = [this](const QString &Text) {
        TComVariant chosen;
        EXPECT_EQ(Call(QStringLiteral("SaveTextFile"),
                       {TComVariant::Text(QStringLiteral("notes.txt")), TComVariant::Text(Text)}, &chosen),
                  S_OK);
        return chosen.AsText();
    };
    const auto content = [&path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    {
        TScriptedPresenter presenter;
        presenter.Expect(QStringLiteral("Save As"), choose);
        EXPECT_EQ(save(QStringLiteral("first\nsecond")), path);
        EXPECT_EQ(content(), QStringLiteral("first\nsecond"));
    }
    {
        // Declining to replace keeps the file and answers empty.
        TScriptedPresenter presenter;
        presenter.Expect(QStringLiteral("Save As"), choose);
        presenter.Expect(QStringLiteral("Confirm Save As"), QMessageBox::No);
        EXPECT_EQ(save(QStringLiteral("other")), QString());
        EXPECT_EQ(content(), QStringLiteral("first\nsecond"));
    }
    {
        TScriptedPresenter presenter;
        presenter.Expect(QStringLiteral("Save As"), choose);
        presenter.Expect(QStringLiteral("Confirm Save As"), QMessageBox::Yes);
        EXPECT_EQ(save(QStringLiteral("other")), path);
        EXPECT_EQ(content(), QStringLiteral("other"));
    }
    {
        TScriptedPresenter presenter;
        presenter.Expect(QStringLiteral("Save As"), QDialog::Rejected);
        EXPECT_EQ(save(QStringLiteral("never")), QString());
        EXPECT_EQ(content(), QStringLiteral("other"));
    }
}

TEST_F(MembersTest, PrintTextAlwaysAnswersFalse)
{
    Create();
    TScriptedPresenter presenter;
    presenter.Expect(QStringLiteral("Print"), QDialog::Rejected);
    TComVariant result;
    ASSERT_EQ(Call(QStringLiteral("PrintText"), {TComVariant::Text(QStringLiteral("a\nb"))}, &result), S_OK);
    EXPECT_EQ(result.Type(), VT_BOOL);
    EXPECT_FALSE(result.AsBool());
}
