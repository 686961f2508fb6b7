// An assignment item's derived tests and names, the panel's spare record,
// and the summary's counts of a handed-in test.
#include "shell/QVKExerciseInfo.h"
#include "shell/QVKProblemPanelBase.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TQVKExerciseInfo> Item(int Points, double LastCorrect, bool Essay = false)
{
    auto item = std::make_unique<TQVKExerciseInfo>();
    item->Points = Points;
    item->LastCorrect = LastCorrect;
    item->Essay = Essay;
    return item;
}

} // namespace

TEST(ExerciseInfo, DerivedTestsOnScoreAndPoints)
{
    const struct
    {
        int Points;
        double Last;
        bool Full, Partial, Zero, NotAttempted;
    } table[] = {
        {10, 10, true, false, false, false},
        // Within the default relative tolerance of equality.
        {10, 10 - 1e-9, true, false, false, false},
        {10, 9.999, false, true, false, false},
        {10, 4, false, true, false, false},
        {10, 0, false, false, true, false},
        {10, 1e-12, false, true, true, false},  // rounding noise is zero, yet above zero
        {10, -1e-13, false, false, true, true}, // and negative: not attempted as well
        {10, -1, false, false, false, true},
        {10, -2, false, false, false, true},
        {0, 0, true, false, true, false},
        {10, 12, false, true, false, false}, // over the points: partial, never full
    };
    for (const auto &row : table) {
        SCOPED_TRACE(testing::Message() << row.Points << " / " << row.Last);
        const auto item = Item(row.Points, row.Last);
        EXPECT_EQ(item->IsFullScore(), row.Full);
        EXPECT_EQ(item->IsPartialScore(), row.Partial);
        EXPECT_EQ(item->IsZeroScore(), row.Zero);
        EXPECT_EQ(item->IsNotAttempted(), row.NotAttempted);
    }
    auto essay = Item(5, -1, true);
    EXPECT_TRUE(essay->IsUngradedEssay());
    essay->Graded = true;
    EXPECT_FALSE(essay->IsUngradedEssay());
    EXPECT_FALSE(Item(5, -1, false)->IsUngradedEssay());
}

TEST(ExerciseInfo, NamesFallBackInOrder)
{
    const struct
    {
        const char *FullTitle, *Title, *Alias;
        int Id;
        const char *Display, *Short;
    } table[] = {
        {"Full", "Title", "A7", 7, "Full", "Title"},
        {"", "Title", "A7", 7, "Title", "Title"},
        {"Full", "", "A7", 7, "Full", "A7"},
        {"", "", "A7", 7, "A7", "A7"},
        {"", "", "", 7, "7", "7"},
        {"", "", "", -1, "-1", "-1"},
    };
    for (const auto &row : table) {
        TQVKExerciseInfo item;
        item.FullTitle = QString::fromLatin1(row.FullTitle);
        item.Title = QString::fromLatin1(row.Title);
        item.IdAlias = QString::fromLatin1(row.Alias);
        item.Id = row.Id;
        EXPECT_EQ(item.GetDisplayName(), QLatin1String(row.Display));
        EXPECT_EQ(item.GetShortName(), QLatin1String(row.Short));
    }
}

TEST(ExerciseInfo, SpareRecordWithoutAList)
{
    TQVKProblemPanelBase panel;
    TQVKExerciseInfo *spare = panel.GetItem(3);
    ASSERT_TRUE(spare);
    EXPECT_EQ(spare->Id, 4);
    EXPECT_EQ(spare->Points, 0);
    EXPECT_TRUE(spare->IsNotAttempted());
    EXPECT_EQ(panel.GetItemCount(), 0);
    EXPECT_EQ(panel.GetItemProblemCount(), 0);
    EXPECT_EQ(panel.GetCurrentItem(), nullptr);
    // With a list, an index outside it has no record.
    panel.AddItem(Item(1, -1));
    EXPECT_EQ(panel.GetItem(3), nullptr);
    EXPECT_EQ(panel.GetItem(0), panel.Items[0].get());
}

// (10, 10), (10, 4), (10, 0), (10, -1) and an unanswered essay (5, -1).
TEST(ReviewSummary, CountsEachItemOnce)
{
    for (bool partialCredit : {true, false}) {
        SCOPED_TRACE(partialCredit);
        TQVKProblemPanelBase panel;
        panel.PartialCredit = partialCredit;
        panel.AddItem(Item(10, 10));
        panel.AddItem(Item(10, 4));
        panel.AddItem(Item(10, 0));
        panel.AddItem(Item(10, -1));
        panel.AddItem(Item(5, -1, true));
        panel.BuildReviewSummary(QStringLiteral("12/12/2026 9:30 PM"), 1234);
        const TQVKReviewSummary &s = panel.ReviewSummary();
        EXPECT_EQ(s.Questions, 5);
        EXPECT_EQ(s.Correct, 1);
        EXPECT_EQ(s.Incomplete, 1);
        EXPECT_EQ(s.Ungraded, 0);
        EXPECT_EQ(s.PartiallyCorrect, partialCredit ? 1 : 0);
        EXPECT_EQ(s.Incorrect, partialCredit ? 2 : 3);
        EXPECT_EQ(s.TotalPoints, 45);
        EXPECT_DOUBLE_EQ(s.EarnedPoints, 14);
        EXPECT_TRUE(s.HasEssay);
        EXPECT_EQ(s.PartialCredit, partialCredit);
        // The unanswered essay became a graded zero.
        EXPECT_EQ(panel.Items[4]->LastCorrect, 0);
        EXPECT_TRUE(panel.Items[4]->Graded);

        // A recount after a grade keeps the hand-in's text and time.
        panel.Items[3]->LastCorrect = 10;
        panel.BuildReviewSummary(QString(), -1);
        EXPECT_EQ(s.HandedInText, QStringLiteral("12/12/2026 9:30 PM"));
        EXPECT_EQ(s.TimeSpent, 1234);
        EXPECT_EQ(s.Correct, 2);
        EXPECT_EQ(s.Incomplete, 0);
        EXPECT_DOUBLE_EQ(s.EarnedPoints, 24);
        EXPECT_EQ(s.Questions, 5);
    }
}

TEST(ReviewSummary, AnsweredEssayWaitsForItsGrade)
{
    TQVKProblemPanelBase panel;
    panel.AddItem(Item(5, 0, true)); // answered, not graded yet
    panel.AddItem(Item(5, 3, true));
    panel.Items[1]->Graded = true;
    panel.BuildReviewSummary(QString(), 0);
    const TQVKReviewSummary &s = panel.ReviewSummary();
    EXPECT_EQ(s.Ungraded, 1);
    EXPECT_EQ(s.Incomplete, 0);
    EXPECT_EQ(s.Incorrect, 1); // a partial score without partial credit
    EXPECT_DOUBLE_EQ(s.EarnedPoints, 3);
    EXPECT_EQ(s.TimeSpent, 0);
}
