/*
 * Carries what the edit objects have in common: defining points, scaling to the axes, lookups
 * along a path, and conversion to and from XML and drawn objects. ReadEditObjects picks a class by
 * type word and fills it from an element, CreateDrawnObject builds the object on the graph, and
 * EditObjectFromDrawn goes the opposite way. Derived kinds step in through virtual methods, where
 * numeric points feed samples and samples feed the path. The owner supplies text evaluation, axis
 * ranges and name lookup; it may be null, and otherwise must outlive the objects because only a
 * plain pointer is kept.
 */
#include "graphs/QVKXYGraphEditObject.h"

#include "expr/QVKOrderedPairData.h"
#include "expr/QVKValue.h"
#include "graphkit/GraphManager.h"
#include "graphkit/GraphObjects.h"
#include "graphkit/GraphPlotRoutines.h"
#include "graphkit/GraphTextObject.h"
#include "graphs/QVKXYGraphEditKinds.h"
#include "figures/FigureColorAttr.h"
#include "problem/IQVKProblemHost.h"
#include "problem/QVKNamedObject.h"
#include "utils/AttrReaders.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// Uses the fewest digits that read back as the same double, so 0.1 is written as 0.1 and a label
// offset survives saving and loading.
QString FloatText(double V) { return QString::number(V, 'g', QLocale::FloatingPointShortest); }

TQVKValue PairOf(double X, double Y)
{
    TQVKValue v;
    VarOrderedPairCreate(TQVKValue::FromReal(X), TQVKValue::FromReal(Y), v);
    return v;
}

} // namespace

TQVKXYGraphEditObject::TQVKXYGraphEditObject(IQVKEditObjectOwner *AOwner) : Owner(AOwner) {}

TQVKXYGraphEditObject::~TQVKXYGraphEditObject() = default;

// The new point is already in the list when it is returned, and the caller fills in its texts.
TKVGraphExprPt *TQVKXYGraphEditObject::AddPoint()
{
    auto *p = new TKVGraphExprPt;
    if (Owner) {
        // The evaluator captures the owner and not this object. AssignToGraphObject copies it to
        // drawn points, which may then go on evaluating after the edit object is gone, as long as
        // the owner lives.
        IQVKEditObjectOwner *owner = Owner;
        p->OnEvaluate = [owner](const QString &Text) { return owner->EvaluatePointText(Text); };
    }
    m_points.Add(p);
    return p;
}

TKVGraphPtArray TQVKXYGraphEditObject::GetNumericPoints() const
{
    TKVGraphPtArray result;
    result.reserve(std::size_t(m_points.Count()));
    for (int i = 0; i < m_points.Count(); ++i)
        result.push_back(NumericPoint(i));
    return result;
}

// Evaluates each point and stores the resulting numbers in place of its expressions. With UseExpr
// cleared, an object drawn from this one is movable.
void TQVKXYGraphEditObject::FreezePoints()
{
    UseExpr = false;
    for (int i = 0; i < m_points.Count(); ++i) {
        TKVGraphExprPt *p = m_points.Items(i);
        p->SetPoint(p->GetPoint());
    }
}

void TQVKXYGraphEditObject::GetAxisRanges(double &XMin, double &XMax, double &YMin, double &YMax) const
{
    // The 0..10 fallback applies both without an owner and when the owner has no ranges to give.
    if (Owner && Owner->GetAxisRanges(XMin, XMax, YMin, YMax))
        return;
    XMin = YMin = 0;
    XMax = YMax = 10;
}

// Maps the axis range to 0..1, so that distances in x and y can be compared. With x from 0 to 10,
// 2.5 becomes 0.25; a value outside the range falls below 0 or above 1. The range must not have
// zero width.
double TQVKXYGraphEditObject::ScaleX(double X) const
{
    double x0, x1, y0, y1;
    GetAxisRanges(x0, x1, y0, y1);
    return (X - x0) / (x1 - x0);
}

double TQVKXYGraphEditObject::ScaleY(double Y) const
{
    double x0, x1, y0, y1;
    GetAxisRanges(x0, x1, y0, y1);
    return (Y - y0) / (y1 - y0);
}

// Scales a length, so no origin is subtracted. ScaleDX(1) is the reciprocal of the range's width,
// and dividing a tolerance by it gives that tolerance in graph units.
double TQVKXYGraphEditObject::ScaleDX(double DX) const
{
    double x0, x1, y0, y1;
    GetAxisRanges(x0, x1, y0, y1);
    return DX / (x1 - x0);
}

double TQVKXYGraphEditObject::ScaleDY(double DY) const
{
    double x0, x1, y0, y1;
    GetAxisRanges(x0, x1, y0, y1);
    return DY / (y1 - y0);
}

// Accepts a name with or without a leading @. A plain name is looked up in this object's owner;
// with a colon, the part before it names another object of the problem and the rest is looked up
// there. Null means not found at any step.
TQVKXYGraphEditObject *TQVKXYGraphEditObject::FindObject(const QString &AName) const
{
    QString name = AName;
    // The length test leaves a lone @ as it is instead of making the name empty.
    if (name.size() > 1 && name.startsWith(QLatin1Char('@')))
        name.remove(0, 1);
    if (!Owner)
        return nullptr;
    const qsizetype colon = name.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return Owner->FindRuleObject(name);
    IQVKProblemHost *problem = Owner->Problem();
    if (!problem)
        return nullptr;
    // "g2:L1" asks the problem for g2 and then g2 for L1. Only the first colon splits the name.
    // The cast gives null when the object found is not an owner of edit objects, or when none was
    // found.
    auto *other = dynamic_cast<IQVKEditObjectOwner *>(problem->FindObject(name.left(colon)));
    return other ? other->FindRuleObject(name.mid(colon + 1)) : nullptr;
}

bool TQVKXYGraphEditObject::IsObjectReference(const TQVKValue &Value)
{
    // A value that cannot be turned into text raises, and here that simply means it is not a
    // reference.
    try {
        return Value.ToText().startsWith(QLatin1Char('@'));
    } catch (...) {
        return false;
    }
}

bool TQVKXYGraphEditObject::IsLinear()
{
    const TKVGraphPtArray pts = GetSamplePoints();
    if (pts.size() == 2)
        return true;
    if (pts.size() < 2)
        return false;
    // Distances are measured in fractions of the axis ranges, so the same tolerance holds whatever
    // the units. With y from 0 to 10, a sample at 5.1 over a level chord at 5 is 0.01 away.
    const auto scaled = [this](const TKVGraphPt &P) { return MakeGraphPt(ScaleX(P.X), ScaleY(P.Y)); };
    const TKVGraphPt a = scaled(pts.front()), b = scaled(pts.back());
    for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
        const TKVGraphPt p = scaled(pts[i]);
        // Written as a negated <= so that a NaN distance counts as not linear; a plain > would let
        // it through.
        if (!(DistanceToSegment(a, b, false, p.X, p.Y) <= PointTolerance))
            return false;
    }
    return true;
}

// Kinds without an override are not drawn, because CreateDrawnObject stops at null.
IEditableGraphObject *TQVKXYGraphEditObject::CreateGraphObject(TGraphManager *) { return nullptr; }

void TQVKXYGraphEditObject::AssignToGraphObject(TGraphManager *, IEditableGraphObject *Obj)
{
    for (int i = 0; i < m_points.Count(); ++i) {
        const TKVGraphExprPt *src = m_points.Items(i);
        // Points are appended, so Obj should be newly made and still without points.
        TKVGraphExprPt *dst = Obj->AddPoint();
        dst->Assign(*src);
        // A point read without an owner has no evaluator of its own; the
        // drawn point's plain-number reading is then the same thing.
        if (src->OnEvaluate)
            dst->OnEvaluate = src->OnEvaluate;
    }
    Obj->SetColor(Color);
    // An object placed by expressions must not be dragged away from them. EditObjectFromDrawn
    // reads the same flag back, inverted.
    Obj->SetMovable(!UseExpr);
    Obj->SetLineStyle(LineStyle);
    Obj->SetShowPoints(ShowPoints);
}

// The "object" element: "type" always; "useexpr", "dashed" and "showpoints"
// as "1" only when set; "label" when there is one; the label's placement
// only when it was placed ("labelpositionset" "true", then "labeldx",
// "labeldy", "labelrefpoint"); "color" always; then one "point" child with
// the texts "x" and "y" as they are, per defining point.
void TQVKXYGraphEditObject::WriteToXML(TXmlNode Element)
{
    Element.SetAttribute(QStringLiteral("type"), TypeWord);
    if (UseExpr)
        Element.SetAttribute(QStringLiteral("useexpr"), QStringLiteral("1"));
    if (!Label.isEmpty())
        Element.SetAttribute(QStringLiteral("label"), Label);
    if (LabelPositionSet) {
        Element.SetAttribute(QStringLiteral("labelpositionset"), QStringLiteral("true"));
        Element.SetAttribute(QStringLiteral("labeldx"), FloatText(LabelDX));
        Element.SetAttribute(QStringLiteral("labeldy"), FloatText(LabelDY));
        Element.SetAttribute(QStringLiteral("labelrefpoint"), QString::number(LabelRefPoint));
    }
    // Style 1 is the only one that leaves a mark in the element.
    if (LineStyle == 1)
        Element.SetAttribute(QStringLiteral("dashed"), QStringLiteral("1"));
    Element.SetAttribute(QStringLiteral("color"), FigureColorText(Color));
    if (ShowPoints)
        Element.SetAttribute(QStringLiteral("showpoints"), QStringLiteral("1"));
    for (int i = 0; i < m_points.Count(); ++i) {
        TXmlNode point = Element.AppendElement(QStringLiteral("point"));
        point.SetAttribute(QStringLiteral("x"), m_points.Items(i)->X);
        point.SetAttribute(QStringLiteral("y"), m_points.Items(i)->Y);
    }
}

// Unknown attributes are ignored and an attribute that does not parse keeps
// its default; the colour's default is the object's colour as it stands.
void TQVKXYGraphEditObject::ReadFromXML(TXmlNode Element)
{
    const auto attr = [&Element](const char *Name) { return Element.Attribute(QString::fromLatin1(Name)); };
    UseExpr = AttrToBool(attr("useexpr"), false);
    Label = attr("label");
    LabelPositionSet = AttrToBool(attr("labelpositionset"), false);
    // The offsets and the reference point keep their values when no placement was saved.
    if (LabelPositionSet) {
        LabelDX = AttrToFloat(attr("labeldx"), 0);
        LabelDY = AttrToFloat(attr("labeldy"), 0);
        LabelRefPoint = AttrToInt(attr("labelrefpoint"), 0);
    }
    if (AttrToBool(attr("dashed"), false))
        LineStyle = 1;
    // The present colour serves as the default, which is why CreateEditObject sets special colours
    // before this runs.
    Color = ParseFigureColor(attr("color"), Color);
    ShowPoints = AttrToBool(attr("showpoints"), false);
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling()) {
        if (!child.IsElement() || child.Name().compare(QLatin1String("point"), Qt::CaseInsensitive) != 0)
            continue;
        // The flag is raised only when a further point turns up after the limit is reached, so a
        // drawing with exactly EditObjectMaxPoints points is not reported by AnyPointsLeftOut.
        if (m_points.Count() >= EditObjectMaxPoints) {
            PointsLeftOut = true;
            break;
        }
        // One bad point must not cost the rest of the drawing.
        try {
            // The point joins the list before its texts are set, so one whose text raises still
            // keeps its place and the later indexes, which LabelRefPoint relies on, do not shift.
            TKVGraphExprPt *p = AddPoint();
            p->X = child.Attribute(QStringLiteral("x"));
            p->Y = child.Attribute(QStringLiteral("y"));
        } catch (const std::exception &) {
        }
    }
}

TKVGraphPtArray TQVKXYGraphEditObject::GetSamplePoints() { return GetNumericPoints(); }

TKVGraphPtArray TQVKXYGraphEditObject::GetVertices() { return GetNumericPoints(); }

// Calls the virtual sampling method, so a kind that overrides only GetSamplePoints gets a matching
// path as well.
TKVGraphPtArray TQVKXYGraphEditObject::GetPathPoints() { return GetSamplePoints(); }

namespace {

// x of Y on the path (or, with the roles exchanged, y of X): the first
// segment whose range holds the value, the ends of the whole path widened by
// T; a flat segment gives an infinity signed by its direction.
double AlongPath(const TKVGraphPtArray &Path, double V, double T, bool ByY)
{
    // key is the coordinate being searched and other is the one answered; ByY swaps them so that
    // one loop serves XOfY and YOfX.
    const auto key = [ByY](const TKVGraphPt &P) { return ByY ? P.Y : P.X; };
    const auto other = [ByY](const TKVGraphPt &P) { return ByY ? P.X : P.Y; };
    const std::size_t n = Path.size();
    for (std::size_t i = 1; i < n; ++i) {
        const double a = key(Path[i - 1]), b = key(Path[i]);
        double lo = std::min(a, b), hi = std::max(a, b);
        // Only the outer end of the segment is widened, so a value slightly before the start is
        // still answered by extending the segment. A first segment from 0 to 5 with T = 0.1
        // accepts -0.1 to 5.
        if (i == 1) {
            lo = std::min(a - T, b);
            hi = std::max(a + T, b);
        } else if (i == n - 1) {
            lo = std::min(a, b - T);
            hi = std::max(a, b + T);
        }
        if (V < lo || V > hi)
            continue;
        if (b == a)
            return b < a ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        // Linear interpolation. On the segment (0, 0) to (4, 2), searching y = 1 gives 1 * 4 / 2 +
        // 0 = 2.
        return (V - a) * (other(Path[i]) - other(Path[i - 1])) / (b - a) + other(Path[i - 1]);
    }
    // No segment holds the value, or the path has fewer than two points and so no segment at all.
    return NaN;
}

} // namespace

double TQVKXYGraphEditObject::XOfY(double Y)
{
    // The path is in graph units, so the tolerance is multiplied by the y range through ScaleDY.
    // When the path crosses Y several times, the first crossing in path order is the answer.
    return AlongPath(GetPathPoints(), Y, PointTolerance / ScaleDY(1), true);
}

double TQVKXYGraphEditObject::YOfX(double X)
{
    return AlongPath(GetPathPoints(), X, PointTolerance / ScaleDX(1), false);
}

// The middle is found by counting path points and not by length. Five points give the one at index
// 2; four give the average of those at indexes 1 and 2. An empty path leaves Result unchanged.
void TQVKXYGraphEditObject::GetMidPoint(TQVKValue &Result)
{
    const TKVGraphPtArray pts = GetPathPoints();
    const std::size_t n = pts.size();
    if (n == 0)
        return;
    if (n % 2 == 1) {
        Result = PairOf(pts[(n - 1) / 2].X, pts[(n - 1) / 2].Y);
        return;
    }
    const TKVGraphPt &a = pts[n / 2 - 1], &b = pts[n / 2];
    Result = PairOf((a.X + b.X) / 2, (a.Y + b.Y) / 2);
}

IEditableGraphObject *TQVKXYGraphEditObject::CreateDrawnObject(TGraphManager *Manager)
{
    IEditableGraphObject *obj = CreateGraphObject(Manager);
    if (!obj)
        return nullptr;
    // Must come before the label work, which looks up its reference point among the points copied
    // here.
    AssignToGraphObject(Manager, obj);
    const int kind = obj->GetKind();
    // The mask has one bit per kind, so kind 11 tests bit 2048. Kinds above 15 have no bit and get
    // no label here.
    if (kind <= 15 && (Manager->LabelKinds & (1u << kind))) {
        obj->SetLabelText(Manager, Label.trimmed());
        TGraphObjectLabel *label = obj->GetLabel();
        if (LabelPositionSet && label) {
            label->SetPositionSet(true);
            label->SetDX(LabelDX);
            label->SetDY(LabelDY);
            label->SetRefPoint(LabelRefPoint);
            // A reference point that is missing or does not evaluate leaves
            // the label where the object put it.
            if (LabelRefPoint >= 0 && LabelRefPoint < obj->GetPointCount()) {
                try {
                    const TKVGraphPt ref = obj->GetPoint(LabelRefPoint)->GetPoint();
                    // The stored offsets are relative to the reference point: a point at (3, 4)
                    // with offsets 0.5 and -1 puts the label at (3.5, 3).
                    label->LabelPoint()->SetX(ref.X + LabelDX);
                    label->LabelPoint()->SetY(ref.Y + LabelDY);
                } catch (const std::exception &) {
                }
            }
        }
    }
    // The mask can only turn points on. An object whose own ShowPoints is set keeps them even when
    // its kind has no bit.
    if (kind <= 15 && (Manager->ShowPointsKinds & (1u << kind)))
        obj->SetShowPoints(true);
    if (auto *point = qobject_cast<TGraphPointObject *>(obj->GetComponent()); point && Manager->HidePointValues)
        point->SetDrawValues(false);
    return obj;
}

// Matches the word without regard to case and returns null for one it does not know. The caller
// owns the result.
std::unique_ptr<TQVKXYGraphEditObject> CreateEditObject(const QString &TypeWord, IQVKEditObjectOwner *Owner)
{
    const auto is = [&TypeWord](const char *W) { return TypeWord.compare(QLatin1String(W), Qt::CaseInsensitive) == 0; };
    std::unique_ptr<TQVKXYGraphEditObject> obj;
    if (is("circle"))
        obj = std::make_unique<TQVKXYGraphEditCircle>(Owner);
    else if (is("line"))
        obj = std::make_unique<TQVKXYGraphEditLine>(Owner);
    else if (is("region"))
        obj = std::make_unique<TQVKXYGraphEditRegion>(Owner);
    else if (is("point")) {
        obj = std::make_unique<TQVKXYGraphEditPoint>(Owner);
        // Set before the element is read, because ReadFromXML keeps the present colour when the
        // attribute gives none.
        obj->Color = EditObjectColor;
    } else if (is("parabola"))
        obj = std::make_unique<TQVKXYGraphEditParabola>(Owner);
    else if (is("triangle"))
        obj = std::make_unique<TQVKXYGraphEditTriangle>(Owner);
    else if (is("rectangle"))
        obj = std::make_unique<TQVKXYGraphEditRectangle>(Owner);
    else if (is("polygon"))
        obj = std::make_unique<TQVKXYGraphEditPolygon>(Owner);
    else if (is("curve3"))
        obj = std::make_unique<TQVKXYGraphEditCurve3>(Owner);
    else if (is("curve4"))
        obj = std::make_unique<TQVKXYGraphEditCurve4>(Owner);
    else if (is("arrow1")) {
        obj = std::make_unique<TQVKXYGraphEditArrow1>(Owner);
        obj->Color = EditArrowColor;
    } else if (is("arrow2")) {
        obj = std::make_unique<TQVKXYGraphEditArrow2>(Owner);
        obj->Color = EditArrowColor;
    } else if (is("text"))
        obj = std::make_unique<TQVKXYGraphEditText>(Owner);
    return obj;
}

// Appends to List without clearing it. Children that are not object elements, or whose type is
// unknown, are skipped and the rest are still read.
void ReadEditObjects(TXmlNode Parent, IQVKEditObjectOwner *Owner, TQVKEditObjectList &List)
{
    for (TXmlNode child = Parent.FirstChild(); child; child = child.NextSibling()) {
        if (!child.IsElement() || child.Name().compare(QLatin1String("object"), Qt::CaseInsensitive) != 0)
            continue;
        std::unique_ptr<TQVKXYGraphEditObject> obj = CreateEditObject(child.Attribute(QStringLiteral("type")), Owner);
        if (!obj)
            continue;
        // The move empties obj, so the reading that follows has to go through the list.
        List.push_back(std::move(obj));
        List.back()->ReadFromXML(child);
    }
}

bool AnyPointsLeftOut(const TQVKEditObjectList &List)
{
    return std::any_of(List.begin(), List.end(), [](const auto &Obj) { return Obj->PointsLeftOut; });
}

void WriteEditObjects(TXmlNode Parent, const TQVKEditObjectList &List)
{
    // Plot polylines are left out; the others keep their list order, which is also the order they
    // are read back in.
    for (const auto &obj : List)
        if (!dynamic_cast<TQVKXYGraphEditPolyline *>(obj.get()))
            obj->WriteToXML(Parent.AppendElement(QStringLiteral("object")));
}

// Counterpart of CreateDrawnObject. Returns null for a null object or a component of an unknown
// class; otherwise the caller owns a separate edit object with its own points.
std::unique_ptr<TQVKXYGraphEditObject> EditObjectFromDrawn(IEditableGraphObject *Obj, IQVKEditObjectOwner *Owner)
{
    if (!Obj)
        return nullptr;
    // A null component fails the casts below and ends at the final return. The text test checks c
    // itself because it calls a method on it.
    QObject *c = Obj->GetComponent();
    std::unique_ptr<TQVKXYGraphEditObject> edit;
    // The arrows before the line, their base.
    if (qobject_cast<TGraphArrowLineObject *>(c))
        edit = std::make_unique<TQVKXYGraphEditArrow1>(Owner);
    else if (qobject_cast<TGraphDblArrowLineObject *>(c))
        edit = std::make_unique<TQVKXYGraphEditArrow2>(Owner);
    else if (qobject_cast<TGraphLineObject *>(c))
        edit = std::make_unique<TQVKXYGraphEditLine>(Owner);
    else if (qobject_cast<TGraphCircleObject *>(c))
        edit = std::make_unique<TQVKXYGraphEditCircle>(Owner);
    else if (auto *parabola = qobject_cast<TGraphParabolaObject *>(c)) {
        auto p = std::make_unique<TQVKXYGraphEditParabola>(Owner);
        // The drawn parabola's direction becomes the 0 or 1 that the XML methods and DrawnKind
        // work with.
        p->ParabolaType = parabola->ParabolaType() == ptLeftRight ? 1 : 0;
        edit = std::move(p);
    } else if (qobject_cast<TGraphTriangleObject *>(c))
        edit = std::make_unique<TQVKXYGraphEditTriangle>(Owner);
    else if (qobject_cast<TGraphRectangleObject *>(c))
        edit = std::make_unique<TQVKXYGraphEditRectangle>(Owner);
    else if (qobject_cast<TGraphCurve3Object *>(c))
        edit = std::make_unique<TQVKXYGraphEditCurve3>(Owner);
    else if (qobject_cast<TGraphCurveXObject *>(c))
        edit = std::make_unique<TQVKXYGraphEditCurve4>(Owner);
    else if (c && QLatin1String(c->metaObject()->className()) == QLatin1String("TGraphTextObject")) {
        // The class was matched by its exact name, so an object of a class derived from the text
        // object does not arrive here but goes on to the tests below.
        auto t = std::make_unique<TQVKXYGraphEditText>(Owner);
        t->Text = static_cast<TGraphTextObject *>(c)->Text();
        edit = std::move(t);
    } else if (qobject_cast<TGraphPointObject *>(c))
        edit = std::make_unique<TQVKXYGraphEditPoint>(Owner);
    else if (qobject_cast<TGraphRegionObject *>(c))
        edit = std::make_unique<TQVKXYGraphEditRegion>(Owner);
    else if (qobject_cast<TGraphPolygonObject *>(c))
        edit = std::make_unique<TQVKXYGraphEditPolygon>(Owner);
    else
        return nullptr;

    // AddPoint attaches this owner's evaluator, if there is an owner, before the drawn point's
    // contents are copied in.
    for (int i = 0; i < Obj->GetPointCount(); ++i)
        edit->AddPoint()->Assign(*Obj->GetPoint(i));
    edit->Color = Obj->GetColor();
    edit->LineStyle = Obj->GetLineStyle();
    // Inverse of the SetMovable call in AssignToGraphObject, so the flag survives a round trip.
    edit->UseExpr = !Obj->GetMovable();
    edit->ShowPoints = Obj->GetShowPoints();
    // Label placement is read only from components of this class. A region that is not one of them
    // passes on just its label text, and its placement fields keep their defaults.
    if (qobject_cast<TAbstractGraphObject *>(c)) {
        Obj->GetLabelText(edit->Label);
        if (const TGraphObjectLabel *label = Obj->GetLabel()) {
            edit->LabelPositionSet = label->PositionSet();
            edit->LabelDX = label->DX();
            edit->LabelDY = label->DY();
            edit->LabelRefPoint = label->RefPoint();
        } else
            edit->LabelPositionSet = false;
    } else if (qobject_cast<TGraphRegionObject *>(c))
        Obj->GetLabelText(edit->Label);
    return edit;
}
