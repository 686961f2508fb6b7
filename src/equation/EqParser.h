#pragma once
// Reading equation text: TKVEqParserScanner splits the text into tokens and
// TKVEqParser builds the node tree of a document from them. Each construct
// command has one entry in the command table (EqCommandTable), which names
// its token, its spelling and how its rows are written; a new construct is
// one more entry there.
//
// Errors of the grammar go to OnError with their number and position; the
// document's handler raises at the first one. Nodes are appended to the
// document as they are read, so whatever was read before an error stays.

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class TKVEqComposite;
class TKVEqDocument;
class TKVEqList;

// Token numbers; the number of a required token is the number of its error.
enum TKVEqTokenNumber {
    eqtEOF = 0,
    eqtText = 1,
    eqtEntity = 2,
    eqtLiteral = 3,
    eqtOperator = 4,
    eqtMinus = 5,
    eqtDollar = 6,
    eqtParen = 7,
    eqtRParen = 8,
    eqtLParen = 9,
    eqtLBrace = 10,
    eqtRBrace = 11,
    eqtSemicolon = 14,
    eqtNumParen = 76,
    eqtCaret = 82,
    eqtUnderscore = 84,
    eqtInvalid = 108
};

// Error numbers beyond the tokens'.
enum {
    eqeInvalidEqNum3 = 113,
    eqeInvalidEqNum2 = 114,
    eqeTextAfterEnd = 200,
    eqeNestedTooDeeply = 201
};

// How a command's rows are written and what it builds.
enum class TKVEqCommandForm {
    Rows,    // "{" row {";" row} "}" filling the construct's own rows
    Root,    // one or two rows; the second is the index
    Limits,  // integral and sum: two limit rows, dropped when both are empty
    Size,    // a row, then optionally ";" [sign] points
    Check,   // title; {entries}; {entries}
    Matrix,  // {cells}; {cells} ...
    Mixed,   // whole; numerator; denominator
    Input,   // "{" name "}"
    Group,   // "{" row "}" whose nodes join the current row
    CNum,
    Curr,
    NegP
};

struct TKVEqCommand
{
    int Token;
    const char *Spelling; // upper case, without "@"
    TKVEqCommandForm Form;
    // Makes the construct of the forms Rows, Root, Limits, Size, Check and
    // Matrix (and Mixed in authoring mode).
    std::function<std::unique_ptr<TKVEqComposite>()> Create;
};

const QList<TKVEqCommand> &EqCommandTable();

// The characters that make up a text run of equation text.
bool IsEqTextCharacter(QChar C);
const TKVEqCommand *FindEqCommand(int Token);

struct TKVEqToken
{
    int Kind = eqtEOF;
    int Pos = 0; // 0-based index in the text
    int Line = 1;
    int Col = 1; // as reported in messages
    QString Text;
};

class TKVEqParserScanner
{
public:
    explicit TKVEqParserScanner(const QString &Text);
    void Reset();
    TKVEqToken Scan();

private:
    void SkipControls();
    int ScanCommand(int &End);

    QString m_text;
    int m_pos = 0;
    int m_line = 1;
    int m_lineStart = -1;
};

struct TKVEqParseError
{
    int Number;
    int Line;
    int Column;
};

class TKVEqParser
{
public:
    // Target has been cleared by the caller; it is not owned.
    TKVEqParser(TKVEqDocument *Target, const QString &Source);

    void Execute();
    static QString ErrorMessage(int Number);
    static QString Version() { return QStringLiteral("0.0.0.166"); }

    std::function<void(int Number, int Line, int Column)> OnError;
    const QList<TKVEqParseError> &Errors() const { return m_errors; }
    bool Succeeded() const { return m_errors.isEmpty(); }

    // Rows nest at most this deep; deeper text is refused as a syntax error.
    static constexpr int MaxDepth = 256;

private:
    void Get();
    void Expect(int Kind);
    void SynErr(int Number, bool Always = false);
    bool StartsNode() const;

    void ReadRow(TKVEqList *Row);
    void ReadNode(TKVEqList *Row);
    void ReadEntity(TKVEqList *Row);
    void ReadCommand(TKVEqList *Row, const TKVEqCommand &Command);
    void ReadRows(TKVEqComposite *Construct);
    void ReadCheck(TKVEqComposite *Construct);
    void ReadMatrix(TKVEqComposite *Construct);
    void ReadMixed(TKVEqList *Row);
    void ReadCNum(TKVEqList *Row);
    void ReadCurr(TKVEqList *Row);
    void ReadNegP(TKVEqList *Row);
    void ReadNumParen(TKVEqList *Row);
    bool ReadDigits(QString &Digits);

    TKVEqDocument *m_doc;
    QString m_source;
    TKVEqParserScanner m_scanner;
    TKVEqToken m_t;  // the token just consumed
    TKVEqToken m_la; // the current token
    int m_errDist = 2;
    int m_depth = 0;
    bool m_aborted = false;
    QList<TKVEqParseError> m_errors;
};
