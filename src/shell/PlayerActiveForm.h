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
// Everything runs on the user-interface thread; downloads run nested event
// loops (the timer keeps firing during them).

#include "shell/QVKProblemPanel.h"

#include <QEvent>
#include <QIODevice>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class TURL_Loader;

// Reads the seconds a download may take from the machine settings
// ("timeout" under "Software\Corvane\Marlo\players") into DownloadTimeout.
// Any failure (no file, no key, no value, not a decimal integer) leaves 60.
void ReadDownloadTimeout();

// Posted to the form when the server reported the test handed in.
constexpr QEvent::Type WM_QVK_HANDEDIN = QEvent::Type(QEvent::User + 521);

class TPlayerActiveForm : public QWidget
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
    // warned; -1 for none.
    int WarningLimit = -1;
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
    QString DownloadToTempFile(const QString &URL, bool *Downloaded = nullptr);
    // Downloads URL into Stream with the host's cookies, waiting at most
    // DownloadTimeout seconds; true when the whole reply arrived. Most
    // callers leave the verdict to the reader of the bytes.
    bool DownloadFile(const QString &URL, QIODevice *Stream);
    void LoadGuidedSolution(const QString &URL);
    void LoadSampleProblem(const QString &URL, const QString &Title);
    // Raises and activates the panel's window and gives it the focus, from
    // the event loop.
    void ActivatePanel();
    // Enter from the host: the panel takes it when every answer of the page
    // is filled or the focus is in the panel; false leaves it to the host.
    bool DialogKey(int Key);

    // ---- the navigation list and its items -------------------------------------------------
    // Raises Exception when the list does not download or read.
    void ReadNavigationList();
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
    // Answers are recorded with the posting of results; bound to every
    // problem so that nothing changes for the problem when that comes.
    // True: the result is taken.
    bool RecordResult(TQVKProblem *Problem, int Code);
    // Each timer tick (200 ms) while the form lives.
    void TimerFired();
    // The idle work of the program's own code, called from the timer; the
    // event loop itself tracks the mouse and the hints.
    void IdleStep() {}

    // The texts of the navigation list's failure boxes and their kinds.
    static const QString RetryKind, RetryText, LoadFailedKind, LoadFailedText;

protected:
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

    std::unique_ptr<TQVKProblemPanel> m_Panel;
    std::unique_ptr<TURL_Loader> m_Loader;
    QTimer m_Timer;
    int m_SectionId = -1;
    bool m_StartTimeReset = false;
    // The exercise list's current item file (kept for its guided solution
    // and sample problem) and the last saved answers handed to the panel.
    QString m_ExerciseItemFile;
    QString m_ReviewFile;
};
