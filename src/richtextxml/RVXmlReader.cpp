// Reading the items of rich-text XML into a document. Items are appended
// after what the document holds; style numbers of the text go through the
// maps built from its style sheet, and whatever the content names that the
// document does not have falls back to the defaults instead of indexing out
// of range. Pictures named by a file are read only through the caller's
// reader, which keeps them to the files beside the document: rich text comes
// from a server and must not reach the rest of the local disk.

#include "richtextxml/RVXmlAttributes.h"
#include "richtextxml/RVXmlRoutines.h"

#include "utils/Exceptions.h"

#include <optional>

using namespace rvxml;

namespace {

// Shared by the valign of a single item in ReadCommon and by the valign of the default element in
// ReadItemDefaults, so a word added here becomes valid in both places.
const Names<TRVVAlign> kVAlign = {{"baseline", TRVVAlign::Baseline}, {"middle", TRVVAlign::Middle}};
const Names<TRVTableBorderStyle> kTableBorder = {{"raised", TRVTableBorderStyle::Raised},
                                                 {"lowered", TRVTableBorderStyle::Lowered},
                                                 {"color", TRVTableBorderStyle::Color},
                                                 {"raisedcolor", TRVTableBorderStyle::RaisedColor},
                                                 {"loweredcolor", TRVTableBorderStyle::LoweredColor}};
// Used for the backstyle of a whole table and for that of a single cell.
const Names<TRVItemBackgroundStyle> kItemBack = {{"color", TRVItemBackgroundStyle::Color},
                                                 {"stretch", TRVItemBackgroundStyle::Stretch},
                                                 {"tile", TRVItemBackgroundStyle::Tile},
                                                 {"center", TRVItemBackgroundStyle::Center}};
// Used for rows and cells of a table. It is kept apart from kVAlign because the two attributes
// share the name valign but fill different enums.
const Names<TRVCellVAlign> kCellVAlign = {{"top", TRVCellVAlign::Top},
                                          {"middle", TRVCellVAlign::Middle},
                                          {"bottom", TRVCellVAlign::Bottom},
                                          {"default", TRVCellVAlign::Default}};

// Starting values that the item readers copy before they look at an item's own attributes. A
// default element may change them in the middle of the content, and then only items read after it
// see the change. The style numbers are stored as they were read and pass through the maps when an
// item uses them.
struct Defaults
{
    int TextStyle = 0;
    int ParaStyle = 0;
    TRVVAlign VAlign = TRVVAlign::Baseline;
    TColor BreakColor = rvcolors::clNone;
    int BreakWidth = 1;
};

// Everything one load shares. A single instance goes by reference through all readers, down into
// the cells of nested tables, so the counters add up over the whole text, and a default element
// inside a cell also affects what follows the table.
struct LoadState
{
    TRVDocument &View;
    const TRVXMLLoadOptions &Options;
    // Filled by ReadStyleSheet before the first item is read; the index is a style number of the
    // text, the value a style number of the view.
    TRVStyleMaps Maps;
    // The position in this list is the number a bullet gives in its img attribute, so entries must
    // not be left out or reordered.
    std::vector<std::shared_ptr<TRVImageList>> BulletLists;
    // Chooses which of the two tag attributes counts: tag when true, tagnumber when false. It is
    // taken from the view's options after stringtags has had its chance to change them.
    bool TagsAreTexts = false;
    Defaults Default;
    long long CellsRead = 0; // cells of all tables of this text so far
    long long ItemsRead = 0; // items of this text so far, cells' included
    long long CharsRead = 0; // and the characters of their texts
    bool TooLarge = false;   // past a cap: nothing more is read, and the text is refused

    // Dereferences the style sheet without a test; LoadRichViewFromXML returns early for a view
    // that has none, before a LoadState exists.
    const TRVStyle &Sheet() const { return *View.Style; }

    void Diagnose(const QString &Message) const
    {
        if (Options.Diagnostics)
            Options.Diagnostics->append(Message);
    }

    // A style number of the text through its map; a number the map does not
    // cover gives the mapped default, and failing that style 0.
    static int MapOr(const QList<int> &Map, int No, int Default)
    {
        // With the map {3, 5} and a default of 1, number 0 gives 3, while 7 or -1 gives 5, the
        // mapped default. With an empty map both tests fail for whatever number comes in, and the
        // result is 0.
        if (No >= 0 && No < Map.size())
            return Map[No];
        if (Default >= 0 && Default < Map.size())
            return Map[Default];
        return 0;
    }
    int MapText(int No) const { return MapOr(Maps.Text, No, Default.TextStyle); }
    int MapPara(int No) const { return MapOr(Maps.Para, No, Default.ParaStyle); }
    // The default is looked up with itself as fallback, so a default outside the map ends at style
    // 0.
    int DefaultTextStyle() const { return MapText(Default.TextStyle); }
    int DefaultParaStyle() const { return MapPara(Default.ParaStyle); }
    // A text style number of the view, or the default one when out of range.
    int ValidText(int No) const
    {
        // Takes a number that is already the view's, unlike MapText. It is the last check before a
        // number is stored in an item, as a mapped number, or one from elsewhere, need not exist
        // in the sheet.
        if (No >= 0 && No < Sheet().TextStyles.size())
            return No;
        const int d = DefaultTextStyle();
        return d >= 0 && d < Sheet().TextStyles.size() ? d : 0;
    }
};

// One container being filled: the document or a table cell.
struct Target
{
    // Only a reference: the container belongs to the document or the cell and must outlive the
    // target.
    TRVItemContainer &Items;
    // Where the next item goes. InsertReadItem moves it on by one for each item placed, so the
    // item read last is at Index - 1; ReadCheck and the page break code rely on that.
    int Index;
    const int Start; // first index of this load; earlier items are not ours
    // Set for cells. It holds back AfterLoading for their items, which are reached later through
    // the outermost table.
    bool InCell;
};

// A null pointer stands for a missing attribute and compares as false, so callers can pass the
// result of Attr straight in. The comparison is case-sensitive, unlike that of attribute names.
bool IsExact(const QString *v, const char *s) { return v && *v == QLatin1String(s); }

// Group A (every item), B (not text) and C (pictures, bullets, hot spots,
// controls, markers, tabs) of one attribute; true when it was one of them.
// The paragraph style is only noted here and settled later.
bool ReadCommon(const LoadState &S, TRVItem &Item, const QString &Name, const QString &Value, int &Para, bool B,
                bool C)
{
    // Attribute names are compared without regard to case, here and in NameIs.
    const auto is = [&](const char *n) { return Name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    if (is("tag")) {
        // The attribute counts as handled even when the tag mode makes it irrelevant: the function
        // still returns true and the caller does not look at it again.
        if (S.TagsAreTexts)
            Item.Tag = Value;
    } else if (is("tagnumber")) {
        if (!S.TagsAreTexts)
            RVStrToInt(Value, Item.TagNumber);
    } else if (is("hint")) {
        Item.Hint = Value;
    } else if (is("br")) {
        // The stored flag is the opposite of the attribute: br="0" means the item goes on in the
        // line of the one before it. A value other than 0 or 1 leaves the flag as it was.
        if (Value == QLatin1String("0"))
            Item.SameAsPrev = true;
        else if (Value == QLatin1String("1"))
            Item.SameAsPrev = false;
    } else if (is("newpara")) {
        // Inverted in the same way: newpara="0" sets BR, a new line within the same paragraph.
        if (Value == QLatin1String("0"))
            Item.BR = true;
        else if (Value == QLatin1String("1"))
            Item.BR = false;
    } else if (is("parastyleno")) {
        RVStrToInt(Value, Para);
    } else if (is("parastyle")) {
        Para = S.Sheet().FindParaStyleByName(Value);
    } else if (B && is("deleteprotect")) {
        // Readers that pass B as false get false back for this name and may give it a meaning of
        // their own.
        ApplyFlag(Value, Item.DeleteProtect);
    } else if (C && is("valign")) {
        // The cast is unchecked. It holds because C is true only in the calls for pictures,
        // bullets, hot spots, controls, markers and tabs; passing true for a text, break or table
        // item would write into memory that is not a TRVRectItemInfo.
        EnumFromText(Value, kVAlign, static_cast<TRVRectItemInfo &>(Item).VAlign);
    } else if (C && is("vshift")) {
        RVStrToInt(Value, static_cast<TRVRectItemInfo &>(Item).VShift);
    } else if (C && is("vshiftabs")) {
        ApplyFlag(Value, static_cast<TRVRectItemInfo &>(Item).VShiftAbs);
    } else if (C && is("spacing")) {
        auto &rect = static_cast<TRVRectItemInfo &>(Item);
        // A value that is not a number sets the spacing to 1 instead of keeping what the item had.
        if (!RVStrToInt(Value, rect.Spacing))
            rect.Spacing = 1;
    } else {
        // Tells the caller that the attribute is not a common one, so it goes on to its own names.
        return false;
    }
    return true;
}

bool NameIs(const QString &Name, const char *n) { return Name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; }

// Runs AfterLoading on an item and then, for a table, on the items of its cells, at whatever depth
// tables are nested. The table itself comes before its content.
void AfterLoadingDeep(TRVItem &Item, const TRVStyle *Style)
{
    Item.AfterLoading(Style);
    // StyleNo is what makes the cast below valid: only an item with rvsTable is treated as a
    // table.
    if (Item.StyleNo != rvsTable)
        return;
    for (auto &row : static_cast<TRVTableItemInfo &>(Item).Rows)
        for (auto &cell : row.Cells)
            if (cell)
                for (int i = 0; i < cell->Items.Count(); ++i)
                    AfterLoadingDeep(cell->Items.Item(i), Style);
}

// The common last step of the readers that produce an item. It takes ownership, counts the item
// against the caps, settles line flags, paragraph style and text style against the view, and
// places the item at T.Index. The order matters: the paragraph style depends on the final
// SameAsPrev, and AfterLoading needs the finished item in place.
void InsertReadItem(LoadState &S, Target &T, std::unique_ptr<TRVItem> Item, const QString &Text)
{
    // Only runs count characters: a picture's text is its data.
    S.ItemsRead += 1;
    if (Item->IsText())
        S.CharsRead += Text.size();
    // Reaching a cap exactly is still allowed; the first item beyond it is dropped and sets
    // TooLarge. From then on each later item is dropped too, including the table whose cell went
    // over, because a table arrives here only after its cells have been read.
    if (S.TooLarge || S.ItemsRead > TRVDocument::MaxItemsPerText || S.CharsRead > TRVDocument::MaxCharsPerText) {
        S.TooLarge = true;
        return;
    }
    Item->ItemText = Text;
    // An item that fills the whole line cannot continue a line or follow a soft break, so both
    // flags are cleared whatever the attributes said.
    if (Item->OccupiesFullLine()) {
        Item->SameAsPrev = false;
        Item->BR = false;
    }
    // The neighbour may be an item the document held before this load. Text with br="0" at the
    // start of an appended piece therefore continues the last line of the document.
    if (T.Items.Count() > 0 && T.Index > 0) {
        const TRVItem &prev = T.Items.Item(T.Index - 1);
        // Nothing can share a line with an item that fills it, so the new one has to start a
        // paragraph.
        if (prev.OccupiesFullLine())
            Item->SameAsPrev = false;
        else if (Item->SameAsPrev)
            Item->ParaNo = prev.ParaNo;
    } else {
        // The first item of a container has nothing to continue.
        Item->SameAsPrev = false;
    }
    const int paraCount = int(S.Sheet().ParaStyles.size());
    // The number is checked against the view's own sheet here, as a number may arrive unmapped or
    // as -1 for a name that was not found. The mapped default is tried next, then 0.
    if (Item->ParaNo < 0 || Item->ParaNo >= paraCount) {
        const int d = S.DefaultParaStyle();
        Item->ParaNo = d >= 0 && d < paraCount ? d : 0;
    }
    if (Item->IsText())
        Item->StyleNo = S.ValidText(Item->StyleNo);
    // Items with no text style of their own are recognised by a negative number and left alone.
    // Controls, symbols and tabs do need one, so they are let through even when negative, and
    // ValidText then gives them the default.
    if (Item->ItemTextStyleNo() >= 0 || Item->StyleNo == rvsQVKControl || Item->StyleNo == rvsQVKSymbol
        || Item->StyleNo == rvsTab)
        Item->SetItemTextStyleNo(S.ValidText(Item->ItemTextStyleNo()));
    // The reference is taken before the move, since the pointer is null afterwards while the
    // object itself lives on in the container.
    TRVItem &placed = *Item;
    T.Items.Insert(T.Index, std::move(Item));
    ++T.Index;
    // For a cell the call is left out, because AfterLoadingDeep gets to its items when the
    // outermost table is placed. Calling it here as well would run AfterLoading twice on them.
    if (!T.InCell)
        AfterLoadingDeep(placed, S.View.Style);
}

void ReadItems(LoadState &S, Target &T, const TXMLTag &Container);

// ---- item readers ----

void ReadTextItem(LoadState &S, Target &T, const TXMLTag &E, bool Unicode)
{
    Q_UNUSED(Unicode); // the text is Unicode either way; the tree decoded it
    auto item = std::make_unique<TRVItem>(0);
    // Holds a number of the text or one of the view, depending on textMapped; the two must not be
    // confused, since only the first kind may go through the map.
    int text = S.Default.TextStyle;
    int para = S.Default.ParaStyle;
    bool textMapped = true;
    for (const auto &[name, value] : E.Attributes) {
        if (ReadCommon(S, *item, name, value, para, false, false))
            continue;
        if (NameIs(name, "textstyleno")) {
            // Whichever of textstyleno and textstyle comes last wins, provided the number can be
            // read. With a text map of {2, 0}, textstyleno="1" ends as style 0 of the view.
            if (RVStrToInt(value, text))
                textMapped = true;
        } else if (NameIs(name, "textstyle")) {
            // A name is looked up in the view's sheet, so a style found at 5 stays 5 and is not
            // mapped. A result of -1 means not found and leads to the default text style below.
            text = S.Sheet().FindTextStyleByName(value);
            textMapped = false;
        }
    }
    // A style found by name is already the view's; it is mapped only when it
    // fell back to the default of the text.
    item->StyleNo = (textMapped || text == -1) ? S.MapText(text == -1 ? S.Default.TextStyle : text) : text;
    item->ParaNo = S.MapPara(para == -1 ? S.Default.ParaStyle : para);
    // An element without text still gives an item; emptiness is not tested here.
    InsertReadItem(S, T, std::move(item), E.Text);
}

// Reads a picture in two stages: the loop only collects attributes, and decoding follows once all
// are known. So the order of class, img and the transparency attributes does not matter. The item
// is inserted only if a picture was really obtained.
void ReadPicture(LoadState &S, Target &T, const TXMLTag &E, int Kind)
{
    auto item = std::make_unique<TRVGraphicItemInfo>(Kind);
    item->VAlign = S.Default.VAlign;
    int para = S.Default.ParaStyle;
    QString cls;
    bool haveClass = false;
    QByteArray data;
    bool haveData = false;
    bool transparent = false;
    bool fixed = false;
    TColor transparentColor = 0;
    std::optional<QString> source;
    for (const auto &[name, value] : E.Attributes) {
        if (ReadCommon(S, *item, name, value, para, true, true))
            continue;
        if (NameIs(name, "class")) {
            // A class that may not be created makes the embedded data unusable, and the picture
            // can then only come from imgsource.
            haveClass = TRVPicture::IsCreatableClass(value);
            cls = value;
        } else if (NameIs(name, "img")) {
            // Both malformed hex and an empty result count as no data, which leaves the way open
            // for imgsource.
            haveData = RVHexToBinary(value, data) && !data.isEmpty();
        } else if (NameIs(name, "imgsource")) {
            source = value;
        } else if (NameIs(name, "width")) {
            RVStrToInt(value, item->ImageWidth);
        } else if (NameIs(name, "height")) {
            RVStrToInt(value, item->ImageHeight);
        } else if (NameIs(name, "minheighonpage")) {
            if (!RVStrToInt(value, item->MinHeightOnPage))
                item->MinHeightOnPage = 0;
        } else if (NameIs(name, "transparent")) {
            ApplyFlag(value, transparent);
        } else if (NameIs(name, "transparentmode")) {
            if (value.compare(QLatin1String("fixed"), Qt::CaseInsensitive) == 0)
                fixed = true;
            else if (value.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0)
                fixed = false;
        } else if (NameIs(name, "transparentcolor")) {
            StringToColor(value, transparentColor);
        } else if (NameIs(name, "alt")) {
            item->Alt = value;
        } else if (NameIs(name, "imagefilename")) {
            item->ImageFileName = value;
        } else if (NameIs(name, "htmlimagesize")) {
            if (value == QLatin1String("0"))
                item->NoHTMLImageSize = true;
            else if (value == QLatin1String("1"))
                item->NoHTMLImageSize = false;
        }
    }
    // Embedded data goes before a file. When decoding it fails, imgsource is not tried.
    if (haveClass && haveData) {
        const TRVXMLPictures::TResult read = RVDecodePicture(&S.Options, cls, data, item->Picture);
        // Data that contradicts its class ends the whole load with an exception, whereas a refused
        // picture only loses this one item; RVDecodePicture has by then written the reason to the
        // diagnostics.
        if (read == TRVXMLPictures::TResult::NotInFormat)
            throw EConvertError(QStringLiteral("The picture data is not in the format of %1").arg(cls));
        if (read != TRVXMLPictures::TResult::Decoded)
            return;
    } else if (source) {
        if (!RVReadPictureFile(S.Options, *source, item->Picture))
            return;
    } else {
        return; // no picture: nothing is inserted
    }
    // Set only after decoding, when it is known what kind of picture was read; for other formats
    // the three transparency attributes have no effect.
    if (item->Picture.IsBitmap()) {
        item->Picture.Transparent = transparent;
        item->Picture.TransparentModeFixed = fixed;
        item->Picture.TransparentColor = transparentColor;
    }
    item->ParaNo = S.MapPara(para == -1 ? S.Default.ParaStyle : para);
    InsertReadItem(S, T, std::move(item), E.Text);
}

// Shows a picture from the lists read beforehand out of the bullets element. The item shares
// ownership of its list, so that many bullets can use one list and it outlives the load.
void ReadBullet(LoadState &S, Target &T, const TXMLTag &E)
{
    auto item = std::make_unique<TRVBulletItemInfo>(rvsBullet);
    item->VAlign = S.Default.VAlign;
    int para = S.Default.ParaStyle;
    for (const auto &[name, value] : E.Attributes) {
        if (ReadCommon(S, *item, name, value, para, true, true))
            continue;
        if (NameIs(name, "img")) {
            int index = 0;
            if (!RVStrToInt(value, index))
                throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(value));
            // The test for a negative number has to come first, because the cast would turn -1
            // into a huge index. With two lists, 0 and 1 are valid and 2 throws, which ends the
            // load.
            if (index < 0 || size_t(index) >= S.BulletLists.size())
                throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
            item->ImageList = S.BulletLists[size_t(index)];
            // BulletList puts one picture into each list, so the index within it is 0.
            item->ImageIndex = 0;
        }
    }
    // A bullet without a picture to show (no "img", or a list whose picture
    // could not be read) is not inserted.
    if (!item->ImageList || item->ImageList->Count() == 0)
        return;
    item->ParaNo = S.MapPara(para == -1 ? S.Default.ParaStyle : para);
    InsertReadItem(S, T, std::move(item), E.Text);
}

// An embedded bitmap (hex text); null when there is none or it is past the
// budget.
QImage ReadBitmapAttr(const LoadState &S, const QString &Value)
{
    QByteArray data;
    // Malformed hex and an empty value both give a null image, not an error; only data that
    // decodes from hex but is no bitmap throws.
    if (!RVHexToBinary(Value, data) || data.isEmpty())
        return {};
    TRVPicture picture;
    if (RVDecodePicture(&S.Options, QStringLiteral("TBitmap"), data, picture) == TRVXMLPictures::TResult::NotInFormat)
        throw EConvertError(QStringLiteral("The picture data is not in the format of TBitmap"));
    return picture.Image;
}

// Top-left pixel as 00BBGGRR.
TColor CornerColor(const QImage &Image)
{
    // The image must not be null; both callers test that first. A pixel with red 0x10, green 0x20
    // and blue 0x30 gives 0x302010.
    const QRgb p = Image.pixel(0, 0);
    return TColor(qRed(p) | (qGreen(p) << 8) | (qBlue(p) << 16));
}

// Unlike a bullet, a hot spot brings its own pictures and gets an image list of its own, made of
// one or two bitmaps. Attributes are applied in the order they stand, so a later source replaces
// an earlier one.
void ReadHotspot(LoadState &S, Target &T, const TXMLTag &E)
{
    auto item = std::make_unique<TRVBulletItemInfo>(rvsHotspot);
    item->VAlign = S.Default.VAlign;
    int para = S.Default.ParaStyle;
    QImage image, hot;
    for (const auto &[name, value] : E.Attributes) {
        if (ReadCommon(S, *item, name, value, para, true, true))
            continue;
        if (NameIs(name, "img"))
            image = ReadBitmapAttr(S, value);
        else if (NameIs(name, "hotimg"))
            hot = ReadBitmapAttr(S, value);
        else if (NameIs(name, "imgsource")) {
            // A file that does not read leaves a picture given before it.
            if (const QImage file = RVReadBitmapFile(S.Options, value).Image; !file.isNull())
                image = file;
        } else if (NameIs(name, "hotimgsource")) {
            // As for imgsource, only a file that could be read replaces the picture.
            if (const QImage file = RVReadBitmapFile(S.Options, value).Image; !file.isNull())
                hot = file;
        }
    }
    if (image.isNull())
        return; // nothing to show: not inserted
    // The normal picture sets the size of the list, so the list can be made only after the loop,
    // whatever the order of the attributes.
    auto list = std::make_shared<TRVImageList>(image.width(), image.height());
    list->TransparentColor = CornerColor(image);
    list->Add(image);
    item->ImageIndex = 0;
    // Without a second picture the hot state shows the normal one, as both indexes are 0.
    // Otherwise the index returned by the second Add replaces this.
    item->HotImageIndex = 0;
    if (!hot.isNull())
        item->HotImageIndex = list->Add(hot);
    item->ImageList = list;
    item->ParaNo = S.MapPara(para == -1 ? S.Default.ParaStyle : para);
    InsertReadItem(S, T, std::move(item), E.Text);
}

void ReadBreak(LoadState &S, Target &T, const TXMLTag &E)
{
    auto item = std::make_unique<TRVBreakItemInfo>();
    item->LineWidth = S.Default.BreakWidth;
    item->Color = S.Default.BreakColor;
    int para = 0;
    for (const auto &[name, value] : E.Attributes) {
        if (ReadCommon(S, *item, name, value, para, true, false))
            continue;
        int v = 0;
        if (NameIs(name, "width")) {
            // The number goes through v so that one out of range never reaches the item: with
            // width="300" the line keeps the default width.
            if (RVStrToInt(value, v) && v >= 0 && v <= 255)
                item->LineWidth = v;
        } else if (NameIs(name, "color")) {
            StringToColor(value, item->Color);
        }
    }
    item->ParaNo = para;
    InsertReadItem(S, T, std::move(item), E.Text);
}

void ReadControl(LoadState &S, Target &T, const TXMLTag &E)
{
    auto item = std::make_unique<TQVKRVControlItemInfo>(0, S.View.Style);
    item->VAlign = S.Default.VAlign;
    int para = S.Default.ParaStyle;
    // This one string goes to the handler and later becomes the text of the item.
    QString text = E.Text;
    // Controls come only from the load-control handler: a class named in the
    // content is never created.
    const auto load = [&](const QString &data) {
        // Without a handler no control comes into being, and the item is dropped after the loop.
        if (!S.Options.OnLoadControl)
            return;
        // The handler can run more than once for an item, for example when data and Data both
        // occur, as names are compared without case. The earlier control is released before the
        // new one takes its place.
        item->FreeControl();
        item->SetControl(S.Options.OnLoadControl(text, data));
    };
    bool haveData = false;
    for (const auto &[name, value] : E.Attributes) {
        if (ReadCommon(S, *item, name, value, para, true, true))
            continue;
        if (NameIs(name, "data")) {
            haveData = true;
            load(value);
        } else if (NameIs(name, "textstyleno")) {
            int no = 0;
            if (RVStrToInt(value, no))
                item->SetTextStyleNo(S.ValidText(no == -1 ? S.DefaultTextStyle() : no));
        } else if (NameIs(name, "textstyle")) {
            const int no = S.Sheet().FindTextStyleByName(value);
            item->SetTextStyleNo(S.ValidText(no == -1 ? S.DefaultTextStyle() : no));
        }
    }
    // The handler gets its call even when the element has no data attribute, then with a null
    // string, so it can still create a control from the text alone.
    if (!haveData)
        load(QString());
    // The handler may decline by giving no control; an item without one is not inserted.
    if (!item->Control())
        return;
    item->ParaNo = S.MapPara(para == -1 ? S.Default.ParaStyle : para);
    InsertReadItem(S, T, std::move(item), text);
}

// Fills the cell directly but returns the spans to the caller, since merging concerns the table
// and not the cell alone. The caller must set both to 1 beforehand, the value for a cell without
// these attributes.
void ReadCellAttributes(const TXMLTag &E, TRVTableCellData &Cell, int &RowSpan, int &ColSpan, LoadState &S)
{
    QString backClass;
    for (const auto &[name, value] : E.Attributes) {
        if (NameIs(name, "rowspan"))
            RVStrToInt(value, RowSpan);
        else if (NameIs(name, "colspan"))
            RVStrToInt(value, ColSpan);
        else if (NameIs(name, "width"))
            RVStrToInt(value, Cell.BestWidth);
        else if (NameIs(name, "height"))
            RVStrToInt(value, Cell.BestHeight);
        else if (NameIs(name, "color"))
            StringToColor(value, Cell.Color);
        else if (NameIs(name, "bordercolor"))
            StringToColor(value, Cell.BorderColor);
        else if (NameIs(name, "borderlightcolor"))
            StringToColor(value, Cell.BorderLightColor);
        else if (NameIs(name, "valign"))
            EnumFromText(value, kCellVAlign, Cell.VAlign);
        else if (NameIs(name, "leftbordervisible"))
            ApplyFlag(value, Cell.VisibleBorders.Left);
        else if (NameIs(name, "rightbordervisible"))
            ApplyFlag(value, Cell.VisibleBorders.Right);
        else if (NameIs(name, "topbordervisible"))
            ApplyFlag(value, Cell.VisibleBorders.Top);
        else if (NameIs(name, "bottombordervisible"))
            ApplyFlag(value, Cell.VisibleBorders.Bottom);
        else if (NameIs(name, "backstyle"))
            EnumFromText(value, kItemBack, Cell.BackgroundStyle, true);
        else if (NameIs(name, "imagefilename"))
            Cell.BackgroundImageFileName = value;
        else if (NameIs(name, "backimgclass"))
            backClass = value;
        else if (NameIs(name, "backimg")) {
            QByteArray data;
            // The picture is decoded as soon as backimg is met, so backimgclass has to stand
            // before it. A class that may not be created, bad hex or empty data just leaves the
            // background out; data in the wrong format throws.
            if (TRVPicture::IsCreatableClass(backClass) && RVHexToBinary(value, data) && !data.isEmpty()
                && RVDecodePicture(&S.Options, backClass, data, Cell.BackgroundImage)
                       == TRVXMLPictures::TResult::NotInFormat)
                throw EConvertError(QStringLiteral("The picture data is not in the format of %1").arg(backClass));
        } else if (NameIs(name, "backimgsource")) {
            // Read into a local picture first, so that a file that fails leaves a background set
            // by backimg untouched.
            TRVPicture picture;
            if (RVReadPictureFile(S.Options, value, picture))
                Cell.BackgroundImage = picture;
        }
    }
}

// Builds the full grid from rows and cols, applies the table's attributes, then fills the cells by
// calling ReadItems for each, which may lead back here for nested tables. The table is inserted
// last, with its cells complete.
void ReadTable(LoadState &S, Target &T, const TXMLTag &E)
{
    // The size is needed before the other attributes, because the constructor lays out the grid. A
    // missing, unreadable, zero or negative size drops the table with all its content.
    int rows = 0, cols = 0;
    if (!ReadInt(E, QStringLiteral("rows"), rows) || !ReadInt(E, QStringLiteral("cols"), cols) || rows <= 0
        || cols <= 0)
        return;
    // Checked before a grid of that size is allocated. The content of a refused table is not read,
    // and its cells are not counted.
    if (rows > TRVTableItemInfo::MaxRowsOrCols || cols > TRVTableItemInfo::MaxRowsOrCols) {
        S.Diagnose(QStringLiteral("Table refused: %1 rows, %2 columns (at most %3 each)")
                       .arg(rows)
                       .arg(cols)
                       .arg(TRVTableItemInfo::MaxRowsOrCols));
        return;
    }
    // The cast makes the multiplication 64 bits wide, so it cannot overflow an int. If 90 cells
    // have been read, a table of 5 by 4 is tested as 110 against the cap.
    if (S.CellsRead + (long long)rows * cols > TRVTableItemInfo::MaxCellsPerText) {
        S.Diagnose(QStringLiteral("Table refused: %1 rows, %2 columns (at most %3 cells in one text)")
                       .arg(rows)
                       .arg(cols)
                       .arg(TRVTableItemInfo::MaxCellsPerText));
        return;
    }
    // Charged before the cells are read, so that tables nested in them are measured against what
    // this one has left.
    S.CellsRead += (long long)rows * cols;
    auto table = std::make_unique<TRVTableItemInfo>(rows, cols);
    // Tables, markers and tabs start in paragraph style 0, not the default.
    int para = 0;
    QString backClass;
    for (const auto &[name, value] : E.Attributes) {
        if (ReadCommon(S, *table, name, value, para, true, false))
            continue;
        // Before C++20 a lambda cannot capture a structured binding, hence the plain reference to
        // the name.
        const QString &attrName = name;
        const auto is = [&attrName](const char *n) { return NameIs(attrName, n); };
        TRVTableItemInfo &t = *table;
        // Maps attribute names to single bits. The member pointer lets one loop serve both Options
        // and PrintOptions; a new flag needs only a row here.
        static const struct
        {
            const char *Name;
            unsigned TRVTableItemInfo::*Field;
            unsigned Bit;
        } bits[] = {
            {"editing", &TRVTableItemInfo::Options, rvtoEditing},
            {"rowsizing", &TRVTableItemInfo::Options, rvtoRowSizing},
            {"colsizing", &TRVTableItemInfo::Options, rvtoColSizing},
            {"rowselect", &TRVTableItemInfo::Options, rvtoRowSelect},
            {"colselect", &TRVTableItemInfo::Options, rvtoColSelect},
            {"rtfsavecellwidth", &TRVTableItemInfo::Options, rvtoRTFSaveCellPixelBestWidth},
            {"rtfallowautofit", &TRVTableItemInfo::Options, rvtoRTFAllowAutofit},
            {"hidegridlines", &TRVTableItemInfo::Options, rvtoHideGridLines},
            {"overlappingcorners", &TRVTableItemInfo::Options, rvtoOverlappingCorners},
            {"cellbelowborder", &TRVTableItemInfo::Options, rvtoCellBelowBorders},
            {"ignorecontentwidth", &TRVTableItemInfo::Options, rvtoIgnoreContentWidth},
            {"ignorecontentheight", &TRVTableItemInfo::Options, rvtoIgnoreContentHeight},
            {"printhalftoneborders", &TRVTableItemInfo::PrintOptions, rvtoHalftoneBorders},
            {"printsplitrows", &TRVTableItemInfo::PrintOptions, rvtoRowsSplit},
            {"printwhiteback", &TRVTableItemInfo::PrintOptions, rvtoWhiteBackground},
        };
        bool done = false;
        for (const auto &b : bits)
            if (is(b.Name)) {
                // The flag starts from the present state of the bit, and only that bit is written
                // back. Clearing bit 4 in a value of 5 gives 1; the other options are kept.
                bool set = (t.*(b.Field) & b.Bit) != 0;
                ApplyFlag(value, set);
                t.*(b.Field) = set ? (t.*(b.Field) | b.Bit) : (t.*(b.Field) & ~b.Bit);
                done = true;
            }
        // An attribute found in the table of bits skips the long chain below.
        if (done)
            continue;
        if (is("width"))
            RVStrToInt(value, t.BestWidth);
        else if (is("color"))
            StringToColor(value, t.Color);
        else if (is("bordercolor"))
            StringToColor(value, t.BorderColor);
        else if (is("borderlightcolor"))
            StringToColor(value, t.BorderLightColor);
        else if (is("borderstyle"))
            EnumFromText(value, kTableBorder, t.BorderStyle);
        else if (is("borderwidth"))
            RVStrToInt(value, t.BorderWidth);
        else if (is("borderhspacing"))
            RVStrToInt(value, t.BorderHSpacing);
        else if (is("bordervspacing"))
            RVStrToInt(value, t.BorderVSpacing);
        else if (is("cellbordercolor"))
            StringToColor(value, t.CellBorderColor);
        else if (is("cellborderlightcolor"))
            StringToColor(value, t.CellBorderLightColor);
        else if (is("cellborderstyle"))
            EnumFromText(value, kTableBorder, t.CellBorderStyle);
        else if (is("cellborderwidth"))
            RVStrToInt(value, t.CellBorderWidth);
        else if (is("cellhspacing"))
            RVStrToInt(value, t.CellHSpacing);
        else if (is("cellvspacing"))
            RVStrToInt(value, t.CellVSpacing);
        else if (is("cellpadding"))
            RVStrToInt(value, t.CellPadding);
        else if (is("houtermostrule"))
            ApplyFlag(value, t.HOutermostRule);
        else if (is("voutermostrule"))
            ApplyFlag(value, t.VOutermostRule);
        else if (is("hrulecolor"))
            StringToColor(value, t.HRuleColor);
        else if (is("vrulecolor"))
            StringToColor(value, t.VRuleColor);
        else if (is("hrulewidth"))
            RVStrToInt(value, t.HRuleWidth);
        else if (is("vrulewidth"))
            RVStrToInt(value, t.VRuleWidth);
        else if (is("headerrowcount"))
            RVStrToInt(value, t.HeadingRowCount);
        else if (is("textsavecolsep"))
            t.TextColSeparator = value;
        else if (is("textsaverowsep"))
            t.TextRowSeparator = value;
        else if (is("imagefilename"))
            t.ImageFileName = value;
        else if (is("backstyle"))
            EnumFromText(value, kItemBack, t.BackgroundStyle, true);
        else if (is("backimgclass"))
            backClass = value;
        else if (is("backimg")) {
            QByteArray data;
            if (TRVPicture::IsCreatableClass(backClass) && RVHexToBinary(value, data) && !data.isEmpty()
                && RVDecodePicture(&S.Options, backClass, data, t.BackgroundImage)
                       == TRVXMLPictures::TResult::NotInFormat)
                throw EConvertError(QStringLiteral("The picture data is not in the format of %1").arg(backClass));
        } else if (is("backimgsource")) {
            TRVPicture picture;
            if (RVReadPictureFile(S.Options, value, picture))
                t.BackgroundImage = picture;
        }
    }
    // Counts row elements only. Fewer rows than declared leave the rest of the grid as the
    // constructor made it; one too many throws.
    int r = 0;
    for (const auto &rowTag : E.Children) {
        if (!rowTag->NameIs(QStringLiteral("row")))
            continue;
        if (r >= rows)
            throw EListError(QStringLiteral("List index out of bounds (%1)").arg(r));
        EnumFromText(Attr(*rowTag, QStringLiteral("valign")) ? *Attr(*rowTag, QStringLiteral("valign")) : QString(),
                     kCellVAlign, table->Rows[size_t(r)].VAlign);
        // Starts again for each row and counts cell elements, whether or not the grid has a cell
        // at that position.
        int c = 0;
        for (const auto &cellTag : rowTag->Children) {
            if (!cellTag->NameIs(QStringLiteral("cell")))
                continue;
            if (c >= cols)
                throw EListError(QStringLiteral("List index out of bounds (%1)").arg(c));
            // Where the grid has no cell, the element is ignored but c still moves on. If position
            // 1 of a row is such a gap, the third cell element still lands in column 2.
            if (TRVTableCellData *cell = table->Cell(r, c)) {
                int rowSpan = 1, colSpan = 1;
                ReadCellAttributes(*cellTag, *cell, rowSpan, colSpan, S);
                // Merging comes before the content is read. Note the order of the arguments:
                // columns before rows.
                if (rowSpan > 1 || colSpan > 1)
                    table->MergeCells(r, c, colSpan, rowSpan);
                // Whatever the cell holds so far is removed, which makes the start index of 0
                // below correct.
                cell->Items.Clear();
                Target cellTarget{cell->Items, 0, 0, true};
                // Shares S with the document around it, so counters, defaults and maps carry on.
                // Once TooLarge is set it returns at once, and the table is later dropped by
                // InsertReadItem.
                ReadItems(S, cellTarget, *cellTag);
                // A cell always holds a paragraph for the caret and layout.
                if (cell->Items.Count() == 0)
                    cell->Items.AddEmptyText(S.DefaultTextStyle(), S.DefaultParaStyle());
            }
            ++c;
        }
        ++r;
    }
    table->ParaNo = S.MapPara(para == -1 ? S.Default.ParaStyle : para);
    // The table counts as one more item, after those in its cells.
    InsertReadItem(S, T, std::move(table), E.Text);
}

void ReadMarker(LoadState &S, Target &T, const TXMLTag &E)
{
    auto item = std::make_unique<TRVMarkerItemInfo>();
    int para = 0;
    int list = -1;
    // Tells a number of the text, which still has to be mapped, from one found by name in the
    // view's sheet. The last of styleno and style decides.
    bool listByName = false;
    for (const auto &[name, value] : E.Attributes) {
        if (ReadCommon(S, *item, name, value, para, true, true))
            continue;
        if (NameIs(name, "styleno")) {
            if (RVStrToInt(value, list))
                listByName = false;
        } else if (NameIs(name, "style")) {
            list = S.Sheet().FindListStyleByName(value);
            listByName = true;
        } else if (NameIs(name, "level")) {
            RVStrToInt(value, item->Level);
        } else if (NameIs(name, "start")) {
            RVStrToInt(value, item->StartFrom);
        } else if (NameIs(name, "usestart")) {
            ApplyFlag(value, item->Reset);
        } else if (NameIs(name, "htmlimagesize")) {
            if (value == QLatin1String("0"))
                item->NoHTMLImageSize = true;
            else if (value == QLatin1String("1"))
                item->NoHTMLImageSize = false;
        }
    }
    // A list number outside the map becomes -1, no list, with no default to fall back on as text
    // styles have. With the map {3, 1}, styleno="1" gives 1 and styleno="5" gives -1.
    if (list >= 0 && !listByName)
        list = list < S.Maps.List.size() ? S.Maps.List[list] : -1;
    // Also covers a mapped number that the view's sheet does not have.
    if (list >= S.Sheet().ListStyles.size())
        list = -1;
    // A marker without a valid list is still inserted, with -1 as its list.
    item->ListNo = list < 0 ? -1 : list;
    item->ParaNo = S.MapPara(para == -1 ? S.Default.ParaStyle : para);
    InsertReadItem(S, T, std::move(item), E.Text);
}

void ReadTab(LoadState &S, Target &T, const TXMLTag &E)
{
    auto item = std::make_unique<TRVTabItemInfo>();
    int para = 0;
    // Always a number of the view, or negative for none, because the mapping is done inside the
    // loop.
    int text = -1;
    for (const auto &[name, value] : E.Attributes) {
        if (ReadCommon(S, *item, name, value, para, true, true))
            continue;
        int no = 0;
        if (NameIs(name, "textstyleno")) {
            // A number the map does not cover becomes -1 and so ends at the default text style.
            if (RVStrToInt(value, no))
                text = no >= 0 && no < S.Maps.Text.size() ? S.Maps.Text[no] : -1;
        } else if (NameIs(name, "textstyle")) {
            text = S.Sheet().FindTextStyleByName(value);
        }
    }
    item->TextStyleNo = text < 0 ? S.DefaultTextStyle() : text;
    item->ParaNo = S.MapPara(para == -1 ? S.Default.ParaStyle : para);
    InsertReadItem(S, T, std::move(item), E.Text);
}

void ReadCheck(LoadState &S, Target &T, const TXMLTag &E)
{
    // A checkpoint belongs to the item read before it; one before any item
    // of this load has no item to go to.
    if (T.Index - 1 < T.Start || T.Index - 1 >= T.Items.Count())
        return;
    TRVItem &item = T.Items.Item(T.Index - 1);
    // A second check element after the same item updates the existing checkpoint instead of
    // replacing it.
    if (!item.Checkpoint)
        item.Checkpoint = TRVCheckpoint{};
    TRVCheckpoint &cp = *item.Checkpoint;
    if (S.TagsAreTexts)
        rvxml::ReadText(E, QStringLiteral("tag"), cp.Tag);
    else
        ReadInt(E, QStringLiteral("tagnumber"), cp.TagNumber);
    cp.Name = E.Text;
    // Only vis="0" turns the event off; a missing attribute or another value leaves it on.
    cp.RaiseEvent = !IsExact(Attr(E, QStringLiteral("vis")), "0");
}

// Leaves an element this reader does not know to the caller's handler, which may return an item
// and its text. Without a handler or an item the element is passed over.
void ReadUnknown(LoadState &S, Target &T, const TXMLTag &E)
{
    if (!S.Options.OnUnknownTag)
        return;
    QString text;
    std::unique_ptr<TRVItem> item;
    S.Options.OnUnknownTag(E, T.Items, T.Index, text, item);
    if (!item)
        return;
    int para = -1;
    // B and C are false because the type of the handler's item is not known here, so the casts in
    // ReadCommon would not be justified. The result can be ignored: the handler has seen the whole
    // element.
    for (const auto &[name, value] : E.Attributes)
        ReadCommon(S, *item, name, value, para, false, false);
    item->ParaNo = para == -1 ? S.Default.ParaStyle : para;
    InsertReadItem(S, T, std::move(item), text);
}

// Changes the shared defaults in place; attributes that are absent keep what an earlier default
// element set.
void ReadItemDefaults(LoadState &S, const TXMLTag &E)
{
    Defaults &d = S.Default;
    for (const auto &[name, value] : E.Attributes) {
        int v = 0;
        if (NameIs(name, "textstyleno"))
            RVStrToInt(value, d.TextStyle);
        else if (NameIs(name, "parastyleno"))
            RVStrToInt(value, d.ParaStyle);
        else if (NameIs(name, "textstyle"))
            d.TextStyle = S.Sheet().FindTextStyleByName(value);
        else if (NameIs(name, "parastyle"))
            d.ParaStyle = S.Sheet().FindParaStyleByName(value);
        else if (NameIs(name, "valign"))
            EnumFromText(value, kVAlign, d.VAlign);
        else if (NameIs(name, "breakwidth")) {
            // Same range as for the width of a single break; a number outside it keeps the earlier
            // default.
            if (RVStrToInt(value, v) && v >= 0 && v <= 255)
                d.BreakWidth = v;
        } else if (NameIs(name, "breakcolor"))
            StringToColor(value, d.BreakColor);
    }
    // Only -2 is changed at this point. Other numbers outside the map are dealt with when used: a
    // default of -1 goes through MapOr and gives 0.
    if (d.TextStyle == -2)
        d.TextStyle = 0;
    if (d.ParaStyle == -2)
        d.ParaStyle = 0;
}

// Goes through the children of a document or cell in order and gives each to the reader of its
// element name, compared in lower case. Readers may insert an item, change the one before, change
// the defaults or do nothing.
void ReadItems(LoadState &S, Target &T, const TXMLTag &Container)
{
    // Remembered until the next element has been read, since the break is a property of an item
    // that does not exist yet. A pagebreak with no element after it has no effect.
    bool pageBreak = false;
    for (const auto &child : Container.Children) {
        // Leaves the remaining children unread once a cap is passed; the caller at the top removes
        // what was inserted.
        if (S.TooLarge)
            return;
        const TXMLTag &e = *child;
        const QString name = e.Name.toLower();
        if (name == QLatin1String("pagebreak")) {
            pageBreak = true;
            continue;
        }
        if (name == QLatin1String("text"))
            ReadTextItem(S, T, e, false);
        else if (name == QLatin1String("utext"))
            ReadTextItem(S, T, e, true);
        else if (name == QLatin1String("check"))
            ReadCheck(S, T, e);
        else if (name == QLatin1String("image"))
            ReadPicture(S, T, e, rvsPicture);
        else if (name == QLatin1String("hotimage"))
            ReadPicture(S, T, e, rvsHotPicture);
        else if (name == QLatin1String("break"))
            ReadBreak(S, T, e);
        else if (name == QLatin1String("bullet"))
            ReadBullet(S, T, e);
        else if (name == QLatin1String("hotspot"))
            ReadHotspot(S, T, e);
        else if (name == QLatin1String("control"))
            ReadControl(S, T, e);
        else if (name == QLatin1String("table"))
            ReadTable(S, T, e);
        else if (name == QLatin1String("marker"))
            ReadMarker(S, T, e);
        else if (name == QLatin1String("tab"))
            ReadTab(S, T, e);
        else if (name == QLatin1String("default"))
            ReadItemDefaults(S, e);
        else
            ReadUnknown(S, T, e);
        if (pageBreak) {
            // Only an item of this load takes the page break.
            if (T.Index - 1 >= T.Start && T.Index - 1 < T.Items.Count()) {
                TRVItem &item = T.Items.Item(T.Index - 1);
                // An item that starts a page must also start a paragraph, so both flags are
                // cleared again after InsertReadItem has settled them.
                item.PageBreakBefore = true;
                item.SameAsPrev = false;
                item.BR = false;
            }
            pageBreak = false;
        }
    }
}

// Makes a list with a single picture from an img or imgsource element. Null stands for another
// element or a picture that could not be read; the caller then fills the position with an empty
// list.
std::shared_ptr<TRVImageList> BulletList(const TXMLTag &E, LoadState &S)
{
    QImage image;
    if (E.NameIs(QStringLiteral("imgsource"))) {
        image = RVReadBitmapFile(S.Options, E.Text).Image;
        if (image.isNull())
            return nullptr;
    } else {
        if (!E.NameIs(QStringLiteral("img")))
            return nullptr;
        image = ReadBitmapAttr(S, E.Text);
        if (image.isNull())
            return nullptr;
    }
    auto list = std::make_shared<TRVImageList>(image.width(), image.height());
    list->TransparentColor = CornerColor(image);
    list->Add(image);
    return list;
}

} // namespace

// Gets the raw bytes through the caller's reader, and nothing else here opens a file. An empty
// array is the one sign of failure, so an empty file is treated as a failure too and gets its own
// reason.
QByteArray RVReadPictureFile(const TRVXMLLoadOptions &Options, const QString &Name)
{
    QByteArray data;
    // Stands as the reason when there is no reader at all; a reader gets the variable and can put
    // its own reason there.
    QString why = QStringLiteral("no folder to read it from");
    if (Options.ReadFile && Options.ReadFile(Name, data, why)) {
        if (!data.isEmpty())
            return data;
        why = QStringLiteral("the file is empty");
    }
    if (Options.Diagnostics)
        Options.Diagnostics->append(QStringLiteral("Picture file not read: %1 (%2)").arg(Name, why));
    return {};
}

namespace {

// The pictures of a text that belongs to no document: a budget of one
// document's size, for this load alone.
struct TOwnPictures
{
    // Created only when the options bring no pictures of their own.
    std::optional<TRVXMLPictures> Own;
    // The result may refer to the member Own, so the TOwnPictures object has to live as long as
    // the reference is used.
    TRVXMLPictures &Of(const TRVXMLLoadOptions *Options)
    {
        if (Options && Options->Pictures)
            return *Options->Pictures;
        if (!Own)
            Own.emplace(MaxDocumentPicturePixels);
        return *Own;
    }
};

// The picture of a file's bytes, through the document's pictures (decoded
// once); its line when it is refused or in no picture format (NotPicture
// says how).
bool DecodeFile(const TRVXMLLoadOptions &Options, const QString &Name, const QByteArray &Data,
                TRVPicture &Picture, const char *NotPicture)
{
    // Without Options.Pictures each call would start a fresh budget. LoadRichViewFromXML therefore
    // sets Pictures before it reads, so that all pictures of a load draw on the same one.
    TOwnPictures own;
    QString why;
    const TRVXMLPictures::TResult result = own.Of(&Options).DecodeFile(Data, Picture, why);
    if (result == TRVXMLPictures::TResult::Decoded)
        return true;
    if (Options.Diagnostics)
        Options.Diagnostics->append(QStringLiteral("Picture file not read: %1 (%2)")
                                        .arg(Name, result == TRVXMLPictures::TResult::NotInFormat
                                                       ? QLatin1String(NotPicture)
                                                       : why));
    return false;
}

} // namespace

// Returns a picture with a null image when the file is missing, empty or no bitmap; callers test
// Image for that.
TRVPicture RVReadBitmapFile(const TRVXMLLoadOptions &Options, const QString &Name)
{
    const QByteArray data = RVReadPictureFile(Options, Name);
    if (data.isEmpty())
        return {};
    // A bitmap is told by its bytes: another picture class is not one.
    if (TRVPicture::ClassOfFileData(data) != QLatin1String("TBitmap")) {
        if (Options.Diagnostics)
            Options.Diagnostics->append(QStringLiteral("Picture file not read: %1 (not a bitmap)").arg(Name));
        return {};
    }
    TRVPicture picture;
    // The result is not needed: DecodeFile has already reported a failure, and the caller sees it
    // from the image.
    DecodeFile(Options, Name, data, picture, "not a bitmap");
    return picture;
}

bool RVReadPictureFile(const TRVXMLLoadOptions &Options, const QString &Name, TRVPicture &Picture)
{
    const QByteArray data = RVReadPictureFile(Options, Name);
    // The short circuit keeps it to one line in the diagnostics: an empty result was reported by
    // the overload that reads the bytes, a failed decoding is reported by DecodeFile.
    return !data.isEmpty() && DecodeFile(Options, Name, data, Picture, "not a picture");
}

// Decodes picture data embedded in the text. Options may be null, in which case the budget is its
// own and nothing is reported.
TRVXMLPictures::TResult RVDecodePicture(const TRVXMLLoadOptions *Options, const QString &ClassName,
                                        const QByteArray &Data, TRVPicture &Picture)
{
    TOwnPictures own;
    QSize size;
    QString why;
    const TRVXMLPictures::TResult result = own.Of(Options).Decode(ClassName, Data, Picture, size, why);
    // NotInFormat is left out of the diagnostics because the callers here turn it into an
    // exception; only refusals, which they pass over quietly, are written down.
    if (result != TRVXMLPictures::TResult::Decoded && result != TRVXMLPictures::TResult::NotInFormat && Options
        && Options->Diagnostics)
        Options->Diagnostics->append(QStringLiteral("Picture not read: a %1 of %2 x %3 pixels in the text (%4)")
                                         .arg(ClassName)
                                         .arg(size.width())
                                         .arg(size.height())
                                         .arg(why));
    return result;
}

// Reads in a fixed order: style sheet, bullet lists, tag mode, view settings, defaults, items.
// Each step needs those before it, as items use the maps, the lists and the tag mode. InsertIndex
// is where the text goes, and on return it points just behind the inserted items.
void LoadRichViewFromXML(TRVDocument &View, const TXMLTag &Root, const TRVXMLLoadOptions &Options, int &InsertIndex)
{
    if (!View.Style)
        return;
    if (!Options.Pictures) {
        // A text of no document (a print header, a reply read on its own)
        // holds its pictures to a budget of one document's size, shared by
        // all of its pictures, so that it can cost no more than a problem.
        TRVXMLPictures own(MaxDocumentPicturePixels);
        // The copy differs only in Pictures, so the call below takes the other path and the
        // recursion ends after one level. The budget lives on this stack frame until that call
        // returns.
        TRVXMLLoadOptions withOwn = Options;
        withOwn.Pictures = &own;
        LoadRichViewFromXML(View, Root, withOwn, InsertIndex);
        return;
    }
    LoadState S{View, Options, {}, {}, false, {}};
    // Must come first, because it fills S.Maps, through which the items' style numbers are looked
    // up.
    ReadStyleSheet(Root.FindChild(QStringLiteral("style")), *View.Style, Options.StyleLoadingMode, S.Maps,
                   &Options);
    if (const TXMLTag *bullets = Root.FindChild(QStringLiteral("bullets")))
        for (const auto &child : bullets->Children) {
            // Every child keeps its position, so that bullets refer to the
            // right list even when one picture could not be read.
            auto list = BulletList(*child, S);
            S.BulletLists.push_back(list ? list : std::make_shared<TRVImageList>(0, 0));
        }
    const TXMLTag *document = Root.FindChild(QStringLiteral("document"));
    // Without a document element InsertIndex stays as it was and nothing is laid out.
    if (!document)
        return;
    // Only an exact 0 or 1 switches the tag mode of the view; without the attribute, or with
    // LoadTagMode off, the view keeps its own.
    if (Options.LoadTagMode) {
        const QString *v = Attr(*document, QStringLiteral("stringtags"));
        if (IsExact(v, "1"))
            View.Options |= rvoTagsArePChars;
        else if (IsExact(v, "0"))
            View.Options &= ~unsigned(rvoTagsArePChars);
    }
    S.TagsAreTexts = (View.Options & rvoTagsArePChars) != 0;
    if (Options.LoadBackground)
        ReadViewSettings(*document, View, &Options);
    // Applied ahead of the items, so it also holds for those that stand before it. ReadItems
    // applies default elements again at their place.
    if (const TXMLTag *d = document->FindChild(QStringLiteral("default")))
        ReadItemDefaults(S, *d);
    // With 12 items in the document, 50 becomes 12 and -1 becomes 0. This has to happen before the
    // target is made, as Start is fixed from it.
    InsertIndex = qBound(0, InsertIndex, View.Items.Count());
    Target target{View.Items, InsertIndex, InsertIndex, false};
    struct FormatOnExit
    {
        TRVDocument &View;
        int &Index;
        Target &T;
        // Runs on every way out from here on, also when a reader throws: the items placed until
        // then stay, and InsertIndex and the layout match them. The references remain valid, since
        // the target was declared earlier and is destroyed later.
        ~FormatOnExit()
        {
            Index = T.Index;
            // What came before the new items is as it was: a view lays out
            // only from them on, so that a page read in piece by piece
            // costs what each piece adds.
            if (!View.IsPrinting && !View.LoadUnformatted)
                View.FormatFrom(T.Start);
        }
    } onExit{View, InsertIndex, target};
    ReadItems(S, target, *document);
    if (S.TooLarge) {
        // The whole text or none of it: a part cut off at some item would
        // read as the author's.
        View.Items.Delete(target.Start, target.Index - target.Start);
        // Has to be reset before the function ends, because onExit copies it to InsertIndex. With
        // Start 4 and Index 9, five items are deleted and the caller gets 4 back.
        target.Index = target.Start;
        S.Diagnose(QStringLiteral("Text refused: more than %1 items or %2 characters in one text")
                       .arg(TRVDocument::MaxItemsPerText)
                       .arg(TRVDocument::MaxCharsPerText));
    }
}
