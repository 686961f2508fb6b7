#pragma once
// The drawing kit's factory: tool indices to tools, object kinds to drawn
// objects, the drawing cursor, the selection handles and the label handle,
// and the kit's fixed colours and instruction texts. Also the two blobs the
// selection is made of: a group that stands for its member handles, and
// the frame round a drawn object's label that lets the label be dragged.

#include "graphkit/GraphManager.h"
#include "graphkit/KVGraphBlob.h"

#include <functional>

class TGraphTextObject;

class TGraphObjectFactory : public TAbstractGraphFactory
{
public:
    TColor GetSelectionColor() override { return 0x00FF8040; }
    std::unique_ptr<TAbstractGraphTool> CreateTool(int ToolIndex) override;
    TGraphCursor *CreateCursor(QObject *Owner) override;
    // Every object made here is user-drawn: Tag -1.
    IEditableGraphObject *CreateObject(QObject *Owner, int Kind) override;
    // Round for points, no symbol for fill regions, square otherwise.
    TKVGraphBlob *CreateHandle(QObject *Owner, int Kind) override;
    // Keeps Tag 0.
    IEditableGraphObject *CreateText(QObject *Owner) override;
    QString GetPrompt(int Id) override;
    TColor GetObjectColor(IEditableGraphObject *Obj) override;
    Color32 GetToolColor(int ToolIndex) override;
    class TGraphLabelBlob *CreateLabelBlob(QObject *Group, TGraphTextObject *TextObject);
};

using TKVBlobGroupPaintEvent = std::function<void(TKVGraphBlob *Sender, Bitmap32 &Bitmap)>;

// A blob standing for the blobs it owns (its members, in the order they
// were made). It paints its event and then its members into its own layer,
// and a hit on a member answers that member, so the graph drags the handle
// and never the group. Members live and die with the group; a member freed
// on its own leaves the list at once.
class TKVBlobGroup : public TKVGraphBlob
{
    Q_OBJECT
public:
    explicit TKVBlobGroup(QObject *AOwner = nullptr);
    ~TKVBlobGroup() override;

    int GetMemberCount() const;
    TKVGraphBlob *GetMember(int Index) const;

    TKVBlobGroupPaintEvent OnPaint;

    void SetVisible(bool Value) override;
    void Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor) override;
    TKVGraphBlob *HitTest(double X, double Y) override;

protected:
    void childEvent(QChildEvent *Event) override;

private:
    // The graph keeps pointers to the blob under the pointer and with the
    // focus; a member going away must not leave them behind.
    void Forget(QObject *Member);
};

// The grey frame round a label's text that drags the label. Only the band of
// 5 pixels on the frame hits; the inside of the box is left to the label's
// own click.
class TGraphLabelBlob : public TKVGraphShapeBlob
{
    Q_OBJECT
public:
    TGraphLabelBlob(QObject *Group, TGraphTextObject *ATextObject);

    TGraphTextObject *TextObject = nullptr;

    void ApplyStyle();
    void DoFocusGained() override;
    void DoFocusLost() override;
    TKVGraphBlob *HitTest(double X, double Y) override;
    void PaintSymbol(Bitmap32 &Bitmap, TFixedPoint Center) override;
};
