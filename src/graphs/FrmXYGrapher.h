#pragma once
// The enlarge window of an XY graph: a larger copy of the graph in a modal
// window with OK (and, in point mode, Cancel). In point mode it carries a
// point cursor the student places with the mouse or the arrow keys and plots
// with Enter or a click, a prompt line saying what to do next and the
// cursor's position.
//
// The XY graph object makes, fills and frees the window for one showing;
// an answer that works on the graph gets it through the graph's enlarge
// hooks to turn point mode on and to read the plotted point back. The
// window ends with mrOK (1, as QDialog::Accepted) for OK and with mrCancel
// (2) for Cancel, Escape or closing it.

#include "graphkit/KVGraphParts.h"

#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class TKVCustomGraph;
class TKVEqLabel;
class TKVGraphWidget;
class TQVKXYGraphControl;
class TQVKXYPointCursor;

class TFrmXYGrapher : public QDialog
{
    Q_OBJECT
public:
    enum { mrOK = 1, mrCancel = 2 };

    explicit TFrmXYGrapher(QWidget *Parent = nullptr);
    ~TFrmXYGrapher() override;

    // The frame around the graph: buttons below, borders on every side.
    QWidget *pnlButtons = nullptr;
    QWidget *pnlLeft = nullptr;
    QWidget *pnlTop = nullptr;
    QWidget *pnlBottom = nullptr;
    QWidget *pnlRight = nullptr;
    // Holds the graph and, below it, the status line; at least 316 x 300.
    QWidget *pnlGraph = nullptr;
    // The prompt and the position; shown in point mode only.
    QWidget *pnlStatus = nullptr;
    QLabel *lblPrompt = nullptr;
    TKVEqLabel *lblPos = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;

    // Owned by GraphWidget, which the window owns.
    TQVKXYGraphControl *GraphControl = nullptr;
    TKVGraphWidget *GraphWidget = nullptr;
    // The point cursor on GraphControl in point mode, else null.
    TQVKXYPointCursor *Cursor = nullptr;
    // The number template of the position; empty: "##0.##".
    QString Format;

    bool HasCursor() const { return Cursor != nullptr; }
    // Point mode on: a new cursor, the status line, Cancel and the graph's
    // key, press and plot-click handlers; off: all of them gone again.
    void SetPointMode(bool Value);
    void ShowPosition(bool Value);

    // Centres OK, or OK and Cancel 10 pixels apart, in pnlButtons.
    void pnlButtonsResize();
    // Enter plots a moving cursor, or closes with OK once it is plotted;
    // Enter and Delete never reach anything else.
    void GraphKeyDown(TKVCustomGraph *Sender, int &Key, Qt::KeyboardModifiers Shift);
    // A press on the graph plots a moving cursor.
    void BlobMouseDown();
    void BlobFocusChanged(QObject *Sender);
    void PlotClick(TQVKXYGraphControl *Sender, double X, double Y);
    void UpdatePrompt();
    QString FormatValue(double X) const;
    void CursorMoved(TKVGraphBlob *Sender, double &X, double &Y, TKVGraphBlobState State);

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
};
