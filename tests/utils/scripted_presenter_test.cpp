// The tests' scripted presenter itself: a dialog nobody told it of fails
// the test instead of blocking it or passing unseen, and what it was told
// is answered in order, as often as asked, or (permissive) whatever comes.
#include "support/ScriptedPresenter.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

int Modal(const char *Kind, const char *Text = "")
{
    return RunModalDialog(nullptr, QString::fromLatin1(Kind), QString::fromLatin1(Text));
}

void Message(const char *Text) { MessagePresenter()->ShowMessage(QString::fromLatin1(Text)); }

} // namespace

TEST(ScriptedPresenter, ADialogNobodyListedFailsTheTestWithItsKindAndText)
{
    TScriptedPresenter presenter;
    int result = 0;
    EXPECT_NONFATAL_FAILURE(result = Modal("Save Table", "Where to?"), "unexpected dialog Save Table: Where to?");
    EXPECT_EQ(result, 2); // ended as by its Cancel: nothing waits
    EXPECT_NONFATAL_FAILURE(Message("Disk full"), "unexpected dialog Message: Disk full");
    // The one expected next is named.
    presenter.Expect(QStringLiteral("Print"), 1);
    EXPECT_NONFATAL_FAILURE(Modal("Preferences"), "(expected Print)");
    EXPECT_EQ(Modal("Print"), 1);
    EXPECT_EQ(presenter.Count(QStringLiteral("Preferences")), 1);
}

TEST(ScriptedPresenter, ExpectedDialogsComeInOrderAndStandingAnswersAsOftenAsAsked)
{
    TScriptedPresenter presenter;
    presenter.Answer(QStringLiteral("Popup message"), 2);
    presenter.Expect(QStringLiteral("Popup message"), 5);
    presenter.Expect(QStringLiteral("Correct popup"), [](QObject *) { return 7; });
    presenter.ExpectMessage();
    // The Expect line at the front wins over the standing answer; then the
    // standing answer serves every later one.
    EXPECT_EQ(Modal("Popup message", "Try again."), 5);
    EXPECT_EQ(Modal("Popup message"), 2);
    EXPECT_EQ(Modal("Correct popup", "Good job!"), 7);
    EXPECT_EQ(Modal("Popup message"), 2);
    EXPECT_TRUE(presenter.Pending());
    Message("Score: 75%");
    EXPECT_FALSE(presenter.Pending());
    EXPECT_EQ(presenter.Texts(QStringLiteral("Popup message")), QStringList({"Try again.", "", ""}));
    EXPECT_EQ(presenter.Transcript(), "Popup message: Try again.\nPopup message: \nCorrect popup: Good job!\n"
                                      "Popup message: \nMessage: Score: 75%");
}

TEST(ScriptedPresenter, AnExpectedDialogNeverShownFailsAndThePreviousPresenterComesBack)
{
    TScriptedPresenter outer;
    EXPECT_NONFATAL_FAILURE(
        {
            TScriptedPresenter inner;
            inner.Expect(QStringLiteral("Hint confirmation"), 1);
            EXPECT_EQ(MessagePresenter(), &inner);
        },
        "expected dialog never shown: Hint confirmation");
    EXPECT_EQ(MessagePresenter(), &outer);
}

TEST(ScriptedPresenter, ThePermissiveModeAnswersWhateverComesAfterTheScript)
{
    TScriptedPresenter presenter;
    presenter.AnswerAnyOther(1);
    presenter.Expect(QStringLiteral("Print"), 0);
    EXPECT_EQ(Modal("Print"), 0);
    EXPECT_EQ(Modal("Enlarged Graph"), 1);
    Message("Anything");
    EXPECT_EQ(presenter.Count(QStringLiteral("Message")), 1);
    ShowModelessDialog(nullptr, QStringLiteral("Building Printout"), QString());
    EXPECT_FALSE(presenter.Last(QStringLiteral("Building Printout")).Modal);
}

// A host's presenter written before message boxes had kinds still shows
// every box's text: the kind falls back to its one message box.
TEST(ScriptedPresenter, APresenterWithoutKindsShowsEveryBoxsText)
{
    struct TPlain : IMessagePresenter
    {
        QStringList Texts;
        void ShowMessage(const QString &Text) override { Texts << Text; }
    } plain;
    IMessagePresenter *previous = SetMessagePresenter(&plain);
    MessagePresenter()->ShowMessageBox(QStringLiteral("Your input is correct."), TMessageKind::Information);
    MessagePresenter()->ShowMessageBox(QStringLiteral("Your input is incorrect."), TMessageKind::Error);
    SetMessagePresenter(previous);
    EXPECT_EQ(plain.Texts, QStringList({"Your input is correct.", "Your input is incorrect."}));
}
