/*
 * Turns a text into a stream of tokens, one for each NextToken call, until etkNone marks its end.
 * A caller sets the switches, attaches a name list if it wants functions, and calls SetText. The
 * character at the shared 1-based position then picks one scanner, which fills the token and moves
 * on; a scanner that finds nothing leaves the position alone, and the character goes out as plain
 * text. The name list re-sorts itself and drops duplicates whenever its names or case rule change.
 * TextToNumber runs such a lexer for one token and demands that nothing is left.
 */
#include "utils/EqTextParser.h"

#include "utils/KVStrUtils.h"

#include <QLocale>

#include <algorithm>

QChar EqCurrencyChar(TKVEqCurrency Currency)
{
    // The equation's currency numbers are the problem's.
    static_assert(int(eqcPound) == int(currPound) && int(eqcEuro) == int(currEuro) && int(eqcYen) == int(currYen));
    // The cast goes by number, so the asserts stop the build if pound, euro or yen ever differ
    // between the two enums.
    return CurrencyChar(static_cast<TCurrencyType>(Currency));
}

QString EqTokenKindName(int Kind)
{
    // Indexed by the TKVEqTokenKind values: a new kind needs its name in the same place and a
    // higher bound below.
    static const char *const kNames[] = {"none", "text", "integer", "float", "function", "comma", "variable"};
    return QLatin1String(Kind >= 0 && Kind <= 6 ? kNames[Kind] : "none");
}

// ---------------------------------------------------------------------------

void TKVEqNameList::Sort()
{
    const Qt::CaseSensitivity cs = m_caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Stable, so among names equal under the rule the earliest stays first and is the spelling
    // kept: "Sin", "sin" without case sensitivity leaves "Sin".
    std::stable_sort(m_names.begin(), m_names.end(),
                     [cs](const QString &a, const QString &b) { return QString::compare(a, b, cs) < 0; });
    // A sorted list ignores duplicates: equal names (under the list's case
    // rule) are kept once.
    m_names.erase(std::unique(m_names.begin(), m_names.end(),
                              [cs](const QString &a, const QString &b) { return QString::compare(a, b, cs) == 0; }),
                  m_names.end());
}

void TKVEqNameList::Assign(const QStringList &Names)
{
    m_names = Names;
    Sort();
}

void TKVEqNameList::Add(const QString &Name)
{
    m_names.append(Name);
    Sort();
}

void TKVEqNameList::SetCaseSensitive(bool Value)
{
    // The list is kept sorted under its rule; only a new rule re-sorts it.
    if (Value == m_caseSensitive)
        return;
    // Spellings already merged under the case-insensitive rule do not come back when case starts
    // to count.
    m_caseSensitive = Value;
    Sort();
}

// ---------------------------------------------------------------------------

void TKVEqTextParser::SetNames(TKVEqNameList *List)
{
    m_names = List;
    // ScanFunction takes the case rule from the list, so CaseSensitiveNames has to be set before
    // this call to have an effect.
    if (m_names)
        m_names->SetCaseSensitive(CaseSensitiveNames);
}

void TKVEqTextParser::SetText(const QString &Text)
{
    m_text = Text;
    m_position = 1;
    m_token.clear();
    m_value = 0;
}

TKVEqTokenKind TKVEqTextParser::NextToken()
{
    m_token.clear();
    m_value = 0;
    if (m_position > m_text.size())
        return etkNone;
    const QChar c = At(m_position);
    TKVEqTokenKind kind = etkNone;
    // isDigit also accepts digits of other scripts, which ScanNumber does not read; the bound
    // keeps them away from it.
    if (c.isDigit() && c.unicode() < 128)
        kind = ScanNumber();
    else if (c == QLatin1Char('.') && LeadingPoint)
        kind = ScanNumber();
    else if (c == EqCurrencyChar(Currency) && DollarNumbers)
        kind = ScanNumber();
    else if (c == QLatin1Char('-') && LeadingMinus)
        kind = ScanNumber();
    else if ((c == QLatin1Char('(') || c == QLatin1Char(')')) && NegativeParentheses)
        kind = ScanNumber();
    else if (c == CommaChar()) {
        m_token = c;
        ++m_position;
        return etkComma;
    } else if (c == QLatin1Char('~') && OnVarExists)
        kind = ScanVariable();
    else
        kind = ScanFunction();
    // The scanner consumed nothing, so taking one character here guarantees progress and leaves
    // etkNone to mean the end of the text.
    if (kind == etkNone) {
        m_token = c;
        m_value = 0;
        ++m_position;
        kind = etkText;
    }
    return kind;
}

static bool IsAsciiDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

TKVEqTokenKind TKVEqTextParser::ScanNumber()
{
    const QChar currency = EqCurrencyChar(Currency);
    const QChar comma = CommaChar();
    const QChar decimal = DecimalChar();
    const int len = int(m_text.size());
    QString digits;
    bool currencySeen = false, digitsSeen = false, minusSeen = false, decimalSeen = false;
    // groupJustRead holds while the last thing read is a three-digit group: only another group,
    // the decimal sign or a closing parenthesis may follow. groupRead stays set and frees later
    // groups from the limit of three digits before the first separator.
    bool groupJustRead = false, groupRead = false;
    // 0 before any parenthesis, 1 after "(", 2 after its ")"; state 2 negates the value, so "(5)"
    // gives -5.
    int parenState = 0;
    m_value = 0;
    m_token.clear();

    auto take = [&](QChar ch) {
        m_token += ch;
        ++m_position;
    };

    while (m_position <= len) {
        const QChar ch = At(m_position);
        if (ch == currency && DollarNumbers && !currencySeen && !groupJustRead) {
            currencySeen = true;
            take(ch);
            continue;
        }
        if (ch == comma) {
            const bool threeDigits = m_position + 3 <= len && IsAsciiDigit(At(m_position + 1)) &&
                                     IsAsciiDigit(At(m_position + 2)) && IsAsciiDigit(At(m_position + 3));
            // "1,234,567" is read whole, while "1234,567" stops at the comma because four digits
            // stand before the first group.
            if (CommaNumbers && !decimalSeen && digitsSeen && (digits.size() <= 3 || groupRead) && threeDigits) {
                // m_position counts from 1 and mid from 0, so the separator's position is already
                // the index of the digit after it.
                const QString group = m_text.mid(m_position, 3); // the three digits after the separator
                take(ch);
                m_token += group;
                m_position += 3;
                digits += group;
                groupJustRead = true;
                groupRead = true;
                continue;
            }
            break;
        }
        if (ch == decimal) {
            if (decimalSeen)
                break;
            take(ch);
            digits += ch;
            decimalSeen = true;
            groupJustRead = false;
            continue;
        }
        if (!IsAsciiDigit(ch)) {
            if (ch == QLatin1Char(')') && NegativeParentheses) {
                if (parenState == 1) {
                    take(ch);
                    parenState = 2;
                }
                break;
            }
            if (groupJustRead)
                break;
            if (ch == QLatin1Char('-') && LeadingMinus) {
                if (minusSeen || digitsSeen || decimalSeen || parenState > 0)
                    break;
                take(ch);
                minusSeen = true;
                continue;
            }
            if (ch == QLatin1Char('(') && NegativeParentheses) {
                if (parenState > 0 || minusSeen || digitsSeen || decimalSeen)
                    break;
                take(ch);
                parenState = 1;
                continue;
            }
            break;
        }
        // A fourth digit ends the number: "1,2345" gives 1234 and leaves "5" for the next token.
        if (groupJustRead)
            break;
        take(ch);
        digits += ch;
        digitsSeen = true;
    }

    if (!digits.isEmpty()) {
        QString plain = digits;
        // Thousands separators were never added to digits, so a comma here can only be the decimal
        // sign, which the C locale wants as a point.
        plain.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double v = QLocale::c().toDouble(plain, &ok);
        if (ok) {
            m_value = v;
            if (minusSeen || parenState == 2)
                m_value = -m_value;
        }
    }
    if (m_token.isEmpty())
        return etkNone;
    return decimalSeen ? etkFloat : etkInteger;
}

TKVEqTokenKind TKVEqTextParser::ScanFunction()
{
    if (!m_names)
        return etkNone;
    const Qt::CaseSensitivity cs = m_names->CaseSensitive() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QStringView rest = QStringView(m_text).mid(m_position - 1);
    int best = 0;
    for (const QString &name : m_names->Names()) {
        // Only a longer name can replace the best one so far: with sin and sinh listed, "sinh(x)"
        // gives sinh.
        if (name.isEmpty() || name.size() <= best || name.size() > rest.size())
            continue;
        // The constants e and i are names only in lower case, so that E
        // and I stay letters.
        const bool exact = name == QLatin1String("e") || name == QLatin1String("i");
        if (rest.left(name.size()).compare(name, exact ? Qt::CaseSensitive : cs) == 0)
            best = int(name.size());
    }
    if (best == 0)
        return etkNone;
    // Copied from the text, so the token keeps the typed letter case rather than the list's.
    m_token = m_text.mid(m_position - 1, best);
    m_position += best;
    return etkFunction;
}

TKVEqTokenKind TKVEqTextParser::ScanVariable()
{
    const int start = m_position;
    ++m_position; // past "~"
    int count = 0;
    // The host's count must fit the text. For "~ab+1" it is asked at position 2, and a count of 2
    // gives "~ab" and moves the position to 4.
    if (OnVarExists(m_text, m_position, count) && count >= 0 && m_position - 1 + count <= m_text.size()) {
        m_token = QLatin1Char('~') + m_text.mid(m_position - 1, count);
        m_position += count;
        return etkVariable;
    }
    m_position = start;
    return etkNone;
}

void TKVEqTextParser::SetNumberOptions(unsigned Options)
{
    // Each switch is overwritten, so an absent bit turns it off; the currency, the names and
    // SICommaChar keep their settings.
    CommaNumbers = Options & ttnCommaNumbers;
    DollarNumbers = Options & ttnDollarNumbers;
    LeadingMinus = Options & ttnLeadingMinus;
    NegativeParentheses = Options & ttnNegParens;
    SIComma = Options & ttnSIComma;
    SIDecimalComma = Options & ttnSIDecimalComma;
    LeadingPoint = Options & ttnLeadingPoint;
}

bool TextToNumber(const QString &Text, double &Value, TKVEqCurrency Currency, unsigned Options)
{
    TKVEqTextParser lexer;
    lexer.Currency = Currency;
    lexer.SetNumberOptions(Options);
    lexer.SetText(Text);
    const TKVEqTokenKind kind = lexer.NextToken();
    // With ttnCommaNumbers "1,234" is one token and gives 1234; without it the token ends at "1",
    // text remains, and Value stays untouched.
    if ((kind == etkInteger || kind == etkFloat) && !lexer.HasMore()) {
        Value = lexer.Value();
        return true;
    }
    return false;
}
