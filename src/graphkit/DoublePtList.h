#pragma once
// A list of points with Double coordinates (polygon corners for hit tests
// and thick-line quadrilaterals). The list owns its points.

#include <memory>
#include <vector>

struct TDoublePt
{
    double X = 0;
    double Y = 0;
};

class TDoublePtList
{
public:
    TDoublePtList() = default;
    ~TDoublePtList() { ClearPoints(); }
    TDoublePtList(const TDoublePtList &) = delete;
    TDoublePtList &operator=(const TDoublePtList &) = delete;

    int Count() const { return int(m_items.size()); }
    // The new point's index.
    int AddXY(double X, double Y);
    int AddPoint(const TDoublePt &P) { return AddXY(P.X, P.Y); }
    void DeletePoint(int Item);
    void ClearPoints();

    // An index outside the list raises EListError.
    double GetX(int Index) const;
    double GetY(int Index) const;
    void SetX(int Index, double Value);
    void SetY(int Index, double Value);
    void GetPoint(int Index, TDoublePt &P) const;

private:
    TDoublePt &at(int Index) const;

    std::vector<std::unique_ptr<TDoublePt>> m_items;
};
