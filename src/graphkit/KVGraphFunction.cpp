/*
 * Draws function curves and data series, and keeps what was drawn so that DistanceTo can measure a
 * mouse position against it. A function is sampled over the range from GetRange; Paint joins
 * neighbouring defined samples, narrows the border of a gap by bisection and, if asked, replaces
 * the chord across an asymptote by two branches leaving the plot. A scatter takes its points from
 * its own list or from handlers, and draws them as runs of lines, as symbols or both. Since
 * DistanceTo works on stored pixels, it depends on an earlier Paint and does not evaluate the
 * function or data again.
 */
#include "graphkit/KVGraphFunction.h"

#include "graphkit/GraphUtils.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double Inf = std::numeric_limits<double>::infinity();

// The arrow points of one paint: the first two and the last two recorded.
struct ArrowPoints
{
    TFixedPoint A[4];
    int N = 0;
    // The first two points stay and the last two slide along: after P1 to P5 the array holds P1,
    // P2, P4, P5. With fewer than four points the slots are filled in order, and Paint spreads
    // them out before use.
    void Add(TFixedPoint P)
    {
        if (N < 4) {
            A[N++] = P;
        } else {
            A[2] = A[3];
            A[3] = P;
        }
    }
};

} // namespace

// What Paint and HandleAsymptote share during one pass: the target, the recorded arrow points and
// the slope of the last chord.
struct TKVGraphFunction::PaintState
{
    Bitmap32 &Bitmap;
    bool Arrows;
    ArrowPoints Points;
    // Zero means no slope known yet; the sign test in HandleAsymptote then fails, so the first
    // chord is never taken for an asymptote.
    double PrevSlope = 0;
    void Arrow(TFixedPoint P)
    {
        if (Arrows)
            Points.Add(P);
    }
};

TKVGraphFunction::TKVGraphFunction(QObject *AOwner)
    : TKVGraphCustomPlot(AOwner)
{
}

#define FUNC_SETTER(Name, Type, field)                                                                         \
    void TKVGraphFunction::Set##Name(Type V)                                                                   \
    {                                                                                                          \
        if (field == V)                                                                                        \
            return;                                                                                            \
        field = V;                                                                                             \
        Changed();                                                                                             \
    }
FUNC_SETTER(FunctionType, TKVGraphFunctionType, m_functionType)
FUNC_SETTER(CheckAsymptote, bool, m_checkAsymptote)
FUNC_SETTER(ArrowBegin, bool, m_arrowBegin)
FUNC_SETTER(ArrowEnd, bool, m_arrowEnd)
#undef FUNC_SETTER

void TKVGraphFunction::GetRange(double &TMin, double &TMax, int &N)
{
    // Infinite limits leave the range to the axis in the clipping below. For a parametric curve
    // nothing clips them, and Paint gives up unless the handler sets finite ones.
    TMin = -Inf;
    TMax = Inf;
    N = 100;
    if (OnGetFuncRange)
        OnGetFuncRange(this, TMin, TMax, N);
    // A parameter has no axis to be clipped to or counted along, so the handler's range and sample
    // count stand.
    if (m_functionType == ftFofT)
        return;
    TKVGraphAxis *axis = m_functionType == ftFofX ? GetXAxis() : GetYAxis();
    TMin = std::max(axis->Minimum(), TMin);
    TMax = std::min(axis->Maximum(), TMax);
    // One sample per pixel column (row) of the span.
    const long long span = std::llabs(
        static_cast<long long>(axis->ValueToPixel(TMax)) - static_cast<long long>(axis->ValueToPixel(TMin)));
    // Replaces whatever count the handler gave. A span from pixel 50 to pixel 250 gives 201
    // samples, which are 200 steps of one pixel on a linear axis.
    N = int(std::min<long long>(span + 1, std::numeric_limits<int>::max()));
}

// Presets the independent coordinate, so a handler for y = f(x) has only to fill in Y. A missing
// handler, a false result and an exception all count as undefined, which the callers treat as a
// gap. Pt is overwritten even then.
bool TKVGraphFunction::Evaluate(double T, TKVGraphPt &Pt)
{
    Pt = TKVGraphPt{0, 0};
    if (m_functionType == ftFofX)
        Pt.X = T;
    else if (m_functionType == ftFofY)
        Pt.Y = T;
    if (!OnGetFuncValue)
        return false;
    try {
        return OnGetFuncValue(this, T, Pt);
    } catch (...) {
        return false;
    }
}

// Narrows [A, B] down to the border of the defined piece. KeepB: B is the
// defined end (a start after a gap), else A is. Edge receives the last
// defined point met and is left alone when none was.
void TKVGraphFunction::Bisect(double A, double B, bool KeepB, TKVGraphPt &Edge)
{
    // The tolerance is relative for large parameters and never below 1e-9: ends near 1000 stop at
    // a width of 1e-6. The limit of 50 halvings ends the loop in any case.
    const double tol = std::max(std::max(std::fabs(A), std::fabs(B)) * 1e-9, 1e-9);
    for (int k = 0; k < 50 && std::fabs(A - B) > tol; ++k) {
        const double m = (A + B) / 2;
        TKVGraphPt p;
        const bool ok = Evaluate(m, p);
        // The midpoint replaces the end that has the same state. For a root defined from 0 up,
        // with A = -1, B = 1 and KeepB true, the midpoint 0 is defined and becomes B, then -0.5 is
        // undefined and becomes A.
        if (ok == KeepB) {
            B = m;
        } else {
            A = m;
        }
        if (ok)
            Edge = p;
    }
}

// Both samples defined, the pen at Prev. True when an asymptote lies between
// them and the two branches running off towards it have been drawn instead
// of the chord.
bool TKVGraphFunction::HandleAsymptote(PaintState &S, double TPrev, double T, double Dt, const TKVGraphPt &Prev,
                                       const TKVGraphPt &Cur)
{
    // A vertical step has no slope. This return and the next leave PrevSlope as it was, so the
    // next chord is compared with the last usable one.
    if (Cur.X == Prev.X)
        return false;
    double slope = (Cur.Y - Prev.Y) / (Cur.X - Prev.X);
    if (!std::isfinite(slope))
        return false; // an arithmetic failure: no asymptote
    bool handled = false;
    try {
        handled = [&] {
            // An asymptote needs the chord to turn against the previous one while the curve on
            // both sides still runs the old way. For 1/x at -1.5, -0.5 and 0.5 the chords have
            // slopes -1.33 and 4, but the curve falls at both ends of the second. For x squared at
            // -1.2, -0.2 and 0.8 the chord also turns, yet the curve falls at one end and rises at
            // the other, so it is a plain minimum.
            if (slope * S.PrevSlope >= 0)
                return false;
            // Looks a thousandth of a step away, and twice as far if that point is undefined.
            auto probe = [&](double From, double Step, TKVGraphPt &P) {
                return Evaluate(From + Step, P) || Evaluate(From + 2 * Step, P);
            };
            TKVGraphPt pb, pa;
            // Both probes lie on the outer sides, before TPrev and after T, so the local slopes
            // are not measured across the suspected asymptote.
            if (!probe(TPrev, -0.001 * Dt, pb))
                return false;
            const double s1 = (Prev.Y - pb.Y) / (Prev.X - pb.X);
            if (!std::isfinite(s1) || !(s1 * S.PrevSlope > 0))
                return false;
            if (!probe(T, 0.001 * Dt, pa))
                return false;
            const double s2 = (pa.Y - Cur.Y) / (pa.X - Cur.X);
            if (!std::isfinite(s2) || !(s1 * s2 > 0))
                return false;

            TKVGraphAxis *ax = GetGraph()->AxisX();
            TKVGraphAxis *ay = GetYAxis();
            // The first candidate that lies beyond the plot in the direction
            // the branch runs; null when none does.
            auto beyond = [&](const TKVGraphPt &Near, const TKVGraphPt &Probe, double From, double Step,
                              TKVGraphPt &Out) {
                // The direction from the probe to the near sample tells where the branch is
                // heading, and only the two limits on that side count.
                const bool xUp = Near.X > Probe.X, yUp = Near.Y > Probe.Y;
                const double xLim = xUp ? ax->Maximum() : ax->Minimum();
                const double yLim = yUp ? ay->Maximum() : ay->Minimum();
                // Tries the sample itself, then tenths of the way to the other sample, up to nine.
                // For 1/x from -0.5 towards 0.5 with a lower limit of -4, the values -2, -2.5 and
                // -3.33 are inside and -5 at -0.2 is taken.
                for (int k = 0; k <= 9; ++k) {
                    TKVGraphPt p = Near;
                    if (k > 0)
                        Evaluate(From + Step * k / 10, p); // used whatever the handler says
                    const bool out = (xUp ? p.X > xLim : p.X < xLim) || (yUp ? p.Y > yLim : p.Y < yLim);
                    if (out) {
                        Out = p;
                        return true;
                    }
                }
                return false;
            };
            TKVGraphPt edge;
            // The pen is still at Prev, so the first branch simply continues from there.
            if (beyond(Prev, pb, TPrev, T - TPrev, edge)) {
                const TFixedPoint f = ToFixed(edge);
                LineToIfMoved(S.Bitmap, f.X, f.Y);
                S.Arrow(f);
            }
            // The step is negative, so the search walks back from T. The branch is drawn from
            // outside inwards, which leaves the pen at Cur for the next chord.
            if (beyond(Cur, pa, T, -(T - TPrev), edge)) {
                const TFixedPoint f = ToFixed(edge), c = ToFixed(Cur);
                MoveToFixed(S.Bitmap, f.X, f.Y);
                LineToIfMoved(S.Bitmap, c.X, c.Y);
                S.Arrow(f);
                S.Arrow(c);
            }
            // The chord's slope means nothing across an asymptote; zero keeps the next chord from
            // being tested against it.
            slope = 0;
            return true;
        }();
    } catch (...) {
        // After an exception the caller draws the ordinary chord.
        handled = false;
    }
    S.PrevSlope = slope;
    return handled;
}

void TKVGraphFunction::Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor)
{
    if (!Visible() && !AsMask)
        return;
    if (!GetGraph())
        return;
    double tMin, tMax;
    int n;
    GetRange(tMin, tMax, n);
    // One sample would make the division for dt fail, and an infinite range has no usable step.
    if (n <= 1 || !std::isfinite(tMin) || !std::isfinite(tMax))
        return;
    const double dt = (tMax - tMin) / (n - 1);
    // One slot per sample, all marked undefined at first, so that gaps stay recognisable to
    // DistanceTo.
    Pixels.assign(std::size_t(n), QPoint(Undefined, Undefined));

    const Color32 pen = AsMask ? MaskColor : Color32Of(Color());
    SetLineStylePattern(Bitmap, AsMask ? grSolid : LineStyle(), pen);
    PaintState s{Bitmap, m_arrowBegin || m_arrowEnd, {}, 0};
    try {
        bool drawing = false;
        double tPrev = tMin;
        TKVGraphPt prev, prevPrev;
        bool lastOk = false;
        for (int i = 0; i < n; ++i) {
            // Computed from the index instead of adding dt repeatedly, so rounding errors do not
            // pile up along the curve.
            const double t = tMin + i * dt;
            TKVGraphPt cur;
            const bool ok = Evaluate(t, cur);
            if (ok)
                Pixels[std::size_t(i)] = QPoint(XToPixel(cur.X), YToPixel(cur.Y));
            if (!ok) {
                if (drawing) {
                    // End before the gap: the last defined parameter.
                    TKVGraphPt edge = prev;
                    // The edge starts as the last defined sample, so the line has a valid end even
                    // if bisection meets no other defined point.
                    Bisect(tPrev, t, false, edge);
                    const TFixedPoint f = ToFixed(edge);
                    LineToIfMoved(Bitmap, f.X, f.Y);
                    s.Arrow(f);
                }
                drawing = false;
            } else if (drawing) {
                // With CheckAsymptote off HandleAsymptote is not called at all; a false result
                // from it means that the chord is still to be drawn.
                if (!(m_checkAsymptote && HandleAsymptote(s, tPrev, t, dt, prev, cur))) {
                    const TFixedPoint f = ToFixed(cur);
                    if (AsMask && i == n - 1)
                        Bitmap.lineToAAStippled(fixedToReal(f.X), fixedToReal(f.Y));
                    else
                        LineToIfMoved(Bitmap, f.X, f.Y);
                    s.Arrow(f);
                }
            } else if (i < n - 1) {
                // A piece that would begin at the very last sample is not started, as no further
                // sample could extend it. At the first sample there is no earlier parameter to
                // bisect towards, so the pen just moves there.
                if (i > 0) {
                    // Start after the gap: the first defined parameter.
                    TKVGraphPt edge = cur;
                    Bisect(tPrev, t, true, edge);
                    const TFixedPoint e = ToFixed(edge), c = ToFixed(cur);
                    MoveToFixed(Bitmap, e.X, e.Y);
                    LineToIfMoved(Bitmap, c.X, c.Y);
                    s.Arrow(e);
                    s.Arrow(c);
                } else {
                    const TFixedPoint c = ToFixed(cur);
                    MoveToFixed(Bitmap, c.X, c.Y);
                    s.Arrow(c);
                }
                drawing = true;
            }
            // Shifted for undefined samples too; the pen state, not prev, tells whether prev can
            // be used.
            prevPrev = prev;
            tPrev = t;
            prev = cur;
            lastOk = ok;
        }
        if (AsMask && lastOk && drawing) {
            // Closes the mask curve on itself so that its last pixel joins.
            const TFixedPoint f = ToFixed(prevPrev);
            Bitmap.lineToAAStippled(fixedToReal(f.X), fixedToReal(f.Y));
        }
        // Fills the empty slots so that both heads have two points: two points P1, P2 become P1,
        // P2, P1, P2, and three become P1, P2, P2, P3. A single point is repeated in all four
        // slots.
        if (s.Arrows && s.Points.N > 0) {
            TFixedPoint *a = s.Points.A;
            switch (s.Points.N) {
            case 1: a[1] = a[2] = a[3] = a[0]; break;
            case 2: a[2] = a[0]; a[3] = a[1]; break;
            case 3: a[3] = a[2]; a[2] = a[1]; break;
            default: break;
            }
            // Each head gets the inner point first and the outermost point second, hence the
            // reversed order at the beginning of the curve.
            if (m_arrowBegin)
                DrawArrowHead(Bitmap, a[1], a[0], pen, 10);
            if (m_arrowEnd)
                DrawArrowHead(Bitmap, a[2], a[3], pen, 10);
        }
    } catch (...) {
        // The line pattern belongs to the bitmap, so it is set back to a solid pen on this path as
        // well, before the error goes on.
        Bitmap.setStipple({pen});
        throw;
    }
    Bitmap.setStipple({pen});
}

// Returns the smallest distance in pixels to the segments between neighbouring samples, or -1 when
// no segment is defined.
double TKVGraphFunction::DistanceTo(int X, int Y)
{
    double best = -1;
    for (std::size_t i = 1; i < Pixels.size(); ++i) {
        const QPoint &a = Pixels[i - 1], &b = Pixels[i];
        if (a.x() == Undefined || b.x() == Undefined)
            continue;
        const double d = PointToSegmentDistance(X, Y, false, a.x(), a.y(), b.x(), b.y());
        if (d >= 0 && (best < 0 || d < best))
            best = d;
    }
    return best;
}

// ------------------------------------------------------------------ scatter

TKVGraphScatter::TKVGraphScatter(QObject *AOwner)
    : TKVGraphCustomPlot(AOwner)
{
}

TKVGraphScatter::~TKVGraphScatter() = default;

#define SCATTER_SETTER(Name, Type, field)                                                                      \
    void TKVGraphScatter::Set##Name(Type V)                                                                    \
    {                                                                                                          \
        if (field == V)                                                                                        \
            return;                                                                                            \
        field = V;                                                                                             \
        Changed();                                                                                             \
    }
SCATTER_SETTER(DrawLines, bool, m_drawLines)
SCATTER_SETTER(Symbols, TKVGRShape, m_symbols)
SCATTER_SETTER(FillSymbols, bool, m_fillSymbols)
SCATTER_SETTER(SymbolColor, TColor, m_symbolColor)
SCATTER_SETTER(SymbolBackground, TColor, m_symbolBackground)
SCATTER_SETTER(SymbolSize, int, m_symbolSize)
#undef SCATTER_SETTER

void TKVGraphScatter::AddDataPoint(int Index, double X, double Y)
{
    if (!m_data)
        m_data = std::make_unique<TKVObjectList<TKVGraphDataPoint>>();
    auto p = std::make_unique<TKVGraphDataPoint>(X, Y);
    // A negative index appends.
    if (Index < 0)
        m_data->Add(p.get());
    else
        m_data->Insert(Index, p.get()); // an index past the end raises, and the point is freed
    // The list takes over the point only once it has been added; releasing earlier would leak it
    // if the call raised.
    p.release();
}

// Stored data takes precedence: with StoreData set the handler is not asked, even if the list is
// still missing.
void TKVGraphScatter::GetDataRange(int &Start, int &Count)
{
    Start = 0;
    if (StoreData) {
        Count = m_data ? m_data->Count() : 0;
        return;
    }
    Count = 0;
    if (OnGetDataRange)
        OnGetDataRange(this, Start, Count);
}

// Follows the same choice of source as GetDataRange. An index outside the stored list, a missing
// handler or an exception gives false, which Paint treats as a gap.
bool TKVGraphScatter::GetDataValue(int Index, TKVGraphPt &Pt)
{
    Pt = TKVGraphPt{0, 0};
    if (StoreData) {
        if (!m_data || Index < 0 || Index >= m_data->Count())
            return false;
        Pt = m_data->Items(Index)->Pt;
        return true;
    }
    if (!OnGetDataValue)
        return false;
    try {
        return OnGetDataValue(this, Index, Pt);
    } catch (...) {
        return false;
    }
}

void TKVGraphScatter::Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor)
{
    // Done before the visibility test, so a hidden plot keeps no old runs that DistanceTo could
    // still find. A mask pass leaves the runs of the last normal paint in place.
    if (!AsMask)
        DrawnRuns.clear();
    if (!Visible() && !AsMask)
        return;
    if (!GetGraph())
        return;
    int start, count;
    GetDataRange(start, count);
    if (count <= 0)
        return;
    const Color32 color = AsMask ? MaskColor : Color32Of(Color());
    const float width = (AsMask || UseThinLine) ? 0.0f : 1.2f;
    auto toFixed = [this](const TKVGraphPt &P) { return TFixedPoint{XToFixed(P.X), YToFixed(P.Y)}; };

    // A mask is drawn with solid lines even when DrawLines is off.
    if (m_drawLines || AsMask) {
        const TKVGRLineStyle style = AsMask ? grSolid : LineStyle();
        std::vector<TFixedPoint> run;
        // Records the run before drawing it and then empties it for the next one; an empty run
        // does nothing, so the first call in the loop is harmless.
        auto drawRun = [&] {
            if (run.empty())
                return;
            DrawnRuns.push_back(run);
            DrawStyledPolyline(Bitmap, run, color, style, width);
            run.clear();
        };
        bool prevOk = false;
        for (int i = start; i < count; ++i) {
            TKVGraphPt p;
            const bool ok = GetDataValue(i, p);
            if (ok) {
                // A run is closed only when the next defined point turns up. With point 2 of 0 to
                // 3 undefined, points 0 and 1 are drawn on reaching 3, and the call after the loop
                // draws the run holding 3.
                if (!prevOk)
                    drawRun();
                run.push_back(toFixed(p));
            }
            prevOk = ok;
        }
        drawRun();
    }
    if (AsMask || m_symbols == grNone)
        return;

    TKVCustomGraph *g = GetGraph();
    // The small slack keeps symbols lying exactly on the border from being lost to rounding.
    const double xLo = g->AxisX()->Minimum() - 1e-6, xHi = g->AxisX()->Maximum() + 1e-6;
    const double yLo = g->AxisY()->Minimum() - 1e-6, yHi = g->AxisY()->Maximum() + 1e-6;
    std::vector<TFixedPoint> points;
    for (int i = start; i < count; ++i) {
        TKVGraphPt p;
        if (!GetDataValue(i, p))
            continue;
        const TFixedPoint f = toFixed(p);
        // Recorded before the range test, so points outside the plot are kept for DistanceTo
        // though no symbol is drawn.
        points.push_back(f);
        if (p.X >= xLo && p.X <= xHi && p.Y >= yLo && p.Y <= yHi)
            DrawGraphSymbol(Bitmap, m_symbols, f.X, f.Y, Color32Of(m_symbolColor), Color32Of(m_symbolBackground),
                            m_fillSymbols, m_symbolSize);
    }
    // With lines on, the runs are already recorded; adding the points again would join them across
    // the gaps.
    if (!m_drawLines)
        DrawnRuns.push_back(std::move(points));
}

// Measures to the line segments when lines are on, else to the single points. The result is -1 if
// nothing is recorded, or if lines are on and each run has only one point.
double TKVGraphScatter::DistanceTo(int X, int Y)
{
    double best = -1;
    auto take = [&best](double D) {
        if (D >= 0 && (best < 0 || D < best))
            best = D;
    };
    for (const auto &run : DrawnRuns) {
        if (m_drawLines) {
            for (std::size_t i = 1; i < run.size(); ++i)
                take(PointToSegmentDistance(X, Y, false, fixedToReal(run[i - 1].X), fixedToReal(run[i - 1].Y),
                                            fixedToReal(run[i].X), fixedToReal(run[i].Y)));
        } else {
            for (const TFixedPoint &p : run)
                take(std::hypot(X - fixedToReal(p.X), Y - fixedToReal(p.Y)));
        }
    }
    return best;
}
