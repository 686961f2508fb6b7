#include "equation/EqEditorWidget.h"

#include "equation/EqAccessible.h"
#include "platform/paint/QtPaint.h"

#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleHints>

#include <algorithm>

namespace {

// The keys the editor answers with Ctrl held: a window's own shortcuts on
// them (undo, select all) must not take them from a focused editor.
bool IsEditorShortcut(int Key)
{
    switch (Key) {
    case Qt::Key_4: case Qt::Key_6: case Qt::Key_A: case Qt::Key_B: case Qt::Key_G: case Qt::Key_I:
    case Qt::Key_N: case Qt::Key_O: case Qt::Key_P: case Qt::Key_U: case Qt::Key_Z: case Qt::Key_M:
    case Qt::Key_R:
        return true;
    default:
        return false;
    }
}

} // namespace

TKVEqEditor::TKVEqEditor(QWidget *Parent) : QWidget(Parent), HighlightColor(QApplication::palette().color(QPalette::Highlight))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(250, 250);
    setFocusPolicy(Qt::StrongFocus);
    // Before anything below can ask for the editor's accessible interface:
    // Qt keeps the first one made for an object.
    InstallEqEditorAccessibleFactory();
    setAccessibleName(QStringLiteral("Equation editor"));
    setCursor(Qt::IBeamCursor);
    setAttribute(Qt::WA_InputMethodEnabled, false);

    TKVEqDocument *doc = m_core.EqDocument();
    doc->Measurer = QtEqMeasurer();
    doc->Container = this;
    doc->OnCreateControl = [this](TKVEqDocument *, const QString &AName) -> QObject * {
        TKVEqEditor *nested = OnCreateEditor ? OnCreateEditor(this, AName) : nullptr;
        if (nested)
            nested->m_owner = this;
        return nested;
    };
    m_core.View = this;
    m_core.DocumentOffset = BevelExtent;
    m_core.OnChanged = [this] {
        // A reader echoes the typing from the text events and reads the
        // field's value from the same shown text.
        EqTellReader(this, m_heard);
        QAccessibleValueChangeEvent event(this, m_heard.Text);
        QAccessible::updateAccessibility(&event);
        if (OnChanged)
            OnChanged(this);
    };
    m_core.OnUndoChanged = [this] {
        if (OnUndoChanged)
            OnUndoChanged(this);
    };
    ColourSwitch();

    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    m_blink.setInterval(flash > 0 ? flash / 2 : 0);
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_caretOn = !m_caretOn;
        update(CaretRect());
    });
}

TKVEqEditor::~TKVEqEditor()
{
    // The nested editors go with the document's placeholders; none of them
    // may call back into this editor meanwhile.
    m_core.View = nullptr;
    m_core.OnChanged = nullptr;
    m_core.OnUndoChanged = nullptr;
    EqDocument()->OnCreateControl = nullptr;
}

void TKVEqEditor::ColourSwitch()
{
    EqDocument()->SetColorTokens(isEnabled() && !ReadOnly());
}

void TKVEqEditor::SetReadOnly(bool Value)
{
    if (Value == m_core.ReadOnly)
        return;
    m_core.ReadOnly = Value;
    ColourSwitch();
    setFocusPolicy(Value ? Qt::NoFocus : Qt::StrongFocus);
    setCursor(Value ? Qt::ArrowCursor : Qt::IBeamCursor);
    if (Value && hasFocus()) {
        clearFocus();
        DestroyCaret();
    }
    update();
}

void TKVEqEditor::SetAutoSize(bool Value)
{
    if (Value == m_autoSize)
        return;
    m_autoSize = Value;
    AdjustSize();
}

void TKVEqEditor::SetAlign(TKVEqAlign Value)
{
    if (Value == m_align)
        return;
    m_align = Value;
    AdjustSize();
}

int TKVEqEditor::Descent()
{
    // The document is drawn BevelExtent in from the top left, while the size
    // the editor grows to holds BevelExtent and BorderWidth on every side:
    // the border's room at the top lies below the document, with its own.
    return EqDocument()->GetDescent() + BevelExtent + 2 * BorderWidth;
}

void TKVEqEditor::SetEqFont(const TKVEqFont &Font)
{
    EqDocument()->SetFont(Font);
    AdjustSize();
    update();
    EqUpdateCaret();
}

bool TKVEqEditor::CanAutoSize(int &Width, int &Height)
{
    if (!m_autoSize)
        return false;
    TKVEqDocument *doc = EqDocument();
    doc->EnsureLayout();
    const int frame = 2 * (BevelExtent + BorderWidth);
    if (EqAlignFollowsWidth(m_align)) {
        Width = doc->GetWidth() + frame;
        // Room for the caret after the last character.
        if (const int limit = AutoWidthLimit(); limit > 0 && Width + 1 > limit)
            Width = std::max(limit, frame + 8);
    }
    if (EqAlignFollowsHeight(m_align))
        Height = doc->GetHeight() + frame;
    return true;
}

void TKVEqEditor::AdjustSize()
{
    int w = width(), h = height();
    if (m_adjusting || !CanAutoSize(w, h))
        return;
    m_adjusting = true;
    if (w != width() || h != height())
        resize(w, h);
    m_adjusting = false;
}

void TKVEqEditor::DestroyCaret()
{
    m_blink.stop();
    if (m_caretHeight > 0)
        update(CaretRect());
    m_caretHeight = -1;
    m_caretOn = false;
}

void TKVEqEditor::EqUpdateCaret()
{
    if (!hasFocus())
        return;
    EqTellReader(this, m_heard);
    if (!isEnabled() || ReadOnly() || m_core.HasSelection()) {
        DestroyCaret();
        update();
        return;
    }
    const QRect r = m_core.GetCaretBounds();
    DestroyCaret();
    m_caretRect = QRect(qMax(r.left(), 0), qMax(r.top(), 0), 1, r.height());
    m_caretHeight = r.height();
    m_caretOn = true;
    if (m_blink.interval() > 0)
        m_blink.start();
    EnsureCaretVisible();
    update(CaretRect());
}

void TKVEqEditor::EnsureCaretVisible()
{
    const int inset = BevelExtent + BorderWidth;
    const int left = inset, right = width() - inset - 1;
    TKVEqDocument *doc = EqDocument();
    doc->EnsureLayout();
    // The scroll never shows blank space after the content's end.
    const int contentRight = BevelExtent + doc->GetWidth() + 1;
    int scroll = m_scrollX;
    if (m_caretHeight > 0 && hasFocus()) {
        const int x = m_caretRect.left();
        if (x - scroll > right)
            scroll = x - right;
        else if (x - scroll < left)
            scroll = x - left;
    }
    scroll = std::clamp(scroll, 0, std::max(0, contentRight - right));
    if (scroll != m_scrollX) {
        m_scrollX = scroll;
        update();
    }
}

void TKVEqEditor::PlaceControl(QObject *Container, const QRect &Bounds)
{
    if (auto *parent = qobject_cast<QWidget *>(Container); parent && parentWidget() != parent)
        setParent(parent);
    move(Bounds.topLeft());
    show();
}

bool TKVEqEditor::event(QEvent *Event)
{
    if (Event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(Event);
        if (!ReadOnly() && (key->modifiers() & Qt::ControlModifier) && IsEditorShortcut(key->key())) {
            Event->accept();
            return true;
        }
    }
    if (Event->type() == QEvent::KeyPress) {
        // Tab walks the boxes of the equation; where the caret cannot move
        // on, it moves the focus as everywhere else.
        auto *key = static_cast<QKeyEvent *>(Event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (!m_core.KeyDown(key->key(), key->modifiers()))
                focusNextPrevChild(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::event(Event);
}

void TKVEqEditor::keyPressEvent(QKeyEvent *Event)
{
    if (ReadOnly()) {
        Event->ignore();
        return;
    }
    const Qt::KeyboardModifiers mods = Event->modifiers();
    m_core.KeyDown(Event->key(), mods);
    // Characters come with the key, as typed; Ctrl combinations type none
    // (Ctrl with Alt is the AltGr of many layouts, which does).
    const bool ctrlOnly = (mods & Qt::ControlModifier) && !(mods & Qt::AltModifier);
    if (!ctrlOnly)
        for (QChar c : Event->text())
            m_core.KeyPress(c);
    Event->accept();
}

void TKVEqEditor::mousePressEvent(QMouseEvent *Event)
{
    QWidget::mousePressEvent(Event);
    if (ReadOnly() || Event->button() != Qt::LeftButton)
        return;
    const QPoint p = Event->position().toPoint();
    m_core.MouseDown(p.x() + m_scrollX, p.y());
}

void TKVEqEditor::mouseMoveEvent(QMouseEvent *Event)
{
    QWidget::mouseMoveEvent(Event);
    if (Event->buttons() & Qt::LeftButton) {
        const QPoint p = Event->position().toPoint();
        m_core.MouseMove(p.x() + m_scrollX, p.y());
    }
}

void TKVEqEditor::paintEvent(QPaintEvent *Event)
{
    QPainter painter(this);
    const QRect r = rect();
    painter.fillRect(r, palette().color(isEnabled() ? QPalette::Base : QPalette::Window));
    // A lowered bevel of two lines: the light falls from the top left.
    auto frame = [&](QRect box, QColor topLeft, QColor bottomRight) {
        painter.setPen(topLeft);
        painter.drawLine(box.topLeft(), box.topRight());
        painter.drawLine(box.topLeft(), box.bottomLeft());
        painter.setPen(bottomRight);
        painter.drawLine(box.bottomLeft(), box.bottomRight());
        painter.drawLine(box.topRight(), box.bottomRight());
    };
    frame(r, QColor(160, 160, 160), QColor(255, 255, 255));
    frame(r.adjusted(1, 1, -1, -1), QColor(105, 105, 105), QColor(227, 227, 227));
    // Also to what is asked for, so that the equation leaves out what it
    // would draw outside (a band of a formula many pages wide).
    painter.setClipRect(r.adjusted(BevelExtent, BevelExtent, -BevelExtent, -BevelExtent) & Event->rect());
    painter.translate(-m_scrollX, 0);
    PaintEquation(painter);
    if (m_caretHeight > 0 && m_caretOn && hasFocus())
        painter.fillRect(m_caretRect, EqFont().Color);
    painter.translate(m_scrollX, 0);
}

void TKVEqEditor::PaintEquation(QPainter &Painter)
{
    TKVEqDocument *doc = EqDocument();
    TKVEqQtCanvas canvas(&Painter);
    if (Painter.hasClipping())
        canvas.SkipOutside(Painter.clipBoundingRect().toAlignedRect());
    canvas.Brush.Style = TKVEqBrushStyle::Clear;
    canvas.Pen.Color = EqFont().Color;
    canvas.MoveOrigin(BevelExtent, BevelExtent);
    doc->SetPosition(BevelExtent, BevelExtent);
    doc->Draw(canvas);
    canvas.MoveOrigin(-BevelExtent, -BevelExtent);
    if (m_core.HasSelection() && hasFocus() && isEnabled() && !ReadOnly()) {
        // Pen colour OR the inverted screen: the selection's background
        // takes the highlight colour and dark text turns light.
        const QRect sel = m_core.GetSelectionBounds().adjusted(0, 0, 1, 1);
        Painter.save();
        Painter.setCompositionMode(QPainter::RasterOp_SourceOrNotDestination);
        Painter.fillRect(sel, HighlightColor);
        Painter.restore();
    }
}

void TKVEqEditor::focusInEvent(QFocusEvent *Event)
{
    QWidget::focusInEvent(Event);
    EqUpdateCaret();
    update();
}

void TKVEqEditor::focusOutEvent(QFocusEvent *Event)
{
    QWidget::focusOutEvent(Event);
    DestroyCaret();
    update();
}

void TKVEqEditor::changeEvent(QEvent *Event)
{
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::EnabledChange) {
        m_core.Enabled = isEnabled();
        ColourSwitch();
        m_core.CollapseSelection();
    }
}

void TKVEqEditor::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    EnsureCaretVisible();
    if (!m_owner)
        return;
    // The nested editor's baseline lines up with the owner's row.
    TKVEqDocument *owner = m_owner->EqDocument();
    owner->SetControlOffset(this, -Descent());
    owner->Invalidate();
    m_owner->AdjustSize();
    m_owner->update();
}
