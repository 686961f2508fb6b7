#pragma once
// The plain-text lexer of the equation rows and of typed answers: splits a
// text into numbers (thousands separators, currency sign, negative
// parentheses, decimal comma as the settings allow), function names from a
// list, host-defined variables, commas and single text characters.
// TextToNumber uses it to decide whether a whole answer is one number.
// Plain text only (no drawing, no equation tree), so that the answer
// evaluator below the equation model can read numbers with it.


#include <QString>
#include <QStringList>

#include <functional>

enum TKVEqCurrency { eqcDollar = 0, eqcPound = 1, eqcEuro = 2, eqcYen = 3 };
// "$", pound, euro, yen.
QChar EqCurrencyChar(TKVEqCurrency Currency);

enum TKVEqTokenKind : quint8 {
    etkNone = 0,
    etkText = 1,
    etkInteger = 2,
    etkFloat = 3,
    etkFunction = 4,
    etkComma = 5,
    etkVariable = 6
};

QString EqTokenKindName(int Kind);

// Asks the host whether a variable name starts at BufStart (1-based) of Buf
// and how many characters it has. Hosts capture what they need to know
// about the asker in the function itself.
using TKVEqOnVarExistsEvent = std::function<bool(const QString &Buf, int BufStart, int &NCount)>;

// Names of function lists are kept sorted without duplicates; this is the
// order the lexer's longest-match walk relies on.
class TKVEqNameList
{
public:
    TKVEqNameList() = default;
    explicit TKVEqNameList(const QStringList &Names) { Assign(Names); }
    void Assign(const QStringList &Names);
    void Add(const QString &Name);
    void SetCaseSensitive(bool Value);
    bool CaseSensitive() const { return m_caseSensitive; }
    const QStringList &Names() const { return m_names; }
    int Count() const { return int(m_names.size()); }
    bool operator==(const TKVEqNameList &Other) const { return m_names == Other.m_names; }

private:
    void Sort();
    QStringList m_names;
    bool m_caseSensitive = false;
};

class TKVEqTextParser
{
public:
    TKVEqTextParser() = default;

    // Uses List for function names (not owned); the list takes the lexer's
    // case sensitivity and is sorted again.
    void SetNames(TKVEqNameList *List);
    void SetText(const QString &Text);
    // Sets the number settings from the option bits of TextToNumber (below).
    void SetNumberOptions(unsigned Options);
    bool HasMore() const { return m_position <= m_text.size(); }
    TKVEqTokenKind NextToken();

    QString Token() const { return m_token; }
    double Value() const { return m_value; }
    int Position() const { return m_position; }

    // Settings.
    bool CaseSensitiveNames = false;
    bool CommaNumbers = false;
    bool InterpretFunctions = false;
    TKVEqOnVarExistsEvent OnVarExists;
    bool DollarNumbers = false;
    bool NegativeParentheses = false;
    bool LeadingMinus = false;
    TKVEqCurrency Currency = eqcDollar;
    QChar SICommaChar = QLatin1Char(' ');
    bool SIComma = false;
    bool SIDecimalComma = false;
    bool LeadingPoint = false;

private:
    QChar CommaChar() const { return SIComma ? SICommaChar : QLatin1Char(','); }
    QChar DecimalChar() const { return SIDecimalComma ? QLatin1Char(',') : QLatin1Char('.'); }
    QChar At(int Pos) const { return m_text.at(Pos - 1); } // 1-based
    TKVEqTokenKind ScanNumber();
    TKVEqTokenKind ScanFunction();
    TKVEqTokenKind ScanVariable();

    TKVEqNameList *m_names = nullptr;
    int m_position = 1;
    QString m_text;
    QString m_token;
    double m_value = 0;
};

// Option bits of TextToNumber.
enum : unsigned {
    ttnCommaNumbers = 1u << 0,
    ttnDollarNumbers = 1u << 1,
    ttnLeadingMinus = 1u << 2,
    ttnNegParens = 1u << 3,
    ttnSIComma = 1u << 4,
    ttnSIDecimalComma = 1u << 5,
    ttnLeadingPoint = 1u << 6
};

// True, with the number's value, when Text is exactly one integer or float
// token under Options (the SI comma character is a blank).
bool TextToNumber(const QString &Text, double &Value, TKVEqCurrency Currency, unsigned Options);
