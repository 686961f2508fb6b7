#pragma once
// Checking a step in two halves: what the answers deserve, and showing it.
// The object manager's grade asks every answer control placed on the step
// for its status and reduces what it found to TQVKGradeFacts; DecideFeedback
// turns the facts into a verdict: the status that decides, whether this was
// the last try, and the feedback to give as a short list of candidates tried
// in order (an object's or a step's own message may have nothing to say, so
// the next one is tried; a list that is not empty ends with one that always
// shows). The object manager then shows the verdict and reads the windows'
// modal results (TQVKObjectManager::GiveFeedback).
//
// DecideFeedback is pure: no window, no problem. What the student is told
// for each status, try and problem type is therefore a table one test can
// walk whole.

#include "problem/QVKNamedObject.h"

#include <cstdint>
#include <functional>
#include <vector>

// What the grade found among the answer controls placed on the step.
struct TQVKGradeFacts
{
    // The status of the first answer (in placing order) that is neither
    // right nor ungradable; qvkAnswerCorrect when there is none.
    TQVKAnswerStatus Status = qvkAnswerCorrect;
    int Count = 0;       // answer controls placed on the step
    bool Graded = false; // at least one of them was graded right
    int Tries = 0;       // the problem's tries, this check included
    int MaxTries = 0;    // the most tries any of the answers allows
    bool Hold = false;   // the problem holds the step: no try is ever the last
    // A socratic problem with hints to sell: a wrong answer points the
    // student to them, and a last one waits for a hint rather than ending
    // the step. Without hints it is graded as any exercise.
    bool Socratic = false;
    // The first wrong answer is an input field, which may have a wrong
    // message matching the very answer given.
    bool FirstIsInputField = false;
    // The first wrong answer's check left a text of its own (the control
    // info's Message).
    bool FirstHasText = false;
    // Some answer was given but cannot be graded (an answered essay): its
    // author may have a message for it ("saved", say), shown as for an
    // answer that is not right, though it is never a wrong answer.
    bool Kept = false;
};

// One piece of feedback. Those that MayDecline show only when their message
// exists (and, for conditional messages, its condition holds); the others
// always show.
enum class TQVKFeedback : std::uint8_t {
    RightMessage,              // the first answer with a right message of its own (may decline)
    StepCorrectMessage,        // the step's correct message, when it has steps (may decline)
    CorrectPopup,              // the praise picture
    MatchingMessage,           // the input field's wrong message matching the answer (may decline)
    StepWrongMessage,          // the step's first wrong message whose condition holds (may decline)
    ObjectWrongMessage,        // the wrong answer's own wrong message (may decline)
    ObjectDefaultWrongMessage, // its default wrong message, for a wrong count (may decline)
    IncompleteText,            // the player's text for an empty or incomplete expression
    ParensText,                // the player's text for mismatched parentheses
    WrongFormText,             // the wrong-form text with the answer's reason, or "fully simplified"
    OwnText,                   // the text the wrong answer's check left
    TryAgain,                  // "Please try again."
    TryAgainOrHintText,        // socratic: try again or select a hint
    SelectHintText,            // socratic: select a hint
    FinalWrongMessage,         // the step's final message, or "Sorry, ..." with the answers
};
bool MayDecline(TQVKFeedback Feedback);

// What follows the feedback that was shown.
enum class TQVKFollowUp : std::uint8_t {
    // Right: every object placed on the step is locked; the check advances.
    Accept,
    // Right, but the step is held: nothing is locked and the problem stays.
    AcceptHeld,
    // Wrong with a try left: the student tries again.
    Retry,
    // Wrong with no try left: the correct answers are shown and every
    // answer is locked, and the check advances; unless the student started
    // a detour from the message (qvkModalDetour), which holds the step.
    Finish,
    // Socratic, no try left: the problem moves on to its hints and stays.
    Socratic,
};

struct TQVKFeedbackStep
{
    TQVKFeedback Show;
    bool Modal; // the student closes the window first; its modal result counts
    TQVKFollowUp Then;
    bool operator==(const TQVKFeedbackStep &) const = default;
};

struct TQVKVerdict
{
    TQVKAnswerStatus Status = qvkAnswerCorrect; // the status that decides
    bool Final = false;                         // a wrong answer has no try left
    bool Kept = false;                          // an answer was kept ungraded (see TQVKGradeFacts)
    // Tried in order until one shows. Empty: nothing to say (no answer was
    // graded right, as on a step of essays alone). A right verdict may end
    // on candidates that all decline: a kept answer's messages that do not
    // exist, with nothing graded to praise.
    std::vector<TQVKFeedbackStep> Feedback;
    TQVKFollowUp Then = TQVKFollowUp::Accept; // the follow-up when Feedback is empty

    // Offers each candidate in turn to Shows, which shows it (or, in a test,
    // says whether it would) and answers whether it did; the first taken,
    // or null when the list is empty. A candidate that cannot decline must
    // be taken.
    const TQVKFeedbackStep *FirstShown(const std::function<bool(const TQVKFeedbackStep &)> &Shows) const;
};

TQVKVerdict DecideFeedback(const TQVKGradeFacts &Facts);
