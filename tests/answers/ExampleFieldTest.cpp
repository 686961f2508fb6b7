// The depreciation example's input field played end to end: the expense
// typed as a student would, checked, and kept in the saved answer state.

#include "AnswerFixture.h"


class ExampleField : public AnswerObjects
{
};

TEST_F(ExampleField, TheDepreciationExpenseIsGradedAndSaved)
{
    Problem.LoadFromFile(QStringLiteral(LEDGERLY_TEST_DATA "/../examples/depreciation.qvk"));
    Problem.ObjectManager->EvaluateAll();
    TQVKInputField *f = Field(QStringLiteral("expense"));
    ASSERT_TRUE(f);
    QString expected;
    f->GetCorrectAnswerText(-1, expected);
    EXPECT_TRUE(expected.startsWith(QLatin1Char('$'))) << expected.toStdString();

    TQVKControlInfo *info = Place(f);
    Editor(info)->TypeText(QStringLiteral("1"));
    EXPECT_EQ(f->CheckAnswer(info), qvkAnswerIncorrect);
    Editor(info)->Clear();
    Editor(info)->SetText(expected);
    EXPECT_EQ(f->CheckAnswer(info), qvkAnswerCorrect) << expected.toStdString();
    EXPECT_EQ(f->Response, Editor(info)->GetText());
    EXPECT_TRUE(Problem.SaveReviewData().contains(("value=\"" + f->Response + "\"").toUtf8())) << f->Response.toStdString();
}

TEST_F(ExampleField, TheCapitalBudgetingTotalIsGradedRightAndWrong)
{
    Problem.LoadFromFile(QStringLiteral(LEDGERLY_TEST_DATA "/../examples/capital-budgeting.qvk"));
    Problem.ObjectManager->EvaluateAll();
    TQVKInputField *f = Field(QStringLiteral("total"));
    ASSERT_TRUE(f);
    QString expected;
    f->GetCorrectAnswerText(-1, expected);
    ASSERT_TRUE(expected.startsWith(QLatin1Char('$'))) << expected.toStdString();

    TQVKControlInfo *info = Place(f);
    // The investment is not the inflows' total.
    QString invest;
    Problem.FindObject(QStringLiteral("invest"))->GetPropertyText(QString(), invest);
    Editor(info)->SetText(invest);
    EXPECT_EQ(f->CheckAnswer(info), qvkAnswerIncorrect) << invest.toStdString();
    Editor(info)->Clear();
    Editor(info)->SetText(expected);
    EXPECT_EQ(f->CheckAnswer(info), qvkAnswerCorrect) << expected.toStdString();
}
