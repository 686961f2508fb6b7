/*
 * Lays out, paints, hit-tests and edits a text or formula anchored at one point of a graph, and
 * adds a label variant with a leader line to its parent figure. Layout gives the size and either a
 * formula document or a plain string; CalcTextRect then places that size around the anchor's
 * pixel. Painting, hit testing and editing all take their rectangle from this pair, so they agree
 * on where the text is. CalcTextRect also stores FrameRect, which the leader reads, so the text
 * has to be painted before the leader. Editing runs through a host's in-place editor and is closed
 * by way of the manager.
 */
#include "graphkit/GraphTextObject.h"

#include "equation/EqDocument.h"
#include "graphkit/GraphPlotRoutines.h"
#include "platform/paint/QtPaint.h"

#include <QPainter>

#include <cmath>

// ------------------------------------------------------------------ text

TGraphTextObject::TGraphTextObject(QObject *AOwner)
    : TGraphTextObject(AOwner, 0)
{
}

TGraphTextObject::TGraphTextObject(QObject *AOwner, int Margin)
    : TAbstractGraphObject(AOwner)
    , m_margin(Margin)
{
    Font.Name = QStringLiteral("Times New Roman");
    Font.Size = 10;
    Font.Color = QColor(0, 0, 0);
    HasLineStyle = false;
    SetNoClip(true);
}

TGraphTextObject::~TGraphTextObject() = default;

// Assigning the value already held returns early, so Changed is raised only for a real difference.
#define TEXT_SETTER(Name, Type, Field)                                                                               \
    void TGraphTextObject::Set##Name(Type V)                                                                         \
    {                                                                                                                \
        if (Field == V)                                                                                              \
            return;                                                                                                  \
        Field = V;                                                                                                   \
        Changed();                                                                                                   \
    }
TEXT_SETTER(HAlignment, TAlignment, m_hAlignment)
TEXT_SETTER(VAlignment, TKVVAlignment, m_vAlignment)
TEXT_SETTER(Margin, int, m_margin)
TEXT_SETTER(Text, const QString &, m_text)
TEXT_SETTER(Formula, bool, m_formula)
#undef TEXT_SETTER

QString TGraphTextObject::GetDisplayText() const
{
    // The placeholder gives a blank text some size to be seen and clicked. It is only displayed;
    // m_text stays as it is.
    return m_text.trimmed().isEmpty() ? QStringLiteral("???") : m_text;
}

// On return, a non-null Doc is what must be painted; otherwise Plain is. The result holds the
// width in x and the height in y.
QPoint TGraphTextObject::Layout(const QString &Text, std::unique_ptr<TKVEqDocument> &Doc, QString &Plain)
{
    TKVCustomGraph *g = GetGraph();
    Plain = Text;
    Doc.reset();
    if (m_formula) {
        auto doc = std::make_unique<TKVEqDocument>();
        if (g)
            doc->Measurer = g->EqMeasurer();
        doc->SetInterpretFunctions(false);
        doc->SetFont(Font);
        try {
            doc->SetText(Text);
            // Doc is handed over only once SetText has succeeded. A formula that throws there
            // leaves Doc null and falls through to be measured as plain text with the error
            // prefix.
            Doc = std::move(doc);
            return QPoint(Doc->GetWidth(), Doc->GetHeight());
        } catch (const std::exception &) {
            Plain = QStringLiteral("!ERROR-") + Text;
        }
    }
    if (!g)
        return QPoint();
    QPoint s;
    // DrawShape passes the same font, string and 2 to DrawAntialiasedText, so the size measured
    // here fits the text drawn there; change them together.
    MeasureAntialiasedText(g->RasterFontFor(Font), Plain, 2, s);
    return s;
}

QPoint TGraphTextObject::MeasureText(const QString &Text)
{
    std::unique_ptr<TKVEqDocument> doc;
    QString plain;
    return Layout(Text, doc, plain);
}

QPoint TGraphTextObject::AnchorPixel(double X, double Y) const
{
    return QPoint(XToPixel(X), YToPixel(Y));
}

// TextRect encloses the text alone, while FrameRect adds the margin on every side. FrameRect is
// overwritten on each call, including those made for hit tests and menus.
void TGraphTextObject::CalcTextRect(QPoint Anchor, QPoint Size, TKVRect &TextRect)
{
    // Both start empty: an alignment outside the three leaves its edges 0.
    TKVRect r, f;
    const int x = Anchor.x(), y = Anchor.y(), w = Size.x(), h = Size.y(), m = m_margin;
    // The alignment names the side of the text that sits at the anchor. With x = 100, w = 40 and m
    // = 5, left gives text 105..145 in frame 100..150, right gives 55..95 in 50..100, and centre
    // gives 80..120 in 75..125.
    switch (m_hAlignment) {
    case taLeftJustify:
        r.Left = x + m;
        r.Right = r.Left + w;
        f.Left = x;
        f.Right = r.Right + m;
        break;
    case taRightJustify:
        r.Right = x - m;
        r.Left = r.Right - w;
        f.Left = r.Left - m;
        f.Right = x;
        break;
    case taCenter:
        r.Left = x - w / 2;
        r.Right = r.Left + w;
        f.Left = r.Left - m;
        f.Right = r.Right + m;
        break;
    }
    // Pixel y grows downwards, so taTop hangs the text below the anchor: y = 50, h = 20 and m = 5
    // give text 55..75 in frame 50..80.
    switch (m_vAlignment) {
    case taTop:
        r.Top = y + m;
        r.Bottom = r.Top + h;
        f.Top = y;
        f.Bottom = r.Bottom + m;
        break;
    case taBottom:
        r.Bottom = y - m;
        r.Top = r.Bottom - h;
        f.Top = r.Top - m;
        f.Bottom = y;
        break;
    case taMiddle:
        r.Top = y - h / 2;
        r.Bottom = r.Top + h;
        f.Top = r.Top - m;
        f.Bottom = r.Bottom + m;
        break;
    }
    TextRect = r;
    FrameRect = f;
}

// Without a point or a graph the rectangle is empty. Evaluating the anchor can throw, and the
// exception passes to the caller; HitDistance catches it.
TKVRect TGraphTextObject::DisplayTextRect()
{
    TKVRect r;
    if (GetPointCount() < 1 || !GetGraph())
        return r;
    const TKVGraphPt p = GetPoint(0)->GetPoint();
    CalcTextRect(AnchorPixel(p.X, p.Y), MeasureText(GetDisplayText()), r);
    return r;
}

void TGraphTextObject::Paint(Bitmap32 &Bitmap, bool, Color32)
{
    if (GetPointCount() != 1 || !GetGraph())
        return;
    DrawShape(Bitmap, PlotPoints(), OpaqueColor());
}

void TGraphTextObject::DrawShape(Bitmap32 &Bitmap, const TKVGraphPtArray &Points, Color32 Color)
{
    TKVCustomGraph *g = GetGraph();
    // The position comes from the caller's points and not from the object's own, and only the
    // first is used. A non-finite anchor has no pixel to draw at.
    if (Points.empty() || !g || !std::isfinite(Points[0].X) || !std::isfinite(Points[0].Y))
        return;
    std::unique_ptr<TKVEqDocument> doc;
    QString plain;
    const QPoint size = Layout(GetDisplayText(), doc, plain);
    TKVRect r;
    CalcTextRect(AnchorPixel(Points[0].X, Points[0].Y), size, r);
    if (doc) {
        // The document paints with its font's colour, on the bitmap's own
        // pixels; the painter's origin goes with the painter.
        QImage image = Bitmap.image();
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        TKVEqQtCanvas canvas(&painter);
        canvas.MoveOrigin(r.Left, r.Top);
        canvas.Pen.Color = Font.Color;
        canvas.Brush.Style = TKVEqBrushStyle::Clear;
        doc->Draw(canvas);
    } else {
        QRect at(r.Left, r.Top, 1, 1);
        DrawAntialiasedText(Bitmap, g->RasterFontFor(Font), plain, 2, Color, at, 0);
    }
}

int TGraphTextObject::HitDistance(double X, double Y)
{
    if (GetPointCount() < 1 || !GetGraph())
        return -1;
    TKVRect r;
    try {
        r = DisplayTextRect();
    } catch (const std::exception &) {
        return -1; // an anchor that does not evaluate
    }
    const QPoint p = AnchorPixel(X, Y);
    // The 3 is a fixed score for any position inside the text, not a measured distance. Right and
    // bottom are exclusive, and the frame's margin does not count as a hit.
    return p.x() >= r.Left && p.x() < r.Right && p.y() >= r.Top && p.y() < r.Bottom ? 3 : -1;
}

bool TGraphTextObject::BeginEdit(IGraphObjectManager *AManager)
{
    TKVCustomGraph *g = GetGraph();
    const TKVRect r = DisplayTextRect();
    // Stored before the editor is created, because both editor callbacks need it to end the edit.
    Manager = AManager;
    m_edit.reset();
    // The editor starts with the stored text, not the placeholder, and reaches from the text's
    // left edge to the graph's right edge. Without a host no editor opens, yet the result is still
    // true.
    if (g && g->Host())
        m_edit = g->Host()->CreateInPlaceEdit(QPoint(r.Left, r.Top), g->Width() - r.Left, m_text, Font,
                                              [this] { EditKeyEnter(); }, [this] { EditExit(); });
    return true;
}

// Enter and leaving the editor both ask the manager to end the edit and do not call this object's
// EndEdit directly.
void TGraphTextObject::EditKeyEnter()
{
    if (Manager)
        Manager->EndEdit();
}

void TGraphTextObject::EditExit()
{
    if (Manager)
        Manager->EndEdit();
}

bool TGraphTextObject::EndEdit()
{
    if (m_edit) {
        // The text must be read before the reset below gives up the editor. With no editor open,
        // EndEdit changes nothing, so a repeated call does no harm.
        const QString text = m_edit->Text().trimmed();
        m_edit.reset();
        m_text = text;
        Changed();
    }
    return true;
}

// ----------------------------------------------------------------- label

TGraphObjectLabel::TGraphObjectLabel(QObject *AOwner)
    : TGraphTextObject(AOwner, 5)
{
    Movable = false;
}

TKVGraphExprPt *TGraphObjectLabel::LabelPoint()
{
    // The point is created on first use, so a caller gets a usable anchor even for a new label.
    return GetPointCount() > 0 ? GetPoint(0) : AddPoint();
}

void TGraphObjectLabel::Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor)
{
    // The base class paints first because that call refreshes FrameRect, from which DrawLeader
    // works out where its line ends.
    TGraphTextObject::Paint(Bitmap, AsMask, MaskColor);
    if (ParentObject)
        DrawLeader(Bitmap);
}

void TGraphObjectLabel::MenuClick(const QString &Caption)
{
    SetTextQuietly(Caption);
    Changed();
}

void TGraphObjectLabel::Click(IGraphObjectManager *AManager, double, double)
{
    // The manager's graph takes precedence over the label's own. Without a manager the list of
    // items is empty, so no choice can pass the range check below.
    TKVCustomGraph *g = AManager && AManager->Graph() ? AManager->Graph() : GetGraph();
    const QStringList items = AManager ? AManager->LabelTexts() : QStringList();
    if (!g || !g->Host())
        return;
    const TKVRect r = DisplayTextRect();
    const int chosen = g->Host()->PopupMenu(items, Formula(), QPoint(r.Left, r.Bottom));
    if (chosen >= 0 && chosen < items.size()) {
        MenuClick(items[chosen]);
        if (AManager)
            AManager->DrawingChanged();
    }
}

void TGraphObjectLabel::DrawLeader(Bitmap32 &Bitmap)
{
    TKVCustomGraph *g = GetGraph();
    TAbstractGraphObject *parent = ParentObject.data();
    if (!m_positionSet || !g || !parent || GetPointCount() < 1)
        return;
    // The parent may have fewer points than the stored index expects; the leader is then left out.
    if (m_refPoint < 0 || m_refPoint >= parent->GetPointCount())
        return;
    const TKVGraphPt R = parent->GetPoint(m_refPoint)->GetPoint();
    const TKVGraphPt L = GetPoint(0)->GetPoint();
    const int dist = PixelDistance(g, R.X, R.Y, L.X, L.Y);
    // A label this close needs no leader. The test also keeps dist above zero for the division
    // further down.
    if (dist <= 20)
        return;
    double left = PixelToX(FrameRect.Left), right = PixelToX(FrameRect.Right);
    double top = PixelToY(FrameRect.Top), bottom = PixelToY(FrameRect.Bottom);
    // A reversed axis swaps the converted edges. The comparisons below rely on left <= right and
    // top >= bottom in axis units.
    if (left > right)
        std::swap(left, right);
    if (top < bottom)
        std::swap(top, bottom);
    TKVGraphPt V;
    // V is the leader's end on the label's box: in each direction the edge facing R, or the middle
    // when R lies between the edges. For a box of x 2..4 and y 5..6, R = (0, 0) gives the corner
    // (2, 5), and R = (3, 0) gives (3, 5).
    V.X = R.X < left ? left : R.X > right ? right : (left + right) / 2;
    V.Y = R.Y > top ? top : R.Y < bottom ? bottom : (top + bottom) / 2;
    m_centerX = (left + right) / 2;
    m_centerY = (top + bottom) / 2;
    // The line starts about seven pixels from the reference point: the
    // pixel distance from it to the label scales the step.
    const TKVGraphPt S = MakeGraphPt(R.X + (V.X - R.X) * 7 / dist, R.Y + (V.Y - R.Y) * 7 / dist);
    // The line takes the parent's colour, not the label's, so it matches the figure it points to.
    // At a dist of 70 it starts a tenth of the way from R to V.
    DrawPlotLine(Bitmap, g, parent->OpaqueColor(), S.X, S.Y, V.X, V.Y, grSolid, 0.3f);
}
