// The number line cursor answer on screen, offscreen: the cursor it puts on
// the line's control, moved by real key and pointer events (by the
// increment, past the ends and back), Enter and Delete, the double click,
// the instruction lines, the field, locking into a marker and the hover hint
// over a red one.

#include "NumberLineCursorWorld.h"

#include "support/ScriptedPresenter.h"
#include "graphkit/KVGraphParts.h"
#include "platform/xml/XmlDom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();

QString Instruction(TQVKNumberLineCursor *A, bool TestMode = false)
{
    QString text;
    A->GetInstructionText(nullptr, {}, TestMode, text);
    return text;
}

std::uint8_t Check(NumberLineCursorWorld &W)
{
    TQVKControlInfo info(W.Field.get(), W.Answer, nullptr, QString(), 0, 0);
    return W.Answer->CheckAnswer(&info);
}

void Lock(NumberLineCursorWorld &W, bool ShowCorrect)
{
    TQVKControlInfo info(W.Field.get(), W.Answer, nullptr, QString(), 0, 0);
    if (ShowCorrect)
        W.Answer->ShowCorrectAnswer(&info);
    W.Answer->LockAnswer(&info);
}

} // namespace

TEST(NumberLineCursorScreen, TheCursorIsMadeOnceAndSetUpAtEveryUpdate)
{
    NumberLineCursorWorld w;
    ASSERT_TRUE(w.Load(QStringLiteral(R"(start="1" increment="0.1" format="#.#" show="1")")));
    w.Answer->Evaluate();
    w.ShowControls();
    TQVKXYPointCursor *c = w.Cursor();
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->OneDimensional());
    EXPECT_EQ(c->State(), 1);
    EXPECT_EQ(c->Tag(), -1);
    EXPECT_EQ(w.Graph()->FocusedBlob, c);
    EXPECT_DOUBLE_EQ(c->SnapIntervalX(), 0.1);
    EXPECT_EQ(c->SnapIntervalY(), 100000);
    EXPECT_EQ(c->LocationX(), 1);
    EXPECT_EQ(c->LocationY(), 0);
    EXPECT_TRUE(w.LineWidget->isEnabled());
    EXPECT_FALSE(w.Answer->Empty);
    EXPECT_EQ(w.FieldText(), QLatin1String("1.0"));
    EXPECT_GT(w.FieldWidget()->width(), 1);

    w.Key(Qt::Key_Right, 3);
    // The page updates the line and the answer again: the same cursor stays
    // where the student put it, still holding the keys.
    w.Line->ConfigureControl(w.Graph());
    EXPECT_EQ(w.Update(), -1); // one pixel above the bevel's two
    EXPECT_EQ(w.Cursor(), c);
    EXPECT_NEAR(c->LocationX(), 1.3, 1e-12);
    w.Graph()->SetFocusedBlob(nullptr);
    w.Update();
    EXPECT_EQ(w.Graph()->FocusedBlob, c);
    w.Key(Qt::Key_Right);
    EXPECT_NEAR(w.Answer->Value, 1.4, 1e-12);
}

TEST(NumberLineCursorScreen, ArrowKeysMoveByTheIncrementAndPastTheEndsMeanInfinity)
{
    NumberLineCursorWorld w;
    ASSERT_TRUE(w.Load(QStringLiteral(R"(start="1" increment="0.1" format="#.#" show="1")")));
    w.Answer->Evaluate();
    w.ShowControls();
    const double d = w.Overhang();
    ASSERT_GT(d, 0);
    struct Step
    {
        int Key;
        int Times;
        double Value; // the answer's value
        double At;    // where the cursor stands
        const char *Text;
        double Snap; // 0: the increment
    };
    const Step script[] = {
        {Qt::Key_Right, 8, 1.8, 1.8, "1.8", 0},
        // Held down far past the end: one step beyond it, plus infinity.
        {Qt::Key_Right, 3000, Inf, 4 + d, "&inf;", d},
        // One step back lands exactly on the end; the next use the increment.
        {Qt::Key_Left, 1, 4, 4, "4.0", 0},
        {Qt::Key_Left, 1, 3.9, 3.9, "3.9", 0},
        {Qt::Key_Right, 2, Inf, 4 + d, "&inf;", d},
        {Qt::Key_Left, 3000, -Inf, -d, "-&inf;", d},
        {Qt::Key_Right, 1, 0, 0, "0.0", 0},
        {Qt::Key_Right, 1, 0.1, 0.1, "0.1", 0},
        // Up and down do not take the cursor off the line.
        {Qt::Key_Up, 5, 0.1, 0.1, "0.1", 0},
    };
    for (const Step &s : script) {
        SCOPED_TRACE(std::string(s.Text) + " after " + std::to_string(s.Times));
        w.Key(s.Key, s.Times);
        if (std::isinf(s.Value))
            EXPECT_EQ(w.Answer->Value, s.Value);
        else
            EXPECT_NEAR(w.Answer->Value, s.Value, 1e-12);
        if (s.At == 4 || s.At == 0)
            EXPECT_EQ(w.Cursor()->LocationX(), s.At); // exactly, not nearly
        else
            EXPECT_NEAR(w.Cursor()->LocationX(), s.At, 1e-12);
        EXPECT_EQ(w.Cursor()->LocationY(), 0);
        EXPECT_NEAR(w.Cursor()->SnapIntervalX(), s.Snap == 0 ? 0.1 : s.Snap, 1e-12);
        EXPECT_EQ(w.FieldText(), QLatin1String(s.Text));
    }
}

TEST(NumberLineCursorScreen, WithoutAnIncrementTheCursorMovesByTheTickSpacing)
{
    NumberLineCursorWorld w;
    ASSERT_TRUE(w.Load(QStringLiteral(R"(start="1")")));
    w.Answer->Evaluate();
    w.ShowControls();
    EXPECT_EQ(w.Increment(), 0.5);
    w.Key(Qt::Key_Right);
    EXPECT_EQ(w.Answer->Value, 1.5);
}

TEST(NumberLineCursorScreen, EnterPlotsOrAsksForTheCheckAndDeleteAndDoubleClicksDoNothing)
{
    NumberLineCursorWorld w;
    ASSERT_TRUE(w.Load(QStringLiteral(R"(start="1" increment="0.1")")));
    w.Answer->Evaluate();
    w.ShowControls();
    QList<QObject *> requests;
    w.Problem.OnCheckAnswerRequest = [&requests](QObject *Sender) { requests << Sender; };

    w.Key(Qt::Key_Delete);
    EXPECT_TRUE(w.Graph()->KeyConsumed);
    EXPECT_EQ(w.Answer->Value, 1);
    w.Mouse(QEvent::MouseButtonDblClick, w.PixelOf(3), Qt::LeftButton);
    w.Mouse(QEvent::MouseButtonRelease, w.PixelOf(3));
    EXPECT_EQ(w.Answer->Value, 1);
    EXPECT_TRUE(requests.isEmpty());

    // Plotted (the start): Enter asks for the check, as often as it is hit.
    w.Key(Qt::Key_Return, 3);
    EXPECT_EQ(requests.size(), 3);
    EXPECT_EQ(requests.value(0), w.LineWidget.get());
    EXPECT_TRUE(w.Graph()->KeyConsumed);

    // Moving: Enter plots it and lets go of the focus.
    w.Cursor()->SetState(0);
    w.Key(Qt::Key_Enter);
    EXPECT_EQ(w.Cursor()->State(), 1);
    EXPECT_FALSE(w.Cursor()->Focused());
    EXPECT_EQ(requests.size(), 3);
}

TEST(NumberLineCursorScreen, ThePointerDragsTheCursorAlongTheLineAndPastItsEnds)
{
    NumberLineCursorWorld w;
    ASSERT_TRUE(w.Load(QStringLiteral(R"(start="1" increment="0.1")")));
    w.Answer->Evaluate();
    w.ShowControls();
    w.Mouse(QEvent::MouseMove, w.PixelOf(1));
    w.Mouse(QEvent::MouseButtonPress, w.PixelOf(1), Qt::LeftButton);
    w.Mouse(QEvent::MouseMove, w.PixelOf(2.5), Qt::LeftButton);
    EXPECT_NEAR(w.Answer->Value, 2.5, 1e-12);
    w.Mouse(QEvent::MouseMove, QPoint(w.LineWidget->width() - 2, w.PixelOf(0).y()), Qt::LeftButton);
    EXPECT_EQ(w.Answer->Value, Inf);
    w.Mouse(QEvent::MouseButtonRelease, QPoint(w.LineWidget->width() - 2, w.PixelOf(0).y()));
    EXPECT_EQ(w.Answer->Value, Inf);
    w.Key(Qt::Key_Left);
    EXPECT_EQ(w.Answer->Value, 4);
}

TEST(NumberLineCursorScreen, TheInstructionLineFollowsTheCursor)
{
    NumberLineCursorWorld w;
    ASSERT_TRUE(w.Load(QString()));
    w.Answer->Evaluate();
    EXPECT_EQ(Instruction(w.Answer), QString()); // no cursor yet
    w.ShowControls();
    EXPECT_EQ(Instruction(w.Answer), QLatin1String("Use the arrow keys to plot your point, then click Check Answer."));
    EXPECT_EQ(Instruction(w.Answer, true),
              QLatin1String("Use the arrow keys to plot your point, then click Next Question or Previous Question."));
    w.Cursor()->SetFocused(false);
    EXPECT_EQ(Instruction(w.Answer),
              QLatin1String("Click Check Answer, or click on the point to select it for moving or deleting."));
    w.Cursor()->SetState(0);
    EXPECT_EQ(Instruction(w.Answer),
              QLatin1String("Use the arrow keys to move the graph cursor, then press enter to plot a point."));
}

// Wrong: the red marker stands at the correct value, and hovering over it
// shows what the student answered; right: a black marker at the value.
TEST(NumberLineCursorScreen, LockingShowsTheMarkerAndTheHintOfAWrongAnswer)
{
    struct Case
    {
        const char *Points;
        int RightKeys; // from 1, by 0.1; 40 pushes past the end
        bool Right;
        double MarkerAt;
        const char *Answered;
    };
    const Case cases[] = {
        {R"(<pt x="1.8"/>)", 8, true, 1.8, ""},
        {R"(<pt x="1.8"/>)", 10, false, 1.8, "2.0"},
        {R"(<pt x="1.8"/>)", 40, false, 1.8, "&inf;"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Points) + " " + std::to_string(c.RightKeys));
        NumberLineCursorWorld w;
        ASSERT_TRUE(w.Load(QStringLiteral(R"(start="1" increment="0.1" format="#.#" show="1")"),
                           QString::fromUtf8(c.Points)));
        w.Answer->Evaluate();
        w.ShowControls();
        w.Key(Qt::Key_Right, c.RightKeys);
        w.Graph()->SetFocusedBlob(nullptr);
        EXPECT_EQ(Check(w), c.Right ? qvkAnswerCorrect : qvkAnswerIncorrect);
        // A wrong answer gives the cursor the focus back for another try.
        EXPECT_EQ(w.Cursor()->Focused(), !c.Right);
        Lock(w, !c.Right);
        EXPECT_EQ(w.Problem.WrongAnswersShown, !c.Right);
        EXPECT_FALSE(w.Cursor());
        TKVGraphLabel *m = w.Answer->AnswerMarker;
        ASSERT_TRUE(m);
        EXPECT_EQ(m->Tag(), -1);
        EXPECT_EQ(m->Symbol(), grCircle);
        EXPECT_EQ(m->SymbolSize(), 4);
        EXPECT_TRUE(m->FillSymbol());
        EXPECT_EQ(m->SymbolColor(), c.Right ? 0 : RGBColor(191, 35, 36));
        EXPECT_EQ(m->SymbolBackground(), RGBColor(154, 176, 216));
        EXPECT_NEAR(m->LocationX(), c.MarkerAt, 1e-12);
        EXPECT_EQ(m->LocationY(), 0);
        EXPECT_EQ(NumberLineFieldColor(w.Field.get()), QColor(217, 226, 241));
        if (!c.Right) {
            EXPECT_EQ(w.FieldText(), QLatin1String("1.8")); // the correct value shown
        }

        // Keys no longer reach the answer.
        w.Key(Qt::Key_Return);
        EXPECT_FALSE(w.Graph()->KeyConsumed);

        const QPoint at = w.PixelOf(m->LocationX());
        w.Mouse(QEvent::MouseMove, at);
        if (c.Right) {
            EXPECT_FALSE(w.Answer->Hint);
            continue;
        }
        ASSERT_TRUE(w.Answer->Hint);
        EXPECT_TRUE(w.Answer->Hint->isVisible());
        EXPECT_EQ(ResponseHintText(w.Answer->Hint), QLatin1String(c.Answered));
        EXPECT_EQ(w.Answer->Hint->pos(), w.LineWidget->mapToGlobal(at + QPoint(10, 10)));
        EXPECT_FALSE(w.Answer->Hint->isActiveWindow());
        w.Mouse(QEvent::MouseMove, w.PixelOf(3.5));
        EXPECT_FALSE(w.Answer->Hint);
    }
}

// A right value past an end (an answer whose listed value is an infinity)
// shows its marker 10 pixels' worth beyond that end, where the cursor stood.
TEST(NumberLineCursorScreen, AnInfiniteMarkerStandsTenPixelsPastItsEnd)
{
    for (double v : {Inf, -Inf}) {
        NumberLineCursorWorld w;
        ASSERT_TRUE(w.Load(QString()));
        w.ShowControls();
        w.Answer->Value = v;
        w.Answer->Correct = true;
        w.Answer->ShowAnswerMarker();
        ASSERT_TRUE(w.Answer->AnswerMarker);
        EXPECT_NEAR(w.Answer->AnswerMarker->LocationX(), v > 0 ? 4 + w.Overhang() : -w.Overhang(), 1e-12);
        EXPECT_EQ(w.Answer->AnswerMarker->SymbolColor(), 0);
    }
}

// Pushed past the end, saved as "INF", and restored on a new page: the
// cursor stands past the end again and the field shows the sign.
TEST(NumberLineCursorScreen, AValuePastTheEndIsSavedAsINFAndRestored)
{
    QString saved;
    {
        NumberLineCursorWorld w;
        ASSERT_TRUE(w.Load(QStringLiteral(R"(start="1" increment="0.1" format="#.#" show="1")")));
        w.Answer->Evaluate();
        w.ShowControls();
        w.Key(Qt::Key_Right, 31);
        ASSERT_EQ(w.Answer->Value, Inf);
        TXmlDocument doc;
        TXmlNode root = doc.CreateElement(QStringLiteral("review"));
        doc.SetDocumentElement(root);
        saved = w.Answer->SaveResponse(root).Attribute(QStringLiteral("value"));
    }
    EXPECT_EQ(saved, QLatin1String("INF"));
    NumberLineCursorWorld w;
    ASSERT_TRUE(w.Load(QStringLiteral(R"(start="1" increment="0.1" format="#.#" show="1")")));
    TXmlDocument doc;
    w.Answer->LoadResponse(doc.ImportXml(QStringLiteral("<data value=\"%1\"/>").arg(saved.toLower())));
    w.Answer->Evaluate();
    w.ShowControls();
    EXPECT_EQ(w.Answer->Value, Inf);
    EXPECT_NEAR(w.Cursor()->LocationX(), 4 + w.Overhang(), 1e-12);
    EXPECT_EQ(w.FieldText(), QLatin1String("&inf;"));
    w.Key(Qt::Key_Left);
    EXPECT_EQ(w.Cursor()->LocationX(), 4);
    EXPECT_EQ(Check(w), qvkAnswerIncorrect);
}

TEST(NumberLineCursorScreen, ASecondAnswerFieldOnTheLineIsReported)
{
    NumberLineCursorWorld w;
    ASSERT_TRUE(w.Load(QString()));
    w.ShowControls();
    TQVKXYPointCursor *c = w.Cursor();
    TScriptedPresenter presenter;
    presenter.ExpectMessage();
    std::unique_ptr<QObject> second(w.Answer->MakeControl(nullptr, QString(), QString()));
    EXPECT_EQ(presenter.Last(QStringLiteral("Message")).Text,
              QLatin1String("Attempt to create two NumberLine-Cursors at the same time."));
    EXPECT_EQ(w.Cursor(), c);
    // The output and response copies are no second cursor.
    std::unique_ptr<QObject> output(w.Answer->MakeControl(nullptr, QString(), QStringLiteral("output")));
    EXPECT_EQ(NumberLineFieldText(output.get()), QLatin1String("2"));
}

TEST(NumberLineCursorScreen, TheFieldIsHiddenUnlessAskedForAndClearingPutsTheCursorBack)
{
    NumberLineCursorWorld w;
    ASSERT_TRUE(w.Load(QStringLiteral(R"(start="0.5" increment="0.1")")));
    w.Answer->Evaluate();
    w.ShowControls();
    EXPECT_EQ(w.FieldWidget()->size(), QSize(0, 0));
    w.Key(Qt::Key_Right, 5);
    EXPECT_NEAR(w.Answer->Value, 1, 1e-12);
    TQVKControlInfo info(w.Field.get(), w.Answer, nullptr, QString(), 0, 0);
    w.Answer->ClearAnswer(&info);
    EXPECT_EQ(w.Cursor()->LocationX(), 0.5);
    EXPECT_EQ(w.Answer->Value, 0.5);
}

// The answer's field and its references show dark text on white while the
// answer waits, as every answer field does.
TEST(NumberLineCursorScreen, TheFieldsTextIsDark)
{
    for (const QString &property : {QString(), QStringLiteral("output"), QStringLiteral("response")}) {
        NumberLineCursorWorld w;
        ASSERT_TRUE(w.Load(QStringLiteral(R"(start="0.5" show="1")")));
        w.Answer->Evaluate();
        std::unique_ptr<QObject> field(w.Answer->MakeControl(nullptr, QString(), property));
        EXPECT_EQ(NumberLineFieldColor(field.get()), QColor(255, 255, 255)) << property.toStdString();
        EXPECT_LT(NumberLineFieldTextColor(field.get()).lightness(), 100) << property.toStdString();
    }
}

TEST(NumberLineCursorScreen, WithoutItsNumberLineTheAnswerStillShowsItsField)
{
    NumberLineCursorWorld w;
    ASSERT_TRUE(w.Load(QStringLiteral(R"(start="2" show="1")")));
    w.Answer->Graph = QStringLiteral("nosuchline");
    w.Answer->Evaluate();
    w.ShowControls();
    EXPECT_FALSE(w.Cursor());
    EXPECT_EQ(w.FieldText(), QLatin1String("2"));
    EXPECT_EQ(Check(w), qvkAnswerIncorrect);
    Lock(w, true);
    EXPECT_FALSE(w.Answer->AnswerMarker);
}

// The field is only a display: a click on it, or the focus coming to it,
// goes on to the number line, where the keys move the cursor.
TEST(NumberLineCursorScreen, TheFieldHandsTheFocusToTheLine)
{
    NumberLineCursorWorld w;
    ASSERT_TRUE(w.Load(QStringLiteral(R"(start="1" increment="0.1" show="1")")));
    w.Answer->Evaluate();
    QWidget page;
    page.resize(700, 120);
    w.ShowControls();
    w.LineWidget->setParent(&page);
    w.FieldWidget()->setParent(&page);
    w.FieldWidget()->move(10, 60);
    page.show();
    page.activateWindow();
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(w.FieldWidget()->isVisible());

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), w.FieldWidget()->mapToGlobal(QPointF(3, 3)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.FieldWidget(), &press);
    EXPECT_TRUE(w.LineWidget->hasFocus());
    w.LineWidget->clearFocus();
    w.FieldWidget()->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(w.LineWidget->hasFocus());
    // The widgets belong to the page now.
    w.LineWidget.release();
    w.Field.release();
}

// A problem started again drops its answers: the old line's keys no longer
// reach the answer.
TEST(NumberLineCursorScreen, ClearingTheResponseLetsGoOfTheLine)
{
    NumberLineCursorWorld w;
    ASSERT_TRUE(w.Load(QStringLiteral(R"(start="1" increment="0.1")")));
    w.Answer->Evaluate();
    w.ShowControls();
    w.Answer->ClearResponse();
    EXPECT_FALSE(w.Answer->Cursor);
    w.Key(Qt::Key_Return);
    EXPECT_FALSE(w.Graph()->KeyConsumed);
    w.Key(Qt::Key_Right);
    EXPECT_EQ(w.Answer->Value, 1);
}
