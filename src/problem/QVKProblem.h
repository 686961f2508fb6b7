#pragma once
// The problem document: one exercise as the student plays it. It owns the
// parts that hold the content (the window manager with windows and steps,
// the controller with the script, the object manager with the named content
// objects, the model manager; the layout manager joins when it is built),
// the state of play, the meta data and the style sheet; it reads and writes
// the problem XML (root "qvk") and the saved answer state, draws the random
// values, keeps the load messages and the log, and answers the
// expression engine's questions (IQVKProblem) about objects, numbers, models
// and the math server.
//
// The shell creates one document per problem, sets its settings and
// handlers, loads a file, and calls Display. Everything runs on the
// user-interface thread.
//
// Load failures: a file that cannot be opened raises and leaves the document
// as it was; anything after the reset (XML that is not well-formed, a wrong
// document element, a reader's error) raises and leaves the document reset
// and partly read. Parser complaints that let the parse go on, unknown
// elements and objects that fail to load are load messages; values that
// cannot be drawn are log lines.
//
// Where the bodies live: loading, settings, values, the log and the
// expression engine's questions in QVKProblem.cpp; rich text, the page and
// the display side of a step in QVKProblemPage.cpp; the saved answer state in
// QVKReviewData.cpp; socratic points, hints, navigation and the rendering of
// the steps shown in QVKSocraticPlay.cpp.

#include "problem/IQVKProblemHost.h"
#include "problem/QVKDocumentFiles.h"
#include "problem/QVKElement.h"
#include "problem/QVKModalResult.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKSocratic.h"
#include "problem/QVKStep.h"
#include "problem/QVKStyleSheet.h"
#include "richtextxml/RVXmlPictures.h"
#include "utils/HostHooks.h"

#include <QHash>
#include <QIODevice>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class IQVKMathTextClient;
class TQVKController;
class TQVKLayoutManager;
class TRichViewXML;
class TRVDocument;
class TRVItem;
class TRVItemContainer;
class TRVStyle;
class TXMLTag;
class TXmlParser;
class TQVKModelManager;
class TQVKStep;
class TQVKValue;
class TQVKWindowManager;
class TXMLFormat;

class TQVKMessage;

// One answer's record in the answer statistics.
struct TQVKAnswerStatInfo
{
    QString Name;
    std::uint8_t HintFlag = 0;
    QString OutputText;
    QString ResponseText;
    bool Correct = false;
};

enum TQVKProblemState { qvkNotStarted, qvkWaitingInput, qvkPaused, qvkComplete, qvkWaitingHint };
enum TQVKUsingInitialValues {
    qvkRandomValues,
    qvkDefaultInitialValues,
    qvkRandomInitialValues,
    qvkCustomInitialValues
};
// The subject setting: selects whether "toolbuttons" carries "show".
enum TQVKSubject { qvkSubjectMath, qvkSubjectEcon, qvkSubjectFinance, qvkSubjectAccounting };

// The question types of the "qtype" meta, in set order.
struct TQVKQuestionInfo
{
    const char *Code;
    const char *DisplayName;
};
extern const TQVKQuestionInfo QVKQuestionTypes[17];

class TQVKProblem : public TQVKElement, public IQVKProblemHost
{
public:
    TQVKProblem();
    ~TQVKProblem() override;

    // The subject setting of the whole player: accounting.
    static TQVKSubject Subject;
    // The folder a document's DTD is looked up in: the program's own folder
    // unless set (tests set it).
    static QString DtdFolder;

    // ---- published settings (defaults as the shell finds them) -------------
    TColor ActiveBorderColor = RGBColor(51, 102, 204);
    TColor ActiveAccountingColor = RGBColor(0, 0, 0);
    TColor InActiveBorderColor = RGBColor(192, 192, 192);
    bool ShowInactiveBorder = true;
    QPointer<QObject> InputMarker;
    TColor AnsweredColor = RGBColor(217, 226, 241);
    TColor WrongColor = RGBColor(191, 35, 36);
    TColor RightColor = RGBColor(0, 0, 0);
    bool ItalicVariables = false;
    TColor AuthoringVarBackground = RGBColor(210, 230, 255);
    TColor AuthoringAltBackground = RGBColor(250, 210, 250);
    TQVKProblemType ProblemType = qvkExercise;
    QStringList MetaData;       // name=value lines
    QStringList ToolButtonList; // equation tool buttons offered with answer fields
    bool ShowToolButtons = false;
    bool TestMode = false;
    bool HomeworkMode = false;
    bool ReviewMode = false;
    bool Printing = false;
    QStringList Log;
    int RecalcTries = 0;
    bool Initting = false;
    QString MathServer;
    QPointer<QObject> AXControl;
    QString BookRef;
    QString SourceId;
    QString ExerciseId;
    bool HoldStep = false;
    QString Correlation;
    QString PrintQuestionHeader;
    int MaxPoints = 100;
    double PointMultiplier = 1.0;
    TQVKUsingInitialValues UsingInitialValues = qvkRandomValues;
    int TotalAnswerPoints = 0;
    TCurrencyType Currency = currDollar; // read through CurrencyType()
    bool RandomInitialValues = true;
    bool AggressiveRecording = false;
    QString PlayerVersion;
    // SICommaFormatting and SICommaDecimal are read through the IQVKProblem
    // operations of those names and set with SetSICommaFormatting and
    // SetSICommaDecimal.
    QChar SICommaChar = QLatin1Char(' ');
    int InitialValueIndex = -1;
    int StaticInitialValueIndex = -1;
    bool RecordAnswerStats = false;
    bool FrameSeparators = false;
    int SeparatorWidth = 1;
    int MarkerOffset = 6;

    // ---- state ---------------------------------------------------------------
    QString DocVersion;
    QPointer<QObject> Panel;
    TQVKElement *CurrentStep = nullptr;
    int Tries = 0;
    TQVKProblemState State = qvkNotStarted;
    bool Answered = false;
    bool AllCorrect = true;
    bool Attempted = false;
    // Shown in a test only as the notice that it cannot be a test item: the
    // student never saw its questions, so it records as not attempted.
    bool NotPlayed = false;
    bool IsAlgorithmic = false;
    QString SavedStep;
    TQVKProblemState SavedState = qvkNotStarted;
    int SavedTries = 0;
    bool ReviewDataLoaded = false;
    // Saved answers were asked for and could not be read: the page shows
    // none of the student's work, and its state as it stands would replace
    // that work on the course server. Set by the shell; cleared when the
    // student changes an answer, and by the next load.
    bool ReviewDataUnread = false;
    bool Unroll = false;
    unsigned QuestionTypes = 0; // bit i: QVKQuestionTypes[i]
    bool VersionAtLeast4 = true;
    bool Refreshing = false;
    bool AnswerChecked = false;
    bool Replaying = false;
    // Set by the panel while it checks the answers; the answer controls
    // swallow every key meanwhile, so a second Enter checks nothing twice.
    bool Busy = false;
    // A handed-in homework shown again: its answers are read-only (their
    // controls refuse input) though marks and texts are those of a problem
    // still played. Set by the panel before the load; Similar Exercise
    // clears it and makes every control anew.
    bool HandedInCopy = false;
    // Set by the panel while Check Answer runs (a graph's Enter then checks
    // nothing), and by a graph-drawing answer while its Graph Window is open
    // (the panel's buttons are off meanwhile; the change notification says
    // when it flips).
    bool CheckInProgress = false;
    bool GraphWindowOpen = false;
    // Set by an answer that put its correct answer (a red marker) beside a
    // wrong one; the panel then invites the student to hover the markers.
    bool WrongAnswersShown = false;
    // The open popup message window (at most one), and the graph tool
    // window ("Graph Interactions" or "Data Grapher", its object name).
    QPointer<QObject> PopupMessage;
    QPointer<QObject> GraphToolWindow;
    // The modal window open over an answer (SetAnswerWindow).
    QPointer<QObject> AnswerWindow;
    std::vector<TQVKAnswerStatInfo> AnswerStats;
    void AddAnswerStat(const TQVKAnswerStatInfo &Info) { AnswerStats.push_back(Info); }
    TQVKStyleSheet StyleSheet;
    QHash<QString, TQVKElement *> ElementDictionary; // by lower-case name
    std::unique_ptr<TQVKObjectManager> ObjectManager;
    std::unique_ptr<TQVKWindowManager> WindowManager;
    std::unique_ptr<TQVKController> Controller;
    std::unique_ptr<TQVKLayoutManager> LayoutManager;
    // Made at the first model call after each load (registering the models
    // parses their formulas, a cost most problems never need).
    std::unique_ptr<TQVKModelManager> ModelManager;
    TQVKModelManager &Models();
    std::map<QString, int> UsedGroupPoints; // socratic hint groups

    // ---- events (each fired only when set) -----------------------------------
    std::function<void(TQVKProblem *Sender)> OnChange;
    std::function<bool(TQVKProblem *Sender, int Code)> OnRecord;
    std::function<void(const QString &Name, QObject *Control)> OnEditObject;
    // An answer control asks for Check Answer (Enter with every field filled).
    std::function<void(QObject *Sender)> OnCheckAnswerRequest;
    // A detour link asks for its detour; the shell defers StartDetour.
    std::function<void(TQVKProblem *Sender, const QString &StepName)> OnDetourRequest;
    // A hyperlink in the problem's rich text was clicked.
    std::function<void(TQVKProblem *Sender, const QString &LinkName, const QString &LinkText)> OnLinkClicked;
    std::function<void(TQVKProblem *Sender)> OnGraphHelp;
    // An answer editor's undo state changed.
    std::function<void(TQVKProblem *Sender, QObject *Editor)> OnUndoChanged;
    // Shows a message box of Kind about a fault of the document (the
    // shell's presenter).
    std::function<void(const QString &Message, TMessageKind Kind)> OnErrorMessage;

    // ---- lifecycle -----------------------------------------------------------
    // Reads the file whole and loads it; a file that cannot be opened raises
    // Exception and changes nothing but ReviewDataLoaded.
    // A file larger than MaxFileBytes, or holding a text past the rich-text
    // caps (TRVDocument::MaxItemsPerText, MaxCharsPerText), is refused with
    // an "[Error] " load message, before any of it is read into objects.
    static constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;
    // Saved answers keep at most this many elements inside any one element
    // (a drawing's points, an essay's paragraphs): the rest is left out as
    // the file is parsed, before it costs memory, with a warning.
    static constexpr int MaxSavedChildElements = 100000;
    // The whole of a file the problem reads (a document or saved answers);
    // cannot be opened: Exception. Larger than MaxFileBytes: not read, empty,
    // with its size in TooLargeSize (else 0).
    static QByteArray ReadWholeFile(const QString &FileName, qint64 &TooLargeSize);
    void LoadFromFile(const QString &FileName);
    void LoadFromStream(const QByteArray &Bytes);
    // Where the picture files its rich text names are read from: the
    // folder or package of the document, set by whoever loaded it once the
    // load is done (a load clears it). None: such pictures are not read,
    // and the log says so.
    std::shared_ptr<const TQVKDocumentFiles> DocumentFiles;
    // Starts the problem in Panel: state reset, values drawn, and a problem
    // not meant for tests refused in test mode. The page itself is built by
    // the layout manager and the controller.
    void Display(QObject *APanel);
    // Builds the page in APanel again with the values it has (a value
    // changed by hand shows everywhere): outside homework it starts again
    // at the first step; in homework it is played again, answers marked, to
    // the step it was on.
    void Redisplay(QObject *APanel);
    // New numbers: the log is emptied and every value drawn again.
    void RegenerateValues();
    // Forgets the page and every answer and starts the flow again at its
    // first step with the same values.
    void Clear() override;

    // Settings the shell copies from its own style component.
    void AssignStyleSheet(const TQVKStyleSheet &Sheet);
    // The style sheet as the rich-text views of the page use it (rebuilt
    // from StyleSheet by UpdateViewStyle, which each display calls). The
    // views refer to it: it lives as long as the document.
    TRVStyle &ViewStyle();
    void UpdateViewStyle();

    // ---- rich text ------------------------------------------------------------
    // Loads the rich-text XML after Target's items (an editor is emptied
    // first) joined by Mode, places the controls, formats when asked, and
    // answers the index of the first new item. View is the widget showing
    // Target (controls are made for it); it may be null. Reader errors
    // propagate; the items loaded before the error stay.
    int AppendRichText(TRVDocument &Target, QObject *View, const QString &Xml, bool FormatAfterwards,
                       TQVKNewlineMode Mode);
    // Loads Xml (nothing when empty) after the items, places and formats.
    void LoadRichText(TRVDocument &Target, QObject *View, const QString &Xml) override;
    TRVXMLPictures &RichTextPictures() override { return m_RichTextPictures; }
    // The view's content as rich-text XML: styles by name, no style
    // definitions, no background; symbols as "qvksym".
    void SaveRichText(TRVDocument &Source, QString &Xml);
    // The reader of the picture files a text names, from DocumentFiles;
    // none without them.
    std::function<bool(const QString &Name, QByteArray &Data, QString &Why)> DocumentFileReader() const;
    // Each line a text's load left (a picture file not read) into the log.
    void LogRichTextDiagnostics(const QStringList &Lines);
    QObject *CreateObjectControl(QObject *View, QString &Name, const QString &Params) override;
    // The print engine's handler for a control drawn on a printed page: the
    // object the control was placed for prints it (GetPrintImage); false
    // when the control is not placed for an object, or its object leaves
    // the control to draw itself.
    bool PrintComponent(QObject *Control, QPainter &Painter, const QRect &Rect);
    // The component's callbacks.
    QObject *DoLoadControl(TRichViewXML *Sender, QString &Name, const QString &Params);
    QString DoSaveControl(TRichViewXML *Sender, const QString &Name, QObject *Control);
    void DoUnknownTag(TRichViewXML *Sender, const TXMLTag &Node, TRVItemContainer &RVData, int ItemNo,
                      QString &Text, std::unique_ptr<TRVItem> &Item);
    void DoSaveItem(TRichViewXML *Sender, const TRVItemContainer &RVData, int ItemNo, const TRVItem &Item,
                    TXMLTag &Node);
    void PlaceControls(TRVDocument &Doc, QObject *View, QObject *Control);
    // For a control whose size changed: true while PlaceControls refreshes
    // the controls of View, which then lays View (and, with Relayout, the
    // frames) out once when every control is refreshed; the control need not
    // do it itself. A page of thousands of controls would otherwise be laid
    // out again for each one.
    bool DeferLayout(QObject *View, bool Relayout) override;
    // PlaceControls for the view of every frame that has a panel.
    void RefreshFrames();
    // The labels of every frame's view brought up to date after the answers
    // changed state (RefreshLabels); the answers themselves are left alone.
    void RefreshAnswerLabels();

    // ---- the page ---------------------------------------------------------------
    // The Continue action and the first step of a display: the controller
    // advances until it stops (a step that waits for input and pauses only
    // turns to paused), then focus, layout, recording and notification.
    void NextStep();
    // Adds Xml (a hint's header) to the current step without leaving it.
    void AppendToCurrentStep(const QString &Xml);
    // Shows the detour of the named step (guided solutions only); true.
    bool StartDetour(const QString &StepName);
    // Asks the shell to start the detour (it defers StartDetour).
    void RequestDetour(const QString &StepName);
    // Places the frames again for the page's size.
    void Relayout() override;
    void UpdateActiveFrame();
    // Hides the input marker unless an answer waits for input.
    void UpdateInputMarker() override;
    void FocusFirstAnswer();
    void FocusNextAnswer(QObject *Control);

    // ---- checking and recording ---------------------------------------------
    // The Check Answer action: counts the try, checks the step and shows the
    // feedback; true when the shell should advance.
    bool CheckAnswers();
    bool AllAnswersCorrect();
    void StoreAnswers();
    // Grades every placed answer; with a report, OnRecord gets 1 (all right),
    // -1 (all empty) or 0 and its answer is returned.
    bool GradeAndReport(bool NoReport);
    bool ReportHomeworkResult();
    // Exercises record 1 or 0, or 2 for homework not yet complete.
    bool RecordResult(bool AllAnswersRight);
    void ReportIfDue();
    void ShowCorrectAnswers();
    void ClearAnswers();
    void PrepareRetry();
    bool AllAnswered() override;
    bool AnyAnswered();
    void MarkReviewAnswers();
    void RequestCheckAnswer(QObject *Sender) override;
    void GetInstructionText(QString &Text);

    // ---- socratic play ---------------------------------------------------------
    // The path walked: a taken hint's target, or "<nextstep>" for a
    // Continue; null before the first entry. "<restart>" empties it.
    std::unique_ptr<QStringList> SocraticHistory;
    // The hints taken, with what each cost; null when none was taken.
    std::unique_ptr<std::vector<TQVKSocPointInfo>> TakenHints;
    // Set by the print engine: rendering goes on past steps that stop.
    bool RenderAll = false;
    // With RecordAnswerStats: the step names and hint texts a replay met.
    std::unique_ptr<QStringList> ReplayTrace;

    void RecordSocraticNavigation(const QString &Target);
    void AddTakenHint(const QString &Text, int Points);
    void ClearTakenHints() { TakenHints.reset(); }
    int GetTakenHintCount() const { return TakenHints ? int(TakenHints->size()) : 0; }
    // An empty record outside the list.
    TQVKSocPointInfo GetTakenHint(int Index) const;
    // The shell calls it when the student restarts with new numbers.
    void ResetSocraticMaxPoints();
    // Keeps SocMaxPoints for the current step's solution step: a new
    // solution step starts from its solution hint's points (less its
    // group's booking); on the same one, Points above 0 are taken off.
    void UpdateSocraticMaxPoints(int Points);
    // MaxPoints x PointMultiplier, halves to even.
    int GetSocraticMaxPoints() const;
    // The maximum less every taken hint's points, not below 0; none once a
    // wrong answer has ended a step of an exercise that sells no hints.
    int GetSocraticPointsLeft() const;
    // Whether the socratic exercise has hints to sell: only steps read with
    // socratic data (the finance subject) offer any. One that sells none
    // is played as any exercise: a wrong last try ends its step.
    bool SellsHints() const;
    // A group keeps the first points booked for it.
    void AddGroupPoints(const QString &Group, int Points);
    int GetGroupPoints(const QString &Group) const;
    // The Continue of a socratic exercise: along the navigation targets
    // until a step stops the flow or none is left.
    void FollowSocraticNavigation();
    // A link hint taken: its header joins the current step, whose answers
    // come back for another try.
    void ShowHintLink(const QString &Xml, int Points);
    // A hint that navigates, or a wrong answer that sends the student on:
    // the step's answers are left (kept), the target shown with HeaderXml
    // before it, and its own targets followed (a cycle ends at the first
    // name visited twice). Complete: a dead end completes the problem.
    void NavigateSocratic(const QString &Target, int Points, const QString &HeaderXml, bool Complete);
    // Plays the saved history again after the first step is shown; a
    // history entry whose hint no longer exists ends it with a warning.
    void ReplaySocraticHistory();

    // ---- rendering the shown steps (for printing) -----------------------------
    // Where one frame's steps are rendered: a document and the widget
    // showing it (controls are made for it; may be null).
    struct TRenderView
    {
        TRVDocument *Document = nullptr;
        QObject *View = nullptr;
    };
    // Renders every step shown so far, detours and taken hints included,
    // into Views (indexed like the layout's frames; a step whose window no
    // frame shows is skipped). The state of play is restored afterwards,
    // also when rendering fails.
    void RenderShownSteps(const std::vector<TRenderView> &Views);
    // The printing twin of ShowStep: true when the step stops the flow (or
    // is no step).
    bool ShowStepInView(const TRenderView &View, const QString &StepName, const QString &Prefix);
    void RenderHintLink(TRVDocument &Document, QObject *View, const QString &Xml, int Points);
    void RenderSocraticSteps(TRVDocument &Document, QObject *View, const QString &Target, const QString &HeaderXml,
                             int Points);

    // ---- popup windows ----------------------------------------------------------
    // Closes the open popup message, opens one for Xml (Width characters, 70
    // when not positive) and records it. Modal: its modal result
    // (TQVKModalResult; qvkModalDetour when Need Help started a detour);
    // otherwise qvkModalNone.
    int ShowPopupMessage(const QString &Xml, bool Modal, int Width);
    void ClosePopupMessage() override;
    // "Please try again." bold and centred, 40 characters wide.
    int ShowTryAgain(bool Modal);
    // The hint confirmation dialog: qvkModalOK, or qvkModalClosed for
    // Cancel.
    int ConfirmHint(const QString &Xml, int Width);
    // The correct-answer popup, modal.
    void ShowCorrectPopup();
    // At most one graph tool window; one of the other kind is freed first.
    void ShowGraphInteractions(TQVKNamedObject *Graph, QObject *GraphControl) override;
    void ShowDataGrapher(TQVKNamedObject *Graph, QObject *GraphControl) override;
    void CloseGraphToolWindow();
    QObject *FindEditingGraphControl();
    // Every window opened from the page closes before a hand-in records the
    // problem: the window open over an answer as with its OK, so that what
    // the student drew or moved there is graded and posted; the graph tool
    // window, the popup message and the popup steps' windows as with Close.
    void CloseWindows();

    // ---- event relays --------------------------------------------------------
    void DoGraphHelp() override;
    void DoEditObject(const QString &AName, QObject *Control);
    void DoLinkClicked(const QString &LinkName, const QString &LinkText);
    void DoUndoChanged(QObject *Sender, QObject *Editor);

    // The windows and widgets the model reaches without knowing them,
    // installed by the page code (InstallQVKFramePanels). Each may be empty:
    // then nothing is shown (a modal popup answers 0) and nothing focused.
    struct TPopupHooks
    {
        // Makes a popup message window over the panel for Message, or for
        // Xml when Message is null, records it in PopupMessage and runs it
        // (modal: its result) or shows it (0).
        std::function<int(TQVKProblem &, TQVKMessage *Message, const QString &Xml, bool IsRight, int Width, bool Modal)>
            ShowPopupMessage;
        std::function<void(TQVKProblem &)> ShowCorrectPopup;
        std::function<int(TQVKProblem &, const QString &Xml, int Width)> ConfirmHint;
        // A new graph tool window of Kind ("Graph Interactions", "Data
        // Grapher"), given the graph and shown.
        std::function<QObject *(const QString &Kind)> CreateGraphTool;
        std::function<void(QObject *Window, TQVKNamedObject *Graph, QObject *GraphControl)> SetGraph;
    };
    static TPopupHooks PopupHooks;
    struct TFocusHooks
    {
        std::function<bool(QObject *Control)> CanFocus;
        // The control's rectangle in screen coordinates.
        std::function<QRect(QObject *Control)> ScreenRect;
        std::function<void(QObject *Control)> SetFocus;
        std::function<bool(QObject *Control)> HasFocus;
        // The panel's form is visible (and the panel can take the focus).
        std::function<bool(QObject *Panel)> PanelShown;
        std::function<void(QObject *Widget)> FocusWidget;
        std::function<void(QObject *Marker, bool Visible)> ShowMarker;
        // The control that takes the keys for an answer control (the one it
        // hands them to, if any).
        std::function<QObject *(QObject *Control)> FocusControl;
        // Puts Marker beside the line Y pixels below Control's top: its
        // middle on that line, its left MarkerOffset pixels left of the
        // frame that holds Control, and shows it. False, with the marker
        // left as it was, when Control stands in no frame.
        std::function<bool(QObject *Marker, QObject *Control, int Y, int MarkerOffset)> PlaceMarker;
    };
    static TFocusHooks FocusHooks;
    // The "Preview Log" window (made by the page code through LogWindowHook):
    // one window, kept while it is open, growing with every logged line.
    void ShowLogWindow(const QString &Caption = QString());
    QPointer<QObject> LogWindow;
    struct TLogWindowHooks
    {
        // Opens (Window null) or raises the window; answers it.
        std::function<QObject *(QObject *Window, const QStringList &Lines, const QString &Caption)> Show;
        std::function<void(QObject *Window, const QString &Line)> AddLine;
    };
    static TLogWindowHooks LogWindowHooks;

    // ---- elements and objects ------------------------------------------------
    // Raises "Element with name %s already exists." when another element has
    // the name.
    void RenameElement(TQVKElement *Element, const QString &NewName);
    TQVKElement *FindElement(const QString &AName) const;
    TQVKNamedObject *FindObject(const QString &AName) const override;
    // Appends the name and object of every object of class T (or derived).
    template <class T>
    void GetObjectsOfClass(QList<QPair<QString, T *>> &List) const
    {
        for (const auto &object : ObjectManager->Holder->Components)
            if (T *o = dynamic_cast<T *>(object.get()))
                List.append({o->Name(), o});
    }
    bool HasEssay() const;
    // The first essay among the answer controls placed on the page; null
    // when none is placed.
    TQVKNamedObject *FindEssay() const;
    bool HasAccountingTable() const;
    void ResetArrays() override;
    double GetEarnedPoints() const;
    void AddAnswerPoints(int Points) override;
    // 100 when complete; otherwise the controller's share of display
    // actions done.
    int GetProgressPercent() const;
    bool AnswersEditable() const override;
    void AnswerChanged() override;
    void NotifyChange() override;
    void SetState(TQVKProblemState AState) { State = AState; }
    int ChooseInitialValueIndex(int Count);
    void SetStaticInitialValueIndex(int Index);
    void SetUsingInitialValues(TQVKUsingInitialValues Value) { UsingInitialValues = Value; }
    // BookRef + ": " + SourceId, or SourceId alone.
    QString MathClientSource() const override;

    // ---- windows, steps and the script ----------------------------------------
    // The element of that name when it is a step; null otherwise.
    TQVKStep *FindStep(const QString &AName) const;
    // Each window's steps in script order, detours nested (after reading
    // and whenever the script changes).
    void ReorderSteps();
    // The controller's step names in script order.
    void GetScriptStepNames(QStringList &List) const;
    // Shows a step on the page and answers whether the flow stops there
    // (it waits for answers or pauses). The page's own display is installed
    // in StepDisplay by the code that builds the page; without one the step
    // becomes the current step and the flow goes on.
    bool ShowStep(const QString &StepName, const QString &Prefix, bool NewLine);
    std::function<bool(const QString &StepName, const QString &Prefix, bool NewLine)> StepDisplay;

    // ---- saved answer state ----------------------------------------------------
    // The shell's pretty-printer for saved answer states (not owned), or
    // null for the DOM's own writer.
    TXMLFormat *ReviewFormatter = nullptr;
    int SocMaxPoints = 0;
    QString SocLastSolStep;
    // The state of play and every object's answer as a "kvxreviewdata"
    // document in plain ASCII: every other character of a text or an
    // attribute value is a character reference, so the text survives the
    // course server's byte-wise URL encoding (what is posted reads back as
    // what was saved).
    void SaveReviewDataToString(QString &Text);
    QByteArray SaveReviewData();
    // Raises Exception when the stream refuses the bytes.
    void WriteReviewData(QIODevice &Stream);
    // Reads a saved answer state after loading and before Display. A file
    // that cannot be opened or text that is not XML raises, and nothing of
    // it is applied; a document element of another name is ignored.
    void LoadReviewDataFromFile(const QString &FileName);
    void LoadReviewDataFromStream(const QByteArray &Bytes);
    void ReadReviewData(TXmlNode Element);
    // "socraticsteps": one "socstep" per history entry, its "navto" the
    // entry; reading empties the history first and records each entry.
    void WriteSocraticSteps(TXmlNode Element);
    void ReadSocraticSteps(TXmlNode Element);

    // ---- XML -----------------------------------------------------------------
    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Element) override;
    // The whole document as UTF-8 XML.
    QByteArray SaveToBytes();
    void ReadMeta(TXmlNode Element);
    void WriteMeta(TXmlNode Root);
    void RemoveUrlMeta();
    // Distinct object kinds, sorted without regard to case.
    void GetObjectKinds(QStringList &List) const;
    QString GetQuestionTypesText() const;
    void SetQuestionTypesText(const QString &Text);
    void ReadToolButtons(TXmlNode Element);
    void WriteToolButtons(TXmlNode Element);
    void ReadStyles(TXmlNode Element) { StyleSheet.ReadStyles(Element); }
    void WriteStyles(TXmlNode Element) { StyleSheet.WriteStyles(Element); }
    // A meta value by name (case ignored); empty when absent.
    QString MetaValue(const QString &AName) const;
    // Sets a meta entry; an empty value removes it.
    void SetMetaValue(const QString &AName, const QString &Value);

    // ---- log and load messages -----------------------------------------------
    // The time of day ("3:07:45 PM"), a tab and the message; an empty
    // message gives an empty line; BlankLineFirst adds an empty line before.
    void LogMessage(const QString &Message, bool BlankLineFirst) override;
    void LogWarning(const QString &Message) override;
    // A line in the log per reference to a lone UTF-16 half the parse read
    // as U+FFFD.
    void LogLoneHalves(const TXmlParser &Parser);
    // "[Error] " + Message in the load messages, then TQVKParseException.
    [[noreturn]] void ParseError(const QString &Message);
    static QString OversizedText(TXmlNode Root);
    // A node a reader does not know: nothing for comments and text; two
    // entries for an element ("[Unknown Element]", then its XML); one
    // "Unknown Node] " entry for anything else.
    void LogUnknownNode(TXmlNode Node) override;

    // ---- IQVKProblem ---------------------------------------------------------
    // Every "~name", "~name.property" and "~[name]" reference to an object
    // replaced by the object's text (Flags: evf*); unknown names stay as
    // typed, a reference that leads back to itself is left as typed, and an
    // object's own failure reaches the caller.
    QString ExpandVariablesEx(const QString &Text, int Flags) override;
    void GetObjectValue(const QString &AName, bool Raw, TQVKValue &Value) override;
    void GetObjectExprValue(const QString &AName, TQVKValue &Value) override;
    void GetObjectMarkupText(const QString &AName, QString &Text) override;
    bool FindInputField(const QString &AName, int &AnswerRule) override;
    QString FormatNumber(const QString &Template, double Value) override;
    QString FormatNumberByTemplate(const TKVNumberTemplate &Template, double Value) override;
    // The math server's text in the player's display form (equation markup).
    QString MathTextToExprText(const QString &Text) override;
    long double ParseNumber(const QString &Text) override;
    TCurrencyType CurrencyType() override { return Currency; }
    bool SICommaFormatting() override { return m_SICommaFormatting; }
    QString GetThousandsSeparator() override;
    bool SICommaDecimal() override { return m_SICommaDecimal; }
    void SetSICommaFormatting(bool Value) { m_SICommaFormatting = Value; }
    void SetSICommaDecimal(bool Value) { m_SICommaDecimal = Value; }
    void LogMessage(const QString &Message) override { LogMessage(Message, false); }

    // ---- the rest of what answers and graphs may ask (IQVKProblemHost) --------
    bool IsPrinting() const override { return Printing; }
    bool InTestMode() const override { return TestMode; }
    bool InReviewMode() const override { return ReviewMode; }
    bool IsCheckInProgress() const override { return CheckInProgress; }
    TColor GetAnsweredColor() const override { return AnsweredColor; }
    TKVEqFont FirstStyleFont() const override { return StyleSheet.FirstStyleFont(); }
    QChar GetSICommaChar() const override { return SICommaChar; }
    QObject *PanelObject() const override { return Panel.data(); }
    void NoteWrongAnswersShown() override { WrongAnswersShown = true; }
    bool HasObjects() const override { return ObjectManager != nullptr; }
    QString GetMathServer() const override { return MathServer; }
    QObject *GetAXControl() const override { return AXControl.data(); }
    bool PreviewingTestItem() const override { return ObjectManager && ObjectManager->PreviewTestItem; }
    void SetGraphWindowOpen(bool Open) override { GraphWindowOpen = Open; }
    void SetAnswerWindow(QObject *Window) override { AnswerWindow = Window; }
    TQVKProblemType GetProblemType() const override { return ProblemType; }
    TColor GetActiveBorderColor() const override { return ActiveBorderColor; }
    TColor GetActiveAccountingColor() const override { return ActiveAccountingColor; }
    bool ItalicizesVariables() const override { return ItalicVariables; }
    bool IsBusy() const override { return Busy; }
    bool IsHandedInCopy() const override { return HandedInCopy; }
    bool AnswersReadOnly() const override { return HandedInCopy || ReviewMode; }
    TRVStyle &GetViewStyle() override { return ViewStyle(); }
    void UndoChanged(QObject *Editor) override
    {
        if (OnUndoChanged)
            OnUndoChanged(this, Editor);
    }
    QList<TQVKControlInfo *> PlacedAnswerControls() const override;
    TQVKControlInfo *FindControlInfo(QObject *Control) const override;
    void ForgetControl(QObject *Control) override;
    void SetPopupMessage(QObject *Window) override { PopupMessage = Window; }
    bool HandlesCheckRequests() const override { return bool(OnCheckAnswerRequest); }
    bool CheckEquivalent(const QString &Response, const QString &Answer) override;
    bool CheckSymbolicEquation(const QString &Response, const QString &Solution, int Rule) override;
    int GetModelArgCount(const QString &AName) override;
    void EvaluateModel(const QString &AName, const TQVKValue &Args, TQVKValue &Result) override;
    // One client for the whole document, set up from MathServer, AXControl
    // and MathClientSource at each request.
    QString RequestMathText(const QString &Expr, bool Evaluate) override;

    // Element protocol: forwarded to the parts.
    void ElementRenamed(const QString &OldName, const QString &NewName) override;
    void ObjectRenamed(const QString &OldName, const QString &NewName) override;
    void ElementDeleted(const QString &AName) override;
    void ClearUndo() override;
    void ImportFromExercise(TQVKProblem *Exercise) override;

protected:
    TQVKProblem *AsProblem() override { return this; }

private:
    void Reset();
    void CreateParts();
    // The display side of ShowStep once the page has frames.
    bool ShowStepOnPage(const QString &StepName, const QString &Prefix, bool NewLine);
    void ShowGraphTool(const QString &Kind, TQVKNamedObject *Graph, QObject *GraphControl);
    void AfterAdvance();
    bool ResolveDtd(const QString &SystemId, QByteArray &Dtd);
    void ExpandInto(const QString &Text, int Flags, QStringList &Expanding, QString &Result);
    QString ReferenceText(TQVKNamedObject *Object, const QString &Property, int Flags);
    // PlaceControls, or with LabelsOnly the manager's RefreshLabels, laying
    // View out once afterwards for every control that changed size.
    void RefreshPlaced(TRVDocument &Doc, QObject *View, QObject *Control, bool LabelsOnly);

    bool m_SICommaFormatting = false;
    bool m_SICommaDecimal = false;
    std::unique_ptr<IQVKMathTextClient> m_MathClient;
    // Children of "qvk" whose parts are not built yet ("layout"), kept as
    // read so that writing the document does not lose them.
    QList<QPair<QString, QString>> m_KeptParts; // tag, XML text
    std::shared_ptr<TRVStyle> m_ViewStyle; // shared: freed where the type is complete
    QObject *m_LoadingView = nullptr; // the view controls are made for while loading
    // The pictures the rich texts of the document decoded, each file once,
    // charged to the pictures' pixel total beside the figures' pictures;
    // forgotten whenever that total starts again.
    TRVXMLPictures m_RichTextPictures;
    QObject *m_PlacingView = nullptr; // the view PlaceControls refreshes (DeferLayout)
    bool m_DeferredFormat = false;
    bool m_DeferredRelayout = false;
};
