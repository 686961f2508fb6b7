// What the running player hands an author who made a slip: a reference to
// an object the problem lacks shown in red on its line while previewing,
// and the list of valid answer rules on the clipboard, ready to paste.
#include "expr/QVKExprObject.h"
#include "page/QVKFramePanel.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKProblemPanel.h"
#include "support/ScriptedPresenter.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// The lowest row of dark ink in Area of Image, or -1.
int InkBottom(const QImage &Image, const QRect &Area)
{
    const QRect r = Area & Image.rect();
    for (int y = r.bottom(); y >= r.top(); --y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = Image.pixelColor(x, y);
            if (c.red() < 100 && c.green() < 100 && c.blue() < 100)
                return y;
        }
    return -1;
}

} // namespace

// While an author previews a problem, a reference to an object it lacks is
// a red label whose words sit on the line's baseline with the text around
// them (no descenders on either side, so the lowest ink is the baseline).
TEST(AuthorAids, AMissingReferenceIsRedOnItsLine)
{
    StartLedgerly();
    TScriptedPresenter presenter;
    TQVKProblemPanel panel;
    panel.Form()->resize(882, 522);
    panel.Form()->show();
    panel.SetPreviewTestItem(true);
    panel.LoadStream(QByteArrayLiteral(
                         "<?xml version=\"1.0\"?><qvk version=\"1.0\"><objects/><windows><window name=\"w\">"
                         "<step name=\"ask\"><rvxml><document><text>Le montant net </text><control br=\"0\">nosuch"
                         "</control><text br=\"0\"> reste au crédit</text></document></rvxml></step></window>"
                         "</windows><layout type=\"full\"><frame window=\"w\"/></layout>"
                         "<controller><display step=\"ask\"/></controller></qvk>"),
                     false, -1, -1, false);
    ASSERT_TRUE(panel.Problem());
    TErrLabel *label = panel.Form()->findChild<TErrLabel *>();
    ASSERT_TRUE(label);
    ASSERT_EQ(label->text(), QStringLiteral("nosuch not found"));
    ASSERT_TRUE(label->isVisible());
    const QImage page = panel.Form()->grab().toImage();
    const QRect box(label->mapTo(panel.Form(), QPoint(0, 0)), label->size());
    EXPECT_EQ(page.pixelColor(box.topLeft() + QPoint(1, 1)), QColor(Qt::red));
    EXPECT_EQ(page.pixelColor(box.bottomRight() - QPoint(1, 1)), QColor(Qt::red));
    const int text = InkBottom(page, QRect(box.left() - 60, box.top() - 12, 50, box.height() + 24));
    const int own = InkBottom(page, box);
    ASSERT_GE(text, 0);
    EXPECT_EQ(own, text);
}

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
