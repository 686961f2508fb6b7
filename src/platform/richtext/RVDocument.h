#pragma once
// A rich-text document as a view shows it: the items, the style sheet they
// refer to (not owned: several views share the problem's copy), and the
// settings of the view that stored rich text may carry. The view that lays
// out and paints a document builds on this class.

#include "platform/richtext/RVItem.h"
#include "platform/richtext/RVStyle.h"

enum class TRVBackgroundStyle { NoBitmap, Stretched, Tiled, TiledAndScrolled, Centered };
enum class TCPEventKind { None, AsSectionStart, WhenVisible };
enum class TRVTabNavigation { None, Tab, CtrlTab };

// TRVDocument.Options
enum : unsigned {
    rvoAllowSelection = 1u << 0,
    rvoSingleClick = 1u << 1,
    rvoScrollToEnd = 1u << 2,
    rvoClientTextWidth = 1u << 3,
    rvoShowCheckpoints = 1u << 4,
    rvoShowPageBreaks = 1u << 5,
    rvoAutoCopyText = 1u << 6,
    rvoAutoCopyUnicodeText = 1u << 7,
    rvoAutoCopyRVF = 1u << 8,
    rvoAutoCopyImage = 1u << 9,
    rvoAutoCopyRTF = 1u << 10,
    rvoFormatInvalidate = 1u << 11,
    rvoDblClickSelectsWord = 1u << 12,
    rvoRClickDeselects = 1u << 13,
    rvoTagsArePChars = 1u << 14,
};
// TRVDocument.RTFOptions
enum : unsigned {
    rvrtfSaveStyleSheet = 1,
    rvrtfDuplicateUnicode = 2,
    rvrtfSaveEMFAsWMF = 4,
    rvrtfSaveJpegAsJpeg = 8,
    rvrtfSaveBitmapDefault = 16,
    rvrtfSaveEMFDefault = 32,
};
// TRVDocument.RVFOptions
enum : unsigned {
    rvfoSavePicturesBody = 1,
    rvfoSaveControlsBody = 2,
    rvfoSaveBinary = 4,
    rvfoUseStyleNames = 8,
    rvfoSaveBack = 16,
    rvfoSaveTextStyles = 32,
    rvfoSaveParaStyles = 64,
    rvfoSaveLayout = 128,
};
// TRVDocument.EditorOptions
enum : unsigned {
    rvoClearTagOnStyleApp = 1,
    rvoCtrlJumps = 2,
    rvoDoNotWantReturns = 4,
    rvoAutoSwitchLang = 8,
    rvoWantTabs = 16,
};

class TRVDocument
{
public:
    explicit TRVDocument(TRVStyle *Style = nullptr) : Style(Style) {}
    // What one stored text may hold: items (paragraphs, runs, pictures,
    // controls; those of table cells included) and characters of item text.
    // Far above any real text, low enough that whatever passes lays out in a
    // few seconds and a few hundred megabytes; readers refuse a text beyond.
    static constexpr long long MaxItemsPerText = 100000;
    static constexpr long long MaxCharsPerText = 1000000;
    virtual ~TRVDocument() = default;
    TRVDocument(const TRVDocument &) = delete;
    TRVDocument &operator=(const TRVDocument &) = delete;

    // Lays the document out again after items were added; the view overrides
    // it. Counted so that callers can see a layout was asked for.
    virtual void Format() { ++FormatCount; }
    // Format after items were appended: the items before FirstChanged are
    // as they were at the last Format, so a view looks only at the rest.
    virtual void FormatFrom(int FirstChanged)
    {
        Q_UNUSED(FirstChanged);
        Format();
    }
    int FormatCount = 0;

    // The text of the text items, a line feed where a paragraph starts; what
    // a popup window says, for the presenter and the tests.
    QString ItemsText() const;

    // Marks the styles that items use and removes the others (style 0 and
    // standard styles stay), renumbering every item.
    void DeleteUnusedStyles();

    TRVItemContainer Items;
    TRVStyle *Style;

    // An editor reads and writes the editor settings; a printing document is
    // never laid out by loading.
    bool IsEditor = false;
    bool IsPrinting = false;
    // While set, loading into the document does not lay it out: the caller
    // still has the new items' controls to size and formats once after
    // that (laying out before made a long page cost two layouts).
    bool LoadUnformatted = false;

    unsigned Options = rvoAllowSelection | rvoShowPageBreaks | rvoAutoCopyText | rvoAutoCopyUnicodeText
                       | rvoAutoCopyRVF | rvoAutoCopyImage | rvoAutoCopyRTF | rvoFormatInvalidate
                       | rvoDblClickSelectsWord | rvoRClickDeselects;
    unsigned RTFOptions = rvrtfSaveStyleSheet | rvrtfSaveJpegAsJpeg;
    unsigned RVFOptions = rvfoSavePicturesBody | rvfoSaveControlsBody | rvfoSaveBinary | rvfoSaveBack
                          | rvfoSaveTextStyles | rvfoSaveParaStyles;
    unsigned EditorOptions = 0;
    TRVBackgroundStyle BackgroundStyle = TRVBackgroundStyle::NoBitmap;
    TColor Color = rvcolors::clWindow;
    TRVPicture BackgroundBitmap;
    bool HScrollVisible = true;
    bool VScrollVisible = true;
    int VSmallStep = 10;
    int MaxTextWidth = 0;
    int MinTextWidth = 0;
    int LeftMargin = 5;
    int RightMargin = 5;
    int TopMargin = 5;
    int BottomMargin = 5;
    TCPEventKind CPEventKind = TCPEventKind::None;
    TRVBiDiMode BiDiMode = TRVBiDiMode::None;
    TRVTabNavigation TabNavigation = TRVTabNavigation::Tab;
};
