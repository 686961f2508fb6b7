// Posting the student's work, essay grades and graph images to the course
// server, with the retry dialogs; fetching texts from it.
#include "shell/PlayerActiveForm.h"

#include "platform/imaging/GifImage.h"
#include "platform/net/URL_Loader.h"
#include "shell/RecordQuery.h"
#include "shell/ServerRetryDialogs.h"
#include "shell/ShellDialogs.h"
#include "utils/FloatText.h"
#include "utils/HostHooks.h"
#include "utils/KVStrUtils.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDate>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTime>

#include <cmath>
#include <exception>
#include <utility>

const QString TPlayerActiveForm::SubmitResultKind = QStringLiteral("Submit result");
const QString TPlayerActiveForm::GradeSubmittedKind = QStringLiteral("Grade submitted");
const QString TPlayerActiveForm::GradeSubmittedText = QStringLiteral("Your grade has been submitted successfully.");
const QString TPlayerActiveForm::GraphErrorKind = QStringLiteral("Graph post failed");
const QString TPlayerActiveForm::GraphErrorText = QStringLiteral("Error posting graph image to server");

namespace {

constexpr int MaxTries = 3;

// The whole record's failure path is a reply that did not say "OK".
bool Accepted(const QByteArray &Reply) { return Reply.startsWith("OK"); }

// A reply's lines, without their line ends.
QStringList ReplyLines(const QByteArray &Reply)
{
    QStringList lines = QString::fromLatin1(Reply).split(QLatin1Char('\n'));
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    return lines;
}

} // namespace

// ---- the request -------------------------------------------------------------------------

QByteArray TPlayerActiveForm::ScrambleBody(const QString &Text, quint8 Key)
{
    // The body goes as the requests' addresses carry the same text: the
    // values UrlEncode wrote are ASCII already, and what else the query
    // holds (the server parameters, as the page wrote them) has each
    // character outside printable ASCII, and the blank, percent-escaped as
    // UTF-8, while ASCII characters and escapes already written pass as
    // they are. A course server files the work by these parameters and
    // must see them as in every request. The scrambled body XORs each
    // byte with the key; the course server unscrambles by the same rule.
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = Text.toUtf8();
    QByteArray bytes;
    bytes.reserve(utf8.size());
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if (b > ' ' && b < 0x7F) {
            bytes.append(char(b ^ Key));
            continue;
        }
        for (const char e : {'%', hex[b >> 4], hex[b & 15]})
            bytes.append(char(e ^ Key));
    }
    return bytes;
}

void TPlayerActiveForm::SetPostRequest(const QString &Query, QString &Method, QString &ExtraHeaders,
                                       QByteArray &RequestBody) const
{
    Method = QStringLiteral("POST");
    if (!TestList || UsePlainText) {
        ExtraHeaders = QStringLiteral("Content-Type: application/x-www-form-urlencoded\r\n");
        RequestBody = ScrambleBody(Query + QStringLiteral("&plaintext=1"), 0);
    } else {
        ExtraHeaders = QStringLiteral("Content-Type: application/x-binary\r\n");
        RequestBody = ScrambleBody(Query, ScrambleKey);
    }
}

bool TPlayerActiveForm::PostOnce(const QString &Url, const QString &Query, QByteArray &Reply)
{
    // The query travels with the request: a record started meanwhile can
    // never swap another body in.
    return RequestOnce(
        Url,
        [this, Query](QString &Method, QString &ExtraHeaders, QByteArray &Body) {
            SetPostRequest(Query, Method, ExtraHeaders, Body);
        },
        Reply);
}

bool TPlayerActiveForm::GetOnce(const QString &Url, QByteArray &Reply)
{
    return RequestOnce(
        Url, [](QString &Method, QString &, QByteArray &) { Method = QStringLiteral("GET"); }, Reply);
}

bool TPlayerActiveForm::RequestOnce(const QString &Url, TRequestData RequestData, QByteArray &Reply)
{
    Reply.clear();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    m_Loader->Control = this;
    m_Loader->SetURL(Url);
    m_Loader->Synchronous = true;
    m_Loader->Cookies = Cookies;
    m_Loader->OnHTTPRequestData = std::move(RequestData);
    // Files are fetched with the larger cap again whatever this request
    // ends in (a range error for a negative time-out included).
    struct TTextCap
    {
        TURL_Loader &Loader;
        explicit TTextCap(TURL_Loader &L) : Loader(L) { Loader.MaxReplyBytes = MaxTextReplyBytes; }
        ~TTextCap() { Loader.MaxReplyBytes = MaxFileReplyBytes; }
    } cap(*m_Loader);
    const quint32 code = m_Loader->LoadAndWait(&buffer, DownloadTimeout, true);
    // A failed request is never read as a reply, whatever its body began
    // with.
    if (code != 0)
        return false;
    Reply = buffer.data();
    return true;
}

// ---- the dialogs -------------------------------------------------------------------------

int TPlayerActiveForm::AskServerRetry() { return TdlgServerRetry::Ask(this); }

void TPlayerActiveForm::ShowServerFailure() { TdlgServerRetryFinal::Show(this); }

// ---- records -----------------------------------------------------------------------------

bool TPlayerActiveForm::RecordResult(TQVKProblem *Problem, int Code)
{
    if (!m_Panel || m_Panel->ReviewMode)
        return true;
    // One record at a time: one asked for while another posts (from a
    // nested loop) is refused, and the student's answer stays in the page.
    if (m_ServerBusy > 0)
        return false;
    // The program ends after the one try it made of a post whose retry
    // dialog was open: the move or the item's end that post belonged to
    // posts no other item, nor the same one again.
    if (m_EndTryMade)
        return false;
    TBusy busy(*this);

    TQVKProblem *problem = m_Panel->Problem() ? m_Panel->Problem() : Problem;
    TQVKProblem *source = Problem ? Problem : problem;
    // An item whose saved answers could not be read shows none of the
    // student's work: posted untouched, it would replace that work on the
    // course server. Nothing of it goes until the student has changed an
    // answer or checked; a hand-in still goes.
    if (Code < rcSubmitTest && source && source->ReviewDataUnread && !source->Attempted)
        return true;
    bool result = true;
    bool handedIn = false;

    TRecordFacts facts;
    facts.Mode = m_Panel->HomeworkMode ? TRecordFacts::Homework
                 : TestList            ? TRecordFacts::Test
                                       : TRecordFacts::ExerciseList;
    facts.HomeworkList = HomeworkList;
    facts.ServerParams = ServerParams;
    facts.Code = Code;
    facts.Now = SessionClock().TickCount();
    facts.LastRecordTime = LastRecordTime;
    facts.ItemNumber = m_Panel->ItemIndex + 1;
    facts.PartialCredit = m_Panel->PartialCredit;
    if (facts.Mode == TRecordFacts::ExerciseList && !HomeworkList) {
        if (const TQVKExerciseInfo *item = m_Panel->GetCurrentItem()) {
            facts.SectionId = item->SectionId;
            facts.ExerciseId = item->Id;
        }
    }
    if (problem) {
        facts.HasProblem = true;
        facts.Socratic = problem->ProblemType == qvkSocraticEx;
        if (facts.Socratic)
            facts.SocraticPointsLeft = problem->GetSocraticPointsLeft();
        facts.InitialValues = problem->UsingInitialValues != qvkRandomValues;
        facts.TotalAnswerPoints = problem->TotalAnswerPoints;
        if (problem->TotalAnswerPoints > 0)
            facts.EarnedPoints = problem->GetEarnedPoints();
        facts.Complete = problem->State == qvkComplete;
        // Asked only where the homework's state needs it, as before.
        if (facts.Mode == TRecordFacts::Homework && !facts.Complete)
            facts.Started = problem->Attempted || problem->AnyAnswered();
        facts.SourceId = problem->SourceId;
    }
    facts.SavedAnswers = [source] {
        QString text;
        if (source)
            source->SaveReviewDataToString(text);
        return text;
    };
    LastRecordTime = facts.Now;

    const TRecordQuery record = BuildRecordQuery(facts);
    Code = record.Code;
    const double score = record.Score;
    const QString &query = record.Query;
    const QString &rand = record.Rand;
    const QString &elapsed = record.Elapsed;

    UpdateItemScores(Code, score);

    // What this record tells the server, for the host to read back.
    m_Panel->ResultsParams = query.split(QLatin1Char('&'), Qt::SkipEmptyParts);

    if (!SubmitURL.isEmpty()) {
        const QString url = SetUrlParam(SubmitURL, QStringLiteral("rand"), rand);
        QByteArray reply;
        bool accepted = false;
        for (int attempt = 1; attempt <= MaxTries; ++attempt) {
            bool arrived = false;
            try {
                arrived = PostOnce(url, query, reply);
                if (ShowSubmitResult) {
                    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Ledgerly"), QString::fromLatin1(reply),
                                    QMessageBox::Ok, this);
                    RunModalDialog(&box, SubmitResultKind, box.text());
                }
            } catch (const std::exception &) {
                arrived = false;
            }
            if (arrived && Accepted(reply)) {
                accepted = true;
                break;
            }
            if (arrived && reply.startsWith("ERROR:HANDEDIN")) {
                m_Panel->ServerHandedIn = true;
                m_Panel->AllowReview = false;
                m_Panel->ShowPrint = false;
                m_Panel->ShowPrintTest = false;
                m_Panel->ShowPrintHomework = false;
                handedIn = true;
                result = false;
                if (TestList)
                    QCoreApplication::postEvent(this, new QEvent(WM_QVK_HANDEDIN));
                break;
            }
            // The program is ending: no dialog opens over it.
            if (m_Quitting || m_EndTryMade)
                break;
            if (attempt < MaxTries) {
                const int answer = AskServerRetry();
                // Ended from outside with the dialog open: the post has its
                // one try, now, and no dialog after it.
                if (answer == TdlgServerRetry::LastTryResult)
                    m_EndTryMade = true;
                else if (answer != TdlgServerRetry::RetryResult)
                    break;
            }
        }
        if (!accepted && !handedIn) {
            if (!m_Quitting && !m_EndTryMade)
                ShowServerFailure();
            result = false;
        }
        if (Code >= rcSubmitTest && accepted) {
            static const QRegularExpression Decimal(QStringLiteral("^[+-]?\\d+$"));
            const QStringList lines = ReplyLines(reply);
            for (int i = 1; i < lines.size(); ++i) {
                const QString &line = lines[i];
                if (line.startsWith(QLatin1String("TIMESPENT:"))) {
                    const QString rest = line.mid(10);
                    bool ok = false;
                    const int seconds = rest.toInt(&ok, 10);
                    if (ok && Decimal.match(rest).hasMatch())
                        m_Panel->TimeSpent = seconds;
                } else if (line.startsWith(QLatin1String("TIME:"))) {
                    m_Panel->HandedInText = line.mid(5);
                }
            }
        }
        // Only the hand-in stamps the time: an item's post before it must
        // not leave its own time as the hand-in's.
        if (Code >= rcSubmitTest && !handedIn && m_Panel->HandedInText.isEmpty())
            m_Panel->HandedInText =
                ShortDateText(QDate::currentDate()) + QLatin1Char(' ') + LongTimeText(QTime::currentTime());
    }

    if (!handedIn)
        ResultsPosted(elapsed, FloatToStr(score));
    return result;
}

void TPlayerActiveForm::UpdateItemScores(int Code, double Score)
{
    // The hand-in is not an item's result: it leaves every score alone.
    if (Code >= rcSubmitTest)
        return;
    TQVKExerciseInfo *item = m_Panel->GetCurrentItem();
    if (!item)
        return;
    if (TestList) {
        if (Code < 0)
            item->LastCorrect = Code;
        else if (Code == rcAllCorrect)
            item->LastCorrect = item->Points;
        else if (m_Panel->PartialCredit)
            item->LastCorrect = item->Points * Score;
        else
            item->LastCorrect = 0;
    } else if (Code == rcInProgress) {
        item->InProgress = 1;
    } else if (Code == rcNotAllCorrect) {
        item->LastCorrect = m_Panel->PartialCredit ? item->Points * Score : 0;
        item->InProgress = 0;
    } else if (Code == rcAllCorrect) {
        item->LastCorrect = item->Points;
        item->InProgress = 0;
    }
    if (!m_Panel->Printing)
        m_Panel->UpdateScores();
}

void TPlayerActiveForm::ResultsPosted(const QString &Time, const QString &Result)
{
    if (OnResultsPosted)
        OnResultsPosted(Time, Result);
}

void TPlayerActiveForm::GraphEmailed(const QString &Name)
{
    if (OnEmailGraph)
        OnEmailGraph(Name);
}

// ---- essay grades ------------------------------------------------------------------------

bool TPlayerActiveForm::PostEssayGrade(double Grade)
{
    if (!m_Panel || !(m_Panel->GradeEssay || m_Panel->ReviewMode) || GradeEssayURL.isEmpty())
        return false;
    if (m_ServerBusy > 0)
        return false;
    TBusy busy(*this);
    QString address = WithServerParams(GradeEssayURL);
    address = SetUrlParam(address, QStringLiteral("item"), QString::number(m_Panel->ItemIndex + 1));
    address = SetUrlParam(address, QStringLiteral("grade"), FloatToStr(Grade));
    for (int attempt = 1; attempt <= MaxTries; ++attempt) {
        address = SetUrlParam(address, QStringLiteral("time"), QString::number(SessionClock().TickCount()));
        QByteArray reply;
        bool arrived = false;
        try {
            arrived = GetOnce(address, reply);
        } catch (const std::exception &) {
            arrived = false;
        }
        if (arrived && Accepted(reply)) {
            QMessageBox box(QMessageBox::Information, QStringLiteral("Ledgerly"), GradeSubmittedText,
                            QMessageBox::Ok, this);
            RunModalDialog(&box, GradeSubmittedKind, GradeSubmittedText);
            if (TQVKExerciseInfo *item = m_Panel->GetCurrentItem()) {
                item->LastCorrect = Grade;
                item->Graded = true;
            }
            m_Panel->UpdateScores();
            return true;
        }
        // Every failed try, the last one too, asks: the grade is the
        // instructor's to give again.
        if (m_Quitting || !AskConnectionRetry())
            break;
    }
    return false;
}

// ---- texts -------------------------------------------------------------------------------

QString TPlayerActiveForm::DownloadText(const QString &URL)
{
    if (m_ServerBusy > 0)
        return QString();
    TBusy busy(*this);
    QByteArray reply;
    try {
        if (!GetOnce(URL, reply))
            return QString();
    } catch (const std::exception &) {
        return QString();
    }
    return QString::fromUtf8(reply);
}

void TPlayerActiveForm::GetQuestionHeader(int Index, QString &Text)
{
    Text.clear();
    if (GetPrintQuestionHeaderURL.isEmpty())
        return;
    QString url = WithServerParams(GetPrintQuestionHeaderURL);
    url += url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
    url += QStringLiteral("item=") + QString::number(Index + 1);
    const QString reply = DownloadText(url);
    if (reply.left(7) == QLatin1String("<rvxml>"))
        Text = reply;
}

// ---- graph images ------------------------------------------------------------------------

void TPlayerActiveForm::EmailGraph(const QImage &Graphic)
{
    QString name;
    PostGraphImage(Graphic, name);
    if (!name.isEmpty())
        GraphEmailed(name);
    else
        ShowErrorBox(this, GraphErrorKind, GraphErrorText);
}

void TPlayerActiveForm::PostGraphImage(const QImage &Graphic, QString &Name)
{
    Name.clear();
    if (m_ServerBusy > 0)
        return;
    TBusy busy(*this);
    // The image exists only for the post.
    const QByteArray gif = WriteGif(Graphic);
    m_Loader->Control = this;
    m_Loader->SetURL(EmailGraphURL);
    m_Loader->Synchronous = true;
    m_Loader->Cookies = Cookies;
    m_Loader->MaxReplyBytes = MaxTextReplyBytes;
    m_Loader->OnHTTPRequestData = [&gif](QString &Method, QString &ExtraHeaders, QByteArray &Body) {
        Method = QStringLiteral("POST");
        if (!gif.isEmpty()) {
            ExtraHeaders = QStringLiteral("Content-Type: application/x-binary\r\n");
            Body = gif;
        }
    };
    bool done = false;
    int attempt = 1;
    for (; attempt <= MaxTries; ++attempt) {
        try {
            QBuffer buffer;
            buffer.open(QIODevice::WriteOnly);
            if (m_Loader->LoadAndWait(&buffer, DownloadTimeout, true) == 0) {
                const QStringList lines = ReplyLines(buffer.data());
                // The name is the second line: a bare "OK" is no answer.
                if (lines.size() > 1 && lines[0] == QLatin1String("OK")) {
                    Name = lines[1];
                    done = true;
                }
            }
        } catch (const std::exception &) {
        }
        if (done)
            break;
        if (attempt < MaxTries && (m_Quitting || !AskConnectionRetry()))
            break;
    }
    m_Loader->MaxReplyBytes = MaxFileReplyBytes;
    m_Loader->OnHTTPRequestData = nullptr;
    if (!done && attempt > MaxTries && !m_Quitting)
        ShowErrorBox(this, LoadFailedKind, LoadFailedText);
}
