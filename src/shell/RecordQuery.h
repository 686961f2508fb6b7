// The query one record posts to the course server, worked out from plain
// facts of the session and the problem. Posting, retries and dialogs live in
// TPlayerActiveForm::RecordResult; the rules of the three modes (homework,
// test, exercise list) live here, where a table test can read them without a
// server or a problem.
#pragma once

#include <QString>

#include <functional>

// The record codes the problem and the panel pass. A struct, so that the
// active form can inherit the names and callers keep writing
// TPlayerActiveForm::rcAllCorrect.
struct TRecordCodes {
    enum TRecordCode {
        rcAllCorrect = 1,
        rcNotAllCorrect = 0,
        rcAllEmpty = -1,
        rcInProgress = 2,
        rcSubmitTest = 1000,
        rcTimeUp = 1001
    };
};

// What a record needs to know. The problem's facts are read only where
// HasProblem is true; SavedAnswers is asked only in the modes that send the
// saved answer state, since writing it is the one costly fact.
struct TRecordFacts {
    enum TMode { ExerciseList, Homework, Test };
    TMode Mode = ExerciseList;
    // An exercise list that is a homework list names its item by number.
    bool HomeworkList = false;
    QString ServerParams;
    int Code = TRecordCodes::rcNotAllCorrect;
    // The session clock's tick count now and at the last record (ms); the
    // elapsed seconds wrap with the clock as the server expects.
    quint32 Now = 0;
    quint32 LastRecordTime = 0;
    // The item's number from 1.
    int ItemNumber = 1;
    // The current list item's ids; -1 when there is no current item.
    int SectionId = -1;
    int ExerciseId = -1;
    bool PartialCredit = false;

    bool HasProblem = false;
    bool Socratic = false;
    int SocraticPointsLeft = 0;
    // Played with the author's initial values rather than random ones.
    bool InitialValues = false;
    // The points of the answers placed so far (an essay's among them,
    // though it earns nothing until the instructor grades it) and what they
    // earned.
    int TotalAnswerPoints = 0;
    double EarnedPoints = 0;
    bool Complete = false;
    // Attempted, or something answered (homework's "state" 1).
    bool Started = false;
    QString SourceId;
    // The saved answer state, not yet URL-encoded.
    std::function<QString()> SavedAnswers;
};

struct TRecordQuery {
    QString Query;
    // The "rand" parameter of the submit address.
    QString Rand;
    // The elapsed seconds sent, also handed to the host's event.
    QString Elapsed;
    // The code and score after the mode's rules (an untouched homework item
    // records rcAllEmpty and -1).
    int Code = 0;
    double Score = 0;
};

TRecordQuery BuildRecordQuery(const TRecordFacts &Facts);
