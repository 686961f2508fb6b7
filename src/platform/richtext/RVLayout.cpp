#include "platform/richtext/RVLayout.h"

#include "platform/paint/QtPaint.h"
#include "platform/richtext/RVHost.h"
#include "platform/text/CodePage1252.h"

#include <QCoreApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>
#include <QThread>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

TRVParaLayout::TRVParaLayout() = default;
TRVParaLayout::~TRVParaLayout() = default;

namespace {

// A piece longer than this is shaped and drawn in parts of this many
// characters, from its start on, until the parts leave the visible area.
// Only a word longer than any line can break makes such a piece, so that
// letters joining across a part's end do not matter.
constexpr int DrawnAtOnce = 4096;

// Draws Text on one line from Left (or, right to left, ending at Right)
// and returns its advance.
qreal DrawLine(QPainter &Painter, const QString &Text, const QFont &Font, bool RightToLeft, qreal Left,
               qreal Right, qreal Baseline)
{
    QTextLayout tl(Text, Font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    tl.setTextOption(option);
    tl.beginLayout();
    QTextLine line = tl.createLine();
    if (!line.isValid()) {
        tl.endLayout();
        return 0;
    }
    line.setLineWidth(1);
    line.setPosition(QPointF(0, 0));
    tl.endLayout();
    const qreal advance = line.horizontalAdvance();
    line.draw(&Painter, QPointF(RightToLeft ? Right - advance : Left, Baseline - line.ascent()));
    return advance;
}

} // namespace

void TRVRun::Draw(QPainter &Painter, const TRVPiece &Piece, qreal X, qreal Baseline, const QRectF &Visible) const
{
    // The piece alone, on one line of its own: the glyphs and the ascent of
    // the characters on a line do not depend on the text around them, and
    // the run's direction is kept so that its mixed-direction lines order
    // as they did when the run was broken.
    if (Piece.TextLength <= DrawnAtOnce) {
        DrawLine(Painter, PieceText(Piece), Font, RightToLeft, X, X + Piece.Width, Baseline);
        return;
    }
    // A right-to-left piece starts at its right end and goes left.
    qreal left = X, right = X + Piece.Width;
    const int end = Piece.TextStart + Piece.TextLength;
    for (int start = Piece.TextStart; start < end;) {
        if (RightToLeft ? right <= Visible.left() : left >= Visible.right())
            break;
        int count = qMin(DrawnAtOnce, end - start);
        if (start + count < end && Text.at(start + count - 1).isHighSurrogate())
            --count;
        const qreal advance = DrawLine(Painter, Text.mid(start, count), Font, RightToLeft, left, right, Baseline);
        if (RightToLeft)
            right -= advance;
        else
            left += advance;
        start += count;
    }
}

void TRVRun::DrawLeader(QPainter &Painter, qreal X, qreal Baseline, const QRectF &Visible) const
{
    if (Copies <= 0 || !(CopyWidth > 0))
        return;
    if (qint64(Copies) * Text.size() <= DrawnAtOnce) {
        DrawLine(Painter, Text.repeated(Copies), Font, RightToLeft, X, X + Copies * CopyWidth, Baseline);
        return;
    }
    const auto copyAt = [&](qreal At) { return std::clamp(std::floor((At - X) / CopyWidth), 0.0, qreal(Copies)); };
    const int first = int(copyAt(Visible.left())), last = int(copyAt(Visible.right() + CopyWidth));
    if (first >= last)
        return;
    // Moved there through the painter: text keeps its positions in fixed
    // point, which holds some 33 million pixels, and a tab may reach past.
    Painter.save();
    Painter.translate(X + first * CopyWidth, 0);
    DrawLine(Painter, Text.repeated(last - first), Font, RightToLeft, 0, (last - first) * CopyWidth, Baseline);
    Painter.restore();
}

namespace {

// Tab stops every this many pixels where a paragraph sets none.
constexpr int DefaultTabWidth = 48;
// Room above and below a break line.
constexpr int BreakMargin = 5;
// Laying a cell out at this width gives its unwrapped width.
constexpr int UnwrappedWidth = 100000;

void HashCombine(size_t &Seed, size_t Value) { Seed ^= Value + 0x9e3779b97f4a7c15ull + (Seed << 6) + (Seed >> 2); }

size_t StyleKeyOf(const TRVStyle &S)
{
    size_t k = 0;
    for (const TFontInfo &f : S.TextStyles) {
        HashCombine(k, qHash(f.FontName));
        HashCombine(k, qHashMulti(0, f.Size, f.Style, f.StyleEx, f.CharScale, f.CharSpacing, f.VShift, f.Color,
                                  f.BackColor, f.Jump, f.Charset));
    }
    for (const TParaInfo &p : S.ParaStyles) {
        HashCombine(k, qHashMulti(0, int(p.Alignment), p.FirstIndent, p.LeftIndent, p.RightIndent, p.SpaceBefore,
                                  p.SpaceAfter, p.LineSpacing, int(p.LineSpacingType), p.Options));
        HashCombine(k, qHashMulti(0, p.Background.Color, int(p.Border.Style), p.Border.Width,
                                  p.Border.InternalWidth, p.Border.Color));
        for (const TRVTabInfo &t : p.Tabs)
            HashCombine(k, qHashMulti(0, t.Position, int(t.Align), t.Leader));
    }
    for (const TRVListInfo &l : S.ListStyles)
        for (const TRVListLevel &v : l.Levels)
            HashCombine(k, qHashMulti(0, int(v.ListType), v.FormatString, v.FormatStringW, v.LeftIndent,
                                      v.MarkerIndent, v.FirstIndent, v.Font.Name, v.Font.Size, v.Font.Style,
                                      v.Font.Color));
    HashCombine(k, qHashMulti(0, S.SelColor, S.SelTextColor));
    return k;
}

const TFontInfo &TextStyleOf(const TRVStyle &S, int No)
{
    static const TFontInfo fallback;
    if (No >= 0 && No < S.TextStyles.size())
        return S.TextStyles[No];
    return S.TextStyles.isEmpty() ? fallback : S.TextStyles[0];
}

const TParaInfo &ParaStyleOf(const TRVStyle &S, int No)
{
    static const TParaInfo fallback;
    if (No >= 0 && No < S.ParaStyles.size())
        return S.ParaStyles[No];
    return S.ParaStyles.isEmpty() ? fallback : S.ParaStyles[0];
}

const TRVListLevel *ListLevelOf(const TRVStyle &S, const TRVMarkerItemInfo &M)
{
    if (M.ListNo < 0 || M.ListNo >= S.ListStyles.size())
        return nullptr;
    const auto &levels = S.ListStyles[M.ListNo].Levels;
    if (levels.isEmpty())
        return nullptr;
    return &levels[qBound(0, M.Level, int(levels.size()) - 1)];
}

QSize ControlSize(const TQVKRVControlItemInfo &C)
{
    if (!C.Control())
        return {};
    // A widget's size directly: looking the property up by its name costs
    // more than the rest of an item's key, and every kept paragraph with a
    // control has its key checked at each append.
    if (const auto *w = qobject_cast<const QWidget *>(C.Control()))
        return w->size().expandedTo(QSize(0, 0));
    return C.Control()->property("size").toSize().expandedTo(QSize(0, 0));
}

int ControlBaselineDescent(const TQVKRVControlItemInfo &C)
{
    int d = 0;
    if (auto *host = dynamic_cast<IRVHostedControl *>(C.Control()))
        if (!host->GetBaselineDescent(d))
            d = 0;
    return d;
}

// Where a line may not break between two items, or where QTextLayout
// chose to break inside one:
// - inside a number run: digits with the separators and currency signs
//   written against them ("$2,000.50");
// - inside a term: letters and digits joined by a slash ("n/60", "2/10"),
//   which a text, a control showing a value and a text again may spell
//   between them ("n/", "60");
// - inside a word split across items (runs in two styles, a control showing
//   a value written against a word);
// - before a closing mark written against what it closes ("60.", "(n/30)"),
//   so that a full stop or a bracket never starts a line alone.
// A run of these wider than the whole line still breaks where it must.
bool IsNumberSeparator(QChar C) { return C == QLatin1Char(',') || C == QLatin1Char('.'); }

bool IsCurrencySign(QChar C)
{
    return C == QLatin1Char('$') || C == QChar(0x20AC) || C == QChar(0x00A3) || C == QChar(0x00A5);
}

bool IsClosingMark(QChar C)
{
    switch (C.unicode()) {
    case '.':
    case ',':
    case ';':
    case ':':
    case '!':
    case '?':
    case ')':
    case ']':
    case '"':
    case '\'':
    case 0x2019: // right single quotation mark
    case 0x201D: // right double quotation mark
    case 0x00BB: // right-pointing double angle quotation mark
    case 0x203A: // single right-pointing angle quotation mark
        return true;
    default:
        return false;
    }
}

// What a box that shows no text (an answer field, a picture, a symbol) is
// in the text the rules look at: neither a letter nor a mark, so a line may
// break on either side of it, but not before a closing mark after it.
constexpr QChar BoxChar = QChar(0xFFFC);

// True when a line may not break between Left and Right.
bool Glued(QStringView Left, QStringView Right)
{
    if (Left.isEmpty() || Right.isEmpty())
        return false;
    const QChar l = Left.back(), r = Right.front();
    if (l.isSpace() || r.isSpace())
        return false;
    if (IsClosingMark(r))
        return true;
    const QChar l2 = Left.size() > 1 ? Left[Left.size() - 2] : QChar();
    if (l.isLetterOrNumber())
        return r.isLetterOrNumber() || r == QLatin1Char('/');
    if (l == QLatin1Char('/'))
        return l2.isLetterOrNumber() && r.isLetterOrNumber();
    if (IsNumberSeparator(l))
        return l2.isDigit() && r.isDigit();
    return IsCurrencySign(l) && r.isDigit();
}

// Where the glued run that ends Text at End starts: back to the space before
// it, or to a hyphen or dash inside a word, after which a line may break.
qsizetype GluedRunStart(QStringView Text, qsizetype End)
{
    qsizetype i = End;
    while (i > 0 && !Text[i - 1].isSpace()) {
        const QChar c = Text[i - 1];
        const bool dash = c == QLatin1Char('-') || c == QChar(0x2013) || c == QChar(0x2014);
        if (dash && i < End && i > 1 && !Text[i - 2].isSpace())
            break;
        --i;
    }
    return i;
}

// The text a control shows in the line, empty for one that shows none.
QString ControlLineText(const TRVItem &Item)
{
    if (Item.StyleNo != rvsQVKControl)
        return QString();
    if (auto *host = dynamic_cast<IRVHostedControl *>(static_cast<const TQVKRVControlItemInfo &>(Item).Control()))
        return host->LineText();
    return QString();
}

QString RomanOf(int N)
{
    if (N <= 0 || N >= 4000)
        return QString::number(N);
    static const int values[] = {1000, 900, 500, 400, 100, 90, 50, 40, 10, 9, 5, 4, 1};
    static const char *const names[] = {"m", "cm", "d", "cd", "c", "xc", "l", "xl", "x", "ix", "v", "iv", "i"};
    QString s;
    for (int i = 0; i < 13; ++i)
        while (N >= values[i]) {
            s += QLatin1String(names[i]);
            N -= values[i];
        }
    return s;
}

QString AlphaOf(int N)
{
    QString s;
    while (N > 0) {
        --N;
        s.prepend(QChar(u'a' + N % 26));
        N /= 26;
    }
    return s;
}

QString CounterText(TRVListType Type, int N)
{
    switch (Type) {
    case TRVListType::LowerAlpha: return AlphaOf(N);
    case TRVListType::UpperAlpha: return AlphaOf(N).toUpper();
    case TRVListType::LowerRoman: return RomanOf(N);
    case TRVListType::UpperRoman: return RomanOf(N).toUpper();
    default: return QString::number(N);
    }
}

bool IsCounted(TRVListType T)
{
    return T == TRVListType::Decimal || T == TRVListType::LowerAlpha || T == TRVListType::UpperAlpha
           || T == TRVListType::LowerRoman || T == TRVListType::UpperRoman || T == TRVListType::ImageListCounter;
}

} // namespace

// ---- fonts ----

QFont TRVLayout::FontOf(const TFontInfo &Info, int PixelsPerInch)
{
    TKVEqFont f;
    f.Name = Info.FontName;
    f.Size = qMax(1, Info.Size);
    f.Bold = Info.Style & fsBold;
    f.Italic = Info.Style & fsItalic;
    f.Underline = Info.Style & fsUnderline;
    f.StrikeOut = Info.Style & fsStrikeOut;
    f.PixelsPerInch = PixelsPerInch;
    QFont q = EqQtFont(f);
    if (Info.CharScale > 0 && Info.CharScale != 100)
        q.setStretch(qBound(1, Info.CharScale, 4000));
    if (Info.CharSpacing != 0)
        q.setLetterSpacing(QFont::AbsoluteSpacing, Info.CharSpacing);
    if (Info.StyleEx & rvfsOverline)
        q.setOverline(true);
    if (Info.StyleEx & rvfsAllCaps)
        q.setCapitalization(QFont::AllUppercase);
    return q;
}

namespace {

// Faces of pictures rather than letters, often in the symbol character set
// too: their codes stand for no sign of the Symbol face.
bool IsPictureFace(const QString &Name)
{
    const QString n = Name.simplified();
    for (const char *face : {"Wingdings", "Webdings", "Marlett", "Zapf Dingbats", "ZapfDingbats", "ITC Zapf Dingbats",
                             "Dingbats"})
        if (n.startsWith(QLatin1String(face), Qt::CaseInsensitive)
            && (n.size() == qsizetype(qstrlen(face)) || n.at(qstrlen(face)) == QLatin1Char(' ')))
            return true;
    return false;
}

} // namespace

bool TRVLayout::ShowsSymbolSigns(const TFontInfo &Info, const QFont &Font)
{
    if (!RVSymbolCharMap())
        return false;
    const bool symbolFace = Info.FontName.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0;
    if (!symbolFace && (Info.Charset != SYMBOL_CHARSET || IsPictureFace(Info.FontName)))
        return false;
    // A machine whose font really is that face draws the codes as its signs.
    return QFontInfo(Font).family() != QLatin1String("Symbol");
}

QString TRVLayout::SymbolSigns(const QString &Text)
{
    const TRVSymbolCharMap map = RVSymbolCharMap();
    QString shown = Text;
    if (!map)
        return shown;
    for (QChar &c : shown) {
        // Codes are bytes, stored as the characters Windows-1252 gives
        // them ("¥" for the infinity sign's 165); any other character is a
        // sign already.
        const int code = CharToCp1252(c);
        if (code >= 0)
            c = map(code);
    }
    return shown;
}

bool TRVLayout::IsHot(const TRVItem &Item, const TRVStyle &Style)
{
    if (Item.StyleNo == rvsHotPicture || Item.StyleNo == rvsHotspot)
        return true;
    int no = -1;
    if (Item.IsText())
        no = Item.StyleNo;
    else if (Item.StyleNo == rvsQVKControl || Item.StyleNo == rvsQVKSymbol)
        no = Item.ItemTextStyleNo();
    return no >= 0 && no < Style.TextStyles.size() && Style.TextStyles[no].Jump;
}

// ---- the layout of one container ----

namespace {

// The fonts of a style sheet's text styles at one resolution, with their
// metrics. Building them is a good part of laying out a short text, and a
// page of many editors formats each of them several times with the same
// style sheet; so the last set built is kept and handed out again while
// the styles' font-related fields are exactly the same.
struct TFontSet
{
    // What FontOf reads of each text style, in order.
    struct TKey
    {
        QString Name;
        int Size, CharScale, CharSpacing;
        unsigned Style, StyleEx;
        int Charset;
        bool operator==(const TKey &) const = default;
    };
    std::vector<TKey> Keys;
    int PixelsPerInch = 0;
    std::vector<QFont> Fonts;
    std::vector<QFontMetrics> Metrics;
    // Per font: its text is drawn as the Symbol face's signs, through Map.
    std::vector<bool> SymbolSigns;
    TRVSymbolCharMap Map = nullptr;
};

std::vector<TFontSet::TKey> FontKeysOf(const TRVStyle &S)
{
    std::vector<TFontSet::TKey> keys;
    keys.reserve(size_t(S.TextStyles.size()));
    for (const TFontInfo &f : S.TextStyles)
        keys.push_back({f.FontName, f.Size, f.CharScale, f.CharSpacing, f.Style, f.StyleEx, f.Charset});
    return keys;
}

std::shared_ptr<const TFontSet> FontSetOf(const TRVStyle &S, int Ppi)
{
    std::vector<TFontSet::TKey> keys = FontKeysOf(S);
    // Fonts belong to the GUI thread; a layout elsewhere builds its own.
    const bool cached = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    // Let go of when the application object goes, so that no font outlives
    // it and nothing of Qt's font state is held into the process's exit.
    static std::shared_ptr<const TFontSet> kept;
    static bool releasedWithApp = false;
    if (cached && !releasedWithApp) {
        releasedWithApp = true;
        qAddPostRoutine([] {
            kept.reset();
            releasedWithApp = false;
        });
    }
    std::shared_ptr<const TFontSet> *last = &kept;
    if (cached && *last && (*last)->PixelsPerInch == Ppi && (*last)->Keys == keys && (*last)->Map == RVSymbolCharMap())
        return *last;
    auto set = std::make_shared<TFontSet>();
    set->PixelsPerInch = Ppi;
    set->Map = RVSymbolCharMap();
    for (const TFontInfo &f : S.TextStyles) {
        set->Fonts.push_back(TRVLayout::FontOf(f, Ppi));
        set->Metrics.emplace_back(set->Fonts.back());
        set->SymbolSigns.push_back(TRVLayout::ShowsSymbolSigns(f, set->Fonts.back()));
    }
    if (set->Fonts.empty()) {
        set->Fonts.push_back(TRVLayout::FontOf(TFontInfo(), Ppi));
        set->Metrics.emplace_back(set->Fonts.back());
        set->SymbolSigns.push_back(false);
    }
    set->Keys = std::move(keys);
    if (cached)
        *last = set;
    return set;
}

} // namespace

struct TRVLayout::TContext
{
    TRVLayout &Owner;
    const TRVStyle &Style;
    int PixelsPerInch;
    std::shared_ptr<const TFontSet> Set;
    const std::vector<QFont> &Fonts;
    const std::vector<QFontMetrics> &Metrics;

    TContext(TRVLayout &O, const TRVStyle &S, int Ppi)
        : Owner(O), Style(S), PixelsPerInch(Ppi), Set(FontSetOf(S, Ppi)), Fonts(Set->Fonts), Metrics(Set->Metrics)
    {
    }
    int FontIndex(int No) const { return No >= 0 && No < int(Fonts.size()) ? No : 0; }

    // What of an item the layout depends on, hashed; the text only when
    // WithText (a paragraph keeps a shared copy of its items' texts instead,
    // which a change of the text detaches).
    size_t ItemKey(TRVItem &Item, bool WithText = true);
    size_t ContainerKey(TRVItemContainer &Items);
    // The key of the paragraph of Count items from First: what decides
    // whether its old layout can be kept.
    size_t ParaKey(TRVItemContainer &Items, int First, int Count);
    // Lays Items out into New, taking unchanged paragraphs over from Old.
    // From > 0: New already holds the paragraphs of the items before From,
    // which stay; the rest follows them.
    void LayOut(TRVItemContainer &Items, int Width, TRVContainerLayout &Old, TRVContainerLayout &New,
                int *Reformatted, int From = 0);
    std::unique_ptr<TRVParaLayout> LayOutPara(TRVItemContainer &Items, int First, int Count, int Width);
    std::unique_ptr<TRVTableLayout> LayOutTable(TRVTableItemInfo &Table, int Width);
};

size_t TRVLayout::TContext::ItemKey(TRVItem &Item, bool WithText)
{
    size_t k = reinterpret_cast<size_t>(&Item);
    HashCombine(k, qHashMulti(0, Item.StyleNo, Item.ParaNo, Item.SameAsPrev, Item.BR));
    if (WithText)
        HashCombine(k, qHash(Item.ItemText));
    switch (Item.StyleNo) {
    case rvsPicture:
    case rvsHotPicture: {
        auto &g = static_cast<TRVGraphicItemInfo &>(Item);
        HashCombine(k, qHashMulti(0, g.Picture.Image.cacheKey(), g.ImageWidth, g.ImageHeight, g.Spacing,
                                  int(g.VAlign), g.VShift));
        break;
    }
    case rvsBullet:
    case rvsHotspot: {
        auto &b = static_cast<TRVBulletItemInfo &>(Item);
        HashCombine(k, qHashMulti(0, quintptr(b.ImageList.get()), b.ImageIndex, b.Spacing, int(b.VAlign)));
        break;
    }
    case rvsQVKControl: {
        auto &c = static_cast<TQVKRVControlItemInfo &>(Item);
        const QSize s = ControlSize(c);
        HashCombine(k, qHashMulti(0, quintptr(c.Control()), s.width(), s.height(), ControlBaselineDescent(c),
                                  c.Spacing, int(c.VAlign), c.TextStyleNo(), c.PercentWidth));
        break;
    }
    case rvsQVKSymbol: {
        auto &s = static_cast<TQVKRVSymbolItemInfo &>(Item);
        HashCombine(k, qHashMulti(0, s.Width(), s.Height(), s.Descent(), s.TextStyleNo()));
        break;
    }
    case rvsListMarker: HashCombine(k, qHash(Owner.FMarkerTexts.value(&Item))); break;
    case rvsTab: HashCombine(k, size_t(static_cast<TRVTabItemInfo &>(Item).TextStyleNo)); break;
    case rvsBreak: {
        auto &b = static_cast<TRVBreakItemInfo &>(Item);
        HashCombine(k, qHashMulti(0, b.LineWidth, b.Color));
        break;
    }
    case rvsTable: {
        auto &t = static_cast<TRVTableItemInfo &>(Item);
        HashCombine(k, qHashMulti(0, t.BestWidth, t.BorderWidth, t.CellBorderWidth, t.CellPadding, t.CellHSpacing,
                                  t.CellVSpacing, t.Color, t.Options));
        for (auto &row : t.Rows)
            for (auto &cell : row.Cells) {
                if (!cell) {
                    HashCombine(k, 1);
                    continue;
                }
                HashCombine(k, qHashMulti(0, cell->RowSpan, cell->ColSpan, cell->BestWidth, cell->BestHeight,
                                          cell->Color, int(cell->VAlign)));
                HashCombine(k, ContainerKey(cell->Items));
            }
        break;
    }
    default: break;
    }
    return k;
}

size_t TRVLayout::TContext::ContainerKey(TRVItemContainer &Items)
{
    size_t k = size_t(Items.Count());
    for (int i = 0; i < Items.Count(); ++i)
        HashCombine(k, ItemKey(Items.Item(i)));
    return k;
}

size_t TRVLayout::TContext::ParaKey(TRVItemContainer &Items, int First, int Count)
{
    size_t key = size_t(Count);
    for (int n = First; n < First + Count; ++n)
        HashCombine(key, ItemKey(Items.Item(n), false));
    return key;
}

void TRVLayout::TContext::LayOut(TRVItemContainer &Items, int Width, TRVContainerLayout &Old,
                                 TRVContainerLayout &New, int *Reformatted, int From)
{
    if (From == 0) {
        New.Paras.clear();
        New.ControlParas.clear();
    }
    New.Width = Width;
    // Old paragraphs are in item order: one index walks them along. At
    // another width none can be kept, so they go before the new ones come
    // rather than doubling what a long text holds.
    const bool reuse = Old.Width == Width;
    if (!reuse)
        Old.Paras.clear();
    size_t oldNo = 0;
    const TRVParaLayout *above = New.Paras.empty() ? nullptr : New.Paras.back().get();
    int y = above ? above->Top + above->Height : 0;
    int contentWidth = above ? above->ContentWidthSoFar : 0;
    int boxWidth = above ? above->BoxWidthSoFar : 0;
    int i = From;
    while (i < Items.Count()) {
        // A paragraph runs up to the next item that starts a new paragraph;
        // break lines and tables stand alone.
        int j = i + 1;
        if (!Items.Item(i).OccupiesFullLine())
            while (j < Items.Count()) {
                const TRVItem &it = Items.Item(j);
                if (it.OccupiesFullLine() || (!it.SameAsPrev && !it.BR))
                    break;
                ++j;
            }
        const size_t key = ParaKey(Items, i, j - i);
        std::unique_ptr<TRVParaLayout> para;
        while (reuse && oldNo < Old.Paras.size() && (!Old.Paras[oldNo] || Old.Paras[oldNo]->FirstItem < i))
            ++oldNo;
        if (reuse && oldNo < Old.Paras.size() && Old.Paras[oldNo]->FirstItem == i) {
            std::unique_ptr<TRVParaLayout> &old = Old.Paras[oldNo];
            bool same = old && old->Key == key && old->ItemCount == j - i;
            // The texts still shared with the copies taken at layout are
            // unchanged: any change would have detached them.
            for (int n = i; same && n < j; ++n) {
                const QString &now = Items.Item(n).ItemText, &then = old->Texts[size_t(n - i)];
                same = now.size() == then.size() && now.constData() == then.constData();
            }
            if (same)
                para = std::move(old);
        }
        if (!para) {
            para = LayOutPara(Items, i, j - i, Width);
            // Laying out gives a control its share of the width, which may
            // change its size: the key is that of what was laid out, or the
            // next layout would do this paragraph again for nothing.
            para->Key = para->HasControls ? ParaKey(Items, i, j - i) : key;
            para->Texts.reserve(size_t(j - i));
            for (int n = i; n < j; ++n)
                para->Texts.push_back(Items.Item(n).ItemText);
            if (Reformatted)
                ++*Reformatted;
        }
        para->Top = y;
        y += para->Height;
        contentWidth = qMax(contentWidth, para->ContentRight);
        para->ContentWidthSoFar = contentWidth;
        boxWidth = qMax(boxWidth, para->BoxRight);
        para->BoxWidthSoFar = boxWidth;
        if (para->HasControls)
            New.ControlParas.push_back(int(New.Paras.size()));
        New.Paras.push_back(std::move(para));
        i = j;
    }
    New.Height = y;
    New.ContentWidth = contentWidth;
    New.BoxWidth = boxWidth;
}

// One paragraph being laid out: its pieces go into the current line until
// a piece does not fit, the paragraph's items are placed one by one by kind,
// and FinishLine closes a line with its alignment and spacing.
struct TRVLayout::TParaBuilder
{
    TContext &Ctx;
    TRVItemContainer &Items;
    const int First;
    std::unique_ptr<TRVParaLayout> Para = std::make_unique<TRVParaLayout>();
    const TParaInfo &Ps;
    const bool NoWrap;
    int LeftIndent;
    int FirstLeft;
    // Where a list paragraph's text starts after its marker; -1: no list.
    int MarkerTextLeft = -1;
    int Right = 0;
    int X = 0;
    int LineTop = 0;
    std::vector<TRVPiece> Line;
    const QFontMetrics &DefaultMetrics;

    TParaBuilder(TContext &C, TRVItemContainer &I, int AFirst, int Count, int Width);
    void FinishLine();
    void AddText(TRVItem &Item, int N);
    void AddBreak(TRVBreakItemInfo &Break, int N);
    void AddTable(TRVTableItemInfo &Table, int N);
    // A list marker drawn as text; false when it is a picture (a box).
    bool AddMarkerText(TRVMarkerItemInfo &Marker, int N, TRVPiece &P, int &W, int &H);
    void AddTab(TRVTabItemInfo &Tab, int N);
    // A tab to a right or centre stop takes its width only once the text
    // after it is known: up to the next tab or the line's end. Then it is
    // widened so that this text ends at (or centres on) the stop, and the
    // pieces after it move right by as much.
    int PendingTab = -1;  // its index in Line; -1: none
    int PendingStop = 0;
    TRVTabAlign PendingAlign = TRVTabAlign::Left;
    QString PendingLeader;
    void ResolveTab();
    // Gives a tab the run of its stop's leader text, in the tab's text
    // style: as many whole copies as fill the tab's width.
    void AddLeader(TRVPiece &Tab, const QString &Leader);
    // The size of a picture-like item (picture, bullet, control, symbol,
    // picture marker) in W and H, with its spacing, middle alignment and
    // the descent of its baseline.
    void MeasureBox(TRVItem &Item, TRVPiece &P, int &W, int &H, int &Spacing, bool &Middle, int &Descent);
    void AddBox(TRVItem &Item, int N, TRVPiece &P, int W, int H, int Spacing, bool Middle, int Descent);
    std::unique_ptr<TRVParaLayout> Finish();
    // The text a piece of the line shows (a control's, a run's part);
    // empty for anything else.
    QString PieceText(const TRVPiece &P) const;
    // PieceText for the break rules: a box that shows no text stands as
    // BoxChar; empty for a piece a line may always break after (a tab).
    QString GluedText(const TRVPiece &P) const;
    // Ends the line before Next, an item's start that does not fit on it
    // (BoxChar for a box that shows no text): when the line may not break
    // there (Next continues a number, a term or a word, or starts with a
    // closing mark), the glued run's part on this line (whole pieces, and a
    // run's part cut off its piece) moves to the next line with it. False,
    // and nothing moved, when nothing is glued or the run fills the whole
    // line.
    bool MoveGluedTail(QStringView Next);
    void BreakBefore(QStringView Next)
    {
        if (!MoveGluedTail(Next))
            FinishLine();
    }
};

TRVLayout::TParaBuilder::TParaBuilder(TContext &C, TRVItemContainer &I, int AFirst, int Count, int Width)
    : Ctx(C), Items(I), First(AFirst), Ps(ParaStyleOf(C.Style, I.Item(AFirst).ParaNo)),
      NoWrap(Ps.Options & rvpaoNoWrap), LeftIndent(Ps.LeftIndent), FirstLeft(Ps.LeftIndent + Ps.FirstIndent),
      DefaultMetrics(C.Metrics[size_t(C.FontIndex(I.Item(AFirst).IsText() ? I.Item(AFirst).StyleNo : 0))])
{
    Para->FirstItem = First;
    Para->ItemCount = Count;
    const TRVItem &firstItem = Items.Item(First);
    // Break lines and tables take paragraph style 0 unless they say otherwise.
    Para->ParaNo = firstItem.ParaNo;
    Para->SpaceBefore = qMax(0, Ps.SpaceBefore);
    Para->SpaceAfter = qMax(0, Ps.SpaceAfter);
    // A list paragraph takes its indents from its list level: the marker at
    // the marker indent, the text after it at least the first indent further,
    // later lines at the level's left indent.
    if (firstItem.StyleNo == rvsListMarker)
        if (const TRVListLevel *lv = ListLevelOf(Ctx.Style, static_cast<const TRVMarkerItemInfo &>(firstItem))) {
            LeftIndent = lv->LeftIndent;
            FirstLeft = lv->MarkerIndent;
            MarkerTextLeft = lv->MarkerIndent + lv->FirstIndent;
        }
    Right = qMax(LeftIndent + 1, Width - Ps.RightIndent);
    Para->Left = qMin(LeftIndent, FirstLeft);
    Para->Right = Right;
    X = FirstLeft;
    LineTop = Para->SpaceBefore;
}

void TRVLayout::TParaBuilder::FinishLine()
{
    ResolveTab();
    int asc = 0, desc = 0;
    if (Line.empty()) {
        asc = DefaultMetrics.ascent();
        desc = DefaultMetrics.descent();
    }
    int lineRight = 0;
    for (const TRVPiece &p : Line) {
        asc = qMax(asc, p.Ascent);
        desc = qMax(desc, p.Descent);
        lineRight = qMax(lineRight, p.X + p.Width);
    }
    int shift = 0;
    if (!Line.empty() && Line.front().Kind != TRVPiece::pkBreak) {
        if (Ps.Alignment == TRVAlignment::Right)
            shift = qMax(0, Right - lineRight);
        else if (Ps.Alignment == TRVAlignment::Center)
            shift = qMax(0, (Right - lineRight) / 2);
    }
    TRVLine l;
    l.Top = LineTop;
    l.Baseline = asc;
    l.Height = asc + desc;
    if (Ps.LineSpacingType == TRVLineSpacingType::Percent) {
        if (Ps.LineSpacing > 100)
            l.Height = l.Height * Ps.LineSpacing / 100;
    } else
        l.Height += qMax(0, Ps.LineSpacing);
    l.FirstPiece = int(Para->Pieces.size());
    l.PieceCount = int(Line.size());
    for (TRVPiece &p : Line) {
        p.X += shift;
        Para->Pieces.push_back(p);
    }
    Para->Lines.push_back(l);
    LineTop += l.Height;
    Line.clear();
    X = LeftIndent;
}

QString TRVLayout::TParaBuilder::PieceText(const TRVPiece &P) const
{
    if (P.Kind == TRVPiece::pkText && P.Run >= 0 && P.Run < int(Para->Runs.size()))
        return Para->Runs[size_t(P.Run)].PieceText(P);
    if (P.Kind == TRVPiece::pkRect && P.ItemNo >= 0)
        return ControlLineText(Items.Item(P.ItemNo));
    return QString();
}

QString TRVLayout::TParaBuilder::GluedText(const TRVPiece &P) const
{
    QString text = PieceText(P);
    if (text.isEmpty() && IsBox(P, Items) && P.Kind != TRVPiece::pkTable)
        text = BoxChar;
    return text;
}

bool TRVLayout::TParaBuilder::MoveGluedTail(QStringView Next)
{
    // From the line's end backwards: the pieces the run goes through, and
    // where it starts in the first of them (0: the whole piece).
    size_t from = Line.size();
    qsizetype cut = 0;
    QString right = Next.toString();
    while (from > 0) {
        const TRVPiece &p = Line[from - 1];
        const QString text = GluedText(p);
        // A piece of one character ("/" between two values) is judged with
        // what stands before it.
        const QString left = text.size() < 2 && from > 1 ? GluedText(Line[from - 2]) + text : text;
        if (!Glued(left, right))
            break;
        // A box moves whole.
        const qsizetype start = p.Kind == TRVPiece::pkText ? GluedRunStart(text, text.size()) : 0;
        --from;
        if (start > 0) {
            cut = start;
            break;
        }
        right.prepend(text);
    }
    if (from == Line.size() || (from == 0 && cut == 0))
        return false;
    std::vector<TRVPiece> tail(Line.begin() + std::ptrdiff_t(from), Line.end());
    Line.erase(Line.begin() + std::ptrdiff_t(from) + (cut > 0 ? 1 : 0), Line.end());
    if (cut > 0) {
        // The run's piece is cut where the glued run starts: the words
        // before it stay, the run goes.
        TRVPiece &head = Line.back();
        const TRVRun &run = Para->Runs[size_t(head.Run)];
        const int headWidth =
            int(std::ceil(QFontMetricsF(run.Font).horizontalAdvance(run.Text.mid(head.TextStart, cut))));
        TRVPiece &moved = tail.front();
        moved.TextStart = head.TextStart + int(cut);
        moved.TextLength = head.TextLength - int(cut);
        moved.Width = qMax(0, head.Width - headWidth);
        head.TextLength = int(cut);
        head.Width = headWidth;
    }
    FinishLine();
    for (TRVPiece &p : tail) {
        p.X = X;
        X += p.Width;
        Line.push_back(p);
    }
    return true;
}

void TRVLayout::TParaBuilder::AddText(TRVItem &Item, int N)
{
    const int fi = Ctx.FontIndex(Item.StyleNo);
    const TFontInfo &fs = TextStyleOf(Ctx.Style, Item.StyleNo);
    const QFontMetrics &fm = Ctx.Metrics[size_t(fi)];
    const int vshift = fs.VShift * fm.height() / 100;
    // One character drawn for each stored one: offsets into the run are
    // offsets into the item's text.
    const QString text = Ctx.Set->SymbolSigns[size_t(fi)] ? SymbolSigns(Item.ItemText) : Item.ItemText;
    if (text.isEmpty()) {
        TRVPiece p;
        p.Kind = TRVPiece::pkRect;
        p.ItemNo = N;
        p.X = X;
        p.Ascent = fm.ascent() + vshift;
        p.Descent = fm.descent() - vshift;
        Line.push_back(p);
        return;
    }
    TRVRun run;
    run.Text = text;
    run.Font = Ctx.Fonts[size_t(fi)];
    run.RightToLeft = text.isRightToLeft();
    run.Shift = vshift;
    run.Color = RVToQColor(fs.Color);
    if (fs.BackColor != rvcolors::clNone)
        run.BackColor = RVToQColor(fs.BackColor);
    const int runNo = int(Para->Runs.size());
    Para->Runs.push_back(std::move(run));
    // Shaped here only to be broken into lines: the glyphs are let go with
    // the layout, so that a text of many runs does not keep them all.
    QTextLayout tl(text, Ctx.Fonts[size_t(fi)]);
    QTextOption option;
    option.setWrapMode(NoWrap ? QTextOption::NoWrap : QTextOption::WordWrap);
    tl.setTextOption(option);
    tl.beginLayout();
    while (true) {
        QTextLine tline = tl.createLine();
        if (!tline.isValid())
            break;
        int room = Right - X;
        tline.setLineWidth(qMax(1, room));
        // A first word that does not fit after other pieces starts the next
        // line instead.
        if (!Line.empty() && !NoWrap && tline.naturalTextWidth() > room) {
            BreakBefore(QStringView(text).mid(tline.textStart()));
            room = Right - X;
            tline.setLineWidth(qMax(1, room));
        } else if (const int end = tline.textStart() + tline.textLength(); !NoWrap && end < text.size()) {
            // The break falls where the line may not break (",000" after a
            // control showing "2" breaks after its comma): the line ends
            // before the glued run instead, or, when the run started on the
            // pieces before this text, they go to the next line with it.
            QString left = text.mid(tline.textStart(), end - tline.textStart());
            if (tline.textStart() == 0 && !Line.empty())
                left.prepend(GluedText(Line.back()));
            if (Glued(left, QStringView(text).mid(end))) {
                const qsizetype start = qMax<qsizetype>(tline.textStart(), GluedRunStart(text, end));
                if (start > tline.textStart()) {
                    const qreal before = QFontMetricsF(Ctx.Fonts[size_t(fi)])
                                             .horizontalAdvance(text.mid(tline.textStart(), start - tline.textStart()));
                    tline.setLineWidth(qMax<qreal>(1, qMin<qreal>(room, before + 0.5)));
                    // No break before the run: the run is wider than a line
                    // and is broken where it must be.
                    if (tline.textStart() + tline.textLength() > start || tline.textLength() == 0)
                        tline.setLineWidth(qMax(1, room));
                } else if (tline.textStart() == 0 && !Line.empty() && MoveGluedTail(text)) {
                    room = Right - X;
                    tline.setLineWidth(qMax(1, room));
                }
            }
        }
        tline.setPosition(QPointF(0, 0));
        TRVPiece p;
        p.Kind = TRVPiece::pkText;
        p.ItemNo = N;
        p.X = X;
        p.Width = int(std::ceil(tline.horizontalAdvance()));
        p.Ascent = qRound(tline.ascent()) + vshift;
        p.Descent = qRound(tline.descent()) - vshift;
        p.Run = runNo;
        p.TextStart = tline.textStart();
        p.TextLength = tline.textLength();
        Line.push_back(p);
        X += p.Width;
        if (tline.textStart() + tline.textLength() < text.size())
            FinishLine();
    }
    tl.endLayout();
}

void TRVLayout::TParaBuilder::AddBreak(TRVBreakItemInfo &Break, int N)
{
    if (!Line.empty())
        FinishLine();
    TRVPiece p;
    p.Kind = TRVPiece::pkBreak;
    p.ItemNo = N;
    p.X = LeftIndent;
    p.Width = Right - LeftIndent;
    p.Ascent = BreakMargin + qMax(1, Break.LineWidth);
    p.Descent = BreakMargin;
    Line.push_back(p);
    FinishLine();
}

void TRVLayout::TParaBuilder::AddTable(TRVTableItemInfo &Table, int N)
{
    if (!Line.empty())
        FinishLine();
    auto table = Ctx.LayOutTable(Table, Right - LeftIndent);
    TRVPiece p;
    p.Kind = TRVPiece::pkTable;
    p.ItemNo = N;
    p.X = LeftIndent;
    p.Width = table->Width;
    p.Ascent = table->Height;
    p.Descent = 0;
    p.Table = int(Para->Tables.size());
    Para->Tables.push_back(std::move(table));
    Line.push_back(p);
    FinishLine();
}

bool TRVLayout::TParaBuilder::AddMarkerText(TRVMarkerItemInfo &Marker, int N, TRVPiece &P, int &W, int &H)
{
    const TRVListLevel *lv = ListLevelOf(Ctx.Style, Marker);
    const QString text = Ctx.Owner.FMarkerTexts.value(&Marker);
    if (lv && (lv->ListType == TRVListType::Picture) && !lv->Picture.Image.isNull()) {
        P.Run = int(Para->Images.size());
        Para->Images.push_back(lv->Picture.Image);
        W = lv->Picture.Image.width();
        H = lv->Picture.Image.height();
        return false;
    }
    if (lv && (lv->ListType == TRVListType::ImageList || lv->ListType == TRVListType::ImageListCounter)
        && lv->ImageList && lv->ImageIndex >= 0 && lv->ImageIndex < lv->ImageList->Count()) {
        P.Run = int(Para->Images.size());
        Para->Images.push_back(lv->ImageList->Images[lv->ImageIndex]);
        W = lv->ImageList->Width;
        H = lv->ImageList->Height;
        return false;
    }
    if (text.isEmpty())
        return false;
    TFontInfo fi;
    if (lv) {
        fi.FontName = lv->Font.Name;
        fi.Size = lv->Font.Size;
        fi.Style = lv->Font.Style;
        fi.Color = lv->Font.Color;
    }
    TRVRun run;
    run.Text = text;
    run.Font = FontOf(fi, Ctx.PixelsPerInch);
    run.RightToLeft = text.isRightToLeft();
    run.Color = RVToQColor(fi.Color);
    QTextLayout tl(text, run.Font);
    tl.beginLayout();
    QTextLine tline = tl.createLine();
    tline.setLineWidth(UnwrappedWidth);
    tline.setPosition(QPointF(0, 0));
    tl.endLayout();
    P.Kind = TRVPiece::pkText;
    P.Run = int(Para->Runs.size());
    P.TextStart = 0;
    P.TextLength = int(text.size());
    P.X = X;
    P.Width = int(std::ceil(tline.horizontalAdvance()));
    P.Ascent = qRound(tline.ascent());
    P.Descent = qRound(tline.descent());
    Para->Runs.push_back(std::move(run));
    Line.push_back(P);
    X += P.Width;
    if (MarkerTextLeft >= 0 && N == First)
        X = qMax(X, MarkerTextLeft);
    return true;
}

void TRVLayout::TParaBuilder::AddTab(TRVTabItemInfo &Tab, int N)
{
    ResolveTab();
    const QFontMetrics &fm = Ctx.Metrics[size_t(Ctx.FontIndex(Tab.TextStyleNo))];
    const TRVTabInfo *stop = nullptr;
    for (const TRVTabInfo &tab : Ps.Tabs)
        if (tab.Position > X) {
            stop = &tab;
            break;
        }
    int position = stop ? stop->Position : (X / DefaultTabWidth + 1) * DefaultTabWidth;
    if (position > Right && !Line.empty() && !NoWrap) {
        FinishLine();
        position = X;
        stop = nullptr;
    }
    TRVPiece p;
    p.Kind = TRVPiece::pkRect;
    p.ItemNo = N;
    p.X = X;
    p.Ascent = fm.ascent();
    p.Descent = fm.descent();
    if (stop && stop->Align != TRVTabAlign::Left) {
        PendingTab = int(Line.size());
        PendingStop = position;
        PendingAlign = stop->Align;
        PendingLeader = stop->Leader;
        Line.push_back(p);
        return;
    }
    p.Width = qMax(0, position - X);
    if (stop)
        AddLeader(p, stop->Leader);
    Line.push_back(p);
    X += p.Width;
}

void TRVLayout::TParaBuilder::ResolveTab()
{
    const int n = PendingTab;
    PendingTab = -1;
    // A tab that went to the next line with a glued run is left as it is.
    if (n < 0 || n >= int(Line.size()))
        return;
    TRVPiece &tab = Line[size_t(n)];
    int textRight = tab.X + tab.Width;
    for (size_t k = size_t(n) + 1; k < Line.size(); ++k)
        textRight = qMax(textRight, Line[k].X + Line[k].Width);
    const int text = textRight - (tab.X + tab.Width);
    const int end = PendingAlign == TRVTabAlign::Center ? PendingStop + text - text / 2 : PendingStop;
    int shift = qMax(0, end - textRight);
    // A wrapping line does not grow past its right edge for it.
    if (!NoWrap)
        shift = qMin(shift, qMax(0, Right - textRight));
    tab.Width += shift;
    for (size_t k = size_t(n) + 1; k < Line.size(); ++k)
        Line[k].X += shift;
    X += shift;
    AddLeader(tab, PendingLeader);
}

void TRVLayout::TParaBuilder::AddLeader(TRVPiece &Tab, const QString &Leader)
{
    if (Leader.isEmpty() || Tab.Width <= 0)
        return;
    const auto &tab = static_cast<const TRVTabItemInfo &>(Items.Item(Tab.ItemNo));
    const int fi = Ctx.FontIndex(tab.TextStyleNo);
    const qreal one = QFontMetricsF(Ctx.Fonts[size_t(fi)]).horizontalAdvance(Leader);
    // A leader of no width would need no end of copies.
    if (!(one > 0))
        return;
    const int count = int(std::min<qreal>(std::floor(Tab.Width / one), std::numeric_limits<int>::max()));
    if (count <= 0)
        return;
    TRVRun run;
    run.Text = Leader;
    run.Copies = count;
    run.CopyWidth = one;
    run.Font = Ctx.Fonts[size_t(fi)];
    run.Color = RVToQColor(TextStyleOf(Ctx.Style, tab.TextStyleNo).Color);
    Tab.Run = int(Para->Runs.size());
    Para->Runs.push_back(std::move(run));
}

void TRVLayout::TParaBuilder::MeasureBox(TRVItem &Item, TRVPiece &P, int &W, int &H, int &Spacing, bool &Middle,
                                         int &Descent)
{
    switch (Item.StyleNo) {
    case rvsPicture:
    case rvsHotPicture: {
        auto &g = static_cast<TRVGraphicItemInfo &>(Item);
        W = g.ImageWidth > 0 ? g.ImageWidth : g.Picture.Image.width();
        H = g.ImageHeight > 0 ? g.ImageHeight : g.Picture.Image.height();
        Spacing = qMax(0, g.Spacing);
        Middle = g.VAlign == TRVVAlign::Middle;
        if (!g.Picture.Image.isNull()) {
            P.Run = int(Para->Images.size());
            Para->Images.push_back(g.Picture.Image);
        }
        break;
    }
    case rvsBullet:
    case rvsHotspot: {
        auto &b = static_cast<TRVBulletItemInfo &>(Item);
        if (b.ImageList) {
            W = b.ImageList->Width;
            H = b.ImageList->Height;
            if (b.ImageIndex >= 0 && b.ImageIndex < b.ImageList->Count()) {
                P.Run = int(Para->Images.size());
                Para->Images.push_back(b.ImageList->Images[b.ImageIndex]);
            }
        }
        Spacing = qMax(0, b.Spacing);
        Middle = b.VAlign == TRVVAlign::Middle;
        break;
    }
    case rvsQVKControl: {
        auto &c = static_cast<TQVKRVControlItemInfo &>(Item);
        if (c.Style() != &Ctx.Style) {
            c.SetStyle(&Ctx.Style);
            c.ApplyTextStyle();
        }
        if (c.PercentWidth > 0 && c.Control()) {
            const int share =
                std::max(1, (Right - LeftIndent) * std::min(c.PercentWidth, 100) / 100 - 2 * std::max(0, c.Spacing));
            if (auto *host = dynamic_cast<IRVHostedControl *>(c.Control()))
                host->SetShareWidth(share);
            else
                c.Control()->setProperty("size", QSize(share, ControlSize(c).height()));
        }
        const QSize s = ControlSize(c);
        W = s.width();
        H = s.height();
        Spacing = qMax(0, c.Spacing);
        Middle = c.VAlign == TRVVAlign::Middle;
        // A control that says where its text baseline is sits lower by that
        // much, so that its text lines up with the text around it.
        Descent = ControlBaselineDescent(c);
        break;
    }
    case rvsQVKSymbol: {
        auto &s = static_cast<TQVKRVSymbolItemInfo &>(Item);
        if (s.Style() != &Ctx.Style || (s.Equation() && s.Equation()->Font().PixelsPerInch != Ctx.PixelsPerInch)) {
            s.SetStyle(&Ctx.Style);
            s.ApplyTextStyle(Ctx.PixelsPerInch);
        }
        W = s.Width();
        H = s.Height();
        Descent = s.Descent();
        break;
    }
    default:
        break;
    }
}

void TRVLayout::TParaBuilder::AddBox(TRVItem &Item, int N, TRVPiece &P, int W, int H, int Spacing, bool Middle,
                                     int Descent)
{
    // A picture-like item: its box is its size plus spacing on all sides.
    auto &rect = static_cast<TRVRectItemInfo &>(Item);
    const int boxW = W + 2 * Spacing, boxH = H + 2 * Spacing;
    if (X + boxW > Right && !Line.empty() && !NoWrap)
        BreakBefore(ControlLineText(Item));
    P.X = X;
    P.Width = boxW;
    if (Middle) {
        // Centred on the middle of the lower-case letters of text style 0.
        const int mid = Ctx.Metrics[0].xHeight() / 2;
        P.Ascent = boxH / 2 + mid;
        P.Descent = boxH - P.Ascent;
    } else {
        P.Descent = Spacing + Descent;
        P.Ascent = boxH - P.Descent;
    }
    if (rect.VShift != 0) {
        const int shift = rect.VShiftAbs ? rect.VShift : rect.VShift * boxH / 100;
        P.Ascent += shift;
        P.Descent -= shift;
    }
    Line.push_back(P);
    X += boxW;
    if (MarkerTextLeft >= 0 && N == First)
        X = qMax(X, MarkerTextLeft);
}

bool TRVLayout::IsBox(const TRVPiece &Piece, const TRVItemContainer &Items)
{
    if (Piece.Kind == TRVPiece::pkTable)
        return true;
    if (Piece.Kind != TRVPiece::pkRect || Piece.ItemNo < 0 || Piece.ItemNo >= Items.Count())
        return false;
    // Text wraps and a tab stops at the edge; an empty text item is a
    // zero-width place holder.
    const int kind = Items.Item(Piece.ItemNo).StyleNo;
    return kind < 0 && kind != rvsTab;
}

std::unique_ptr<TRVParaLayout> TRVLayout::TParaBuilder::Finish()
{
    if (!Line.empty() || Para->Lines.empty())
        FinishLine();
    Para->Height = LineTop + Para->SpaceAfter;
    for (const TRVPiece &p : Para->Pieces) {
        Para->ContentRight = qMax(Para->ContentRight, p.X + p.Width);
        if (p.Kind == TRVPiece::pkTable || Items.Item(p.ItemNo).StyleNo == rvsQVKControl)
            Para->HasControls = true;
        if (IsBox(p, Items))
            Para->BoxRight = qMax(Para->BoxRight, p.X + p.Width);
    }
    return std::move(Para);
}

std::unique_ptr<TRVParaLayout> TRVLayout::TContext::LayOutPara(TRVItemContainer &Items, int First, int Count,
                                                               int Width)
{
    TParaBuilder b(*this, Items, First, Count, Width);
    for (int n = First; n < First + Count; ++n) {
        TRVItem &item = Items.Item(n);
        if (n > First && !item.SameAsPrev)
            b.FinishLine();
        if (item.IsText()) {
            b.AddText(item, n);
            continue;
        }
        switch (item.StyleNo) {
        case rvsBreak:
            b.AddBreak(static_cast<TRVBreakItemInfo &>(item), n);
            continue;
        case rvsTable:
            b.AddTable(static_cast<TRVTableItemInfo &>(item), n);
            continue;
        case rvsTab:
            b.AddTab(static_cast<TRVTabItemInfo &>(item), n);
            continue;
        default:
            break;
        }
        TRVPiece p;
        p.Kind = TRVPiece::pkRect;
        p.ItemNo = n;
        int w = 0, h = 0, spacing = 0, descent = 0;
        bool middle = false;
        if (item.StyleNo == rvsListMarker) {
            if (b.AddMarkerText(static_cast<TRVMarkerItemInfo &>(item), n, p, w, h))
                continue;
        } else {
            b.MeasureBox(item, p, w, h, spacing, middle, descent);
        }
        b.AddBox(item, n, p, w, h, spacing, middle, descent);
    }
    return b.Finish();
}

std::unique_ptr<TRVTableLayout> TRVLayout::TContext::LayOutTable(TRVTableItemInfo &T, int Width)
{
    auto table = std::make_unique<TRVTableLayout>();
    const int rows = T.RowCount(), cols = T.ColCount();
    const int border = qMax(0, T.BorderWidth), cellBorder = qMax(0, T.CellBorderWidth);
    const int hs = qMax(0, T.CellHSpacing), vs = qMax(0, T.CellVSpacing);
    const int pad = qMax(0, T.CellPadding);
    const int frame = 2 * (pad + cellBorder);
    if (rows == 0 || cols == 0) {
        table->Width = 2 * border;
        table->Height = 2 * border;
        return table;
    }
    // Column widths: a fixed width where a single-column cell asks for one,
    // else the widest unwrapped content; shrunk in proportion when the table
    // is wider than the room it has, widened to a width the table asks for.
    std::vector<int> want(size_t(cols), 0);
    std::vector<bool> fixed(size_t(cols), false);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            TRVTableCellData *cell = T.Cell(r, c);
            if (!cell || cell->ColSpan != 1)
                continue;
            if (cell->BestWidth > 0) {
                want[size_t(c)] = qMax(want[size_t(c)], cell->BestWidth);
                fixed[size_t(c)] = true;
                continue;
            }
            TRVContainerLayout old, probe;
            LayOut(cell->Items, UnwrappedWidth, old, probe, nullptr);
            want[size_t(c)] = qMax(want[size_t(c)], probe.ContentWidth + frame);
        }
    for (int &w : want)
        w = qMax(w, frame + 4);
    const int chrome = 2 * border + (cols + 1) * hs;
    int total = chrome;
    for (int w : want)
        total += w;
    int target = total;
    if (T.BestWidth > 0)
        target = T.BestWidth;
    else if (T.BestWidth < 0)
        target = Width * qMin(100, -T.BestWidth) / 100;
    target = qMin(target, qMax(chrome + cols, Width));
    if (target != total) {
        // Free columns take the difference; fixed ones only when all are fixed.
        int freeSum = 0;
        for (int c = 0; c < cols; ++c)
            if (!fixed[size_t(c)])
                freeSum += want[size_t(c)];
        const bool allFixed = freeSum == 0;
        if (allFixed)
            for (int w : want)
                freeSum += w;
        const int diff = target - total;
        int given = 0, last = -1;
        for (int c = 0; c < cols; ++c) {
            if (!allFixed && fixed[size_t(c)])
                continue;
            const int d = int(qint64(diff) * want[size_t(c)] / qMax(1, freeSum));
            want[size_t(c)] = qMax(1, want[size_t(c)] + d);
            given += d;
            last = c;
        }
        if (last >= 0)
            want[size_t(last)] = qMax(1, want[size_t(last)] + diff - given);
    }
    std::vector<int> colX(size_t(cols) + 1);
    colX[0] = border + hs;
    for (int c = 0; c < cols; ++c)
        colX[size_t(c) + 1] = colX[size_t(c)] + want[size_t(c)] + hs;
    table->Width = colX[size_t(cols)] + border;

    // Cell contents at their widths, then row heights: single-row cells
    // first, then spanning cells grow the last row they cover.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            TRVTableCellData *cell = T.Cell(r, c);
            if (!cell)
                continue;
            TRVCellLayout cl;
            cl.Row = r;
            cl.Col = c;
            cl.Cell = cell;
            const int lastCol = qMin(cols, c + qMax(1, cell->ColSpan));
            const int w = colX[size_t(lastCol)] - hs - colX[size_t(c)];
            TRVContainerLayout old;
            LayOut(cell->Items, qMax(1, w - frame), old, cl.Content, nullptr);
            cl.Rect = QRect(colX[size_t(c)], 0, w, qMax(cl.Content.Height + frame, cell->BestHeight));
            table->Cells.push_back(std::move(cl));
        }
    std::vector<int> rowH(size_t(rows), 0);
    for (const TRVCellLayout &cl : table->Cells)
        if (qMax(1, cl.Cell->RowSpan) == 1)
            rowH[size_t(cl.Row)] = qMax(rowH[size_t(cl.Row)], cl.Rect.height());
    for (const TRVCellLayout &cl : table->Cells) {
        const int span = qMin(rows - cl.Row, qMax(1, cl.Cell->RowSpan));
        if (span == 1)
            continue;
        int have = (span - 1) * vs;
        for (int r = cl.Row; r < cl.Row + span; ++r)
            have += rowH[size_t(r)];
        if (have < cl.Rect.height())
            rowH[size_t(cl.Row + span - 1)] += cl.Rect.height() - have;
    }
    std::vector<int> rowY(size_t(rows) + 1);
    rowY[0] = border + vs;
    for (int r = 0; r < rows; ++r)
        rowY[size_t(r) + 1] = rowY[size_t(r)] + rowH[size_t(r)] + vs;
    table->Height = rowY[size_t(rows)] + border;
    for (TRVCellLayout &cl : table->Cells) {
        const int span = qMin(rows - cl.Row, qMax(1, cl.Cell->RowSpan));
        const int h = rowY[size_t(cl.Row + span)] - vs - rowY[size_t(cl.Row)];
        cl.Rect = QRect(cl.Rect.x(), rowY[size_t(cl.Row)], cl.Rect.width(), h);
        TRVCellVAlign va = cl.Cell->VAlign;
        if (va == TRVCellVAlign::Default)
            va = T.Rows[size_t(cl.Row)].VAlign;
        int dy = 0;
        const int room = h - frame - cl.Content.Height;
        if (va == TRVCellVAlign::Middle)
            dy = room / 2;
        else if (va == TRVCellVAlign::Bottom)
            dy = room;
        cl.ContentOffset = QPoint(cl.Rect.x() + pad + cellBorder, cl.Rect.y() + pad + cellBorder + qMax(0, dy));
    }
    return table;
}

// ---- the document ----

TRVLayout::TRVLayout() = default;
TRVLayout::~TRVLayout() = default;

void TRVLayout::Clear()
{
    FRoot = TRVContainerLayout();
    FJumps.clear();
    FJumpIndex.clear();
    FItems = nullptr;
}

void TRVLayout::BuildMarkers(TRVItemContainer &Items)
{
    FMarkerTexts.clear();
    if (!FStyle || FStyle->ListStyles.isEmpty())
        return;
    // Counters per list and level, in document order; a marker that resets
    // starts again from its own start value, and a level resets the levels
    // below it when it counts.
    QHash<int, std::vector<int>> counters;
    RVForEachItem(Items, [&](TRVItem &item, TRVItemContainer &, int) {
        if (item.StyleNo != rvsListMarker)
            return;
        auto &m = static_cast<TRVMarkerItemInfo &>(item);
        const TRVListLevel *lv = ListLevelOf(*FStyle, m);
        if (!lv)
            return;
        const auto &levels = FStyle->ListStyles[m.ListNo].Levels;
        std::vector<int> &c = counters[m.ListNo];
        c.resize(size_t(levels.size()), 0);
        const int level = qBound(0, m.Level, int(levels.size()) - 1);
        if (m.Reset || c[size_t(level)] == 0)
            c[size_t(level)] = (m.Reset ? m.StartFrom : 1);
        else
            ++c[size_t(level)];
        for (size_t below = size_t(level) + 1; below < c.size(); ++below)
            if (levels[qsizetype(below)].Options & rvloLevelReset)
                c[below] = 0;
        QString text;
        switch (lv->ListType) {
        case TRVListType::Bullet: {
            text = lv->FormatString;
            // The bullet of the Symbol face is the middle dot's byte.
            if (text == QStringLiteral("\u00B7") && lv->Font.Name.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0)
                text = QStringLiteral("\u2022");
            break;
        }
        case TRVListType::UnicodeBullet: text = lv->FormatStringW.isEmpty() ? lv->FormatString : lv->FormatStringW; break;
        case TRVListType::Picture:
        case TRVListType::ImageList: break;
        default: {
            text = lv->FormatStringW.isEmpty() ? lv->FormatString : lv->FormatStringW;
            if (text.isEmpty())
                text = QStringLiteral("%%1:s.").arg(level);
            // "%N:s" stands for the counter of level N.
            for (int n = 0; n < int(levels.size()) && n < int(c.size()); ++n)
                text.replace(QStringLiteral("%%1:s").arg(n),
                             n <= level ? CounterText(levels[n].ListType, qMax(1, c[size_t(n)])) : QString());
            break;
        }
        }
        if (IsCounted(lv->ListType) || !text.isEmpty())
            FMarkerTexts.insert(&item, text);
    });
}

void TRVLayout::CollectJumps(TRVItemContainer &Items, int From)
{
    if (From <= 0) {
        FJumps.clear();
        FJumpIndex.clear();
    }
    while (!FJumps.empty() && FJumps.back().TopItemNo >= From) {
        FJumpIndex.remove(FJumps.back().Item);
        FJumps.pop_back();
    }
    for (int i = qMax(0, From); i < Items.Count(); ++i) {
        TRVItem &top = Items.Item(i);
        const auto add = [&](TRVItem &item, TRVItemContainer &owner, int index) {
            if (!IsHot(item, *FStyle))
                return;
            FJumpIndex.insert(&item, int(FJumps.size()));
            FJumps.push_back(THit{&item, &owner, index, i});
        };
        add(top, Items, i);
        if (top.StyleNo == rvsTable)
            for (auto &row : static_cast<TRVTableItemInfo &>(top).Rows)
                for (auto &cell : row.Cells)
                    if (cell)
                        RVForEachItem(cell->Items, add);
    }
}

int TRVLayout::Format(TRVItemContainer &Items, const TRVStyle &Style, int Width, int PixelsPerInch)
{
    Width = qMax(1, Width);
    const size_t styleKey = StyleKeyOf(Style);
    if (FItems != &Items || FStyle != &Style || FStyleKey != styleKey || FPixelsPerInch != PixelsPerInch)
        FRoot = TRVContainerLayout();
    FItems = &Items;
    FStyle = &Style;
    FStyleKey = styleKey;
    FPixelsPerInch = PixelsPerInch;
    BuildMarkers(Items);
    TContext ctx(*this, Style, PixelsPerInch);
    TRVContainerLayout fresh;
    int reformatted = 0;
    ctx.LayOut(Items, Width, FRoot, fresh, &reformatted);
    FRoot = std::move(fresh);
    CollectJumps(Items);
    return reformatted;
}

int TRVLayout::FormatFrom(TRVItemContainer &Items, const TRVStyle &Style, int Width, int KeepBefore,
                          int PixelsPerInch)
{
    Width = qMax(1, Width);
    if (KeepBefore <= 0 || KeepBefore > Items.Count() || FItems != &Items || FStyle != &Style
        || FPixelsPerInch != PixelsPerInch || FRoot.Width != Width || !Style.ListStyles.isEmpty()
        || FStyleKey != StyleKeyOf(Style))
        return Format(Items, Style, Width, PixelsPerInch);
    // The kept paragraphs: those that end before KeepBefore, and not the
    // one that the item at KeepBefore continues.
    auto &paras = FRoot.Paras;
    size_t keep = size_t(std::partition_point(paras.begin(), paras.end(),
                                              [&](const std::unique_ptr<TRVParaLayout> &p) {
                                                  return p->FirstItem + p->ItemCount <= KeepBefore;
                                              })
                         - paras.begin());
    if (keep > 0) {
        const TRVParaLayout &last = *paras[keep - 1];
        const int end = last.FirstItem + last.ItemCount;
        if (end == KeepBefore && end < Items.Count()) {
            const TRVItem &next = Items.Item(end);
            const bool continues = !Items.Item(last.FirstItem).OccupiesFullLine() && !next.OccupiesFullLine()
                                   && (next.SameAsPrev || next.BR);
            if (continues)
                --keep;
        }
    }
    // The items are the same, but a control among them may have been
    // resized or replaced since (refreshing a page's controls does that
    // between adding items and laying them out), and a table's cells may
    // hold such controls. Only paragraphs with controls or tables can change
    // so, and they are few: one whose key moved goes through Format, which
    // lays out again what changed and keeps the rest.
    FMarkerTexts.clear();
    TContext ctx(*this, Style, PixelsPerInch);
    auto &controls = FRoot.ControlParas;
    for (const int no : controls) {
        if (size_t(no) >= keep)
            break;
        const TRVParaLayout &para = *paras[size_t(no)];
        if (ctx.ParaKey(Items, para.FirstItem, para.ItemCount) != para.Key)
            return Format(Items, Style, Width, PixelsPerInch);
    }
    const int from = keep > 0 ? paras[keep - 1]->FirstItem + paras[keep - 1]->ItemCount : 0;
    paras.resize(keep);
    while (!controls.empty() && size_t(controls.back()) >= keep)
        controls.pop_back();
    TRVContainerLayout none;
    none.Width = -1;
    int reformatted = 0;
    ctx.LayOut(Items, Width, none, FRoot, &reformatted, from);
    CollectJumps(Items, from);
    return reformatted;
}

// ---- walking ----

namespace {

bool WalkContainer(const TRVContainerLayout &C, TRVItemContainer &Items, QPoint Origin, int TopItem, bool InCell,
                   const QRect &Clip, const std::function<bool(const TRVPlacedPiece &)> &Visit,
                   bool ControlsOnly = false)
{
    const size_t count = ControlsOnly ? C.ControlParas.size() : C.Paras.size();
    for (size_t n = 0; n < count; ++n) {
        const auto &para = C.Paras[ControlsOnly ? size_t(C.ControlParas[n]) : n];
        const int top = Origin.y() + para->Top;
        if (!Clip.isEmpty() && (top + para->Height <= Clip.top() || top > Clip.bottom()))
            continue;
        for (const TRVLine &line : para->Lines) {
            for (int k = line.FirstPiece; k < line.FirstPiece + line.PieceCount; ++k) {
                const TRVPiece &piece = para->Pieces[size_t(k)];
                TRVItem *item = Items.ItemOrNull(piece.ItemNo);
                // Items changed without a new layout: what no longer fits
                // the piece is skipped rather than drawn as something else.
                if (!item || (piece.Kind == TRVPiece::pkTable && item->StyleNo != rvsTable)
                    || (piece.Kind == TRVPiece::pkBreak && item->StyleNo != rvsBreak))
                    continue;
                TRVPlacedPiece placed;
                placed.Piece = &piece;
                placed.Para = para.get();
                placed.Item = item;
                placed.Container = &Items;
                placed.TopItemNo = InCell ? TopItem : piece.ItemNo;
                placed.Origin = Origin;
                placed.InCell = InCell;
                placed.Baseline = top + line.Top + line.Baseline;
                placed.Rect = QRect(Origin.x() + piece.X, placed.Baseline - piece.Ascent, piece.Width,
                                    piece.Ascent + piece.Descent);
                placed.LineRect = QRect(Origin.x() + piece.X, top + line.Top, piece.Width, line.Height);
                if (!Visit(placed))
                    return false;
                if (piece.Kind == TRVPiece::pkTable && piece.Table >= 0) {
                    const TRVTableLayout &t = *para->Tables[size_t(piece.Table)];
                    for (const TRVCellLayout &cell : t.Cells)
                        if (!WalkContainer(cell.Content, cell.Cell->Items, placed.Rect.topLeft() + cell.ContentOffset,
                                           placed.TopItemNo, true, Clip, Visit, ControlsOnly))
                            return false;
                }
            }
        }
    }
    return true;
}

} // namespace

void TRVLayout::ForEachPiece(const std::function<bool(const TRVPlacedPiece &)> &Visit, const QRect &Clip) const
{
    if (FItems)
        WalkContainer(FRoot, *FItems, QPoint(0, 0), -1, false, Clip, Visit);
}

void TRVLayout::ForEachControlPiece(const std::function<bool(const TRVPlacedPiece &)> &Visit) const
{
    if (FItems)
        WalkContainer(FRoot, *FItems, QPoint(0, 0), -1, false, QRect(), Visit, true);
}

TRVLayout::THit TRVLayout::ItemAt(const QPoint &Point) const
{
    THit hit;
    ForEachPiece(
        [&](const TRVPlacedPiece &p) {
            if (p.Piece->Kind == TRVPiece::pkTable || !p.LineRect.contains(Point))
                return true;
            hit = THit{p.Item, p.Container, p.Piece->ItemNo, p.TopItemNo};
            return false;
        },
        QRect(Point, QSize(1, 1)));
    return hit;
}

QRect TRVLayout::ItemRect(int ItemNo) const
{
    QRect r;
    for (const auto &para : FRoot.Paras) {
        if (ItemNo < para->FirstItem || ItemNo >= para->FirstItem + para->ItemCount)
            continue;
        for (const TRVLine &line : para->Lines)
            for (int k = line.FirstPiece; k < line.FirstPiece + line.PieceCount; ++k) {
                const TRVPiece &piece = para->Pieces[size_t(k)];
                if (piece.ItemNo != ItemNo)
                    continue;
                const int baseline = para->Top + line.Top + line.Baseline;
                r = r.united(QRect(piece.X, baseline - piece.Ascent, qMax(1, piece.Width),
                                   qMax(1, piece.Ascent + piece.Descent)));
            }
    }
    return r;
}
