#pragma once
// The graph frame on which every graph, number line and chart is drawn. It
// paints a two-dimensional graph into a 32-bit buffer: plot background,
// region fills, shapes, grid, outline, the three axes, axis titles, the
// graph title, plots, region markers and labels, in that fixed order, and
// keeps one transparent layer per visible blob over it. Everything drawn
// besides the axes is a graph part (KVGraphParts.h): a QObject child of the
// graph that files itself into one of the graph's lists when it is made and
// takes itself out when it is destroyed.
//
// The frame is a model and a painter, with no widget in it: a window shows
// it through TKVGraphWidget (KVGraphWidget.h), which is its host, and a test
// or a headless render sets its size and paints it straight into a PNG.
// Any change of the graph, an axis or a part ends in GraphChanged: the
// picture is marked stale and the host asked to repaint; the next
// PaintBuffer rebuilds the whole picture. A blob move repaints only the
// blob's own layer.
//
// Texts are drawn with raster fonts made by the graph's font factory (real
// Qt fonts unless a test installs fixed glyph boxes) and formulas are laid
// out through the graph's equation measurer.

#include "graphkit/KVGraphAxis.h"
#include "graphkit/KVGraphColor.h"
#include "platform/paint/BitmapLayers.h"
#include "platform/paint/Bitmap32.h"
#include "platform/paint/Paint.h"
#include "platform/paint/RasterFont.h"

#include <QHash>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

class TKVGraphPart;
class TKVGraphCustomPlot;
class TKVGraphRegion;
class TKVGraphLabel;
class TKVGraphShape;
class TKVGraphBlob;
class TKVCustomGraph;

enum TKVGraphTitlePosition { tpTop, tpBottom };

// The kind of list a part is filed in.
enum class TKVGraphPartKind { Plot, Region, Label, Shape, Blob };

// A rectangle by its edges, right and bottom exclusive.
struct TKVRect
{
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    bool operator==(const TKVRect &) const = default;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
};

// Formats every tick label and axis value label: (graph, value, pattern).
using TKVFormatNumberEvent = std::function<QString(TKVCustomGraph *Sender, double V, const QString &Format)>;

// Interaction events of the frame: a click on the plot in axis values; a
// right click in pixels and axis values; a move over the plot that moved
// nothing.
using TKVPlotClickEvent = std::function<void(TKVCustomGraph *Sender, double X, double Y)>;
using TKVPlotRightClickEvent =
    std::function<void(TKVCustomGraph *Sender, int PixelX, int PixelY, double X, double Y)>;
using TKVPlotMouseMoveEvent =
    std::function<void(TKVCustomGraph *Sender, Qt::KeyboardModifiers Shift, double X, double Y)>;
// A button released anywhere on the control, in pixels.
using TKVMouseUpEvent =
    std::function<void(TKVCustomGraph *Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;
// A key pressed (Qt key code) or a character typed; a handler sets the key
// to 0 (the character to a null QChar) to consume it.
using TKVKeyDownEvent = std::function<void(TKVCustomGraph *Sender, int &Key, Qt::KeyboardModifiers Shift)>;
using TKVKeyPressEvent = std::function<void(TKVCustomGraph *Sender, QChar &Key)>;
using TKVGraphLabelHoverEvent =
    std::function<void(TKVCustomGraph *Sender, TKVGraphLabel *ALabel, bool &UpdateGraph)>;

// Makes the raster font that draws a font description.
using TKVRasterFontFactory = std::function<std::unique_ptr<RasterFont>(const TKVEqFont &Font)>;

// A one-line edit box the window places over the graph for editing a text
// in place. Freeing it removes the box; its handlers are not called after
// that, nor while it is being freed.
class IKVGraphPalette;

class IKVInPlaceEdit
{
public:
    virtual ~IKVInPlaceEdit() = default;
    virtual QString Text() const = 0;
};

// What the frame needs of the window that shows it. The widget implements
// it; a graph without a host (headless) simply has nothing to invalidate.
class IKVGraphHost
{
public:
    virtual ~IKVGraphHost() = default;
    // Schedule a repaint of the window.
    virtual void GraphInvalidate() = 0;
    // Free the child windows of the control whose "Tag" property differs
    // from KeepTag (all of them when KeepTag is 0).
    virtual void ClearChildControls(int KeepTag) = 0;
    // Repaint the window now (a dragged blob follows the pointer without
    // waiting for the event loop).
    virtual void GraphUpdate() { GraphInvalidate(); }
    // Put the mouse pointer on a pixel of the control.
    virtual void MovePointerTo(QPoint) {}
    // Show the hover hint Text above the pointer at a pixel of the control,
    // or hide it. The hint never takes the focus or the pointer.
    virtual void ShowHint(const QString &, QPoint) {}
    virtual void HideHint() {}
    // A shown and focused one-line edit box at TopLeft (pixels of the
    // control), Width wide, holding Text in Font. OnEnter runs when Enter is
    // pressed in it, OnExit when it loses the focus. Null when the host
    // cannot edit (a headless graph).
    virtual std::unique_ptr<IKVInPlaceEdit> CreateInPlaceEdit(QPoint, int, const QString &, const TKVEqFont &,
                                                              std::function<void()>, std::function<void()>)
    {
        return nullptr;
    }
    // Pops up a menu of Items with its top-left corner at a pixel of the
    // control and waits for a choice: the chosen index, or -1 for none. With
    // Formula the items are laid out as formulas (an item that does not
    // parse shows "!ERROR-" and its text).
    virtual int PopupMenu(const QStringList &, bool, QPoint) { return -1; }
    // The model asks for a new size of the control (a palette docked below
    // the plot, a chart sizing itself). The host resizes its window, which
    // resizes the graph, and answers true; false (the default, and no host)
    // lets the graph resize itself.
    virtual bool GraphResize(int, int) { return false; }
    // A drawing palette made as a child of the control, hidden; owned by the
    // window. Null when the host shows no windows.
    virtual IKVGraphPalette *CreateGraphPalette() { return nullptr; }
};

class TKVCustomGraph : public QObject
{
    Q_OBJECT
public:
    explicit TKVCustomGraph(QObject *Parent = nullptr);
    ~TKVCustomGraph() override;

    // --- Size of the control's client area; a resize makes the picture stale.
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    void Resize(int Width, int Height);

    IKVGraphHost *Host() const { return m_host; }
    void SetHost(IKVGraphHost *Host) { m_host = Host; }

    // --- Published properties.
    int MarginLeft() const { return m_marginLeft; }
    void SetMarginLeft(int V);
    int MarginTop() const { return m_marginTop; }
    void SetMarginTop(int V);
    int MarginRight() const { return m_marginRight; }
    void SetMarginRight(int V);
    int MarginBottom() const { return m_marginBottom; }
    void SetMarginBottom(int V);
    void SetMargins(int Left, int Top, int Right, int Bottom);
    int ExtraMarginLeft() const { return m_extraMarginLeft; }
    void SetExtraMarginLeft(int V);
    int ExtraMarginTop() const { return m_extraMarginTop; }
    void SetExtraMarginTop(int V);
    int ExtraMarginRight() const { return m_extraMarginRight; }
    void SetExtraMarginRight(int V);
    int ExtraMarginBottom() const { return m_extraMarginBottom; }
    void SetExtraMarginBottom(int V);
    TColor PlotColor() const { return m_plotColor; }
    void SetPlotColor(TColor V);
    TKVGraphAxis *AxisX() const { return m_axisX; }
    TKVGraphAxis *AxisY() const { return m_axisY; }
    bool ShowGrid() const { return m_showGrid; }
    void SetShowGrid(bool V);
    bool Isotropic() const { return m_isotropic; }
    void SetIsotropic(bool V);
    bool SquareGraph() const { return m_squareGraph; }
    void SetSquareGraph(bool V);
    bool AutoAdjustMargins() const { return m_autoAdjustMargins; }
    void SetAutoAdjustMargins(bool V);
    QString Title() const { return m_title; }
    void SetTitle(const QString &V);
    const TKVEqFont &TitleFont() const { return m_titleFont; }
    void SetTitleFont(const TKVEqFont &V);
    TKVGraphTitlePosition TitlePosition() const { return m_titlePosition; }
    void SetTitlePosition(TKVGraphTitlePosition V);
    TColor Color() const { return m_color; }
    void SetColor(TColor V);
    TColor GridColor() const { return m_gridColor; }
    void SetGridColor(TColor V);
    bool ShowOutline() const { return m_showOutline; }
    void SetShowOutline(bool V);
    TColor OutlineColor() const { return m_outlineColor; }
    void SetOutlineColor(TColor V);
    bool ClipFunctions() const { return m_clipFunctions; }
    void SetClipFunctions(bool V);
    TKVFormatNumberEvent OnFormatNumber;
    // The control font (name "Arial"); the axis and title fonts start as
    // copies of it.
    const TKVEqFont &Font() const { return m_font; }

    // --- Unpublished state.
    TKVGraphAxis *AltAxisY() const { return m_altAxisY; }
    TKVRect PlotRect;
    int MajorTickLength() const { return m_majorTickLength; }
    void SetMajorTickLength(int V);
    int MinorTickLength() const { return m_minorTickLength; }
    void SetMinorTickLength(int V);
    bool IsotropicAlignTop = false;
    int TitleMarginLeft = 0;
    int TitleMarginRight = 0;
    int TitleBaseline = 0;
    int ExtentBottom = 0;
    int ExtentLeft = 0;
    // Pointers into the lists, cleared when the part goes (Part of the
    // interaction the frame hands to its blobs, labels and plots).
    TKVGraphBlob *DraggedBlob = nullptr;
    TKVGraphBlob *FocusedBlob = nullptr;
    TKVGraphBlob *FollowBlob = nullptr;
    QPoint DragOffset;
    TKVGraphLabel *HoverLabel = nullptr;
    TKVGraphCustomPlot *ClickedPlot = nullptr;
    bool Stale = true;
    int CurrencyType = 0;
    bool SIComma = false;
    QChar SICommaChar = QLatin1Char(' ');
    bool SICommaDecimal = false;
    TKVPlotClickEvent OnPlotClick;
    TKVPlotRightClickEvent OnPlotRightClick;
    TKVPlotMouseMoveEvent OnPlotMouseMove;
    TKVMouseUpEvent OnMouseUp;
    TKVKeyDownEvent OnKeyDown;
    TKVKeyPressEvent OnKeyPress;
    // Set by KeyDown and KeyPress when a handler consumed the key, so that
    // the window does not pass it on.
    bool KeyConsumed = false;
    TKVGraphLabelHoverEvent OnLabelEnter;
    TKVGraphLabelHoverEvent OnLabelLeave;

    // --- Text services. The factory and measurer are the choice of whoever
    // makes the graph; by default real Qt fonts and the Qt measurer (both
    // need a QGuiApplication).
    void SetRasterFontFactory(TKVRasterFontFactory Factory);
    // The raster font for Font, made once and kept.
    const RasterFont &RasterFontFor(const TKVEqFont &Font);
    TKVEqMeasurer *EqMeasurer() const;
    void SetEqMeasurer(TKVEqMeasurer *Measurer) { m_eqMeasurer = Measurer; }

    // --- Virtual operations.
    virtual void PositionAxes();
    virtual void DrawTitle(Bitmap32 &Bitmap);
    virtual void PaintPlots(Bitmap32 &Bitmap);
    // Chart drawing on the clipped plot bitmap after the plots.
    virtual void PaintChart(Bitmap32 &Bitmap);
    virtual void PaintGraph(Bitmap32 &Bitmap);
    virtual void PaintPlotBackground(Bitmap32 &Bitmap);
    // Called by CalcPlotArea before the margins are applied.
    virtual void AdjustPlotRect(Bitmap32 &Bitmap, TKVRect &R);
    // Fire OnPlotClick and OnPlotRightClick when assigned.
    virtual void DoPlotClick(double X, double Y);
    virtual void DoPlotRightClick(int PixelX, int PixelY, double X, double Y);
    virtual void GraphChanged();
    virtual void Clear();

    // --- Input from the window, in pixels of the control. A left press on
    // a blob starts a drag (a movable blob takes the focus and keeps the
    // offset between the press and its centre), a press elsewhere picks the
    // nearest plot and fires the plot click, a right press the right click;
    // moves drag the blob, move the follow-mouse blob, fire label enter and
    // leave and, with no button or modifier held, update the hover hint;
    // any release ends a drag; the arrow keys move the focused blob. The
    // window hands double clicks to DblClick.
    virtual void MouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    // Buttons: the buttons held during the move.
    virtual void MouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, int X, int Y);
    virtual void MouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    virtual void MouseLeave();
    // A left double click, after its first press and release went through
    // MouseDown and MouseUp. Nothing here; the owner of a control decides.
    virtual void DblClick() {}
    // OnKeyDown first (it may consume the key), then the arrow keys move the
    // focused blob.
    virtual void KeyDown(int Key, Qt::KeyboardModifiers Shift);
    // A typed character after its key went down unconsumed: OnKeyPress.
    virtual void KeyPress(QChar &Key);
    // Asks the host for a new size (see IKVGraphHost::GraphResize).
    void RequestResize(int Width, int Height);

    // --- Interaction.
    // The blob under a pixel: the first visible blob hit in list order (the
    // follow-mouse blob left out), else the visible follow-mouse blob.
    TKVGraphBlob *BlobAt(QPoint P);
    // Gives the keyboard focus to a blob of this graph, or to nobody.
    void SetFocusedBlob(TKVGraphBlob *Blob);
    // Makes a blob of this graph follow the pointer, or none.
    void SetFollowBlob(TKVGraphBlob *Blob);
    // ClickedPlot := the nearest plot closer than 3.5 pixels.
    void PickPlot(int X, int Y);
    // Fires label enter and leave; true when a handler asked for a repaint.
    bool UpdateLabelHover(double X, double Y);
    // Shows, moves or hides the hover hint of the shape or plot at a pixel.
    void UpdateHint(int X, int Y);
    // The pointer the control shows at a pixel: BlankCursor over the plot
    // while a blob follows the pointer or is dragged (unless it keeps the
    // pointer visible), the hand over a blob; nullopt for the control's own.
    std::optional<Qt::CursorShape> CursorAt(QPoint P);
    // Dotted guide lines through a value, across the whole plot.
    void DrawVerticalGuide(Bitmap32 &Bitmap, TKVGRLineStyle Style, double X, Color32 Color);
    void DrawHorizontalGuide(Bitmap32 &Bitmap, TKVGRLineStyle Style, double Y, Color32 Color);
    // Asks the host to recompose the layers over the kept picture (no
    // rebuild).
    void Invalidate();

    // --- Painting.
    // The axes place pixels only within 10,000 of the picture's origin, so a
    // graph longer than that is painted in areas no side of which is longer
    // than AreaSide, each with its layout shifted to the area's top-left
    // corner: what is painted always lies within the axes' reach.
    static constexpr int AreaSide = 4096;
    // The largest picture kept whole in the buffer (64 MB): a bigger graph
    // is shown by painting the areas a window exposes.
    static constexpr qint64 MaxBufferPixels = qint64(AreaSide) * AreaSide;
    // True for graphs whose painting follows PaintOrigin (a chart without
    // blobs); others are painted whole and never in areas.
    virtual bool CanPaintAreas() const { return false; }
    // True when a window should paint the parts it exposes by PaintArea
    // rather than keep the whole picture.
    bool PaintsByAreas() const { return CanPaintAreas() && (m_width > AreaSide || m_height > AreaSide); }
    // Paints the part Area (pixels of the control) of the picture into
    // Bitmap and answers the part painted, whose size Bitmap takes: Area,
    // grown by a pixel to the left or up where it starts on an odd pixel.
    // Pixel places round half to even, so an area that starts on an even
    // pixel rounds them as the whole picture does. Blobs are left out; the
    // buffer and Stale are left alone, and the layout is the whole
    // control's again afterwards. Never lets an exception out.
    QRect PaintArea(Bitmap32 &Bitmap, const QRect &Area);
    // The pixel of the control at the top-left corner of the bitmap being
    // painted: (0, 0) but while PaintArea runs. Painting code that places
    // things by the control's size subtracts it (ControlRect does).
    QPoint PaintOrigin() const { return m_paintOrigin; }
    // The control's rectangle in the coordinates of the bitmap being painted.
    TKVRect ControlRect() const
    {
        return TKVRect{-m_paintOrigin.x(), -m_paintOrigin.y(), m_width - m_paintOrigin.x(),
                       m_height - m_paintOrigin.y()};
    }
    // Called with every area PaintArea paints, as grown (a test's count of
    // what was allocated for painting).
    std::function<void(const QRect &Area)> OnPaintArea;
    // Rebuilds the buffer when stale; never lets an exception out. A graph
    // of more than MaxBufferPixels leaves the buffer empty; one that paints
    // in areas and is longer than AreaSide is painted area by area into it.
    void PaintBuffer();
    const Bitmap32 &Buffer() const { return m_buffer; }
    BitmapLayerStack &Layers() { return m_layers; }
    // The buffer with the visible blob layers composed over it.
    Bitmap32 ComposedImage();
    // The same picture for a window to show, owned by the graph and valid
    // until the next paint: the buffer itself when no layer shows, else a
    // second bitmap kept from paint to paint. A window repaints at every
    // drag step and cursor move, so this allocates nothing once the size
    // has settled.
    const Bitmap32 &ComposedView();
    // Paints (when stale) and saves the composed picture as a PNG.
    bool SaveToPng(const QString &FileName);

    void CalcPlotArea(Bitmap32 &Bitmap, TKVRect &R);
    void ApplyAspect();
    QSize MeasureTitle(Bitmap32 &Bitmap);
    void AdjustTitleBaseline(int Y);

    // --- Parts.
    int GetPlotCount() const { return int(m_plots.size()); }
    TKVGraphCustomPlot *GetPlot(int Index) const { return m_plots.value(Index); }
    int GetLabelCount() const { return int(m_labels.size()); }
    TKVGraphLabel *GetLabel(int Index) const { return m_labels.value(Index); }
    int GetShapeCount() const { return int(m_shapes.size()); }
    TKVGraphShape *GetShape(int Index) const { return m_shapes.value(Index); }
    int GetBlobCount() const { return int(m_blobs.size()); }
    TKVGraphBlob *GetBlob(int Index) const { return m_blobs.value(Index); }
    int GetRegionCount() const { return int(m_regions.size()); }
    TKVGraphRegion *GetRegion(int Index) const { return m_regions.value(Index); }
    int GetPartCount() const;
    // Regions, shapes, plots, labels, blobs concatenated; null beyond them.
    TKVGraphPart *GetPart(int Index) const;

    int PercentToPixelX(double X) const;
    int PercentToPixelY(double Y) const;
    Fixed PercentToFixedX(double X) const;
    Fixed PercentToFixedY(double Y) const;

    void ClearParts(int KeepTag);
    // Runs Free with the graph's children taken off it first, for a caller
    // that frees many of its own parts at once (a chart's items): freed as
    // children, each would search the graph's whole list of children.
    void FreeManyParts(const std::function<void()> &Free);
    void ClearRegions(int KeepTag);
    void ClearPlots(int KeepTag);
    void ClearLabels(int KeepTag);
    void ClearControls(int KeepTag);
    void ClearShapes(int KeepTag);
    void SwapAxes();
    // Copies every part owned by Source whose Tag is among Tags onto this
    // graph; a part that cannot be copied is skipped.
    void CopyPartsByTag(QObject *Source, std::initializer_list<int> Tags);
    static void MoveComponentOwner(QObject *Component, QObject *NewOwner);

    // --- Filing, called by the parts themselves.
    void InsertPart(TKVGraphPart *Part);
    void RemovePart(TKVGraphPart *Part);

protected:
    void PaintRegions(Bitmap32 &Bitmap);
    void PaintShapes(Bitmap32 &Bitmap);
    void PaintGrid(Bitmap32 &Bitmap);
    void PaintOutline(Bitmap32 &Bitmap);
    void PaintRegionMarkers(Bitmap32 &Bitmap);
    void PaintLabels(Bitmap32 &Bitmap);
    void RebuildBlobLayers();
    // Moves the laid-out plot, axes and extents by (Dx, Dy) pixels.
    void ShiftLayout(int Dx, int Dy);
    // Paint of one part, with an exception from it logged and the part
    // skipped, so that one faulty part does not stop the picture.
    void PaintPartSafely(TKVGraphPart *Part, Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor);

private:
    template <class T>
    void FreeTagged(QList<T *> &List, int KeepTag);
    // Runs Free(children) with every child taken off the graph; those left
    // are given back in their order.
    template <class F>
    void WithChildrenDetached(F &&Free);

    // PaintGraph with an exception from it logged: the picture stays as far
    // as it got.
    void PaintGraphSafely(Bitmap32 &Bitmap);

    int m_width = 0;
    int m_height = 0;
    QPoint m_paintOrigin;
    bool m_layoutShifted = false;
    IKVGraphHost *m_host = nullptr;
    bool m_destroying = false;

    int m_marginLeft = 20, m_marginTop = 20, m_marginRight = 20, m_marginBottom = 20;
    int m_extraMarginLeft = 0, m_extraMarginTop = 0, m_extraMarginRight = 0, m_extraMarginBottom = 0;
    TColor m_plotColor = clWindow;
    TKVGraphAxis *m_axisX = nullptr;
    TKVGraphAxis *m_axisY = nullptr;
    TKVGraphAxis *m_altAxisY = nullptr;
    bool m_showGrid = false;
    bool m_isotropic = true;
    bool m_squareGraph = false;
    bool m_autoAdjustMargins = true;
    QString m_title;
    TKVEqFont m_font;
    TKVEqFont m_titleFont;
    TKVGraphTitlePosition m_titlePosition = tpTop;
    TColor m_color = clBtnFace;
    TColor m_gridColor = clGrayText;
    bool m_showOutline = false;
    TColor m_outlineColor = 0;
    bool m_clipFunctions = true;
    int m_majorTickLength = 5;
    int m_minorTickLength = 3;

    QList<TKVGraphCustomPlot *> m_plots;
    QList<TKVGraphRegion *> m_regions;
    QList<TKVGraphLabel *> m_labels;
    QList<TKVGraphShape *> m_shapes;
    QList<TKVGraphBlob *> m_blobs;

    Bitmap32 m_buffer;
    Bitmap32 m_composed; // ComposedView's picture when layers show
    BitmapLayerStack m_layers;
    TKVRasterFontFactory m_fontFactory;
    QHash<QString, std::shared_ptr<RasterFont>> m_rasterFonts;
    TKVEqMeasurer *m_eqMeasurer = nullptr;
};

// The graph control of graphs: the frame with its properties published as
// they are; it adds nothing of its own.
class TKVXYGraph : public TKVCustomGraph
{
    Q_OBJECT
public:
    explicit TKVXYGraph(QObject *Parent = nullptr)
        : TKVCustomGraph(Parent)
    {
    }
};
