#pragma once
// The essay: the answer object of the element "essay". The student writes
// free rich text (which may hold equations) in an essay control; the answer
// is kept, posted and restored but never graded: checking says only whether
// something was written (qvkAnswerNotGradable) or not (qvkAnswerNone). An
// "output" reference shows the author's sample answer, read-only, and the
// panel's Show Sample Answer opens it in the popup message window.
//
// Ownership: the essay owns its sample answer message; its controls belong
// to the views that host them (the object tracks them, see MakeControl).

#include "answers/QVKInputObject.h"

// What the essay's check needs of its control. The essay control implements
// it beside being a widget; the essay finds it on the placed control by a
// cross cast.
class IQVKEssayEditor
{
public:
    virtual ~IQVKEssayEditor() = default;
    // True for the control of the essay placed by its name alone, the one
    // the student writes in; false for a reference's ("output", ...).
    virtual bool IsStudentEditor() const = 0;
    // No item, or one empty text.
    virtual bool IsEditorEmpty() const = 0;
    // The editor as rich-text XML (an "rvxml" document).
    virtual QString GetXml() const = 0;
    virtual void ClearEditor() = 0;
};

class TQVKEssay : public TQVKInputObject
{
public:
    explicit TQVKEssay(TQVKObjectHolder *AOwner);
    ~TQVKEssay() override;

    TQVKAnswerKind AnswerKind() const override { return TQVKAnswerKind::Essay; }

    // The sample answer ("sampleanswermsg"), made on first use.
    TQVKMessage *GetSampleAnswerMsg();
    bool HasSampleAnswer() const;
    // The student's essay as rich-text XML (an "rvxml" document); empty
    // until the essay was checked, captured or restored.
    QString EssayXml;

    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Element) override;
    void Clear() override;
    void ClearResponse() override;
    void ElementRenamed(const QString &OldName, const QString &NewName) override;

    // The essay has no value to compute with: its text is not a number,
    // and a condition that asks for it must fail cleanly.
    void GetResponseValue(TQVKValue &Value) override;
    void GetCorrectValue(TQVKValue &Value) override;
    bool HasProperty(const QString &PropName) override;
    void GetProperty(const QString &PropName, TQVKValue &Value) override;

    // IsAnswerControl, IsEmpty, CheckAnswer, CaptureResponse and ClearAnswer
    // reach the control through IQVKEssayEditor. Only the essay
    // placed by its name is an answer: its references ("essay.output", ...)
    // only show something, as a multiple choice's do.
    bool IsAnswerControl(TQVKControlInfo *Info) override;
    bool IsEmpty(TQVKControlInfo *Info) override;
    TQVKAnswerStatus CheckAnswer(TQVKControlInfo *Info) override;
    void CaptureResponse(TQVKControlInfo *Info) override;
    void ClearAnswer(TQVKControlInfo *Info) override;

    // A "data" element holding the essay's root element; null (the writer
    // then skips the essay) when the essay does not parse, e.g. when empty.
    TXmlNode SaveResponse(TXmlNode Parent) override;
    // Keeps the whole "rvxml" child (any case) of Element as EssayXml.
    void LoadResponse(TXmlNode Element) override;

    // Made and refreshed by the essay's row of the controls kinds table.
    QObject *CreateControl(QObject *View, const QString &Params, const QString &PropertyName) override;
    void UpdateControlItem(QObject *View, TQVKRVControlItemInfo *Item) override;

private:
    std::unique_ptr<TQVKMessage> FSampleAnswerMsg;
};
