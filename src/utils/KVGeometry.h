#pragma once
// The point record shared by the whole graph kit and the segment geometry
// that the equilibrium models and the drawing checks build on. Plain value
// types and free functions: no Qt object, no graph needed. It sits below the
// expression library, which uses it for the models; the graph kit re-exports
// it through graphkit/KVGraphTypes.h.

#include <vector>

// A point in axis (plot) coordinates.
struct TKVGraphPt
{
    double X = 0.0;
    double Y = 0.0;
};

using TKVGraphPtArray = std::vector<TKVGraphPt>;

TKVGraphPt MakeGraphPt(double X, double Y);

// Intersects segment A1-A2 with segment B1-B2. Each segment is stretched by
// Tolerance (a fraction of its own length) at both ends, so crossings just
// beyond an end still count. On a hit R receives the crossing point computed
// on segment A; otherwise R is left as it was. Parallel segments (collinear
// ones included) never intersect. Never raises: a computation that overflows
// or meets a NaN gives False.
bool IntersectSegments(const TKVGraphPt &A1, const TKVGraphPt &A2, const TKVGraphPt &B1,
                       const TKVGraphPt &B2, TKVGraphPt &R, double Tolerance);
