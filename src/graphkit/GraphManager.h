#pragma once
// The drawing surface of a graph: the manager owns the current drawing
// tool, drives the drawing cursor (a blob that follows the pointer), routes
// the graph's pointer and key events to the tool, finds the drawn object
// under a click, keeps the cursor's snapping and tells its owner through
// events when the tool, the prompt, the cursor text, the set of objects or
// an object's position changed.
//
// What is drawn are the drawable objects (EditableGraphObject.h) that the
// graph owns as parts; an object counts as user-drawn when its Tag is
// negative (the factory gives every object it makes the Tag -1).
//
// Tool indices: 0 no tool, 1 selection, 2 line, 3 circle, 4 parabola up or
// down, 5 parabola left or right, 6 point, 7 triangle, 8 rectangle, 9 curve
// through three points, 10 curve through four points, 11 arrow, 12 double
// arrow, 13 text, 14 fill region, 15 polygon.
//
// A model: no widget here. Everything runs on the user-interface thread
// inside the graph's pointer, key and paint handlers.

#include "graphkit/EditableGraphObject.h"
#include "graphkit/KVCustomGraph.h"
#include "graphkit/KVGraphBlob.h"
#include "graphkit/KVGraphColor.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TGraphManager;
class TKVGraphBlob;

// A tool gives the manager its behaviour per palette button. The manager
// owns the current tool and frees it on every tool switch.
class TAbstractGraphTool
{
public:
    TAbstractGraphTool() = default;
    virtual ~TAbstractGraphTool() = default;
    TAbstractGraphTool(const TAbstractGraphTool &) = delete;
    TAbstractGraphTool &operator=(const TAbstractGraphTool &) = delete;

    virtual void SetManager(TGraphManager *AManager) { Manager = AManager; }
    // A click at (X, Y); Done when the object is complete.
    virtual void AddPoint(bool &Done, double X, double Y);
    // Called while the cursor paints itself into its layer at (X, Y).
    virtual void DrawPreview(Bitmap32 &Bitmap, double X, double Y);
    // The finished object (owned by the graph), or null.
    virtual IEditableGraphObject *CreateObject();
    virtual void SelectObject(IEditableGraphObject *Obj);
    virtual QString GetPrompt();
    // A drag by (DX, DY) from where the button went down.
    virtual void Move(double DX, double DY);
    virtual void EndMove();
    virtual IEditableGraphObject *GetSelectedObject();
    virtual void Delete();
    // Key codes are Qt's; a tool may set Key to 0 to consume it.
    virtual void KeyDown(int &Key, Qt::KeyboardModifiers Shift);
    // The manager is done with the tool: it frees what it shows on the graph
    // (the tool object itself may still be on the call stack and is freed
    // later).
    virtual void Release() {}

    void StorePoint(const TKVGraphPt &Pt) { Points.push_back(Pt); }
    int GetPointCount() const { return int(Points.size()); }
    TKVGraphPt GetPoint(int Index) const { return Points.at(std::size_t(Index)); }

    TGraphManager *Manager = nullptr;
    TKVGraphPtArray Points;
};

// Makes the tools, the cursor, the objects and the handles of a drawing
// surface and holds its colours and instruction texts.
class TAbstractGraphFactory
{
public:
    virtual ~TAbstractGraphFactory() = default;
    virtual TColor GetSelectionColor() = 0;
    // A new tool (owned by the caller) or null.
    virtual std::unique_ptr<TAbstractGraphTool> CreateTool(int ToolIndex) = 0;
    virtual TGraphCursor *CreateCursor(QObject *Owner) = 0;
    // A new object of Kind owned by Owner, or null.
    virtual IEditableGraphObject *CreateObject(QObject *Owner, int Kind) = 0;
    virtual TKVGraphBlob *CreateHandle(QObject *Owner, int Kind) = 0;
    virtual IEditableGraphObject *CreateText(QObject *Owner) = 0;
    virtual QString GetPrompt(int Id) = 0;
    virtual TColor GetObjectColor(IEditableGraphObject *Obj) = 0;
    virtual Color32 GetToolColor(int ToolIndex) = 0;
};

using TGraphManagerEvent = std::function<void(TGraphManager *Sender)>;

class TGraphManager : public IGraphObjectManager
{
public:
    // Hooks the graph's plot click, plot move, release and key events
    // (replacing what it had) and makes the drawing cursor, which the graph
    // owns. Neither the graph nor the factory is owned.
    TGraphManager(TKVCustomGraph *AGraph, TAbstractGraphFactory *AFactory);
    // Frees the tool; the cursor, the factory and the drawn objects stay.
    ~TGraphManager() override;
    TGraphManager(const TGraphManager &) = delete;
    TGraphManager &operator=(const TGraphManager &) = delete;

    // IGraphObjectManager
    TKVCustomGraph *Graph() const override { return m_graph; }
    bool FormulaLabels() const override { return m_formulaLabels; }
    QStringList LabelTexts() const override { return m_labelTexts; }
    void EndEdit() override;
    void DrawingChanged() override { DoDrawingChanged(); }

    TAbstractGraphFactory *Factory() const { return m_factory; }
    TAbstractGraphTool *Tool() const { return m_tool.get(); }
    int ToolIndex() const { return m_toolIndex; }
    TGraphCursor *Cursor() const { return m_cursor; }

    void SelectTool(int Index);
    // A drawing that may not change (an answer handed in): no tool can be
    // picked (SelectTool picks none), so no click, drag or key draws,
    // selects, moves or deletes anything. The owner still shows objects on
    // it and may clear it. Setting it drops the tool.
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool Value);
    // Ends editing, drops the tool and frees every user-drawn object.
    void ClearAll();
    int GetObjectCount() const;
    IEditableGraphObject *GetObject(int Index) const;
    // Every object GetObject gives, in its order, in one pass over the parts
    // (GetObject walks the parts from the start at each call).
    std::vector<IEditableGraphObject *> GetObjects() const;
    int IndexOfObject(IEditableGraphObject *Obj) const;
    // The drawn object nearest a point within HitTolerance pixels, or null.
    IEditableGraphObject *FindObjectAt(double X, double Y) const;
    IEditableGraphObject *GetSelectedObject() const;
    void SelectObject(IEditableGraphObject *Obj);
    void DeleteSelected();
    void BeginEdit(IEditableGraphObject *Obj);
    QString GetPrompt() const;
    QString GetCursorText() const { return m_cursorText; }
    // "(x,y)" with three significant digits, or empty when either is NaN.
    void SetCursorPoint(double X, double Y);
    // The texts the label menu offers, each once: an owner may give a text
    // both as an offered label and as a required one.
    void SetLabelList(const QStringList &List);
    void SetLineStyle(std::uint8_t Style) { m_lineStyle = Style; }
    std::uint8_t LineStyle() const { return m_lineStyle; }
    bool IsDashed() const { return m_lineStyle == 1; }
    void ApplySnap();
    // The step of the selection handles: the tick spacing (grid), the
    // custom step, or 0.
    double GetSnapX() const;
    double GetSnapY() const;
    TColor GetObjectColor(IEditableGraphObject *Obj) const { return m_factory->GetObjectColor(Obj); }
    Color32 GetPreviewColor() const;
    void CreateObjectLabel(IEditableGraphObject *Obj) { Obj->CreateLabel(this); }
    // The evaluator every drawn point gets: the text as a plain number.
    static double EvaluateText(const QString &Text);
    void DoPromptChanged();
    void DoObjectsChanged();
    void DoObjectMoved();
    void DoDrawingChanged();

    // Handlers put on the cursor and the graph (public so that the graph's
    // owner can route events it intercepts).
    void CursorMoved(TKVGraphBlob *Sender, double &X, double &Y, TKVGraphBlobState State);
    void PaintCursor(Bitmap32 &Bitmap, double X, double Y);
    void PlotMouseDown(double X, double Y);
    void PlotMouseMove(double X, double Y);
    void GraphMouseUp();
    void GraphKeyDown(int &Key, Qt::KeyboardModifiers Shift);

    // Owner's settings (then ApplySnap and SetLabelList).
    int HitTolerance = 5;
    // 0 grid, 1 none, 2 custom.
    std::uint8_t SnapMode = 0;
    double SnapX = 0;
    double SnapY = 0;
    bool HidePointValues = false;
    void SetFormulaLabels(bool V) { m_formulaLabels = V; }
    // Bit k: kind k gets a label (shows its points) when drawn.
    std::uint16_t LabelKinds = 0;
    std::uint16_t ShowPointsKinds = 0;
    // Set by an owner that handles Enter itself.
    bool EnterHandled = false;

    bool Editing = false;
    bool Dragged = false;
    QString CursorText() const { return m_cursorText; }
    IEditableGraphObject *DragObject() const { return m_dragComponent ? m_dragObject : nullptr; }

    TGraphManagerEvent OnToolChanged;
    TGraphManagerEvent OnPromptChanged;
    TGraphManagerEvent OnCursorTextChanged;
    TGraphManagerEvent OnObjectsChanged;
    TGraphManagerEvent OnObjectMoved;
    // The user-drawn objects may have changed in what an owner keeps of
    // them: one drawn, deleted or cleared, moved, relabelled, restyled or
    // its text edited. It comes at the end of each such step (a release,
    // a menu pick, an edit's end), never in the middle of a drag, so that an
    // owner may take the drawing over each time. The objects-changed and
    // moved events raise it too; a selection change raises it as well.
    TGraphManagerEvent OnDrawingChanged;

private:
    bool IsUserDrawn(TKVGraphPart *Part, IEditableGraphObject **Obj) const;

    // The graph may go first (its parts are freed with it).
    QPointer<TKVCustomGraph> m_graph;
    TAbstractGraphFactory *m_factory;
    std::unique_ptr<TAbstractGraphTool> m_tool;
    // The tool switched away from while one of its own handlers may still be
    // running (a polygon finished by Esc selects its object from inside the
    // tool); freed at the next switch or with the manager.
    std::unique_ptr<TAbstractGraphTool> m_retiredTool;
    int m_toolIndex = 0;
    bool m_readOnly = false;
    QPointer<TGraphCursor> m_cursor;
    QString m_cursorText;
    QStringList m_labelTexts;
    bool m_formulaLabels = false;
    std::uint8_t m_lineStyle = 0;
    double m_downX = 0, m_downY = 0;
    int m_downPixelX = 0, m_downPixelY = 0;
    // The left button went down on the plot and has not come up yet.
    bool m_buttonDown = false;
    IEditableGraphObject *m_dragObject = nullptr;
    QPointer<QObject> m_dragComponent;
};

// The tag of a part, or 0 for a component that is no graph part.
int ComponentTag(QObject *Component);
