#include "graphkit/KVGraphWidget.h"

#include "graphkit/GraphPalette.h"

#include "equation/EqDocument.h"
#include "platform/paint/QtPaint.h"
#include "platform/ui/FixedSurface.h"
#include "utils/KVStrUtils.h"

#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QWidgetAction>

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>

#include <utility>

TKVGraphWidget::TKVGraphWidget(TKVCustomGraph *Graph, QWidget *Parent)
    : QWidget(Parent)
    , m_graph(Graph ? Graph : new TKVXYGraph)
{
    m_graph->setParent(this);
    m_graph->SetHost(this);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Graph"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    m_graph->Resize(width(), height());
}

TKVGraphWidget::~TKVGraphWidget()
{
    // The graph goes before the window it would report to.
    m_graph->SetHost(nullptr);
    delete m_graph;
}

QSize TKVGraphWidget::sizeHint() const
{
    return QSize(300, 300);
}

void TKVGraphWidget::GraphInvalidate()
{
    update();
}

void TKVGraphWidget::ClearChildControls(int KeepTag)
{
    const QList<QWidget *> kids = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *w : kids) {
        // The docked drawing palette belongs to the control, not to the
        // picture its owner rebuilds: it stays while the control lives.
        if (qobject_cast<TfrmGraphPalette *>(w))
            continue;
        if (KeepTag == 0 || w->property("Tag").toInt() != KeepTag)
            delete w;
    }
}

void TKVGraphWidget::GraphUpdate()
{
    repaint();
}

void TKVGraphWidget::MovePointerTo(QPoint P)
{
    QCursor::setPos(mapToGlobal(P));
}

void TKVGraphWidget::ShowHint(const QString &Text, QPoint P)
{
    if (!m_hintWindow)
        m_hintWindow = new TKVGraphHintWindow(this);
    const int w = m_hintWindow->GetMaxLineWidth(Text);
    QRect r = m_hintWindow->CalcHintRect(w + 5, Text);
    // Centred on the pointer, its bottom 5 pixels above it.
    const QPoint screen = mapToGlobal(P);
    r.moveTo(screen.x() - r.width() / 2, screen.y() - r.height() - 5);
    m_hintWindow->ActivateHint(r, Text);
}

void TKVGraphWidget::HideHint()
{
    if (m_hintWindow && m_hintWindow->isVisible())
        m_hintWindow->hide();
}

void TKVGraphWidget::UpdatePointer(QPoint P)
{
    if (const std::optional<Qt::CursorShape> shape = m_graph->CursorAt(P))
        setCursor(*shape);
    else
        unsetCursor();
}

void TKVGraphWidget::paintEvent(QPaintEvent *Event)
{
    // A window resized before it was shown has had no resize event yet.
    m_graph->Resize(width(), height());
    if (m_graph->PaintsByAreas()) {
        QPainter painter(this);
        PaintAreas(painter, Event->region(), QPoint());
        return;
    }
    const Bitmap32 &picture = m_graph->ComposedView();
    if (picture.isEmpty())
        return;
    // The graph's own pixels, shown without a copy, and only where exposed:
    // a big chart in a scrolling page repaints a strip at a time.
    const QImage view(reinterpret_cast<const uchar *>(picture.bits()), picture.width(), picture.height(),
                      picture.width() * 4, QImage::Format_ARGB32);
    const QRect area = Event->rect().intersected(view.rect());
    QPainter painter(this);
    painter.drawImage(area.topLeft(), view, area);
}

void TKVGraphWidget::PaintAreas(QPainter &Painter, const QRegion &Region, QPoint At)
{
    // A recording painter (a page being printed) may keep the image it is
    // given rather than its pixels: it gets a copy of each tile.
    const bool recording = Painter.paintEngine() && Painter.paintEngine()->type() == QPaintEngine::Picture;
    const QRect control(0, 0, m_graph->Width(), m_graph->Height());
    for (const QRect &exposed : Region) {
        const QRect r = exposed.intersected(control);
        // Tiles start on even pixels, where the graph paints them as they
        // are (TKVCustomGraph::PaintArea); a pixel more is no harm.
        for (int y = r.top() & ~1; y <= r.bottom(); y += WindowTileSide) {
            for (int x = r.left() & ~1; x <= r.right(); x += WindowTileSide) {
                const QRect tile(x, y, std::min(WindowTileSide, r.right() + 1 - x),
                                 std::min(WindowTileSide, r.bottom() + 1 - y));
                const QRect painted = m_graph->PaintArea(m_tile, tile);
                if (m_tile.isEmpty())
                    continue;
                const QImage view(reinterpret_cast<const uchar *>(m_tile.bits()), m_tile.width(), m_tile.height(),
                                  m_tile.width() * 4, QImage::Format_ARGB32);
                Painter.drawImage(At + painted.topLeft(), recording ? view.copy() : view);
            }
        }
    }
}

void TKVGraphWidget::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    m_graph->Resize(Event->size().width(), Event->size().height());
}

void TKVGraphWidget::mousePressEvent(QMouseEvent *Event)
{
    const QPoint p = Event->position().toPoint();
    QWidget *popup = QApplication::activePopupWidget();
    m_graph->MouseDown(Event->button(), Event->modifiers(), p.x(), p.y());
    m_menuOnPress = Event->button() == Qt::RightButton && QApplication::activePopupWidget()
                    && QApplication::activePopupWidget() != popup;
    UpdatePointer(p);
}

void TKVGraphWidget::contextMenuEvent(QContextMenuEvent *Event)
{
    const bool own = Event->reason() == QContextMenuEvent::Mouse && std::exchange(m_menuOnPress, false);
    Event->setAccepted(own);
}

void TKVGraphWidget::mouseDoubleClickEvent(QMouseEvent *Event)
{
    Event->accept();
    if (Event->button() == Qt::LeftButton)
        m_graph->DblClick();
}

void TKVGraphWidget::mouseMoveEvent(QMouseEvent *Event)
{
    const QPoint p = Event->position().toPoint();
    m_graph->MouseMove(Event->buttons(), Event->modifiers(), p.x(), p.y());
    UpdatePointer(p);
}

void TKVGraphWidget::mouseReleaseEvent(QMouseEvent *Event)
{
    const QPoint p = Event->position().toPoint();
    m_graph->MouseUp(Event->button(), Event->modifiers(), p.x(), p.y());
    UpdatePointer(p);
}

void TKVGraphWidget::leaveEvent(QEvent *Event)
{
    QWidget::leaveEvent(Event);
    m_graph->MouseLeave();
}

void TKVGraphWidget::keyPressEvent(QKeyEvent *Event)
{
    m_graph->KeyDown(Event->key(), Event->modifiers());
    if (m_graph->KeyConsumed) {
        Event->accept();
        return;
    }
    const QString text = Event->text();
    if (text.size() == 1) {
        QChar c = text.at(0);
        m_graph->KeyPress(c);
        if (m_graph->KeyConsumed) {
            Event->accept();
            return;
        }
    }
    // The graph wants the arrows: they move its cursor or what is selected,
    // and go no further, or the page around an inline graph would scroll
    // on the same press and carry the graph away under a cursor that
    // follows the pointer.
    switch (Event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        Event->accept();
        return;
    default:
        break;
    }
    // A key nobody consumed goes on to the window's parent.
    QWidget::keyPressEvent(Event);
}

bool TKVGraphWidget::GraphResize(int Width, int Height)
{
    resize(Width, Height);
    m_graph->Resize(Width, Height);
    return true;
}

IKVGraphPalette *TKVGraphWidget::CreateGraphPalette()
{
    auto *palette = new TfrmGraphPalette(this);
    palette->hide();
    return palette;
}

// ------------------------------------------------------------ hint window

TKVGraphHintWindow::TKVGraphHintWindow(QWidget *Parent)
    : QWidget(Parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Hint"));
    // The style's tip ink on the hint's own yellow, not the desktop's.
    QPalette pal = FixedSurfacePalette(QColor(255, 255, 200));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::ToolTipText));
    setPalette(pal);
    setAutoFillBackground(true);
    // A hint left standing (the pointer gone without a leave) goes by itself.
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(5000);
    connect(&m_hideTimer, &QTimer::timeout, this, &QWidget::hide);
}

int TKVGraphHintWindow::GetMaxLineWidth(const QString &Text) const
{
    const QFontMetrics fm(font());
    int best = 0;
    const QStringList lines = SplitLines(Text);
    for (const QString &line : lines)
        best = std::max(best, fm.horizontalAdvance(line));
    return best;
}

QRect TKVGraphHintWindow::CalcHintRect(int MaxWidth, const QString &Text) const
{
    const QFontMetrics fm(font());
    QRect r = fm.boundingRect(QRect(0, 0, std::max(1, MaxWidth), 100000), Qt::AlignHCenter | Qt::TextWordWrap,
                              Text);
    // Room for the frame and the 2-pixel inset of the text.
    return QRect(0, 0, r.width() + 6, r.height() + 2);
}

void TKVGraphHintWindow::ActivateHint(const QRect &R, const QString &Text)
{
    m_text = Text;
    setGeometry(R);
    if (!isVisible())
        show();
    update();
    m_hideTimer.start();
}

void TKVGraphHintWindow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(palette().color(QPalette::WindowText));
    const QRect r = rect().adjusted(2, 2, 0, 0);
    p.drawText(r, Qt::AlignHCenter | Qt::TextWordWrap, m_text);
}

// ------------------------------------------------------- in-place editing

namespace {

// The edit box. Enter and focus loss are reported until the box is being
// closed; the handlers may close it from inside (the box then goes later,
// once the event that reported has returned).
class InPlaceLineEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    std::function<void()> OnEnter;
    std::function<void()> OnExit;
    bool Closing = false;

protected:
    void keyPressEvent(QKeyEvent *Event) override
    {
        if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) && !Closing) {
            Event->accept();
            const std::function<void()> f = OnEnter;
            if (f)
                f();
            return;
        }
        QLineEdit::keyPressEvent(Event);
    }
    void focusOutEvent(QFocusEvent *Event) override
    {
        QLineEdit::focusOutEvent(Event);
        if (Closing)
            return;
        const std::function<void()> f = OnExit;
        if (f)
            f();
    }
};

class InPlaceEditHandle : public IKVInPlaceEdit
{
public:
    // The text is followed as it changes, so that a box freed by someone
    // else (the graph clearing its child controls) still answers the text it
    // held.
    explicit InPlaceEditHandle(InPlaceLineEdit *Edit)
        : m_edit(Edit)
        , m_text(std::make_shared<QString>(Edit->text()))
    {
        QObject::connect(Edit, &QLineEdit::textChanged, Edit,
                         [text = m_text](const QString &T) { *text = T; });
    }
    ~InPlaceEditHandle() override
    {
        if (!m_edit)
            return;
        m_edit->Closing = true;
        QWidget *owner = m_edit->parentWidget();
        const bool hadFocus = m_edit->hasFocus();
        m_edit->hide();
        if (hadFocus && owner)
            owner->setFocus(Qt::OtherFocusReason);
        m_edit->deleteLater();
    }
    QString Text() const override { return m_edit ? m_edit->text() : *m_text; }

private:
    QPointer<InPlaceLineEdit> m_edit;
    std::shared_ptr<QString> m_text;
};

} // namespace

std::unique_ptr<IKVInPlaceEdit> TKVGraphWidget::CreateInPlaceEdit(QPoint TopLeft, int Width, const QString &Text,
                                                                  const TKVEqFont &Font,
                                                                  std::function<void()> OnEnter,
                                                                  std::function<void()> OnExit)
{
    auto *edit = new InPlaceLineEdit(this);
    edit->hide();
    edit->setAccessibleName(QStringLiteral("Text"));
    edit->setFont(EqQtFont(Font));
    edit->setText(Text);
    edit->OnEnter = std::move(OnEnter);
    edit->OnExit = std::move(OnExit);
    edit->setGeometry(TopLeft.x(), TopLeft.y(), std::max(Width, 1), edit->sizeHint().height());
    edit->show();
    edit->setFocus(Qt::OtherFocusReason);
    return std::make_unique<InPlaceEditHandle>(edit);
}

// ------------------------------------------------------------ popup menu

namespace {

// A menu reads "&" in a caption as the mark of its shortcut letter; a label
// text is shown as it is written ("Frais de R&D").
QString MenuCaption(QString Text) { return Text.replace(QLatin1Char('&'), QStringLiteral("&&")); }

// A formula item of the label menu: the formula laid out, on the menu's
// highlight colour while the item is the menu's active one (under the
// mouse or reached by the keys), as the menu's text items are lit, so the
// keyboard shows what Enter picks.
class FormulaMenuItem : public QWidget
{
public:
    FormulaMenuItem(QMenu *Menu, QPixmap Plain, QPixmap Lit)
        : m_menu(Menu)
        , m_plain(std::move(Plain))
        , m_lit(std::move(Lit))
    {
        setMinimumSize(m_plain.size());
        setMouseTracking(true);
    }
    void SetAction(QAction *Action) { m_action = Action; }
    QSize sizeHint() const override { return m_plain.size(); }

protected:
    // The menu does not follow the mouse over an item that is a widget of
    // its own: the item makes itself the active one.
    void mouseMoveEvent(QMouseEvent *Event) override
    {
        if (m_menu && m_action && m_menu->activeAction() != m_action)
            m_menu->setActiveAction(m_action);
        QWidget::mouseMoveEvent(Event);
    }
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const bool lit = m_menu && m_action && m_menu->activeAction() == m_action;
        if (lit)
            painter.fillRect(rect(), palette().color(QPalette::Highlight));
        painter.drawPixmap(0, 0, lit ? m_lit : m_plain);
    }

private:
    QPointer<QMenu> m_menu;
    QPointer<QAction> m_action;
    QPixmap m_plain, m_lit;
};

} // namespace

int TKVGraphWidget::PopupMenu(const QStringList &Items, bool Formula, QPoint At)
{
    QMenu menu(this);
    menu.setAccessibleName(QStringLiteral("Label texts"));
    m_popupMenu = &menu;
    TKVEqFont font;
    font.Name = menu.font().family();
    font.Size = menu.font().pointSize() > 0 ? menu.font().pointSize() : 9;
    QList<QAction *> actions;
    for (const QString &item : Items) {
        QAction *action = nullptr;
        if (Formula) {
            // The formula's layout, 2 pixels in from each side; one that does
            // not parse shows as "!ERROR-" and its text.
            TKVEqDocument doc;
            doc.Measurer = m_graph->EqMeasurer();
            doc.SetInterpretFunctions(false);
            doc.SetFont(font);
            bool parsed = true;
            try {
                doc.SetText(item);
            } catch (const std::exception &) {
                parsed = false;
            }
            if (parsed) {
                const auto picture = [&](QPalette::ColorRole Ink) {
                    QPixmap pix(std::max(1, doc.GetWidth() + 4), std::max(1, doc.GetHeight() + 4));
                    pix.fill(Qt::transparent);
                    QPainter painter(&pix);
                    painter.setRenderHint(QPainter::TextAntialiasing);
                    TKVEqQtCanvas canvas(&painter);
                    canvas.MoveOrigin(2, 2);
                    canvas.Pen.Color = menu.palette().color(Ink);
                    canvas.Brush.Style = TKVEqBrushStyle::Clear;
                    doc.Draw(canvas);
                    return pix;
                };
                auto *wa = new QWidgetAction(&menu);
                auto *shown = new FormulaMenuItem(&menu, picture(QPalette::Text), picture(QPalette::HighlightedText));
                shown->SetAction(wa);
                shown->setAccessibleName(item);
                wa->setDefaultWidget(shown);
                wa->setText(MenuCaption(item));
                action = wa;
                menu.addAction(action);
                // The item that was lit and the one lit now are painted
                // again as the active item moves.
                QObject::connect(&menu, &QMenu::hovered, shown, [shown] { shown->update(); });
            } else {
                action = menu.addAction(MenuCaption(QStringLiteral("!ERROR-") + item));
            }
        } else {
            action = menu.addAction(MenuCaption(item));
        }
        actions << action;
    }
    QAction *chosen = menu.exec(mapToGlobal(At));
    m_popupMenu = nullptr;
    return chosen ? int(actions.indexOf(chosen)) : -1;
}
