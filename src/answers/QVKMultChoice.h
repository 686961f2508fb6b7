#pragma once
// The multiple choice: the answer object of the element "multchoice". A list
// of choices, each a piece of rich text, shown as buttons in one or more
// columns; the student picks one, or ticks several with "multianswers".
// Choices not marked "fixed" are shuffled once per drawing of the problem's
// values, and the order drawn is saved with the answer so that a restored
// problem shows the same order.
//
// The object is a named object of its own (not an answer-object base): it
// keeps the selection by document index, its labels by display position.
// Its controls (the buttons, the "hint" summary and the label of other
// references) live in QVKMultChoiceControls.
//
// Ownership: the object owns its choices and their messages; a choice
// belongs to its multiple choice.

#include "problem/QVKAnswerKind.h"
#include "problem/QVKMessage.h"
#include "problem/QVKNamedObject.h"
#include "utils/KVObjectList.h"

#include <memory>
#include <vector>

class TQVKMultChoice;

// What the multiple choice's check needs of its control, the column of
// choice buttons in display order. The control implements it beside being a
// widget; the multiple choice finds it on the placed control by a cross
// cast.
class IQVKChoiceButtons
{
public:
    virtual ~IQVKChoiceButtons() = default;
    virtual int ButtonCount() const = 0;
    // "multianswers": whether the button at Position is ticked.
    virtual bool IsTicked(int Position) const = 0;
    // Single selection: the pressed button's position, -1 when none is.
    virtual int PressedButton() const = 0;
    // Each button marked right or wrong.
    virtual void ShowMarks() = 0;
    virtual void ReleaseAll() = 0;
    virtual void EnableButtons() = 0;
    // The buttons' pictures from the object's state.
    virtual void SetButtonImages() = 0;
    // The hover hint of the locked control.
    virtual void SetLockHint(const QString &Text) = 0;
};

// One choice.
class TQVKMCAnswer
{
public:
    explicit TQVKMCAnswer(TQVKMultChoice *AOwner);

    TQVKMultChoice *Owner;
    QString Content; // the whole XML text of the choice's "rvxml" element
    bool Fixed = false;
    bool Correct = false;
    bool Chosen = false; // "multianswers": the student ticked it
    std::unique_ptr<TQVKMessage> Message; // always present

    void ReadFromXML(TXmlNode Element);
    void WriteToXML(TXmlNode Element);
};

// The answers one multiple choice reads; the rest are left out with a load
// warning.
constexpr int MaxChoiceAnswers = 256;

// How the choices are labelled.
enum TQVKDistractor : std::uint8_t { qvkdNone, qvkdLetter, qvkdNumber };

class TQVKMultChoice : public TQVKNamedObject, public IQVKAnswerKind
{
public:
    explicit TQVKMultChoice(TQVKObjectHolder *AOwner);
    ~TQVKMultChoice() override;

    TKVObjectList<TQVKMCAnswer> Answers; // document order
    std::int32_t Columns = 1;
    std::uint8_t Distractor = qvkdLetter;
    std::int32_t MaxTries = 0;
    // Order[p]: the document index of the choice shown at position p.
    std::vector<int> Order;
    int Selected = -1; // document index of the single selection
    std::unique_ptr<TQVKMessage> DefMsg;
    bool Finished = false;
    bool Correct = false;
    // The order came from saved answer data: a new drawing keeps it.
    bool Held = false;
    bool DistPosTop = false;
    bool DistAlignCenterLeft = false;
    std::unique_ptr<TQVKMessage> MsgRight;
    bool MultiAnswers = false;

    TQVKAnswerKind AnswerKind() const override { return TQVKAnswerKind::MultipleChoice; }

    // ---- overrides -----------------------------------------------------------
    void GetValueText(QString &Text) override;
    void SetProblem(TQVKProblem *AProblem) override;
    void GetOutputMarkup(QString &Xml) override;
    void GetResponseMarkup(QString &Xml) override;
    void ElementRenamed(const QString &OldName, const QString &NewName) override;
    bool IsCorrect() override { return Correct; }
    bool IsFinished() override { return Finished; }
    void ClearHeldValue() override;
    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Element) override;
    // Made and refreshed by the multiple choice's row of the controls kinds
    // table.
    void UpdateControl(QObject *View, QObject *Control, int &Baseline) override;
    void UpdateControlItem(QObject *View, TQVKRVControlItemInfo *Item) override;
    void Evaluate() override { BuildOrder(); }
    void ResetValue() override;
    void Clear() override;
    void ClearResponse() override;
    QObject *CreateControl(QObject *View, const QString &Params, const QString &PropertyName) override;
    int GetMaxTries() override;
    // Only the choice control takes an answer: a label or summary of the
    // same object shown beside it (or in a later step) is no blank to fill,
    // so the page neither waits on it nor grades it.
    bool IsAnswerControl(TQVKControlInfo *Info) override;
    bool IsEmpty(TQVKControlInfo *Info) override;
    TQVKAnswerStatus CheckAnswer(TQVKControlInfo *Info) override;
    void CaptureResponse(TQVKControlInfo *Info) override;
    void ShowCorrectAnswer(TQVKControlInfo *Info) override;
    void ClearAnswer(TQVKControlInfo *Info) override;
    void PrepareRetry(TQVKControlInfo *Info) override;
    bool ShowWrongMessage(TQVKControlInfo *Info, bool Modal, int &ModalResult) override;
    bool ShowRightMessage(TQVKControlInfo *Info) override;
    void LockAnswer(TQVKControlInfo *Info) override;
    // The choices are a block of lines, none of them the answer's: the
    // input marker is hidden.
    void GetFocusOffset(TQVKControlInfo *Info, QObject *Control, int &Y, bool &Found) override;
    TXmlNode SaveResponse(TXmlNode Parent) override;
    // An "order" that is not a permutation of the choices (too short, an
    // index out of range or twice) is dropped, so that a new one is drawn:
    // a saved answer never points past the list.
    void LoadResponse(TXmlNode Element) override;
    // References to the renamed object in the choices' texts follow it.
    void ObjectRenamed(const QString &OldName, const QString &NewName) override;
    bool HasProperty(const QString &PropName) override;
    void GetProperty(const QString &PropName, TQVKValue &Value) override;
    // The empty name means "output".
    void GetPropertyText(const QString &PropName, QString &Text) override;

    // ---- own operations ------------------------------------------------------
    int GetAnswerCount() const { return Answers.Count(); }
    TQVKMCAnswer *GetAnswer(int Index) const { return Answers.Items(Index); }
    // A new empty choice at Index (-1 appends); a list of one makes it the
    // correct one.
    TQVKMCAnswer *AddAnswer(int Index = -1);
    int IndexOfAnswer(const TQVKMCAnswer *Answer) const;
    // The last choice marked correct; 0 when none is.
    int GetCorrectIndex() const;
    // Draws the order when its length is not the number of choices: fixed
    // choices keep their place, the others are shuffled into the rest.
    void BuildOrder();
    int GetDisplayPosition(const TQVKMCAnswer *Answer);
    QString DistractorLabel(const TQVKMCAnswer *Answer);
    // "<select no choices>" when no choice is correct.
    QString CorrectLabels();
    QString ChosenLabels();
    QString MultiResponsesText() const;
    void GetResponseValue(TQVKValue &Value);
    QString AnswerContentMarkup(const TQVKMCAnswer *Answer) const;
    TQVKMessage *GetMsgRight() const { return MsgRight.get(); }
    // The tries the problem type allows a multiple choice.
    int TypeAllowance() const;

    // The summary of the student's answer as rich-text XML (a table of the
    // chosen choices, or "nothing" while not finished).
    QString GetSummaryXml();
    // "A." / "1." at a position; empty without a distractor.
    QString SummaryLabel(int Position) const;
    // The text of a label reference ("output", "response", or any other
    // property).
    QString LabelText(const QString &PropertyName);
    // The hint a locked control carries ("You answered ...").
    QString LockHintText();

    // Ordinal names of the first ten positions, as documents store them.
    static const char *const OrdinalNames[10];

private:
    IQVKChoiceButtons *ChoiceControl(TQVKControlInfo *Info) const;
};
