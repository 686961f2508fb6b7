// Playing a problem: checking a step (the feedback table of statuses, tries
// and final tries), the final wrong-answer message, the problem-wide status
// and the result codes sent to the shell, conditional messages, the popup
// windows (sizes, buttons, keys, modal results), the instruction line, and
// a shown example advancing through its steps and its detour by the
// operations behind the panel's buttons. Every dialog is answered by the
// scripted presenter.

#include "PageTestSupport.h"
#include "support/ScriptedPresenter.h"

#include "AnswerTestKind.h"
#include "problem/QVKController.h"
#include "problem/QVKMessage.h"
#include "page/QVKPopupMsg.h"

#include "utils/QVKStrings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace pagetest;

namespace {

// Key under which the scripted presenter is asked about the message popup through Expect, Count
// and Last. The praise window and the hint confirmation go by keys of their own, so a count of
// zero here says nothing about them.
const QString Popup = QStringLiteral("Popup message");

// A problem of one frame over window "w"; message steps live in window "m".
QString Doc(const QString &Type, const QString &Objects, const QString &Steps, const QString &Script,
            const QString &MessageSteps = QString())
{
    // The type is filled into the first fragment before the others are appended, so a percent sign
    // in the caller's XML is never taken for a placeholder. The layout gives a frame to window "w"
    // alone: steps put in "m" can be found by name but have no frame on the page.
    return QStringLiteral("<qvk version=\"1.0\"><meta name=\"problemtype\" value=\"%1\"/><objects>").arg(Type) + Objects
           + QStringLiteral("</objects><windows><window name=\"w\">") + Steps
           + QStringLiteral("</window><window name=\"m\">") + MessageSteps
           + QStringLiteral("</window></windows><layout type=\"full\"><frame window=\"w\"/></layout><controller>")
           + Script + QStringLiteral("</controller></qvk>");
}

QString Step(const QString &Name, const QString &Items, const QString &Extra = QString(), const QString &Attrs = QString())
{
    // Attrs is glued to the closing quote of the name, so a caller must begin it with a space, as
    // in " pause=\"1\"". Extra follows the converted items as it stands and carries child elements
    // such as a conditional message or a detour list.
    return QStringLiteral("<step name=\"%1\"%2>").arg(Name, Attrs) + Rvxml(Items) + Extra + QStringLiteral("</step>");
}

QString TextStep(const QString &Name, const QString &Text, const QString &Attrs = QString())
{
    // The text is inserted as markup without escaping, so it must already be valid XML.
    return Step(Name, QStringLiteral("<text>%1</text>").arg(Text), QString(), Attrs);
}

QString Controls(int Count)
{
    // Controls are numbered from 1 to match the objects a1 to aN that the tests declare:
    // Controls(2) gives the label, then a1 and a2. A count of 0 leaves the label alone, a step
    // with nothing to answer.
    QString items = QStringLiteral("<text>Answer: </text>");
    for (int i = 1; i <= Count; ++i)
        items += QStringLiteral("<control br=\"0\">a%1</control>").arg(i);
    return items;
}

QString PlainView(TQVKFramePanel *Panel)
{
    // A bar closes each text item and other items, such as controls, are skipped. A phrase is
    // therefore found only if it lies within one item, and two equal results mean the same text
    // items in the same order.
    QString text;
    const TRVItemContainer &items = Panel->RichDocument().Items;
    for (int i = 0; i < items.Count(); ++i)
        if (items.Item(i).IsText())
            text += items.Item(i).ItemText + QLatin1Char('|');
    return text;
}

// Fixture that owns one problem and the page it plays on. A test builds a document, loads it into
// the shared problem, sets the statuses of the fake answers by hand, and then drives the problem
// as the shell would. Several tests reload the same problem for each row of a table, so switches
// set for one row have to be put back before the next.
class Flow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The panels must be installed before a problem is displayed, because Frame() and the
        // tests cast the panel object of a layout frame to this class.
        InstallQVKFramePanels();
        Page.resize(812, 600);
    }
    // A window closed with delete-on-close is only queued for deletion, and the queue is run here
    // by hand. Doing it in TearDown destroys such windows while the problem, the page and the
    // presenter still exist.
    void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void Load(const QString &Xml)
    {
        // The error handler is set after the load, so it serves the errors raised while the script
        // plays, in Display or NextStep. It turns them into message boxes that the presenter
        // answers and records.
        LoadText(Problem, Xml);
        Problem.OnErrorMessage = [this](const QString &M, TMessageKind K) { Presenter.ShowMessageBox(M, K); };
    }
    // One step "s" with Count answers a1..aN, then a closing step "end".
    void LoadAnswers(int Count, const QString &Type = QStringLiteral("exercise"), const QString &Attrs = QString(),
                     const QString &StepExtra = QString(), const QString &MessageSteps = QString())
    {
        // Attrs goes to every answer alike, and like the attributes of a step it must start with a
        // space. Display then plays the script up to "s", which waits for input, so "end" stays
        // unseen until NextStep. With a Count of 0 the step has no answers at all.
        QString objects;
        for (int i = 1; i <= Count; ++i)
            objects += QStringLiteral("<testans name=\"a%1\"%2/>").arg(i).arg(Attrs);
        Load(Doc(Type, objects, Step(QStringLiteral("s"), Controls(Count), StepExtra) + TextStep("end", "Done."),
                 QStringLiteral("<display step=\"s\"/><display step=\"end\"/>"), MessageSteps));
        Problem.Display(&Page);
    }
    TQVKFramePanel *Frame() const
    {
        // This is the frame of window "w" in documents made by Doc. The cast gives null where the
        // frame holds no panel of this class, so use it after Display.
        return qobject_cast<TQVKFramePanel *>(Problem.LayoutManager->GetFrame(0)->PanelObject.data());
    }
    // Counts from 1, as the names do, whereas GetControlInfo counts from 0. The answer is looked
    // up at each call, so the result follows a reload; a pointer kept from before a load should
    // not be used after it.
    TTestAnswer *A(int I) { return AnswerOf(Problem, QStringLiteral("a%1").arg(I)); }

    // Members are destroyed in reverse order, so the problem goes first, while the page it was
    // shown on and the presenter its error handler refers to are still there. Keep Problem last.
    TTestKinds Kinds;
    TTestAnswerKind Answers;
    TScriptedPresenter Presenter;
    QWidget Page;
    TQVKProblem Problem;
};

// Records the rich text and width of every popup message the problem opens.
class TPopupSpy
{
public:
    // The current hook is copied before it is replaced, and the replacement passes the call on to
    // that copy, so the popup still opens and the presenter still sees it. The lists grow over the
    // life of the spy: the fourth popup of a test is entry 3, whatever was reloaded in between.
    TPopupSpy() : m_Original(TQVKProblem::PopupHooks.ShowPopupMessage)
    {
        TQVKProblem::PopupHooks.ShowPopupMessage = [this](TQVKProblem &P, TQVKMessage *M, const QString &Xml,
                                                          bool IsRight, int Width, bool Modal) {
            Xmls << Xml;
            Widths << Width;
            return m_Original(P, M, Xml, IsRight, Width, Modal);
        };
    }
    // The hook is static and the lambda holds a pointer to this spy, so it must be put back before
    // the spy is gone; otherwise the next popup in any test would call through a dead object.
    ~TPopupSpy() { TQVKProblem::PopupHooks.ShowPopupMessage = m_Original; }
    QStringList Xmls;
    QList<int> Widths;

private:
    decltype(TQVKProblem::PopupHooks.ShowPopupMessage) m_Original;
};

} // namespace

// ---------------------------------------------------------------------------
// The check of a step

struct TCheckRow
{
    const char *Case;
    int MaxTries;
    // Tries used before the check. The check adds one itself, so 2 with a maximum of 3 makes this
    // check the third and last.
    int TriesBefore;
    // Grading code of the answer as the rows use it: 1 no answer, 2 incomplete, 3 mismatched
    // parentheses, 4 wrong form, 5 wrong, 6 wrong with a specific message, 7 wrong count. The
    // other tests add 0 for right and 8 for an essay that was answered but cannot be graded.
    int Status;
    const char *Message; // left in the control info by the check
    // The answer shows a wrong message of its own, which replaces the popup.
    bool ObjectMessage;
    // Becomes the condition of the step's wrong message, 1 or 0. The message is in the document in
    // both cases, so the condition alone decides whether it is used.
    bool StepMessage;
    bool Hold;
    // expected
    const char *Shown; // in the popup's text; empty: no popup at all
    // A modal window blocks until it is answered, so such a row needs a scripted result; a
    // modeless one stays open while the student tries again.
    bool Modal;
    bool Advance;
    bool Finished; // correct answer shown and the answer locked
};

TEST_F(Flow, CheckStepDecisionTable)
{
    // With tries left the popup is modeless and the step stays. On the last try it is modal, the
    // correct answer is shown and the step goes on. Two rows depart from this: mismatched
    // parentheses on a single try stay modeless although the step goes on, and the step's own
    // message survives a single try but gives way to the final message on the third of three.
    const TCheckRow table[] = {
        {"3 tries, first wrong", 3, 0, 5, "", false, false, false, "Please try again.", false, false, false},
        {"3 tries, third wrong", 3, 2, 5, "", false, false, false, "Sorry, your answer is not correct.", true, true, true},
        {"no answer", 3, 0, 1, "", false, false, false, "Your expression is not complete.", false, false, false},
        {"incomplete", 3, 0, 2, "", false, false, false, "all blue boxes are filled in.", false, false, false},
        {"parentheses", 3, 0, 3, "", false, false, false, "no mismatched parentheses", false, false, false},
        {"wrong form", 3, 0, 4, "", false, false, false, "special instructions, make sure your answer is fully simplified.", false, false, false},
        {"wrong form, own text", 3, 0, 4, "use a fraction.", false, false, false, "special instructions, use a fraction.", false, false, false},
        {"specific message", 3, 0, 6, "Check the sign.", false, false, false, "Check the sign.", false, false, false},
        {"specific message missing", 3, 0, 6, "", false, false, false, "Please try again.", false, false, false},
        {"wrong count, own text", 3, 0, 7, "Count the rows.", false, false, false, "Count the rows.", false, false, false},
        {"object's message", 3, 0, 5, "", true, false, false, "", false, false, false},
        {"step's message", 3, 0, 5, "", false, true, false, "Step message text.", false, false, false},
        {"step's message, last try", 3, 2, 5, "", false, true, false, "Sorry, your answer is not correct.", true, true, true},
        {"1 try, wrong", 1, 0, 5, "", false, false, false, "Sorry, your answer is not correct.", true, true, true},
        {"1 try, incomplete", 1, 0, 1, "", false, false, false, "Your expression is not complete.", true, true, true},
        {"1 try, parentheses", 1, 0, 3, "", false, false, false, "no mismatched parentheses", false, true, true},
        {"1 try, step's message", 1, 0, 5, "", false, true, false, "Step message text.", true, true, true},
        {"1 try, specific", 1, 0, 6, "Check the sign.", false, false, false, "Check the sign.", true, true, true},
        {"1 try, held", 1, 0, 5, "", false, false, true, "Sorry, your answer is not correct.", true, false, false},
        {"3 tries, held", 3, 7, 5, "", false, false, true, "Please try again.", false, false, false},
    };
    for (const TCheckRow &row : table) {
        SCOPED_TRACE(row.Case);
        // A presenter of its own for each row starts the counts at zero, so "exactly one popup"
        // can be asserted without regard to the rows before.
        TScriptedPresenter presenter;
        LoadAnswers(1, QStringLiteral("exercise"), QStringLiteral(" maxtries=\"%1\"").arg(row.MaxTries),
                    QStringLiteral("<msgwrong><expr>%1</expr><display step=\"wm\"/></msgwrong>").arg(row.StepMessage ? 1 : 0),
                    TextStep("wm", "Step message text."));
        TTestAnswer *a = A(1);
        a->Status = std::uint8_t(row.Status);
        a->Message = QString::fromLatin1(row.Message);
        a->HasWrongMessage = row.ObjectMessage;
        Problem.HoldStep = row.Hold;
        Problem.Tries = row.TriesBefore;
        // The result 2 is what the popup's Done button gives.
        if (row.Modal)
            presenter.Expect(Popup, 2);
        EXPECT_EQ(Problem.CheckAnswers(), row.Advance);
        // An empty expectation means that no popup may open; the answer must then have shown its
        // own message exactly once.
        if (*row.Shown) {
            ASSERT_EQ(presenter.Count(Popup), 1);
            EXPECT_TRUE(presenter.Last(Popup).Text.contains(QString::fromLatin1(row.Shown)))
                << presenter.Last(Popup).Text.toStdString();
            EXPECT_EQ(presenter.Last(Popup).Modal, row.Modal);
        } else {
            EXPECT_EQ(presenter.Count(Popup), 0);
            EXPECT_EQ(a->WrongMessagesShown, 1);
        }
        EXPECT_EQ(a->CorrectShown > 0 && a->Locks > 0, row.Finished);
        // The problem stops being all correct only when the wrong answer is final. A wrong try
        // with more to come, or a held step, leaves the flag set.
        EXPECT_EQ(Problem.AllCorrect, !row.Finished);
        // A held step does not use up tries: the row that starts with 7 ends with 0, and is told
        // to try again although 7 is above its maximum of 3.
        EXPECT_EQ(Problem.Tries, row.Hold ? 0 : row.TriesBefore + 1);
        // Modeless popups are still open at this point. The popup is closed and the hold released
        // because the next row loads into the same problem.
        Problem.ClosePopupMessage();
        Problem.HoldStep = false;
    }
}

TEST_F(Flow, ThreeTriesPlayedOneAfterAnother)
{
    // The wrong status and the limit of 3 come from the document this time, and the tries are
    // counted by the checks themselves: the first two leave modeless popups, the third is final
    // and needs a scripted answer.
    LoadAnswers(1, QStringLiteral("exercise"), QStringLiteral(" status=\"5\" maxtries=\"3\""));
    EXPECT_FALSE(Problem.CheckAnswers());
    EXPECT_FALSE(Problem.CheckAnswers());
    EXPECT_EQ(Presenter.Count(Popup), 2);
    EXPECT_FALSE(Presenter.Last(Popup).Modal);
    Presenter.Expect(Popup, 2);
    // True means that the step is finished with, not that the answer is right. The check leaves
    // the current step where it is; moving on is a separate call to NextStep.
    EXPECT_TRUE(Problem.CheckAnswers());
    EXPECT_TRUE(Presenter.Last(Popup).Text.startsWith(QStringLiteral("Sorry, your answer is not correct.")));
    EXPECT_EQ(A(1)->CorrectShown, 1);
    EXPECT_EQ(A(1)->Locks, 1);
    // The shell advances: the next step shows and the tries start again.
    Problem.NextStep();
    EXPECT_EQ(Problem.Tries, 0);
    EXPECT_EQ(Problem.CurrentStep, Problem.FindStep(QStringLiteral("end")));
    EXPECT_EQ(Problem.State, qvkComplete);
}

TEST_F(Flow, TheFirstWrongControlDecides)
{
    LoadAnswers(2);
    A(1)->Status = 5;
    A(1)->HasWrongMessage = true;
    // Status 4 alone would open a popup about the form of the answer. That none opens shows that
    // the feedback is taken from a1 and that the second wrong answer adds nothing to it.
    A(2)->Status = 4;
    EXPECT_FALSE(Problem.CheckAnswers());
    EXPECT_EQ(A(1)->WrongMessagesShown, 1);
    EXPECT_EQ(A(2)->Checks, 1); // every control is graded
    EXPECT_EQ(Presenter.Count(Popup), 0);
}

TEST_F(Flow, RightAnswersGetPraiseAndAreLocked)
{
    LoadAnswers(2);
    // The praise window answers 1, unlike the message popup, whose Done gives 2.
    Presenter.Expect(QStringLiteral("Correct popup"), 1);
    EXPECT_TRUE(Problem.CheckAnswers());
    EXPECT_EQ(A(1)->Locks, 1);
    EXPECT_EQ(A(2)->Locks, 1);
    EXPECT_TRUE(Problem.AllCorrect);

    // An object's own right message takes the place of the popup.
    LoadAnswers(1);
    // No window is scripted for this check, since the answer itself gives the praise.
    A(1)->HasRightMessage = true;
    EXPECT_TRUE(Problem.CheckAnswers());

    // Held: the check still answers right, but nothing is locked and the
    // problem does not advance.
    LoadAnswers(1);
    Problem.HoldStep = true;
    Presenter.Expect(QStringLiteral("Correct popup"), 1);
    EXPECT_FALSE(Problem.CheckAnswers());
    EXPECT_EQ(A(1)->Locks, 0);
    EXPECT_EQ(Problem.Tries, 0);
    Problem.HoldStep = false;

    // The step's correct message plays in the popup with the right header.
    LoadAnswers(1, QStringLiteral("exercise"), QString(), QStringLiteral("<msgcorrect><display step=\"ok\"/></msgcorrect>"),
                TextStep("ok", "Exactly so."));
    // A handler takes the place of a fixed result so that the window can be examined while it is
    // open. It has to close the dialog itself and return the result the caller is to receive.
    Presenter.Expect(Popup, [](QObject *Dialog) {
        auto *popup = qobject_cast<TfrmPopupMsg *>(Dialog);
        // Image2 is the header of a message for a right answer and Image1 is the other one; just
        // one of the two may be visible.
        EXPECT_TRUE(popup && !popup->Image2->isHidden() && popup->Image1->isHidden());
        TScriptedPresenter::Close(Dialog, 2);
        return 2;
    });
    EXPECT_TRUE(Problem.CheckAnswers());
    EXPECT_EQ(Presenter.Last(Popup).Text, QStringLiteral("Exactly so."));
}

// An answer given but not gradable (an essay, status 8) is kept for the
// instructor and is never wrong: alone it is accepted without praise or
// blame; beside graded answers those decide the feedback and the step. It is
// not right either: a step that goes on with it leaves the problem not all
// correct, as marking the page does.
TEST_F(Flow, AnAnsweredEssayIsNeitherPraisedNorBlamed)
{
    struct TRow
    {
        const char *Case;
        std::vector<int> Statuses;
        const char *Shown; // the kind of window, "" for none
        const char *Text;  // what the popup message says
        bool Advance;      // the step goes on, and with the essay the problem is not all correct
    };
    const TRow table[] = {
        {"essay alone", {8}, "", "", true},
        {"essay and a right answer", {8, 0}, "Correct popup", "", true},
        {"a right answer and an essay", {0, 8}, "Correct popup", "", true},
        {"essay and a wrong answer", {8, 5}, "Popup message", "Please try again.", false},
        {"essay and an empty answer", {8, 1}, "Popup message", "Your expression is not complete.", false},
    };
    for (const TRow &row : table) {
        SCOPED_TRACE(row.Case);
        TScriptedPresenter presenter;
        // With three tries allowed, a wrong answer in this table is never final, so its popup is
        // modeless and needs no script. Only the praise window is expected below.
        LoadAnswers(int(row.Statuses.size()), QStringLiteral("exercise"), QStringLiteral(" maxtries=\"3\""));
        for (std::size_t i = 0; i < row.Statuses.size(); ++i)
            A(int(i) + 1)->Status = std::uint8_t(row.Statuses[i]);
        if (QLatin1String(row.Shown) == QLatin1String("Correct popup"))
            presenter.Expect(QStringLiteral("Correct popup"), 1);
        // Set beforehand so that a false value afterwards can only come from the check.
        Problem.AllCorrect = true;
        EXPECT_EQ(Problem.CheckAnswers(), row.Advance);
        EXPECT_EQ(presenter.Count(Popup), QLatin1String(row.Shown) == Popup ? 1 : 0);
        if (QLatin1String(row.Shown) == Popup) {
            EXPECT_TRUE(presenter.Last(Popup).Text.contains(QString::fromLatin1(row.Text)));
        }
        // Tries are left on a step that stays: nothing is final yet.
        EXPECT_EQ(Problem.AllCorrect, !row.Advance);
        for (std::size_t i = 0; i < row.Statuses.size(); ++i) {
            // Going on locks the essay together with the graded answers; staying locks none of
            // them, so all can still be changed.
            EXPECT_EQ(A(int(i) + 1)->Locks, row.Advance ? 1 : 0);
            EXPECT_EQ(A(int(i) + 1)->CorrectShown, 0);
        }
        // Marking the page (as a replay does) shows no correct answer for
        // the essay, but the page is not all correct.
        const int shownBefore = A(1)->CorrectShown;
        Problem.AllCorrect = true;
        // Only a1 is compared. It is the essay in every row but the third, where it is the right
        // answer, and neither is to have a correct answer displayed. A wrong or empty a2 is left
        // out of the comparison.
        Problem.ObjectManager->FinishAll();
        EXPECT_FALSE(Problem.AllCorrect);
        EXPECT_EQ(A(1)->CorrectShown, shownBefore);
        Problem.ClosePopupMessage();
    }
}

TEST_F(Flow, NeedHelpStartsTheDetourAndHoldsTheStep)
{
    // The detour names d1 and d2, which are ordinary steps of window "w" that the script never
    // displays; they appear only if the detour is taken. One try is allowed, so the first wrong
    // answer would be final if help were not asked for.
    Load(Doc(QStringLiteral("guided"), QStringLiteral("<testans name=\"a1\" status=\"5\" maxtries=\"1\"/>"),
             Step(QStringLiteral("s"), Controls(1),
                  QStringLiteral("<detour><step name=\"d1\"/><step name=\"d2\"/></detour>"))
                 + TextStep("d1", "Detour one.", " pause=\"1\"") + TextStep("d2", "Detour two.", " pause=\"1\"")
                 + TextStep("end", "Done."),
             QStringLiteral("<display step=\"s\"/><display step=\"end\"/>")));
    Problem.Display(&Page);
    ASSERT_EQ(Problem.State, qvkWaitingInput);
    // The button is offered because this is a guided solution whose step has a detour. Its modal
    // result is returned from the handler, and this is how the check learns that help was chosen
    // instead of Done.
    Presenter.Expect(Popup, [](QObject *Dialog) {
        auto *popup = qobject_cast<TfrmPopupMsg *>(Dialog);
        EXPECT_FALSE(popup->btnNeedHelp->isHidden());
        popup->btnNeedHelp->click();
        return popup->result();
    });
    // The same wrong answer on a single try would return true if the popup were closed with Done.
    // Need Help turns it into false: the answer is not given away, and the detour's first step is
    // already showing when the call returns.
    EXPECT_FALSE(Problem.CheckAnswers());
    EXPECT_EQ(A(1)->CorrectShown, 0); // the detour holds the step
    EXPECT_EQ(Problem.CurrentStep, Problem.FindStep(QStringLiteral("d1")));
    EXPECT_EQ(Problem.State, qvkPaused);
    EXPECT_TRUE(Problem.FindStep(QStringLiteral("s"))->DetourTaken);
    // The detour takes the place of the step, whose text is gone from the frame.
    EXPECT_FALSE(PlainView(Frame()).contains(QStringLiteral("Answer:")));
    EXPECT_TRUE(PlainView(Frame()).contains(QStringLiteral("Detour one.")));
    Problem.NextStep();
    EXPECT_EQ(Problem.CurrentStep, Problem.FindStep(QStringLiteral("d2")));
    Problem.NextStep();
    // After the last detour step the script goes on behind the step that was replaced; "s" is not
    // shown again.
    EXPECT_EQ(Problem.CurrentStep, Problem.FindStep(QStringLiteral("end")));
}

TEST_F(Flow, StartDetourOnlyInGuidedSolutionsWithDetourSteps)
{
    // The problem is a guided solution, but its step lists no detour. StartDetour then still
    // returns true and does nothing: the text, the paused state and the empty detour stack show
    // that it left no trace.
    Load(Doc(QStringLiteral("guided"), QString(), TextStep("s", "Plain.", " pause=\"1\"") + TextStep("end", "Done."),
             QStringLiteral("<display step=\"s\"/><display step=\"end\"/>")));
    Problem.Display(&Page);
    const QString before = PlainView(Frame());
    EXPECT_TRUE(Problem.StartDetour(QStringLiteral("s")));
    EXPECT_EQ(PlainView(Frame()), before);
    EXPECT_EQ(Problem.State, qvkPaused);
    EXPECT_TRUE(Problem.Controller->DetourStack.empty());
}

// ---------------------------------------------------------------------------
// The final wrong-answer message and the status of the page

TEST_F(Flow, FinalWrongMessageMarkup)
{
    // Created before the first popup so that its entries can be counted from 0 through all the
    // reloads below.
    TPopupSpy spy;
    LoadAnswers(1, QStringLiteral("exercise"), QStringLiteral(" kind=\"graph\" status=\"5\""));
    Presenter.Expect(Popup, 2);
    // Called directly, without a check, so tries play no part. The window is modal and needs a
    // scripted answer each time.
    Problem.ObjectManager->ShowFinalWrongMessage();
    ASSERT_EQ(spy.Xmls.size(), 1);
    // A single graph answer is set beside the student's own in a table of two columns, a row of
    // headings above a row of content. The texts right_a1 and given_a1 come from the fake answer.
    EXPECT_EQ(spy.Xmls[0],
              QStringLiteral("<text>Sorry, your answer is not correct.</text>\r\n"
                             "<table rows=\"2\" cols=\"2\" borderhspacing=\"0\" cellpadding=\"0\" cellhspacing=\"0\">"
                             "<row><cell><text>Correct answer: </text></cell><cell><text>Your answer: </text></cell></row>"
                             "<row><cell><text br=\"0\">right_a1</text></cell><cell><text br=\"0\">given_a1</text></cell>"
                             "</row></table>"));
    // This layout asks for 71 characters, and the window is exactly 71 times the character width.
    EXPECT_EQ(spy.Widths[0], 71);
    EXPECT_EQ(Presenter.Last(Popup).Size.width(), 71 * Problem.LayoutManager->CharWidth);

    // Marking the answer as a sample changes the heading over it, because other answers would be
    // right too.
    A(1)->Sample = true;
    Presenter.Expect(Popup, 2);
    Problem.ObjectManager->ShowFinalWrongMessage();
    EXPECT_TRUE(spy.Xmls[1].contains(QStringLiteral("<text>A sample correct answer: </text>")));

    // A graph answer with another answer: the lists.
    QString objects = QStringLiteral("<testans name=\"a1\" kind=\"graph\"/><testans name=\"a2\"/>");
    Load(Doc(QStringLiteral("exercise"), objects, Step(QStringLiteral("s"), Controls(2)), QStringLiteral("<display step=\"s\"/>")));
    Problem.Display(&Page);
    Presenter.Expect(Popup, 2);
    Problem.ObjectManager->ShowFinalWrongMessage();
    // With more than one answer the side-by-side table gives way to two lists, first all correct
    // answers and then all given ones, with a comma as a separate text between the entries.
    EXPECT_EQ(spy.Xmls[2], QStringLiteral("<text>Sorry, your answer is not correct.</text>\r\n"
                                          "<text>Correct answers: </text>\r\n<text br=\"0\">right_a1</text>\r\n"
                                          "<text br=\"0\">, </text>\r\n<text br=\"0\">right_a2</text>\r\n"
                                          "<text>Your answers: </text>\r\n<text br=\"0\">given_a1</text>\r\n"
                                          "<text br=\"0\">, </text>\r\n<text br=\"0\">given_a2</text>"));
    // No particular width is requested, which leaves the popup its usual 70 characters.
    EXPECT_EQ(spy.Widths[2], 0);

    // An accounting table: red arrows instead of the lists.
    LoadAnswers(1, QStringLiteral("exercise"), QStringLiteral(" kind=\"table\""));
    Presenter.Expect(Popup, 2);
    Problem.ObjectManager->ShowFinalWrongMessage();
    EXPECT_TRUE(spy.Xmls[3].contains(QStringLiteral("<text/>\r\n<text>You have exceeded the maximum amount of tries.  "
                                                     "Incorrect items will be marked with red arrows.")));

    // The step's final message comes first.
    LoadAnswers(1, QStringLiteral("exercise"), QString(), QStringLiteral("<msgfinal><display step=\"fm\"/></msgfinal>"),
                TextStep("fm", "Final words."));
    Presenter.Expect(Popup, 2);
    // The step's final message replaces the generated text altogether, and the result of the
    // window is handed back to the caller.
    EXPECT_EQ(Problem.ObjectManager->ShowFinalWrongMessage(), 2);
    EXPECT_EQ(Presenter.Last(Popup).Text, QStringLiteral("Final words."));
}

TEST_F(Flow, AnswerStatusAndResultCodes)
{
    struct TRow
    {
        std::vector<int> Statuses;
        int Status;
        int Code;
    };
    // Status 0 means all right, also when there are no answers; 1 means that none was answered; 8
    // wins wherever an essay was answered, even beside a wrong answer; anything else is 5. So {1,
    // 0}, one unanswered and one right, gives 5. The code follows from the status: 0 is sent as 1,
    // 1 as -1, and both 5 and 8 as 0.
    const TRow table[] = {
        {{}, 0, 1},     {{0, 0}, 0, 1}, {{1, 1}, 1, -1}, {{1, 0}, 5, 0},
        {{1, 5}, 5, 0}, {{5, 8}, 8, 0}, {{4}, 5, 0},     {{2, 3, 6, 7}, 5, 0},
        // An answered essay (8) is kept, not graded: the page is not all
        // correct.
        {{0, 8}, 8, 0}, {{8}, 8, 0},    {{1, 8}, 8, 0},
    };
    for (const TRow &row : table) {
        SCOPED_TRACE(::testing::PrintToString(row.Statuses));
        LoadAnswers(int(row.Statuses.size()));
        for (std::size_t i = 0; i < row.Statuses.size(); ++i)
            A(int(i) + 1)->Status = std::uint8_t(row.Statuses[i]);
        EXPECT_EQ(Problem.ObjectManager->AnswerStatus(), row.Status);
        QList<int> codes;
        Problem.OnRecord = [&](TQVKProblem *, int Code) {
            codes << Code;
            return true;
        };
        // With true the page is graded but no code is sent; with false exactly one is.
        EXPECT_TRUE(Problem.GradeAndReport(true));
        EXPECT_TRUE(codes.isEmpty());
        EXPECT_TRUE(Problem.GradeAndReport(false));
        EXPECT_EQ(codes, QList<int>{row.Code});
        EXPECT_EQ(Problem.AllAnswersCorrect(), row.Status == 0);
        // The handler refers to the list of this row, which ends with the loop body, so it must
        // not stay attached.
        Problem.OnRecord = nullptr;
    }
}

TEST_F(Flow, RecordingExercisesAndHomework)
{
    QList<int> codes;
    auto record = [&](TQVKProblem *, int Code) {
        codes << Code;
        return true;
    };
    // Homework with aggressive recording: 2 after each step until complete.
    Load(Doc(QStringLiteral("exercise"), QString(), TextStep("a", "One.", " pause=\"1\"") + TextStep("b", "Two."),
             QStringLiteral("<display step=\"a\"/><display step=\"b\"/>")));
    Problem.OnRecord = record;
    Problem.HomeworkMode = true;
    Problem.AggressiveRecording = true;
    Problem.Display(&Page); // the first step is shown while initialising
    EXPECT_TRUE(codes.isEmpty());
    Problem.NextStep();
    EXPECT_EQ(Problem.State, qvkComplete);
    // Reaching the last step reports the grade of the page. There are no answers, which counts as
    // all right, hence 1. The interim code 2 is not sent for a step that completes the problem.
    EXPECT_EQ(codes, QList<int>{1});
    // The state is set back by hand to an unfinished problem, so the same call can be compared
    // with homework mode on and off: 2 in the first case, 0 in the second.
    Problem.State = qvkPaused;
    EXPECT_TRUE(Problem.RecordResult(false));
    EXPECT_EQ(codes.last(), 2);
    Problem.HomeworkMode = false;
    EXPECT_TRUE(Problem.RecordResult(false));
    EXPECT_EQ(codes.last(), 0);

    // Guided solutions and sample problems do not record.
    Problem.ProblemType = qvkGuidedSolution;
    codes.clear();
    // A guided solution reports success without calling the handler, so a caller cannot tell from
    // the result whether anything was recorded.
    EXPECT_TRUE(Problem.RecordResult(true));
    EXPECT_TRUE(codes.isEmpty());
    // The event's answer is the result.
    Problem.ProblemType = qvkExercise;
    Problem.OnRecord = [](TQVKProblem *, int) { return false; };
    // Here true still reaches the handler, unlike in GradeAndReport, where true keeps the code
    // from being sent. A refusal by the handler comes back as the result.
    EXPECT_FALSE(Problem.RecordResult(true));
}

TEST_F(Flow, AnswerWalksClearRetryStoreAndShowCorrect)
{
    LoadAnswers(2);
    A(1)->Status = 5;
    // One empty answer is enough to make AllAnswered false, while AnyAnswered needs just one that
    // is filled in.
    A(2)->Empty = true;
    EXPECT_FALSE(Problem.AllAnswered());
    EXPECT_TRUE(Problem.AnyAnswered());
    Problem.Tries = 2;
    // Clearing and preparing a retry are separate walks over the answers, counted separately by
    // the fakes; both start the tries again.
    Problem.ClearAnswers();
    EXPECT_EQ(Problem.Tries, 0);
    EXPECT_EQ(A(1)->Clears + A(2)->Clears, 2);
    Problem.Tries = 1;
    Problem.PrepareRetry();
    EXPECT_EQ(Problem.Tries, 0);
    EXPECT_EQ(A(1)->Retries, 1);
    // Switched on before storing, so that besides each answer capturing its state an entry per
    // answer is added to the statistics, in the order of the answers.
    Problem.RecordAnswerStats = true;
    Problem.StoreAnswers();
    EXPECT_EQ(A(1)->Captures, 1);
    ASSERT_EQ(Problem.AnswerStats.size(), 2u);
    EXPECT_EQ(Problem.AnswerStats[0].Name, QStringLiteral("a1"));
    EXPECT_EQ(Problem.AnswerStats[0].OutputText, QStringLiteral("right_a1"));
    EXPECT_EQ(Problem.AnswerStats[0].ResponseText, QStringLiteral("given_a1"));
    EXPECT_EQ(Problem.AnswerStats[0].HintFlag, 0);
    // The wrong status set at the start has outlasted the clearing and the retry, so a1 is stored
    // as not correct.
    EXPECT_FALSE(Problem.AnswerStats[0].Correct);
    Problem.ShowCorrectAnswers();
    EXPECT_EQ(A(1)->CorrectShown, 1);
    // Only the wrong a1 gets its correct answer shown. The status of a2 was never changed from
    // right, and being marked empty does not alter that. Both are locked all the same.
    EXPECT_EQ(A(2)->CorrectShown, 0);
    EXPECT_EQ(A(1)->Locks + A(2)->Locks, 2);
}

TEST_F(Flow, InstructionLines)
{
    struct TRow
    {
        const char *Kinds; // one letter per answer: f field, m choice, x cursor, g graph, e essay, t table
        bool Test;
        QString Line;
    };
    // The lines reading "own instruction" come from the fake answers and tell which one was asked
    // and how. For a cursor and a graph it is a2 in practice but a1 in a test; two tables are
    // covered by a1, which is told that there are 2. A cursor beside a field instead puts its
    // sentence in front of the general one. Test mode replaces Check Answer by moving between
    // questions.
    const TRow table[] = {
        {"f", false, LoadQVKString(sqvkInstrField)},
        {"ff", false, LoadQVKString(sqvkInstrFields)},
        {"m", false, LoadQVKString(sqvkInstrChoice)},
        {"fm", false, LoadQVKString(sqvkInstrMixed)},
        {"xf", false, QStringLiteral("Use the arrow keys to plot your point. Enter your answers, then click Check Answer.")},
        {"xf", true, QStringLiteral("Use the arrow keys to plot your point. Enter your answers, then click Next or Previous Question.")},
        {"xg", false, QStringLiteral("own instruction of a2")},
        {"xg", true, QStringLiteral("own instruction of a1 (test)")},
        {"tt", false, QStringLiteral("own instruction of a1 over 2")},
        {"t", true, QStringLiteral("own instruction of a1 (test)")},
        {"f", true, LoadQVKString(sqvkInstrFieldTest)},
        {"e", true, QStringLiteral("Enter your answer in the form of an essay.")},
        {"e", false, QStringLiteral("Enter your answers, then click Check Answer.")},
    };
    for (const TRow &row : table) {
        SCOPED_TRACE(std::string(row.Kinds) + (row.Test ? " test" : ""));
        const QString kinds = QString::fromLatin1(row.Kinds);
        QString objects;
        for (int i = 0; i < kinds.size(); ++i) {
            // A field is the default kind and is written with an empty attribute. Any letter
            // without a branch of its own becomes a table, so a new kind needs its branch before
            // the last one.
            const QString kind = kinds[i] == u'f'   ? QString()
                                 : kinds[i] == u'm' ? QStringLiteral("choice")
                                 : kinds[i] == u'x' ? QStringLiteral("xy")
                                 : kinds[i] == u'g' ? QStringLiteral("graph")
                                 : kinds[i] == u'e' ? QStringLiteral("essay")
                                                    : QStringLiteral("table");
            objects += QStringLiteral("<testans name=\"a%1\" kind=\"%2\"/>").arg(i + 1).arg(kind);
        }
        Load(Doc(QStringLiteral("exercise"), objects, Step(QStringLiteral("s"), Controls(int(kinds.size()))),
                 QStringLiteral("<display step=\"s\"/>")));
        Problem.Display(&Page);
        Problem.TestMode = row.Test;
        QString line;
        Problem.GetInstructionText(line);
        EXPECT_EQ(line, row.Line);
        // The switch belongs to the shared problem and would carry over into the next row.
        Problem.TestMode = false;
    }
}

TEST_F(Flow, AnUnknownStepInTheScriptIsReportedAndStops)
{
    Load(Doc(QStringLiteral("exercise"), QString(), TextStep("a", "One."),
             QStringLiteral("<display step=\"nosuch\"/><display step=\"a\"/>")));
    // The error arrives as a message box during Display, so the answer must be scripted first.
    Presenter.ExpectMessage();
    Problem.Display(&Page);
    EXPECT_EQ(Presenter.Last(QStringLiteral("Message")).Text, QStringLiteral("Step with name \"nosuch\" does not exist"));
    EXPECT_EQ(Presenter.Last(QStringLiteral("Message")).Box, TMessageKind::Error);
    EXPECT_EQ(Problem.CurrentStep, nullptr);
    // The failed command has been used up although it showed nothing, so the next call carries on
    // with the command after it and reaches "a".
    Problem.NextStep();
    EXPECT_EQ(Problem.CurrentStep, Problem.FindStep(QStringLiteral("a")));
}

// ---------------------------------------------------------------------------
// Conditional messages

TEST_F(Flow, ConditionalMessages)
{
    Load(Doc(QStringLiteral("exercise"), QString(), TextStep("a", "One."), QString()));
    TXmlDocument doc;
    struct TRow
    {
        const char *Xml;
        bool Holds;
    };
    // A message without an expression always applies, but one with a blank expression never does.
    // Otherwise the value decides: any number but zero holds, so 7 does and 1 - 1 does not. An
    // expression that cannot be parsed, or that uses an unknown variable, counts as not holding
    // and raises no error.
    const TRow table[] = {
        {"<msgwrong><display step=\"a\"/></msgwrong>", true},
        {"<msgwrong><expr>   </expr><display step=\"a\"/></msgwrong>", false},
        {"<msgwrong><expr>2 &gt; 1</expr></msgwrong>", true},
        {"<msgwrong><expr>1 - 1</expr></msgwrong>", false},
        {"<msgwrong><expr>7</expr></msgwrong>", true},
        {"<msgwrong><expr>(1 +</expr></msgwrong>", false},
        {"<msgwrong><expr>~nosuch &gt; 1</expr></msgwrong>", false},
    };
    for (const TRow &row : table) {
        SCOPED_TRACE(row.Xml);
        TQVKMessage message(&Problem);
        message.ReadFromXML(doc.ImportXml(QString::fromLatin1(row.Xml)));
        EXPECT_EQ(message.ConditionHolds(), row.Holds);
    }
    TQVKMessage message(&Problem);
    // A width that is not a number falls back to 70 characters, and a missing height reads as 0,
    // which leaves the window to fit its text. Writing the message stores these values, so "wide"
    // comes back as 70.
    message.ReadFromXML(doc.ImportXml(QStringLiteral("<msgwrong cw=\"wide\"><display step=\"a\"/></msgwrong>")));
    EXPECT_EQ(message.WidthChars, 70);
    EXPECT_EQ(message.HeightLines, 0);
    TXmlNode written = doc.CreateElement(QStringLiteral("msgwrong"));
    message.WriteToXML(written);
    EXPECT_EQ(written.ToXml(), QStringLiteral("<msgwrong cw=\"70\" ch=\"0\"><display step=\"a\"/></msgwrong>"));
}

TEST_F(Flow, MessageStepsLoadIntoAViewWithTheirNewlineModes)
{
    Load(Doc(QStringLiteral("exercise"), QString(),
             TextStep("a", "First") + TextStep("b", "second", " newline=\"sameline\""), QString()));
    TQVKMessage message(&Problem);
    // The unknown name in the middle is passed over: three names give two items.
    message.Steps = QStringList{QStringLiteral("a"), QStringLiteral("nosuch"), QStringLiteral("b")};
    TRVDocument view(&Problem.ViewStyle());
    message.LoadIntoRichView(view, nullptr);
    ASSERT_EQ(view.Items.Count(), 2);
    // The second step asks for the same line, and that holds across steps too: its first item
    // joins the last line of the step before.
    EXPECT_TRUE(view.Items.Item(1).SameAsPrev);
}

// ---------------------------------------------------------------------------
// The popup windows

TEST_F(Flow, PopupPlaysAMessageStepByStep)
{
    Load(Doc(QStringLiteral("exercise"), QString(), TextStep("s", "Question.", " pause=\"1\""),
             QStringLiteral("<display step=\"s\"/>"),
             TextStep("m1", "One.") + TextStep("m2", "Two.") + TextStep("m3", "Three.")));
    Problem.Display(&Page);
    TQVKMessage message(&Problem);
    message.Steps = QStringList{QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("m3")};
    message.WidthChars = 20; // below the least width of 38
    // A modeless window returns 0 at once and stays open, so the test reaches it through the
    // problem's pointer and not through a handler.
    EXPECT_EQ(message.Show(false), 0);
    auto *popup = qobject_cast<TfrmPopupMsg *>(Problem.PopupMessage.data());
    ASSERT_TRUE(popup);
    const int cw = popup->CharWidth(), lh = popup->LineHeight();
    EXPECT_EQ(popup->width(), 38 * cw);
    // The least height is one line of text and the fixed parts around it. The same three numbers
    // are added to five lines in the test of fixed sizes.
    EXPECT_GE(popup->height(), lh + 51 + 38 + 10);
    EXPECT_FALSE(popup->btnContinue->isHidden());
    EXPECT_FALSE(popup->btnDone->isHidden());
    EXPECT_TRUE(popup->btnNeedHelp->isHidden());
    EXPECT_EQ(popup->btnDone->accessibleName(), QStringLiteral("Done"));
    EXPECT_TRUE(popup->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(popup->windowFlags() & Qt::Tool);
    // Continue and Done in one row, 10 apart, centred.
    EXPECT_EQ(popup->btnDone->x() - popup->btnContinue->geometry().right() - 1, 10);
    // Two buttons of 92 and the gap of 10 make 194, and half of what remains is the left margin. A
    // window 300 wide would put Continue at 53.
    EXPECT_EQ(popup->btnContinue->x(), (popup->width() - 2 * 92 - 10) / 2);
    // The key goes to the window and not to a button, so the window itself has to decide which
    // button it stands for. The event is delivered directly and can be sent again later.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    int height = popup->height();
    QCoreApplication::sendEvent(popup, &enter); // Enter presses Continue
    EXPECT_EQ(popup->StepIndex(), 1);
    EXPECT_GE(popup->height(), height);
    popup->btnContinue->click();
    EXPECT_EQ(popup->StepIndex(), 2);
    // On the last step Continue is disabled, and this is what makes the same Enter key mean Done
    // from here on.
    EXPECT_FALSE(popup->btnContinue->isEnabled());
    // Steps are added below one another; earlier ones stay in the window.
    EXPECT_EQ(popup->PlainText(), QStringLiteral("One.\nTwo.\nThree."));
    QCoreApplication::sendEvent(popup, &enter); // now Enter presses Done
    // The window is closed but its deletion is only queued, so its result can still be read here,
    // while the problem has already let go of it.
    EXPECT_EQ(popup->result(), 2);
    EXPECT_TRUE(Problem.PopupMessage.isNull());
}

// Continue shows the next step from its first line, also when it is
// shorter than the one before and the window keeps its height.
TEST_F(Flow, PopupsNextStepStartsAtItsTop)
{
    Load(Doc(QStringLiteral("exercise"), QString(), TextStep("s", "Question.", " pause=\"1\""),
             QStringLiteral("<display step=\"s\"/>"),
             Step("long", QStringLiteral("<text>Dépôts en transit</text><text>Les dépôts « en route » de 1 250 € que "
                                         "la banque n’a pas encore portés au compte.</text><text>Ils s’ajoutent au "
                                         "solde — “relevé” ✓</text>"),
                  QString())
                 + TextStep("short", "Chèques en circulation")));
    Problem.Display(&Page);
    TQVKMessage message(&Problem);
    message.Steps = QStringList{QStringLiteral("long"), QStringLiteral("short")};
    message.Show(false);
    auto *popup = qobject_cast<TfrmPopupMsg *>(Problem.PopupMessage.data());
    ASSERT_TRUE(popup);
    TRVView *view = popup->FramePanel->View();
    // The number of items before Continue is also the index of the first item the next step will
    // add.
    const int start = view->ItemCount(), height = popup->height();
    popup->btnContinue->click();
    EXPECT_EQ(popup->height(), height);
    // Guards the comparison below: if the new step began at 0, a view that never scrolled would
    // pass as well.
    EXPECT_GT(view->GetItemRect(start).top(), 0);
    EXPECT_EQ(view->VScrollPos(), view->GetItemRect(start).top());
    popup->btnDone->click();
}

TEST_F(Flow, PopupSizes)
{
    Load(Doc(QStringLiteral("exercise"), QString(), TextStep("s", "Question.", " pause=\"1\""),
             QStringLiteral("<display step=\"s\"/>"),
             TextStep("m1", "One.") + Step("m2", "<text>Two.</text><text>Two more.</text><text>And more.</text>")));
    Problem.Display(&Page);
    // A fixed height of 5 lines for every step.
    TQVKMessage fixed(&Problem);
    fixed.Steps = QStringList{QStringLiteral("m1"), QStringLiteral("m2")};
    // A fixed height is kept for every step, so Continue must not change it even though the second
    // step has more lines than the first.
    fixed.HeightLines = 5;
    fixed.Show(false);
    auto *popup = qobject_cast<TfrmPopupMsg *>(Problem.PopupMessage.data());
    ASSERT_TRUE(popup);
    const int lh = popup->LineHeight();
    EXPECT_EQ(popup->width(), 70 * popup->CharWidth());
    EXPECT_EQ(popup->height(), 5 * lh + 51 + 38 + 10);
    popup->btnContinue->click();
    EXPECT_EQ(popup->height(), 5 * lh + 51 + 38 + 10);

    // Fitting the text: a taller later step grows the window.
    TQVKMessage fitting(&Problem);
    fitting.Steps = fixed.Steps;
    // The problem keeps one message popup, so showing this one closes the first. Once the queued
    // deletion is run, the pointer to the first window must not be used again.
    fitting.Show(false); // closes the first popup
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto *second = qobject_cast<TfrmPopupMsg *>(Problem.PopupMessage.data());
    ASSERT_TRUE(second);
    const int before = second->height();
    second->btnContinue->click();
    EXPECT_GT(second->height(), before);
    EXPECT_EQ(Presenter.Count(Popup), 2);

    // One step: no Continue, Done alone in the middle.
    TQVKMessage one(&Problem);
    one.Steps = QStringList{QStringLiteral("m1")};
    Presenter.Expect(Popup, [](QObject *Dialog) {
        auto *p = qobject_cast<TfrmPopupMsg *>(Dialog);
        EXPECT_TRUE(p->btnContinue->isHidden());
        EXPECT_EQ(p->btnDone->x(), (p->width() - 92) / 2);
        EXPECT_EQ(p->btnDone->y(), (38 - 25) / 2);
        // A widget has the real focus only while its window is active, which a test run cannot
        // count on. The window's own record of its focus widget is accepted instead.
        EXPECT_TRUE(p->btnDone->hasFocus() || p->focusWidget() == p->btnDone);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // Escape closes the window with the same result as Done, 2.
        QCoreApplication::sendEvent(p, &escape);
        return p->result();
    });
    EXPECT_EQ(one.Show(true), 2);
}

TEST_F(Flow, SecondPopupClosesTheFirstAndTryAgainIsForty)
{
    LoadAnswers(1);
    Problem.ShowPopupMessage(QStringLiteral("<text>First</text>"), false, 0);
    // A guarded pointer, so that the end of the first window can be observed after the problem has
    // moved on to the second.
    QPointer<QObject> first = Problem.PopupMessage;
    // A width of 0 stands for the usual 70 characters. The problem knows its popup only as a
    // QObject, hence the size is read as a property.
    EXPECT_EQ(first->property("size").toSize().width(), 70 * Problem.LayoutManager->CharWidth);
    Problem.ShowTryAgain(false);
    // Closing only queues the deletion; without this call the guarded pointer would still be set.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(Presenter.Last(Popup).Text, QStringLiteral("Please try again."));
    EXPECT_EQ(Presenter.Last(Popup).Size.width(), 40 * Problem.LayoutManager->CharWidth);
}

TEST_F(Flow, HintConfirmationAndCorrectPopup)
{
    LoadAnswers(1);
    Presenter.Expect(QStringLiteral("Hint confirmation"), [](QObject *Dialog) {
        auto *d = qobject_cast<TfrmHintConfirmation *>(Dialog);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Hint confirmation"));
        EXPECT_EQ(d->pnlTop->height(), 25);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        // Enter accepts the hint and gives 1; Cancel below gives 2. As the confirmation is modal,
        // both have to be pressed from within the handler.
        QCoreApplication::sendEvent(d, &enter);
        return d->result();
    });
    EXPECT_EQ(Problem.ConfirmHint(QStringLiteral("<text>Take the hint?</text>"), 0), 1);
    EXPECT_EQ(Presenter.Last(QStringLiteral("Hint confirmation")).Text, QStringLiteral("Take the hint?"));
    EXPECT_EQ(Presenter.Last(QStringLiteral("Hint confirmation")).Size.width(), 70 * Problem.LayoutManager->CharWidth);
    Presenter.Expect(QStringLiteral("Hint confirmation"), [](QObject *Dialog) {
        qobject_cast<TfrmHintConfirmation *>(Dialog)->btnCancel->click();
        return qobject_cast<TfrmHintConfirmation *>(Dialog)->result();
    });
    EXPECT_EQ(Problem.ConfirmHint(QStringLiteral("<text>Again?</text>"), 30), 2);

    Presenter.Expect(QStringLiteral("Correct popup"), [](QObject *Dialog) {
        auto *c = qobject_cast<TfrmPopupCorrect *>(Dialog);
        EXPECT_EQ(c->size(), QSize(237, 120));
        EXPECT_TRUE(c->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(c->windowFlags() & Qt::WindowStaysOnTopHint);
        // Which picture appears is left open; the test accepts any index from 0 to 4.
        EXPECT_GE(c->PictureIndex(), 0);
        EXPECT_LE(c->PictureIndex(), 4);
        EXPECT_EQ(c->btnOK->geometry(), QRect(81, 67, 92, 25));
        c->btnOK->click();
        return c->result();
    });
    Problem.ShowCorrectPopup();
}

// A message or a hint confirmation wider than the window it opens over, near
// a side of the screen, is moved onto the screen whole, so that every line
// can be read; one wider than the screen is narrowed to it.
TEST_F(Flow, PopupsStayOnTheScreenLeftAndRight)
{
    LoadAnswers(1);
    const QRect area = Page.screen()->availableGeometry();
    const int popupWidth = 70 * Problem.LayoutManager->CharWidth;
    // The first three rows expect the full width, so they make sense only on a screen wider than
    // the popup.
    ASSERT_LT(popupWidth, area.width());
    // The popup is centred over the page and then pushed back onto the screen. With a screen of
    // 1920 and a popup of 560, a page at the right edge starts at 1720; centring would put the
    // popup at 1540, ending beyond the screen, so it is moved to 1360. The 1 added to the right
    // edge makes up for QRect giving the last pixel inside.
    const struct
    {
        const char *Case;
        int PageLeft;
        int Chars; // the window's width in characters
        int Left, Width;
    } table[] = {
        {"at the left edge", area.left(), 70, area.left(), popupWidth},
        {"at the right edge", area.right() + 1 - 200, 70, area.right() + 1 - popupWidth, popupWidth},
        {"in the middle", area.left() + (area.width() - 200) / 2, 70, area.left() + (area.width() - popupWidth) / 2,
         popupWidth},
        {"wider than the screen", area.left(), 400, area.left(), area.width()},
    };
    for (const auto &row : table) {
        SCOPED_TRACE(row.Case);
        // A window narrower than the popup, well inside the screen's height.
        Page.setGeometry(row.PageLeft, area.top() + 100, 200, 300);
        Problem.ShowPopupMessage(QStringLiteral("<text>Sorry, the cost of goods sold is wrong.</text>"), false,
                                 row.Chars);
        auto *popup = qobject_cast<QWidget *>(Problem.PopupMessage.data());
        ASSERT_TRUE(popup);
        EXPECT_EQ(popup->x(), row.Left);
        EXPECT_EQ(popup->width(), row.Width);
        // The confirmation exists only while ConfirmHint runs, so its geometry is read inside the
        // handler. It must obey the same placement as the message popup.
        Presenter.Expect(QStringLiteral("Hint confirmation"), [&row](QObject *Dialog) {
            auto *d = qobject_cast<TfrmHintConfirmation *>(Dialog);
            EXPECT_EQ(d->x(), row.Left);
            EXPECT_EQ(d->width(), row.Width);
            d->btnCancel->click();
            return d->result();
        });
        Problem.ConfirmHint(QStringLiteral("<text>Taking the hint costs 10 points.</text>"), row.Chars);
    }
}

TEST_F(Flow, GraphToolWindowsAreKeptOneAtATime)
{
    LoadAnswers(1);
    int made = 0;
    QList<QObject *> graphs;
    // All hooks are saved together and put back by hand at the end, since the replacements refer
    // to locals of this test. Use EXPECT between here and there: a failing ASSERT would return
    // before they are restored.
    const auto saved = TQVKProblem::PopupHooks;
    TQVKProblem::PopupHooks.CreateGraphTool = [&](const QString &) {
        ++made;
        return new QWidget;
    };
    TQVKProblem::PopupHooks.SetGraph = [&](QObject *, TQVKNamedObject *, QObject *Control) { graphs << Control; };
    QObject control;
    Problem.ShowDataGrapher(nullptr, &control);
    QPointer<QObject> grapher = Problem.GraphToolWindow;
    EXPECT_EQ(grapher->objectName(), QStringLiteral("Data Grapher"));
    Problem.ShowGraphInteractions(nullptr, &control);
    // Opening the other kind of window frees the first at once, without waiting for queued
    // deletions.
    EXPECT_TRUE(grapher.isNull());
    Problem.ShowGraphInteractions(nullptr, &control);
    // Asking again for the kind already open reuses its window: three calls create two windows,
    // but the graph is handed over each time.
    EXPECT_EQ(made, 2);
    EXPECT_EQ(graphs.size(), 3);
    EXPECT_EQ(Problem.GraphToolWindow->objectName(), QStringLiteral("Graph Interactions"));
    Problem.NextStep(); // frees it
    EXPECT_TRUE(Problem.GraphToolWindow.isNull());
    TQVKProblem::PopupHooks = saved;
}

TEST_F(Flow, FocusGoesToTheLeftAnswerOfTheTopLine)
{
    LoadAnswers(2);
    // Shown so that the focus can be given to its controls.
    Page.show();
    auto control = [&](int I) { return qobject_cast<QWidget *>(Problem.ObjectManager->GetControlInfo(I)->Control.data()); };
    Problem.FocusFirstAnswer();
    EXPECT_EQ(Page.focusWidget(), control(0));
    // From the first answer the focus goes to the next one on the line. The index here starts at
    // 0, so these are a1 and a2.
    Problem.FocusNextAnswer(control(0));
    EXPECT_EQ(Page.focusWidget(), control(1));
    Page.hide();
}

// ---------------------------------------------------------------------------
// An example played through the panel's operations

TEST_F(Flow, ExampleAdvancesThroughItsStepsAndDetour)
{
    // The example is read from a file and does not pass through Load, so the error handler has to
    // be attached separately.
    Problem.LoadFromFile(QStringLiteral(LEDGERLY_TEST_DATA "/../examples/depreciation.qvk"));
    Problem.OnErrorMessage = [this](const QString &M, TMessageKind K) { Presenter.ShowMessageBox(M, K); };
    ASSERT_EQ(Problem.ProblemType, qvkGuidedSolution);
    Problem.Display(&Page);
    EXPECT_EQ(Problem.CurrentStep, Problem.FindStep(QStringLiteral("task")));
    EXPECT_EQ(Problem.State, qvkPaused);
    // The steps followed here appear in the second frame of the example's layout, which Frame()
    // does not reach.
    auto *schedule = qobject_cast<TQVKFramePanel *>(Problem.LayoutManager->GetFrame(1)->PanelObject.data());
    ASSERT_TRUE(schedule);
    EXPECT_TRUE(PlainView(schedule).contains(QStringLiteral("Work out the depreciable cost")));

    // Check Answer on a step without answers accepts it; the detour link
    // (Need Help) replaces the task by its smaller steps.
    EXPECT_TRUE(Problem.CheckAnswers());
    EXPECT_TRUE(Problem.StartDetour(QStringLiteral("task")));
    EXPECT_FALSE(PlainView(schedule).contains(QStringLiteral("Work out the depreciable cost")));
    EXPECT_TRUE(PlainView(schedule).contains(QStringLiteral("First the depreciable cost")));
    EXPECT_EQ(Problem.CurrentStep, Problem.FindStep(QStringLiteral("depr_base")));
    Problem.NextStep(); // Continue
    EXPECT_EQ(Problem.CurrentStep, Problem.FindStep(QStringLiteral("depr_year")));
    // The second detour step is added below the first; only the step that the detour replaced was
    // taken away.
    EXPECT_TRUE(PlainView(schedule).contains(QStringLiteral("First the depreciable cost")));
    Problem.NextStep();
    // Leaving the detour leads to the step after "task", which is the last of the script, so the
    // problem is complete at once and its progress full.
    EXPECT_EQ(Problem.CurrentStep, Problem.FindStep(QStringLiteral("method")));
    EXPECT_EQ(Problem.State, qvkComplete);
    EXPECT_EQ(Problem.GetProgressPercent(), 100);

    // Start Over of a step: its tries start again.
    Problem.Tries = 2;
    // The tries are reset even though the example's current step was reached without any answer
    // being given.
    Problem.ClearAnswers();
    EXPECT_EQ(Problem.Tries, 0);
}
