#pragma once
// A cubic spline y(x) through a list of data points, with natural ends.
// The drawn curve through several points and the grading model's curve add
// their points, sort them and sample y at many x. The coefficients are kept
// until the points or the end condition change, and the interval search
// starts from the last interval found, so a left-to-right sampling costs
// constant time per sample.
//
// A series whose x values step back (while its last x is above its first)
// cannot be evaluated: every y is NaN. Repeated x values give steep straight
// pieces (slope 1e10) instead of a spline; callers keep x distinct.

#include "graphkit/KVGraphTypes.h"

#include <array>
#include <vector>

// One row per point: y = a + b t + c t^2 + d t^3 with t = x - x[i]. While
// solving, the same row holds diagonal, upper, right-hand side, lower.
using TKVSplineCoefRow = std::array<double, 4>;
using TKVSplineCoefArray = std::vector<TKVSplineCoefRow>;

// Solves the tridiagonal rows Lo..Hi (exchanged when Hi < Lo) into Out; a
// zero pivot gives 0 for that entry. An index outside Out raises
// ERangeError.
void SolveTridiagonal(TKVSplineCoefArray &Rows, int Lo, int Hi, std::vector<double> &Out);

class TKVDataSpline
{
public:
    TKVDataSpline() = default;

    void AddPoint(const TKVGraphPt &Pt);
    int Count() const { return m_count; }
    // An index outside the points raises ERangeError.
    TKVGraphPt GetPoint(int Index) const;
    // Only 0 (natural ends) is computed; other kinds are kept but give the
    // natural spline too.
    void SetEndCondition(int Kind);
    int EndCondition() const { return m_endCondition; }
    // By x, points whose x agree within 1e-8 by y; fewer than three points
    // are left as they are.
    void SortPoints();
    // Fewer than two points raise ERangeError; an ascending series that
    // steps back gives NaN. Beyond the ends the end intervals' cubics go on.
    double YOfX(double X);

    int GrowBy = 10;
    int LastInterval = 0;
    const TKVSplineCoefArray &Coefficients() const { return m_coef; }

private:
    void Grow();
    void SortSeries();
    void EnsureComputed();
    void CheckMonotonic();
    void ComputeCoefficients();
    int FindInterval(double X);
    int CompareToInterval(int I, double X) const;
    int SkipEqualX(int I) const;
    double EvalInterval(int I, double X) const;

    std::vector<double> m_x, m_y;
    int m_count = 0;
    int m_endCondition = 0;
    double m_startSlope = 0, m_endSlope = 0;
    bool m_dirty = true;
    bool m_inOrder = true;
    bool m_ascending = false;
    TKVSplineCoefArray m_coef;
};
