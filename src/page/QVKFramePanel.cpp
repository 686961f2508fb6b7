#include "page/QVKFramePanel.h"

#include "page/QVKLogWindow.h"
#include "page/QVKPageSetup.h"
#include "page/QVKPopupMsg.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPointer>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

namespace {

QColor ModelColor(quint32 Color, const QColor &Fallback = QColor(0, 0, 0))
{
    return RVToQColor(TColor(Color), Fallback);
}

} // namespace

// ---------------------------------------------------------------------------
// TQVKRichViewEdit

TQVKRichViewEdit::TQVKRichViewEdit(QWidget *Parent) : TRVView(Parent)
{
    Document().IsEditor = true;
    SetVSmallStep(1);
    setAccessibleName(QStringLiteral("Rich text editor"));
    setFocusPolicy(Qt::StrongFocus);
}

// ---------------------------------------------------------------------------
// TQVKFramePanel

const QColor TQVKFramePanel::FocusMarkColor = QColor(28, 65, 126);

TQVKFramePanel::TQVKFramePanel(QWidget *Owner) : QFrame(Owner), FView(new TRVView(this)), FOwnerPage(Owner)
{
    setFrameShape(QFrame::NoFrame);
    setAccessibleName(QStringLiteral("Problem frame"));
    FView->setFrameShape(QFrame::NoFrame);
    TRVDocument &doc = FView->Document();
    doc.TopMargin = 4;
    doc.LeftMargin = 8;
    doc.BottomMargin = 0;
    doc.Options |= rvoClientTextWidth;
    doc.VScrollVisible = false;
    FView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A chart, graph, table or figure wider than the frame scrolls sideways;
    // the text still wraps at the frame's width.
    FView->SetWideScroll(true);
    // Read-only text is a Tab stop only while there is something to scroll
    // with the keys (UpdateScrollBar); then the panel marks it when focused.
    FView->setFocusPolicy(Qt::NoFocus);
    FView->installEventFilter(this);
    connect(FView, &TRVView::Jump, this, [this](int JumpNo) {
        if (!FProblem || !FProblem->OnLinkClicked)
            return;
        if (TRVItem *item = FView->GetJumpItem(JumpNo))
            FProblem->OnLinkClicked(FProblem, item->Tag, item->ItemText);
    });
    PlaceView();
    WatchFocusReasons();
    // The input marker stays beside its line as the text scrolls.
    connect(FView->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (FProblem)
            FProblem->UpdateInputMarker();
    });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *Now) { FocusChanged(Now); });
}

TQVKFramePanel::~TQVKFramePanel()
{
    // The focus leaves the panel's controls as they go, after this body:
    // the panel no longer follows it.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    if (FFocusWatched)
        FFocusWatched->removeEventFilter(this);
}

namespace {

// QApplication::focusChanged does not say why the focus moved; this keeps
// the reason of the latest FocusIn, which Qt sends just before it.
class TFocusReasonWatch : public QObject
{
public:
    explicit TFocusReasonWatch(QObject *Parent) : QObject(Parent) {}
    Qt::FocusReason Reason = Qt::OtherFocusReason;

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == QEvent::FocusIn)
            Reason = static_cast<QFocusEvent *>(Event)->reason();
        return false;
    }
};

QPointer<TFocusReasonWatch> g_FocusReasons;

// The student moved the focus: Tab, an arrow between buttons, a click, a
// mnemonic. The program's own moves (opening a question, a new step, a
// window giving the keyboard back) come as other reasons.
bool StudentMovedFocus()
{
    if (!g_FocusReasons)
        return false;
    switch (g_FocusReasons->Reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::MouseFocusReason:
    case Qt::ShortcutFocusReason:
        return true;
    default:
        return false;
    }
}

// Keys that move the focus on, scroll the page while the student reads,
// or only hold a modifier type nothing into the control they are pressed
// in.
bool TypesIntoControl(const QKeyEvent *Event)
{
    switch (Event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Escape:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
        return false;
    default:
        return true;
    }
}

} // namespace

void TQVKFramePanel::WatchFocusReasons()
{
    if (g_FocusReasons)
        return;
    g_FocusReasons = new TFocusReasonWatch(qApp);
    qApp->installEventFilter(g_FocusReasons);
}

void TQVKFramePanel::FocusChanged(QWidget *Now)
{
    const bool inFrame = Now && FView->viewport()->isAncestorOf(Now);
    // A control the student works in may hand the keys to a part of itself
    // (a grid to its cell editor): the frame goes on following.
    const bool handedOn = FFollowFocus && FFocusWatched && inFrame && g_FocusReasons
                          && g_FocusReasons->Reason == Qt::OtherFocusReason;
    if (FFocusWatched)
        FFocusWatched->removeEventFilter(this);
    FFocusWatched = nullptr;
    FFocusPending = nullptr;
    FFollowFocus = false;
    if (!inFrame)
        return;
    FFocusWatched = Now;
    Now->installEventFilter(this);
    FFocusAt = FocusRect(Now).topLeft() + QPoint(FView->HScrollPos(), FView->VScrollPos());
    // A question opens at its top and a new step at its first line, though
    // the answer given the keyboard lies below: the student reads first.
    // Only a move of the student's own brings the control into view.
    if (handedOn || StudentMovedFocus())
        FollowFocus(Now);
    // The input marker goes to the answer that took the keys.
    if (FProblem)
        FProblem->UpdateInputMarker();
}

void TQVKFramePanel::FollowFocus(QWidget *Control)
{
    QWidget *focus = Control ? Control : QApplication::focusWidget();
    if (!focus || !FView->viewport()->isAncestorOf(focus))
        return;
    FFollowFocus = true;
    FFocusPending = focus;
    ShowFocusedControl();
}

QRect TQVKFramePanel::FocusRect(const QWidget *Widget) const
{
    return QRect(Widget->mapTo(FView->viewport(), QPoint(0, 0)), Widget->size());
}

void TQVKFramePanel::ShowFocusedControl()
{
    QWidget *focus = FFocusPending.data();
    // Still the control with the keys in its window, which may be waiting
    // to be activated again.
    if (!focus || focus != focus->window()->focusWidget() || !FView->viewport()->isAncestorOf(focus)) {
        FFocusPending = nullptr;
        return;
    }
    const QRect port = FView->viewport()->rect();
    QRect r = FocusRect(focus);
    // A control larger than the frame (a wide grid holding the keys) is
    // left where it is while part of it shows; its editor, in a cell, is
    // what gets scrolled to.
    const bool larger = r.width() > port.width() || r.height() > port.height();
    if (!larger || !port.intersects(r))
        FView->EnsureVisible(r);
    r = FocusRect(focus);
    FFocusAt = r.topLeft() + QPoint(FView->HScrollPos(), FView->VScrollPos());
    // Shown: done; otherwise the frame could not scroll yet, and its next
    // layout tries again.
    if (port.contains(r) || (larger && port.intersects(r)))
        FFocusPending = nullptr;
}

void TQVKFramePanel::SetProblem(TQVKProblem *AProblem)
{
    FProblem = AProblem;
    FView->SetStyle(AProblem ? &AProblem->ViewStyle() : nullptr);
}

void TQVKFramePanel::SetBorder(const QColor &Color, int Width)
{
    FBorderColor = Color;
    FBorderWidth = std::max(0, Width);
    setContentsMargins(FBorderWidth, FBorderWidth, FBorderWidth, FBorderWidth);
    PlaceView();
    update();
}

void TQVKFramePanel::PlaceView()
{
    // The view fills the panel inside the border, following its size.
    FView->setGeometry(contentsRect());
}

int TQVKFramePanel::ClientHeight() const { return height(); }

void TQVKFramePanel::resizeEvent(QResizeEvent *Event)
{
    QFrame::resizeEvent(Event);
    PlaceView();
    if (FRing)
        FRing->setGeometry(rect());
}

int TQVKFramePanel::AppendRichText(const QString &Xml, TQVKNewlineMode Mode)
{
    if (!FProblem)
        return FView->ItemCount();
    const int start = FProblem->AppendRichText(FView->Document(), FView, Xml, true, Mode);
    if (!FProblem->Initting && !FProblem->TestMode) {
        const QRect r = FView->GetItemRect(start);
        if (!r.isNull()) {
            FView->SetVScrollPos(r.top());
            // The new step is read from its first line: an answer the
            // student worked on above it no longer pulls the frame back.
            FFollowFocus = false;
            FFocusPending = nullptr;
        }
    }
    return start;
}

void TQVKFramePanel::ScrollItemToTop(int ItemNo)
{
    if (!FProblem || FProblem->Initting || FProblem->TestMode)
        return;
    const QRect r = FView->GetItemRect(ItemNo);
    if (r.isNull())
        return;
    FView->SetVScrollReach(r.top());
    FView->SetVScrollPos(r.top());
}

void TQVKFramePanel::ClearContent() { FView->Clear(); }

void TQVKFramePanel::RemoveLastContent() { FView->DeleteItems(StartOfLastContent); }

int TQVKFramePanel::ContentHeight()
{
    int h = FView->DocumentHeight() + 4;
    if (HasHorizontalRange())
        h += style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    return h;
}

bool TQVKFramePanel::ScrollBarVisible() const { return FView->Document().VScrollVisible; }

bool TQVKFramePanel::HasHorizontalRange() const { return FView->horizontalScrollBar()->maximum() > 0; }

void TQVKFramePanel::UpdateViewFocus()
{
    FView->setFocusPolicy(ScrollBarVisible() || HasHorizontalRange() ? Qt::StrongFocus : Qt::NoFocus);
}

void TQVKFramePanel::UpdateScrollBar(bool Reformat)
{
    if (ClientHeight() < ContentHeight()) {
        FView->SetVSmallStep(10);
        if (!ScrollBarVisible()) {
            FView->Document().VScrollVisible = true;
            FView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
            // Showing the bar narrowed the view, which laid the text out at
            // the new width already; Format only looks for what is left to
            // do (a full layout here again made a long page cost two).
            if (Reformat) {
                const int pos = FView->VScrollPos();
                FView->Format();
                FView->SetVScrollPos(pos);
            }
        }
    } else {
        FView->SetVSmallStep(1);
        if (ScrollBarVisible()) {
            HideScrollBar();
            if (Reformat)
                FView->Format();
        }
    }
    UpdateViewFocus();
    if (FFocusPending)
        ShowFocusedControl();
}

void TQVKFramePanel::HideScrollBar()
{
    FView->Document().VScrollVisible = false;
    FView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    UpdateViewFocus();
}

void TQVKFramePanel::paintEvent(QPaintEvent *Event)
{
    QFrame::paintEvent(Event);
    QPainter painter(this);
    const int b = FBorderWidth;
    if (b > 0) {
        painter.fillRect(QRect(0, 0, width(), b), FBorderColor);
        painter.fillRect(QRect(0, height() - b, width(), b), FBorderColor);
        painter.fillRect(QRect(0, 0, b, height()), FBorderColor);
        painter.fillRect(QRect(width() - b, 0, b, height()), FBorderColor);
    }
}

namespace {

// The focus mark of the panel's text: a dotted ring laid over the view,
// which covers the whole panel when it has no border.
class TFocusRing : public QWidget
{
public:
    explicit TFocusRing(QWidget *Parent) : QWidget(Parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(QPen(TQVKFramePanel::FocusMarkColor, 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
};

} // namespace

bool TQVKFramePanel::eventFilter(QObject *Watched, QEvent *Event)
{
    const QEvent::Type type = Event->type();
    if (Watched == FFocusWatched) {
        // A key typed into it brings it into view; once the student works
        // in it, a move in the text (a grid's editor going to another cell)
        // or growing as it is typed into keeps it there.
        QWidget *focus = FFocusWatched.data();
        if (type == QEvent::KeyPress && TypesIntoControl(static_cast<QKeyEvent *>(Event))) {
            FollowFocus();
        } else if (FFollowFocus && (type == QEvent::Move || type == QEvent::Resize)) {
            const QPoint at = FocusRect(focus).topLeft() + QPoint(FView->HScrollPos(), FView->VScrollPos());
            if (at != FFocusAt || type == QEvent::Resize) {
                FFocusPending = focus;
                ShowFocusedControl();
            }
        }
    }
    if (Watched == FView && (Event->type() == QEvent::FocusIn || Event->type() == QEvent::FocusOut)) {
        if (!FRing)
            FRing = new TFocusRing(this);
        FRing->setGeometry(rect());
        FRing->setVisible(Event->type() == QEvent::FocusIn);
        FRing->raise();
    }
    return QFrame::eventFilter(Watched, Event);
}

// ---------------------------------------------------------------------------
// The page

namespace {

TQVKProblem *ProblemOf(TQVKLayoutManager &Manager) { return Manager.GetProblem(); }

TQVKFramePanel *PanelOf(const TQVKFrame &Frame) { return qobject_cast<TQVKFramePanel *>(Frame.PanelObject.data()); }

void MeasureLine(TQVKLayoutManager &Manager)
{
    MeasureProblemLine(ProblemOf(Manager), Manager.CharWidth, Manager.LineHeight);
}

} // namespace

void MeasureProblemLine(TQVKProblem *Problem, int &CharWidth, int &LineHeight)
{
    CharWidth = 10;
    LineHeight = 10;
    if (!Problem || Problem->ViewStyle().TextStyles.isEmpty())
        return;
    const TFontInfo &f = Problem->ViewStyle().TextStyles.first();
    QFont font(f.FontName);
    font.setPointSize(std::max(1, f.Size));
    const QFontMetrics metrics(font);
    // The extent of a text is its advance by the font's whole height.
    CharWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char('x')));
    LineHeight = std::max(1, metrics.height());
}

QList<QWidget *> PageSeparators(QWidget *Page)
{
    QList<QWidget *> bars;
    for (QObject *child : Page->children())
        if (auto *w = qobject_cast<QWidget *>(child); w && w->property("Tag").toInt() == QVKSeparatorTag)
            bars.append(w);
    return bars;
}

void CreateFramePanels(TQVKLayoutManager &Manager, QWidget *Page)
{
    TQVKProblem *problem = ProblemOf(Manager);
    if (!problem || !Page)
        return;
    const QColor inactive = ModelColor(problem->InActiveBorderColor);
    QWidget *previous = nullptr;
    for (const auto &frame : Manager.Frames) {
        // The page owns the panels; a new display builds new ones.
        delete frame->PanelObject.data();
        auto *panel = new TQVKFramePanel(Page);
        panel->SetProblem(problem);
        frame->PanelObject = panel;
        panel->setAutoFillBackground(false);
        panel->SetBorder(inactive, problem->FrameSeparators ? 0 : 1);
        panel->setAccessibleName(QStringLiteral("Frame ") + frame->WindowName);
        if (previous)
            QWidget::setTabOrder(previous, panel->View());
        previous = panel->View();
        panel->show();
    }
    if (problem->FrameSeparators) {
        qDeleteAll(PageSeparators(Page));
        const int count = Manager.SeparatorCount(TQVKProblem::Subject == qvkSubjectAccounting);
        for (int i = 0; i < count; ++i) {
            auto *bar = new QFrame(Page);
            bar->setProperty("Tag", QVKSeparatorTag);
            bar->setFrameShape(QFrame::NoFrame);
            bar->setAutoFillBackground(true);
            QPalette palette = bar->palette();
            palette.setColor(QPalette::Window, inactive);
            bar->setPalette(palette);
            bar->setFocusPolicy(Qt::NoFocus);
            bar->hide();
        }
    }
}

void LayoutFramePanels(TQVKLayoutManager &Manager, QWidget *Page)
{
    TQVKProblem *problem = ProblemOf(Manager);
    if (!problem || !Page)
        return;
    MeasureLine(Manager);
    if (Page->width() != Manager.LastPageWidth || Page->height() != Manager.LastPageHeight) {
        for (const auto &frame : Manager.Frames)
            if (TQVKFramePanel *panel = PanelOf(*frame))
                panel->HideScrollBar();
        Manager.LastPageWidth = Page->width();
        Manager.LastPageHeight = Page->height();
    }
    TQVKPageGeometry page;
    page.Width = Page->width();
    page.ClientWidth = Page->contentsRect().width();
    page.ClientHeight = Page->contentsRect().height();
    page.LineHeight = Manager.LineHeight;
    page.SeparatorWidth = problem->SeparatorWidth;
    page.Accounting = TQVKProblem::Subject == qvkSubjectAccounting;
    if (Manager.Frames.empty() || !PanelOf(*Manager.Frames.front()))
        return;
    const std::vector<QRect> rects = Manager.Arrange(page, [&](int Frame, int Width, int Height) {
        TQVKFramePanel *panel = PanelOf(*Manager.Frames[std::size_t(Frame)]);
        if (!panel)
            return 0;
        panel->setGeometry(panel->x(), panel->y(), Width, Height);
        panel->View()->Format();
        return panel->ContentHeight();
    });
    for (std::size_t i = 0; i < Manager.Frames.size(); ++i) {
        TQVKFramePanel *panel = PanelOf(*Manager.Frames[i]);
        if (!panel)
            continue;
        if (i < rects.size()) {
            panel->setGeometry(rects[i]);
            panel->show();
            panel->UpdateScrollBar(true);
        } else {
            panel->hide();
        }
    }
    if (problem->FrameSeparators) {
        const QList<QWidget *> shapes = PageSeparators(Page);
        const std::vector<QRect> bars = Manager.PlaceSeparators(rects, int(shapes.size()), page);
        for (int i = 0; i < shapes.size(); ++i) {
            const QRect r = i < int(bars.size()) ? bars[std::size_t(i)] : QRect();
            shapes[i]->setVisible(!r.isEmpty());
            if (!r.isEmpty())
                shapes[i]->setGeometry(r);
        }
    }
}

namespace {

void UpdateActiveBorder(TQVKLayoutManager &Manager, QObject *Control)
{
    TQVKProblem *problem = ProblemOf(Manager);
    if (!problem || problem->FrameSeparators)
        return;
    auto *control = qobject_cast<QWidget *>(Control);
    for (const auto &frame : Manager.Frames) {
        TQVKFramePanel *panel = PanelOf(*frame);
        if (!panel)
            continue;
        QColor color;
        if (control && panel->isAncestorOf(control))
            color = ModelColor(problem->ActiveBorderColor);
        else if (problem->ShowInactiveBorder)
            color = ModelColor(problem->InActiveBorderColor);
        else
            color = panel->palette().color(QPalette::Window);
        panel->SetBorder(color, panel->BorderWidth());
    }
}

} // namespace

// The caption is centred in the label's height, as QLabel draws it; the
// part of the label below the caption's baseline hangs below the line's.
bool TErrLabel::GetBaselineDescent(int &Descent) const
{
    const QRect r = contentsRect();
    const QFontMetrics metrics(font());
    const int top = r.top() + (r.height() - metrics.height()) / 2;
    Descent = std::max(0, height() - (top + metrics.ascent()));
    return true;
}

namespace {

QObject *MakeErrLabel(const TQVKErrorLabelData &Data)
{
    auto *label = new TErrLabel(qobject_cast<QWidget *>(Data.View));
    label->ObjectName = Data.ObjectName;
    label->setProperty("ObjectName", Data.ObjectName);
    label->setText(Data.Caption);
    label->setAccessibleName(Data.Caption);
    label->setAutoFillBackground(true);
    // A view's viewport paints with its base colour, and a child takes its
    // parent's background role: without its own, the label filled itself
    // with the page's white whatever its colour.
    label->setBackgroundRole(QPalette::Window);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Data.HasObject ? QColor(Qt::white) : QColor(Qt::red));
    if (!Data.FontName.isEmpty())
        palette.setColor(QPalette::WindowText, ModelColor(Data.FontColor));
    label->setPalette(palette);
    if (!Data.FontName.isEmpty()) {
        QFont font(Data.FontName);
        font.setPointSize(std::max(1, Data.FontSize));
        label->setFont(font);
    }
    if (Data.HandCursor)
        label->setCursor(Qt::PointingHandCursor);
    label->adjustSize();
    return label;
}

} // namespace

void InstallQVKFramePanels()
{
    TQVKLayoutManager::PageHooks.CreateFramePanels = [](TQVKLayoutManager &M, QObject *Page) {
        CreateFramePanels(M, qobject_cast<QWidget *>(Page));
    };
    TQVKLayoutManager::PageHooks.Layout = [](TQVKLayoutManager &M, QObject *Page) {
        LayoutFramePanels(M, qobject_cast<QWidget *>(Page));
    };
    TQVKLayoutManager::PageHooks.UpdateActiveBorder = UpdateActiveBorder;
    TQVKLayoutManager::PageHooks.ShowNotice = [](QObject *Page, const QString &Text) -> QObject * {
        auto *page = qobject_cast<QWidget *>(Page);
        if (!page)
            return nullptr;
        auto *label = new QLabel(Text, page);
        label->setObjectName(QStringLiteral("lblNotice"));
        label->setAccessibleName(Text);
        label->move(10, 10);
        label->adjustSize();
        label->show();
        return label;
    };
    SetErrorLabelFactory(MakeErrLabel);
    TQVKProblem::LogWindowHooks.Show = [](QObject *Window, const QStringList &Lines, const QString &Caption) {
        return ShowLogWindow(nullptr, qobject_cast<TfrmLog *>(Window), Lines, Caption);
    };
    InstallQVKPopupWindows();
    TQVKProblem::LogWindowHooks.AddLine = [](QObject *Window, const QString &Line) {
        if (auto *log = qobject_cast<TfrmLog *>(Window))
            log->AddLine(Line);
    };
}
