#pragma once
// The tools behind the palette's buttons. A drawing tool collects the
// student's clicks (plot units, in click order), draws a rubber-band
// preview between the last click and the moving cursor, and makes one
// drawn object through the factory when it has its points. The selection
// tool selects a drawn object, puts a handle on each of its defining points
// and one on its label, and lets the student drag the handles or the whole
// object, nudge it with the arrow keys, delete it or edit a text in place.

#include "graphkit/GraphManager.h"

#include <QPointer>

class TKVBlobGroup;

// Two-point figures and the base of the multi-point ones: the kind comes
// from the arrow flags (both 10, end only 9, else a line).
class TLineGraphTool : public TAbstractGraphTool
{
public:
    bool ExtendLine = false;
    bool StartArrow = false;
    bool EndArrow = false;

    void AddPoint(bool &Done, double X, double Y) override;
    IEditableGraphObject *CreateObject() override;
    QString GetPrompt() override;
    void DrawPreview(Bitmap32 &Bitmap, double X, double Y) override;

    // How many clicks make the figure.
    virtual int NeededPoints() const { return 2; }
    virtual int Kind() const;
    // The factory's prompt id for the number of points stored, or 0.
    virtual int PromptId(int Stored) const;

protected:
    // The line, arrow and multi-point rubber band with one point stored.
    void DrawLinePreview(Bitmap32 &Scratch, double X, double Y);
    // Draws into a copy of the layer (or a transparent scratch), copies the
    // plot rectangle back and marks the stored points.
    void DrawClipped(Bitmap32 &Layer, bool Transparent, const std::function<void(Bitmap32 &Scratch)> &Draw);
    virtual void DrawOwnPreview(Bitmap32 &Scratch, double X, double Y);
    TKVGRLineStyle ManagerStyle() const;
};

class TArrowLineGraphTool : public TLineGraphTool
{
public:
    TArrowLineGraphTool() { EndArrow = true; }
};

class TDblArrowLineGraphTool : public TLineGraphTool
{
public:
    TDblArrowLineGraphTool()
    {
        StartArrow = true;
        EndArrow = true;
    }
};

class TCircleGraphTool : public TLineGraphTool
{
public:
    int Kind() const override { return 1; }
    int PromptId(int Stored) const override;
    void DrawPreview(Bitmap32 &Bitmap, double X, double Y) override;
};

class TTriangleGraphTool : public TLineGraphTool
{
public:
    int NeededPoints() const override { return 3; }
    int Kind() const override { return 5; }
    int PromptId(int Stored) const override;

protected:
    void DrawOwnPreview(Bitmap32 &Scratch, double X, double Y) override;
};

class TRectangleGraphTool : public TLineGraphTool
{
public:
    int Kind() const override { return 6; }
    int PromptId(int Stored) const override;
    void DrawPreview(Bitmap32 &Bitmap, double X, double Y) override;
};

class TCurve3GraphTool : public TLineGraphTool
{
public:
    int NeededPoints() const override { return 3; }
    int Kind() const override { return 7; }
    int PromptId(int Stored) const override;

protected:
    void DrawOwnPreview(Bitmap32 &Scratch, double X, double Y) override;
};

class TCurve4GraphTool : public TLineGraphTool
{
public:
    int NeededPoints() const override { return 4; }
    int Kind() const override { return 8; }
    int PromptId(int Stored) const override;

protected:
    void DrawOwnPreview(Bitmap32 &Scratch, double X, double Y) override;
};

// Three or more points; a click under 8 pixels from the first point (with
// three stored) or Esc closes it.
class TPolygonGraphTool : public TLineGraphTool
{
public:
    int Kind() const override { return 13; }
    int PromptId(int Stored) const override;
    void AddPoint(bool &Done, double X, double Y) override;
    IEditableGraphObject *CreateObject() override;
    void DrawPreview(Bitmap32 &Bitmap, double X, double Y) override;
    void KeyDown(int &Key, Qt::KeyboardModifiers Shift) override;
};

// 0 opens up or down, 1 left or right.
class TParabolaGraphTool : public TLineGraphTool
{
public:
    int ParabolaType = 0;
    int Kind() const override { return ParabolaType == 1 ? 3 : 2; }
    int PromptId(int Stored) const override;
    void DrawPreview(Bitmap32 &Bitmap, double X, double Y) override;
};

// One-click objects: no preview, no prompt once the click is stored.
class TPointGraphTool : public TLineGraphTool
{
public:
    int NeededPoints() const override { return 1; }
    int Kind() const override { return 4; }
    int PromptId(int Stored) const override { return Stored == 0 ? 107 : 0; }
    void DrawPreview(Bitmap32 &, double, double) override {}
};

class TTextGraphTool : public TPointGraphTool
{
public:
    int Kind() const override { return 11; }
    int PromptId(int Stored) const override { return Stored == 0 ? 121 : 0; }
};

// The fill marker at the cursor, drawn straight onto the layer.
class TRegionGraphTool : public TPointGraphTool
{
public:
    int Kind() const override { return 12; }
    int PromptId(int Stored) const override { return Stored == 0 ? 122 : 0; }
    void DrawPreview(Bitmap32 &Bitmap, double X, double Y) override;
};

class TSelectionTool : public TAbstractGraphTool
{
public:
    ~TSelectionTool() override;

    void AddPoint(bool &Done, double X, double Y) override;
    void SelectObject(IEditableGraphObject *Obj) override { Select(Obj); }
    QString GetPrompt() override;
    void Move(double DX, double DY) override;
    void EndMove() override;
    IEditableGraphObject *GetSelectedObject() override;
    void Delete() override;
    void KeyDown(int &Key, Qt::KeyboardModifiers Shift) override;
    void Release() override;

    void Select(IEditableGraphObject *Obj);
    // One arrow-key step of the whole object (DX right, DY up).
    void Nudge(int DX, int DY);
    TKVBlobGroup *Handles() const { return m_handles; }
    // The point handles: the group's members less the label handle.
    int PointHandleCount() const;
    bool KeyMoving = false;

private:
    void FreeHandles();
    void HandleMoved(TKVGraphBlob *Sender, double &X, double &Y, TKVGraphBlobState State);
    void LabelMoved(TKVGraphBlob *Sender, double &X, double &Y, TKVGraphBlobState State);
    void HandleFocusChanged(QObject *Sender);
    void PaintSelection(Bitmap32 &Bitmap);
    TKVGraphBlob *LabelHandle() const;

    IEditableGraphObject *m_selected = nullptr;
    // Clears the selection when the object is freed elsewhere.
    QPointer<QObject> m_selectedComponent;
    QPointer<TKVBlobGroup> m_handles;
};
