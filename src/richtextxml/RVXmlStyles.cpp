// The style sheet, the bullet image lists and the view settings of rich-text
// XML: reading into the document's style sheet (replacing or merging) and
// writing them back, attribute by attribute in the stored order.

#include "richtextxml/RVXmlAttributes.h"
#include "richtextxml/RVXmlRoutines.h"

#include "utils/Exceptions.h"

using namespace rvxml;

namespace {

// One table serves both directions: ReadEnum looks the stored word up in it and EnumText finds the
// word for a value. Renaming a word here therefore changes what is written and also stops text
// saved with the old word from being recognised. Text styles, paragraph styles and the view
// settings share this one.
const Names<TRVBiDiMode> kBiDi = {
    {"none", TRVBiDiMode::None}, {"ltr", TRVBiDiMode::LeftToRight}, {"rtl", TRVBiDiMode::RightToLeft}};
const Names<TRVAlignment> kParaAlign = {{"left", TRVAlignment::Left},
                                        {"right", TRVAlignment::Right},
                                        {"center", TRVAlignment::Center},
                                        {"justify", TRVAlignment::Justify}};
const Names<TRVTabAlign> kTabAlign = {
    {"left", TRVTabAlign::Left}, {"right", TRVTabAlign::Right}, {"center", TRVTabAlign::Center}};
// WritePara calls EnumText for a style that differs from the default, so a border style added to
// the enumeration needs an entry here before it can be stored.
const Names<TRVBorderStyle> kBorder = {{"none", TRVBorderStyle::None},
                                       {"single", TRVBorderStyle::Single},
                                       {"double", TRVBorderStyle::Double},
                                       {"triple", TRVBorderStyle::Triple},
                                       {"thickinside", TRVBorderStyle::ThickInside},
                                       {"thickoutside", TRVBorderStyle::ThickOutside}};
// The "type" word of a marker. WriteList stores it even for a default level, and what else it
// stores for the level depends on the type: font attributes, one picture, or a run of images.
const Names<TRVListType> kListType = {{"bullet", TRVListType::Bullet},
                                      {"picture", TRVListType::Picture},
                                      {"imglist", TRVListType::ImageList},
                                      {"decimal", TRVListType::Decimal},
                                      {"loweralpha", TRVListType::LowerAlpha},
                                      {"upperalpha", TRVListType::UpperAlpha},
                                      {"lowerroman", TRVListType::LowerRoman},
                                      {"upperroman", TRVListType::UpperRoman},
                                      {"imglistcounter", TRVListType::ImageListCounter},
                                      {"unibullet", TRVListType::UnicodeBullet}};
const Names<TRVMarkerAlignment> kMarkerAlign = {{"left", TRVMarkerAlignment::Left},
                                                {"right", TRVMarkerAlignment::Right},
                                                {"center", TRVMarkerAlignment::Center}};
// The words do not follow the enumeration names closely: "tile" is the background that scrolls
// with the text, while plain Tiled is stored as "fixedtile". "color" means that no bitmap is used.
const Names<TRVBackgroundStyle> kBackStyle = {{"color", TRVBackgroundStyle::NoBitmap},
                                              {"stretch", TRVBackgroundStyle::Stretched},
                                              {"fixedtile", TRVBackgroundStyle::Tiled},
                                              {"tile", TRVBackgroundStyle::TiledAndScrolled},
                                              {"center", TRVBackgroundStyle::Centered}};
const Names<TCPEventKind> kCheckEvent = {{"none", TCPEventKind::None},
                                         {"sectionstart", TCPEventKind::AsSectionStart},
                                         {"visible", TCPEventKind::WhenVisible}};
const Names<TRVTabNavigation> kTabNavigation = {
    {"none", TRVTabNavigation::None}, {"tab", TRVTabNavigation::Tab}, {"ctrltab", TRVTabNavigation::CtrlTab}};

// Ties an attribute name to one bit of a flag word, so that a set of yes/no attributes can be read
// and written by a loop over the same table. Names are converted with fromLatin1 and must stay
// within Latin-1.
struct Bit
{
    const char *Name;
    unsigned Value;
};

// Protection bits of a text style. ReadFont and WriteFont both loop over this table, so a new
// entry is read and written without further code; its position decides where the attribute appears
// among the others.
const Bit kFontProtection[] = {
    {"stylechangeprotect", rvprStyleProtect},  {"texteditingprotect", rvprModifyProtect},
    {"textdeleteprotect", rvprDeleteProtect},  {"textconcateprotect", rvprConcateProtect},
    {"styleautoswitchprotect", rvprDoNotAutoSwitch}, {"parastartprotect", rvprParaStartProtect},
    {"sticking", rvprSticking},               {"sticktotop", rvprStickToTop},
    {"sticktobottom", rvprStickToBottom},
};
// Used for text styles alone. The marker font of a list level has its own attribute names
// ("fontbold" and so on), spelled out in ReadList and WriteList, so a new style bit has to be
// added there separately.
const Bit kFontStyle[] = {{"bold", fsBold}, {"italic", fsItalic}, {"underline", fsUnderline}, {"strikeout", fsStrikeOut}};
// Paragraph bits whose attribute has the same sense as the bit. The no-wrap bit is left out
// because its attribute, "wrap", has the opposite sense; ReadPara and WritePara handle it on its
// own.
const Bit kParaOptions[] = {{"readonly", rvpaoReadOnly},
                            {"styleprotect", rvpaoStyleProtect},
                            {"ignoreenter", rvpaoDoNotWantReturns},
                            {"keeplinestogether", rvpaoKeepLinesTogether},
                            {"keepwithnext", rvpaoKeepWithNext}};


// Reads four sides whose attribute names are a prefix plus a fixed ending: with the prefix "back"
// the left side comes from "backleftoffset", with "border" from "borderleftoffset". The endings
// must match those in WriteRectIfSet.
void ReadRect(const TXMLTag &Tag, const char *Prefix, TRVRect &R)
{
    const QString p = QString::fromLatin1(Prefix);
    ReadInt(Tag, p + QStringLiteral("leftoffset"), R.Left);
    ReadInt(Tag, p + QStringLiteral("rightoffset"), R.Right);
    ReadInt(Tag, p + QStringLiteral("topoffset"), R.Top);
    ReadInt(Tag, p + QStringLiteral("bottomoffset"), R.Bottom);
}

// Stores the sides that are not 0. A rectangle with Left 5 and the other sides 0 gives the single
// attribute "backleftoffset" for the prefix "back". The reader sees no difference between a
// missing side and a zero one, provided that a new style starts with zero offsets.
void WriteRectIfSet(TXMLTag &Tag, const char *Prefix, const TRVRect &R)
{
    const QByteArray p(Prefix);
    // The joined name is a temporary that lives until the AddInt call is over, which is why it is
    // built inside the call and not kept as a pointer.
    const auto one = [&](const char *side, int v) {
        if (v != 0)
            AddInt(Tag, (p + side).constData(), v);
    };
    one("leftoffset", R.Left);
    one("rightoffset", R.Right);
    one("topoffset", R.Top);
    one("bottomoffset", R.Bottom);
}

// ---- reading ----

TFontInfo ReadFont(const TXMLTag &Tag)
{
    // Starts from a default style, the same starting point WriteFont compares with. WriteFont
    // leaves out what equals the default, so a changed default in TFontInfo also changes the
    // meaning of text already saved.
    TFontInfo f;
    // "name" is the name of the style; the typeface is in "fontname" below. In a list marker
    // "fontname" is likewise the typeface.
    ReadText(Tag, QStringLiteral("name"), f.StyleName);
    ReadText(Tag, QStringLiteral("fontname"), f.FontName);
    ReadInt(Tag, QStringLiteral("size"), f.Size);
    ReadColor(Tag, QStringLiteral("color"), f.Color);
    ReadColor(Tag, QStringLiteral("backcolor"), f.BackColor);
    if (const QString *v = Attr(Tag, QStringLiteral("charset")))
        IdentToCharset(*v, f.Charset);
    ReadInt(Tag, QStringLiteral("charscale"), f.CharScale);
    ReadInt(Tag, QStringLiteral("charspacing"), f.CharSpacing);
    ReadInt(Tag, QStringLiteral("vshift"), f.VShift);
    for (const Bit &b : kFontStyle)
        ReadBit(Tag, QString::fromLatin1(b.Name), f.Style, b.Value);
    // Overline and all caps sit in StyleEx, a different flag word from the bold and italic bits,
    // so they cannot join the kFontStyle table.
    ReadBit(Tag, QStringLiteral("overline"), f.StyleEx, rvfsOverline);
    ReadBit(Tag, QStringLiteral("allcaps"), f.StyleEx, rvfsAllCaps);
    ReadFlag(Tag, QStringLiteral("jump"), f.Jump);
    ReadColor(Tag, QStringLiteral("hovercolor"), f.HoverColor);
    ReadColor(Tag, QStringLiteral("hoverbackcolor"), f.HoverBackColor);
    ReadInt(Tag, QStringLiteral("nextstyleno"), f.NextStyleNo);
    ReadFlag(Tag, QStringLiteral("standard"), f.Standard);
    ReadFlag(Tag, QStringLiteral("unicode"), f.Unicode);
    ReadEnum(Tag, QStringLiteral("bidimode"), kBiDi, f.BiDiMode);
    for (const Bit &b : kFontProtection)
        ReadBit(Tag, QString::fromLatin1(b.Name), f.Protection, b.Value);
    ReadBit(Tag, QStringLiteral("rtfcode"), f.Options, rvteoRTFCode);
    ReadBit(Tag, QStringLiteral("htmlcode"), f.Options, rvteoHTMLCode);
    return f;
}

TParaInfo ReadPara(const TXMLTag &Tag)
{
    // As with fonts, the default paragraph supplies whatever the element does not mention, and
    // WritePara omits values on that basis.
    TParaInfo p;
    ReadText(Tag, QStringLiteral("name"), p.StyleName);
    ReadEnum(Tag, QStringLiteral("align"), kParaAlign, p.Alignment);
    ReadInt(Tag, QStringLiteral("firstindent"), p.FirstIndent);
    ReadInt(Tag, QStringLiteral("leftindent"), p.LeftIndent);
    ReadInt(Tag, QStringLiteral("rightindent"), p.RightIndent);
    ReadInt(Tag, QStringLiteral("spacebefore"), p.SpaceBefore);
    ReadInt(Tag, QStringLiteral("spaceafter"), p.SpaceAfter);
    ReadInt(Tag, QStringLiteral("linespacing"), p.LineSpacing);
    // "%" has to match exactly, while "spacebetween" is accepted in any case. Any other word is
    // ignored and the default type stays. LineSpacing itself is a bare number, so its meaning
    // depends on this attribute.
    if (const QString *v = Attr(Tag, QStringLiteral("linespacingtype"))) {
        if (*v == QLatin1String("%"))
            p.LineSpacingType = TRVLineSpacingType::Percent;
        else if (v->compare(QLatin1String("spacebetween"), Qt::CaseInsensitive) == 0)
            p.LineSpacingType = TRVLineSpacingType::SpaceBetween;
    }
    ReadInt(Tag, QStringLiteral("nextparano"), p.NextParaNo);
    ReadEnum(Tag, QStringLiteral("bidimode"), kBiDi, p.BiDiMode);
    ReadFlag(Tag, QStringLiteral("standard"), p.Standard);
    // The trailing true inverts the attribute: wrap="false" sets the no-wrap bit and a true value
    // clears it. Without it a saved no-wrap paragraph would come back wrapping.
    ReadBit(Tag, QStringLiteral("wrap"), p.Options, rvpaoNoWrap, true);
    for (const Bit &b : kParaOptions)
        ReadBit(Tag, QString::fromLatin1(b.Name), p.Options, b.Value);
    ReadColor(Tag, QStringLiteral("backcolor"), p.Background.Color);
    ReadRect(Tag, "back", p.Background.BorderOffsets);
    ReadEnum(Tag, QStringLiteral("borderstyle"), kBorder, p.Border.Style);
    ReadColor(Tag, QStringLiteral("bordercolor"), p.Border.Color);
    ReadInt(Tag, QStringLiteral("borderwidth"), p.Border.Width);
    ReadInt(Tag, QStringLiteral("borderintwidth"), p.Border.InternalWidth);
    ReadRect(Tag, "border", p.Border.BorderOffsets);
    ReadFlag(Tag, QStringLiteral("borderleftvisible"), p.Border.VisibleBorders.Left);
    ReadFlag(Tag, QStringLiteral("borderrightvisible"), p.Border.VisibleBorders.Right);
    ReadFlag(Tag, QStringLiteral("bordertopvisible"), p.Border.VisibleBorders.Top);
    ReadFlag(Tag, QStringLiteral("borderbottomvisible"), p.Border.VisibleBorders.Bottom);
    // Tab stops are child elements, kept in the order they appear. Children with another name are
    // passed over without an error.
    for (const auto &child : Tag.Children) {
        if (!child->NameIs(QStringLiteral("tab")))
            continue;
        TRVTabInfo tab;
        // A tab without "position" is treated like one with empty text. Text that RVStrToInt
        // refuses raises instead of leaving a default, so one malformed tab ends the reading of
        // the whole style sheet.
        const QString *pos = Attr(*child, QStringLiteral("position"));
        const QString posText = pos ? *pos : QString();
        if (!RVStrToInt(posText, tab.Position))
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(posText));
        ReadEnum(*child, QStringLiteral("align"), kTabAlign, tab.Align);
        ReadText(*child, QStringLiteral("leader"), tab.Leader);
        p.Tabs.append(tab);
    }
    return p;
}

// An embedded bitmap; null when it is not one or past the budget.
QImage ReadBitmapText(const TRVXMLLoadOptions *Options, const QString &Hex)
{
    // Text that is not hex, or is empty, yields a null image before any decoding is tried, so it
    // does not reach the picture budget.
    QByteArray data;
    TRVPicture picture;
    if (!RVHexToBinary(Hex, data) || data.isEmpty())
        return {};
    // The result is not examined here, because the caller needs no more than the image: ReadList
    // passes over a null one and goes on with the next "img" element.
    RVDecodePicture(Options, QStringLiteral("TBitmap"), data, picture);
    return picture.Image;
}

// The bitmap of a picture file the text names; null when it does not read
// or no place to read from is given.
TRVPicture ReadBitmapFile(const TRVXMLLoadOptions *Options, const QString &Name)
{
    return Options ? RVReadBitmapFile(*Options, Name) : TRVPicture();
}

// Builds one list style, with a level for each "marker" child in order, so a marker's position is
// its level number. Options supply the file reader and the picture budget and may be null.
// Embedded marker pictures in the wrong format raise EConvertError.
TRVListInfo ReadList(const TXMLTag &Tag, const TRVXMLLoadOptions *Options)
{
    TRVListInfo list;
    ReadFlag(Tag, QStringLiteral("standard"), list.Standard);
    ReadText(Tag, QStringLiteral("name"), list.StyleName);
    for (const auto &child : Tag.Children) {
        if (!child->NameIs(QStringLiteral("marker")))
            continue;
        const TXMLTag &m = *child;
        TRVListLevel level;
        ReadEnum(m, QStringLiteral("type"), kListType, level.ListType);
        ReadText(m, QStringLiteral("formatstr"), level.FormatString);
        // "formatstrw" holds UTF-16 code units as hex, low byte first, independent of the
        // machine's byte order. The letter A (0041) is stored as "4100" and the euro sign (20AC)
        // as "AC20". If the hex is malformed, the level keeps the string it had.
        if (const QString *v = Attr(m, QStringLiteral("formatstrw"))) {
            QByteArray bytes;
            if (RVHexToBinary(*v, bytes)) {
                QString w;
                // Takes two bytes at a time; the i + 1 test drops a single byte left at the end,
                // so 3 bytes give one character. The uint8_t casts matter where char is signed:
                // without them the byte AC would be sign-extended and would overwrite the high
                // half.
                for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
                    w += QChar(char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8)));
                level.FormatStringW = w;
            }
        }
        ReadInt(m, QStringLiteral("leftindent"), level.LeftIndent);
        ReadInt(m, QStringLiteral("markerindent"), level.MarkerIndent);
        ReadInt(m, QStringLiteral("firstindent"), level.FirstIndent);
        ReadEnum(m, QStringLiteral("markeralign"), kMarkerAlign, level.MarkerAlignment);
        ReadBit(m, QStringLiteral("continuous"), level.Options, rvloContinuous);
        ReadBit(m, QStringLiteral("levelreset"), level.Options, rvloLevelReset);
        ReadBit(m, QStringLiteral("legalstylenumbering"), level.Options, rvloLegalStyleNumbering);
        ReadText(m, QStringLiteral("fontname"), level.Font.Name);
        ReadInt(m, QStringLiteral("fontsize"), level.Font.Size);
        ReadColor(m, QStringLiteral("fontcolor"), level.Font.Color);
        if (const QString *v = Attr(m, QStringLiteral("fontcharset")))
            IdentToCharset(*v, level.Font.Charset);
        ReadBit(m, QStringLiteral("fontbold"), level.Font.Style, fsBold);
        ReadBit(m, QStringLiteral("fontitalic"), level.Font.Style, fsItalic);
        ReadBit(m, QStringLiteral("fontunderline"), level.Font.Style, fsUnderline);
        ReadBit(m, QStringLiteral("fontstrikeout"), level.Font.Style, fsStrikeOut);
        const QString *cls = Attr(m, QStringLiteral("class"));
        const QString *img = Attr(m, QStringLiteral("img"));
        // Both attributes are needed, as the class tells how the bytes are to be decoded. A class
        // that cannot be created is skipped quietly, and the level is kept without this picture.
        if (cls && img && TRVPicture::IsCreatableClass(*cls)) {
            QByteArray data;
            // Three outcomes: text that is not hex, or is empty, is ignored; data that does not
            // fit its class raises; a picture past the budget leaves the level's picture empty and
            // loading goes on.
            if (RVHexToBinary(*img, data) && !data.isEmpty()
                && RVDecodePicture(Options, *cls, data, level.Picture) == TRVXMLPictures::TResult::NotInFormat)
                throw EConvertError(QStringLiteral("The picture data is not in the format of %1").arg(*cls));
        }
        // Comes after the embedded picture on purpose of precedence: when both are given and the
        // file reads, the file's picture is the one that stays. With null Options there is nothing
        // to read files through, so the attribute is ignored.
        if (const QString *src = Attr(m, QStringLiteral("imgsource")); src && Options) {
            // A file that does not read leaves the level as it was.
            RVReadPictureFile(*Options, *src, level.Picture);
        }
        // Image-list levels carry their images as "img" children.
        for (const auto &imgTag : m.Children) {
            if (!imgTag->NameIs(QStringLiteral("img")))
                continue;
            const QString *src = Attr(*imgTag, QStringLiteral("source"));
            // "source" decides where the image comes from. When it is present the element's own
            // text is not used, even if the file does not read.
            const QImage image = src ? ReadBitmapFile(Options, *src).Image : ReadBitmapText(Options, imgTag->Text);
            if (image.isNull())
                continue;
            // The list is created at the first image that decodes and takes its size from that
            // image. A level whose images all fail therefore gets no list here, instead of an
            // empty one.
            if (!level.ImageList)
                level.ImageList = std::make_shared<TRVImageList>(image.width(), image.height());
            level.ImageList->Add(image);
            // The stored images begin with the one the level uses, since WriteList starts writing
            // at ImageIndex, so after loading the index is 0.
            level.ImageIndex = 0;
        }
        // The level is added even when its picture or images could not be had; leaving it out
        // would shift the numbers of the levels after it.
        list.Levels.append(level);
    }
    return list;
}

// ---- writing ----

void WriteFont(const TFontInfo &f, TXMLTag &t, bool SaveStyleNames)
{
    // The yardstick for what to leave out: a value equal to that of a default TFontInfo is not
    // stored, because ReadFont begins with the same default.
    const TFontInfo d;
    if (f.BackColor != d.BackColor)
        AddColor(t, "backcolor", f.BackColor);
    if (f.CharScale != d.CharScale)
        AddInt(t, "charscale", f.CharScale);
    if (f.CharSpacing != d.CharSpacing)
        AddInt(t, "charspacing", f.CharSpacing);
    if (f.Charset != d.Charset)
        Add(t, "charset", CharsetToIdent(f.Charset));
    if (f.Color != d.Color)
        AddColor(t, "color", f.Color);
    if (f.FontName != d.FontName)
        Add(t, "fontname", f.FontName);
    // Hover colours are stored with a jump style alone, and then just where they differ from the
    // default. ReadFont accepts them on any style.
    if (f.Jump) {
        AddFlag(t, "jump", true);
        if (f.HoverBackColor != d.HoverBackColor)
            AddColor(t, "hoverbackcolor", f.HoverBackColor);
        if (f.HoverColor != d.HoverColor)
            AddColor(t, "hovercolor", f.HoverColor);
    }
    if (f.NextStyleNo != d.NextStyleNo)
        AddInt(t, "nextstyleno", f.NextStyleNo);
    // Bits that are set are stored as true and clear bits are not stored at all. This suits the
    // reader as long as a default style has these bits clear.
    for (const Bit &b : kFontProtection)
        if (f.Protection & b.Value)
            AddFlag(t, b.Name, true);
    if (f.Size != d.Size)
        AddInt(t, "size", f.Size);
    // Stored just when false, so a missing "standard" has to mean true. The same rule is used for
    // paragraph and list styles.
    if (!f.Standard)
        AddFlag(t, "standard", false);
    for (const Bit &b : kFontStyle)
        if (f.Style & b.Value)
            AddFlag(t, b.Name, true);
    if (f.StyleEx & rvfsOverline)
        AddFlag(t, "overline", true);
    if (f.StyleEx & rvfsAllCaps)
        AddFlag(t, "allcaps", true);
    // The name is left out when the caller asks for no style names or when it is the default one.
    // The style is then identified by its position among its kind.
    if (SaveStyleNames && f.StyleName != d.StyleName)
        Add(t, "name", f.StyleName);
    if (f.Unicode)
        AddFlag(t, "unicode", true);
    if (f.VShift != d.VShift)
        AddInt(t, "vshift", f.VShift);
    if (f.BiDiMode != d.BiDiMode)
        Add(t, "bidimode", EnumText(kBiDi, f.BiDiMode));
    if (f.Options & rvteoRTFCode)
        AddFlag(t, "rtfcode", true);
    if (f.Options & rvteoHTMLCode)
        AddFlag(t, "htmlcode", true);
}

// The counterpart of ReadPara: stores the differences from a default paragraph, then one "tab"
// child per tab stop. Attribute names and the sense of each flag have to stay in step between the
// two.
void WritePara(const TParaInfo &p, TXMLTag &t, bool SaveStyleNames)
{
    const TParaInfo d;
    if (p.Alignment != d.Alignment)
        Add(t, "align", EnumText(kParaAlign, p.Alignment));
    if (p.BiDiMode != d.BiDiMode)
        Add(t, "bidimode", EnumText(kBiDi, p.BiDiMode));
    WriteRectIfSet(t, "back", p.Background.BorderOffsets);
    if (p.Background.Color != d.Background.Color)
        AddColor(t, "backcolor", p.Background.Color);
    WriteRectIfSet(t, "border", p.Border.BorderOffsets);
    if (p.Border.Color != d.Border.Color)
        AddColor(t, "bordercolor", p.Border.Color);
    if (p.Border.InternalWidth != d.Border.InternalWidth)
        AddInt(t, "borderintwidth", p.Border.InternalWidth);
    if (p.Border.Style != d.Border.Style)
        Add(t, "borderstyle", EnumText(kBorder, p.Border.Style));
    // The four sides are visible unless the text says otherwise, so a side is mentioned just when
    // it is hidden. A border with its top switched off gives "bordertopvisible" as false and
    // nothing for the other three.
    if (!p.Border.VisibleBorders.Left)
        AddFlag(t, "borderleftvisible", false);
    if (!p.Border.VisibleBorders.Right)
        AddFlag(t, "borderrightvisible", false);
    if (!p.Border.VisibleBorders.Top)
        AddFlag(t, "bordertopvisible", false);
    if (!p.Border.VisibleBorders.Bottom)
        AddFlag(t, "borderbottomvisible", false);
    if (p.Border.Width != d.Border.Width)
        AddInt(t, "borderwidth", p.Border.Width);
    if (p.FirstIndent != d.FirstIndent)
        AddInt(t, "firstindent", p.FirstIndent);
    if (p.LineSpacing != d.LineSpacing)
        AddInt(t, "linespacing", p.LineSpacing);
    // The default type is not stored, and this one word stands for a type that differs from it.
    // ReadPara relies on the same default when the attribute is missing.
    if (p.LineSpacingType != d.LineSpacingType)
        Add(t, "linespacingtype", QStringLiteral("spacebetween"));
    if (p.LeftIndent != d.LeftIndent)
        AddInt(t, "leftindent", p.LeftIndent);
    if (p.NextParaNo != d.NextParaNo)
        AddInt(t, "nextparano", p.NextParaNo);
    // Written in the positive sense: the no-wrap bit becomes wrap="false", and a wrapping
    // paragraph has no "wrap" attribute.
    if (p.Options & rvpaoNoWrap)
        AddFlag(t, "wrap", false);
    for (const Bit &b : kParaOptions)
        if (p.Options & b.Value)
            AddFlag(t, b.Name, true);
    if (p.RightIndent != d.RightIndent)
        AddInt(t, "rightindent", p.RightIndent);
    if (p.SpaceAfter != d.SpaceAfter)
        AddInt(t, "spaceafter", p.SpaceAfter);
    if (p.SpaceBefore != d.SpaceBefore)
        AddInt(t, "spacebefore", p.SpaceBefore);
    if (!p.Standard)
        AddFlag(t, "standard", false);
    for (const TRVTabInfo &tab : p.Tabs) {
        TXMLTag &tt = t.AddChild(QStringLiteral("tab"));
        // Stored even when it is 0, because ReadPara raises for a position that does not convert.
        // Left alignment and an empty leader are left out.
        AddInt(tt, "position", tab.Position);
        if (tab.Align != TRVTabAlign::Left)
            Add(tt, "align", EnumText(kTabAlign, tab.Align));
        if (!tab.Leader.isEmpty())
            Add(tt, "leader", tab.Leader);
    }
    if (SaveStyleNames && p.StyleName != d.StyleName)
        Add(t, "name", p.StyleName);
}

// Stores a list style with one "marker" child per level. After the common attributes a level gets
// one of three things: its font, its single picture, or its images, so data that its type does not
// use is not stored.
void WriteList(const TRVListInfo &l, TXMLTag &t, bool SaveStyleNames)
{
    if (!l.Standard)
        AddFlag(t, "standard", false);
    if (SaveStyleNames && l.StyleName != TRVListInfo().StyleName)
        Add(t, "name", l.StyleName);
    const TRVListLevel d;
    for (const TRVListLevel &level : l.Levels) {
        TXMLTag &m = t.AddChild(QStringLiteral("marker"));
        Add(m, "type", EnumText(kListType, level.ListType));
        if (!level.FormatString.isEmpty())
            Add(m, "formatstr", level.FormatString);
        if (!level.FormatStringW.isEmpty()) {
            QByteArray bytes;
            // Splits each UTF-16 unit into low byte and then high byte, the order ReadList puts
            // together again. A character beyond the basic plane is two units and so takes 4
            // bytes, or 8 hex digits.
            for (QChar c : level.FormatStringW) {
                bytes += char(c.unicode() & 0xFF);
                bytes += char(c.unicode() >> 8);
            }
            Add(m, "formatstrw", RVBinaryToHex(bytes));
        }
        if (level.LeftIndent != d.LeftIndent)
            AddInt(m, "leftindent", level.LeftIndent);
        if (level.FirstIndent != d.FirstIndent)
            AddInt(m, "firstindent", level.FirstIndent);
        if (level.MarkerIndent != d.MarkerIndent)
            AddInt(m, "markerindent", level.MarkerIndent);
        if (level.MarkerAlignment != d.MarkerAlignment)
            Add(m, "markeralign", EnumText(kMarkerAlign, level.MarkerAlignment));
        // These two options count as on when they are missing, so they are stored when off. The
        // legal numbering option below works the other way round. Reading gives the same bits back
        // as long as a new level starts with the first two set.
        if (!(level.Options & rvloContinuous))
            AddFlag(m, "continuous", false);
        if (!(level.Options & rvloLevelReset))
            AddFlag(m, "levelreset", false);
        if (level.Options & rvloLegalStyleNumbering)
            AddFlag(m, "legalstylenumbering", true);
        if (level.UsesFont()) {
            if (level.Font.Charset != d.Font.Charset)
                Add(m, "fontcharset", CharsetToIdent(level.Font.Charset));
            if (level.Font.Color != d.Font.Color)
                AddColor(m, "fontcolor", level.Font.Color);
            if (level.Font.Name != d.Font.Name)
                Add(m, "fontname", level.Font.Name);
            if (level.Font.Size != d.Font.Size)
                AddInt(m, "fontsize", level.Font.Size);
            if (level.Font.Style & fsBold)
                AddFlag(m, "fontbold", true);
            if (level.Font.Style & fsItalic)
                AddFlag(m, "fontitalic", true);
            if (level.Font.Style & fsUnderline)
                AddFlag(m, "fontunderline", true);
            if (level.Font.Style & fsStrikeOut)
                AddFlag(m, "fontstrikeout", true);
        } else if (level.ListType == TRVListType::Picture) {
            // Class and data go together, since ReadList ignores either one without the other. An
            // empty picture writes neither, and the level is read back without one.
            if (!level.Picture.IsEmpty()) {
                Add(m, "class", level.Picture.ClassName);
                Add(m, "img", RVBinaryToHex(level.Picture.Data));
            }
        } else if (level.ImageList) {
            // Writes from the level's own image to the end of the list. With 5 images and
            // ImageIndex 2, images 2, 3 and 4 are stored and come back as 0, 1 and 2 with
            // ImageIndex 0. A negative index starts at 0. The images are encoded as BMP because
            // ReadBitmapText decodes them as a bitmap.
            for (int i = qMax(0, level.ImageIndex); i < level.ImageList->Count(); ++i)
                m.AddChild(QStringLiteral("img")).Text = RVBinaryToHex(RVImageToBmp(level.ImageList->Images[i]));
        }
    }
}

} // namespace

// toHex gives lower-case digits, hence the conversion: the bytes 0A FF become "0AFF". Empty data
// gives an empty string.
QString RVBinaryToHex(const QByteArray &Data) { return QString::fromLatin1(Data.toHex().toUpper()); }

// Data is changed on success only. Empty text succeeds and gives empty data, which is why callers
// that need a picture also test isEmpty.
bool RVHexToBinary(const QString &Hex, QByteArray &Data)
{
    if (Hex.size() % 2 != 0)
        return false;
    // The check has to come first, because QByteArray::fromHex skips characters that are not hex
    // digits instead of failing. "0AxxFF" would otherwise pass as the two bytes 0A FF. Spaces and
    // line breaks are refused too.
    for (QChar c : Hex)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return false;
    Data = QByteArray::fromHex(Hex.toLatin1());
    return true;
}

// Reads the styles into local lists, applies them by Mode, and fills Maps so that a style number
// in the text can be turned into one of the sheet. Items must go through Maps in each mode, since
// only the identity maps leave the numbers alone.
void ReadStyleSheet(const TXMLTag *Style, TRVStyle &Sheet, TStyleLoadingMode Mode, TRVStyleMaps &Maps,
                    const TRVXMLLoadOptions *Options)
{
    // A map that changes nothing: for 3 styles it is 0, 1, 2.
    const auto identity = [](qsizetype n) {
        QList<int> m;
        for (int i = 0; i < n; ++i)
            m.append(i);
        return m;
    };
    Maps = {};
    // The sheet stays untouched, and the numbers in the text are taken as numbers of the sheet's
    // present styles. The maps are as long as those lists, so a larger number has no entry.
    if (Mode == slmIgnore || !Style) {
        Maps.Text = identity(Sheet.TextStyles.size());
        Maps.Para = identity(Sheet.ParaStyles.size());
        Maps.List = identity(Sheet.ListStyles.size());
        return;
    }
    // The selection colours go straight into the sheet in each mode that gets this far, merging
    // and mapping included.
    ReadColor(*Style, QStringLiteral("inactiveselcolor"), Sheet.InactiveSelColor);
    ReadColor(*Style, QStringLiteral("inactiveseltextcolor"), Sheet.InactiveSelTextColor);
    // Collecting first keeps the sheet's styles whole if a malformed tab or marker picture raises.
    // At that point Maps is empty and the selection colours may already have changed.
    QList<TFontInfo> fonts;
    QList<TParaInfo> paras;
    QList<TRVListInfo> lists;
    // Numbers count within a kind, not across the element: for the children font, para, font the
    // text styles are 0 and 1 and the paragraph style is 0. Reordering elements of one kind would
    // change what the items refer to.
    for (const auto &child : Style->Children) {
        if (child->NameIs(QStringLiteral("font")))
            fonts.append(ReadFont(*child));
        else if (child->NameIs(QStringLiteral("para")))
            paras.append(ReadPara(*child));
        else if (child->NameIs(QStringLiteral("list")))
            lists.append(ReadList(*child, Options));
    }
    switch (Mode) {
    case slmReplace:
        // A document needs text and paragraph style 0 for the items that
        // take the defaults; a style sheet without them keeps the view's.
        if (!fonts.isEmpty())
            Sheet.TextStyles = fonts;
        if (!paras.isEmpty())
            Sheet.ParaStyles = paras;
        // Unlike the other two, list styles are replaced even by an empty list; the need for a
        // style 0 applies to text and paragraphs.
        Sheet.ListStyles = lists;
        // Sized from the sheet after the replacement, not from the lists read, so the maps also
        // fit when the view's own styles were kept.
        Maps.Text = identity(Sheet.TextStyles.size());
        Maps.Para = identity(Sheet.ParaStyles.size());
        Maps.List = identity(Sheet.ListStyles.size());
        break;
    case slmMerge:
        Maps.Text = RVMergeStyles(Sheet.TextStyles, fonts);
        Maps.Para = RVMergeStyles(Sheet.ParaStyles, paras);
        Maps.List = RVMergeStyles(Sheet.ListStyles, lists);
        break;
    case slmMap:
        Maps.Text = RVMapStyles(Sheet.TextStyles, fonts);
        Maps.Para = RVMapStyles(Sheet.ParaStyles, paras);
        Maps.List = RVMapStyles(Sheet.ListStyles, lists);
        break;
    // Already handled by the early return; the case is here so that the switch names each mode.
    case slmIgnore:
        break;
    }
}

// Writes the text styles, then paragraph styles, then list styles, each kind in sheet order. That
// order is the numbering ReadStyleSheet rebuilds, so no style may be skipped, even one with
// nothing but default values. The two colours are stored in any case.
void WriteStyleSheet(const TRVStyle &Sheet, TXMLTag &Style, bool SaveStyleNames)
{
    AddColor(Style, "inactiveselcolor", Sheet.InactiveSelColor);
    AddColor(Style, "inactiveseltextcolor", Sheet.InactiveSelTextColor);
    for (const TFontInfo &f : Sheet.TextStyles)
        WriteFont(f, Style.AddChild(QStringLiteral("font")), SaveStyleNames);
    for (const TParaInfo &p : Sheet.ParaStyles)
        WritePara(p, Style.AddChild(QStringLiteral("para")), SaveStyleNames);
    for (const TRVListInfo &l : Sheet.ListStyles)
        WriteList(l, Style.AddChild(QStringLiteral("list")), SaveStyleNames);
}

// ---- view settings ----

namespace {

// Like Bit, but also says which flag word of the document holds the bit, through a member pointer,
// so one loop can serve several words. Inverted marks an attribute whose true stands for a clear
// bit.
struct OptionAttr
{
    const char *Name;
    unsigned TRVDocument::*Field;
    unsigned Bit;
    bool Inverted;
};

// In the order they are written.
const OptionAttr kViewOptionsA[] = {
    {"scrolltoend", &TRVDocument::Options, rvoScrollToEnd, false},
    {"singleclick", &TRVDocument::Options, rvoSingleClick, false},
    {"clienttextwidth", &TRVDocument::Options, rvoClientTextWidth, false},
    {"showcheckpoints", &TRVDocument::Options, rvoShowCheckpoints, false},
    {"showpagebreaks", &TRVDocument::Options, rvoShowPageBreaks, false},
    {"autocopytext", &TRVDocument::Options, rvoAutoCopyText, false},
    {"autocopyunitext", &TRVDocument::Options, rvoAutoCopyUnicodeText, false},
    {"autocopyrtf", &TRVDocument::Options, rvoAutoCopyRTF, false},
    {"autocopyrvf", &TRVDocument::Options, rvoAutoCopyRVF, false},
    {"autocopyimage", &TRVDocument::Options, rvoAutoCopyImage, false},
    {"formatinvalidate", &TRVDocument::Options, rvoFormatInvalidate, false},
    {"dblclickselectword", &TRVDocument::Options, rvoDblClickSelectsWord, false},
    {"rightclickdeselect", &TRVDocument::Options, rvoRClickDeselects, false},
};
// The tables are split where WriteViewSettings puts other attributes between them: "checkevent"
// and "bidimode" come before this one and "rtfdefaultimgformat" after it. "rtftransformjpeg" is
// inverted: it is true when JPEG pictures are not saved as JPEG.
const OptionAttr kViewOptionsB[] = {
    {"rtfsavestylesheet", &TRVDocument::RTFOptions, rvrtfSaveStyleSheet, false},
    {"rtfunicodetoansi", &TRVDocument::RTFOptions, rvrtfDuplicateUnicode, false},
    {"rtfemftowmf", &TRVDocument::RTFOptions, rvrtfSaveEMFAsWMF, false},
    {"rtftransformjpeg", &TRVDocument::RTFOptions, rvrtfSaveJpegAsJpeg, true},
};
const OptionAttr kViewOptionsC[] = {
    {"rvfautosaveimages", &TRVDocument::RVFOptions, rvfoSavePicturesBody, false},
    {"rvfautosavecontrols", &TRVDocument::RVFOptions, rvfoSaveControlsBody, false},
    {"rvfusestylenames", &TRVDocument::RVFOptions, rvfoUseStyleNames, false},
    {"rvfsavetextstyles", &TRVDocument::RVFOptions, rvfoSaveTextStyles, false},
    {"rvfsaveparastyles", &TRVDocument::RVFOptions, rvfoSaveParaStyles, false},
    {"rvfsavebinary", &TRVDocument::RVFOptions, rvfoSaveBinary, false},
    {"rvfsavebackground", &TRVDocument::RVFOptions, rvfoSaveBack, false},
    {"rvfsavelayout", &TRVDocument::RVFOptions, rvfoSaveLayout, false},
};
// Applied when the document is an editor. "ignoretab" is inverted: an editor that wants tabs has
// the bit set and stores the attribute as false.
const OptionAttr kEditorOptions[] = {
    {"cleartagbystylechange", &TRVDocument::EditorOptions, rvoClearTagOnStyleApp, false},
    {"ctrljump", &TRVDocument::EditorOptions, rvoCtrlJumps, false},
    {"ignoreenter", &TRVDocument::EditorOptions, rvoDoNotWantReturns, false},
    {"ignoretab", &TRVDocument::EditorOptions, rvoWantTabs, true},
    {"langautoswitch", &TRVDocument::EditorOptions, rvoAutoSwitchLang, false},
};

// Begin and End bound a table as a half-open range. The member pointer picks the flag word to
// change, and each entry affects its own bit there.
void ReadOptions(const TXMLTag &Tag, TRVDocument &View, const OptionAttr *Begin, const OptionAttr *End)
{
    for (const OptionAttr *o = Begin; o != End; ++o)
        ReadBit(Tag, QString::fromLatin1(o->Name), View.*(o->Field), o->Bit, o->Inverted);
}

// Stores each flag of the table whether set or clear, unlike the style writers. The settings are
// read into a view that already has values of its own, so a missing attribute could not stand for
// a known default.
void WriteOptions(TXMLTag &Tag, const TRVDocument &View, const OptionAttr *Begin, const OptionAttr *End)
{
    for (const OptionAttr *o = Begin; o != End; ++o) {
        // For an inverted entry the stored value is the opposite of the bit: with the bit set,
        // "rtftransformjpeg" is stored as false.
        const bool set = (View.*(o->Field) & o->Bit) != 0;
        AddFlag(Tag, o->Name, o->Inverted ? !set : set);
    }
}

} // namespace

// Applies the document element's attributes to an existing view, one field at a time. If the
// embedded background raises, the background style and colour read before it have already been
// applied.
void ReadViewSettings(const TXMLTag &Document, TRVDocument &View, const TRVXMLLoadOptions *Options)
{
    const TXMLTag &d = Document;
    ReadEnum(d, QStringLiteral("backstyle"), kBackStyle, View.BackgroundStyle);
    ReadColor(d, QStringLiteral("backcolor"), View.Color);
    // The attribute carries no class name, so the bytes are taken to be a bitmap. Text that is not
    // hex, or is empty, is ignored, and the view keeps its background.
    if (const QString *v = Attr(d, QStringLiteral("backimg"))) {
        QByteArray data;
        if (RVHexToBinary(*v, data) && !data.isEmpty()) {
            TRVPicture picture;
            const TRVXMLPictures::TResult read = RVDecodePicture(Options, QStringLiteral("TBitmap"), data, picture);
            if (read == TRVXMLPictures::TResult::NotInFormat)
                throw EConvertError(QStringLiteral("The picture data is not in the format of TBitmap"));
            // Assigned just after a successful decode: a picture past the budget leaves the view's
            // present background in place instead of blanking it.
            if (read == TRVXMLPictures::TResult::Decoded)
                View.BackgroundBitmap = picture;
        }
    }
    // Read after "backimg", so a file that reads wins over the embedded picture, and one that does
    // not read leaves the earlier result standing.
    if (const QString *v = Attr(d, QStringLiteral("backimgsource"))) {
        // The file's own bytes and image, shared with every other place
        // naming it.
        if (const TRVPicture picture = ReadBitmapFile(Options, *v); !picture.Image.isNull())
            View.BackgroundBitmap = picture;
    }
    ReadFlag(d, QStringLiteral("hscrollbarvisible"), View.HScrollVisible);
    ReadFlag(d, QStringLiteral("vscrollbarvisible"), View.VScrollVisible);
    ReadInt(d, QStringLiteral("vsmallstep"), View.VSmallStep);
    ReadInt(d, QStringLiteral("maxtextwidth"), View.MaxTextWidth);
    ReadInt(d, QStringLiteral("mintextwidth"), View.MinTextWidth);
    ReadInt(d, QStringLiteral("leftmargin"), View.LeftMargin);
    ReadInt(d, QStringLiteral("rightmargin"), View.RightMargin);
    ReadInt(d, QStringLiteral("topmargin"), View.TopMargin);
    ReadInt(d, QStringLiteral("bottommargin"), View.BottomMargin);
    ReadOptions(d, View, std::begin(kViewOptionsA), std::end(kViewOptionsA));
    ReadEnum(d, QStringLiteral("checkevent"), kCheckEvent, View.CPEventKind);
    ReadEnum(d, QStringLiteral("bidimode"), kBiDi, View.BiDiMode);
    ReadOptions(d, View, std::begin(kViewOptionsB), std::end(kViewOptionsB));
    if (const QString *v = Attr(d, QStringLiteral("rtfdefaultimgformat"))) {
        if (v->compare(QLatin1String("bmp"), Qt::CaseInsensitive) == 0)
            View.RTFOptions |= rvrtfSaveBitmapDefault;
        else if (v->compare(QLatin1String("wmf"), Qt::CaseInsensitive) == 0)
            View.RTFOptions &= ~unsigned(rvrtfSaveBitmapDefault);
        else if (v->compare(QLatin1String("emf"), Qt::CaseInsensitive) == 0)
            View.RTFOptions = (View.RTFOptions & ~unsigned(rvrtfSaveBitmapDefault)) | rvrtfSaveEMFDefault;
    }
    ReadOptions(d, View, std::begin(kViewOptionsC), std::end(kViewOptionsC));
    // An editor and a viewer have different settings at the end. Attributes meant for the other
    // kind are ignored, so text saved from one can be loaded into the other, which then keeps its
    // own values for these.
    if (View.IsEditor) {
        ReadOptions(d, View, std::begin(kEditorOptions), std::end(kEditorOptions));
    } else {
        ReadEnum(d, QStringLiteral("tabnavigation"), kTabNavigation, View.TabNavigation);
        ReadBit(d, QStringLiteral("allowselection"), View.Options, rvoAllowSelection);
    }
}

// Writes the view's settings in a fixed order, mostly without regard to defaults. Style names,
// table order and the editor test have to agree with ReadViewSettings.
void WriteViewSettings(const TRVDocument &View, TXMLTag &d)
{
    Add(d, "backstyle", EnumText(kBackStyle, View.BackgroundStyle));
    const bool hasPicture = !View.BackgroundBitmap.IsEmpty();
    // The colour is stored where it can show: with no bitmap, around a centred one, or when there
    // is no picture to draw. For a stretched or tiled picture it is left out, and a view reading
    // the text keeps its own colour.
    if (View.BackgroundStyle == TRVBackgroundStyle::NoBitmap || View.BackgroundStyle == TRVBackgroundStyle::Centered
        || !hasPicture)
        AddColor(d, "backcolor", View.Color);
    // A picture held while the style is plain colour is not stored. The bytes go out as they are
    // held in Data, with no class name beside them.
    if (View.BackgroundStyle != TRVBackgroundStyle::NoBitmap && hasPicture)
        Add(d, "backimg", RVBinaryToHex(View.BackgroundBitmap.Data));
    AddFlag(d, "hscrollbarvisible", View.HScrollVisible);
    AddFlag(d, "vscrollbarvisible", View.VScrollVisible);
    AddInt(d, "vsmallstep", View.VSmallStep);
    AddInt(d, "maxtextwidth", View.MaxTextWidth);
    AddInt(d, "mintextwidth", View.MinTextWidth);
    AddInt(d, "leftmargin", View.LeftMargin);
    AddInt(d, "rightmargin", View.RightMargin);
    AddInt(d, "topmargin", View.TopMargin);
    AddInt(d, "bottommargin", View.BottomMargin);
    WriteOptions(d, View, std::begin(kViewOptionsA), std::end(kViewOptionsA));
    Add(d, "checkevent", EnumText(kCheckEvent, View.CPEventKind));
    Add(d, "bidimode", EnumText(kBiDi, View.BiDiMode));
    WriteOptions(d, View, std::begin(kViewOptionsB), std::end(kViewOptionsB));
    // The bitmap bit is tested first, so if both bits are set the result is "bmp". That is why
    // reading "emf" clears the bitmap bit as well as setting its own. With neither bit set the
    // word is "wmf".
    Add(d, "rtfdefaultimgformat", (View.RTFOptions & rvrtfSaveBitmapDefault) ? QStringLiteral("bmp")
                                  : (View.RTFOptions & rvrtfSaveEMFDefault) ? QStringLiteral("emf")
                                                                            : QStringLiteral("wmf"));
    WriteOptions(d, View, std::begin(kViewOptionsC), std::end(kViewOptionsC));
    // Must make the same choice as the reader: the editor flags for an editor, otherwise tab
    // navigation and whether text may be selected.
    if (View.IsEditor) {
        WriteOptions(d, View, std::begin(kEditorOptions), std::end(kEditorOptions));
    } else {
        Add(d, "tabnavigation", EnumText(kTabNavigation, View.TabNavigation));
        AddFlag(d, "allowselection", (View.Options & rvoAllowSelection) != 0);
    }
}
