#pragma once
// The style sheet of a rich-text document: text styles, paragraph styles and
// list styles, addressed by their 0-based position. Items refer to styles by
// number, so every operation that removes or merges styles reports how the
// old numbers map to the new ones.

#include "platform/richtext/RVColor.h"
#include "platform/richtext/RVPicture.h"

#include <QList>
#include <QString>

#include <memory>

enum class TRVBiDiMode { None, LeftToRight, RightToLeft };

// TFontInfo.Style
enum : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
// TFontInfo.StyleEx
enum : unsigned { rvfsOverline = 1, rvfsAllCaps = 2 };
// TFontInfo.Protection
enum : unsigned {
    rvprStyleProtect = 1,
    rvprModifyProtect = 2,
    rvprDeleteProtect = 4,
    rvprConcateProtect = 8,
    rvprDoNotAutoSwitch = 16,
    rvprParaStartProtect = 32,
    rvprSticking = 64,
    rvprStickToTop = 128,
    rvprStickToBottom = 256,
};
// TFontInfo.Options
enum : unsigned { rvteoRTFCode = 1, rvteoHTMLCode = 2 };

struct TFontInfo
{
    QString StyleName = QStringLiteral("Font Style");
    QString FontName = QStringLiteral("Arial");
    int Size = 10;
    TColor Color = rvcolors::clWindowText;
    TColor BackColor = rvcolors::clNone;
    int Charset = DEFAULT_CHARSET;
    int CharScale = 100;
    int CharSpacing = 0;
    int VShift = 0;
    unsigned Style = 0;
    unsigned StyleEx = 0;
    bool Jump = false;
    TColor HoverColor = rvcolors::clNone;
    TColor HoverBackColor = rvcolors::clNone;
    int NextStyleNo = -1;
    bool Standard = true;
    bool Unicode = false;
    TRVBiDiMode BiDiMode = TRVBiDiMode::None;
    unsigned Protection = 0;
    unsigned Options = 0;

    bool operator==(const TFontInfo &) const = default;
    // Differences that matter to how text looks, for the mapping merge.
    int Distance(const TFontInfo &Other) const;
};

enum class TRVAlignment { Left, Right, Center, Justify };
enum class TRVLineSpacingType { Percent, SpaceBetween };
enum class TRVTabAlign { Left, Right, Center };
enum class TRVBorderStyle { None, Single, Double, Triple, ThickInside, ThickOutside };

// TParaInfo.Options
enum : unsigned {
    rvpaoNoWrap = 1,
    rvpaoReadOnly = 2,
    rvpaoStyleProtect = 4,
    rvpaoDoNotWantReturns = 8,
    rvpaoKeepLinesTogether = 16,
    rvpaoKeepWithNext = 32,
};

struct TRVRect
{
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool operator==(const TRVRect &) const = default;
};

struct TRVBooleanRect
{
    bool Left = true, Top = true, Right = true, Bottom = true;
    bool operator==(const TRVBooleanRect &) const = default;
};

struct TRVTabInfo
{
    int Position = 0;
    TRVTabAlign Align = TRVTabAlign::Left;
    QString Leader;
    bool operator==(const TRVTabInfo &) const = default;
};

struct TRVBackgroundRect
{
    TColor Color = rvcolors::clNone;
    TRVRect BorderOffsets;
    bool operator==(const TRVBackgroundRect &) const = default;
};

struct TRVBorder
{
    TRVBorderStyle Style = TRVBorderStyle::None;
    TColor Color = rvcolors::clWindowText;
    int Width = 1;
    int InternalWidth = 1;
    TRVRect BorderOffsets;
    TRVBooleanRect VisibleBorders;
    bool operator==(const TRVBorder &) const = default;
};

struct TParaInfo
{
    QString StyleName = QStringLiteral("Paragraph Style");
    TRVAlignment Alignment = TRVAlignment::Left;
    int FirstIndent = 0;
    int LeftIndent = 0;
    int RightIndent = 0;
    int SpaceBefore = 0;
    int SpaceAfter = 0;
    int LineSpacing = 100;
    TRVLineSpacingType LineSpacingType = TRVLineSpacingType::Percent;
    int NextParaNo = -1;
    TRVBiDiMode BiDiMode = TRVBiDiMode::None;
    bool Standard = true;
    unsigned Options = 0;
    TRVBackgroundRect Background;
    TRVBorder Border;
    QList<TRVTabInfo> Tabs;

    bool operator==(const TParaInfo &) const = default;
    int Distance(const TParaInfo &Other) const;
};

enum class TRVListType {
    Bullet,
    Picture,
    ImageList,
    Decimal,
    LowerAlpha,
    UpperAlpha,
    LowerRoman,
    UpperRoman,
    ImageListCounter,
    UnicodeBullet,
};
enum class TRVMarkerAlignment { Left, Right, Center };
// TRVListLevel.Options
enum : unsigned { rvloContinuous = 1, rvloLevelReset = 2, rvloLegalStyleNumbering = 4 };

struct TRVListFont
{
    QString Name = QStringLiteral("Arial");
    int Size = 8;
    TColor Color = rvcolors::clWindowText;
    int Charset = DEFAULT_CHARSET;
    unsigned Style = 0;
    bool operator==(const TRVListFont &) const = default;
};

struct TRVListLevel
{
    TRVListType ListType = TRVListType::Bullet;
    QString FormatString;
    QString FormatStringW;
    int LeftIndent = 0;
    int MarkerIndent = 0;
    int FirstIndent = 10;
    TRVMarkerAlignment MarkerAlignment = TRVMarkerAlignment::Left;
    unsigned Options = rvloContinuous | rvloLevelReset;
    TRVListFont Font;
    TRVPicture Picture;
    std::shared_ptr<TRVImageList> ImageList;
    int ImageIndex = 0;

    bool operator==(const TRVListLevel &Other) const;
    // True for the types whose marker is drawn with the level's font.
    bool UsesFont() const;
};

struct TRVListInfo
{
    QString StyleName = QStringLiteral("List Style");
    bool Standard = true;
    QList<TRVListLevel> Levels;

    bool operator==(const TRVListInfo &) const = default;
    int Distance(const TRVListInfo &Other) const;
};

// For each style number of a merged or reduced collection, the number it has
// now (-1: the style is gone).
using TRVStyleMap = QList<int>;

// Merging a collection into another: a style equal to one already present
// is mapped to it, any other is appended.
template <class T> TRVStyleMap RVMergeStyles(QList<T> &Target, const QList<T> &Source);
// Merging by likeness: every style of the source maps to the most similar
// style of the target; a target without styles takes the source's.
template <class T> TRVStyleMap RVMapStyles(QList<T> &Target, const QList<T> &Source);
// Index of the first style named Name, ignoring case; -1 when none.
template <class T> int RVFindStyleByName(const QList<T> &Styles, const QString &Name);

class TRVStyle
{
public:
    // A new style sheet holds one text style (Arial 10) and one paragraph
    // style, so that style 0 always exists for items that take the default.
    TRVStyle();

    QList<TFontInfo> TextStyles;
    QList<TParaInfo> ParaStyles;
    QList<TRVListInfo> ListStyles;
    TColor SelColor = rvcolors::clHighlight;
    TColor SelTextColor = rvcolors::clHighlightText;
    TColor InactiveSelColor = rvcolors::clHighlight;
    TColor InactiveSelTextColor = rvcolors::clHighlightText;

    int AddTextStyle(const TFontInfo &Style = {});
    int AddParaStyle(const TParaInfo &Style = {});
    int AddListStyle(const TRVListInfo &Style = {});

    int FindTextStyleByName(const QString &Name) const { return RVFindStyleByName(TextStyles, Name); }
    int FindParaStyleByName(const QString &Name) const { return RVFindStyleByName(ParaStyles, Name); }
    int FindListStyleByName(const QString &Name) const { return RVFindStyleByName(ListStyles, Name); }

    // Removes the styles whose flag is false in Used, except standard styles
    // and style 0, and returns the old-to-new map of each collection. Next-
    // style numbers of the remaining styles are renumbered too.
    struct TRenumbering
    {
        TRVStyleMap Text, Para, List;
    };
    TRenumbering DeleteUnused(const QList<bool> &UsedText, const QList<bool> &UsedPara,
                              const QList<bool> &UsedList);
};

// ---- templates ----

template <class T> int RVFindStyleByName(const QList<T> &Styles, const QString &Name)
{
    for (qsizetype i = 0; i < Styles.size(); ++i)
        if (Styles[i].StyleName.compare(Name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

template <class T> TRVStyleMap RVMergeStyles(QList<T> &Target, const QList<T> &Source)
{
    TRVStyleMap map;
    map.reserve(Source.size());
    for (const T &s : Source) {
        int found = -1;
        for (qsizetype i = 0; i < Target.size() && found < 0; ++i)
            if (Target[i] == s)
                found = int(i);
        if (found < 0) {
            Target.append(s);
            found = int(Target.size() - 1);
        }
        map.append(found);
    }
    return map;
}

template <class T> TRVStyleMap RVMapStyles(QList<T> &Target, const QList<T> &Source)
{
    if (Target.isEmpty())
        return RVMergeStyles(Target, Source);
    TRVStyleMap map;
    map.reserve(Source.size());
    for (const T &s : Source) {
        int best = 0;
        int bestDistance = -1;
        for (qsizetype i = 0; i < Target.size(); ++i) {
            const int d = Target[i].Distance(s);
            if (bestDistance < 0 || d < bestDistance) {
                bestDistance = d;
                best = int(i);
            }
        }
        map.append(best);
    }
    return map;
}
