#pragma once
// Small pieces the property evaluation of the edit objects shares between
// the base and the kinds: argument access, pair items, division that raises.

#include "expr/QVKOrderedPairData.h"
#include "expr/QVKValue.h"
#include "graphkit/GraphPlotRoutines.h"
#include "graphkit/KVGraphTypes.h"
#include "utils/Exceptions.h"

#include <QString>

#include <cmath>
#include <limits>

namespace EditProps {

inline int ArgCount(const TQVKValue &Args) { return Args.IsArray() ? Args.Count() : 0; }

// The first item of a pair, else the value itself (and the second item).
inline TQVKValue PairX(const TQVKValue &V) { return V.IsOrderedPair() ? V.AsOrderedPair().Item1 : V; }
inline TQVKValue PairY(const TQVKValue &V) { return V.IsOrderedPair() ? V.AsOrderedPair().Item2 : V; }

inline TQVKValue Pair(double X, double Y) { return TQVKValue::FromOrderedPair(TQVKValue::FromReal(X), TQVKValue::FromReal(Y)); }
inline TKVGraphPt PointOf(const TQVKValue &Pair) { return MakeGraphPt(PairX(Pair).ToReal(), PairY(Pair).ToReal()); }

// A / B, raising where the arithmetic has no answer instead of giving an
// infinity or NaN that would make a comparison quietly true or false.
inline double Divide(double A, double B)
{
    if (B == 0) {
        if (A == 0 || A != A)
            throw EInvalidOp(QStringLiteral("Invalid floating point operation"));
        throw EZeroDivide(QStringLiteral("Floating point division by zero"));
    }
    return A / B;
}

// The part of "Name.suffix" before the first dot.
inline QString PropertyPart(const QString &PropName)
{
    const qsizetype dot = PropName.indexOf(QLatin1Char('.'));
    return dot < 0 ? PropName : PropName.left(dot);
}

// Degrees between the lines AB and CD, NaN when a coordinate is not finite:
// the drawing kit's angle takes such a line for one of no length (angle 0),
// which would make it parallel to everything.
inline double LineAngle(const TKVGraphPt &A, const TKVGraphPt &B, const TKVGraphPt &C, const TKVGraphPt &D)
{
    for (const TKVGraphPt *p : {&A, &B, &C, &D})
        if (!std::isfinite(p->X) || !std::isfinite(p->Y))
            return std::numeric_limits<double>::quiet_NaN();
    return AngleBetweenLines(A, B, C, D);
}

inline bool Is(const QString &Name, const char *Word) { return Name.compare(QLatin1String(Word), Qt::CaseInsensitive) == 0; }

} // namespace EditProps
