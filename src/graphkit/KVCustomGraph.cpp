/*
 * Lays out and paints a graph built from regions, shapes, plots, labels and blobs, and routes
 * mouse and key events to them. A change marks the picture Stale, and PaintBuffer later runs
 * PaintGraph, which computes PlotRect and the axes' pixel ranges and then draws the parts in a
 * fixed order. Mouse handling converts pixels through those same axes, so it depends on the layout
 * the last paint left behind. Blobs are painted into layers of their own, which are composed over
 * the buffer. InsertPart and RemovePart keep the part lists, and RemovePart also drops the
 * interaction pointers to a part that leaves.
 */
#include "graphkit/KVCustomGraph.h"

#include "graphkit/DuplicateComponent.h"
#include "graphkit/GraphUtils.h"
#include "graphkit/KVGraphParts.h"
#include "platform/paint/QtPaint.h"

#include <QDebug>
#include <QFont>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>
#include <vector>

namespace {

// Real fonts: the face the description names, resolved by Qt.
std::unique_ptr<RasterFont> qtRasterFont(const TKVEqFont &Font)
{
    return std::make_unique<QtRasterFont>(EqQtFont(Font));
}

// Builds the cache key from the properties that select the glyphs; Arial at size 8, bold, at 96
// pixels per inch gives "Arial|8|1|0|0|96". Colour is left out, since it is passed when text is
// drawn, so fonts that differ in colour alone share one raster font.
QString fontKey(const TKVEqFont &F)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(F.Name)
        .arg(F.Size)
        .arg(int(F.Bold))
        .arg(int(F.Italic))
        .arg(int(F.Underline))
        .arg(F.PixelsPerInch);
}

} // namespace

TKVCustomGraph::TKVCustomGraph(QObject *Parent)
    : QObject(Parent)
    , m_fontFactory(qtRasterFont)
{
    // The control font: Arial at the toolkit's usual 8 points.
    m_font.Name = QStringLiteral("Arial");
    m_font.Size = 8;
    m_titleFont = m_font;
    m_axisX = new TKVGraphAxis(this, 0);
    m_axisY = new TKVGraphAxis(this, 1);
    // The alternate axis exists from the start and is merely hidden, so layout and painting can
    // use it without a null test.
    m_altAxisY = new TKVGraphAxis(this, 1);
    m_altAxisY->SetVisible(false);
    m_altAxisY->SetLocation(aoMaximum);
    m_altAxisY->SetShowGrid(false);
    Stale = true;
}

template <class F>
void TKVCustomGraph::WithChildrenDetached(F &&Free)
{
    // Qt finds a child in its parent's list by a search from the front, so
    // freeing many parts while they are the graph's children costs a search
    // through all the others for each (and a part is freed from the end of
    // its list, the far end of that search). Taken off the front in order,
    // each child is found at once; while off, a part still knows its graph
    // (FiledWith). What Free leaves, kept parts and anything not a part,
    // is given back in its order.
    struct GiveBack
    {
        QObject *Graph;
        std::vector<QPointer<QObject>> Kids;
        // Runs even when Free throws, so children are not left without an owner. A freed child
        // reads as null here, and one that was given a new parent meanwhile keeps it.
        ~GiveBack()
        {
            for (const QPointer<QObject> &c : Kids)
                if (c && !c->parent())
                    c->setParent(Graph);
        }
    } detached{this, {}};
    const QObjectList kids = children();
    detached.Kids.reserve(size_t(kids.size()));
    for (QObject *c : kids) {
        detached.Kids.emplace_back(c);
        c->setParent(nullptr);
    }
    Free(std::as_const(detached.Kids));
}

TKVCustomGraph::~TKVCustomGraph()
{
    // Set before any part goes: each removal ends in GraphChanged, which must not call the host
    // for a graph that is being destroyed.
    m_destroying = true;
    // The parts go first, in the order they were made, while the lists they
    // take themselves out of and the axes they may read still exist.
    // A part may free others with it (a drawn object its label), so each
    // is looked at only while it still exists.
    WithChildrenDetached([](const std::vector<QPointer<QObject>> &Kids) {
        for (const QPointer<QObject> &c : Kids)
            if (c && qobject_cast<TKVGraphPart *>(c.data()))
                delete c.data();
    });
    delete m_axisX;
    delete m_axisY;
    delete m_altAxisY;
}

void TKVCustomGraph::Resize(int Width, int Height)
{
    // Marks the picture for repainting but, unlike GraphChanged, does not tell the host.
    if (Width == m_width && Height == m_height)
        return;
    m_width = Width;
    m_height = Height;
    Stale = true;
}

#define GRAPH_SETTER(Name, Type, field)                                                                        \
    void TKVCustomGraph::Set##Name(Type V)                                                                     \
    {                                                                                                          \
        if (field == V)                                                                                        \
            return;                                                                                            \
        field = V;                                                                                             \
        GraphChanged();                                                                                        \
    }

// The setters return early on an equal value, so assigning the same value again neither marks the
// picture stale nor bothers the host.
GRAPH_SETTER(MarginLeft, int, m_marginLeft)
GRAPH_SETTER(MarginTop, int, m_marginTop)
GRAPH_SETTER(MarginRight, int, m_marginRight)
GRAPH_SETTER(MarginBottom, int, m_marginBottom)
GRAPH_SETTER(ExtraMarginLeft, int, m_extraMarginLeft)
GRAPH_SETTER(ExtraMarginTop, int, m_extraMarginTop)
GRAPH_SETTER(ExtraMarginRight, int, m_extraMarginRight)
GRAPH_SETTER(ExtraMarginBottom, int, m_extraMarginBottom)
GRAPH_SETTER(PlotColor, TColor, m_plotColor)
GRAPH_SETTER(ShowGrid, bool, m_showGrid)
GRAPH_SETTER(Isotropic, bool, m_isotropic)
GRAPH_SETTER(SquareGraph, bool, m_squareGraph)
GRAPH_SETTER(AutoAdjustMargins, bool, m_autoAdjustMargins)
GRAPH_SETTER(Title, const QString &, m_title)
GRAPH_SETTER(TitleFont, const TKVEqFont &, m_titleFont)
GRAPH_SETTER(TitlePosition, TKVGraphTitlePosition, m_titlePosition)
GRAPH_SETTER(Color, TColor, m_color)
GRAPH_SETTER(GridColor, TColor, m_gridColor)
GRAPH_SETTER(ShowOutline, bool, m_showOutline)
GRAPH_SETTER(OutlineColor, TColor, m_outlineColor)
GRAPH_SETTER(ClipFunctions, bool, m_clipFunctions)
GRAPH_SETTER(MajorTickLength, int, m_majorTickLength)
GRAPH_SETTER(MinorTickLength, int, m_minorTickLength)

#undef GRAPH_SETTER

void TKVCustomGraph::SetMargins(int Left, int Top, int Right, int Bottom)
{
    // Sets all four with one notification, where four separate setters could send four. There is
    // no test for equal values here.
    m_marginLeft = Left;
    m_marginTop = Top;
    m_marginRight = Right;
    m_marginBottom = Bottom;
    GraphChanged();
}

// ------------------------------------------------------------ text services

void TKVCustomGraph::SetRasterFontFactory(TKVRasterFontFactory Factory)
{
    // An empty factory brings back the Qt fonts. The cache is emptied because its entries came
    // from the former factory, so a reference obtained from RasterFontFor must not be kept across
    // this call.
    m_fontFactory = Factory ? std::move(Factory) : TKVRasterFontFactory(qtRasterFont);
    m_rasterFonts.clear();
    GraphChanged();
}

const RasterFont &TKVCustomGraph::RasterFontFor(const TKVEqFont &Font)
{
    // A font is made on first use and then shared by its key. The cache keeps ownership; the
    // caller gets a reference.
    const QString key = fontKey(Font);
    auto it = m_rasterFonts.find(key);
    if (it == m_rasterFonts.end())
        it = m_rasterFonts.insert(key, std::shared_ptr<RasterFont>(m_fontFactory(Font)));
    return **it;
}

TKVEqMeasurer *TKVCustomGraph::EqMeasurer() const
{
    // A measurer set on this graph wins, then Qt's if there is one, and the default one is the
    // last resort.
    if (m_eqMeasurer)
        return m_eqMeasurer;
    if (TKVEqMeasurer *qt = QtEqMeasurer())
        return qt;
    return DefaultEqMeasurer();
}

// ------------------------------------------------------------ virtual hooks

void TKVCustomGraph::GraphChanged()
{
    // The host is skipped when absent or during destruction, but Stale is set either way, so a
    // graph without a window still repaints when its image is asked for.
    if (m_host && !m_destroying)
        m_host->GraphInvalidate();
    Stale = true;
}

void TKVCustomGraph::Clear()
{
    // A tag of 0 keeps nothing: FreeTagged then frees every part in the lists it is given,
    // whatever their tags.
    ClearParts(0);
}

// Both hooks do nothing here. PaintPlots calls PaintChart after the clipped plots, and
// CalcPlotArea calls AdjustPlotRect between the automatic margins and the fixed ones.
void TKVCustomGraph::PaintChart(Bitmap32 &) {}
void TKVCustomGraph::AdjustPlotRect(Bitmap32 &, TKVRect &) {}
void TKVCustomGraph::DoPlotClick(double X, double Y)
{
    if (OnPlotClick)
        OnPlotClick(this, X, Y);
}

void TKVCustomGraph::DoPlotRightClick(int PixelX, int PixelY, double X, double Y)
{
    if (OnPlotRightClick)
        OnPlotRightClick(this, PixelX, PixelY, X, Y);
}

void TKVCustomGraph::Invalidate()
{
    if (m_host && !m_destroying)
        m_host->GraphInvalidate();
}

// ------------------------------------------------------------- interaction

TKVGraphBlob *TKVCustomGraph::BlobAt(QPoint P)
{
    // The pixel is converted to plot units because HitTest takes axis values. The first visible
    // blob that answers wins, and the answer may be a different blob from the one asked.
    const double x = m_axisX->PixelToValue(P.x()), y = m_axisY->PixelToValue(P.y());
    for (TKVGraphBlob *b : QList<TKVGraphBlob *>(m_blobs)) {
        if (!b->Visible() || b == FollowBlob)
            continue;
        if (TKVGraphBlob *r = b->HitTest(x, y))
            return r;
    }
    // The follow blob is left out of the loop and returned only when nothing else was hit, without
    // a hit test, so while it is visible BlobAt finds a blob at any point.
    if (FollowBlob && FollowBlob->Visible())
        return FollowBlob;
    return nullptr;
}

void TKVCustomGraph::SetFocusedBlob(TKVGraphBlob *Blob)
{
    // The pointer is cleared before the old blob is told, so a handler that looks at FocusedBlob
    // no longer finds it there. Focusing the blob that already has the focus sends it both the
    // loss and the gain.
    if (TKVGraphBlob *old = FocusedBlob) {
        FocusedBlob = nullptr;
        old->DoFocusLost();
    }
    if (Blob && Blob->GetGraph() == this) {
        FocusedBlob = Blob;
        Blob->DoFocusGained();
        // Moving the blob to its own place changes no position; the call reports the bsFocusGained
        // state.
        Blob->MoveTo(Blob->LocationX(), Blob->LocationY(), bsFocusGained);
    }
}

void TKVCustomGraph::SetFollowBlob(TKVGraphBlob *Blob)
{
    // Only a blob filed with this graph is accepted, so RemovePart can clear the pointer when the
    // blob leaves.
    FollowBlob = nullptr;
    if (Blob && m_blobs.contains(Blob))
        FollowBlob = Blob;
}

std::optional<Qt::CursorShape> TKVCustomGraph::CursorAt(QPoint P)
{
    const TKVRect &r = PlotRect;
    // Leaves out a frame one pixel wide: for a plot from 10 to 110 the inner columns are 11 to
    // 108.
    const bool inner = P.x() >= r.Left + 1 && P.x() < r.Right - 1 && P.y() >= r.Top + 1 && P.y() < r.Bottom - 1;
    if (FollowBlob && FollowBlob->Visible() && inner && !FollowBlob->ShowCursor)
        return Qt::BlankCursor;
    if (DraggedBlob && DraggedBlob->Visible() && DraggedBlob->CanMove && !DraggedBlob->ShowCursor)
        return Qt::BlankCursor;
    // Tested only without a follow blob, because BlobAt would return a visible one at any point
    // and the hand would show everywhere.
    if (!FollowBlob && BlobAt(P))
        return Qt::PointingHandCursor;
    return std::nullopt;
}

void TKVCustomGraph::MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers, int X, int Y)
{
    if (Button == Qt::LeftButton) {
        // A blob that cannot move is stored too: it receives the press and release reports, while
        // MouseMove leaves it in place.
        DraggedBlob = BlobAt(QPoint(X, Y));
        if (TKVGraphBlob *blob = DraggedBlob) {
            if (blob->CanMove) {
                SetFocusedBlob(blob);
                // Remembers where inside the blob the press fell, so it does not jump to the
                // pointer. Pressing at 105 on a blob at 100 stores 5, and a pointer at 125 then
                // moves the blob to 120.
                DragOffset = QPoint(X - blob->ViewX(), Y - blob->ViewY());
            }
            // Reports the press without moving; the handlers above may have
            // freed the blob.
            if (DraggedBlob == blob)
                blob->MoveTo(blob->LocationX(), blob->LocationY(), bsMouseDown);
        } else {
            // A blob with StickyFocus keeps the focus when the student clicks beside it; any other
            // loses it.
            if (!FocusedBlob || !FocusedBlob->StickyFocus)
                SetFocusedBlob(nullptr);
            // Comes before the click event, so that a handler can already read ClickedPlot.
            PickPlot(X, Y);
            DoPlotClick(m_axisX->PixelToValue(X), m_axisY->PixelToValue(Y));
        }
    }
    if (Button == Qt::RightButton)
        DoPlotRightClick(X, Y, m_axisX->PixelToValue(X), m_axisY->PixelToValue(Y));
}

void TKVCustomGraph::MouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y)
{
    bool moved = false;
    if (FollowBlob && FollowBlob->Visible()) {
        FollowBlob->MoveTo(m_axisX->PixelToValue(X), m_axisY->PixelToValue(Y), bsMoved);
        moved = true;
    }
    if (DraggedBlob && DraggedBlob->Visible() && (Buttons & Qt::LeftButton)) {
        if (DraggedBlob->CanMove) {
            DraggedBlob->MoveTo(m_axisX->PixelToValue(X - DragOffset.x()), m_axisY->PixelToValue(Y - DragOffset.y()),
                                bsMouseDrag);
            moved = true;
        }
    } else {
        // The hover call stands first in the expression so that it runs even when the follow blob
        // has already set moved.
        moved = UpdateLabelHover(X, Y) || moved;
    }
    // A move that changed something updates the host; OnPlotMouseMove is raised only when nothing
    // did.
    if (moved) {
        if (m_host && !m_destroying)
            m_host->GraphUpdate();
    } else if (OnPlotMouseMove) {
        OnPlotMouseMove(this, Shift, m_axisX->PixelToValue(X), m_axisY->PixelToValue(Y));
    }
    if (Buttons == Qt::NoButton && Shift == Qt::NoModifier)
        UpdateHint(X, Y);
}

void TKVCustomGraph::MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    // The event first: a drawing manager ends its drag before the blob's
    // release is reported.
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
    // Any button's release ends a drag.
    if (TKVGraphBlob *blob = DraggedBlob)
        blob->MoveTo(blob->LocationX(), blob->LocationY(), bsMouseUp);
    DraggedBlob = nullptr;
}

void TKVCustomGraph::MouseLeave()
{
    if (m_host && !m_destroying)
        m_host->HideHint();
}

void TKVCustomGraph::KeyDown(int Key, Qt::KeyboardModifiers Shift)
{
    KeyConsumed = false;
    if (OnKeyDown) {
        OnKeyDown(this, Key, Shift);
        // The handler takes a key by setting it to 0. It is then reported as consumed and does not
        // reach the focused blob.
        if (Key == 0) {
            KeyConsumed = true;
            return;
        }
    }
    TKVGraphBlob *blob = FocusedBlob;
    if (!blob || !blob->Visible() || !blob->CanMove)
        return;
    // Steps are in plot directions with y upwards, so the Up key passes +1 and Down passes -1.
    switch (Key) {
    case Qt::Key_Left: blob->MoveByKey(-1, 0); break;
    case Qt::Key_Up: blob->MoveByKey(0, 1); break;
    case Qt::Key_Right: blob->MoveByKey(1, 0); break;
    case Qt::Key_Down: blob->MoveByKey(0, -1); break;
    default: break;
    }
}

void TKVCustomGraph::KeyPress(QChar &Key)
{
    KeyConsumed = false;
    if (OnKeyPress)
        OnKeyPress(this, Key);
    if (Key.isNull())
        KeyConsumed = true;
}

void TKVCustomGraph::RequestResize(int Width, int Height)
{
    // The host is asked first, since it may own the window's size. If there is none, or it
    // declines, the graph takes the new size directly.
    if (!m_host || m_destroying || !m_host->GraphResize(Width, Height))
        Resize(Width, Height);
}

void TKVCustomGraph::PickPlot(int X, int Y)
{
    ClickedPlot = nullptr;
    double best = 0;
    for (TKVGraphCustomPlot *p : QList<TKVGraphCustomPlot *>(m_plots)) {
        // A negative distance means the plot cannot be hit. Among plots nearer than 3.5 pixels the
        // closest wins, and a tie keeps the earlier one: distances 2.0, 1.2 and 1.2 pick the
        // second plot.
        const double d = p->DistanceTo(X, Y);
        if (d >= 0 && d < 3.5 && (!ClickedPlot || d < best)) {
            ClickedPlot = p;
            best = d;
        }
    }
}

bool TKVCustomGraph::UpdateLabelHover(double X, double Y)
{
    // Collects whether any enter or leave handler asked for an update through upd; MouseMove then
    // updates the host.
    bool result = false;
    auto leave = [this, &result] {
        TKVGraphLabel *l = HoverLabel;
        bool upd = false;
        if (OnLabelLeave)
            OnLabelLeave(this, l, upd);
        // The graph's handler may have freed the label.
        if (m_labels.contains(l) && l->OnLeave)
            l->OnLeave(this, l, upd);
        result = result || upd;
    };
    // Walks from the last label, so where labels overlap the later one in the list gets the
    // pointer.
    for (int i = int(m_labels.size()) - 1; i >= 0; --i) {
        TKVGraphLabel *label = m_labels[i];
        if (!label->HitTest(X, Y))
            continue;
        // Still over the same label: no event is sent, so enter and leave come once per crossing
        // and not with each mouse move.
        if (label == HoverLabel)
            return result;
        if (HoverLabel)
            leave();
        HoverLabel = label;
        bool upd = false;
        if (OnLabelEnter)
            OnLabelEnter(this, label, upd);
        if (m_labels.contains(label) && label->OnEnter)
            label->OnEnter(this, label, upd);
        return result || upd;
    }
    if (HoverLabel) {
        leave();
        HoverLabel = nullptr;
    }
    return result;
}

void TKVCustomGraph::UpdateHint(int X, int Y)
{
    // Regions, labels and blobs never show a hint.
    TKVGraphPart *best = nullptr;
    double bestDist = -1;
    for (int i = int(m_shapes.size()) - 1; i >= 0; --i) {
        TKVGraphShape *s = m_shapes[i];
        if (s->Hint().isEmpty())
            continue;
        const double d = s->DistanceTo(X, Y);
        if (d >= 0 && d < 3.5) {
            best = s;
            // The shape counts as 1.75 pixels away whatever its real distance. A plot at 1.0
            // therefore takes the hint from a shape at 0.5, while a plot at 2.0 does not.
            bestDist = 1.75;
            break;
        }
    }
    // A plot nearer than 1.75 pixels wins over a shape under the pointer.
    for (int i = int(m_plots.size()) - 1; i >= 0; --i) {
        TKVGraphCustomPlot *p = m_plots[i];
        if (p->Hint().isEmpty())
            continue;
        const double d = p->DistanceTo(X, Y);
        // A negative bestDist means nothing has been found yet, so the first plot within reach is
        // taken as it is.
        if (d >= 0 && d < 3.5 && (bestDist < 0 || d < bestDist)) {
            best = p;
            bestDist = d;
        }
    }
    if (!m_host || m_destroying)
        return;
    if (!best)
        m_host->HideHint();
    else
        m_host->ShowHint(best->Hint(), QPoint(X, Y));
}

void TKVCustomGraph::DrawVerticalGuide(Bitmap32 &Bitmap, TKVGRLineStyle Style, double X, Color32 Color)
{
    SetLineStylePattern(Bitmap, Style, Color);
    const double x = m_axisX->ValueToPixel(X);
    Bitmap.lineAAStippled(x, fixedToReal(m_axisY->ValueToFixed(m_axisY->Maximum())), x,
                          fixedToReal(m_axisY->ValueToFixed(m_axisY->Minimum())), false);
    // The stipple stays with the bitmap, so it is reset to a solid colour; otherwise later
    // stippled lines would inherit the dashes.
    Bitmap.setStipple({Color});
}

void TKVCustomGraph::DrawHorizontalGuide(Bitmap32 &Bitmap, TKVGRLineStyle Style, double Y, Color32 Color)
{
    SetLineStylePattern(Bitmap, Style, Color);
    const double y = m_axisY->ValueToPixel(Y);
    Bitmap.lineAAStippled(fixedToReal(m_axisX->ValueToFixed(m_axisX->Maximum())), y,
                          fixedToReal(m_axisX->ValueToFixed(m_axisX->Minimum())), y, false);
    Bitmap.setStipple({Color});
}

void TKVCustomGraph::PositionAxes()
{
    const TKVRect &r = PlotRect;
    // An axis that crosses outside the plot is pinned to the nearer edge: a crossing at -50 with a
    // plot from 40 to 300 gives 40. The inner max keeps the upper bound from falling below the
    // lower one, which std::clamp requires.
    m_axisY->Position = std::clamp(m_axisY->GetCrossingPixel(), r.Left, std::max(r.Left, r.Right));
    m_altAxisY->Position = std::clamp(m_altAxisY->GetCrossingPixel(), r.Left, std::max(r.Left, r.Right));
    m_axisX->Position = std::clamp(m_axisX->GetCrossingPixel(), r.Top, std::max(r.Top, r.Bottom));
}

void TKVCustomGraph::AdjustTitleBaseline(int Y)
{
    // The baseline can only move away from the plot. For a title on top, a baseline of 30 becomes
    // 18 when 18 is passed and stays at 30 when 40 is passed.
    if (m_titlePosition == tpTop)
        TitleBaseline = std::min(TitleBaseline, Y);
    else
        TitleBaseline = std::max(TitleBaseline, Y);
}

QSize TKVCustomGraph::MeasureTitle(Bitmap32 &)
{
    if (m_title.isEmpty())
        return QSize(0, 0);
    QPoint s;
    // Uses the same font, antialiasing level and wrap width as DrawTitle, so the room reserved in
    // the layout matches the lines drawn. Change the two together.
    MeasureWrappedText(RasterFontFor(m_titleFont), m_title, 2, m_width - TitleMarginLeft - TitleMarginRight, s);
    return QSize(s.x(), s.y());
}

void TKVCustomGraph::DrawTitle(Bitmap32 &Bitmap)
{
    if (m_title.isEmpty())
        return;
    const RasterFont &font = RasterFontFor(m_titleFont);
    const int left = ControlRect().Left + TitleMarginLeft;
    QRect r(left, 0, m_width - TitleMarginRight - TitleMarginLeft, 1);
    // A first pass that draws nothing and only takes the wrapped height, which a title above the
    // plot needs to find its top.
    DrawAntialiasedText(Bitmap, font, m_title, 2, 0, r, DT_CALCRECT | DT_CENTER | DT_WORDBREAK);
    const int h = r.height();
    // For a top title the baseline is its lower edge, so a baseline of 39 and a height of 20 start
    // the text at row 19. A bottom title starts at the baseline and grows downwards.
    const int top = m_titlePosition == tpTop ? TitleBaseline - h : TitleBaseline;
    r = QRect(left, top, m_width - TitleMarginRight - TitleMarginLeft, h);
    const QColor c = m_titleFont.Color;
    DrawAntialiasedText(Bitmap, font, m_title, 2, color32(c.red(), c.green(), c.blue()), r,
                        DT_CENTER | DT_WORDBREAK);
}

void TKVCustomGraph::PaintPlotBackground(Bitmap32 &Bitmap)
{
    Bitmap.fillRect(PlotRect.ToQRect(), Color32Of(m_plotColor), Bitmap32::Combine::Replace);
}

// ------------------------------------------------------------------ layout

void TKVCustomGraph::CalcPlotArea(Bitmap32 &Bitmap, TKVRect &R)
{
    const TKVRect O = R;
    const int W = O.Right - O.Left, H = O.Bottom - O.Top;
    R = O;
    if (m_autoAdjustMargins) {
        // The axes are first laid out over the whole area as a provisional plot, because
        // GetMarginNeeds and the crossing positions depend on their pixel ranges. The final ranges
        // are set at the end.
        PlotRect = R;
        m_axisX->SetPixelRange(R.Left, R.Right);
        m_axisY->SetPixelRange(R.Bottom, R.Top);
        m_altAxisY->SetPixelRange(R.Bottom, R.Top);
        PositionAxes();
        const TKVMarginNeeds X = m_axisX->GetMarginNeeds(Bitmap);
        TKVMarginNeeds Y = m_axisY->GetMarginNeeds(Bitmap);
        if (m_altAxisY->Visible()) {
            const TKVMarginNeeds A = m_altAxisY->GetMarginNeeds(Bitmap);
            Y.Left = std::max(Y.Left, A.Left);
            Y.Top = std::max(Y.Top, A.Top);
            Y.Right = std::max(Y.Right, A.Right);
            Y.Bottom = std::max(Y.Bottom, A.Bottom);
        }
        // The axes share the margins, so each side gives way by the largest need and not by the
        // sum.
        R.Bottom -= std::max(X.Bottom, Y.Bottom);
        R.Top += std::max(X.Top, Y.Top);
        if (!m_axisX->Title().isEmpty() && m_axisX->AltTitlePos()) {
            QPoint s;
            MeasureAntialiasedText(RasterFontFor(m_axisX->TitleFont()), m_axisX->Title(), m_axisX->TextAlias(), s);
            R.Bottom -= s.y();
        }
        if (!m_axisY->Title().isEmpty() && m_axisY->AltTitlePos()) {
            QPoint s;
            MeasureAntialiasedText(RasterFontFor(m_axisY->TitleFont()), m_axisY->Title(), m_axisY->TextAlias(), s);
            // The Y title takes its text height, not its width, from the left side, plus the label
            // gap.
            R.Left += m_axisY->LabelGap + s.y();
        }
        if (!m_title.isEmpty()) {
            const int h = MeasureTitle(Bitmap).height();
            if (m_titlePosition == tpTop)
                R.Top += h;
            else
                R.Bottom -= h;
        }
        R.Left += std::max(X.Left, Y.Left);
        R.Right -= std::max(X.Right, Y.Right);
    }
    AdjustPlotRect(Bitmap, R);
    // The fixed margins are minimums: with a left margin of 40, a need of 55 stays 55 and a need
    // of 20 becomes 40. The extra margins are then added on top. The right and bottom limits count
    // from zero, which fits the rectangle PaintGraph passes.
    R.Left = std::max(R.Left, m_marginLeft);
    R.Top = std::max(R.Top, m_marginTop);
    R.Bottom = std::min(R.Bottom, H - m_marginBottom);
    R.Right = std::min(R.Right, W - m_marginRight);
    R.Left += m_extraMarginLeft;
    R.Top += m_extraMarginTop;
    R.Right -= m_extraMarginRight;
    R.Bottom -= m_extraMarginBottom;
    // When the margins leave no width, the plot becomes one pixel column in the middle, so an area
    // from 0 to 50 gives 25 to 26. This keeps the axis range from being empty or reversed; the
    // height is handled likewise.
    if (R.Right <= R.Left) {
        R.Left = (O.Left + O.Right) / 2;
        R.Right = R.Left + 1;
    }
    if (R.Top >= R.Bottom) {
        R.Top = (O.Top + O.Bottom) / 2;
        R.Bottom = R.Top + 1;
    }
    PlotRect = R;
    m_axisX->SetPixelRange(R.Left, R.Right);
    // The Y range starts at the bottom, so larger values lie higher on the screen.
    m_axisY->SetPixelRange(R.Bottom, R.Top);
    // The alternate axis measures the same plot: left at the whole area, its
    // labels would run from the control's bottom edge to its top.
    m_altAxisY->SetPixelRange(R.Bottom, R.Top);
}

void TKVCustomGraph::ApplyAspect()
{
    int L = PlotRect.Left, T = PlotRect.Top, Rt = PlotRect.Right, B = PlotRect.Bottom;
    if (m_isotropic) {
        // k is the height a unit-true plot needs per pixel of width, and p is the ratio it has
        // now. The side that is too long is shortened. With X from 0 to 10, Y from 0 to 5 and 200
        // by 200 pixels, k is 0.5 and p is 1, so the height becomes 100.
        double k = std::fabs((m_axisY->Maximum() - m_axisY->Minimum()) / (m_axisX->Maximum() - m_axisX->Minimum()));
        // With k at 0 the height shrinks to nothing, and PaintGraph then returns before it draws.
        if (!std::isfinite(k))
            k = 0; // a failed division (an empty X range)
        const double p = Rt != L ? std::fabs(double(B - T) / double(Rt - L)) : 0;
        if (k < p) {
            const int newH = int(std::nearbyint((Rt - L) * k));
            const int extra = (B - T) - newH;
            if (IsotropicAlignTop) {
                B -= extra;
            } else {
                T += extra / 2;
                // An odd pixel goes to this side, so no pixel is lost: 101 spare rows split into
                // 50 above and 51 below.
                B -= extra - extra / 2;
            }
        } else if (p != 0) {
            // The plot is too wide here: with k = 2 and 200 by 200 pixels the width becomes 100,
            // centred.
            const double nw = (B - T) / k;
            const int newW = std::isfinite(nw) ? int(std::nearbyint(nw)) : (Rt - L);
            const int extra = (Rt - L) - newW;
            L += extra / 2;
            Rt -= extra - extra / 2;
        }
    } else if (m_squareGraph) {
        const int w = Rt - L, h = B - T;
        // The longer side is cut to the shorter and centred: 300 by 200 moves the left edge in by
        // 50 and leaves 200 by 200.
        if (h < w) {
            L += (w - h) / 2;
            Rt = L + h;
        } else {
            T += (h - w) / 2;
            B = T + w;
        }
    } else {
        return;
    }
    PlotRect = TKVRect{L, T, Rt, B};
    // The axes must follow PlotRect, or values would still be placed in the old rectangle.
    m_axisX->SetPixelRange(L, Rt);
    m_axisY->SetPixelRange(B, T);
    m_altAxisY->SetPixelRange(B, T);
}

// ---------------------------------------------------------------- painting

void TKVCustomGraph::PaintGraphSafely(Bitmap32 &Bitmap)
{
    try {
        PaintGraph(Bitmap);
    } catch (const std::exception &e) {
        // A paint event must never end in an exception; the picture stays
        // as far as it got.
        qWarning("Graph painting failed: %s", e.what());
    } catch (...) {
        qWarning("Graph painting failed");
    }
}

void TKVCustomGraph::PaintBuffer()
{
    if (!Stale)
        return;
    // Cleared before painting, so a change made while painting marks the picture again. A paint
    // that fails is not repeated until the next change.
    Stale = false;
    // The product is taken in 64 bits, since 70000 by 70000 pixels would not fit into an int.
    if (qint64(std::max(0, m_width)) * std::max(0, m_height) > MaxBufferPixels) {
        // A picture this big is shown by the areas a window exposes; kept
        // whole it would take more memory than any window needs.
        m_buffer.setSize(0, 0);
        qWarning("Graph of %dx%d pixels is not painted whole", m_width, m_height);
        return;
    }
    m_buffer.setSize(std::max(0, m_width), std::max(0, m_height));
    m_buffer.clear(Color32Of(m_color));
    if (!PaintsByAreas()) {
        PaintGraphSafely(m_buffer);
        return;
    }
    // Longer than the axes reach: area by area, each copied into place.
    Bitmap32 area;
    for (int y = 0; y < m_height; y += AreaSide) {
        for (int x = 0; x < m_width; x += AreaSide) {
            const QRect r(x, y, std::min(AreaSide, m_width - x), std::min(AreaSide, m_height - y));
            // The copy below takes the area's first row and column as r's own. PaintArea rounds
            // its start down to even pixels, so this relies on AreaSide being even.
            PaintArea(area, r);
            for (int row = 0; row < r.height(); ++row)
                std::copy_n(area.scanLine(row), r.width(), m_buffer.scanLine(r.y() + row) + r.x());
        }
    }
    // By now PaintArea has moved the layout back to the whole control's, which is what the
    // full-size blob layers are drawn against.
    RebuildBlobLayers();
}

QRect TKVCustomGraph::PaintArea(Bitmap32 &Bitmap, const QRect &Area)
{
    if (Area.isEmpty()) {
        Bitmap.setSize(0, 0);
        return QRect();
    }
    // The start is rounded down to even coordinates while the far corner stays: a 10 by 10 area at
    // (5, 8) becomes 11 by 10 at (4, 8). The caller must use the returned rectangle to place the
    // bitmap.
    const QRect painted(QPoint(Area.left() & ~1, Area.top() & ~1), Area.bottomRight());
    Bitmap.setSize(painted.width(), painted.height());
    if (OnPaintArea)
        OnPaintArea(painted);
    Bitmap.clear(Color32Of(m_color));
    // From here until the reset below, PaintGraph and the percentage conversions work relative to
    // this origin.
    m_paintOrigin = painted.topLeft();
    PaintGraphSafely(Bitmap);
    // Mouse handling and the next paint read the layout as the whole
    // control's.
    if (m_layoutShifted) {
        // The flag is set only once PaintGraph has shifted the layout, so an early return or an
        // exception before that point does not shift it back by mistake.
        ShiftLayout(m_paintOrigin.x(), m_paintOrigin.y());
        m_layoutShifted = false;
        PositionAxes();
    }
    m_paintOrigin = QPoint();
    return painted;
}

void TKVCustomGraph::ShiftLayout(int Dx, int Dy)
{
    // Moves everything the layout holds in pixels; a new pixel field of the layout belongs here
    // too, or areas would disagree with the whole picture.
    PlotRect.Left += Dx;
    PlotRect.Right += Dx;
    PlotRect.Top += Dy;
    PlotRect.Bottom += Dy;
    m_axisX->SetPixelRange(m_axisX->StartPixel() + Dx, m_axisX->EndPixel() + Dx);
    for (TKVGraphAxis *a : {m_axisY, m_altAxisY})
        a->SetPixelRange(a->StartPixel() + Dy, a->EndPixel() + Dy);
    // The X axis has its range along x but its Position is a row, so that moves by Dy; for the Y
    // axes it is the other way round.
    m_axisX->Position += Dy;
    m_axisY->Position += Dx;
    m_altAxisY->Position += Dx;
    TitleBaseline += Dy;
    ExtentBottom += Dy;
    ExtentLeft += Dx;
}

Bitmap32 TKVCustomGraph::ComposedImage()
{
    PaintBuffer();
    // Composes onto a copy, so the buffer stays free of blobs and can be reused when only they
    // move.
    Bitmap32 out = m_buffer;
    m_layers.composeOver(out);
    return out;
}

const Bitmap32 &TKVCustomGraph::ComposedView()
{
    PaintBuffer();
    // Looks for a visible layer with content; without one the buffer itself is returned and no
    // copy is made. The reference refers to a member, so a later paint or call may change what it
    // shows.
    bool layered = false;
    for (int i = 0; i < m_layers.count() && !layered; ++i)
        layered = m_layers.at(i).visible && !m_layers.at(i).bitmap.isEmpty();
    if (!layered)
        return m_buffer;
    // Copy assignment keeps the vector's storage when the size is unchanged.
    m_composed = m_buffer;
    m_layers.composeOver(m_composed);
    return m_composed;
}

bool TKVCustomGraph::SaveToPng(const QString &FileName)
{
    return ComposedImage().toImage().save(FileName, "PNG");
}

void TKVCustomGraph::PaintPartSafely(TKVGraphPart *Part, Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor)
{
    // A part that throws costs only its own picture: the failure is logged with its class name and
    // the caller goes on to the next part.
    try {
        Part->Paint(Bitmap, AsMask, MaskColor);
    } catch (const std::exception &e) {
        qWarning("Graph part %s not painted: %s", Part->metaObject()->className(), e.what());
    } catch (...) {
        qWarning("Graph part %s not painted", Part->metaObject()->className());
    }
}

void TKVCustomGraph::PaintGraph(Bitmap32 &Bitmap)
{
    // The layout is the whole control's, so that every area of it agrees;
    // then it moves to the origin of the bitmap being painted.
    TKVRect R{0, 0, m_width, m_height};
    CalcPlotArea(Bitmap, R);
    ApplyAspect();
    if (PlotRect.Right <= PlotRect.Left || PlotRect.Bottom <= PlotRect.Top)
        return;
    // The origin is null for the whole control and for an area at (0, 0), and neither needs a
    // shift.
    if (!m_paintOrigin.isNull()) {
        ShiftLayout(-m_paintOrigin.x(), -m_paintOrigin.y());
        m_layoutShifted = true;
    }
    PositionAxes();
    // Starts right at the plot's edge. AdjustTitleBaseline can push it outwards until DrawTitle
    // reads it, which is why the title is drawn after the axes.
    TitleBaseline = m_titlePosition == tpTop ? PlotRect.Top - 1 : PlotRect.Bottom;
    // The order decides what covers what: region fills and shapes lie under the grid, plots lie
    // over the axes and titles, and labels come last.
    PaintPlotBackground(Bitmap);
    PaintRegions(Bitmap);
    PaintShapes(Bitmap);
    PaintGrid(Bitmap);
    PaintOutline(Bitmap);
    // Set after any shift, so the extents are in the pixels of the bitmap being painted, and
    // before the axes are drawn.
    ExtentBottom = PlotRect.Bottom;
    ExtentLeft = PlotRect.Left;
    m_axisX->Draw(Bitmap);
    m_axisY->Draw(Bitmap);
    m_altAxisY->Draw(Bitmap);
    if (m_axisY->ShowMinArrow())
        ExtentBottom = std::max(ExtentBottom, PlotRect.Bottom + 15);
    m_axisX->DrawTitle(Bitmap);
    m_axisY->DrawTitle(Bitmap);
    m_altAxisY->DrawTitle(Bitmap);
    DrawTitle(Bitmap);
    PaintPlots(Bitmap);
    PaintRegionMarkers(Bitmap);
    PaintLabels(Bitmap);
    // Blobs have layers of the whole control's size: not for an area.
    if (m_paintOrigin.isNull())
        RebuildBlobLayers();
}

void TKVCustomGraph::PaintRegions(Bitmap32 &Bitmap)
{
    // Without a visible region the mask, as large as the bitmap, and its pixel passes are skipped.
    if (std::none_of(m_regions.begin(), m_regions.end(), [](TKVGraphRegion *R) { return R->Visible(); }))
        return;
    // Alpha separates the contents of the mask: background and fills have 0, the boundary is
    // opaque. The background is 1, 1, 1 and not 0, so that a pure black fill can be told from it.
    constexpr Color32 background = 0x00010101u;
    constexpr Color32 boundary = 0xFFFEFEFEu;
    Bitmap32 mask(Bitmap.width(), Bitmap.height());
    mask.clear(background);
    mask.setPenColor(boundary);
    const TKVRect &p = PlotRect;
    // Closes the fill area with a frame one pixel outside the plot, so a fill can reach the plot's
    // edge and stops there.
    mask.moveTo(p.Left - 1, p.Top - 1);
    mask.lineTo(p.Right + 1, p.Top - 1);
    mask.lineTo(p.Right + 1, p.Bottom + 1);
    mask.lineTo(p.Left - 1, p.Bottom + 1);
    mask.lineTo(p.Left - 1, p.Top - 1);
    // Every curve bounds the fills, shown or not; a plot that fails here is
    // only left out of the boundary.
    for (TKVGraphCustomPlot *plot : QList<TKVGraphCustomPlot *>(m_plots))
        if (!plot->NoRegion())
            PaintPartSafely(plot, mask, true, boundary);
    for (TKVGraphRegion *region : QList<TKVGraphRegion *>(m_regions))
        PaintPartSafely(region, mask, false, background);

    // Fills carry alpha 0: make them opaque and drop everything else (the
    // boundary, curves, and near-black pixels a blended curve left).
    const int W = mask.width(), H = mask.height();
    for (int y = 0; y < H; ++y) {
        Color32 *row = mask.scanLine(y);
        for (int x = 0; x < W; ++x) {
            const Color32 c = row[x];
            if (c == background)
                continue;
            // Pure black is exempt: a black fill is stored as 0 and must become 0xFF000000 instead
            // of being dropped as a trace of a curve.
            const bool nearBlack = redOf(c) < 16 && greenOf(c) < 16 && blueOf(c) < 16 && c != 0;
            if (alphaOf(c) != 0 || nearBlack)
                row[x] = background;
            else
                row[x] = c | 0xFF000000u;
        }
    }
    // A fill reaches over the curve pixels next to it at half strength, so
    // it meets its boundary without a gap; these do not spread further.
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const Color32 c = mask.pixel(x, y);
            if (alphaOf(c) != 0xFF)
                continue;
            // A red fill, 0xFFFF0000 by now, spreads as 0x7FFF0000. It is written only onto
            // background, so a neighbouring region's fill is not overwritten.
            const Color32 half = (c & 0x00FFFFFFu) | 0x7F000000u;
            if (x > 0 && mask.pixel(x - 1, y) == background)
                mask.setPixel(x - 1, y, half);
            if (x < W - 1 && mask.pixel(x + 1, y) == background)
                mask.setPixel(x + 1, y, half);
            if (y > 0 && mask.pixel(x, y - 1) == background)
                mask.setPixel(x, y - 1, half);
            if (y < H - 1 && mask.pixel(x, y + 1) == background)
                mask.setPixel(x, y + 1, half);
        }
    }
    // Blending lets the background, with alpha 0, leave the picture alone. Copying just PlotRect
    // keeps out whatever was filled or spread beyond it.
    mask.setDrawMode(Bitmap32::DrawMode::Blend);
    mask.drawTo(Bitmap, PlotRect.ToQRect(), PlotRect.ToQRect());
}

void TKVCustomGraph::PaintShapes(Bitmap32 &Bitmap)
{
    for (TKVGraphShape *s : QList<TKVGraphShape *>(m_shapes))
        PaintPartSafely(s, Bitmap, false, 0xFFFFFFFFu);
}

void TKVCustomGraph::PaintGrid(Bitmap32 &Bitmap)
{
    if (!m_showGrid)
        return;
    m_axisX->DrawGrid(Bitmap, m_gridColor);
    m_axisY->DrawGrid(Bitmap, m_gridColor);
    m_altAxisY->DrawGrid(Bitmap, m_gridColor);
}

void TKVCustomGraph::PaintOutline(Bitmap32 &Bitmap)
{
    if (!m_showOutline)
        return;
    const Color32 c = Color32Of(m_outlineColor);
    const TKVRect &p = PlotRect;
    Bitmap.line(p.Left, p.Top, p.Right, p.Top, c, true);
    Bitmap.line(p.Left, p.Bottom, p.Right, p.Bottom, c, true);
    Bitmap.line(p.Left, p.Top, p.Left, p.Bottom, c, true);
    Bitmap.line(p.Right, p.Top, p.Right, p.Bottom, c, true);
}

void TKVCustomGraph::PaintPlots(Bitmap32 &Bitmap)
{
    const QList<TKVGraphCustomPlot *> plots = m_plots;
    if (m_clipFunctions) {
        // Curves may run anywhere on this copy; since only the plot rectangle is copied back,
        // whatever they draw outside it is lost.
        Bitmap32 scratch = Bitmap;
        for (TKVGraphCustomPlot *p : plots)
            if (p->Visible() && !p->NoClip())
                PaintPartSafely(p, scratch, false, 0xFFFFFFFFu);
        PaintChart(scratch);
        // One more than the plot's width and height, so that the column at Right and the row at
        // Bottom, where PaintOutline draws, are copied as well.
        const QRect r(PlotRect.Left, PlotRect.Top, PlotRect.Width() + 1, PlotRect.Height() + 1);
        scratch.setDrawMode(Bitmap32::DrawMode::Opaque);
        scratch.drawTo(Bitmap, r, r);
    } else {
        for (TKVGraphCustomPlot *p : plots)
            if (p->Visible() && !p->NoClip())
                PaintPartSafely(p, Bitmap, false, 0xFFFFFFFFu);
        PaintChart(Bitmap);
    }
    // Plots with NoClip are drawn straight onto the bitmap after the copy, which would otherwise
    // wipe out their part inside the plot.
    for (TKVGraphCustomPlot *p : plots)
        if (p->Visible() && p->NoClip())
            PaintPartSafely(p, Bitmap, false, 0xFFFFFFFFu);
}

void TKVCustomGraph::PaintRegionMarkers(Bitmap32 &Bitmap)
{
    for (TKVGraphRegion *r : QList<TKVGraphRegion *>(m_regions)) {
        try {
            // PaintPartSafely calls Paint, so this second drawing of a region needs its own guard.
            r->PaintMarker(Bitmap);
        } catch (const std::exception &e) {
            qWarning("Region marker not painted: %s", e.what());
        }
    }
}

void TKVCustomGraph::PaintLabels(Bitmap32 &Bitmap)
{
    const QList<TKVGraphLabel *> labels = m_labels;
    // Two passes put the labels marked OnTop over all the others, whatever their order in the
    // list; within a pass the list order holds.
    for (TKVGraphLabel *l : labels)
        if (!l->OnTop())
            PaintPartSafely(l, Bitmap, false, 0xFFFFFFFFu);
    for (TKVGraphLabel *l : labels)
        if (l->OnTop())
            PaintPartSafely(l, Bitmap, false, 0xFFFFFFFFu);
}

void TKVCustomGraph::RebuildBlobLayers()
{
    m_layers.clear();
    for (TKVGraphBlob *b : QList<TKVGraphBlob *>(m_blobs)) {
        // Clearing the layers leaves the old pointer without a target, so it is reset first, and a
        // hidden blob stays without a layer.
        b->Layer = nullptr;
        if (!b->Visible())
            continue;
        BitmapLayer &layer = m_layers.add(QRect(0, 0, m_width, m_height));
        // The layer is hidden while its blob paints, so a half-drawn one is not composed; it is
        // shown again even if the painting failed.
        layer.visible = false;
        b->Layer = &layer;
        PaintPartSafely(b, layer.bitmap, false, 0xFFFFFFFFu);
        layer.visible = true;
    }
}

// ------------------------------------------------------------------- parts

int TKVCustomGraph::GetPartCount() const
{
    return int(m_regions.size() + m_shapes.size() + m_plots.size() + m_labels.size() + m_blobs.size());
}

TKVGraphPart *TKVCustomGraph::GetPart(int Index) const
{
    if (Index < 0)
        return nullptr;
    // Looks into one list and, on a miss, takes its length off the index for the next. With 2
    // regions and 3 shapes, index 4 becomes 2 and gives the last shape. An index past the last
    // blob gives null.
    auto take = [&Index](const auto &List) -> TKVGraphPart * {
        if (Index < List.size())
            return List[Index];
        Index -= int(List.size());
        return nullptr;
    };
    if (TKVGraphPart *p = take(m_regions))
        return p;
    if (TKVGraphPart *p = take(m_shapes))
        return p;
    if (TKVGraphPart *p = take(m_plots))
        return p;
    if (TKVGraphPart *p = take(m_labels))
        return p;
    return take(m_blobs);
}

namespace {
// A percentage far off the control (or not a number, which gives 0) is
// limited like axis pixels, so it stays a usable integer.
double limitPixel(double P)
{
    // The NaN test must come first, because clamp would pass a NaN through and converting it to
    // int is undefined.
    return std::isnan(P) ? 0 : std::clamp(P, -10000.0, 10000.0);
}
} // namespace

// Pixels of the bitmap being painted, like the axes' (ControlRect).
int TKVCustomGraph::PercentToPixelX(double X) const
{
    // 25 percent of a width of 400 is pixel 100; in an area painted from column 64 it is 36.
    return int(std::nearbyint(limitPixel(X * 0.01 * m_width - m_paintOrigin.x())));
}

int TKVCustomGraph::PercentToPixelY(double Y) const
{
    // Percentages count upwards from the bottom edge, so 25 percent of a height of 200 is row 150.
    return int(std::nearbyint(limitPixel(m_height - m_paintOrigin.y() - Y * 0.01 * m_height)));
}

Fixed TKVCustomGraph::PercentToFixedX(double X) const
{
    return realToFixed(limitPixel(X * 0.01 * m_width - m_paintOrigin.x()));
}

Fixed TKVCustomGraph::PercentToFixedY(double Y) const
{
    return realToFixed(limitPixel(m_height - m_paintOrigin.y() - Y * 0.01 * m_height));
}

template <class T>
void TKVCustomGraph::FreeTagged(QList<T *> &List, int KeepTag)
{
    // Each part takes itself out of the list as it goes, and a part may
    // take others with it (a drawn object its label): only those still
    // listed are freed. Walking from the end keeps both linear: the part
    // freed is the last listed but for the kept ones after it, where
    // RemovePart looks first, and a removal only moves parts not yet
    // visited towards the front, so none is skipped.
    qsizetype i = List.size();
    while (i > 0) {
        // The size is read again because one deletion may remove several parts. If freeing the
        // last of 5 also takes its neighbour, 3 are left and the walk goes on at index 2.
        i = std::min(i, List.size()) - 1;
        T *item = List[i];
        if (KeepTag == 0 || item->Tag() != KeepTag)
            delete item;
    }
}

void TKVCustomGraph::ClearParts(int KeepTag)
{
    // One detachment covers all the lists, where calling ClearPlots and the others would detach
    // and give back the children each time. Blobs are not freed here.
    WithChildrenDetached([&](const auto &) {
        FreeTagged(m_regions, KeepTag);
        GraphChanged();
        FreeTagged(m_plots, KeepTag);
        FreeTagged(m_labels, KeepTag);
        ClearControls(KeepTag);
        FreeTagged(m_shapes, KeepTag);
    });
}

void TKVCustomGraph::FreeManyParts(const std::function<void()> &Free)
{
    // While Free runs, the graph's children have no parent, so code in it must reach the graph
    // through FiledWith and not through parent().
    WithChildrenDetached([&](const auto &) { Free(); });
}

void TKVCustomGraph::ClearRegions(int KeepTag)
{
    WithChildrenDetached([&](const auto &) { FreeTagged(m_regions, KeepTag); });
    GraphChanged();
}

void TKVCustomGraph::ClearPlots(int KeepTag)
{
    // No extra notification is needed, since RemovePart calls GraphChanged for each part that
    // goes.
    WithChildrenDetached([&](const auto &) { FreeTagged(m_plots, KeepTag); });
}

void TKVCustomGraph::ClearLabels(int KeepTag)
{
    WithChildrenDetached([&](const auto &) { FreeTagged(m_labels, KeepTag); });
}

void TKVCustomGraph::ClearControls(int KeepTag)
{
    if (m_host)
        m_host->ClearChildControls(KeepTag);
    GraphChanged();
}

void TKVCustomGraph::ClearShapes(int KeepTag)
{
    WithChildrenDetached([&](const auto &) { FreeTagged(m_shapes, KeepTag); });
}

void TKVCustomGraph::SwapAxes()
{
    // The axis objects themselves change places, so scale, title and fonts go with them; the
    // orientation is then set again to fit the new role. The alternate axis is not touched.
    std::swap(m_axisX, m_axisY);
    m_axisX->Orientation = 0;
    m_axisY->Orientation = 1;
}

void TKVCustomGraph::CopyPartsByTag(QObject *Source, std::initializer_list<int> Tags)
{
    if (!Source)
        return;
    // The loop runs over a copy of the child list, so when Source is this graph the new copies are
    // not copied again.
    const QObjectList kids = Source->children();
    for (QObject *c : kids) {
        auto *part = qobject_cast<TKVGraphPart *>(c);
        if (!part || std::find(Tags.begin(), Tags.end(), part->Tag()) == Tags.end())
            continue;
        try {
            std::unique_ptr<QObject> copy = DuplicateComponent(*part);
            // Ownership passes from the unique_ptr to this graph, which also files the part in its
            // list. A part that fails to copy is logged and left out, and the rest go on.
            MoveComponentOwner(copy.release(), this);
        } catch (const std::exception &e) {
            qWarning("Graph part not copied: %s", e.what());
        }
    }
}

void TKVCustomGraph::MoveComponentOwner(QObject *Component, QObject *NewOwner)
{
    if (!Component)
        return;
    auto *part = qobject_cast<TKVGraphPart *>(Component);
    // The part leaves its old graph before the parent changes, so that graph drops its list entry
    // and any drag, focus or hover pointer to it.
    if (part && part->FiledWith())
        part->FiledWith()->RemovePart(part);
    Component->setParent(NewOwner);
    // Filed only if the new owner is a graph; under any other owner, or none, the part belongs to
    // no list.
    if (part)
        if (auto *graph = qobject_cast<TKVCustomGraph *>(NewOwner))
            graph->InsertPart(part);
}

void TKVCustomGraph::InsertPart(TKVGraphPart *Part)
{
    // A part already filed here is ignored, so it cannot be listed twice. One filed with another
    // graph has to be removed from it first, as MoveComponentOwner does.
    if (!Part || Part->FiledWith() == this)
        return;
    // The casts are unchecked, so PartKind must name the part's real class. RemovePart uses the
    // same kind to find the list again, so it must not change while the part is filed.
    switch (Part->PartKind()) {
    case TKVGraphPartKind::Plot: m_plots.append(static_cast<TKVGraphCustomPlot *>(Part)); break;
    case TKVGraphPartKind::Region: m_regions.append(static_cast<TKVGraphRegion *>(Part)); break;
    case TKVGraphPartKind::Label: m_labels.append(static_cast<TKVGraphLabel *>(Part)); break;
    case TKVGraphPartKind::Shape: m_shapes.append(static_cast<TKVGraphShape *>(Part)); break;
    case TKVGraphPartKind::Blob: m_blobs.append(static_cast<TKVGraphBlob *>(Part)); break;
    }
    Part->SetFiledWith(this);
    GraphChanged();
}

void TKVCustomGraph::RemovePart(TKVGraphPart *Part)
{
    // A part of another graph, or one already removed, is ignored. Removal neither frees the part
    // nor changes its parent.
    if (!Part || Part->FiledWith() != this)
        return;
    // Forget every pointer the interaction keeps to the part, so that no
    // later event reaches a freed part.
    if (static_cast<TKVGraphPart *>(DraggedBlob) == Part)
        DraggedBlob = nullptr;
    if (static_cast<TKVGraphPart *>(FocusedBlob) == Part)
        FocusedBlob = nullptr;
    if (static_cast<TKVGraphPart *>(FollowBlob) == Part)
        FollowBlob = nullptr;
    if (static_cast<TKVGraphPart *>(HoverLabel) == Part)
        HoverLabel = nullptr;
    if (static_cast<TKVGraphPart *>(ClickedPlot) == Part)
        ClickedPlot = nullptr;
    // Compared as parts: the part may be half destroyed already. Its kind
    // names its one list (InsertPart); the search starts at the end, where
    // a clearing graph takes its parts from.
    auto drop = [Part](auto &List) {
        for (qsizetype i = List.size() - 1; i >= 0; --i)
            if (static_cast<TKVGraphPart *>(List[i]) == Part) {
                List.removeAt(i);
                return;
            }
    };
    switch (Part->PartKind()) {
    case TKVGraphPartKind::Plot:
        drop(m_plots);
        break;
    case TKVGraphPartKind::Region:
        drop(m_regions);
        break;
    case TKVGraphPartKind::Label:
        drop(m_labels);
        break;
    case TKVGraphPartKind::Shape:
        drop(m_shapes);
        break;
    case TKVGraphPartKind::Blob:
        drop(m_blobs);
        break;
    }
    // Marks the part as unfiled, so a second call for it returns at the top and InsertPart will
    // accept it again.
    Part->SetFiledWith(nullptr);
    GraphChanged();
}
