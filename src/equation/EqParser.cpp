/*
 * Turns equation source text into the node tree of a TKVEqDocument by recursive descent. The
 * scanner cuts the text into tokens, using the command table to recognise the spellings after "@",
 * and the parser holds one token of lookahead, m_la, that decides each step. Execute fetches the
 * first token and reads the top row; ReadRow and ReadNode then call each other through ReadCommand
 * for nested rows. The reading methods start with m_la on their own first token and, when the text
 * is well formed, leave it on the token that follows them. Grammar errors are recorded by SynErr
 * and reading goes on, while bad number arguments throw an Exception.
 */
#include "equation/EqParser.h"

#include "equation/EqConstructs.h"
#include "equation/EqDocument.h"
#include "equation/EqLeaves.h"
#include "utils/Exceptions.h"

#include <QLocale>

#include <cmath>

// ---------------------------------------------------------------------------
// The command table

namespace {

using Form = TKVEqCommandForm;

// Binds the constructor arguments by value in a factory, so one table entry can make a fresh
// construct each time its command is read.
template <class T, class... Args> std::function<std::unique_ptr<TKVEqComposite>()> Make(Args... args)
{
    return [=]() -> std::unique_ptr<TKVEqComposite> { return std::make_unique<T>(args...); };
}

// Token numbers must be unique and match what the scanner hands out, because ReadNode looks an
// entry up by the token kind. Several spellings may share a construct: OVERUNDER and OVERUNDR are
// separate tokens with the same factory.
QList<TKVEqCommand> BuildCommandTable()
{
    // A null factory is allowed only for the forms Input, Group, CNum, Curr and NegP, which
    // ReadCommand finishes before it reaches Command.Create(). An entry of another form needs a
    // factory, or the call there fails.
    QList<TKVEqCommand> t = {
        {12, "INPUT", Form::Input, nullptr},
        {13, "DIV", Form::Rows, Make<TKVEqDivide>(0)},
        {15, "DIVSM", Form::Rows, Make<TKVEqDivide>(1)},
        {16, "SUPSUB", Form::Rows, Make<TKVEqSupSub>()},
        {17, "OVERUNDER", Form::Rows, Make<TKVEqOverUnder>(1)},
        {18, "OVERUNDR", Form::Rows, Make<TKVEqOverUnder>(1)},
        {19, "OVER", Form::Rows, Make<TKVEqOverUnder>(2)},
        {20, "UNDER", Form::Rows, Make<TKVEqOverUnder>(3)},
        {21, "LDIV", Form::Rows, Make<TKVEqLDiv>(2)},
        {22, "LDIVQ", Form::Rows, Make<TKVEqLDiv>(3)},
        {47, "CIS", Form::Rows, Make<TKVEqCIS>(1)},
        {48, "SIZE", Form::Size, Make<TKVEqBigger>()},
        {49, "SYNDIV", Form::Rows, Make<TKVEqCIS>(2)},
        {69, "PRIME", Form::Rows, Make<TKVEqPrime>(0)},
        {70, "PRIME2", Form::Rows, Make<TKVEqPrime>(1)},
        {71, "PRIME3", Form::Rows, Make<TKVEqPrime>(2)},
        {73, "MNUM", Form::Mixed, Make<TKVEqMnum>()},
        {74, "MIX", Form::Mixed, Make<TKVEqMnum>()},
        {75, "NUM", Form::Group, nullptr},
        {77, "CNUM", Form::CNum, nullptr},
        {78, "CURR", Form::Curr, nullptr},
        {79, "NEGP", Form::NegP, nullptr},
        {80, "RT", Form::Root, Make<TKVEqSqrt>(false)},
        {81, "SUP", Form::Rows, Make<TKVEqSuperScript>()},
        {83, "SUB", Form::Rows, Make<TKVEqSubScript>()},
        {86, "CHECK", Form::Check, Make<TKVEqCheck>()},
        {104, "INTEGRAL", Form::Limits, Make<TKVEqIntegral>()},
        {105, "SUM", Form::Limits, Make<TKVEqSum>()},
        {106, "I", Form::Rows, Make<TKVEqItalic>(1)},
        {107, "B", Form::Rows, Make<TKVEqItalic>(0)},
    };
    // Brackets, kinds 1-18 in token order.
    static const char *const kBraces[] = {"CBRACE", "CBRACEL", "CBRACER", "PAREN",   "PARENL",  "PARENR",
                                          "BRACE",  "BRACEL",  "BRACER",  "VECTOR",  "VECTORL", "VECTORR",
                                          "GRINT",  "DBRACEL", "DBRACER", "HBRACE",  "HBRACET", "HBRACEB"};
    // Token and kind advance together: k = 0 gives CBRACE token 23 and kind 1, k = 17 gives
    // HBRACEB token 40 and kind 18. The bars continue at 41, so a bracket cannot be added to this
    // list without renumbering.
    for (int k = 0; k < 18; ++k)
        t.append({23 + k, kBraces[k], Form::Rows, Make<TKVEqCBrace>(k + 1)});
    // Bars: tokens 41-46 are ABS ABSL ABSR NORM NORML NORMR; kinds run
    // ABS NORM NORML NORMR ABSL ABSR.
    t.append({41, "ABS", Form::Rows, Make<TKVEqABS>(1)});
    t.append({42, "ABSL", Form::Rows, Make<TKVEqABS>(5)});
    t.append({43, "ABSR", Form::Rows, Make<TKVEqABS>(6)});
    t.append({44, "NORM", Form::Rows, Make<TKVEqABS>(2)});
    t.append({45, "NORML", Form::Rows, Make<TKVEqABS>(3)});
    t.append({46, "NORMR", Form::Rows, Make<TKVEqABS>(4)});
    // Decorations: token and kind.
    static const struct { int Token; const char *Spelling; int Kind; } kBars[] = {
        {50, "OVERBAR", 0}, {51, "UNDRBAR", 1}, {52, "SIDOT", 19},  {53, "OVDBBAR", 2},  {54, "UNDBBAR", 3},
        {55, "ARROWL", 4},  {56, "ARROWR", 5},  {57, "ARROWDB", 6}, {58, "RAYL", 7},     {59, "RAYR", 8},
        {60, "RAYDB", 9},   {61, "OVERBRC", 10}, {62, "UNDRBRC", 11}, {63, "ARC", 12},    {64, "SLASH", 13},
        {65, "HAT", 14},    {66, "TILDE", 15},  {67, "ACCENT", 16}, {68, "UMLAUT", 17},  {72, "REP", 18}};
    for (const auto &b : kBars)
        t.append({b.Token, b.Spelling, Form::Rows, Make<TKVEqBAR>(b.Kind)});
    // Matrices: MAT is token 85, the others follow from 87; kinds 1-18.
    static const char *const kMats[] = {"MAT",    "MATL",    "MATR",    "AUGMENT", "AUGMENTL", "AUGMENTR",
                                        "ROW",    "ROWL",    "ROWR",    "COLUMN",  "COLUMNL",  "COLUMNR",
                                        "TAB",    "TABL",    "TABR",    "TABLE",   "TABLEL",   "TABLER"};
    for (int k = 0; k < 18; ++k) {
        // Token 86 belongs to CHECK, so the sequence jumps over it: k = 0 is 85, k = 1 is 87 and k
        // = 17 is 103.
        const int token = k == 0 ? 85 : 86 + k;
        t.append({token, kMats[k], Form::Matrix, [k]() -> std::unique_ptr<TKVEqComposite> {
                      return std::make_unique<TKVEqMat>(k + 1);
                  }});
    }
    return t;
}

} // namespace

const QList<TKVEqCommand> &EqCommandTable()
{
    // Built on first use and constant from then on, so the pointers that FindEqCommand returns
    // into it stay valid until the program ends.
    static const QList<TKVEqCommand> table = BuildCommandTable();
    return table;
}

// Returns null for a token without an entry, such as eqtCaret (82), which ReadNode therefore maps
// to the entry for 81 itself.
const TKVEqCommand *FindEqCommand(int Token)
{
    for (const TKVEqCommand &c : EqCommandTable())
        if (c.Token == Token)
            return &c;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Scanner

namespace {

bool IsTextCode(int c)
{
    return (c >= 32 && c <= 35) || c == 37 || c == 39 || c == 46 || (c >= 48 && c <= 58) || c == 63 ||
           (c >= 65 && c <= 90) || (c >= 96 && c <= 122) || c == 124 || c == 126 || c == 127 ||
           (c >= 129 && c <= 162) || c == 164 || c >= 166;
}

} // namespace

bool IsEqTextCharacter(QChar C)
{
    return IsTextCode(EqCharCode(C));
}

namespace {

// Decides which characters a backslash may precede. Braces, ";", "&", "@", "^", "_" and the
// backslash itself are accepted, which is how they get into an equation as plain characters. The
// characters refused here have tokens of their own and make the backslash an invalid token.
bool IsLiteralCode(int c)
{
    if (c < 32)
        return false;
    switch (c) {
    case '$': case '(': case ')': case '*': case '+': case ',': case '-': case '/': case '<': case '=': case '>':
    case '[': case ']': case 128: case 163: case 165:
        return false;
    default:
        return true;
    }
}

// Limited to ASCII on purpose of the entity syntax: an accented letter between "&" and ";" ends
// the name and makes the "&" invalid.
bool IsAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

QChar AsciiUpper(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') ? QChar(char16_t(u - 32)) : c;
}

} // namespace

TKVEqParserScanner::TKVEqParserScanner(const QString &Text) : m_text(Text)
{
    // A NUL or a Ctrl-Z ends the text; whatever follows is ignored.
    for (int i = 0; i < m_text.size(); ++i)
        if (m_text.at(i).unicode() == 0 || m_text.at(i).unicode() == 26) {
            m_text.truncate(i);
            break;
        }
}

// The line start of -1 is a placeholder, since Scan does not use it until a line break has set it.
void TKVEqParserScanner::Reset()
{
    m_pos = 0;
    m_line = 1;
    m_lineStart = -1;
}

void TKVEqParserScanner::SkipControls()
{
    // A CR LF pair counts as one line, because the LF sees the CR before it and changes nothing.
    // The line start then stays on the CR, so the LF counts in the column: in "x\r\ny" the y is at
    // 3 - 1 - 1 = column 1, in "x\ny" at 2 - 1 - 1 = column 0.
    while (m_pos < m_text.size() && m_text.at(m_pos).unicode() >= 1 && m_text.at(m_pos).unicode() <= 31) {
        const char16_t c = m_text.at(m_pos).unicode();
        const bool afterCR = m_pos > 0 && m_text.at(m_pos - 1).unicode() == '\r';
        if (c == '\r' || (c == '\n' && !afterCR)) {
            ++m_line;
            m_lineStart = m_pos;
        }
        ++m_pos;
    }
}

// Takes the longest run of letters that still begins some spelling, ignoring case, and never goes
// back to a shorter command. "@divx" stops at the x and yields DIV, leaving "x" for the next
// token; "@divs" is read whole because DIVSM begins that way, matches no spelling and is invalid.
// End is set in either case.
int TKVEqParserScanner::ScanCommand(int &End)
{
    // Letter by letter, as long as some command's spelling continues.
    const QList<TKVEqCommand> &table = EqCommandTable();
    QString prefix;
    int pos = m_pos + 1;
    while (pos < m_text.size()) {
        const QString next = prefix + AsciiUpper(m_text.at(pos));
        bool continues = false;
        for (const TKVEqCommand &c : table)
            if (QLatin1String(c.Spelling).startsWith(next)) {
                continues = true;
                break;
            }
        if (!continues)
            break;
        prefix = next;
        ++pos;
    }
    End = pos;
    for (const TKVEqCommand &c : table)
        if (prefix == QLatin1String(c.Spelling))
            return c.Token;
    return eqtInvalid;
}

TKVEqToken TKVEqParserScanner::Scan()
{
    SkipControls();
    TKVEqToken tok;
    tok.Pos = m_pos;
    tok.Line = m_line;
    // On the first line the column is the 1-based position; after a line
    // break it is the number of characters between the break and the token.
    tok.Col = m_line == 1 ? m_pos + 1 : m_pos - m_lineStart - 1;
    if (m_pos >= m_text.size()) {
        // The position does not move at the end of the text, so further calls keep returning
        // eqtEOF with an empty Text.
        tok.Kind = eqtEOF;
        return tok;
    }
    const QChar ch = m_text.at(m_pos);
    const int code = EqCharCode(ch);
    int end = m_pos + 1;
    if (IsTextCode(code)) {
        // "NUM(" is looked for only where a token starts, in either case, and must come before the
        // text run because its letters are text characters too. In "2num(" the run takes "2num"
        // and the bracket becomes a token of its own.
        if (m_pos + 4 <= m_text.size() && AsciiUpper(m_text.at(m_pos)) == QLatin1Char('N') &&
            AsciiUpper(m_text.at(m_pos + 1)) == QLatin1Char('U') && AsciiUpper(m_text.at(m_pos + 2)) == QLatin1Char('M') &&
            m_text.at(m_pos + 3) == QLatin1Char('(')) {
            tok.Kind = eqtNumParen;
            end = m_pos + 4;
        } else {
            tok.Kind = eqtText;
            while (end < m_text.size() && IsTextCode(EqCharCode(m_text.at(end))))
                ++end;
        }
    } else {
        switch (ch.unicode()) {
        case '&': {
            int p = m_pos + 1;
            while (p < m_text.size() && IsAsciiAlnum(m_text.at(p)))
                ++p;
            // At least one letter or digit is required, so "&;" is not an entity. Without the
            // closing ";" only the "&" itself is taken, as an invalid token.
            if (p > m_pos + 1 && p < m_text.size() && m_text.at(p) == QLatin1Char(';')) {
                tok.Kind = eqtEntity;
                end = p + 1;
            } else {
                tok.Kind = eqtInvalid;
            }
            break;
        }
        case '\\':
            if (m_pos + 1 < m_text.size() && IsLiteralCode(EqCharCode(m_text.at(m_pos + 1)))) {
                tok.Kind = eqtLiteral;
                end = m_pos + 2;
            } else {
                tok.Kind = eqtInvalid;
            }
            break;
        case '@':
            tok.Kind = ScanCommand(end);
            break;
        case '*': case '+': case ',': case '/': case '<': case '=': case '>':
            tok.Kind = eqtOperator;
            break;
        case '-': tok.Kind = eqtMinus; break;
        case '[': case ']': tok.Kind = eqtParen; break;
        case ')': tok.Kind = eqtRParen; break;
        case '(': tok.Kind = eqtLParen; break;
        case '{': tok.Kind = eqtLBrace; break;
        case '}': tok.Kind = eqtRBrace; break;
        case ';': tok.Kind = eqtSemicolon; break;
        case '^': tok.Kind = eqtCaret; break;
        case '_': tok.Kind = eqtUnderscore; break;
        default:
            // These are the codes that IsTextCode leaves out without a case above; the three lists
            // must change together with IsLiteralCode. They are compared after EqCharCode, whereas
            // the cases above test the Unicode value.
            tok.Kind = (code == '$' || code == 128 || code == 163 || code == 165) ? eqtDollar : eqtInvalid;
            break;
        }
    }
    // The token keeps its source spelling, delimiters included: ReadEntity strips "&" and ";" and
    // ReadNode skips the backslash of a literal.
    tok.Text = m_text.mid(m_pos, end - m_pos);
    m_pos = end;
    return tok;
}

// ---------------------------------------------------------------------------
// Parser

TKVEqParser::TKVEqParser(TKVEqDocument *Target, const QString &Source)
    : m_doc(Target), m_source(Source), m_scanner(Source)
{
}

QString TKVEqParser::ErrorMessage(int Number)
{
    switch (Number) {
    case eqtText: return QStringLiteral("text_ expected");
    case eqtRParen: return QStringLiteral("rparen_ expected");
    case eqtLBrace: return QStringLiteral("\"{\" expected");
    case eqtRBrace: return QStringLiteral("\"}\" expected");
    case eqtSemicolon: return QStringLiteral("\";\" expected");
    case eqeInvalidEqNum3: return QStringLiteral("invalid EqNum3");
    case eqeInvalidEqNum2: return QStringLiteral("invalid EqNum2");
    case eqeTextAfterEnd: return QStringLiteral("Text after end of valid expression");
    case eqeNestedTooDeeply: return QStringLiteral("Equation is nested too deeply");
    default: return QStringLiteral("error %1").arg(Number);
    }
}

// Every token consumed raises m_errDist, the distance from the last error that SynErr uses to hold
// back follow-up messages.
void TKVEqParser::Get()
{
    m_t = m_la;
    m_la = m_scanner.Scan();
    ++m_errDist;
}

// Reports at the position of m_la, and only if at least two tokens were consumed since the
// previous error. The distance returns to 0 even for a held-back error, so one mistake that upsets
// several Expect calls in a row is listed once. Always bypasses the distance but not m_aborted.
void TKVEqParser::SynErr(int Number, bool Always)
{
    if (m_aborted)
        return;
    if (m_errDist >= 2 || Always) {
        m_errors.append({Number, m_la.Line, m_la.Col});
        if (OnError)
            OnError(Number, m_la.Line, m_la.Col);
    }
    m_errDist = 0;
}

// On a mismatch nothing is consumed, and the caller continues as if the token had been there.
// Loops must therefore not rely on Expect to move forward.
void TKVEqParser::Expect(int Kind)
{
    if (m_la.Kind == Kind)
        Get();
    else
        SynErr(Kind);
}

// An invalid token ends the row just as "}" and ";" do. The enclosing rows end on it too, so it
// finally surfaces as an error in an Expect or in Execute.
bool TKVEqParser::StartsNode() const
{
    return !m_aborted && m_la.Kind != eqtEOF && m_la.Kind != eqtRBrace && m_la.Kind != eqtSemicolon &&
           m_la.Kind != eqtInvalid;
}

void TKVEqParser::Execute()
{
    m_scanner.Reset();
    // Starts at the reporting threshold so that an error at the very first token is not held back.
    m_errDist = 2;
    m_depth = 0;
    m_aborted = false;
    m_errors.clear();
    Get();
    ReadRow(m_doc);
    // The top row also stops at a stray "}", ";" or invalid token: "a}b" keeps the a and reports
    // eqeTextAfterEnd at column 2.
    if (!m_aborted && m_la.Kind != eqtEOF)
        SynErr(eqeTextAfterEnd);
}

void TKVEqParser::ReadRow(TKVEqList *Row)
{
    if (m_aborted)
        return;
    // Counts the document's own row as 1, so row 257 is the one refused. Plain braces and @NUM
    // groups count as well, since they recurse through here without making a row.
    if (++m_depth > MaxDepth) {
        // Deeper text is refused rather than read with unbounded recursion;
        // the parse ends here, keeping what was read.
        SynErr(eqeNestedTooDeeply, true);
        // Must follow SynErr, which ignores everything once this is set. From here StartsNode is
        // false and ReadRow returns at once, so all the callers unwind without adding further
        // nodes from the text.
        m_aborted = true;
        --m_depth;
        return;
    }
    // The loop ends because each path through ReadNode consumes at least one token; a new case
    // there has to do the same.
    while (StartsNode())
        ReadNode(Row);
    --m_depth;
}

void TKVEqParser::ReadNode(TKVEqList *Row)
{
    switch (m_la.Kind) {
    case eqtText:
        Row->Add(std::make_unique<TKVEqText>(m_la.Text));
        Get();
        return;
    case eqtLiteral:
        Row->Add(std::make_unique<TKVEqChar>(m_la.Text.at(1)));
        Get();
        return;
    case eqtEntity:
        ReadEntity(Row);
        Get();
        return;
    case eqtOperator:
    case eqtMinus: {
        int code = 0;
        // An operator that the lookup does not know is kept as text, so no character of the source
        // is lost.
        if (KVEqUtils::FindOpByText(m_la.Text, code))
            Row->Add(std::make_unique<TKVEqOp>(code));
        else
            Row->Add(std::make_unique<TKVEqText>(m_la.Text));
        Get();
        return;
    }
    case eqtDollar:
        Row->Add(std::make_unique<TKVEqText>(m_la.Text));
        Get();
        return;
    case eqtParen:
    case eqtLParen:
    case eqtRParen:
        Row->Add(std::make_unique<TKVEqParen>(m_la.Text.at(0)));
        Get();
        return;
    // Plain braces only group: their nodes go straight into the current row, and the braces leave
    // no node behind.
    case eqtLBrace:
        Get();
        ReadRow(Row);
        Expect(eqtRBrace);
        return;
    // "^{2}" is read exactly like "@SUP{2}", and "_" below like "@SUB". Both dereference the
    // lookup unchecked, so entries 81 and 83 must stay in the table.
    case eqtCaret:
        ReadCommand(Row, *FindEqCommand(81));
        return;
    case eqtUnderscore:
        ReadCommand(Row, *FindEqCommand(83));
        return;
    case eqtNumParen:
        ReadNumParen(Row);
        return;
    default:
        if (const TKVEqCommand *command = FindEqCommand(m_la.Kind)) {
            ReadCommand(Row, *command);
            return;
        }
        Get(); // cannot happen: every other token ends the row
        return;
    }
}

// The first match wins, so the order of the lookups decides when a name is in more than one of
// them. Operators and brackets are searched with "&" and ";", symbols by the bare name: "&alpha;"
// has 7 characters, of which the middle 5 are the name. An unknown entity stays as text in full.
// The token is left for ReadNode to consume.
void TKVEqParser::ReadEntity(TKVEqList *Row)
{
    const QString text = m_la.Text;
    const QString name = text.mid(1, text.size() - 2);
    int code = 0;
    QChar bracket;
    if (KVEqUtils::FindOpByText(text, code))
        Row->Add(std::make_unique<TKVEqOp>(code));
    else if (KVEqUtils::FindSymbolByName(name, code))
        Row->Add(std::make_unique<TKVEqSymbolW>(code));
    else if (KVEqUtils::FindBracketByEntity(text, bracket))
        Row->Add(std::make_unique<TKVEqParen>(bracket));
    else if (name.compare(QLatin1String("integral"), Qt::CaseInsensitive) == 0)
        Row->Add(TKVEqIntegral::CreateBare(false));
    else if (name.compare(QLatin1String("contourintegral"), Qt::CaseInsensitive) == 0)
        Row->Add(TKVEqIntegral::CreateBare(true));
    else if (name.compare(QLatin1String("sum"), Qt::CaseInsensitive) == 0)
        Row->Add(TKVEqSum::CreateBare());
    else
        Row->Add(std::make_unique<TKVEqText>(text));
}

void TKVEqParser::ReadCommand(TKVEqList *Row, const TKVEqCommand &Command)
{
    switch (Command.Form) {
    case Form::Input:
        Get();
        Expect(eqtLBrace);
        if (m_la.Kind == eqtText) {
            Row->Add(std::make_unique<TKVEqObject>(m_la.Text));
            Get();
        } else {
            SynErr(eqtText);
        }
        Expect(eqtRBrace);
        return;
    case Form::Group:
        Get();
        Expect(eqtLBrace);
        ReadRow(Row);
        Expect(eqtRBrace);
        return;
    case Form::CNum: ReadCNum(Row); return;
    case Form::Curr: ReadCurr(Row); return;
    case Form::NegP: ReadNegP(Row); return;
    case Form::Mixed:
        // Authoring mode keeps the mixed number as one construct and falls through to ReadRows;
        // otherwise ReadMixed spreads it over the current row.
        if (!m_doc->Authoring) {
            ReadMixed(Row);
            return;
        }
        break;
    default:
        break;
    }

    // Constructs: appended before their rows are read, so that whatever
    // is created inside already belongs to the document.
    TKVEqComposite *construct = Row->Add(Command.Create());
    Get();
    Expect(eqtLBrace);
    // The cases that break share the closing "}" after the switch; those that return have consumed
    // theirs already. Mixing the two up would expect the brace twice or not at all.
    switch (Command.Form) {
    case Form::Root:
        ReadRow(construct->GetRow(0));
        if (m_la.Kind == eqtSemicolon) {
            Get();
            ReadRow(construct->AddRow());
        }
        break;
    case Form::Limits: {
        TKVEqRow *lower = construct->AddRow();
        ReadRow(lower);
        Expect(eqtSemicolon);
        TKVEqRow *upper = construct->AddRow();
        ReadRow(upper);
        Expect(eqtRBrace);
        // "@SUM{;}" ends up without limit rows. If only one limit is empty, both rows stay, so the
        // lower one is still first. Neither row pointer may be used after this.
        if (lower->GetCount() == 0 && upper->GetCount() == 0)
            construct->FreeChildren();
        return;
    }
    case Form::Size: {
        ReadRow(construct->GetRow(0));
        if (m_la.Kind == eqtSemicolon) {
            Get();
            QString points;
            // The scanner splits a sign from its digits, so "@SIZE{x;-3}" arrives as "-" and "3"
            // and is joined again for toInt. Any operator passes here, but one that is not a sign,
            // as in "*3", makes toInt fail and throws.
            if (m_la.Kind == eqtOperator || m_la.Kind == eqtMinus) {
                points = m_la.Text;
                Get();
            }
            if (m_la.Kind == eqtText) {
                points += m_la.Text;
                Get();
                // Leading blanks are allowed before the number, nothing else.
                while (points.startsWith(QLatin1Char(' ')))
                    points.remove(0, 1);
                bool ok = false;
                const int value = points.toInt(&ok);
                if (!ok)
                    throw Exception(QStringLiteral("Invalid parameter for number of points in @SIZE."));
                if (auto *bigger = dynamic_cast<TKVEqBigger *>(construct))
                    bigger->Points = value;
            } else {
                SynErr(eqtText);
            }
        }
        break;
    }
    case Form::Check:
        ReadCheck(construct);
        return;
    case Form::Matrix:
        ReadMatrix(construct);
        return;
    default:
        ReadRows(construct);
        return;
    }
    Expect(eqtRBrace);
}

// The construct's constructor fixes how many rows are read. With too few in the text, the missing
// ";" is reported and the remaining rows stay empty; a surplus ";" fails at the closing brace.
void TKVEqParser::ReadRows(TKVEqComposite *Construct)
{
    const int rows = Construct->GetCount();
    for (int i = 0; i < rows && !m_aborted; ++i) {
        if (i > 0)
            Expect(eqtSemicolon);
        ReadRow(Construct->GetRow(i));
    }
    Expect(eqtRBrace);
}

void TKVEqParser::ReadCheck(TKVEqComposite *Construct)
{
    ReadRow(Construct->GetRow(0));
    // Row 0 is the title and the entries follow from row 1. For {1;2};{3} the counts are 2 and 1,
    // so one row is added to make four entries.
    int counts[2] = {0, 0};
    for (int side = 0; side < 2 && !m_aborted; ++side) {
        Expect(eqtSemicolon);
        Expect(eqtLBrace);
        ReadRow(Construct->AddRow());
        ++counts[side];
        while (m_la.Kind == eqtSemicolon && !m_aborted) {
            Get();
            ReadRow(Construct->AddRow());
            ++counts[side];
        }
        Expect(eqtRBrace);
    }
    Expect(eqtRBrace);
    // The entries of both groups pair by position as one sequence: the first
    // half is the left column, the second half the right, however the text
    // grouped them ({1;2;3};{4} is left 1, 2 and right 3, 4). An odd count
    // gets one empty entry at the end, so that the last entry is placed and
    // written back instead of belonging to no pair.
    if ((counts[0] + counts[1]) % 2 != 0)
        Construct->AddRow();
}

// The flag of AddCell marks the first cell of a matrix row: "@MAT{{1;2};{3;4}}" calls it with
// true, false, true, false. Each further pass of the outer loop has consumed a ";", so faulty text
// cannot keep it running.
void TKVEqParser::ReadMatrix(TKVEqComposite *Construct)
{
    auto *mat = dynamic_cast<TKVEqMat *>(Construct);
    if (!mat) // a table entry with the matrix form must make a matrix
        return;
    // Matrix rows are separated by ";", so a ";" before the first one is
    // an error like any other token where "{" must stand.
    for (;;) {
        Expect(eqtLBrace);
        ReadRow(mat->AddCell(true));
        while (m_la.Kind == eqtSemicolon && !m_aborted) {
            Get();
            ReadRow(mat->AddCell(false));
        }
        Expect(eqtRBrace);
        if (m_la.Kind != eqtSemicolon || m_aborted)
            break;
        Get();
    }
    Expect(eqtRBrace);
}

// "@MNUM{2;1;3}" puts the 2 directly into the current row and then a fraction of 1 over 3.
void TKVEqParser::ReadMixed(TKVEqList *Row)
{
    // Outside authoring a mixed number is its whole number followed by a
    // fraction; the row writes the pair back as @MNUM.
    Get();
    Expect(eqtLBrace);
    ReadRow(Row);
    Expect(eqtSemicolon);
    auto *fraction = Row->Add(std::make_unique<TKVEqDivide>(0));
    ReadRow(fraction->GetRow(0));
    Expect(eqtSemicolon);
    ReadRow(fraction->GetRow(1));
    Expect(eqtRBrace);
}

// On failure Digits still holds what was read, a trailing operator included. ReadCNum gives up
// then, while ReadCurr and ReadNegP ignore the result and show the partial text. A minus is not an
// operator token and ends the number.
bool TKVEqParser::ReadDigits(QString &Digits)
{
    // A text token and any operator-text pairs after it, joined: 1,234.5
    // arrives as "1", ",", "234.5".
    Digits.clear();
    if (m_la.Kind != eqtText) {
        SynErr(eqtText);
        return false;
    }
    Digits = m_la.Text;
    Get();
    while (m_la.Kind == eqtOperator) {
        Digits += m_la.Text;
        Get();
        if (m_la.Kind != eqtText) {
            SynErr(eqtText);
            return false;
        }
        Digits += m_la.Text;
        Get();
    }
    return true;
}

// The number forms drop blanks around their text; other characters, even
// other spaces, are part of the number as written.
static QString TrimBlanks(const QString &Text)
{
    qsizetype from = 0, to = Text.size();
    while (from < to && Text.at(from) == QLatin1Char(' '))
        ++from;
    while (to > from && Text.at(to - 1) == QLatin1Char(' '))
        --to;
    return Text.mid(from, to - from);
}

// Parses with "." as the decimal point whatever the user's locale is. Group separators are
// refused, so "1,234" is not a number here, and infinities and NaN are turned down as well.
static bool UsNumber(const QString &Text, double &Value)
{
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    Value = c.toDouble(Text, &ok);
    return ok && std::isfinite(Value);
}

void TKVEqParser::ReadCNum(TKVEqList *Row)
{
    Get();
    Expect(eqtLBrace);
    if (m_la.Kind == eqtMinus) {
        Row->Add(std::make_unique<TKVEqOp>(eqopMinus));
        Get();
    }
    if (m_la.Kind == eqtDollar) {
        Row->Add(std::make_unique<TKVEqText>(m_la.Text));
        Get();
    }
    auto appendNumber = [&](const QString &Digits) {
        const QString trimmed = TrimBlanks(Digits);
        double value = 0;
        if (!UsNumber(trimmed, value))
            throw Exception(QStringLiteral("Argument of CNUM must be a number"));
        QString tmpl = QStringLiteral("#,###");
        // The template gets one "#" for each character after the point: "1234.50" has 7 characters
        // and its point at 4, so 7 - 4 - 1 = 2 gives "#,###.##".
        const int point = int(trimmed.indexOf(QLatin1Char('.')));
        if (point >= 0)
            tmpl += QLatin1Char('.') + QString(int(trimmed.size()) - point - 1, QLatin1Char('#'));
        Row->Add(std::make_unique<TKVEqText>(m_doc->FormatNumber(tmpl, value)));
    };
    if (m_la.Kind == eqtLParen) {
        Get();
        Row->Add(std::make_unique<TKVEqParen>(QLatin1Char('(')));
        QString digits;
        if (!ReadDigits(digits))
            return;
        appendNumber(digits);
        if (m_la.Kind == eqtRParen) {
            Get();
            Row->Add(std::make_unique<TKVEqParen>(QLatin1Char(')')));
        } else {
            SynErr(eqtRParen);
        }
    } else if (m_la.Kind == eqtText) {
        QString digits;
        if (!ReadDigits(digits))
            return;
        appendNumber(digits);
    } else {
        SynErr(eqeInvalidEqNum2);
    }
    Expect(eqtRBrace);
}

// The minus goes before the currency sign and the brackets after it, so "@CURR{-5}" becomes minus,
// sign, 5. The sign is fixed from the document's CurrencyType at the time of reading.
void TKVEqParser::ReadCurr(TKVEqList *Row)
{
    Get();
    Expect(eqtLBrace);
    const QString currency(EqCurrencyChar(m_doc->CurrencyType));
    if (m_la.Kind == eqtMinus || m_la.Kind == eqtLParen || m_la.Kind == eqtText) {
        if (m_la.Kind == eqtMinus) {
            Row->Add(std::make_unique<TKVEqOp>(eqopMinus));
            Get();
        }
        Row->Add(std::make_unique<TKVEqText>(currency));
        if (m_la.Kind == eqtLParen) {
            Get();
            Row->Add(std::make_unique<TKVEqParen>(QLatin1Char('(')));
            QString digits;
            ReadDigits(digits);
            Row->Add(std::make_unique<TKVEqText>(TrimBlanks(digits)));
            if (m_la.Kind == eqtRParen) {
                Get();
                Row->Add(std::make_unique<TKVEqParen>(QLatin1Char(')')));
            } else {
                SynErr(eqtRParen);
            }
        } else if (m_la.Kind == eqtText) {
            QString digits;
            ReadDigits(digits);
            Row->Add(std::make_unique<TKVEqText>(TrimBlanks(digits)));
        } else {
            // Reached only after a minus that neither a bracket nor text follows; by then the
            // minus and the currency sign are in the row.
            SynErr(eqeInvalidEqNum3);
        }
    } else {
        // @CURR{}: the sign alone, with an empty amount to type into.
        Row->Add(std::make_unique<TKVEqText>(currency));
        Row->Add(std::make_unique<TKVEqText>(QString()));
    }
    Expect(eqtRBrace);
}

// "@NEGP{5}" becomes (5) and "@NEGP{-5}" becomes 5. The minus itself is never added as a node.
void TKVEqParser::ReadNegP(TKVEqList *Row)
{
    Get();
    Expect(eqtLBrace);
    bool minus = false;
    if (m_la.Kind == eqtMinus) {
        minus = true;
        Get();
    }
    QString digits;
    ReadDigits(digits);
    const QString text = TrimBlanks(digits);
    if (minus) {
        // The negation of a negative amount shows without brackets.
        Row->Add(std::make_unique<TKVEqText>(text));
    } else {
        Row->Add(std::make_unique<TKVEqParen>(QLatin1Char('(')));
        Row->Add(std::make_unique<TKVEqText>(text));
        Row->Add(std::make_unique<TKVEqParen>(QLatin1Char(')')));
    }
    Expect(eqtRBrace);
}

void TKVEqParser::ReadNumParen(TKVEqList *Row)
{
    Get();
    QString text;
    bool complete = false;
    if (m_la.Kind == eqtText) {
        text = m_la.Text;
        Get();
        complete = true;
        // Hyphens inside the quotes are tokens of their own, so '12-34' arrives in three parts and
        // is joined here. Other operators are not joined and fail at the ")".
        while (m_la.Kind == eqtMinus) {
            text += m_la.Text;
            Get();
            if (m_la.Kind != eqtText) {
                SynErr(eqtText);
                complete = false;
                break;
            }
            text += m_la.Text;
            Get();
        }
    } else {
        SynErr(eqtText);
    }
    // Comparing the count tells whether Expect failed, which it does not return. This holds
    // because a complete text means two tokens were consumed since entry, so SynErr does not hold
    // the error back.
    const int errorsBefore = int(m_errors.size());
    Expect(eqtRParen);
    if (!complete || m_errors.size() != errorsBefore)
        return;
    text = TrimBlanks(text);
    if (text.isEmpty())
        throw Exception(QStringLiteral("NUM( needs a quoted number"));
    // The first character quotes the number; a doubled quote stands for one.
    const QChar quote = text.at(0);
    // 'it''s' gives it's: the quote at index 3 is followed by another, so one is kept and both are
    // passed. A single quote ends the value and the text behind it is not used; without a closing
    // quote the value runs to the end.
    QString value;
    for (int i = 1; i < text.size(); ++i) {
        if (text.at(i) == quote) {
            if (i + 1 < text.size() && text.at(i + 1) == quote) {
                value += quote;
                ++i;
                continue;
            }
            break;
        }
        value += text.at(i);
    }
    Row->Add(std::make_unique<TKVEqText>(value));
}
