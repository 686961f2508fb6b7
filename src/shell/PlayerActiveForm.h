#pragma once
// The window a host embeds: the problem panel with the session around it.
// The form keeps the host's settings (server addresses, parameters,
// cookies), decides at start whether to fetch a navigation list from the
// course server or a single problem, downloads every file the panel asks
// for into a temporary file, and moves between the items of an assignment
// when the host or the student asks.
//
// Ownership: the form owns its panel (whose window is the form's one
// child), its loader and its timer, and every temporary file it downloads:
// a navigation list and saved answers are deleted once read, a test item's
// file by the panel once loaded, a homework item's package with the
// panel's record of it; the single problem, the guided solution or sample
// problem and an exercise list's current item stay until another file
// replaces them or the form goes.
//
// Failures: a navigation list that does not download or read is retried
// with the student's consent, then the panel's load-error page offers Try
// Again; a problem file that fails to download is an empty or partial file
// that the panel's load rejects with the same page.
//
// Posting: every record of the student's work is posted to SubmitURL (up
// to three tries, with Retry and Try Later between them and a final message
// when all failed); one record or server request of the form runs at a
// time, each posting the query it built itself.
//
// Closing: the window's close posts the item shown (a test's item, an
// unfinished homework item) while the window is still up, with the same
// tries and messages, and the window goes once the post was delivered or
// the student was told it was not. A form destroyed without a close (the
// program ended otherwise) posts from its destructor, where no dialog may
// show.
//
// Time keeping: a test counts the seconds spent by the session clock's
// ticks, warns once before its limit and hands itself in when the time is
// up; while a record or request runs the time is still shown, and the boxes
// wait for the first counting tick after it has ended.
//
// Everything runs on the user-interface thread; downloads run nested event
// loops (the timer keeps firing during them).

#include "shell/QVKProblemPanel.h"
#include "shell/RecordQuery.h"

#include "shell/SessionClock.h"

#include <QEvent>
#include <QIODevice>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class TCloseAskedWatch;
class TURL_Loader;
class TWaitsOverHook;

// Reads the seconds a download may take from the machine settings
// ("timeout" under "Software\Corvane\Marlo\players") into DownloadTimeout.
// Any failure (no file, no key, no value, not a decimal integer) leaves 60.
void ReadDownloadTimeout();

// Posted to the form when the server reported the test handed in.
constexpr QEvent::Type WM_QVK_HANDEDIN = QEvent::Type(QEvent::User + 521);

class TPlayerActiveForm : public QWidget, public TRecordCodes
{
public:
    explicit TPlayerActiveForm(QWidget *Parent = nullptr);
    ~TPlayerActiveForm() override;

    TQVKProblemPanel *Panel() const { return m_Panel.get(); }

    // ---- the host's settings ---------------------------------------------------------
    QString Source;
    QString SubmitURL;
    QString ServerParams;
    bool ShowSubmitResult = false;
    QString GetResultsURL;
    bool PreviewTestItem = false;
    QString GetNavigationListURL;
    QString GetExerciseURL;
    QString Cookies;
    QString EmailGraphURL;
    QString GetPrintQuestionHeaderURL;
    QString GradeEssayURL;

    // ---- state ---------------------------------------------------------------------------
    bool HomeworkList = false;
    bool TestList = false;
    bool Started = false;
    bool UsePlainText = false;
    bool LoadFailed = false;
    int ItemExerciseId = 0;
    int ItemChapterId = 0;
    // Item to show once started: an item index in tests and homework, an
    // exercise id in exercise lists.
    int PendingItem = 0;
    int TickCounter = 0;
    // Seconds before the end of a test's time at which the student is
    // warned; -1 for none. Set through SetWarningLimit, which re-arms the
    // warning.
    int WarningLimit = -1;
    // Time keeping: the tick count at which counting started, the seconds
    // spent before it, and whether each box has been shown.
    quint32 TimeBase = 0;
    int TimeSpentBase = 0;
    bool WarningShown = false;
    bool TimeUpShown = false;
    // The tick count of the last record: the next one's "time".
    quint32 LastRecordTime = 0;
    // Temporary file of the last single problem downloaded, and of the last
    // guided solution or sample problem.
    QString ProblemFile;
    QString AidFile;

    // ---- the session ---------------------------------------------------------------------
    // After the host's parameters are in: starts unless started already; a
    // failure is shown in an error box and goes no further.
    virtual void StartFromPropertyBag();
    // Fetches the navigation list (with up to three tries) or the single
    // problem, and shows it.
    void Start();
    void LoadProblem(const QString &URL);
    // The load-error page's Try Again.
    void Reload();
    // Downloads URL into a new temporary file "qvk*.tmp" and returns its
    // path, also when the download failed (the file is then empty or
    // partial); empty only when no file could be made. Downloaded, when
    // given, tells whether the whole reply arrived.
    QString DownloadToTempFile(const QString &URL, bool *Downloaded = nullptr, bool NoCache = false);
    // Downloads URL into Stream with the host's cookies, waiting at most
    // DownloadTimeout seconds; true when the whole reply arrived. Most
    // callers leave the verdict to the reader of the bytes. With NoCache
    // the request asks every cache on the way (a school's or a hotel's
    // proxy) for the server's own answer, on http as on https: for what the
    // student's work changes on the server (the navigation list, the saved
    // answers), a stored older copy would show the item as the student left
    // it long ago, and its next post would overwrite the newer work.
    bool DownloadFile(const QString &URL, QIODevice *Stream, bool NoCache = false);
    void LoadGuidedSolution(const QString &URL);
    void LoadSampleProblem(const QString &URL, const QString &Title);
    // Raises and activates the panel's window and gives it the focus, from
    // the event loop.
    void ActivatePanel();
    // Enter from the host: the panel takes it when every answer of the page
    // is filled or the focus is in the panel; false leaves it to the host.
    bool DialogKey(int Key);

    // ---- the navigation list and its items -------------------------------------------------
    // Raises Exception when the list does not download or read. Items past
    // MaxNavigationItems are left out, and the student is told.
    void ReadNavigationList();
    // No course lists this many items in one assignment; every item costs a
    // button, a problem slot and, in a printout, a download and a load.
    static constexpr int DefaultMaxNavigationItems = 10000;
    int MaxNavigationItems = DefaultMaxNavigationItems;
    void GetItemFile(int Index, QString &FileName);
    // Raises Exception when the saved answers do not download, so that the
    // item is not shown as if the student had done nothing on it.
    void GetReviewDataFile(int Index, QString &FileName);
    void SelectItem(int Index);
    void ItemChosen(TQVKExerciseInfo *Item);
    // The index of the first item with Id and, when not negative, ChapterId
    // and SectionId; -1 when none.
    int FindItem(int Id, int ChapterId, int SectionId) const;
    // 0 for a negative id or no match.
    int FindObjectiveItem(int ObjectiveId) const;

    // ---- the host's item properties --------------------------------------------------------
    int CurQuestion() const;
    void SetCurQuestion(int Value);
    int ExerciseId() const;
    void SetExerciseId(int Value);
    int SectionId() const;
    void SetSectionId(int Value) { m_SectionId = Value; }
    int ObjectiveId() const;
    void SetObjectiveId(int Value);
    QString ExerciseDisplayName() const;

    // ---- the panel's events ------------------------------------------------------------
    virtual void ProblemDisplayed();
    virtual void NextExercise();
    // ---- posting (PlayerActiveFormPosting.cpp) ------------------------------------
    // Bound to every problem's OnRecord. Posts the record to SubmitURL and
    // updates the item's score; false when the post finally failed (the
    // student stays where they are) or the server reports the test handed
    // in. True in review mode, where nothing is posted.
    bool RecordResult(TQVKProblem *Problem, int Code);
    // The request of one post of Query: the verb, the extra headers and the
    // body's bytes.
    void SetPostRequest(const QString &Query, QString &Method, QString &ExtraHeaders, QByteArray &RequestBody) const;
    // Text as ASCII bytes (each character outside printable ASCII, and the
    // blank, percent-escaped as UTF-8), each byte XOR Key.
    static QByteArray ScrambleBody(const QString &Text, quint8 Key);
    static constexpr quint8 ScrambleKey = 0x5B;
    // The retry dialog; true for Retry.
    int AskServerRetry();
    // The connection warning of downloads and grades (Retry, Cancel); true
    // for Retry.
    bool AskConnectionRetry();
    // The final dialog of a post that failed.
    void ShowServerFailure();
    // The panel's essay grade; true once the server took it.
    bool PostEssayGrade(double Grade);
    // GETs URL and returns the reply's text; empty when the request failed.
    QString DownloadText(const QString &URL);
    // The print engine's header of item Index: rich-text XML, else empty.
    void GetQuestionHeader(int Index, QString &Text);
    // Posts Graphic to EmailGraphURL; the host hears the name the server
    // gave it, or the student is told the post failed.
    void EmailGraph(const QImage &Graphic);
    void PostGraphImage(const QImage &Graphic, QString &Name);
    // A record or server request of the form runs, or any other wait for a
    // server (a math image's): the window's close, the server's report of a
    // hand-in and the control's release wait until it is over.
    bool ServerBusy() const;

    // The host's events (each fired only when set): after each record the
    // server did not refuse as handed in, with the elapsed seconds and the
    // score; and after a graph image was posted.
    std::function<void(const QString &Time, const QString &Result)> OnResultsPosted;
    std::function<void(const QString &Name)> OnEmailGraph;
    virtual void ResultsPosted(const QString &Time, const QString &Result);
    virtual void GraphEmailed(const QString &Name);

    // ---- time keeping (PlayerActiveFormTime.cpp) ---------------------------------
    // Each tick of the session clock's 200 ms ticker while the form lives.
    void TimerFired();
    // One time-keeping step: counts, shows, warns, hands in.
    void UpdateTime();
    // WarningLimit as "1 minute 30 seconds".
    QString RemainingTimeText() const;
    // Counting starts again now.
    void ResetStartTime();
    // The seconds spent before this visit (from the navigation list).
    void SetTimeSpent(int Seconds);
    void SetWarningLimit(int Seconds);
    // A time box (OK) of Kind over the player's top window.
    void TimeBox(const QString &Kind, const QString &Text);
    // The host's read-only view of the panel's time.
    int TimeSpent() const;
    int TimeLimit() const;
    bool ShowTime() const;
    // The idle work of the program's own code, called from the timer; the
    // event loop itself tracks the mouse and the hints.
    void IdleStep() {}

    // The texts of the navigation list's failure boxes and their kinds.
    static const QString RetryKind, RetryText, LoadFailedKind, LoadFailedText;
    // The posting's and time keeping's boxes.
    static const QString SubmitResultKind, GradeSubmittedKind, GradeSubmittedText, GraphErrorKind, GraphErrorText,
        TimeUpKind, TimeUpText, TimeWarningKind, TimeWarningFormat;

protected:
    // Every record and server request of the form has ended (the window's
    // held close has been repeated).
    virtual void ServerIdle();
    // Posts what the student did on the item shown before the form goes: a
    // test's item is left, an unfinished homework item reported.
    void LeaveShownItem();
    // A close of the window now would post the item shown.
    bool LeavesOnClose() const;
    // The panel the form wraps; the form calls it once while it is made.
    virtual std::unique_ptr<TQVKProblemPanel> CreatePanel();
    virtual void WirePanel();
    bool event(QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    // ServerParams appended to Url with "?" or "&".
    QString WithServerParams(const QString &Url) const;
    void DeleteFile(QString &FileName);
    void HandedIn();
    // One post of Body (Url already carries "rand"); Reply gets the text
    // of a reply that arrived whole; false for a failed request.
    bool PostOnce(const QString &Url, const QString &Query, QByteArray &Reply);
    // GET of Url into Reply; false when the request failed.
    bool GetOnce(const QString &Url, QByteArray &Reply);
    // One synchronous request of Url whose method, headers and body
    // RequestData sets; Reply as for PostOnce.
    using TRequestData = std::function<void(QString &Method, QString &ExtraHeaders, QByteArray &Body)>;
    bool RequestOnce(const QString &Url, TRequestData RequestData, QByteArray &Reply);
    void UpdateItemScores(int Code, double Score);
    // Marks a record or request running for its scope; the window's close
    // waits for the last one to end.
    class TBusy;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    // Watches the close of the window the form is in (the form itself when
    // it has no parent).
    void WatchWindow();
    // The window system asked the watched window to close while a modal
    // window (a printout's preview, a popup answered while a request runs)
    // blocks it, so that no close event came.
    void CloseAskedWhileBlocked();
    // The close of Window held for the post of the item shown: posts it,
    // then closes Window.
    void LeaveThenClose(QPointer<QWidget> Window);

    std::unique_ptr<TQVKProblemPanel> m_Panel;
    std::unique_ptr<TURL_Loader> m_Loader;
    std::unique_ptr<TSessionClock::TTicker> m_Ticker;
    int m_ServerBusy = 0;
    // Lets go what a wait the form did not start held back.
    std::unique_ptr<TWaitsOverHook> m_WaitsOver;
    bool m_Quitting = false;
    // The window whose close was held while a request ran.
    QPointer<QWidget> m_HeldClose;
    QPointer<QWidget> m_WatchedWindow;
    std::unique_ptr<TCloseAskedWatch> m_CloseAsked;
    // The post of a close runs; every other close meanwhile is dropped.
    bool m_LeavingOnClose = false;
    // The server's report of the test handed in came while a request ran.
    bool m_HandedInHeld = false;
    // The item shown was posted by the window's close: the destructor does
    // not post it a second time once the window is gone.
    bool m_LeftOnClose = false;
    // A close came during a printout: the printout is being stopped, and
    // the close comes again once it has ended.
    bool m_CloseAfterPrintout = false;
    // The program ended while a post's retry dialog was open, and that post
    // has had the one try the end owes it: nothing more is posted.
    bool m_EndTryMade = false;
    int m_SectionId = -1;
    bool m_StartTimeReset = false;
    // The exercise list's current item file (kept for its guided solution
    // and sample problem) and the last saved answers handed to the panel.
    QString m_ExerciseItemFile;
    QString m_ReviewFile;
};

// Counts one record or request of the form as running for its scope.
class TPlayerActiveForm::TBusy
{
public:
    explicit TBusy(TPlayerActiveForm &Form);
    ~TBusy();
    TBusy(const TBusy &) = delete;
    TBusy &operator=(const TBusy &) = delete;

private:
    TPlayerActiveForm &m_Form;
};
