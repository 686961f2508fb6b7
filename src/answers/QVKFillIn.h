#pragma once
// The fill-in blank: the answer object of the element "fillin". The student
// fills a blank in the text by picking one entry of a drop-down list of
// choices; one choice is correct and each may carry its own feedback. The
// choices may be shown shuffled; the order is saved with the answer so that
// a restored problem shows the same list. Choice texts may hold ~variable
// references and, with "useformulas", equation text.
//
// Its control (the drop-down) lives in the answer controls, reached from
// here only through IQVKChoiceBox; "output" and "response" references use
// the input field's equation label.
//
// Ownership: the object owns its choices; a choice owns its message.

#include "answers/QVKInputObject.h"

#include <vector>

class TQVKFillIn;

// What the fill-in's check needs of its drop-down. The drop-down implements
// it beside being a widget; the fill-in finds it on the placed control by a
// cross cast.
class IQVKChoiceBox
{
public:
    virtual ~IQVKChoiceBox() = default;
    // Whether an entry (not the blank placeholder) is picked.
    virtual bool HasSelection() const = 0;
    // The index of the choice the picked entry shows; -1 when none.
    virtual int SelectedChoice() const = 0;
    // Shows Text in the box, whatever entry it matches.
    virtual void ShowText(const QString &Text) = 0;
    // Back to the blank placeholder.
    virtual void ClearSelection() = 0;
};

class TQVKFillInChoice
{
public:
    explicit TQVKFillInChoice(TQVKFillIn *AOwner, const QString &AValue = QString());
    TQVKFillIn *Owner;
    QString Value;
    std::unique_ptr<TQVKMessage> Message;
};

enum TQVKFillInAlign : std::uint8_t { qvkfaLeft, qvkfaRight, qvkfaCenter };

class TQVKFillIn : public TQVKInputObject
{
public:
    explicit TQVKFillIn(TQVKObjectHolder *AOwner);
    ~TQVKFillIn() override;

    TKVObjectList<TQVKFillInChoice> Choices;
    int CorrectIndex = -1;
    int ChosenIndex = -1; // -1: nothing chosen
    // Entry k of the list shows the choice Order[k].
    std::vector<int> Order;
    bool Shuffle = false;
    bool OrderLoaded = false; // a saved answer was applied; never cleared
    bool UseFormulas = false;
    bool InterpretFunctions = false;
    std::uint8_t Align = qvkfaLeft;

    // ---- own operations ------------------------------------------------------
    // A new choice appended (Index < 0) or inserted; a list of one makes it
    // the correct one.
    TQVKFillInChoice *AddChoice(const QString &Text, int Index = -1);
    // With choices, an index outside them gives 0; without, a negative one
    // is kept and any other gives 0.
    void SetCorrectIndex(int I);
    // Keeps an order of one entry per choice; else draws one (with Shuffle)
    // or takes the document order.
    void BuildOrder();
    // The choice's text with variables expanded (formatted numbers; with
    // formulas the equations of symbolic variables); empty out of range.
    QString ChoiceText(int Index);
    // The text a locked or shown control shows, by the object's state.
    QString ShownText();

    // ---- overrides -----------------------------------------------------------
    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Element) override;
    // Made and refreshed by the fill-in's row of the controls kinds table.
    void UpdateControl(QObject *View, QObject *Control, int &Baseline) override;
    void Evaluate() override { BuildOrder(); }
    void ResetValue() override;
    void Clear() override;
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
    // The chosen choice's message, else the default wrong message; the
    // conditional wrong messages are not consulted.
    bool ShowWrongMessage(TQVKControlInfo *Info, bool Modal, int &ModalResult) override;
    bool ShowRightMessage(TQVKControlInfo *Info) override;
    void LockAnswer(TQVKControlInfo *Info) override;
    TXmlNode SaveResponse(TXmlNode Parent) override;
    // An "order" that is not a permutation of the choices is dropped and a
    // new one drawn; a chosen index out of range is no choice.
    void LoadResponse(TXmlNode Element) override;
    void GetResponseValue(TQVKValue &Value) override;
    void GetCorrectValue(TQVKValue &Value) override;

    // The hover hint of a finished wrong answer: a window the controls make
    // on first use and the fill-in owns (see ResponseHint in the controls).
    QObject *HintWindow() const { return m_Hint.get(); }
    void SetHintWindow(std::unique_ptr<QObject> Hint) { m_Hint = std::move(Hint); }

private:
    IQVKChoiceBox *ChoiceBox(TQVKControlInfo *Info) const;
    // The control of Info refreshed from the fill-in's state.
    void Refresh(TQVKControlInfo *Info);
    std::unique_ptr<QObject> m_Hint;
};
