#pragma once
// The properties grading rules may use on each kind of edit object: one row
// a name, the least number of arguments a rule must give it, and the body
// that evaluates it. A kind searches a chain of tables (its own, then its
// parent's, then the base table). A rule is refused when it is read if its
// property is in none of the tables on its kind's chain; while grading, the
// first row on the chain whose name is the property's part before the dot
// and that has a body answers.
//
// A row without a body lets its name through when a rule is read and
// leaves the answer to a later table (a name the base answers, a suffixed
// name such as "MidPt.x") or to none (the kind then refuses the name when
// it is evaluated). A few names are answered but may not be named by a
// rule; they sit in tables of their own, searched only while grading.

#include <QString>

#include <span>

class TQVKValue;
class TQVKXYGraphEditObject;

// What a body sees of one evaluation.
struct TQVKPropCall
{
    TQVKXYGraphEditObject &O;
    // As the rule wrote it ("Name.suffix" included): the errors name it.
    const QString &PropName;
    // Empty or an array of the argument values.
    const TQVKValue &Args;
    TQVKValue &Result;

    int Count() const;
    const TQVKValue &Arg(int I) const;
    // Raises the too-few-arguments error unless there are Least arguments.
    void Need(int Least) const;
    void Boolean(bool B) const;
    void Real(double V) const;
    // The part of PropName after the first dot; empty without one.
    QString Suffix() const;
    // The object as the kind whose table holds the row.
    template <class TKind>
    TKind &As() const
    {
        return static_cast<TKind &>(O);
    }
};

using TQVKPropBody = void (*)(const TQVKPropCall &Call);

struct TQVKPropInfo
{
    const char *Name;
    // -1: any number, none included.
    int MinArgs;
    // Null: listed for reading only (see above).
    TQVKPropBody Body = nullptr;
};

using TQVKPropTable = std::span<const TQVKPropInfo>;

// The names rules may use, by kind.
extern const TQVKPropTable BasePropTable;
extern const TQVKPropTable LinePropTable;
extern const TQVKPropTable Arrow1PropTable;
extern const TQVKPropTable CirclePropTable;
extern const TQVKPropTable Curve3PropTable;
extern const TQVKPropTable Curve4PropTable;
extern const TQVKPropTable PointPropTable;
extern const TQVKPropTable ParabolaPropTable;

// Answered while grading but refused when a rule is read: IsConcave and
// IsConvex on every kind (the kinds that allow them list them), and HasSlope
// on a curve3.
extern const TQVKPropTable BaseUnlistedPropTable;
extern const TQVKPropTable Curve3UnlistedPropTable;

// The tables one kind searches.
struct TQVKPropChain
{
    // In order, when a rule is read and while grading.
    std::span<const TQVKPropTable> Listed;
    // After them, while grading only.
    std::span<const TQVKPropTable> Unlisted;
    // A name no row answers raises "is not a valid property" while grading;
    // otherwise the result stays empty (the polygon and the polyline).
    bool RefusesUnknown;
};

// The first row whose name equals Name ignoring case; null when none.
const TQVKPropInfo *FindPropInfo(TQVKPropTable Table, const QString &Name);
// The first row on the chain, unlisted tables last, that has a body and
// whose name equals Name ignoring case; null when none.
const TQVKPropInfo *FindPropBody(const TQVKPropChain &Chain, const QString &Name);
