/*
 * Draws a bar of item buttons between two arrows and pages through a longer list of items. The
 * owner fills the list with Clear and AddItem and then calls SetCurrent or Layout. Layout is the
 * hub: it clamps Page and Current, hands the page's items to a fixed set of reused buttons, places
 * them, sets the arrows and tells screen readers of a changed current item. Buttons and arrows
 * hold a reference to the bar and read its mode fields while painting. Clicks leave through
 * OnItemClick, OnBeforeFirst and OnBeyondLast.
 */
#include "shell/FrmNavigation.h"

#include "graphkit/GraphUtils.h"
#include "platform/paint/Bitmap32.h"
#include "platform/paint/RasterFont.h"
#include "platform/ui/EnterPress.h"
#include "platform/ui/ReaderFocus.h"
#include "utils/KVMath.h"

#include <QAccessibleWidget>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace {

// One item face: a rounded tab in the state's colour.
QImage ItemFace(const QColor &Fill, const QColor &Edge, bool Current)
{
    // Drawn on a transparent ground so that the bar shows at the rounded corners. The inset of 1.5
    // keeps the current item's 2-pixel outline, which reaches 1 pixel to each side, from being cut
    // off.
    QImage img(TFrmNavigation::ItemWidth, TFrmNavigation::ItemHeight, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 2, 0, TFrmNavigation::ItemHeight - 2);
    g.setColorAt(0, Fill.lighter(135));
    g.setColorAt(1, Fill);
    p.setBrush(g);
    p.setPen(QPen(Current ? QColor(255, 226, 82) : Edge, Current ? 2 : 1));
    p.drawRoundedRect(QRectF(1.5, 2.5, TFrmNavigation::ItemWidth - 3, TFrmNavigation::ItemHeight - 5), 5, 5);
    return img;
}

// One arrow face: a round plate with a triangle pointing Left or right.
QImage ArrowFace(const QColor &Fill, bool Left, bool Enabled, bool Down)
{
    const int s = TFrmNavigation::ArrowSize;
    QImage img(s, s, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Enabled ? (Down ? Fill.darker(130) : Fill) : QColor(150, 150, 150));
    p.setPen(QPen(QColor(255, 255, 255, 160), 1));
    p.drawEllipse(QRectF(0.5, 0.5, s - 1, s - 1));
    p.setPen(Qt::NoPen);
    p.setBrush(Enabled ? QColor(255, 226, 82) : QColor(210, 210, 210));
    const double c = s / 2.0;
    if (Left)
        p.drawPolygon(QPolygonF({QPointF(c + 3.5, c - 5), QPointF(c + 3.5, c + 5), QPointF(c - 4.5, c)}));
    else
        p.drawPolygon(QPolygonF({QPointF(c - 3.5, c - 5), QPointF(c - 3.5, c + 5), QPointF(c + 4.5, c)}));
    return img;
}

std::vector<QImage> ItemStrip(bool Test)
{
    // 0 in progress, 1 not attempted, 2 full, 3 zero, 4 partial; 5..9 the
    // same for the current item.
    const QColor base = Test ? QColor(30, 140, 116) : QColor(70, 110, 180);
    const QColor fills[5] = {base, Test ? QColor(120, 150, 140) : QColor(150, 160, 180), QColor(46, 139, 62),
                             QColor(191, 35, 36), QColor(230, 140, 30)};
    std::vector<QImage> strip;
    // The plain faces must come before the current ones, because GetImageIndex picks the state
    // first and then adds 5: a full score is 2, and 7 while it is current.
    for (int current = 0; current < 2; ++current)
        for (const QColor &f : fills)
            strip.push_back(ItemFace(f, f.darker(160), current != 0));
    return strip;
}

std::vector<QImage> ArrowStrip(bool Test)
{
    // 0 and 1: previous and next leading to another objective; 2 and 3:
    // paging; 4 and 5 pressed; 6 and 7 disabled.
    const QColor fill = Test ? QColor(18, 109, 91) : QColor(54, 90, 152);
    const QColor other(120, 90, 160);
    // Even places point left and odd ones right; Layout and TNavArrow choose by these numbers, so
    // the order is fixed.
    return {ArrowFace(other, true, true, false),  ArrowFace(other, false, true, false),
            ArrowFace(fill, true, true, false),   ArrowFace(fill, false, true, false),
            ArrowFace(fill, true, true, true),    ArrowFace(fill, false, true, true),
            ArrowFace(fill, true, false, false),  ArrowFace(fill, false, false, false)};
}

class TNavArrow : public QAbstractButton
{
public:
    // Image is kept by reference: it is the bar's m_PrevImage or m_NextImage, which Layout changes
    // without telling the arrow, so the bar has to call update after a change.
    TNavArrow(TFrmNavigation &Bar, bool Left, int &Image, QWidget *Parent)
        : QAbstractButton(Parent), m_Bar(Bar), m_Left(Left), m_Image(Image)
    {
        setFixedSize(TFrmNavigation::ArrowSize, TFrmNavigation::ArrowSize);
        setFocusPolicy(Qt::StrongFocus);
        const QString name = Left ? QStringLiteral("Previous page") : QStringLiteral("Next page");
        setAccessibleName(name);
        setToolTip(name);
        setObjectName(Left ? QStringLiteral("btnPrev") : QStringLiteral("btnNext"));
        PressOnEnter(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const auto &strip = TFrmNavigation::Strip(m_Bar.TestMode ? 3 : 1);
        // The bar's number counts only while the arrow is enabled and up. Disabled wins over
        // pressed, and neither shows the colour for another objective.
        int index = m_Image;
        if (!isEnabled())
            index = m_Left ? 6 : 7;
        else if (isDown())
            index = m_Left ? 4 : 5;
        QPainter p(this);
        p.drawImage(0, 0, strip[std::size_t(index)]);
        if (hasFocus()) {
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Qt::white, 1, Qt::DotLine));
            p.drawEllipse(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5));
        }
    }

private:
    TFrmNavigation &m_Bar;
    bool m_Left;
    int &m_Image;
};

} // namespace

// ---------------------------------------------------------------------------
// TNavButton

namespace {

// An item's button as a screen reader meets it: a push button with Press,
// selected while it is the current item, as its face shows.
class TNavButtonAccessible : public QAccessibleWidget
{
public:
    explicit TNavButtonAccessible(TNavButton *Button) : QAccessibleWidget(Button, QAccessible::PushButton) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.selectable = true;
        s.selected = static_cast<TNavButton *>(widget())->IsCurrent();
        return s;
    }
    // A reader does not say a push button's selected state: the current
    // item says so in words (in place of its hint, which its name holds).
    QString text(QAccessible::Text Kind) const override
    {
        if (Kind == QAccessible::Description && static_cast<TNavButton *>(widget())->IsCurrent())
            return QStringLiteral("current item");
        return QAccessibleWidget::text(Kind);
    }
    // Press is the single action offered, and it goes through click(), so a reader's press takes
    // the same way to OnItemClick as the mouse.
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &Action) override
    {
        if (Action == pressAction())
            static_cast<TNavButton *>(widget())->click();
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }
};

QAccessibleInterface *NavButtonAccessibleFactory(const QString &, QObject *Object)
{
    if (auto *button = dynamic_cast<TNavButton *>(Object))
        return new TNavButtonAccessible(button);
    return nullptr;
}

} // namespace

TNavButton::TNavButton(TFrmNavigation &Bar, QWidget *Parent) : QAbstractButton(Parent), m_Bar(Bar)
{
    // Before anything can ask for the button's interface: Qt keeps the
    // first one made for an object.
    static const bool installed = [] {
        QAccessible::installFactory(NavButtonAccessibleFactory);
        return true;
    }();
    (void)installed;
    setFocusPolicy(Qt::StrongFocus);
    PressOnEnter(this);
    resize(TFrmNavigation::ItemWidth, TFrmNavigation::ItemHeight);
    hide();
    // Info is read at the click, not bound here, because Layout gives the button another item when
    // the page changes. Without an item nothing happens.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (m_Bar.OnItemClick && Info)
            m_Bar.OnItemClick(this, Info);
    });
}

int TNavButton::GetImageList() const { return m_Bar.TestMode ? 2 : 0; }

// Turns the item's result into a place in ItemStrip. Outside test mode, or in review, the scores
// decide, and an ungraded essay is asked for first so that no score test can claim it. Otherwise
// the face tells only answered from not: LastCorrect -1 gives 1, or 6 on the current item, while
// -2 gives 0.
int TNavButton::GetImageIndex() const
{
    if (!Info)
        return 1;
    int index;
    if (!m_Bar.TestMode || m_Bar.ReviewMode) {
        if (Info->IsUngradedEssay())
            index = 0;
        else if (Info->IsFullScore())
            index = 2;
        else if (Info->IsPartialScore())
            index = 4;
        else if (Info->IsZeroScore())
            index = 3;
        else
            index = Info->InProgress == 1 ? 0 : 1;
    } else {
        // -2 is an essay that was answered and waits for its grade.
        index = Info->LastCorrect < 0 && Info->LastCorrect != -2.0 ? 1 : 0;
    }
    if (IsCurrent())
        index += 5;
    return index;
}

bool TNavButton::IsCurrent() const { return Info && Info->Ordinal == m_Bar.Current; }

// Changes a face's width without stretching its rounded ends. A face 9 wide has half 4; drawn 20
// wide, right is 16, so columns 0 to 3 are copied, 4 to 15 repeat column 4 and 16 to 19 take
// columns 5 to 8. Face must have 32-bit pixels, as its rows are read as QRgb.
QImage TNavButton::DrawFace(const QImage &Face, int Width)
{
    const int w = Face.width();
    if (Width == w || w == 0)
        return Face;
    QImage out(Width, Face.height(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    const int half = w / 2;
    for (int y = 0; y < Face.height(); ++y) {
        const QRgb *src = reinterpret_cast<const QRgb *>(Face.constScanLine(y));
        QRgb *dst = reinterpret_cast<QRgb *>(out.scanLine(y));
        // Left half as it is, right part at the right edge, and the middle
        // column over everything between.
        for (int x = 0; x < Width; ++x) {
            const int right = Width - (w - half - 1); // first column of the right part
            int from;
            if (x < half)
                from = x;
            else if (x >= right)
                from = half + 1 + (x - right);
            else
                from = half;
            dst[x] = src[std::min(from, w - 1)];
        }
    }
    return out;
}

void TNavButton::SetCaption(const QString &Caption)
{
    m_Caption = Caption;
    update();
}

// Measures with the same renderer that paintEvent draws with, chosen by AntiAlias.
int TNavButton::CaptionWidth() const
{
    if (AntiAlias) {
        QtRasterFont rf(font());
        QPoint size;
        MeasureAntialiasedText(rf, m_Caption, 2, size);
        return size.x();
    }
    return fontMetrics().horizontalAdvance(m_Caption);
}

// The first face stands for the whole strip, as all have one size, and the button never gets
// narrower than it. With AutoSize off this only reports the present width.
int TNavButton::AdjustSize()
{
    if (AutoSize) {
        const QImage &face = TFrmNavigation::Strip(GetImageList())[0];
        resize(std::max(LeftMargin + CaptionWidth() + RightMargin, face.width()), face.height());
    }
    return width();
}

void TNavButton::paintEvent(QPaintEvent *)
{
    const QImage face = DrawFace(TFrmNavigation::Strip(GetImageList())[std::size_t(GetImageIndex())], width());
    const QRect textRect(LeftMargin, 0, std::max(0, width() - LeftMargin - RightMargin), height());
    const QString shown = fontMetrics().elidedText(m_Caption, Qt::ElideRight, textRect.width());
    const QColor ink = isEnabled() ? QColor(Qt::white) : QColor(220, 220, 220);
    QPainter p(this);
    if (AntiAlias) {
        Bitmap32 bitmap = Bitmap32::fromImage(face.scaled(width(), height()));
        QtRasterFont rf(font());
        QRect r = textRect;
        DrawAntialiasedText(bitmap, rf, shown, 2, color32(ink.red(), ink.green(), ink.blue()), r,
                            DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        p.drawImage(0, 0, bitmap.toImage());
    } else {
        p.drawImage(0, 0, face);
        p.setPen(ink);
        p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, shown);
    }
    if (hasFocus()) {
        p.setPen(QPen(Qt::white, 1, Qt::DotLine));
        p.drawRect(rect().adjusted(4, 5, -5, -6));
    }
}

// ---------------------------------------------------------------------------
// TFrmNavigation

const std::vector<QImage> &TFrmNavigation::Strip(int Index)
{
    // Built at the first call and then kept, so the references handed out stay valid. Index must
    // be 0 to 3: even ones are item faces, odd ones arrows, and 2 and 3 are for test mode.
    static const std::vector<QImage> strips[4] = {ItemStrip(false), ArrowStrip(false), ItemStrip(true),
                                                  ArrowStrip(true)};
    return strips[Index];
}

TFrmNavigation::TFrmNavigation(QWidget *Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("FrmNavigation"));
    setAccessibleName(QStringLiteral("Items"));
    setFixedHeight(29);
    m_Prev = new TNavArrow(*this, true, m_PrevImage, this);
    for (int i = 0; i < ButtonsPerPage; ++i)
        m_Buttons[std::size_t(i)] = new TNavButton(*this, this);
    m_Next = new TNavArrow(*this, false, m_NextImage, this);
    connect(m_Prev, &QAbstractButton::clicked, this, [this] { PrevClick(); });
    connect(m_Next, &QAbstractButton::clicked, this, [this] { NextClick(); });
    // Comes after the arrows and buttons are made, because SetFont ends in Layout, which uses
    // them.
    SetFont(m_Family, m_PixelHeight);

    m_Menu = new QMenu(this);
    m_Menu->setObjectName(QStringLiteral("mnuNavigation"));
    QMenu *font = m_Menu->addMenu(QStringLiteral("Font"));
    m_AntiAlias = font->addAction(QStringLiteral("AntiAlias"));
    m_AntiAlias->setCheckable(true);
    connect(m_AntiAlias, &QAction::triggered, this, [this](bool On) {
        AntiAlias = On;
        Layout();
    });
    auto *families = new QActionGroup(this);
    for (const char *name : {"Times New Roman", "Arial"}) {
        QAction *a = font->addAction(QString::fromLatin1(name));
        a->setCheckable(true);
        families->addAction(a);
        m_FontActions.push_back(a);
        connect(a, &QAction::triggered, this, [this, name] { SetFont(QString::fromLatin1(name), m_PixelHeight); });
    }
    font->addSeparator();
    auto *heights = new QActionGroup(this);
    for (int px : {10, 11, 12}) {
        QAction *a = font->addAction(QStringLiteral("%1 pixel height").arg(px));
        a->setCheckable(true);
        heights->addAction(a);
        m_HeightActions.push_back(a);
        connect(a, &QAction::triggered, this, [this, px] { SetFont(m_Family, px); });
    }
    QMenu *sizes = m_Menu->addMenu(QStringLiteral("Button Sizes"));
    auto *sizeGroup = new QActionGroup(this);
    int mode = 0;
    for (const char *name : {"Autosize", "Small", "Large", "Size To Largest"}) {
        QAction *a = sizes->addAction(QString::fromLatin1(name));
        a->setCheckable(true);
        sizeGroup->addAction(a);
        m_SizeActions.push_back(a);
        // mode is captured by value before it is raised, so the order of the names is the
        // numbering of SizeMode; TickMenu relies on it too.
        connect(a, &QAction::triggered, this, [this, mode] {
            SizeMode = mode;
            Layout();
        });
        ++mode;
    }
    // For trying layouts with long captions; never shown to a student.
    QAction *random = m_Menu->addAction(QStringLiteral("Apply Random Aliases"));
    random->setObjectName(QStringLiteral("mnuRandomAliases"));
    random->setVisible(false);
    connect(random, &QAction::triggered, this, [this] { ApplyRandomAliases(); });
    QAction *clear = m_Menu->addAction(QStringLiteral("Clear Aliases"));
    clear->setObjectName(QStringLiteral("mnuClearAliases"));
    clear->setVisible(false);
    connect(clear, &QAction::triggered, this, [this] { ClearAliases(); });
    connect(m_Menu, &QMenu::aboutToShow, this, [this] { TickMenu(); });
}

// Runs each time the menu opens, so the ticks are right even when a field was set by code.
// setChecked does not emit triggered, so ticking changes no setting.
void TFrmNavigation::TickMenu()
{
    m_AntiAlias->setChecked(AntiAlias);
    m_FontActions[0]->setChecked(m_Family == QLatin1String("Times New Roman"));
    m_FontActions[1]->setChecked(m_Family == QLatin1String("Arial"));
    for (int i = 0; i < 3; ++i)
        m_HeightActions[std::size_t(i)]->setChecked(m_PixelHeight == 10 + i);
    for (int i = 0; i < 4; ++i)
        m_SizeActions[std::size_t(i)]->setChecked(SizeMode == i);
}

void TFrmNavigation::SetFont(const QString &Family, int PixelHeight)
{
    m_Family = Family;
    m_PixelHeight = PixelHeight;
    QFont f(Family);
    f.setPixelSize(PixelHeight);
    for (TNavButton *b : m_Buttons)
        b->setFont(f);
    Layout();
}

// Forgets the items without freeing them. The buttons stay on screen until the next Layout, but a
// click on them does nothing, as they have lost their items. m_Widest starts over because it was
// measured on the old captions.
void TFrmNavigation::Clear()
{
    m_Items.clear();
    m_Widest = 0;
    for (TNavButton *b : m_Buttons)
        b->Info = nullptr;
}

// Null is dropped so that Layout can use the entries unchecked. Items must come in rising Ordinal,
// as Layout takes the first and last as the limits of Current.
void TFrmNavigation::AddItem(TQVKExerciseInfo *Info)
{
    if (Info)
        m_Items.push_back(Info);
}

// Page 0 takes ButtonsPerPage indexes and each later page one fewer. With 11 buttons, for example,
// 0 to 10 give page 0 and 11 to 20 page 1. Index -1, from an empty list, gives 0 as well.
int TFrmNavigation::PageOf(int Index) { return std::max((Index - 1) / (ButtonsPerPage - 1), 0); }

void TFrmNavigation::Layout()
{
    const int count = GetCount();
    // Page and Current are clamped on each run, so callers may set them loosely. An empty list
    // leaves Current alone and ends with visible at 0.
    Page = std::max(0, std::min(Page, PageOf(count - 1)));
    if (count > 0)
        Current = std::max(m_Items.front()->Ordinal, std::min(Current, m_Items.back()->Ordinal));
    const int first = PageStart(Page);
    const int last = std::min(first + ButtonsPerPage - 1, count - 1);
    const int visible = std::max(0, last - first + 1);

    const int barHeight = height();
    m_Prev->move(10, (barHeight - m_Prev->height()) / 2);
    // On the first page the arrow can still lead out of the list if MoreBefore is set. When
    // disabled it keeps its old number, which TNavArrow then ignores.
    if (Page > 0) {
        m_PrevImage = 2;
        m_Prev->setEnabled(true);
    } else if (MoreBefore) {
        m_PrevImage = 0;
        m_Prev->setEnabled(true);
    } else {
        m_Prev->setEnabled(false);
    }

    int x = m_Prev->width() + 15;
    // What is left after the next arrow and its 5-pixel gap, so buttons that fill it exactly put
    // that arrow flush with the bar's right end.
    const int room = width() - x - m_Next->width() - 5;
    for (int j = 0; j < visible; ++j) {
        TNavButton *b = m_Buttons[std::size_t(j)];
        TQVKExerciseInfo *info = m_Items[std::size_t(first + j)];
        b->Info = info;
        b->setToolTip(QString());
        QString name;
        if (UseOrdinals) {
            // Ordinal counts from 0 and the caption from 1. With an alias or a title, the item of
            // Ordinal 2 is read out as 3, a colon and its display name.
            b->SetCaption(QString::number(info->Ordinal + 1));
            if (!info->IdAlias.isEmpty() || !info->Title.isEmpty() || !info->FullTitle.isEmpty()) {
                b->setToolTip(info->GetDisplayName());
                name = info->GetDisplayName();
            }
        } else {
            b->SetCaption(info->GetShortName());
        }
        b->setAccessibleName(name.isEmpty() ? b->Caption() : b->Caption() + QStringLiteral(": ") + name);
        b->AntiAlias = AntiAlias;
        b->AutoSize = false;
        switch (SizeMode) {
        case smSmall:
            b->resize(ItemWidth, ItemHeight);
            break;
        case smLarge:
            b->resize(visible > 0 ? room / visible : ItemWidth, ItemHeight);
            break;
        // Autosize and Size To Largest both measure here. m_Widest carries over from page to page
        // until Clear, so that paging keeps an even width.
        default:
            b->AutoSize = true;
            m_Widest = std::max(m_Widest, b->AdjustSize());
            break;
        }
        b->move(x, (barHeight - b->height()) / 2);
        b->show();
        x += b->width();
    }
    // The widest button is known only after the first pass, so the buttons are placed again at one
    // width. With 600 pixels of room and 10 buttons, a width of 70 would need 700 and is cut to
    // 60.
    if (SizeMode == smSizeToLargest && visible > 0) {
        if (m_Widest * visible > room)
            m_Widest = room / visible;
        x = m_Prev->x() + m_Prev->width() + 5;
        for (int j = 0; j < visible; ++j) {
            TNavButton *b = m_Buttons[std::size_t(j)];
            b->AutoSize = false;
            b->resize(m_Widest, b->height());
            b->move(x, (barHeight - b->height()) / 2);
            x += b->width();
        }
    }
    m_Next->move(x + 5, (barHeight - m_Next->height()) / 2);
    if (last < count - 1) {
        m_NextImage = 3;
        m_Next->setEnabled(true);
    } else if (MoreAfter) {
        m_NextImage = 1;
        m_Next->setEnabled(true);
    } else {
        m_Next->setEnabled(false);
    }
    for (int j = visible; j < ButtonsPerPage; ++j) {
        // A spare button must lose its item as well as be hidden, or it could still count as the
        // current one below.
        m_Buttons[std::size_t(j)]->Info = nullptr;
        m_Buttons[std::size_t(j)]->hide();
    }
    // Keys go through the bar left to right.
    QWidget *previous = m_Prev;
    for (int j = 0; j < visible; ++j) {
        setTabOrder(previous, m_Buttons[std::size_t(j)]);
        previous = m_Buttons[std::size_t(j)];
    }
    setTabOrder(previous, m_Next);
    update();
    for (TNavButton *b : m_Buttons) {
        // Both the button that lost the mark and the one that gained it report the change, since
        // paging can move the current item to another button.
        b->update();
        // A reader hears which item became the current one.
        if (b->IsCurrent() != b->HeardCurrent) {
            b->HeardCurrent = b->IsCurrent();
            QAccessible::State changed;
            changed.selected = true;
            QAccessibleStateChangeEvent event(b, changed);
            QAccessible::updateAccessibility(&event);
            // Said where the keys are, as a state change alone is not.
            if (b->IsCurrent())
                SayFocusAnew(b);
        }
    }
    m_Prev->update();
    m_Next->update();
}

// The page changes only when the item is not on it already, so choosing a shown item does not move
// the bar. Ordinal is compared with positions in the list here, so the two must agree.
void TFrmNavigation::SetCurrent(int Ordinal)
{
    Current = Ordinal;
    if (Current < PageStart(Page) || Current > PageStart(Page) + ButtonsPerPage - 1)
        Page = PageOf(Current);
    Layout();
}

// Paging moves the view and leaves Current alone. On the last page the click goes to the owner, if
// MoreAfter and a handler are set.
void TFrmNavigation::NextClick()
{
    if (Page < PageCount() - 1) {
        ++Page;
        Layout();
    } else if (MoreAfter && OnBeyondLast) {
        OnBeyondLast();
    }
}

void TFrmNavigation::PrevClick()
{
    if (Page > 0) {
        --Page;
        Layout();
    } else if (MoreBefore && OnBeforeFirst) {
        OnBeforeFirst();
    }
}

// Overwrites IdAlias in the items themselves. An item with Id 12 may become 12wxy; the 6 must
// match the number of tails.
void TFrmNavigation::ApplyRandomAliases()
{
    static const char *const tails[] = {"", "a", "b", "xy", "wxy", "test"};
    for (TQVKExerciseInfo *info : m_Items)
        info->IdAlias = QString::number(info->Id) + QString::fromLatin1(tails[RandomInt(6)]);
    Layout();
}

void TFrmNavigation::ClearAliases()
{
    for (TQVKExerciseInfo *info : m_Items)
        info->IdAlias.clear();
    Layout();
}

void TFrmNavigation::resizeEvent(QResizeEvent *Event)
{
    QWidget::resizeEvent(Event);
    Layout();
}

void TFrmNavigation::contextMenuEvent(QContextMenuEvent *Event) { m_Menu->popup(Event->globalPos()); }

// Fills the ground that shows through the transparent corners of the buttons and arrows.
void TFrmNavigation::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
}
