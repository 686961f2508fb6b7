// The xygraph's control: configuring the frame from the graph's settings
// and building each component's parts on it. This unit sees the graph kit
// and the expression layer but not the problem (their colour tables clash);
// it reaches the problem through the graph's services.

#include "expr/QVKExprParser.h"
#include "graphs/QVKXYGraph.h"

#include "graphs/QVKDataGraph.h"
#include "graphs/QVKSDGrapher.h"

#include "expr/IQVKProblem.h"
#include "expr/QVKOrderedPairData.h"
#include "expr/QVKValue.h"
#include "graphkit/GraphManager.h"
#include "graphkit/KVGraphAxis.h"
#include "graphkit/KVGraphFunction.h"
#include "graphkit/KVGraphParts.h"
#include "graphkit/KVGraphWidget.h"
#include "graphkit/QVKXYGraphControl.h"
#include "graphkit/EditableGraphObject.h"
#include "utils/KVMath.h"

#include <QColor>

#include <cmath>
#include <limits>

namespace {

// Stands for a missing point or value throughout this unit. Code that consumes points has to test
// it with isnan, because every ordered comparison with NaN is false and a plain range check would
// let it through.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Past this many classes a histogram paints nothing: no screen shows them
// and the counting is classes times values.
constexpr std::size_t MaxHistogramClasses = 10000;

// The colour is split with red in the lowest byte, so 0x0000FF becomes QColor(255, 0, 0) and
// 0xFF0000 becomes QColor(0, 0, 255). Swapping the shifts would exchange red and blue in all the
// text drawn here.
TKVEqFont MakeFont(const QString &Name, int Size, TColor Color = 0)
{
    TKVEqFont f;
    f.Name = Name;
    f.Size = Size;
    const TColor c = ColorToRGB(Color);
    f.Color = QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return f;
}

// XOf and YOf let a location be given either as two numbers or as ordered pairs: a plain number
// answers for whichever coordinate is asked, while a pair gives its first item to XOf and its
// second to YOf.
double XOf(const TQVKValue &V)
{
    return V.IsOrderedPair() ? V.AsOrderedPair().Item1.ToReal() : V.ToReal();
}

double YOf(const TQVKValue &V)
{
    return V.IsOrderedPair() ? V.AsOrderedPair().Item2.ToReal() : V.ToReal();
}

// Reads one element of a possibly plain value. A plain number is returned for every J, and an
// index past the array's end gives NaN, so the shorter of two arrays is padded with gaps instead
// of failing.
double ItemOr(const TQVKValue &V, int J)
{
    if (!V.IsArray())
        return V.ToReal();
    return J <= V.HighBound() ? V.Item(J).ToReal() : NaN;
}

QString ErrorText(const std::exception &E) { return QString::fromUtf8(E.what()); }

// The tolerance is 1e-12 of the smaller magnitude, but at least 1e-15 so that values near zero can
// still match. Around 1000 it is 1e-9. The exact test comes first and also covers equal
// infinities, whose difference would be NaN. A NaN argument never matches.
bool SameValue(double A, double B)
{
    if (A == B)
        return true;
    const double tol = std::max(std::min(std::fabs(A), std::fabs(B)) * 1e-12, 1e-12 * 1e-3);
    return std::fabs(A - B) <= tol;
}

} // namespace

// ---- polylines ----------------------------------------------------------------

namespace {

// Finds where the polyline takes the value V on one coordinate and interpolates the other. Each
// segment includes its lower end and excludes its upper one, so a vertex between two segments
// running the same way is reported once: on (0,0), (1,2), (2,0) with X = 1, the first segment
// declines and the second yields (1,2). The polyline's own first or last point is let in by the
// tests on i.
TKVGraphPtArray PointsOnPolyline(const TKVGraphPtArray &Points, double V, bool AlongX)
{
    TKVGraphPtArray result;
    const auto key = [AlongX](const TKVGraphPt &P) { return AlongX ? P.X : P.Y; };
    const auto other = [AlongX](const TKVGraphPt &P) { return AlongX ? P.Y : P.X; };
    const size_t n = Points.size();
    for (size_t i = 1; i < n; ++i) {
        const double k0 = key(Points[i - 1]), k1 = key(Points[i]);
        const double o0 = other(Points[i - 1]), o1 = other(Points[i]);
        // A NaN vertex is a break in the line, so neither of the segments that touch it can
        // contribute a point.
        if (std::isnan(k0) || std::isnan(k1) || std::isnan(o0) || std::isnan(o1))
            continue;
        bool take;
        if (k1 > k0)
            take = ((V >= k0 || SameValue(V, k0)) && V < k1) || (i == n - 1 && SameValue(V, k1));
        else
            take = ((V >= k1 || SameValue(V, k1)) && V < k0) || (i == 1 && SameValue(V, k0));
        if (!take)
            continue;
        // Linear interpolation: between (1,10) and (3,20), V = 2 gives 10 + 10 * 1 / 2 = 15. When
        // both keys are equal the division is impossible, and the lower end of the segment is
        // taken instead.
        double o;
        if (k1 != k0)
            o = o0 + (o1 - o0) * (V - k0) / (k1 - k0);
        else
            o = std::min(o0, o1);
        // V itself is stored for the searched coordinate rather than a recomputed value, so the
        // result carries no rounding error on that side.
        result.push_back(AlongX ? MakeGraphPt(V, o) : MakeGraphPt(o, V));
    }
    return result;
}

} // namespace

TKVGraphPtArray PointsOnPolylineAtX(const TKVGraphPtArray &Points, double X) { return PointsOnPolyline(Points, X, true); }
TKVGraphPtArray PointsOnPolylineAtY(const TKVGraphPtArray &Points, double Y) { return PointsOnPolyline(Points, Y, false); }

// A graph without named plots has no crossing to offer. The NaN point is the agreed sign for this,
// and a label placed on an intersection is then left out.
void TQVKXYGraphBase::FindPlotIntersection(const QString &, const QString &, TKVGraphPt &Point) const
{
    Point = MakeGraphPt(NaN, NaN);
}

// Looks up both plots by label, ignoring case, and returns the first crossing met while walking
// the first plot's segments against the second's. The point starts as NaN and stays so if a name
// is unknown, a plot is not a data plot, or nothing crosses. If several plots share a label the
// last one wins. The same name given twice fills only p1, so it also ends in NaN.
void TQVKXYGraph::FindPlotIntersection(const QString &Name1, const QString &Name2, TKVGraphPt &Point) const
{
    Point = MakeGraphPt(NaN, NaN);
    TQVKXYPlot *p1 = nullptr, *p2 = nullptr;
    for (TQVKXYPlot *p : Plots) {
        if (p->Label.compare(Name1, Qt::CaseInsensitive) == 0)
            p1 = p;
        else if (p->Label.compare(Name2, Qt::CaseInsensitive) == 0)
            p2 = p;
    }
    // The cast also covers a name that was not found, since dynamic_cast of a null pointer is
    // null.
    auto *d1 = dynamic_cast<TQVKXYPlotData *>(p1);
    auto *d2 = dynamic_cast<TQVKXYPlotData *>(p2);
    if (!d1 || !d2)
        return;
    const TKVGraphPtArray &a = d1->Values();
    const TKVGraphPtArray &b = d2->Values();
    for (size_t i = 1; i < a.size(); ++i)
        for (size_t j = 1; j < b.size(); ++j) {
            TKVGraphPt r;
            try {
                if (IntersectSegments(a[i - 1], a[i], b[j - 1], b[j], r, 0.02)) {
                    Point = r;
                    return;
                }
            } catch (const std::exception &) {
                // A pair that cannot be computed is no crossing.
            }
        }
}

// ---- plots ----------------------------------------------------------------------

namespace {

// Copies the settings shared by the function, parametric, linear and data plots. The title is
// trimmed after expansion, so one that expands to blanks leaves an empty hint, which the data
// plot's hint joining relies on.
void SetPlotCommon(TKVGraphCustomPlot *Part, TQVKXYPlot *Plot, TQVKXYGraphBase *Graph)
{
    Part->SetColor(Graph->MapColor(Plot->LineColor));
    Part->SetLineStyle(TKVGRLineStyle(Plot->LineStyle));
    Part->SetNoRegion(Plot->NoRegion);
    Part->SetVisible(Plot->Visible);
    Part->SetHint(Graph->Expand(Plot->Title).trimmed());
}

} // namespace

// Binds the expressions to the problem and parses them once before sampling starts. A failure does
// not stop the loop, so the remaining expressions are still prepared, but it raises
// SamplingBroken, and the GetValue methods then give up at once instead of failing again on every
// sample. The flag is reset on entry, so a later build with good expressions recovers.
bool TQVKXYPlot::PrepareSampling(std::initializer_list<TQVKExpression *> Exprs)
{
    SamplingBroken = false;
    for (TQVKExpression *e : Exprs) {
        try {
            e->Problem = Graph->ExprProblem();
            e->Parse();
        } catch (const std::exception &) {
            SamplingBroken = true;
        }
    }
    return !SamplingBroken;
}

// Called by the control for each sample. CurrentX is stored before anything else, so the sample
// position is in place by the time Fx is evaluated. A broken expression, an evaluation error and
// an infinite or NaN result all return false, which means there is no point at this X.
bool TQVKXYPlotFunc::GetValue(double X, TKVGraphPt &Pt)
{
    CurrentX = X;
    if (SamplingBroken)
        return false;
    try {
        Pt = MakeGraphPt(X, Graph->EvaluateDouble(Fx));
        return std::isfinite(Pt.Y);
    } catch (const std::exception &) {
        return false;
    }
}

// The arguments arrive holding the control's own range and are overwritten only by a limit that
// evaluates. Each limit has its own try block: if Min fails and Max is 5, AMin keeps its incoming
// value and AMax becomes 5.
void TQVKXYPlotFunc::GetRange(double &AMin, double &AMax)
{
    if (!CustomLimits)
        return;
    try {
        AMin = Graph->EvaluateDouble(Min);
    } catch (const std::exception &) {
    }
    try {
        AMax = Graph->EvaluateDouble(Max);
    } catch (const std::exception &) {
    }
}

// Nothing is added when Fx is empty, or when custom limits are switched on but one of them is
// blank. The callbacks hold a raw pointer to this plot, so the plot has to outlive the part or the
// part must be cleared first.
void TQVKXYPlotFunc::AddToControl(TKVCustomGraph *Control)
{
    if (Fx.IsEmpty() || (CustomLimits && (Min.IsEmpty() || Max.IsEmpty())))
        return;
    PrepareSampling({&Fx});
    auto *f = new TKVGraphFunction(Control);
    f->SetFunctionType(ftFofX);
    f->OnGetFuncValue = [this](TKVGraphFunction *, double X, TKVGraphPt &Pt) { return GetValue(X, Pt); };
    f->OnGetFuncRange = [this](TKVGraphFunction *, double &A, double &B, int &) { GetRange(A, B); };
    SetPlotCommon(f, this, Graph);
    f->SetArrowBegin(ArrowBegin);
    f->SetArrowEnd(ArrowEnd);
}

// The parametric counterpart of the function plot's sampling. Both coordinates are computed from
// the same T, and both must be finite for the point to count.
bool TQVKXYPlotParam::GetValue(double T, TKVGraphPt &Pt)
{
    CurrentT = T;
    if (SamplingBroken)
        return false;
    try {
        Pt = MakeGraphPt(Graph->EvaluateDouble(Xt), Graph->EvaluateDouble(Yt));
        return std::isfinite(Pt.X) && std::isfinite(Pt.Y);
    } catch (const std::exception &) {
        return false;
    }
}

// The sample count is 200 whether or not the limits evaluate. As in the function plot, a limit
// that fails leaves the incoming value alone, so the curve then runs over the control's own
// default on that side.
void TQVKXYPlotParam::GetRange(double &AMin, double &AMax, int &Count)
{
    Count = 200;
    try {
        AMin = Graph->EvaluateDouble(Min);
    } catch (const std::exception &) {
    }
    try {
        AMax = Graph->EvaluateDouble(Max);
    } catch (const std::exception &) {
    }
}

// Xt and Yt share the single SamplingBroken flag, so if either of them does not parse the curve
// yields no points at all.
void TQVKXYPlotParam::AddToControl(TKVCustomGraph *Control)
{
    PrepareSampling({&Xt, &Yt});
    auto *f = new TKVGraphFunction(Control);
    f->SetFunctionType(ftFofT);
    f->OnGetFuncValue = [this](TKVGraphFunction *, double T, TKVGraphPt &Pt) { return GetValue(T, Pt); };
    f->OnGetFuncRange = [this](TKVGraphFunction *, double &A, double &B, int &N) { GetRange(A, B, N); };
    SetPlotCommon(f, this, Graph);
}

// For the line A x + B y = C, decides which coordinate is sampled. A steep line is sampled along Y
// and a flat one along X, which keeps the samples evenly spread and divides by the larger
// coefficient. A = 2, B = 1 gives a ratio of 2 and runs along Y; A = 1, B = 2 gives 0.5 and runs
// along X.
bool TQVKXYPlotLinear::RunsAlongY()
{
    try {
        const double a = Graph->EvaluateDouble(A);
        const double b = Graph->EvaluateDouble(B);
        // A vertical line has to run along Y. This test must also precede the division by b below.
        if (b == 0)
            return true;
        return std::fabs(a / b) >= 1;
    } catch (const std::exception &) {
        return true;
    }
}

// Solves the line for the coordinate that is not sampled. With A = 2, B = 1, C = 4 along Y, V = 2
// gives x = (4 - 1 * 2) / 2 = 1. The coefficients are evaluated again for each sample, so the
// divisor is checked here although RunsAlongY has already looked at it. If A and B are both 0
// there is no line, and every sample returns false.
bool TQVKXYPlotLinear::GetValue(bool AlongY, double V, TKVGraphPt &Pt)
{
    if (SamplingBroken)
        return false;
    try {
        const double a = Graph->EvaluateDouble(A);
        const double b = Graph->EvaluateDouble(B);
        const double c = Graph->EvaluateDouble(C);
        if (AlongY) {
            if (a == 0)
                return false;
            Pt = MakeGraphPt((c - b * V) / a, V);
        } else {
            if (b == 0)
                return false;
            Pt = MakeGraphPt(V, (c - a * V) / b);
        }
        return std::isfinite(Pt.X) && std::isfinite(Pt.Y);
    } catch (const std::exception &) {
        return false;
    }
}

void TQVKXYPlotLinear::AddToControl(TKVCustomGraph *Control)
{
    PrepareSampling({&A, &B, &C});
    // The direction is settled once per build and captured by value, because the function type set
    // on the part and the meaning of V in GetValue must agree for the part's whole life.
    const bool alongY = RunsAlongY();
    auto *f = new TKVGraphFunction(Control);
    f->SetFunctionType(alongY ? ftFofY : ftFofX);
    f->OnGetFuncValue = [this, alongY](TKVGraphFunction *, double V, TKVGraphPt &Pt) {
        return GetValue(alongY, V, Pt);
    };
    // Leaving the arguments untouched keeps the range the control proposes, since a line has no
    // limits of its own.
    f->OnGetFuncRange = [](TKVGraphFunction *, double &, double &, int &) {};
    SetPlotCommon(f, this, Graph);
}

// Evaluates the point expressions once and keeps the result: while m_values is not empty a call
// does nothing, so the cache has to be emptied before changed expressions can show. A row that is
// blank or fails becomes a NaN point, which leaves a gap in the curve at that place instead of
// joining its neighbours.
void TQVKXYPlotData::BuildPoints()
{
    if (!m_values.empty() || Points.empty())
        return;
    TKVGraphPtArray values;
    values.reserve(Points.size());
    for (const auto &p : Points) {
        if (p->X.IsEmpty() || p->Y.IsEmpty()) {
            values.push_back(MakeGraphPt(NaN, NaN));
            continue;
        }
        try {
            TQVKValue x, y;
            Graph->Evaluate(p->X, x);
            Graph->Evaluate(p->Y, y);
            // One row may hold a whole list of points if both X and Y are arrays. An array beside
            // a plain number is treated as a failed conversion here, unlike in a shape's vertices.
            if (x.IsArray() || y.IsArray()) {
                if (!x.IsArray() || !y.IsArray())
                    throw EConvertError(QStringLiteral("Invalid variant type conversion"));
                // HighBound is the last index, hence the added 1. With X = [1, 2, 3] and Y = [4,
                // 5] the row becomes (1,4), (2,5) and (3,NaN), and that last one is a gap.
                const int n = 1 + std::max(x.HighBound(), y.HighBound());
                for (int j = 0; j < n; ++j)
                    values.push_back(MakeGraphPt(ItemOr(x, j), ItemOr(y, j)));
            } else {
                values.push_back(MakeGraphPt(x.ToReal(), y.ToReal()));
            }
        } catch (const std::exception &) {
            // If an array fails partway, the points already taken from it stay and this gap
            // follows them.
            values.push_back(MakeGraphPt(NaN, NaN));
        }
    }
    m_values = std::move(values);
}

namespace {

void AddMarkerLabel(TKVCustomGraph *Control, const TQVKPlotMarker &Marker, const TKVGraphPt &P)
{
    // The label is dropped when the point lies outside the visible range, with the borders counted
    // as inside. This reads the axes' limits now, so they must be set before the plots are added,
    // as ConfigureControl does.
    const TKVGraphAxis *ax = Control->AxisX();
    const TKVGraphAxis *ay = Control->AxisY();
    if (std::isnan(P.X) || std::isnan(P.Y) || P.X < ax->Minimum() || P.X > ax->Maximum() || P.Y < ay->Minimum() ||
        P.Y > ay->Maximum())
        return;
    auto *l = new TKVGraphLabel(Control);
    l->SetLocationX(P.X);
    l->SetLocationY(P.Y);
    l->SetSymbolColor(Marker.Color);
    l->SetSymbolBackground(Marker.Color);
    l->SetSymbol(grCircle);
    l->SetSymbolSize(3);
    l->SetExtendToXAxis(true);
    l->SetExtendToYAxis(true);
    l->SetLabelXAxis(true);
    l->SetLabelYAxis(true);
    l->SetOnTop(true);
}

} // namespace

// Builds the points, adds one scatter part or two while exploring, then places the marker labels.
// The points must come first, because both the parts and the markers work from them.
void TQVKXYPlotData::AddToControl(TKVCustomGraph *Control)
{
    BuildPoints();
    // While the graph is explored, the moved curve is drawn in the shift
    // colour beside the curve as it was when the exploring began.
    auto *xy = dynamic_cast<TQVKXYGraph *>(Graph);
    const bool showStart = xy && xy->Interacting && !m_startValues.empty();
    const auto addPart = [&](bool UseStart) {
        auto *s = new TKVGraphScatter(Control);
        // The callbacks keep a pointer to the plot's member array, not a copy. The part therefore
        // follows later changes to that array, and the plot must not go away while the part still
        // exists.
        const TKVGraphPtArray *values = UseStart ? &m_startValues : &m_values;
        s->OnGetDataValue = [values](TKVGraphScatter *, int Index, TKVGraphPt &Pt) {
            if (Index < 0 || size_t(Index) >= values->size())
                return false;
            Pt = (*values)[size_t(Index)];
            return !std::isnan(Pt.X) && !std::isnan(Pt.Y);
        };
        s->OnGetDataRange = [values](TKVGraphScatter *, int &Start, int &Count) {
            Start = 0;
            Count = int(values->size());
        };
        SetPlotCommon(s, this, Graph);
        s->SetSymbols(TKVGRShape(Symbols));
        s->SetDrawLines(DrawLines);
        s->SetSymbolColor(Graph->MapColor(SymbolColor));
        s->SetSymbolBackground(Graph->MapColor(SymbolBackground));
        s->SetFillSymbols(FillSymbol);
        s->SetSymbolSize(SymbolSize);
        s->SetNoClip(DrawLines);
        return s;
    };
    const auto appendHint = [](TKVGraphScatter *S, const QString &Text) {
        if (Text.isEmpty())
            return;
        S->SetHint(S->Hint().isEmpty() ? Text : S->Hint() + QStringLiteral("\r\n") + Text);
    };
    TKVGraphScatter *moved = addPart(false);
    if (showStart) {
        // These colours must be set after addPart, which has just applied the plot's own. The
        // starting curve is left with the plot's colours, so the two can be told apart.
        const TColor shift = Graph->MapColor(ShiftColor);
        moved->SetColor(shift);
        moved->SetSymbolColor(shift);
        moved->SetSymbolBackground(shift);
        TKVGraphScatter *start = addPart(true);
        if (Interaction) {
            appendHint(moved, Interaction->NewValuesText);
            appendHint(start, Interaction->OldValuesText);
        }
    }

    // A marker looks for its value on its source plot if it has one, otherwise on this plot. Kind
    // 0 means the value is an X, anything else a Y.
    for (int i = 0; i < MarkerCount(); ++i) {
        const TQVKPlotMarker &m = *GetMarker(i);
        TQVKXYPlot *target = m.SourcePlot ? m.SourcePlot : this;
        // The current curve is handled first and the starting curve only while exploring, so a
        // marker can label both states at once.
        for (const bool useStart : {false, true}) {
            if (useStart && !showStart)
                break;
            TKVGraphPtArray pts;
            if (m.Kind == 0)
                target->PointsAtX(useStart, pts, m.Value);
            else
                target->PointsAtY(useStart, pts, m.Value);
            AddMarkerLabels(Control, pts, m, useStart);
        }
    }
}

// Points found on this plot itself are labelled directly. Points found on a source plot are only a
// step: one of their coordinates is carried over and looked up on this plot, and the labels go
// where this plot takes that value.
void TQVKXYPlotData::AddMarkerLabels(TKVCustomGraph *Control, const TKVGraphPtArray &Points,
                                     const TQVKPlotMarker &Marker, bool UseStart)
{
    for (const TKVGraphPt &p : Points) {
        if (!Marker.SourcePlot) {
            AddMarkerLabel(Control, Marker, p);
            continue;
        }
        TKVGraphPtArray carried;
        // The first letter of the mode is the coordinate looked up on this plot or taken from the
        // source as the cases spell out. For a source point (3, 7), plmXY searches this plot for Y
        // = 3, plmYX for X = 7, plmYY for Y = 7, and the default for X = 3.
        switch (Marker.LinkMode) {
        case plmYY: PointsAtY(UseStart, carried, p.Y); break;
        case plmXY: PointsAtY(UseStart, carried, p.X); break;
        case plmYX: PointsAtX(UseStart, carried, p.Y); break;
        default: PointsAtX(UseStart, carried, p.X); break;
        }
        for (const TKVGraphPt &c : carried)
            AddMarkerLabel(Control, Marker, c);
    }
}

bool TQVKXYPlotNormal::GetValue(double X, TKVGraphPt &Pt)
{
    if (SamplingBroken)
        return false;
    try {
        // Mu and Sd are evaluated anew for each sample, so the curve follows the problem's current
        // values without a rebuild.
        const double mu = Graph->EvaluateDouble(Mu);
        const double sd = Graph->EvaluateDouble(Sd);
        // A spread that is not positive has no density.
        if (!(sd > 0))
            return false;
        Pt = MakeGraphPt(X, double(NormalDensity(mu, sd, X)));
        return std::isfinite(Pt.Y);
    } catch (const std::exception &) {
        return false;
    }
}

// Unlike the function plot, a blank limit is allowed and simply leaves that side at the control's
// own value, so the curve can be bounded on one side only.
void TQVKXYPlotNormal::GetRange(double &AMin, double &AMax)
{
    if (!CustomLimits)
        return;
    if (!Min.IsEmpty())
        try {
            AMin = Graph->EvaluateDouble(Min);
        } catch (const std::exception &) {
        }
    if (!Max.IsEmpty())
        try {
            AMax = Graph->EvaluateDouble(Max);
        } catch (const std::exception &) {
        }
}

// Draws the line and the axis label for one marked X, each under its own setting. Which is used
// directly as an index into Markers, so it has to be one of the mk constants.
void TQVKXYPlotNormal::AddMarker(TKVCustomGraph *Control, int Which, const QString &Text, double X, double Mu_,
                                 double Sd_)
{
    const Marker &m = Markers[size_t(Which)];
    if (m.ShowLine) {
        auto *s = new TKVGraphScatter(Control);
        // The two points are stored in the part itself, so no data callback is needed. They span
        // the vertical line from the curve down to y = 0 at X.
        s->StoreData = true;
        s->AddDataPoint(-1, X, double(NormalDensity(Mu_, Sd_, X)));
        s->AddDataPoint(-1, X, 0);
        s->SetLineStyle(TKVGRLineStyle(m.LineStyle));
        s->SetColor(m.LineColor);
        s->SetNoRegion(NoRegion);
        s->SetSymbols(grNone);
        s->UseThinLine = true;
    }
    if (m.LabelTick) {
        const QString text = m.IncludeMu ? QStringLiteral("&mu;") + Text : Text;
        if (text.isEmpty())
            return;
        auto *l = new TKVGraphLabel(Control);
        // A little smaller than the other labels, as the axis' own.
        l->SetFont(MakeFont(QStringLiteral("Times New Roman"), 8));
        l->SetText(text);
        l->SetFormula(true);
        l->SetInterpretFunctions(true);
        // The label is tied to the X axis rather than to a plot point, centred under X. The
        // document's offset widens the margin the label already has, and the clamp keeps that sum
        // from overflowing.
        l->SetLocationX(X);
        l->SetLocationY(0);
        l->SetLocationUnits(TKVGraphLocationUnits::XAxis);
        l->SetHAlignment(taCenter);
        l->SetVAlignment(taTop);
        l->SetSymbol(grNone);
        l->SetLabelMargin(l->LabelMargin() + std::clamp(m.Offset, -100000, 100000));
    }
}

// Adds the markers first, then the baseline, and the curve last. The markers need Mu and Sd as
// numbers now, while the curve evaluates them itself when it is sampled.
void TQVKXYPlotNormal::AddToControl(TKVCustomGraph *Control)
{
    PrepareSampling({&Mu, &Sd});
    double mu = 0, sd = 0;
    try {
        mu = Graph->EvaluateDouble(Mu);
        sd = Graph->EvaluateDouble(Sd);
        // Writing the test as !(sd > 0) also catches NaN, which sd <= 0 would let pass.
        if (!(sd > 0) || !std::isfinite(mu) || !std::isfinite(sd))
            throw EConvertError(QStringLiteral("Invalid standard deviation"));
        // Each row pairs a marker with its distance from the mean in standard deviations. With mu
        // = 100 and sd = 15, mkSigNeg2 lands at 100 - 2 * 15 = 70.
        const struct {
            int Which;
            double K;
            const char *Text;
        } sigmas[] = {{mkSigNeg3, -3, "-3&sigma;"}, {mkSigNeg2, -2, "-2&sigma;"}, {mkSigNeg1, -1, "-&sigma;"},
                      {mkMu, 0, "&mu;"},            {mkSig1, 1, "+&sigma;"},     {mkSig2, 2, "+2&sigma;"},
                      {mkSig3, 3, "+3&sigma;"}};
        for (const auto &s : sigmas)
            AddMarker(Control, s.Which, QString::fromUtf8(s.Text), mu + s.K * sd, mu, sd);
    } catch (const std::exception &) {
        // The remaining sigma markers are left out.
    }
    const struct {
        TQVKExpression *Value;
        const QString *Format;
        int Which;
    } extras[] = {{&X1Value, &X1Format, mkX1}, {&X2Value, &X2Format, mkX2}};
    for (const auto &x : extras) {
        if (x.Value->IsEmpty())
            continue;
        // Each of the two values has its own try block, so a failing X1 does not take X2's marker
        // with it. A format that is blank after trimming falls back to the default one.
        try {
            const double v = Graph->EvaluateDouble(*x.Value);
            const QString text =
                Graph->FormatNumber(x.Format->trimmed().isEmpty() ? QStringLiteral("#.--") : *x.Format, v);
            AddMarker(Control, x.Which, text, v, mu, sd);
        } catch (const std::exception &) {
        }
    }
    if (!NoRegion) {
        // An invisible baseline, so that fills under the curve stop at y = 0.
        auto *base = new TKVGraphFunction(Control);
        base->SetFunctionType(ftFofX);
        base->SetNoRegion(false);
        base->SetVisible(false);
        base->OnGetFuncValue = [](TKVGraphFunction *, double X, TKVGraphPt &Pt) {
            Pt = MakeGraphPt(X, 0);
            return true;
        };
        // The baseline uses the same range as the curve, so the two boundaries of a fill end at
        // the same X on both sides.
        base->OnGetFuncRange = [this](TKVGraphFunction *, double &A, double &B, int &) { GetRange(A, B); };
    }
    // The curve's settings are made one by one here instead of through SetPlotCommon, so its title
    // does not become a hint.
    auto *f = new TKVGraphFunction(Control);
    f->SetFunctionType(ftFofX);
    f->OnGetFuncValue = [this](TKVGraphFunction *, double X, TKVGraphPt &Pt) { return GetValue(X, Pt); };
    f->OnGetFuncRange = [this](TKVGraphFunction *, double &A, double &B, int &) { GetRange(A, B); };
    f->SetColor(Graph->MapColor(LineColor));
    f->SetLineStyle(TKVGRLineStyle(LineStyle));
    f->SetNoRegion(NoRegion);
    f->SetVisible(Visible);
}

namespace {

// Paints a histogram plot from the data array's current values.
class TKVPlotHistogramDX : public TKVGraphCustomPlot
{
public:
    TKVPlotHistogramDX(QObject *Owner, TQVKXYPlotHistogram *Plot) : TKVGraphCustomPlot(Owner), m_plot(Plot) {}

    // The values and heights are worked out again on each paint, so the bars show the data array
    // as it stands without rebuilding the part. Nothing is drawn in the mask pass.
    void Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor) override
    {
        if (AsMask || !Visible() || m_plot->Classes.size() > MaxHistogramClasses)
            return;
        (void)MaskColor;
        std::vector<double> values;
        if (!m_plot->GetGraph()->GetArrayValues(m_plot->DataArray, values))
            return;
        std::vector<double> heights, lower, upper;
        // The three results run parallel to Classes. A NaN lower bound marks a class that has
        // nothing to draw, and both the bars and the polygon skip it.
        m_plot->ComputeHeights(values, heights, lower, upper);
        const auto &classes = m_plot->Classes;
        if (m_plot->ShowHistogram)
            for (size_t j = 0; j < classes.size(); ++j) {
                if (std::isnan(lower[j]))
                    continue;
                const int x1 = XToPixel(lower[j]), x2 = XToPixel(upper[j]);
                const int y1 = YToPixel(heights[j]), y2 = YToPixel(0);
                // The corners are put in order because the two ends can map to pixels either way
                // round: x1 = 80 and x2 = 40 must give l = 40 and r = 80 for the rectangle calls.
                const int l = std::min(x1, x2), r = std::max(x1, x2), t = std::min(y1, y2), b = std::max(y1, y2);
                if (classes[j]->FillColor != clNone)
                    Bitmap.fillRect(l, t, r, b, Color32Of(classes[j]->FillColor));
                if (classes[j]->LineColor != clNone)
                    Bitmap.frameRect(l, t, r, b, Color32Of(classes[j]->LineColor));
            }
        if (m_plot->ShowPolygon) {
            std::vector<TFixedPoint> pts;
            for (size_t j = 0; j < classes.size(); ++j) {
                if (std::isnan(lower[j]))
                    continue;
                // The polygon's point sits above the middle of the class. The two fixed-point
                // values are added in 64 bits, since their sum could overflow before the halving
                // brings it back into range.
                pts.push_back({Fixed((std::int64_t(XToFixed(lower[j])) + XToFixed(upper[j])) / 2),
                               YToFixed(heights[j])});
            }
            if (pts.size() > 1)
                DrawStyledPolyline(Bitmap, pts, Color32Of(m_plot->LineColor), TKVGRLineStyle(m_plot->LineStyle), 1.1f);
        }
    }

private:
    // Not owned. The plot has to live as long as this part can still be painted.
    TQVKXYPlotHistogram *m_plot;
};

} // namespace

// Only the part is created here; no data is read until it paints.
void TQVKXYPlotHistogram::AddToControl(TKVCustomGraph *Control)
{
    auto *h = new TKVPlotHistogramDX(Control, this);
    h->SetVisible(Visible);
    h->SetNoClip(false);
    h->SetNoRegion(false);
    h->SetColor(0);
}

// ---- label, shape, region -------------------------------------------------------

void TQVKXYLabel::AddToControl(TKVCustomGraph *Control)
{
    if (Resolver) {
        // The resolver must know the problem before it collects the available objects, so this
        // assignment has to come first.
        Resolver->TQVKNamedObject::Problem = static_cast<TQVKNamedObject *>(Graph)->Problem;
        Resolver->BuildAvailableObjects();
    }
    try {
        double x = 0, y = 0;
        int margin = 0;
        TQVKValue vx, vy;
        switch (Units) {
        case 2: {
            TKVGraphPt p;
            // If the plots do not cross, the point comes back as NaN and the check after the
            // switch leaves the label out without logging anything.
            Graph->FindPlotIntersection(PlotInt1, PlotInt2, p);
            x = p.X;
            y = p.Y;
            break;
        }
        case 3:
        case 4:
            Graph->Evaluate(LocationX, vx);
            Graph->Evaluate(LocationY, vy);
            // For a label tied to an axis, LocationX is the position along that axis, whichever
            // axis it is, and LocationY is the distance from it. Units 4 with 5 and 12 gives y = 5
            // and a margin of 12, while x stays 0.
            if (Units == 3)
                x = XOf(vx);
            else
                y = XOf(vx);
            // The clamp comes before the cast because converting a double outside int's range is
            // undefined.
            margin = int(std::nearbyint(std::clamp(YOf(vy), -1e6, 1e6)));
            break;
        default:
            Graph->Evaluate(LocationX, vx);
            Graph->Evaluate(LocationY, vy);
            x = XOf(vx);
            y = YOf(vy);
            break;
        }
        if (std::isnan(x) || std::isnan(y))
            return;
        const int flags = Formula ? 16 : 0;
        auto *l = new TKVGraphLabel(Control);
        l->SetText(Formula ? Graph->Expand(Text, 16) : Graph->Expand(Text));
        l->SetFont(MakeFont(QStringLiteral("Times New Roman"), 10, Graph->MapColor(LabelColor)));
        l->SetLocationX(x);
        l->SetLocationY(y);
        // Indexed by Units. An intersection, entry 2, has already been turned into a plot point
        // above, so it uses plot coordinates just like entry 0.
        static const TKVGraphLocationUnits units[] = {TKVGraphLocationUnits::PlotCoords,
                                                      TKVGraphLocationUnits::GraphPercent,
                                                      TKVGraphLocationUnits::PlotCoords, TKVGraphLocationUnits::XAxis,
                                                      TKVGraphLocationUnits::YAxis};
        l->SetLocationUnits(units[std::min<int>(Units, 4)]);
        if (Units >= 3)
            l->SetLabelMargin(l->LabelMargin() + margin);
        l->SetHAlignment(TAlignment(HAlign));
        l->SetVAlignment(TKVVAlignment(VAlign));
        l->SetSymbol(TKVGRShape(Symbol));
        l->SetFillSymbol(FillSymbol);
        l->SetSymbolColor(Graph->MapColor(SymbolColor));
        l->SetSymbolBackground(Graph->MapColor(SymbolBackground));
        l->SetSymbolSize(Size);
        l->SetFormula(Formula);
        l->SetInterpretFunctions(InterpretFunctions);
        l->SetExtendToXAxis(ExtendX);
        l->SetExtendToYAxis(ExtendY);
        l->SetLabelXAxis(LabelX);
        l->SetLabelYAxis(LabelY);
        l->SetLabelX(Graph->Expand(LabelXText, flags));
        l->SetLabelY(Graph->Expand(LabelYText, flags));
    } catch (const std::exception &e) {
        // The error is logged and swallowed, so one bad label does not keep the rest of the graph
        // from being built.
        Graph->Log(QStringLiteral("Error creating graph label <%1> for graph %2.").arg(Text, Graph->Name()));
        Graph->Log(ErrorText(e));
    }
}

// Evaluates the vertices in order and caches them, as BuildPoints does for a data plot. Order
// matters because an expression may refer to vertices built before it. The handler reads the local
// list by reference, which works because the resolver never leaves this function and the list is
// moved out only after the last evaluation.
void TQVKXYShape::BuildVertices()
{
    if (!m_vertices.empty())
        return;
    TKVGraphPtArray v;
    v.reserve(Points.size());
    // "@n.x" and "@n.y" read the vertices built so far (0 for later ones).
    std::unique_ptr<TQVKSDGrapher> resolver = MakeGraphResolver(dynamic_cast<TQVKXYGraph *>(Graph));
    resolver->VertexHandler = [&v, this](int N, const QString &Member, TQVKValue &Value) {
        if (N < 1 || N > PointCount())
            return false;
        const bool isX = Member.compare(QLatin1String("x"), Qt::CaseInsensitive) == 0;
        if (!isX && Member.compare(QLatin1String("y"), Qt::CaseInsensitive) != 0)
            return false;
        // N counts from 1 and refers to vertices, not rows, so a row that expands to an array
        // shifts the numbers after it. With three vertices built, vertex 2 reads v[1], and vertex
        // 5 of a five-row shape reads as (0, 0).
        const TKVGraphPt p = size_t(N) <= v.size() ? v[size_t(N) - 1] : TKVGraphPt{0, 0};
        Value = TQVKValue::FromReal(isX ? p.X : p.Y);
        return true;
    };
    for (const auto &p : Points) {
        try {
            TQVKValue xv, yv;
            p->X.Problem = Graph->ExprProblem();
            p->Y.Problem = Graph->ExprProblem();
            // Only here (and in the condition) can "@1.x" name a vertex.
            const TQVKNumberedObjectsScope numberedX(&p->X), numberedY(&p->Y);
            EvaluateWithResolver(p->X, resolver.get(), xv);
            // A single ordered pair in X can supply both coordinates when Y is blank: (3, 4) gives
            // x = 3 and y = 4. The Y part has to be taken first, because the next line overwrites
            // xv.
            if (xv.IsOrderedPair() && p->Y.IsEmpty()) {
                yv = xv.AsOrderedPair().Item2;
                xv = TQVKValue(xv.AsOrderedPair().Item1);
            } else {
                EvaluateWithResolver(p->Y, resolver.get(), yv);
                // When both fields are filled, a pair in X gives only its first item and a pair in
                // Y only its second.
                if (xv.IsOrderedPair())
                    xv = TQVKValue(xv.AsOrderedPair().Item1);
                if (yv.IsOrderedPair())
                    yv = TQVKValue(yv.AsOrderedPair().Item2);
            }
            if (xv.IsArray() || yv.IsArray()) {
                // Here one side may be an array and the other a plain number, since ItemOr hands
                // the number back for every index. Indexes past the end of a shorter array become
                // NaN.
                const int n = 1 + std::max(xv.HighBound(), yv.HighBound());
                for (int j = 0; j < n; ++j)
                    v.push_back(MakeGraphPt(ItemOr(xv, j), ItemOr(yv, j)));
            } else {
                v.push_back(MakeGraphPt(xv.ToReal(), yv.ToReal()));
            }
        } catch (const std::exception &) {
            v.push_back(MakeGraphPt(NaN, NaN));
        }
    }
    m_vertices = std::move(v);
}

void TQVKXYShape::AddToControl(TKVCustomGraph *Control)
{
    try {
        BuildVertices();
        // One vertex that could not be computed drops the whole shape, because an outline with a
        // missing corner would be a different figure. This happens before the part is created, so
        // nothing half built is left behind.
        for (const TKVGraphPt &p : m_vertices)
            if (std::isnan(p.X) || std::isnan(p.Y))
                return;
        auto *s = new TKVGraphShape(Control);
        bool cond = false;
        if (!CondExpr.IsEmpty())
            try {
                std::unique_ptr<TQVKSDGrapher> resolver = MakeGraphResolver(dynamic_cast<TQVKXYGraph *>(Graph));
                resolver->VertexHandler = [this](int N, const QString &Member, TQVKValue &Value) {
                    // All vertices are known by now, so the limit is their real number and each
                    // one reads its final value, unlike the handler used while they were being
                    // built.
                    if (N < 1 || N > int(m_vertices.size()))
                        return false;
                    const bool isX = Member.compare(QLatin1String("x"), Qt::CaseInsensitive) == 0;
                    if (!isX && Member.compare(QLatin1String("y"), Qt::CaseInsensitive) != 0)
                        return false;
                    const TKVGraphPt &p = m_vertices[size_t(N) - 1];
                    Value = TQVKValue::FromReal(isX ? p.X : p.Y);
                    return true;
                };
                TQVKValue v;
                CondExpr.Problem = Graph->ExprProblem();
                const TQVKNumberedObjectsScope numbered(&CondExpr);
                EvaluateWithResolver(CondExpr, resolver.get(), v);
                cond = v.ToBoolean();
            } catch (const std::exception &) {
                // A condition that cannot be evaluated counts as not met, so the shape keeps its
                // ordinary colours.
                cond = false;
            }
        const TColor line = cond ? CondLineColor : LineColor;
        const TColor fill = cond ? CondFillColor : FillColor;
        // clNone switches the outline or the fill off altogether. It is not a colour to draw with,
        // so it is kept away from Color32Of.
        s->SetOutlined(line != clNone);
        if (line != clNone)
            s->SetLineColor(Color32Of(line));
        s->SetFilled(fill != clNone);
        if (fill != clNone)
            s->SetFillColor(Color32Of(fill));
        s->SetVisible(Visible);
        for (const TKVGraphPt &p : m_vertices)
            s->AddPoint(p);
        s->SetHint(Graph->Expand(Title).trimmed());
    } catch (const std::exception &e) {
        QString d;
        GetDescription(d);
        Graph->Log(QStringLiteral("Error creating graph shape <%1> for graph %2.").arg(d, Graph->Name()));
        Graph->Log(ErrorText(e));
    }
}

void TQVKXYRegion::AddToControl(TKVCustomGraph *Control)
{
    try {
        double x = 0, y = 0;
        // The location counts only if both fields are filled; with either one blank the region
        // starts from (0, 0).
        if (!LocationX.IsEmpty() && !LocationY.IsEmpty()) {
            x = Graph->EvaluateDouble(LocationX);
            y = Graph->EvaluateDouble(LocationY);
        }
        auto *r = new TKVGraphRegion(Control);
        r->SetLocationX(x);
        r->SetLocationY(y);
        // Twice the document's offsets; beyond any screen they stop growing.
        r->SetOffsetX(2 * std::clamp(XOff, -100000, 100000));
        r->SetOffsetY(2 * std::clamp(YOff, -100000, 100000));
        r->SetColor(Graph->MapColor(Color));
    } catch (const std::exception &e) {
        QString d;
        GetDescription(d);
        Graph->Log(QStringLiteral("Error creating graph region <%1> for graph %2.").arg(d, Graph->Name()));
        Graph->Log(ErrorText(e));
    }
}

// ---- the graph ------------------------------------------------------------------

TQVKXYGraphControl *TQVKXYGraph::ControlOf(QObject *Control)
{
    // Accepts either the control itself or the widget that shows it, because CreateControl hands
    // out the widget. Anything else, null included, gives null.
    if (auto *c = qobject_cast<TQVKXYGraphControl *>(Control))
        return c;
    if (auto *w = qobject_cast<TKVGraphWidget *>(Control))
        return qobject_cast<TQVKXYGraphControl *>(w->Graph());
    return nullptr;
}

// The stored pointer is a guarded one, so this returns null once the control has been destroyed.
TQVKXYGraphControl *TQVKXYGraph::DisplayControl() const
{
    return qobject_cast<TQVKXYGraphControl *>(m_displayControl.data());
}

// Makes the control and wraps it in a widget, and it is the widget that is returned. Without a
// problem the control keeps its own number formatting settings. The size set here is only a start;
// ConfigureControl asks for the real one.
QObject *TQVKXYGraph::CreateControl(QObject *, const QString &, const QString &PropertyName)
{
    auto *control = new TQVKXYGraphControl();
    if (IQVKProblem *p = ExprProblem()) {
        control->SIComma = p->SICommaFormatting();
        control->SICommaDecimal = p->SICommaDecimal();
        control->CurrencyType = int(p->CurrencyType());
    }
    control->PropertyName = PropertyName;
    // The printing control is remembered apart from the one on screen, so printing does not make
    // the graph lose track of what the user is looking at.
    if (IsPrinting())
        m_printControl = control;
    else
        m_displayControl = control;
    m_controls.push_back(control);
    control->SetColor(0xFFFFFF);
    auto *widget = new TKVGraphWidget(control);
    widget->setAccessibleName(Name().isEmpty() ? QStringLiteral("Graph") : Name());
    widget->resize(200, 200);
    return widget;
}

namespace {

// Both tables are indexed by Size, so xyCustom has to be handled before the lookup. The second
// table holds width and height pairs.
constexpr int NormalSides[] = {105, 150, 230, 320};
constexpr int Ti82Sizes[][2] = {{105, 70}, {150, 100}, {230, 140}, {320, 210}};

// Custom sizes are kept within what a page can show.
int ClampSide(int V) { return std::clamp(V, 10, 4000); }

} // namespace

// Brings a control fully in line with the graph's settings and can be run repeatedly on the same
// one, which is why the old parts are cleared first. The axes are set up before any component is
// added, since marker labels compare their points with the axis limits. The notification comes at
// the very end, when everything is in place.
void TQVKXYGraph::ConfigureControl(TQVKXYGraphControl *C, bool WithZoomButton)
{
    const bool zoomX = C->Enlarged && XAxis.EnlargedTicks;
    const bool zoomY = C->Enlarged && YAxis.EnlargedTicks;
    TKVGraphAxis *ax = C->AxisX(), *ay = C->AxisY(), *alt = C->AltAxisY();

    // 1-2
    C->ClearParts(-1);
    alt->SetVisible(false);
    ay->SetVisible(!HideYAxis);
    ax->SetVisible(!HideXAxis);
    // The tick builder reads this flag later, when the axis asks for its ticks, to choose between
    // the normal and the enlarged settings.
    ax->Zoomed = zoomX;
    ay->Zoomed = zoomY;

    // 3
    const TKVEqFont titleFont = MakeFont(QStringLiteral("Times New Roman"), 10);
    C->SetTitleFont(titleFont);
    const TKVEqFont axisTitleFont = MakeFont(titleFont.Name, 9);
    int w, h;
    // Style 1 has a fixed look: no grid, no axis titles, an outline and its own sizes. The
    // document's arrow, title and label spacing settings are used only in the other branch.
    if (Style == 1) {
        C->SetIsotropic(false);
        C->SetSquareGraph(false);
        if (Size == xyCustom) {
            w = CustomWidth;
            h = CustomHeight;
        } else {
            w = Ti82Sizes[Size][0];
            h = Ti82Sizes[Size][1];
        }
        C->SetShowGrid(false);
        for (TKVGraphAxis *a : {ax, ay, alt}) {
            a->SetLabelFont(MakeFont(QStringLiteral("Courier New"), 8));
            a->SetShowMaxArrow(false);
            a->SetTitleFont(axisTitleFont);
            a->SetLabelSpacing(0);
            a->SetTitle(QString());
        }
        C->SetMargins(6, 15, 15, 2);
        C->SetShowOutline(true);
        C->SetOutlineColor(0);
        ax->SetTickStyle(tkInverted);
        ay->SetTickStyle(tkInverted);
        alt->SetTickStyle(tkNormal);
    } else {
        C->SetIsotropic(!Anisotropic);
        C->SetSquareGraph(SquareGraph);
        if (Size == xyCustom) {
            w = CustomWidth;
            h = CustomHeight;
        } else {
            w = h = NormalSides[Size];
        }
        C->SetShowGrid(Grid);
        for (TKVGraphAxis *a : {ax, ay, alt}) {
            a->SetLabelFont(MakeFont(QStringLiteral("Arial"), 8));
            a->SetTitleFont(axisTitleFont);
            a->SetTickStyle(tkNormal);
        }
        ax->SetShowMaxArrow(XMaxArrow);
        ay->SetShowMaxArrow(YMaxArrow);
        alt->SetShowMaxArrow(YMaxArrow);
        ax->SetShowMinArrow(XMinArrow);
        ay->SetShowMinArrow(YMinArrow);
        alt->SetShowMinArrow(YMinArrow);
        // A spacing of 0 stands for hidden labels. The enlarged view has its own hide setting, so
        // an axis with HideXTicks set can still show labels when enlarged if HideTicksEnlarged is
        // off.
        ax->SetLabelSpacing((zoomX ? XAxis.HideTicksEnlarged : HideXTicks)
                                ? 0
                                : (zoomX ? XAxis.LabelSpacingEnlarged : XAxis.LabelSpacing));
        ay->SetLabelSpacing((zoomY ? YAxis.HideTicksEnlarged : HideYTicks)
                                ? 0
                                : (zoomY ? YAxis.LabelSpacingEnlarged : YAxis.LabelSpacing));
        alt->SetLabelSpacing(ay->LabelSpacing());
        C->SetMargins(17, 17, 17, 17);
        C->SetShowOutline(false);
        ax->SetTitle(Expand(XAxis.Title));
        ay->SetTitle(Expand(YAxis.Title));
        alt->SetTitle(Expand(YAxis.Title));
    }
    w = ClampSide(w);
    h = ClampSide(h);
    // A drawing answer's palette docked under the plot keeps its room.
    if (C->Editing() && C->Palette())
        h += C->Palette()->ClientHeight();
    // An enlarged control keeps the size it was given. Otherwise a resize is requested only when
    // the size really differs, so configuring again with the same settings asks for nothing.
    if (!C->Enlarged && (C->Width() != w || C->Height() != h))
        C->RequestResize(w, h);

    // 4
    C->SetTitlePosition(TitleAtTop ? tpTop : tpBottom);
    C->SetGridColor(0xCCCCCC);
    C->SetTitle(Expand(GraphTitle));

    // 5
    const TColor axisColor = 0x404040;
    ax->SetColor(axisColor);
    ay->SetColor(axisColor);
    alt->SetColor(axisColor);
    const double xmin = EvaluateSetting(XAxis.Min, QStringLiteral("xmin"));
    const double xmax = EvaluateSetting(XAxis.Max, QStringLiteral("xmax"));
    const double xts = zoomX ? EvaluateSetting(XAxis.TickSpacingEnlarged, QStringLiteral("x enlarged view tick spacing"))
                             : EvaluateSetting(XAxis.TickSpacing, QStringLiteral("x tick spacing"));
    const double ymin = EvaluateSetting(YAxis.Min, QStringLiteral("ymin"));
    const double ymax = EvaluateSetting(YAxis.Max, QStringLiteral("ymax"));
    const double yts = zoomY ? EvaluateSetting(YAxis.TickSpacingEnlarged, QStringLiteral("y enlarged view tick spacing"))
                             : EvaluateSetting(YAxis.TickSpacing, QStringLiteral("y tick spacing"));
    ax->SetMinimum(xmin);
    ax->SetMaximum(xmax);
    ax->SetTickSpacing(xts);
    ax->SetAltTitlePos(XAxis.Alt);
    ay->SetMinimum(ymin);
    ay->SetMaximum(ymax);
    ay->SetTickSpacing(yts);
    ay->SetAltTitlePos(YAxis.Alt);
    alt->SetMinimum(EvaluateSetting(YAxis.Min, QStringLiteral("ymin")));
    alt->SetMaximum(EvaluateSetting(YAxis.Max, QStringLiteral("ymax")));
    alt->SetTickSpacing(yts);

    // 6
    ax->SetValueFormat(zoomX ? XAxis.FormatEnlarged : XAxis.Format);
    ay->SetValueFormat(zoomY ? YAxis.FormatEnlarged : YAxis.Format);
    alt->SetValueFormat(YAxis.Format);
    // Like the tick builders below, this callback holds a pointer to the graph, and
    // DropControlParts takes it away again.
    C->OnFormatNumber = [this](TKVCustomGraph *, double V, const QString &Format) { return FormatNumber(Format, V); };

    // 7
    ax->SetLocation(TKVGraphAxisOrigin(XAxis.Location));
    ay->SetLocation(TKVGraphAxisOrigin(YAxis.Location));
    alt->SetLocation(aoMaximum);
    ax->SetOrigin(TKVGraphAxisOrigin(zoomX ? XAxis.LabelOriginEnlarged : XAxis.LabelOrigin));
    ay->SetOrigin(TKVGraphAxisOrigin(zoomY ? YAxis.LabelOriginEnlarged : YAxis.LabelOrigin));
    alt->SetOrigin(TKVGraphAxisOrigin(YAxis.LabelOrigin));

    // 8: the extra ticks, and the histogram's class labels on X.
    ax->ClearTickList();
    ay->ClearTickList();
    // Nothing is built at this point: the lambda is copied into both axis callbacks and runs when
    // an axis needs its ticks, so it sees the settings and values of that moment.
    const auto buildTicks = [this](TKVGraphAxis *Sender, TKVGraphTickList *List, bool &ProcessDefault, bool IsX) {
        const TQVKXYAxisSettings &s = IsX ? XAxis : YAxis;
        const bool hidden = (Sender->Zoomed && s.EnlargedTicks) ? s.HideTicksEnlarged : (IsX ? HideXTicks : HideYTicks);
        // Hiding the ticks turns off only the regular ones; the extra ticks listed below are still
        // added.
        ProcessDefault = !hidden;
        for (const auto &t : IsX ? XTicks : YTicks) {
            try {
                const double v = EvaluateDouble(t->Value);
                QString label;
                // The label comes from the first of these that is given: the tick's own text, the
                // tick's format, the axis format, and last the default format.
                if (!t->TickLabel.isEmpty())
                    label = Expand(t->TickLabel);
                else
                    label = FormatNumber(!t->Format.trimmed().isEmpty() ? t->Format
                                         : !s.Format.isEmpty()         ? s.Format
                                                                       : QStringLiteral("#.--"),
                                         v);
                List->AddTick(label, TAlignment(t->Align), v, TKVGraphTickType(t->TickType), t->HideGrid);
            } catch (const std::exception &) {
                // A tick that cannot be placed is left out.
            }
        }
        if (!IsX)
            return;
        for (TQVKXYPlot *p : Plots) {
            auto *h = dynamic_cast<TQVKXYPlotHistogram *>(p);
            // The same limits as in the histogram's painting, so no class labels appear under bars
            // that are not drawn.
            if (!h || !h->Visible || h->Classes.size() > MaxHistogramClasses)
                continue;
            for (const auto &c : h->Classes) {
                if (c->IsEmpty() || c->DataLabel.isEmpty())
                    continue;
                try {
                    // The label sits at the middle of the class and asks for no grid line. A class
                    // whose midpoint cannot be computed loses only its own label.
                    List->AddTick(Expand(c->DataLabel), taCenter, c->Midpoint(this), ttMajor, true);
                } catch (const std::exception &) {
                }
            }
        }
    };
    ax->OnBuildTickList = [buildTicks](TKVGraphAxis *S, TKVGraphTickList *L, bool &D) { buildTicks(S, L, D, true); };
    ay->OnBuildTickList = [buildTicks](TKVGraphAxis *S, TKVGraphTickList *L, bool &D) { buildTicks(S, L, D, false); };

    // 9: region fills need every plot's boundary, hidden or not.
    const bool allPlots = !Regions.empty();
    // Plots that are hidden but built for the regions carry their Visible setting into the part,
    // so they bound a fill without being drawn.
    for (TQVKXYPlot *p : Plots)
        if (p->Visible || allPlots)
            p->AddToControl(C);
    for (TQVKXYLabel *l : Labels)
        if (l->Visible)
            l->AddToControl(C);
    for (TQVKXYRegion *r : Regions)
        if (r->Visible)
            r->AddToControl(C);
    for (TQVKXYShape *s : Shapes)
        if (s->Visible)
            s->AddToControl(C);
    if (m_dataGraph)
        m_dataGraph->AddToControl(C);

    // 10
    if (WithZoomButton) {
        SetupZoomButton(C);
    } else {
        // The control may have been configured with a zoom button before, so its handler and title
        // margins have to be taken back explicitly.
        C->OnDblClick = nullptr;
        C->TitleMarginLeft = 0;
        C->TitleMarginRight = 0;
    }
    // 12: the plot click opens the graph's tools.
    if (HasDataGraph() || HasInteractivePlots())
        C->OnPlotClick = [this](TQVKXYGraphControl *Sender, double X, double Y) { ControlPlotClick(Sender, X, Y); };
    else
        C->OnPlotClick = nullptr;

    // 13
    if (!DrawObjects.empty())
        LoadDrawObjects(C->Manager());
    C->GraphChanged();
}

// Detaches the graph from its screen and print controls by removing the parts, the tick builders
// and the number formatter, which point back to the graph and its components. A control that no
// longer exists is skipped, because its guarded pointer is null.
void TQVKXYGraph::DropControlParts()
{
    for (const QPointer<QObject> &c : {m_displayControl, m_printControl})
        if (auto *control = qobject_cast<TQVKXYGraphControl *>(c.data())) {
            control->ClearParts(-1);
            control->AxisX()->OnBuildTickList = nullptr;
            control->AxisY()->OnBuildTickList = nullptr;
            control->OnFormatNumber = nullptr;
        }
}

// Recreates the stored drawing on the manager. Clearing first keeps a repeated configuration from
// doubling the objects, and without a manager there is nothing to do.
void TQVKXYGraph::LoadDrawObjects(TGraphManager *Manager)
{
    if (!Manager)
        return;
    Manager->ClearAll();
    for (const auto &o : DrawObjects) {
        // Each object is created in its own try block, so one that fails is logged and the others
        // still appear.
        try {
            if (IEditableGraphObject *g = o->CreateDrawnObject(Manager))
                if (auto *part = dynamic_cast<TKVGraphPart *>(g->GetComponent()))
                    part->SetTag(0);
        } catch (const std::exception &e) {
            Log(ErrorText(e));
        }
    }
    // A tool is chosen only when there are objects to work on, and not in review mode.
    if (!DrawObjects.empty() && !IsReviewMode())
        Manager->SelectTool(1);
}
