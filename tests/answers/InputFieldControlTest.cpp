// The field's controls: the editor's look and keys, the "output" and
// "response" labels, the wrong-answer marker and the response hint.

#include "AnswerFixture.h"

#include "support/ScriptedPresenter.h"

#include <QApplication>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLabel>

namespace {

void Press(QWidget *W, int Key, Qt::KeyboardModifiers Modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, Key, Modifiers);
    QApplication::sendEvent(W, &press);
}

} // namespace

class InputFieldControls : public AnswerObjects
{
protected:
    // Two placed editors in one shown window, as on a page, for focus and
    // keys; the problem owns the editors, so the window gives them back.
    struct TShownPair
    {
        TQVKEqEditorField *A, *B;
        QWidget Window;
        TShownPair(TQVKEqEditorField *EA, TQVKEqEditorField *EB) : A(EA), B(EB)
        {
            A->setParent(&Window);
            B->setParent(&Window);
            Window.show();
        }
        ~TShownPair()
        {
            A->setParent(nullptr);
            B->setParent(nullptr);
        }
    };
};

TEST_F(InputFieldControls, LabelsShowTheCorrectAnswerTheResponseOrTheirOwnTexts)
{
    Load(QStringLiteral("<field name=\"f\" rule=\"reducednum\"><solution><expr>6/4</expr></solution></field>"
                        "<field name=\"e\"/>"));
    TQVKInputField *f = Field(QStringLiteral("f"));
    EXPECT_EQ(Label(Place(f, QStringLiteral("output")))->GetText(), "@DIV{3;2}");
    EXPECT_EQ(Label(Place(f, QStringLiteral("Response")))->GetText(), "f.Response");
    EXPECT_EQ(Label(Place(f, QStringLiteral("input")))->GetText(), "INVALID_INPUT_PROPERTY");
    EXPECT_EQ(Label(Place(Field(QStringLiteral("e")), QStringLiteral("output")))->GetText(), "No Solution Defined");
    TQVKControlInfo *response = Place(f, QStringLiteral("response"));
    EXPECT_FALSE(f->IsAnswerControl(response));
    EXPECT_FALSE(Label(response)->isEnabled());
    EXPECT_FALSE(Label(response)->accessibleName().isEmpty());

    // Finished without an answer: "nothing"; with one: the answer.
    f->Finished = true;
    int baseline = 0;
    f->UpdateControl(nullptr, response->Control, baseline);
    EXPECT_EQ(Label(response)->GetText(), "nothing");
    f->Response = QStringLiteral("x+1");
    f->UpdateControl(nullptr, response->Control, baseline);
    EXPECT_EQ(Label(response)->GetText(), "x+1");
}

TEST_F(InputFieldControls, EditorLookFollowsTheStateAndTheWrongMarkShows)
{
    Load(QStringLiteral("<field name=\"f\" commanumber=\"notallowed\"><solution><expr>5</expr></solution></field>"
                        "<field name=\"p\" orderedpairs=\"1\"/><field name=\"r\" rule=\"numeric\" format=\"$(#)\"/>"));
    TQVKInputField *f = Field(QStringLiteral("f"));
    TQVKControlInfo *info = Place(f);
    TQVKEqEditorField *editor = Editor(info);
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->accessibleName().isEmpty());
    EXPECT_TRUE(f->IsAnswerControl(info));
    EXPECT_FALSE(editor->EqDocument()->AllowCommaNumbers);
    EXPECT_FALSE(Editor(Place(Field(QStringLiteral("p"))))->EqDocument()->AllowCommaNumbers);
    TQVKEqEditorField *money = Editor(Place(Field(QStringLiteral("r"))));
    EXPECT_TRUE(money->EqDocument()->AllowDollarNumbers);
    EXPECT_TRUE(money->EqDocument()->AllowNegParens);
    // Each editor adds its field's points to the problem's total.
    EXPECT_EQ(Problem.TotalAnswerPoints, 3);

    EXPECT_FALSE(editor->ReadOnly());
    EXPECT_EQ(editor->Color, QColor(255, 255, 255));
    editor->SetText(QStringLiteral("4"));
    EXPECT_EQ(f->CheckAnswer(info), qvkAnswerIncorrect);
    f->ShowCorrectAnswer(info);
    f->LockAnswer(info);
    // A finished field stays an answer control; its editor shows the
    // correct answer, locked, in the answered colour, with the red mark.
    EXPECT_TRUE(f->IsAnswerControl(info));
    EXPECT_TRUE(editor->ReadOnly());
    EXPECT_EQ(editor->GetText(), "5");
    EXPECT_EQ(editor->Color, QColor(217, 226, 241));
    EXPECT_TRUE(editor->ShowsWrongMark());
    editor->resize(40, 20);
    QImage image(editor->size(), QImage::Format_ARGB32);
    editor->render(&image);
    EXPECT_EQ(QColor(image.pixel(37, 2)), QColor(191, 35, 36));

    f->PrepareRetry(info);
    EXPECT_FALSE(editor->ReadOnly());
    EXPECT_FALSE(editor->ShowsWrongMark());
    EXPECT_EQ(editor->GetText(), "5");
    f->ClearAnswer(info);
    EXPECT_TRUE(editor->IsEmpty());
    EXPECT_TRUE(f->Response.isEmpty());
}

TEST_F(InputFieldControls, EnterChecksOnlyWhenEveryAnswerControlHoldsAnAnswer)
{
    Load(QStringLiteral("<field name=\"a\"/><field name=\"b\"/>"));
    TQVKControlInfo *a = Place(Field(QStringLiteral("a")));
    TQVKControlInfo *b = Place(Field(QStringLiteral("b")));
    TShownPair shown(Editor(a), Editor(b));
    QWidget &window = shown.Window;
    int requests = 0;
    Problem.OnCheckAnswerRequest = [&](QObject *) { ++requests; };

    Editor(a)->SetText(QStringLiteral("1"));
    Editor(a)->setFocus();
    Press(Editor(a), Qt::Key_Return);
    EXPECT_EQ(requests, 0);
    EXPECT_EQ(window.focusWidget(), Editor(b));
    // Ctrl+Tab moves on too, after the last back to the first.
    Press(Editor(b), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(window.focusWidget(), Editor(a));

    Editor(b)->SetText(QStringLiteral("2"));
    Press(Editor(a), Qt::Key_Return);
    EXPECT_EQ(requests, 1);
}

TEST_F(InputFieldControls, WithNoCheckWiredEnterMovesOnAndUndoReachesTheShell)
{
    Load(QStringLiteral("<field name=\"a\"/><field name=\"b\"/>"));
    TQVKControlInfo *a = Place(Field(QStringLiteral("a")));
    TQVKControlInfo *b = Place(Field(QStringLiteral("b")));
    TShownPair shown(Editor(a), Editor(b));
    QWidget &window = shown.Window;
    // Every field filled but nobody answers Check Answer: Enter still moves
    // on, as it does while a field is empty.
    Editor(a)->SetText(QStringLiteral("1"));
    Editor(b)->SetText(QStringLiteral("2"));
    Editor(a)->setFocus();
    Press(Editor(a), Qt::Key_Return);
    EXPECT_EQ(window.focusWidget(), Editor(b));

    // The editor's undo state reaches the shell's handler, the problem as
    // the sender and the editor as the one that changed.
    QObject *changed = nullptr;
    TQVKProblem *sender = nullptr;
    Problem.OnUndoChanged = [&](TQVKProblem *Sender, QObject *AEditor) {
        sender = Sender;
        changed = AEditor;
    };
    Editor(b)->OnUndoChanged(Editor(b));
    EXPECT_EQ(sender, &Problem);
    EXPECT_EQ(changed, Editor(b));
}

TEST_F(InputFieldControls, ResponseHint)
{
    TfrmResponseHint hint;
    EXPECT_TRUE(hint.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(hint.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(hint.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(hint.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(hint.lblStatic->text(), "You answered  ");
    EXPECT_EQ(hint.shpBack->BrushColor, QColor(255, 255, 187));
    EXPECT_EQ(hint.font().family(), "Times New Roman");
    EXPECT_EQ(hint.font().pixelSize(), 13);
    EXPECT_EQ(hint.palette().color(QPalette::Window), QColor(255, 255, 255));
    // An empty response leaves the initial text.
    hint.SetResponse(QString());
    EXPECT_EQ(hint.eqlResponse->GetText(), "nothing");
    // The parts fit: the shape around label and equation, the window
    // around the shape.
    hint.SetResponse(QStringLiteral("x+1"));
    EXPECT_EQ(hint.eqlResponse->GetText(), "x+1");
    EXPECT_EQ(hint.shpBack->geometry(),
              QRect(1, 1, hint.lblStatic->width() + hint.eqlResponse->width() + 10, hint.eqlResponse->height() + 10));
    EXPECT_EQ(hint.size(), hint.shpBack->size() + QSize(2, 2));
    EXPECT_EQ(hint.lblStatic->x(), 6);
    EXPECT_EQ(hint.eqlResponse->pos(), QPoint(hint.lblStatic->x() + hint.lblStatic->width() + 1, 6));

    // Text that does not parse is reported and shows "!ERROR".
    QStringList messages;
    {
        TScriptedPresenter presenter;
        presenter.ExpectMessage();
        hint.SetResponse(QStringLiteral("@DIV{"));
        messages = presenter.Texts(QStringLiteral("Message"));
    }
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("Error parsing expression:@DIV{\r\n")) << messages[0].toStdString();
    EXPECT_TRUE(hint.eqlResponse->EqError());
    EXPECT_EQ(hint.eqlResponse->ErrorText, "!ERROR");
}

TEST_F(InputFieldControls, HoverHintOfAFinishedWrongAnswerOutsideSocraticProblems)
{
    Load(QStringLiteral("<field name=\"f\"><solution><expr>5</expr></solution></field>"));
    TQVKInputField *f = Field(QStringLiteral("f"));
    TQVKControlInfo *info = Place(f);
    TQVKEqEditorField *editor = Editor(info);
    editor->SetText(QStringLiteral("4"));
    f->CheckAnswer(info);
    f->LockAnswer(info);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(editor, &enter);
    ASSERT_TRUE(ExistingResponseHint(*f));
    EXPECT_TRUE(ExistingResponseHint(*f)->isVisible());
    EXPECT_EQ(ExistingResponseHint(*f)->eqlResponse->GetText(), "4");
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(editor, &leave);
    EXPECT_FALSE(ExistingResponseHint(*f)->isVisible());

    // Socratic: the student's text stays, with the mark and no hint.
    Load(QStringLiteral("<field name=\"g\"><solution><expr>5</expr></solution></field>"));
    Problem.ProblemType = qvkSocraticEx;
    TQVKInputField *g = Field(QStringLiteral("g"));
    TQVKControlInfo *gi = Place(g);
    Editor(gi)->SetText(QStringLiteral("4"));
    g->CheckAnswer(gi);
    g->LockAnswer(gi);
    int baseline = 0;
    g->UpdateControl(nullptr, gi->Control, baseline);
    EXPECT_EQ(Editor(gi)->GetText(), "4");
    EXPECT_TRUE(Editor(gi)->ShowsWrongMark());
    QApplication::sendEvent(Editor(gi), &enter);
    EXPECT_FALSE(ExistingResponseHint(*g));
}

// A solution the author broke is never read as an equation in its turn:
// the student sees the notice as plain text (no "sin" found in "parsing"),
// in the editor and in an "output" label; the log names the field.
TEST_F(InputFieldControls, ABrokenSolutionShowsAsAPlainNotice)
{
    Load(QStringLiteral("<field name=\"cogs\" rule=\"numeric\"><solution><expr>(2 + 3</expr></solution></field>"
                        "<field name=\"ok\" rule=\"numeric\"><solution><expr>sin(0)</expr></solution></field>"));
    TQVKInputField *f = Field(QStringLiteral("cogs"));
    const QString notice = QStringLiteral("Error parsing: (2 + 3");
    QString text;
    f->GetCorrectAnswerText(-1, text);
    EXPECT_EQ(text, notice);
    EXPECT_TRUE(f->CorrectAnswerIsNotice());
    EXPECT_TRUE(Problem.Log.join('\n').contains("Solution of cogs: Error parsing: (2 + 3")) << Problem.Log.join('\n').toStdString();

    TQVKControlInfo *info = Place(f);
    Editor(info)->SetText(QStringLiteral("4"));
    f->CheckAnswer(info);
    f->ShowCorrectAnswer(info);
    EXPECT_EQ(Editor(info)->GetText(), notice);
    EXPECT_FALSE(Editor(info)->EqDocument()->InterpretFunctions());

    TQVKEqLabelField *output = Label(Place(f, QStringLiteral("output")));
    EXPECT_EQ(output->GetText(), notice);
    EXPECT_TRUE(output->TextMode());

    // A sound solution is an answer, shown as an equation.
    TQVKInputField *ok = Field(QStringLiteral("ok"));
    ok->GetCorrectAnswerText(-1, text);
    EXPECT_FALSE(ok->CorrectAnswerIsNotice());
    EXPECT_FALSE(Label(Place(ok, QStringLiteral("output")))->TextMode());
}

// An amount typed the way the player writes it, padding blank and all ("$
// 572.66", as the correct-answer popup shows it), is the amount; a blank
// anywhere else still counts.
TEST_F(InputFieldControls, AnAmountTypedAsThePlayerWritesItIsAccepted)
{
    struct TCase
    {
        const char *Solution;
        const char *Typed; // empty: the field's own correct-answer text
        std::uint8_t Code;
    };
    const TCase cases[] = {
        {"572.66", "", qvkAnswerCorrect},
        {"1234.5", "", qvkAnswerCorrect},
        {"7", "", qvkAnswerCorrect},
        {"572.66", "$ 572.66", qvkAnswerCorrect},
        {"572.66", "$572.66", qvkAnswerCorrect},
        {"572.66", "$ 572.67", qvkAnswerIncorrect},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Typed);
        Load(QStringLiteral("<field name=\"f\" rule=\"numeric\" format=\"$#,###.##\"><solution><expr>%1</expr>"
                            "</solution></field>")
                 .arg(QLatin1String(c.Solution)));
        TQVKInputField *f = Field(QStringLiteral("f"));
        TQVKControlInfo *info = Place(f);
        TQVKEqEditorField *editor = Editor(info);
        ASSERT_TRUE(editor);
        QString typed = QString::fromLatin1(c.Typed);
        if (typed.isEmpty())
            f->GetCorrectAnswerText(-1, typed);
        if (QLatin1String(c.Solution) == QLatin1String("572.66") && !*c.Typed) {
            EXPECT_EQ(typed, QStringLiteral("$ 572.66"));
        }
        editor->TypeText(typed);
        EXPECT_EQ(f->CheckAnswer(info), c.Code) << editor->GetText().toStdString();
    }
}
