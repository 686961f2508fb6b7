#pragma once
// Graph parts: everything a graph frame draws besides its axes. A part is a
// QObject whose owner (parent) is the graph or another part of it; a part
// made with the graph as owner files itself into the graph's list of its
// kind and leaves it when destroyed or moved. Parts own nothing of the
// graph; the graph frees them only through its clearing operations.
//
// The kinds here: the plot base (function, scatter and drawn-object plots
// derive from it), the region (a flood fill bounded by the plotted curves,
// made by the graph's region pass), the shape (a filled or outlined
// polygon), the label (a text or formula at a point, with a marker, guide
// lines and axis labels) and the base of the draggable blobs.
//
// Every setter stores the value and asks the graph to rebuild its picture
// when the value differs. Coordinate conversions and painting need the part
// to be on a graph.

#include "graphkit/GraphUtils.h"
#include "graphkit/KVCustomGraph.h"
#include "graphkit/KVGraphColor.h"
#include "graphkit/KVGraphTypes.h"
#include "platform/paint/Paint.h"

#include <QList>
#include <QObject>
#include <QPointF>
#include <QString>

#include <functional>

struct BitmapLayer;

class TKVGraphPart : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool UseAltYAxis READ UseAltYAxis WRITE SetUseAltYAxis)
    Q_PROPERTY(QString Hint READ Hint WRITE SetHint)
public:
    ~TKVGraphPart() override;

    TKVGraphPartKind PartKind() const { return m_kind; }

    int Tag() const { return m_tag; }
    void SetTag(int V) { m_tag = V; }
    bool Visible() const { return m_visible; }
    virtual void SetVisible(bool Value);
    bool UseAltYAxis() const { return m_useAltYAxis; }
    void SetUseAltYAxis(bool V);
    QString Hint() const { return m_hint; }
    void SetHint(const QString &V) { m_hint = V; }

    // Draws the part. Normal painting passes AsMask false and MaskColor
    // 0xFFFFFFFF; the region pass passes AsMask true with the boundary
    // colour to curves and the background colour to regions.
    virtual void Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor) = 0;
    // Distance in pixels from a pixel to the part, for hints and picking; -1
    // means not near or not applicable.
    virtual double DistanceTo(int X, int Y);

    // The owner when it is a graph, else the owner part's graph, else null.
    TKVCustomGraph *GetGraph() const;
    void Changed();
    TKVGraphAxis *GetXAxis() const;
    TKVGraphAxis *GetYAxis() const;
    int XToPixel(double X) const { return GetXAxis()->ValueToPixel(X); }
    Fixed XToFixed(double X) const { return GetXAxis()->ValueToFixed(X); }
    double PixelToX(int P) const { return GetXAxis()->PixelToValue(P); }
    double PixelsToXUnits(int D) const { return GetXAxis()->PixelsToUnits(D); }
    int YToPixel(double Y) const { return GetYAxis()->ValueToPixel(Y); }
    Fixed YToFixed(double Y) const { return GetYAxis()->ValueToFixed(Y); }
    double PixelToY(int P) const { return GetYAxis()->PixelToValue(P); }
    double PixelsToYUnits(int D) const { return GetYAxis()->PixelsToUnits(D); }

    // The graph this part is filed with (null when its owner is no graph).
    TKVCustomGraph *FiledWith() const { return m_filedWith; }
    void SetFiledWith(TKVCustomGraph *Graph) { m_filedWith = Graph; }

protected:
    // Kind is fixed by the base of each kind, which files the part with its
    // owner when the owner is a graph.
    TKVGraphPart(QObject *AOwner, TKVGraphPartKind Kind);
    // Called by the constructor of each kind's base, once the object is of
    // that kind.
    void FileWithOwner();

private:
    TKVGraphPartKind m_kind;
    TKVCustomGraph *m_filedWith = nullptr;
    int m_tag = 0;
    bool m_visible = true;
    bool m_useAltYAxis = false;
    QString m_hint;
};

// The base of every plotted curve. A plot painted with AsMask draws its
// curve in MaskColor: that is the boundary the region pass fills up to.
class TKVGraphCustomPlot : public TKVGraphPart
{
    Q_OBJECT
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(int LineStyle READ LineStyleOrd WRITE SetLineStyleOrd)
    Q_PROPERTY(bool NoRegion READ NoRegion WRITE SetNoRegion)
    Q_PROPERTY(bool NoClip READ NoClip WRITE SetNoClip)
public:
    explicit TKVGraphCustomPlot(QObject *AOwner = nullptr);

    TColor Color() const { return m_color; }
    void SetColor(TColor V);
    TKVGRLineStyle LineStyle() const { return m_lineStyle; }
    void SetLineStyle(TKVGRLineStyle V);
    // Left out of the region boundary mask.
    bool NoRegion() const { return m_noRegion; }
    void SetNoRegion(bool V);
    // Painted after and outside the plot-area clipping.
    bool NoClip() const { return m_noClip; }
    void SetNoClip(bool V);

private:
    int LineStyleOrd() const { return int(m_lineStyle); }
    void SetLineStyleOrd(int V) { SetLineStyle(TKVGRLineStyle(V)); }
    TColor m_color = 0;
    TKVGRLineStyle m_lineStyle = grSolid;
    bool m_noRegion = false;
    bool m_noClip = false;
};

class TKVGraphRegion : public TKVGraphPart
{
    Q_OBJECT
    Q_PROPERTY(int Color READ Color WRITE SetColor)
    Q_PROPERTY(double LocationX READ LocationX WRITE SetLocationX)
    Q_PROPERTY(double LocationY READ LocationY WRITE SetLocationY)
    Q_PROPERTY(int OffsetX READ OffsetX WRITE SetOffsetX)
    Q_PROPERTY(int OffsetY READ OffsetY WRITE SetOffsetY)
    Q_PROPERTY(bool DrawMarker READ DrawMarker WRITE SetDrawMarker)
    Q_PROPERTY(uint MarkerCOlor READ MarkerCOlor WRITE SetMarkerCOlor)
public:
    Q_INVOKABLE explicit TKVGraphRegion(QObject *AOwner = nullptr);

    // The fill colour.
    TColor Color() const { return m_color; }
    void SetColor(TColor V);
    // The seed in axis coordinates, moved by whole pixels (OffsetY upward).
    double LocationX() const { return m_locationX; }
    void SetLocationX(double V);
    double LocationY() const { return m_locationY; }
    void SetLocationY(double V);
    int OffsetX() const { return m_offsetX; }
    void SetOffsetX(int V);
    int OffsetY() const { return m_offsetY; }
    void SetOffsetY(int V);
    bool DrawMarker() const { return m_drawMarker; }
    void SetDrawMarker(bool V);
    Color32 MarkerCOlor() const { return m_markerColor; }
    void SetMarkerCOlor(Color32 V);

    QPoint SeedPixel() const;
    // Flood-fills, from the seed, the 4-connected pixels of exactly
    // MaskColor's RGB with the fill colour and a zero alpha byte. AsMask is
    // not read: the graph calls this only in its region pass.
    void Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor) override;
    virtual void PaintMarker(Bitmap32 &Bitmap);

private:
    TColor m_color = 255;
    double m_locationX = 0;
    double m_locationY = 0;
    int m_offsetX = 0;
    int m_offsetY = 0;
    bool m_drawMarker = false;
    Color32 m_markerColor = 0x7F000000u;
};

class TKVGraphShape : public TKVGraphPart
{
    Q_OBJECT
    Q_PROPERTY(QList<QPointF> Points READ PointList WRITE SetPointList)
    Q_PROPERTY(bool Filled READ Filled WRITE SetFilled)
    Q_PROPERTY(bool Outlined READ Outlined WRITE SetOutlined)
    Q_PROPERTY(uint FillColor READ FillColor WRITE SetFillColor)
    Q_PROPERTY(uint LineColor READ LineColor WRITE SetLineColor)
public:
    Q_INVOKABLE explicit TKVGraphShape(QObject *AOwner = nullptr);

    int GetPointCount() const { return int(m_points.size()); }
    TKVGraphPt GetPoint(int Index) const;
    void AddPoint(const TKVGraphPt &Pt);
    bool Filled() const { return m_filled; }
    void SetFilled(bool V);
    bool Outlined() const { return m_outlined; }
    void SetOutlined(bool V);
    Color32 FillColor() const { return m_fillColor; }
    void SetFillColor(Color32 V);
    Color32 LineColor() const { return m_lineColor; }
    void SetLineColor(Color32 V);

    // A closed antialiased polygon (even-odd): filled, then outlined. Shapes
    // never bound regions, so the mask arguments are not read.
    void Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor) override;
    // 0 inside the polygon, -1 elsewhere.
    double DistanceTo(int X, int Y) override;

    // The points as a list, for copying a shape.
    QList<QPointF> PointList() const;
    void SetPointList(const QList<QPointF> &Points);

private:
    TKVGraphPtArray m_points;
    bool m_filled = false;
    bool m_outlined = false;
    Color32 m_fillColor = 0;
    Color32 m_lineColor = 0;
};

enum class TKVGraphLocationUnits { PlotCoords, GraphPercent, XAxis, YAxis };

class TKVGraphLabel;
using TKVGraphLabelEvent = std::function<void(TKVCustomGraph *Sender, TKVGraphLabel *ALabel, bool &UpdateGraph)>;

class TKVGraphLabel : public TKVGraphPart
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(TKVEqFont Font READ Font WRITE SetFont)
    Q_PROPERTY(double LocationX READ LocationX WRITE SetLocationX)
    Q_PROPERTY(double LocationY READ LocationY WRITE SetLocationY)
    Q_PROPERTY(int HAlignment READ HAlignmentOrd WRITE SetHAlignmentOrd)
    Q_PROPERTY(int VAlignment READ VAlignmentOrd WRITE SetVAlignmentOrd)
    Q_PROPERTY(int Symbol READ SymbolOrd WRITE SetSymbolOrd)
    Q_PROPERTY(bool FillSymbol READ FillSymbol WRITE SetFillSymbol)
    Q_PROPERTY(int SymbolColor READ SymbolColor WRITE SetSymbolColor)
    Q_PROPERTY(int SymbolBackground READ SymbolBackground WRITE SetSymbolBackground)
    Q_PROPERTY(int SymbolSize READ SymbolSize WRITE SetSymbolSize)
    Q_PROPERTY(int LocationUnits READ LocationUnitsOrd WRITE SetLocationUnitsOrd)
    Q_PROPERTY(int LabelMargin READ LabelMargin WRITE SetLabelMargin)
    Q_PROPERTY(bool Formula READ Formula WRITE SetFormula)
    Q_PROPERTY(bool InterpretFunctions READ InterpretFunctions WRITE SetInterpretFunctions)
    Q_PROPERTY(bool ExtendToXAxis READ ExtendToXAxis WRITE SetExtendToXAxis)
    Q_PROPERTY(bool ExtendToYAxis READ ExtendToYAxis WRITE SetExtendToYAxis)
    Q_PROPERTY(bool LabelXAxis READ LabelXAxis WRITE SetLabelXAxis)
    Q_PROPERTY(bool LabelYAxis READ LabelYAxis WRITE SetLabelYAxis)
    Q_PROPERTY(QString LabelX READ LabelX WRITE SetLabelX)
    Q_PROPERTY(QString LabelY READ LabelY WRITE SetLabelY)
    Q_PROPERTY(bool OnTop READ OnTop WRITE SetOnTop)
public:
    Q_INVOKABLE explicit TKVGraphLabel(QObject *AOwner = nullptr);

    QString Text() const { return m_text; }
    void SetText(const QString &V);
    const TKVEqFont &Font() const { return m_font; }
    void SetFont(const TKVEqFont &V);
    // NaN is allowed; two NaNs are the same location.
    double LocationX() const { return m_locationX; }
    void SetLocationX(double V);
    double LocationY() const { return m_locationY; }
    void SetLocationY(double V);
    TAlignment HAlignment() const { return m_hAlignment; }
    void SetHAlignment(TAlignment V);
    TKVVAlignment VAlignment() const { return m_vAlignment; }
    void SetVAlignment(TKVVAlignment V);
    TKVGRShape Symbol() const { return m_symbol; }
    void SetSymbol(TKVGRShape V);
    bool FillSymbol() const { return m_fillSymbol; }
    void SetFillSymbol(bool V);
    TColor SymbolColor() const { return m_symbolColor; }
    void SetSymbolColor(TColor V);
    TColor SymbolBackground() const { return m_symbolBackground; }
    void SetSymbolBackground(TColor V);
    int SymbolSize() const { return m_symbolSize; }
    void SetSymbolSize(int V);
    TKVGraphLocationUnits LocationUnits() const { return m_locationUnits; }
    void SetLocationUnits(TKVGraphLocationUnits V);
    int LabelMargin() const { return m_labelMargin; }
    void SetLabelMargin(int V);
    bool Formula() const { return m_formula; }
    void SetFormula(bool V);
    bool InterpretFunctions() const { return m_interpretFunctions; }
    void SetInterpretFunctions(bool V);
    TKVGraphLabelEvent OnEnter;
    TKVGraphLabelEvent OnLeave;
    bool ExtendToXAxis() const { return m_extendToXAxis; }
    void SetExtendToXAxis(bool V);
    bool ExtendToYAxis() const { return m_extendToYAxis; }
    void SetExtendToYAxis(bool V);
    bool LabelXAxis() const { return m_labelXAxis; }
    void SetLabelXAxis(bool V);
    bool LabelYAxis() const { return m_labelYAxis; }
    void SetLabelYAxis(bool V);
    QString LabelX() const { return m_labelX; }
    void SetLabelX(const QString &V);
    QString LabelY() const { return m_labelY; }
    void SetLabelY(const QString &V);
    bool OnTop() const { return m_onTop; }
    void SetOnTop(bool V);

    void Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor) override;
    // X, Y are pixels; true within SymbolSize of the anchor on both axes.
    bool HitTest(double X, double Y) const;
    // Where the text's top-left corner goes and its size, as Paint places it.
    QRect TextRect();

private:
    QPoint AnchorPixel() const;
    // The text to draw: the formula's document (null when the label is no
    // formula or it did not parse) and the plain text otherwise.
    QSize MeasureText(std::unique_ptr<class TKVEqDocument> &Doc, QString &Plain);
    QPoint PlaceText(QSize Size) const;
    int HAlignmentOrd() const { return int(m_hAlignment); }
    void SetHAlignmentOrd(int V) { SetHAlignment(TAlignment(V)); }
    int VAlignmentOrd() const { return int(m_vAlignment); }
    void SetVAlignmentOrd(int V) { SetVAlignment(TKVVAlignment(V)); }
    int SymbolOrd() const { return int(m_symbol); }
    void SetSymbolOrd(int V) { SetSymbol(TKVGRShape(V)); }
    int LocationUnitsOrd() const { return int(m_locationUnits); }
    void SetLocationUnitsOrd(int V) { SetLocationUnits(TKVGraphLocationUnits(V)); }

    QString m_text;
    TKVEqFont m_font;
    double m_locationX = 0;
    double m_locationY = 0;
    TAlignment m_hAlignment = taLeftJustify;
    TKVVAlignment m_vAlignment = taTop;
    TKVGRShape m_symbol = grCircle;
    bool m_fillSymbol = true;
    TColor m_symbolColor = 0;
    TColor m_symbolBackground = 0xFFFFFF;
    int m_symbolSize = 3;
    TKVGraphLocationUnits m_locationUnits = TKVGraphLocationUnits::PlotCoords;
    int m_labelMargin = 2;
    bool m_formula = false;
    bool m_interpretFunctions = false;
    bool m_extendToXAxis = false;
    bool m_extendToYAxis = false;
    bool m_labelXAxis = false;
    bool m_labelYAxis = false;
    QString m_labelX;
    QString m_labelY;
    bool m_onTop = false;
};

// The reason of a blob move.
enum TKVGraphBlobState { bsMouseDown, bsMouseDrag, bsMouseUp, bsMoved, bsKeyMove, bsFocusGained };

class TKVGraphBlob;
// Reports every move; the handler may change x and y (they are not limited
// again).
using TKVGraphBlobMovedEvent = std::function<void(TKVGraphBlob *Sender, double &X, double &Y, TKVGraphBlobState State)>;
using TKVNotifyEvent = std::function<void(QObject *Sender)>;

// The base of the draggable points of a graph: a location in axis values,
// limited to the axis ranges and snapped to a grid or to the axis ticks,
// with every move reported through OnMoved. Each visible blob paints into a
// transparent layer of its own over the picture, so that moving it repaints
// only that layer. Focus and follow-mouse state live in the graph; a blob
// only asks for them. A blob not on a graph ignores limits, hit tests and
// painting.
class TKVGraphBlob : public TKVGraphPart
{
    Q_OBJECT
    Q_PROPERTY(double LocationX READ LocationX WRITE SetLocationX)
    Q_PROPERTY(double LocationY READ LocationY WRITE SetLocationY)
    Q_PROPERTY(double SnapIntervalX READ SnapIntervalX WRITE SetSnapIntervalX)
    Q_PROPERTY(double SnapIntervalY READ SnapIntervalY WRITE SetSnapIntervalY)
    Q_PROPERTY(double SnapOriginX READ SnapOriginX WRITE SetSnapOriginX)
    Q_PROPERTY(double SnapOriginY READ SnapOriginY WRITE SetSnapOriginY)
public:
    explicit TKVGraphBlob(QObject *AOwner = nullptr);

    double LocationX() const { return m_locationX; }
    void SetLocationX(double X);
    double LocationY() const { return m_locationY; }
    void SetLocationY(double Y);
    // The pixel of the location; an infinite coordinate shows InfinityOffset
    // pixels off the axis' start or end.
    int ViewX() const;
    int ViewY() const;
    // |step| <= 1e-8 means no grid.
    double SnapIntervalX() const { return m_snapIntervalX; }
    void SetSnapIntervalX(double V);
    double SnapIntervalY() const { return m_snapIntervalY; }
    void SetSnapIntervalY(double V);
    double SnapOriginX() const { return m_snapOriginX; }
    void SetSnapOriginX(double V);
    double SnapOriginY() const { return m_snapOriginY; }
    void SetSnapOriginY(double V);
    TKVGraphBlobMovedEvent OnMoved;
    // Keeps the focus when the plot is clicked elsewhere.
    bool StickyFocus = false;
    TKVNotifyEvent OnFocusGained;
    TKVNotifyEvent OnFocusLost;
    int InfinityOffset = 10;
    // Keep the pointer visible while following or dragging.
    bool ShowCursor = false;
    bool DisableRedraw = false;
    bool CanMove = true;
    // Without a grid, snap to the axis ticks.
    bool SnapToTicks = false;

    // The layer the blob paints into; the graph sets it when it rebuilds
    // its layers and it is valid until the next rebuild.
    BitmapLayer *Layer = nullptr;

    // Narrows the allowed ranges: to the outermost grid points inside the
    // axis ranges where there is a grid.
    virtual void GetMoveLimits(double &XMin, double &XMax, double &YMin, double &YMax);
    virtual void DoFocusGained();
    virtual void DoFocusLost();
    // The blob hit at a point in axis values, or null.
    virtual TKVGraphBlob *HitTest(double X, double Y);
    // Limits and snaps the point, reports it through OnMoved and, when the
    // location changes, repaints the blob's layer only.
    virtual void MoveTo(double X, double Y, TKVGraphBlobState State);
    // Limits (a NaN becomes the lower limit) and snaps a position.
    virtual void ConstrainLocation(double &X, double &Y);

    void SetVisible(bool Value) override;
    void Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor) override;

    // Recomposes the graph's layers without rebuilding its picture.
    void InvalidateGraph();
    // Repaints the blob's layer (a blob owned by a blob repaints its owner).
    void Redraw();
    // One arrow-key step: DX right, DY up.
    void MoveByKey(int DX, int DY);
    bool FollowMouse() const;
    void SetFollowMouse(bool Value);
    bool Focused() const;
    void SetFocused(bool Value);

private:
    double m_locationX = 0;
    double m_locationY = 0;
    double m_snapIntervalX = 0;
    double m_snapIntervalY = 0;
    double m_snapOriginX = 0;
    double m_snapOriginY = 0;
};
