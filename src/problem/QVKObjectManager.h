#pragma once
// The registry and factory of the named content objects of one problem. It
// reads and writes the "objects" element, creating each object by its tag;
// finds objects by name and gives new ones unique names; copies objects and
// imports them from an exercise into its guided solution; broadcasts the
// object protocol (value generation, renaming, clearing, undo); answers the
// value of an object or of one of its properties; and saves and restores
// every object's answer.
//
// The kinds: one explicit table of tags, in the order tags are matched, with
// the prefix of the names the factory makes. The classes behind the rows
// live in the subsystems that own them (answers, graphs, figures sit above
// this library), so each subsystem installs the constructors of its rows
// with SetObjectFactory from its start-up code; a row without a constructor
// reads like an unknown tag.
//
// The manager is freed and made again at every load of its problem; it owns
// the holder and so every object.
//
// Where the bodies live: the registry, reading and writing, values and the
// object protocol in QVKObjectManager.cpp; the controls placed in rich text,
// their error labels and refresh in QVKObjectControls.cpp; checking a step
// (CheckStep: the grade and the feedback), the answer walks and statistics
// in QVKAnswerCheck.cpp; which feedback a grade deserves in QVKGrade.cpp.

#include "problem/QVKElement.h"
#include "problem/QVKGrade.h"
#include "problem/QVKNamedObject.h"

#include <QString>

#include <initializer_list>
#include <QStringList>

#include <cstdint>

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

class TQVKValue;
class TRVDocument;

// What an error label put in place of a control shows. HasObject: the
// object exists but failed (white, "!ERROR: " + reference); otherwise the
// object is missing (red, reference + " not found").
struct TQVKErrorLabelData
{
    QString Caption;
    bool HasObject = false;
    QString ObjectName;
    QString FontName;
    int FontSize = 10;
    TColor FontColor = 0;
    bool HandCursor = true;
    QObject *View = nullptr;
};
// Makes the label (a widget the page code provides). The label carries its
// object's name in the property "ObjectName". Without a factory the manager
// makes a plain object carrying the same properties.
using TQVKErrorLabelFactory = std::function<QObject *(const TQVKErrorLabelData &Data)>;
void SetErrorLabelFactory(TQVKErrorLabelFactory Factory);
// Keeps an answer control from taking input: called for each answer control
// made while the problem's answers may no longer change (a handed-in copy, a
// test item in review; not while printing), and for each one placed already
// when they stop changing (LockAnswerControls). The answers' controls
// install it; without it the control is left as it is made.
using TQVKAnswerInputGate = std::function<void(QObject *Control)>;
void SetAnswerInputGate(TQVKAnswerInputGate Gate);

// An object's value was asked for through more references in a row than
// MaxReferenceDepth ("~a" in b, "~b" in c, ...). No real problem nests so
// deeply, and an unbounded chain would exhaust the stack; drawing again
// cannot cure it, so value generation takes it as a fatal failure.
LEDGERLY_DECLARE_EXCEPTION(EQVKReferenceDepth, TQVKConstraintFatalException)

using TQVKObjectFactory = std::function<std::unique_ptr<TQVKNamedObject>(TQVKObjectHolder *Owner)>;

struct TQVKObjectKind
{
    QString Tag;
    QString Prefix; // empty: the kind has no factory operation
    TQVKObjectFactory Create;
};

// The table, in matching order.
const std::vector<TQVKObjectKind> &ObjectKinds();
// Installs (or with an empty factory removes) the constructor of a tag's
// row; a tag not in the table gets a row at the end. Returns the factory
// that was there, so a test can put it back.
TQVKObjectFactory SetObjectFactory(const QString &Tag, TQVKObjectFactory Factory, const QString &Prefix = QString());

// One row of a layer's kinds table: a tag and the class behind it, as
// {"field", ObjectConstructor<TQVKInputField>}. Each layer that defines
// object kinds keeps one such table and installs it with SetObjectFactories
// from its registration function.
struct TQVKKindRow
{
    const char *Tag;
    std::unique_ptr<TQVKNamedObject> (*Create)(TQVKObjectHolder *Owner);
};
template <class T>
std::unique_ptr<TQVKNamedObject> ObjectConstructor(TQVKObjectHolder *Owner)
{
    return std::make_unique<T>(Owner);
}
void SetObjectFactories(std::initializer_list<TQVKKindRow> Rows);

class TQVKObjectManager : public TQVKElement
{
public:
    explicit TQVKObjectManager(TQVKElement *AOwner);
    ~TQVKObjectManager() override;

    std::unique_ptr<TQVKObjectHolder> Holder;
    std::vector<std::unique_ptr<TQVKControlInfo>> ControlInfos;
    std::vector<std::unique_ptr<TQVKControlInfo>> SavedControlInfos;
    std::vector<std::unique_ptr<TQVKGroupInfo>> Groups;
    // Set only while an object rename is broadcast.
    QString RenameOld;
    QString RenameNew;
    TQVKProblem *ExerciseSource = nullptr;

    // ---- element protocol ----------------------------------------------------
    // One object per child element whose tag has a constructor; a child that
    // fails (name or reading) is logged as a "[Warning] " and dropped.
    void ReadFromXML(TXmlNode Element) override;
    // One child per object in holder order, with its "name".
    void WriteToXML(TXmlNode Element) override;
    void ElementRenamed(const QString &OldName, const QString &NewName) override;
    // Empties the page state (placed controls, saved copies, groups), then
    // every object forgets its answer.
    void Clear() override;
    void ImportFromExercise(TQVKProblem *Exercise) override;
    void ObjectRenamed(const QString &OldName, const QString &NewName) override;
    void ClearUndo() override;

    void StoreMetaData();

    // ---- lookup --------------------------------------------------------------
    // Only the text before the first full stop counts, when the stop comes
    // after the first character; case ignored.
    TQVKNamedObject *FindObject(const QString &AName) const;
    int GetObjectCount() const;
    TQVKNamedObject *GetObject(int Index) const;
    bool HasEssay() const;
    bool HasAccountingTable() const;
    double GetEarnedPoints() const;

    // ---- creating and copying ------------------------------------------------
    // A new object of the tag's kind (null when the kind has no factory):
    // named AName, or Prefix + the first free number when AName is empty;
    // given the problem; placed before Before, or at the end.
    TQVKNamedObject *NewObject(const QString &Tag, const QString &AName = QString(),
                               TQVKNamedObject *Before = nullptr);
    QString MakeUniqueName(const QString &Prefix) const;
    // A copy under an automatic name; null for an unknown name and for
    // graph-drawing answers and timelines.
    TQVKNamedObject *DuplicateObject(const QString &AName);
    // A copy named after the exercise object + "_EX_" + n, marked Common with
    // its SourceName; null for a timeline.
    TQVKNamedObject *ImportExerciseObject(TQVKNamedObject *ExerciseObject);

    // ---- broadcasts ----------------------------------------------------------
    void ClearControlInfos();
    void ClearSavedControlInfos();
    void ResetAll();
    void ClearHeldValues();
    void ResetProgressAll();
    // Value generation: every object's Evaluate in holder order, all values
    // drawn again while any fails, at most 50 rounds (see the .cpp).
    void EvaluateAll();
    void ResetArrays();

    // ---- values by name ------------------------------------------------------
    // "object" or "object.property"; an unknown object raises "Variable <%s>
    // does not exist." with the object part.
    void GetObjectValue(const QString &AName, bool Raw, TQVKValue &Value);
    void GetObjectExprValue(const QString &AName, TQVKValue &Value);
    void GetObjectMarkupText(const QString &AName, QString &Text);
    // How many of the three calls above may be under way at once, one inside
    // another's evaluation; one more raises EQVKReferenceDepth
    // ("references nested too deeply").
    static constexpr int MaxReferenceDepth = 1000;
    // Counts the refusals for depth. Expressions wrap what they raise in
    // their own errors, so a caller that catches a failure compares this
    // count from before and after to learn whether depth was the cause.
    int DepthFailures() const { return m_DepthFailures; }

    TQVKGroupInfo *FindGroup(const QString &GroupName) const;
    // Takes the record.
    void AddGroup(std::unique_ptr<TQVKGroupInfo> GroupInfo);

    // ---- saved answers -------------------------------------------------------
    // Every object's SaveResponse, named and appended to Parent. An object
    // whose answer cannot be saved is skipped and the failure logged.
    void SaveResponses(TXmlNode Parent);
    // ResetAll, then LoadResponse of each named child's object.
    void LoadResponses(TXmlNode Parent);

    // ---- controls placed in rich text ---------------------------------------
    // The control of the reference Name (object, optionally "." and a
    // property; when empty, the "name" parameter without its quotes) for
    // View, recorded in ControlInfos; an error label when the object fails,
    // or, while a test item is previewed, when it is missing; null (nothing
    // shown, nothing recorded) for a missing object otherwise. Params are
    // the item's parameter lines ("width=", "height=", "name=").
    QObject *CreateObjectControl(QObject *View, QString &Name, const QString &Params);
    // CR LF "width=" w and CR LF "height=" h, each only when not 0.
    void GetControlParams(QString &Params, QObject *Control) const;
    // Every control item of Doc (tables included) updated from its object,
    // error labels of missing objects tried again; with a Control, only
    // that one. A label of a property in a step the page has moved on from
    // is updated by the object that made it.
    void RefreshControls(TRVDocument &Doc, QObject *View, QObject *Control);
    // After a check or an answer shown: the labels of Doc that show an
    // object's property ("output", "response"), in every step of the page,
    // are updated from their objects, so they show the objects as they are
    // now. The controls placed for the objects themselves (the answers, a
    // formula holding answers) keep what the student entered, untouched.
    void RefreshLabels(TRVDocument &Doc, QObject *View);
    int GetControlInfoCount() const { return int(ControlInfos.size()); }
    TQVKControlInfo *GetControlInfo(int Index) const;
    TQVKControlInfo *FindControlInfo(QObject *Control) const;
    // Set from the host's PreviewTestItem: missing objects show red labels.
    bool PreviewTestItem = false;

    // ---- checking the answers of the page -----------------------------------
    // Answer controls: placed controls with an object that says it is one.
    // Grades every answer control placed since the last advance, shows the
    // feedback of the first wrong one (or the praise), and once no try is
    // left shows the correct answers and locks them. True: advance.
    // GradeStep, then GiveFeedback.
    bool CheckStep();
    // Every one of Answers checked (CheckAnswer), and what they deserve
    // (DecideFeedback); FirstWrong: the first answer neither right nor
    // ungradable; when there is none, the first answered but ungradable one
    // (whose message may be shown); else null. Shows nothing.
    TQVKVerdict GradeStep(const std::vector<TQVKControlInfo *> &Answers, TQVKControlInfo *&FirstWrong);
    // Shows the verdict's first feedback that has something to say, then
    // its follow-up: locking, finishing (correct answers shown, answers
    // locked) or the socratic hints. True: advance.
    bool GiveFeedback(const TQVKVerdict &Verdict, const std::vector<TQVKControlInfo *> &Answers,
                      TQVKControlInfo *FirstWrong);
    // The first wrong message of the current step whose condition holds.
    bool ShowStepWrongMessage(bool Modal, int &ModalResult);
    // The step's final message, or the built "Sorry, your answer is not
    // correct." with the correct and the given answers; the modal result.
    int ShowFinalWrongMessage();
    // Correct when all are right (or none is placed), None when all are
    // empty, NotGradable when some are not gradable, else Incorrect.
    TQVKAnswerStatus AnswerStatus();
    void FinishAll();
    void FinishStepForReview();
    void ShowCorrectAnswers();
    void ClearAnswers();
    void PrepareRetryAll();
    void StoreAnswers();
    bool AllAnswered();
    bool AnyAnswered();
    void LeaveStepAll();
    void RestoreSavedControlInfos();
    void RecordAnswerStat(TQVKNamedObject *Object, std::uint8_t HintFlag);
    // The line telling the student what to do with the placed answers.
    void GetInstructionText(QString &Text);
    // The focused control among the placed ones, or null.
    QObject *GetFocusedControl();
    // The first placed answer that holds the keyboard: Control, the control
    // that takes its keys, and the line on it its object gives (Found false
    // when there is no such answer or line).
    void GetFocusedAnswerLine(QObject *&Control, int &Y, bool &Found);
    // The next placed answer control after Control takes the focus.
    void FocusNextAnswer(QObject *Control);
    // Every popup step's control closes the popup and rollover windows it
    // has open: the page they were opened from is going or starts again.
    void RefreshPopupStepPanels();
    // The answers of a problem kept with its page may no longer change (a
    // test item reviewed after the hand-in): each placed answer control
    // takes the input gate, as it would have had it been made now.
    void LockAnswerControls();
    bool IsAnswerInfo(TQVKControlInfo *Info) const;

private:
    void RefreshItems(TRVDocument &Doc, QObject *View, QObject *Control, bool LabelsOnly);
    // After a final message (R its modal result): correct answers shown and
    // answers locked unless R is qvkModalDetour; AllCorrect off.
    void FinishAfterMessage(int R);
    // Shows one piece of feedback; false when it had nothing to say.
    // ModalResult: the window's result when Step is modal, else qvkModalNone.
    bool ShowFeedback(const TQVKFeedbackStep &Step, const std::vector<TQVKControlInfo *> &Answers,
                      TQVKControlInfo *FirstWrong, int &ModalResult);
    // The wrapped player text shown in the popup message window.
    int ShowText(int StringId, bool Modal);
    TQVKNamedObject *LookupForValue(const QString &AName, QString &Property) const;
    // Every object reached through references; counts the depth, and
    // remembers the objects whose evaluation ran past the limit, so that
    // each of them fails at once until values are drawn again. Without
    // that memory, every link of a long chain would walk the next
    // MaxReferenceDepth links again: a chain of n costs n times the limit.
    template <typename F> void ThroughReference(TQVKNamedObject *Object, F &&Evaluate);
    int m_ReferenceDepth = 0;
    int m_DepthFailures = 0;
    std::unordered_set<const TQVKNamedObject *> m_TooDeep;
};
