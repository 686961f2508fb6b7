// Problem variables: reading and writing "var", the value text and its
// markup, held values and the saved answer state.
#include "ValueObjectFixture.h"

#include "support/MessageOf.h"

#include "platform/xml/XmlDom.h"
#include "support/WrittenXml.h"

using Variables = ValueObjects;

// Format stores only what differs from the type's default, while GetFormat fills the default in.
// An int with "#" or a real with "-.###" therefore loads with an empty Format and is written back
// without the attribute.
TEST_F(Variables, EffectiveFormatsAndTheirRoundTrip)
{
    Load(QStringLiteral("<var name=\"i\" type=\"INT\" format=\"#\"><constraint><incl><expr>1</expr></incl></constraint></var>"
                        "<var name=\"r\" type=\"real\" format=\"-.###\"/>"
                        "<var name=\"t\" type=\"text\" usemma=\"1\"/>"
                        "<var name=\"m\" type=\"math\" usemma=\"yes\" group=\" \"/>"
                        "<var name=\"f\" type=\"real\" format=\" #,###.## \" group=\"g\" emptyexpr=\"0\"/>"));
    EXPECT_EQ(Var("i")->Format, "");
    EXPECT_EQ(Var("i")->GetFormat(), "#");
    EXPECT_EQ(Var("r")->Format, "");
    EXPECT_EQ(Var("r")->GetFormat(), "-.###");
    EXPECT_EQ(Var("t")->GetFormat(), "");
    // The blanks around the loaded format are trimmed, but the format differs from the real
    // default and so is kept and written.
    EXPECT_EQ(Var("f")->Format, "#,###.##");
    // The type is matched without regard to case and written in lower case.
    EXPECT_EQ(Written(Var("i")), "<var type=\"int\"><constraint><incl><expr>1</expr></incl></constraint></var>");
    EXPECT_EQ(Written(Var("r")), "<var type=\"real\"/>");
    EXPECT_EQ(Written(Var("t")), "<var type=\"text\"/>");   // usemma only for math
    // "yes" is read as true and written as "1"; a group of one blank counts as no group and is
    // dropped.
    EXPECT_EQ(Written(Var("m")), "<var type=\"math\" usemma=\"1\"/>");
    EXPECT_EQ(Written(Var("f")), "<var type=\"real\" format=\"#,###.##\" group=\"g\" emptyexpr=\"0\"/>");
}

TEST_F(Variables, AMissingOrUnknownTypeDropsTheVariable)
{
    Load(QStringLiteral("<var name=\"a\" type=\"float\"/><var name=\"b\"/>"));
    EXPECT_EQ(Problem.ObjectManager->GetObjectCount(), 0);
    ASSERT_TRUE(Problem.LoadMessages);
    // A missing type goes the same way as an unknown one, with nothing between the brackets of its
    // message.
    EXPECT_EQ(*Problem.LoadMessages, QStringList({"[Warning] Invalid type <float> for variable <a>",
                                                  "[Warning] Invalid type <> for variable <b>"}));
}

TEST_F(Variables, ConstraintsAndInitialValuesRoundTripInTheirFirstForms)
{
    // The input uses the cvalue form for limits, condition, inclusion and exclusion alike, with
    // one type in upper case and an unknown element at the end.
    Load(QStringLiteral("<var name=\"v\" type=\"int\">"
                        "<constraint prime=\"true\"><cvalue type=\"GE\"><expr>2</expr></cvalue>"
                        "<cvalue type=\"le\"><expr>~w</expr></cvalue><cvalue type=\"cond\"><expr>~w&gt;3</expr></cvalue>"
                        "<cvalue type=\"eq\"><expr>3</expr><expr>5</expr></cvalue><cvalue type=\"ne\"><expr>5</expr></cvalue>"
                        "<rprime>~w</rprime><unknown/></constraint>"
                        "<initvalues><expr>3</expr><expr>5</expr></initvalues></var>"));
    TQVKVariable *v = Var("v");
    ASSERT_TRUE(v);
    // Each cvalue comes out in the element for its type: ge and le as limits, cond as cond, eq as
    // incl, ne as excl. The order written is fixed and differs from the input, where the limits
    // came first, and the unknown element is gone.
    EXPECT_EQ(Written(v), "<var type=\"int\"><constraint prime=\"1\"><cond>~w&gt;3</cond><rprime>~w</rprime>"
                          "<limits><limit type=\"ge\">2</limit><limit type=\"le\">~w</limit></limits>"
                          "<incl><expr>3</expr><expr>5</expr></incl><excl><expr>5</expr></excl></constraint>"
                          "<initvalues><expr>3</expr><expr>5</expr></initvalues></var>");
    // The summary puts the condition first and the initial values on a line of their own after a
    // CR LF. Several values stand in square brackets, a single one stands bare.
    EXPECT_EQ(v->GetConstraintText(), "?(~w>3) , >=2, <=~w, =[3,5], <>5, Prime, RPrime[~w]\r\nIV[3,5]");
    EXPECT_TRUE(v->IsRandomized());
}

TEST_F(Variables, BadConstraintTypesAreReported)
{
    Load(QStringLiteral("<var name=\"a\" type=\"int\"><constraint><cvalue type=\"between\"><expr>1</expr></cvalue></constraint></var>"
                        "<var name=\"b\" type=\"int\"><constraint><limits><limit type=\"ne\">1</limit></limits></constraint></var>"));
    ASSERT_TRUE(Problem.LoadMessages);
    // "ne" is accepted as a cvalue type, where it makes an exclusion, but not as the type of a
    // limit.
    EXPECT_EQ(*Problem.LoadMessages, QStringList({"[Warning] Invalid type <between> for constraint",
                                                  "[Warning] Invalid type <ne> for limit constraint"}));
}

TEST_F(Variables, SummaryTexts)
{
    struct Case
    {
        const char *Constraint;
        const char *Text;
    } cases[] = {
        {"<incl><expr>4</expr></incl>", "=4"},
        {"<excl><expr>1</expr><expr>2</expr></excl>", "<>[1,2]"},
        {"<limits><limit type=\"gt\">0</limit><limit type=\"lt\">9</limit></limits>", ">0, <9"},
        {"<cond>~x=1</cond><incl><expr>a</expr></incl>", "?(~x=1) , =a"},
    };
    for (const Case &c : cases) {
        // Every pass loads another "v" into the same problem, so the lookup below must find the
        // newest one and not that of the pass before.
        Load(QStringLiteral("<var name=\"v\" type=\"int\"><constraint>") + QLatin1String(c.Constraint) +
             QStringLiteral("</constraint></var>"));
        EXPECT_EQ(Var("v")->GetConstraintText(), c.Text) << c.Constraint;
    }
    // One inclusion and nothing else does not vary.
    Load(QStringLiteral("<var name=\"v\" type=\"int\"><constraint><incl><expr>4</expr></incl></constraint></var>"));
    // Two inclusions would leave a choice to draw, as in the round trip test above, where
    // IsRandomized is true.
    EXPECT_FALSE(Var("v")->IsRandomized());
}

TEST_F(Variables, ValueTextIsMarkupForNumbers)
{
    Load(QStringLiteral("<var name=\"v\" type=\"int\"/><var name=\"t\" type=\"text\"/>"));
    TQVKVariable *v = Var("v");
    struct Case
    {
        const char *Value;
        const char *Shown;
    } cases[] = {{"1,234", "@CNUM{1234}"}, {"$12", "@CURR{12}"}, {" (45) ", "@NEGP{45}"}, {"7", "7"}};
    // The separators and signs move out of the number and into the markup around it: "1,234"
    // becomes 1234 inside @CNUM, and " (45) " loses its blanks and parentheses to become 45 inside
    // @NEGP. A plain "7" needs no markup.
    for (const Case &c : cases) {
        v->SetValueText(QLatin1String(c.Value));
        EXPECT_EQ(Text("v"), c.Shown) << c.Value;
    }
    Var("t")->SetValueText(QStringLiteral("1,234"));
    EXPECT_EQ(Text("t"), "1,234"); // texts are shown as they are

    Problem.SetSICommaFormatting(true);
    Problem.SetSICommaDecimal(true);
    // With both settings on, the blank groups the digits and the comma is the decimal mark, so "1
    // 234,5" reads as 1234.5. It is still wrapped in @CNUM because it had a group separator.
    v->SetValueText(QStringLiteral("1 234,5"));
    EXPECT_EQ(Text("v"), "@CNUM{1234.5}");
    v->SetValueText(QStringLiteral("1,5,6"));
    EXPECT_EQ(Text("v"), "1.5,6"); // only the first comma is the decimal point
}

TEST_F(Variables, EmptyExpressionHidesTheValueButNotFromExpressions)
{
    Load(QStringLiteral("<var name=\"v\" type=\"int\" emptyexpr=\"0\"><constraint><incl><expr>0</expr></incl></constraint></var>"
                        "<var name=\"w\" type=\"int\"><constraint><incl><expr>0</expr></incl></constraint></var>"));
    EXPECT_EQ(Text("v"), "");
    TQVKValue value;
    // An empty property name asks for the value itself. Text gives "" because 0 equals the
    // "emptyexpr", yet an expression that uses v must still calculate with 0.
    Var("v")->GetProperty(QString(), value);
    EXPECT_EQ(value.ToText(), "0");
    EXPECT_EQ(Text("w"), "0"); // without "emptyexpr" a zero is shown
}

TEST_F(Variables, EqPropertyAndUnknownProperties)
{
    Load(QStringLiteral("<var name=\"v\" type=\"symbolic\"><constraint><incl><expr>x^2/2</expr></incl></constraint></var>"));
    TQVKValue value;
    // Property names are matched without regard to case, and "eq" answers with the markup of the
    // variable's expression as a string.
    Var("v")->GetProperty(QStringLiteral("EQ"), value);
    EXPECT_TRUE(value.IsString());
    QString markup;
    TQVKExpression(&Problem, QStringLiteral("x^2/2")).GetMarkup(markup);
    // Makes sure the markup differs from the source text; otherwise the comparison below would
    // also pass if the property merely returned the expression as typed.
    EXPECT_NE(markup, "x^2/2");
    EXPECT_EQ(value.ToText(), markup);
    EXPECT_EQ(MessageOf([&] { Var("v")->GetProperty(QStringLiteral("size"), value); }),
              "size is not a property of object v.");
}

TEST_F(Variables, HeldValuesSurviveResetsUntilCleared)
{
    Load(QStringLiteral("<var name=\"v\" type=\"int\"><constraint><limits><limit type=\"ge\">100</limit>"
                        "<limit type=\"le\">200</limit></limits></constraint></var>"));
    TQVKVariable *v = Var("v");
    // 7 lies outside the limits of 100 to 200, so reading 7 after the reset can only mean that the
    // set value was kept and not drawn again.
    v->SetValueText(QStringLiteral("7"));
    v->ResetValue();
    EXPECT_EQ(Number("v"), 7);
    v->ClearHeldValue();
    // Clearing leaves the value empty; the next read draws a new one within the limits.
    EXPECT_TRUE(v->Value.IsEmpty());
    EXPECT_GE(Number("v"), 100);
}

TEST_F(Variables, SavedDataRestoresTheValue)
{
    Load(QStringLiteral("<var name=\"r\" type=\"real\"><constraint><limits><limit type=\"ge\">1</limit>"
                        "<limit type=\"le\">2</limit></limits></constraint></var>"
                        "<var name=\"m\" type=\"math\" usemma=\"1\"><constraint><incl><expr>\"x\"</expr></incl></constraint></var>"));
    TXmlDocument doc;
    TXmlNode root = doc.CreateElement(QStringLiteral("answers"));
    doc.SetDocumentElement(root);
    TXmlNode saved = Var("r")->SaveResponse(root);
    EXPECT_EQ(saved.Name(), "data");
    EXPECT_EQ(saved.Attribute(QStringLiteral("value")), Var("r")->Value.ToText());

    // 3.5 lies outside the limits of 1 to 2, so finding it later shows that it came from the saved
    // data and not from a draw.
    saved.SetAttribute(QStringLiteral("value"), QStringLiteral("3.5"));
    Var("r")->LoadResponse(saved);
    EXPECT_TRUE(Var("r")->Held);
    EXPECT_TRUE(Var("r")->Value.IsData());
    EXPECT_EQ(Var("r")->Value.ToText(), "3.5");
    EXPECT_EQ(Number("r"), 3.5);
    saved.SetAttribute(QStringLiteral("value"), QStringLiteral("abc"));
    Var("r")->LoadResponse(saved);
    EXPECT_EQ(Var("r")->Value.ToText(), "abc");
    // Text that is no number is restored as it stands, and reads as 0 where a number is asked for.
    EXPECT_EQ(Number("r"), 0);

    // A math value the server failed on is not restored.
    saved.SetAttribute(QStringLiteral("mmaerror"), QStringLiteral("1"));
    // The saved element still carries the value "abc", so it is the error mark alone that keeps m
    // from being held.
    Var("m")->ClearHeldValue();
    Var("m")->LoadResponse(saved);
    EXPECT_TRUE(Var("m")->MathError);
    EXPECT_FALSE(Var("m")->Held);
}

TEST_F(Variables, SavedAnswerStateRoundTripsThroughTheManager)
{
    // The wide range for a makes it very unlikely that the second draw repeats the first, so equal
    // values at the end point to the restore. With two words to choose from, s alone would often
    // match by chance.
    Load(QStringLiteral("<var name=\"a\" type=\"int\"><constraint><limits><limit type=\"ge\">1</limit>"
                        "<limit type=\"le\">1000000</limit></limits></constraint></var>"
                        "<var name=\"s\" type=\"text\"><constraint><incl><expr>\"cash\"</expr><expr>\"bank\"</expr></incl></constraint></var>"));
    Problem.ObjectManager->EvaluateAll();
    const QString a = Text("a"), s = Text("s");
    TXmlDocument doc;
    TXmlNode root = doc.CreateElement(QStringLiteral("kvxreviewdata"));
    doc.SetDocumentElement(root);
    Problem.ObjectManager->SaveResponses(root);
    EXPECT_EQ(root.ToXml(), QStringLiteral("<kvxreviewdata><data value=\"%1\" name=\"a\"/><data value=\"%2\" name=\"s\"/></kvxreviewdata>")
                                .arg(a, s));
    // Drops the held values and draws again, so that LoadResponses has different values to
    // overwrite.
    Draw();
    Problem.ObjectManager->LoadResponses(root);
    EXPECT_EQ(Text("a"), a);
    EXPECT_EQ(Text("s"), s);
}

TEST_F(Variables, InitialValuesOfTheWrongTypeAreNamed)
{
    Load(QStringLiteral("<var name=\"n\" type=\"int\"><constraint><limits><limit type=\"le\">5</limit></limits></constraint>"
                        "<initvalues><expr>1</expr><expr>\"lots\"</expr></initvalues></var>"));
    // Must be set before Draw, as it makes the evaluation take the values from "initvalues"
    // instead of the constraint.
    Problem.UsingInitialValues = qvkDefaultInitialValues;
    Draw();
    ASSERT_EQ(LogMessages().size(), 1);
    // The first initial value suits an int; the message quotes the text that does not, as it was
    // written in the expression.
    EXPECT_EQ(LogMessages().first(), "Error in variable <n>: n: Variable type doesn't match initial value: \"lots\"");
}

TEST_F(Variables, CommonVariablesTakeTheExercisesValue)
{
    TQVKProblem exercise;
    exercise.LoadFromStream(QByteArray("<qvk><objects><var name=\"rate\" type=\"real\"><constraint><limits>"
                                       "<limit type=\"ge\">1</limit><limit type=\"le\">9</limit></limits></constraint></var>"
                                       "</objects></qvk>"));
    // Both variables would give 100 by their own constraint, which is outside the exercise's
    // limits of 1 to 9, so a match with its rate must come from the import.
    Load(QStringLiteral("<var name=\"rate\" type=\"real\" common=\"1\"><constraint><incl><expr>100</expr></incl></constraint></var>"
                        "<var name=\"mine\" type=\"real\" common=\"1\"><constraint><incl><expr>100</expr></incl></constraint></var>"));
    // SourceName names the exercise's variable to take when it differs from the variable's own
    // name, and case does not matter. It has to be set before the import.
    Var("mine")->SourceName = QStringLiteral("RATE");
    Problem.ImportFromExercise(&exercise);
    TQVKValue theirs;
    exercise.GetObjectValue(QStringLiteral("rate"), false, theirs);
    EXPECT_TRUE(Var("rate")->Held);
    EXPECT_EQ(Text("rate"), theirs.ToText());
    EXPECT_EQ(Text("mine"), theirs.ToText());
    Problem.ObjectManager->EvaluateAll(); // held: not drawn again
    EXPECT_EQ(Text("rate"), theirs.ToText());
}

TEST_F(Variables, ANewVariableDrawsWithTheDefaultFormat)
{
    // Starts from a problem without objects, so the name given to the new variable below is V1.
    Load(QString());
    auto *v = dynamic_cast<TQVKVariable *>(Problem.ObjectManager->NewObject(QStringLiteral("var")));
    ASSERT_TRUE(v);
    EXPECT_EQ(v->Name(), "V1");
    v->VarType = vkReal;
    auto c = std::make_unique<TQVKConstraint>(&Problem);
    // Both limits are strict, so neither 0 nor 0.01 itself may be drawn, even after rounding to
    // three decimals.
    c->AddLimit(ckGreater, QStringLiteral("0"));
    c->AddLimit(ckLess, QStringLiteral("0.01"));
    v->Constraints.push_back(std::move(c));
    for (int i = 0; i < 50; ++i) {
        // Nothing is held here, so each reset leads to a new draw, unlike after SetValueText.
        v->ResetValue();
        TQVKValue value;
        v->GetValue(value);
        // "-.###": up to three decimals, so 0.001 .. 0.009 (0.0001 steps
        // rounded to the format).
        ASSERT_GE(value.ToReal(), 0.001);
        // The bound lies between 0.009, the largest value allowed, and the excluded 0.01, so the
        // check does not depend on how exactly 0.009 is stored.
        ASSERT_LE(value.ToReal(), 0.0099);
        // Five characters are room for "0.009", a zero, the point and three decimals; a fourth
        // decimal would fail.
        ASSERT_LE(value.ToText().size(), 5) << value.ToText().toStdString();
    }
}
