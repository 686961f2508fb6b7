#pragma once
// The caption bar of the program's small frameless tool windows (the
// calculator, the symbol palettes): a title, a close button "X" at the
// right, and dragging it moves its window with the pointer.

#include <QColor>
#include <QPoint>
#include <QSize>
#include <QWidget>

class QLabel;
class QPushButton;

class TToolCaptionBar : public QWidget
{
public:
    TToolCaptionBar(const QString &Title, QWidget *Parent);

    void SetColour(const QColor &Colour);
    QColor Colour() const { return m_Colour; }
    // The "X" closes the bar's window.
    QPushButton *CloseButton() const { return m_Close; }
    // Places the close button: Size, Top from the top and Right from the
    // right edge.
    void SetCloseGeometry(QSize Size, int Top, int Right);

protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;

private:
    QLabel *m_Title;
    QPushButton *m_Close;
    QColor m_Colour;
    QSize m_CloseSize{14, 14};
    int m_CloseTop = 2;
    int m_CloseRight = 2;
    bool m_Dragging = false;
    // The pointer's offset from the window's top-left corner.
    QPoint m_Offset;
};
