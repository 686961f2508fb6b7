#pragma once
// The property names grading rules may use on each kind of edit object, with
// the least number of arguments each takes. A rule is refused when it is read
// if its property is in none of the tables on its kind's chain (the kind's
// own table, then its parent's, then the base table).

#include <QString>

#include <span>

struct TQVKPropInfo
{
    const char *Name;
    // -1: any number, none included.
    int MinArgs;
};

using TQVKPropTable = std::span<const TQVKPropInfo>;

extern const TQVKPropTable BasePropTable;
extern const TQVKPropTable LinePropTable;
extern const TQVKPropTable Arrow1PropTable;
extern const TQVKPropTable CirclePropTable;
extern const TQVKPropTable Curve3PropTable;
extern const TQVKPropTable Curve4PropTable;
extern const TQVKPropTable PointPropTable;
extern const TQVKPropTable ParabolaPropTable;

// The first row whose name equals Name ignoring case; null when none.
const TQVKPropInfo *FindPropInfo(TQVKPropTable Table, const QString &Name);
