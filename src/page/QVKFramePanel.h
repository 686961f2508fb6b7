#pragma once
// The widgets of a problem's page: the frame panel (a bordered panel holding
// one read-only rich-text view with the problem's style sheet and handlers),
// the system's rich-text editor class, the label that stands in for a
// control that could not be made, and the page code that creates the frame
// panels and separator bars on a page widget and places them by the layout
// manager's rectangles. InstallQVKFramePanels (QVKPageSetup.h) connects all
// of it to the problem model.

#include "platform/richtext/RVHost.h"
#include "platform/richtext/RVView.h"
#include "problem/QVKLayoutManager.h"

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPointer>

class TQVKProblem;

// The system's rich-text editor class: a view whose vertical scroll unit is
// one pixel, so that scroll positions are exact pixel offsets.
class TQVKRichViewEdit : public TRVView
{
    Q_OBJECT
public:
    explicit TQVKRichViewEdit(QWidget *Parent = nullptr);
};

class TQVKFramePanel : public QFrame, public IQVKFramePanel
{
    Q_OBJECT
public:
    explicit TQVKFramePanel(QWidget *Owner = nullptr);
    ~TQVKFramePanel() override;

    TRVView *View() const { return FView; }
    TQVKProblem *Problem() const { return FProblem; }
    // The view takes the problem's style sheet; its links go to the problem.
    void SetProblem(TQVKProblem *AProblem);
    void ForgetProblem() override { FProblem = nullptr; }

    // The bevel: a border of BorderWidth pixels in BorderColor.
    void SetBorder(const QColor &Color, int Width);
    QColor BorderColor() const { return FBorderColor; }
    int BorderWidth() const { return FBorderWidth; }
    // The panel's height: the border lies inside it, as the content height
    // allows for.
    int ClientHeight() const;

    // IQVKFramePanel
    TRVDocument &RichDocument() override { return FView->Document(); }
    QObject *ViewObject() override { return FView; }
    // Scrolls the first new item to the top unless the problem is still
    // initialising or in test mode.
    int AppendRichText(const QString &Xml, TQVKNewlineMode Mode) override;
    // Scrolls item ItemNo to the top once its window has taken its size,
    // also when what follows it is shorter than the view (the space below
    // stays blank), unless the problem is still initialising or in test
    // mode. A popup's next step is read from its first line.
    void ScrollItemToTop(int ItemNo);
    void ClearContent() override;
    void RemoveLastContent() override;
    int ContentHeight() override;
    // Content taller than the panel: scroll unit 10 and the bar shown
    // (formatted again at the same position when Reformat); otherwise unit
    // 1 and the bar hidden.
    void UpdateScrollBar(bool Reformat) override;
    void HideScrollBar() override;
    bool ScrollBarVisible() const;
    // The view scrolls sideways: a control wider than the frame.
    bool HasHorizontalRange() const;
    // Scrolls the frame, both ways and by the least amount, to show Control
    // (by default the widget with the keyboard focus; either way the one
    // its window gives the keys to) when it lies in the frame's text, and
    // keeps it in view while it moves or grows there, until the focus
    // leaves it or a new step is shown. The frame does this on its own when
    // the student moves the focus onto it (Tab, an arrow, a click) or types
    // into it; the program's own focus moves leave the frame where it is.
    void FollowFocus(QWidget *Control = nullptr);

    // The dotted ring round the panel while its text has the focus.
    static const QColor FocusMarkColor;

protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;

private:
    void PlaceView();
    // The text is a Tab stop while there is something to scroll.
    void UpdateViewFocus();
    void FocusChanged(QWidget *Now);
    // Shows the pending focused control when the frame can scroll to it.
    void ShowFocusedControl();
    static void WatchFocusReasons();
    QRect FocusRect(const QWidget *Widget) const; // in the viewport

    TRVView *FView;
    QPointer<QWidget> FOwnerPage;
    TQVKProblem *FProblem = nullptr;
    QColor FBorderColor = QColor(192, 192, 192);
    int FBorderWidth = 1;
    QPointer<QWidget> FRing; // made when the text first takes the focus
    // A control of the frame that took the focus and is not yet in view:
    // the frame was not laid out or its scroll range not set then.
    QPointer<QWidget> FFocusPending;
    // The focused widget of the frame, watched while it has the focus: when
    // it is typed into it is brought into view; when it then moves in the
    // text (a grid's editor going to another cell, a line laid out again)
    // or grows, again; when the view scrolls it is left where the student
    // put it.
    QPointer<QWidget> FFocusWatched;
    QPoint FFocusAt; // its place in the text, unscrolled
    // The student has moved the focus onto it or typed into it.
    bool FFollowFocus = false;
};

// Stands in for a control that could not be made: white with "!ERROR: "
// and the reference when the object failed, red with the reference and
// " not found" when the object is missing. ObjectName is the object it
// stands for, so that a later refresh can try again. Its caption sits on
// the line's baseline, as the words around it do.
class TErrLabel : public QLabel, public IRVHostedControl
{
    Q_OBJECT
public:
    explicit TErrLabel(QWidget *Parent = nullptr) : QLabel(Parent) {}
    QString ObjectName;

    bool GetBaselineDescent(int &Descent) const override;
};

// The tag that marks a page's separator bars.
constexpr int QVKSeparatorTag = 4321;

// The page code, also callable directly.
void CreateFramePanels(TQVKLayoutManager &Manager, QWidget *Page);
void LayoutFramePanels(TQVKLayoutManager &Manager, QWidget *Page);
// The extent of "x" in text style 0 of the problem's style sheet; 10 by 10
// when it cannot be measured.
void MeasureProblemLine(TQVKProblem *Problem, int &CharWidth, int &LineHeight);
// The separator bars of the page, in creation order.
QList<QWidget *> PageSeparators(QWidget *Page);
