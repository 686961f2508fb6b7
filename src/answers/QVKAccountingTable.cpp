/*
 * Holds a table of cells, its XML form and the answers entered in it. AddColumn and AddRow keep
 * one slot per column in each row, and a null slot stands for a cell with nothing set. Reading
 * builds columns, rows and pick lists first and then turns the cells' address texts into pointers
 * between cells; writing works the addresses out again from the current positions. Answers sit in
 * the same cells but are saved and loaded apart from the definition. Because cells point at one
 * another, links and matches have to be undone before cells are freed.
 */
#include "answers/QVKAccountingTable.h"

#include "expr/IQVKProblem.h"
#include "problem/IQVKProblemHost.h"
#include "problem/QVKCommaText.h"
#include "utils/AttrReaders.h"
#include "utils/FloatText.h"
#include "utils/KVStrUtils.h"

#include <QRect>

#include <algorithm>

namespace {

QString Get(TXmlNode Element, const char *Name) { return Element.Attribute(QString::fromLatin1(Name)); }
void Set(TXmlNode Element, const char *Name, const QString &Value)
{
    Element.SetAttribute(QString::fromLatin1(Name), Value);
}

bool IsBlank(const QString &S) { return S.trimmed().isEmpty(); }

// A cell's stored number is the index into these lists when it is written, so the names must stay
// in the order of the enum constants.
constexpr std::initializer_list<const char *> CellTypeNames = {"text", "lookup", "inputfield", "inputlist"};
constexpr std::initializer_list<const char *> UnderlineNames = {"none", "single", "double"};
constexpr std::initializer_list<const char *> AlignNames = {"Left", "Right", "Center"};

// An index outside the list yields the first name, so a stray value is still written as a readable
// word.
const char *NameAt(std::initializer_list<const char *> Names, int Index)
{
    return Index >= 0 && Index < int(Names.size()) ? Names.begin()[Index] : Names.begin()[0];
}

[[noreturn]] void TooLarge()
{
    throw EConvertError(QStringLiteral("The accounting table has more than %1 columns or %2 cells.")
                            .arg(MaxAccountingColumns)
                            .arg(MaxAccountingCells));
}

} // namespace

// ---------------------------------------------------------------------------
// Addresses

QString CellAddressToText(int Col, int Row) { return QChar(char16_t(u'A' + Col)) + QString::number(qint64(Row) + 1); }

// "B3" gives Col 1 and Row 2, both counted from 0. Text shorter than two characters returns false
// and leaves Col and Row untouched, while other malformed text raises. A column is a single
// letter, so "AA1" fails on its row number. "A0" parses to row -1, which FindCell turns into null.
bool ParseCellAddress(const QString &Text, int &Col, int &Row)
{
    if (Text.size() < 2)
        return false;
    const QChar first = Text.at(0).toUpper();
    if (first < QLatin1Char('A') || first > QLatin1Char('Z'))
        throw EConvertError(QStringLiteral("First character of cell address must be A-Z"));
    bool ok = false;
    const int number = Text.mid(1).toInt(&ok);
    // INT_MIN has no "less 1"; no such row exists anyway.
    if (!ok || number == std::numeric_limits<int>::min())
        throw EConvertError(QStringLiteral("Invalid cell row number"));
    Col = first.unicode() - u'A';
    Row = number - 1;
    return true;
}

// ---------------------------------------------------------------------------
// TQVKAccountingCell: document

TQVKAccountingCell::~TQVKAccountingCell()
{
    // Links are plain pointers held at both ends: the cell leaves its master's list, and its own
    // targets forget it as master. Otherwise either side would keep a pointer to freed memory.
    if (Master)
        Master->RemoveLink(this);
    ClearLinks();
    // Matches are made in pairs; the partner forgets this cell.
    if (MatchedDefinition && MatchedDefinition->MatchedResponse == this)
        MatchedDefinition->MatchedResponse = nullptr;
    if (MatchedResponse && MatchedResponse->MatchedDefinition == this)
        MatchedResponse->MatchedDefinition = nullptr;
    // The table is reached through Row, so the row and its table must still exist while a cell is
    // being destroyed.
    if (TQVKAccountingTable *table = GetTable(); table && table->FailingCell == this)
        table->FailingCell = nullptr;
}

TQVKAccountingTable *TQVKAccountingCell::GetTable() const { return Row ? Row->Table : nullptr; }

// The position is searched for rather than stored, so it stays right after columns are inserted. A
// cell without a row answers -1.
int TQVKAccountingCell::GetColIndex() const { return Row ? Row->Cells.IndexOf(this) : -1; }

int TQVKAccountingCell::GetRowIndex() const
{
    TQVKAccountingTable *table = GetTable();
    return table ? table->Rows.IndexOf(Row) : -1;
}

// The first list whose name matches wins, letter case ignored. The result points into the table's
// own list and is valid only until the pick lists are cleared.
const QStringList *TQVKAccountingCell::GetPickList() const
{
    TQVKAccountingTable *table = GetTable();
    if (!table || IsBlank(ListName))
        return nullptr;
    for (const auto &list : table->PickLists)
        if (list->Name.compare(ListName, Qt::CaseInsensitive) == 0)
            return &list->Items;
    return nullptr;
}

void TQVKAccountingCell::GetListItemText(QString &S) const
{
    S.clear();
    if (CellType != actLookup && CellType != actInputList)
        return;
    const QStringList *list = GetPickList();
    // ListItem may be -1, or point past the end of a list that has become shorter; both give an
    // empty text.
    if (!list || ListItem < 0 || ListItem >= list->size())
        return;
    GetTable()->ExpandText(list->at(ListItem), S);
}

// Reads what was answered, where GetListItemText reads ListItem from the definition. A typed
// response comes back as it was entered, but a chosen item goes through ExpandText, so variables
// in it are replaced. Text and lookup cells take no answer and give an empty text.
void TQVKAccountingCell::GetResponseText(QString &S) const
{
    S.clear();
    if (CellType == actInputField) {
        S = Response;
    } else if (CellType == actInputList) {
        const QStringList *list = GetPickList();
        if (list && Choice >= 0 && Choice < list->size())
            GetTable()->ExpandText(list->at(Choice), S);
    }
}

void TQVKAccountingCell::AddLink(TQVKAccountingCell *Target)
{
    if (!Target)
        return;
    // A cell has at most one master, so it is taken from the old one first. Adding a target that
    // is already linked here therefore moves it to the end of the list instead of entering it
    // twice.
    if (Target->Master)
        Target->Master->RemoveLink(Target);
    LinkedCells.push_back(Target);
    Target->Master = this;
}

void TQVKAccountingCell::RemoveLink(TQVKAccountingCell *Target)
{
    const auto it = std::find(LinkedCells.begin(), LinkedCells.end(), Target);
    // Master is reset only for a cell found in this list, so a call with another master's cell
    // leaves that link alone.
    if (it == LinkedCells.end())
        return;
    LinkedCells.erase(it);
    Target->Master = nullptr;
}

void TQVKAccountingCell::ClearLinks()
{
    for (TQVKAccountingCell *cell : LinkedCells)
        cell->Master = nullptr;
    LinkedCells.clear();
}

// Turns the address text into links, replacing those there were. It needs the whole table in
// place, since an address may name a cell in a later row. In a table of three columns and two
// rows, "B2,C9" links the cell at column 1, row 1 if that slot is filled, and passes over C9,
// whose row 8 does not exist.
void TQVKAccountingCell::ResolveLinks()
{
    ClearLinks();
    TQVKAccountingTable *table = GetTable();
    if (Links.isEmpty() || !table)
        return;
    for (const QString &item : ParseCommaText(Links)) {
        int col = 0, row = 0;
        try {
            if (!ParseCellAddress(item, col, row))
                continue;
        } catch (const Exception &) {
            // A malformed address costs only its own link; the remaining addresses are still
            // resolved.
            continue;
        }
        if (TQVKAccountingCell *target = table->FindCell(col, row))
            AddLink(target);
    }
}

// Links is tested beside LinkedCells because the text can hold addresses that have not been
// resolved to cells.
bool TQVKAccountingCell::IsDefault() const
{
    return Text.isEmpty() && CellType == actText && ListName.isEmpty() && ListItem == -1 && Choice == -1 && Indent == 0
           && FontStyle == 0 && Underline == aulNone && !ShowEll && Align == aalLeft && Format.isEmpty() && !IsNumber
           && !IgnoreNegative && Response.isEmpty() && Group.isEmpty() && !ConditionalIndent && LinkedCells.empty()
           && Links.isEmpty() && BorderColor == 0x000000 && Fill == clNone && Border.IsZero() && ColSpan == 0;
}

// Sets each field of the definition, using the default where an attribute is absent, so nothing of
// an earlier definition remains. Response and Choice are left alone: they belong to the answer and
// come from LoadResponse. Links is only stored as text here, to be resolved once all rows are
// read.
void TQVKAccountingCell::ReadFromXML(TXmlNode Element)
{
    CellType = std::uint8_t(AttrToEnum(Get(Element, "type"), CellTypeNames, actText));
    Text = Get(Element, "text");
    ListName = Get(Element, "list");
    ListItem = AttrToInt(Get(Element, "listitem"), -1);
    Group = Get(Element, "group");
    Indent = AttrToInt(Get(Element, "indent"), 0);
    ConditionalIndent = AttrToBool(Get(Element, "conditionalindent"), false);
    Underline = std::uint8_t(AttrToEnum(Get(Element, "underline"), UnderlineNames, aulNone));
    FontStyle = 0;
    if (AttrToBool(Get(Element, "bold"), false))
        FontStyle |= afsBold;
    if (AttrToBool(Get(Element, "italic"), false))
        FontStyle |= afsItalic;
    Align = std::uint8_t(AttrToEnum(Get(Element, "align"), AlignNames, aalLeft));
    ShowEll = AttrToBool(Get(Element, "showell"), false);
    Format = Get(Element, "format");
    IsNumber = AttrToBool(Get(Element, "isnumber"), false);
    IgnoreNegative = AttrToBool(Get(Element, "ignorenegative"), false);
    Fill = AttrToColor(Get(Element, "fill"), clNone);
    BorderColor = AttrToColor(Get(Element, "bordercolor"), 0x000000);
    ColSpan = AttrToInt(Get(Element, "colspan"), 0);
    Border = TQVKCellBorder();
    const QString border = Get(Element, "border");
    if (!border.isEmpty()) {
        // Raises on a malformed text: the whole table then fails to read.
        const QRect r = StrToRect(border);
        int left, top, right, bottom;
        // The rectangle only carries four side values. getCoords hands them over as its corners,
        // whereas width() and height() would give differences plus one.
        r.getCoords(&left, &top, &right, &bottom);
        Border = {left, top, right, bottom};
    }
    Links = Get(Element, "links");
}

// Writes only what differs from the defaults ReadFromXML fills in, so an omitted attribute reads
// back as the same value. A cell with all defaults becomes an element without attributes, which
// ReadRow takes as an empty slot.
void TQVKAccountingCell::WriteToXML(TXmlNode Element) const
{
    const bool listKind = CellType == actLookup || CellType == actInputList;
    if (CellType != actText)
        Set(Element, "type", QLatin1String(NameAt(CellTypeNames, CellType)));
    // Attributes are written by the current type: a cell changed from text to lookup no longer
    // saves its old text, and a text cell saves no list name or item.
    if ((CellType == actText || CellType == actInputField) && !Text.isEmpty())
        Set(Element, "text", Text);
    if (listKind && !ListName.isEmpty())
        Set(Element, "list", ListName);
    if (listKind && ListItem >= 0)
        Set(Element, "listitem", QString::number(ListItem));
    if (listKind && !IsBlank(Group))
        Set(Element, "group", Group.trimmed());
    if (Indent > 0)
        Set(Element, "indent", QString::number(Indent));
    if (ConditionalIndent)
        Set(Element, "conditionalindent", QStringLiteral("1"));
    if (Underline != aulNone)
        Set(Element, "underline", QLatin1String(NameAt(UnderlineNames, Underline)));
    if (FontStyle & afsBold)
        Set(Element, "bold", QStringLiteral("1"));
    if (FontStyle & afsItalic)
        Set(Element, "italic", QStringLiteral("1"));
    if (Align != aalLeft)
        Set(Element, "align", QLatin1String(NameAt(AlignNames, Align)));
    if (ShowEll)
        Set(Element, "showell", QStringLiteral("1"));
    if (!Format.isEmpty())
        Set(Element, "format", Format);
    if (IsNumber)
        Set(Element, "isnumber", QStringLiteral("1"));
    if (IgnoreNegative)
        Set(Element, "ignorenegative", QStringLiteral("1"));
    if (Fill != clNone)
        Set(Element, "fill", ColorToAttr(Fill));
    if (BorderColor != 0x000000)
        Set(Element, "bordercolor", ColorToAttr(BorderColor));
    if (ColSpan != 0)
        Set(Element, "colspan", QString::number(ColSpan));
    if (!Border.IsZero()) {
        QRect r;
        r.setCoords(Border.Left, Border.Top, Border.Right, Border.Bottom);
        Set(Element, "border", RectToStr(r));
    }
    if (!LinkedCells.empty()) {
        // Addresses come from where the linked cells stand now, not from the Links text that was
        // read. If a column is inserted before a target at B2, the link is written as C2.
        QStringList addresses;
        for (const TQVKAccountingCell *cell : LinkedCells)
            addresses.append(CellAddressToText(cell->GetColIndex(), cell->GetRowIndex()));
        Set(Element, "links", addresses.join(QLatin1Char(',')));
    }
}

// ---------------------------------------------------------------------------
// TQVKAccountingTable: structure

TQVKAccountingTable::TQVKAccountingTable(TQVKObjectHolder *AOwner) : TQVKInputObject(AOwner)
{
    ElementName = QStringLiteral("acctable");
    // A new table has one column and one row with a single empty slot. AddRow fills its row from
    // the columns present, so the slot comes from the column added first.
    AddColumn(-1);
    AddRow(-1);
}

// Clearing in the destructor's body frees the cells while the table's members still exist; a dying
// cell reads FailingCell through its row.
TQVKAccountingTable::~TQVKAccountingTable() { ClearStructure(); }

void TQVKAccountingTable::ClearStructure()
{
    // Links and matches are dropped first, so that no cell being freed
    // reaches a cell freed before it.
    ClearMatches();
    for (TQVKAccountingRow *row : Rows)
        for (TQVKAccountingCell *cell : row->Cells)
            if (cell) {
                cell->ClearLinks();
                cell->Master = nullptr;
            }
    FailingCell = nullptr;
    Rows.Clear();
    Columns.Clear();
}

void TQVKAccountingTable::ClearMatches()
{
    // Both directions of each match are dropped in one pass, so no cell is left with half a pair.
    for (TQVKAccountingRow *row : Rows)
        for (TQVKAccountingCell *cell : row->Cells)
            if (cell)
                cell->MatchedDefinition = cell->MatchedResponse = nullptr;
}

TQVKAccountingCell *TQVKAccountingTable::GetCell(int Col, int Row) const { return Rows.Items(Row)->Cells.Items(Col); }

// Gives null both for a place outside the table and for an empty slot, so callers need a single
// test. GetCell leaves the range to the lists instead and suits indexes already known to be valid.
TQVKAccountingCell *TQVKAccountingTable::FindCell(int Col, int Row) const
{
    if (Row < 0 || Row >= Rows.Count() || Col < 0 || Col >= Columns.Count())
        return nullptr;
    const TQVKAccountingRow *row = Rows.Items(Row);
    return Col < row->Cells.Count() ? row->Cells.Items(Col) : nullptr;
}

// Cells are numbered row by row: with three columns, index 7 is column 1 of row 2. A table without
// columns is refused here, as the division would otherwise be by zero. An index past the last row
// is left to GetCell.
TQVKAccountingCell *TQVKAccountingTable::GetCellByIndex(int Index) const
{
    const int cols = GetColCount();
    if (cols <= 0 || Index < 0)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
    return GetCell(Index % cols, Index / cols);
}

TQVKAccountingColumn *TQVKAccountingTable::AddColumn(int Index)
{
    // The limits are tested before anything changes, so a refused column leaves the table as it
    // was. The product is taken in 64 bits so that it cannot overflow before the comparison.
    if (GetColCount() >= MaxAccountingColumns || qint64(GetColCount() + 1) * GetRowCount() > MaxAccountingCells)
        TooLarge();
    // Decided once, before the lists grow, so that the new slots and the new column land at the
    // same position. A negative index or one past the end means append.
    const bool append = Index < 0 || Index >= GetColCount();
    for (TQVKAccountingRow *row : Rows) {
        if (append)
            row->Cells.Add(nullptr);
        else
            row->Cells.Insert(Index, nullptr);
    }
    auto *column = new TQVKAccountingColumn(this);
    if (append)
        Columns.Add(column);
    else
        Columns.Insert(Index, column);
    return column;
}

TQVKAccountingRow *TQVKAccountingTable::AddRow(int Index)
{
    if (qint64(GetRowCount() + 1) * GetColCount() > MaxAccountingCells)
        TooLarge();
    auto *row = new TQVKAccountingRow(this);
    // The row gets its slots before it joins Rows, so a row in the table has one per column, all
    // empty at first.
    for (int i = 0; i < GetColCount(); ++i)
        row->Cells.Add(nullptr);
    if (Index < 0 || Index >= GetRowCount())
        Rows.Add(row);
    else
        Rows.Insert(Index, row);
    return row;
}

int TQVKAccountingTable::AddPickList()
{
    // The smallest free number: at most one more than the count is needed.
    std::vector<bool> used(PickLists.size() + 2, false);
    for (const auto &list : PickLists) {
        if (!list->Name.startsWith(QLatin1String("List")))
            continue;
        bool ok = false;
        const qint64 n = list->Name.mid(4).toLongLong(&ok);
        // Only a number in its plain form counts, so "List03" does not occupy 3. With "List1",
        // "List3" and "Taxes" the new list becomes "List2".
        if (ok && n >= 1 && n < qint64(used.size()) && QString::number(n) == list->Name.mid(4))
            used[std::size_t(n)] = true;
    }
    std::size_t n = 1;
    while (used[n])
        ++n;
    auto list = std::make_unique<TQVKPickList>();
    list->Name = QStringLiteral("List") + QString::number(n);
    PickLists.push_back(std::move(list));
    return int(PickLists.size()) - 1;
}

void TQVKAccountingTable::ClearPickLists() { PickLists.clear(); }

void TQVKAccountingTable::ExpandText(const QString &Text, QString &Result) const
{
    // Without a problem there are no variables to replace, and the text passes through unchanged.
    Result = Problem ? ProblemHost()->ExpandVariablesEx(Text, evfPlainNumber) : Text;
}

bool TQVKAccountingTable::HasInputCells() const
{
    for (TQVKAccountingRow *row : Rows)
        for (TQVKAccountingCell *cell : row->Cells)
            if (cell && cell->IsInputCell())
                return true;
    return false;
}

// ---------------------------------------------------------------------------
// Reading and writing

void TQVKAccountingTable::ReadColumn(TXmlNode Element)
{
    TQVKAccountingColumn *column = AddColumn(-1);
    // A width that is no plain number ("nan", "inf", a number past the
    // double range) is refused aloud: the default stands in for it, where
    // silence left the author wondering why the column looks as it does.
    auto refused = [this](const char *Attribute, const QString &Text) {
        if (Problem)
            ProblemHost()->LogWarning(
                QStringLiteral("Accounting table %1: column %2 \"%3\" is not a number; the default "
                               "width is used.")
                    .arg(Name(), QLatin1String(Attribute), Text));
    };
    const QString widthText = Get(Element, "width");
    const std::int32_t width = AttrToInt(widthText, 0);
    // Reading the text twice with different defaults shows whether it was a number: "22" gives 22
    // both times, while "abc" gives 0 and then 1 and is reported.
    if (!widthText.trimmed().isEmpty() && width != AttrToInt(widthText, 1))
        refused("width", widthText);
    // A positive "width" takes precedence and is divided by 11, so 22 becomes 2.0. Zero, a
    // negative number or no usable number leads on to "widthm".
    if (width > 0) {
        column->WidthM = width / 11.0;
    } else {
        const QString widthmText = Get(Element, "widthm");
        column->WidthM = AttrToFloat(widthmText, DefaultColumnWidthM);
        // The same double reading as above, with defaults one apart, since the default width is
        // itself a possible value.
        if (!widthmText.trimmed().isEmpty() && column->WidthM != AttrToFloat(widthmText, DefaultColumnWidthM + 1))
            refused("widthm", widthmText);
    }
    column->Format = Get(Element, "format");
}

void TQVKAccountingTable::ReadRow(TXmlNode Element)
{
    TQVKAccountingRow *row = AddRow(-1);
    int slot = 0;
    // Cells beyond the number of columns are ignored, and a row with fewer cells keeps empty slots
    // at its end.
    for (TXmlNode child = Element.FirstChild(); child && slot < row->Cells.Count(); child = child.NextSibling()) {
        if (!child.IsElement() || child.Name().compare(QLatin1String("cell"), Qt::CaseInsensitive) != 0)
            continue;
        // An element without attributes makes no cell but still uses up its slot, so the cells
        // after it stay in their columns.
        if (!child.AttributeNames().isEmpty()) {
            auto *cell = new TQVKAccountingCell(row);
            // The cell is placed in the row before it is read, so that it is not lost if a
            // malformed border raises.
            row->Cells.SetItem(slot, cell);
            cell->ReadFromXML(child);
        }
        ++slot;
    }
}

void TQVKAccountingTable::ReadFromXML(TXmlNode Element)
{
    // Removes the starting column and row as well; the columns and rows read below are appended
    // and would otherwise follow them.
    ClearStructure();
    DialogWidth = AttrToInt(Get(Element, "dlgw"), 0);
    DialogHeight = AttrToInt(Get(Element, "dlgh"), 0);
    Format = Get(Element, "format");
    AllowDollar = AttrToBool(Get(Element, "allowdollar"), false);
    AllowNegParen = AttrToBool(Get(Element, "allownegparen"), false);
    BackColor = AttrToColor(Get(Element, "backcolor"), 0xFFFFFF);
    BorderColor = AttrToColor(Get(Element, "bordercolor"), 0xFFFFFF);
    BorderWidth = AttrToInt(Get(Element, "borderwidth"), 0);
    TQVKInputObject::ReadFromXML(Element);

    // Children are handled in document order, and the columns have to come before the rows: a row
    // gets only as many slots as there are columns at that moment, and ReadRow stops when they are
    // used up. WriteToXML keeps this order.
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling()) {
        if (!child.IsElement())
            continue;
        const QString name = child.Name().toLower();
        if (name == QLatin1String("columns")) {
            for (TXmlNode col = child.FirstChild(); col; col = col.NextSibling())
                if (col.IsElement() && col.Name().compare(QLatin1String("col"), Qt::CaseInsensitive) == 0)
                    ReadColumn(col);
        } else if (name == QLatin1String("rows")) {
            for (TXmlNode row = child.FirstChild(); row; row = row.NextSibling()) {
                if (!row.IsElement() || row.Name().compare(QLatin1String("row"), Qt::CaseInsensitive) != 0)
                    continue;
                // Too many rows only cut the table short with a warning. Exceeding the cell limit
                // is different: AddRow or AddColumn then raises and reading ends.
                if (GetRowCount() >= MaxAccountingRows) {
                    if (Problem)
                        ProblemHost()->LogWarning(
                            QStringLiteral("Accounting table %1 keeps at most %2 rows; the rest is left out.")
                                .arg(Name())
                                .arg(MaxAccountingRows));
                    break;
                }
                ReadRow(row);
            }
        } else if (name == QLatin1String("lists")) {
            ClearPickLists();
            for (TXmlNode list = child.FirstChild(); list; list = list.NextSibling()) {
                if (!list.IsElement() || list.Name().compare(QLatin1String("list"), Qt::CaseInsensitive) != 0)
                    continue;
                TQVKPickList *pick = GetPickList(AddPickList());
                pick->Name = Get(list, "name");
                for (TXmlNode item = list.FirstChild(); item; item = item.NextSibling())
                    if (item.IsElement() && item.Name().compare(QLatin1String("item"), Qt::CaseInsensitive) == 0)
                        pick->Items.append(Get(item, "text"));
            }
        }
    }
    // Guarantees at least one column and one row whatever the element held. A column added here
    // also gives a slot to rows that were read without any.
    if (GetColCount() == 0)
        AddColumn(-1);
    if (GetRowCount() == 0)
        AddRow(-1);
    // Only now does each address have its final cell to point at, including those in later rows.
    for (TQVKAccountingRow *row : Rows)
        for (TQVKAccountingCell *cell : row->Cells)
            if (cell)
                cell->ResolveLinks();
}

void TQVKAccountingTable::WriteToXML(TXmlNode Element)
{
    TQVKInputObject::WriteToXML(Element);
    Set(Element, "dlgw", QString::number(DialogWidth));
    Set(Element, "dlgh", QString::number(DialogHeight));
    if (!Format.isEmpty())
        Set(Element, "format", Format);
    if (AllowDollar)
        Set(Element, "allowdollar", QStringLiteral("1"));
    if (AllowNegParen)
        Set(Element, "allownegparen", QStringLiteral("1"));
    Set(Element, "backcolor", ColorToAttr(BackColor));
    Set(Element, "bordercolor", ColorToAttr(BorderColor));
    Set(Element, "borderwidth", QString::number(BorderWidth));

    TXmlNode lists = Element.AppendElement(QStringLiteral("lists"));
    for (const auto &pick : PickLists) {
        TXmlNode list = lists.AppendElement(QStringLiteral("list"));
        Set(list, "name", pick->Name);
        for (const QString &item : pick->Items)
            Set(list.AppendElement(QStringLiteral("item")), "text", item);
    }
    TXmlNode columns = Element.AppendElement(QStringLiteral("columns"));
    for (const TQVKAccountingColumn *column : Columns) {
        TXmlNode col = columns.AppendElement(QStringLiteral("col"));
        // The width is always written as "widthm", also when it was read from "width": a width of
        // 22 comes back as widthm 2.
        Set(col, "widthm", FloatToStr(column->WidthM));
        if (!column->Format.isEmpty())
            Set(col, "format", column->Format);
    }
    TXmlNode rows = Element.AppendElement(QStringLiteral("rows"));
    for (const TQVKAccountingRow *row : Rows) {
        TXmlNode r = rows.AppendElement(QStringLiteral("row"));
        for (const TQVKAccountingCell *cell : row->Cells) {
            // An empty slot is written as an empty element, to hold the place of the cells after
            // it.
            TXmlNode c = r.AppendElement(QStringLiteral("cell"));
            if (cell)
                cell->WriteToXML(c);
        }
    }
}

// ---------------------------------------------------------------------------
// Saved answers

TXmlNode TQVKAccountingTable::SaveResponse(TXmlNode Parent)
{
    // The element is created in Parent's document but not attached to it here; it is handed back
    // as the result.
    TXmlNode data = Parent.OwnerDocument()->CreateElement(QStringLiteral("data"));
    for (int r = 0; r < GetRowCount(); ++r) {
        const TQVKAccountingRow *row = GetRow(r);
        for (int c = 0; c < row->Cells.Count(); ++c) {
            const TQVKAccountingCell *cell = row->Cells.Items(c);
            if (!cell || !cell->IsInputCell())
                continue;
            // An unanswered input field is left out, but a list cell is written even with nothing
            // chosen, with its Choice of -1.
            if (cell->CellType == actInputField && cell->Response.isEmpty())
                continue;
            TXmlNode entry = data.AppendElement(QStringLiteral("cell"));
            Set(entry, "value", cell->CellType == actInputField ? cell->Response : QString::number(cell->Choice));
            Set(entry, "row", QString::number(r));
            Set(entry, "col", QString::number(c));
        }
    }
    return data;
}

// Puts saved values back into the cells at their row and column. A cell without an entry keeps the
// answer it has, because nothing is reset first.
void TQVKAccountingTable::LoadResponse(TXmlNode Element)
{
    for (TXmlNode entry = Element.FirstChild(); entry; entry = entry.NextSibling()) {
        if (!entry.IsElement() || entry.Name().compare(QLatin1String("cell"), Qt::CaseInsensitive) != 0)
            continue;
        const int row = AttrToInt(Get(entry, "row"), -1);
        const int col = AttrToInt(Get(entry, "col"), -1);
        // A missing or unreadable position becomes -1 and finds no cell, so entries that do not
        // fit the present table are skipped.
        TQVKAccountingCell *cell = FindCell(col, row);
        if (!cell || !cell->IsInputCell())
            continue;
        // The cell's present type decides how the value is read. For a list, "2" becomes Choice 2
        // and a text that is no number becomes -1; whether the choice lies within the list is
        // tested later, in GetResponseText.
        if (cell->CellType == actInputField)
            cell->Response = Get(entry, "value");
        else
            cell->Choice = AttrToInt(Get(entry, "value"), -1);
    }
}

// Appends the non-blank number formats of table, columns and cells to what List already holds;
// cell texts and pick list items are not included.
void TQVKAccountingTable::CollectTexts(QStringList &List)
{
    if (!IsBlank(Format))
        List.append(Format);
    for (const TQVKAccountingColumn *column : Columns)
        if (!IsBlank(column->Format))
            List.append(column->Format.trimmed());
    for (const TQVKAccountingRow *row : Rows)
        for (const TQVKAccountingCell *cell : row->Cells)
            if (cell && !IsBlank(cell->Format))
                List.append(cell->Format.trimmed());
}

// Leaves the table with no columns or rows, unlike a new one, so GetCellByIndex raises until a
// column is added. The table's own colours, formats and dialog size are not reset in this class.
void TQVKAccountingTable::Clear()
{
    TQVKInputObject::Clear();
    ClearStructure();
    ClearPickLists();
}
