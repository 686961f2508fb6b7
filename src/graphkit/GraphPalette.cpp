/*
 * Draws a small tool palette for the graph editor and turns its button clicks into calls on a
 * TGraphManager. Each button paints its own face and glyph, while the palette widget paints only
 * the rounded background, kept in a bitmap between repaints. A click runs through ButtonClick to
 * the manager; the manager answers through the handlers installed by SetManager, which bring the
 * checked and enabled states back in line with its current tool, selection and read-only state.
 * Layout places and shows the buttons from the orientation and the keyword list, so a change to
 * either has to run it again.
 */
#include "graphkit/GraphPalette.h"

#include "graphkit/VectorHelpers.h"
#include "platform/ui/EnterPress.h"
#include "utils/HostHooks.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace {

// Passed to the button as a plain int and matched in its paintEvent. A value without a case there
// leaves the button with a face but no picture.
enum Glyph {
    gSelect,
    gPoint,
    gLine,
    gParabolaUp,
    gParabolaSide,
    gCircle,
    gFill,
    gSolid,
    gDashed,
    gClearAll,
    gDelete,
    gHelp,
};

// Used twice: as the label in the dialog and as the text handed to RunModalDialog, so both carry
// the same wording.
const QString ClearAllQuestion = QStringLiteral(
    "This will clear all objects drawn on your graph. Are you sure you \r\nwant to continue?");

// The confirmation of Clear all: the question with Yes and Cancel; Yes
// accepts.
class TClearAllDialog : public QDialog
{
public:
    explicit TClearAllDialog(QWidget *Parent)
        : QDialog(Parent)
    {
        setWindowTitle(QStringLiteral("Confirm"));
        setAccessibleName(QStringLiteral("Clear all"));
        auto *layout = new QVBoxLayout(this);
        auto *text = new QLabel(ClearAllQuestion, this);
        layout->addWidget(text);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Yes | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Yes)->setAccessibleName(QStringLiteral("Yes"));
        buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("Cancel"));
        // The button box reports Yes as accepted and Cancel as rejected, which become the dialog's
        // result. ButtonClick clears the drawing on Accepted alone.
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        layout->addWidget(buttons);
        // Makes Yes the button that Enter presses while no other push button has the focus.
        buttons->button(QDialogButtonBox::Yes)->setDefault(true);
    }
};

} // namespace

// ------------------------------------------------------------------ button

TPaletteButton::TPaletteButton(QWidget *Parent, const QString &Name, const QString &Hint, QSize Size, int Group,
                               int Glyph)
    : QAbstractButton(Parent)
    , m_size(Size)
    , m_group(Group)
    , m_glyph(Glyph)
{
    setObjectName(Name);
    setToolTip(Hint);
    setAccessibleName(Hint);
    // Group 0 marks a plain push button; any other number makes it a toggle. Qt's own exclusive
    // mode is not used, since it would not let the user release the button that is down;
    // ButtonClick keeps the groups instead.
    setCheckable(Group != 0);
    setFocusPolicy(Qt::StrongFocus);
    PressOnEnter(this);
    // Layout reads width() and height() of the buttons to place them, so the size must be set
    // here, before the first layout.
    resize(Size);
}

void TPaletteButton::enterEvent(QEnterEvent *Event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(Event);
}

void TPaletteButton::leaveEvent(QEvent *Event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(Event);
}

void TPaletteButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Moving the edges in by half a pixel centres the one-pixel border on whole pixels, so it is
    // sharp and not cut off at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool down = isDown() || isChecked();
    // Down wins over hover, and the disabled grey below wins over both. The border and the
    // direction of the shading still follow the down state, so a disabled button that is checked
    // can be told from one that is not.
    QColor face = down ? QColor(255, 214, 120) : m_hover ? QColor(236, 243, 255) : QColor(250, 250, 250);
    if (!isEnabled())
        face = QColor(225, 225, 225);
    // A raised button runs from light at the top to dark at the bottom; a pressed one has its
    // darker end at the top, which makes it look sunken.
    QLinearGradient grad(r.topLeft(), r.bottomLeft());
    grad.setColorAt(0, down ? face.darker(110) : face.lighter(104));
    grad.setColorAt(1, down ? face : face.darker(108));
    p.setBrush(grad);
    p.setPen(QPen(down ? QColor(150, 110, 20) : QColor(90, 110, 150), 1));
    p.drawRoundedRect(r, 3, 3);
    if (hasFocus()) {
        p.setPen(QPen(QColor(30, 60, 200), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 2, 2);
    }
    const QColor ink = isEnabled() ? QColor(20, 40, 110) : QColor(150, 150, 150);
    p.setPen(QPen(ink, 1.4));
    p.setBrush(Qt::NoBrush);
    // The glyphs drawn around c shift by half a pixel while the button is down. The two line style
    // glyphs are placed from the width and height instead and stay where they are.
    const QPointF c = r.center() + (down ? QPointF(0.5, 0.5) : QPointF());
    const double w = r.width(), h = r.height();
    switch (m_glyph) {
    case gSelect: {
        QPainterPath a;
        a.moveTo(c + QPointF(-4, -7));
        a.lineTo(c + QPointF(-4, 5));
        a.lineTo(c + QPointF(-1, 2));
        a.lineTo(c + QPointF(2, 7));
        a.lineTo(c + QPointF(4, 6));
        a.lineTo(c + QPointF(1, 1));
        a.lineTo(c + QPointF(5, 1));
        a.closeSubpath();
        p.setBrush(ink);
        p.drawPath(a);
        break;
    }
    case gPoint:
        p.setBrush(ink);
        p.drawEllipse(c, 3, 3);
        break;
    case gLine: p.drawLine(c + QPointF(-7, 6), c + QPointF(7, -6)); break;
    case gParabolaUp: {
        QPainterPath a;
        for (int i = -7; i <= 7; ++i) {
            // Screen y grows downwards, so this is an arch: the top is at i = 0 with y = -6, and
            // at i = 7 the offset is -6 + 0.24 * 49 = 5.76, near the bottom.
            const QPointF q = c + QPointF(i, -6 + 0.24 * i * i);
            if (i == -7)
                a.moveTo(q);
            else
                a.lineTo(q);
        }
        p.drawPath(a);
        break;
    }
    case gParabolaSide: {
        QPainterPath a;
        for (int i = -7; i <= 7; ++i) {
            // The same curve with x and y exchanged: the vertex is at the left and the branches
            // open to the right.
            const QPointF q = c + QPointF(-6 + 0.24 * i * i, i);
            if (i == -7)
                a.moveTo(q);
            else
                a.lineTo(q);
        }
        p.drawPath(a);
        break;
    }
    case gCircle: p.drawEllipse(c, 6, 6); break;
    case gFill: {
        p.setBrush(isEnabled() ? QColor(64, 128, 255) : QColor(170, 170, 170));
        p.drawRect(QRectF(c + QPointF(-6, -5), QSizeF(12, 10)));
        break;
    }
    case gSolid: p.drawLine(QPointF(4, h / 2), QPointF(w - 4, h / 2)); break;
    case gDashed:
        p.setPen(QPen(ink, 1.4, Qt::DashLine));
        p.drawLine(QPointF(4, h / 2), QPointF(w - 4, h / 2));
        break;
    case gClearAll:
    case gDelete:
    case gHelp: {
        QFont f = font();
        f.setPixelSize(m_glyph == gHelp ? 12 : 9);
        f.setBold(true);
        p.setFont(f);
        p.setPen(ink);
        const QString t = m_glyph == gHelp ? QStringLiteral("?") : m_glyph == gDelete ? QStringLiteral("Del")
                                                                                       : QStringLiteral("Clear");
        p.drawText(rect().translated(down ? 1 : 0, down ? 1 : 0), Qt::AlignCenter, t);
        break;
    }
    default: break;
    }
}

// ----------------------------------------------------------------- palette

TfrmGraphPalette::TfrmGraphPalette(QWidget *Parent)
    : QWidget(Parent)
{
    setObjectName(QStringLiteral("frmGraphPalette"));
    setAccessibleName(QStringLiteral("Graph palette"));
    // Only a starting size: the Layout call that ends the constructor sets the real one for the
    // orientation.
    resize(440, 269);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPointSize(8);
    setFont(f);

    lblCursor = new QLabel(this);
    lblCursor->setObjectName(QStringLiteral("lblCursor"));
    lblCursor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Without this the label would not paint its background, and the white set in the palette
    // below would not show.
    lblCursor->setAutoFillBackground(true);
    QPalette pal = lblCursor->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    lblCursor->setPalette(pal);
    QFont lf(QStringLiteral("Liberation Sans"));
    lf.setPixelSize(13);
    lf.setBold(true);
    lblCursor->setFont(lf);
    lblCursor->hide();
    lblCursor->clear();

    // Creates a button as a child of the palette, which therefore deletes it, and adds it to
    // m_buttons, the list that the group and read-only loops go through. A button made in another
    // way would be missed by them. The hint serves as tooltip and accessible name.
    auto make = [this](const char *Name, const char *Hint, QSize Size, int Group, int Glyph) {
        auto *b = new TPaletteButton(this, QString::fromLatin1(Name), QString::fromLatin1(Hint), Size, Group, Glyph);
        connect(b, &QAbstractButton::clicked, this, [this, b] { ButtonClick(b); });
        m_buttons << b;
        return b;
    };
    // Two toggles stacked are as high as one tool, 11 + 11 = 22, so the solid and dashed buttons
    // together fill one place in the row.
    const QSize tool(23, 22), toggle(23, 11), wide(34, 20), help(20, 19);
    btnSelect = make("btnSelect", "Select object", tool, 10, gSelect);
    btnPoint = make("btnPoint", "Plot point", tool, 10, gPoint);
    btnLine = make("btnLine", "Plot line", tool, 10, gLine);
    btnParabolaDown = make("btnParabolaDown", "Plot vertical parabola ", tool, 10, gParabolaUp);
    btnParabolaSide = make("btnParabolaSide", "Plot horizontal parabola", tool, 10, gParabolaSide);
    btnCircle = make("btnCircle", "Plot circle", tool, 10, gCircle);
    btnFill = make("btnFill", "Fill region", tool, 10, gFill);
    btnSolid = make("btnSolid", "Make line solid", toggle, 20, gSolid);
    btnDashed = make("btnDashed", "Make line dashed", toggle, 20, gDashed);
    imgStyle = new QLabel(this);
    imgStyle->setObjectName(QStringLiteral("imgStyle"));
    imgStyle->setAccessibleName(QStringLiteral("Line style"));
    imgStyle->resize(25, 13);
    imgStyle->setAlignment(Qt::AlignCenter);
    QFont sf(QStringLiteral("Liberation Sans"));
    sf.setPixelSize(9);
    imgStyle->setFont(sf);
    imgStyle->setText(QStringLiteral("style"));
    btnClearAll = make("btnClearAll", "Clear all drawn objects", wide, 0, gClearAll);
    btnDelete = make("btnDelete", "Delete current object", wide, 0, gDelete);
    btnHelp = make("btnHelp", "Help", help, 0, gHelp);
    // Has to come last, as it uses every button and both labels.
    Layout();
}

TfrmGraphPalette::~TfrmGraphPalette() = default;

// Setting the manager already in use does nothing. Otherwise the palette puts its handlers on the
// new one.
void TfrmGraphPalette::SetManager(TGraphManager *AManager)
{
    if (AManager == m_manager)
        return;
    m_manager = AManager;
    if (!AManager)
        return;
    // The manager may outlive the palette: its handlers check that the
    // palette is still there.
    QPointer<TfrmGraphPalette> self(this);
    AManager->OnToolChanged = [self](TGraphManager *) {
        if (self)
            self->ToolChanged();
    };
    AManager->OnCursorTextChanged = [self](TGraphManager *Sender) {
        if (self)
            self->CursorTextChanged(Sender);
    };
    // The manager may already have a tool chosen, and no change would be reported for it, so the
    // buttons are matched to it at once.
    SyncToolButtons();
}

void TfrmGraphPalette::SetVertical(bool Value)
{
    if (Value == m_vertical)
        return;
    m_vertical = Value;
    Layout();
    m_cache = Bitmap32();
    update();
}

// Takes a comma-separated list of keywords that choose the optional buttons. Blank entries are
// dropped and the rest trimmed, so "point, ,line" gives point and line. An empty list shows all
// the buttons. Text that equals the stored list apart from case is ignored and causes no new
// layout.
void TfrmGraphPalette::SetToolButtons(const QString &Text)
{
    if (Text.compare(m_keywords.join(QLatin1Char(',')), Qt::CaseInsensitive) == 0)
        return;
    m_keywords.clear();
    for (const QString &k : Text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (!k.trimmed().isEmpty())
            m_keywords << k.trimmed();
    Layout();
}

// The colour is drawn into the cached background, and the size check in PaintBackground would not
// notice the change, so the cache is dropped here.
void TfrmGraphPalette::SetPaletteColor(TColor Color)
{
    m_color = Color;
    m_cache = Bitmap32();
    update();
}

// Places all the buttons for the current orientation, resizes the palette to fit, and only then
// shows or hides the optional ones. Positions are fixed pixel figures that depend on each other,
// so the moves must keep their order.
void TfrmGraphPalette::Layout()
{
    ++LayoutCount;
    struct Optional
    {
        TPaletteButton *Button;
        const char *Keyword;
    };
    // The order of this table is the order on the palette, whatever the order of the keywords. A
    // keyword not listed here has no effect of its own, but it does make the list non-empty: with
    // only unknown keywords the row holds just the select button.
    const Optional optional[] = {{btnPoint, "point"},          {btnLine, "line"},     {btnParabolaDown, "parabup"},
                                 {btnParabolaSide, "parabside"}, {btnCircle, "circle"}, {btnFill, "region"},
                                 {btnSolid, "style"}};
    auto listed = [this](const char *Keyword) {
        return m_keywords.isEmpty() || m_keywords.contains(QLatin1String(Keyword), Qt::CaseInsensitive);
    };
    QList<QWidget *> row{btnSelect};
    QSet<QWidget *> placed;
    for (const Optional &o : optional)
        if (listed(o.Keyword))
            row << o.Button;
    const bool solidWasShown = !btnSolid->isHidden();
    if (!m_vertical) {
        lblCursor->setGeometry(0, 0, 197, 16);
        lblCursor->show();
        // Centres the row, counted in places out of eight. All eight entries start at (0 + 4) / 2
        // + 6 = 8 and end at 8 + 8 * 23 = 192, inside the width of 197; five entries start at (3 *
        // 23 + 4) / 2 + 6 = 42.
        int x = ((8 - int(row.size())) * btnSelect->width() + 4) / 2 + 6;
        for (QWidget *w : row) {
            w->move(x, 22);
            placed << w;
            if (w == btnSolid) {
                btnDashed->move(btnSolid->x() + 1, btnSolid->y() + btnSolid->height());
                imgStyle->move(btnDashed->x() - 1, btnDashed->y() + btnDashed->height());
            }
            x += w->width();
        }
        // The second row starts at 22 + 22 + 5 = 49. Help sits in the middle, with Delete ending
        // 13 pixels left of the midpoint and Clear all starting 13 pixels right of it.
        const int y = 22 + btnSelect->height() + 5;
        resize(197, 72);
        btnDelete->move(197 / 2 - btnDelete->width() - 13, y);
        btnClearAll->move(197 / 2 + 13, y);
        btnHelp->move((197 - btnHelp->width()) / 2, y + 1);
        // The style label reaches down to 57, below the top of the second row at 49, so in a short
        // row the style group could lie over Clear all, which ends at 145. With only select and
        // style the solid button would be at 100 and moves to 150; in the full row it is at 169
        // and stays.
        if (solidWasShown && btnClearAll->x() + btnClearAll->width() + 5 > btnSolid->x()) {
            btnSolid->move(btnClearAll->x() + btnClearAll->width() + 5, btnSolid->y());
            btnDashed->move(btnSolid->x() + 1, btnDashed->y());
            imgStyle->move(btnDashed->x() - 1, imgStyle->y());
        }
    } else {
        lblCursor->hide();
        int y = 7;
        for (QWidget *w : row) {
            w->move(9, y);
            placed << w;
            // The style group takes three stacked widgets, so the next y is counted from the label
            // at its bottom and not from the height of the solid button.
            if (w == btnSolid) {
                btnSolid->move(8, y);
                btnDashed->move(9, btnSolid->y() + btnSolid->height());
                imgStyle->move(btnDashed->x() - 2, btnDashed->y() + btnDashed->height());
                y = imgStyle->y() + imgStyle->height() + 2;
            } else {
                y += w->height() + 3;
            }
        }
        resize(41, 296);
        // Built upwards from the bottom edge: Clear all at 269, Help at 246, Delete at 222. Each
        // needs the y of the one below it, and Clear all gets its x last, from Delete. The full
        // tool column ends at 217, just above Delete.
        btnClearAll->move(btnClearAll->x(), 296 - 7 - btnClearAll->height());
        btnHelp->move((41 - btnHelp->width()) / 2, btnClearAll->y() - btnHelp->height() - 4);
        btnDelete->move((41 - btnDelete->width()) / 2 + 1, btnHelp->y() - btnDelete->height() - 4);
        btnClearAll->move(btnDelete->x(), btnClearAll->y());
    }
    for (const Optional &o : optional)
        o.Button->setVisible(placed.contains(o.Button));
    // The dashed button and the style label are not in the table; they follow the solid button,
    // which stands for the whole style group.
    btnDashed->setVisible(placed.contains(btnSolid));
    imgStyle->setVisible(placed.contains(btnSolid));
    m_cache = Bitmap32();
    update();
}

// The numbers are the manager's tool indexes, used by SelectTool and ToolIndex, and must agree
// with the cases in SyncToolButtons. -1 means that the button is not a tool, and ButtonClick then
// tries the commands.
int TfrmGraphPalette::ToolOf(TPaletteButton *Button) const
{
    if (Button == btnSelect)
        return 1;
    if (Button == btnLine)
        return 2;
    if (Button == btnCircle)
        return 3;
    if (Button == btnParabolaDown)
        return 4;
    if (Button == btnParabolaSide)
        return 5;
    if (Button == btnPoint)
        return 6;
    if (Button == btnFill)
        return 14;
    return -1;
}

// Runs after Qt has toggled the button, so isChecked is already the new state.
void TfrmGraphPalette::ButtonClick(TPaletteButton *Button)
{
    // One button down per group, and a down button may be released.
    if (Button->Group() != 0 && Button->isChecked())
        for (TPaletteButton *b : m_buttons)
            if (b != Button && b->Group() == Button->Group())
                b->setChecked(false);
    // Without a manager the buttons still toggle, but nothing further happens.
    if (!m_manager)
        return;
    const int tool = ToolOf(Button);
    if (tool >= 0) {
        // Releasing the tool that is down selects tool 0, no tool.
        m_manager->SelectTool(Button->isChecked() ? tool : 0);
    } else if (Button == btnSolid || Button == btnDashed) {
        const std::uint8_t style = Button == btnDashed ? 1 : 0;
        // The style is stored for the manager's later use and, when an object is selected, also
        // given to that object, after which the manager is told that the drawing changed.
        m_manager->SetLineStyle(style);
        if (IEditableGraphObject *sel = m_manager->GetSelectedObject()) {
            sel->SetLineStyle(style);
            m_manager->DoDrawingChanged();
        }
    } else if (Button == btnDelete) {
        m_manager->DeleteSelected();
    } else if (Button == btnClearAll) {
        TClearAllDialog dialog(this);
        // Any answer other than Accepted leaves the drawing as it is.
        if (RunModalDialog(&dialog, QStringLiteral("Clear all confirmation"), ClearAllQuestion) ==
            QDialog::Accepted)
            m_manager->ClearAll();
    } else if (Button == btnHelp) {
        if (OnHelpClick)
            OnHelpClick(this);
    }
}

void TfrmGraphPalette::ToolChanged()
{
    SyncToolButtons();
}

// Brings the tool buttons in line with the manager. setChecked does not emit clicked, so this does
// not lead back into ButtonClick.
void TfrmGraphPalette::SyncToolButtons()
{
    if (m_manager) {
        switch (m_manager->ToolIndex()) {
        case 0:
            // Nothing gets checked for tool 0, so the release loop below would not act; the tool
            // buttons are cleared here by hand.
            for (TPaletteButton *b : {btnSelect, btnLine, btnPoint, btnParabolaDown, btnParabolaSide, btnCircle, btnFill})
                b->setChecked(false);
            break;
        case 1: btnSelect->setChecked(true); break;
        case 2: btnLine->setChecked(true); break;
        case 3: btnCircle->setChecked(true); break;
        case 4: btnParabolaDown->setChecked(true); break;
        case 5: btnParabolaSide->setChecked(true); break;
        case 6: btnPoint->setChecked(true); break;
        // An index without a case, such as 14 for the fill, leaves the checks as the click set
        // them; the loop below also acts only for 1 to 6.
        default: break;
        }
        // Pressing one releases the others of its group.
        for (TPaletteButton *b : m_buttons)
            if (b->Group() == 10 && b->isChecked() && ToolOf(b) != m_manager->ToolIndex() &&
                m_manager->ToolIndex() >= 1 && m_manager->ToolIndex() <= 6)
                b->setChecked(false);
    }
    UpdateButtons();
}

// Sets which buttons are enabled and which line style is down. The steps run from the particular
// to the general: the read-only rule comes last because it must override what was enabled before
// it.
void TfrmGraphPalette::UpdateButtons()
{
    if (!m_manager)
        return;
    // A selection counts only while the select tool, index 1, is active. With another tool the
    // style buttons show the manager's own style and Delete is disabled.
    IEditableGraphObject *sel = m_manager->ToolIndex() == 1 ? m_manager->GetSelectedObject() : nullptr;
    if (sel) {
        const std::uint8_t style = sel->GetLineStyle();
        btnDashed->setChecked(style == 1);
        btnSolid->setChecked(style != 1);
        // Style 2 is what TGraphRegionObject reports, and it ignores SetLineStyle. For such an
        // object solid shows as down, but neither button can be pressed.
        btnSolid->setEnabled(style != 2);
        btnDashed->setEnabled(style != 2);
    } else {
        // Tools 3 and 6 are the circle and the point, for which the style buttons are disabled.
        const bool styled = m_manager->ToolIndex() != 3 && m_manager->ToolIndex() != 6;
        btnSolid->setEnabled(styled);
        btnDashed->setEnabled(styled);
        btnDashed->setChecked(m_manager->LineStyle() == 1);
        btnSolid->setChecked(m_manager->LineStyle() != 1);
    }
    btnDelete->setEnabled(sel != nullptr);
    btnClearAll->setEnabled(m_manager->GetObjectCount() > 0);
    // A drawing that may not change offers nothing but the help.
    const bool readOnly = m_manager->ReadOnly();
    // The tool buttons are enabled nowhere else in this method, so they are set both ways here.
    // The others already have their state from above and are only ever disabled, or a Delete
    // without a selection would come back to life.
    for (TPaletteButton *b : m_buttons)
        if (b->Group() == 10)
            b->setEnabled(!readOnly);
        else if (readOnly && b != btnHelp)
            b->setEnabled(false);
}

void TfrmGraphPalette::CursorTextChanged(TGraphManager *Sender)
{
    // Layout hides the label in the vertical palette, so the text is set only in the horizontal
    // one. repaint draws it at once instead of waiting for the event loop, so it keeps up with the
    // mouse.
    if (!lblCursor->isHidden() && m_manager) {
        lblCursor->setText(m_manager->GetCursorText());
        lblCursor->repaint();
    }
    // Passed on in either orientation, so the owner can show the coordinates elsewhere when the
    // palette has no label for them.
    if (OnCursorTextChanged)
        OnCursorTextChanged(Sender);
}

// The 16 pixels left out at the top of the horizontal palette are the height of the cursor label,
// which covers that strip.
QRect TfrmGraphPalette::PaintBoxRect() const
{
    const int top = m_vertical ? 0 : 16;
    return QRect(0, top, width(), height() - top);
}

void TfrmGraphPalette::PaintBackground(QPainter &Painter)
{
    const QRect box = PaintBoxRect();
    if (box.isEmpty())
        return;
    // Redrawn only when the paint box changed size (or the colour or the
    // orientation, which drop the cache).
    if (m_cache.width() != box.width() || m_cache.height() != box.height()) {
        m_cache.setSize(box.width(), box.height());
        m_cache.clear(m_vertical ? color32(120, 147, 195) : 0xFFFFFFFFu);
        const Color32 form = Color32Of(m_color);
        // Coordinates are in fixed point with 65536 to a pixel, so the radius of 10 * 65536 below
        // is 10 pixels. The strip squared off afterwards is 10 pixels as well and must stay at
        // least as wide as the radius to cover both corners on that edge.
        const TFixedRect r{0, 0, Fixed(box.width() - 1) * 65536, Fixed(box.height()) * 65536};
        DrawRoundRect(m_cache, r, 10 * 65536, form, 15);
        // Square off the edge the palette is attached by.
        if (m_vertical)
            m_cache.fillRect(box.width() - 10, 0, box.width(), box.height(), form, Bitmap32::Combine::Replace);
        else
            m_cache.fillRect(0, 0, box.width(), 10, form, Bitmap32::Combine::Replace);
    }
    Painter.drawImage(box.topLeft(), m_cache.toImage());
}

void TfrmGraphPalette::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    PaintBackground(p);
}
