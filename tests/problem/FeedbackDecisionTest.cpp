// Which feedback a checked step deserves, decided without a window: the
// status of the first wrong answer, how many answers, the tries, a held
// step, the problem's type and which messages exist, against the feedback
// shown, whether the student must close it, and what follows. The same
// cases played through the popups are in ProblemFlowTest.

#include "problem/QVKGrade.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using F = TQVKFeedback;
using U = TQVKFollowUp;

struct TDecisionRow
{
    const char *Case;
    int Status;
    int Count;
    bool Graded; // some answer was right
    int Tries;   // this check included
    int MaxTries;
    bool Hold;
    bool Socratic;
    bool InputField;    // the first wrong answer is an input field
    bool OwnText;       // its check left a text
    bool ObjectMessage; // the answer has a (right or wrong) message of its own
    bool StepMessage;   // the step has a (correct or wrong) message that applies
    // expected; Shown absent: nothing is shown
    std::optional<F> Shown;
    bool Modal;
    U Then;
    bool Final;
};

// What a verdict shows when exactly these own messages exist.
const TQVKFeedbackStep *Shown(const TQVKVerdict &Verdict, bool ObjectMessage, bool StepMessage)
{
    return Verdict.FirstShown([&](const TQVKFeedbackStep &Step) {
        switch (Step.Show) {
        case F::RightMessage:
        case F::MatchingMessage:
        case F::ObjectWrongMessage:
        case F::ObjectDefaultWrongMessage:
            return ObjectMessage;
        case F::StepCorrectMessage:
        case F::StepWrongMessage:
            return StepMessage;
        default:
            return true;
        }
    });
}

TQVKGradeFacts Facts(const TDecisionRow &Row)
{
    TQVKGradeFacts f;
    f.Status = TQVKAnswerStatus(Row.Status);
    f.Count = Row.Count;
    f.Graded = Row.Graded;
    f.Tries = Row.Tries;
    f.MaxTries = Row.MaxTries;
    f.Hold = Row.Hold;
    f.Socratic = Row.Socratic;
    f.FirstIsInputField = Row.InputField;
    f.FirstHasText = Row.OwnText;
    return f;
}

} // namespace

TEST(FeedbackDecision, Table)
{
    // clang-format off
    const TDecisionRow table[] = {
        // case                                   st  n  graded t  max hold  socr   field  text   obj    step     shown                          modal  then          final
        {"right: the praise picture",              0, 1, true,  1, 3, false, false, false, false, false, false, F::CorrectPopup,               true,  U::Accept,     false},
        {"right: the answer's own message",        0, 1, true,  1, 3, false, false, false, false, true,  true,  F::RightMessage,               false, U::Accept,     false},
        {"right: the step's correct message",      0, 2, true,  1, 3, false, false, false, false, false, true,  F::StepCorrectMessage,         true,  U::Accept,     false},
        {"right but held: nothing locked",         0, 1, true,  0, 3, true,  false, false, false, false, false, F::CorrectPopup,               true,  U::AcceptHeld, false},
        {"essays alone: no praise",                0, 1, false, 1, 3, false, false, false, false, false, false, std::nullopt,                  false, U::Accept,     false},
        {"no answer placed",                       0, 0, false, 1, 3, false, false, false, false, false, false, std::nullopt,                  false, U::Accept,     false},
        {"3 tries, first wrong",                   5, 1, false, 1, 3, false, false, false, false, false, false, F::TryAgain,                   false, U::Retry,      false},
        {"3 tries, third wrong",                   5, 1, false, 3, 3, false, false, false, false, true,  true,  F::FinalWrongMessage,          true,  U::Finish,     true},
        {"3 tries, third left empty",              1, 1, false, 3, 3, false, false, false, false, false, false, F::FinalWrongMessage,          true,  U::Finish,     true},
        {"tries used up while held",               5, 1, false, 3, 3, true,  false, false, false, false, false, F::FinalWrongMessage,          true,  U::Finish,     false},
        {"no answer",                              1, 1, false, 1, 3, false, false, true,  false, true,  true,  F::IncompleteText,             false, U::Retry,      false},
        {"1 try, incomplete",                      2, 1, false, 1, 1, false, false, true,  false, false, false, F::IncompleteText,             true,  U::Finish,     true},
        {"1 try, parentheses: never waits",        3, 1, false, 1, 1, false, false, true,  false, false, false, F::ParensText,                 false, U::Finish,     true},
        {"wrong form",                             4, 1, false, 1, 3, false, false, true,  false, false, false, F::WrongFormText,              false, U::Retry,      false},
        {"wrong form, own reason",                 4, 1, false, 1, 3, false, false, true,  true,  false, false, F::WrongFormText,              false, U::Retry,      false},
        {"wrong form, the field's matching msg",   4, 1, false, 1, 3, false, false, true,  false, true,  true,  F::MatchingMessage,            false, U::Retry,      false},
        {"wrong form, the step's message",         4, 1, false, 1, 3, false, false, true,  false, false, true,  F::StepWrongMessage,           false, U::Retry,      false},
        {"wrong form of one of two answers",       4, 2, true,  1, 3, false, false, true,  false, false, false, F::TryAgain,                   false, U::Retry,      false},
        {"specific message",                       6, 1, false, 1, 3, false, false, true,  true,  false, false, F::OwnText,                    false, U::Retry,      false},
        {"specific message of one of two",         6, 2, false, 1, 3, false, false, true,  true,  false, false, F::TryAgain,                   false, U::Retry,      false},
        {"specific message missing",               6, 1, false, 1, 3, false, false, true,  false, false, false, F::TryAgain,                   false, U::Retry,      false},
        {"specific message missing, table's msg",  6, 1, false, 1, 3, false, false, false, false, true,  false, F::ObjectWrongMessage,         false, U::Retry,      false},
        {"wrong count, own text",                  7, 1, false, 1, 3, false, false, false, true,  false, false, F::OwnText,                    false, U::Retry,      false},
        {"wrong count, default message",           7, 1, false, 1, 3, false, false, false, true,  true,  false, F::ObjectDefaultWrongMessage,  false, U::Retry,      false},
        {"wrong count, step's message",            7, 1, false, 1, 3, false, false, false, true,  false, true,  F::StepWrongMessage,           false, U::Retry,      false},
        {"incorrect, the answer's message",        5, 1, false, 1, 3, false, false, true,  false, true,  true,  F::ObjectWrongMessage,         false, U::Retry,      false},
        {"incorrect, the step's message",          5, 1, false, 2, 3, false, false, false, false, false, true,  F::StepWrongMessage,           false, U::Retry,      false},
        {"1 try, wrong",                           5, 1, false, 1, 1, false, false, false, false, false, false, F::FinalWrongMessage,          true,  U::Finish,     true},
        {"1 try, the step's message",              5, 1, false, 1, 1, false, false, false, false, false, true,  F::StepWrongMessage,           true,  U::Finish,     true},
        {"1 try, specific message",                6, 1, false, 1, 1, false, false, true,  true,  false, false, F::OwnText,                    true,  U::Finish,     true},
        {"1 try, held: shown, not finished",       5, 1, false, 0, 1, true,  false, false, false, false, false, F::FinalWrongMessage,          true,  U::Retry,      false},
        {"3 tries, held",                          5, 1, false, 0, 3, true,  false, false, false, false, false, F::TryAgain,                   false, U::Retry,      false},
        {"socratic, first wrong",                  5, 1, false, 1, 2, false, true,  false, false, false, false, F::TryAgainOrHintText,         false, U::Retry,      false},
        {"socratic, tries used up",                5, 1, false, 2, 2, false, true,  false, false, true,  true,  F::SelectHintText,             true,  U::Socratic,   true},
        {"socratic, 1 try",                        5, 1, false, 1, 1, false, true,  false, false, false, false, F::SelectHintText,             true,  U::Socratic,   true},
        {"socratic, 1 try, the step's message",    5, 1, false, 1, 1, false, true,  false, false, false, true,  F::StepWrongMessage,           true,  U::Socratic,   true},
        {"socratic, 1 try, the answer's message",  5, 1, false, 1, 1, false, true,  false, false, true,  true,  F::ObjectWrongMessage,         true,  U::Finish,     true},
        {"socratic, 1 try, incomplete",            1, 1, false, 1, 1, false, true,  true,  false, false, false, F::IncompleteText,             true,  U::Finish,     true},
        {"socratic, 1 try, wrong count text",      7, 1, false, 1, 1, false, true,  false, true,  false, false, F::OwnText,                    true,  U::Finish,     true},
    };
    // clang-format on
    for (const TDecisionRow &row : table) {
        SCOPED_TRACE(row.Case);
        const TQVKVerdict verdict = DecideFeedback(Facts(row));
        EXPECT_EQ(verdict.Status, row.Status);
        EXPECT_EQ(verdict.Final, row.Final);
        const TQVKFeedbackStep *shown = Shown(verdict, row.ObjectMessage, row.StepMessage);
        ASSERT_EQ(shown != nullptr, row.Shown.has_value());
        if (!shown) {
            EXPECT_EQ(verdict.Then, row.Then);
            continue;
        }
        EXPECT_EQ(shown->Show, *row.Shown);
        EXPECT_EQ(shown->Modal, row.Modal);
        EXPECT_EQ(shown->Then, row.Then);
    }
}

// Whatever the answers, a wrong step always tells the student something:
// the last candidate of every wrong verdict cannot decline, and only a step
// with no graded answer goes without a word.
TEST(FeedbackDecision, AWrongStepIsNeverLeftWithoutFeedback)
{
    int verdicts = 0;
    for (int status = 0; status <= 8; ++status)
        for (int count = 0; count <= 2; ++count)
            for (int maxTries = 0; maxTries <= 3; ++maxTries)
                for (int tries = 0; tries <= 4; ++tries)
                    for (int flags = 0; flags < 64; ++flags) {
                        TQVKGradeFacts f;
                        f.Status = TQVKAnswerStatus(status);
                        f.Count = count;
                        f.MaxTries = maxTries;
                        f.Tries = tries;
                        f.Graded = flags & 1;
                        f.Hold = flags & 2;
                        f.Socratic = flags & 4;
                        f.FirstIsInputField = flags & 8;
                        f.FirstHasText = flags & 16;
                        f.Kept = flags & 32;
                        const TQVKVerdict v = DecideFeedback(f);
                        ++verdicts;
                        SCOPED_TRACE(testing::Message() << "status " << status << " count " << count << " tries "
                                                        << tries << "/" << maxTries << " flags " << flags);
                        const bool praise = count > 0 && f.Graded;
                        if (status == qvkAnswerCorrect) {
                            EXPECT_FALSE(v.Final);
                            EXPECT_EQ(v.Feedback.empty(), !praise && !f.Kept);
                            // Nothing right is ever followed by a try again.
                            for (const TQVKFeedbackStep &s : v.Feedback) {
                                EXPECT_TRUE(s.Then == U::Accept || s.Then == U::AcceptHeld);
                            }
                        } else {
                            ASSERT_FALSE(v.Feedback.empty());
                        }
                        // Only a kept answer's own words may all decline,
                        // when nothing graded is there to praise.
                        if (!v.Feedback.empty() && (status != qvkAnswerCorrect || praise)) {
                            EXPECT_FALSE(MayDecline(v.Feedback.back().Show));
                        }
                        // Nothing finishes a step the problem holds, except
                        // tries used up on a step that allows several.
                        for (const TQVKFeedbackStep &s : v.Feedback) {
                            if (s.Then == U::Finish && f.Hold) {
                                EXPECT_TRUE(maxTries > 1 && tries >= maxTries);
                            }
                        }
                    }
    EXPECT_EQ(verdicts, 9 * 3 * 4 * 5 * 64);
}

// An answer kept ungraded (an answered essay) is never wrong, but its
// author's word reaches the student: the answer's own message, else the
// step's, shown as for an answer that is not right (waited for on a last
// or only try); never the general "try again" or "Sorry", and the step goes
// on. With neither message, a right graded answer beside it is praised.
TEST(FeedbackDecision, AKeptAnswerGetsItsAuthorsMessage)
{
    struct TRow
    {
        const char *Case;
        bool Graded;
        int Tries, MaxTries;
        bool Hold;
        bool ObjectMessage, StepMessage;
        std::optional<F> Shown;
        bool Modal;
        U Then;
    };
    // clang-format off
    const TRow table[] = {
        // case                                 graded t  max hold   obj    step   shown                       modal  then
        {"essay alone, its own message",        false, 1, 3, false, true,  true,  F::ObjectWrongMessage,      false, U::Accept},
        {"essay alone, the step's message",     false, 1, 3, false, false, true,  F::StepWrongMessage,        false, U::Accept},
        {"essay alone, no message",             false, 1, 3, false, false, false, std::nullopt,               false, U::Accept},
        {"essay alone, one try: waited for",    false, 1, 1, false, true,  false, F::ObjectWrongMessage,      true,  U::Accept},
        {"essay alone, last try: waited for",   false, 3, 3, false, false, true,  F::StepWrongMessage,        true,  U::Accept},
        {"essay alone, held",                   false, 0, 1, true,  true,  false, F::ObjectWrongMessage,      false, U::AcceptHeld},
        {"essay and a right answer, message",   true,  1, 3, false, true,  false, F::ObjectWrongMessage,      false, U::Accept},
        {"essay and a right answer, none",      true,  1, 3, false, false, false, F::CorrectPopup,            true,  U::Accept},
    };
    // clang-format on
    for (const TRow &row : table) {
        SCOPED_TRACE(row.Case);
        TQVKGradeFacts f;
        f.Count = row.Graded ? 2 : 1;
        f.Graded = row.Graded;
        f.Tries = row.Tries;
        f.MaxTries = row.MaxTries;
        f.Hold = row.Hold;
        f.Kept = true;
        const TQVKVerdict v = DecideFeedback(f);
        EXPECT_FALSE(v.Final);
        const TQVKFeedbackStep *shown = Shown(v, row.ObjectMessage, row.StepMessage);
        ASSERT_EQ(shown != nullptr, row.Shown.has_value());
        if (!shown) {
            EXPECT_EQ(v.Then, row.Then);
            continue;
        }
        EXPECT_EQ(shown->Show, *row.Shown);
        EXPECT_EQ(shown->Modal, row.Modal);
        EXPECT_EQ(shown->Then, row.Then);
    }
}
