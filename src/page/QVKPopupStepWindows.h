#pragma once
// The widgets of popup steps and detour links: the panel a popup step shows
// in the text (an icon button or a link label), the window that plays its
// steps one after another, the rollover window that shows them all under
// the control while the mouse rests on it, and the detour link's button.
// InstallPopupStepControls installs them.

#include "platform/richtext/RVHost.h"

#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QAbstractButton>
#include <QAccessible>
#include <QWidget>

#include <functional>

class QTimer;
class TfrmPopupMsg;
class TQVKFramePanel;
class TQVKMessage;
class TQVKPopupStep;
class TQVKDetourLink;
class TQVKProblem;

// A label that acts when it is clicked (a link, a window's command), and
// does the same by keys and for a screen reader: Enter or Space while it
// has the keyboard, and the Press action of its accessible interface, whose
// role is Role. Without OnPress it is a plain label to all three.
class TQVKCommandLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TQVKCommandLabel(QWidget *Parent);
    // Answers whether it acted; a command that has nothing to do leaves the
    // key to its window.
    std::function<bool()> OnPress;
    QAccessible::Role Role = QAccessible::PushButton;
    bool Press() { return OnPress && OnPress(); }

protected:
    bool event(QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
};

// The label of a hyperlink popup step: blue and underlined while the popup
// step is active, drawn as a plain label otherwise.
class TQVKVarLabel : public TQVKCommandLabel
{
    Q_OBJECT
public:
    TQVKVarLabel(TQVKPopupStep *PopupStep, QWidget *Parent);
    TQVKPopupStep *PopupStep;
    // The colour and underline the text is drawn with now.
    QColor TextColor() const;
    bool Underlined() const;

protected:
    void paintEvent(QPaintEvent *Event) override;
};

// The icon button of a popup step: one of the popup icons (25 x 25).
class TQVKPopupStepButton : public QAbstractButton
{
    Q_OBJECT
public:
    TQVKPopupStepButton(TQVKPopupStep *PopupStep, int Icon, QWidget *Parent);
    TQVKPopupStep *PopupStep;
    int Icon() const { return FIcon; }
    void SetIcon(int Icon);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    int FIcon;
};

class TfrmPopupStep;
class TfrmStepsRollover;

// The control of a popup step in rich text: a white panel holding the label
// or the button, remembering the windows it opened (one of each kind).
class TQVKPopupStepPanel : public QWidget, public IRVHostedControl
{
    Q_OBJECT
public:
    TQVKPopupStepPanel(TQVKPopupStep *PopupStep, QWidget *Parent);
    ~TQVKPopupStepPanel() override;

    TQVKPopupStep *PopupStep;
    TQVKVarLabel *Label() const { return FLabel; }
    TQVKPopupStepButton *Button() const { return FButton; }

    // Builds or switches the inner control and sets size, hint and cursor
    // from the object.
    void UpdateFromObject();
    // Opens the popup for the popup step.
    void ShowPopup();
    // Closes the popup message and popup step windows, then the rollover.
    void ClosePopups();

    QPointer<TfrmPopupMsg> PopupMessageWindow;
    QPointer<TfrmPopupStep> PopupStepWindow;
    QPointer<TfrmStepsRollover> RolloverWindow;
    // Runs every 100 ms while a rollover window is shown; null otherwise.
    QTimer *RolloverTimer() const { return FTimer; }
    // The rollover check (the timer's slot): closes the popups once the
    // mouse is over something that is neither the panel nor inside it.
    void CheckMouse();
    // The widget under the mouse pointer; tests replace it.
    static std::function<QWidget *()> WidgetUnderMouse;

    // The label's font descent, or 7 for the button.
    bool GetBaselineDescent(int &Descent) const override;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void MakeInner();
    void CloseRollover();

    TQVKVarLabel *FLabel = nullptr;
    TQVKPopupStepButton *FButton = nullptr;
    QTimer *FTimer = nullptr;
    // While a press by keys (or a reader's Press) opens the popup.
    bool FOpenedByKeys = false;
};

// Plays a popup step's message: "Next Step" shows the next step, "Close
// Window" closes. Designed client size 345 x 440.
class TfrmPopupStep : public QDialog
{
    Q_OBJECT
public:
    TfrmPopupStep(QWidget *Owner, TQVKMessage *Message);

    QWidget *pnlTop;
    // Labels on the screen, commands by keys and to a screen reader.
    TQVKCommandLabel *lblNextStep;
    TQVKCommandLabel *lblClose;
    TQVKFramePanel *FramePanel;

    int StepIndex() const { return FStepIndex; }
    bool NextFinished() const { return FNextFinished; }
    static const QString &FinishedText();
    QString PlainText() const;
    void ShowNextStep();

    static const QColor BarColor;
    static const QColor Navy;

public slots:
    void done(int Result) override;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void showEvent(QShowEvent *Event) override;

private:
    void SizeToContent();
    // The text's width: max(38, the message's width in characters)
    // characters, 70 without a message.
    int ContentWidth() const;
    void LayoutParts();
    void SetLabelColor(QLabel *Label, const QColor &Color);
    // What a click on Next Step does; answers whether there was a step left.
    bool NextStepPressed();
    // Enter's answer: the next step, or the window closes after the last.
    void EnterPressed();

    TQVKMessage *FMessage;
    TQVKProblem *FProblem;
    int FWidthChars = 70;
    int FCharWidth = 10;
    int FLineHeight = 10;
    int FHeightShown = 0;
    int FStepIndex = -1;
    bool FNextFinished = false;
};

// All the steps of a message in a small borderless window that stays on
// top, lets the mouse through and frees itself when it closes.
class TfrmStepsRollover : public QWidget
{
    Q_OBJECT
public:
    TfrmStepsRollover(QWidget *Owner, TQVKMessage *Message);
    TQVKFramePanel *FramePanel;
    QString PlainText() const;
    static const QColor Color;

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    int FCharWidth = 10;
    int FLineHeight = 10;
};

// The detour link's picture button (69 x 25).
class TQVKDetourLinkControl : public QAbstractButton
{
    Q_OBJECT
public:
    TQVKDetourLinkControl(TQVKDetourLink *Link, QWidget *Parent);
    TQVKDetourLink *Link;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *Event) override;
};

// Installs the controls the popup step and the detour link place in rich
// text (their kinds are the problem library's own).
void InstallPopupStepControls();
