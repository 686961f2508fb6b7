#pragma once
// The controls of an input field: the equation editor the student types
// into, the read-only label of an "output" or "response" reference, and the
// "You answered" hint that hovers under a finished wrong answer.

#include "answers/QVKInputField.h"
#include "figures/QVKEqControls.h"

#include <QWidget>

class QLabel;
class TQVKInputField;
class IQVKProblemHost;

// The editor of an input field. Enter asks for the check when every answer
// control of the page holds an answer and otherwise moves on to the next
// one, as Ctrl+Tab does; a finished wrong answer carries a red corner
// triangle and shows the student's answer in the hover hint.
class TQVKEqEditorField : public TQVKEqEditor, public IQVKFieldEditor
{
public:
    explicit TQVKEqEditorField(TQVKInputField *Field, QWidget *Parent = nullptr);

    // IQVKFieldEditor
    bool IsAnswerEmpty() const override;
    QString AnswerText() const override;
    TQVKEquationState EquationState() const override;
    void ShowAnswerText(const QString &Text) override;
    void ShowPlainText(const QString &Text) override;
    void ClearAnswer() override;
    void UpdateLook() override;

    TQVKInputField *FInputField; // not owned
    // The look UpdateInputFieldEditorLook gives the editor: its background and the
    // colour of its border.
    QColor Color = QColor(255, 255, 255);
    QColor BorderColor = QColor(255, 255, 255);
    QColor ShadowColor;
    // The corner triangle of a wrong finished answer.
    static const QColor WrongMarkColor;
    // The ring drawn round the editor while it has the keyboard focus.
    static const QColor FocusRingColor;
    bool ShowsWrongMark() const;
    // A long answer grows the editor up to the width of a line of the text
    // it sits in (moving to the next line when it no longer fits its own);
    // from there on it scrolls under the caret.
    int AutoWidthLimit() const override;

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void FocusNextAnswer();
    bool m_relaying = false;
};

// Names every answer control of Problem's page for a screen reader: a field
// by the text the step puts before it on its line (its last sentence), a
// control of another kind by that or else by the last sentence of the line
// above it; without such text, its kind (its accessible description, else
// "Answer") and N, its place among the page's answer controls from 1.
void NameAnswerControls(IQVKProblemHost *Problem);
// Widget, which an answer's Control works on (the graph a drawing answer
// draws on), is named by NameAnswerControls as the answer's question: all of
// the text before it on its line, else of the nearest line above that holds
// text, not only the last sentence (often how to work the graph).
void SetNamedWithAnswer(QWidget *Control, QWidget *Widget);
// The text before Control on its line in the rich text that hosts it (the
// values of variables shown in it included), its last sentence; empty when
// there is none.
QString TextBeforeControl(QWidget *Control);
// TextBeforeControl, else the last sentence of the nearest line above the
// control's line that holds text.
QString QuestionBeforeControl(QWidget *Control);

// A read-only label of an object's reference ("output", "response", ...),
// as the answer kinds make it: named AccessibleName for a screen reader,
// disabled and transparent, in Font, one pixel square until its object
// gives it a text. Its line on Problem's page is laid out again whenever a
// new text resizes it.
void SetUpReferenceLabel(TKVEqLabel *Label, IQVKProblemHost *Problem, const QString &AccessibleName,
                         const TKVEqFont &Font);

// The label of an "output" or "response" reference.
class TQVKEqLabelField : public TQVKEqLabel
{
public:
    explicit TQVKEqLabelField(const QString &APropertyName, QWidget *Parent = nullptr);
    QString PropertyName;
};

// The rounded yellow background of the hint.
class TResponseHintShape : public QWidget
{
public:
    explicit TResponseHintShape(QWidget *Parent) : QWidget(Parent) {}
    QColor BrushColor = QColor(255, 255, 187);

protected:
    void paintEvent(QPaintEvent *Event) override;
};

// A borderless, stay-on-top window that never takes the activation or the
// mouse: "You answered  " followed by the student's answer as an equation.
class TfrmResponseHint : public QWidget
{
public:
    explicit TfrmResponseHint(QWidget *Parent = nullptr);

    TResponseHintShape *shpBack;
    QLabel *lblStatic;
    TKVEqLabel *eqlResponse;

    void SetInterpretFunctions(bool Value);
    // Shows Text as the answer; the same text again does nothing. Text that
    // does not parse shows "!ERROR" and is reported.
    void SetResponse(const QString &Text);
    const QString &Response() const { return m_Response; }
    // Places the parts and fits the window around them.
    void LayoutHint();

private:
    QString m_Response;
};

// The field's row of the controls kinds table: an editor for the field
// placed by its name, a read-only label for "output" and "response".
QObject *CreateInputFieldControl(TQVKInputField &Field, QObject *View, const QString &Params,
                                 const QString &PropertyName);
void UpdateInputFieldControl(TQVKInputField &Field, QObject *View, QObject *Control, int &Baseline);
// The editor's look from the field's Finished (answered colour and locked,
// or white and editable).
void UpdateInputFieldEditorLook(TQVKInputField &Field, TKVEqEditor *Editor);
// The field's hover hint; ResponseHint makes it on first use.
TfrmResponseHint *ResponseHint(TQVKInputField &Field);
TfrmResponseHint *ExistingResponseHint(const TQVKInputField &Field);
