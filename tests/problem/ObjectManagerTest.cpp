/*
 * Runs a problem's object manager through the life of its named objects: made from XML, found by
 * name, evaluated, renamed, copied, saved. The usual path is Load, then a call on the manager or
 * the problem, then checks on names, values and messages. Reading problems end up in LoadMessages,
 * while failures in generation or saving go to the problem's Log. Values are generated from what
 * was loaded, so tests that look at them call EvaluateAll or RegenerateValues first. Two tests
 * swap the factory for "var" while they load and put the old one back straight after.
 */
#include "ProblemTestKinds.h"

#include "support/MessageOf.h"

#include <gtest/gtest.h>

namespace {

class ObjectManager : public ::testing::Test
{
protected:
    // Declared before Problem, so it is constructed first and destroyed last, and is there for as
    // long as the problem is.
    TTestKinds Kinds;
    TQVKProblem Problem;

    // Objects goes into the document as it stands, so attribute values must already be escaped as
    // XML. A test may load twice, and the second document then takes the place of the first.
    void Load(const QString &Objects) { LoadText(Problem, QStringLiteral("<qvk><objects>") + Objects + QStringLiteral("</objects></qvk>")); }
    QStringList Names() const
    {
        // Names come in the manager's order, and an unnamed object gives an empty string, so the
        // list shows the count and the placing as well.
        QStringList names;
        for (int i = 0; i < Problem.ObjectManager->GetObjectCount(); ++i)
            names << Problem.ObjectManager->GetObject(i)->Name();
        return names;
    }
    // The log without its time stamps.
    QStringList LogMessages() const
    {
        QStringList lines;
        // Cuts up to and including the first tab. Without a tab indexOf gives -1, the cut starts
        // at 0 and the whole line stays.
        for (const QString &line : Problem.Log)
            lines << line.mid(line.indexOf(QLatin1Char('\t')) + 1);
        return lines;
    }
};

} // namespace

TEST_F(ObjectManager, CreatesObjectsByTagAndDropsThoseThatFail)
{
    // Tags match in any letter case, so VAR makes a variable. Text, comments and the unknown and
    // field elements make no object. The second variable collides with the first because names
    // ignore case too.
    Load(QStringLiteral("<VAR name=\"a\" value=\"1\"/>"
                        "text<unknown name=\"u\"/><!-- c --><field name=\"f\"/>"
                        "<var name=\"A\" value=\"dup\"/>"
                        "<var name=\"2x\"/>"
                        "<var name=\"b\" bad=\"1\"/>"
                        "<essay name=\"e\" points=\"x\"/><var value=\"unnamed\"/>"));
    EXPECT_EQ(Names(), QStringList({"a", "e", ""}));
    ASSERT_TRUE(Problem.LoadMessages);
    // Messages follow document order, one for each of the three dropped variables. The skipped
    // elements and the unreadable points add none.
    EXPECT_EQ(*Problem.LoadMessages, QStringList({"[Warning] A component named A already exists",
                                                  "[Warning] ''2x'' is not a valid component name",
                                                  "[Warning] Invalid type <> for variable <b>"}));
    EXPECT_EQ(Problem.ObjectManager->GetObject(0)->Problem, &Problem);
    EXPECT_TRUE(Problem.HasEssay());
    // The list's element type selects the class to collect, and each entry pairs an object's name
    // with its pointer.
    QList<QPair<QString, TTestEssay *>> essays;
    Problem.GetObjectsOfClass(essays);
    ASSERT_EQ(essays.size(), 1);
    EXPECT_EQ(essays[0].first, "e");
    EXPECT_FALSE(Problem.HasAccountingTable());
    EXPECT_EQ(Problem.FindObject("e")->GetPoints(), 5); // unreadable points: the kind's default
}

TEST_F(ObjectManager, FindsObjectsByNameBeforeTheFirstFullStop)
{
    // V1 and V3 leave a gap on purpose: the expected V2 shows that the lowest free number is used,
    // not one past the highest.
    Load(QStringLiteral("<var name=\"price\" value=\"12.50\"/><var name=\"V1\"/><var name=\"V3\"/>"));
    TQVKObjectManager &m = *Problem.ObjectManager;
    EXPECT_EQ(m.FindObject("PRICE"), m.GetObject(0));
    EXPECT_EQ(m.FindObject("price.output"), m.GetObject(0));
    // A leading full stop leaves an empty name in front of it, which finds nothing, just like the
    // empty string below.
    EXPECT_EQ(m.FindObject(".price"), nullptr);
    EXPECT_EQ(m.FindObject(""), nullptr);
    EXPECT_EQ(m.MakeUniqueName("V"), "V2");
    EXPECT_EQ(m.MakeUniqueName("X"), "X1");

    // New objects: automatic names from the kind's prefix, placed before
    // another object or at the end.
    TQVKNamedObject *v2 = m.NewObject("var", QString(), m.GetObject(1));
    ASSERT_NE(v2, nullptr);
    EXPECT_EQ(v2->Name(), "V2");
    EXPECT_EQ(Names(), QStringList({"price", "V2", "V1", "V3"}));
    EXPECT_EQ(m.NewObject("essay")->Name(), "ES1");
    EXPECT_EQ(m.NewObject("timeline"), nullptr); // no factory operation
    EXPECT_EQ(m.NewObject("nosuchtag"), nullptr);
    EXPECT_EQ(MessageOf([&] { m.NewObject("var", "v1"); }), "A component named v1 already exists");
    // The five are price, V2, V1, V3 and ES1. The two null results and the thrown duplicate error
    // added nothing.
    EXPECT_EQ(m.GetObjectCount(), 5);
}

TEST_F(ObjectManager, ValuesByNameAndProperty)
{
    Load(QStringLiteral("<var name=\"price\" value=\"12.50\"/>"));
    Problem.ObjectManager->EvaluateAll();
    TQVKValue v;
    Problem.GetObjectValue("Price", false, v);
    EXPECT_EQ(v.ToText(), "12.50");
    Problem.GetObjectValue("price.TWICE", false, v);
    // The property is found in any letter case and joins the text with itself, so 12.50 gives
    // 12.5012.50 and not the number 25.
    EXPECT_EQ(v.ToText(), "12.5012.50");
    QString text;
    Problem.GetObjectMarkupText("price", text);
    EXPECT_EQ(text, "12.50");
    Problem.GetObjectExprValue("price", v);
    EXPECT_EQ(v.ToText(), "12.50");
    // Only the part before the full stop is reported when the object is missing. When the object
    // exists, the next message names the property as well.
    EXPECT_EQ(MessageOf([&] { Problem.GetObjectValue("missing.output", false, v); }), "Variable <missing> does not exist.");
    EXPECT_EQ(MessageOf([&] { Problem.GetObjectValue("price.size", false, v); }), "size is not a property of object price.");

    // The base answers "~" and its name for the empty property.
    TQVKNamedObject *essay = Problem.ObjectManager->NewObject("essay", "E1");
    essay->GetPropertyText(QString(), text);
    EXPECT_EQ(text, "~E1");
    EXPECT_TRUE(essay->HasProperty(QString()));
    EXPECT_FALSE(essay->HasProperty("output"));
}

TEST_F(ObjectManager, GenerationRetriesAndLogsWhatIsLeftAfterFiftyRounds)
{
    // One variable succeeds each time, one fails each time, and c fails three times before it
    // succeeds.
    Load(QStringLiteral("<var name=\"a\" value=\"1\"/><var name=\"b\" fail=\"always\"/><var name=\"c\" fail=\"3\" value=\"ok\"/>"));
    Problem.ObjectManager->EvaluateAll();
    EXPECT_EQ(Problem.RecalcTries, 50);
    // A failure anywhere repeats the whole round, so a is evaluated again although it did not fail
    // itself.
    EXPECT_EQ(VarOf(Problem, "a")->Evaluations, 50);
    // Only what still fails at the end is logged: b has one line rather than fifty, and c, which
    // had cleared up by then, has none.
    EXPECT_EQ(LogMessages(), QStringList({"Error in variable <b>: Variable <b> range was exceeded."}));

    // A failure that clears up is retried with fresh values and leaves no log.
    Load(QStringLiteral("<var name=\"a\" value=\"1\"/><var name=\"c\" fail=\"3\" value=\"ok\"/>"));
    Problem.ObjectManager->EvaluateAll();
    // Rounds 1 to 3 fail because of c and round 4 succeeds, which makes 4 tries.
    EXPECT_EQ(Problem.RecalcTries, 4);
    EXPECT_EQ(VarOf(Problem, "c")->Value, "ok");
    EXPECT_EQ(VarOf(Problem, "a")->Value, "1");
    EXPECT_TRUE(Problem.Log.isEmpty());
}

TEST_F(ObjectManager, FatalConstraintEndsGenerationAndIsLogged)
{
    // The fatal variable stands between the other two, so b shows whether objects after it are
    // still evaluated in that round.
    Load(QStringLiteral("<var name=\"a\" value=\"1\"/><var name=\"f\" fail=\"fatal\"/><var name=\"b\" fail=\"always\"/>"));
    Problem.ObjectManager->EvaluateAll();
    EXPECT_EQ(Problem.RecalcTries, 1);
    EXPECT_EQ(VarOf(Problem, "b")->Evaluations, 1); // the round still ran to its end
    EXPECT_EQ(VarOf(Problem, "a")->Value, "");      // values reset
    EXPECT_EQ(LogMessages(), QStringList({"Error in variable <f>: No items found in inclusion set for variable <f>",
                                          "Error in variable <b>: Variable <b> range was exceeded."}));
    ASSERT_EQ(Problem.Log.size(), 2);
    // The stamp is a one- or two-digit hour, minutes, seconds and AM or PM, closed by the tab at
    // which LogMessages cuts.
    EXPECT_TRUE(Problem.Log[0].contains(QRegularExpression("^\\d{1,2}:\\d\\d:\\d\\d [AP]M\\t"))) << Problem.Log[0].toStdString();
}

TEST_F(ObjectManager, RegenerationDropsHeldValuesAndTheLog)
{
    Load(QStringLiteral("<var name=\"a\" value=\"1\"/>"));
    // The log line and the Attempted flag are planted so that there is something for
    // RegenerateValues to clear.
    Problem.LogMessage(QStringLiteral("old"));
    Problem.Attempted = true;
    Problem.RegenerateValues();
    EXPECT_TRUE(Problem.Log.isEmpty());
    EXPECT_FALSE(Problem.Attempted);
    EXPECT_EQ(VarOf(Problem, "a")->HeldCleared, 1);
    // No EvaluateAll was called here, so the value shows that regenerating also evaluates.
    EXPECT_EQ(VarOf(Problem, "a")->Value, "1");
}

TEST_F(ObjectManager, DuplicateAndImportCopyTheElementOnly)
{
    Load(QStringLiteral("<var name=\"a\" value=\"7\" comments=\"why\" points=\"3\"/><essay name=\"e\"/>"));
    Problem.ObjectManager->EvaluateAll();
    TQVKNamedObject *copy = Problem.ObjectManager->DuplicateObject("A");
    ASSERT_NE(copy, nullptr);
    auto *var = dynamic_cast<TTestVar *>(copy);
    ASSERT_NE(var, nullptr);
    // The copy takes the next automatic name of its kind, V1, and not one built from the name a.
    EXPECT_EQ(copy->Name(), "V1");
    EXPECT_EQ(var->Formula, "7");
    EXPECT_EQ(var->Value, ""); // runtime state is not copied
    EXPECT_EQ(copy->Comments, "why");
    EXPECT_EQ(copy->Points, 3);
    EXPECT_EQ(Problem.ObjectManager->DuplicateObject("nothing"), nullptr);

    // Assign between two kinds changes nothing.
    TQVKNamedObject *essay = Problem.FindObject("e");
    // The copy carries the comment "why", so the empty comment checked next shows that nothing
    // came across.
    essay->Assign(copy);
    EXPECT_EQ(essay->Comments, "");

    // A guided solution's copy of an exercise object.
    TQVKProblem guided;
    TQVKNamedObject *imported = guided.ObjectManager->ImportExerciseObject(Problem.FindObject("a"));
    ASSERT_NE(imported, nullptr);
    // The name is the source's name, _EX_ and the first free number, so importing the same object
    // again below gives 2. SourceName keeps the plain original name.
    EXPECT_EQ(imported->Name(), "a_EX_1");
    EXPECT_EQ(imported->SourceName, "a");
    EXPECT_TRUE(imported->Common);
    EXPECT_EQ(imported->Problem, &guided);
    EXPECT_EQ(guided.ObjectManager->ImportExerciseObject(Problem.FindObject("a"))->Name(), "a_EX_2");
}

TEST_F(ObjectManager, CommonAttributesRoundTrip)
{
    // Covers what saving tidies up: outer blanks and line breaks go, inner CR LF pairs become a
    // single line feed, " Yes " becomes 1, and blank comments, a false common and zero points are
    // left out.
    Load(QStringLiteral("<var name=\"a\" comments=\"&#13;&#10;line one&#13;&#10;line two &#13;&#10;\" common=\" Yes \" points=\"0\"/>"
                        "<var name=\"b\" comments=\" &#13;&#10; \" common=\"no\" points=\"4\"/>"));
    const QString xml = QString::fromUtf8(Problem.SaveToBytes());
    EXPECT_TRUE(xml.contains("<var name=\"a\" comments=\"line one&#10;line two\" common=\"1\"/>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<var name=\"b\" points=\"4\"/>")) << xml.toStdString();
    // The kind is listed once although two variables were loaded.
    EXPECT_TRUE(xml.contains("<meta name=\"objects\" value=\"var\"/>")) << xml.toStdString();
    // Zero points count as unset, so the default of 1 applies.
    EXPECT_EQ(Problem.FindObject("a")->GetPoints(), 1);
    EXPECT_EQ(Problem.FindObject("a")->GetMaxTries(), 3);
    Problem.ProblemType = qvkGuidedSolution;
    // The same object now answers 2 instead of 3, so the limit depends on the problem type at the
    // time of the call.
    EXPECT_EQ(Problem.FindObject("a")->GetMaxTries(), 2);
}

TEST_F(ObjectManager, StandAloneDocumentOfOneObject)
{
    Load(QStringLiteral("<var name=\"a\" value=\"7\"/>"));
    TQVKNamedObject *a = Problem.FindObject("a");
    // The error is both thrown and kept in the object's own log, there with a prefix.
    EXPECT_EQ(MessageOf([&] { a->LoadFromStream("<field value=\"1\"/>"); }), "Root element is not a var");
    ASSERT_TRUE(a->Log);
    EXPECT_EQ(*a->Log, QStringList({"[Error] Root element is not a var"}));
    // The prefix q is not declared, only p is. That is logged as a validation error, yet the value
    // is still read.
    a->LoadFromStream("<VAR value=\"8\" xmlns:p=\"urn:p\"><q:x/></VAR>");
    EXPECT_EQ(dynamic_cast<TTestVar *>(a)->Formula, "8");
    ASSERT_EQ(a->Log->size(), 2);
    EXPECT_TRUE(a->Log->at(0).startsWith("[Validate Error] ")) << a->Log->at(0).toStdString();
}

TEST_F(ObjectManager, RenamingTellsTheObjects)
{
    // Records each rename it is told of. During copies the manager's RenameOld and RenameNew
    // inside the call, because they are empty again afterwards.
    struct TWatcher : TTestVar
    {
        using TTestVar::TTestVar;
        QStringList Seen;
        QString During;
        void ObjectRenamed(const QString &Old, const QString &New) override
        {
            Seen << Old + "->" + New;
            During = GetObjectManager()->RenameOld + "/" + GetObjectManager()->RenameNew;
        }
    };
    // SetObjectFactory hands back the factory it replaces. The replacement is needed only while
    // Load creates the objects, which keep their class after the old factory returns.
    const TQVKObjectFactory previous =
        SetObjectFactory("var", [](TQVKObjectHolder *O) { return std::make_unique<TWatcher>(O); });
    Load(QStringLiteral("<var name=\"a\"/><var name=\"b\"/><var/>"));
    SetObjectFactory("var", previous);
    auto *a = dynamic_cast<TWatcher *>(Problem.FindObject("a"));
    ASSERT_NE(a, nullptr);
    a->SetName("a"); // unchanged
    a->SetName("A"); // letter case alone: renamed, and told
    a->SetName("c");
    EXPECT_EQ(a->Seen, QStringList({"a->A", "A->c"}));
    // Each call overwrites During, so it holds the last rename only.
    EXPECT_EQ(a->During, "A/c");
    // The name index follows, in any letter case.
    EXPECT_EQ(Problem.FindObject("C"), a);
    EXPECT_EQ(Problem.FindObject("A"), nullptr);
    EXPECT_EQ(Problem.ObjectManager->RenameOld, "");
    // The clash with b is found in any letter case, and the object keeps its old name c.
    EXPECT_EQ(MessageOf([&] { a->SetName("B"); }), "A component named B already exists");
    EXPECT_EQ(a->Name(), "c");
    // Naming an unnamed object tells nobody.
    auto *unnamed = dynamic_cast<TWatcher *>(Problem.ObjectManager->GetObject(2));
    unnamed->SetName("d");
    EXPECT_EQ(a->Seen.size(), 2);
}

TEST_F(ObjectManager, SavedResponsesSkipAndLogAFailingObject)
{
    Load(QStringLiteral("<var name=\"a\" value=\"1\"/><var name=\"b\" fail=\"nosave\"/><var name=\"c\" value=\"3\"/>"
                        "<essay name=\"e\"/>"));
    Problem.ObjectManager->EvaluateAll();
    TXmlDocument doc;
    TXmlNode root = doc.CreateElement("kvxreviewdata");
    doc.SetDocumentElement(root);
    Problem.ObjectManager->SaveResponses(root);
    // The failing b leaves no partial element and does not stop c from being saved. The essay adds
    // no response.
    EXPECT_EQ(root.ToXml(), "<kvxreviewdata><response v=\"1\" name=\"a\"/><response v=\"3\" name=\"c\"/></kvxreviewdata>");
    EXPECT_EQ(LogMessages(), QStringList({"Error saving the answer of <b>: cannot save"}));

    // Loading resets every value first, then hands each named child to its
    // object; unnamed children and unknown names are skipped.
    auto loaded = TXmlParser().Parse("<r><response name=\"A\" v=\"9\"/><response v=\"x\"/><response name=\"zz\" v=\"y\"/>"
                                     "<!-- c --></r>");
    Problem.ObjectManager->LoadResponses(loaded->DocumentElement());
    EXPECT_EQ(VarOf(Problem, "a")->Value, "9");
    // c held 3 after evaluation and the loaded data has no entry for it, so the empty value comes
    // from the reset.
    EXPECT_EQ(VarOf(Problem, "c")->Value, "");
}

TEST_F(ObjectManager, ObjectsOwnTheControlsTheyMake)
{
    struct TMaker : TTestVar
    {
        using TTestVar::TTestVar;
        // The control gets no parent, so no parent object can free it and the variable must.
        QObject *CreateControl(QObject *, const QString &, const QString &) override { return new QObject; }
    };
    const TQVKObjectFactory previous =
        SetObjectFactory("var", [](TQVKObjectHolder *O) { return std::make_unique<TMaker>(O); });
    Load(QStringLiteral("<var name=\"a\"/>"));
    SetObjectFactory("var", previous);
    TQVKNamedObject *a = Problem.FindObject("a");
    // A QPointer turns null when its object is destroyed, which lets the test see the release
    // without touching freed memory.
    QPointer<QObject> kept = a->MakeControl(nullptr, QString(), QString());
    QObject *freedEarly = a->MakeControl(nullptr, QString(), QString());
    // When the variable goes, it must not delete this control a second time.
    delete freedEarly; // a view may free a control first
    ASSERT_TRUE(kept);
    LoadText(Problem, QStringLiteral("<qvk/>")); // the objects go with the old manager
    EXPECT_FALSE(kept);
}
