#pragma once
// Scanners of the expression language. A scanner cuts a prepared expression
// text into tokens for one parser run; it never raises and never reports: a
// character sequence that no rule accepts becomes the invalid token and the
// parser reports the error it meets there.
//
// Recognition works on the text upper-cased by the ASCII rule, so keywords,
// names and entities ignore letter case, while a token's text is always the
// text as written.

#include <QString>

#include <cstdint>

// Token kinds. 10..119 have one fixed text each (see TokenKindText).
namespace QVKTok {
enum : int {
    EOF_ = 0,
    Integer = 1,
    Float = 2,
    Dollar = 3,
    Variable = 4,
    Symbolic = 5,
    Entity = 6,
    Object = 7,
    Model = 8,
    String = 9,
    Or = 10,
    And = 11,
    Not = 12,
    Eq = 13,
    Lt = 14,
    Gt = 15,
    Le = 16,
    Ge = 17,
    Ne = 18,
    Contains = 19,
    Only = 20,
    LBrack = 21,
    Comma = 22,
    RBrack = 23,
    Bar = 24,
    Question = 25,
    Plus = 26,
    Minus = 27,
    Star = 28,
    Slash = 29,
    TimesEnt = 30,
    DivEnt = 31,
    Caret = 32,
    Bang = 33,
    SupCmd = 34,
    RBrace = 35,
    RtCmd = 36,
    Semicolon = 37,
    AbsCmd = 38,
    LParen = 39,
    RParen = 40,
    DivCmd = 41,
    LBracketEnt = 42,
    RBracketEnt = 43,
    LBraceEnt = 44,
    RBraceEnt = 45,
    Pi = 46,
    E = 47,
    PiEnt = 48,
    ExpEnt = 49,
    InfEnt = 50,
    Math = 51,
    MEval = 52,
    Min = 53,
    Max = 54,
    FillArray = 55,
    SubArray = 56,
    Frac2Mnum = 57,
    SymEq = 58,
    Reduce = 59,
    Sin = 60,
    Coth = 71,
    IfThen = 72,
    Log = 73,
    SubCmd = 74,
    LBrace = 75,
    Abs = 76,
    ArcCoth = 95,
    Div = 96,
    NEqCase = 112,
    MNumCmd = 113,
    Num = 114,
    CNumCmd = 115,
    CurrCmd = 116,
    NegPCmd = 117,
    True = 118,
    False = 119,
    Invalid = 120,
    KindCount = 121
};
}

// The name of a token kind as error texts use it: "EOF", "integer_", ...,
// the fixed text of kinds 10..119, "???" for the invalid token.
QString TokenKindText(int Kind);

struct TQVKToken
{
    int Kind = QVKTok::EOF_;
    int Pos = 0;     // index of the first character, from 0
    int Len = 0;
    int Line = 1;    // from 1
    int Col = 0;     // Pos minus the start-of-line mark (first character: 2)
};

class TQVKExprParserScanner
{
public:
    TQVKExprParserScanner() = default;
    virtual ~TQVKExprParserScanner() = default;
    TQVKExprParserScanner(const TQVKExprParserScanner &) = delete;
    TQVKExprParserScanner &operator=(const TQVKExprParserScanner &) = delete;

    // Loads the text of the next run; Reset must follow.
    void Load(const QString &Text);
    // Appends the end character, starts at line 1 with the start-of-line
    // mark at -2 and reads the first character.
    void Reset();
    // Drops the loaded text after a run.
    void Clear();

    // Reads the next token into the look-ahead record and returns its kind;
    // the previous look-ahead becomes LastToken.
    virtual int Get();

    const TQVKToken &Token() const { return m_tok; }
    const TQVKToken &LastToken() const { return m_last; }
    // The text of a token as written.
    QString TokenText(const TQVKToken &Tok) const;
    const QString &Text() const { return m_text; }

    // Off everywhere but where an object handler can answer numbered
    // objects (a shape's own vertices, "@1.x"): then "@" followed by a
    // whole number and a member is an object reference. Off, a digit after
    // "@" is the invalid token, as for every other expression.
    bool NumberedObjects = false;

protected:
    void ScanToken();
    // Moves the read position to Pos (used by the X scanner to cut a token).
    void Rewind(int Pos);

    QString m_text;     // the loaded text plus the appended end character
    int m_size = 0;     // length of the loaded text without the end character
    int m_pos = 0;      // position of the current character
    char16_t m_ch = 0;  // current character, upper-cased by the ASCII rule
    int m_line = 1;
    int m_lineStart = -2;
    TQVKToken m_tok;
    TQVKToken m_last;

private:
    void NextCh();
    char16_t CharAt(int Pos) const;
    void ReadLetters(TQVKToken &Tok);
    void ReadAt(TQVKToken &Tok);
    void ReadMembers(TQVKToken &Tok);
    void ReadTilde(TQVKToken &Tok);
    void ReadNumber(TQVKToken &Tok);
    void ReadString(TQVKToken &Tok);
    void ApplyKeywordTable(TQVKToken &Tok) const;
    bool m_pastEnd = false;
};

// The scanner of every parse in the system: a word that spells no keyword
// is read as one-letter symbols («MAB» is M, A, B).
class TQVKExprParserScannerX : public TQVKExprParserScanner
{
public:
    int Get() override;
};
