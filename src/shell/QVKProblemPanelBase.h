#pragma once
// The logic half of the problem panel: turning a file the host downloaded
// into the current TQVKProblem. The file is either a problem package (a zip
// archive whose "_manifest.xml" names the exercise, its guided solution, a
// sample problem, media links and a book reference) or a plain problem
// document. The panel remembers the package, so that the guided solution,
// the sample problem and the exercise can be opened again without another
// download, and keeps its media list for the host. After every load it asks
// the host for the item's saved answers and displays the problem.
//
// No widgets here: the panel's form (buttons, the display panel, the
// load-error page as controls) derives from this class and overrides the
// virtual operations that show things. The windows that host a second panel
// (sample problem, "Help Me Solve This"), checking and status, assignment
// items and printing join through the virtual hooks below; in this class
// they do nothing.
//
// Assignments (bodies in QVKProblemPanelItems.cpp): the host adds the items
// of a navigation list and starts one of three modes. An exercise list loads
// each item afresh into the current problem. A test and a homework keep one
// problem per item in ItemProblems, so answers survive moving between
// items; while an item is shown its problem is lent to the panel (the slot
// is empty and ProblemSlot names it) and goes back to its slot when another
// item is shown. So every problem has one owner at any time: its slot, or
// the panel while current. Homework also keeps each item's package in
// ItemPackages, whose record deletes the package file when it goes.
//
// Everything runs on the user-interface thread.
//
// Failures: a package that does not read (no entries, no manifest, a wrong
// root or type, a damaged entry, an entry over the archive layer's size and
// ratio caps, an exercise entry that is missing or does not load) is not an
// error by itself: the same file is then read as a plain document, and only
// when that fails too does LoadFile free the problem and show the load-error
// page. Exceptions other than the player's own pass on.

#include "problem/QVKProblem.h"
#include "problem/QVKStyleSheet.h"
#include "shell/QVKExerciseInfo.h"
#include "shell/ShellDialogs.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TXMLFormat;
class TZipArchive;

// One content type's media links, as "server_name@url" texts in manifest
// order.
class TQVKMediaGroup
{
public:
    QString ContentType; // as filed: blanks removed
    QStringList Entries;
};

// Media groups by content type. The key is the content type with every
// blank removed, compared without regard to case; the dictionary owns its
// groups.
class TQVKMediaGroups
{
public:
    // The group for ContentType (blanks removed before the lookup); null
    // when there is none.
    TQVKMediaGroup *Find(const QString &ContentType) const;
    // The group for ContentType, made when missing.
    TQVKMediaGroup &FindOrAdd(const QString &ContentType);
    void Clear() { m_Groups.clear(); }
    int Count() const { return int(m_Groups.size()); }
    const TQVKMediaGroup &Group(int Index) const { return *m_Groups[std::size_t(Index)]; }
    // The key a content type is filed under.
    static QString Key(const QString &ContentType);

private:
    std::vector<std::unique_ptr<TQVKMediaGroup>> m_Groups;
};

// What the panel keeps of one homework item's package while another item is
// shown. The package file is deleted when the record is freed (a failure to
// delete is ignored).
class TQVKProblemInfo
{
public:
    ~TQVKProblemInfo();
    QString FileName;
    QString ExerciseEntry;
    QString GuidedSolutionEntry;
    QString SampleProblemEntry;
    bool GuidedSolutionShown = false;
    TQVKMediaGroups MediaGroups;

    // Makes Target a copy of Source: Target is cleared first, and every
    // group is copied with its own entries.
    static void CopyMediaGroups(const TQVKMediaGroups &Source, TQVKMediaGroups &Target);
};

class TQVKProblemPanelBase : public QObject
{
public:
    // The widget the problem is displayed on; the panel itself when none.
    QPointer<QObject> Page;
    // The text of the load-error page.
    static const QString LoadErrorText;
    // The caption of the load-error page's button.
    static const QString TryAgainCaption;
    // The message shown when saved answers do not read; the exception's
    // message follows it.
    static const QString ReviewDataErrorText;
    // The prefix of the temporary files package entries are extracted to.
    static const QString TempPrefix;

    explicit TQVKProblemPanelBase(QObject *Owner = nullptr);
    ~TQVKProblemPanelBase() override;

    // ---- state of loading ------------------------------------------------------
    // The last file passed to LoadFile (the package, when it was one).
    QString FileName;
    // The folder of the document the next LoadFile reads from a copy (a
    // local file the host copied first): the pictures its rich text names
    // are beside the original. Empty: beside the file given. LoadFile
    // takes it and leaves it empty.
    QString DocumentFolder;
    // Entry names from the manifest; empty when not a package or not listed.
    QString ExerciseEntry;
    QString GuidedSolutionEntry;
    QString SampleProblemEntry;
    QString Correlation;
    TQVKMediaGroups MediaGroups;
    // The package's guided solution is shown in place of the exercise.
    bool GuidedSolutionShown = false;
    bool TestMode = false;
    bool HomeworkMode = false;
    // A print run is loading problems: LoadFile then leaves the mode flags
    // and FileName alone, and nothing is displayed after the load.
    bool Printing = false;
    // The assignment item shown (-1: a single problem); handed to
    // OnGetReviewData.
    int ItemIndex = -1;
    // A similar-exercise restart is running: saved answers are not applied.
    bool SimilarRestart = false;

    // ---- settings copied into every problem --------------------------------------
    bool PreviewTestItem = false;
    QString MathServer;
    QPointer<QObject> HostControl;
    bool RandomInitialValues = true;
    bool AggressiveRecording = false;
    bool SICommaFormatting = false;
    bool SICommaDecimal = false;
    // The host posts answers to a server (not a preview).
    bool HasSubmitURL = false;
    // The player's version: written into every saved answer state and shown
    // in the About box.
    QString VersionText;

    // ---- display switches (the form shows the tools they name) -------------------
    bool ShowVideo = true;
    bool ShowTextBook = true;
    bool ShowAnimation = true;
    bool ShowAskInstructor = true;
    bool ShowPrint = true;
    bool ShowGrapher = true;
    bool ShowSpreadSheet = true;
    bool ShowCalculator = true;
    bool ShowStepByStep = true;
    bool ShowKeyConcepts = true;
    bool ShowDemoDoc = true;
    bool ShowStatExplore = true;
    bool ToolPaletteEnabled = true;

    // ---- events (each fired only when set) -----------------------------------------
    // A problem was displayed (the host's problem-loaded handling).
    std::function<void()> OnAfterDisplay;
    // A load has ended (shown or failed): what waited for it may go on.
    std::function<void()> OnLoadOver;
    // "Try Again" on the load-error page: the host downloads and loads again.
    std::function<void()> OnReload;
    // Asks the host for the saved answers of item ItemIndex; FileName comes
    // back empty when there are none. The panel deletes the file once read.
    // An Exception raised here (the answers exist but could not be fetched)
    // fails the load: the load-error page shows and no problem is kept.
    std::function<void(int ItemIndex, QString &FileName)> OnGetReviewData;
    std::function<void()> OnGraphHelp;
    std::function<void(const QString &LinkName, const QString &LinkText)> OnLinkClicked;

    // ---- the current problem -----------------------------------------------------------
    // Null after a failed load until the next load makes a new one.
    TQVKProblem *Problem() const { return m_Problem.get(); }
    // A new problem wired to the panel and carrying its settings.
    virtual std::unique_ptr<TQVKProblem> CreateProblem();
    // Makes Problem the current one and returns the one it replaces.
    virtual std::unique_ptr<TQVKProblem> SetProblem(std::unique_ptr<TQVKProblem> AProblem);
    // The style sheet given to every problem before it loads.
    virtual const TQVKStyleSheet &GetStyleSheet() const { return m_StyleSheet; }
    // The writer every problem saves its answer state with (made on first
    // use, owned by the panel).
    TXMLFormat *GetReviewFormat();

    // ---- loading ----------------------------------------------------------------------------
    // Loads a package or a plain document; a failure frees the problem and
    // shows the load-error page.
    void LoadFile(const QString &AFileName, bool ATestMode, bool AHomeworkMode);
    // Reads FileName as a package and loads its exercise; false (never an
    // exception of the player's own) when it is not a package that loads.
    bool LoadPackage(const QString &AFileName);
    // Reads the manifest into the panel's entry names, correlation, media
    // and the problem's book reference; true when its root is "corvpackage"
    // of type "kvx".
    bool ReadManifest(TZipArchive &Zip);
    // Loads one entry of Zip into the current problem through a temporary
    // file that is removed afterwards, whatever happened. Raises Exception
    // when the entry is missing, damaged, over the caps or not a problem.
    void LoadPackageEntry(TZipArchive &Zip, const QString &EntryName);
    // A problem document held in memory. InitialValueIndex and
    // UsingInitialValues are applied when not -1.
    // Files: where the pictures its rich text names are read from (none:
    // not read).
    void LoadStream(const QByteArray &Stream, bool ATestMode, int InitialValueIndex, int UsingInitialValues,
                    bool AHomeworkMode, std::shared_ptr<const TQVKDocumentFiles> Files = nullptr);
    // Saved answers, display, refresh.
    virtual void AfterLoad();
    // Loads the current document again.
    void Reload();

    // ---- the package's other documents ---------------------------------------------------------
    // Each takes its entry from FileName again; a package file that is gone
    // or damaged raises Exception.
    void OpenExercise();
    void OpenGuidedSolution(bool InWindow);
    void OpenSampleProblem(const QString &Title);
    // The guided solution in a file the host downloaded, in place of the
    // exercise. When it does not load, the exception reaches the caller and
    // the exercise stays current.
    // Files: where the pictures its rich text names are read from (none: a
    // download has no folder of its own).
    void LoadGuidedSolution(const QString &AFileName, std::shared_ptr<const TQVKDocumentFiles> Files = nullptr);
    // The sample problem in a file the host downloaded, shown through the
    // sample window; Files as for the guided solution.
    void LoadSampleProblem(const QString &AFileName, const QString &Title,
                           std::shared_ptr<const TQVKDocumentFiles> Files = nullptr);
    // The files beside an entry of the package file PackageFile (none when
    // it does not open).
    static std::shared_ptr<const TQVKDocumentFiles> PackageEntryFiles(const QString &PackageFile,
                                                                     const QString &EntryName);
    bool CanOpenGuidedSolution() const { return !GuidedSolutionEntry.isEmpty(); }
    bool CanOpenSampleProblem() const { return !SampleProblemEntry.isEmpty(); }

    // ---- media ----------------------------------------------------------------------------------------
    void AddMedia(const QString &ContentType, const QString &ServerName, const QString &Title, const QString &Url);
    // 0 when the content type was never named.
    int GetMediaCount(const QString &ContentType) const;
    // Empty when the content type was never named; an index outside its
    // group raises EListError.
    void GetMedia(const QString &ContentType, int Index, QString &Text) const;

    // ---- settings ---------------------------------------------------------------------------------------
    void SetPreviewTestItem(bool Value);
    void SetMathServer(const QString &Value);
    void SetHostControl(QObject *Value);
    void SetRandomInitialValues(bool Value);
    void SetAggressiveRecording(bool Value);
    void SetSICommaFormatting(bool Value);
    void SetSICommaDecimal(bool Value);
    void SetVersionText(const QString &Value);

    // ---- the page -----------------------------------------------------------------------------------------
    // Removes everything of the previous page (the form destroys the
    // controls of its display panel).
    virtual void ClearPage();
    // The load-error page: the form builds it (the text LoadErrorText and a
    // "Try Again" button wired to TryAgainClicked); here it is recorded.
    // Unless Printing, AfterDisplay follows.
    virtual void ShowLoadError();
    bool LoadErrorShown() const { return m_LoadErrorShown; }
    // What made the last load fail (for the host's log; the page shows
    // LoadErrorText only).
    QString LoadErrorMessage() const { return m_LoadErrorMessage; }
    // The "Try Again" button: the reload request is posted, so the page and
    // its button are gone before the host loads again; it fires OnReload
    // from the event loop, and not at all when the panel is destroyed first.
    void TryAgainClicked();
    bool IsLoading() const { return m_Loading; }
    // The one rule of every wait: a request the page started (a post, a
    // download, a print header; the host marks them, with the dialogs
    // between their tries), any other wait for a server (a math image's),
    // or a load of the page runs. A wait blocks in a nested event loop,
    // where clicks, keys and timers still arrive, and its caller goes on
    // with the problem and its page once the reply is in. Meanwhile every
    // action that would load, reload or replace them, move the problem's
    // steps on (whose record could not be posted), or open a window that
    // takes an answer the page may already have posted, does nothing.
    bool RequestRunning() const;
    void SetRequestRunning(bool Value) { m_RequestRunning = Value; }

    // ---- assignment items ------------------------------------------------------------
    // The list in list order; empty for a single problem.
    std::vector<std::unique_ptr<TQVKExerciseInfo>> Items;
    // Test and homework: one slot per item (see the head of this file).
    std::vector<std::unique_ptr<TQVKProblem>> ItemProblems;
    // Homework: one slot per item.
    std::vector<std::unique_ptr<TQVKProblemInfo>> ItemPackages;
    // Handed in: set by the host, by submitting or by the server's report;
    // it stays on.
    bool ReviewMode = false;
    bool PartialCredit = false;
    bool UseOrdinals = false;
    bool NoRetries = false;
    bool ProfView = false;
    // An instructor grades essays in the test's status panel.
    bool GradeEssay = false;
    QString HandedInText;
    bool ServerHandedIn = false;
    // Seconds.
    int TimeSpent = 0;
    // The parameters of the last record posted to the course server, one
    // "name=value" line each, values as sent (URL-encoded); empty until a
    // record is made. The host reads them through GetResultsParam.
    QStringList ResultsParams;
    // The value of Name (letter case aside) in ResultsParams; empty when
    // absent.
    QString ResultsParam(const QString &Name) const;
    int TimeLimit = 0;
    bool ShowTime = false;
    // The objective whose items the navigation bar shows (-1: all).
    int ObjectiveId = -1;
    // The steady clock's milliseconds when the test was started.
    qint64 TestStartTicks = 0;
    // Milliseconds of a steady clock; tests install their own.
    std::function<qint64()> Clock;

    // A spare record (owned by the panel, Id Index + 1) when there is no list.
    TQVKExerciseInfo *GetItem(int Index);
    // Null when ItemIndex is outside Items.
    TQVKExerciseInfo *GetCurrentItem();
    int GetItemCount() const { return int(Items.size()); }
    int GetItemProblemCount() const { return int(ItemProblems.size()); }
    int GetAttemptedCount() const;
    void AddItem(std::unique_ptr<TQVKExerciseInfo> Info);
    void ClearItems();
    void SetObjectiveId(int Id) { ObjectiveId = Id; }
    // The slot the current problem belongs to; -1 when the panel owns it.
    int ProblemSlot() const { return m_ProblemSlot; }
    // The problem of slot Index, lent or parked; null when not loaded.
    TQVKProblem *ItemProblem(int Index) const;
    const TQVKReviewSummary &ReviewSummary();

    virtual void StartExerciseList(int Index);
    void StartHomework(int Index);
    void StartTest(int Index);
    void ShowExerciseItem();
    void ShowHomeworkItem();
    void LoadHomeworkItem(int Index);
    void ShowTestItem();
    // Loads test item Index into its slot as the current problem (a failed
    // load leaves the slot empty).
    void LoadTestItem(int Index);
    // Both loads in one: a test item's problem takes the panel's review mode
    // and its file is deleted once read; a homework item's package record is
    // kept for its guided solution and sample problem.
    void LoadAssignmentItem(int Index, bool Test);
    void GoToExerciseItem(int Index);
    void GoToHomeworkItem(int Index);
    void GoToTestItem(int Index);
    void GoToItemNumber(int Number);
    void NextQuestion();
    void PrevQuestion();
    // Grades and reports the test item being left; false keeps the student
    // on it.
    virtual bool LeaveItem();
    // True when the student may leave the current item.
    bool ConfirmLeave(bool ReportOnLeave);
    bool IsNotCompleted();
    bool ReportHomeworkItem();
    bool IsHomeworkReview() const;
    void ConfirmSubmitTest();
    void SubmitTest(bool TimedOut);
    void ShowHandedInSummary();
    void ReviewTest();
    void DoSubmitHomework();
    void BuildReviewSummary(const QString &AHandedInText, int ATimeSpent);
    // Grade -1.0: no grade. False when the host did not take it.
    bool SubmitGrade(double Grade);
    void DoNextExercise();
    void DoNextObjective();
    void DoPrevObjective();
    void NavButtonClick(QObject *Button, TQVKExerciseInfo *Info);
    // The clock's milliseconds now.
    qint64 Now() const;
    // A move between items (or a submission) runs.
    bool IsMoving() const { return m_Moving; }

    // The dialogs' kinds (for the message presenter) and texts.
    static const QString LeaveTestKind, LeaveTestText, LeaveKind, LeaveText, SubmitKind, SubmitFormat;

    // ---- events of the assignment (each fired only when set) -----------------------------
    std::function<void()> OnNextExerciseRequest;
    std::function<void()> OnNextObjective;
    std::function<void()> OnPrevObjective;
    std::function<void(QObject *Button, TQVKExerciseInfo *Info)> OnNavButton;
    // Handled comes in false; true keeps the panel from going to item 1.
    std::function<void(bool &Handled)> OnReviewTest;
    std::function<void()> OnSubmitTest;
    std::function<void()> OnSubmitHomework;
    // Grade -1.0: no grade; true when the host posted it.
    std::function<bool(double Grade)> OnGradeEssay;
    // The file of item Index; empty when there is none.
    std::function<void(int Index, QString &FileName)> OnGetItemFile;
    std::function<void(int Index, QString &Text)> OnGetQuestionHeader;

protected:
    // Yes/No question through the form's dialog; true for Yes. BackOut is
    // the answer Escape and the box's close give (AskYesNoBox). Without a
    // form the answer is No.
    virtual bool AskYesNo(const QString &Kind, const QString &Text, TYesNo BackOut);
    // The test was handed in while a question of AskYesNo may be open: it
    // closes unanswered, since leaving an item or handing in means nothing
    // any more.
    virtual void CloseQuestion() {}
    // The test is being handed in: every window opened from the page closes
    // before the item is recorded, those over an answer as with their OK so
    // that what the student did there is graded (the problem's windows
    // here; the form adds its own).
    virtual void CloseItemWindows();
    // The student leaves the item (another item, Submit Work, Similar
    // Exercise): its windows close as at a hand-in, before the item is
    // recorded, but the player's own tools (the calculator, the Tool
    // Palette), which serve every item, stay.
    virtual void CloseLeftItemWindows();
    // The frame around the items follows the mode and the list.
    virtual void BuildNavigation() {}
    virtual void UpdateScores() {}
    virtual void UpdateTime() {}
    virtual void UpdateFrame() {}
    // The page of a slot's problem becomes the one shown (-1: none).
    virtual void ShowItemPage(int Slot) { (void)Slot; }
    // Every slot's problem was freed: their pages go.
    virtual void ItemPagesFreed() {}
    // The test summary page on the display panel.
    virtual void ShowSummaryPage() {}
    // The slot's problem shown again with its answers and progress.
    virtual void Redisplay();
    // ParkProblem is taking the current problem off the panel to keep it.
    bool Parking() const { return m_Parking; }
    // The item's package state back in the panel.
    void RestoreItemPackage();
    // Gives the current problem back to its slot, or frees it when the
    // panel owns it; no problem is current afterwards.
    void ParkProblem();
    // Parks the current problem and frees every slot, each problem once.
    void FreeItemProblems();
    // Makes the problem held in Slot the current one again without showing
    // it anew (its page still holds it); with none there, no problem is
    // current.
    void LendSlotProblem(int Slot);
    // The host's file for item Index; empty when none.
    QString ItemFile(int Index);

protected:
    // The object problems are displayed into (the form's display panel).
    virtual QObject *DisplayPanel() { return Page ? Page.data() : this; }
    virtual void AfterDisplay();
    virtual void DisplayHook() {}
    // Hooks of the windows that host a second panel: the sample window is
    // given the document's bytes, the "Help Me Solve This" window a file
    // that is removed once it returns.
    virtual void ShowSampleProblem(const QByteArray &Stream, const QString &Title);
    virtual void CloseSampleWindow() {}
    virtual void ShowHelpWindow(const QString &AFileName);
    // Hooks of checking and status, assignment items and printing.
    virtual void SetupToolPalette() {}
    virtual void UpdateAll() {}
    virtual void ProblemChanged() {}
    virtual void RequestDetour(const QString &StepName) { (void)StepName; }
    virtual void SimilarExercise() {}
    // The current item's saved record of a shown guided solution (homework).
    virtual void SetItemGuidedSolutionShown(bool Value);
    // The current problem is the handed-in copy of a homework item.
    virtual bool ProblemIsHandedInCopy() const;
    void DoGraphHelp();
    void DoLinkClicked(const QString &LinkName, const QString &LinkText);
    void DoTryAgain();

    // Where the sample problem being shown reads its pictures from.
    std::shared_ptr<const TQVKDocumentFiles> m_SampleFiles;

private:
    void CopySettingsInto(TQVKProblem &AProblem);

    std::unique_ptr<TQVKProblem> m_Problem;
    std::unique_ptr<TXMLFormat> m_ReviewFormat;
    TQVKStyleSheet m_StyleSheet;
    bool m_Loading = false;
    bool m_RequestRunning = false;
    bool m_Creating = false;
    bool m_LoadErrorShown = false;
    QString m_LoadErrorMessage;
    // Why the last file that opened as an archive did not load as a package.
    QString m_PackageError;
    int m_ProblemSlot = -1;
    bool m_Moving = false;
    bool m_Parking = false;
    std::unique_ptr<TQVKExerciseInfo> m_SpareItem;
    std::unique_ptr<TQVKReviewSummary> m_ReviewSummary;
};

// What the host program calls to open a file that may be a package or a
// plain document. Panel owns the loaded problem and the package state
// (entries, media) for as long as the caller keeps it; Problem is null when
// the load failed, and Error then holds the load-error page's text followed
// by what went wrong.
// (Page: see LoadProblemOrPackage.)
struct TQVKLoadResult
{
    std::unique_ptr<TQVKProblemPanelBase> Panel;
    TQVKProblem *Problem = nullptr;
    QString Error;
};
// Page: the widget the problem is displayed on (its frames are built there
// and its first step shown); none displays without a page.
TQVKLoadResult LoadProblemOrPackage(const QString &FileName, bool TestMode = false, bool HomeworkMode = false,
                                    QObject *Page = nullptr);
