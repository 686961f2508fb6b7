/*
 * Answers questions about one item's score and name, and tallies a list of items into a summary's
 * counts. Build relies on the items' own score tests, and its chain of cases puts each item in
 * exactly one count, so the five counts add up to Questions.
 */
#include "shell/QVKExerciseInfo.h"

#include "utils/KVMath.h"

#include <cmath>

bool TQVKExerciseInfo::IsFullScore() const { return FloatsEqual(LastCorrect, Points, 0); }

bool TQVKExerciseInfo::IsPartialScore() const { return LastCorrect > 0 && !IsFullScore(); }

bool TQVKExerciseInfo::IsZeroScore() const { return std::fabs(LastCorrect) <= 1e-12; }

QString TQVKExerciseInfo::GetDisplayName() const
{
    if (!FullTitle.isEmpty())
        return FullTitle;
    return GetShortName();
}

QString TQVKExerciseInfo::GetShortName() const
{
    if (!Title.isEmpty())
        return Title;
    if (!IdAlias.isEmpty())
        return IdAlias;
    return QString::number(Id);
}

void TQVKReviewSummary::Build(const std::vector<std::unique_ptr<TQVKExerciseInfo>> &Items, bool APartialCredit,
                              const QString &AHandedInText, int ATimeSpent)
{
    TotalPoints = 0;
    EarnedPoints = 0;
    Questions = Correct = Incorrect = Incomplete = PartiallyCorrect = Ungraded = 0;
    HasEssay = false;
    PartialCredit = APartialCredit;
    if (!AHandedInText.isEmpty())
        HandedInText = AHandedInText;
    if (ATimeSpent > 0)
        TimeSpent = ATimeSpent;
    for (const auto &item : Items) {
        HasEssay = HasEssay || item->Essay;
        // Done before the tests below, which would otherwise count the essay as ungraded; one
        // worth 10 points ends up as Incorrect.
        if (item->Essay && item->LastCorrect < 0) {
            item->LastCorrect = 0;
            item->Graded = true;
        }
        TotalPoints += item->Points;
        // The -1 of an item not attempted must not lower the sum.
        if (item->LastCorrect > 0)
            EarnedPoints += item->LastCorrect;
        // Without partial credit, 3 of 5 points counts as Incorrect, yet the 3 points stay in
        // EarnedPoints.
        if (item->IsUngradedEssay())
            ++Ungraded;
        else if (item->IsNotAttempted())
            ++Incomplete;
        else if (item->IsFullScore())
            ++Correct;
        else if (item->IsZeroScore())
            ++Incorrect;
        else if (PartialCredit)
            ++PartiallyCorrect;
        else
            ++Incorrect;
        ++Questions;
    }
}
