// What a step's answers deserve: the feedback table of statuses, tries and
// problem types, without a window (see QVKGrade.h).

#include "problem/QVKGrade.h"

bool MayDecline(TQVKFeedback Feedback)
{
    switch (Feedback) {
    case TQVKFeedback::RightMessage:
    case TQVKFeedback::StepCorrectMessage:
    case TQVKFeedback::MatchingMessage:
    case TQVKFeedback::StepWrongMessage:
    case TQVKFeedback::ObjectWrongMessage:
    case TQVKFeedback::ObjectDefaultWrongMessage:
        return true;
    default:
        return false;
    }
}

const TQVKFeedbackStep *TQVKVerdict::FirstShown(const std::function<bool(const TQVKFeedbackStep &)> &Shows) const
{
    for (const TQVKFeedbackStep &step : Feedback)
        if (Shows(step) || !MayDecline(step.Show))
            return &step;
    return nullptr;
}

TQVKVerdict DecideFeedback(const TQVKGradeFacts &Facts)
{
    using F = TQVKFeedback;
    using U = TQVKFollowUp;
    TQVKVerdict v;
    v.Status = Facts.Status;
    v.Kept = Facts.Kept;
    auto offer = [&v](F Show, bool Modal, U Then) { v.Feedback.push_back({Show, Modal, Then}); };

    if (Facts.Status == qvkAnswerCorrect) {
        v.Then = Facts.Hold ? U::AcceptHeld : U::Accept;
        // An answer kept ungraded gets its author's word: its own wrong
        // message, else the step's wrong message whose condition holds,
        // shown as for an answer that is not right (waited for when the
        // step allows one try or this was its last). The general "Please
        // try again." or "Sorry, ..." is never said of it: the step goes on.
        if (Facts.Kept) {
            const bool modal = !Facts.Hold && (Facts.MaxTries <= 1 || Facts.Tries >= Facts.MaxTries);
            offer(F::ObjectWrongMessage, modal, v.Then);
            offer(F::StepWrongMessage, modal, v.Then);
        }
        // Praise needs a graded answer: a step of essays alone is kept
        // without being called right.
        if (Facts.Count > 0 && Facts.Graded) {
            offer(F::RightMessage, false, v.Then);
            offer(F::StepCorrectMessage, true, v.Then);
            offer(F::CorrectPopup, true, v.Then);
        }
        return v;
    }

    v.Final = !Facts.Hold && (Facts.MaxTries <= 1 || Facts.Tries >= Facts.MaxTries);
    // Every path ends the step when no try is left.
    const U done = v.Final ? U::Finish : U::Retry;
    const bool modal = v.Final;

    // The tries of a step that allows several are used up (held or not):
    // whatever the status, the student is shown the answers, or in a
    // socratic problem sent to the hints.
    if (Facts.MaxTries > 1 && Facts.Tries >= Facts.MaxTries) {
        if (Facts.Socratic)
            offer(F::SelectHintText, true, U::Socratic);
        else
            offer(F::FinalWrongMessage, true, U::Finish);
        return v;
    }

    switch (Facts.Status) {
    case qvkAnswerNone:
    case qvkAnswerIncomplete:
        offer(F::IncompleteText, modal, done);
        return v;
    case qvkAnswerParens:
        // A slip of typing, never worth stopping the student for.
        offer(F::ParensText, false, done);
        return v;
    default:
        break;
    }

    bool stepOffered = false;
    if ((Facts.Status == qvkAnswerWrongForm || Facts.Status == qvkAnswerIncorrectMsg) && Facts.Count == 1) {
        if (Facts.FirstIsInputField)
            offer(F::MatchingMessage, modal, done);
        offer(F::StepWrongMessage, modal, done);
        stepOffered = true;
        if (Facts.Status == qvkAnswerWrongForm) {
            offer(F::WrongFormText, modal, done);
            return v;
        }
        if (Facts.FirstHasText) {
            offer(F::OwnText, modal, done);
            return v;
        }
        // A specific-message status without a text: an empty window tells
        // the student nothing, so it takes the general path below.
    }

    // Incorrect, a wrong count, and the wrong form or a specific message
    // among several answers.
    offer(Facts.Status == qvkAnswerWrongCount ? F::ObjectDefaultWrongMessage : F::ObjectWrongMessage, modal, done);
    // A socratic problem sends the student to its hints after the step's
    // own message or the general text of a last try.
    const U last = Facts.Socratic && v.Final ? U::Socratic : done;
    // The step's messages are conditions on the problem's values, which
    // showing the object's message leaves as they were: a step that had no
    // message above has none here either.
    if (!stepOffered)
        offer(F::StepWrongMessage, modal, last);
    if (Facts.Status == qvkAnswerWrongCount && Facts.FirstHasText)
        offer(F::OwnText, modal, done);
    else if (Facts.Socratic)
        offer(Facts.MaxTries > 1 ? F::TryAgainOrHintText : F::SelectHintText, modal, last);
    else if (Facts.MaxTries > 1)
        offer(F::TryAgain, modal, done);
    else
        offer(F::FinalWrongMessage, true, done);
    return v;
}
