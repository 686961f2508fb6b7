// The xygraph's services once its control is on screen: the corner button
// and the modal window that enlarge the graph, and the right-click menu that
// saves the picture as a GIF file or copies it.

#include "graphs/QVKXYGraph.h"
#include "graphs/QVKSDGrapher.h"

#include "graphs/FrmXYGrapher.h"

#include "graphkit/KVGraphWidget.h"
#include "graphkit/QVKXYGraphControl.h"
#include "platform/imaging/GifImage.h"
#include "platform/net/URL_Loader.h"
#include "problem/IQVKProblemHost.h"
#include "problem/QVKObjectManager.h"
#include "utils/HostHooks.h"

#include <QAbstractButton>
#include <QClipboard>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>

#include <cmath>
#include <memory>

namespace {

// The enlarge button's side; its faces are drawn to it.
constexpr int ZoomButtonSide = 18;

// The small button in a corner of a graph that enlarges it: a magnifying
// glass on three faces of our own (up, mouse over, down). It stays in its
// corner when the graph's window is resized, as it was placed.
class TQVKZoomButton : public QAbstractButton
{
public:
    explicit TQVKZoomButton(QWidget *Parent) : QAbstractButton(Parent)
    {
        setObjectName(QStringLiteral("ZoomButton"));
        setToolTip(QStringLiteral("Click to enlarge graph"));
        setAccessibleName(QStringLiteral("Click to enlarge graph"));
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        // The graph keeps the keyboard; the button is for the mouse (Enter
        // on the graph and a double click enlarge it too).
        setFocusPolicy(Qt::NoFocus);
        resize(ZoomButtonSide, ZoomButtonSide);
        Parent->installEventFilter(this);
    }

    // Puts the button at Left, Top of its parent and keeps it as far from
    // the anchored right or bottom edge as it is now.
    void Place(int Left, int Top, bool AnchorRight, bool AnchorBottom)
    {
        move(Left, Top);
        m_anchorRight = AnchorRight;
        m_anchorBottom = AnchorBottom;
        m_right = parentWidget()->width() - Left;
        m_bottom = parentWidget()->height() - Top;
    }
    bool AnchoredRight() const { return m_anchorRight; }
    bool AnchoredBottom() const { return m_anchorBottom; }

    // 0 up, 4 mouse over, 2 down: the faces the button shows.
    int Face() const { return isDown() ? 2 : underMouse() ? 4 : 0; }

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Watched == parentWidget() && Event->type() == QEvent::Resize) {
            const QSize s = static_cast<QResizeEvent *>(Event)->size();
            move(m_anchorRight ? s.width() - m_right : x(), m_anchorBottom ? s.height() - m_bottom : y());
        }
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int face = Face();
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        // The face is see-through but for its rounded plate.
        const QColor plate = face == 2 ? QColor(176, 192, 222) : face == 4 ? QColor(232, 240, 255) : QColor(246, 248, 252);
        p.setPen(QColor(120, 147, 195));
        p.setBrush(plate);
        p.drawRoundedRect(r, 3, 3);
        const qreal shift = face == 2 ? 1 : 0;
        const qreal side = width();
        const QPointF c(side * 0.42 + shift, side * 0.42 + shift);
        const qreal radius = side * 0.24;
        p.setPen(QPen(QColor(64, 64, 64), 1.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(radius * 0.7, radius * 0.7), QPointF(side * 0.82 + shift, side * 0.82 + shift));
        p.setBrush(face == 4 ? QColor(255, 255, 255) : QColor(222, 232, 248));
        p.setPen(QPen(QColor(64, 64, 64), 1.2));
        p.drawEllipse(c, radius, radius);
        p.setPen(QPen(QColor(40, 40, 40), 1.2));
        p.drawLine(c - QPointF(radius * 0.55, 0), c + QPointF(radius * 0.55, 0));
        p.drawLine(c - QPointF(0, radius * 0.55), c + QPointF(0, radius * 0.55));
    }

private:
    bool m_anchorRight = false;
    bool m_anchorBottom = false;
    int m_right = 0;
    int m_bottom = 0;
};

QWidget *WidgetOf(const TKVCustomGraph *Control)
{
    return Control ? dynamic_cast<QWidget *>(Control->Host()) : nullptr;
}

// Where the user last saved a graph, for the next save of any graph.
QString &LastGifFolder()
{
    static QString folder;
    return folder;
}

} // namespace

// ---- controls -------------------------------------------------------------------

TQVKXYGraphControl *TQVKXYGraph::GetControl() const
{
    return qobject_cast<TQVKXYGraphControl *>(IsPrinting() ? m_printControl.data() : m_displayControl.data());
}

int TQVKXYGraph::ControlCount() const
{
    int n = 0;
    for (const QPointer<QObject> &c : m_controls)
        n += !c.isNull();
    return n;
}

TQVKXYGraphControl *TQVKXYGraph::GetControlItem(int Index) const
{
    for (const QPointer<QObject> &c : m_controls)
        if (!c.isNull() && Index-- == 0)
            return qobject_cast<TQVKXYGraphControl *>(c.data());
    return nullptr;
}

void TQVKXYGraph::UpdateControl(QObject *, QObject *Control, int &)
{
    TQVKXYGraphControl *c = ControlOf(Control);
    if (!c)
        return;
    ConfigureControl(c, !IsPrinting());
    // Saving and copying the picture are for authors trying the problem.
    IQVKProblemHost *p = ProblemHost();
    if (p && p->PreviewingTestItem())
        c->OnPlotRightClick = [this](TKVCustomGraph *Sender, int X, int Y, double, double) {
            ShowPopupMenu(Sender, X, Y);
        };
    else
        c->OnPlotRightClick = nullptr;
}

bool TQVKXYGraph::GetPrintImage(TQVKControlInfo *, QPainter &, const QRect &)
{
    // The graph's own update while printing starts the control afresh, and
    // may come after the drawing answers put their objects on it: they are
    // put on again just before the page shows it.
    if (!IsPrinting())
        return false;
    TQVKXYGraphControl *c = GetControl();
    for (int i = 0; c && i < SDGrapherCount(); ++i)
        if (auto *a = dynamic_cast<TQVKSDGrapher *>(GetSDGrapher(i)))
            a->ShowOnPrintedGraph(c);
    return false;
}

void TQVKXYGraph::ClearResponse()
{
    TQVKNamedObject::ClearResponse();
    CursorAttached = false;
    OnEnlargeShow = nullptr;
    OnEnlargeAccepted = nullptr;
}

// ---- the zoom button ------------------------------------------------------------

void TQVKXYGraph::SetupZoomButton(TQVKXYGraphControl *Control)
{
    // A button left from an earlier configuring goes; clearing the parts
    // has usually freed it already.
    delete Control->ZoomButton.data();
    Control->ZoomButton = nullptr;
    if (ZoomButton == zbNone) {
        Control->OnDblClick = nullptr;
        Control->TitleMarginLeft = 0;
        Control->TitleMarginRight = 0;
        return;
    }
    // The title is wrapped between two margins of the button's width when
    // the button shares its side of the graph.
    const bool north = ZoomButton == zbNorthEast || ZoomButton == zbNorthWest;
    const bool titleSide = north == TitleAtTop;
    Control->TitleMarginLeft = titleSide ? ZoomButtonSide : 0;
    Control->TitleMarginRight = titleSide ? ZoomButtonSide : 0;

    Control->OnDblClick = [this](TQVKXYGraphControl *Sender) { ControlDblClick(Sender); };

    QWidget *window = WidgetOf(Control);
    if (!window)
        return; // a graph drawn without a window has nothing to click
    auto *button = new TQVKZoomButton(window);
    Control->ZoomButton = button;
    QObject::connect(button, &QAbstractButton::clicked, button, [this, button] { ShowEnlarged(button); });
    const bool east = ZoomButton == zbNorthEast || ZoomButton == zbSouthEast;
    const int left = east ? Control->Width() - button->width() : 0;
    const int top = north ? 0 : Control->Height() - button->height();
    button->Place(left, top, east, !north);
    button->show();
}

void TQVKXYGraph::ControlDblClick(TQVKXYGraphControl *Sender)
{
    if (HasDataGraph() || HasInteractivePlots() || CursorAttached)
        return;
    ShowEnlarged(Sender);
}

void TQVKXYGraph::ControlPlotClick(TQVKXYGraphControl *Sender, double, double)
{
    IQVKProblemHost *p = ProblemHost();
    // Their windows take answers: not while the page waits for a server.
    if (!p || RunningWaits() > 0)
        return;
    if (HasDataGraph())
        p->ShowDataGrapher(this, Sender);
    else if (HasInteractivePlots())
        p->ShowGraphInteractions(this, Sender);
}

// ---- the enlarge window ---------------------------------------------------------

void TQVKXYGraph::ShowEnlargedFromControl() { ShowEnlarged(GetControl()); }

void TQVKXYGraph::ShowEnlarged(QObject *Sender)
{
    // A modal window opened inside a wait would hold the wait open, and
    // one that takes a point would take it after the answer was posted.
    if (RunningWaits() > 0)
        return;
    if (OnEnlarge) {
        OnEnlarge(this);
        return;
    }
    QWidget *panel = ProblemHost() ? qobject_cast<QWidget *>(ProblemHost()->PanelObject()) : nullptr;
    // Freed on every way out, a raising step's too.
    std::unique_ptr<TFrmXYGrapher> form(new TFrmXYGrapher(panel));
    TQVKXYGraphControl *enlarged = form->GraphControl;
    enlarged->Enlarged = true;
    ConfigureControl(enlarged, false);
    enlarged->OnPlotClick = nullptr;

    // What the user drew on the graph comes along: the graph itself, its
    // window, or the window of the zoom button that was clicked.
    TKVCustomGraph *source = qobject_cast<TKVCustomGraph *>(Sender);
    if (!source) {
        auto *window = qobject_cast<TKVGraphWidget *>(Sender);
        if (!window && Sender)
            window = qobject_cast<TKVGraphWidget *>(Sender->parent());
        if (window)
            source = window->Graph();
    }
    if (source && source != enlarged)
        enlarged->CopyPartsByTag(source, {-1, 1, 2});

    if (Style == 1) {
        double w, h;
        if (Size == xyCustom) {
            w = CustomWidth;
            h = CustomHeight;
        } else {
            static constexpr int Ti82[][2] = {{105, 70}, {150, 100}, {230, 140}, {320, 210}};
            w = Ti82[Size][0];
            h = Ti82[Size][1];
        }
        // A custom size without height or width keeps the usual minimum.
        if (w > 0 && h > 0) {
            const double ratio = w / h;
            form->pnlGraph->setMinimumSize(350, std::clamp(int(std::lround(350 / ratio)), 1, 4000));
            form->layout()->activate();
            form->resize(100, 100);
        }
    }

    if (OnEnlargeShow)
        OnEnlargeShow(form.get());
    // OK hands the window's point back as the window closes, so that a
    // hand-in closing it inside its modal loop grades the point moved there;
    // the loop's return then hands back nothing again.
    bool taken = false;
    TFrmXYGrapher *window = form.get();
    const auto take = [this, window, &taken] {
        if (taken)
            return;
        taken = true;
        if (OnEnlargeAccepted)
            OnEnlargeAccepted(window);
    };
    const QMetaObject::Connection onOk = QObject::connect(window, &QDialog::accepted, window, take);
    if (IQVKProblemHost *p = ProblemHost())
        p->SetAnswerWindow(window);
    const int result = RunModalDialog(window, QStringLiteral("Enlarged Graph"), Name());
    QObject::disconnect(onOk);
    if (IQVKProblemHost *p = ProblemHost())
        p->SetAnswerWindow(nullptr);
    if (result == TFrmXYGrapher::mrOK)
        take();
}

// ---- the popup menu -------------------------------------------------------------

void TQVKXYGraph::ShowPopupMenu(TKVCustomGraph *Sender, int X, int Y)
{
    if (!m_popupMenu) {
        m_popupMenu = std::make_unique<QMenu>();
        m_popupMenu->setObjectName(QStringLiteral("GraphPopupMenu"));
        QObject::connect(m_popupMenu->addAction(QStringLiteral("Save GIF Image...")), &QAction::triggered,
                         m_popupMenu.get(), [this] { SaveGIFImage(); });
        QObject::connect(m_popupMenu->addAction(QStringLiteral("Copy to Clipboard")), &QAction::triggered,
                         m_popupMenu.get(), [this] { CopyToClipboard(); });
    }
    m_clickedControl = Sender;
    QWidget *window = WidgetOf(Sender);
    m_popupMenu->popup(window ? window->mapToGlobal(QPoint(X, Y)) : QPoint(X, Y));
}

QImage TQVKXYGraph::ClickedControlImage() const
{
    auto *control = qobject_cast<TKVCustomGraph *>(m_clickedControl.data());
    if (!control)
        return QImage();
    return control->ComposedImage().toImage();
}

void TQVKXYGraph::CopyToClipboard()
{
    const QImage image = ClickedControlImage();
    if (!image.isNull())
        QGuiApplication::clipboard()->setImage(image);
}

void TQVKXYGraph::SaveGIFImage()
{
    const QImage image = ClickedControlImage();
    if (image.isNull())
        return;
    QFileDialog dialog(nullptr, QStringLiteral("Save Graph as GIF image"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("GIF Image (*.gif)"));
    dialog.setDefaultSuffix(QStringLiteral("gif"));
    if (!LastGifFolder().isEmpty())
        dialog.setDirectory(LastGifFolder());
    if (RunModalDialog(&dialog, QStringLiteral("Save Graph as GIF image"), QString()) != QDialog::Accepted)
        return;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return;
    QString name = files.first();
    // The default extension, as the dialog adds it to a typed name.
    if (QFileInfo(name).suffix().isEmpty())
        name += QStringLiteral(".gif");
    LastGifFolder() = QFileInfo(name).absolutePath();
    if (!SaveGifFile(image, name))
        if (IMessagePresenter *p = MessagePresenter())
            p->ShowMessage(QStringLiteral("Cannot create file \"%1\".").arg(QDir::toNativeSeparators(name)));
}
