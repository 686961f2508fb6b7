// What the running player hands an author who made a slip: the list of
// valid answer rules on the clipboard, ready to paste.
#include "expr/QVKExprObject.h"
#include "shell/LedgerlyStartup.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

TEST(AuthorAids, AnUnknownAnswerRuleListsTheValidOnesOnTheClipboard)
{
    StartLedgerly();
    QGuiApplication::clipboard()->setText(QStringLiteral("what the author copied before"));
    QString message;
    try {
        TQVKExprSimEq(nullptr, QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("closeenough"));
        ADD_FAILURE() << "an unknown rule must fail";
    } catch (const EQVKExprError &e) {
        message = e.Message;
    }
    ASSERT_TRUE(message.startsWith(QStringLiteral("\"closeenough\" is not a valid answer rule."))) << message.toStdString();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), message);
}
