// The record's query as a table: each row is one situation of the three
// modes and the exact query, "rand" suffix, code and score it gives. A test
// record starts its own parameters after an "&" of its own, so the server
// sees an empty parameter between the page's and the record's ("&&"), as it
// always has.
#include "shell/RecordQuery.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Row {
    const char *Name;
    std::function<void(TRecordFacts &)> Set;
    const char *Query;
    const char *RandPrefix; // what stands before the tick count in "rand"
    int Code;
    double Score;
};

TRecordFacts BaseFacts()
{
    TRecordFacts f;
    f.ServerParams = QStringLiteral("uid=7");
    f.Now = 125000;
    f.LastRecordTime = 5000; // 120 s ago
    f.ItemNumber = 3;
    f.SavedAnswers = [] { return QStringLiteral("<a b=\"1\"/>"); };
    return f;
}

void Problem(TRecordFacts &f, int Total = 4, double Earned = 3)
{
    f.HasProblem = true;
    f.TotalAnswerPoints = Total;
    f.EarnedPoints = Earned;
    f.SourceId = QStringLiteral("ch 1");
}

using M = TRecordFacts;
constexpr int Right = TRecordCodes::rcAllCorrect;
constexpr int Wrong = TRecordCodes::rcNotAllCorrect;

const Row Rows[] = {
    {"homework, right, no partial credit: the code is the score",
     [](M &f) { f.Mode = M::Homework; f.Code = Right; Problem(f); f.Complete = true; },
     "uid=7&time=120&result=1&item=3&data=%3Ca%20b%3D%221%22%2F%3E&sourceId=ch%201&state=2", "3_", Right, 1},
    {"homework, partial credit scores earned over total points",
     [](M &f) { f.Mode = M::Homework; f.Code = Wrong; f.PartialCredit = true; Problem(f); f.Started = true; },
     "uid=7&time=120&result=0.75&item=3&data=%3Ca%20b%3D%221%22%2F%3E&sourceId=ch%201&state=1", "3_", Wrong, 0.75},
    {"homework, nothing done: the item records no result",
     [](M &f) { f.Mode = M::Homework; f.Code = Wrong; Problem(f); },
     "uid=7&time=120&result=0&item=3&data=%3Ca%20b%3D%221%22%2F%3E&sourceId=ch%201&state=0", "3_",
     TRecordCodes::rcAllEmpty, -1},
    {"homework, socratic with initial values scores the points left",
     [](M &f) {
         f.Mode = M::Homework; f.Code = Right; Problem(f); f.Socratic = true; f.SocraticPointsLeft = 80;
         f.InitialValues = true; f.Complete = true;
     },
     "uid=7&time=120&result=0.8&item=3&data=%3Ca%20b%3D%221%22%2F%3E&sourceId=ch%201&initialvalues=1&state=2", "3_",
     Right, 0.8},
    {"test item: duration, correct share and the answers",
     [](M &f) { f.Mode = M::Test; f.Code = Wrong; Problem(f, 4, 1); },
     "uid=7&&duration=120&item=3&correct=0.25&data=%3Ca%20b%3D%221%22%2F%3E", "3_", Wrong, 0.25},
    {"test hand-in sends nothing of the item",
     [](M &f) { f.Mode = M::Test; f.Code = TRecordCodes::rcSubmitTest; Problem(f, 4, 1); },
     "uid=7&", "", TRecordCodes::rcSubmitTest, 0.25},
    {"test out of time",
     [](M &f) { f.Mode = M::Test; f.Code = TRecordCodes::rcTimeUp; },
     "uid=7&&outoftime=yes", "outoftime_", TRecordCodes::rcTimeUp, TRecordCodes::rcTimeUp},
    {"exercise list: section and exercise ids",
     [](M &f) { f.Code = Right; f.SectionId = 12; f.ExerciseId = 34; Problem(f); },
     "uid=7&sId=12&exerciseId=34&time=120&result=1", "", Right, Right},
    {"exercise list without a current item",
     [](M &f) { f.Code = Wrong; },
     "uid=7&sId=-1&exerciseId=-1&time=120&result=0", "", Wrong, Wrong},
    {"exercise list, socratic: all points left is right",
     [](M &f) { f.Code = Wrong; Problem(f); f.Socratic = true; f.SocraticPointsLeft = 100; },
     "uid=7&sId=-1&exerciseId=-1&socratic=1&ptsremaining=100&time=120&result=1", "", Right, Wrong},
    {"homework list names the question by number",
     [](M &f) { f.Code = Right; f.HomeworkList = true; Problem(f); },
     "uid=7&questionId=3&time=120&result=1", "", Right, Right},
};

TEST(RecordQuery, EachModeSendsItsParameters)
{
    for (const Row &row : Rows) {
        SCOPED_TRACE(row.Name);
        TRecordFacts facts = BaseFacts();
        row.Set(facts);
        const TRecordQuery q = BuildRecordQuery(facts);
        EXPECT_EQ(q.Query, QString::fromUtf8(row.Query));
        EXPECT_EQ(q.Rand, QString::fromUtf8(row.RandPrefix) + QStringLiteral("125000"));
        EXPECT_EQ(q.Elapsed, QStringLiteral("120"));
        EXPECT_EQ(q.Code, row.Code);
        EXPECT_DOUBLE_EQ(q.Score, row.Score);
    }
}

TEST(RecordQuery, TheSavedAnswersAreWrittenOnlyWhereTheModeSendsThem)
{
    int asked = 0;
    TRecordFacts facts = BaseFacts();
    facts.SavedAnswers = [&asked] { ++asked; return QString(); };
    BuildRecordQuery(facts);
    facts.Mode = M::Test;
    facts.Code = TRecordCodes::rcSubmitTest;
    BuildRecordQuery(facts);
    EXPECT_EQ(asked, 0);
    facts.Code = Wrong;
    BuildRecordQuery(facts);
    EXPECT_EQ(asked, 1);
}

TEST(RecordQuery, ElapsedSecondsWrapWithTheClock)
{
    TRecordFacts facts = BaseFacts();
    facts.LastRecordTime = 0xFFFFFFFFu - 999; // 1 s before the clock wraps
    facts.Now = 2000;
    EXPECT_EQ(BuildRecordQuery(facts).Elapsed, QStringLiteral("3"));
}

} // namespace
