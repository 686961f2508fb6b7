#pragma once
// One item of an assignment (an exercise or a question) as the course's
// navigation list describes it, and the counts of a handed-in test that its
// summary shows. Plain data without widgets: the panel, the navigation bar,
// the list reader, posting and printing all read the same records.

#include <QString>

#include <memory>
#include <vector>

class TQVKExerciseInfo
{
public:
    int Id = -1;
    // The score last earned; negative: not attempted.
    double LastCorrect = -1.0;
    int ChapterId = -1;
    int SectionId = -1;
    // 1 while a homework item is started and not finished.
    int InProgress = 0;
    int Points = 0;
    // Position in the navigation list, from 0.
    int Ordinal = 0;
    int ObjectiveId = 0;
    bool Essay = false;
    bool Graded = false;
    QString IdAlias;
    QString Title;
    QString FullTitle;
    int ExerciseId = -1;

    // The score equals the points within the default relative tolerance
    // (1e-8 of the smaller value).
    bool IsFullScore() const;
    bool IsPartialScore() const;
    // A score that rounding left next to zero counts as zero.
    bool IsZeroScore() const;
    bool IsNotAttempted() const { return LastCorrect < 0; }
    bool IsUngradedEssay() const { return Essay && !Graded; }
    // The longest name there is: full title, title, alias, else the id.
    QString GetDisplayName() const;
    // The name for a title bar: title, alias, else the id.
    QString GetShortName() const;
};

// The results of a handed-in assignment as its summary page shows them.
class TQVKReviewSummary
{
public:
    int TotalPoints = 0;
    double EarnedPoints = 0;
    int Questions = 0;
    int Correct = 0;
    int Incorrect = 0;
    int Incomplete = 0;
    int PartiallyCorrect = 0;
    int Ungraded = 0;
    QString HandedInText;
    // Seconds.
    int TimeSpent = 0;
    bool HasEssay = false;
    bool PartialCredit = false;

    // Counts Items afresh. HandedInText is kept when AHandedInText is empty
    // and TimeSpent when ATimeSpent is not above 0, so a recount after a
    // grade keeps what the hand-in set. An unanswered essay is given 0
    // points and counted as graded (it changes the item).
    void Build(const std::vector<std::unique_ptr<TQVKExerciseInfo>> &Items, bool APartialCredit,
               const QString &AHandedInText, int ATimeSpent);
};
