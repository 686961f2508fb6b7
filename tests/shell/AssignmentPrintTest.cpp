// Printing a whole assignment from the panel's Print Homework and Print Test
// buttons, answered as a course page answers them (a preview of the whole
// assignment), while the student is on item 1 and has never opened the
// others: the print leaves the student where they were, and afterwards
// items 2 and 3, opened by the navigation bar's keys, show their own saved
// answers or none, never item 1's; every request to the course server names
// the item it belongs to.
#include "CourseSession.h"

#include "answers/controls/QVKInputFieldControls.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "shell/FrmNavigation.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyPresenter.h"
#include "support/KeyScript.h"
#include "support/SavedWorkCourse.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>

namespace {

using B = TQVKProblemPanel::TButton;

class AssignmentPrint : public CourseSession
{
protected:
    void SetUp() override
    {
        CourseSession::SetUp();
        SavedWorkCourse::Write(Root.path());
    }

    TQVKProblemPanel &Panel() { return *Form->Panel(); }

    // The value the problem shown holds for Name.
    QString Value(const char *Name)
    {
        TQVKValue value;
        Panel().Problem()->GetObjectValue(QLatin1String(Name), true, value);
        return value.ToText();
    }

    // Opens an item by the navigation bar, as a person does: Enter on its
    // button.
    void OpenByTheBar(int Index)
    {
        TFrmNavigation *bar = Panel().Navigation();
        ASSERT_TRUE(bar);
        bar->Button(Index)->setFocus();
        Key(Qt::Key_Return);
        ASSERT_EQ(Panel().ItemIndex, Index);
    }
};

TEST_F(AssignmentPrint, ThePrintButtonsLeaveEveryItemItsOwnSavedAnswers)
{
    struct TCase
    {
        bool Test;
        B Button;
        const char *Keyword;
        std::vector<std::string> Asked;
        // Records posted by the print (a homework's items never opened),
        // then on leaving items 1 and 2.
        std::vector<std::string> Posted;
    };
    const TCase cases[] = {
        {false, B::btnPrintHomework, "printhomework", {"1", "2", "3", "4"}, {"2", "4", "1", "2"}},
        {true, B::btnPrintTest, "printtest", {"1", "2", "3"}, {"1", "2"}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Keyword);
        TearDown();
        SetUp();
        Open(c.Test ? SavedWorkCourse::TestList : SavedWorkCourse::HomeworkList);
        (c.Test ? Panel().ShowPrintTest : Panel().ShowPrintHomework) = true;
        Panel().UpdateAll();
        // The course page answers the button by previewing the assignment.
        std::vector<QString> keywords;
        Panel().OnLearningAide = [&](const QString &Keyword) {
            keywords.push_back(Keyword);
            Panel().PrintAssignment(QStringLiteral("preview"));
        };
        ShowAsThePlayerOpens(*Form);
        TQVKProblem *first = Panel().Problem();
        ASSERT_TRUE(first);
        ASSERT_TRUE(first->ReviewDataLoaded);
        const QString firstFixed = Value("fixed");
        ASSERT_EQ(firstFixed, QStringLiteral("66000"));

        TScriptedPresenter presenter;
        presenter.Expect(QStringLiteral("Print Preview"), 0);
        QAbstractButton *print = Panel().Button(c.Button);
        ASSERT_TRUE(print->isVisible());
        // The button is there to be seen and clicked, clear of Submit and
        // Close at the bar's right edge.
        for (B other : {B::btnSubmitWork, B::btnSubmitTest, B::btnClose})
            if (Panel().Button(other)->isVisible()) {
                EXPECT_FALSE(print->geometry().intersects(Panel().Button(other)->geometry()))
                    << TQVKProblemPanel::ButtonCaption(other).toStdString() << " covers the print button";
            }
        print->click();
        Settle();
        EXPECT_EQ(keywords, std::vector<QString>{QString::fromLatin1(c.Keyword)});
        // The student is where they were.
        EXPECT_EQ(Panel().ItemIndex, 0);
        EXPECT_EQ(Panel().Problem(), first);
        EXPECT_EQ(Value("fixed"), firstFixed);
        EXPECT_EQ(Panel().Navigation()->Current, 0);
        TQVKProblem *printed2 = Panel().ItemProblem(1);
        TQVKProblem *printed3 = Panel().ItemProblem(2);
        ASSERT_TRUE(printed2 && printed3);

        // Item 2 has nothing saved: it opens untouched, as printed.
        OpenByTheBar(1);
        EXPECT_EQ(Panel().Problem(), printed2);
        EXPECT_FALSE(Panel().Problem()->ReviewDataLoaded);
        EXPECT_FALSE(Panel().Problem()->AnyAnswered());
        // Item 3 opens with its own saved values.
        OpenByTheBar(2);
        EXPECT_EQ(Panel().Problem(), printed3);
        EXPECT_TRUE(Panel().Problem()->ReviewDataLoaded);
        EXPECT_EQ(Value("price"), QStringLiteral("99"));
        EXPECT_EQ(Value("fixed"), QStringLiteral("77700"));

        // Each item was asked for once, for itself; every record is its own.
        EXPECT_EQ(SavedWorkCourse::ItemsAsked(*Server, "/results"), c.Asked);
        EXPECT_EQ(SavedWorkCourse::ItemsAsked(*Server, "/submit"), c.Posted);
        EXPECT_EQ(SavedWorkCourse::RequestsForAnotherItem(*Server), std::vector<std::string>{});
    }
}

// The keys after a printout, judged by where they were when its button was
// pressed: a student who typed 5 into the first field and pressed a print
// button (by the mouse, or by Tab and Enter) finds the keys on that field
// once the preview is closed by Escape, and the next digit reaches it; keys
// the student had put on the second field go back there.
TEST_F(AssignmentPrint, TheKeysComeBackAfterAPrintout)
{
    enum THow { Mouse, TabAndEnter, KeysElsewhere };
    struct TCase
    {
        const char *Name;
        bool Test;
        B Button;
        THow How;
    };
    const TCase cases[] = {
        {"Print Homework by the mouse", false, B::btnPrintHomework, Mouse},
        {"Print Homework by Tab and Enter", false, B::btnPrintHomework, TabAndEnter},
        {"Print Homework, keys on the second field", false, B::btnPrintHomework, KeysElsewhere},
        {"Print Test by the mouse", true, B::btnPrintTest, Mouse},
        {"Print Test by Tab and Enter", true, B::btnPrintTest, TabAndEnter},
        {"Print Question by the mouse", true, B::btnPrintQuestion, Mouse},
        {"Print Question, keys on the second field", true, B::btnPrintQuestion, KeysElsewhere},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        TearDown();
        SetUp();
        Write(QStringLiteral("f.qvk"), TwoFieldItem(5, 7));
        Open(
            c.Test
                ? R"(<testresults><ex id="1" points="2" file="f.qvk"/><ex id="2" points="2" file="f.qvk"/></testresults>)"
                : R"(<HomeworkResults><ex id="11" points="2" file="f.qvk"/><ex id="12" file="f.qvk"/></HomeworkResults>)");
        Panel().ShowPrintTest = c.Test;
        Panel().ShowPrint = c.Test;
        Panel().ShowPrintHomework = !c.Test;
        Panel().UpdateAll();
        // A course page answers each print button with a preview.
        Panel().OnLearningAide = [this](const QString &Keyword) {
            if (Keyword == QLatin1String("printquestion"))
                Panel().PrintProblem(QStringLiteral("preview"));
            else if (Keyword.startsWith(QLatin1String("print")))
                Panel().PrintAssignment(QStringLiteral("preview"));
        };
        ShowAsThePlayerOpens(*Form);
        std::vector<TQVKEqEditorField *> fields;
        for (const auto &info : Panel().Problem()->ObjectManager->ControlInfos)
            if (auto *field = dynamic_cast<TQVKEqEditorField *>(info->Control.data()))
                fields.push_back(field);
        ASSERT_EQ(fields.size(), 2u);
        ASSERT_EQ(QApplication::focusWidget(), fields[0]);
        Type(QStringLiteral("5"));

        TKeyPresenter presenter;
        presenter.ExpectKey(QStringLiteral("Print Preview"), Qt::Key_Escape);
        QAbstractButton *print = Panel().Button(c.Button);
        ASSERT_TRUE(print->isVisible());
        switch (c.How) {
        case Mouse: {
            const QPointF at(print->width() / 2.0, print->height() / 2.0);
            const QPointF global = print->mapToGlobal(at);
            QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            // A click gives the button the keys, as the window system's
            // click does (a sent event is not the window system's).
            print->setFocus(Qt::MouseFocusReason);
            QApplication::sendEvent(print, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(print, &release);
            break;
        }
        case TabAndEnter:
            ASSERT_TRUE(TabTo(print));
            Key(Qt::Key_Return);
            break;
        case KeysElsewhere:
            fields[1]->setFocus(Qt::TabFocusReason);
            Settle();
            print->click();
            break;
        }
        Settle();
        EXPECT_FALSE(presenter.Pending()) << "no preview opened";
        EXPECT_FALSE(Panel().PrintoutRunning());
        TQVKEqEditorField *expected = c.How == KeysElsewhere ? fields[1] : fields[0];
        EXPECT_EQ(QApplication::activeWindow(), Form->window());
        EXPECT_EQ(QApplication::focusWidget(), expected);
        Type(QStringLiteral("7"));
        EXPECT_EQ(fields[0]->AnswerText(), c.How == KeysElsewhere ? QStringLiteral("5") : QStringLiteral("57"));
        EXPECT_EQ(fields[1]->AnswerText(), c.How == KeysElsewhere ? QStringLiteral("7") : QString());
        // No try was spent on the way.
        EXPECT_EQ(Panel().Problem()->State, qvkWaitingInput);
    }
}

} // namespace
