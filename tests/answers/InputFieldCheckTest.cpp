// Grading an input field with the real answer evaluator and a real editor:
// the status codes for every kind of answer a student can type, the
// evaluator's results mapped to codes, the text rule, and what the field
// shows as its correct answer.

#include "AnswerFixture.h"

#include "expr/QVKValue.h"
#include "utils/QVKStrings.h"

class InputFieldCheck : public AnswerObjects
{
protected:
    // The code of Answer typed into a field with these attributes and
    // solutions.
    std::uint8_t Code(const QString &Attributes, const QStringList &Solutions, const QString &Answer,
                      QString *Message = nullptr)
    {
        QString objects = QStringLiteral("<field name=\"f\" ") + Attributes + QLatin1Char('>');
        for (const QString &s : Solutions)
            objects += QStringLiteral("<solution><expr>") + s.toHtmlEscaped() + QStringLiteral("</expr></solution>");
        Load(objects + QStringLiteral("</field>"));
        TQVKInputField *f = Field(QStringLiteral("f"));
        TQVKControlInfo *info = Place(f);
        if (!Answer.isEmpty())
            Editor(info)->SetText(Answer);
        const std::uint8_t code = f->CheckAnswer(info);
        EXPECT_EQ(f->Correct, code == qvkAnswerCorrect);
        EXPECT_EQ(f->EarnedPoints, code == qvkAnswerCorrect ? 1.0 : 0.0);
        EXPECT_EQ(info->Message, f->CheckMessage);
        if (Message)
            *Message = info->Message;
        return code;
    }
};

TEST_F(InputFieldCheck, CodeTable)
{
    const struct
    {
        const char *Attributes;
        QStringList Solutions;
        const char *Answer;
        int Code;
    } cases[] = {
        // Nothing typed: 1 under every rule, the text rule too.
        {"", {"5"}, "", 1},
        {"rule=\"text\"", {"\"abc\""}, "", 1},
        {"rule=\"numeric\"", {"5"}, "", 1},
        // Unbalanced parentheses.
        {"", {"5"}, "(2+3", 3},
        // Each rule, right and wrong.
        {"rule=\"anyform\"", {"2*x+1"}, "1+x*2", 0},
        {"rule=\"anyform\"", {"2*x+1"}, "2*x-1", 5},
        {"rule=\"similarform\"", {"2*x+1"}, "1+2*x", 0},
        {"rule=\"similarform\"", {"2*x+1"}, "3", 5},
        {"rule=\"exact\"", {"2*x+1"}, "2*x+1", 0},
        {"rule=\"exact\"", {"2*x+1"}, "2*x+2", 5},
        {"rule=\"text\"", {"\"Cash\""}, "cash", 0},
        {"rule=\"text\"", {"\"Cash\""}, "Cashier", 5},
        {"rule=\"reducednum\"", {"6/4"}, "@DIV{3;2}", 0},
        {"rule=\"reducednum\"", {"6/4"}, "@DIV{6;4}", 4},
        {"rule=\"reducednum\"", {"6/4"}, "@DIV{5;4}", 5},
        {"rule=\"numeric\"", {"1500"}, "1500", 0},
        {"rule=\"numeric\"", {"1500"}, "1501", 5},
        {"rule=\"numericfrac\"", {"3/4"}, "@DIV{3;4}", 0},
        {"rule=\"numericfrac\"", {"3/4"}, "@DIV{1;4}", 5},
        {"rule=\"numericmult\"", {"12"}, "3*4", 0},
        {"rule=\"numericmult\"", {"12"}, "3*5", 5},
        {"rule=\"noevalfrac\"", {"6/8"}, "@DIV{6;8}", 0},
        {"rule=\"noevalfrac\"", {"6/8"}, "@DIV{5;8}", 5},
        {"rule=\"noreducefrac\"", {"6/8"}, "@DIV{6;8}", 0},
        {"rule=\"noreducefrac\"", {"6/8"}, "@DIV{1;8}", 5},
        {"rule=\"nodecimalequiv\"", {"1/2"}, "@DIV{1;2}", 0},
        {"rule=\"nodecimalequiv\"", {"1/2"}, "0.5", 4},
        // Tolerance and format of the numeric rule.
        {"rule=\"numeric\" tol=\"0.5\"", {"10"}, "10.4", 0},
        {"rule=\"numeric\" tol=\"0.5\"", {"10"}, "10.6", 5},
        {"rule=\"numeric\" tol=\"~t\"", {"10"}, "10.6", 5},
        {"rule=\"numeric\" format=\"#.##\"", {"2/3"}, "0.67", 0},
        // Several solutions: any one matches.
        {"", {"7", "8"}, "8", 0},
        // The text rule with all solutions: order, case and empty items do
        // not matter; the count does.
        {"rule=\"text\" allsolutions=\"1\"", {"\"a\"", "\"b\""}, "b, a", 0},
        {"rule=\"text\" allsolutions=\"1\"", {"\"a\"", "\"b\""}, "A,B", 0},
        {"rule=\"text\" allsolutions=\"1\"", {"\"a\"", "\"b\""}, "a,,b", 0},
        {"rule=\"text\" allsolutions=\"1\"", {"\"a\"", "\"b\""}, "a", 5},
        {"rule=\"text\" allsolutions=\"1\"", {"\"a\"", "\"b\""}, "a,a", 5},
        {"rule=\"text\" allsolutions=\"1\" ignorecase=\"no\"", {"\"a\"", "\"b\""}, "A,B", 5},
        // Blanks inside a text answer count only when not ignored.
        {"rule=\"text\"", {"\"ab\""}, "a b", 0},
        {"rule=\"text\" ignorespaces=\"no\"", {"\"ab\""}, "a b", 5},
        // Commas by mode.
        {"rule=\"numeric\" commanumber=\"required\"", {"1500"}, "1,500", 0},
        {"rule=\"numeric\" commanumber=\"required\"", {"1500"}, "1500", 4},
        {"rule=\"numeric\"", {"1500"}, "1,500", 0},
    };
    for (const auto &c : cases) {
        const std::uint8_t code = Code(QString::fromLatin1(c.Attributes), c.Solutions, QString::fromLatin1(c.Answer));
        EXPECT_EQ(code, c.Code) << c.Attributes << " " << c.Solutions.join(';').toStdString() << " <- " << c.Answer;
    }
}

TEST_F(InputFieldCheck, AnUnfilledBoxIsIncomplete)
{
    Load(QStringLiteral("<field name=\"f\"><solution><expr>1/2</expr></solution></field>"));
    TQVKInputField *f = Field(QStringLiteral("f"));
    TQVKControlInfo *info = Place(f);
    Editor(info)->TypeChar(QLatin1Char('1'));
    Editor(info)->InsertFraction();
    EXPECT_EQ(f->CheckAnswer(info), qvkAnswerIncomplete);
}

TEST_F(InputFieldCheck, TheWrongFormCarriesTheEvaluatorsReason)
{
    QString message;
    EXPECT_EQ(Code(QStringLiteral("rule=\"numeric\" commanumber=\"required\""), {QStringLiteral("1500")},
                   QStringLiteral("1500"), &message),
              qvkAnswerWrongForm);
    EXPECT_EQ(message, "numbers equal to or greater than 1000 need to be specified with commas (for example, 1,000).");
    EXPECT_EQ(AnswerCodeFeedback(qvkAnswerWrongForm, message),
              "Although your answer is equal to the correct answer, it is not in the correct form. Be sure to read any "
              "instructions given in the problem.  If there are no special instructions, numbers equal to or greater "
              "than 1000 need to be specified with commas (for example, 1,000).");
}

TEST_F(InputFieldCheck, FeedbackTextsOfTheCodes)
{
    EXPECT_EQ(AnswerCodeFeedback(qvkAnswerNone, QString()),
              "Your expression is not complete.  Make sure that all blue boxes are filled in.");
    EXPECT_EQ(AnswerCodeFeedback(qvkAnswerIncomplete, QString()),
              "Your expression is not complete.  Make sure that all blue boxes are filled in.");
    EXPECT_EQ(AnswerCodeFeedback(qvkAnswerParens, QString()),
              "Sorry, your answer is not in the correct format.  Please make sure there are no mismatched parentheses "
              "in your answer.");
    EXPECT_EQ(AnswerCodeFeedback(qvkAnswerWrongForm, QString()),
              "Although your answer is equal to the correct answer, it is not in the correct form. Be sure to read any "
              "instructions given in the problem.  If there are no special instructions, make sure your answer is "
              "fully simplified.");
    EXPECT_EQ(AnswerCodeFeedback(qvkAnswerIncorrectMsg, QStringLiteral("Check the sign.")), "Check the sign.");
    EXPECT_EQ(AnswerCodeFeedback(qvkAnswerIncorrect, QStringLiteral("x")), "");
    // The fallbacks the step check adds.
    EXPECT_EQ(LoadQVKString(sqvkTryAgain), "Please try again.");
    EXPECT_EQ(LoadQVKString(sqvkTryAgainOrHint), "Please try again or select a hint.");
    EXPECT_EQ(LoadQVKString(sqvkSelectHint), "Your answer is not correct. Please select a hint.");
}

TEST_F(InputFieldCheck, WhateverIsTypedGivesACodeNeverACrash)
{
    // Deep nests, huge numbers and expressions that would allocate or loop:
    // each comes back as a status code (the evaluator's caps apply).
    const QString deep = QString(3000, QLatin1Char('(')) + QStringLiteral("1") + QString(3000, QLatin1Char(')'));
    const QStringList answers = {deep,
                                 QStringLiteral("1") + QString(400, QLatin1Char('9')),
                                 QStringLiteral("10^10^10^10"),
                                 QStringLiteral("x/0"),
                                 QStringLiteral("#$%"),
                                 QStringLiteral("@DIV{;}")};
    for (const char *rule : {"anyform", "numeric", "reducednum", "text"}) {
        for (const QString &answer : answers) {
            Load(QStringLiteral("<field name=\"f\" rule=\"%1\"><solution><expr>2</expr></solution></field>")
                     .arg(QLatin1String(rule)));
            TQVKInputField *f = Field(QStringLiteral("f"));
            TQVKControlInfo *info = Place(f);
            try {
                Editor(info)->SetText(answer);
            } catch (const std::exception &) {
                continue; // the editor refuses it; nothing to grade
            }
            const std::uint8_t code = f->CheckAnswer(info);
            EXPECT_GE(code, qvkAnswerNone) << rule << " " << answer.left(20).toStdString();
            EXPECT_LE(code, qvkAnswerIncorrectMsg);
        }
    }
}

TEST_F(InputFieldCheck, ResponseValueAndProperties)
{
    Load(QStringLiteral("<field name=\"f\"><solution><expr>2+3</expr></solution></field>"));
    TQVKInputField *f = Field(QStringLiteral("f"));
    TQVKValue v;
    // Never answered: the name and ".response".
    f->GetProperty(QString(), v);
    EXPECT_EQ(v.ToText(), "f.response");
    TQVKControlInfo *info = Place(f);
    Editor(info)->SetText(QStringLiteral("4+1"));
    EXPECT_EQ(f->CheckAnswer(info), qvkAnswerCorrect);
    f->GetProperty(QStringLiteral("Response"), v);
    EXPECT_EQ(v.ToReal(), 5);
    f->GetProperty(QStringLiteral("input"), v);
    EXPECT_EQ(v.ToText(), "4+1");
    f->GetProperty(QStringLiteral("correct"), v);
    EXPECT_TRUE(v.ToBoolean());
    f->GetProperty(QStringLiteral("incorrect"), v);
    EXPECT_FALSE(v.ToBoolean());
    QString text;
    f->GetPropertyText(QString(), text);
    EXPECT_EQ(text, "4+1");
    EXPECT_FALSE(f->HasProperty(QStringLiteral("input")));
    EXPECT_TRUE(f->HasProperty(QStringLiteral("OUTPUT")));
    try {
        f->GetProperty(QStringLiteral("colour"), v);
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message, "colour is not a property of object f.");
    }
}

TEST_F(InputFieldCheck, APropertyThatRefersToItselfIsCircularAndTheGuardResets)
{
    Load(QStringLiteral("<field name=\"f\" dispans=\"~f.output\"><solution><expr>1</expr></solution></field>"));
    TQVKInputField *f = Field(QStringLiteral("f"));
    TQVKValue v;
    for (int round = 0; round < 2; ++round) {
        try {
            f->GetProperty(QStringLiteral("output"), v);
            ADD_FAILURE() << "no circular reference reported";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message.contains("Circular reference evalulating field <f>")) << e.Message.toStdString();
        }
        EXPECT_FALSE(f->Evaluating);
    }
}

TEST_F(InputFieldCheck, CorrectAnswerTexts)
{
    const struct
    {
        const char *Attributes;
        const char *Solution;
        const char *Expected;
    } cases[] = {
        {"rule=\"reducednum\"", "6/4", "@DIV{3;2}"},
        {"rule=\"reducednum\"", "8/4", "2"},
        {"rule=\"reducednum\"", "1.5/2", "0.75"},
        {"rule=\"reducednum\"", "0/4", "0"},
        {"rule=\"reducednum\"", "-6/4", "-@DIV{3;2}"},
        {"rule=\"reducednum\"", "6/-4", "-@DIV{3;2}"},
        {"rule=\"reducednum\"", "(6/4,1)", "(@DIV{3;2},1)"},
        {"rule=\"reducednum\" format=\"#.##\"", "6/4", "@DIV{3.00;2.00}"},
        {"rule=\"text\"", "\"Cash\"", "Cash"},
        {"rule=\"numeric\"", "1500", "1500"},
        {"rule=\"numeric\" format=\"$#,###.##\"", "1500", "$1,500.00"},
        {"rule=\"numeric\"", "3/4", "0.75"},
        {"dispans=\" a+b \"", "1", "a+b"},
    };
    for (const auto &c : cases) {
        Load(QStringLiteral("<field name=\"f\" %1><solution><expr>%2</expr></solution></field>")
                 .arg(QLatin1String(c.Attributes), QString::fromLatin1(c.Solution).toHtmlEscaped()));
        QString text;
        Field(QStringLiteral("f"))->GetCorrectAnswerText(-1, text);
        EXPECT_EQ(text, c.Expected) << c.Attributes << " " << c.Solution;
    }
    // No solution: "output" fails, except with all solutions.
    Load(QStringLiteral("<field name=\"f\"/><field name=\"g\" allsolutions=\"1\"/>"));
    QString text;
    EXPECT_THROW(Field(QStringLiteral("f"))->GetCorrectAnswerText(-1, text), Exception);
    Field(QStringLiteral("g"))->GetCorrectAnswerText(-1, text);
    EXPECT_EQ(text, "");
}
