#pragma once
// The layout of a rich-text document: paragraphs broken into lines of
// pieces (a piece is a text run's part on one line, broken with QTextLayout,
// or one picture, bullet, marker, tab, symbol, hosted control, break line or
// table), each placed on its line's baseline. Tables hold the layouts of
// their cells. Coordinates are pixels of the text area, (0, 0) at the top
// left of the first paragraph; the view adds its margins and scroll offset.
//
// The layout keeps what it built: a paragraph whose items, styles and width
// are those of the previous layout is kept as it was and only moved, so that
// appending a paragraph lays out only the new paragraph. The layout points
// into the document's items; it must be formatted again after items change
// and before it is painted or asked about items.

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVTable.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QRect>

#include <functional>
#include <memory>
#include <vector>

class QPainter;

struct TRVPiece
{
    enum TKind : quint8 { pkText, pkRect, pkBreak, pkTable };
    TKind Kind = pkText;
    int ItemNo = -1;      // the item in its container
    int X = 0;            // left edge in container coordinates
    int Width = 0;
    int Ascent = 0;       // above the line's baseline (VShift applied)
    int Descent = 0;      // below it
    int Run = -1;         // pkText: the run of the paragraph; pkRect: an image of the paragraph, the run
                          // of a tab's leader, or -1
    int TextStart = 0;    // pkText: the part of the run's text on this line
    int TextLength = 0;
    int Table = -1;       // pkTable: the table layout of the paragraph
};

struct TRVLine
{
    int Top = 0;          // relative to the paragraph's top
    int Height = 0;
    int Baseline = 0;     // relative to the line's top
    int FirstPiece = 0;
    int PieceCount = 0;
};

// A text run: what its pieces draw. The run is shaped to break it into
// lines and then let go; a piece's part is shaped again only when it is
// painted, so that a long text keeps no glyphs of parts nobody looks at.
struct TRVRun
{
    QString Text;         // a shared copy of the item's (or marker's) text
    QFont Font;
    QColor Color;
    QColor BackColor;     // invalid: no background
    bool RightToLeft = false; // the direction of the whole run, which its lines keep
    int Shift = 0;        // pixels its text stands above the line's baseline (below when negative)
    // A tab's leader: Text is one copy of the leader, drawn Copies times
    // side by side, CopyWidth pixels apart. A tab's width comes from the
    // document, so the layout keeps one copy however wide the tab is.
    int Copies = 0;
    qreal CopyWidth = 0;

    // The text of one of its pieces, as drawn.
    QString PieceText(const TRVPiece &Piece) const { return Text.mid(Piece.TextStart, Piece.TextLength); }
    // Draws a piece of the run with its left end at X and its baseline at
    // Baseline, in the painter's pen. Of a piece far wider than a screen
    // (a word of many thousand letters) only what reaches into Visible is
    // shaped and drawn.
    void Draw(QPainter &Painter, const TRVPiece &Piece, qreal X, qreal Baseline, const QRectF &Visible) const;
    // Draws a leader's copies from X on: all of them when they are few;
    // else only those that reach into Visible, each where it stands in the
    // whole row, so that a line scrolled along shows the same dots.
    void DrawLeader(QPainter &Painter, qreal X, qreal Baseline, const QRectF &Visible) const;
};

struct TRVTableLayout;

struct TRVParaLayout
{
    TRVParaLayout();
    ~TRVParaLayout();
    int FirstItem = 0;
    int ItemCount = 0;
    int ParaNo = 0;
    int Top = 0;          // container coordinates; the space before is inside
    int Height = 0;       // space before and after included
    int SpaceBefore = 0;
    int SpaceAfter = 0;
    int Left = 0, Right = 0; // the text area of the paragraph (indents applied)
    int ContentRight = 0;    // the right edge of its widest line
    int ContentWidthSoFar = 0; // the widest ContentRight of it and the paragraphs above
    int BoxRight = 0;          // the right edge of its widest box (see BoxWidth)
    int BoxWidthSoFar = 0;     // the widest BoxRight of it and the paragraphs above
    bool HasControls = false; // hosted controls or a table among its pieces
    size_t Key = 0;
    // The texts of its items when it was laid out (shared copies).
    std::vector<QString> Texts;
    std::vector<TRVLine> Lines;
    std::vector<TRVPiece> Pieces;
    std::vector<TRVRun> Runs;
    std::vector<QImage> Images;
    std::vector<std::unique_ptr<TRVTableLayout>> Tables;
};

struct TRVContainerLayout
{
    std::vector<std::unique_ptr<TRVParaLayout>> Paras;
    // The paragraphs with HasControls, in order: placing controls visits
    // only these.
    std::vector<int> ControlParas;
    int Width = 0;
    int Height = 0;
    // The widest line's right edge (the width the text would take unwrapped
    // when laid out at a very large width).
    int ContentWidth = 0;
    // The right edge of the widest box: a hosted control, picture, symbol or
    // table, which cannot wrap and so may reach past the width the text
    // wraps at.
    int BoxWidth = 0;
};

struct TRVCellLayout
{
    int Row = 0, Col = 0;
    QRect Rect;           // the cell, relative to the table
    QPoint ContentOffset; // top left of its content, relative to the table
    TRVTableCellData *Cell = nullptr;
    TRVContainerLayout Content;
};

struct TRVTableLayout
{
    int Width = 0, Height = 0;
    std::vector<TRVCellLayout> Cells;
};

// One piece as the walker hands it out, in layout coordinates.
struct TRVPlacedPiece
{
    const TRVPiece *Piece = nullptr;
    const TRVParaLayout *Para = nullptr;
    TRVItem *Item = nullptr;
    TRVItemContainer *Container = nullptr;
    int TopItemNo = -1;   // the item of the document that holds it (a table for cell content)
    QPoint Origin;        // where the piece's container has its (0, 0)
    QRect Rect;           // the piece: from its ascent to its descent
    QRect LineRect;       // the line the piece stands in (the piece's width)
    int Baseline = 0;
    bool InCell = false;
};

class TRVLayout
{
public:
    TRVLayout();
    ~TRVLayout();
    TRVLayout(const TRVLayout &) = delete;
    TRVLayout &operator=(const TRVLayout &) = delete;

    // Lays Items out for a text area Width pixels wide, fonts at
    // PixelsPerInch. Returns how many paragraphs were laid out anew (kept
    // paragraphs are not counted).
    int Format(TRVItemContainer &Items, const TRVStyle &Style, int Width, int PixelsPerInch = 96);
    // Format for a caller that promises that the items before KeepBefore
    // are those of the last layout, unchanged, with nothing inserted or
    // removed among them (items were appended, say): only the paragraphs
    // from the one holding KeepBefore on are looked at, so that appending
    // costs what the new paragraphs cost, however long the text is. The
    // result is the layout Format gives. Falls back to Format when the
    // layout was for other items, style, width or resolution, or when list
    // markers (numbered through the whole text) are in play.
    int FormatFrom(TRVItemContainer &Items, const TRVStyle &Style, int Width, int KeepBefore,
                   int PixelsPerInch = 96);
    // Forgets everything, so that the next Format lays out every paragraph.
    void Clear();

    const TRVContainerLayout &Root() const { return FRoot; }
    int Height() const { return FRoot.Height; }
    int ContentWidth() const { return FRoot.ContentWidth; }
    int BoxWidth() const { return FRoot.BoxWidth; }
    int PixelsPerInch() const { return FPixelsPerInch; }
    const TRVStyle *Style() const { return FStyle; }
    TRVItemContainer *Items() const { return FItems; }

    // Every piece, paragraph by paragraph, with cell contents right after
    // their table's piece; paragraphs outside Clip (when not empty) are
    // skipped. Visit returns false to stop.
    void ForEachPiece(const std::function<bool(const TRVPlacedPiece &)> &Visit, const QRect &Clip = {}) const;

    // The pieces of the paragraphs that hold hosted controls or tables
    // (and so perhaps controls in cells): placing controls visits only these.
    void ForEachControlPiece(const std::function<bool(const TRVPlacedPiece &)> &Visit) const;

    struct THit
    {
        TRVItem *Item = nullptr;
        TRVItemContainer *Container = nullptr;
        int ItemNo = -1;
        int TopItemNo = -1;
    };
    // The item whose piece holds Point; no item when none does.
    THit ItemAt(const QPoint &Point) const;
    // The union of the pieces of the document's item ItemNo (a table's whole
    // box); empty when it has none.
    QRect ItemRect(int ItemNo) const;

    // The hot items (links) in document order, cells included; an item's
    // jump index is its place in this list.
    const std::vector<THit> &Jumps() const { return FJumps; }
    int JumpIndexOf(const TRVItem *Item) const { return FJumpIndex.value(Item, -1); }
    // A link: a text run or symbol or control in a jump text style, a hot
    // picture, a hot spot.
    static bool IsHot(const TRVItem &Item, const TRVStyle &Style);

    // A box: a piece that keeps its width rather than wrap (a hosted
    // control, picture, symbol or table; not text, a tab or a break).
    static bool IsBox(const TRVPiece &Piece, const TRVItemContainer &Items);

    // The font a text style is drawn in at PixelsPerInch (face names such as
    // "Arial" resolved to the installed metric-compatible faces).
    static QFont FontOf(const TFontInfo &Info, int PixelsPerInch);
    // A style in the Symbol face, named or by its character set, holds that
    // face's character codes ("abg" for alpha, beta, gamma). Unless Font
    // (FontOf) is that face itself, its text is drawn as the signs the
    // codes stand for (SymbolSigns). Picture faces (Wingdings and the
    // like) keep their codes.
    static bool ShowsSymbolSigns(const TFontInfo &Info, const QFont &Font);
    // Text with each code mapped to its sign (RVSymbolCharMap), one
    // character for one; as it is when no map is installed.
    static QString SymbolSigns(const QString &Text);

private:
    struct TContext;
    struct TParaBuilder;
    void BuildMarkers(TRVItemContainer &Items);
    // The links of the items from From on, after those before it.
    void CollectJumps(TRVItemContainer &Items, int From = 0);

    TRVContainerLayout FRoot;
    TRVItemContainer *FItems = nullptr;
    const TRVStyle *FStyle = nullptr;
    int FPixelsPerInch = 96;
    size_t FStyleKey = 0;
    std::vector<THit> FJumps;
    QHash<const TRVItem *, int> FJumpIndex;
    QHash<const TRVItem *, QString> FMarkerTexts;
};
