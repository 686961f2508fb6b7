/*
 * Keeps hosted controls and inline symbols in step with a style sheet, and edits the item lists
 * and tables that hold them. Controls and symbols store a style number and a sheet pointer; a
 * changed number or the end of loading leads to ApplyTextStyle, which pushes font and colour into
 * the control or the equation. Symbols take their equation from one process-wide factory, so they
 * have no size until it is installed. Containers own their items, and RVForEachItem walks them and
 * the cells of nested tables. DeleteUnusedStyles makes that walk twice, first to mark the styles
 * in use, then to renumber them.
 */
#include "platform/richtext/RVItem.h"

#include "platform/richtext/RVDocument.h"
#include "platform/richtext/RVStyle.h"
#include "platform/richtext/RVTable.h"

#include <QCoreApplication>
#include <QFont>
#include <QPalette>
#include <QThread>
#include <QVariant>
#include <QWidget>

#include <memory>

namespace {

// The font of a text style as a hosted control takes it.
QFont ControlFont(const TFontInfo &Info)
{
    QFont font(Info.FontName);
    // QFont accepts only point sizes above 0, so a stored size of 0 or less becomes 1.
    font.setPointSize(qMax(1, Info.Size));
    font.setBold(Info.Style & fsBold);
    font.setItalic(Info.Style & fsItalic);
    font.setUnderline(Info.Style & fsUnderline);
    font.setStrikeOut(Info.Style & fsStrikeOut);
    return font;
}

// What the last text style applied made: its font, and the palette it made
// of the palette the control had. A page gives the same style to thousands
// of controls that start with the same palette; a font made from a family
// name and a palette with nine colours set were most of the work for each.
struct TLastApplied
{
    // Two independent entries share this struct: FontName, Size and Style are the key of Font,
    // while PaletteKey, PaletteMask and Color are the key of Palette. One may match while the
    // other is rebuilt.
    QString FontName;
    int Size = 0;
    unsigned Style = 0;
    QFont Font;
    qint64 PaletteKey = 0;
    QPalette::ResolveMask PaletteMask = 0;
    TColor Color = 0;
    QPalette Palette;
};

// The last applied style, on the GUI thread (fonts and palettes belong to
// it); null elsewhere. Let go of when the application object goes, so that
// no font outlives it.
TLastApplied *LastApplied()
{
    // With null the caller still works: it builds the font and the palette afresh and keeps
    // nothing.
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return nullptr;
    static std::unique_ptr<TLastApplied> kept;
    if (!kept) {
        kept = std::make_unique<TLastApplied>();
        // Registered each time the object is made, so an application object created after the
        // first one went gets a new entry and a new clean-up.
        qAddPostRoutine([] { kept.reset(); });
    }
    return kept.get();
}

} // namespace

// ---- control item ----

TQVKRVControlItemInfo::TQVKRVControlItemInfo(int TextStyleNo, const TRVStyle *Style)
    : TRVRectItemInfo(rvsQVKControl), FTextStyleNo(TextStyleNo), FStyle(Style)
{
}

TQVKRVControlItemInfo::TQVKRVControlItemInfo(QObject *Control, TRVVAlign Align, int TextStyleNo,
                                             const TRVStyle *Style)
    : TRVRectItemInfo(rvsQVKControl), FControl(Control), FTextStyleNo(TextStyleNo), FStyle(Style)
{
    VAlign = Align;
    ApplyTextStyle();
}

TQVKRVControlItemInfo::~TQVKRVControlItemInfo() { FreeControl(); }

void TQVKRVControlItemInfo::SetControl(QObject *Control)
{
    // Without this test, setting the control already hosted would delete it in FreeControl and
    // then store the dangling pointer.
    if (Control == FControl)
        return;
    FreeControl();
    FControl = Control;
    ApplyTextStyle();
}

void TQVKRVControlItemInfo::FreeControl()
{
    // FControl is a QPointer, so a control that something else deleted reads as null here and is
    // not deleted twice.
    delete FControl;
    FControl = nullptr;
}

QObject *TQVKRVControlItemInfo::TakeControl()
{
    QObject *control = FControl.data();
    FControl = nullptr;
    return control;
}

void TQVKRVControlItemInfo::SetTextStyleNo(int Value)
{
    if (Value == FTextStyleNo)
        return;
    // The number is kept even when no control or sheet is there yet; SetControl and AfterLoading
    // apply it later.
    FTextStyleNo = Value;
    ApplyTextStyle();
}

// Works in three steps: get the font, leave early if a widget already shows this style, then set
// font and colours. The font and the recoloured palette are taken from the last applied style when
// their keys match. Objects that are not widgets are served through their "font" and "palette"
// properties.
void TQVKRVControlItemInfo::ApplyTextStyle()
{
    if (!FControl || !FStyle || FTextStyleNo < 0 || FTextStyleNo >= FStyle->TextStyles.size())
        return;
    const TFontInfo &info = FStyle->TextStyles[FTextStyleNo];
    TLastApplied *last = LastApplied();
    QFont font;
    // An entry not yet filled has a null name, size 0 and style 0. A null QString equals an empty
    // one, so without the isNull test a style with an empty name and size 0 would take the unset
    // font.
    if (last && last->FontName == info.FontName && last->Size == info.Size && last->Style == info.Style
        && !last->FontName.isNull()) {
        font = last->Font;
    } else {
        font = ControlFont(info);
        if (last) {
            last->FontName = info.FontName;
            last->Size = info.Size;
            last->Style = info.Style;
            last->Font = font;
        }
    }
    auto *widget = qobject_cast<QWidget *>(FControl.data());
    QPalette palette;
    if (widget) {
        palette = widget->palette();
    } else {
        const QVariant current = FControl->property("palette");
        if (current.canConvert<QPalette>())
            palette = current.value<QPalette>();
    }
    const QColor color = RVToQColor(info.Color);
    // Setting a font or palette spreads it to every child of the control,
    // which is most of the work here; a widget that already carries both as
    // its own (placed again, or laid out once more) is left as it is.
    if (widget && widget->testAttribute(Qt::WA_SetFont) && widget->testAttribute(Qt::WA_SetPalette)
        && widget->font() == font && FControl->property("rvTextColor") == QVariant(int(info.Color))) {
        // All nine colours, three roles in three groups, must match: rvTextColor records only what
        // was set last, and the palette may have been changed since.
        bool same = true;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
                same = same && palette.color(group, role) == color;
        if (same)
            return;
    }
    if (widget)
        widget->setFont(font);
    else
        FControl->setProperty("font", font);
    // The colour as the model stores it, and as a widget's palette shows it.
    FControl->setProperty("rvTextColor", int(info.Color));
    // Key and mask are read before setColor, because changing a palette gives it a new cache key.
    // They identify the palette the control had, not the one it gets.
    const qint64 paletteKey = palette.cacheKey();
    const QPalette::ResolveMask paletteMask = palette.resolveMask();
    if (last && last->PaletteKey == paletteKey && last->PaletteMask == paletteMask && last->Color == info.Color
        && paletteKey != 0) {
        palette = last->Palette;
    } else {
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(role, color);
        if (last) {
            // Stores the key of the starting palette beside the finished result, so the next
            // control starting from the same palette in the same colour skips the nine changes.
            last->PaletteKey = paletteKey;
            last->PaletteMask = paletteMask;
            last->Color = info.Color;
            last->Palette = palette;
        }
    }
    if (widget)
        widget->setPalette(palette);
    else
        FControl->setProperty("palette", palette);
}

void TQVKRVControlItemInfo::AfterLoading(const TRVStyle *Style)
{
    FStyle = Style;
    ApplyTextStyle();
}

// ---- symbol item ----

namespace {
TRVSymbolEquationFactory &SymbolFactory()
{
    // A local static is built at first use, so the factory can be installed even while other
    // globals are still being initialised.
    static TRVSymbolEquationFactory factory;
    return factory;
}
} // namespace

void SetRVSymbolEquationFactory(TRVSymbolEquationFactory Factory) { SymbolFactory() = std::move(Factory); }
const TRVSymbolEquationFactory &RVSymbolEquationFactory() { return SymbolFactory(); }

namespace {
TRVSymbolCharMap SymbolCharMap = nullptr;
} // namespace

void SetRVSymbolCharMap(TRVSymbolCharMap Map) { SymbolCharMap = Map; }
TRVSymbolCharMap RVSymbolCharMap() { return SymbolCharMap; }

TQVKRVSymbolItemInfo::TQVKRVSymbolItemInfo(const QString &Text, int TextStyleNo, const TRVStyle *Style)
    : TRVRectItemInfo(rvsQVKSymbol), FText(Text), FTextStyleNo(TextStyleNo), FStyle(Style)
{
    ApplyTextStyle();
}

void TQVKRVSymbolItemInfo::SetText(const QString &Value)
{
    if (Value == FText)
        return;
    FText = Value;
    // EnsureEquation keeps an equation that exists, so the old one has to go before ApplyTextStyle
    // can build one from the new text.
    FEquation.reset();
    ApplyTextStyle();
}

void TQVKRVSymbolItemInfo::SetTextStyleNo(int Value)
{
    if (Value == FTextStyleNo)
        return;
    FTextStyleNo = Value;
    // Lays out at the default 96 pixels per inch; whoever measured the symbol at another
    // resolution has to call ApplyTextStyle with it again.
    ApplyTextStyle();
}

void TQVKRVSymbolItemInfo::EnsureEquation()
{
    const TRVSymbolEquationFactory &factory = RVSymbolEquationFactory();
    if (FEquation || !factory)
        return;
    try {
        FEquation = factory(FText);
    } catch (...) {
        // Any refusal of the text, whatever its kind, shows the marker.
        FEquation.reset();
    }
    // Reached after a throw and also when the factory returned null, so both count as a refusal.
    // If the marker fails as well, the item stays without an equation and the next call tries
    // again.
    if (!FEquation) {
        try {
            FEquation = factory(QStringLiteral("!!ERROR"));
        } catch (...) {
            FEquation.reset();
        }
    }
}

void TQVKRVSymbolItemInfo::ApplyTextStyle(int PixelsPerInch)
{
    EnsureEquation();
    if (!FEquation)
        return;
    // Starts from the equation's present font, so that a style number outside the sheet changes
    // nothing but the resolution.
    TKVEqFont font = FEquation->Font();
    if (FStyle && FTextStyleNo >= 0 && FTextStyleNo < FStyle->TextStyles.size()) {
        const TFontInfo &info = FStyle->TextStyles[FTextStyleNo];
        font.Name = info.FontName;
        font.Size = qMax(1, info.Size);
        font.Bold = info.Style & fsBold;
        font.Italic = info.Style & fsItalic;
        font.Underline = info.Style & fsUnderline;
        font.StrikeOut = info.Style & fsStrikeOut;
        font.Color = RVToQColor(info.Color);
    }
    font.PixelsPerInch = PixelsPerInch;
    FEquation->SetFont(font);
    CopySize();
}

void TQVKRVSymbolItemInfo::CopySize()
{
    FWidth = FEquation ? FEquation->Width() : 0;
    FHeight = FEquation ? FEquation->Height() : 0;
    FDescent = FEquation ? FEquation->Descent() : 0;
}

void TQVKRVSymbolItemInfo::AfterLoading(const TRVStyle *Style)
{
    FStyle = Style;
    ApplyTextStyle();
}

// ---- containers ----

void TRVItemContainer::Insert(int Index, std::unique_ptr<TRVItem> Item)
{
    // A negative index inserts at the front, one past the end appends.
    Index = qBound(0, Index, Count());
    FItems.insert(FItems.begin() + Index, std::move(Item));
}

void TRVItemContainer::Delete(int From, int Count)
{
    From = qBound(0, From, this->Count());
    // Count is limited after From: with five items, Delete(3, 10) removes the last two. A negative
    // From becomes 0 without shortening Count, so Delete(-2, 3) removes the first three.
    Count = qBound(0, Count, this->Count() - From);
    FItems.erase(FItems.begin() + From, FItems.begin() + From + Count);
}

std::unique_ptr<TRVItem> TRVItemContainer::Take(int Index)
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    // The item is moved out first; erase then drops only an empty slot, and the caller owns the
    // item.
    std::unique_ptr<TRVItem> item = std::move(FItems[size_t(Index)]);
    FItems.erase(FItems.begin() + Index);
    return item;
}

void TRVItemContainer::AddEmptyText(int StyleNo, int ParaNo)
{
    auto item = std::make_unique<TRVItem>(StyleNo);
    item->ParaNo = ParaNo;
    Add(std::move(item));
}

void RVForEachItem(TRVItemContainer &Container,
                   const std::function<void(TRVItem &Item, TRVItemContainer &Owner, int Index)> &Visit)
{
    for (int i = 0; i < Container.Count(); ++i) {
        TRVItem &item = Container.Item(i);
        // The item is visited before its cells and is used again afterwards, so Visit must not
        // remove it from the container.
        Visit(item, Container, i);
        if (item.StyleNo != rvsTable)
            continue;
        auto &table = static_cast<TRVTableItemInfo &>(item);
        for (auto &row : table.Rows)
            for (auto &cell : row.Cells)
                if (cell)
                    RVForEachItem(cell->Items, Visit);
    }
}

// ---- tables ----

TRVTableItemInfo::TRVTableItemInfo(int RowCount, int ColCount) : TRVItem(rvsTable)
{
    RowCount = qBound(0, RowCount, MaxRowsOrCols);
    ColCount = qBound(0, ColCount, MaxRowsOrCols);
    Rows.resize(size_t(RowCount));
    for (auto &row : Rows)
        for (int c = 0; c < ColCount; ++c)
            row.Cells.push_back(std::make_unique<TRVTableCellData>());
}

TRVTableCellData *TRVTableItemInfo::Cell(int Row, int Col) const
{
    // Null means either a position outside the table or a slot covered by a merged neighbour,
    // whose cell MergeCells has freed.
    if (Row < 0 || Row >= RowCount() || Col < 0 || Col >= int(Rows[size_t(Row)].Cells.size()))
        return nullptr;
    return Rows[size_t(Row)].Cells[size_t(Col)].get();
}

// Grows the cell at (Row, Col) to the right along its first row, then downwards while the full
// width found is available. The result can be smaller than asked: for three columns from column 0,
// a cell in column 2 with a span of its own stops the growth at two. Covered cells are destroyed,
// and their content is not moved to the origin.
void TRVTableItemInfo::MergeCells(int Row, int Col, int ColSpan, int RowSpan)
{
    TRVTableCellData *origin = Cell(Row, Col);
    if (!origin)
        return;
    const auto free = [&](int r, int c) {
        const TRVTableCellData *cell = Cell(r, c);
        return cell && cell->ColSpan == 1 && cell->RowSpan == 1;
    };
    // Cuts the request to what the table has: in four columns, a span of 5 from column 2 becomes
    // 2.
    ColSpan = qBound(1, ColSpan, ColCount() - Col);
    RowSpan = qBound(1, RowSpan, RowCount() - Row);
    // Existing span of the origin counts as its own.
    const int oldCols = origin->ColSpan, oldRows = origin->RowSpan;
    // Slots the origin already covers are null, and free would refuse them; this lets an existing
    // span be widened. Only upper bounds are tested, as the loops never go left of or above the
    // origin.
    const auto inOld = [&](int r, int c) { return r < Row + oldRows && c < Col + oldCols; };
    int cols = 1;
    while (cols < ColSpan && (inOld(Row, Col + cols) || free(Row, Col + cols)))
        ++cols;
    int rows = 1;
    while (rows < RowSpan) {
        bool ok = true;
        for (int c = Col; c < Col + cols && ok; ++c)
            ok = inOld(Row + rows, c) || free(Row + rows, c);
        if (!ok)
            break;
        ++rows;
    }
    for (int r = Row; r < Row + rows; ++r)
        for (int c = Col; c < Col + cols; ++c)
            if (r != Row || c != Col)
                Rows[size_t(r)].Cells[size_t(c)].reset();
    // A merge never shrinks a span: asking for 1 by 1 on a 2 by 2 cell leaves it 2 by 2.
    origin->ColSpan = qMax(cols, oldCols);
    origin->RowSpan = qMax(rows, oldRows);
}

// ---- documents ----

void TRVDocument::DeleteUnusedStyles()
{
    if (!Style)
        return;
    QList<bool> text(Style->TextStyles.size(), false), para(Style->ParaStyles.size(), false),
        list(Style->ListStyles.size(), false);
    const auto mark = [](QList<bool> &used, int no) {
        if (no >= 0 && no < used.size())
            used[no] = true;
    };
    RVForEachItem(Items, [&](TRVItem &item, TRVItemContainer &, int) {
        if (item.IsText())
            mark(text, item.StyleNo);
        // Items without a text style of their own answer -1, which mark ignores.
        mark(text, item.ItemTextStyleNo());
        mark(para, item.ParaNo);
        if (item.StyleNo == rvsListMarker)
            mark(list, static_cast<TRVMarkerItemInfo &>(item).ListNo);
    });
    const TRVStyle::TRenumbering map = Style->DeleteUnused(text, para, list);
    // A number outside the map or with a negative entry falls back to style 0. With the map {0,
    // -1, 1}, style 2 becomes 1 and style 1 becomes 0.
    const auto renumber = [](const QList<int> &m, int no) { return no >= 0 && no < m.size() && m[no] >= 0 ? m[no] : 0; };
    RVForEachItem(Items, [&](TRVItem &item, TRVItemContainer &, int) {
        if (item.IsText())
            item.StyleNo = renumber(map.Text, item.StyleNo);
        // Runs after DeleteUnused because controls and symbols apply a changed number at once. The
        // test keeps -1 from being turned into style 0.
        if (item.ItemTextStyleNo() >= 0)
            item.SetItemTextStyleNo(renumber(map.Text, item.ItemTextStyleNo()));
        item.ParaNo = renumber(map.Para, item.ParaNo);
        if (item.StyleNo == rvsListMarker) {
            auto &marker = static_cast<TRVMarkerItemInfo &>(item);
            // Unlike text and paragraph styles, a list number without an entry becomes -1, not 0,
            // so the marker does not join an unrelated list.
            if (marker.ListNo >= 0)
                marker.ListNo = marker.ListNo < map.List.size() ? map.List[marker.ListNo] : -1;
        }
    });
}
