/*
 * Places the elements of a figure tree: their placement values become 3x3 matrices, which are
 * combined down the tree and used for painting, hit tests, bounds and moves. Points are row
 * vectors, so in a product M . P the matrix M acts first. An element puts its local matrix in
 * front of the P it is handed, which changes P, so a parent gives each child a fresh copy. Edits
 * run the other way: a combined matrix is inverted or decomposed and the results are stored again
 * as placement values, rounded to four decimals.
 */
#include "figures/FigureElement.h"

#include "expr/QVKValue.h"
#include "figures/QVKFigure.h"
#include "graphkit/Misc.h"
#include "utils/Exceptions.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <numbers>

QString FigureNumberText(double V) { return std::isfinite(V) ? FloatToTrimmedStr(V) : QStringLiteral("0"); }

namespace {

// Text that is a plain decimal number: an optional minus, digits, and
// optionally a point and more digits (what placements written by the
// figure itself look like). Anything else, a negative zero included, is left
// to the expression parser.
bool ReadPlainNumber(const QString &Text, double &Value)
{
    const qsizetype n = Text.size();
    if (n == 0 || n > 20)
        return false;
    qsizetype i = Text[0] == QLatin1Char('-') ? 1 : 0;
    const qsizetype first = i;
    bool point = false, digitAfterPoint = false;
    for (; i < n; ++i) {
        const char16_t c = Text[i].unicode();
        // Copies point, so a digit counts as a decimal only once the point has been seen: "5."
        // ends with digitAfterPoint false and is refused. ".5" is refused by the i > first test.
        if (c >= u'0' && c <= u'9')
            digitAfterPoint = point;
        else if (c == u'.' && !point && i > first)
            point = true;
        else
            return false;
    }
    if (first == n || (point && !digitAfterPoint))
        return false;
    bool ok = false;
    Value = Text.toDouble(&ok);
    // first is 1 only after a minus, so "0" passes while "-0" and "-0.00" are refused.
    return ok && std::isfinite(Value) && !(Value == 0 && first == 1);
}

} // namespace

double EvaluateFigureNumber(TQVKExpression &Expr)
{
    // A plain number is read as it stands rather than parsed into a tree:
    // the first paint of a big figure would otherwise parse each element's
    // ten placement values, and keep ten trees per element. An expression
    // someone has parsed already answers from its tree.
    double plain = 0;
    if (!Expr.Tree() && ReadPlainNumber(Expr.Text(), plain))
        return plain;
    TQVKValue v;
    Expr.Evaluate(v);
    // Placement values are almost always plain numbers; read them without
    // a call into the conversion rules.
    if (v.IsReal())
        return v.AsReal();
    return v.ToReal();
}

void MatrixMultiply(const TFigureMatrix &A, const TFigureMatrix &B, TFigureMatrix &C)
{
    // The product is built apart, so C may be the same matrix as A or B.
    TFigureMatrix r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = A[i][0] * B[0][j] + A[i][1] * B[1][j] + A[i][2] * B[2][j];
    C = r;
}

void MatrixSetIdentity(TFigureMatrix &M) { M = TFigureMatrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}; }

namespace {

// Rotation and scales of a matrix made of a rotation and two scales.
void RotationAndScales(const TFigureMatrix &M, double Theta, double &S, double &C, double &SX, double &SY)
{
    S = std::sin(Theta);
    C = std::cos(Theta);
    // The upper rows are (C*SX, S*SX) and (-S*SY, C*SY). Near 0 or 180 degrees the sine is too
    // small to divide by, and at 90 degrees the cosine is, so the scales come from whichever
    // entries carry them.
    if (std::fabs(S) > 1e-6) {
        SX = M[0][1] / S;
        SY = -M[1][0] / S;
    } else {
        SX = M[0][0] / C;
        SY = M[1][1] / C;
    }
}

} // namespace

// Builds the inverse from the angle, the scales and the shift, so M has to be a rotation with two
// scales; a shear would be lost. Example: scale 2 with shift (10, 0) gives 1/2 on the diagonal and
// the shift -0.5 * 10 = -5.
void MatrixInvertAffine(TFigureMatrix &M)
{
    const double theta = std::atan2(M[0][1], M[0][0]);
    double s = 0, c = 0, sx = 0, sy = 0;
    RotationAndScales(M, theta, s, c, sx, sy);
    // Saved first, because M[2][0] is overwritten before tx is used for the last time.
    const double tx = M[2][0], ty = M[2][1];
    // A zero scale has no reciprocal: its entries become 0, the same rule
    // for both axes, so a shape flattened to a line maps to that line.
    if (std::fabs(sx) > 1e-6) {
        M[0][0] = c / sx;
        M[1][0] = s / sx;
    } else {
        M[0][0] = 0;
        M[1][0] = 0;
    }
    if (std::fabs(sy) > 1e-6) {
        M[0][1] = -s / sy;
        M[1][1] = c / sy;
    } else {
        M[0][1] = 0;
        M[1][1] = 0;
    }
    M[0][2] = M[1][2] = 0;
    M[2][0] = -M[0][0] * tx - M[1][0] * ty;
    M[2][1] = -M[0][1] * tx - M[1][1] * ty;
    M[2][2] = 1;
}

void MatrixDecompose(const TFigureMatrix &M, double &Angle, double &ScaleX, double &ScaleY)
{
    // A negative M[0][0] with a nonzero M[1][1] is read with angle 0, so the mirror diag(-1, 1)
    // gives scales -1 and 1. MatrixDecomposeAbout reads the same matrix as 180 degrees with scales
    // 1 and -1.
    const double theta = (M[0][0] < -1e-6 && M[1][1] != 0) ? 0.0 : std::atan2(M[0][1], M[0][0]);
    double s = 0, c = 0;
    RotationAndScales(M, theta, s, c, ScaleX, ScaleY);
    Angle = theta * 180 / std::numbers::pi;
}

void MatrixDecomposeAbout(const TFigureMatrix &M, double &Angle, double &ScaleX, double &ScaleY, double &PositionX,
                          double &PositionY, double InsertionX, double InsertionY, double TranslationX,
                          double TranslationY)
{
    const double theta = std::atan2(M[0][1], M[0][0]);
    double s = 0, c = 0;
    RotationAndScales(M, theta, s, c, ScaleX, ScaleY);
    Angle = theta * 180 / std::numbers::pi;
    // Solves the last row of PlacementMatrix for the position. Example: scale 2, no rotation,
    // insertion (3, 0), no translation and M[2][0] = 4 give 4 + 3 * 2 = 10; placing with 10 gives
    // -6 + 10 = 4 again.
    PositionX = M[2][0] + InsertionX * ScaleX * c - InsertionY * ScaleY * s - TranslationX;
    PositionY = M[2][1] + InsertionX * ScaleX * s + InsertionY * ScaleY * c - TranslationY;
}

// The point is a row vector multiplied from the left, so the shift sits in the third row of M, not
// in its third column.
void MatrixTransformPoint(const TFigureMatrix &M, TDoublePt &Result, double X, double Y)
{
    Result.X = X * M[0][0] + Y * M[1][0] + M[2][0];
    Result.Y = X * M[0][1] + Y * M[1][1] + M[2][1];
}

void MatrixTransformPointInPlace(const TFigureMatrix &M, double &X, double &Y)
{
    TDoublePt p;
    MatrixTransformPoint(M, p, X, Y);
    X = p.X;
    Y = p.Y;
}

// ---------------------------------------------------------------------------

TTransformMatrix::TTransformMatrix(TQVKExpression *TranslationX, TQVKExpression *TranslationY,
                                   TQVKExpression *InsertionX, TQVKExpression *InsertionY, TQVKExpression *ScaleX,
                                   TQVKExpression *ScaleY, TQVKExpression *Cosine, TQVKExpression *Sine,
                                   TQVKExpression *PositionX, TQVKExpression *PositionY)
    : m_TX(TranslationX), m_TY(TranslationY), m_IX(InsertionX), m_IY(InsertionY), m_SX(ScaleX), m_SY(ScaleY),
      m_Cos(Cosine), m_Sin(Sine), m_PX(PositionX), m_PY(PositionY)
{
}

namespace {

// The ten numbers a local matrix is made of.
struct TPlacement
{
    double c, s, sx, sy, tx, ty, ix, iy, px, py;
};

// Takes the insertion point to the origin, scales, rotates, then adds translation and position.
// The insertion point itself therefore always lands on translation plus position, whatever the
// scale and angle: it is the pivot.
void PlacementMatrix(const TPlacement &v, TFigureMatrix &M)
{
    M[0] = {v.c * v.sx, v.s * v.sx, 0};
    M[1] = {-v.s * v.sy, v.c * v.sy, 0};
    M[2] = {-v.ix * v.sx * v.c + v.iy * v.sy * v.s + v.tx + v.px,
            -v.ix * v.sx * v.s - v.iy * v.sy * v.c + v.ty + v.py, 1};
}

// P := M . P for a matrix whose third column is 0, 0, 1: only the first two
// columns are computed, the third is left 0, 0, 1.
void PreMultiplyBy(const TFigureMatrix &M, TFigureMatrix &P)
{
    // P is overwritten entry by entry while its former rows are still needed, so the product reads
    // from a copy.
    const TFigureMatrix old = P;
    MatrixSetIdentity(P);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            P[i][j] = M[i][0] * old[0][j] + M[i][1] * old[1][j] + M[i][2] * old[2][j];
}

} // namespace

// Evaluates the ten expressions anew on each call, so changed values show at once. The pointers
// are dereferenced unchecked: all ten must be set and outlive this object.
void TTransformMatrix::GetValues(TFigureMatrix &M) const
{
    TPlacement v;
    v.c = EvaluateFigureNumber(*m_Cos);
    v.s = EvaluateFigureNumber(*m_Sin);
    v.sx = EvaluateFigureNumber(*m_SX);
    v.sy = EvaluateFigureNumber(*m_SY);
    v.tx = EvaluateFigureNumber(*m_TX);
    v.ty = EvaluateFigureNumber(*m_TY);
    v.ix = EvaluateFigureNumber(*m_IX);
    v.iy = EvaluateFigureNumber(*m_IY);
    v.px = EvaluateFigureNumber(*m_PX);
    v.py = EvaluateFigureNumber(*m_PY);
    PlacementMatrix(v, M);
}

// Row and Col count from 1: entry (3, 1) is the horizontal shift. Anything outside 1..3 throws
// before an expression is evaluated.
double TTransformMatrix::GetEntry(int Row, int Col) const
{
    if (Row < 1 || Row > 3 || Col < 1 || Col > 3)
        throw ERangeError(QStringLiteral("Range check error"));
    TFigureMatrix m;
    GetValues(m);
    return m[Row - 1][Col - 1];
}

void TTransformMatrix::PreMultiply(TFigureMatrix &P) const
{
    TFigureMatrix m;
    GetValues(m);
    PreMultiplyBy(m, P);
}

// ---------------------------------------------------------------------------

namespace {

// A plain number text exactly as FigureNumberText writes its number: no
// leading zero before other digits, at most four decimals and no trailing
// zero among them, at most 15 digits in all. Such a text need not be kept:
// it is made again from the number.
bool IsCanonicalNumberText(const QString &Text)
{
    // Expects a text ReadPlainNumber has accepted, so it checks only the spelling. "12.5" and "-3"
    // pass; "007", "1.50" and "2.0" do not.
    const qsizetype n = Text.size();
    qsizetype i = (n > 0 && Text[0] == QLatin1Char('-')) ? 1 : 0;
    const qsizetype first = i;
    qsizetype point = -1;
    for (; i < n; ++i)
        if (Text[i] == QLatin1Char('.'))
            point = i;
    const qsizetype intEnd = point < 0 ? n : point;
    if (intEnd == first || (intEnd - first > 1 && Text[first] == QLatin1Char('0')))
        return false;
    // The trailing zero counts only behind a point: "10" is canonical, "1.0" is not.
    if (point >= 0 && (n - point - 1 > 4 || Text[n - 1] == QLatin1Char('0')))
        return false;
    return n - first - (point >= 0 ? 1 : 0) <= 15;
}

// The number FigureNumberText(V) reads back as, without making the text.
double RoundedFigureNumber(double V)
{
    if (!std::isfinite(V) || std::fabs(V) < 1e-6)
        return 0;
    if (V == std::trunc(V) && std::fabs(V) < 1e15)
        return V + 0.0; // no negative zero
    // The text rounds half away from zero, std::to_chars half to even: they
    // differ only on an exact tie, a multiple of 1/32 at the fifth decimal.
    const double t = V * 32;
    // A tie is an odd number of 32nds. 0.03125 gives t = 1 and takes the slow way through the
    // text, to 0.0313, where to_chars would give 0.0312. 0.5 gives t = 16, which is even, and goes
    // on below.
    if (t == std::trunc(t) && std::fmod(t, 2) != 0) {
        bool ok = false;
        return FigureNumberText(V).toDouble(&ok);
    }
    // Fixed notation writes out the whole integer part, up to 309 digits for a double; with sign,
    // point and four decimals that still fits.
    char buffer[400];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, V, std::chars_format::fixed, 4);
    double r = 0;
    std::from_chars(buffer, written.ptr, r);
    // A small negative such as -0.00001 comes back as -0.0; it is stored as plain zero.
    return r == 0 ? 0.0 : r;
}

} // namespace

QString TFigureValue::Text() const
{
    // Without an extra part m_Bits is the number itself, and its text is made on demand.
    const TExtra *e = Extra();
    if (!e)
        return FigureNumberText(std::bit_cast<double>(m_Bits));
    return e->Expr ? e->Expr->Text() : e->Text;
}

static_assert(sizeof(TFigureValue) == sizeof(std::uint64_t));

void TFigureValue::SetPlain(double V)
{
    // The extra part is owned through m_Bits, so it must go before the bits are overwritten. For a
    // plain value this deletes null, which does nothing.
    delete Extra();
    // Never the pattern of a value with an extra part.
    m_Bits = std::bit_cast<std::uint64_t>(std::isfinite(V) ? V : 0.0);
}

void TFigureValue::SetExtra(std::unique_ptr<TExtra> E)
{
    const auto address = reinterpret_cast<std::uintptr_t>(E.get());
    // Heap addresses of user space fit: 51 bits after the shift.
    assert(address % alignof(TExtra) == 0 && (address >> ExtraShift & ExtraTag) == 0);
    // Ownership moves from E to m_Bits: the old part is freed, the new address is stored shifted
    // under the tag, and only then does E let go. Skipping the release would leave m_Bits pointing
    // at freed memory.
    delete Extra();
    m_Bits = ExtraTag | address >> ExtraShift;
    E.release();
}

// Chooses the smallest form that keeps the text. "12.5" becomes a bare number, "1.50" a number
// that keeps its spelling, and anything else, empty text included, an expression.
void TFigureValue::SetText(const QString &AText)
{
    double plain = 0;
    if (ReadPlainNumber(AText, plain)) {
        if (IsCanonicalNumberText(AText))
            SetPlain(plain);
        else
            SetExtra(std::make_unique<TExtra>(TExtra{plain, AText, nullptr}));
        return;
    }
    // The same text keeps its parsed tree.
    if (TExtra *e = Extra(); e && e->Expr)
        e->Expr->SetText(AText);
    else
        SetExtra(std::make_unique<TExtra>(TExtra{0, QString(), std::make_unique<TQVKExpression>(nullptr, AText)}));
}

// Rounds to what the written text would read back as, so 1/3 is held as 0.3333 and saving and
// loading do not change it. An expression held before is dropped.
void TFigureValue::SetNumber(double V) { SetPlain(RoundedFigureNumber(V)); }

// ---------------------------------------------------------------------------

TAbstractElement::TAbstractElement(TQVKObjectHolder *AOwner, TAbstractElement *AParent)
    : TQVKNamedObject(AParent ? &AParent->Components : AOwner), m_Parent(AParent)
{
}

TAbstractElement::~TAbstractElement()
{
    // The children go before the expressions and lists they might read.
    Children.clear();
    Components.Components.clear();
}

// Components owns the element; Children holds bare pointers in insertion order, the order in which
// TPartElement paints. The pointer is taken first because the move empties Element.
void TAbstractElement::InsertElement(std::unique_ptr<TAbstractElement> Element)
{
    TAbstractElement *raw = Element.get();
    Components.Insert(std::move(Element));
    Children.push_back(raw);
}

void TAbstractElement::RemoveElement(TAbstractElement *Element)
{
    // Searched from the end, where a figure being cleared takes them from.
    const auto it = std::find(Children.rbegin(), Children.rend(), Element);
    // A reverse iterator's base lies one past its element, hence the step before base(). The entry
    // leaves Children before Components lets go of the element, so no stale pointer stays in the
    // list.
    if (it != Children.rend())
        Children.erase(std::next(it).base());
    Components.Remove(Element);
}

// Null means no pen of its own: Paint then leaves the painter's current pen in force. SetBrush
// follows the same rule.
void TAbstractElement::SetPen(const TPen *Pen)
{
    if (!Pen)
        m_Pen.reset();
    else
        m_Pen = *Pen;
}

void TAbstractElement::SetBrush(const TBrush *Brush)
{
    if (!Brush)
        m_Brush.reset();
    else
        m_Brush = *Brush;
}

void TAbstractElement::SetPositionX(double V) { m_PositionX.SetNumber(V); }
void TAbstractElement::SetPositionY(double V) { m_PositionY.SetNumber(V); }

// The matrix reads the cosine and sine, not the angle, so the angle has to be changed through here
// to take effect. Both are rounded: 45 degrees stores 0.7071 twice, and 90 degrees stores a cosine
// of exactly 0.
void TAbstractElement::SetRotation(const QString &Text)
{
    m_Rotation.SetText(Text);
    const double a = m_Rotation.Value() * std::numbers::pi / 180;
    m_Cosine.SetNumber(std::cos(a));
    m_Sine.SetNumber(std::sin(a));
}

void TAbstractElement::SetScaleX(const QString &Text) { m_ScaleX.SetText(Text); }
void TAbstractElement::SetScaleY(const QString &Text) { m_ScaleY.SetText(Text); }
void TAbstractElement::SetInsertionX(double V) { m_InsertionX.SetNumber(V); }
void TAbstractElement::SetInsertionY(double V) { m_InsertionY.SetNumber(V); }
double TAbstractElement::GetInsertionX() { return m_InsertionX.Value(); }
double TAbstractElement::GetInsertionY() { return m_InsertionY.Value(); }

void TAbstractElement::PassToChildren(const QString &Text)
{
    for (TAbstractElement *child : Children)
        child->TAbstractElement::PassToChildren(Text);
}

// Leaves P mapping the element's own coordinates to the world, ready for a derived class to draw
// with.
void TAbstractElement::Paint(TShapePainter &Painter, const TViewPort &, TFigureMatrix &P)
{
    if (m_Pen)
        Painter.SetPen(*m_Pen);
    if (m_Brush)
        Painter.SetBrush(*m_Brush);
    ApplyLocalMatrix(P);
}

void TAbstractElement::ApplyLocalMatrix(TFigureMatrix &P)
{
    TPlacement v;
    v.c = m_Cosine.Value();
    v.s = m_Sine.Value();
    v.sx = m_ScaleX.Value();
    v.sy = m_ScaleY.Value();
    v.tx = m_TranslationX.Value();
    v.ty = m_TranslationY.Value();
    v.ix = m_InsertionX.Value();
    v.iy = m_InsertionY.Value();
    // Placed by insertion, the insertion point stays where it is apart from the translation. With
    // insertion (10, 0) and 90 degrees, (10, 0) maps to itself and (12, 0) to (10, 2).
    v.px = m_PlacedByInsertion ? v.ix : m_PositionX.Value();
    v.py = m_PlacedByInsertion ? v.iy : m_PositionY.Value();
    TFigureMatrix m;
    PlacementMatrix(v, m);
    PreMultiplyBy(m, P);
}

bool TAbstractElement::HitTest(const TViewPort &, TFigureMatrix &, double, double) { return false; }

void TAbstractElement::CollectHits(std::vector<TAbstractElement *> &List, const TViewPort &ViewPort,
                                   TFigureMatrix &P, double X, double Y)
{
    if (HitTest(ViewPort, P, X, Y))
        List.push_back(this);
}

// Walks depth first and appends to both lists together, so entries added here share an index if
// the lists start equally long. The tabs before a name show its depth.
void TAbstractElement::ListElements(QStringList &Strings, std::vector<TAbstractElement *> &Objects, int Level)
{
    Strings.append(QString(Level, QLatin1Char('\t')) + (Name().isEmpty() ? QStringLiteral("Model") : Name()));
    Objects.push_back(this);
    for (TAbstractElement *child : Children)
        child->ListElements(Strings, Objects, Level + 1);
}

// The element's shape is taken to fill the unit square; its four corners are added in order round
// the edge, so a rotated element gives a rotated outline.
void TAbstractElement::GetBounds(TDoublePtList &Points, TFigureMatrix &P)
{
    ApplyLocalMatrix(P);
    static constexpr double corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (const auto &c : corners) {
        TDoublePt p;
        MatrixTransformPoint(P, p, c[0], c[1]);
        Points.AddPoint(p);
    }
}

void TAbstractElement::CollectInRect(const TViewPort &ViewPort, TFigureMatrix &P,
                                     std::vector<TAbstractElement *> &List, double X1, double Y1, double X2,
                                     double Y2)
{
    if (InRect(ViewPort, P, X1, Y1, X2, Y2))
        List.push_back(this);
}

void TAbstractElement::MoveBy(double DX, double DY)
{
    SetPositionX(PositionX() + DX);
    SetPositionY(PositionY() + DY);
}

// P comes in as the transform to apply on top of the element's placement and goes out combined
// with it. The result is split back into scale, angle and position, so it should hold no shear.
void TAbstractElement::ApplyTransform(TFigureMatrix &P)
{
    ApplyLocalMatrix(P);
    double angle = 0, sx = 0, sy = 0, px = 0, py = 0;
    MatrixDecomposeAbout(P, angle, sx, sy, px, py, GetInsertionX(), GetInsertionY(),
                         m_TranslationX.Value(), m_TranslationY.Value());
    // An unchanged value keeps its text, so an expression is replaced by a number only when the
    // transform really alters it.
    if (sx != m_ScaleX.Value())
        SetScaleX(FigureNumberText(sx));
    if (sy != m_ScaleY.Value())
        SetScaleY(FigureNumberText(sy));
    if (angle != m_Rotation.Value())
        SetRotation(FigureNumberText(angle));
    SetPositionX(px);
    SetPositionY(py);
}

void TAbstractElement::GetParentMatrix(TFigureMatrix &M)
{
    std::vector<TAbstractElement *> chain;
    for (TAbstractElement *e = m_Parent; e; e = e->m_Parent)
        chain.push_back(e);
    MatrixSetIdentity(M);
    // The chain runs from the nearest parent to the root and is walked backwards. Each step puts
    // its matrix in front, so the nearest parent ends up acting first. A root element gets the
    // identity.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->ApplyLocalMatrix(M);
}

void TAbstractElement::GetWorldInsertion(TDoublePt &Point)
{
    TFigureMatrix t;
    GetParentMatrix(t);
    ApplyLocalMatrix(t);
    MatrixTransformPoint(t, Point, GetInsertionX(), GetInsertionY());
}

// Sets a new pivot and corrects the position for it. Example without parents, translation,
// rotation or scale: position 10, insertion 0, target X = 13. The local point is 3, so the
// insertion becomes 3; the old insertion then maps to -3 + 10 = 7, and the position becomes 20 - 7
// = 13. Local 0 still lands on -3 + 13 = 10.
void TAbstractElement::MoveInsertionTo(double X, double Y)
{
    TFigureMatrix a;
    GetParentMatrix(a);
    // The parents' matrix is kept apart because a is about to be combined and inverted.
    TFigureMatrix b = a;
    ApplyLocalMatrix(a);
    MatrixInvertAffine(a);
    TDoublePt local;
    MatrixTransformPoint(a, local, X, Y);
    // Read before the setters below replace them; the correction needs the old pivot.
    const double oldX = GetInsertionX(), oldY = GetInsertionY();
    SetInsertionX(local.X);
    SetInsertionY(local.Y);
    ApplyLocalMatrix(b);
    TDoublePt moved;
    MatrixTransformPoint(b, moved, oldX, oldY);
    SetPositionX(2 * PositionX() - moved.X);
    SetPositionY(2 * PositionY() - moved.Y);
}

QObject *TAbstractElement::CreateControl(QObject *, const QString &, const QString &) { return nullptr; }

void TAbstractElement::SetUniqueName(const QString &Name, bool WithUnderscore)
{
    const QString kind = GetKindName();
    TQVKObjectHolder *owner = Owner();
    auto taken = [&](const QString &N) {
        TQVKNamedObject *other = owner ? owner->FindComponent(N) : nullptr;
        return other && other != this;
    };
    // The bare kind name is never given out, even when free. A name held by this element itself
    // does not count as taken.
    if (Name.compare(kind, Qt::CaseInsensitive) != 0 && !taken(Name)) {
        SetName(Name);
        return;
    }
    // With the kind "Line", asking for "line" gives "line1", keeping the caller's case, while a
    // taken "Foo" gives "Line1", or "Line_1" with the underscore. Without an owner nothing counts
    // as taken.
    QString base = Name.compare(kind, Qt::CaseInsensitive) == 0 ? Name : kind;
    if (WithUnderscore)
        base += QLatin1Char('_');
    for (int i = 1; i <= 1000; ++i) {
        const QString candidate = base + QString::number(i);
        if (!taken(candidate)) {
            SetName(candidate);
            return;
        }
    }
    throw Exception(QStringLiteral("Can not figure out a unique name."));
}

// An element with children is inside as soon as one child is; its own square is not looked at. A
// childless one needs all four corners inside, edges included. The rectangle's corners may come in
// either order.
bool TAbstractElement::InRect(const TViewPort &ViewPort, TFigureMatrix &P, double X1, double Y1, double X2,
                              double Y2)
{
    ApplyLocalMatrix(P);
    if (!Children.empty()) {
        for (TAbstractElement *child : Children) {
            TFigureMatrix copy = P;
            if (child->InRect(ViewPort, copy, X1, Y1, X2, Y2))
                return true;
        }
        return false;
    }
    const double l = std::min(X1, X2), r = std::max(X1, X2), b = std::min(Y1, Y2), t = std::max(Y1, Y2);
    static constexpr double corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (const auto &c : corners) {
        TDoublePt p;
        MatrixTransformPoint(P, p, c[0], c[1]);
        if (p.X < l || p.X > r || p.Y < b || p.Y > t)
            return false;
    }
    return true;
}

// Climbs to the root; 0 when the root is not a TQVKFigure.
int TAbstractElement::FigureHeight() const
{
    const TAbstractElement *root = this;
    while (root->m_Parent)
        root = root->m_Parent;
    const auto *figure = dynamic_cast<const TQVKFigure *>(root);
    return figure ? figure->Height : 0;
}

QPoint TAbstractElement::WindowPoint(const TViewPort &ViewPort, const TFigureMatrix &P, double X, double Y)
{
    TDoublePt w;
    MatrixTransformPoint(P, w, X, Y);
    QPoint p;
    ViewPort.WorldToWindow(p, w.X, w.Y);
    return p;
}

// ---------------------------------------------------------------------------

TPartElement::TPartElement(TQVKObjectHolder *AOwner, TAbstractElement *AParent) : TAbstractElement(AOwner, AParent)
{
    DropPen();
    DropBrush();
    // ApplyLocalMatrix then uses the insertion as the position, which MoveBy, ApplyTransform and
    // MoveInsertionTo below count on.
    PlaceByInsertion();
}

// An invisible part hides its whole subtree. Later children paint over earlier ones, and a child
// without a pen or brush draws with whatever the painter was last given.
void TPartElement::Paint(TShapePainter &Painter, const TViewPort &ViewPort, TFigureMatrix &P)
{
    if (!Visible)
        return;
    ApplyLocalMatrix(P);
    for (TAbstractElement *child : Children) {
        TFigureMatrix copy = P;
        child->Paint(Painter, ViewPort, copy);
    }
}

bool TPartElement::HitTest(const TViewPort &ViewPort, TFigureMatrix &P, double X, double Y)
{
    ApplyLocalMatrix(P);
    for (TAbstractElement *child : Children) {
        TFigureMatrix copy = P;
        if (child->HitTest(ViewPort, copy, X, Y))
            return true;
    }
    return false;
}

// Collects the children's points, takes the box round them in the part's own axes and adds its
// four corners mapped through P. With P coming in as the identity, the inverse exactly undoes the
// part's placement, so a rotated part gets a rotated box.
void TPartElement::GetBounds(TDoublePtList &Points, TFigureMatrix &P)
{
    TFigureMatrix local;
    MatrixSetIdentity(local);
    ApplyLocalMatrix(local);
    TFigureMatrix inverse = local;
    MatrixInvertAffine(inverse);
    ApplyLocalMatrix(P);
    double minX = 1e100, minY = 1e100, maxX = -1e100, maxY = -1e100;
    for (auto it = Children.rbegin(); it != Children.rend(); ++it) {
        TDoublePtList pts;
        TFigureMatrix copy = P;
        (*it)->GetBounds(pts, copy);
        for (int i = 0; i < pts.Count(); ++i) {
            double x = pts.GetX(i), y = pts.GetY(i);
            MatrixTransformPointInPlace(inverse, x, y);
            minX = std::min(minX, x);
            minY = std::min(minY, y);
            maxX = std::max(maxX, x);
            maxY = std::max(maxY, y);
        }
    }
    const double corners[4][2] = {{minX, minY}, {minX, maxY}, {maxX, maxY}, {maxX, minY}};
    for (const auto &c : corners) {
        TDoublePt p;
        MatrixTransformPoint(P, p, c[0], c[1]);
        Points.AddPoint(p);
    }
}

// Children and pivot move together, which shifts the picture by exactly (DX, DY) in the parent's
// coordinates. Moving the children alone would send the shift through the part's rotation and
// scale: at scale 2, a DX of 5 would show as 10.
void TPartElement::MoveBy(double DX, double DY)
{
    for (TAbstractElement *child : Children)
        child->MoveBy(DX, DY);
    SetInsertionX(GetInsertionX() + DX);
    SetInsertionY(GetInsertionY() + DY);
}

void TPartElement::ApplyTransform(TFigureMatrix &P)
{
    ApplyLocalMatrix(P);
    const double ix = GetInsertionX(), iy = GetInsertionY();
    const double tx = m_TranslationX.Value(), ty = m_TranslationY.Value();
    double angle = 0, sx = 0, sy = 0, px = 0, py = 0;
    // Passing insertion plus translation as the translation leaves in px and py only how far the
    // pivot moves. Example: insertion (10, 0), scale 1, a shift of 5: M[2][0] is 5, and 5 + 10 -
    // 10 = 5 goes to MoveBy.
    MatrixDecomposeAbout(P, angle, sx, sy, px, py, ix, iy, ix + tx, iy + ty);
    if (sx != m_ScaleX.Value())
        SetScaleX(FigureNumberText(sx));
    if (sy != m_ScaleY.Value())
        SetScaleY(FigureNumberText(sy));
    if (angle != m_Rotation.Value())
        SetRotation(FigureNumberText(angle));
    MoveBy(px, py);
}

// Takes the world point back through the parents only, because a part's insertion is also its
// position in the parent's coordinates. The children keep their own coordinates, and no position
// needs correcting as in the base class.
void TPartElement::MoveInsertionTo(double X, double Y)
{
    TFigureMatrix m;
    GetParentMatrix(m);
    MatrixInvertAffine(m);
    TDoublePt p;
    MatrixTransformPoint(m, p, X, Y);
    SetInsertionX(p.X);
    SetInsertionY(p.Y);
}
