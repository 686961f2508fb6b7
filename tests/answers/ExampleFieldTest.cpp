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
