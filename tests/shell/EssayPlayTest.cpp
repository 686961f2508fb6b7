// The essay example played with the keyboard through the real panel: the
// student types an explanation (corrected by Backspace and an undo), leaves
// the essay by Tab, sees the sample answer, checks it (kept, never called
// wrong), and gets the essay back from the saved answer state in a later
// session.
#include "answers/QVKEssay.h"
#include "answers/controls/QVKEssayControls.h"
#include "page/QVKFramePanel.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyScript.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using B = TQVKProblemPanel::TButton;

const QString Example = QStringLiteral(LEDGERLY_TEST_DATA "/../examples/explain-interest.qvk");

// Letters and digits as their keys, anything else as its text alone.
void TypeKeys(const QString &Text)
{
    for (QChar c : Text)
        Key(c.isLetterOrNumber() ? int(c.toUpper().unicode()) : Qt::Key_unknown, Qt::NoModifier, QString(c));
}

// With LEDGERLY_SHOT_DIR set, keeps a picture of what the test looked at,
// for a person to review.
void Shot(const QString &Name, QWidget *Widget)
{
    const QByteArray dir = qgetenv("LEDGERLY_SHOT_DIR");
    if (!dir.isEmpty())
        Widget->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/essay-") + Name + QStringLiteral(".png"));
}

class EssayPlay : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }
    void TearDown() override
    {
        Panel.reset();
        Settle();
    }
    void Open(bool Homework, const QString &File = Example)
    {
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->OnGetReviewData = [this](int, QString &FileName) { FileName = ReviewFile; };
        Panel->LoadFile(File, false, Homework);
        ASSERT_TRUE(Panel->Problem());
        Panel->Form()->resize(882, 522);
        Panel->Form()->show();
        Panel->Form()->activateWindow();
        Settle();
    }
    TQVKControlInfo *EssayInfo()
    {
        for (const auto &info : Panel->Problem()->ObjectManager->ControlInfos)
            if (qobject_cast<TQVKEssayControl *>(info->Control.data()))
                return info.get();
        return nullptr;
    }
    TQVKEssayControl *Control() { return EssayInfo() ? qobject_cast<TQVKEssayControl *>(EssayInfo()->Control.data()) : nullptr; }

    TScriptedPresenter Presenter;
    std::unique_ptr<TQVKProblemPanel> Panel;
    QString ReviewFile;
};

TEST_F(EssayPlay, TypedCheckedShownAndRestored)
{
    Open(false);
    TQVKEssayControl *control = Control();
    ASSERT_TRUE(control);
    TRVView &edit = *control->RichViewEdit;
    edit.setFocus();
    ASSERT_TRUE(edit.hasFocus());

    TypeKeys(QStringLiteral("Interest falls becausz"));
    Key(Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    TypeKeys(QStringLiteral("e the balance falls."));
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    TypeKeys(QStringLiteral("oops"));
    Key(Qt::Key_Z, Qt::ControlModifier);
    TypeKeys(QStringLiteral("Debit Interest Expense."));
    const QString essay = QStringLiteral("Interest falls because the balance falls.\nDebit Interest Expense.");
    EXPECT_EQ(edit.LinearText(), essay);
    Key(Qt::Key_Left, Qt::ShiftModifier);
    Key(Qt::Key_Left, Qt::ShiftModifier);
    Shot(QStringLiteral("typed"), Panel->Form());
    Key(Qt::Key_End);

    // Tab is never typed: it leaves the essay.
    Key(Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
    EXPECT_FALSE(edit.hasFocus());
    EXPECT_EQ(edit.LinearText(), essay);

    auto *e = dynamic_cast<TQVKEssay *>(EssayInfo()->Object);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->CheckAnswer(EssayInfo()), qvkAnswerNotGradable);
    EXPECT_FALSE(e->IsEmpty(EssayInfo()));

    // The sample answer in its popup: from Show Sample Answer, and from Show
    // Answer while a test item is previewed (an essay has no answer to force).
    for (B button : {B::btnShowSampleAnswer, B::btnShowAnswer}) {
        const int shown = Presenter.Count(QStringLiteral("Popup message"));
        Panel->PreviewTestItem = button == B::btnShowAnswer;
        Presenter.Expect(QStringLiteral("Popup message"), 2);
        Panel->Button(button)->click();
        Settle();
        EXPECT_EQ(Presenter.Count(QStringLiteral("Popup message")), shown + 1);
        EXPECT_TRUE(Presenter.Last(QStringLiteral("Popup message")).Text.contains(QStringLiteral("Interest is charged only")));
    }
    Panel->PreviewTestItem = false;
    EXPECT_EQ(control->RichViewEdit->LinearText(), essay);

    // The panel's check: an answered essay is kept for the instructor, not
    // graded, and never wrong: no feedback calls it wrong or asks to try
    // again, and the step is done (it pauses for Continue).
    const int popups = Presenter.Count(QStringLiteral("Popup message"));
    Panel->Button(B::btnCheckAnswer)->click();
    Settle();
    EXPECT_FALSE(e->Correct);
    EXPECT_TRUE(e->Checked);
    EXPECT_EQ(Presenter.Count(QStringLiteral("Popup message")), popups);
    EXPECT_EQ(Panel->Problem()->State, qvkPaused);
    // Kept for its grade, not right: the problem is not all correct.
    EXPECT_FALSE(Panel->Problem()->AllCorrect);
    EXPECT_EQ(control->RichViewEdit->LinearText(), essay);
    Shot(QStringLiteral("checked"), Panel->Form());

    // The saved answer state brings the essay back in a later session.
    QTemporaryDir dir;
    ReviewFile = dir.filePath(QStringLiteral("review.xml"));
    {
        QFile out(ReviewFile);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(Panel->Problem()->SaveReviewData());
    }
    Panel.reset();
    Settle();
    Open(true);
    ASSERT_TRUE(Panel->Problem()->ReviewDataLoaded);
    // Saved paused on the essay's step: the homework resumes there.
    EXPECT_EQ(Panel->Problem()->State, qvkPaused);
    auto *restored = Panel->Form()->findChild<TQVKEssayControl *>();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->RichViewEdit->LinearText(), essay);
    Shot(QStringLiteral("restored"), Panel->Form());
}

// An essay's author may have a word for an answered essay ("saved for your
// instructor"): it is shown as the essay's own wrong message, else the
// step's wrong message whose condition holds, though the essay is never
// wrong: no "Please try again." or "Sorry", no failed step, no try left
// behind. A graded answer beside it that is wrong decides as ever.
TEST_F(EssayPlay, AnAnsweredEssayGetsItsAuthorsMessage)
{
    // Placeholders: the essay's own message (or none), the step's wrong
    // message (or none), the answer field beside the essay (or none).
    const QString problem = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><qvk version=\"1.0\"><objects>"
        "<essay name=\"note\">%1</essay>"
        "<field name=\"total\" rule=\"numeric\" maxtries=\"3\"><solution><expr>7</expr></solution></field>"
        "</objects><windows><window name=\"w\">"
        "<step name=\"ask\">%2<rvxml><document><text>Why?</text><control>note</control>%3</document></rvxml></step>"
        "<step name=\"saved\"><rvxml><document><text>Your note is kept for your "
        "instructor.</text></document></rvxml></step>"
        "<step name=\"stepmsg\"><rvxml><document><text>The step speaks.</text></document></rvxml></step>"
        "<step name=\"next\"><rvxml><document><text>Next part.</text></document></rvxml></step>"
        "</window></windows><layout type=\"single\"><frame window=\"w\"/></layout>"
        "<controller><display step=\"ask\"/><display step=\"next\"/></controller></qvk>");
    const QString own = QStringLiteral("<defmsgwrong><display step=\"saved\"/></defmsgwrong>");
    const QString stepMessage = QStringLiteral("<msgwrong><display step=\"stepmsg\"/></msgwrong>");
    const QString field = QStringLiteral("<text>Total? </text><control br=\"0\">total</control>");
    struct TRow
    {
        const char *Case;
        bool Own, StepMessage, Field;
        const char *Typed; // into the field; empty without one
        const char *Shown; // the popup's text, "" for none
        bool Praise;       // the correct popup
        bool Advance;
    };
    const TRow table[] = {
        {"essay alone, its own message", true, true, false, "", "Your note is kept", false, true},
        {"essay alone, the step's message", false, true, false, "", "The step speaks.", false, true},
        {"essay alone, no message", false, false, false, "", "", false, true},
        {"essay and a right answer, its own message", true, false, true, "7", "Your note is kept", false, true},
        {"essay and a right answer, no message", false, false, true, "7", "", true, true},
        {"essay and a wrong answer", true, false, true, "8", "Please try again.", false, false},
        {"essay and a wrong answer, the step's message", true, true, true, "8", "The step speaks.", false, false},
    };
    QTemporaryDir dir;
    for (const TRow &row : table) {
        SCOPED_TRACE(row.Case);
        const QString file = dir.filePath(QStringLiteral("essay-message.qvk"));
        {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(problem
                          .arg(row.Own ? own : QString(), row.StepMessage ? stepMessage : QString(),
                               row.Field ? field : QString())
                          .toUtf8());
        }
        Open(false, file);
        TQVKEssayControl *control = Control();
        ASSERT_TRUE(control);
        control->RichViewEdit->setFocus();
        TypeKeys(QStringLiteral("Because."));
        if (row.Field) {
            QWidget *total = nullptr;
            for (const auto &info : Panel->Problem()->ObjectManager->ControlInfos)
                if (info->Object && info->Object->Name() == QLatin1String("total"))
                    total = qobject_cast<QWidget *>(info->Control.data());
            ASSERT_TRUE(total);
            total->setFocus();
            Settle();
            TypeKeys(QString::fromLatin1(row.Typed));
        }
        const int popups = Presenter.Count(QStringLiteral("Popup message"));
        const int praise = Presenter.Count(QStringLiteral("Correct popup"));
        if (row.Praise)
            Presenter.Expect(QStringLiteral("Correct popup"), 1);
        Panel->Button(B::btnCheckAnswer)->click();
        Settle();
        const bool shown = *row.Shown != 0;
        ASSERT_EQ(Presenter.Count(QStringLiteral("Popup message")), popups + (shown ? 1 : 0));
        if (shown) {
            const auto last = Presenter.Last(QStringLiteral("Popup message"));
            EXPECT_TRUE(last.Text.contains(QString::fromLatin1(row.Shown))) << last.Text.toStdString();
            // Tries are left: nobody waits for the window.
            EXPECT_FALSE(last.Modal);
            // The author's word on a kept essay is no verdict: no "Sorry"
            // heads it. A wrong answer's feedback keeps its header.
            bool sorry = false;
            for (QWidget *window : QApplication::topLevelWidgets())
                for (QLabel *label : window->findChildren<QLabel *>())
                    sorry = sorry || (label->isVisibleTo(window) && label->text().startsWith(QLatin1String("Sorry")));
            EXPECT_EQ(sorry, !row.Advance);
        }
        EXPECT_EQ(Presenter.Count(QStringLiteral("Correct popup")), praise + (row.Praise ? 1 : 0));
        TQVKProblem *p = Panel->Problem();
        // Nothing failed, but a kept essay leaves the problem not all
        // correct; a wrong answer with tries left decides nothing yet.
        EXPECT_EQ(p->AllCorrect, !row.Advance);
        if (row.Advance) {
            // The step goes on: "next" is shown and the problem is done.
            EXPECT_EQ(p->State, qvkComplete);
            EXPECT_TRUE(p->FindStep(QStringLiteral("next")) == p->CurrentStep);
        } else {
            EXPECT_EQ(p->State, qvkWaitingInput);
            EXPECT_EQ(p->Tries, 1);
        }
        Shot(QString::fromLatin1(row.Case).replace(QLatin1Char(' '), QLatin1Char('-')), Panel->Form());
        Panel.reset();
        Settle();
    }
}

} // namespace
