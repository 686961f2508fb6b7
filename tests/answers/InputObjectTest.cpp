// The answer-object base: its element, the state its protocol operations
// leave, the message choice, and its properties; with a minimal answer
// kind whose response and correct answer are plain texts.

#include "AnswerFixture.h"

#include "answers/QVKInputObject.h"
#include "expr/QVKValue.h"
#include "support/WrittenXml.h"

namespace {

class TTestAnswer : public TQVKInputObject
{
public:
    explicit TTestAnswer(TQVKObjectHolder *Owner) : TQVKInputObject(Owner) { ElementName = QStringLiteral("testanswer"); }
    void GetResponseValue(TQVKValue &Value) override { Value = TQVKValue::FromString(QStringLiteral("typed")); }
    void GetCorrectValue(TQVKValue &Value) override { Value = TQVKValue::FromString(QStringLiteral("right")); }
};

} // namespace

class InputObject : public AnswerObjects
{
protected:
    InputObject()
    {
        // Registration is global, so the factory that was there before is kept for the destructor
        // to put back.
        m_Previous = SetObjectFactory(QStringLiteral("testanswer"),
                                      [](TQVKObjectHolder *Owner) { return std::make_unique<TTestAnswer>(Owner); });
        // Messages are recorded instead of displayed: the steps joined by commas, plus " modal"
        // when asked for. The 7 is an arbitrary mark that a test can recognise when it comes back
        // as the result.
        m_Shower = SetAnswerMessageShower([this](TQVKMessage *Message, bool Modal) {
            Shown.append(Message->Steps.join(QLatin1Char(',')) + (Modal ? QStringLiteral(" modal") : QString()));
            return 7;
        });
    }
    ~InputObject() override
    {
        // The shower captures this fixture, so it must be replaced before the fixture goes away,
        // or a later message would call into a dead object.
        SetObjectFactory(QStringLiteral("testanswer"), m_Previous);
        SetAnswerMessageShower(m_Shower);
    }
    // Finds the object by the name "t", which the markup in each test of this suite has to use;
    // null if there is no such object or it is of another kind.
    TTestAnswer *Answer() { return dynamic_cast<TTestAnswer *>(Problem.FindObject(QStringLiteral("t"))); }
    QStringList Shown;

private:
    TQVKObjectFactory m_Previous;
    TQVKAnswerMessageShower m_Shower;
};

TEST_F(InputObject, ElementKeepsMessagesWithStepsOrConditions)
{
    Load(QStringLiteral("<testanswer name=\"t\" maxtries=\"0\"><msgwrong/><msgwrong><expr>1</expr></msgwrong>"
                        "<solution><expr>1</expr></solution><defmsgwrong/><msgwrong><display step=\"w\"/></msgwrong>"
                        "</testanswer>"));
    TTestAnswer *t = Answer();
    ASSERT_TRUE(t);
    // Of three msgwrong elements the bare one is dropped; one survives through its condition, the
    // other through its step.
    EXPECT_EQ(t->GetMsgWrongCount(), 2);
    EXPECT_EQ(t->GetMaxTries(), 3);
    Problem.ProblemType = qvkGuidedSolution;
    EXPECT_EQ(t->GetMaxTries(), 2);
    const QString xml = Written(t);
    EXPECT_TRUE(xml.startsWith("<testanswer><solution><expr>1</expr></solution><msgwrong")) << xml.toStdString();
    EXPECT_FALSE(xml.contains("defmsgwrong"));
    t->MaxTries = 4;
    EXPECT_TRUE(Written(t).startsWith("<testanswer maxtries=\"4\">"));
}

TEST_F(InputObject, StateAfterEachOperation)
{
    Load(QStringLiteral("<testanswer name=\"t\"/>"));
    TTestAnswer *t = Answer();
    TQVKControlInfo own(nullptr, t, nullptr, QString(), 0, 0);
    TQVKControlInfo output(nullptr, t, nullptr, QStringLiteral("output"), 0, 0);
    EXPECT_TRUE(t->Empty);
    EXPECT_TRUE(t->IsAnswerControl(&own));
    EXPECT_FALSE(t->IsAnswerControl(&output));
    // The base reports correct even though "typed" and "right" differ, so comparing the two is
    // left to derived kinds.
    EXPECT_EQ(t->CheckAnswer(&own), qvkAnswerCorrect);
    EXPECT_TRUE(t->Checked);
    t->ShowCorrectAnswer(&own);
    EXPECT_TRUE(t->Finished && t->Checked && !t->Correct);
    EXPECT_FALSE(t->IsAnswerControl(&own));
    // Set by hand, because Correct is false at this point and PrepareRetry clearing it would
    // otherwise go unnoticed.
    t->Correct = true;
    t->PrepareRetry(&own);
    EXPECT_FALSE(t->Finished || t->Checked || t->Correct);
    t->LockAnswer(&own);
    t->ResetProgress();
    EXPECT_FALSE(t->Finished);
    // Empty starts out true, so it is switched off first to make the effect of ClearResponse
    // visible.
    t->SetEmpty(false);
    t->ClearResponse();
    EXPECT_TRUE(t->Empty);
}

TEST_F(InputObject, WrongMessageChoiceFallsBackToTheDefaultOnlyWithSteps)
{
    Load(QStringLiteral("<testanswer name=\"t\"><msgwrong><expr>1=2</expr><display step=\"a\"/></msgwrong>"
                        "<msgwrong><expr>1=1</expr><display step=\"b\"/></msgwrong><defmsgwrong/></testanswer>"));
    TTestAnswer *t = Answer();
    TQVKControlInfo own(nullptr, t, nullptr, QString(), 0, 0);
    // Starting at -1 shows that both the 7 and the later 0 are really stored by the call.
    int result = -1;
    EXPECT_TRUE(t->ShowWrongMessage(&own, true, result));
    // The condition 1=2 fails and 1=1 holds, so "a" is passed over and "b" is shown.
    EXPECT_EQ(Shown, QStringList{"b modal"});
    EXPECT_EQ(result, 7);
    // No condition holds and the default has no step: nothing, result 0.
    t->MsgWrongs.Delete(1);
    EXPECT_FALSE(t->ShowWrongMessage(&own, false, result));
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(t->ShowDefaultWrongMessage(&own, false, result));
    // With "b" deleted only the failing 1=2 message is left, so this one added step is what turns
    // the default into a usable fallback.
    t->GetDefMsgWrong()->Steps.append(QStringLiteral("d"));
    EXPECT_TRUE(t->ShowWrongMessage(&own, false, result));
    EXPECT_EQ(Shown.last(), "d");
    // The right message is not made by asking for it.
    EXPECT_FALSE(t->ShowRightMessage(&own));
    EXPECT_FALSE(t->MsgRight);
}

TEST_F(InputObject, Properties)
{
    Load(QStringLiteral("<testanswer name=\"t\"/>"));
    TTestAnswer *t = Answer();
    TQVKValue v;
    // Asked for as a value, the empty name means the response, unlike the text request below.
    t->GetProperty(QString(), v);
    EXPECT_EQ(v.ToText(), "typed");
    QString text;
    t->GetPropertyText(QString(), text);
    EXPECT_EQ(text, "right"); // the empty name means "output" as text
    // True on an answer that has not been checked yet; the odd capitals show that case is ignored
    // in property names.
    t->GetProperty(QStringLiteral("InCorrect"), v);
    EXPECT_TRUE(v.ToBoolean());
    EXPECT_TRUE(t->HasProperty(QStringLiteral("RESPONSE")));
    EXPECT_FALSE(t->HasProperty(QStringLiteral("input")));
    EXPECT_THROW(t->GetProperty(QStringLiteral("input"), v), Exception);
    QString xml;
    t->GetOutputMarkup(xml);
    EXPECT_EQ(xml, "<control br=\"0\" data=\"name='t.output'\"/>");
    t->GetResponseMarkup(xml);
    EXPECT_EQ(xml, "<control br=\"0\" data=\"name='t.response'\"/>");
}
