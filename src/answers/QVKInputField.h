#pragma once
// The input field: the answer object of the element "field". The student
// types an answer (a number or an expression) into an equation editor in
// the step's rich text; the field grades it against its solutions under one
// of the eleven answer rules: text answers by text comparison, every other
// rule through the answer evaluator. "output" and "response" references
// show the correct answer and the student's answer in read-only labels.
//
// It follows the check protocol of the answer-object base but is a kind of
// its own: it keeps the student's answer as equation text (Response), which
// survives in the saved answer state as "value", and it stays an answer
// control after it is finished (the step check grades the stored Response
// again when answers are not editable).

#include "answers/QVKInputObject.h"

// How far the student's equation is from one that can be graded.
enum class TQVKEquationState { Empty, Incomplete, Unbalanced, Complete };

// What the field's check needs of the editor the student types into. The
// field's editor implements it beside being a widget; the field finds it on
// the placed control by a cross cast, so that this model never names a
// widget class.
class IQVKFieldEditor
{
public:
    virtual ~IQVKFieldEditor() = default;
    virtual bool IsAnswerEmpty() const = 0;
    // The equation text as typed.
    virtual QString AnswerText() const = 0;
    // No box at all, a box left empty, unbalanced parentheses, or whole.
    virtual TQVKEquationState EquationState() const = 0;
    // Shows Text as an equation; a text that does not parse raises.
    virtual void ShowAnswerText(const QString &Text) = 0;
    // Shows Text as written (no functions read into it); a text the editor
    // cannot hold leaves it empty.
    virtual void ShowPlainText(const QString &Text) = 0;
    virtual void ClearAnswer() = 0;
    // The look of the field's state: answered and locked when finished,
    // else white and editable.
    virtual void UpdateLook() = 0;
};

// The comma modes of "commanumber", in index order.
struct TQVKCommaModeInfo
{
    const char *Key;
    const char *Name;
};
extern const TQVKCommaModeInfo QVKCommaModes[3];

class TQVKInputField : public TQVKNamedObject, public IQVKAnswerKind
{
public:
    explicit TQVKInputField(TQVKObjectHolder *AOwner);
    ~TQVKInputField() override;

    TKVObjectList<TQVKSolution> Solutions;
    TKVObjectList<TQVKMessage> MsgWrongs;
    std::unique_ptr<TQVKMessage> MsgRight;
    std::unique_ptr<TQVKMessage> DefMsgWrong;
    bool Finished = false;
    bool Captured = false;
    bool Correct = false;
    QString CheckMessage;
    QString Response;
    QString Format;
    std::int32_t MaxTries = 0;
    std::uint8_t Rule = 0;
    bool AllSolutions = false;
    std::uint8_t CommaNumber = 0;
    bool OrderedPairs = false;
    bool NoFunc = false;
    bool IgnoreSpaces = true;
    bool IgnoreCase = true;
    QString DispAns;
    QString Tol;
    bool EnforceFormatting = false;
    bool Evaluating = false;

    // ---- overrides -----------------------------------------------------------
    void Assign(const TQVKNamedObject *Source) override;
    void GetValueText(QString &Text) override { GetResponseText(Text); }
    void GetOutputMarkup(QString &Xml) override;
    void GetResponseMarkup(QString &Xml) override;
    void ElementRenamed(const QString &OldName, const QString &NewName) override;
    bool IsCorrect() override { return Correct; }
    bool IsFinished() override { return Finished; }
    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Element) override;
    // Made and refreshed by the field's row of the controls kinds table.
    void UpdateControl(QObject *View, QObject *Control, int &Baseline) override;
    void ClearResponse() override;
    QObject *CreateControl(QObject *View, const QString &Params, const QString &PropertyName) override;
    int GetMaxTries() override;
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
    TXmlNode SaveResponse(TXmlNode Parent) override;
    void LoadResponse(TXmlNode Element) override;
    bool HasProperty(const QString &PropName) override;
    void GetProperty(const QString &PropName, TQVKValue &Value) override;
    void GetPropertyText(const QString &PropName, QString &Text) override;
    void GetPropertyAsExpression(const QString &PropName, TQVKValue &Value) override;

    // ---- own operations ------------------------------------------------------
    int GetSolutionCount() const { return Solutions.Count(); }
    TQVKSolution *GetSolution(int Index) const { return Solutions.Items(Index); }
    TQVKMessage *GetMsgRight();
    TQVKMessage *GetDefMsgWrong();
    int GetMsgWrongCount() const { return MsgWrongs.Count(); }
    TQVKMessage *GetMsgWrong(int Index) const { return MsgWrongs.Items(Index); }
    // The first msgwrong whose condition holds, shown; false when none.
    bool ShowMatchingMsgWrong(TQVKControlInfo *Info, bool Modal, int &ModalResult) override;
    // This field's solutions and messages, for the shared routines.
    TQVKAnswerFeedback Feedback();
    // ---- what the step check asks of an answer object ----------------------
    TQVKAnswerKind AnswerKind() const override { return TQVKAnswerKind::InputField; }
    bool GetAnswerRule(int &ARule) override
    {
        ARule = Rule;
        return true;
    }
    // Response, in "[" "]" with AllSolutions.
    void GetResponseText(QString &Text);
    // Name + ".response" before the first capture; the text rule gives
    // Response as text; else GetResponseText evaluated.
    void GetResponseValue(TQVKValue &Value);
    void GetResponseDisplayValue(TQVKValue &Value);
    // Index below 0: the text shown as the correct answer (dispans, all
    // solutions, or solution 0); else that solution's text.
    void GetCorrectAnswerText(int Index, QString &Text);
    // True when the text GetCorrectAnswerText gave last is a notice for the
    // student (a solution that could not be parsed or evaluated) rather than
    // an answer: it is shown as plain text, never read as an equation.
    bool CorrectAnswerIsNotice() const { return m_Notice; }
    void GetSolutionFormat(int Index, QString &Text);
    double GetTolerance();
    bool AllowCommaNumbers() const;
    void GetSolutionsText(bool Expand, QString &Text);
    // The reduced display of a parsed solution ("@DIV{3;2}" for 6/4).
    QString ReducedText(const class TQVKExpr *Node);

    // The hover hint of a finished wrong answer: a window the field's
    // controls make on first use and the field owns, so that it outlives
    // any one editor (see ResponseHint in the controls).
    QObject *HintWindow() const { return m_Hint.get(); }
    void SetHintWindow(std::unique_ptr<QObject> Hint) { m_Hint = std::move(Hint); }

private:
    TQVKAnswerStatus TextCheck();
    TQVKAnswerStatus EvaluatorCheck(IQVKFieldEditor *Editor);
    QString SolutionText(int Index);
    QString LiteralText(double Value);
    std::unique_ptr<QObject> m_Hint;
    bool m_Notice = false;
};

