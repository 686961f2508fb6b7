// Printing a whole assignment from the panel's Print Homework and Print Test
// buttons, answered as a course page answers them (a preview of the whole
// assignment), while the student is on item 1 and has never opened the
// others: the print leaves the student where they were, and afterwards
// items 2 and 3, opened by the navigation bar's keys, show their own saved
// answers or none, never item 1's; every request to the course server names
// the item it belongs to.
#include "CourseSession.h"

#include "problem/QVKProblem.h"
#include "shell/FrmNavigation.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyScript.h"
#include "support/SavedWorkCourse.h"
#include "support/ScriptedPresenter.h"

#include <QAbstractButton>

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

} // namespace
