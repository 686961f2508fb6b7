// The page of an item that did not load, by keys: Try Again holds them, so
// that Enter or Space tries the item again (and a reader says so), after a
// failed try too; the student is never sent on to the next item.
#include "CourseSession.h"

#include "support/KeyScript.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractButton>
#include <QApplication>

namespace {

class LoadErrorKeys : public CourseSession
{
protected:
    static QString Keys()
    {
        QWidget *focus = QApplication::focusWidget();
        return focus ? focus->objectName() + QLatin1Char('/') + focus->accessibleName() : QStringLiteral("nothing");
    }
};

} // namespace

TEST_F(LoadErrorKeys, EnterAndSpaceTryTheItemAgain)
{
    const struct
    {
        const char *Name;
        const char *List;
        bool BrokenFile; // the download arrives, the file does not read
    } cases[] = {
        {"test, download fails", TestList, false},
        {"test, file does not read", TestList, true},
        {"homework, download fails", HomeworkList, false},
        {"homework, file does not read", HomeworkList, true},
    };
    const QByteArray item = TwoFieldItem(1, 2);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Server = std::make_unique<TCourseServer>(Root.path());
        if (c.BrokenFile)
            Write(QStringLiteral("a.qvk"), "<qvk version=\"1.0\"><objects>");
        else
            Server->Fail("/item", TFault::ServerError, 2);
        TScriptedPresenter presenter;
        presenter.AnswerPopupsAsRead();
        Open(c.List, QStringLiteral("course=demo"), false);
        Form->activateWindow();
        Settle();
        ASSERT_TRUE(Form->Panel()->LoadErrorShown());
        EXPECT_EQ(Keys(), QStringLiteral("btnTryAgain/Try Again"));

        // The try fails again: the new page's Try Again has the keys.
        Key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        ASSERT_TRUE(Form->Panel()->LoadErrorShown());
        EXPECT_EQ(Form->Panel()->ItemIndex, 0);
        EXPECT_EQ(Keys(), QStringLiteral("btnTryAgain/Try Again"));

        // Now the item is there: Enter shows it, the first item still.
        if (c.BrokenFile)
            Write(QStringLiteral("a.qvk"), item);
        Key(Qt::Key_Return);
        EXPECT_FALSE(Form->Panel()->LoadErrorShown());
        EXPECT_EQ(Form->Panel()->ItemIndex, 0);
        ASSERT_NE(Form->Panel()->Problem(), nullptr);
        EXPECT_EQ(Server->Requests("/item").back().Param("item"), "1");
        Form.reset();
    }
}
