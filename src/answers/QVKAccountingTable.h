#pragma once
// The accounting table: the answer object of the element "acctable", a
// rectangular table of cells placed in a step's text for journals, ledgers,
// worksheets and statements. A cell shows a fixed text, a computed number or
// an entry of a named pick list, or it takes an answer: a typed number
// ("inputfield", graded against an expression) or a choice from a pick list
// ("inputlist", graded against the index of the right item). Drop-down cells
// of one group may be answered in any order, and number cells linked to a
// drop-down cell follow its choice. The table is graded cell by cell with
// partial credit.
//
// This unit is the model: the document, the cells' values and display texts
// and the check. It includes no widget header; the grid that shows the table
// reaches back through IQVKAccountingGrid below.
//
// Bodies: QVKAccountingTable.cpp holds the document (structure, reading and
// writing, links, pick lists, saved answers); QVKAccountingTableCheck.cpp
// holds values, display texts, group matching, the check, the message
// conditions that read cells and the instruction line.
//
// Ownership: the table owns its columns, rows and pick lists; a row owns the
// cells in its slots. LinkedCells, Master, MatchedDefinition and
// MatchedResponse never own; a cell being freed unhooks itself from its
// master and its linked cells, and the table drops every match before it
// frees rows, so none of them is ever left dangling.
//
// Sizes: Indent, Border, ColSpan, WidthM and the table's border width are
// kept exactly as read, however large or negative. Nothing in this unit
// loops over them or does arithmetic that could overflow with them; what is
// drawn from them (indent steps, rule lines, spans, column widths) must be
// clamped to the page by the grid that draws them. The number of slots is
// bounded when reading (MaxAccountingColumns, MaxAccountingCells): a larger
// table fails to read, and the object manager drops it with its warning.

#include "answers/QVKInputObject.h"
#include "problem/QVKElement.h"
#include "utils/KVObjectList.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

class TQVKAccountingTable;
class TQVKAccountingRow;
class TQVKAccountingCell;

// What the check needs of the grid control that shows a table. The grid
// implements this beside being a widget; the table finds it on the placed
// control (TQVKControlInfo::Control) by a cross cast, so that this model
// never names a widget class. Without a grid the table is checked from its
// cells alone.
class IQVKAccountingGrid
{
public:
    virtual ~IQVKAccountingGrid() = default;
    // True while the in-place editor is open and holds text the student has
    // not yet committed to its cell.
    virtual bool IsEditingWithText() const = 0;
    // Closes the in-place editor; what it held is committed to its cell.
    virtual void HideCellEditor() = 0;
    // Makes (Col, Row) the current cell when it is not already, and opens
    // the in-place editor there. May raise; the check ignores the failure.
    virtual void ShowCellEditor(int Col, int Row) = 0;
    // Paints the cells again after their answers or marks changed.
    virtual void RefreshCells() = 0;
    // Takes no more answers: editing off for good, the "Answered" hint on,
    // the editor closed, the cells painted again.
    virtual void LockAnswers() = 0;
    // The middle of the current cell, from the grid's top: the line the
    // input marker points at. False without a current cell in view.
    virtual bool CurrentCellMiddle(int &Y) const = 0;
    // Readies the cell the keys go to as the grid would on taking them (the
    // current cell, else the first input cell, its editor open) and answers
    // the editor that takes them there; null when no editor opens.
    virtual QObject *ReadyCellForKeys() = 0;
};

// The grid placed for Info, or null when the control is not a grid.
IQVKAccountingGrid *AccountingGridOf(TQVKControlInfo *Info);

enum TQVKAcctCellType : std::uint8_t { actText = 0, actLookup = 1, actInputField = 2, actInputList = 3 };
enum TQVKAcctUnderline : std::uint8_t { aulNone = 0, aulSingle = 1, aulDouble = 2 };
enum TQVKAcctAlign : std::uint8_t { aalLeft = 0, aalRight = 1, aalCenter = 2 };
// FontStyle bits.
enum : std::uint8_t { afsBold = 1, afsItalic = 2 };

// The three ways a grid shows a table: the answer control, the correct
// answers ("output") and the student's answers ("response").
enum class TQVKAcctDisplayMode { Interactive, Output, Response };

// What a cell shows. A number whose template carries the currency mark is
// formatted without it, and CurrencySign holds the sign to draw apart (at
// the cell's left edge, or prefixed: see FullText). ErrorText is the failure
// behind a "!!ERROR" text, for the cell's hover hint.
struct TQVKAcctDisplay
{
    QString Text;
    QString CurrencySign;
    QString ErrorText;
    QString FullText() const { return CurrencySign + Text; }
};

// Lines on each side of a cell; -n draws the outermost and innermost of n
// lines (a double rule). Read from and written as "top,left,bottom,right".
struct TQVKCellBorder
{
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;
    bool IsZero() const { return Left == 0 && Top == 0 && Right == 0 && Bottom == 0; }
    bool operator==(const TQVKCellBorder &) const = default;
};

// Reading refuses tables larger than this: 65535 columns keeps every cell
// index within the 16-bit arithmetic of the grid, and a million slots is far
// beyond any statement while still small enough to hold.
constexpr int MaxAccountingColumns = 65535;
constexpr int MaxAccountingCells = 1000000;
// Rows past this are left out with a load warning: the grid is never drawn
// taller than its extent, and no statement runs to thousands of lines.
constexpr int MaxAccountingRows = 2000;
// A column's width in "m" widths when it names none (or a width that is no
// number).
constexpr double DefaultColumnWidthM = 15;

struct TQVKPickList
{
    QString Name;
    QStringList Items;
};

class TQVKAccountingColumn
{
public:
    explicit TQVKAccountingColumn(TQVKAccountingTable *ATable) : Table(ATable) {}
    TQVKAccountingTable *Table;
    double WidthM = 15; // width in widths of the letter "m" of the grid's font
    QString Format;
};

class TQVKAccountingRow
{
public:
    explicit TQVKAccountingRow(TQVKAccountingTable *ATable) : Table(ATable) {}
    TQVKAccountingTable *Table;
    // One slot per column; a slot is a cell or null.
    TKVObjectList<TQVKAccountingCell> Cells;
};

class TQVKAccountingCell
{
public:
    explicit TQVKAccountingCell(TQVKAccountingRow *ARow) : Row(ARow) {}
    // Unhooks the cell from its master and its linked cells.
    ~TQVKAccountingCell();
    TQVKAccountingCell(const TQVKAccountingCell &) = delete;
    TQVKAccountingCell &operator=(const TQVKAccountingCell &) = delete;

    TQVKAccountingRow *Row;
    QString Text; // text, or an expression for number cells
    std::uint8_t CellType = actText;
    QString ListName;
    std::int32_t ListItem = -1; // shown item ("lookup") or right item ("inputlist")
    std::int32_t Choice = -1;   // "inputlist": the student's item
    std::int32_t Indent = 0;
    std::uint8_t FontStyle = 0;
    std::uint8_t Underline = aulNone;
    bool ShowEll = false;
    std::uint8_t Align = aalLeft;
    QString Format;
    bool IsNumber = false;
    bool IgnoreNegative = false;
    QString Response; // "inputfield": the text the student typed
    bool CellCorrect = false;
    QString ErrorText;
    QString Group;
    bool ConditionalIndent = false;
    std::vector<TQVKAccountingCell *> LinkedCells;
    TQVKAccountingCell *Master = nullptr;
    TQVKAccountingCell *MatchedDefinition = nullptr;
    TQVKAccountingCell *MatchedResponse = nullptr;
    QString Links;
    TColor BorderColor = 0x000000; // black
    TColor Fill = clNone;
    TQVKCellBorder Border;
    std::int32_t ColSpan = 0;

    // ---- document --------------------------------------------------------
    TQVKAccountingTable *GetTable() const;
    int GetColIndex() const;
    int GetRowIndex() const;
    bool IsInputCell() const { return CellType == actInputField || CellType == actInputList; }
    // The items of the first pick list named ListName (case ignored), or
    // null when ListName is blank or no list has it.
    const QStringList *GetPickList() const;
    void GetListItemText(QString &S) const;
    void GetResponseText(QString &S) const;
    int GetLinkCount() const { return int(LinkedCells.size()); }
    TQVKAccountingCell *GetLink(int Index) const { return LinkedCells.at(std::size_t(Index)); }
    void AddLink(TQVKAccountingCell *Target);
    void RemoveLink(TQVKAccountingCell *Target);
    void ClearLinks();
    // LinkedCells from Links; malformed, outside and empty addresses skipped.
    void ResolveLinks();
    // Every field at its new-cell value: such a cell is written without
    // attributes.
    bool IsDefault() const;
    void ReadFromXML(TXmlNode Element);
    void WriteToXML(TXmlNode Element) const;

    // ---- values ----------------------------------------------------------
    // The effective number template: the cell's, the column's, the table's
    // or "$(#,###.##)".
    void GetFormat(QString &S) const;
    QString GetFormat() const;
    // Text as an expression of the problem; failures reach the caller.
    double EvaluateAnswer();
    // Response read as a number; raises "Invalid number".
    double GetStudentValue() const;
    bool IsNumeric() const { return CellType == actInputField || (CellType == actText && IsNumber); }
    bool IgnoresSign() const { return CellType == actInputField && IgnoreNegative; }
    bool UsesConditionalIndent() const { return CellType == actInputList && ConditionalIndent; }
    bool IsAnswerBlank() const;
    bool HasNoResponse() const;
    bool IsCellCorrect() const { return CellCorrect || (IsAnswerBlank() && HasNoResponse()); }
    void GetPlainText(QString &S) const;
    // The correct value as text ("" for an input field without an answer).
    void GetCorrectText(QString &S);
    // 0, 5 or 6; never raises.
    TQVKAnswerStatus CheckCell();
    // The cell's text in Mode (an empty slot shows nothing: see the table's
    // GetCellDisplay).
    TQVKAcctDisplay GetDisplay(TQVKAcctDisplayMode Mode);

private:
    // The cell's definition: the matched one, else the cell itself.
    TQVKAccountingCell *Definition() { return MatchedDefinition ? MatchedDefinition : this; }
    const TQVKAccountingCell *Definition() const { return MatchedDefinition ? MatchedDefinition : this; }
    TQVKAcctDisplay NumberDisplay(TQVKAcctDisplayMode Mode);
    // Kept so that a check does not parse every answer again.
    std::unique_ptr<TQVKExpression> m_Answer;
};

class TQVKAccountingTable : public TQVKInputObject
{
public:
    explicit TQVKAccountingTable(TQVKObjectHolder *AOwner);
    ~TQVKAccountingTable() override;

    TKVObjectList<TQVKAccountingColumn> Columns;
    TKVObjectList<TQVKAccountingRow> Rows;
    // A list may share its name with another; lookups find the first.
    std::vector<std::unique_ptr<TQVKPickList>> PickLists;
    std::int32_t DialogWidth = 0;
    std::int32_t DialogHeight = 0;
    QString Format = QStringLiteral("(#,###)");
    QString MessageText;
    TQVKAccountingCell *FailingCell = nullptr;
    bool AllowDollar = true;
    bool AllowNegParen = true;
    TColor BackColor = 0xFFFFFF; // white
    std::int32_t BorderWidth = 0;
    TColor BorderColor = 0xFFFFFF;

    // ---- structure -------------------------------------------------------
    int GetColCount() const { return Columns.Count(); }
    int GetRowCount() const { return Rows.Count(); }
    TQVKAccountingColumn *GetColumn(int Index) const { return Columns.Items(Index); }
    TQVKAccountingRow *GetRow(int Index) const { return Rows.Items(Index); }
    // Null for an empty slot; raises for a slot outside the table.
    TQVKAccountingCell *GetCell(int Col, int Row) const;
    // Null for an empty slot or one outside the table.
    TQVKAccountingCell *FindCell(int Col, int Row) const;
    int GetCellCount() const { return GetColCount() * GetRowCount(); }
    // Cells in row order.
    TQVKAccountingCell *GetCellByIndex(int Index) const;
    // Index negative: appended.
    TQVKAccountingColumn *AddColumn(int Index);
    TQVKAccountingRow *AddRow(int Index);
    // A new list "List<n>" (the smallest n from 1 no list has); its index.
    int AddPickList();
    TQVKPickList *GetPickList(int Index) const { return PickLists.at(std::size_t(Index)).get(); }
    int GetPickListCount() const { return int(PickLists.size()); }
    void ClearPickLists();
    // Variables expanded for a shown text.
    void ExpandText(const QString &Text, QString &Result) const;
    bool HasInputCells() const;
    // Every cell's MatchedDefinition and MatchedResponse dropped.
    void ClearMatches();

    // ---- values and checking -----------------------------------------------
    // Pairs the choices of each group with the group's definitions.
    void MatchGroups();
    // Message conditions: "@B3.iscorrect", "@B3.iswrong", "@B3.abs", "@B3".
    void CheckCellReference(const QString &ObjectName, const QString &MemberName);
    void ResolveCellReference(const QString &ObjectName, const QString &MemberName, TQVKValue &Result);
    TQVKAcctDisplay GetCellDisplay(int Col, int Row, TQVKAcctDisplayMode Mode);

    // ---- the answer protocol -------------------------------------------------
    TQVKAnswerKind AnswerKind() const override { return TQVKAnswerKind::AccountingTable; }
    void GetInstructionText(TQVKControlInfo *Info, const QList<TQVKNamedObject *> &Tables, bool TestMode,
                            QString &Text) override;
    // Only a table shown in a grid takes answers: a reference the page could
    // not make a grid for must not hold up its step's check.
    bool IsAnswerControl(TQVKControlInfo *Info) override;
    int GetDefaultPoints() override;
    void Evaluate() override {}
    void ResetValue() override {}
    bool IsEmpty(TQVKControlInfo *Info) override;
    TQVKAnswerStatus CheckAnswer(TQVKControlInfo *Info) override;
    void CaptureResponse(TQVKControlInfo *) override {}
    void GetResponseValue(TQVKValue &Value) override;
    void GetCorrectValue(TQVKValue &Value) override;
    TQVKMessage *CreateMessage() override;
    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Element) override;
    TXmlNode SaveResponse(TXmlNode Parent) override;
    void LoadResponse(TXmlNode Element) override;
    void CollectTexts(QStringList &List) override;
    void Clear() override;

    // ---- the protocol's side that deals with the grid -----------------------
    // Made and refreshed by the table's row of the controls kinds table: no
    // property name, the grid that takes answers; "output" and "response",
    // the read-only grids; anything else a label.
    QObject *CreateControl(QObject *View, const QString &Params, const QString &PropertyName) override;
    void UpdateControl(QObject *View, QObject *Control, int &Baseline) override;
    // Through IQVKAccountingGrid.
    void ShowCorrectAnswer(TQVKControlInfo *Info) override;
    void ClearAnswer(TQVKControlInfo *Info) override;
    void LockAnswer(TQVKControlInfo *Info) override;
    // The marker points at the current cell's line, not the grid's middle.
    void GetFocusOffset(TQVKControlInfo *Info, QObject *Control, int &Y, bool &Found) override;
    QObject *KeysTarget(TQVKControlInfo *Info, QObject *Control) override;

private:
    void ClearStructure();
    void ReadColumn(TXmlNode Element);
    void ReadRow(TXmlNode Element);
};

// Cell addresses: "A1" is column 0, row 0; "C12" column 2, row 11.
QString CellAddressToText(int Col, int Row);
// False for a text shorter than two characters. Raises EConvertError "First
// character of cell address must be A-Z" or "Invalid cell row number".
bool ParseCellAddress(const QString &Text, int &Col, int &Row);

// The instruction line for the input cells of Table, or of every table in
// List when it is not empty.
void GetAccountingTableInstructions(TQVKAccountingTable *Table, const QList<TQVKNamedObject *> &List, bool TestMode,
                                    QString &S);
