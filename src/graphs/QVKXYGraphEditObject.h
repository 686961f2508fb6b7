#pragma once
// The checkable twin of one figure on a graph: the defining points as
// expression texts, colour, line style, an optional label with its
// placement, a type word and a name. Grading works on these objects, never
// on the drawn objects; a drawing is turned into edit objects each time it
// is checked, and edit objects make drawn objects to be seen (the sample
// answer, a restored answer, the pre-drawn objects of a graph).
//
// The kinds (one class per figure the student draws, plus the polyline
// that stands for a plot) are in QVKXYGraphEditKinds.h.

#include "graphkit/KVGraphExprPt.h"
#include "graphkit/KVGraphTypes.h"
#include "platform/xml/XmlDom.h"
#include "utils/KVObjectList.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class IEditableGraphObject;
class TGraphManager;
class IQVKProblemHost;
class TQVKProblem;
class TQVKValue;
class TQVKXYGraphEditObject;
struct TQVKPropChain;

// 0x00BBGGRR, as the graph kit and the problem keep colours.
using TColor = std::int32_t;

// The graph-drawing answer an edit object belongs to, as far as the object
// needs it: the point evaluator, the lookup of the objects rules refer to,
// the axis ranges of the graph it draws on, and the problem (for names of
// the form "answer:name").
class IQVKEditObjectOwner
{
public:
    // The text as an expression of the problem, as a number; raises the
    // evaluator's error.
    virtual double EvaluatePointText(const QString &Text) = 0;
    // First among the objects being graded, then among the available ones;
    // by Name, ignoring case. Null when none.
    virtual TQVKXYGraphEditObject *FindRuleObject(const QString &Name) = 0;
    // False when the answer has no graph to draw on.
    virtual bool GetAxisRanges(double &XMin, double &XMax, double &YMin, double &YMax) = 0;
    virtual IQVKProblemHost *Problem() = 0;

protected:
    ~IQVKEditObjectOwner() = default;
};

// Equality of coordinates, point on a path: a fraction of the axis range.
constexpr double PointTolerance = 0.0001;
// Change of slope per unit x (both scaled) that counts as bending.
constexpr double SlopeChangeTolerance = 0.003;
// Degrees within which two directions count as the same.
constexpr double AngleTolerance = 0.01;

// A drawn object read from XML keeps at most this many points: a student's
// polygon has a handful, and every check, save and drawing walks them all.
constexpr int EditObjectMaxPoints = 1000;

// The colours the drawing tools give their figures, which reading keeps.
constexpr TColor EditObjectColor = 0x00E0703C;
constexpr TColor EditRectangleColor = 0x0070E03C;
constexpr TColor EditArrowColor = 0x000000FF;
constexpr TColor EditRegionColor = 0x00A6FFFF;

class TQVKXYGraphEditObject
{
public:
    explicit TQVKXYGraphEditObject(IQVKEditObjectOwner *AOwner = nullptr);
    virtual ~TQVKXYGraphEditObject();
    TQVKXYGraphEditObject(const TQVKXYGraphEditObject &) = delete;
    TQVKXYGraphEditObject &operator=(const TQVKXYGraphEditObject &) = delete;

    QString Name;
    QString TypeWord;
    IQVKEditObjectOwner *Owner = nullptr;
    TColor Color = EditObjectColor;
    // The point texts are expressions and the figure cannot be moved.
    bool UseExpr = false;
    // 0 solid, 1 dashed, 2 the drawn object had no line style.
    std::uint8_t LineStyle = 0;
    QString Label;
    // The label's offset, in axis units, from defining point LabelRefPoint;
    // meaningful only when LabelPositionSet.
    double LabelDX = 0;
    double LabelDY = 0;
    int LabelRefPoint = 0;
    bool LabelPositionSet = false;
    bool ShowPoints = false;
    // Reading met more than EditObjectMaxPoints points and left the rest out.
    bool PointsLeftOut = false;

    // A new point "0", "0" at the end, evaluated by the owner's evaluator
    // when there is an owner (else its texts must be plain numbers).
    TKVGraphExprPt *AddPoint();
    int GetPointCount() const { return m_points.Count(); }
    // An index outside the points raises EListError.
    TKVGraphExprPt *GetPoint(int Index) const { return m_points.Items(Index); }
    // Every point evaluated, in order; an evaluation error propagates.
    TKVGraphPtArray GetNumericPoints() const;
    // The texts become the values with 4 significant digits; UseExpr off.
    void FreezePoints();

    // Axis units to fractions of the axis ranges (0..10 without a graph).
    double ScaleX(double X) const;
    double ScaleY(double Y) const;
    double ScaleDX(double DX) const;
    double ScaleDY(double DY) const;
    // The axis ranges of the owner's graph, 0..10 on both axes without one.
    void GetAxisRanges(double &XMin, double &XMax, double &YMin, double &YMax) const;

    // A value whose text starts with "@".
    static bool IsObjectReference(const TQVKValue &Value);
    // "name" or "@name" through the owner's lookup; "answer:name" in another
    // graph-drawing answer of the problem. Null when not found.
    TQVKXYGraphEditObject *FindObject(const QString &AName) const;

    virtual bool IsLinear();
    virtual bool IsConcave() { return false; }
    virtual bool IsConvex() { return false; }
    // The drawn object of the kind, made by the manager's factory on its
    // graph; null for a kind that is never drawn.
    virtual IEditableGraphObject *CreateGraphObject(TGraphManager *Manager);
    virtual void AssignToGraphObject(TGraphManager *Manager, IEditableGraphObject *Obj);
    // The property tables of the kind (QVKEditPropTables.h).
    virtual const TQVKPropChain &PropertyChain() const;
    // Called when a rule is read: raises when the kind has no property of
    // that name (kind's table, its parents', then the base table) or when
    // ArgCount is below the property's least count.
    void CheckProperty(const QString &PropName, int ArgCount);
    // Called while grading. Args is empty or an array of the argument
    // values. Result stays empty for a name the kind leaves to the caller;
    // arithmetic that fails raises (the rule then does not hold).
    void GetProperty(const QString &PropName, const TQVKValue &Args, TQVKValue &Result);
    // Fills an "object" element / reads one (see the .cpp for the form).
    virtual void WriteToXML(TXmlNode Element);
    virtual void ReadFromXML(TXmlNode Element);
    virtual TKVGraphPtArray GetSamplePoints();
    virtual TKVGraphPtArray GetVertices();
    virtual TKVGraphPtArray GetPathPoints();
    // NaN where the path does not reach; the widened ends admit values just
    // beyond the path by the point tolerance.
    virtual double XOfY(double Y);
    virtual double YOfX(double X);
    // An ordered pair; left empty without points.
    virtual void GetMidPoint(TQVKValue &Result);
    double GetXIntercept() { return XOfY(0); }
    double GetYIntercept() { return YOfX(0); }

    // Is this object on a side (0 right of, 1 left of, 2 above, 3 below)
    // of Arg, an object reference or an (x, y) pair.
    virtual bool TestSide(int Direction, const TQVKValue &Arg);
    // The path comes within the point tolerance of (X, Y).
    virtual bool PassesThrough(double X, double Y);
    // Every path segment has the slope kind: 0 zero, 1 positive, 2
    // negative, 3 infinite, 4 the slope Slope.
    virtual bool TestSlope(int Kind, double Slope = 0);
    // Args: one object reference.
    virtual bool IsTangentTo(const TQVKValue &Args);
    // Over the sample points; a vertical step raises.
    virtual bool HasNoInflections();
    virtual bool SlopeIncreasingDecreasing();
    virtual bool SlopeDecreasingIncreasing();

    bool Intersects(const TQVKValue &Args);
    // The first crossing of the two paths as a pair; left empty without one.
    void IntersectionPoint(const TQVKValue &Args, TQVKValue &Result);
    // Some defining point is (X, Y) within the point tolerance.
    bool HasPoint(double X, double Y);
    // Coordinate comparisons in scaled units within the point tolerance; a
    // number stands for both coordinates of a pair.
    bool XEquals(const TQVKValue &A, const TQVKValue &B) const;
    bool YEquals(const TQVKValue &A, const TQVKValue &B) const;
    bool PointEquals(const TQVKValue &A, const TQVKValue &B) const;
    bool PointOnSegment(const TQVKValue &P, const TQVKValue &A, const TQVKValue &B) const;
    bool PointsMatch(const TKVGraphPt &P, const TKVGraphPt &Q) const;
    TKVGraphPt Scaled(const TKVGraphPt &P) const { return {ScaleX(P.X), ScaleY(P.Y)}; }

    [[noreturn]] void RaiseInvalidProperty(const QString &PropName) const;
    [[noreturn]] void RaiseTooFewArguments(const QString &PropName, int N) const;

    // The drawn object, with points, colour, style, label and its placement;
    // null for a kind that is never drawn. The graph owns it.
    IEditableGraphObject *CreateDrawnObject(TGraphManager *Manager);

protected:
    TKVGraphPt NumericPoint(int Index) const { return m_points.Items(Index)->GetPoint(); }

private:
    TKVObjectList<TKVGraphExprPt> m_points;
};

using TQVKEditObjectList = std::vector<std::unique_ptr<TQVKXYGraphEditObject>>;

// The kind of a type word (any case; "polyline" and unknown words: null).
// Points take the point colour, arrows the arrow colour, so that these are
// their defaults when an element has no "color".
std::unique_ptr<TQVKXYGraphEditObject> CreateEditObject(const QString &TypeWord, IQVKEditObjectOwner *Owner);
// Appends one object per child element "object" (any case) whose type is
// known, each read from its element.
void ReadEditObjects(TXmlNode Parent, IQVKEditObjectOwner *Owner, TQVKEditObjectList &List);
// Some object of List left points out when it was read (its owner warns).
bool AnyPointsLeftOut(const TQVKEditObjectList &List);
// One "object" child per object; polylines are never written.
void WriteEditObjects(TXmlNode Parent, const TQVKEditObjectList &List);
// The edit object of a drawn object, by the drawn object's class; null for
// a class that has no edit kind.
std::unique_ptr<TQVKXYGraphEditObject> EditObjectFromDrawn(IEditableGraphObject *Obj, IQVKEditObjectOwner *Owner);
