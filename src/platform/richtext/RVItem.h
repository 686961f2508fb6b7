#pragma once
// Items of a rich-text document. A container (the document, or the content
// of a table cell) is a flat list of items; each item says whether it
// continues the line of the item before it, and if not, whether the break
// before it is a new paragraph or a line break inside the paragraph. A text
// run's style number is its text style (0 or more); every other kind of item
// has a negative style number that names its kind.

#include "platform/richtext/RVHost.h"
#include "platform/richtext/RVPicture.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TRVStyle;
class TRVItemContainer;

// Item kinds (style numbers below 0).
enum : int {
    rvsBreak = -1,
    rvsPicture = -3,
    rvsHotspot = -4,
    rvsComponent = -5,
    rvsBullet = -6,
    rvsHotPicture = -10,
    rvsListMarker = -11,
    rvsTab = -12,
    rvsTable = -60,
    rvsQVKSymbol = -300,
    rvsQVKControl = -301,
};

enum class TRVVAlign { Baseline, Middle };

struct TRVCheckpoint
{
    QString Name;
    QString Tag;
    int TagNumber = 0;
    bool RaiseEvent = true;
};

class TRVItem
{
public:
    explicit TRVItem(int StyleNo) : StyleNo(StyleNo) {}
    virtual ~TRVItem() = default;
    TRVItem(const TRVItem &) = delete;
    TRVItem &operator=(const TRVItem &) = delete;

    bool IsText() const { return StyleNo >= 0; }
    // Break lines and tables stand on a line of their own.
    bool OccupiesFullLine() const { return StyleNo == rvsBreak || StyleNo == rvsTable; }

    // The text styles this item draws with (not the text style of a run,
    // which is StyleNo), for marking used styles and renumbering them.
    virtual int ItemTextStyleNo() const { return -1; }
    virtual void SetItemTextStyleNo(int) {}
    // Called when the item's document has finished loading it.
    virtual void AfterLoading(const TRVStyle *) {}

    int StyleNo;
    int ParaNo = 0;
    bool SameAsPrev = false;      // continues the line of the item before it
    bool BR = false;              // the break before it is a line break, not a new paragraph
    bool PageBreakBefore = false;
    bool DeleteProtect = false;
    QString Tag;                  // tag when the document's tags are texts
    int TagNumber = 0;            // tag when they are numbers
    QString Hint;
    // The characters of a text run, or the name of any other item.
    QString ItemText;
    std::optional<TRVCheckpoint> Checkpoint;
};

// Items that sit in a line like a large character.
class TRVRectItemInfo : public TRVItem
{
public:
    using TRVItem::TRVItem;
    TRVVAlign VAlign = TRVVAlign::Baseline;
    int VShift = 0;
    bool VShiftAbs = false;
    int Spacing = 1;
    bool NoHTMLImageSize = false;
};

class TRVBreakItemInfo : public TRVItem
{
public:
    TRVBreakItemInfo() : TRVItem(rvsBreak) {}
    int LineWidth = 1;
    TColor Color = rvcolors::clNone;
};

// Pictures (rvsPicture) and pictures that act as links (rvsHotPicture).
class TRVGraphicItemInfo : public TRVRectItemInfo
{
public:
    explicit TRVGraphicItemInfo(int Kind = rvsPicture) : TRVRectItemInfo(Kind) {}
    TRVPicture Picture;
    int ImageWidth = 0;
    int ImageHeight = 0;
    int MinHeightOnPage = 0;
    QString Alt;
    QString ImageFileName;
};

// A picture from an image list (rvsBullet); a hot spot (rvsHotspot) shows a
// second image of the list under the mouse.
class TRVBulletItemInfo : public TRVRectItemInfo
{
public:
    explicit TRVBulletItemInfo(int Kind = rvsBullet) : TRVRectItemInfo(Kind) {}
    std::shared_ptr<TRVImageList> ImageList;
    int ImageIndex = 0;
    int HotImageIndex = 0;
};

class TRVMarkerItemInfo : public TRVRectItemInfo
{
public:
    TRVMarkerItemInfo() : TRVRectItemInfo(rvsListMarker) {}
    int ListNo = -1;
    int Level = 0;
    int StartFrom = 1;
    bool Reset = false;
};

class TRVTabItemInfo : public TRVRectItemInfo
{
public:
    TRVTabItemInfo() : TRVRectItemInfo(rvsTab) {}
    int TextStyleNo = 0;
    int ItemTextStyleNo() const override { return TextStyleNo; }
    void SetItemTextStyleNo(int No) override { TextStyleNo = No; }
};

// A control hosted in the text. The item owns the control and keeps its font
// equal to one text style of the document's style sheet. The control is any
// object with a "font" property (a widget of the view, a fake in tests).
class TQVKRVControlItemInfo : public TRVRectItemInfo
{
public:
    explicit TQVKRVControlItemInfo(int TextStyleNo = 0, const TRVStyle *Style = nullptr);
    TQVKRVControlItemInfo(QObject *Control, TRVVAlign VAlign, int TextStyleNo, const TRVStyle *Style);
    ~TQVKRVControlItemInfo() override;

    // The hosted control; null also once something else deleted it.
    QObject *Control() const { return FControl.data(); }
    // Hosts Control (owned from now on); a control hosted before is freed.
    void SetControl(QObject *Control);
    void FreeControl();
    // Gives the hosted control back to the caller, who owns it from now on;
    // the item hosts nothing then.
    QObject *TakeControl();

    int TextStyleNo() const { return FTextStyleNo; }
    void SetTextStyleNo(int Value);
    void SetStyle(const TRVStyle *Style) { FStyle = Style; }
    const TRVStyle *Style() const { return FStyle; }
    // Gives the hosted control the font of its text style; a style number
    // outside the style sheet leaves the control as it is.
    void ApplyTextStyle();

    int ItemTextStyleNo() const override { return FTextStyleNo; }
    void SetItemTextStyleNo(int No) override { SetTextStyleNo(No); }
    void AfterLoading(const TRVStyle *Style) override;

    // Above 0: the control takes that share (in percent) of the text width
    // at every format, and the line takes the height it then answers.
    int PercentWidth = 0;

private:
    QPointer<QObject> FControl;
    int FTextStyleNo = 0;
    const TRVStyle *FStyle = nullptr;
};

// An inline equation in the font of one text style. The equation comes from
// the factory the host installed (RVHost.h), is built on demand from the text
// and freed when the text changes; its size is copied into the item at every
// layout of the equation, so that a view measures the item without it.
class TQVKRVSymbolItemInfo : public TRVRectItemInfo
{
public:
    TQVKRVSymbolItemInfo(const QString &Text = {}, int TextStyleNo = 0, const TRVStyle *Style = nullptr);

    const QString &Text() const { return FText; }
    // A different text frees the equation and builds it again.
    void SetText(const QString &Value);
    int TextStyleNo() const { return FTextStyleNo; }
    // A different number is stored and applied at once; the same does nothing.
    void SetTextStyleNo(int Value);
    void SetStyle(const TRVStyle *Style) { FStyle = Style; }
    const TRVStyle *Style() const { return FStyle; }

    // Builds the equation when there is none and a factory is installed. A
    // text the factory refuses gives the equation of "!!ERROR" instead, so
    // the item shows that marker and keeps working.
    void EnsureEquation();
    // Lays the equation out in text style TextStyleNo (a number outside the
    // style sheet keeps the font it had) at PixelsPerInch, and copies its size.
    void ApplyTextStyle(int PixelsPerInch = 96);
    TRVSymbolEquation *Equation() const { return FEquation.get(); }

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Descent() const { return FDescent; }

    int ItemTextStyleNo() const override { return FTextStyleNo; }
    void SetItemTextStyleNo(int No) override { SetTextStyleNo(No); }
    void AfterLoading(const TRVStyle *Style) override;

private:
    void CopySize();

    QString FText;
    int FTextStyleNo = 0;
    const TRVStyle *FStyle = nullptr;
    std::unique_ptr<TRVSymbolEquation> FEquation;
    int FWidth = 0, FHeight = 0, FDescent = 0;
};

// A flat list of items: the document, or the content of one table cell.
class TRVItemContainer
{
public:
    int Count() const { return int(FItems.size()); }
    TRVItem &Item(int Index) const { return *FItems.at(size_t(Index)); }
    TRVItem *ItemOrNull(int Index) const
    {
        return Index >= 0 && Index < Count() ? FItems[size_t(Index)].get() : nullptr;
    }
    void Insert(int Index, std::unique_ptr<TRVItem> Item);
    void Add(std::unique_ptr<TRVItem> Item) { Insert(Count(), std::move(Item)); }
    // An empty text run in text style 0 and paragraph style 0.
    void AddEmptyText(int StyleNo = 0, int ParaNo = 0);
    void Clear() { FItems.clear(); }
    // Removes Count items from From on; the items before From keep their
    // indices.
    void Delete(int From, int Count);
    // Removes the item at Index and hands it over; the items after it move
    // up by one.
    std::unique_ptr<TRVItem> Take(int Index);

private:
    std::vector<std::unique_ptr<TRVItem>> FItems;
};

// Visits every item of Container, and of the cells of every table in it row
// by row and cell by cell, depth first in document order.
void RVForEachItem(TRVItemContainer &Container,
                   const std::function<void(TRVItem &Item, TRVItemContainer &Owner, int Index)> &Visit);
