// The accounting table's values, display texts, group matching, check,
// message conditions and instruction line (the document is in
// QVKAccountingTable.cpp).

#include "answers/QVKAccountingTable.h"

#include "answers/AnswerControlKinds.h"

#include "expr/QVKExprObject.h"
#include "expr/QVKValue.h"
#include "problem/IQVKProblemHost.h"
#include "problem/QVKMessage.h"
#include "utils/EqTextParser.h"
#include "utils/KVMath.h"
#include "utils/KVStrUtils.h"
#include "utils/QVKStrings.h"

#include <algorithm>
#include <unordered_map>
#include <cmath>

namespace {

// Whitespace alone counts as blank, so a format, expression or response of just spaces is treated
// like an absent one by the methods that use this test.
bool IsBlank(const QString &S) { return S.trimmed().isEmpty(); }

// The last fallback of GetFormat. It carries the currency mark, so NumberDisplay splits the sign
// off when it is used.
const QString BuiltInFormat = QStringLiteral("$(#,###.##)");
const QString ErrorDisplay = QStringLiteral("!!ERROR");
constexpr char16_t EnDash = u'\u2013';

// The project's Exception carries its text as a QString, which is taken as it is; any other
// exception's what() is read as UTF-8.
QString MessageOf(const std::exception &E)
{
    const auto *ex = dynamic_cast<const Exception *>(&E);
    return ex ? ex->Message : QString::fromUtf8(E.what());
}

// A table outside a problem still has to read and format numbers, so the dollar stands in for the
// problem's currency.
TCurrencyType CurrencyOf(IQVKProblemHost *Problem) { return Problem ? Problem->CurrencyType() : currDollar; }

QString FormatByTemplate(IQVKProblemHost *Problem, const TKVNumberTemplate &T, double Value)
{
    return Problem ? Problem->FormatNumberByTemplate(T, Value) : ::FormatNumberByTemplate(T, currDollar, Value);
}

} // namespace

// The cross cast from the control to the interface gives null for any control that is not a grid.
// A null Info also gives null, so callers that got a grid may use Info without testing it again.
IQVKAccountingGrid *AccountingGridOf(TQVKControlInfo *Info)
{
    return Info ? dynamic_cast<IQVKAccountingGrid *>(Info->Control.data()) : nullptr;
}

// ---------------------------------------------------------------------------
// Cell values

void TQVKAccountingCell::GetFormat(QString &S) const
{
    // The narrowest level that is not blank wins: cell, column, table, built-in. Because a table
    // starts with "(#,###)", the built-in template is reached only when the table's own was
    // blanked or the cell has no table.
    if (!IsBlank(Format)) {
        S = Format;
        return;
    }
    TQVKAccountingTable *table = GetTable();
    if (table) {
        const int col = GetColIndex();
        // The index is tested at both ends before the column is read, so a cell whose column
        // cannot be determined falls through to the table's template.
        if (col >= 0 && col < table->GetColCount() && !IsBlank(table->GetColumn(col)->Format)) {
            S = table->GetColumn(col)->Format;
            return;
        }
        if (!IsBlank(table->Format)) {
            S = table->Format;
            return;
        }
    }
    S = BuiltInFormat;
}

QString TQVKAccountingCell::GetFormat() const
{
    QString s;
    GetFormat(s);
    return s;
}

// The expression object is made on the first call and kept, but its problem and text are set again
// on each call, so a changed Text takes effect at the next evaluation. For a matched cell the
// callers run this on the definition, whose Text holds the right expression.
double TQVKAccountingCell::EvaluateAnswer()
{
    TQVKAccountingTable *table = GetTable();
    IQVKProblemHost *problem = table ? table->ProblemHost() : nullptr;
    if (!m_Answer)
        m_Answer = std::make_unique<TQVKExpression>(TQVKExpression::CreateWithVariables(problem));
    m_Answer->Problem = problem;
    m_Answer->SetText(Text);
    TQVKValue value;
    m_Answer->Evaluate(value);
    return value.ToReal();
}

double TQVKAccountingCell::GetStudentValue() const
{
    TQVKAccountingTable *table = GetTable();
    IQVKProblemHost *problem = table ? table->ProblemHost() : nullptr;
    // Thousands commas and a leading minus are accepted in any table; the dollar sign and
    // parentheses for negatives depend on the table, and the SI comma rules on the problem.
    unsigned options = ttnCommaNumbers | ttnLeadingMinus;
    if (table && table->AllowDollar)
        options |= ttnDollarNumbers;
    if (table && table->AllowNegParen)
        options |= ttnNegParens;
    if (problem && problem->SICommaFormatting())
        options |= ttnSIComma;
    if (problem && problem->SICommaDecimal())
        options |= ttnSIDecimalComma;
    // A template without integer digits shows values such as .5, so the student may type them that
    // way too.
    if (ParseNumberTemplate(GetFormat()).IntDigits == 0)
        options |= ttnLeadingPoint;
    double value = 0;
    // CheckCell tells a blank response from an unreadable one itself, after catching this
    // exception.
    if (!TextToNumber(Response.trimmed(), value, TKVEqCurrency(CurrencyOf(problem)), options))
        throw EConvertError(QStringLiteral("Invalid number"));
    return value;
}

// The cell's own type decides which field counts, but the field is read from the definition. After
// MatchGroups a cell may therefore expect a blank because its partner does. Text and lookup cells
// never count as blank.
bool TQVKAccountingCell::IsAnswerBlank() const
{
    const TQVKAccountingCell *d = Definition();
    if (CellType == actInputField)
        return IsBlank(d->Text);
    if (CellType == actInputList)
        return d->ListItem < 0;
    return false;
}

// Reads the cell's own response and not the definition's: matching changes what is expected of a
// cell, never what the student entered in it.
bool TQVKAccountingCell::HasNoResponse() const
{
    if (CellType == actInputField)
        return IsBlank(Response);
    if (CellType == actInputList)
        return Choice < 0;
    return false;
}

// For a list cell this is the item at ListItem, which in an "inputlist" cell is the right answer
// and not the student's choice. A number field yields an empty text.
void TQVKAccountingCell::GetPlainText(QString &S) const
{
    S.clear();
    if (CellType == actText) {
        if (TQVKAccountingTable *table = GetTable())
            table->ExpandText(Text, S);
        else
            S = Text;
    } else if (CellType == actLookup || CellType == actInputList) {
        GetListItemText(S);
    }
}

void TQVKAccountingCell::GetCorrectText(QString &S)
{
    S.clear();
    if (CellType == actInputField && IsAnswerBlank())
        return;
    TQVKAccountingTable *table = GetTable();
    const double value = EvaluateAnswer();
    // Formats with the full template, currency mark included, unlike NumberDisplay, which returns
    // the sign apart.
    S = table && table->Problem ? table->ProblemHost()->FormatNumber(GetFormat(), value)
                                : FormatNumberText(GetFormat(), currDollar, value);
}

// Grades one cell against its definition, so in a table with groups MatchGroups must have run
// first. The result is also stored in CellCorrect, which the display texts, the message conditions
// and IsCellCorrect read later. MessageText and FailingCell of the table are written only when a
// number cannot be read or the answer cannot be evaluated.
TQVKAnswerStatus TQVKAccountingCell::CheckCell()
{
    TQVKAnswerStatus status = qvkAnswerIncorrect;
    TQVKAccountingTable *table = GetTable();
    IQVKProblemHost *problem = table ? table->ProblemHost() : nullptr;
    TQVKAccountingCell *d = Definition();
    // Cells that take no answer report correct so that they never spoil the status of the whole
    // table.
    if (!IsInputCell()) {
        status = qvkAnswerCorrect;
    } else if (CellType == actInputList) {
        // Both indexes are -1 when nothing is right and nothing was chosen, so leaving such a cell
        // alone is correct; choosing item 0 there is wrong.
        status = Choice == d->ListItem ? qvkAnswerCorrect : qvkAnswerIncorrect;
    } else if (IsBlank(d->Text)) {
        // No answer is expected here: anything typed is wrong, and it is not even parsed as a
        // number.
        status = IsBlank(Response) ? qvkAnswerCorrect : qvkAnswerIncorrect;
    } else {
        // The lambda is called on the spot so that its early returns leave only the numeric
        // branch; CellCorrect below is still updated on each path.
        [&] {
            double student = 0;
            try {
                student = GetStudentValue();
            } catch (const std::exception &) {
                // A blank response where an answer is expected is plainly incorrect, without a
                // message. Only text that was typed and cannot be read gets the message and makes
                // this the cell to return to.
                if (!IsBlank(Response) && table) {
                    status = qvkAnswerIncorrectMsg;
                    table->MessageText = QStringLiteral("The value entered is not a valid number.");
                    table->FailingCell = this;
                }
                return;
            }
            double correct = 0;
            try {
                correct = d->EvaluateAnswer();
            } catch (const std::exception &) {
                // Also the evaluator's work and memory caps: an author's
                // runaway expression fails this cell, never the check.
                if (table) {
                    // Only someone previewing the item is told that the defined answer fails.
                    // Otherwise the status stays plainly incorrect, though the cell is still
                    // recorded as the failing one.
                    if (problem && problem->PreviewingTestItem()) {
                        status = qvkAnswerIncorrectMsg;
                        table->MessageText = QStringLiteral("***Defined correct answer is not a valid number");
                    }
                    table->FailingCell = this;
                }
                return;
            }
            // Graded as shown: the correct value is rounded by the cell's
            // template, so that a student who types what the rounded answer
            // looks like is right.
            try {
                // The template is this cell's, even when the definition is another cell. With two
                // decimals an exact 0.66667 is shown as 0.67, is read back as 0.67, and a typed
                // 0.67 matches.
                const QString shown = FormatByTemplate(problem, ParseNumberTemplate(GetFormat()), correct);
                QString readable = shown;
                // With the decimal comma the comma is the point, not a
                // thousands separator (those are blanks then).
                if (problem && problem->SICommaDecimal())
                    readable.replace(QLatin1Char(','), QLatin1Char('.'));
                // If the shown text cannot be read back, the exception skips the assignment and
                // the answer is compared with its exact, unrounded value.
                correct = double(ParseNumberText(readable, CurrencyOf(problem)));
            } catch (const std::exception &) {
            }
            // When the sign is not graded, a second comparison uses magnitudes: 50 typed for a
            // correct -50 passes only if the cell has IgnoreNegative set.
            if (FloatsEqual(student, correct))
                status = qvkAnswerCorrect;
            else if (IgnoresSign() && FloatsEqual(std::fabs(student), std::fabs(correct)))
                status = qvkAnswerCorrect;
        }();
    }
    // Set on each path, so a mark left by an earlier check cannot survive this one.
    CellCorrect = status == qvkAnswerCorrect;
    return status;
}

// ---------------------------------------------------------------------------
// Display texts

TQVKAcctDisplay TQVKAccountingCell::NumberDisplay(TQVKAcctDisplayMode Mode)
{
    // Chooses between raw text and a formatted value. An unfinished interactive table and the
    // "response" view return what was typed, unformatted; the "output" view and a finished
    // interactive table go on to format a number below. Evaluation failures are left to
    // GetDisplay, which turns them into the error text.
    TQVKAcctDisplay out;
    TQVKAccountingTable *table = GetTable();
    IQVKProblemHost *problem = table ? table->ProblemHost() : nullptr;
    const bool finished = table && table->IsFinished();
    TQVKAccountingCell *d = Definition();
    double value = 0;
    if (CellType == actInputField) {
        if (finished && Mode == TQVKAcctDisplayMode::Interactive) {
            if (IsBlank(d->Text)) {
                out.Text = QStringLiteral(" ");
                return out;
            }
            // After the table is finished, a right cell keeps the student's number and a wrong one
            // shows the correct answer. The blank test above guarantees that there is an
            // expression to evaluate and that IsCellCorrect rests on CellCorrect alone, so
            // GetStudentValue has a response that was read successfully during the check.
            value = IsCellCorrect() ? GetStudentValue() : d->EvaluateAnswer();
        } else if (Mode == TQVKAcctDisplayMode::Output) {
            if (IsBlank(d->Text)) {
                out.Text = QStringLiteral(" ");
                return out;
            }
            value = d->EvaluateAnswer();
        } else {
            out.Text = Response;
            if (out.Text.isEmpty())
                out.Text = Mode == TQVKAcctDisplayMode::Response ? QStringLiteral("nothing") : QStringLiteral(" ");
            return out;
        }
    } else {
        if (IsBlank(Text)) {
            out.Text = QStringLiteral(" ");
            return out;
        }
        // A computed number linked to a drop-down cell takes its value from the matched
        // definition. If the student's choice belongs to another row of the group, the number
        // follows it there.
        value = d->EvaluateAnswer();
    }
    QString format = GetFormat();
    // The mark is removed before formatting so that the sign does not appear twice: "$(#,###.##)"
    // formats as "(#,###.##)" and the problem's currency character goes into CurrencySign.
    if (format.contains(QLatin1Char('$'))) {
        format.remove(QLatin1Char('$'));
        out.CurrencySign = CurrencyChar(CurrencyOf(problem));
    }
    // A right answer whose sign is not graded is shown with the sign of the
    // correct answer once the table is locked. The signs are compared, not
    // the values: a rounded answer differs from the exact one and must not
    // flip for that.
    if (IgnoresSign() && IsCellCorrect() && finished && Mode != TQVKAcctDisplayMode::Output) {
        // With a correct 49.6 and a typed -50 the signs differ and 50 is shown; a typed 50 stays
        // as it is. Zero on either side has no sign to correct and is left alone.
        const double correct = d->EvaluateAnswer();
        if ((correct < 0) != (value < 0) && correct != 0 && value != 0)
            value = -value;
    }
    out.Text = FormatByTemplate(problem, ParseNumberTemplate(format), value);
    return out;
}

// Brings the three modes together for all cell types and turns any standard exception into the
// error display, so one bad expression does not stop the grid from painting its other cells.
TQVKAcctDisplay TQVKAccountingCell::GetDisplay(TQVKAcctDisplayMode Mode)
{
    TQVKAcctDisplay out;
    try {
        TQVKAccountingTable *table = GetTable();
        const bool finished = table && table->IsFinished();
        if (IsNumeric()) {
            out = NumberDisplay(Mode);
        } else if (CellType == actInputList) {
            TQVKAccountingCell *d = Definition();
            // Before the finish, or in the read-only views, the mode alone decides whose item is
            // shown. Only the finished interactive table looks at the mark: the student's item if
            // right, the definition's item if wrong.
            if (!finished || Mode != TQVKAcctDisplayMode::Interactive) {
                if (Mode == TQVKAcctDisplayMode::Output) {
                    d->GetListItemText(out.Text);
                } else {
                    GetResponseText(out.Text);
                    if (Mode == TQVKAcctDisplayMode::Response && out.Text.isEmpty())
                        out.Text = QStringLiteral("nothing");
                }
            } else if (IsCellCorrect()) {
                GetResponseText(out.Text);
            } else {
                d->GetListItemText(out.Text);
            }
        } else {
            GetPlainText(out.Text);
        }
    } catch (const std::exception &e) {
        // Starts from a fresh display, so nothing half filled before the failure is shown beside
        // the error text.
        out = TQVKAcctDisplay();
        out.Text = ErrorDisplay;
        out.ErrorText = MessageOf(e);
        return out;
    }
    // Changes only what is displayed; Response and Text keep the hyphen that the number reader and
    // the evaluator work with. Lookup and list items keep their hyphens, and the error display has
    // already returned above.
    if (CellType == actInputField || CellType == actText)
        out.Text.replace(QLatin1Char('-'), QChar(EnDash));
    return out;
}

TQVKAcctDisplay TQVKAccountingTable::GetCellDisplay(int Col, int Row, TQVKAcctDisplayMode Mode)
{
    TQVKAccountingCell *cell = FindCell(Col, Row);
    return cell ? cell->GetDisplay(Mode) : TQVKAcctDisplay();
}

// ---------------------------------------------------------------------------
// Group matching

namespace {

// Passes a match on to the linked cells by position: link 0 of Q takes link 0 of its definition,
// and so on up to the shorter list, so with three links against two the third stays untouched. Q
// must already have its MatchedDefinition. This is how an amount beside a drop-down is graded
// against the row the student chose.
void MatchLinkedCells(TQVKAccountingCell *Q)
{
    TQVKAccountingCell *d = Q->MatchedDefinition;
    const int n = std::min(Q->GetLinkCount(), d->GetLinkCount());
    for (int i = 0; i < n; ++i) {
        Q->GetLink(i)->MatchedDefinition = d->GetLink(i);
        d->GetLink(i)->MatchedResponse = Q->GetLink(i);
    }
}

} // namespace

void TQVKAccountingTable::MatchGroups()
{
    // Old matches must go first, because the loop below takes a cell with a MatchedDefinition as
    // already dealt with.
    ClearMatches();
    // The grouped cells in table order, and the same cells sorted into
    // buckets by their case-folded group name, so that a group's cells are
    // found without reading every grouped cell of the table once per group.
    std::vector<TQVKAccountingCell *> cells;
    std::unordered_map<QString, std::vector<TQVKAccountingCell *>> buckets;
    for (TQVKAccountingRow *row : Rows)
        for (TQVKAccountingCell *cell : row->Cells)
            if (cell && cell->CellType == actInputList && !cell->Group.isEmpty()) {
                // Only list cells with a group name start a match; number cells are matched solely
                // through links.
                cells.push_back(cell);
                buckets[cell->Group.toCaseFolded()].push_back(cell);
            }
    // A cell once matched stays matched, so the first unmatched cell only
    // moves forward.
    std::size_t next = 0;
    std::vector<TQVKAccountingCell *> list;
    std::vector<bool> claimed;
    std::unordered_map<std::int32_t, std::vector<std::size_t>> byItem;
    std::unordered_map<std::int32_t, std::size_t> itemCursor;
    for (;;) {
        // The next group: that of the first grouped cell still unmatched.
        while (next < cells.size() && cells[next]->MatchedDefinition)
            ++next;
        // Each round leaves none of its group's cells unmatched, so next reaches the end and the
        // loop stops.
        if (next == cells.size())
            return;
        const QString group = cells[next]->Group;
        list.clear();
        // Cells already matched through a link from an earlier group are left out, both as answers
        // and as definitions.
        for (TQVKAccountingCell *cell : buckets[group.toCaseFolded()])
            if (!cell->MatchedDefinition && cell->Group.compare(group, Qt::CaseInsensitive) == 0)
                list.push_back(cell);
        // The same cells play two parts: pending holds them as the students' answers, list as the
        // definitions to be claimed.
        const std::vector<TQVKAccountingCell *> pending = list;
        // The unclaimed cells of the group, in order, stand for the list the
        // choices take from: claimed marks a taken one, byItem holds each
        // right item's cells in order and itemCursor the first of them that
        // may still be free.
        claimed.assign(list.size(), false);
        byItem.clear();
        itemCursor.clear();
        for (std::size_t i = 0; i < list.size(); ++i)
            byItem[list[i]->ListItem].push_back(i);
        // A choice claims the first unclaimed cell whose right item it is.
        for (TQVKAccountingCell *q : pending) {
            // Right items 2, 5, 7 with choices 5, 2, 3: the first cell claims the second's
            // definition, the second claims the first's, and the third finds no item 3 and waits
            // for the next pass. A cell without a choice looks for -1 and so can claim a
            // definition that has no right item.
            const auto it = byItem.find(q->Choice);
            if (it == byItem.end())
                continue;
            // Claims are not undone within a group, so the cursor never has to go back. If two
            // cells have right item 4, two choices of 4 each claim one; a third choice of 4 is
            // left over.
            std::size_t &cursor = itemCursor[q->Choice];
            while (cursor < it->second.size() && claimed[it->second[cursor]])
                ++cursor;
            if (cursor == it->second.size())
                continue;
            const std::size_t r = it->second[cursor];
            claimed[r] = true;
            q->MatchedDefinition = list[r];
            list[r]->MatchedResponse = q;
            // The links follow at once, in both passes, so that dependent cells always share the
            // row of their drop-down cell.
            MatchLinkedCells(q);
        }
        // The rest are paired in order.
        std::size_t front = 0;
        for (TQVKAccountingCell *q : pending) {
            // In the example above the third cell gets the one definition left, right item 7, and
            // its choice 3 is then marked wrong. The pairing still matters, as it decides which
            // answer is shown and what its linked cells are graded against.
            while (front < list.size() && claimed[front])
                ++front;
            if (front == list.size())
                break;
            if (q->MatchedDefinition)
                continue;
            claimed[front] = true;
            q->MatchedDefinition = list[front];
            list[front]->MatchedResponse = q;
            MatchLinkedCells(q);
        }
        // A cell matched through a link of another group (or a cycle of
        // links) can leave one unmatched; never loop on it.
        for (TQVKAccountingCell *q : pending)
            if (!q->MatchedDefinition)
                q->MatchedDefinition = q;
    }
}

// ---------------------------------------------------------------------------
// The check

bool TQVKAccountingTable::IsAnswerControl(TQVKControlInfo *Info)
{
    // The grid test comes first, and it also rejects a null Info before the base class sees it.
    return AccountingGridOf(Info) && TQVKInputObject::IsAnswerControl(Info) && HasInputCells();
}

// One point for each input cell that expects an answer. Cells meant to stay blank earn nothing,
// just as CheckAnswer leaves them out of the count while they are blank.
int TQVKAccountingTable::GetDefaultPoints()
{
    int points = 0;
    for (TQVKAccountingRow *row : Rows)
        for (TQVKAccountingCell *cell : row->Cells)
            if (cell && cell->IsInputCell() && !cell->IsAnswerBlank())
                ++points;
    return points;
}

bool TQVKAccountingTable::IsEmpty(TQVKControlInfo *Info)
{
    IQVKAccountingGrid *grid = AccountingGridOf(Info);
    // Without a grid the table is never reported as empty, so CheckAnswer goes on to grade the
    // cells. Uncommitted text in the editor counts as an answer although no cell holds it yet.
    if (!grid || grid->IsEditingWithText())
        return false;
    bool defined = false;
    for (TQVKAccountingRow *row : Rows)
        for (TQVKAccountingCell *cell : row->Cells) {
            if (!cell || !cell->IsInputCell())
                continue;
            if (cell->CellType == actInputField && !cell->Response.isEmpty())
                return false;
            if (cell->CellType == actInputList && cell->Choice >= 0)
                return false;
            defined = defined || !cell->IsAnswerBlank();
        }
    // An untouched table is empty only if some cell expects an answer. When all input cells should
    // stay blank, leaving them so is the right answer and has to be graded.
    return defined;
}

// The order matters: the editor is closed, the old message is dropped, emptiness is tested, groups
// are matched, and only then are the cells graded. Grading before matching would compare a choice
// with its own position instead of the definition it claims.
TQVKAnswerStatus TQVKAccountingTable::CheckAnswer(TQVKControlInfo *Info)
{
    TQVKInputObject::CheckAnswer(Info);
    IQVKAccountingGrid *grid = AccountingGridOf(Info);
    // Commits text still in the editor; otherwise the last typed answer would be missing from the
    // check.
    if (grid)
        grid->HideCellEditor();
    // CheckCell only ever sets these two, so a failure of the previous check would be reported
    // again if they were not reset.
    MessageText.clear();
    FailingCell = nullptr;
    int counted = 0, right = 0;
    TQVKAnswerStatus status = qvkAnswerCorrect;
    if (IsEmpty(Info)) {
        status = qvkAnswerNone;
    } else {
        MatchGroups();
        for (TQVKAccountingRow *row : Rows)
            for (TQVKAccountingCell *cell : row->Cells) {
                if (!cell)
                    continue;
                const TQVKAnswerStatus s = cell->CheckCell();
                // The first status that is not correct is kept for the table, but the loop goes
                // on, because every cell needs its own mark and has to be counted.
                if (status == qvkAnswerCorrect)
                    status = s;
                if (!cell->IsInputCell())
                    continue;
                // A cell that should stay blank enters the count only when something was put in
                // it, and then lowers the score. Three expected answers with two right, plus one
                // needless entry, give counted 4 and right 2: half the points.
                if (cell->IsAnswerBlank()) {
                    if (s != qvkAnswerCorrect)
                        ++counted;
                } else {
                    ++counted;
                    if (s == qvkAnswerCorrect)
                        ++right;
                }
            }
    }
    if (Info)
        Info->Message = MessageText;
    Correct = status == qvkAnswerCorrect;
    // The conversion to double comes before the division, so 5 points with 2 of 3 right earn 3.33
    // and not 3. Nothing counted, as in an empty table, earns 0 and avoids dividing by zero.
    EarnedPoints = counted > 0 ? double(GetPoints()) * right / counted : 0;
    // FailingCell is set for an unreadable number or an answer that fails to evaluate, not for a
    // merely wrong value, so an ordinary mistake does not open the editor.
    if (status != qvkAnswerCorrect && grid && FailingCell) {
        try {
            grid->ShowCellEditor(FailingCell->GetColIndex(), FailingCell->GetRowIndex());
        } catch (...) {
            // The editor is a convenience; the check's result stands.
        }
    }
    return status;
}

// The table as a whole has no single value to offer; conditions read its cells one at a time
// through ResolveCellReference.
void TQVKAccountingTable::GetResponseValue(TQVKValue &Value) { Value = TQVKValue::FromString(QString()); }
void TQVKAccountingTable::GetCorrectValue(TQVKValue &Value) { Value = TQVKValue::FromString(QString()); }

// ---------------------------------------------------------------------------
// Message conditions

TQVKMessage *TQVKAccountingTable::CreateMessage()
{
    // Both handlers capture this table, so a message made here must not have its condition checked
    // or evaluated after the table is gone.
    TQVKMessage *message = TQVKInputObject::CreateMessage();
    message->Condition.SetObjectCheckHandler([this](const TQVKExprObject *, const QString &ObjectName,
                                                    const QString &MemberName,
                                                    int) { CheckCellReference(ObjectName, MemberName); });
    message->Condition.SetObjectEvalHandler(
        [this](const TQVKExprObject *, const QString &ObjectName, const QString &MemberName, const TQVKValue &,
               TQVKValue &Result) { ResolveCellReference(ObjectName, MemberName, Result); });
    return message;
}

// Checks only the member name, ignoring case; the address itself is not looked at until
// ResolveCellReference runs.
void TQVKAccountingTable::CheckCellReference(const QString &ObjectName, const QString &MemberName)
{
    if (MemberName.isEmpty())
        return;
    const QString m = MemberName.toLower();
    if (m == QLatin1String("abs") || m == QLatin1String("iswrong") || m == QLatin1String("iscorrect"))
        return;
    throw Exception(QStringLiteral("Invalid property <%1> for <%2>.").arg(MemberName, ObjectName));
}

void TQVKAccountingTable::ResolveCellReference(const QString &ObjectName, const QString &MemberName, TQVKValue &Result)
{
    QString name = ObjectName;
    if (name.startsWith(QLatin1Char('@')))
        name.remove(0, 1);
    int col = -1, row = -1;
    // "B3" gives column 1, row 2. A text shorter than two characters ends as an empty text, but a
    // malformed longer address raises from ParseCellAddress and reaches the caller.
    TQVKAccountingCell *cell = ParseCellAddress(name, col, row) ? FindCell(col, row) : nullptr;
    // An empty slot, and one outside the table, reads as an empty text.
    if (!cell) {
        Result = TQVKValue::FromString(QString());
        return;
    }
    // If the choices of B3 and B4 were matched crosswise, "@B3" reads the answer given in B4,
    // while "@B3.abs" reads the one in B3.
    const QString member = MemberName.toLower();
    // A reference names the definition and reads the answer matched to it;
    // "abs" reads the cell at that very position.
    TQVKAccountingCell *q = cell->MatchedResponse && member != QLatin1String("abs") ? cell->MatchedResponse : cell;
    // Relies on the marks of the last check, so a condition should be evaluated after CheckAnswer.
    // A cell correctly left blank counts as correct even without a mark.
    if (member == QLatin1String("iscorrect")) {
        Result = TQVKValue::FromBoolean(q->IsCellCorrect());
        return;
    }
    if (member == QLatin1String("iswrong")) {
        Result = TQVKValue::FromBoolean(!q->IsCellCorrect());
        return;
    }
    QString text;
    switch (cell->CellType) {
    case actInputField:
        // An unanswered field reads as 0 with an empty text, which spares the condition the
        // exception GetStudentValue would raise. A response that is present but unreadable still
        // raises.
        if (q->HasNoResponse())
            Result = TQVKValue::FromData(0, QString());
        else
            Result = TQVKValue::FromData(q->GetStudentValue(), q->Response);
        return;
    case actInputList:
        q->GetResponseText(text);
        break;
    default:
        q->GetPlainText(text);
        break;
    }
    Result = TQVKValue::FromString(text);
}

// ---------------------------------------------------------------------------
// The instruction line

void GetAccountingTableInstructions(TQVKAccountingTable *Table, const QList<TQVKNamedObject *> &List, bool TestMode,
                                    QString &S)
{
    // A list that is not empty replaces Table altogether, so Table is covered only if the list
    // contains it. Objects of other kinds in the list are skipped.
    QList<TQVKAccountingTable *> tables;
    if (List.isEmpty()) {
        if (Table)
            tables.append(Table);
    } else {
        for (TQVKNamedObject *object : List)
            if (auto *t = dynamic_cast<TQVKAccountingTable *>(object))
                tables.append(t);
    }
    // The flags are gathered over all the tables together: one with only fields and another with
    // only lists yield the wording for both. Without any input cell the text is cleared.
    bool fields = false, lists = false;
    for (TQVKAccountingTable *t : tables)
        for (TQVKAccountingRow *row : t->Rows)
            for (TQVKAccountingCell *cell : row->Cells) {
                if (!cell)
                    continue;
                fields = fields || cell->CellType == actInputField;
                lists = lists || cell->CellType == actInputList;
            }
    if (fields && lists)
        S = LoadQVKString(TestMode ? sqvkTableInstrBothTest : sqvkTableInstrBoth);
    else if (lists)
        S = LoadQVKString(TestMode ? sqvkTableInstrListsTest : sqvkTableInstrLists);
    else if (fields)
        S = LoadQVKString(TestMode ? sqvkTableInstrNumbersTest : sqvkTableInstrNumbers);
    else
        S.clear();
}

void TQVKAccountingTable::GetInstructionText(TQVKControlInfo *, const QList<TQVKNamedObject *> &Tables, bool TestMode,
                                             QString &Text)
{
    GetAccountingTableInstructions(this, Tables, TestMode, Text);
}

// ---------------------------------------------------------------------------
// The grid, through IQVKAccountingGrid

QObject *TQVKAccountingTable::CreateControl(QObject *View, const QString &Params, const QString &PropertyName)
{
    return MakeKindControl(*this, View, Params, PropertyName);
}

void TQVKAccountingTable::UpdateControl(QObject *View, QObject *Control, int &Baseline)
{
    UpdateKindControl(*this, View, Control, Baseline);
}

void TQVKAccountingTable::ShowCorrectAnswer(TQVKControlInfo *Info)
{
    TQVKInputObject::ShowCorrectAnswer(Info);
    // The host is told before the grid repaints; a table without a problem has nobody to notify.
    if (Problem)
        ProblemHost()->NoteWrongAnswersShown();
    if (IQVKAccountingGrid *grid = AccountingGridOf(Info))
        grid->RefreshCells();
}

void TQVKAccountingTable::ClearAnswer(TQVKControlInfo *Info)
{
    TQVKInputObject::ClearAnswer(Info);
    IQVKAccountingGrid *grid = AccountingGridOf(Info);
    // Closing the editor commits its text to the cell, so it has to happen before the cells are
    // cleared; done afterwards, the old answer would come back.
    if (grid)
        grid->HideCellEditor();
    for (TQVKAccountingRow *row : Rows)
        for (TQVKAccountingCell *cell : row->Cells)
            if (cell) {
                // The mark goes along with the answer, since IsCellCorrect would otherwise still
                // call the emptied cell right. Matches are not touched here; the next MatchGroups
                // rebuilds them.
                cell->CellCorrect = false;
                cell->Response.clear();
                cell->Choice = -1;
            }
    if (grid)
        grid->RefreshCells();
}

void TQVKAccountingTable::LockAnswer(TQVKControlInfo *Info)
{
    TQVKInputObject::LockAnswer(Info);
    if (IQVKAccountingGrid *grid = AccountingGridOf(Info))
        grid->LockAnswers();
}

void TQVKAccountingTable::GetFocusOffset(TQVKControlInfo *Info, QObject *Control, int &Y, bool &Found)
{
    IQVKAccountingGrid *grid = AccountingGridOf(Info);
    // Info is only dereferenced once a grid was found, which rules out a null Info. Any control
    // other than the placed grid gets the base class's offset.
    if (!grid || Control != Info->Control) {
        TQVKInputObject::GetFocusOffset(Info, Control, Y, Found);
        return;
    }
    Y = 0;
    Found = grid->CurrentCellMiddle(Y);
}

QObject *TQVKAccountingTable::KeysTarget(TQVKControlInfo *Info, QObject *Control)
{
    // The grid would take the keys and hand them to its cell's editor: a
    // reader would hear the cell and then the grid.
    IQVKAccountingGrid *grid = AccountingGridOf(Info);
    // Asking for the editor may also open it and move the current cell, so this is more than a
    // query. Without an editor the keys go to the control itself.
    QObject *editor = grid && Info->Control == Control ? grid->ReadyCellForKeys() : nullptr;
    return editor ? editor : Control;
}
