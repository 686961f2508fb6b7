// The input field as the step check and the expression language see it:
// its answer kind and rule, and its messages shown in the problem's popup.

#include "AnswerFixture.h"

#include "expr/QVKAnswerRules.h"
#include "expr/QVKExpression.h"
#include "expr/QVKValue.h"
#include "problem/QVKAnswerKind.h"
#include "page/QVKPageSetup.h"

class AnswerKind : public AnswerObjects
{
};

TEST_F(AnswerKind, TheFieldIsAnInputFieldWithItsRule)
{
    Load(QStringLiteral("<field name=\"n\" rule=\"numeric\"><solution><expr>6</expr></solution></field>"
                        "<field name=\"t\" rule=\"text\"><solution><expr>\"Cash\"</expr></solution></field>"
                        "<var name=\"v\" type=\"int\"/>"));
    EXPECT_EQ(AnswerKindOf(Field(QStringLiteral("n"))), TQVKAnswerKind::InputField);
    int rule = -1;
    EXPECT_TRUE(Problem.FindInputField(QStringLiteral("N"), rule));
    EXPECT_EQ(rule, int(arNumeric));
    EXPECT_TRUE(Problem.FindInputField(QStringLiteral("t"), rule));
    EXPECT_EQ(rule, int(arText));
    rule = -1;
    EXPECT_FALSE(Problem.FindInputField(QStringLiteral("v"), rule));
    EXPECT_FALSE(Problem.FindInputField(QStringLiteral("nothing"), rule));
    EXPECT_EQ(rule, -1);
}

TEST_F(AnswerKind, EqualsOnAFieldComparesItsAnswer)
{
    Load(QStringLiteral("<field name=\"t\" rule=\"text\"><solution><expr>\"Cash\"</expr></solution></field>"
                        "<field name=\"n\" rule=\"numeric\"><solution><expr>6</expr></solution></field>"
                        "<field name=\"s\" rule=\"anyform\"><solution><expr>a+b</expr></solution></field>"));
    // Typed and checked, as the step's conditions see them after a check.
    for (const auto &[name, typed] : {std::pair{"t", "cash"}, std::pair{"n", "6"}, std::pair{"s", "a+b"}}) {
        TQVKInputField *f = Field(QString::fromLatin1(name));
        TQVKControlInfo *info = Place(f);
        Editor(info)->TypeText(QString::fromLatin1(typed));
        f->CheckAnswer(info);
    }
    const struct
    {
        const char *Text;
        bool Expected;
    } table[] = {{"~t = \"CASH\"", true}, {"~t = \"bank\"", false}, {"~n = 6", true}, {"~n = 7", false},
                 // Compared as answers are: equivalent forms are equal.
                 {"~s = \"b+a\"", true}, {"~s = \"a+2*b\"", false}};
    for (const auto &row : table) {
        TQVKExpression e(&Problem, QString::fromLatin1(row.Text));
        TQVKValue v;
        try {
            e.Evaluate(v);
        } catch (const Exception &x) {
            ADD_FAILURE() << row.Text << ": " << x.Message.toStdString();
            continue;
        }
        EXPECT_EQ(v.ToBoolean(), row.Expected) << row.Text;
    }
}

TEST_F(AnswerKind, MessagesOpenThePopupMessageWindow)
{
    InstallQVKFramePanels();
    int shown = 0;
    bool right = false;
    auto saved = TQVKProblem::PopupHooks.ShowPopupMessage;
    TQVKProblem::PopupHooks.ShowPopupMessage = [&](TQVKProblem &, TQVKMessage *Message, const QString &, bool IsRight,
                                                   int, bool Modal) {
        ++shown;
        right = IsRight;
        return Message && Modal ? 7 : 0;
    };
    Load(QStringLiteral("<field name=\"n\" rule=\"numeric\"><solution><expr>6</expr></solution>"
                        "<msgright><text>Well done.</text></msgright></field>"));
    TQVKInputField *f = Field(QStringLiteral("n"));
    EXPECT_EQ(ShowAnswerMessage(f->GetMsgRight(), true), 7);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(right);
    EXPECT_EQ(ShowAnswerMessage(nullptr, true), 0);
    EXPECT_EQ(shown, 1);
    TQVKProblem::PopupHooks.ShowPopupMessage = saved;
}
