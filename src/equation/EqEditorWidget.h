#pragma once
// The equation editor control: a bevelled panel in which a student types an
// equation. The caret, the commands and the undo stack are the core's
// (EqEditorCore.h); this window turns Qt's key, mouse, focus and paint
// events into the core's requests, draws the bevel, the equation, the
// selection and a blinking caret, and sizes itself to the equation when
// AutoSize is on.
//
// Keyboard: the arrow keys, Home and End move the caret (with Shift they
// select), Tab and Shift+Tab walk the boxes of the equation and, where the
// caret cannot move further, move the focus on as in any Qt form; Delete and
// Backspace delete; Shift+Up and Shift+Down, "^" and "_" add scripts; the
// Ctrl shortcuts of the core insert symbols and Ctrl+Z undoes.
//
// A read-only editor shows the equation only: no caret, no selection, no
// focus. An editor can host further editors in its equation (the "@INPUT"
// placeholders), made by OnCreateEditor; the placeholder owns them.

#include "equation/EqAccessible.h"
#include "equation/EqAlign.h"
#include "equation/EqConstructs.h"
#include "equation/EqEditorCore.h"

#include <QColor>
#include <QTimer>
#include <QWidget>

#include <functional>

class TKVEqEditor;

using TKVEqNotifyEvent = std::function<void(TKVEqEditor *Sender)>;
using TKVEqCreateEditorEvent = std::function<TKVEqEditor *(TKVEqEditor *Sender, const QString &AName)>;

class TKVEqEditor : public QWidget, public IKVEqEditorView, public IKVEqHostedControl
{
public:
    explicit TKVEqEditor(QWidget *Parent = nullptr);
    ~TKVEqEditor() override;

    TKVEqEditorCore &Core() { return m_core; }
    TKVEqDocument *EqDocument() const { return m_core.EqDocument(); }

    QString GetText() const { return m_core.GetText(); }
    // Raises the parser's exception for text that does not parse.
    void SetText(const QString &Text) { m_core.SetText(Text); }
    bool ReadOnly() const { return m_core.ReadOnly; }
    void SetReadOnly(bool Value);
    QColor HighlightColor;
    bool AutoSize() const { return m_autoSize; }
    void SetAutoSize(bool Value);
    TKVEqAlign Align() const { return m_align; }
    void SetAlign(TKVEqAlign Value);
    // The baseline's distance above the control's bottom.
    int Descent();
    // The total width of the bevel; the equation is drawn that far in.
    static constexpr int BevelExtent = 2;
    int BorderWidth = 0;
    // The equation's font (the font of its document).
    const TKVEqFont &EqFont() const { return EqDocument()->GetFont(); }
    void SetEqFont(const TKVEqFont &Font);

    TKVEqNotifyEvent OnChanged;
    TKVEqNotifyEvent OnUndoChanged;
    TKVEqCreateEditorEvent OnCreateEditor;
    // The editor whose equation hosts this one; null for a top-level editor.
    TKVEqEditor *OwnerEditor() const { return m_owner; }

    // --- The core's operations, as the hosts call them.
    void InsertSqrt() { m_core.InsertSqrt(); }
    void InsertNthRoot() { m_core.InsertNthRoot(); }
    void InsertFraction() { m_core.InsertFraction(); }
    void InsertAbs() { m_core.InsertAbs(); }
    void InsertSuperscript() { m_core.InsertSuperscript(); }
    void InsertSubscript() { m_core.InsertSubscript(); }
    void InsertSubSub() { m_core.InsertSubSub(); }
    void InsertSupSub() { m_core.InsertSupSub(); }
    void InsertOverbar() { m_core.InsertOverbar(); }
    void InsertDoubleOverbar() { m_core.InsertDoubleOverbar(); }
    void InsertHat() { m_core.InsertHat(); }
    void InsertIntegral() { m_core.InsertIntegral(); }
    void InsertSum() { m_core.InsertSum(); }
    void InsertMixedNumber() { m_core.InsertMixedNumber(); }
    void InsertPair() { m_core.InsertPair(); }
    void InsertSymbol(int Row) { m_core.InsertSymbol(Row); }
    void InsertOp(int Code) { m_core.InsertOp(Code); }
    bool CanInsertScript(int ScriptKind) const { return m_core.CanInsertScript(ScriptKind); }
    void TypeChar(QChar C) { m_core.TypeChar(C); }
    void TypeText(const QString &S) { m_core.TypeText(S); }
    void Clear() { m_core.Clear(); }
    bool CanUndo() const { return m_core.CanUndo(); }
    void Undo() { m_core.Undo(); }
    bool IsEmpty() const { return m_core.IsEmpty(); }
    QRect GetCaretBounds() { return m_core.GetCaretBounds(); }
    // The system caret while it shows: its place and whether the blink
    // currently draws it. Empty while there is none.
    // In the control's own coordinates, after the horizontal scroll.
    QRect CaretRect() const { return m_caretHeight > 0 ? m_caretRect.translated(-m_scrollX, 0) : QRect(); }
    // How far the equation is scrolled to the left to keep the caret in
    // view (0 while it fits).
    int ScrollX() const { return m_scrollX; }

    // The sizes an auto-sized editor takes; false when AutoSize is off.
    bool CanAutoSize(int &Width, int &Height);
    void AdjustSize();
    // The widest an auto-sized editor grows; beyond it the equation scrolls
    // under the caret. 0: no limit.
    virtual int AutoWidthLimit() const { return 0; }
    // Paints the equation and the selection; the bevel is painted first.
    virtual void PaintEquation(QPainter &Painter);

    // --- IKVEqEditorView
    void EqRepaint() override { update(); }
    void EqUpdateCaret() override;
    void EqAdjustSize() override { AdjustSize(); }
    bool EqFocused() const override { return hasFocus(); }
    void EqTakeFocus() override { setFocus(Qt::MouseFocusReason); }

    // --- IKVEqHostedControl: an editor placed in another editor's equation.
    QSize ControlSize() const override { return size(); }
    void PlaceControl(QObject *Container, const QRect &Bounds) override;
    void SetEquationFont(const TKVEqFont &Font) override { SetEqFont(Font); }

protected:
    bool event(QEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;
    void focusInEvent(QFocusEvent *Event) override;
    void focusOutEvent(QFocusEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void DestroyCaret();
    void ColourSwitch();
    // Scrolls the equation sideways just enough to show the caret, and back
    // as far as the content allows.
    void EnsureCaretVisible();

    TKVEqEditorCore m_core;
    // Height of the caret while it exists, -1 when there is none.
    int m_caretHeight = -1;
    QRect m_caretRect;
    bool m_caretOn = false;
    QTimer m_blink;
    bool m_autoSize = false;
    TKVEqAlign m_align = TKVEqAlign::alNone;
    TKVEqEditor *m_owner = nullptr;
    bool m_adjusting = false;
    int m_scrollX = 0;
    // What a screen reader was last told the editor shows.
    TKVEqShownText m_heard;
};
