#pragma once
// The answer-object base: what every content object that takes an answer
// shares. It holds the correct answers ("solution" children), the right and
// wrong feedback messages, the try allowance and the state flags of the
// check protocol (Finished, Empty, Correct, Checked), and offers the
// response and the correct answer as the properties "response", "output",
// "correct" and "incorrect".
//
// The step check of the object manager drives an answer object through the
// protocol of TQVKNamedObject: IsAnswerControl, CheckAnswer (a status code,
// qvkAnswer*; faults of the student's answer are codes, never exceptions),
// ShowRightMessage / ShowWrongMessage, ShowCorrectAnswer and LockAnswer.
//
// Ownership: the object owns its solutions and messages.

#include "expr/QVKExpression.h"
#include "utils/KVObjectList.h"
#include "problem/QVKAnswerKind.h"
#include "problem/QVKMessage.h"
#include "problem/QVKNamedObject.h"

#include <functional>

class TQVKProblem;

// One correct answer: an expression of the owner problem, stored as
// "solution" with one "expr" child holding its text.
class TQVKSolution : public TQVKExpression
{
public:
    explicit TQVKSolution(TQVKProblem *AProblem);
    TQVKProblem *OwnerProblem;
    // The text of every "expr" child (any case; a later one wins); other
    // elements ignored, other nodes to the problem's LogUnknownNode.
    void ReadFromXML(TXmlNode Element);
    void WriteToXML(TXmlNode Element);
};

// Shows a feedback message in the popup message window and answers the
// window's modal result (0 when not modal). The program installs the popup;
// without a shower nothing is shown and the result is 0.
using TQVKAnswerMessageShower = std::function<int(TQVKMessage *Message, bool Modal)>;
TQVKAnswerMessageShower SetAnswerMessageShower(TQVKAnswerMessageShower Shower);
int ShowAnswerMessage(TQVKMessage *Message, bool Modal);

// The rich-text reference the final feedback shows for an object's correct
// answer ("output") or response ("response").
QString AnswerControlMarkup(const QString &Name, const QString &Property);

// The solutions and feedback messages of an answer object, by reference to
// the object's own members: the answer-object base and the input field each
// keep these members (the field is not derived from the base), and both read,
// write, rename and show them through these routines. MakeMessage makes a
// message of the object's kind.
struct TQVKAnswerFeedback
{
    TQVKProblem *Problem;
    TKVObjectList<TQVKSolution> &Solutions;
    TKVObjectList<TQVKMessage> &MsgWrongs;
    std::unique_ptr<TQVKMessage> &MsgRight;
    std::unique_ptr<TQVKMessage> &DefMsgWrong;
    std::function<TQVKMessage *()> MakeMessage;

    // Made on first use; the right message is marked as one.
    TQVKMessage *RightMessage();
    TQVKMessage *DefaultWrongMessage();
    // The "solution", "msgright", "defmsgwrong" and "msgwrong" children of
    // Element in document order; other nodes that are not elements go to the
    // problem's LogUnknownNode. A "msgwrong" with no steps and a blank
    // condition is kept only when KeepEmptyMsgWrong.
    void ReadChildren(TXmlNode Element, bool KeepEmptyMsgWrong);
    // The same children, messages only when they have steps ("msgwrong"
    // always).
    void WriteChildren(TXmlNode Element) const;
    void RenameStep(const QString &OldName, const QString &NewName);
    // The first "msgwrong" whose condition holds, shown; false when none.
    bool ShowMatchingWrong(bool Modal, int &ModalResult);
    // The default wrong message, shown when it has steps.
    bool ShowDefaultWrong(bool Modal, int &ModalResult);
    bool ShowRight();
};

// Every answer object answers the step check's kind question; the base is of
// no particular kind, and the kinds that matter to the check say so.
class TQVKInputObject : public TQVKNamedObject, public IQVKAnswerKind
{
public:
    TQVKAnswerKind AnswerKind() const override { return TQVKAnswerKind::Other; }
    explicit TQVKInputObject(TQVKObjectHolder *AOwner);
    ~TQVKInputObject() override;

    TKVObjectList<TQVKSolution> Solutions;
    TKVObjectList<TQVKMessage> MsgWrongs;
    std::unique_ptr<TQVKMessage> MsgRight;
    std::unique_ptr<TQVKMessage> DefMsgWrong;
    bool Finished = false;
    std::int32_t MaxTries = 0;
    bool Empty = true;
    bool Correct = false;
    bool Checked = false;

    // ---- introduced operations ---------------------------------------------
    virtual void GetResponseValue(TQVKValue &Value) = 0;
    virtual void GetCorrectValue(TQVKValue &Value) = 0;
    // A plain message of the owner problem.
    virtual TQVKMessage *CreateMessage();
    // The raw solution texts joined by CR LF.
    virtual void GetSolutionsText(QString &Text);
    // Each solution evaluated, as text, joined by CR LF; an evaluation error
    // reaches the caller.
    virtual void GetSolutionValuesText(QString &Text);

    // ---- overrides -----------------------------------------------------------
    void GetOutputMarkup(QString &Xml) override;
    void GetResponseMarkup(QString &Xml) override;
    void ElementRenamed(const QString &OldName, const QString &NewName) override;
    bool IsCorrect() override { return Correct; }
    bool IsFinished() override { return Finished; }
    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Element) override;
    void Clear() override;
    void ClearResponse() override;
    void ResetProgress() override;
    int GetMaxTries() override;
    bool IsAnswerControl(TQVKControlInfo *Info) override;
    bool IsEmpty(TQVKControlInfo *Info) override;
    TQVKAnswerStatus CheckAnswer(TQVKControlInfo *Info) override;
    void ShowCorrectAnswer(TQVKControlInfo *Info) override;
    void ClearAnswer(TQVKControlInfo *Info) override;
    void PrepareRetry(TQVKControlInfo *Info) override;
    bool ShowWrongMessage(TQVKControlInfo *Info, bool Modal, int &ModalResult) override;
    bool ShowDefaultWrongMessage(TQVKControlInfo *Info, bool Modal, int &ModalResult) override;
    bool ShowRightMessage(TQVKControlInfo *Info) override;
    void LockAnswer(TQVKControlInfo *Info) override;
    bool HasProperty(const QString &PropName) override;
    void GetProperty(const QString &PropName, TQVKValue &Value) override;
    // The empty name means "output" here.
    void GetPropertyText(const QString &PropName, QString &Text) override;

    // ---- non-virtual -------------------------------------------------------
    int GetSolutionCount() const { return Solutions.Count(); }
    TQVKSolution *GetSolution(int Index) const { return Solutions.Items(Index); }
    // Made on first use; the right message is marked as one.
    TQVKMessage *GetMsgRight();
    TQVKMessage *GetDefMsgWrong();
    int GetMsgWrongCount() const { return MsgWrongs.Count(); }
    TQVKMessage *GetMsgWrong(int Index) const { return MsgWrongs.Items(Index); }
    // Tells the problem when the answered state changes.
    void SetEmpty(bool Value);
    // This object's solutions and messages, for the shared routines.
    TQVKAnswerFeedback Feedback();
    // A control that changed its size: its minimum size pinned to it.
    void UpdateControlLayout(QObject *Control);
};

// Whether the message's condition holds: none, or one that evaluates true.
// An evaluation error counts as false.
bool AnswerMessageApplies(TQVKMessage *Message);

// The step check's feedback text for a failing code of one answer control
// when no author's message applies: codes 1 and 2 the unfilled-boxes text,
// 3 the parentheses text, 4 the wrong-form text completed by Message (or
// by "make sure your answer is fully simplified." when Message is empty),
// 6 and 7 Message; empty for the codes that have no text of their own.
QString AnswerCodeFeedback(std::uint8_t Code, const QString &Message);
