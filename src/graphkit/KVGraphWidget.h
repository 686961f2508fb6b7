#pragma once
// The window of a graph frame: it shows the frame's composed picture (the
// buffer with the blob layers over it), keeps the frame's size in step with
// its own, takes keyboard focus and has an accessible name. All drawing is
// the frame's; this class only hosts it.

#include "graphkit/KVCustomGraph.h"

#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class QPainter;
class QRegion;

// The hover hint: a small borderless tool window in the hint colour that
// shows a text centred, broken at line ends. It never takes the focus or
// the pointer, and hides itself after a while.
class TKVGraphHintWindow : public QWidget
{
    Q_OBJECT
public:
    explicit TKVGraphHintWindow(QWidget *Parent);
    // The widest line of Text (lines end at CR, LF or CR LF); 0 for none.
    int GetMaxLineWidth(const QString &Text) const;
    // The window rectangle for Text broken to MaxWidth, at (0, 0).
    QRect CalcHintRect(int MaxWidth, const QString &Text) const;
    // Shows Text in R (screen coordinates).
    void ActivateHint(const QRect &R, const QString &Text);
    QString Text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    QString m_text;
    QTimer m_hideTimer;
};

class TKVGraphWidget : public QWidget, public IKVGraphHost
{
    Q_OBJECT
public:
    // Graph may be null: the widget then makes a TKVXYGraph of its own. The
    // graph is owned by the widget either way.
    explicit TKVGraphWidget(TKVCustomGraph *Graph = nullptr, QWidget *Parent = nullptr);
    ~TKVGraphWidget() override;

    TKVCustomGraph *Graph() const { return m_graph; }

    QSize sizeHint() const override;

    // IKVGraphHost
    void GraphInvalidate() override;
    void ClearChildControls(int KeepTag) override;
    void GraphUpdate() override;
    void MovePointerTo(QPoint P) override;
    void ShowHint(const QString &Text, QPoint P) override;
    void HideHint() override;
    std::unique_ptr<IKVInPlaceEdit> CreateInPlaceEdit(QPoint TopLeft, int Width, const QString &Text,
                                                      const TKVEqFont &Font, std::function<void()> OnEnter,
                                                      std::function<void()> OnExit) override;
    // A QMenu run modally; formula items are shown as pictures of their
    // layout in the menu's font.
    int PopupMenu(const QStringList &Items, bool Formula, QPoint At) override;
    // Resizes the window (and with it the graph) at once, shown or not.
    bool GraphResize(int Width, int Height) override;
    // A drawing palette child of this window, hidden.
    IKVGraphPalette *CreateGraphPalette() override;
    // The menu while PopupMenu runs (for scripted tests), else null.
    QMenu *ActivePopupMenu() const { return m_popupMenu; }

    // The hint window, null before the first hint.
    TKVGraphHintWindow *HintWindow() const { return m_hintWindow; }

    // A graph that paints by areas (TKVCustomGraph::PaintsByAreas) is shown
    // a tile of at most this many pixels a side at a time, so that what a
    // window allocates to paint does not grow with the graph.
    static constexpr int WindowTileSide = 1024;
    // Paints the parts of the graph in Region (pixels of the control) by
    // tiles, with the control's top-left corner at At on Painter.
    void PaintAreas(QPainter &Painter, const QRegion &Region, QPoint At);

protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    // Pointer and keys go to the frame.
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    // A double click is the frame's DblClick (not another press).
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void leaveEvent(QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    // The right click that opened the graph's own menu is the graph's: the
    // windows round it open no menu of theirs over it.
    void contextMenuEvent(QContextMenuEvent *Event) override;

private:
    // The pointer the frame asks for at P, else the control's own.
    void UpdatePointer(QPoint P);
    TKVCustomGraph *m_graph;
    // The last right press opened a menu of the graph's.
    bool m_menuOnPress = false;
    Bitmap32 m_tile; // kept from tile to tile and paint to paint
    QPointer<TKVGraphHintWindow> m_hintWindow;
    QPointer<QMenu> m_popupMenu;
};
