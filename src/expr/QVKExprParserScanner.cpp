#include "expr/QVKExprParserScanner.h"

#include <array>
#include <string_view>
#include <vector>

namespace {

const char *const kKindText[QVKTok::KindCount] = {
    "EOF", "integer_", "float", "dollar_", "variable", "symbolic", "entity", "object_", "model_", "string_",
    "OR", "AND", "NOT", "=", "<", ">", "<=", ">=", "<>", "CONTAINS", "ONLY", "[", ",", "]", "|", "?",
    "+", "-", "*", "/", "&TIMES;", "&DIV;", "^", "!", "@SUP{", "}", "@RT{", ";", "@ABS{", "(", ")",
    "@DIV{", "&LBRACKET;", "&RBRACKET;", "&LBRACE;", "&RBRACE;", "PI", "E", "&PI;", "&EXP;", "&INF;",
    "MATH", "MEVAL", "MIN", "MAX", "FILLARRAY", "SUBARRAY", "FRAC2MNUM", "SYMEQ", "REDUCE",
    "SIN", "COS", "TAN", "SEC", "CSC", "COT", "SINH", "COSH", "TANH", "SECH", "CSCH", "COTH",
    "IFTHEN", "LOG", "@SUB", "{", "ABS", "ARCSIN", "ARCCOS", "ARCTAN", "ARCSINH", "ARCCOSH", "ARCTANH",
    "EXP", "SQRT", "LN", "FLOOR", "CEIL", "GCS", "GCSR", "ARCSEC", "ARCCSC", "ARCCOT", "ARCSECH",
    "ARCCSCH", "ARCCOTH", "DIV", "DIVX", "GCF", "LCM", "MIN_", "MAX_", "MOD", "RTX", "ROUND", "TRUNC",
    "SIMPAB", "SIMPBA", "LOGX", "PERM", "COMB", "EQCASE", "NEQCASE", "@MNUM{", "NUM", "@CNUM{",
    "@CURR{", "@NEGP{", "TRUE", "FALSE", "???"};

inline bool IsLetter(char16_t c) { return c >= u'A' && c <= u'Z'; }
inline bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
inline bool IsNameStart(char16_t c) { return IsLetter(c) || c == u'_'; }
inline bool IsNameChar(char16_t c) { return IsLetter(c) || IsDigit(c) || c == u'_'; }

// Index of a keyword character in a trie node: A..Z, 0..9, "_".
inline int TrieIndex(char16_t c)
{
    if (IsLetter(c))
        return c - u'A';
    if (IsDigit(c))
        return 26 + (c - u'0');
    if (c == u'_')
        return 36;
    return -1;
}

// The keywords that begin with a letter, read character by character with
// no backtracking: the scanner follows the trie while the next character
// continues some keyword and decides where it gets stuck.
struct KeywordTrie
{
    struct Node
    {
        std::array<int16_t, 37> Next;
        int Kind = -1;
        Node() { Next.fill(-1); }
    };
    std::vector<Node> Nodes;

    KeywordTrie()
    {
        Nodes.emplace_back();
        for (int kind = QVKTok::Or; kind <= QVKTok::False; ++kind) {
            const char *text = kKindText[kind];
            if (!IsLetter(char16_t(text[0])) || kind == QVKTok::E)
                continue;
            int node = 0;
            for (const char *p = text; *p; ++p) {
                const int idx = TrieIndex(char16_t(*p));
                if (Nodes[node].Next[idx] < 0) {
                    Nodes[node].Next[idx] = int16_t(Nodes.size());
                    Nodes.emplace_back();
                }
                node = Nodes[node].Next[idx];
            }
            Nodes[node].Kind = kind;
        }
    }
};

const KeywordTrie &Trie()
{
    static const KeywordTrie trie;
    return trie;
}

// The name's length is known when the table is compiled, not counted at
// every comparison.
struct CommandName
{
    std::u16string_view Name;
    int Kind;
};

const CommandName kCommands[] = {
    {u"SUP", QVKTok::SupCmd},   {u"RT", QVKTok::RtCmd},     {u"ABS", QVKTok::AbsCmd},
    {u"DIV", QVKTok::DivCmd},   {u"MNUM", QVKTok::MNumCmd}, {u"CNUM", QVKTok::CNumCmd},
    {u"CURR", QVKTok::CurrCmd}, {u"NEGP", QVKTok::NegPCmd},
};

const CommandName kKeywordTable[] = {
    {u"&DIV;", QVKTok::DivEnt},         {u"&EXP;", QVKTok::ExpEnt},
    {u"&INF;", QVKTok::InfEnt},         {u"&LBRACE;", QVKTok::LBraceEnt},
    {u"&LBRACKET;", QVKTok::LBracketEnt}, {u"&PI;", QVKTok::PiEnt},
    {u"&RBRACE;", QVKTok::RBraceEnt},   {u"&RBRACKET;", QVKTok::RBracketEnt},
    {u"&TIMES;", QVKTok::TimesEnt},     {u"@SUB", QVKTok::SubCmd},
    {u"E", QVKTok::E},
};

} // namespace

QString TokenKindText(int Kind)
{
    if (Kind < 0 || Kind >= QVKTok::KindCount)
        return QString();
    return QString::fromLatin1(kKindText[Kind]);
}

void TQVKExprParserScanner::Load(const QString &Text)
{
    m_text = Text;
    m_size = int(Text.size());
}

void TQVKExprParserScanner::Clear()
{
    m_text.clear();
    m_size = 0;
}

char16_t TQVKExprParserScanner::CharAt(int Pos) const
{
    if (Pos >= m_size)
        return 0;
    const char16_t c = m_text.at(Pos).unicode();
    if (c >= u'a' && c <= u'z')
        return char16_t(c - 32);
    if (c == 26) // Ctrl-Z reads as the end character
        return 0;
    return c;
}

void TQVKExprParserScanner::Reset()
{
    m_text.append(QChar(0));
    m_pos = 0;
    m_line = 1;
    m_lineStart = -2;
    m_pastEnd = false;
    m_tok = TQVKToken();
    m_last = TQVKToken();
    m_ch = CharAt(0);
    // The first character may itself start a line.
    if (m_size > 0 && m_text.at(0).unicode() == 13) {
        ++m_line;
        m_lineStart = 0;
    } else if (m_size > 0 && m_text.at(0).unicode() == 10) {
        ++m_line;
        m_lineStart = 0;
    }
}

void TQVKExprParserScanner::NextCh()
{
    if (m_pastEnd)
        return;
    ++m_pos;
    if (m_pos > m_size) { // the appended end character has been read
        m_pastEnd = true;
        m_ch = 0;
        return;
    }
    m_ch = CharAt(m_pos);
    if (m_pos < m_size) {
        const char16_t raw = m_text.at(m_pos).unicode();
        if (raw == 13 || (raw == 10 && m_text.at(m_pos - 1).unicode() != 13)) {
            ++m_line;
            m_lineStart = m_pos;
        }
    }
}

void TQVKExprParserScanner::Rewind(int Pos)
{
    // Only ever back inside the current token, whose characters hold no
    // line break; the character that ended it may have been one.
    m_line = m_tok.Line;
    m_lineStart = m_tok.Pos - m_tok.Col;
    m_pos = Pos;
    m_pastEnd = Pos > m_size;
    m_ch = m_pastEnd ? char16_t(0) : CharAt(Pos);
}

QString TQVKExprParserScanner::TokenText(const TQVKToken &Tok) const
{
    return m_text.mid(Tok.Pos, Tok.Len);
}

int TQVKExprParserScanner::Get()
{
    ScanToken();
    return m_tok.Kind;
}

void TQVKExprParserScanner::ApplyKeywordTable(TQVKToken &Tok) const
{
    for (const CommandName &entry : kKeywordTable) {
        const std::u16string_view name = entry.Name;
        if (qsizetype(name.size()) != Tok.Len)
            continue;
        bool same = true;
        for (int i = 0; i < Tok.Len && same; ++i)
            same = CharAt(Tok.Pos + i) == name[size_t(i)];
        if (same) {
            Tok.Kind = entry.Kind;
            return;
        }
    }
}

void TQVKExprParserScanner::ScanToken()
{
    while (m_ch == u' ' || (m_ch >= 9 && m_ch <= 13))
        NextCh();
    m_last = m_tok;
    TQVKToken tok;
    tok.Pos = m_pos;
    tok.Line = m_line;
    tok.Col = m_pos - m_lineStart;
    tok.Kind = QVKTok::Invalid;

    const char16_t c = m_ch;
    if (m_pastEnd || c == 0) {
        tok.Kind = QVKTok::EOF_;
    } else if (IsDigit(c)) {
        ReadNumber(tok);
    } else if (IsLetter(c)) {
        ReadLetters(tok);
    } else {
        switch (c) {
        case u'.':
            NextCh();
            while (IsDigit(m_ch))
                NextCh();
            tok.Kind = QVKTok::Float;
            break;
        case u'$':
            NextCh();
            if (IsNameStart(m_ch)) {
                while (IsNameChar(m_ch))
                    NextCh();
                tok.Kind = QVKTok::Model;
            } else {
                tok.Kind = QVKTok::Dollar;
            }
            break;
        case 0x20AC: // euro sign
        case 0x00A3: // pound sign
        case 0x00A5: // yen sign
            NextCh();
            tok.Kind = QVKTok::Dollar;
            break;
        case u'~':
            ReadTilde(tok);
            break;
        case u'@':
            ReadAt(tok);
            break;
        case u'&':
            NextCh();
            if (IsNameStart(m_ch)) {
                while (IsNameChar(m_ch))
                    NextCh();
                if (m_ch == u';') {
                    NextCh();
                    tok.Kind = QVKTok::Entity;
                }
            }
            break;
        case u'\'':
        case u'"':
            ReadString(tok);
            break;
        case u'<':
            NextCh();
            if (m_ch == u'=') {
                NextCh();
                tok.Kind = QVKTok::Le;
            } else if (m_ch == u'>') {
                NextCh();
                tok.Kind = QVKTok::Ne;
            } else {
                tok.Kind = QVKTok::Lt;
            }
            break;
        case u'>':
            NextCh();
            if (m_ch == u'=') {
                NextCh();
                tok.Kind = QVKTok::Ge;
            } else {
                tok.Kind = QVKTok::Gt;
            }
            break;
        default: {
            static const struct
            {
                char16_t Ch;
                int Kind;
            } singles[] = {
                {u'=', QVKTok::Eq},      {u'[', QVKTok::LBrack},    {u']', QVKTok::RBrack},
                {u',', QVKTok::Comma},   {u'|', QVKTok::Bar},       {u'?', QVKTok::Question},
                {u'+', QVKTok::Plus},    {u'-', QVKTok::Minus},     {u'*', QVKTok::Star},
                {u'/', QVKTok::Slash},   {u'^', QVKTok::Caret},     {u'!', QVKTok::Bang},
                {u'}', QVKTok::RBrace},  {u';', QVKTok::Semicolon}, {u'(', QVKTok::LParen},
                {u')', QVKTok::RParen},  {u'{', QVKTok::LBrace},
            };
            for (const auto &s : singles)
                if (s.Ch == c) {
                    tok.Kind = s.Kind;
                    break;
                }
            NextCh(); // a one-character token, or the invalid token of length 1
            break;
        }
        }
    }
    if (tok.Kind == QVKTok::EOF_) {
        tok.Len = 0;
    } else {
        tok.Len = m_pos - tok.Pos;
        if (tok.Kind == QVKTok::Symbolic || tok.Kind == QVKTok::Entity || tok.Kind == QVKTok::Object)
            ApplyKeywordTable(tok);
    }
    m_tok = tok;
}

void TQVKExprParserScanner::ReadNumber(TQVKToken &Tok)
{
    while (IsDigit(m_ch))
        NextCh();
    Tok.Kind = QVKTok::Integer;
    if (m_ch != u'.')
        return;
    const char16_t after = CharAt(m_pos + 1);
    if (after == u'.')
        return; // «1..5»: the digits alone; scanning resumes at the first point
    NextCh();
    while (IsDigit(m_ch))
        NextCh();
    Tok.Kind = QVKTok::Float;
}

void TQVKExprParserScanner::ReadLetters(TQVKToken &Tok)
{
    const KeywordTrie &trie = Trie();
    int node = trie.Nodes[0].Next[TrieIndex(m_ch)];
    NextCh();
    int len = 1;
    while (node >= 0) {
        const int idx = TrieIndex(m_ch);
        const int next = idx < 0 ? -1 : trie.Nodes[node].Next[idx];
        if (next < 0)
            break;
        node = next;
        NextCh();
        ++len;
    }
    if (len == 1)
        Tok.Kind = QVKTok::Symbolic;
    else if (trie.Nodes[node].Kind >= 0)
        Tok.Kind = trie.Nodes[node].Kind;
    else
        Tok.Kind = QVKTok::Invalid;
}

void TQVKExprParserScanner::ReadTilde(TQVKToken &Tok)
{
    NextCh();
    const bool bracket = m_ch == u'[';
    if (bracket)
        NextCh();
    if (!IsNameStart(m_ch))
        return; // invalid
    while (IsNameChar(m_ch))
        NextCh();
    if (m_ch == u'.') {
        NextCh();
        if (m_ch == u'~')
            NextCh();
        if (!IsNameChar(m_ch))
            return; // invalid
        while (IsNameChar(m_ch))
            NextCh();
    }
    if (bracket) {
        if (m_ch != u']')
            return; // invalid
        NextCh();
    }
    Tok.Kind = QVKTok::Variable;
}

void TQVKExprParserScanner::ReadAt(TQVKToken &Tok)
{
    int ats = 0;
    while (m_ch == u'@') {
        NextCh();
        ++ats;
    }
    if (NumberedObjects && ats == 1 && m_ch >= u'0' && m_ch <= u'9') {
        // «@12.x»: a whole number names the object; a member must follow.
        while (m_ch >= u'0' && m_ch <= u'9')
            NextCh();
        if (m_ch != u'.')
            return; // invalid: «@1», «@1(»
        ReadMembers(Tok);
        return;
    }
    if (!IsNameStart(m_ch))
        return; // invalid: «@1», «@(»
    const int nameStart = m_pos;
    while (IsNameChar(m_ch))
        NextCh();
    if (ats == 1 && m_ch == u'{') {
        const int len = m_pos - nameStart;
        for (const CommandName &cmd : kCommands) {
            const std::u16string_view name = cmd.Name;
            if (qsizetype(name.size()) != len)
                continue;
            bool same = true;
            for (int i = 0; i < len && same; ++i)
                same = CharAt(nameStart + i) == name[size_t(i)];
            if (same) {
                NextCh();
                Tok.Kind = cmd.Kind;
                return;
            }
        }
    }
    if (m_ch == u':') {
        NextCh();
        if (!IsNameStart(m_ch))
            return; // invalid
        while (IsNameChar(m_ch))
            NextCh();
    }
    ReadMembers(Tok);
}

void TQVKExprParserScanner::ReadMembers(TQVKToken &Tok)
{
    while (m_ch == u'.') {
        NextCh();
        if (!IsNameStart(m_ch))
            return; // invalid
        while (IsNameChar(m_ch))
            NextCh();
    }
    Tok.Kind = QVKTok::Object;
}

void TQVKExprParserScanner::ReadString(TQVKToken &Tok)
{
    const char16_t delim = m_ch;
    NextCh();
    for (;;) {
        if (m_pastEnd) {
            // An unterminated string runs into the end: the token is EOF at
            // the opening quote, where the parser reports its error.
            Tok.Kind = QVKTok::EOF_;
            return;
        }
        const char16_t raw = m_pos < m_size ? m_text.at(m_pos).unicode() : char16_t(0);
        if (raw == 13)
            return; // invalid: a carriage return before the closing quote
        NextCh();
        if (raw == delim) {
            if (!m_pastEnd && m_pos < m_size && m_text.at(m_pos).unicode() == delim) {
                NextCh();
                continue;
            }
            Tok.Kind = QVKTok::String;
            return;
        }
    }
}

int TQVKExprParserScannerX::Get()
{
    TQVKExprParserScanner::Get();
    if (m_tok.Kind == QVKTok::Invalid && m_tok.Len > 0) {
        const char16_t first = m_text.at(m_tok.Pos).unicode();
        if ((first >= u'A' && first <= u'Z') || (first >= u'a' && first <= u'z')) {
            m_tok.Kind = QVKTok::Symbolic;
            m_tok.Len = 1;
            Rewind(m_tok.Pos + 1);
        }
    }
    return m_tok.Kind;
}
