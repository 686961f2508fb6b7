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
#include "support/ScriptedPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using B = TQVKProblemPanel::TButton;

const QString Example = QStringLiteral(LEDGERLY_TEST_DATA "/../examples/explain-interest.qvk");

void Settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// A key as a person presses it: to the widget that has the keyboard.
void Key(int KeyCode, Qt::KeyboardModifiers Modifiers = Qt::NoModifier, const QString &Text = QString())
{
    QWidget *target = QApplication::focusWidget();
    ASSERT_TRUE(target) << "no widget has the keyboard";
    QKeyEvent override(QEvent::ShortcutOverride, KeyCode, Modifiers, Text);
    QApplication::sendEvent(target, &override);
    QKeyEvent press(QEvent::KeyPress, KeyCode, Modifiers, Text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, KeyCode, Modifiers, Text);
    QApplication::sendEvent(target, &release);
    Settle();
}

void Type(const QString &Text)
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
    void Open(bool Homework)
    {
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->OnGetReviewData = [this](int, QString &FileName) { FileName = ReviewFile; };
        Panel->LoadFile(Example, false, Homework);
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

    Type(QStringLiteral("Interest falls becausz"));
    Key(Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
    Type(QStringLiteral("e the balance falls."));
    Key(Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    Type(QStringLiteral("oops"));
    Key(Qt::Key_Z, Qt::ControlModifier);
    Type(QStringLiteral("Debit Interest Expense."));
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
    EXPECT_TRUE(Panel->Problem()->AllCorrect);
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

} // namespace
