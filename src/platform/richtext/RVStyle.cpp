/*
 * Keeps a document's style collections consistent while styles are compared, added and removed.
 * The Distance methods add up a weight for each differing property, and RVMapStyles picks the
 * target with the smallest sum, the earliest one on a tie. DeleteUnused first derives an
 * old-to-new map for each collection, then compacts the lists, and last rewrites the next-style
 * links through those maps.
 */
#include "platform/richtext/RVStyle.h"

#include <functional>

namespace {

// A large weight for what changes the look of text at once (face, size,
// weight), a small one for the rest, so the mapping merge picks the style a
// reader would take for the same.
template <class A> int Diff(const A &a, const A &b, int weight) { return a == b ? 0 : weight; }

// Kept styles are numbered consecutively in their old order, dropped ones get -1. With four
// non-standard styles and Used = {false, false, true} the result is {0, -1, 1, -1}: style 0 stays
// regardless, and style 3, past the end of Used, counts as unused.
QList<int> Renumber(const QList<bool> &Used, qsizetype Count, const std::function<bool(qsizetype)> &Keep)
{
    QList<int> map;
    int next = 0;
    for (qsizetype i = 0; i < Count; ++i) {
        const bool used = i < Used.size() && Used[i];
        if (i == 0 || used || Keep(i))
            map.append(next++);
        else
            map.append(-1);
    }
    return map;
}

// Map needs an entry for every style, as it is indexed without a check. Keeping the order makes
// each survivor land at the number its entry gives.
template <class T> void Compact(QList<T> &Styles, const QList<int> &Map)
{
    QList<T> kept;
    for (qsizetype i = 0; i < Styles.size(); ++i)
        if (Map[i] >= 0)
            kept.append(Styles[i]);
    Styles = kept;
}

// A link of -1, one outside the collection and one to a dropped style all come out as -1.
int MapNext(const QList<int> &Map, int No)
{
    return No >= 0 && No < Map.size() ? Map[No] : -1;
}

} // namespace

// Each difference costs its full weight however large it is: size 10 against 11 adds 50, as does
// 10 against 40. NextStyleNo, Standard and Options are not counted, so a distance of 0 does not
// imply equality.
int TFontInfo::Distance(const TFontInfo &o) const
{
    return Diff(FontName.toLower(), o.FontName.toLower(), 100) + Diff(Size, o.Size, 50)
           + Diff(Style, o.Style, 40) + Diff(Color, o.Color, 20) + Diff(BackColor, o.BackColor, 10)
           + Diff(Jump, o.Jump, 30) + Diff(Unicode, o.Unicode, 5) + Diff(StyleEx, o.StyleEx, 5)
           + Diff(Charset, o.Charset, 2) + Diff(CharScale, o.CharScale, 2) + Diff(CharSpacing, o.CharSpacing, 2)
           + Diff(VShift, o.VShift, 5) + Diff(BiDiMode, o.BiDiMode, 1) + Diff(Protection, o.Protection, 1)
           + Diff(HoverColor, o.HoverColor, 1) + Diff(HoverBackColor, o.HoverBackColor, 1)
           + Diff(StyleName.toLower(), o.StyleName.toLower(), 3);
}

int TParaInfo::Distance(const TParaInfo &o) const
{
    return Diff(Alignment, o.Alignment, 50) + Diff(LeftIndent, o.LeftIndent, 20)
           + Diff(FirstIndent, o.FirstIndent, 20) + Diff(RightIndent, o.RightIndent, 20)
           + Diff(SpaceBefore, o.SpaceBefore, 10) + Diff(SpaceAfter, o.SpaceAfter, 10)
           + Diff(LineSpacing, o.LineSpacing, 10) + Diff(LineSpacingType, o.LineSpacingType, 10)
           + Diff(Options, o.Options, 5) + Diff(Background, o.Background, 5) + Diff(Border, o.Border, 5)
           + Diff(Tabs, o.Tabs, 5) + Diff(BiDiMode, o.BiDiMode, 1)
           + Diff(StyleName.toLower(), o.StyleName.toLower(), 3);
}

int TRVListInfo::Distance(const TRVListInfo &o) const
{
    int d = Diff(StyleName.toLower(), o.StyleName.toLower(), 3);
    const qsizetype n = qMax(Levels.size(), o.Levels.size());
    for (qsizetype i = 0; i < n; ++i) {
        // A level that only one list has costs a flat 50, so one level against three adds 100.
        if (i >= Levels.size() || i >= o.Levels.size()) {
            d += 50;
            continue;
        }
        const TRVListLevel &a = Levels[i];
        const TRVListLevel &b = o.Levels[i];
        d += Diff(a.ListType, b.ListType, 40) + Diff(a.FormatString, b.FormatString, 10)
             + Diff(a.FormatStringW, b.FormatStringW, 10) + Diff(a.LeftIndent, b.LeftIndent, 5)
             + Diff(a.FirstIndent, b.FirstIndent, 5) + Diff(a.MarkerIndent, b.MarkerIndent, 5)
             + Diff(a.Font, b.Font, 5) + Diff(a.Options, b.Options, 2);
    }
    return d;
}

bool TRVListLevel::operator==(const TRVListLevel &o) const
{
    // Separate image list objects with equal contents count as the same; comparing pointers alone
    // would keep RVMergeStyles from matching such lists.
    const bool sameImages = ImageList == o.ImageList
                            || (ImageList && o.ImageList && ImageList->Images == o.ImageList->Images);
    return ListType == o.ListType && FormatString == o.FormatString && FormatStringW == o.FormatStringW
           && LeftIndent == o.LeftIndent && MarkerIndent == o.MarkerIndent && FirstIndent == o.FirstIndent
           && MarkerAlignment == o.MarkerAlignment && Options == o.Options && Font == o.Font
           && Picture == o.Picture && sameImages && ImageIndex == o.ImageIndex;
}

bool TRVListLevel::UsesFont() const
{
    switch (ListType) {
    case TRVListType::Bullet:
    case TRVListType::UnicodeBullet:
    case TRVListType::Decimal:
    case TRVListType::LowerAlpha:
    case TRVListType::UpperAlpha:
    case TRVListType::LowerRoman:
    case TRVListType::UpperRoman:
        return true;
    default:
        return false;
    }
}

TRVStyle::TRVStyle()
{
    TextStyles.append(TFontInfo{});
    ParaStyles.append(TParaInfo{});
}

int TRVStyle::AddTextStyle(const TFontInfo &Style)
{
    TextStyles.append(Style);
    return int(TextStyles.size() - 1);
}

int TRVStyle::AddParaStyle(const TParaInfo &Style)
{
    ParaStyles.append(Style);
    return int(ParaStyles.size() - 1);
}

int TRVStyle::AddListStyle(const TRVListInfo &Style)
{
    ListStyles.append(Style);
    return int(ListStyles.size() - 1);
}

TRVStyle::TRenumbering TRVStyle::DeleteUnused(const QList<bool> &UsedText, const QList<bool> &UsedPara,
                                              const QList<bool> &UsedList)
{
    TRenumbering r;
    // The maps must be complete before Compact runs, because Standard is looked up by old
    // position.
    r.Text = Renumber(UsedText, TextStyles.size(), [&](qsizetype i) { return TextStyles[i].Standard; });
    r.Para = Renumber(UsedPara, ParaStyles.size(), [&](qsizetype i) { return ParaStyles[i].Standard; });
    r.List = QList<int>();
    {
        // Unlike text and paragraph styles, list style 0 has no exemption, so this collection may
        // end up empty.
        int next = 0;
        for (qsizetype i = 0; i < ListStyles.size(); ++i) {
            const bool used = i < UsedList.size() && UsedList[i];
            r.List.append(used || ListStyles[i].Standard ? next++ : -1);
        }
    }
    Compact(TextStyles, r.Text);
    Compact(ParaStyles, r.Para);
    Compact(ListStyles, r.List);
    // The links still hold old numbers here. Being another style's next style does not keep a
    // style alive; such a link becomes -1.
    for (TFontInfo &f : TextStyles)
        f.NextStyleNo = MapNext(r.Text, f.NextStyleNo);
    for (TParaInfo &p : ParaStyles)
        p.NextParaNo = MapNext(r.Para, p.NextParaNo);
    // Items are not touched here, so the caller has to apply these maps to their style numbers.
    return r;
}
