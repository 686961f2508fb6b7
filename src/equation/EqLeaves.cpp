/*
 * Measures, paints, edits and writes back the leaves of an equation: text runs, single characters,
 * symbols, brackets and operators. CalcMetrics picks the font and stores values such as Crop that
 * Paint and the caret code read later, so a leaf has to be measured before it is painted. Edits
 * change the content and then call InvalidateUp, so that the layout is worked out again. Each
 * class also writes itself as equation text, and a text run can be split into tokens, which decide
 * its kind and so its style.
 */
#include "equation/EqLeaves.h"

#include "equation/EqDocument.h"
#include "equation/EqRow.h"

#include <QLocale>

#include <cmath>

// Without a document the symbol font setting counts as off, and a rule other than these two does
// not ask for the Symbol face.
bool EqRuleUsesSymbolFace(TKVEqFontRule Rule, TKVEqDocument *Doc)
{
    switch (Rule) {
    case efrAlwaysSymbol: return true;
    case efrBySymbolSetting: return Doc && Doc->UseSymbolFont();
    default: return false;
    }
}

// A true result also means that Doc is not null, which the callers rely on when they go on to read
// its colours.
static bool ColorsOn(TKVEqDocument *Doc)
{
    return Doc && Doc->ColorTokens();
}

// ---------------------------------------------------------------------------
// TKVEqText

TKVEqMetrics TKVEqText::CalcMetrics()
{
    // Style and colour go into the run's own font before anything is measured, because bold and
    // italic change the widths.
    MakeOwnFont();
    TKVEqDocument *doc = GetDocument();
    switch (Kind) {
    case etkText:
        if (doc && doc->ItalicizeVariables())
            m_ownFont->Italic = true;
        break;
    case etkInteger:
    case etkFloat:
        if (ColorsOn(doc))
            m_ownFont->Color = doc->NumberCOlor;
        break;
    case etkFunction:
        // The constants e and i read as letters, not as function names.
        if (Text == QLatin1String("e") || Text == QLatin1String("i")) {
            m_ownFont->Italic = true;
            m_ownFont->Bold = false;
        } else {
            m_ownFont->Bold = true;
        }
        break;
    case etkVariable:
        if (ColorsOn(doc))
            m_ownFont->Color = doc->VarCOlor;
        break;
    default:
        break;
    }
    TKVEqMeasurer *measurer = GetMeasurer();
    const int em = KVEqUtils::EmWidth(*m_ownFont, measurer);
    // Only function names get space around them, a quarter em on each side: with an em of 20 that
    // is 5 pixels left and right, so the width grows by 10.
    Pad = Kind == etkFunction ? EqPercentOf(25, em) : 0;
    const TKVEqTextMetrics tm = measurer->GetTextMetrics(*m_ownFont);
    // The leading is cut off the top of the box. With an ascent of 20 and a leading of 4 the run
    // reports 16, and Paint draws at y = -4 so that the letters fill the box.
    Crop = tm.InternalLeading;
    const int width = measurer->GetTextExtent(*m_ownFont, Text).width() + 2 * Pad;
    // The descent counts only when HasDescender finds a reason for it in the text, so other runs
    // end at the baseline.
    return TKVEqMetrics(tm.Ascent - Crop, KVEqUtils::HasDescender(Text) ? tm.Descent : 0, width, em);
}

void TKVEqText::Paint(TKVEqCanvas &Canvas)
{
    Canvas.TextOut(Pad, -Crop, Text);
}

// The width of the first Count characters, without Pad; callers add the padding themselves.
int TKVEqText::PrefixWidth(int Count)
{
    return GetTextExtent(Text.left(Count)).width();
}

// The caret is one pixel wide and stands just left of its boundary. For a run at x = 100 without
// padding, whose first two characters are 20 wide, position 2 gives x = 119. Position 0 stands
// before the padding, later ones after it. A position past the end gives an empty rectangle.
QRect TKVEqText::GetCaretRect(int Position)
{
    const QPoint origin = GetAbsoluteOrigin();
    const int h = GetHeight();
    if (Position <= 0)
        return QRect(origin.x() - 1, origin.y(), 1, h);
    if (Position > Text.size() || Text.isEmpty())
        return QRect();
    return QRect(origin.x() + Pad + PrefixWidth(Position) - 1, origin.y(), 1, h);
}

int TKVEqText::CaretPosFromPoint(int X, int)
{
    if (Text.isEmpty())
        return 0;
    // Pad is set by the measuring, so the metrics are brought up to date before it is used.
    GetMetrics();
    const int e = X - GetAbsoluteOrigin().x() - Pad;
    if (e <= 0)
        return 0;
    const int length = int(Text.size());
    int i = 1;
    // Finds the first boundary at or right of the point, then picks the nearer of it and the one
    // before. With characters 10 wide, e = 14 stops at i = 2 and returns 1, as 4 is less than 6; e
    // = 15 is a tie and goes right, to 2. A point beyond the end returns the length.
    while (i < length && PrefixWidth(i) < e)
        ++i;
    if (e - PrefixWidth(i - 1) < PrefixWidth(i) - e)
        return i - 1;
    return i;
}

// Takes ownership of Nodes and returns the first inserted node, or null when there is no parent or
// nothing to insert. Inside the run, the left half becomes a new node and this one keeps the right
// half: inserting X into "abcd" at 2 gives "ab", X, "cd", with this node holding "cd".
TKVEqNode *TKVEqText::InsertNodes(TKVEqOwnedNodes Nodes, int Position)
{
    if (!m_parent || Nodes.empty())
        return nullptr;
    // Taken before the moves below, which leave Nodes without its pointers.
    TKVEqNode *first = Nodes.front().get();
    if (Position <= 0) {
        m_parent->InsertNodesBefore(std::move(Nodes), this);
    } else if (Position < Text.size()) {
        TKVEqOwnedNodes before;
        before.reserve(Nodes.size() + 1);
        before.push_back(std::make_unique<TKVEqText>(Text.left(Position)));
        for (std::unique_ptr<TKVEqNode> &node : Nodes)
            before.push_back(std::move(node));
        m_parent->InsertNodesBefore(std::move(before), this);
        SetText(Text.mid(Position));
    } else {
        m_parent->InsertNodesAfter(std::move(Nodes), this);
    }
    return first;
}

QString TKVEqText::GetDescription()
{
    return ClassName() + QStringLiteral(": ") + Text + QLatin1Char('(') + EqTokenKindName(Kind) + QLatin1Char(')');
}

// A caret without a selection deletes the character after it, hence the count of at least 1: in
// "abc", 1 to 1 removes "b" and 1 to 3 removes "bc". Position and Anchor may come in either order.
void TKVEqText::DeleteRange(TKVEqCaretEvent &Event)
{
    const int a = qMin(Event.Position, Event.Anchor);
    const int b = qMax(Event.Position, Event.Anchor);
    if (a < 0 || b > Text.size() || Text.isEmpty())
        return;
    // At the end of the run there is no character after the caret and the
    // text stays as it is, but the delete still counts as handled here.
    Text.remove(a, qMax(b - a, 1));
    InvalidateUp();
    Event.Changed = true;
}

// Both caret rectangles have the run's top and height, so their union is the selected band,
// whichever end comes first.
QRect TKVEqText::GetSelectionRect(int From, int To)
{
    return GetCaretRect(From).united(GetCaretRect(To));
}

// Here this node keeps the left part and the new one takes the right, the reverse of InsertNodes.
// A position at either end does nothing, so no empty run arises.
void TKVEqText::SplitAt(int Position)
{
    if (Position <= 0 || Position >= Text.size() || !m_parent)
        return;
    // The right part is copied first, since SetText shortens Text.
    const QString rest = Text.mid(Position);
    SetText(Text.left(Position));
    m_parent->InsertAfterIndex(std::make_unique<TKVEqText>(rest), m_parent->IndexOf(this));
}

std::unique_ptr<TKVEqNode> TKVEqText::Clone() const
{
    return std::make_unique<TKVEqText>(Text);
}

void TKVEqText::WriteMarkup(QStringList &Lines, int)
{
    const char *tag = IsNumeric() ? "mn" : Kind == etkFunction ? "mo" : "mi";
    Lines << QStringLiteral("<%1>%2</%1>").arg(QLatin1String(tag), Text);
}

// Plain text in equation text: the characters that introduce escapes,
// entities, commands and scripts, and the row structure, are escaped so
// that the run reads back as written.
static QString EscapeRun(const QString &Text)
{
    QString out;
    out.reserve(Text.size());
    for (QChar c : Text) {
        if (QStringView(u"&@\\^{};_").contains(c))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// A digit or a decimal point, as the number forms write them.
static bool IsNumberChar(QChar C)
{
    return (C >= QLatin1Char('0') && C <= QLatin1Char('9')) || C == QLatin1Char('.');
}

// Runs of digits and points, none empty, separated by single commas where
// Commas allows them.
static bool IsNumberRuns(QStringView Text, bool Commas)
{
    // inRun tells whether the last character belonged to a number, so a comma must follow one and
    // the text must end in one: "1,234" passes, while ",1", "1,,2", "1," and empty text fail. The
    // points are not counted, so "1.2.3" passes too.
    bool inRun = false;
    for (QChar c : Text) {
        if (IsNumberChar(c))
            inRun = true;
        else if (Commas && inRun && c == QLatin1Char(','))
            inRun = false;
        else
            return false;
    }
    return inRun;
}

// Text without the brackets around it, if it is bracketed.
static QStringView Unbracketed(QStringView Text)
{
    if (Text.size() >= 2 && Text.front() == QLatin1Char('(') && Text.back() == QLatin1Char(')'))
        return Text.sliced(1, Text.size() - 2);
    return Text;
}

// The number forms are read back by a strict grammar: an optional minus,
// for @CNUM an optional currency sign, then the digits, bare or in
// brackets. A run the form cannot carry (a sign after the digits, a
// currency sign inside the brackets) is written as plain text instead,
// which always reads back. A scan, not a regular expression: it runs for
// every numeric run a page names for screen readers, and the first page
// would pay for compiling the expression.
static bool FitsNumberForm(QStringView Inner, bool CurrencyAllowed, bool EmptyAllowed)
{
    // An empty inside is allowed only for @CURR, where it stands for a currency sign on its own.
    if (Inner.isEmpty())
        return EmptyAllowed;
    if (Inner.front() == QLatin1Char('-'))
        Inner = Inner.sliced(1);
    if (!CurrencyAllowed)
        return IsNumberRuns(Unbracketed(Inner), true);
    // Any of the four currency signs may lead; they are told by their code
    // page 1252 byte, as the scanner tells them.
    if (!Inner.isEmpty()) {
        const int code = EqCharCode(Inner.front());
        if (code == '$' || code == 128 || code == 163 || code == 165)
            Inner = Inner.sliced(1);
    }
    // @CNUM converts its digits; "." alone is no number.
    const QStringView digits = Unbracketed(Inner);
    if (!IsNumberRuns(digits, false))
        return false;
    // The conversion catches what the scan lets through, such as "1.2.3" or a lone point.
    bool ok = false;
    QLocale::c().toDouble(digits, &ok);
    return ok;
}

// Tries the number forms in a fixed order: comma numbers, then currency, then negative brackets;
// whatever fits none is escaped as plain text. With "," as the comma and "$" as the currency,
// "$1,234" takes the first and becomes "@CNUM{$1234}", while "$12" becomes "@CURR{12}".
QString TKVEqText::GetText()
{
    if (!IsNumeric())
        return EscapeRun(Text);
    TKVEqDocument *doc = GetDocument();
    // A run without a document still writes comma numbers, with "," as the comma.
    const bool commaNumbers = doc ? doc->AllowCommaNumbers : true;
    const QChar comma = doc ? doc->CommaChar() : QLatin1Char(',');
    const bool siDecimal = doc && doc->SICommaDecimal;
    // With SICommaDecimal on, a comma left in the number is its decimal sign, and the forms are
    // written with a point.
    auto written = [siDecimal](QString Inner) {
        if (siDecimal)
            Inner.replace(QLatin1Char(','), QLatin1Char('.'));
        return Inner;
    };
    QString out;
    if (commaNumbers && Text.contains(comma)) {
        const QString inner = written(QString(Text).remove(comma));
        if (!FitsNumberForm(inner, true, false))
            return EscapeRun(Text);
        out = QStringLiteral("@CNUM{") + inner + QLatin1Char('}');
    } else if (doc && doc->AllowDollarNumbers && Text.contains(EqCurrencyChar(doc->CurrencyType))) {
        const QString inner = written(QString(Text).remove(EqCurrencyChar(doc->CurrencyType)));
        if (!FitsNumberForm(inner, false, true))
            return EscapeRun(Text);
        out = QStringLiteral("@CURR{") + inner + QLatin1Char('}');
    } else if (doc && doc->AllowNegParens && Text.startsWith(QLatin1Char('(')) && Text.endsWith(QLatin1Char(')')) &&
               Text.size() >= 2) {
        const QString inner = written(Text.mid(1, Text.size() - 2));
        // FitsNumberForm accepts one pair of brackets inside the form, so a doubled pair is turned
        // away here: "(5)" becomes "@NEGP{5}", but "((5))" stays plain text.
        if (!FitsNumberForm(inner, false, false) || inner.startsWith(QLatin1Char('(')))
            return EscapeRun(Text);
        out = QStringLiteral("@NEGP{") + inner + QLatin1Char('}');
    } else {
        return EscapeRun(Text);
    }
    return out;
}

// The kind stays as it was; only tokenising works it out again.
void TKVEqText::SetText(const QString &AText)
{
    Text = AText;
    InvalidateUp();
}

void TKVEqText::Retokenise(TKVEqTextParser &Lexer)
{
    TKVEqOwnedNodes rest = SplitTokens(Lexer);
    if (!m_parent || rest.empty())
        return;
    int at = m_parent->IndexOf(this);
    // Each run goes in behind the one before it, which keeps the order of the text: with this node
    // at index 3, the second token lands at 4 and the third at 5.
    for (std::unique_ptr<TKVEqNode> &run : rest)
        m_parent->InsertAfterIndex(std::move(run), at++);
}

// Cuts the run into tokens. This node becomes the first token, so pointers to it stay good, and
// the others are returned for the caller to place.
TKVEqOwnedNodes TKVEqText::SplitTokens(TKVEqTextParser &Lexer)
{
    struct Run
    {
        QString Text;
        TKVEqTokenKind Kind;
    };
    QList<Run> runs;
    Lexer.SetText(Text);
    while (Lexer.HasMore()) {
        const TKVEqTokenKind kind = Lexer.NextToken();
        if (kind == etkNone)
            break;
        // Neighbouring plain text tokens are joined into one run; tokens of other kinds stay
        // separate even when they are alike.
        if (kind == etkText && !runs.isEmpty() && runs.last().Kind == etkText)
            runs.last().Text += Lexer.Token();
        else
            runs.append({Lexer.Token(), kind});
    }
    TKVEqOwnedNodes rest;
    if (runs.isEmpty())
        return rest;
    // A run that already is its own first token is left alone, which spares a new layout.
    if (runs.first().Text != Text || runs.first().Kind != Kind) {
        Text = runs.first().Text;
        Kind = runs.first().Kind;
        InvalidateUp();
    }
    for (int k = 1; k < runs.size(); ++k)
        rest.push_back(std::make_unique<TKVEqText>(runs[k].Text, runs[k].Kind));
    return rest;
}

// ---------------------------------------------------------------------------
// TKVEqChar

TKVEqMetrics TKVEqChar::CalcMetrics()
{
    TKVEqMeasurer *measurer = GetMeasurer();
    const TKVEqFont &font = GetFont();
    const TKVEqTextMetrics tm = measurer->GetTextMetrics(font);
    const int em = KVEqUtils::EmWidth(font, measurer);
    // The bar keeps its full height.
    Crop = Char == QLatin1Char('|') ? 0 : tm.InternalLeading;
    const int width = measurer->GetTextExtent(font, Glyph()).width();
    // Unlike a text run, a character reports the font's full descent whatever it is.
    return TKVEqMetrics(tm.Ascent - Crop, tm.Descent, width, em);
}

void TKVEqChar::Paint(TKVEqCanvas &Canvas)
{
    Canvas.TextOut(0, -Crop, Glyph());
}

void TKVEqChar::DeleteRange(TKVEqCaretEvent &Event)
{
    // A single character can be deleted only from its front, so the lower end of the range must be
    // 0. The node stays in its row with a null Char, which GetText writes as nothing.
    if (qMin(Event.Position, Event.Anchor) != 0)
        return;
    Char = QChar();
    InvalidateUp();
    Event.Changed = true;
}

std::unique_ptr<TKVEqNode> TKVEqChar::Clone() const
{
    return std::make_unique<TKVEqChar>(Char);
}

void TKVEqChar::WriteMarkup(QStringList &Lines, int)
{
    if (Char == QLatin1Char(' '))
        Lines << QStringLiteral("<mi>&emsp;</mi>");
    else
        Lines << QStringLiteral("<mo>%1</mo>").arg(Char);
}

QString TKVEqChar::GetText()
{
    if (Char.isNull())
        return QString();
    if (QStringView(u"\"&';@\\^_{}").contains(Char))
        return QLatin1Char('\\') + QString(Char);
    return QString(Char);
}

// ---------------------------------------------------------------------------
// TKVEqSymbol

QString TKVEqSymbol::Glyph() const
{
    if (Char.isNull())
        return QString();
    // Char holds a code of the Symbol face, not the character shown; the lookup turns it into the
    // Unicode character that is measured and drawn.
    return QString(KVEqUtils::SymbolCharToUnicode(EqCharCode(Char)));
}

TKVEqMetrics TKVEqSymbol::CalcMetrics()
{
    // The face and size are set before the base class measures, so that its metrics are those of
    // the Symbol font, one point larger than the text around it.
    if (m_parent) {
        MakeOwnFont();
        m_ownFont->Name = QStringLiteral("Symbol");
        m_ownFont->Size += 1;
    }
    return TKVEqChar::CalcMetrics();
}

void TKVEqSymbol::Paint(TKVEqCanvas &Canvas)
{
    // Gamma of the Symbol face sits low; it is raised by half its descent.
    if (Char == QLatin1Char('g'))
        Canvas.TextOut(0, -(GetDescent() / 2) - Crop, Glyph());
    else
        TKVEqChar::Paint(Canvas);
}

std::unique_ptr<TKVEqNode> TKVEqSymbol::Clone() const
{
    return std::make_unique<TKVEqSymbol>(Char);
}

// ---------------------------------------------------------------------------
// TKVEqParen

bool TKVEqParen::Matches(QChar Opening, QChar Closing)
{
    // The two strings list the brackets in the same order, so a pair has equal indexes. The test
    // for i >= 0 matters: two characters that are no brackets would both give -1 and count as a
    // pair.
    const int i = int(QStringView(u"({[").indexOf(Opening));
    return i >= 0 && i == QStringView(u")}]").indexOf(Closing);
}

void TKVEqParen::SetStretchAscent(int Value)
{
    // Setting the same value again leaves the layout valid.
    if (Value != m_stretchAscent) {
        m_stretchAscent = Value;
        InvalidateUp();
    }
}

void TKVEqParen::SetStretchDescent(int Value)
{
    if (Value != m_stretchDescent) {
        m_stretchDescent = Value;
        InvalidateUp();
    }
}

TKVEqMetrics TKVEqParen::CalcMetrics()
{
    TKVEqMeasurer *measurer = GetMeasurer();
    const TKVEqFont &font = GetFont();
    const TKVEqTextMetrics tm = measurer->GetTextMetrics(font);
    Crop = tm.InternalLeading;
    const int naturalAscent = tm.Ascent - Crop;
    NaturalHeight = naturalAscent + tm.Descent;
    CharWidth = measurer->GetTextExtent(font, QString(Char)).width();
    const int em = KVEqUtils::EmWidth(font, measurer);
    int ascent = naturalAscent, descent = tm.Descent;
    // Stretching needs both parts above zero; otherwise the bracket keeps its natural size. Only
    // the height stretches, the width below stays that of the glyph plus a tenth of an em on each
    // side.
    if (m_stretchAscent > 0 && m_stretchDescent > 0) {
        ascent = m_stretchAscent;
        descent = m_stretchDescent;
    }
    return TKVEqMetrics(ascent, descent, CharWidth + 2 * EqPercentOf(10, em), em);
}

void TKVEqParen::Paint(TKVEqCanvas &Canvas)
{
    const TKVEqPen savedPen = Canvas.Pen;
    const TKVEqFont savedFont = Canvas.Font;
    TKVEqDocument *doc = GetDocument();
    // An unpaired bracket is coloured only while functions are interpreted and token colours are
    // on. The pen is changed as well as the font, because a tall bracket is drawn in strokes.
    if (!Partner && doc && doc->InterpretFunctions() && doc->ColorTokens()) {
        Canvas.Pen.Color = doc->UnMatchedParenColor;
        Canvas.Font.Color = doc->UnMatchedParenColor;
    }
    const int a = PercentOfEm(10);
    const int h = GetHeight();
    // The font's glyph serves up to about a third more than its natural height. With a natural
    // height of 21 the limit is 27.93, rounded to 28: a stretch of 28 still uses the glyph, 29
    // draws strokes.
    if (std::lrint(NaturalHeight * 1.33) < m_stretchAscent + m_stretchDescent)
        PaintStrokes(Canvas, a, CharWidth, h);
    else
        Canvas.TextOut(a, -Crop, QString(Char));
    Canvas.Pen = savedPen;
    Canvas.Font = savedFont;
}

// Draws a bracket in a box that starts at x = a, is w wide and h high.
void TKVEqParen::PaintStrokes(TKVEqCanvas &Canvas, int a, int w, int h)
{
    const bool heavy = GetFont().Size >= 14;
    switch (Char.unicode()) {
    case '(':
        // Two curved ends joined by a straight stem. With a = 2, w = 7 and h = 60, the top arc
        // runs from (9, 0) to (2, 7), the bottom one from (2, 53) to (9, 60), and the stem covers
        // x = 2 from y = 6 to 52, as a line leaves its end point unset.
        Canvas.Arc(a, 0, 2 * (a + w) + 1, 2 * w + 1, a + w, 0, a, w);
        Canvas.Arc(a, h - 2 * w, 2 * (a + w) + 1, h + 1, a, h - w, a + w, h);
        Canvas.MoveTo(a, w - 1);
        Canvas.LineTo(a, h - w);
        if (heavy) {
            // A second stroke one pixel further inside gives large brackets
            // the weight of the font's own.
            // Only the box moves in; the radials through the end points stay.
            Canvas.Arc(a + 1, 0, 2 * (a + w), 2 * w + 1, a + w, 0, a, w);
            Canvas.Arc(a + 1, h - 2 * w, 2 * (a + w), h + 1, a, h - w, a + w, h);
            Canvas.MoveTo(a + 1, w - 1);
            Canvas.LineTo(a + 1, h - w);
        }
        break;
    case ')':
        // The mirror image of the opening bracket. Arcs run counter-clockwise, so the start and
        // end points change places: the top arc goes from the stem up to the tip, the bottom one
        // from the tip to the stem.
        Canvas.Arc(a - w, 0, a + w + 1, 2 * w + 1, a + w, w, a, 0);
        Canvas.Arc(a - w, h - 2 * w, a + w + 1, h + 1, a, h, a + w, h - w);
        Canvas.MoveTo(a + w, w);
        // The + 1 makes up for the unset end point, so the stem reaches y = h - w, where the lower
        // arc ends.
        Canvas.LineTo(a + w, h - w + 1);
        if (heavy) {
            Canvas.Arc(a - w + 1, 0, a + w, 2 * w + 1, a + w - 1, w, a, 0);
            Canvas.Arc(a - w + 1, h - 2 * w, a + w, h + 1, a, h, a + w - 1, h - w);
            Canvas.MoveTo(a + w - 1, w);
            Canvas.LineTo(a + w - 1, h - w + 1);
        }
        break;
    case '[':
        Canvas.Polyline({{a + w, 0}, {a, 0}, {a, h}, {a + w, h}});
        break;
    case ']':
        Canvas.Polyline({{a, 0}, {a + w, 0}, {a + w, h}, {a, h}});
        break;
    case '{':
    case '}': {
        // e is the size of the slanted corners, at least 2 pixels so that narrow braces keep them.
        // For "{" with a = 2, w = 7 and h = 60, e is 3 and m is 30: the line runs from (9, 0) over
        // (6, 3) and (6, 27) to the tip at (2, 30), then back out in the same way to (9, 60).
        const int e = qMax(2, w / 2), m = h / 2;
        // The two braces share one outline and differ only in which side the tip and the ends lie
        // on.
        const int tip = Char == QLatin1Char('{') ? a : a + w;
        const int ends = Char == QLatin1Char('{') ? a + w : a;
        Canvas.Polyline({{ends, 0},
                         {a + w - e, e},
                         {a + w - e, m - e},
                         {tip, m},
                         {a + w - e, m + e},
                         {a + w - e, h - e},
                         {ends, h}});
        break;
    }
    default:
        break;
    }
}

// Copies the character alone; the link to the partner and the stretch belong to the original's
// place in its row.
std::unique_ptr<TKVEqNode> TKVEqParen::Clone() const
{
    return std::make_unique<TKVEqParen>(Char);
}

// Braces are row structure in equation text, so a brace that is to be shown goes out as an entity.
// Square brackets do the same, and round ones stand for themselves.
QString TKVEqParen::GetText()
{
    switch (Char.unicode()) {
    case '[': return QStringLiteral("&lbracket;");
    case ']': return QStringLiteral("&rbracket;");
    case '{': return QStringLiteral("&lbrace;");
    case '}': return QStringLiteral("&rbrace;");
    default: return QString(Char);
    }
}

// While functions are not interpreted, a bracket needs no partner and counts as balanced.
bool TKVEqParen::IsBalanced()
{
    if (Partner)
        return true;
    TKVEqDocument *doc = GetDocument();
    return !(doc && doc->InterpretFunctions());
}

// ---------------------------------------------------------------------------
// TKVEqOp

bool TKVEqOp::UsesSymbolFace()
{
    return EqRuleUsesSymbolFace(EqOp(Code).Rule, GetDocument());
}

TKVEqMetrics TKVEqOp::CalcMetrics()
{
    const TKVEqOpInfo &info = EqOp(Code);
    // The rule in the operator table decides the face. Lucida is taken one point smaller than the
    // surrounding font and Symbol one point larger, and both are set before the measuring below.
    if (m_parent && info.Rule == efrLucida) {
        MakeOwnFont();
        m_ownFont->Name = QStringLiteral("Lucida Sans Unicode");
        m_ownFont->Size -= 1;
    } else if (m_parent && UsesSymbolFace()) {
        MakeOwnFont();
        m_ownFont->Name = QStringLiteral("Symbol");
        m_ownFont->Size += 1;
    }
    TKVEqMeasurer *measurer = GetMeasurer();
    const TKVEqFont &font = GetFont();
    const int em = KVEqUtils::EmWidth(font, measurer);
    const TKVEqTextMetrics tm = measurer->GetTextMetrics(font);
    Crop = tm.InternalLeading;
    // An operator without a Unicode value has an empty glyph, so only its padding takes up width,
    // and Paint draws nothing for it.
    const QString glyph = info.Unicode ? QString(QChar(info.Unicode)) : QString();
    const int width = measurer->GetTextExtent(font, glyph).width() + 2 * EqPercentOf(Pad, em);
    // An operator reports no descent, even where the font has one.
    return TKVEqMetrics(tm.Ascent - Crop, 0, width, em);
}

void TKVEqOp::Paint(TKVEqCanvas &Canvas)
{
    const TKVEqOpInfo &info = EqOp(Code);
    if (info.Unicode)
        Canvas.TextOut(PercentOfEm(Pad), -Crop, QString(QChar(info.Unicode)));
}

void TKVEqOp::DeleteRange(TKVEqCaretEvent &Event)
{
    if (qMin(Event.Position, Event.Anchor) != 0)
        return;
    // As with a character, the node stays in its row; code 0 takes the place of the deleted
    // operator.
    Code = 0;
    InvalidateUp();
    Event.Changed = true;
}

void TKVEqOp::SetCode(int ACode)
{
    if (ACode != Code) {
        Code = quint8(ACode);
        InvalidateUp();
    }
}

std::unique_ptr<TKVEqNode> TKVEqOp::Clone() const
{
    return std::make_unique<TKVEqOp>(Code);
}

void TKVEqOp::WriteMarkup(QStringList &Lines, int)
{
    Lines << QStringLiteral("<mo>%1</mo>").arg(EqOp(Code).Text);
}

QString TKVEqOp::GetText()
{
    return EqOp(Code).Text;
}

// ---------------------------------------------------------------------------
// TKVEqSymbolW

bool TKVEqSymbolW::UsesSymbolFace()
{
    return EqRuleUsesSymbolFace(EqSymbol(Row).Rule, GetDocument());
}

QString TKVEqSymbolW::Glyphs()
{
    const TKVEqSymbolInfo &info = EqSymbol(Row);
    // Row 0 is what DeleteRange leaves behind: it has no glyph and therefore no width.
    if (Row == 0)
        return QString();
    // The Symbol face is addressed through its own character codes, other faces through the
    // Unicode value in the table.
    const QChar c = UsesSymbolFace() ? KVEqUtils::SymbolCharToUnicode(info.SymbolChar) : QChar(info.Unicode);
    // Rows 70 and 71 show their glyph two and three times. CalcMetrics and Paint both take the
    // string from here, so the width matches what is drawn.
    const int repeat = Row == 70 ? 2 : Row == 71 ? 3 : 1;
    return QString(repeat, c);
}

TKVEqMetrics TKVEqSymbolW::CalcMetrics()
{
    if (m_parent && UsesSymbolFace()) {
        MakeOwnFont();
        m_ownFont->Name = QStringLiteral("Symbol");
        m_ownFont->Size += 1;
    }
    TKVEqMeasurer *measurer = GetMeasurer();
    const TKVEqFont &font = GetFont();
    const int em = KVEqUtils::EmWidth(font, measurer);
    const TKVEqTextMetrics tm = measurer->GetTextMetrics(font);
    Crop = tm.InternalLeading;
    const int width = measurer->GetTextExtent(font, Glyphs()).width();
    return TKVEqMetrics(tm.Ascent - Crop, tm.Descent, width, em);
}

void TKVEqSymbolW::Paint(TKVEqCanvas &Canvas)
{
    const int descent = GetDescent();
    // Row 3 is raised by half its descent, rounded down: a descent of 5 lifts it by 2 pixels.
    const int y = Row == 3 ? -(descent / 2) - Crop : -Crop;
    Canvas.TextOut(0, y, Glyphs());
    if (Row == 52 && UsesSymbolFace()) {
        // "Not a subset": a slash over the subset sign, which shows through.
        const TKVEqBrush savedBrush = Canvas.Brush;
        Canvas.Brush.Style = TKVEqBrushStyle::Clear;
        // The slash is measured in the canvas font it is drawn in and centred on the sign: with a
        // sign 14 wide and a slash 6 wide it starts at x = 4, lowered by half the descent.
        const int slash = GetTextExtent(QStringLiteral("/"), Canvas.Font).width();
        Canvas.TextOut((GetWidth() - slash) / 2, descent / 2 - Crop, QStringLiteral("/"));
        Canvas.Brush = savedBrush;
    }
}

void TKVEqSymbolW::DeleteRange(TKVEqCaretEvent &Event)
{
    if (qMin(Event.Position, Event.Anchor) != 0)
        return;
    Row = 0;
    InvalidateUp();
    Event.Changed = true;
}

std::unique_ptr<TKVEqNode> TKVEqSymbolW::Clone() const
{
    return std::make_unique<TKVEqSymbolW>(Row);
}

void TKVEqSymbolW::WriteMarkup(QStringList &Lines, int)
{
    Lines << QStringLiteral("<mo>&%1;</mo>").arg(QLatin1String(EqSymbol(Row).Name));
}

// Writes the entity by its name in the symbol table, the same name that WriteMarkup puts into its
// element.
QString TKVEqSymbolW::GetText()
{
    return QLatin1Char('&') + QLatin1String(EqSymbol(Row).Name) + QLatin1Char(';');
}
