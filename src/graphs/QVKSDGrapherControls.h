#pragma once
// The graph-drawing answer's widgets: the enlarge button placed in the text
// (a marker once the answer is locked), the answer hint shown over the
// marker, and the Graph Window.

#include "platform/richtext/RVHost.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;
class TQVKSDGrapher;
class QScreen;
class TQVKXYGraphControl;
class TKVGraphWidget;

// A picture button of our own drawing: 114 x 46 while the answer is open,
// 29 x 27 (a tick or a cross) once it is locked. Enter and Space press it.
class TQVKSDGrapherButton : public QAbstractButton, public IRVHostedControl
{
    Q_OBJECT
public:
    explicit TQVKSDGrapherButton(TQVKSDGrapher *AGrapher);
    ~TQVKSDGrapherButton() override;
    TQVKSDGrapher *Grapher;
    // 0 the enlarge face, 1 correct marker, 2 incorrect marker.
    int Face = 0;
    void SetFace(int AFace);
    QSize sizeHint() const override;
    // A quarter of the height, halves to even.
    bool GetBaselineDescent(int &Descent) const override;
    // The hint, made at the first hover of a finished answer.
    QWidget *Hint() const { return m_hint; }
    // Shows the hint as the pointer entering would (tests call it too).
    void ShowHint();
    void HideHint();

protected:
    void paintEvent(QPaintEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;

private:
    QPointer<QWidget> m_hint;
};

// The correct (or sample) answer beside the student's: frameless, on top,
// never activated and transparent for the pointer.
class TQVKSDGrapherHint : public QWidget
{
    Q_OBJECT
public:
    TQVKSDGrapherHint(QWidget *Button, TQVKSDGrapher *AGrapher);
    TQVKSDGrapher *Grapher;
    TQVKXYGraphControl *OutputGraph = nullptr;
    TQVKXYGraphControl *ResponseGraph = nullptr;
    QLabel *lblStatic1 = nullptr;
    QLabel *lblStatic2 = nullptr;
    int Corner = 20;

protected:
    void paintEvent(QPaintEvent *Event) override;
};

// The larger drawing window. Its result: QDialog::Accepted for OK.
class TfrmSDGrapher : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSDGrapher(QWidget *Parent);
    ~TfrmSDGrapher() override;
    TQVKXYGraphControl *GraphControl = nullptr;
    TKVGraphWidget *GraphWidget = nullptr;
    QLabel *lblPrompt = nullptr;
    QLabel *lblPos = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
    QWidget *pnlButtons = nullptr;
    QWidget *pnlPalette = nullptr;
    // The vertical palette; its Help button raises the problem's graph help.
    class TfrmGraphPalette *Palette = nullptr;
    // The three size buttons: "Maximize", "Medium", "Normal".
    QAbstractButton *CaptionButtons[3] = {};
    // 0 maximizes; 1 the medium and 2 the normal client size, each moved
    // fully onto the screen's available area.
    void CaptionButtonClick(int Index);
    // The normal client size, no taller than Screen's available area (the
    // window's own screen's when null): the screen the window opens on, at
    // its graph, which across the seam of two monitors need not be the
    // page's.
    void SizeForScreen(QScreen *Screen);

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;

private:
    // Enter closes the window with OK: the selection tool is picked and
    // nothing is selected.
    bool EnterCloses() const;
    // Shows the manager's prompt; a reader hears it where the graph has
    // the keys.
    void ShowPrompt(const QString &Prompt);
};
