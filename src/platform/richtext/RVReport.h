#pragma once
// A rich-text document cut into pages: the report that printing formats
// page by page against the height left on the printed page, then draws page
// by page onto the page's canvas through the one renderer the view uses.
//
// Pages break between lines, and inside a table between its rows, and always
// before an item that has a page break before it; a line (or a row) taller
// than the height asked for still makes a page of its own, cut when drawn,
// so that a loop that formats until nothing is left always ends, even when
// the height left is 0.
//
// Nothing is cut at the side: a line whose box (a hosted control, picture or
// table) reaches past the width is printed whole, scaled down to the width
// when that keeps at least MinFitScale of its size, else in bands of the
// width one below the other (a chart of a thousand bars reads on, band
// after band and page after page). Heights asked for and answered are those
// of the printed result.

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVLayout.h"
#include "platform/richtext/RVRenderer.h"

#include <memory>
#include <vector>

class QPainter;

// What the pagination of a printout asks of a report. Printing code works
// against this interface, so that its rules can be followed with reports of
// fixed page heights.
class IRVReport
{
public:
    virtual ~IRVReport() = default;
    // Formats one more page of at most MaxHeight pixels; false when nothing
    // is left.
    virtual bool FormatNextPage(int MaxHeight) = 0;
    // Everything is formatted.
    virtual bool Finished() const = 0;
    // The height the last formatted page takes (taller than the height asked
    // for only when one line did not fit on a page at all).
    virtual int LastPageHeight() const = 0;
    // Pages formatted so far.
    virtual int PagesCount() const = 0;
    // Draws page PageNo (from 1) with its top left at (X, Y), no lower than
    // Y + Height.
    virtual void DrawPageAt(int X, int Y, int PageNo, QPainter &Canvas, bool Preview, int Height) = 0;
    // Forgets the last formatted page, so that it is formatted again.
    virtual void UndoLastPage() = 0;
    // Forgets every formatted page.
    virtual void Reset() = 0;
};

class TRVReportHelper : public IRVReport
{
public:
    // Document is the caller's (a view's or a report's own) and must outlive
    // the report; its margins frame every page.
    explicit TRVReportHelper(TRVDocument &Document);
    ~TRVReportHelper() override;

    TRVDocument &Document() { return FDocument; }

    // The document is laid out as the screen shows it, at this resolution
    // (controls, pictures and indents keep their screen pixels), and scaled
    // to the device when drawn.
    static constexpr int LayoutPixelsPerInch = 96;
    // The least a line wider than the page is scaled to; narrower than
    // this it is cut into bands instead, BandGap layout pixels apart.
    static constexpr double MinFitScale = 0.5;
    static constexpr int BandGap = 8;
    // Lays the document out for a device of PixelsPerInch, Width device
    // pixels wide (margins included), and forgets the pages formatted
    // before. Heights asked for and answered are device pixels.
    void Init(int Width, int PixelsPerInch);
    int Width() const { return FWidth; }
    // The whole height in device pixels: margins and every line.
    int TotalHeight() const;
    const TRVLayout &Layout() const { return FLayout; }
    // Asked first for every hosted control a page draws (the print engine
    // gives the problem's handler); empty: each control draws itself.
    TRVPrintComponent PrintComponent;

    bool FormatNextPage(int MaxHeight) override;
    bool Finished() const override;
    int LastPageHeight() const override;
    int PagesCount() const override { return int(FPages.size()); }
    void DrawPageAt(int X, int Y, int PageNo, QPainter &Canvas, bool Preview, int Height) override;
    void UndoLastPage() override;
    void Reset() override;

private:
    struct TPage
    {
        int Top = 0;      // printed layout pixels (see TSegment), margins included
        int End = 0;      // where the next page starts
        int Height = 0;   // what the page shows
    };
    // A stretch of the printed result and the part of the document it shows:
    // the document as laid out (Scale 1, Shift 0), a wide line scaled to the
    // width, or one band of a wide line (its part from Shift on).
    struct TSegment
    {
        int Top = 0;    // printed layout pixels
        int Height = 0; // printed, a band's gap below it included
        int Shown = 0;  // printed pixels that show the document
        int DocTop = 0; // the document's layout pixels, margins included
        int DocHeight = 0; // how many of them it shows
        double Scale = 1.0;
        int Shift = 0; // a band's left edge in text-area pixels
        bool Band = false;
    };
    void CollectSegments(int TextWidth);
    void CollectBreaks();
    void DrawSegment(const TSegment &Segment, int From, int To, const TPage &Page, QPainter &Canvas, int X, int Y);

    TRVDocument &FDocument;
    TRVStyle FDefaultStyle;
    TRVLayout FLayout;
    int FWidth = 0;       // device pixels
    double FScale = 1.0;  // device pixels per layout pixel
    int FTotal = 0;       // layout pixels, as below
    std::vector<int> FBreaks; // positions a page may end at, ascending
    std::vector<int> FForcedBreaks; // positions a page must end at (page breaks), ascending
    std::vector<TSegment> FSegments; // in order, covering 0 to FTotal
    int FTextWidth = 0;              // layout pixels
    std::vector<TPage> FPages;
};
