#pragma once
// The drawing palette: a small borderless panel of buttons (select, point,
// line, vertical and horizontal parabola, circle, fill region, solid and
// dashed line, Delete, Clear all, Help) with a label showing the cursor
// position. It drives a drawing manager and mirrors its state. It is docked
// below an XY graph control, stacked as a column in a graph window, or
// shared by a problem panel that attaches it to the active graph.
//
// The tool buttons and the two style buttons form two groups in which at
// most one button is down; a down button can be released again, leaving
// none down. Every button has its hint as tool tip and accessible name,
// takes the keyboard focus with Tab, and is pressed with Space or Enter.

#include "graphkit/QVKXYGraphControl.h"
#include "platform/paint/Bitmap32.h"

#include <QAbstractButton>
#include <QLabel>
#include <QStringList>
#include <QWidget>

#include <functional>

// A button with faces of our own: raised, hovered, down, disabled.
class TPaletteButton : public QAbstractButton
{
    Q_OBJECT
public:
    // Group: 0 none, else the exclusive group the button belongs to.
    TPaletteButton(QWidget *Parent, const QString &Name, const QString &Hint, QSize Size, int Group, int Glyph);
    int Group() const { return m_group; }
    int Glyph() const { return m_glyph; }
    QSize sizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;

private:
    QSize m_size;
    int m_group;
    int m_glyph;
    bool m_hover = false;
};

class TfrmGraphPalette : public QWidget, public IKVGraphPalette
{
    Q_OBJECT
public:
    explicit TfrmGraphPalette(QWidget *Parent = nullptr);
    ~TfrmGraphPalette() override;

    // IKVGraphPalette
    void SetManager(TGraphManager *AManager) override;
    void UpdateButtons() override;
    void SetToolButtons(const QString &Text) override;
    void SetPaletteColor(TColor Color) override;
    int ClientWidth() const override { return width(); }
    int ClientHeight() const override { return height(); }
    void SetTopLeft(int Left, int Top) override { move(Left, Top); }
    void ShowPalette() override
    {
        show();
        raise();
    }
    void HidePalette() override { hide(); }
    bool PaletteVisible() const override { return !isHidden(); }
    void SetOnHelpClick(std::function<void()> Handler) override
    {
        OnHelpClick = [Handler](TfrmGraphPalette *) {
            if (Handler)
                Handler();
        };
    }
    QObject *PaletteObject() override { return this; }

    TGraphManager *Manager() const { return m_manager; }
    bool Vertical() const { return m_vertical; }
    void SetVertical(bool Value);
    QStringList Keywords() const { return m_keywords; }
    TColor Color() const { return m_color; }
    // How many times the buttons were laid out (a text that differs only in
    // case does not lay them out again).
    int LayoutCount = 0;

    // The buttons' states from the manager's tool, then UpdateButtons.
    void SyncToolButtons();
    void Layout();

    std::function<void(TfrmGraphPalette *Sender)> OnHelpClick;
    TGraphManagerEvent OnCursorTextChanged;

    TPaletteButton *btnSelect, *btnPoint, *btnLine, *btnParabolaDown, *btnParabolaSide, *btnCircle, *btnFill;
    TPaletteButton *btnSolid, *btnDashed, *btnClearAll, *btnDelete, *btnHelp;
    QLabel *imgStyle;
    QLabel *lblCursor;

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    void ButtonClick(TPaletteButton *Button);
    void ToolChanged();
    void CursorTextChanged(TGraphManager *Sender);
    int ToolOf(TPaletteButton *Button) const;
    QRect PaintBoxRect() const;
    void PaintBackground(QPainter &Painter);

    TGraphManager *m_manager = nullptr;
    bool m_vertical = false;
    QStringList m_keywords;
    TColor m_color = 13807258;
    Bitmap32 m_cache;
    QList<TPaletteButton *> m_buttons;
};
