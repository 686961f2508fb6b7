#pragma once
// The arrangement of a problem's windows on the page: the "layout" element
// names one of seven layout types and lists the frames, each showing one
// window. The manager reads and writes the element, computes where every
// frame and every separator bar goes for a page size, and answers the print
// width of a window's frame on a page 812 pixels wide.
//
// The panels themselves are widgets and live above this model: the page
// code (QVKFramePanel.h) installs the builder that creates them on a page
// and places them by the rectangles computed here. A frame points to its
// panel through IQVKFramePanel; the page owns the panel, and a panel the
// page has freed reads as none.

#include "problem/QVKElement.h"
#include "problem/QVKStep.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TQVKWindow;
class TRVDocument;

enum TQVKLayoutType {
    qvkLayoutFull,
    qvkLayoutTopBottom,
    qvkLayoutLeftRight,
    qvkLayoutSplitTop,
    qvkLayoutSplitLeft,
    qvkLayoutSplitRight,
    qvkLayoutSplitBottom
};
// The "type" names, by number.
const QStringList &LayoutTypeNames();
// The type that FrameCount frames of Type are arranged as, on the page and
// on paper alike: a two-frame type with one frame and a three-frame type
// with one frame as "full", a three-frame type with two frames as
// "topbottom"; frames beyond those a type uses are left out.
TQVKLayoutType LayoutTypeForFrames(TQVKLayoutType Type, int FrameCount);

// What the problem asks of a frame panel.
class IQVKFramePanel
{
public:
    virtual ~IQVKFramePanel() = default;
    // The document of the panel's view and the view itself (the object
    // controls are placed in).
    virtual TRVDocument &RichDocument() = 0;
    virtual QObject *ViewObject() = 0;
    // Loads Xml at the end of the view (see TQVKProblem::AppendRichText) and
    // answers the index of the first new item.
    virtual int AppendRichText(const QString &Xml, TQVKNewlineMode Mode) = 0;
    virtual void ClearContent() = 0;
    // Removes the items from StartOfLastContent to the end.
    virtual void RemoveLastContent() = 0;
    // The document height + 4, plus a scroll bar's height when the view
    // scrolls sideways.
    virtual int ContentHeight() = 0;
    virtual void UpdateScrollBar(bool Reformat) = 0;
    virtual void HideScrollBar() = 0;
    // The problem is going: the panel, which the page may keep a little
    // longer, no longer calls on it.
    virtual void ForgetProblem() = 0;
    // Item index at which the most recently shown step content begins.
    int StartOfLastContent = 0;
};

class TQVKLayoutManager;

class TQVKFrame : public TQVKElement
{
public:
    explicit TQVKFrame(TQVKLayoutManager *AOwner);

    QString WindowName;
    int Width = 0;    // pixels; "splitbottom" only
    int MinLines = 0; // 0 counts as 6
    // The panel on the page (owned by the page); none until the page is built.
    QPointer<QObject> PanelObject;
    IQVKFramePanel *Panel() const;

    // A window that does not exist is a load warning; reading goes on.
    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Element) override;
    void Clear() override;
    // The kept window, else a new lookup by name (kept when found).
    TQVKWindow *GetWindow();
    // (minimum lines, or 6 when 0) x LineHeight - 2.
    int MinHeight(int LineHeight) const;

private:
    TQVKWindow *m_Window = nullptr;
};

// The geometry of one arrangement: the page's outer width W, its client
// width and height, the line height L and the separator width s.
struct TQVKPageGeometry
{
    int Width = 0;
    int ClientWidth = 0;
    int ClientHeight = 0;
    int LineHeight = 10;
    int SeparatorWidth = 1;
    bool Accounting = true;
};

class TQVKLayoutManager : public TQVKElement
{
public:
    explicit TQVKLayoutManager(TQVKElement *AOwner);
    ~TQVKLayoutManager() override;

    TQVKLayoutType LayoutType = qvkLayoutTopBottom;
    std::vector<std::unique_ptr<TQVKFrame>> Frames;
    int CharWidth = 10;
    int LineHeight = 10;
    int LastPageWidth = 0;
    int LastPageHeight = 0;

    // A missing or unknown "type" reads as "topbottom"; every "frame" child
    // (any case) becomes a frame; other children are ignored.
    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Element) override;
    // Every frame empties its panel's view; the frames stay.
    void Clear() override;

    int GetFrameCount() const { return int(Frames.size()); }
    TQVKFrame *GetFrame(int Index) const;
    TQVKFrame *AddFrame();

    // The type arranged for the frames there are (LayoutTypeForFrames).
    TQVKLayoutType EffectiveType() const;
    // How many separator bars the page gets for the subject.
    int SeparatorCount(bool Accounting) const;

    // The frame rectangles (left, top, width, height) for the effective
    // type; one per frame placed, none without frames. ContentHeight(i,
    // width, height) answers frame i's content height once its panel has
    // that size.
    std::vector<QRect> Arrange(const TQVKPageGeometry &Page,
                               const std::function<int(int Frame, int Width, int Height)> &ContentHeight) const;
    // The bars S0, S1, ... for the placed frames: an empty rectangle for a
    // bar that is not placed. ShapeCount is how many shapes the page has.
    std::vector<QRect> PlaceSeparators(const std::vector<QRect> &FrameRects, int ShapeCount,
                                       const TQVKPageGeometry &Page) const;

    // ---- the page (through the builder the page code installs) ------------
    // Creates the frame panels on Page, then lays them out.
    void BuildFrames(QObject *Page);
    void Layout(QObject *Page);
    void UpdateScrollBars();
    // The active border for the frame holding Control (none: all inactive).
    void UpdateActiveBorder(QObject *Control);
    // The panel of the first frame showing the window; none when no frame does.
    IQVKFramePanel *FindWindowPanel(TQVKWindow *Window) const;
    bool HasPanels() const;

    // The print width of the window's frame on a page 812 pixels wide; 0
    // when there are fewer frames than the type needs or no frame shows it.
    int GetWindowFrameWidth(const QString &WindowName) const;

    // The page side, installed by the widget code.
    struct TPageHooks
    {
        std::function<void(TQVKLayoutManager &, QObject *Page)> CreateFramePanels;
        std::function<void(TQVKLayoutManager &, QObject *Page)> Layout;
        std::function<void(TQVKLayoutManager &, QObject *Control)> UpdateActiveBorder;
        // A label with Text on the page at (10, 10), sized to its text, in
        // place of the frames (a problem refused as a test item).
        std::function<QObject *(QObject *Page, const QString &Text)> ShowNotice;
    };
    static TPageHooks PageHooks;

    // Frees the frames' panels and the notice the page holds for this
    // layout: its document is about to be replaced.
    void FreePanels();

    // Puts Text on the page in place of the frames; the label goes when the
    // page is built again or cleared.
    void ShowNotice(QObject *Page, const QString &Text);

private:
    QPointer<QObject> m_Notice; // the label ShowNotice put on the page
};
