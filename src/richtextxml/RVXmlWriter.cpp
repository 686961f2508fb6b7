// Writing a document as rich-text XML: the style sheet, the bullet pictures,
// the view settings and the items, each attribute in its stored order and
// only under its condition, so that texts compare equal line by line.

#include "richtextxml/RVXmlAttributes.h"
#include "richtextxml/RVXmlRoutines.h"

#include "platform/text/CodePage1252.h"

#include <map>
#include <utility>

using namespace rvxml;

namespace {

// Carries what one save needs through the recursive writers. It holds references to the document
// and the options, so it must not outlive the call that built it. The map is keyed by item
// address, so items must not be moved, added or removed between the bullet scan and the writing.
struct SaveState
{
    const TRVDocument &View;
    const TRVXMLSaveOptions &Options;
    // Decides for items and checkpoints alike whether the text tag or the number tag is written.
    // The same value goes out as "stringtags".
    bool TagsAreTexts;
    // Position of each bullet's picture in "bullets".
    std::map<const TRVItem *, int> BulletPositions;
};

// The words are the stored form, so changing one changes the files. A value outside the listed
// ones gives an empty string.
QString TableBorderText(TRVTableBorderStyle s)
{
    switch (s) {
    case TRVTableBorderStyle::Raised: return QStringLiteral("raised");
    case TRVTableBorderStyle::Lowered: return QStringLiteral("lowered");
    case TRVTableBorderStyle::Color: return QStringLiteral("color");
    case TRVTableBorderStyle::RaisedColor: return QStringLiteral("raisedcolor");
    case TRVTableBorderStyle::LoweredColor: return QStringLiteral("loweredcolor");
    }
    return {};
}

QString BackStyleText(TRVItemBackgroundStyle s)
{
    switch (s) {
    case TRVItemBackgroundStyle::Color: return QStringLiteral("color");
    case TRVItemBackgroundStyle::Stretch: return QStringLiteral("stretch");
    case TRVItemBackgroundStyle::Tile: return QStringLiteral("tile");
    case TRVItemBackgroundStyle::Center: return QStringLiteral("center");
    }
    return {};
}

QString CellVAlignText(TRVCellVAlign a)
{
    switch (a) {
    case TRVCellVAlign::Top: return QStringLiteral("top");
    case TRVCellVAlign::Middle: return QStringLiteral("middle");
    case TRVCellVAlign::Bottom: return QStringLiteral("bottom");
    case TRVCellVAlign::Default: return QStringLiteral("default");
    }
    return {};
}

template <class T> QString StyleName(const QList<T> &Styles, int No)
{
    return No >= 0 && No < Styles.size() ? Styles[No].StyleName : QString();
}

// Writes the style by name only when names are asked for, a style sheet exists and the number is
// in its range; otherwise the number itself is written. With five text styles, number 4 can become
// a name, while 5 or -1 goes out as "textstyleno".
void AddTextStyleRef(const SaveState &S, TXMLTag &E, int No)
{
    if (S.Options.UseStyleNames && S.View.Style && No >= 0 && No < S.View.Style->TextStyles.size())
        Add(E, "textstyle", S.View.Style->TextStyles[No].StyleName);
    else
        AddInt(E, "textstyleno", No);
}

// Attributes that every kind of item may have: tag, hint and place in the paragraph. Each is left
// out at its plain value, so an ordinary item adds nothing here.
void WriteGroupA(const SaveState &S, const TRVItem &Item, TXMLTag &E)
{
    if (S.TagsAreTexts) {
        if (!Item.Tag.isEmpty())
            Add(E, "tag", Item.Tag);
    } else if (Item.TagNumber != 0) {
        AddInt(E, "tagnumber", Item.TagNumber);
    }
    if (!Item.Hint.isEmpty())
        Add(E, "hint", Item.Hint);
    // An item that continues the line of the one before gets br="0" and no paragraph style, even
    // if its ParaNo differs from the default. Only an item that starts a line names its paragraph
    // style.
    if (Item.SameAsPrev) {
        Add(E, "br", QStringLiteral("0"));
    } else if (Item.ParaNo != S.Options.DefaultParaNo) {
        if (S.Options.UseStyleNames && S.View.Style && Item.ParaNo >= 0
            && Item.ParaNo < S.View.Style->ParaStyles.size())
            Add(E, "parastyle", S.View.Style->ParaStyles[Item.ParaNo].StyleName);
        else
            AddInt(E, "parastyleno", Item.ParaNo);
    }
    // Marks an item that starts a new line without starting a new paragraph. The second test keeps
    // "newpara" from appearing beside "br".
    if (Item.BR && !Item.SameAsPrev)
        Add(E, "newpara", QStringLiteral("0"));
}

void WriteGroupB(const TRVItem &Item, TXMLTag &E)
{
    if (Item.DeleteProtect)
        AddFlag(E, "deleteprotect", true);
}

// Placement attributes for items derived from TRVRectItemInfo. The alignment is compared with the
// default in the options, not with a fixed value, because WriteItems announces that default at the
// top of the document.
void WriteGroupC(const SaveState &S, const TRVRectItemInfo &Item, TXMLTag &E, bool Spacing)
{
    if (Item.VAlign != S.Options.DefaultVAlign)
        Add(E, "valign", Item.VAlign == TRVVAlign::Middle ? QStringLiteral("middle") : QStringLiteral("baseline"));
    if (Item.VShift != 0)
        AddInt(E, "vshift", Item.VShift);
    if (Item.VShiftAbs)
        AddFlag(E, "vshiftabs", true);
    // Unlike the others here, spacing is written even when it is 0. Callers pass false for list
    // markers and tabs, which then carry no such attribute.
    if (Spacing)
        AddInt(E, "spacing", Item.Spacing);
}

// Adds the checkpoint as a sibling in Parent, not as a child of the item's element, so it must be
// called after that element was added for "check" to follow its item. An item without a checkpoint
// adds nothing.
void WriteCheckpoint(const SaveState &S, const TRVItem &Item, TXMLTag &Parent)
{
    if (!Item.Checkpoint)
        return;
    const TRVCheckpoint &cp = *Item.Checkpoint;
    TXMLTag &e = Parent.AddChild(QStringLiteral("check"));
    if (S.TagsAreTexts) {
        if (!cp.Tag.isEmpty())
            Add(e, "tag", cp.Tag);
    } else if (cp.TagNumber != 0) {
        AddInt(e, "tagnumber", cp.TagNumber);
    }
    // Only a checkpoint that does not raise the event is marked; a missing "vis" stands for true.
    if (!cp.RaiseEvent)
        AddFlag(e, "vis", false);
    e.Text = cp.Name;
}

// Gives the picture as the hex text of a BMP. A null list or an index outside it gives an empty
// string, so callers need not check first.
QString BitmapHex(const std::shared_ptr<TRVImageList> &List, int Index)
{
    if (!List || Index < 0 || Index >= List->Count())
        return {};
    return RVBinaryToHex(RVImageToBmp(List->Images[Index]));
}

// Tests each UTF-16 unit, and one that has no code in Windows-1252 decides the result. A Cyrillic
// letter makes the whole run fail; an empty text fits.
bool FitsCodePage(const QString &Text)
{
    for (QChar c : Text)
        if (CharToCp1252(c) < 0)
            return false;
    return true;
}

// Declared ahead because the writers are mutually recursive: WriteItems calls WriteItem, which
// calls WriteTable, which calls WriteItems again for each cell.
void WriteItems(const SaveState &S, const TRVItemContainer &Items, TXMLTag &Parent, bool TopLevel);

// Writes the table's own attributes, then one "row" per row with its cells inside. The order of
// the statements is the stored order of the attributes, so moving one changes the text of saved
// files.
void WriteTable(const SaveState &S, const TRVTableItemInfo &t, TXMLTag &E)
{
    // An empty table made only to supply default values: an attribute equal to what the
    // constructor sets is left out. Changing a default in that constructor therefore also changes
    // what a left-out attribute stands for.
    const TRVTableItemInfo d(0, 0);
    AddInt(E, "rows", t.RowCount());
    AddInt(E, "cols", t.ColCount());
    if (t.BestWidth != 0)
        AddInt(E, "width", t.BestWidth);
    if (t.BorderColor != d.BorderColor)
        AddColor(E, "bordercolor", t.BorderColor);
    if (t.BorderLightColor != d.BorderLightColor)
        AddColor(E, "borderlightcolor", t.BorderLightColor);
    if (t.BorderStyle != d.BorderStyle)
        Add(E, "borderstyle", TableBorderText(t.BorderStyle));
    if (t.BorderHSpacing != d.BorderHSpacing)
        AddInt(E, "borderhspacing", t.BorderHSpacing);
    if (t.BorderVSpacing != d.BorderVSpacing)
        AddInt(E, "bordervspacing", t.BorderVSpacing);
    // The widths, like the heading row count, are compared with a literal 0 and not with the
    // default table, so they do not follow a change in its constructor.
    if (t.BorderWidth != 0)
        AddInt(E, "borderwidth", t.BorderWidth);
    if (t.CellBorderColor != d.CellBorderColor)
        AddColor(E, "cellbordercolor", t.CellBorderColor);
    if (t.CellBorderLightColor != d.CellBorderLightColor)
        AddColor(E, "cellborderlightcolor", t.CellBorderLightColor);
    if (t.CellBorderStyle != d.CellBorderStyle)
        Add(E, "cellborderstyle", TableBorderText(t.CellBorderStyle));
    if (t.CellBorderWidth != 0)
        AddInt(E, "cellborderwidth", t.CellBorderWidth);
    if (t.CellHSpacing != d.CellHSpacing)
        AddInt(E, "cellhspacing", t.CellHSpacing);
    if (t.CellPadding != d.CellPadding)
        AddInt(E, "cellpadding", t.CellPadding);
    if (t.CellVSpacing != d.CellVSpacing)
        AddInt(E, "cellvspacing", t.CellVSpacing);
    if (t.Color != d.Color)
        AddColor(E, "color", t.Color);
    if (t.HOutermostRule)
        AddFlag(E, "houtermostrule", true);
    if (t.HRuleColor != d.HRuleColor)
        AddColor(E, "hrulecolor", t.HRuleColor);
    if (t.HRuleWidth != 0)
        AddInt(E, "hrulewidth", t.HRuleWidth);
    // For options whose absence from the file stands for on: only a cleared bit is written, as
    // false. A table with rvtoEditing set gets no "editing" attribute; without that bit it gets
    // one saying false.
    const auto cleared = [&](const char *name, unsigned bits, unsigned bit) {
        if (!(bits & bit))
            AddFlag(E, name, false);
    };
    // The counterpart for options whose absence stands for off: only a set bit is written, as
    // true.
    const auto set = [&](const char *name, unsigned bits, unsigned bit) {
        if (bits & bit)
            AddFlag(E, name, true);
    };
    cleared("editing", t.Options, rvtoEditing);
    cleared("rowsizing", t.Options, rvtoRowSizing);
    cleared("colsizing", t.Options, rvtoColSizing);
    cleared("rowselect", t.Options, rvtoRowSelect);
    cleared("colselect", t.Options, rvtoColSelect);
    set("rtfsavecellwidth", t.Options, rvtoRTFSaveCellPixelBestWidth);
    set("rtfallowautofit", t.Options, rvtoRTFAllowAutofit);
    set("hidegridlines", t.Options, rvtoHideGridLines);
    set("cellbelowborder", t.Options, rvtoCellBelowBorders);
    set("overlappingcorners", t.Options, rvtoOverlappingCorners);
    set("ignorecontentwidth", t.Options, rvtoIgnoreContentWidth);
    set("ignorecontentheight", t.Options, rvtoIgnoreContentHeight);
    // The print attributes test PrintOptions, not Options. Both masks are passed as plain unsigned
    // values, so mixing them up would still compile.
    cleared("printhalftoneborders", t.PrintOptions, rvtoHalftoneBorders);
    cleared("printsplitrows", t.PrintOptions, rvtoRowsSplit);
    set("printwhiteback", t.PrintOptions, rvtoWhiteBackground);
    if (t.TextColSeparator != d.TextColSeparator)
        Add(E, "textsavecolsep", t.TextColSeparator);
    if (t.TextRowSeparator != d.TextRowSeparator)
        Add(E, "textsaverowsep", t.TextRowSeparator);
    if (t.VOutermostRule)
        AddFlag(E, "voutermostrule", true);
    if (t.VRuleColor != d.VRuleColor)
        AddColor(E, "vrulecolor", t.VRuleColor);
    if (t.VRuleWidth != 0)
        AddInt(E, "vrulewidth", t.VRuleWidth);
    if (t.HeadingRowCount != 0)
        AddInt(E, "headerrowcount", t.HeadingRowCount);
    if (!t.ImageFileName.isEmpty())
        Add(E, "imagefilename", t.ImageFileName);
    if (t.BackgroundStyle != TRVItemBackgroundStyle::Color)
        Add(E, "backstyle", BackStyleText(t.BackgroundStyle));
    // Class name and data go out together or not at all, the class first.
    if (!t.BackgroundImage.IsEmpty()) {
        Add(E, "backimgclass", t.BackgroundImage.ClassName);
        Add(E, "backimg", RVBinaryToHex(t.BackgroundImage.Data));
    }
    const int cols = t.ColCount();
    for (const TRVTableRow &row : t.Rows) {
        TXMLTag &r = E.AddChild(QStringLiteral("row"));
        // Rows are compared with Top, cells further down with Default. A cell set to Top is thus
        // written explicitly, while a row set to Top is not.
        if (row.VAlign != TRVCellVAlign::Top)
            Add(r, "valign", CellVAlignText(row.VAlign));
        for (int c = 0; c < cols; ++c) {
            // The element is added before looking for the cell, so each row has exactly as many
            // "cell" children as the table has columns, and the position in the row gives the
            // column. In a row of three whose second cell is null, the second element stays empty
            // and the third still stands for column three. A cell list shorter than the column
            // count is filled up the same way.
            TXMLTag &ce = r.AddChild(QStringLiteral("cell"));
            const TRVTableCellData *cell = c < int(row.Cells.size()) ? row.Cells[size_t(c)].get() : nullptr;
            if (!cell)
                continue; // covered by a span
            if (cell->RowSpan > 1)
                AddInt(ce, "rowspan", cell->RowSpan);
            if (cell->ColSpan > 1)
                AddInt(ce, "colspan", cell->ColSpan);
            if (cell->BestHeight != 0)
                AddInt(ce, "height", cell->BestHeight);
            if (cell->BestWidth != 0)
                AddInt(ce, "width", cell->BestWidth);
            if (cell->Color != rvcolors::clNone)
                AddColor(ce, "color", cell->Color);
            if (cell->BorderColor != rvcolors::clNone)
                AddColor(ce, "bordercolor", cell->BorderColor);
            if (cell->BorderLightColor != rvcolors::clNone)
                AddColor(ce, "borderlightcolor", cell->BorderLightColor);
            if (cell->VAlign != TRVCellVAlign::Default)
                Add(ce, "valign", CellVAlignText(cell->VAlign));
            if (cell->BackgroundStyle != TRVItemBackgroundStyle::Color)
                Add(ce, "backstyle", BackStyleText(cell->BackgroundStyle));
            if (!cell->BackgroundImageFileName.isEmpty())
                Add(ce, "imagefilename", cell->BackgroundImageFileName);
            if (!cell->BackgroundImage.IsEmpty()) {
                Add(ce, "backimgclass", cell->BackgroundImage.ClassName);
                Add(ce, "backimg", RVBinaryToHex(cell->BackgroundImage.Data));
            }
            // Borders are taken as visible; only a hidden side is written.
            if (!cell->VisibleBorders.Left)
                AddFlag(ce, "leftbordervisible", false);
            if (!cell->VisibleBorders.Right)
                AddFlag(ce, "rightbordervisible", false);
            if (!cell->VisibleBorders.Top)
                AddFlag(ce, "topbordervisible", false);
            if (!cell->VisibleBorders.Bottom)
                AddFlag(ce, "bottombordervisible", false);
            // Cells hold items just like the document, nested tables included. Passing false keeps
            // the "default" element out of cells, though the same option defaults still decide
            // what their items leave out.
            WriteItems(S, cell->Items, ce, false);
        }
    }
}

// Writes one item as a child of Parent, followed by its checkpoint if it has one. Text is handled
// first; for the rest, StyleNo picks both the element and the class the item is cast to. The casts
// are unchecked, so an item's StyleNo must match its real class.
void WriteItem(const SaveState &S, const TRVItemContainer &Items, int Index, TXMLTag &Parent)
{
    const TRVItem &item = Items.Item(Index);
    const TRVStyle *sheet = S.View.Style;
    if (item.IsText()) {
        // Without a style sheet, or with a style number beyond its end, the style counts as not
        // Unicode and the characters alone decide.
        const bool unicodeStyle = sheet && item.StyleNo < sheet->TextStyles.size() && sheet->TextStyles[item.StyleNo].Unicode;
        // A run the code page cannot hold is stored as Unicode text, so that
        // nothing of it is lost.
        const bool unicode = unicodeStyle || !FitsCodePage(item.ItemText);
        TXMLTag &e = Parent.AddChild(unicode ? QStringLiteral("utext") : QStringLiteral("text"));
        // The default number is left out because WriteItems has already announced it. Any other
        // number, 0 included, is written.
        if (item.StyleNo != S.Options.DefaultStyleNo)
            AddTextStyleRef(S, e, item.StyleNo);
        WriteGroupA(S, item, e);
        e.Text = item.ItemText;
        WriteCheckpoint(S, item, Parent);
        return;
    }
    switch (item.StyleNo) {
    case rvsBreak: {
        const auto &b = static_cast<const TRVBreakItemInfo &>(item);
        TXMLTag &e = Parent.AddChild(QStringLiteral("break"));
        WriteGroupA(S, item, e);
        WriteGroupB(item, e);
        // Width and colour are compared with the option defaults, which the "default" element
        // records whenever they differ from 1 and clNone.
        if (b.LineWidth != S.Options.DefaultBreakWidth)
            AddInt(e, "width", b.LineWidth);
        if (b.Color != S.Options.DefaultBreakColor)
            AddColor(e, "color", b.Color);
        break;
    }
    // Both kinds share one class and one set of attributes; only the element name tells them
    // apart.
    case rvsPicture:
    case rvsHotPicture: {
        const auto &p = static_cast<const TRVGraphicItemInfo &>(item);
        TXMLTag &e = Parent.AddChild(item.StyleNo == rvsPicture ? QStringLiteral("image") : QStringLiteral("hotimage"));
        WriteGroupA(S, item, e);
        WriteGroupB(item, e);
        WriteGroupC(S, p, e, true);
        if (p.ImageWidth != 0)
            AddInt(e, "width", p.ImageWidth);
        if (p.ImageHeight != 0)
            AddInt(e, "height", p.ImageHeight);
        if (p.MinHeightOnPage != 0)
            AddInt(e, "minheighonpage", p.MinHeightOnPage);
        if (p.NoHTMLImageSize)
            Add(e, "htmlimagesize", QStringLiteral("0"));
        if (!p.Alt.isEmpty())
            Add(e, "alt", p.Alt);
        if (!p.ImageFileName.isEmpty())
            Add(e, "imagefilename", p.ImageFileName);
        // Transparency is written for bitmaps only, and each attribute depends on the one before:
        // the colour appears only with the fixed mode, and then only if it is not 0. A transparent
        // bitmap without the fixed mode gets just the "transparent" flag.
        if (p.Picture.IsBitmap() && p.Picture.Transparent) {
            AddFlag(e, "transparent", true);
            if (p.Picture.TransparentModeFixed) {
                Add(e, "transparentmode", QStringLiteral("fixed"));
                if (p.Picture.TransparentColor != 0)
                    AddColor(e, "transparentcolor", p.Picture.TransparentColor);
            }
        }
        Add(e, "class", p.Picture.ClassName);
        Add(e, "img", RVBinaryToHex(p.Picture.Data));
        e.Text = item.ItemText;
        break;
    }
    case rvsBullet: {
        const auto &b = static_cast<const TRVBulletItemInfo &>(item);
        TXMLTag &e = Parent.AddChild(QStringLiteral("bullet"));
        WriteGroupA(S, item, e);
        WriteGroupB(item, e);
        WriteGroupC(S, b, e, true);
        if (b.NoHTMLImageSize)
            Add(e, "htmlimagesize", QStringLiteral("0"));
        // A bullet stores no picture, only the position of its picture among the "img" children of
        // "bullets". SaveRichViewToXML must have filled the map before this point; an item missing
        // from it gets 0, which is also the position of the first picture.
        const auto pos = S.BulletPositions.find(&item);
        AddInt(e, "img", pos == S.BulletPositions.end() ? 0 : pos->second);
        e.Text = item.ItemText;
        break;
    }
    case rvsHotspot: {
        const auto &h = static_cast<const TRVBulletItemInfo &>(item);
        TXMLTag &e = Parent.AddChild(QStringLiteral("hotspot"));
        WriteGroupA(S, item, e);
        WriteGroupB(item, e);
        WriteGroupC(S, h, e, true);
        if (h.NoHTMLImageSize)
            Add(e, "htmlimagesize", QStringLiteral("0"));
        // A hotspot, unlike a bullet, carries its pictures inline and takes no part in the shared
        // "bullets" list, so the same picture is repeated for each hotspot that uses it.
        Add(e, "img", BitmapHex(h.ImageList, h.ImageIndex));
        // The second picture is written only when its index differs; a missing "hotimg" means it
        // is the same as "img".
        if (h.HotImageIndex != h.ImageIndex)
            Add(e, "hotimg", BitmapHex(h.ImageList, h.HotImageIndex));
        e.Text = item.ItemText;
        break;
    }
    case rvsQVKControl: {
        const auto &c = static_cast<const TQVKRVControlItemInfo &>(item);
        TXMLTag &e = Parent.AddChild(QStringLiteral("control"));
        WriteGroupA(S, item, e);
        WriteGroupB(item, e);
        WriteGroupC(S, c, e, true);
        // The style reference is written even when it equals the default style, unlike for text
        // items. Tabs do the same.
        AddTextStyleRef(S, e, c.TextStyleNo());
        // The handler gets the item's text and the control, which may be null, and its result is
        // stored as it is. The "class" attribute is written only when there is no handler.
        if (S.Options.OnSaveControl) {
            Add(e, "data", S.Options.OnSaveControl(item.ItemText, c.Control()));
        } else {
            // Controls have no stored form of their own here: the class is
            // kept for the record and the data left empty.
            Add(e, "class", c.Control() ? QString::fromLatin1(c.Control()->metaObject()->className()) : QString());
            Add(e, "data", QString());
        }
        e.Text = item.ItemText;
        break;
    }
    case rvsListMarker: {
        const auto &m = static_cast<const TRVMarkerItemInfo &>(item);
        TXMLTag &e = Parent.AddChild(QStringLiteral("marker"));
        WriteGroupA(S, item, e);
        WriteGroupB(item, e);
        WriteGroupC(S, m, e, false);
        // The same rule as in AddTextStyleRef, applied to list styles: a ListNo outside the sheet,
        // such as -1, is written as a number.
        if (S.Options.UseStyleNames && sheet && m.ListNo >= 0 && m.ListNo < sheet->ListStyles.size())
            Add(e, "style", sheet->ListStyles[m.ListNo].StyleName);
        else
            AddInt(e, "styleno", m.ListNo);
        if (m.Level != 0)
            AddInt(e, "level", m.Level);
        if (m.NoHTMLImageSize)
            Add(e, "htmlimagesize", QStringLiteral("0"));
        if (m.StartFrom != 0)
            AddInt(e, "start", m.StartFrom);
        // Independent of "start" above: a marker that resets to 0 has "usestart" but no "start",
        // and one with StartFrom 5 and no reset has only "start".
        if (m.Reset)
            AddFlag(e, "usestart", true);
        break;
    }
    case rvsTab: {
        const auto &t = static_cast<const TRVTabItemInfo &>(item);
        TXMLTag &e = Parent.AddChild(QStringLiteral("tab"));
        WriteGroupA(S, item, e);
        WriteGroupB(item, e);
        WriteGroupC(S, t, e, false);
        AddTextStyleRef(S, e, t.TextStyleNo);
        break;
    }
    case rvsTable: {
        TXMLTag &e = Parent.AddChild(QStringLiteral("table"));
        WriteGroupA(S, item, e);
        WriteGroupB(item, e);
        WriteTable(S, static_cast<const TRVTableItemInfo &>(item), e);
        break;
    }
    default: {
        // Without a handler an unknown item leaves nothing behind, not even its checkpoint.
        if (!S.Options.OnUnknownItem)
            return;
        // The element starts with an empty name and is passed to the handler, which can fill it
        // in.
        TXMLTag &e = Parent.AddChild(QString());
        // The checkpoint is added here, ahead of the handler, and the early return below keeps it
        // from being written twice. The element is still used after a sibling was added, so
        // AddChild has to keep references to earlier children valid.
        WriteCheckpoint(S, item, Parent);
        WriteGroupA(S, item, e);
        S.Options.OnUnknownItem(Items, Index, item, e);
        return;
    }
    }
    WriteCheckpoint(S, item, Parent);
}

// Writes the items of one container in order. At the top level it first states the defaults that
// item attributes are measured against, since an attribute left out could not be understood
// without them.
void WriteItems(const SaveState &S, const TRVItemContainer &Items, TXMLTag &Parent, bool TopLevel)
{
    const TRVXMLSaveOptions &o = S.Options;
    // The values tested here (0, 0, baseline, clNone, 1) are the ones implied when "default" is
    // missing or lacks an attribute. They are repeated in the tests below, and the two sets must
    // stay in step. With DefaultStyleNo 2, "default" gets textstyleno 2, text in style 2 has no
    // style attribute, and text in style 0 has one.
    if (TopLevel
        && (o.DefaultStyleNo != 0 || o.DefaultParaNo != 0 || o.DefaultVAlign != TRVVAlign::Baseline
            || o.DefaultBreakColor != rvcolors::clNone || o.DefaultBreakWidth != 1)) {
        TXMLTag &d = Parent.AddChild(QStringLiteral("default"));
        if (o.DefaultStyleNo != 0)
            AddInt(d, "textstyleno", o.DefaultStyleNo);
        if (o.DefaultParaNo != 0)
            AddInt(d, "parastyleno", o.DefaultParaNo);
        if (o.DefaultVAlign == TRVVAlign::Middle)
            Add(d, "valign", QStringLiteral("middle"));
        if (o.DefaultBreakColor != rvcolors::clNone)
            AddColor(d, "breakcolor", o.DefaultBreakColor);
        if (o.DefaultBreakWidth != 1)
            AddInt(d, "breakwidth", o.DefaultBreakWidth);
    }
    for (int i = 0; i < Items.Count(); ++i) {
        // The page break is an element of its own placed before the item. It is written even if
        // WriteItem then skips the item.
        if (Items.Item(i).PageBreakBefore)
            Parent.AddChild(QStringLiteral("pagebreak"));
        WriteItem(S, Items, i, Parent);
    }
}

} // namespace

// Adds up to three children to Root in a fixed order: "style", "bullets" and "document". The scan
// for bullet pictures has to finish before the items are written, because each bullet refers to
// its picture by position.
void SaveRichViewToXML(const TRVDocument &View, TXMLTag &Root, const TRVXMLSaveOptions &Options)
{
    SaveState S{View, Options, (View.Options & rvoTagsArePChars) != 0, {}};
    if (Options.SaveStyles && View.Style)
        WriteStyleSheet(*View.Style, Root.AddChild(QStringLiteral("style")), Options.SaveStyleNames);

    // Each distinct picture of bullets (list and index) once, in the order met.
    std::vector<std::pair<const TRVImageList *, int>> pictures;
    // Runs parallel to "pictures", the same index meaning the same picture. It keeps the shared
    // pointer that BitmapHex takes, while the keys hold only the raw one.
    std::vector<std::shared_ptr<TRVImageList>> lists;
    // The cast is needed because the walker is given a non-const container; the callback itself
    // only reads the items.
    RVForEachItem(const_cast<TRVItemContainer &>(View.Items), [&](TRVItem &item, TRVItemContainer &, int) {
        if (item.StyleNo != rvsBullet)
            return;
        const auto &b = static_cast<const TRVBulletItemInfo &>(item);
        // Pictures count as the same when list object and index match, not when their pixels do.
        // Equal images in two lists are stored twice.
        const std::pair<const TRVImageList *, int> key{b.ImageList.get(), b.ImageIndex};
        int pos = -1;
        for (size_t i = 0; i < pictures.size() && pos < 0; ++i)
            if (pictures[i] == key)
                pos = int(i);
        // A key not met before is appended and takes the next position. Bullets using index 2, 0
        // and 2 of one list get positions 0, 1 and 0, and two pictures are stored.
        if (pos < 0) {
            pictures.push_back(key);
            lists.push_back(b.ImageList);
            pos = int(pictures.size() - 1);
        }
        S.BulletPositions[&item] = pos;
    });
    // A document without bullets has no "bullets" element. A picture that cannot be fetched still
    // gets its "img", left empty, so that the positions after it stay right.
    if (!pictures.empty()) {
        TXMLTag &bullets = Root.AddChild(QStringLiteral("bullets"));
        for (size_t i = 0; i < pictures.size(); ++i)
            bullets.AddChild(QStringLiteral("img")).Text = BitmapHex(lists[i], pictures[i].second);
    }

    TXMLTag &document = Root.AddChild(QStringLiteral("document"));
    // Written whether true or false, because it tells whether items and checkpoints carry "tag" or
    // "tagnumber".
    AddFlag(document, "stringtags", S.TagsAreTexts);
    if (Options.SaveBackground)
        WriteViewSettings(View, document);
    WriteItems(S, View.Items, document, true);
}
