/*
 * Moves character and paragraph styles between three forms: XML elements, the plain records of the
 * sheet, and the rich-text engine's own style records. Reading strips the sheet down with Clean
 * and then appends styles in document order, each one starting as a copy of a base already in its
 * list. Writing first renames and rebases the added styles, then stores mainly what differs from
 * the base, so a base has to be in the sheet before anything built on it is read. Styles refer to
 * each other by list position, which makes the order of both lists part of the data.
 */
#include "problem/QVKStyleSheet.h"

#include "utils/Exceptions.h"
#include "utils/IntText.h"

#include <QSet>

#include <algorithm>

namespace {

// Read in both directions: ReadFont looks a name up to get the number, CharsetName looks a number
// up to get the name. Names and numbers must both stay unique, or a charset would come back as
// another one.
const struct
{
    const char *Name;
    int Value;
} Charsets[] = {
    {"ANSI_CHARSET", 0},       {"DEFAULT_CHARSET", 1},     {"SYMBOL_CHARSET", 2},      {"MAC_CHARSET", 77},
    {"SHIFTJIS_CHARSET", 128}, {"HANGEUL_CHARSET", 129},   {"JOHAB_CHARSET", 130},     {"GB2312_CHARSET", 134},
    {"CHINESEBIG5_CHARSET", 136}, {"GREEK_CHARSET", 161},  {"TURKISH_CHARSET", 162},   {"HEBREW_CHARSET", 177},
    {"ARABIC_CHARSET", 178},   {"BALTIC_CHARSET", 186},    {"RUSSIAN_CHARSET", 204},   {"THAI_CHARSET", 222},
    {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255},
};

// The position of a name is the number kept in Alignment ("center" is 2), and ToParaInfo casts
// that number to the engine's enum, so the order must not change.
const QStringList AlignNames = {QStringLiteral("left"), QStringLiteral("right"), QStringLiteral("center"),
                                QStringLiteral("justify")};
// Positions are the BorderStyle numbers, "triple" being 3; the clamp to 0..5 in ToParaInfo matches
// these six entries.
const QStringList BorderStyleNames = {QStringLiteral("none"),   QStringLiteral("single"),
                                      QStringLiteral("double"), QStringLiteral("triple"),
                                      QStringLiteral("thickinside"), QStringLiteral("thickoutside")};
// Position 1, "absolute", is what ToParaInfo turns into SpaceBetween and FromParaInfo turns back
// into 1.
const QStringList SpacingTypeNames = {QStringLiteral("percent"), QStringLiteral("absolute")};

// Returns an empty string for a number that is not in the table; WriteStyles takes that as the
// sign to leave the attribute out.
QString CharsetName(int Value)
{
    for (const auto &c : Charsets)
        if (c.Value == Value)
            return QLatin1String(c.Name);
    return QString();
}

// The strict integer conversion: a text that is not one ends the load.
int StrToInt(const QString &Text)
{
    std::int32_t v = 0;
    if (!TryStrToInt32(Text, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(Text));
    return v;
}

// Both states need a written form, because an added style may switch off what its base has on.
QString Flag(bool Value) { return Value ? QStringLiteral("1") : QStringLiteral("0"); }

// Hands over the field's current value as the default, which is how a number copied from the base
// outlasts a missing attribute. ReadColor and ReadBool work the same way.
void ReadInt(TXmlNode E, const char *Attr, int &Field) { Field = AttrToInt(E.Attribute(QLatin1String(Attr)), Field); }
void ReadColor(TXmlNode E, const char *Attr, TColor &Field)
{
    Field = AttrToColor(E.Attribute(QLatin1String(Attr)), Field);
}
void ReadBool(TXmlNode E, const char *Attr, bool &Field) { Field = AttrToBool(E.Attribute(QLatin1String(Attr)), Field); }
// Set or cleared only when the attribute is there.
void ReadPresentBool(TXmlNode E, const char *Attr, bool &Field)
{
    // The default passed below is false, not the current value, so this test is what lets a flag
    // copied from the base live on when the attribute is missing.
    if (E.HasAttribute(QLatin1String(Attr)))
        Field = AttrToBool(E.Attribute(QLatin1String(Attr)), false);
}

// Builds one text style in three layers: the defaults of the record, then a full copy of the base
// if one is found, then the attributes that are present. The base is searched for in the sheet as
// filled so far, so a child can build on a kept style or on an earlier "font" child, but not on a
// later one.
void ReadFont(TQVKStyleSheet &Sheet, TXmlNode E)
{
    TQVKTextStyle style;
    // An unknown name gives -1; the style then starts from the record's defaults and its
    // BaseStyleNo stays -1.
    const int base = Sheet.FindTextStyle(E.Attribute(QStringLiteral("base")));
    if (base >= 0) {
        // The copy also brings along fields that have no attribute, such as Jump, the hover
        // colours and Protection, so an added style behaves like its base in the view.
        style = Sheet.TextStyles[base];
        // A standard base would pass its mark on with the copy. The new style would then outlast
        // the next Clean and be skipped by WriteStyles.
        style.Standard = false;
        style.BaseStyleNo = base;
    }
    // Without a name the style keeps the one copied from its base, so two styles may share a name
    // until NormalizeStyleNames runs; FindTextStyle returns the first of them.
    if (const QString name = E.Attribute(QStringLiteral("name")); !name.isEmpty())
        style.Name = name;
    if (const QString font = E.Attribute(QStringLiteral("fontname")); !font.isEmpty())
        style.FontName = font;
    ReadColor(E, "backcolor", style.BackColor);
    ReadInt(E, "charscale", style.CharScale);
    ReadInt(E, "charspacing", style.CharSpacing);
    // A missing or unknown charset name matches no entry and leaves the charset of the base in
    // place.
    const QString charset = E.Attribute(QStringLiteral("charset"));
    for (const auto &c : Charsets)
        if (charset.compare(QLatin1String(c.Name), Qt::CaseInsensitive) == 0)
            style.Charset = c.Value;
    ReadColor(E, "color", style.Color);
    // Taken as a bare list position; it is not compared with the size of the list here.
    ReadInt(E, "nextstyleno", style.NextStyleNo);
    ReadInt(E, "size", style.Size);
    ReadPresentBool(E, "bold", style.Bold);
    ReadPresentBool(E, "italic", style.Italic);
    ReadPresentBool(E, "underline", style.Underline);
    ReadPresentBool(E, "strikeout", style.StrikeOut);
    ReadPresentBool(E, "overline", style.Overline);
    ReadPresentBool(E, "allcaps", style.AllCaps);
    ReadBool(E, "unicode", style.Unicode);
    ReadInt(E, "vshift", style.VShift);
    // The position the style gets here is the number others refer to it by: with two styles kept
    // by Clean, the first "font" child becomes number 2.
    Sheet.TextStyles.append(style);
}

// The counterpart of ReadFont for paragraphs, with the same three layers and the same rule that a
// base must come earlier. It also collects the "tab" children.
void ReadPara(TQVKStyleSheet &Sheet, TXmlNode E)
{
    TQVKParaStyle style;
    const int base = Sheet.FindParaStyle(E.Attribute(QStringLiteral("base")));
    if (base >= 0) {
        style = Sheet.ParaStyles[base];
        style.Standard = false;
        style.BaseStyleNo = base;
    }
    if (const QString name = E.Attribute(QStringLiteral("name")); !name.isEmpty())
        style.Name = name;
    for (TXmlNode tab = E.FirstChild(); tab; tab = tab.NextSibling()) {
        if (!tab.IsElement() || tab.Name().compare(QLatin1String("tab"), Qt::CaseInsensitive) != 0)
            continue;
        TQVKTabStop stop;
        // Strict, unlike the other numbers: a bad position throws out of ReadStyles. This
        // paragraph style is then not appended, but the styles read before it stay in the sheet.
        stop.Position = StrToInt(tab.Attribute(QStringLiteral("position")));
        const QString align = tab.Attribute(QStringLiteral("align"));
        // Anything but "right" or "center" leaves Align at 0, which is left.
        if (align.compare(QLatin1String("right"), Qt::CaseInsensitive) == 0)
            stop.Align = 1;
        else if (align.compare(QLatin1String("center"), Qt::CaseInsensitive) == 0)
            stop.Align = 2;
        if (const QString leader = tab.Attribute(QStringLiteral("leader")); !leader.isEmpty())
            stop.Leader = leader;
        style.Tabs.append(stop);
    }
    // These two flags are not inherited: a missing attribute gives false even when the base has
    // them set. WriteStyles matches this by writing them whenever they are set, without looking at
    // the base.
    style.KeepLinesTogether = AttrToBool(E.Attribute(QStringLiteral("keeplinestogether")), false);
    style.KeepWithNext = AttrToBool(E.Attribute(QStringLiteral("keepwithnext")), false);
    // The name becomes its position in AlignNames; the alignment taken from the base is passed
    // along as the default.
    style.Alignment = AttrToEnum(E.Attribute(QStringLiteral("align")), AlignNames, style.Alignment);
    ReadInt(E, "backleftoffset", style.BackLeftOffset);
    ReadInt(E, "backrightoffset", style.BackRightOffset);
    ReadInt(E, "backtopoffset", style.BackTopOffset);
    ReadInt(E, "backbottomoffset", style.BackBottomOffset);
    ReadColor(E, "backcolor", style.BackColor);
    ReadInt(E, "borderleftoffset", style.BorderLeftOffset);
    ReadInt(E, "borderrightoffset", style.BorderRightOffset);
    ReadInt(E, "bordertopoffset", style.BorderTopOffset);
    ReadInt(E, "borderbottomoffset", style.BorderBottomOffset);
    ReadColor(E, "bordercolor", style.BorderColor);
    ReadInt(E, "borderintwidth", style.BorderIntWidth);
    style.BorderStyle = AttrToEnum(E.Attribute(QStringLiteral("borderstyle")), BorderStyleNames, style.BorderStyle);
    ReadBool(E, "borderleftvisible", style.BorderLeftVisible);
    ReadBool(E, "borderrightvisible", style.BorderRightVisible);
    ReadBool(E, "bordertopvisible", style.BorderTopVisible);
    ReadBool(E, "borderbottomvisible", style.BorderBottomVisible);
    ReadInt(E, "borderwidth", style.BorderWidth);
    ReadInt(E, "firstindent", style.FirstIndent);
    ReadInt(E, "linespacing", style.LineSpacing);
    style.LineSpacingType =
        AttrToEnum(E.Attribute(QStringLiteral("linespacingtype")), SpacingTypeNames, style.LineSpacingType);
    ReadInt(E, "leftindent", style.LeftIndent);
    ReadInt(E, "nextparano", style.NextParaNo);
    ReadPresentBool(E, "nowrap", style.NoWrap);
    ReadInt(E, "rightindent", style.RightIndent);
    ReadInt(E, "spaceafter", style.SpaceAfter);
    ReadInt(E, "spacebefore", style.SpaceBefore);
    Sheet.ParaStyles.append(style);
}

// One pass from front to back that makes names unique within the list and assigns each renamed or
// added style a base. The names in use are kept in lower case, because the Find methods ignore
// case and would otherwise mix up "Normal.1" and "normal.1".
template <typename T>
void NormalizeNames(QList<T> &Styles, bool Text)
{
    QSet<QString> taken;
    for (int i = 0; i < Styles.size(); ++i) {
        T &style = Styles[i];
        // A standard style keeps its name and base when it is the first to use that name. A second
        // standard style of the same name falls through and is named like an added one.
        if (style.Standard && !taken.contains(style.Name.toLower())) {
            taken.insert(style.Name.toLower());
            continue;
        }
        int base = 0;
        // TQVKParaStyle has no FontName, so this part must be dropped at compile time for
        // paragraphs, not merely skipped at run time.
        if constexpr (std::is_same_v<T, TQVKTextStyle>) {
            // Style 1 becomes the base only when the font matches its font and not that of style
            // 0. With Arial in style 0 and Courier New in style 1, a "courier new" style gets base
            // 1, while a Times style gets base 0.
            if (Text && Styles.size() > 1 &&
                style.FontName.compare(Styles[0].FontName, Qt::CaseInsensitive) != 0 &&
                style.FontName.compare(Styles[1].FontName, Qt::CaseInsensitive) == 0)
                base = 1;
        }
        // Overwrites the base number stored while reading. WriteStyles computes its differences
        // against this new base, so the numbers must be settled before anything is written.
        style.BaseStyleNo = base;
        const QString baseName = Styles[base].Name;
        // Everything before the last full stop counts as the stem: "Normal.2" gives "Normal", and
        // "My.Style.1" gives "My.Style". A name without a full stop is its own stem.
        const qsizetype stop = style.Name.lastIndexOf(QLatin1Char('.'));
        const QString stem = stop >= 0 ? style.Name.left(stop) : style.Name;
        // A name already derived from the base is kept if it is free, so writing a sheet again
        // does not renumber it.
        if (stem.compare(baseName, Qt::CaseInsensitive) == 0 && !taken.contains(style.Name.toLower())) {
            taken.insert(style.Name.toLower());
            continue;
        }
        // Takes the lowest free number: with base "Normal" and "normal.1" in use, the style
        // becomes "Normal.2". The set of used names is finite, so a free number turns up.
        for (int n = 1;; ++n) {
            const QString name = baseName + QLatin1Char('.') + QString::number(n);
            if (!taken.contains(name.toLower())) {
                style.Name = name;
                taken.insert(name.toLower());
                break;
            }
        }
    }
}

} // namespace

// Styles hold list positions, and removal does not adjust them. They keep their meaning as long as
// the dropped styles stand after the ones referred to.
void TQVKStyleSheet::Clean()
{
    // A generic lambda, so that one rule serves both record types; each has a Standard flag and a
    // Name.
    const auto drop = [](const auto &Style) {
        return !Style.Standard || Style.Name.startsWith(QLatin1String("EX_"), Qt::CaseSensitive);
    };
    TextStyles.removeIf(drop);
    ParaStyles.removeIf(drop);
}

// The result is a position, good only until the list changes. ReadFont uses it to find the base of
// a new style.
int TQVKStyleSheet::FindTextStyle(const QString &Name) const
{
    for (int i = 0; i < TextStyles.size(); ++i)
        if (TextStyles[i].Name.compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TQVKStyleSheet::FindParaStyle(const QString &Name) const
{
    for (int i = 0; i < ParaStyles.size(); ++i)
        if (ParaStyles[i].Name.compare(Name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The two lists are handled apart, so a text style and a paragraph style may have the same name.
void TQVKStyleSheet::NormalizeStyleNames()
{
    NormalizeNames(TextStyles, true);
    NormalizeNames(ParaStyles, false);
}

void TQVKStyleSheet::ReadStyles(TXmlNode Element)
{
    // Needed before appending: without it, reading a second document would pile its styles on top
    // of the first one's.
    Clean();
    // Document order matters here, because a style can name an earlier sibling as its base.
    // Elements other than "font" and "para" are passed over.
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling()) {
        if (!child.IsElement())
            continue;
        if (child.Name().compare(QLatin1String("font"), Qt::CaseInsensitive) == 0)
            ReadFont(*this, child);
        else if (child.Name().compare(QLatin1String("para"), Qt::CaseInsensitive) == 0)
            ReadPara(*this, child);
    }
}

// Changes the sheet as well as the XML: names and base numbers of the added styles may differ
// after the call.
void TQVKStyleSheet::WriteStyles(TXmlNode Element)
{
    NormalizeStyleNames();
    // Stands in for a base number outside the list. Its fields are the defaults that ReadFont
    // starts from when it finds no base.
    const TQVKTextStyle noText;
    for (const TQVKTextStyle &s : TextStyles) {
        if (s.Standard)
            continue;
        const TQVKTextStyle &b =
            s.BaseStyleNo >= 0 && s.BaseStyleNo < TextStyles.size() ? TextStyles[s.BaseStyleNo] : noText;
        TXmlNode e = Element.AppendElement(QStringLiteral("font"));
        if (s.Name != QLatin1String("name"))
            e.SetAttribute(QStringLiteral("name"), s.Name);
        e.SetAttribute(QStringLiteral("base"), b.Name);
        // Most attributes below are written when they differ from the base: size 12 over a base of
        // size 10 is stored, size 10 over 10 is not, and ReadFont gets it back by copying the
        // base.
        const auto put = [&](const char *Attr, const QString &Value) { e.SetAttribute(QLatin1String(Attr), Value); };
        if (s.BackColor != b.BackColor)
            put("backcolor", ColorToAttr(s.BackColor));
        if (s.CharScale != b.CharScale)
            put("charscale", QString::number(s.CharScale));
        if (s.CharSpacing != 0)
            put("charspacing", QString::number(s.CharSpacing));
        // A charset number without a name in the table cannot be written, so a reader falls back
        // on the charset of the base.
        if (s.Charset != b.Charset && !CharsetName(s.Charset).isEmpty())
            put("charset", CharsetName(s.Charset));
        if (s.Color != b.Color)
            put("color", ColorToAttr(s.Color));
        if (s.FontName.compare(b.FontName, Qt::CaseInsensitive) != 0)
            put("fontname", s.FontName);
        if (s.NextStyleNo != b.NextStyleNo)
            put("nextstyleno", QString::number(s.NextStyleNo));
        if (s.Size != b.Size)
            put("size", QString::number(s.Size));
        // A plain style on a bold base writes "0" here. ReadPresentBool needs the attribute to be
        // there in order to clear the copied flag.
        if (s.Bold != b.Bold)
            put("bold", Flag(s.Bold));
        if (s.Italic != b.Italic)
            put("italic", Flag(s.Italic));
        if (s.Underline != b.Underline)
            put("underline", Flag(s.Underline));
        if (s.StrikeOut != b.StrikeOut)
            put("strikeout", Flag(s.StrikeOut));
        if (s.Overline != b.Overline)
            put("overline", Flag(s.Overline));
        if (s.AllCaps != b.AllCaps)
            put("allcaps", Flag(s.AllCaps));
        if (s.Unicode != b.Unicode)
            put("unicode", Flag(s.Unicode));
        if (s.VShift != b.VShift)
            put("vshift", QString::number(s.VShift));
    }
    const TQVKParaStyle noPara;
    for (const TQVKParaStyle &s : ParaStyles) {
        if (s.Standard)
            continue;
        const TQVKParaStyle &b =
            s.BaseStyleNo >= 0 && s.BaseStyleNo < ParaStyles.size() ? ParaStyles[s.BaseStyleNo] : noPara;
        TXmlNode e = Element.AppendElement(QStringLiteral("para"));
        if (s.Name != QLatin1String("name"))
            e.SetAttribute(QStringLiteral("name"), s.Name);
        e.SetAttribute(QStringLiteral("base"), b.Name);
        const auto put = [&](const char *Attr, const QString &Value) { e.SetAttribute(QLatin1String(Attr), Value); };
        const auto putInt = [&](const char *Attr, int Value, int Base) {
            if (Value != Base)
                put(Attr, QString::number(Value));
        };
        const auto putFlag = [&](const char *Attr, bool Value, bool Base) {
            if (Value != Base)
                put(Attr, Flag(Value));
        };
        // QList::value gives an empty string for a number outside the list, where plain indexing
        // would read past its end.
        if (s.Alignment != b.Alignment)
            put("align", AlignNames.value(s.Alignment));
        putInt("backleftoffset", s.BackLeftOffset, b.BackLeftOffset);
        putInt("backrightoffset", s.BackRightOffset, b.BackRightOffset);
        putInt("backtopoffset", s.BackTopOffset, b.BackTopOffset);
        putInt("backbottomoffset", s.BackBottomOffset, b.BackBottomOffset);
        if (s.BackColor != b.BackColor)
            put("backcolor", ColorToAttr(s.BackColor));
        putInt("borderleftoffset", s.BorderLeftOffset, b.BorderLeftOffset);
        putInt("borderrightoffset", s.BorderRightOffset, b.BorderRightOffset);
        putInt("bordertopoffset", s.BorderTopOffset, b.BorderTopOffset);
        putInt("borderbottomoffset", s.BorderBottomOffset, b.BorderBottomOffset);
        if (s.BorderColor != b.BorderColor)
            put("bordercolor", ColorToAttr(s.BorderColor));
        putInt("borderintwidth", s.BorderIntWidth, b.BorderIntWidth);
        if (s.BorderStyle != b.BorderStyle)
            put("borderstyle", BorderStyleNames.value(s.BorderStyle));
        putFlag("borderleftvisible", s.BorderLeftVisible, b.BorderLeftVisible);
        putFlag("borderrightvisible", s.BorderRightVisible, b.BorderRightVisible);
        putFlag("bordertopvisible", s.BorderTopVisible, b.BorderTopVisible);
        putFlag("borderbottomvisible", s.BorderBottomVisible, b.BorderBottomVisible);
        putInt("borderwidth", s.BorderWidth, b.BorderWidth);
        putInt("firstindent", s.FirstIndent, b.FirstIndent);
        putInt("linespacing", s.LineSpacing, b.LineSpacing);
        if (s.LineSpacingType != b.LineSpacingType)
            put("linespacingtype", SpacingTypeNames.value(s.LineSpacingType));
        putInt("leftindent", s.LeftIndent, b.LeftIndent);
        putInt("nextparano", s.NextParaNo, b.NextParaNo);
        putFlag("nowrap", s.NoWrap, b.NoWrap);
        putInt("rightindent", s.RightIndent, b.RightIndent);
        // Written whenever set, even if the base has it too, because ReadPara does not take this
        // flag or the next one from the base.
        if (s.KeepLinesTogether)
            put("keeplinestogether", QStringLiteral("1"));
        if (s.KeepWithNext)
            put("keepwithnext", QStringLiteral("1"));
        putInt("spaceafter", s.SpaceAfter, b.SpaceAfter);
        putInt("spacebefore", s.SpaceBefore, b.SpaceBefore);
        for (const TQVKTabStop &tab : s.Tabs) {
            TXmlNode t = e.AppendElement(QStringLiteral("tab"));
            t.SetAttribute(QStringLiteral("position"), QString::number(tab.Position));
            // Left has no attribute, as a tab stop read without one starts at 0.
            if (tab.Align == 1)
                t.SetAttribute(QStringLiteral("align"), QStringLiteral("right"));
            else if (tab.Align == 2)
                t.SetAttribute(QStringLiteral("align"), QStringLiteral("center"));
            if (!tab.Leader.isEmpty())
                t.SetAttribute(QStringLiteral("leader"), tab.Leader);
        }
    }
}

// ---------------------------------------------------------------------------
// Copies to and from a view's style sheet

TQVKTextStyle TQVKStyleSheet::FromFontInfo(const TFontInfo &F)
{
    // BaseStyleNo is not filled from the view's record and stays -1.
    TQVKTextStyle t;
    t.Name = F.StyleName;
    t.Standard = F.Standard;
    t.FontName = F.FontName;
    t.Size = F.Size;
    t.Color = F.Color;
    t.BackColor = F.BackColor;
    t.Charset = F.Charset;
    t.CharScale = F.CharScale;
    t.CharSpacing = F.CharSpacing;
    t.VShift = F.VShift;
    // The engine packs these flags as bits in two separate words, four in Style and two in
    // StyleEx. A nonzero mask result converts to true.
    t.Bold = F.Style & fsBold;
    t.Italic = F.Style & fsItalic;
    t.Underline = F.Style & fsUnderline;
    t.StrikeOut = F.Style & fsStrikeOut;
    t.Overline = F.StyleEx & rvfsOverline;
    t.AllCaps = F.StyleEx & rvfsAllCaps;
    t.NextStyleNo = F.NextStyleNo;
    t.Unicode = F.Unicode;
    // From here on the fields have no XML attribute. They enter a sheet through this copy and
    // reach added styles when ReadFont copies the base.
    t.Jump = F.Jump;
    t.HoverColor = F.HoverColor;
    t.HoverBackColor = F.HoverBackColor;
    t.Protection = F.Protection;
    t.Options = F.Options;
    t.BiDiMode = int(F.BiDiMode);
    return t;
}

TFontInfo TQVKStyleSheet::ToFontInfo(const TQVKTextStyle &S)
{
    TFontInfo f;
    f.StyleName = S.Name;
    f.FontName = S.FontName;
    f.Size = S.Size;
    f.Color = S.Color;
    f.BackColor = S.BackColor;
    f.Charset = S.Charset;
    f.CharScale = S.CharScale;
    f.CharSpacing = S.CharSpacing;
    f.VShift = S.VShift;
    // Both words are built up from zero, so a flag added to the record needs a term here as well
    // as a line in FromFontInfo.
    f.Style = (S.Bold ? fsBold : 0u) | (S.Italic ? fsItalic : 0u) | (S.Underline ? fsUnderline : 0u)
              | (S.StrikeOut ? fsStrikeOut : 0u);
    f.StyleEx = (S.Overline ? rvfsOverline : 0u) | (S.AllCaps ? rvfsAllCaps : 0u);
    f.NextStyleNo = S.NextStyleNo;
    f.Standard = S.Standard;
    f.Unicode = S.Unicode;
    f.Jump = S.Jump;
    f.HoverColor = S.HoverColor;
    f.HoverBackColor = S.HoverBackColor;
    f.Protection = S.Protection;
    f.Options = S.Options;
    // The record holds a plain int, and casting a number outside the enum would give a mode
    // without a name. The clamp turns 5 into 2 and -1 into 0.
    f.BiDiMode = TRVBiDiMode(std::clamp(S.BiDiMode, 0, 2));
    return f;
}

TQVKParaStyle TQVKStyleSheet::FromParaInfo(const TParaInfo &P)
{
    TQVKParaStyle q;
    q.Name = P.StyleName;
    q.Standard = P.Standard;
    q.Alignment = int(P.Alignment);
    q.FirstIndent = P.FirstIndent;
    q.LeftIndent = P.LeftIndent;
    q.RightIndent = P.RightIndent;
    q.SpaceBefore = P.SpaceBefore;
    q.SpaceAfter = P.SpaceAfter;
    q.LineSpacing = P.LineSpacing;
    // The engine's enum is folded into two numbers: SpaceBetween is 1, and anything else is
    // treated as percent.
    q.LineSpacingType = P.LineSpacingType == TRVLineSpacingType::SpaceBetween ? 1 : 0;
    q.NextParaNo = P.NextParaNo;
    q.BiDiMode = int(P.BiDiMode);
    // Six options share one word of bits. ToParaInfo joins the same six again, so the two lists
    // have to be kept in step.
    q.NoWrap = P.Options & rvpaoNoWrap;
    q.ReadOnly = P.Options & rvpaoReadOnly;
    q.StyleProtect = P.Options & rvpaoStyleProtect;
    q.DoNotWantReturns = P.Options & rvpaoDoNotWantReturns;
    q.KeepLinesTogether = P.Options & rvpaoKeepLinesTogether;
    q.KeepWithNext = P.Options & rvpaoKeepWithNext;
    q.BackColor = P.Background.Color;
    q.BackLeftOffset = P.Background.BorderOffsets.Left;
    q.BackTopOffset = P.Background.BorderOffsets.Top;
    q.BackRightOffset = P.Background.BorderOffsets.Right;
    q.BackBottomOffset = P.Background.BorderOffsets.Bottom;
    q.BorderStyle = int(P.Border.Style);
    q.BorderColor = P.Border.Color;
    q.BorderWidth = P.Border.Width;
    q.BorderIntWidth = P.Border.InternalWidth;
    q.BorderLeftOffset = P.Border.BorderOffsets.Left;
    q.BorderTopOffset = P.Border.BorderOffsets.Top;
    q.BorderRightOffset = P.Border.BorderOffsets.Right;
    q.BorderBottomOffset = P.Border.BorderOffsets.Bottom;
    q.BorderLeftVisible = P.Border.VisibleBorders.Left;
    q.BorderTopVisible = P.Border.VisibleBorders.Top;
    q.BorderRightVisible = P.Border.VisibleBorders.Right;
    q.BorderBottomVisible = P.Border.VisibleBorders.Bottom;
    for (const TRVTabInfo &t : P.Tabs)
        q.Tabs.append({t.Position, int(t.Align), t.Leader});
    return q;
}

TParaInfo TQVKStyleSheet::ToParaInfo(const TQVKParaStyle &S)
{
    TParaInfo p;
    p.StyleName = S.Name;
    // Numbers outside the four alignments are pulled to the nearest end, so 7 becomes 3, justify.
    p.Alignment = TRVAlignment(std::clamp(S.Alignment, 0, 3));
    p.FirstIndent = S.FirstIndent;
    p.LeftIndent = S.LeftIndent;
    p.RightIndent = S.RightIndent;
    p.SpaceBefore = S.SpaceBefore;
    p.SpaceAfter = S.SpaceAfter;
    p.LineSpacing = S.LineSpacing;
    p.LineSpacingType = S.LineSpacingType == 1 ? TRVLineSpacingType::SpaceBetween : TRVLineSpacingType::Percent;
    p.NextParaNo = S.NextParaNo;
    p.BiDiMode = TRVBiDiMode(std::clamp(S.BiDiMode, 0, 2));
    p.Standard = S.Standard;
    p.Options = (S.NoWrap ? rvpaoNoWrap : 0u) | (S.ReadOnly ? rvpaoReadOnly : 0u)
                | (S.StyleProtect ? rvpaoStyleProtect : 0u) | (S.DoNotWantReturns ? rvpaoDoNotWantReturns : 0u)
                | (S.KeepLinesTogether ? rvpaoKeepLinesTogether : 0u) | (S.KeepWithNext ? rvpaoKeepWithNext : 0u);
    p.Background.Color = S.BackColor;
    // Filled by position in the order left, top, right, bottom, while the record declares left,
    // right, top, bottom. Swapping two of these ints would still compile.
    p.Background.BorderOffsets = {S.BackLeftOffset, S.BackTopOffset, S.BackRightOffset, S.BackBottomOffset};
    p.Border.Style = TRVBorderStyle(std::clamp(S.BorderStyle, 0, 5));
    p.Border.Color = S.BorderColor;
    p.Border.Width = S.BorderWidth;
    p.Border.InternalWidth = S.BorderIntWidth;
    p.Border.BorderOffsets = {S.BorderLeftOffset, S.BorderTopOffset, S.BorderRightOffset, S.BorderBottomOffset};
    p.Border.VisibleBorders = {S.BorderLeftVisible, S.BorderTopVisible, S.BorderRightVisible, S.BorderBottomVisible};
    for (const TQVKTabStop &t : S.Tabs)
        p.Tabs.append({t.Position, TRVTabAlign(std::clamp(t.Align, 0, 2)), t.Leader});
    return p;
}

TQVKStyleSheet TQVKStyleSheet::FromViewStyle(const TRVStyle &Style)
{
    TQVKStyleSheet sheet;
    // Appends in the view's own order, so that style numbers such as NextStyleNo point at the same
    // styles in the copy.
    for (const TFontInfo &f : Style.TextStyles)
        sheet.TextStyles.append(FromFontInfo(f));
    for (const TParaInfo &p : Style.ParaStyles)
        sheet.ParaStyles.append(FromParaInfo(p));
    sheet.SelColor = Style.SelColor;
    sheet.SelTextColor = Style.SelTextColor;
    sheet.InactiveSelColor = Style.InactiveSelColor;
    sheet.InactiveSelTextColor = Style.InactiveSelTextColor;
    return sheet;
}

TKVEqFont TQVKStyleSheet::FirstStyleFont() const
{
    TKVEqFont font;
    // Calling first() on an empty QList is undefined, so an empty sheet returns the font as
    // constructed.
    if (!TextStyles.isEmpty()) {
        const TQVKTextStyle &style = TextStyles.first();
        font.Name = style.FontName;
        font.Size = style.Size;
        font.Bold = style.Bold;
        font.Italic = style.Italic;
        font.Underline = style.Underline;
        font.StrikeOut = style.StrikeOut;
    }
    return font;
}
