// A Yes/No box backs out by the answer its asker names: Escape, the title
// bar's close, and a close with no answer at all (the page's windows closed
// under it) all give that answer, on the real message box.
#include "shell/LedgerlyStartup.h"
#include "shell/ShellDialogs.h"
#include "support/KeyPresenter.h"

#include <QDialog>
#include <QWidget>

#include <gtest/gtest.h>

TEST(YesNoBox, EscapeAndTheCloseGiveTheAnswerThatBacksOut)
{
    StartLedgerly();
    QWidget page;
    page.resize(400, 300);
    page.show();
    Settle();
    const auto rejected = [](QObject *Dialog) {
        auto *box = qobject_cast<QDialog *>(Dialog);
        box->show();
        Settle();
        box->reject();
        return box->result();
    };
    const struct
    {
        const char *Name;
        TScriptedPresenter::TAction Action;
    } ways[] = {
        {"Escape", TKeyPresenter::ByKey(Qt::Key_Escape)},
        {"the close", [](QObject *Dialog) { return AnswerByClose(Dialog); }},
        {"closed unanswered", rejected},
    };
    for (const TYesNo backOut : {TYesNo::Yes, TYesNo::No}) {
        for (const auto &way : ways) {
            SCOPED_TRACE(std::string(way.Name) + (backOut == TYesNo::Yes ? " backing out by Yes" : " backing out by No"));
            TKeyPresenter presenter;
            presenter.Expect(QStringLiteral("Question"), way.Action);
            EXPECT_EQ(AskYesNoBox(&page, QStringLiteral("Question"), QStringLiteral("Do you want to go on?"), backOut),
                      backOut == TYesNo::Yes);
        }
    }
    // Enter still takes Yes, the default, whichever answer backs out.
    for (const TYesNo backOut : {TYesNo::Yes, TYesNo::No}) {
        TKeyPresenter presenter;
        presenter.ExpectKey(QStringLiteral("Question"), Qt::Key_Return);
        EXPECT_TRUE(AskYesNoBox(&page, QStringLiteral("Question"), QStringLiteral("Do you want to go on?"), backOut));
    }
}
