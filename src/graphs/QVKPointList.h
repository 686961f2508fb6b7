#pragma once
// The correct answers of the point-plotting answers: points whose x and y
// are expression texts of the problem (variable references expanded, a
// blank text is 0), read from and written to "pt" elements.
//
// Ownership: a list owns its points, a point its two expressions; the
// problem is only pointed to and may be null (then the expressions are
// evaluated without variables).

#include "expr/QVKExpression.h"
#include "platform/xml/XmlDom.h"

#include <memory>
#include <vector>

class IQVKProblem;

class TQVKPoint
{
public:
    explicit TQVKPoint(IQVKProblem *AProblem = nullptr);
    TQVKPoint(const TQVKPoint &) = delete;
    TQVKPoint &operator=(const TQVKPoint &) = delete;

    IQVKProblem *Problem() const { return m_problem; }
    void SetProblem(IQVKProblem *AProblem);

    TQVKExpression X;
    TQVKExpression Y;

    // The coordinates' values; raise as the expressions do.
    double EvaluateX();
    double EvaluateY();

    // "x" and "y" become the texts; a missing attribute gives an empty text.
    void ReadFromXML(TXmlNode Element);
    void WriteToXML(TXmlNode Element) const;

private:
    IQVKProblem *m_problem = nullptr;
};

class TQVKPointList
{
public:
    explicit TQVKPointList(IQVKProblem *AProblem = nullptr);
    TQVKPointList(const TQVKPointList &) = delete;
    TQVKPointList &operator=(const TQVKPointList &) = delete;

    IQVKProblem *Problem() const { return m_problem; }
    // To the list and every point in it.
    void SetProblem(IQVKProblem *AProblem);

    int Count() const { return int(m_points.size()); }
    TQVKPoint *GetPoint(int Index) const { return m_points.at(std::size_t(Index)).get(); }
    // A new point of the list's problem, appended when Index < 0 (or past
    // the end), else inserted at Index.
    TQVKPoint *AddPoint(int Index = -1);
    void Clear() { m_points.clear(); }

    // Appends one point per "pt" child (any letter case), in order; other
    // children are ignored.
    void ReadFromXML(TXmlNode Element);
    // One "pt" child per point, in order.
    void WriteToXML(TXmlNode Element) const;

private:
    IQVKProblem *m_problem = nullptr;
    std::vector<std::unique_ptr<TQVKPoint>> m_points;
};
