// The "field" element: every attribute read and written back in the
// table's order, each written only under its condition; children; and the
// saved answer.

#include "AnswerFixture.h"
#include "support/WrittenXml.h"

// Each test loads field markup through the base fixture, then compares the string from Written, or
// the field's own getters, with literals. Since Written gives the whole element as one string, a
// change in attribute order, spelling or omission shows up as a mismatch. The last test goes
// further and carries a typed answer through saved review data into a second problem.
class InputFieldXml : public AnswerObjects
{
};

TEST_F(InputFieldXml, EveryAttributeRoundTripsInTableOrder)
{
    // The attributes stand here in nearly the reverse of the written order, so a writer that
    // merely echoed its input order would fail. Values are normalised on the way: "yes" and "true"
    // come back as "1", "REQUIRED" as "required", and "  shown  " loses its blanks.
    Load(QStringLiteral(
        "<field name=\"f\" dispans=\"  shown  \" nofunc=\"yes\" ignorespaces=\"no\" ignorecase=\"no\" orderedpairs=\"1\""
        " allsolutions=\"true\" commanumber=\"REQUIRED\" rule=\"Numeric\" enforceformatting=\"1\" tol=\"0.01\" maxtries=\"4\""
        " format=\"$#,###.##\" points=\"2\" comments=\"c\"><solution><expr>1</expr></solution></field>"));
    TQVKInputField *f = Field(QStringLiteral("f"));
    ASSERT_TRUE(f);
    EXPECT_EQ(f->Rule, 5);
    EXPECT_EQ(f->CommaNumber, 2);
    EXPECT_FALSE(f->IgnoreCase);
    EXPECT_FALSE(f->IgnoreSpaces);
    EXPECT_EQ(Written(f),
              "<field comments=\"c\" points=\"2\" format=\"$#,###.##\" maxtries=\"4\" tol=\"0.01\" enforceformatting=\"1\""
              " rule=\"numeric\" commanumber=\"required\" allsolutions=\"1\" orderedpairs=\"1\" nofunc=\"1\""
              " ignorecase=\"no\" ignorespaces=\"no\" dispans=\"shown\"><solution><expr>1</expr></solution></field>");
}

TEST_F(InputFieldXml, DefaultsWriteOnlyFormatAndRule)
{
    // Unknown keys and bad numbers fall back to the defaults; "rule" is
    // matched untrimmed, so a blank makes it unknown.
    Load(QStringLiteral("<field name=\"a\"/><field name=\"b\" rule=\" text\" commanumber=\"sometimes\" maxtries=\"x\""
                        " dispans=\"   \" ignorecase=\"yes\"/><field name=\"c\" maxtries=\"-2\"/>"));
    for (const char *name : {"a", "b", "c"}) {
        TQVKInputField *f = Field(QString::fromLatin1(name));
        ASSERT_TRUE(f) << name;
        // Format and rule appear even at their defaults. The blank dispans, the unusable maxtries
        // "x" and "-2", and ignorecase "yes", which equals the default, all leave no attribute
        // behind.
        EXPECT_EQ(Written(f), "<field format=\"\" rule=\"anyform\"/>") << name;
        EXPECT_TRUE(f->IgnoreCase && f->IgnoreSpaces);
    }
    // maxtries 0 or less means the problem type's default.
    EXPECT_EQ(Field(QStringLiteral("c"))->GetMaxTries(), 3);
}

TEST_F(InputFieldXml, MaxTriesByProblemType)
{
    Load(QStringLiteral("<field name=\"f\"/><field name=\"g\" maxtries=\"5\"/>"));
    const struct
    {
        TQVKProblemType Type;
        int Tries;
    } cases[] = {{qvkExercise, 3}, {qvkGuidedSolution, 2}, {qvkSampleProblem, 3}, {qvkSocraticEx, 2}};
    // The type is changed after loading without a reload, so GetMaxTries has to look at the
    // problem on every call. Field f follows it with 3, 2, 3, 2, while the explicit 5 of g wins
    // throughout.
    for (const auto &c : cases) {
        Problem.ProblemType = c.Type;
        EXPECT_EQ(Field(QStringLiteral("f"))->GetMaxTries(), c.Tries) << c.Type;
        EXPECT_EQ(Field(QStringLiteral("g"))->GetMaxTries(), 5);
    }
}

TEST_F(InputFieldXml, ChildrenAreKeptInOrderAndEmptyMessagesAreNotWritten)
{
    Load(QStringLiteral("<field name=\"f\"><solution><expr>a</expr><expr>b</expr><other/></solution>"
                        "<msgwrong/><msgright><display step=\"r\"/></msgright><defmsgwrong/>"
                        "<msgwrong cw=\"40\"><display step=\"w\"/></msgwrong><solution><expr>2</expr></solution>"
                        "<unknown/></field>"));
    TQVKInputField *f = Field(QStringLiteral("f"));
    ASSERT_TRUE(f);
    ASSERT_EQ(f->GetSolutionCount(), 2);
    EXPECT_EQ(f->GetSolution(0)->Text(), "b"); // a later "expr" replaces an earlier one
    // A field keeps every msgwrong, also an empty one.
    EXPECT_EQ(f->GetMsgWrongCount(), 2);
    EXPECT_TRUE(f->GetMsgRight()->IsCorrectMessage);
    const QString xml = Written(f);
    // Both solutions are written ahead of the messages, although the second one was read after
    // them. The "other" child of the first solution is dropped.
    EXPECT_TRUE(xml.startsWith("<field format=\"\" rule=\"anyform\"><solution><expr>b</expr></solution>"
                               "<solution><expr>2</expr></solution><msgright"))
        << xml.toStdString();
    EXPECT_FALSE(xml.contains("defmsgwrong")) << xml.toStdString();
    // The opening bracket in the search string keeps closing tags and "defmsgwrong" out of the
    // count.
    EXPECT_EQ(xml.count("<msgwrong"), 2);
}

TEST_F(InputFieldXml, SavedValueIsRestoredIntoTheEditor)
{
    Load(QStringLiteral("<field name=\"f\"><solution><expr>2*x</expr></solution></field>"));
    TQVKInputField *f = Field(QStringLiteral("f"));
    TQVKControlInfo *info = Place(f);
    // The typed text differs from the solution 2*x but counts as correct, so finding x*2 in the
    // saved data proves that the student's text was stored and not the solution.
    Editor(info)->SetText(QStringLiteral("x*2"));
    EXPECT_EQ(f->CheckAnswer(info), qvkAnswerCorrect);
    const QByteArray saved = Problem.SaveReviewData();
    EXPECT_TRUE(saved.contains("value=\"x*2\"")) << saved.toStdString();

    TQVKProblem again;
    again.LoadFromStream(QByteArray("<qvk><objects><field name=\"f\"><solution><expr>2*x</expr></solution></field>"
                                    "</objects></qvk>"));
    again.LoadReviewDataFromStream(saved);
    auto *g = dynamic_cast<TQVKInputField *>(again.FindObject(QStringLiteral("f")));
    ASSERT_TRUE(g);
    EXPECT_EQ(g->Response, "x*2");
    // The response is restored before any control exists. The new editor gets its text from the
    // UpdateControl call below.
    QObject *control = g->MakeControl(nullptr, QString(), QString());
    int baseline = 0;
    g->UpdateControl(nullptr, control, baseline);
    EXPECT_EQ(dynamic_cast<TKVEqEditor *>(control)->GetText(), "x*2");
}
