/*
 * Fills a TRecordQuery in one pass. Values shared by the modes come first, then one switch branch
 * per mode adjusts code, score and Rand and adds its parameters to the query through a local
 * helper. Order matters inside a branch, because a parameter carries the value its field has at
 * that moment.
 */
#include "shell/RecordQuery.h"

#include "utils/FloatText.h"
#include "utils/KVStrUtils.h"

#include <cmath>

TRecordQuery BuildRecordQuery(const TRecordFacts &F)
{
    TRecordQuery r;
    r.Code = F.Code;
    // The code doubles as the score until a mode works out a better one, so rcAllCorrect starts as
    // 1 and rcNotAllCorrect as 0.
    r.Score = r.Code;
    // Unsigned subtraction survives the clock's wrap: last record at 4294967000 and now at 1704
    // give 2000 ms, sent as "2". Part seconds are dropped.
    r.Elapsed = QString::number(quint32(F.Now - F.LastRecordTime) / 1000);
    r.Rand = QString::number(F.Now);
    QString &query = r.Query;
    query = F.ServerParams;
    const bool socratic = F.HasProblem && F.Socratic;
    // A lambda, so the costly callback runs only in a branch that sends "data"; an unset callback
    // gives empty text.
    const auto savedAnswers = [&F] { return UrlEncode(F.SavedAnswers ? F.SavedAnswers() : QString()); };
    const auto set = [&query](const char *Name, const QString &Value) {
        query = SetParamListValue(query, QString::fromLatin1(Name), Value);
    };

    switch (F.Mode) {
    case TRecordFacts::Homework: {
        // Other codes, such as rcInProgress, go out as their own number. Socratic points take
        // precedence: 80 left scores 0.8. Otherwise 3 earned of 4 scores 0.75, but only with
        // partial credit.
        if (F.HasProblem && (F.Code == TRecordCodes::rcNotAllCorrect || F.Code == TRecordCodes::rcAllCorrect)) {
            if (socratic)
                r.Score = F.SocraticPointsLeft / 100.0;
            else if (F.TotalAnswerPoints > 0 && F.PartialCredit)
                r.Score = F.EarnedPoints / F.TotalAnswerPoints;
        }
        r.Rand = QString::number(F.ItemNumber) + QLatin1Char('_') + r.Rand;
        set("time", r.Elapsed);
        set("result", FloatToStr(r.Score));
        set("item", QString::number(F.ItemNumber));
        set("data", savedAnswers());
        set("sourceId", UrlEncode(F.HasProblem ? F.SourceId : QString()));
        QString state;
        // Complete is tested before Started, so an item with both set sends "2".
        if (F.HasProblem && F.Complete) {
            state = QStringLiteral("2");
        } else if (F.HasProblem && F.Started) {
            state = QStringLiteral("1");
        } else {
            // Nothing done on the problem: the server hears the result as
            // given, the host and the item's score that there is none.
            state = QStringLiteral("0");
            r.Code = TRecordCodes::rcAllEmpty;
            r.Score = -1;
        }
        if (socratic && F.InitialValues)
            set("initialvalues", QStringLiteral("1"));
        set("state", state);
        break;
    }
    case TRecordFacts::Test:
        // Unlike homework, this doesn't look at PartialCredit; a negative code stays the score.
        if (F.Code >= 0 && F.HasProblem && F.TotalAnswerPoints > 0)
            r.Score = F.EarnedPoints / F.TotalAnswerPoints;
        if (!query.isEmpty())
            query += QLatin1Char('&');
        // rcSubmitTest fits neither branch: it adds no parameter and leaves Rand the bare tick
        // count.
        if (F.Code < TRecordCodes::rcSubmitTest) {
            r.Rand = QString::number(F.ItemNumber) + QLatin1Char('_') + r.Rand;
            set("duration", r.Elapsed);
            set("item", QString::number(F.ItemNumber));
            set("correct", FloatToStr(r.Score));
            set("data", savedAnswers());
        } else if (F.Code == TRecordCodes::rcTimeUp) {
            set("outoftime", QStringLiteral("yes"));
            r.Rand = QStringLiteral("outoftime_") + r.Rand;
        }
        break;
    case TRecordFacts::ExerciseList:
        if (F.HomeworkList) {
            set("questionId", QString::number(F.ItemNumber));
        } else {
            set("sId", QString::number(F.SectionId));
            set("exerciseId", QString::number(F.ExerciseId));
            if (socratic) {
                set("socratic", QStringLiteral("1"));
                set("ptsremaining", QString::number(F.SocraticPointsLeft));
                // The code passed in is replaced before "result" is sent below: 100 points left
                // gives 1, 80 gives 0.
                r.Code = std::fabs(F.SocraticPointsLeft - 100.0) <= 0.00001 ? TRecordCodes::rcAllCorrect
                                                                          : TRecordCodes::rcNotAllCorrect;
            }
        }
        set("time", r.Elapsed);
        set("result", QString::number(r.Code));
        break;
    }
    return r;
}
