/*
 * Draws a figure's text label and keeps its box at the size the drawn text takes. Paint expands
 * the text through the problem, picks one of three forms (equation layout, fetched picture or
 * plain string), measures it and stores the result in MeasuredWidth and MeasuredHeight.
 * ApplyLocalMatrix reads those two fields to undo the scale and rotation it finds in the matrix,
 * so a matrix made before a paint works with the size from the paint before. The XML methods and
 * ImportText fill the text, font and mode fields that Paint later reads.
 */
#include "figures/FigureText.h"

#include "equation/EqDocument.h"
#include "expr/IQVKProblem.h"
#include "figures/FigureColorAttr.h"
#include "figures/FigureShapes.h"
#include "figures/FigureStyles.h"
#include "figures/FigureTextProblem.h"
#include "figures/MathClient.h"
#include "platform/paint/QtPaint.h"
#include "utils/AttrReaders.h"
#include "utils/Exceptions.h"

#include <QPainter>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

QColor QColorOf(TColor C)
{
    const Color32 c = Color32Of(C);
    return QColor(redOf(c), greenOf(c), blueOf(c));
}

// A painter on the figure's bitmap, its origin at the text's top-left.
struct TBitmapCanvas
{
    TBitmapCanvas(Bitmap32 &Bitmap, bool Antialias) : Image(Bitmap.image()), Painter(&Image)
    {
        Painter.setRenderHint(QPainter::TextAntialiasing, Antialias);
    }
    // Must stay declared before Painter: members are constructed in this order and destroyed in
    // reverse, so the painter has a live image from its start to its end.
    QImage Image;
    QPainter Painter;
};

} // namespace

TTextElement::TTextElement(TAbstractElement *AParent) : TAbstractElement(nullptr, AParent)
{
    Font.Name = QStringLiteral("Times New Roman");
    Font.Size = 10;
    Font.Color = QColor(0, 0, 0);
    DropBrush();
    // Matches the 1 x 1 that MeasuredWidth and MeasuredHeight hold until the first paint replaces
    // both pairs.
    m_ScaleX.SetText(QStringLiteral("1.0"));
    m_ScaleY.SetText(QStringLiteral("1.0"));
}

TTextElement::~TTextElement() = default;

TKVEqDocument *TTextElement::EqLayout(const TEqLayoutKey &Key)
{
    // A matching key may stand beside a null layout: that text has already failed to parse, and
    // null is returned again without another try.
    if (m_EqKey && *m_EqKey == Key)
        return m_EqLayout.get();
    // Forgotten until the new layout is finished, so an exception that leaves this method early
    // cannot pair the old key with a half-made layout.
    m_EqKey.reset();
    m_EqLayout = std::make_unique<TKVEqDocument>();
    m_EqLayout->Measurer = Key.Measurer;
    m_EqLayout->SetInterpretFunctions(Key.InterpretFunctions);
    m_EqLayout->SIComma = Key.SIComma;
    m_EqLayout->SICommaChar = Key.SICommaChar;
    m_EqLayout->SICommaDecimal = Key.SICommaDecimal;
    m_EqLayout->SetFont(Key.Font);
    try {
        m_EqLayout->SetText(Key.Text);
    } catch (const std::exception &) {
        m_EqLayout.reset();
    }
    // Stored after a failed SetText too, which is what keeps a bad equation from being parsed
    // again at each repaint.
    m_EqKey = Key;
    return m_EqLayout.get();
}

void TTextElement::SetFormula(bool Value)
{
    // Turning the flag off leaves m_MathImage alone, so both may be off (plain text) but these
    // setters never leave both on.
    m_Formula = Value;
    if (Value)
        m_MathImage = false;
}

void TTextElement::SetMathImage(bool Value)
{
    m_MathImage = Value;
    if (Value)
        m_Formula = false;
}

void TTextElement::SetRotation(const QString &Text)
{
    TAbstractElement::SetRotation(Text);
    // The comparison is with the exact text, so "0.0" does not count. The flag is only ever raised
    // here: a later rotation of "45" leaves the text turning with the figure.
    if (Text == QLatin1String("0"))
        m_TurnsWithFigure = true;
}

QString TTextElement::DisplayText()
{
    if (!Problem)
        return m_Text;
    // At most one of the two flags is added, since the setters keep the modes exclusive; plain
    // text expands with 0.
    int flags = 0;
    if (m_Formula)
        flags |= evfSymbolicEq;
    if (m_MathImage)
        flags |= evfParenthesize;
    return ExpandTextWithProblem(*ProblemHost(), m_Text, flags);
}

void TTextElement::Paint(TShapePainter &Painter, const TViewPort &ViewPort, TFigureMatrix &P)
{
    if (!Visible)
        return;
    QString text = DisplayText();

    TKVEqDocument *doc = nullptr;
    if (m_Formula) {
        TEqLayoutKey key;
        TKVEqMeasurer *qt = QtEqMeasurer();
        key.Measurer = qt ? qt : DefaultEqMeasurer();
        key.InterpretFunctions = InterpretFunctions;
        // Without a problem the key keeps its defaults, so the equation is laid out with SIComma
        // off.
        if (Problem) {
            const TTextProblemSettings s = TextProblemSettings(*ProblemHost());
            key.SIComma = s.SIComma;
            key.SICommaChar = s.SICommaChar;
            key.SICommaDecimal = s.SICommaDecimal;
        }
        key.Font = Font;
        key.Font.Color = QColorOf(ForeColor);
        key.Text = text;
        doc = EqLayout(key);
        if (!doc)
            text = QStringLiteral("!ERROR");
    } else {
        // A text that is no longer a formula gives up its layout; switching back builds a new one.
        m_EqKey.reset();
        m_EqLayout.reset();
    }
    std::unique_ptr<TMathClient> client;
    const QImage *picture = nullptr;
    if (m_MathImage) {
        if (Problem) {
            const TTextProblemSettings s = TextProblemSettings(*ProblemHost());
            // The client owns the image that picture points to, so it is declared outside this
            // block and has to live until drawImage below.
            client = std::make_unique<TMathClient>();
            if (!s.MathServer.isEmpty())
                client->SetServerUrl(s.MathServer);
            client->HostControl = s.HostControl;
            client->SourceId = s.MathClientSource;
            client->SetEvaluate(m_MathImageOptions.Evaluate);
            client->SetIsPlot(m_MathImageOptions.IsPlot);
            client->SetPlotWidth(m_MathImageOptions.PlotWidth);
            client->SetPlotHeight(m_MathImageOptions.PlotHeight);
            picture = client->RequestImage(text);
        }
        // Reached after a failed request and also when there is no problem to name a server. With
        // picture null, the error word goes down the plain-text path and is measured and drawn
        // like any label.
        if (!picture) {
            client.reset();
            text = QStringLiteral("!Error");
        }
    }

    QPoint size;
    // A failed equation has a null doc here, so its "!ERROR" is measured as plain text in the last
    // branch. An empty text leaves size at 0 x 0.
    if (doc)
        size = QPoint(doc->GetWidth(), doc->GetHeight());
    else if (picture)
        size = QPoint(picture->width(), picture->height());
    else if (!text.isEmpty()) {
        // (An empty text would still measure the antialiased text's
        // partial pixel; it has nothing to draw.)
        Painter.SetFont(Font);
        Painter.TextExtent(text, size);
    }
    double w = 0, h = 0;
    ViewPort.WindowToWorldSize(size, w, h);
    // The sign is dropped because only the extent matters, and a size that is not finite becomes
    // 0, which the test after the base call treats as nothing to draw.
    MeasuredWidth = std::isfinite(w) ? std::fabs(w) : 0;
    MeasuredHeight = std::isfinite(h) ? std::fabs(h) : 0;
    m_ScaleX.SetNumber(MeasuredWidth);
    m_ScaleY.SetNumber(MeasuredHeight);

    // The base class paints before the early return, so its part is done for an empty text as
    // well. The measured size is stored first because ApplyLocalMatrix depends on it.
    TAbstractElement::Paint(Painter, ViewPort, P);
    if (size.x() <= 0 || size.y() <= 0 || MeasuredWidth <= 0 || MeasuredHeight <= 0)
        return;
    const QPoint a = WindowPoint(ViewPort, P, 0, 0);
    // Kept as a double until the bounds test has passed, because converting a value outside int's
    // range to int is undefined.
    const double topEdge = std::floor(a.y() - MeasuredHeight);
    // A box that misses the bitmap draws nothing; one that reaches it has
    // corners well inside int.
    const double right = double(a.x()) + size.x(), bottom = topEdge + size.y();
    if (right <= 0 || bottom <= 0 || a.x() >= Painter.GetWidth() || topEdge >= Painter.GetHeight())
        return;
    const int top = int(topEdge);
    // Equations and pictures are drawn straight onto a bitmap, so on any other painter they are
    // left out; plain text goes through the painter's own TextOut.
    auto *gr32 = dynamic_cast<TGR32ShapePainter *>(&Painter);
    Bitmap32 *bitmap = gr32 ? gr32->Buffer() : nullptr;
    if (doc || picture) {
        if (!bitmap || bitmap->isEmpty())
            return;
        TBitmapCanvas surface(*bitmap, gr32->AntialiasText);
        if (doc) {
            TKVEqQtCanvas canvas(&surface.Painter);
            canvas.MoveOrigin(a.x(), top);
            canvas.Pen.Color = QColorOf(Painter.GetForeColor());
            canvas.Brush.Style = TKVEqBrushStyle::Clear;
            doc->Draw(canvas);
        } else {
            surface.Painter.drawImage(a.x(), top, *picture);
        }
        return;
    }
    Painter.SetForeColor(ForeColor);
    Painter.TextOut(a.x(), top, text);
}

void TTextElement::ApplyLocalMatrix(TFigureMatrix &P)
{
    // From here P holds the full transform. The rest builds a correction d in four steps (turn
    // back, rescale, perhaps turn again, move back) and multiplies it in at the end.
    TAbstractElement::ApplyLocalMatrix(P);
    double theta = 0, sx = 0, sy = 0;
    MatrixDecompose(P, theta, sx, sy);
    TextAngle = theta;
    TDoublePt o;
    // The insertion point's image under P is the fixed point of the whole correction.
    MatrixTransformPoint(P, o, GetInsertionX(), GetInsertionY());
    const double r = -theta * std::numbers::pi / 180;
    TFigureMatrix d;
    MatrixSetIdentity(d);
    d[0][0] = std::cos(r);
    d[0][1] = std::sin(r);
    d[1][0] = -std::sin(r);
    d[1][1] = std::cos(r);
    // Chosen so that o lands on the origin: its new x is o.X * cos r - o.Y * sin r + d[2][0],
    // which is 0, and y cancels likewise. Scaling and turning about the origin then leave the
    // insertion point where it is.
    d[2][0] = -o.X * d[0][0] + o.Y * d[0][1];
    d[2][1] = -o.X * d[0][1] - o.Y * d[0][0];
    TFigureMatrix e;
    MatrixMultiply(P, d, e);
    TDoublePt e00, e10, e01;
    // The images of the unit square's corners give the box's present width and height once the
    // rotation is undone.
    MatrixTransformPoint(e, e00, 0, 0);
    MatrixTransformPoint(e, e10, 1, 0);
    MatrixTransformPoint(e, e01, 0, 1);
    const double boxW = std::fabs(e10.X - e00.X), boxH = std::fabs(e01.Y - e00.Y);
    // A box of no width (an empty text, or scales of 0) has nothing to
    // stretch: it stays flat rather than taking 0 / 0.
    const double kx = boxW > 1e-12 && std::isfinite(MeasuredWidth / boxW) ? MeasuredWidth / boxW : 0;
    const double ky = boxH > 1e-12 && std::isfinite(MeasuredHeight / boxH) ? MeasuredHeight / boxH : 0;
    // The shift row is scaled with the others, so o still maps to the origin. A box 80 wide with a
    // MeasuredWidth of 40 gives kx = 0.5.
    for (int i = 0; i < 3; ++i) {
        d[i][0] *= kx;
        d[i][1] *= ky;
    }
    // Applied after the scaling, so the text turns as a rigid box and its measured sides keep
    // their lengths.
    if (m_TurnsWithFigure) {
        const double t = theta * std::numbers::pi / 180;
        TFigureMatrix turn;
        MatrixSetIdentity(turn);
        turn[0][0] = std::cos(t);
        turn[0][1] = std::sin(t);
        turn[1][0] = -std::sin(t);
        turn[1][1] = std::cos(t);
        MatrixMultiply(d, turn, d);
    } else {
        TextAngle = 0;
    }
    // Carries the insertion point from the origin back to its place in the figure.
    d[2][0] += o.X;
    d[2][1] += o.Y;
    MatrixMultiply(P, d, P);
}

bool TTextElement::HitTest(const TViewPort &, TFigureMatrix &P, double X, double Y)
{
    return UnitSquareHit(*this, P, X, Y);
}

// A missing attribute sets its default instead of leaving the old value, so reading into a used
// element resets these fields. The turn-with-figure flag is not among them.
void TTextElement::ReadFromXML(TXmlNode Element)
{
    auto attr = [&](const char *Name) { return Element.Attribute(QLatin1String(Name)); };
    SetTranslationX(AttrToStr(attr("shiftx"), QStringLiteral("0")));
    SetTranslationY(AttrToStr(attr("shifty"), QStringLiteral("0")));
    SetPositionX(AttrToFloat(attr("originx"), 0));
    SetPositionY(AttrToFloat(attr("originy"), 0));
    SetInsertionX(AttrToFloat(attr("insertx"), 0));
    SetInsertionY(AttrToFloat(attr("inserty"), 0));
    SetFontName(AttrToStr(attr("fontname"), QStringLiteral("Arial")));
    SetFontSize(AttrToInt(attr("fontsize"), 10));
    ForeColor = ParseFigureColor(attr("color"), 0);
    SetText(AttrToStr(attr("value"), QStringLiteral("[empty]")));
    SetFormula(AttrToBool(attr("formula"), false));
    InterpretFunctions = AttrToBool(attr("intfuncs"), false);
    // Read after "formula", so when a document sets both, the math image wins and the formula flag
    // is cleared.
    SetMathImage(AttrToBool(attr("mathimage"), false));
    m_MathImageOptions.IsPlot = AttrToBool(attr("isplot"), false);
    m_MathImageOptions.Evaluate = AttrToBool(attr("meval"), false);
    m_MathImageOptions.PlotWidth = AttrToInt(attr("plotwidth"), 0);
    m_MathImageOptions.PlotHeight = AttrToInt(attr("plotheight"), 0);
    Font.Bold = AttrToBool(attr("bold"), false);
    Font.Italic = AttrToBool(attr("italic"), false);
    Font.Underline = AttrToBool(attr("underline"), false);
    Font.StrikeOut = AttrToBool(attr("strikeout"), false);
}

void TTextElement::WriteToXML(TXmlNode Parent)
{
    TXmlNode n = WriteStart(*this, Parent, "text");
    const QString one = QStringLiteral("1");
    n.SetAttribute(QStringLiteral("fontname"), GetFontName());
    n.SetAttribute(QStringLiteral("fontsize"), QString::number(GetFontSize()));
    n.SetAttribute(QStringLiteral("value"), m_Text);
    n.SetAttribute(QStringLiteral("color"), FigureColorText(ForeColor));
    // Flags that are off are not written; ReadFromXML takes a missing one as false, so the value
    // survives the round trip.
    auto flag = [&](const char *Name, bool On) {
        if (On)
            n.SetAttribute(QLatin1String(Name), one);
    };
    flag("formula", m_Formula);
    flag("intfuncs", InterpretFunctions);
    flag("mathimage", m_MathImage);
    flag("isplot", m_MathImageOptions.IsPlot);
    flag("meval", m_MathImageOptions.Evaluate);
    // A width of 0 or less is left out and reads back as 0.
    if (m_MathImageOptions.PlotWidth > 0)
        n.SetAttribute(QStringLiteral("plotwidth"), QString::number(m_MathImageOptions.PlotWidth));
    if (m_MathImageOptions.PlotHeight > 0)
        n.SetAttribute(QStringLiteral("plotheight"), QString::number(m_MathImageOptions.PlotHeight));
    flag("bold", Font.Bold);
    flag("italic", Font.Italic);
    flag("underline", Font.Underline);
    flag("strikeout", Font.StrikeOut);
}

void TTextElement::ImportText(const QString &Line)
{
    // Field 0 is the instruction word. All fields are read and checked before the first setter
    // runs, so a bad line raises with the element unchanged.
    const TTDLFields f(Line);
    const int x = TDLToPixelX(f.Integer(1));
    const int y = TDLToPixelY(f.Integer(2));
    const QString field = f.Word(3);
    if (field.size() < 2)
        throw ERangeError(QStringLiteral("Text field <%1> of a figure text line is too short").arg(field));
    SetPositionX(x);
    // Flips y from counting down to counting up within rows 0 to height - 1. In a figure 300 high,
    // a text y of 128 scales to 100 and gives 199.
    SetPositionY(double(FigureHeight()) - y - 1);
    // Cuts the quotes by position without checking what they are: "Mass" in quotes becomes Mass,
    // and a bare pair of quotes gives an empty text.
    SetText(field.mid(1, field.size() - 2));
}
