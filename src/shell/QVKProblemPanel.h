#pragma once
// The problem panel the student works in: the loading side of
// TQVKProblemPanelBase with a real window around it. The window (Form) has
// a top bar, a white framed page in which the problem is laid out, the
// status line with its status picture under the page, a side column, and a
// bottom bar of picture buttons (Check Answer, Continue, Start Over, ...)
// laid out anew after every change of the problem, with the progress
// indicator at its right.
//
// The panel owns its window; the window's widgets are children of it. A
// single problem or an exercise list's item is displayed on pnlMain; each
// item of a test or homework on a page of its own inside pnlMain, kept
// (hidden) with the item's problem while another item shows, so the
// student's input stays where it was typed. In an assignment the top bar
// holds the navigation bar, and in a test the right column holds the test
// status panel and the summary page replaces the problem after hand-in.
// The session, printing and the tool windows join later: buttons whose
// action the host has not taken on stay hidden.
//
// Everything runs on the user-interface thread.

#include "shell/FrmPrintPreview.h"
#include "shell/QVKPrinter.h"
#include "shell/QVKProblemPanelBase.h"
#include "platform/richtext/RVStyle.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QMenu;
class QMessageBox;
class TQVKSocraticHint;
class QProgressBar;
class QAbstractButton;
class TfrmQVKProblemPanel;

class TFrmNavigation;
class TfrmCalculator;
class TfrmTestStats;
class TfrmToolPalette;
class TfrmTestSummary;
class TFrmLearningAides;
class TFrmVarList;
class TfrmQVKSample;

class TQVKProblemPanel : public TQVKProblemPanelBase
{
public:
    explicit TQVKProblemPanel(QWidget *Parent = nullptr);
    ~TQVKProblemPanel() override;

    // The panel's window (the form): embed it or show it.
    QWidget *Form() const;

    // The print engine of the panel's printouts, landscape from the start.
    TQVKPrinter &Printer() { return *m_Printer; }

    // ---- printing (QVKProblemPanelPrint.cpp) ---------------------------------
    // Every item of the test or homework, those never opened loaded for it
    // out of sight; the page, the current item and ItemIndex come back as
    // they were, also when the run is cancelled or fails. Options is a comma
    // text of "preview", "answersheet", "scramble", "questionanswers" and
    // "questionheader" in any case. Only the first MaxPrintItems items are
    // printed; the student is told when the rest is left out.
    void PrintAssignment(const QString &Options);
    // A printout loads every item it holds, and a printout made without a
    // window has no Cancel: no assignment prints more items than this.
    int MaxPrintItems = DefaultMaxPrintItems;
    static constexpr int DefaultMaxPrintItems = 200;
    // The current problem, labelled "%d." in a test and else by the option
    // "ItemText=..."; "preview" shows the preview window instead of the
    // print dialog. While the "Help Me Solve This" window is open, its
    // problem is printed.
    void PrintProblem(const QString &Options);
    // The panel of the open "Help Me Solve This" window, set by whoever
    // opens it; null when none is open.
    QPointer<TQVKProblemPanel> HelpWindowPanel;
    // The progress window of the run in progress (tests read it).
    TfrmPrintLoadProgress *PrintProgress() const { return m_PrintProgress; }
    // A printout (PrintAssignment or PrintProblem) is being built, asked
    // for or previewed.
    bool PrintoutRunning() const;
    // The printout's window on top (its preview or a print dialog, else the
    // "Building Printout" window); null without a printout.
    QWidget *PrintoutWindow();
    // Ends the printout as its Cancel or the preview's Close ends it; once
    // it has ended and the page, the current item and ItemIndex are back,
    // Then runs from the event loop. Without a printout, Then runs now.
    void EndPrintout(std::function<void()> Then);
    // The options of a print request: the items of a comma text, separated
    // by commas or blanks, quotes keeping blanks.
    static QStringList PrintOptions(const QString &Options);

    // The row buttons, in the order they are laid out from the left, then
    // the right-side buttons.
    enum TButton {
        btnCheckAnswer,
        btnContinue,
        btnStartOver,
        btnSimilarExercise,
        btnNextExercise,
        btnNextObjective,
        btnBackToEx,
        btnSkipAhead,
        btnDone,
        btnNextQuestion,
        btnPrevQuestion,
        btnReviewTest,
        btnCheckAnswerTest,
        btnReload,
        btnShowAnswer,
        btnPrintTest,
        btnPrintHomework,
        btnPrintQuestion,
        btnShowSampleAnswer,
        btnPrintSummary,
        btnSubmitTest,
        btnSubmitWork,
        btnClose,
        // Offers the current step's socratic hints in a menu.
        btnHints,
        ButtonCount
    };
    QAbstractButton *Button(TButton Which) const;
    // The texts the buttons' faces show (and their accessible names).
    static QString ButtonCaption(TButton Which);
    // The buttons of the row as laid out, left to right.
    std::vector<TButton> RowButtons() const;

    // ---- modes the button row follows (assignments and sessions set them) ----
    bool AllowReview = false;
    bool ShowPrintTest = false;
    bool ShowPrintHomework = false;
    bool HideExtraPanels = false;
    // The panel inside the "Help Me Solve This" window.
    bool HelpPanel = false;
    bool EnableNextExercise = false;
    bool EnableNextObjective = false;
    bool EnableDiag = false;
    // Learning-aide switches the host sets (the other switches are the
    // base's Show* flags).
    bool HideGuidedSolution = false;
    bool HideAskMyInstructor = false;
    bool AlwaysShowSpreadSheet = false;

    // ---- events for the host (each fired only when set) ----
    std::function<void()> OnDone;
    std::function<void(const QString &Keyword)> OnLearningAide;

    // ---- checking and its siblings ----
    // Check Answer and Continue, Enter, and the problem's own request.
    void CheckAnswer();
    // Skip Ahead, Show Answer.
    void ForceAnswer();
    // The sample answer of the page's first essay; nothing without one.
    void ShowSampleAnswer();
    // The previewed test item's check: a message with the score.
    void CheckTestItem();
    void StartOver();
    void DoDone();
    void DoLearningAide(const QString &Keyword);
    // The item's word for "Exercise" or "Question" (test, homework, ordinals).
    void UpdateFrame() override;
    void UpdateFrameLook();
    void UpdateButtons();
    void LayoutButtons();
    void UpdateProgress();
    void UpdateStatusLine();
    // The status line's text and picture for the current state.
    void UpdateStatus(QLabel *Label, QLabel *Image);
    void GetCompleteText(QString &Text) const;
    bool AllAnswered() const;
    bool AnyAnswered() const;
    // The picture the status image shows (0 incorrect, 1 correct, 2 changed
    // by the publisher, 3 in progress, 4 partly correct; -1 hidden).
    int StatusImageIndex() const { return m_StatusImage; }
    QString StatusText() const;
    // The progress indicator stays hidden for this problem.
    bool ProgressHidden() const { return m_ProgressHidden; }
    // Enter in the panel.
    void EnterPressed();
    // A feedback popup or a modal dialog of the flow is open: the page's
    // checking waits for it (its Enter would otherwise use another try).
    bool FlowPopupOpen() const;
    // Gives the keyboard focus to the first answer that still waits, else
    // to the button the status line points at; never to a hidden or
    // disabled control. Does nothing while a popup of the flow is open.
    void FocusPage();
    // A window opened from the page has closed (Opener had the page's keys
    // when it opened): when the keys are still on Opener, or on nothing,
    // the first answer that waits takes them; elsewhere, they stay.
    void WindowFromPageClosed(QWidget *Opener);
    // A printout has ended (HadKeys had the page's keys when it was asked
    // for): on its print button, or on nothing, the first answer that waits
    // takes them; elsewhere, they go back there.
    void KeysAfterPrintout(QWidget *HadKeys);

    // ---- socratic hints ----
    // The hints the Hints menu offers for the current step, in menu order
    // (listed hints, then incremental ones, then the solution hint); empty
    // when the step has none or the problem does not wait on the step.
    std::vector<TQVKSocraticHint *> OfferedHints() const;
    // The menu of the Hints button (made once; its actions are rebuilt
    // each time it opens).
    QMenu *HintsMenu() const;
    // Opens the hints menu under the Hints button.
    void ShowHintsMenu();
    // Takes Hint: a hint that costs points asks for confirmation first.
    // False when the student declined or the hint is no longer offered.
    bool TakeHint(TQVKSocraticHint *Hint);
    static const QString HintCostFormat;
    // Forgets the progress-hidden mark: a new problem starts afresh.
    void SetProblemHook();

    // The popup menu's diagnostic entries are shown only with EnableDiag.
    void SetEnableDiag(bool Value);
    // A link in the problem's text: the host's OnLinkClicked, or a message
    // naming the link when the host takes no links.
    void LinkClicked(const QString &LinkName, const QString &LinkText);
    static const QString ExternalLinkFormat;
    static const QString AboutText;

    // Status texts.
    static const QString CompleteText;
    static const QString PressContinueText;
    static const QString SelectHintText;
    static const QString NotCompletedText;
    static const QString UpdateErrorText;

    void UpdateAll() override;

    // ---- the calculator and the symbol palette (QVKProblemPanelTools.cpp) ----
    // The tool palette: made with the panel, hidden, a floating window over
    // the panel's window that follows the focused equation editor.
    void CreateToolPalette();
    TfrmToolPalette *ToolPalette() const;
    // Shows the palette without taking the focus, attached to the focused
    // editor, at the top right of the page.
    void ShowToolPalette();
    void PlaceToolPalette();
    // The calculator, made on first use (closing it deletes it).
    void OpenCalculator();
    TfrmCalculator *Calculator() const;
    void SetupToolPalette() override;
    // Runs on every focus change: attaches the palette to the focused
    // equation editor of the page while the problem waits for input.
    void UpdateToolPalette();
    // The problem shows tool buttons (the host's CanShowToolPalette).
    bool HasToolButtons() const;
    // The host's MoreButtons: a comma list of the more palette's keywords.
    void SetMoreButtons(const QString &Text);
    // The palette's Help button.
    std::function<void()> OnPaletteHelp;

    // ---- the assignment around the problem ----
    // Made on the first BuildNavigation; lives as long as the panel.
    TFrmNavigation *Navigation() const { return m_Navigation; }
    // Only while the panel is in test mode.
    TfrmTestStats *TestStats() const;
    // While the summary page shows.
    TfrmTestSummary *TestSummary() const;
    void BuildNavigation() override;
    void UpdateScores() override;
    void UpdateTime() override;
    void UpdateTestStats();
    bool LeaveItem() override;

    // ---- companion windows, aides, variables (QVKProblemPanelAides.cpp) ----
    // The column at the right: made while a non-sample problem is shown
    // outside test mode, freed otherwise.
    TFrmLearningAides *LearningAides() const;
    void UpdateLearningAides();
    void UpdateHomeworkScore();
    // The sample-problem window while it is open.
    TfrmQVKSample *SampleWindow() const;
    // The open "Help Me Solve This" window's inner panel sends its aides
    // here: "close" ends the window, everything else goes on to
    // DoLearningAide (printing, media and mail reach the host).
    void HelpWindowAction(const QString &Keyword);
    // The diagnostic variable list: made on first use and kept until it is
    // closed; RefreshVariables refreshes it while it shows.
    void ShowVariables();
    void RefreshVariables();
    void VariablesChanged();
    TFrmVarList *VarList() const;
    // The popup menu's Preferences: the dialog, then a reload after OK.
    // Answers the dialog's result.
    int ShowPreferences();
    // Text style 0 is what the preferences dialog shows and sets.
    TRVStyle RVStyle1;

protected:
    void ShowSampleProblem(const QByteArray &Stream, const QString &Title) override;
    void CloseSampleWindow() override;
    void ShowHelpWindow(const QString &AFileName) override;

    bool AskYesNo(const QString &Kind, const QString &Text, TYesNo BackOut) override;
    void CloseQuestion() override;
    void CloseItemWindows() override;
    void CloseLeftItemWindows() override;
    void ShowItemPage(int Slot) override;
    void ItemPagesFreed() override;
    void ShowSummaryPage() override;
    QObject *DisplayPanel() override;
    void ProblemChanged() override;
    void ShowLoadError() override;
    void ClearPage() override;
    void RequestDetour(const QString &StepName) override;
    void SimilarExercise() override;
    void DisplayHook() override;

public:
    // The standard style sheet of the program's factory, made once per
    // panel and copied into every problem.
    const TQVKStyleSheet &GetStyleSheet() const override;
    std::unique_ptr<TQVKProblem> CreateProblem() override;
    std::unique_ptr<TQVKProblem> SetProblem(std::unique_ptr<TQVKProblem> AProblem) override;

private:
    // The windows opened from the page close; KeepTools keeps the
    // calculator and the Tool Palette.
    void ClosePageWindows(bool KeepTools);
    friend class TfrmQVKProblemPanel;
    friend class TPlayerActiveForm;
    void ButtonClicked(TButton Which);
    bool Visible(TButton Which) const;
    bool Enabled(TButton Which) const;
    int CurrentItemOrdinal() const;
    // Follows the feedback popup that is open so that the focus comes back
    // to the page when it closes.
    void WatchPopup();
    // Follows the windows opened from the page (WindowFromPageClosed).
    void WatchPageWindows();
    // The page's window may take the keys back now (activated when no other
    // window holds them); false while it is busy or another window has them.
    bool PageTakesKeysBack();
    // The keys go to the first answer that waits, else stay on Opener (the
    // button the student pressed), else to the button the status line names.
    void KeysOnOpener(QWidget *Opener);
    // After Next Question or Previous Question: an item that did not load
    // gives them to its Try Again; where no answer takes the keys, they stay
    // on Pressed while it works, else go to the other arrow.
    void KeysAfterQuestionMove(TButton Pressed);
    // The load-error page shows: its Try Again takes the keys (true).
    bool FocusTryAgain();
    // Focus lies in one of the problem's answer controls.
    bool FocusOnAnswer(const QWidget *Focus) const;
    // Names the page's answer fields for a screen reader.
    void NameAnswerFields();

    // The steps of LayoutButtons. The bottom bar's measures.
    struct TBarGeometry
    {
        int Width = 0;
        bool RightShown = false;
        // The side column's width and its border's, 0 when hidden.
        int RightWidth = 0;
        int RightBorder = 0;
        // The buttons' top edge.
        int Top = 0;
    };
    TBarGeometry BarGeometry() const;
    // The row of buttons at the bar's left, by mode and the problem's state.
    std::vector<TButton> TestModeRow(TQVKProblem *Problem);
    std::vector<TButton> ProblemRow(const TQVKProblem &Problem);
    void PlaceTestPrintButtons(const TBarGeometry &G);
    // Row from the left, every other row button hidden; Disabled while a
    // graph window is open.
    void PlaceRow(const std::vector<TButton> &Row, int Top, bool Disabled);
    bool RowHeldByGraphWindow() const;
    static bool HasOwnEnabledRule(TButton Which);
    // Submit, Close, the print buttons and the sample answer at the right.
    void PlaceRightButtons(TQVKProblem *Problem, const TBarGeometry &G);
    void SetRowTabOrder(const std::vector<TButton> &Row);
    // The panel's smallest width: the row from the bar's left edge, a gap,
    // and what stands at its right (progress, print, submit, close), so that
    // no window size lays one over another.
    void HoldBottomBar();
    bool m_HoldingBottomBar = false;

    TfrmQVKProblemPanel *m_Form = nullptr;
    TFrmNavigation *m_Navigation = nullptr;
    QPointer<TfrmTestStats> m_TestStats;
    // One page per item slot (test and homework), children of pnlMain, made
    // on first display; a slot's problem keeps its controls on it.
    std::vector<QPointer<QWidget>> m_SlotPages;
    QWidget *SlotPage(int Slot);
    bool m_Creating = true;
    bool m_Updating = false;
    bool m_Restarting = false;
    bool m_Busy = false;
    bool m_ProgressHidden = false;
    int m_StatusImage = -1;
    QString m_PendingDetour;
    QPointer<QObject> m_WatchedPopup;
    QPointer<QObject> m_WindowWatch;
    // The question of AskYesNo while it is open.
    QPointer<QMessageBox> m_Question;
    // A check found a wrong answer: the frame shows the answer the keys
    // come back to, once any message of the check has closed.
    bool m_ShowFocusedAnswer = false;
    // While the buttons are laid out anew: a button with the keys that goes
    // away keeps them until FocusPage hands them on, so that a screen
    // reader hears only where they land.
    bool m_KeepKeysWhileLayingOut = false;
    std::vector<TButton> m_Row;
    mutable std::unique_ptr<TQVKStyleSheet> m_FactorySheet;
    std::unique_ptr<TQVKPrinter> m_Printer;
    QPointer<TfrmPrintLoadProgress> m_PrintProgress;
    // Printouts running (one, unless the host starts one inside another's
    // preview), and what waits for the last to end.
    int m_PrintoutDepth = 0;
    std::function<void()> m_AfterPrintout;
    class TPrintoutRun;
    QPointer<TfrmToolPalette> m_ToolPalette;
    QPointer<TfrmCalculator> m_Calculator;
    QPointer<TFrmLearningAides> m_LearningAides;
    QPointer<TfrmQVKSample> m_SampleWindow;
    QPointer<TfrmQVKSample> m_HelpWindow;
    QPointer<TFrmVarList> m_VarList;
    // The widget the column is placed in.
    QWidget *RightPanel() const;
    // Gives the variable list the current problem without refreshing it.
    void ForgetVarListProblem();
    // The sample window, the variable list and the aide column.
    void FreeCompanionWindows();
};
