/*
 * Sets up the rows of each equation construct and writes the tree out in two forms: a command text
 * through GetText and nested tags through WriteMarkup. Constructors add rows in a fixed order, and
 * later code finds a row by its position, so that order carries the meaning. Clone first makes a
 * construct with the same kind or flags and then copies the rows into it. Kind numbers pick names
 * from tables, with a fallback entry for a number out of range. The placeholder for an embedded
 * control has no rows; it asks the document for its control on first use and deletes it at the
 * end.
 */
#include "equation/EqConstructs.h"

#include "equation/EqDocument.h"

#include <QObject>

namespace {

// Opening tag, rows one level deeper, closing tag; the opening line is
// indented unless IndentOpening is false.
void WriteTagged(TKVEqList &Node, QStringList &Lines, int Level, const QString &Open, const QString &Close,
                 bool IndentOpening = true)
{
    // One space per level: at Level 2 the closing tag gets two spaces and each child is told to
    // write at Level 3. With IndentOpening false only the opening line loses its indent; the
    // closing line keeps it.
    const QString indent(Level, QLatin1Char(' '));
    Lines << (IndentOpening ? indent : QString()) + Open;
    for (TKVEqNode *child : Node.GetChildren())
        child->WriteMarkup(Lines, Level + 1);
    Lines << indent + Close;
}

// To arrives with its kind or flags already set, since only the rows are copied here. It may also
// hold the rows its constructor added, so callers rely on CopyChildrenFrom to leave exactly the
// rows of From.
template <class T> std::unique_ptr<TKVEqNode> CloneWithRows(const TKVEqList &From, std::unique_ptr<T> To)
{
    To->CopyChildrenFrom(From);
    return To;
}

} // namespace

// ---------------------------------------------------------------------------

TKVEqSuperScript::TKVEqSuperScript()
{
    AddRow();
}

// Takes over a finished row instead of adding an empty one; the caller's pointer is null
// afterwards.
TKVEqSuperScript::TKVEqSuperScript(std::unique_ptr<TKVEqRow> Script)
{
    AddRow(std::move(Script));
}

std::unique_ptr<TKVEqNode> TKVEqSuperScript::Clone() const
{
    return CloneWithRows(*this, std::make_unique<TKVEqSuperScript>());
}

void TKVEqSuperScript::WriteMarkup(QStringList &Lines, int Level)
{
    // The base of the script is a neighbour in the row and not a child here, so an empty "none"
    // element is written in its place before the script row.
    WriteTagged(*this, Lines, Level, QStringLiteral("<sup><none/>"), QStringLiteral("</sup>"), false);
}

// The NoRows base constructor adds nothing. The default base constructor would add a script row of
// its own, and the subscript would end up with two.
TKVEqSubScript::TKVEqSubScript() : TKVEqSuperScript(NoRows{})
{
    AddRow();
}

TKVEqSubScript::TKVEqSubScript(std::unique_ptr<TKVEqRow> Script) : TKVEqSuperScript(NoRows{})
{
    AddRow(std::move(Script));
}

std::unique_ptr<TKVEqNode> TKVEqSubScript::Clone() const
{
    return CloneWithRows(*this, std::make_unique<TKVEqSubScript>());
}

void TKVEqSubScript::WriteMarkup(QStringList &Lines, int Level)
{
    WriteTagged(*this, Lines, Level, QStringLiteral("<sub><none/>"), QStringLiteral("</sub>"), false);
}

// The three rows are told apart by index alone: 0 is the base, 1 the superscript, 2 the subscript.
TKVEqSupSub::TKVEqSupSub()
{
    AddRow();
    AddRow();
    AddRow();
}

std::unique_ptr<TKVEqNode> TKVEqSupSub::Clone() const
{
    return CloneWithRows(*this, std::make_unique<TKVEqSupSub>());
}

void TKVEqSupSub::WriteMarkup(QStringList &Lines, int Level)
{
    WriteTagged(*this, Lines, Level, QStringLiteral("<supsub>"), QStringLiteral("</supsub>"), false);
}

// ---------------------------------------------------------------------------

TKVEqDivide::TKVEqDivide(int AKind) : Kind(quint8(AKind))
{
    AddRow();
    AddRow();
}

// Kind stays 0 here, so a fraction built from two existing rows is the full-size one. The
// numerator must be added first, as its index is what marks it.
TKVEqDivide::TKVEqDivide(std::unique_ptr<TKVEqRow> Numerator, std::unique_ptr<TKVEqRow> Denominator)
{
    AddRow(std::move(Numerator));
    AddRow(std::move(Denominator));
}

std::unique_ptr<TKVEqNode> TKVEqDivide::Clone() const
{
    return CloneWithRows(*this, std::make_unique<TKVEqDivide>(Kind));
}

void TKVEqDivide::WriteMarkup(QStringList &Lines, int Level)
{
    WriteTagged(*this, Lines, Level, QStringLiteral("<mfrac>"), QStringLiteral("</mfrac>"));
}

TKVEqSqrt::TKVEqSqrt(bool WithIndex)
{
    AddRow();
    // The index comes after the radicand in the child list, although it reads before it. The
    // radicand is therefore row 0 with or without an index.
    if (WithIndex)
        AddRow();
}

std::unique_ptr<TKVEqNode> TKVEqSqrt::Clone() const
{
    // No index is asked for here; whether the copy has one follows from the rows copied into it.
    return CloneWithRows(*this, std::make_unique<TKVEqSqrt>());
}

void TKVEqSqrt::WriteMarkup(QStringList &Lines, int Level)
{
    // The row count is the only sign of an n-th root: two rows give the root tag with index, one
    // row the plain square root tag.
    if (GetCount() > 1)
        WriteTagged(*this, Lines, Level, QStringLiteral("<mroot>"), QStringLiteral("</mroot>"));
    else
        WriteTagged(*this, Lines, Level, QStringLiteral("<msqrt>"), QStringLiteral("</msqrt>"));
}

// ---------------------------------------------------------------------------

TKVEqPrime::TKVEqPrime(int AKind) : Kind(quint8(AKind))
{
    AddRow();
}

QString TKVEqPrime::GetCommandName() const
{
    // Kind 2 gives PRIME3. A number above 2 falls back to PRIME, and so does -1, which the
    // constructor's cast to quint8 turns into 255.
    static const char *const kNames[] = {"PRIME", "PRIME2", "PRIME3"};
    return QLatin1String(kNames[Kind < 3 ? Kind : 0]);
}

std::unique_ptr<TKVEqNode> TKVEqPrime::Clone() const
{
    return CloneWithRows(*this, std::make_unique<TKVEqPrime>(Kind));
}

void TKVEqPrime::WriteMarkup(QStringList &Lines, int Level)
{
    // The tag is the command name in lower case after an "m", so kind 1 is written as mprime2.
    const QString name = GetCommandName().toLower();
    WriteTagged(*this, Lines, Level, QStringLiteral("<m%1>").arg(name), QStringLiteral("</m%1>").arg(name));
}

// The sign gets no rows. Bare is what tells it from an integral whose limit rows have yet to be
// added, which has no rows either.
std::unique_ptr<TKVEqIntegral> TKVEqIntegral::CreateBare(bool AContour)
{
    auto sign = std::make_unique<TKVEqIntegral>();
    sign->Bare = true;
    sign->Contour = AContour;
    return sign;
}

QString TKVEqIntegral::GetText()
{
    // Bare is tested before the row count because a bare sign has no rows too and would otherwise
    // be written with empty limits.
    if (Bare)
        return Contour ? QStringLiteral("&contourintegral;") : QStringLiteral("&integral;");
    // Without rows the two empty limits are written out, so the separator between them is still
    // there.
    if (GetCount() == 0)
        return QStringLiteral("@INTEGRAL{;}");
    return TKVEqComposite::GetText();
}

std::unique_ptr<TKVEqNode> TKVEqIntegral::Clone() const
{
    auto copy = std::make_unique<TKVEqIntegral>();
    // Both flags must be carried over: a copy of a bare sign without Bare would be written as an
    // integral command with empty limits, not as the entity.
    copy->Bare = Bare;
    copy->Contour = Contour;
    return CloneWithRows(*this, std::move(copy));
}

void TKVEqIntegral::WriteMarkup(QStringList &Lines, int Level)
{
    WriteTagged(*this, Lines, Level, QStringLiteral("<mfrac>"), QStringLiteral("</mfrac>"));
}

std::unique_ptr<TKVEqSum> TKVEqSum::CreateBare()
{
    auto sign = std::make_unique<TKVEqSum>();
    sign->Bare = true;
    return sign;
}

QString TKVEqSum::GetText()
{
    // Same order of tests as in the integral: first the bare entity, then the form with two empty
    // limits, then the general command text.
    if (Bare)
        return QStringLiteral("&sum;");
    if (GetCount() == 0)
        return QStringLiteral("@SUM{;}");
    return TKVEqComposite::GetText();
}

std::unique_ptr<TKVEqNode> TKVEqSum::Clone() const
{
    auto copy = std::make_unique<TKVEqSum>();
    // Without this flag the copy of a bare sign would turn into a sum with empty limits when
    // written.
    copy->Bare = Bare;
    return CloneWithRows(*this, std::move(copy));
}

void TKVEqSum::WriteMarkup(QStringList &Lines, int Level)
{
    WriteTagged(*this, Lines, Level, QStringLiteral("<msum>"), QStringLiteral("</msum>"));
}

TKVEqItalic::TKVEqItalic(int AStyle) : Style(quint8(AStyle))
{
    AddRow();
}

QString TKVEqItalic::GetCommandName() const
{
    // The table is indexed by Style, and a style above 3 falls back to italic, the default. The
    // same names serve as command and as tag, here without the "m" that other constructs put in
    // front.
    static const char *const kNames[] = {"b", "i", "u", "so"};
    return QLatin1String(kNames[Style < 4 ? Style : 1]);
}

std::unique_ptr<TKVEqNode> TKVEqItalic::Clone() const
{
    return CloneWithRows(*this, std::make_unique<TKVEqItalic>(Style));
}

void TKVEqItalic::WriteMarkup(QStringList &Lines, int Level)
{
    const QString name = GetCommandName();
    WriteTagged(*this, Lines, Level, QStringLiteral("<%1>").arg(name), QStringLiteral("</%1>").arg(name), false);
}

TKVEqBigger::TKVEqBigger()
{
    AddRow();
}

QString TKVEqBigger::GetText()
{
    // GetChild(0) is asked for only when a row exists; without one the content is written as empty
    // text.
    const QString row = GetCount() > 0 ? GetChild(0)->GetText() : QString();
    return QStringLiteral("@SIZE{%1;%2}").arg(row).arg(Points);
}

void TKVEqBigger::WriteMarkup(QStringList &Lines, int Level)
{
    // A difference of 1 is the default and is left out of the tag; 4 is written as points="4" and
    // -2 as points="-2". GetText, in contrast, writes the number even when it is 1.
    const QString points = Points == 1 ? QString() : QStringLiteral(" points=\"%1\"").arg(Points);
    WriteTagged(*this, Lines, Level, QStringLiteral("<size") + points + QLatin1Char('>'), QStringLiteral("</size>"));
}

std::unique_ptr<TKVEqNode> TKVEqBigger::Clone() const
{
    auto copy = std::make_unique<TKVEqBigger>();
    copy->Points = Points;
    return CloneWithRows(*this, std::move(copy));
}

// ---------------------------------------------------------------------------

TKVEqCheck::TKVEqCheck()
{
    // A new account has just its title. EntryCount is then (1 - 1) / 2 = 0, and both entry lists
    // are written empty.
    AddRow();
}

QString TKVEqCheck::GetText()
{
    // With 7 rows n is (7 - 1) / 2 = 3: row 0 is the title, rows 1 to 3 the left entries and rows
    // 4 to 6 the right ones. Entries must be added in pairs to keep the count odd, since n fixes
    // where the right column starts. With no rows at all, -1 / 2 truncates to 0 and the loop does
    // not run.
    const int n = EntryCount();
    QStringList left, right;
    for (int i = 0; i < n; ++i) {
        left << GetChild(1 + i)->GetText();
        right << GetChild(1 + n + i)->GetText();
    }
    const QString title = GetCount() > 0 ? GetChild(0)->GetText() : QString();
    // The three texts go in with a single arg call, which fills the markers in one pass, so a
    // percent sign with a digit inside an entry is not taken for a marker.
    return QStringLiteral("@CHECK{%1;{%2};{%3}}").arg(title, left.join(QLatin1Char(';')), right.join(QLatin1Char(';')));
}

std::unique_ptr<TKVEqNode> TKVEqCheck::Clone() const
{
    return CloneWithRows(*this, std::make_unique<TKVEqCheck>());
}

void TKVEqCheck::WriteMarkup(QStringList &Lines, int Level)
{
    WriteTagged(*this, Lines, Level, QStringLiteral("<mCheck>"), QStringLiteral("</mCheck>"));
}

TKVEqMnum::TKVEqMnum()
{
    AddRow();
    AddRow();
    AddRow();
}

std::unique_ptr<TKVEqNode> TKVEqMnum::Clone() const
{
    return CloneWithRows(*this, std::make_unique<TKVEqMnum>());
}

void TKVEqMnum::WriteMarkup(QStringList &Lines, int Level)
{
    WriteTagged(*this, Lines, Level, QStringLiteral("<mnum>"), QStringLiteral("</mnum>"));
}

// ---------------------------------------------------------------------------

TKVEqOverUnder::TKVEqOverUnder(int AKind) : Kind(quint8(AKind))
{
    AddRow();
    AddRow();
    // The third row exists only for kind 1, which has content both over and under; kinds 2 and 3
    // need the content and one more row.
    if (Kind == 1)
        AddRow();
}

QString TKVEqOverUnder::GetCommandName() const
{
    // Kinds other than 2 and 3 take the combined name. WriteMarkup uses the same name in lower
    // case as its tag.
    return Kind == 2 ? QStringLiteral("OVER") : Kind == 3 ? QStringLiteral("UNDER") : QStringLiteral("OVERUNDER");
}

std::unique_ptr<TKVEqNode> TKVEqOverUnder::Clone() const
{
    return CloneWithRows(*this, std::make_unique<TKVEqOverUnder>(Kind));
}

void TKVEqOverUnder::WriteMarkup(QStringList &Lines, int Level)
{
    const QString name = GetCommandName().toLower();
    WriteTagged(*this, Lines, Level, QStringLiteral("<%1>").arg(name), QStringLiteral("</%1>").arg(name));
}

TKVEqBAR::TKVEqBAR(int AKind) : Kind(quint8(AKind))
{
    AddRow();
}

// One table serves both written forms: kind 14 becomes the command HAT and the tag mhat. The order
// is the meaning of the stored Kind, so new names belong at the end, together with a higher limit
// in the check below. A number outside 0 to 19 gives overbar.
QString TKVEqBAR::KindName(int Kind)
{
    static const char *const kNames[] = {"overbar", "undrbar", "ovdbbar", "undbbar", "arrowl", "arrowr", "arrowdb",
                                         "rayl",    "rayr",    "raydb",   "overbrc", "undrbrc", "arc",    "slash",
                                         "hat",     "tilde",   "accent",  "umlaut",  "rep",     "sidot"};
    return QLatin1String(kNames[Kind >= 0 && Kind < 20 ? Kind : 0]);
}

QString TKVEqBAR::GetCommandName() const
{
    return KindName(Kind).toUpper();
}

std::unique_ptr<TKVEqNode> TKVEqBAR::Clone() const
{
    return CloneWithRows(*this, std::make_unique<TKVEqBAR>(Kind));
}

void TKVEqBAR::WriteMarkup(QStringList &Lines, int Level)
{
    const QString name = KindName(Kind);
    WriteTagged(*this, Lines, Level, QStringLiteral("<m%1>").arg(name), QStringLiteral("</m%1>").arg(name));
}

TKVEqCBrace::TKVEqCBrace(int AKind) : Kind(quint8(AKind))
{
    AddRow();
}

QString TKVEqCBrace::GetCommandName() const
{
    // Kinds count from 1 here, so the table is read at Kind - 1: kind 4 gives PAREN. Zero and
    // numbers above 18 fall back to CBRACE.
    static const char *const kNames[] = {"CBRACE", "CBRACEL", "CBRACER", "PAREN",   "PARENL",  "PARENR",
                                         "BRACE",  "BRACEL",  "BRACER",  "VECTOR",  "VECTORL", "VECTORR",
                                         "GRINT",  "DBRACEL", "DBRACER", "HBRACE",  "HBRACET", "HBRACEB"};
    return QLatin1String(kNames[Kind >= 1 && Kind <= 18 ? Kind - 1 : 0]);
}

std::unique_ptr<TKVEqNode> TKVEqCBrace::Clone() const
{
    return CloneWithRows(*this, std::make_unique<TKVEqCBrace>(Kind));
}

TKVEqABS::TKVEqABS(int AKind) : Kind(quint8(AKind))
{
    AddRow();
}

QString TKVEqABS::GetCommandName() const
{
    // Also counted from 1: kind 2 gives NORM and kind 5 ABSL, while a number outside 1 to 6 gives
    // ABS.
    static const char *const kNames[] = {"ABS", "NORM", "NORML", "NORMR", "ABSL", "ABSR"};
    return QLatin1String(kNames[Kind >= 1 && Kind <= 6 ? Kind - 1 : 0]);
}

std::unique_ptr<TKVEqNode> TKVEqABS::Clone() const
{
    return CloneWithRows(*this, std::make_unique<TKVEqABS>(Kind));
}

// ---------------------------------------------------------------------------

TKVEqMat::TKVEqMat(int AKind) : Kind(quint8(AKind)) {}

// Kind keeps its default of 1. The first cell of each pair opens a grid row, which leaves
// RowStarts as 0, 2, 4 over six cells.
TKVEqMat::TKVEqMat()
{
    for (int r = 0; r < 3; ++r) {
        AddCell(true);
        AddCell(false);
    }
}

QString TKVEqMat::GetCommandName() const
{
    static const char *const kNames[] = {"MAT",    "MATL",    "MATR",    "AUGMENT", "AUGMENTL", "AUGMENTR",
                                         "ROW",    "ROWL",    "ROWR",    "COLUMN",  "COLUMNL",  "COLUMNR",
                                         "TAB",    "TABL",    "TABR",    "TABLE",   "TABLEL",   "TABLER"};
    return QLatin1String(kNames[Kind >= 1 && Kind <= 18 ? Kind - 1 : 0]);
}

// A grid row ends where the next one starts, and the last one ends at the cell count. With
// RowStarts 0, 3, 5 and six cells, row 1 has 5 - 3 = 2 cells and row 2 has 6 - 5 = 1. An unknown
// row has length 0, and qMax keeps the result from going negative if a start lies beyond the
// cells.
int TKVEqMat::RowLength(int Row) const
{
    if (Row < 0 || Row >= RowStarts.size())
        return 0;
    const int end = Row + 1 < RowStarts.size() ? RowStarts.at(Row + 1) : GetCount();
    return qMax(0, end - RowStarts.at(Row));
}

// The width of the grid is that of its longest row, since rows may differ in length; a matrix
// without rows has 0 columns.
int TKVEqMat::ColCount() const
{
    int cols = 0;
    for (int r = 0; r < RowStarts.size(); ++r)
        cols = qMax(cols, RowLength(r));
    return cols;
}

// Returns null for a row or column that does not exist, including the missing end of a short row,
// so callers that walk the full grid must check the result.
TKVEqRow *TKVEqMat::GetCell(int Row, int Column) const
{
    if (Column < 0 || Column >= RowLength(Row))
        return nullptr;
    const int index = RowStarts.at(Row) + Column;
    // RowLength trusts the next entry of RowStarts, so the index is checked against the real cell
    // count as well.
    return index < GetCount() ? GetRow(index) : nullptr;
}

TKVEqRow *TKVEqMat::AddCell(bool StartRow)
{
    // The start must be noted before AddRow, while the count is still the index the new cell will
    // get. The first cell of a matrix needs StartRow true, or it would belong to no grid row.
    if (StartRow)
        RowStarts.append(GetCount());
    return AddRow();
}

QString TKVEqMat::GetText()
{
    // Written as full rows and columns; a cell a short row lacks is written
    // as nothing.
    const int cols = ColCount();
    // With a first row of a, b, c and a second of only d, a matrix of kind 1 is written as
    // @MAT{{a;b;c};{d;;}}.
    QStringList rows;
    for (int r = 0; r < RowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < cols; ++c) {
            TKVEqRow *cell = GetCell(r, c);
            cells << (cell ? cell->GetText() : QString());
        }
        rows << QLatin1Char('{') + cells.join(QLatin1Char(';')) + QLatin1Char('}');
    }
    return QLatin1Char('@') + GetCommandName() + QLatin1Char('{') + rows.join(QLatin1Char(';')) + QLatin1Char('}');
}

std::unique_ptr<TKVEqNode> TKVEqMat::Clone() const
{
    // The constructor with a kind adds no cells and no row starts, so the copy begins empty.
    auto copy = std::make_unique<TKVEqMat>(Kind);
    copy->CopyChildrenFrom(*this);
    // The copied cells are a flat list; without the row starts the copy would have no grid rows,
    // and GetCell would return null for each of its cells.
    copy->RowStarts = RowStarts;
    return copy;
}

void TKVEqMat::WriteMarkup(QStringList &Lines, int Level)
{
    // Must keep the order of the table in GetCommandName, as the same Kind picks from both; only
    // the letter case differs.
    static const char *const kNames[] = {"Mat",    "MatL",    "MatR",    "Augment", "AugmentL", "AugmentR",
                                         "Row",    "RowL",    "RowR",    "Column",  "ColumnL",  "ColumnR",
                                         "Tab",    "TabL",    "TabR",    "Table",   "TableL",   "TableR"};
    const QString name = QLatin1String(kNames[Kind >= 1 && Kind <= 18 ? Kind - 1 : 0]);
    WriteTagged(*this, Lines, Level, QStringLiteral("<%1>").arg(name), QStringLiteral("</%1>").arg(name));
}

TKVEqLDiv::TKVEqLDiv(int Rows)
{
    AddRow();
    AddRow();
    if (Rows >= 3)
        AddRow();
}

// The row count decides the name, so no kind is stored: a third row, the quotient, turns LDiv into
// LDivQ in the text and in the tag.
QString TKVEqLDiv::GetCommandName() const
{
    return GetCount() >= 3 ? QStringLiteral("LDivQ") : QStringLiteral("LDiv");
}

std::unique_ptr<TKVEqNode> TKVEqLDiv::Clone() const
{
    // Starting from two rows is enough even for a division with a quotient, because the name
    // follows the rows that are copied in.
    auto copy = std::make_unique<TKVEqLDiv>(2);
    copy->CopyChildrenFrom(*this);
    return copy;
}

void TKVEqLDiv::WriteMarkup(QStringList &Lines, int Level)
{
    const QString name = GetCommandName();
    WriteTagged(*this, Lines, Level, QStringLiteral("<m%1>").arg(name), QStringLiteral("</m%1>").arg(name));
}

TKVEqCIS::TKVEqCIS(int AKind) : Kind(quint8(AKind))
{
    AddRow();
    AddRow();
}

std::unique_ptr<TKVEqNode> TKVEqCIS::Clone() const
{
    return CloneWithRows(*this, std::make_unique<TKVEqCIS>(Kind));
}

// ---------------------------------------------------------------------------

TKVEqObject::~TKVEqObject()
{
    // The QPointer becomes null when the control is destroyed elsewhere first, for example by its
    // parent, and deleting null does nothing, so the control is not freed twice.
    delete m_control.data();
}

// The control is not shared, since both placeholders would delete it. The copy takes the name and
// asks the document for a control of its own when one is needed.
std::unique_ptr<TKVEqNode> TKVEqObject::Clone() const
{
    return std::make_unique<TKVEqObject>(Name);
}

void TKVEqObject::WriteMarkup(QStringList &Lines, int)
{
    Lines << QStringLiteral("<input>") + Name + QStringLiteral("</input>");
}

QString TKVEqObject::GetText()
{
    return QStringLiteral("@INPUT{") + Name + QLatin1Char('}');
}

// The document is asked only while there is no control and no earlier request has failed. If the
// control is destroyed elsewhere, the QPointer reads null and the next call asks for a new one.
QObject *TKVEqObject::GetControl()
{
    if (!m_control && !LookupFailed) {
        TKVEqDocument *doc = GetDocument();
        QObject *control = doc ? doc->CreateControl(Name) : nullptr;
        if (control) {
            m_control = control;
            // The interface is optional: a control that does not implement it is still kept and
            // owned, but gets no font. The font is passed here just once, when the control is
            // created.
            if (auto *hosted = dynamic_cast<IKVEqHostedControl *>(control))
                hosted->SetEquationFont(GetFont());
        } else {
            // Remembers the failure so that later calls do not repeat the request. Having no
            // document counts as a failure too.
            LookupFailed = true;
        }
    }
    return m_control.data();
}
