#pragma once
// The small windows feedback appears in over the problem's page: the popup
// message window (a conditional message played step by step, or one piece
// of rich text), the correct-answer popup, and the hint confirmation
// dialog. Each shows its rich text in a frame panel under a header and
// above a row of buttons. The problem reaches them through its popup hooks
// (InstallQVKPopupWindows); they are run through the message presenter, so
// a test answers them instead of a person.

#include "problem/QVKModalResult.h"

#include <QDialog>
#include <QPointer>
#include <QString>

class QLabel;
class QPushButton;
class TQVKFramePanel;
class TQVKMessage;
class TQVKProblem;

// The own modal loop of a popup that, answered, stays up until the page
// behind it has moved on: the page's window is not the active one
// meanwhile, so the page places its keys without a word, and they go
// straight there as the popup closes (CloseAnsweredPopup). A popup shown
// any other way closes when answered, as a dialog does.
class TAnsweringLoop
{
public:
    ~TAnsweringLoop();
    // Shows Popup application-modal and runs until it is answered or
    // closed; Popup's result.
    int Run(QDialog &Popup);
    // Ends the run with Result and leaves Popup up, marked answered
    // (PopupAnswered); false when Popup is not in a run, and the caller
    // closes it as usual.
    bool Answer(QDialog &Popup, int Result);
    // Popup closed: the run ends.
    void Closed();

private:
    class QEventLoop *FLoop = nullptr;
};

// True for a popup that was answered and only waits to close: the page
// behind may take the keys.
bool PopupAnswered(const QWidget *Popup);
// Frees an answered popup once the event loop runs again (after the page
// has moved on), then gives the keys back to its owner's window unless
// another modal window holds them. Does nothing to a popup not answered.
void CloseAnsweredPopup(QDialog *Popup);
// Frees now every popup answered and waiting to close: the page behind has
// moved on and placed its keys.
void CloseAnsweredPopups();

// The popup message window. Modal results: qvkModalClosed Done (or Escape,
// or the close box), qvkModalDetour Need Help started a detour.
class TfrmPopupMsg : public QDialog
{
    Q_OBJECT
public:
    // Plays Message (its steps one after another, Continue between them).
    TfrmPopupMsg(QWidget *Owner, TQVKMessage *Message, bool IsRight, bool SampleAnswer, bool NoHeader, bool NoHelp);
    // Shows one rich-text fragment (the content of a "document" element);
    // WidthInChars 70 when not positive.
    static TfrmPopupMsg *CreateForText(QWidget *Owner, TQVKProblem *Problem, const QString &Rvxml, bool IsRight,
                                       int WidthInChars);
    // Kept for the essay's sample answer; the header is chosen at creation.
    void SetSampleAnswerMode(bool Value) { FSampleAnswer = Value; }

    QWidget *pnlTop;
    QLabel *Image1; // "Sorry, that's not correct."
    QLabel *Image2; // "That's right!"
    QLabel *Image3; // "Essay Sample Answer"
    QWidget *pnlBottom;
    QPushButton *btnContinue;
    QPushButton *btnDone;
    QPushButton *btnNeedHelp;
    TQVKFramePanel *FramePanel;

    int StepIndex() const { return FStepIndex; }
    int CharWidth() const { return FCharWidth; }
    int LineHeight() const { return FLineHeight; }
    // Set by whoever runs the window modally: Need Help then ends the run
    // with qvkModalDetour instead of closing.
    bool RunsModal = false;
    // What the window shows, as plain text (one line per paragraph).
    QString PlainText() const;

    // Shows the next step of the message (or the text), then sizes the
    // window and updates Continue.
    void ShowNextStep();

public slots:
    // Run by exec (the player's modal run), closing leaves the window up,
    // answered, for CloseAnsweredPopup (TAnsweringLoop).
    int exec() override;
    void done(int Result) override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void showEvent(QShowEvent *Event) override;

private:
    TfrmPopupMsg(QWidget *Owner, TQVKProblem *Problem, TQVKMessage *Message, bool IsRight, bool SampleAnswer,
                 bool NoHeader, bool NoHelp, const QString &Text, int WidthInChars);
    void SizeToContent();
    void Resize(int Width, int Height);
    void LayoutParts();
    void ArrangeButtons();
    void NeedHelp();

    TQVKProblem *FProblem;
    TQVKMessage *FMessage;
    QString FText;
    int FStepIndex = -1;
    int FWidthChars = 70;
    int FCharWidth = 10;
    int FLineHeight = 10;
    int FHeightShown = 0;
    bool FIsRight;
    bool FSampleAnswer;
    bool FNoHelp;
    QString FHelpStep;
    TAnsweringLoop FRun;
};

// The correct-answer popup: borderless, on top, 237 x 120, one of five
// praise pictures at random, OK (qvkModalOK).
class TfrmPopupCorrect : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPopupCorrect(QWidget *Owner);
    QLabel *imgMessage;
    QPushButton *btnOK;
    // The praise shown: 0 to 4 of the picture list.
    int PictureIndex() const { return FIndex; }
    static const char *const PictureTexts[7];

    // Run by exec (the player's modal run), OK leaves the popup up,
    // answered, for CloseAnsweredPopup (TAnsweringLoop).
    int exec() override;
    void done(int Result) override;

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;
    void showEvent(QShowEvent *Event) override;

private:
    int FIndex;
    TAnsweringLoop FRun;
};

// Creates the popup over Owner (centred), runs it modally, frees it (an
// answered one through CloseAnsweredPopup).
void ShowCorrectPopup(QWidget *Owner);

// The hint confirmation dialog: OK qvkModalOK, Cancel (or Escape)
// qvkModalClosed.
class TfrmHintConfirmation : public QDialog
{
    Q_OBJECT
public:
    TfrmHintConfirmation(QWidget *Owner, TQVKProblem *Problem, const QString &Rvxml, int WidthInChars);
    QWidget *pnlTop;
    QWidget *pnlBottom;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    TQVKFramePanel *FramePanel;
    QString PlainText() const;

public slots:
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void showEvent(QShowEvent *Event) override;

private:
    void LayoutParts();
    void ArrangeButtons();
};

// Makes a popup that has just been shown the active window with the keys on
// Button, so that Enter, Escape and Space act on the popup and never reach
// the page under it.
void TakeKeyboard(QWidget *Popup, QWidget *Button);
// Gives the keyboard back to the window Popup was opened over once it
// closes (a window manager may leave no window active).
void ReturnKeyboardOnClose(class QDialog *Popup);

// The widget that takes the keys when the placed answer control Control is
// focused: the control, the end of its focus proxies, or the part of it that
// answers the keys; none when it cannot take the focus now.
QWidget *AnswerFocusTarget(QObject *Control);

// Installs the problem's popup and focus hooks (InstallQVKFramePanels calls
// it).
void InstallQVKPopupWindows();
