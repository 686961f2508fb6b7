#pragma once
// The drawn objects that carry text: a text the student places on a graph
// and edits in place, and the label attached to another drawn object, whose
// text the student picks from a menu of texts the problem offers. Either may
// lay its text out as a formula. A blank text shows "???"; a formula that
// does not parse shows "!ERROR-" and the text.
//
// The edit box and the menu are the window's: the objects reach them
// through the graph's host, so a headless graph edits nothing and offers no
// menu.

#include "graphkit/AbstractGraphObject.h"
#include "graphkit/KVCustomGraph.h"

#include <QPointer>

#include <memory>

class TKVEqDocument;

class TGraphTextObject : public TAbstractGraphObject
{
    Q_OBJECT
    Q_PROPERTY(int HAlignment READ HAlignmentOrd WRITE SetHAlignmentOrd)
    Q_PROPERTY(int VAlignment READ VAlignmentOrd WRITE SetVAlignmentOrd)
    Q_PROPERTY(int Margin READ Margin WRITE SetMargin)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(bool Formula READ Formula WRITE SetFormula)
public:
    Q_INVOKABLE explicit TGraphTextObject(QObject *AOwner = nullptr);
    ~TGraphTextObject() override;

    TAlignment HAlignment() const { return m_hAlignment; }
    void SetHAlignment(TAlignment V);
    TKVVAlignment VAlignment() const { return m_vAlignment; }
    void SetVAlignment(TKVVAlignment V);
    // Pixels between the anchor and the text, and around the text in the
    // frame.
    int Margin() const { return m_margin; }
    void SetMargin(int V);
    QString Text() const { return m_text; }
    void SetText(const QString &V);
    // Stores the text without asking the graph to repaint.
    void SetTextQuietly(const QString &V) { m_text = V; }
    bool Formula() const { return m_formula; }
    void SetFormula(bool V);

    // "Times New Roman" 10 in the window-text colour.
    TKVEqFont Font;
    IGraphObjectManager *Manager = nullptr;
    // The frame of the last CalcTextRect, in pixels.
    TKVRect FrameRect;

    QString GetDisplayText() const;
    // The text's size (X width, Y height) as it is drawn.
    QPoint MeasureText(const QString &Text);
    QPoint AnchorPixel(double X, double Y) const;
    // Places a text of Size at Anchor by the alignments and the margin and
    // records the frame (the text plus the margin, reaching the anchor on
    // the aligned side).
    virtual void CalcTextRect(QPoint Anchor, QPoint Size, TKVRect &TextRect);
    TKVRect GetFrameRect() const { return FrameRect; }
    // The text rectangle of the display text at the first point's pixel.
    TKVRect DisplayTextRect();

    void Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor) override;
    void DrawShape(Bitmap32 &Bitmap, const TKVGraphPtArray &Points, Color32 Color) override;
    // 3 inside the text rectangle (left and top edges in), else -1.
    int HitDistance(double X, double Y) override;
    bool BeginEdit(IGraphObjectManager *Manager) override;
    // Stores the edit box's text trimmed and closes the box.
    bool EndEdit() override;
    std::uint8_t GetKind() const override { return 11; }

    // The edit box while editing, else null.
    IKVInPlaceEdit *Edit() const { return m_edit.get(); }

protected:
    TGraphTextObject(QObject *AOwner, int Margin);
    // The text laid out: a formula's document, or the plain text to draw.
    QPoint Layout(const QString &Text, std::unique_ptr<TKVEqDocument> &Doc, QString &Plain);

private:
    void EditKeyEnter();
    void EditExit();
    int HAlignmentOrd() const { return int(m_hAlignment); }
    void SetHAlignmentOrd(int V) { SetHAlignment(TAlignment(V)); }
    int VAlignmentOrd() const { return int(m_vAlignment); }
    void SetVAlignmentOrd(int V) { SetVAlignment(TKVVAlignment(V)); }

    TAlignment m_hAlignment = taLeftJustify;
    TKVVAlignment m_vAlignment = taTop;
    int m_margin = 0;
    QString m_text;
    bool m_formula = false;
    std::unique_ptr<IKVInPlaceEdit> m_edit;
};

class TGraphObjectLabel : public TGraphTextObject
{
    Q_OBJECT
    Q_PROPERTY(double XPercent READ XPercent WRITE SetXPercent)
    Q_PROPERTY(double YPercent READ YPercent WRITE SetYPercent)
    Q_PROPERTY(double DX READ DX WRITE SetDX)
    Q_PROPERTY(double DY READ DY WRITE SetDY)
    Q_PROPERTY(int RefPoint READ RefPoint WRITE SetRefPoint)
    Q_PROPERTY(bool PositionSet READ PositionSet WRITE SetPositionSet)
    Q_PROPERTY(double CenterX READ CenterX WRITE SetCenterX)
    Q_PROPERTY(double CenterY READ CenterY WRITE SetCenterY)
public:
    Q_INVOKABLE explicit TGraphObjectLabel(QObject *AOwner = nullptr);

    double XPercent() const { return m_xPercent; }
    void SetXPercent(double V) { m_xPercent = V; }
    double YPercent() const { return m_yPercent; }
    void SetYPercent(double V) { m_yPercent = V; }
    // Offset of the label's point from the reference point, in plot units.
    double DX() const { return m_dx; }
    void SetDX(double V) { m_dx = V; }
    double DY() const { return m_dy; }
    void SetDY(double V) { m_dy = V; }
    // The labelled object's point the offset is measured from.
    int RefPoint() const { return m_refPoint; }
    void SetRefPoint(int V) { m_refPoint = V; }
    // Placed once (by anchoring or by dragging); never unset.
    bool PositionSet() const { return m_positionSet; }
    void SetPositionSet(bool V) { m_positionSet = V; }
    // The frame's centre in plot units, written when the leader is drawn.
    double CenterX() const { return m_centerX; }
    void SetCenterX(double V) { m_centerX = V; }
    double CenterY() const { return m_centerY; }
    void SetCenterY(double V) { m_centerY = V; }

    // The labelled object; null for a fill region's label (no leader).
    QPointer<TAbstractGraphObject> ParentObject;
    // The label's anchor (it has one point from its creation).
    TKVGraphExprPt *LabelPoint();

    bool CanSelect() const override { return false; }
    bool BeginEdit(IGraphObjectManager *) override { return false; }
    void Paint(Bitmap32 &Bitmap, bool AsMask, Color32 MaskColor) override;
    // The menu of the manager's label texts under the label; the chosen
    // text becomes the label's.
    void Click(IGraphObjectManager *Manager, double X, double Y) override;
    void MenuClick(const QString &Caption);
    // A thin line from near the reference point to the frame, when the
    // label was moved more than 20 pixels away from it.
    void DrawLeader(Bitmap32 &Bitmap);

private:
    double m_xPercent = 0, m_yPercent = 0, m_dx = 0, m_dy = 0;
    int m_refPoint = 0;
    bool m_positionSet = false;
    double m_centerX = 0, m_centerY = 0;
};
