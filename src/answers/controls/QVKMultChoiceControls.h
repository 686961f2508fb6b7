#pragma once
// The controls of a multiple choice in rich text: the choice control (one
// panel per choice, each a label button beside the choice's rich text, laid
// out in columns across the whole text width), the read-only summary panel
// of a "hint" reference, and the hover form that shows a finished wrong
// answer's summary under the choice control.
//
// Keyboard: the buttons take the focus in display order with Tab, Space
// presses the focused one, the arrow keys move between the buttons of one
// control, and Enter asks for the check when every answer of the page is
// given.

#include "answers/QVKMultChoice.h"
#include "platform/richtext/RVHost.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QTimer;
class TRVView;
class TQVKMCControl;
class TQVKMultChoice;
class TQVKRVControlItemInfo;
class IQVKProblemHost;
class TfrmMultChoiceHint;

// The label button of one choice: a face from the choice-button pictures
// and the choice's caption ("A.").
class TQVKMCButton : public QAbstractButton
{
public:
    explicit TQVKMCButton(QWidget *Parent);
    // Faces by state (indexes into the choice-button pictures).
    int UpImage = 1;
    int DownImage = 4;
    int DisabledImage = 2;
    // After checking: the face and caption colour of the verdict; -1 and an
    // invalid colour while unmarked.
    int MarkImage = -1;
    QColor MarkColor;
    QSize sizeHint() const override;
    // What the button paints: the face (an index into the choice-button
    // pictures) and the ink of its caption.
    int Face() const;
    QColor CaptionInk() const;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
};

// One choice: its button panel (30 by 18) and its rich text.
class TQVKMCAnswerPanel : public QWidget
{
public:
    TQVKMCAnswerPanel(TQVKMCControl *AControl, int APosition);

    TQVKMCControl *Control;
    int Position;
    QWidget *ButtonPanel;
    TQVKMCButton *Button;
    TRVView *View;
    bool Tick = false; // with "multianswers": the button is ticked
    bool Resized = false;

    void ArrangeButton();
    // The view takes the room beside (or under) the button panel.
    void FitView();
    int PreferredHeight(int Width);
    void SetButtonImages();
    QString ButtonCaption() const;

protected:
    void resizeEvent(QResizeEvent *Event) override;
};

class TQVKMCControl : public QWidget, public IRVHostedControl, public IQVKChoiceButtons
{
public:
    explicit TQVKMCControl(TQVKMultChoice *AMultChoice, QWidget *Parent = nullptr);
    ~TQVKMCControl() override;

    TQVKMultChoice *MultChoice; // not owned
    int Columns = 1;
    int PressedPosition = -1; // single selection: the pressed button's position
    std::function<void()> OnChange;
    bool LayoutSuspended = false;
    int LastWidth = -1;
    // The text a locked control carries ("You answered B.").
    QString HintText;

    int PanelCount() const { return int(m_Panels.size()); }
    TQVKMCAnswerPanel *Panel(int Position) const { return m_Panels.at(Position); }
    // Exactly Count panels: new ones appended, surplus ones freed from the end.
    void SetPanelCount(int Count);

    // Fills the panels from the object: order, contents, captions, ticks.
    void Fill();
    void ShowMarks() override;
    void EnableButtons() override;
    void ReleaseAll() override;
    void SetButtonImages() override;
    // IQVKChoiceButtons
    int ButtonCount() const override { return PanelCount(); }
    bool IsTicked(int Position) const override;
    int PressedButton() const override { return PressedPosition; }
    void SetLockHint(const QString &Text) override { HintText = Text; }
    // Lays the panels out for Width (see LayoutFor) and applies the size.
    void Relayout();
    // Rows of Columns cells, each row as high as its tallest choice (at
    // least 10), 1 pixel between rows; the last column takes what the
    // division leaves. Answers the height.
    int LayoutFor(int Width);
    void ButtonClicked(TQVKMCButton *Button);
    // Moves the focus Step buttons on within this control (wrapping).
    void MoveFocus(TQVKMCButton *From, int Step);

    // ---- the rich-text host's questions ------------------------------------
    bool GetBaselineDescent(int &) const override { return false; }
    bool CanPrint() const override { return true; }
    // The choices with their buttons and marks, drawn into the item's box.
    void PrintTo(QPainter &Painter, const QRect &Rect) override;
    void SetShareWidth(int Width) override;

    // ---- the hover hint ------------------------------------------------------
    // Shows the summary under the control when the answer is finished and
    // wrong and the problem is not socratic; true when shown.
    bool ShowHintForm();
    // The pointer check of the hint's timer: the form goes when the widget
    // under the pointer is neither the control nor inside it.
    void CheckHintPointer(QWidget *UnderPointer);
    TfrmMultChoiceHint *HintForm() const { return m_HintForm.get(); }
    // Enter: the check when every answer of the page is given; true when
    // the key was used.
    bool HandleEnter();
    // A check is running: every key is swallowed.
    bool ProblemBusy() const;

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    std::vector<TQVKMCAnswerPanel *> m_Panels; // children, in display order
    std::unique_ptr<TfrmMultChoiceHint> m_HintForm;
    QTimer *m_HintTimer = nullptr;
};

// A read-only rich-text panel in the problem's styles: the summary of a
// "hint" reference and of the hover form.
class TQVKRichViewPanel : public QWidget, public IRVHostedControl
{
public:
    explicit TQVKRichViewPanel(IQVKProblemHost *AProblem, QWidget *Parent = nullptr);
    ~TQVKRichViewPanel() override;

    IQVKProblemHost *Problem;
    TRVView *View;
    QString Content;
    // The paragraphs wrap at the panel's width; off, the panel takes the
    // natural width of its text.
    bool Wrap = false;
    bool AutoSize = false;

    void SetContent(const QString &Xml);
    // The panel's size from its text (with AutoSize).
    void AdjustSize();
    // The width the text takes without wrapping.
    int NaturalWidth();
    bool GetBaselineDescent(int &) const override { return false; }
    void SetShareWidth(int Width) override;
};

// "You answered:" and the summary of the answer, in a rounded yellow
// window that never takes the activation or the mouse.
class TfrmMultChoiceHint : public QWidget
{
public:
    TfrmMultChoiceHint(QWidget *Owner, int MaxWidthBase, TQVKMultChoice *AMultChoice);
    ~TfrmMultChoiceHint() override;

    QLabel *lblStatic1;
    TQVKRichViewPanel *Panel;
    TQVKMultChoice *MultChoice;
    int Corner = 5;
    int MaxPanelWidth;

    void LayoutHint();
    // Where the form goes for a control at ControlTopLeft (screen) of
    // ControlHeight on a screen of Screen: under it, above it at the bottom
    // edge, moved left to stay on the screen.
    QPoint Placement(const QPoint &ControlTopLeft, int ControlHeight, const QRect &Screen) const;

protected:
    void paintEvent(QPaintEvent *Event) override;
};

// The multiple choice's row of the controls kinds table: the buttons for
// the object placed by its name, the summary panel for "hint", a label for
// any other reference.
QObject *CreateMultChoiceControl(TQVKMultChoice &Choice, QObject *View, const QString &Params,
                                 const QString &PropertyName);
void UpdateMultChoiceControl(TQVKMultChoice &Choice, QObject *View, QObject *Control, int &Baseline);
void UpdateMultChoiceControlItem(TQVKMultChoice &Choice, QObject *View, TQVKRVControlItemInfo *Item);
