// The formula: a label for plain markup, an editor whose "@INPUT" boxes are
// the answer editors of the fields they name, errors, and its value.

#include "AnswerFixture.h"

#include "answers/QVKFormula.h"
#include "expr/QVKValue.h"
#include "figures/QVKEqControls.h"
#include "platform/richtext/RVItem.h"
#include "platform/richtext/RVView.h"
#include "support/WrittenXml.h"

class Formulas : public AnswerObjects
{
protected:
    TQVKFormula *F() { return dynamic_cast<TQVKFormula *>(Problem.FindObject(QStringLiteral("eq"))); }
    QObject *Make()
    {
        QObject *control = F()->MakeControl(nullptr, QString(), QString());
        int baseline = 0;
        F()->UpdateControl(nullptr, control, baseline);
        return control;
    }
    static QString Formula(const QString &Expr)
    {
        return QStringLiteral("<formula name=\"eq\" dofunc=\"1\"><expr>") + Expr + QStringLiteral("</expr></formula>");
    }
};

TEST_F(Formulas, PlainMarkupIsALabelAndItsValueIsTheRawMarkup)
{
    Load(QStringLiteral("<var name=\"x\" type=\"int\"><constraint><limits><limit type=\"ge\">4</limit>"
                        "<limit type=\"le\">4</limit></limits></constraint></var>")
         + Formula(QStringLiteral("a+~x")));
    auto *label = dynamic_cast<TQVKEqLabel *>(Make());
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->isEnabled());
    EXPECT_EQ(label->GetText(), "a+4");
    TQVKValue v;
    F()->GetProperty(QString(), v);
    EXPECT_EQ(v.ToText(), "a+~x");
    EXPECT_TRUE(F()->IsOutputObject());
    EXPECT_THROW(F()->GetProperty(QStringLiteral("output"), v), Exception);
    const QString written = Written(F());
    EXPECT_TRUE(written.contains(QLatin1String("dofunc=\"1\"")));
    EXPECT_TRUE(written.contains(QLatin1String("<expr>a+~x</expr>")));
}

TEST_F(Formulas, MarkupThatDoesNotParseShowsTheErrorWithItsReason)
{
    Load(Formula(QStringLiteral("@DIV{1;")));
    auto *label = dynamic_cast<TQVKEqLabel *>(Make());
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->EqError());
    EXPECT_FALSE(label->toolTip().isEmpty());
}

// The editor form (markup with input boxes) shows the same mark as the
// label, not a quoted text.
TEST_F(Formulas, AnEditorWhoseMarkupDoesNotParseShowsTheErrorMarkLikeTheLabel)
{
    Load(QStringLiteral("<field name=\"assets\"><solution><expr>100</expr></solution></field>")
         + Formula(QStringLiteral("@INPUT{assets}=@DIV{1;")));
    auto *editor = dynamic_cast<TQVKEqEditor *>(Make());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->GetText(), QStringLiteral("!!ERROR"));
    EXPECT_FALSE(editor->GetText().contains(QLatin1Char('"')));
    EXPECT_FALSE(editor->toolTip().isEmpty());
    delete editor;
}

TEST_F(Formulas, InputBoxesEmbedTheNamedFieldsEditorsInAnyCase)
{
    Load(QStringLiteral("<field name=\"assets\"><solution><expr>100</expr></solution></field>"
                        "<multchoice name=\"m\"><answer correct=\"1\"><rvxml><document><text>A</text></document>"
                        "</rvxml></answer></multchoice>")
         + Formula(QStringLiteral("@input{assets}=@INPUT{m}+@INPUT{nosuch}")));
    auto *editor = dynamic_cast<TQVKEqEditor *>(Make());
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->ReadOnly());
    TKVEqDocument *doc = editor->EqDocument();
    ASSERT_EQ(doc->GetControlCount(), 3);
    auto *field = dynamic_cast<TQVKEqEditorField *>(doc->GetControl(0));
    ASSERT_TRUE(field);
    EXPECT_EQ(doc->GetControl(1), nullptr); // a multiple choice embeds nothing
    EXPECT_EQ(doc->GetControl(2), nullptr); // nor does an unknown name
    // The embedded editor is the field's answer control on the page.
    TQVKControlInfo *info = Problem.ObjectManager->FindControlInfo(field);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Object, Problem.FindObject(QStringLiteral("assets")));
    field->SetText(QStringLiteral("100"));
    EXPECT_EQ(info->Object->CheckAnswer(info), qvkAnswerCorrect);
    for (const auto &i : Problem.ObjectManager->ControlInfos)
        EXPECT_TRUE(i->Control) << "a freed control is still listed";
    delete editor;
}

TEST_F(Formulas, TheTextFlowsAgainWhenTheBoxesGrow)
{
    Load(QStringLiteral("<field name=\"assets\"><solution><expr>100</expr></solution></field>")
         + Formula(QStringLiteral("@INPUT{assets}=L")));
    TRVView view;
    view.resize(600, 200);
    auto *editor = dynamic_cast<TQVKEqEditor *>(Make());
    ASSERT_TRUE(editor);
    view.Document().Items.Add(std::make_unique<TQVKRVControlItemInfo>(editor, TRVVAlign::Baseline, 0, nullptr));
    auto after = std::make_unique<TRVItem>(0);
    after->ItemText = QStringLiteral("after");
    after->SameAsPrev = true;
    view.Document().Items.Add(std::move(after));
    view.show();
    view.Format();
    const int before = view.GetItemRect(1).left();

    // Typing into the embedded box widens the formula; the words after it
    // move with its new right edge, without anyone formatting the view.
    auto *field = dynamic_cast<TQVKEqEditorField *>(editor->EqDocument()->GetControl(0));
    ASSERT_TRUE(field);
    const int wasWidth = editor->width();
    field->SetText(QStringLiteral("123456789012"));
    ASSERT_GT(editor->width(), wasWidth);
    EXPECT_EQ(view.GetItemRect(1).left() - before, editor->width() - wasWidth);
}

TEST_F(Formulas, AFormulaEmbeddingItsOwnInputIsLeftOutAtLoad)
{
    // Showing one would make an editor holding itself, without end.
    struct Case
    {
        const char *Expr;
        bool Refused;
    } cases[] = {
        {"@INPUT{eq}=1", true},
        {"x=@input{ EQ }", true},
        {"@INPUT {eq.output}+1", true},
        {"@INPUT{n}=@INPUT{eq}", true},
        {"@INPUT{n}=1", false},
        {"@INPUT{equation}=1", false},
        {"eq=1", false},
    };
    for (const Case &c : cases) {
        Load(QStringLiteral("<field name=\"n\" rule=\"numeric\"><solution><expr>1</expr></solution></field>")
             + Formula(QString::fromLatin1(c.Expr)));
        EXPECT_EQ(F() == nullptr, c.Refused) << c.Expr;
        ASSERT_TRUE(Problem.LoadMessages);
        const QStringList said = Problem.LoadMessages->filter(QStringLiteral("embeds its own input"));
        EXPECT_EQ(said.size(), c.Refused ? 1 : 0) << c.Expr;
        if (c.Refused)
            EXPECT_EQ(said.value(0), "[Warning] Formula eq embeds its own input; it is left out.");
        else
            EXPECT_TRUE(Make()) << c.Expr;
    }
}
