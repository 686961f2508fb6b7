#pragma once
// The two sampled plot kinds of the graph frame. A function plot draws
// y = f(x), x = f(y) or a parametric curve by asking a handler for one point
// per pixel column (or row, or a given number of samples), leaves out the
// stretches where the handler reports no value, finds the exact ends of the
// defined pieces by bisection, breaks the line at vertical asymptotes and
// can put arrow heads on both ends. A scatter plot draws a series of data
// points, given by handlers or stored in the plot, as markers and/or lines.
//
// A handler that throws makes that one sample undefined; it never stops the
// picture. Pixels and DrawnRuns describe the last paint (the region pass
// paints plots as a mask before the normal pass) and are what the hit tests
// measure against.

#include "graphkit/KVGraphParts.h"
#include "utils/KVObjectList.h"

#include <functional>
#include <memory>
#include <vector>

enum TKVGraphFunctionType { ftFofX, ftFofY, ftFofT };

class TKVGraphFunction;
class TKVGraphScatter;

// True when the curve is defined at tValue, with its point in Pt.
using TKVGraphOnGetFuncValue = std::function<bool(TKVGraphFunction *Sender, double tValue, TKVGraphPt &Pt)>;
// May narrow the parameter range and set the sample count.
using TKVGraphOnGetFuncRange =
    std::function<void(TKVGraphFunction *Sender, double &Min, double &Max, int &NPoints)>;
using TKVGraphOnGetDataValue = std::function<bool(TKVGraphScatter *Sender, int Index, TKVGraphPt &Pt)>;
// The indices Start ... NPts - 1 are drawn.
using TKVGraphOnGetDataRange = std::function<void(TKVGraphScatter *Sender, int &Start, int &NPts)>;

class TKVGraphFunction : public TKVGraphCustomPlot
{
    Q_OBJECT
public:
    // The pixel of an undefined sample in Pixels.
    static constexpr int Undefined = -2147483647 - 1;

    Q_INVOKABLE explicit TKVGraphFunction(QObject *AOwner = nullptr);

    TKVGraphFunctionType FunctionType() const { return m_functionType; }
    void SetFunctionType(TKVGraphFunctionType V);
    TKVGraphOnGetFuncValue OnGetFuncValue;
    TKVGraphOnGetFuncRange OnGetFuncRange;
    bool CheckAsymptote() const { return m_checkAsymptote; }
    void SetCheckAsymptote(bool V);
    bool ArrowBegin() const { return m_arrowBegin; }
    void SetArrowBegin(bool V);
    bool ArrowEnd() const { return m_arrowEnd; }
    void SetArrowEnd(bool V);

    // One entry per sample of the last paint: the curve point's pixel, or
    // (Undefined, Undefined).
    std::vector<QPoint> Pixels;

    // The parameter range and sample count: for f(x) and f(y) the axis range
    // (narrowed by the range handler) with one sample per pixel of it.
    void GetRange(double &TMin, double &TMax, int &N);
    // The curve point at T; false where the curve is undefined (also when
    // the handler throws or there is none).
    bool Evaluate(double T, TKVGraphPt &Pt);

    void Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor) override;
    // The least distance from the pixel to the polyline of Pixels, -1 when
    // nothing was drawn.
    double DistanceTo(int X, int Y) override;

private:
    struct PaintState;
    void Bisect(double A, double B, bool KeepB, TKVGraphPt &Edge);
    bool HandleAsymptote(PaintState &S, double TPrev, double T, double Dt, const TKVGraphPt &Prev,
                         const TKVGraphPt &Cur);
    TFixedPoint ToFixed(const TKVGraphPt &P) const { return {XToFixed(P.X), YToFixed(P.Y)}; }

    TKVGraphFunctionType m_functionType = ftFofX;
    bool m_checkAsymptote = true;
    bool m_arrowBegin = false;
    bool m_arrowEnd = false;
};

class TKVGraphDataPoint
{
public:
    TKVGraphDataPoint(double X, double Y) : Pt{X, Y} {}
    TKVGraphPt Pt;
};

class TKVGraphScatter : public TKVGraphCustomPlot
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TKVGraphScatter(QObject *AOwner = nullptr);
    ~TKVGraphScatter() override;

    TKVGraphOnGetDataValue OnGetDataValue;
    TKVGraphOnGetDataRange OnGetDataRange;
    bool DrawLines() const { return m_drawLines; }
    void SetDrawLines(bool V);
    TKVGRShape Symbols() const { return m_symbols; }
    void SetSymbols(TKVGRShape V);
    bool FillSymbols() const { return m_fillSymbols; }
    void SetFillSymbols(bool V);
    TColor SymbolColor() const { return m_symbolColor; }
    void SetSymbolColor(TColor V);
    TColor SymbolBackground() const { return m_symbolBackground; }
    void SetSymbolBackground(TColor V);
    int SymbolSize() const { return m_symbolSize; }
    void SetSymbolSize(int V);
    bool StoreData = false;
    // The stored points, owned; null until the first AddDataPoint.
    TKVObjectList<TKVGraphDataPoint> *Data() const { return m_data.get(); }
    bool UseThinLine = false;

    // The runs of fixed-point pixels drawn at the last paint: one per
    // unbroken piece of line, or one of all points when lines are off.
    std::vector<std::vector<TFixedPoint>> DrawnRuns;

    // Appends (Index < 0) or inserts a stored point; the picture is not
    // marked stale.
    void AddDataPoint(int Index, double X, double Y);
    void GetDataRange(int &Start, int &Count);
    bool GetDataValue(int Index, TKVGraphPt &Pt);

    void Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor) override;
    double DistanceTo(int X, int Y) override;

private:
    bool m_drawLines = true;
    TKVGRShape m_symbols = grNone;
    bool m_fillSymbols = true;
    TColor m_symbolColor = 0;
    TColor m_symbolBackground = 0xFFFFFF;
    int m_symbolSize = 3;
    std::unique_ptr<TKVObjectList<TKVGraphDataPoint>> m_data;
};
