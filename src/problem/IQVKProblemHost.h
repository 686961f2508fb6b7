#pragma once
// What an answer, a graph, a chart, a cursor or a figure may ask of the
// problem it lives in. Those objects sit in libraries above the problem and
// reach it through TQVKNamedObject::ProblemHost() (null while the object has
// no problem), never through the whole document: this list is what they may
// touch, and a change to the rest of the problem rebuilds none of them. The
// problem document (TQVKProblem) implements it; what the expression engine
// asks (variable expansion, object values, number formats) comes with it
// from IQVKProblem.
//
// Not owned: the problem outlives its objects.

#include "expr/IQVKProblem.h"
#include "platform/xml/XmlDom.h"
#include "utils/TColor.h"

#include <QChar>
#include <QList>
#include <QString>

class QObject;
class TQVKNamedObject;
class TQVKProblem;
class TRVDocument;
class TRVStyle;
class TRVXMLPictures;
struct TKVEqFont;
struct TKVNumberTemplate;
// A placed control's record (its object and its control); the problem's
// object manager keeps them, and answers reach them through the calls below
// rather than through the manager.
struct TQVKControlInfo;

// The kind of exercise a problem is (its "type" attribute).
enum TQVKProblemType { qvkExercise, qvkGuidedSolution, qvkSampleProblem, qvkSocraticEx };

class IQVKProblemHost : public IQVKProblem
{
public:
    // ---- how the problem is shown ---------------------------------------------
    // The page is being printed or rendered to a picture: objects draw their
    // printing look and make no live controls.
    virtual bool IsPrinting() const = 0;
    // A test is being taken: no feedback until it is handed in.
    virtual bool InTestMode() const = 0;
    // A handed-in assignment is being reviewed.
    virtual bool InReviewMode() const = 0;
    // The student may still change the answers (not finished, not a
    // handed-in copy); otherwise objects grade their stored responses.
    virtual bool AnswersEditable() const = 0;
    // A handed-in homework shown again: its answers are read-only, while
    // the problem is otherwise played as ever (not in review).
    virtual bool IsHandedInCopy() const = 0;
    // No input may reach the answers: a handed-in copy, or a test item shown
    // in review. Their controls, palettes and points take none.
    virtual bool AnswersReadOnly() const = 0;
    // Check Answer is running, or a graph window is open (see TQVKProblem).
    virtual bool IsCheckInProgress() const = 0;
    // The colour finished answers are shown in.
    virtual TColor GetAnsweredColor() const = 0;
    // The font of the style sheet's first style: the text answers sit in.
    virtual TKVEqFont FirstStyleFont() const = 0;
    // The SI thousands separator (with SICommaFormatting).
    virtual QChar GetSICommaChar() const = 0;
    // The problem's panel (the focus target and the owner of windows), or
    // null while it is not shown.
    virtual QObject *PanelObject() const = 0;
    // An author previews a test item: graphs offer saving and copying their
    // picture.
    virtual bool PreviewingTestItem() const = 0;
    // The kind of exercise: a socratic one shows no right or wrong marks.
    virtual TQVKProblemType GetProblemType() const = 0;
    // The frame of the answer control that has the focus, and the empty box
    // of an equation answer.
    virtual TColor GetActiveBorderColor() const = 0;
    // The frame of the accounting table's cell editor.
    virtual TColor GetActiveAccountingColor() const = 0;
    // Answer equations show their variables in italics.
    virtual bool ItalicizesVariables() const = 0;
    // The panel is checking the answers: answer controls swallow every key.
    virtual bool IsBusy() const = 0;
    // The style sheet as the page's rich-text views use it; it lives as long
    // as the problem.
    virtual TRVStyle &GetViewStyle() = 0;
    // The player's subject (one for every problem) is economics.
    static bool SubjectIsEconomics();

    // ---- numbers -------------------------------------------------------------
    // Every reference in Text expanded with no flags.
    QString ExpandVariables(const QString &Text) { return ExpandVariablesEx(Text, 0); }
    // Value by a parsed template, in the problem's currency.
    virtual QString FormatNumberByTemplate(const TKVNumberTemplate &Template, double Value) = 0;

    // ---- the log ---------------------------------------------------------------
    using IQVKProblem::LogMessage;
    virtual void LogMessage(const QString &Message, bool BlankLineFirst) = 0;
    // "[Warning] " and the message.
    virtual void LogWarning(const QString &Message) = 0;
    // A child node a reader did not expect.
    virtual void LogUnknownNode(TXmlNode Node) = 0;

    // ---- answers ---------------------------------------------------------------
    // Every answer control of the page has an answer.
    virtual bool AllAnswered() = 0;
    // A right answer's points added to the problem's total.
    virtual void AddAnswerPoints(int Points) = 0;
    // The student changed an answer: the problem marks itself answered and
    // tells the panel.
    virtual void AnswerChanged() = 0;
    // An answer editor's undo state changed: the shell updates its Undo.
    virtual void UndoChanged(QObject *Editor) = 0;
    // The placed controls of the page whose objects take an answer there, in
    // placement order; empty while the problem has no objects.
    virtual QList<TQVKControlInfo *> PlacedAnswerControls() const = 0;
    // The record of a placed control, or null.
    virtual TQVKControlInfo *FindControlInfo(QObject *Control) const = 0;
    // An answer control asks for Check Answer (Enter in it); Sender is the
    // control.
    virtual void RequestCheckAnswer(QObject *Sender) = 0;
    // Someone answers RequestCheckAnswer (the panel is wired); otherwise
    // Enter in the input field moves on to the next answer.
    virtual bool HandlesCheckRequests() const = 0;
    // An answer put its correct answer beside a wrong one: the panel invites
    // the student to hover the markers.
    virtual void NoteWrongAnswersShown() = 0;

    // ---- objects and values ----------------------------------------------------
    // False only while a problem is being made or loaded: it has no object
    // manager yet, and nothing may be looked up or changed.
    virtual bool HasObjects() const = 0;
    // The object of that name (text before a full stop), or null; null too
    // while the problem has no objects.
    virtual TQVKNamedObject *FindObject(const QString &AName) const = 0;
    virtual void ResetArrays() = 0;
    virtual QString MathTextToExprText(const QString &Text) = 0;
    // Where a math image's requests go and whom they name.
    virtual QString GetMathServer() const = 0;
    virtual QObject *GetAXControl() const = 0;
    virtual QString MathClientSource() const = 0;

    // ---- the page --------------------------------------------------------------
    // The problem changed: the panel refreshes.
    virtual void NotifyChange() = 0;
    // Object sizes changed: the page is laid out again.
    virtual void Relayout() = 0;
    // For a control whose size changed: true while the page refreshes the
    // controls of View and lays it out (with Relayout, the frames too) once
    // at the end, so the control need not.
    virtual bool DeferLayout(QObject *View, bool Relayout) = 0;
    // Hides the input marker unless an answer waits for input.
    virtual void UpdateInputMarker() = 0;
    // Loads rich-text XML (nothing when empty) after Target's items, making
    // the object controls it names for View, and formats.
    virtual void LoadRichText(TRVDocument &Target, QObject *View, const QString &Xml) = 0;
    // The pictures every rich text of the problem decodes and its picture
    // budget: a text the problem holds that is loaded on its own (a saved
    // essay) is read through them, so that its pictures count with the
    // rest and once however often it is loaded.
    virtual TRVXMLPictures &RichTextPictures() = 0;
    // The control of the object Name names (an error label for an unknown
    // one), made for View and recorded as placed.
    virtual QObject *CreateObjectControl(QObject *View, QString &Name, const QString &Params) = 0;
    // A placed control the caller does not keep: its record goes (the
    // caller frees the control).
    virtual void ForgetControl(QObject *Control) = 0;
    // The open popup message window (at most one) closed.
    virtual void ClosePopupMessage() = 0;
    // A popup an answer opened itself recorded as the open one, so that the
    // next popup closes it.
    virtual void SetPopupMessage(QObject *Window) = 0;
    virtual void DoGraphHelp() = 0;
    // The graph tool windows (at most one open).
    virtual void ShowGraphInteractions(TQVKNamedObject *Graph, QObject *GraphControl) = 0;
    virtual void ShowDataGrapher(TQVKNamedObject *Graph, QObject *GraphControl) = 0;
    // A graph-drawing answer's Graph Window opened or closed: the panel's
    // buttons are off while it is open.
    virtual void SetGraphWindowOpen(bool Open) = 0;
    // The modal window an answer opened over the page to work in (the
    // Graph Window, an enlarged graph) while it is open; null once it has
    // closed. A hand-in closes it as its OK does (TQVKProblem::CloseWindows),
    // so that what the student did there is the answer's when it is graded.
    virtual void SetAnswerWindow(QObject *Window) = 0;
};

// The problem as its objects may see it, for the places that hold the
// document's own pointer without its full type (messages, solutions, an
// object's SetProblem); null for null.
IQVKProblemHost *ProblemHostOf(TQVKProblem *Problem);
