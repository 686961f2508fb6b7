// The page of an item that did not load, by keys: Try Again holds them, so
// that Enter or Space tries the item again (and a reader says so), after a
// failed try too; the student is never sent on to the next item.
#include "CourseSession.h"

#include "support/KeyScript.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>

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

// A test's question arrows onto an item that does not load: the arrow just
// pressed (clicked, or by a key) loses the keys to Try Again, so that Enter
// asks for the same item once more and never moves on to the next item or
// back to the one before.
TEST_F(LoadErrorKeys, TheQuestionArrowsLeaveTheKeysOnTryAgain)
{
    using B = TQVKProblemPanel::TButton;
    const struct
    {
        const char *Name;
        B Arrow;
        bool ByKey; // Space on the arrow, else a click of the mouse
    } cases[] = {
        {"Next Question clicked", B::btnNextQuestion, false},
        {"Next Question by its key", B::btnNextQuestion, true},
        {"Previous Question clicked", B::btnPrevQuestion, false},
        {"Previous Question by its key", B::btnPrevQuestion, true},
    };
    const auto asked = [this](const char *Item) {
        int n = 0;
        for (const TCourseServer::TRequest &r : Server->Requests("/item"))
            n += r.Param("item") == Item;
        return n;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Server = std::make_unique<TCourseServer>(Root.path());
        TScriptedPresenter presenter;
        presenter.AnswerPopupsAsRead();
        Open(TestList);
        Form->activateWindow();
        Settle();
        // Previous Question is reached from the third item, with the second
        // never opened.
        const bool back = c.Arrow == B::btnPrevQuestion;
        if (back) {
            Form->SelectItem(2);
            Settle();
            ASSERT_EQ(Form->Panel()->ItemIndex, 2);
        }
        // The second item fails once.
        Server->Fail("/item", TFault::ServerError, 1);
        QAbstractButton *arrow = Form->Panel()->Button(c.Arrow);
        ASSERT_TRUE(arrow->isVisible() && arrow->isEnabled());
        if (c.ByKey) {
            arrow->setFocus(Qt::TabFocusReason);
            Key(Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        } else {
            // As a person's click: the press gives the button the keys.
            const QPointF at = QRectF(arrow->rect()).center();
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
                QMouseEvent event(type, at, arrow->mapToGlobal(at), Qt::LeftButton,
                                  type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
                QApplication::sendEvent(arrow, &event);
            }
            Settle();
        }
        ASSERT_TRUE(Form->Panel()->LoadErrorShown());
        EXPECT_EQ(Form->Panel()->ItemIndex, 1);
        EXPECT_EQ(Keys().toStdString(), "btnTryAgain/Try Again");
        ASSERT_EQ(asked("2"), 1);
        const int onward = asked(back ? "1" : "3");

        // Enter asks for the second item again, and shows it.
        Key(Qt::Key_Return);
        EXPECT_FALSE(Form->Panel()->LoadErrorShown());
        EXPECT_EQ(Form->Panel()->ItemIndex, 1);
        EXPECT_NE(Form->Panel()->Problem(), nullptr);
        EXPECT_EQ(asked("2"), 2);
        EXPECT_EQ(asked(back ? "1" : "3"), onward);
        Form.reset();
    }
}
