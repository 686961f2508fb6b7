/*
 * Reads the page layout of a document as a list of frames, each showing one window, and computes
 * the rectangles of the frames and of the bars between them. The geometry is plain arithmetic;
 * whatever touches real widgets goes through PageHooks, one static set shared by all managers, and
 * a hook that is not set makes its call do nothing. Frames must be read before BuildFrames, which
 * creates their panels and then lays them out. FreePanels deletes the panels but keeps the frames.
 * Arrange and PlaceSeparators work from EffectiveType, while SeparatorCount and
 * GetWindowFrameWidth use the type as the document gave it.
 */
#include "problem/QVKLayoutManager.h"

#include "problem/QVKProblem.h"
#include "problem/QVKWindow.h"

#include <algorithm>

TQVKLayoutManager::TPageHooks TQVKLayoutManager::PageHooks;

// A name's position is its TQVKLayoutType value: the reader casts the index to the type and the
// writer indexes the list with it. Moving a name would change the layout of existing documents.
const QStringList &LayoutTypeNames()
{
    static const QStringList names = {QStringLiteral("full"),      QStringLiteral("topbottom"),
                                      QStringLiteral("leftright"), QStringLiteral("splittop"),
                                      QStringLiteral("splitleft"), QStringLiteral("splitright"),
                                      QStringLiteral("splitbottom")};
    return names;
}

// ---------------------------------------------------------------------------
// TQVKFrame

TQVKFrame::TQVKFrame(TQVKLayoutManager *AOwner) : TQVKElement(AOwner) {}

// Null when there is no panel object or when it does not implement IQVKFramePanel, so callers test
// the result.
IQVKFramePanel *TQVKFrame::Panel() const { return dynamic_cast<IQVKFramePanel *>(PanelObject.data()); }

void TQVKFrame::ReadFromXML(TXmlNode Element)
{
    // 0 stands for "not given"; MinHeight then uses its own default.
    MinLines = AttrToInt(Element.Attribute(QStringLiteral("minlines")), 0);
    // "50%" reads as 50 and is used as 50 pixels.
    Width = AttrToIntPercent(Element.Attribute(QStringLiteral("width")), 0);
    WindowName = Element.Attribute(QStringLiteral("window"));
    // Accepted for older documents; they place nothing.
    (void)AttrToInt(Element.Attribute(QStringLiteral("x")), 0);
    (void)AttrToInt(Element.Attribute(QStringLiteral("y")), 0);
    (void)AttrToIntPercent(Element.Attribute(QStringLiteral("height")), 0);
    // Dropped first, so that reading again cannot keep the window of an earlier name.
    m_Window = nullptr;
    if (TQVKProblem *problem = GetProblem()) {
        // The document finds steps by name as well; the cast makes a step of this name count as a
        // missing window. Windows have to be read before the layout, or the warning is logged.
        m_Window = dynamic_cast<TQVKWindow *>(problem->FindElement(WindowName));
        if (!m_Window)
            problem->LogWarning(
                QStringLiteral("Window <%1> referenced in layout section does not exist.").arg(WindowName));
    }
}

// Zero sizes are left out because the reader gives 0 for an absent attribute. A width read as
// "50%" goes back out as "50".
void TQVKFrame::WriteToXML(TXmlNode Element)
{
    Element.SetAttribute(QStringLiteral("window"), WindowName);
    if (MinLines != 0)
        Element.SetAttribute(QStringLiteral("minlines"), QString::number(MinLines));
    if (Width != 0)
        Element.SetAttribute(QStringLiteral("width"), QString::number(Width));
}

// Empties the panel only; the window name and the sizes stay.
void TQVKFrame::Clear()
{
    if (IQVKFramePanel *panel = Panel())
        panel->ClearContent();
}

TQVKWindow *TQVKFrame::GetWindow()
{
    // A failed lookup is tried again at the next call, so a window added after the layout was read
    // is still found. A found one is kept.
    if (!m_Window)
        if (TQVKProblem *problem = GetProblem())
            m_Window = dynamic_cast<TQVKWindow *>(problem->FindElement(WindowName));
    return m_Window;
}

// With a line height of 16, no minlines gives 6 * 16 - 2 = 94 pixels and minlines 3 gives 46.
int TQVKFrame::MinHeight(int ALineHeight) const { return (MinLines == 0 ? 6 : MinLines) * ALineHeight - 2; }

// ---------------------------------------------------------------------------
// TQVKLayoutManager

TQVKLayoutManager::TQVKLayoutManager(TQVKElement *AOwner) : TQVKElement(AOwner) {}

TQVKLayoutManager::~TQVKLayoutManager() = default;

void TQVKLayoutManager::ReadFromXML(TXmlNode Element)
{
    LayoutType = TQVKLayoutType(AttrToEnum(Element.Attribute(QStringLiteral("type")), LayoutTypeNames(),
                                           qvkLayoutTopBottom));
    // Document order becomes the frame index, and the index decides the place a frame takes in
    // Arrange. Other child elements are skipped.
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling())
        if (child.Type() == TXmlNodeType::Element
            && child.Name().compare(QLatin1String("frame"), Qt::CaseInsensitive) == 0)
            AddFrame()->ReadFromXML(child);
}

void TQVKLayoutManager::WriteToXML(TXmlNode Element)
{
    // The type as read is written, not EffectiveType, so a split layout short of frames keeps its
    // name.
    Element.SetAttribute(QStringLiteral("type"), LayoutTypeNames().value(LayoutType));
    for (const auto &frame : Frames)
        frame->WriteToXML(Element.AppendElement(QStringLiteral("frame")));
}

void TQVKLayoutManager::Clear()
{
    for (const auto &frame : Frames)
        frame->Clear();
    delete m_Notice.data();
}

// The frames stay, so BuildFrames can create panels for them again.
void TQVKLayoutManager::FreePanels()
{
    for (const auto &frame : Frames)
        delete frame->PanelObject.data();
    delete m_Notice.data();
}

void TQVKLayoutManager::ShowNotice(QObject *Page, const QString &Text)
{
    // At most one notice is kept. The old one goes even when Page is null, so such a call just
    // removes it.
    delete m_Notice.data();
    if (Page && PageHooks.ShowNotice)
        m_Notice = PageHooks.ShowNotice(Page, Text);
}

TQVKFrame *TQVKLayoutManager::GetFrame(int Index) const
{
    return Index >= 0 && Index < GetFrameCount() ? Frames[std::size_t(Index)].get() : nullptr;
}

// The manager owns the frame. The returned pointer stays valid when the list grows, since the list
// holds pointers and not the frames themselves.
TQVKFrame *TQVKLayoutManager::AddFrame()
{
    Frames.push_back(std::make_unique<TQVKFrame>(this));
    return Frames.back().get();
}

// Falls back to a layout the frames can fill: "splitleft" with two frames becomes top-bottom, and
// with one or none it becomes full. Arrange relies on this when it indexes the second and third
// frame.
TQVKLayoutType LayoutTypeForFrames(TQVKLayoutType Type, int FrameCount)
{
    switch (Type) {
    case qvkLayoutFull:
        return qvkLayoutFull;
    case qvkLayoutTopBottom:
    case qvkLayoutLeftRight:
        return FrameCount < 2 ? qvkLayoutFull : Type;
    default:
        return FrameCount < 2 ? qvkLayoutFull : FrameCount < 3 ? qvkLayoutTopBottom : Type;
    }
}

TQVKLayoutType TQVKLayoutManager::EffectiveType() const { return LayoutTypeForFrames(LayoutType, GetFrameCount()); }

int TQVKLayoutManager::SeparatorCount(bool Accounting) const
{
    // Relies on the enum order: the four split types come last.
    const bool threeFrames = LayoutType >= qvkLayoutSplitTop;
    if (Accounting)
        return threeFrames ? 3 : 2;
    // Counted from the type as read, so a split layout with two frames still gets two shapes;
    // PlaceSeparators then leaves the second one empty.
    if (LayoutType == qvkLayoutFull)
        return 0;
    return threeFrames ? 2 : 1;
}

// Gives the rectangles in frame order. There may be fewer than there are frames: a full layout
// places the first frame only.
std::vector<QRect> TQVKLayoutManager::Arrange(const TQVKPageGeometry &Page,
                                              const std::function<int(int, int, int)> &ContentHeight) const
{
    std::vector<QRect> r;
    if (Frames.empty())
        return r;
    const int W = Page.Width, CW = Page.ClientWidth, CH = Page.ClientHeight, L = Page.LineHeight;
    // In accounting mode this leaves room at the page edge for a separator bar.
    const int m = Page.Accounting ? Page.SeparatorWidth : 0;
    // Two equal columns with 10 pixels left, between and right: a page width of 812 gives 391.
    const int w = (W - 30) / 2;
    auto M = [&](int i) { return Frames[std::size_t(i)]->MinHeight(L); };
    // Without a ContentHeight function every content counts as 0 high.
    auto H = [&](int i, int width) { return ContentHeight ? ContentHeight(i, width, CH) : 0; };
    switch (EffectiveType()) {
    case qvkLayoutFull:
        r = {QRect(10, m, W - 20, CH - 2 * m)};
        break;
    case qvkLayoutTopBottom: {
        // The top frame gets the height of its content, but the lower one keeps its minimum. With
        // CH 600 and a minimum of 94, T is at most 486, which leaves the lower frame 104 when m is
        // 0.
        const int T = std::min(H(0, W - 20), CH - M(1) - 20);
        r = {QRect(10, 0, W - 20, T), QRect(10, T + 10, CW - 20, CH - T - 10 - m)};
        break;
    }
    case qvkLayoutLeftRight:
        r = {QRect(10, m, w, CH - 2 * m), QRect(10 + w + 10, m, w, CH - 2 * m)};
        break;
    case qvkLayoutSplitTop: {
        // The two upper frames share one height, that of the taller content.
        const int T = std::min(std::max(H(0, w), H(1, w)), CH - M(2) - 20);
        r = {QRect(10, 0, w, T), QRect(w + 20, 0, w, T), QRect(10, T + 10, CW - 20, CH - T - 10 - m)};
        break;
    }
    case qvkLayoutSplitLeft: {
        // Frame 1 is the whole right column; frames 0 and 2 share the left one, so only their
        // heights are weighed.
        const int T = std::min(H(0, w), CH - M(2) - 20);
        r = {QRect(10, m, w, T), QRect(w + 20, m, w, CH - 2 * m), QRect(10, m + T + 10, w, CH - T - 10 - 2 * m)};
        break;
    }
    case qvkLayoutSplitRight: {
        // The mirror case: frame 0 is the whole left column, and frames 1 and 2 share the right
        // one.
        const int T = std::min(H(1, w), CH - M(2) - 20);
        r = {QRect(10, m, w, CH - 2 * m), QRect(w + 20, m, w, T), QRect(w + 20, m + T + 10, w, CH - T - 10 - 2 * m)};
        break;
    }
    case qvkLayoutSplitBottom: {
        // The third frame may set its own width and the second takes the rest. With W 812 and R
        // 200, frame 1 runs from x 10 for 582 pixels and frame 2 starts at 602.
        const int R = Frames[2]->Width >= 1 ? Frames[2]->Width : (W - 30) / 2;
        // Both lower frames start at the same height, so the larger of their minimums counts.
        const int T = std::min(H(0, W - 20), CH - std::max(M(1), M(2)) - 20);
        r = {QRect(10, m, W - 20, T), QRect(10, m + T + 10, W - 30 - R, CH - T - 10),
             QRect(W - 30 - R + 20, m + T + 10, R, CH - T - 10)};
        break;
    }
    }
    return r;
}

// Takes the rectangles Arrange gave and returns one bar for each shape. A shape the layout does
// not use keeps an empty rectangle.
std::vector<QRect> TQVKLayoutManager::PlaceSeparators(const std::vector<QRect> &F, int ShapeCount,
                                                      const TQVKPageGeometry &Page) const
{
    const int s = Page.SeparatorWidth;
    std::vector<QRect> bars(std::size_t(std::max(ShapeCount, 0)));
    auto has = [&](std::size_t i) { return i < F.size(); };
    // Skips a shape or frame that does not exist, so a short list of either is harmless.
    auto set = [&](std::size_t shape, std::size_t frame, auto make) {
        if (shape < bars.size() && has(frame))
            bars[shape] = make(F[frame]);
    };
    auto above = [s](const QRect &f) { return QRect(f.left(), f.top() - s, f.width(), s + 1); };
    // Uses top plus height because QRect::bottom() is one pixel less.
    auto below = [s](const QRect &f) { return QRect(f.left(), f.top() + f.height(), f.width(), s + 1); };
    auto leftOf = [s](const QRect &f) { return QRect(f.left() - 5, f.top(), s + 1, f.height()); };
    // S0 above and S1 below one frame: both shapes or neither.
    auto pair = [&](std::size_t frame) {
        // With a single shape neither bar is placed.
        if (bars.size() >= 2) {
            set(0, frame, above);
            set(1, frame, below);
        }
    };
    const TQVKLayoutType type = EffectiveType();
    if (Page.Accounting) {
        switch (type) {
        case qvkLayoutFull:
            pair(0);
            break;
        case qvkLayoutTopBottom:
        case qvkLayoutLeftRight:
            pair(1);
            break;
        case qvkLayoutSplitTop:
            set(0, 1, leftOf);
            set(1, 2, above);
            set(2, 2, below);
            break;
        case qvkLayoutSplitLeft:
            pair(1);
            set(2, 2, above);
            break;
        case qvkLayoutSplitRight:
            pair(0);
            set(2, 2, above);
            break;
        case qvkLayoutSplitBottom:
            pair(0);
            set(2, 2, leftOf);
            break;
        }
        return bars;
    }
    // Outside accounting mode the bars lie in the 10 pixel gap between frames, starting 5 pixels
    // before the frame they are measured from.
    auto over = [s](const QRect &f) { return QRect(f.left(), f.top() - 5, f.width(), s + 1); };
    auto leftMid = [s](const QRect &f) { return QRect(f.left() - 5, f.top() + 5, s + 1, f.height() - 10); };
    switch (type) {
    case qvkLayoutFull:
        break;
    case qvkLayoutTopBottom:
        set(0, 1, over);
        break;
    case qvkLayoutLeftRight:
        set(0, 1, leftMid);
        break;
    // One rule serves both: frame 1 is the right-hand frame beside the vertical gap, and frame 2
    // lies below the horizontal one.
    case qvkLayoutSplitTop:
    case qvkLayoutSplitLeft:
        set(0, 1, leftMid);
        set(1, 2, over);
        break;
    // The vertical bar is measured from frame 0, which has the full height; frame 1 covers only
    // the upper part of its column.
    case qvkLayoutSplitRight:
        set(0, 0, [s](const QRect &f) { return QRect(f.left() + f.width() + 5, f.top() + 5, s + 1, f.height() - 10); });
        set(1, 2, [s](const QRect &f) { return QRect(f.left() + 5, f.top() - 5, f.width() - 10, s + 1); });
        break;
    case qvkLayoutSplitBottom:
        set(0, 0, [s](const QRect &f) { return QRect(f.left(), f.top() + f.height() + 5, f.width(), s + 1); });
        set(1, 2, leftOf);
        break;
    }
    return bars;
}

void TQVKLayoutManager::BuildFrames(QObject *Page)
{
    if (!Page || !PageHooks.CreateFramePanels)
        return;
    // The notice goes before the panels come, and the layout runs last because it needs the
    // panels.
    delete m_Notice.data();
    PageHooks.CreateFramePanels(*this, Page);
    Layout(Page);
}

void TQVKLayoutManager::Layout(QObject *Page)
{
    if (Page && PageHooks.Layout)
        PageHooks.Layout(*this, Page);
}

void TQVKLayoutManager::UpdateScrollBars()
{
    // Frames without a panel are skipped, so this may run before BuildFrames.
    for (const auto &frame : Frames)
        if (IQVKFramePanel *panel = frame->Panel())
            panel->UpdateScrollBar(true);
}

void TQVKLayoutManager::UpdateActiveBorder(QObject *Control)
{
    if (PageHooks.UpdateActiveBorder)
        PageHooks.UpdateActiveBorder(*this, Control);
}

IQVKFramePanel *TQVKLayoutManager::FindWindowPanel(TQVKWindow *Window) const
{
    // The search ends at the first frame showing the window, even if that frame has no panel yet;
    // the result is then null.
    for (const auto &frame : Frames)
        if (frame->GetWindow() == Window)
            return frame->Panel();
    return nullptr;
}

bool TQVKLayoutManager::HasPanels() const
{
    return std::any_of(Frames.begin(), Frames.end(), [](const auto &f) { return f->Panel() != nullptr; });
}

// Uses a fixed page width of 812 and needs no page or panels: full is 792 and half is 391. The
// result is 0 for a window in no frame, or when the layout type lacks the frames it needs, with no
// fallback to a simpler layout.
int TQVKLayoutManager::GetWindowFrameWidth(const QString &WindowName) const
{
    constexpr int page = 812;
    constexpr int full = page - 20;
    constexpr int half = (page - 30) / 2;
    int index = -1;
    for (int i = 0; i < GetFrameCount(); ++i)
        if (Frames[std::size_t(i)]->WindowName.compare(WindowName, Qt::CaseInsensitive) == 0) {
            index = i;
            break;
        }
    if (index < 0)
        return 0;
    const int n = GetFrameCount();
    switch (LayoutType) {
    case qvkLayoutFull:
        return index == 0 ? full : 0;
    case qvkLayoutTopBottom:
        return n >= 2 && index < 2 ? full : 0;
    case qvkLayoutLeftRight:
        return n >= 2 && index < 2 ? half : 0;
    case qvkLayoutSplitTop:
        if (n < 3 || index > 2)
            return 0;
        return index == 2 ? full : half;
    case qvkLayoutSplitLeft:
    case qvkLayoutSplitRight:
        return n >= 3 && index < 3 ? half : 0;
    case qvkLayoutSplitBottom: {
        if (n < 3 || index > 2)
            return 0;
        if (index == 0)
            return full;
        // Follows the arithmetic of Arrange: a third frame 200 wide leaves 792 - 10 - 200 = 582
        // for the second.
        const int w2 = Frames[2]->Width;
        if (w2 == 0)
            return half;
        return index == 1 ? full - 10 - w2 : w2;
    }
    }
    return 0;
}
