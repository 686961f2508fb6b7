// The seam between the answer models and their controls: the controls kinds
// table that makes and refreshes a kind's control, and the check of each
// kind driven through its control interface alone, by fakes that are no
// widgets.

#include "AnswerFixture.h"

#include "answers/AnswerControlKinds.h"
#include "answers/QVKFillIn.h"
#include "answers/QVKMultChoice.h"
#include "answers/QVKTimeline.h"
#include "answers/controls/AnswerControls.h"

#include <QObject>

namespace {

// What a fake row of the controls kinds table saw.
struct TMade
{
    TQVKNamedObject *Object = nullptr;
    QString Params;
    QString Property;
    int Updates = 0;
};
TMade Made;

QObject *FakeCreate(TQVKNamedObject &Object, QObject *, const QString &Params, const QString &PropertyName)
{
    Made.Object = &Object;
    Made.Params = Params;
    Made.Property = PropertyName;
    return new QObject;
}

void FakeUpdate(TQVKNamedObject &, QObject *, QObject *, int &Baseline)
{
    ++Made.Updates;
    Baseline = 7;
}

class FakeFieldEditor : public QObject, public IQVKFieldEditor
{
public:
    QString Text;
    TQVKEquationState State = TQVKEquationState::Complete;
    QString Shown;
    bool Plain = false;
    int Looks = 0;
    bool IsAnswerEmpty() const override { return Text.isEmpty(); }
    QString AnswerText() const override { return Text; }
    TQVKEquationState EquationState() const override { return State; }
    void ShowAnswerText(const QString &T) override
    {
        Shown = T;
        Plain = false;
    }
    void ShowPlainText(const QString &T) override
    {
        Shown = T;
        Plain = true;
    }
    void ClearAnswer() override { Text.clear(); }
    void UpdateLook() override { ++Looks; }
};

class FakeChoiceBox : public QObject, public IQVKChoiceBox
{
public:
    int Choice = -1;
    QString Shown;
    bool HasSelection() const override { return Choice >= 0; }
    int SelectedChoice() const override { return Choice; }
    void ShowText(const QString &Text) override { Shown = Text; }
    void ClearSelection() override { Choice = -1; }
};

class FakeChoiceButtons : public QObject, public IQVKChoiceButtons
{
public:
    QList<bool> Ticks = {false, false, false};
    int Pressed = -1;
    int Marks = 0;
    QString LockHint;
    int ButtonCount() const override { return int(Ticks.size()); }
    bool IsTicked(int Position) const override { return Ticks[Position]; }
    int PressedButton() const override { return Pressed; }
    void ShowMarks() override { ++Marks; }
    void ReleaseAll() override { Pressed = -1; }
    void EnableButtons() override {}
    void SetButtonImages() override {}
    void SetLockHint(const QString &Text) override { LockHint = Text; }
};

} // namespace

class AnswerSeam : public AnswerObjects
{
protected:
    ~AnswerSeam() override { RegisterAnswerControlKinds(); }

    TQVKControlInfo Info(TQVKNamedObject *Object, QObject *Control)
    {
        return TQVKControlInfo(Control, Object, nullptr, QString(), 0, 0);
    }
};

TEST_F(AnswerSeam, TheTableMakesAndRefreshesAKindsControlByItsTagInAnyCase)
{
    Load(QStringLiteral("<timeline name=\"t\"/><formula name=\"g\"><expr>1</expr></formula>"));
    TQVKNamedObject *timeline = Problem.FindObject(QStringLiteral("t"));
    ASSERT_EQ(timeline->ElementName, QStringLiteral("Timeline"));
    SetControlKinds({{"timeline", FakeCreate, FakeUpdate}});

    std::unique_ptr<QObject> control(timeline->CreateControl(nullptr, QStringLiteral("p"), QStringLiteral("output")));
    ASSERT_TRUE(control);
    EXPECT_EQ(Made.Object, timeline);
    EXPECT_EQ(Made.Params, QStringLiteral("p"));
    EXPECT_EQ(Made.Property, QStringLiteral("output"));
    int baseline = 0;
    timeline->UpdateControl(nullptr, control.get(), baseline);
    EXPECT_EQ(Made.Updates, 1);
    EXPECT_EQ(baseline, 7);

    // A later row of the same tag replaces the first; a kind without a row
    // makes no control.
    SetControlKinds({{"TIMELINE", FakeCreate}});
    EXPECT_EQ(ControlKind(QStringLiteral("timeline"))->Update, nullptr);
    SetControlKinds({{"formula", nullptr}});
    EXPECT_EQ(Problem.FindObject(QStringLiteral("g"))->CreateControl(nullptr, QString(), QString()), nullptr);
    EXPECT_EQ(ControlKind(QStringLiteral("no such kind")), nullptr);
}

TEST_F(AnswerSeam, TheFieldIsCheckedThroughItsEditorInterface)
{
    Load(QStringLiteral("<field name=\"f\"><solution><expr>2</expr></solution></field>"));
    TQVKInputField *f = Field(QStringLiteral("f"));
    FakeFieldEditor editor;
    TQVKControlInfo info = Info(f, &editor);
    EXPECT_TRUE(f->IsAnswerControl(&info));
    EXPECT_TRUE(f->IsEmpty(&info));

    const struct
    {
        QString Text;
        TQVKEquationState State;
        std::uint8_t Code;
    } cases[] = {
        {QString(), TQVKEquationState::Empty, qvkAnswerNone},
        {QStringLiteral("2+"), TQVKEquationState::Incomplete, qvkAnswerIncomplete},
        {QStringLiteral("(2"), TQVKEquationState::Unbalanced, qvkAnswerParens},
        {QStringLiteral("3"), TQVKEquationState::Complete, qvkAnswerIncorrect},
        {QStringLiteral(" 2 "), TQVKEquationState::Complete, qvkAnswerCorrect},
    };
    for (const auto &c : cases) {
        editor.Text = c.Text;
        editor.State = c.State;
        EXPECT_EQ(f->CheckAnswer(&info), c.Code) << qPrintable(c.Text);
    }
    EXPECT_EQ(f->Response, QStringLiteral("2"));

    f->ShowCorrectAnswer(&info);
    EXPECT_EQ(editor.Shown, QStringLiteral("2"));
    EXPECT_FALSE(editor.Plain);
    f->ClearAnswer(&info);
    EXPECT_TRUE(editor.Text.isEmpty());
    EXPECT_TRUE(f->Response.isEmpty());
    EXPECT_EQ(editor.Looks, 2);
}

TEST_F(AnswerSeam, TheFillInIsCheckedThroughItsChoiceBox)
{
    Load(QStringLiteral("<fillin name=\"b\" correct=\"1\"><choice value=\"Asset\"/><choice value=\"Liability\"/>"
                        "</fillin>"));
    auto *b = dynamic_cast<TQVKFillIn *>(Problem.FindObject(QStringLiteral("b")));
    FakeChoiceBox box;
    TQVKControlInfo info = Info(b, &box);
    EXPECT_TRUE(b->IsAnswerControl(&info));
    EXPECT_TRUE(b->IsEmpty(&info));
    EXPECT_EQ(b->CheckAnswer(&info), qvkAnswerNone);
    box.Choice = 0;
    EXPECT_FALSE(b->IsEmpty(&info));
    EXPECT_EQ(b->CheckAnswer(&info), qvkAnswerIncorrect);
    box.Choice = 1;
    EXPECT_EQ(b->CheckAnswer(&info), qvkAnswerCorrect);
    b->ShowCorrectAnswer(&info);
    EXPECT_EQ(box.Shown, QStringLiteral("Liability"));
    b->ClearAnswer(&info);
    EXPECT_EQ(box.Choice, -1);
    EXPECT_EQ(b->ChosenIndex, -1);
}

TEST_F(AnswerSeam, TheMultipleChoiceIsCheckedThroughItsButtons)
{
    Load(QStringLiteral("<multchoice name=\"m\">"
                        "<answer fixed=\"1\"><rvxml><document><text>A</text></document></rvxml></answer>"
                        "<answer fixed=\"1\" correct=\"1\"><rvxml><document><text>B</text></document></rvxml></answer>"
                        "<answer fixed=\"1\"><rvxml><document><text>C</text></document></rvxml></answer>"
                        "</multchoice>"));
    auto *m = dynamic_cast<TQVKMultChoice *>(Problem.FindObject(QStringLiteral("m")));
    FakeChoiceButtons buttons;
    TQVKControlInfo info = Info(m, &buttons);
    EXPECT_TRUE(m->IsAnswerControl(&info));
    EXPECT_TRUE(m->IsEmpty(&info));
    EXPECT_EQ(m->CheckAnswer(&info), qvkAnswerNone);
    buttons.Pressed = 2;
    EXPECT_EQ(m->CheckAnswer(&info), qvkAnswerIncorrect);
    buttons.Pressed = 1;
    EXPECT_FALSE(m->IsEmpty(&info));
    EXPECT_EQ(m->CheckAnswer(&info), qvkAnswerCorrect);
    m->LockAnswer(&info);
    EXPECT_EQ(buttons.Marks, 1);
    EXPECT_EQ(buttons.LockHint, QStringLiteral("You answered B."));
    m->ClearAnswer(&info);
    EXPECT_EQ(buttons.Pressed, -1);
    EXPECT_TRUE(m->IsEmpty(&info));
}
