/*
 * Interpolates y at a given x through a list of data points, with one cubic polynomial per
 * interval between neighbouring points. Edits of the points only set a dirty flag; the next YOfX
 * checks the x order, rebuilds the coefficients, finds the interval holding x and evaluates its
 * polynomial. FindInterval and EvalInterval do not rebuild anything themselves, so they rely on
 * EnsureComputed having run since the last edit. Points are not sorted on evaluation: a caller
 * with unordered data calls SortPoints first.
 */
#include "graphkit/KVDataSpline.h"

#include "utils/Exceptions.h"

#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr double Zero = 1e-12;

// Equal within Epsilon; with Epsilon 0 within a relative 1e-12 (at least
// 1e-12 absolute).
bool sameValue(double A, double B, double Epsilon = 0)
{
    // The smaller magnitude sets the scale: near 1000 the tolerance is 1e-9, and below 1 it stays
    // at 1e-12.
    if (Epsilon == 0)
        Epsilon = std::max(std::min(std::fabs(A), std::fabs(B)) * 1e-12, 1e-12);
    return A > B ? A - B <= Epsilon : B - A <= Epsilon;
}

[[noreturn]] void rangeError()
{
    throw ERangeError(QStringLiteral("Range check error"));
}

} // namespace

// Gaussian elimination without pivoting over rows Lo to Hi inclusive, then back substitution. Rows
// is overwritten: the diagonal and right-hand side are reduced, and the lower column ends up
// holding the multipliers. An index outside either array throws ERangeError.
void SolveTridiagonal(TKVSplineCoefArray &Rows, int Lo, int Hi, std::vector<double> &Out)
{
    if (Hi < Lo)
        std::swap(Lo, Hi);
    const auto row = [&](int I) -> TKVSplineCoefRow & {
        if (I < 0 || I >= int(Rows.size()))
            rangeError();
        return Rows[std::size_t(I)];
    };
    const auto out = [&](int I) -> double & {
        if (I < 0 || I >= int(Out.size()))
            rangeError();
        return Out[std::size_t(I)];
    };
    // Columns: 0 diagonal, 1 upper, 2 right-hand side, 3 lower.
    for (int i = Lo; i < Hi; ++i) {
        TKVSplineCoefRow &r = row(i);
        TKVSplineCoefRow &n = row(i + 1);
        // A zero pivot gives multiplier 0 here and a zero unknown below, so a singular system
        // yields finite numbers instead of a division by zero.
        const double m = r[0] == 0 ? 0 : n[3] / r[0];
        if (std::fabs(m) > 1e-20) {
            n[3] = m;
            n[0] -= m * r[1];
            n[2] -= m * r[2];
        } else {
            n[3] = 0;
        }
    }
    {
        const TKVSplineCoefRow &r = row(Hi);
        out(Hi) = r[0] == 0 ? 0 : r[2] / r[0];
    }
    // Runs downwards because each unknown needs the one above it, already solved.
    for (int i = Hi - 1; i >= Lo; --i) {
        const TKVSplineCoefRow &r = row(i);
        out(i) = r[0] == 0 ? 0 : (r[2] - r[1] * out(i + 1)) / r[0];
    }
}

void TKVDataSpline::Grow()
{
    // The arrays are longer than the point count after this, so loops over the points must stop at
    // m_count and not at the array size.
    m_x.resize(std::size_t(m_count + GrowBy));
    m_y.resize(std::size_t(m_count + GrowBy));
}

void TKVDataSpline::AddPoint(const TKVGraphPt &Pt)
{
    if (m_count >= int(m_x.size()))
        Grow();
    m_x[std::size_t(m_count)] = Pt.X;
    m_y[std::size_t(m_count)] = Pt.Y;
    ++m_count;
    m_dirty = true;
}

TKVGraphPt TKVDataSpline::GetPoint(int Index) const
{
    if (Index < 0 || Index >= m_count)
        rangeError();
    return MakeGraphPt(m_x[std::size_t(Index)], m_y[std::size_t(Index)]);
}

void TKVDataSpline::SetEndCondition(int Kind)
{
    if (Kind != m_endCondition) {
        m_endCondition = Kind;
        m_dirty = true;
    }
}

void TKVDataSpline::SortPoints()
{
    SortSeries();
    m_dirty = true;
}

void TKVDataSpline::SortSeries()
{
    // One or two points stay as given; two points with falling x still evaluate, since
    // CompareToInterval handles descending data.
    if (m_count < 3)
        return;
    // Q goes before P: same x (within 1e-8) and smaller y, or smaller x.
    const auto before = [&](int Q, int P) {
        const double qx = m_x[std::size_t(Q)], px = m_x[std::size_t(P)];
        if (sameValue(qx, px, 1e-8))
            return m_y[std::size_t(Q)] < m_y[std::size_t(P)];
        return qx < px;
    };
    const auto swap = [&](int A, int B) {
        std::swap(m_x[std::size_t(A)], m_x[std::size_t(B)]);
        std::swap(m_y[std::size_t(A)], m_y[std::size_t(B)]);
    };
    // Shell sort that swaps x and y together so the pairs stay matched. Ten points use gaps 4, 2
    // and 1; the last pass, with gap 1, is a plain insertion sort.
    for (int gap = (m_count - 1) / 2; gap >= 1; gap /= 2) {
        for (int i = gap; i < m_count; ++i)
            for (int j = i; j >= gap && before(j, j - gap); j -= gap)
                swap(j, j - gap);
    }
}

void TKVDataSpline::CheckMonotonic()
{
    // The direction is judged from the first and last x alone; FindInterval depends on it through
    // CompareToInterval.
    m_ascending = m_count > 0 && m_x[std::size_t(m_count - 1)] > m_x[0];
    m_inOrder = true;
    if (!m_ascending)
        return;
    for (int i = 1; i < m_count; ++i) {
        if (m_x[std::size_t(i - 1)] > m_x[std::size_t(i)]) {
            m_inOrder = false;
            return;
        }
    }
}

void TKVDataSpline::EnsureComputed()
{
    if (!m_dirty)
        return;
    m_dirty = false;
    CheckMonotonic();
    // Out of order, the old coefficients stay in place, and YOfX must test m_inOrder before using
    // them.
    if (m_inOrder)
        ComputeCoefficients();
}

void TKVDataSpline::ComputeCoefficients()
{
    const int n = m_count;
    m_coef.assign(std::size_t(n), TKVSplineCoefRow{0, 0, 0, 0});
    if (n < 2)
        return;
    const auto x = [&](int I) { return m_x[std::size_t(I)]; };
    const auto y = [&](int I) { return m_y[std::size_t(I)]; };
    std::vector<double> h(std::size_t(n - 1));
    bool repeated = false;
    for (int i = 0; i < n - 1; ++i) {
        h[std::size_t(i)] = x(i + 1) - x(i);
        if (std::fabs(h[std::size_t(i)]) <= Zero)
            repeated = true;
    }
    // A zero-width interval would divide by zero in the spline equations. For x = 0, 1, 1, 2 the
    // slopes become 1e10, -1e10, -1e10, 1e10.
    if (repeated) {
        // Steep straight pieces: the slope keeps its sign across a repeated
        // x and flips after a proper interval.
        m_coef[0] = {y(0), 1e10, 0, 0};
        for (int i = 1; i < n; ++i) {
            const double prev = m_coef[std::size_t(i - 1)][1];
            const double b = std::fabs(h[std::size_t(i - 1)]) <= Zero ? prev : -prev;
            m_coef[std::size_t(i)] = {y(i), b, 0, 0};
        }
        return;
    }
    // The natural spline: c[0] = c[n-1] = 0.
    TKVSplineCoefArray rows(std::size_t(n), TKVSplineCoefRow{0, 0, 0, 0});
    rows[0] = {1, 0, 0, 0};
    for (int i = 1; i <= n - 2; ++i) {
        const double h0 = h[std::size_t(i - 1)], h1 = h[std::size_t(i)];
        // Makes the first derivative continuous at point i. For (0,0), (1,1), (2,0) the middle row
        // is 4, 1, -6, 1, which gives c[1] = -1.5.
        rows[std::size_t(i)] = {2 * (h0 + h1), h1, 3 * ((y(i + 1) - y(i)) / h1 - (y(i) - y(i - 1)) / h0), h0};
    }
    std::vector<double> c(std::size_t(n), 0.0);
    // Stops at n - 2 because c[n-1] is known to be 0, so the upper term of the last row drops out.
    SolveTridiagonal(rows, 0, n - 2, c);
    c[std::size_t(n - 1)] = 0;
    const double h0 = h[0];
    m_coef[0] = {y(0), (y(1) - y(0)) / h0 - (2 * c[0] + c[1]) * h0 / 3, c[0], 0};
    for (int i = 1; i <= n - 2; ++i) {
        const double hp = h[std::size_t(i - 1)];
        TKVSplineCoefRow &r = m_coef[std::size_t(i)];
        r[0] = y(i);
        r[2] = c[std::size_t(i)];
        // Each slope continues from the previous one, so the rows must be filled in ascending
        // order. In the example above b is 1.5, then 0, and the cubic terms are -0.5 and 0.5.
        r[1] = (c[std::size_t(i)] + c[std::size_t(i - 1)]) * hp + m_coef[std::size_t(i - 1)][1];
        m_coef[std::size_t(i - 1)][3] = (c[std::size_t(i)] - c[std::size_t(i - 1)]) / (3 * hp);
    }
    m_coef[std::size_t(n - 2)][3] = (c[std::size_t(n - 1)] - c[std::size_t(n - 2)]) / (3 * h[std::size_t(n - 2)]);
}

// Answers -1 when X lies before interval I, 0 inside and 1 after it, in the direction of the data.
// The end nearer the start of the list belongs to the interval and the other does not, so a shared
// point falls in one interval only.
int TKVDataSpline::CompareToInterval(int I, double X) const
{
    const double a = m_x[std::size_t(I)], b = m_x[std::size_t(I + 1)];
    if (m_ascending) {
        if (X < a)
            return -1;
        if (X >= b)
            return 1;
        return 0;
    }
    if (X > a)
        return -1;
    if (X > b)
        return 0;
    return 1;
}

int TKVDataSpline::SkipEqualX(int I) const
{
    while (I > 0 && sameValue(m_x[std::size_t(I - 1)], m_x[std::size_t(I)]))
        --I;
    return I;
}

int TKVDataSpline::FindInterval(double X)
{
    if (m_count <= 1)
        return -1;
    int result = -1;
    // Tries the last interval found and its neighbours first, which spares the search when x moves
    // in small steps. An outdated value does no harm to the result, as it is range checked and
    // compared with X again.
    const int L = LastInterval;
    if (L >= 0 && L < m_count - 1) {
        if (CompareToInterval(L, X) == 0)
            result = L;
        else if (L + 1 < m_count - 1 && CompareToInterval(L + 1, X) == 0)
            result = L + 1;
        else if (L - 1 > 0 && CompareToInterval(L - 1, X) == 0)
            result = L - 1;
    }
    if (result < 0) {
        // Binary search that closes in on the first or last interval when X lies outside the data,
        // so the end polynomials extrapolate.
        int lo = 0, hi = m_count - 2;
        result = hi;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            const int c = CompareToInterval(mid, X);
            if (c == 0) {
                hi = mid;
                break;
            }
            if (c < 0)
                hi = mid;
            else
                lo = mid + 1;
        }
        result = hi;
    }
    result = SkipEqualX(result);
    LastInterval = result;
    return result;
}

double TKVDataSpline::EvalInterval(int I, double X) const
{
    // An index of -1, FindInterval's answer for fewer than two points, ends here as NaN.
    if (I < 0 || I >= m_count || I >= int(m_coef.size()))
        return std::numeric_limits<double>::quiet_NaN();
    const TKVSplineCoefRow &r = m_coef[std::size_t(I)];
    const double t = X - m_x[std::size_t(I)];
    return ((r[3] * t + r[2]) * t + r[1]) * t + r[0];
}

double TKVDataSpline::YOfX(double X)
{
    if (m_count < 2)
        rangeError();
    EnsureComputed();
    if (!m_inOrder)
        return std::numeric_limits<double>::quiet_NaN();
    // The last point belongs to no half-open interval, so its stored y is returned directly.
    if (sameValue(X, m_x[std::size_t(m_count - 1)]))
        return m_y[std::size_t(m_count - 1)];
    return EvalInterval(FindInterval(X), X);
}
