#include "equation/EqRow.h"

#include "equation/EqConstructs.h"
#include "equation/EqDocument.h"
#include "equation/EqLeaves.h"
#include "equation/EqParser.h"
#include "utils/EqTextParser.h"
#include "utils/Exceptions.h"

#include <algorithm>

TKVEqMetrics TKVEqRow::CalcMetrics()
{
    const TKVEqTextMetrics tm = GetTextMetrics();
    const int crop = tm.InternalLeading;
    const int em = KVEqUtils::EmWidth(GetFont(), GetMeasurer());
    if (m_children.isEmpty()) {
        m_caretTable = {0};
        return TKVEqMetrics(tm.Ascent - crop, tm.Descent, EqPercentOf(Margin, em) + (2 * em) / 3, em);
    }
    Normalise();
    int ascent = 0;
    int descent = m_parent ? 0 : tm.Descent;
    int width = 0;
    int prev = tm.Ascent - crop;
    for (TKVEqNode *child : std::as_const(m_children)) {
        int depth = 0;
        const int top = ChildTop(child, prev, depth);
        prev = top;
        ascent = qMax(ascent, top);
        descent = qMax(descent, depth);
        width += child->GetWidth();
    }
    BuildCaretTable();
    return TKVEqMetrics(ascent, descent, width, em);
}

int TKVEqRow::ChildTop(TKVEqNode *Child, int Prev, int &Depth)
{
    const int script = Child->ScriptKind();
    if (script == 2) {
        Depth = Child->GetHeight() - Prev / 3;
        return Prev / 3;
    }
    if (script == 1) {
        Depth = 0;
        if (Prev / 3 < Child->GetDescent())
            return Child->GetHeight() + Prev / 3; // bottom Prev/3 above the baseline
        return Child->GetAscent() + (2 * Prev) / 3;
    }
    Depth = Child->GetDescent();
    return Child->GetAscent();
}

void TKVEqRow::Arrange()
{
    const TKVEqTextMetrics tm = GetTextMetrics();
    int x = PercentOfEm(Margin);
    int prev = tm.Ascent - tm.InternalLeading;
    const int ascent = GetAscent();
    for (TKVEqNode *child : std::as_const(m_children)) {
        int depth = 0;
        const int top = ChildTop(child, prev, depth);
        child->SetPosition(x, ascent - top);
        x += child->GetWidth();
        prev = top;
    }
}

void TKVEqRow::Paint(TKVEqCanvas &Canvas)
{
    if (!m_children.isEmpty() || !m_parent)
        return;
    const TKVEqDocument *doc = GetDocument();
    const TKVEqPen savedPen = Canvas.Pen;
    const TKVEqBrush savedBrush = Canvas.Brush;
    Canvas.Pen = doc ? doc->EmptyBoxPen : TKVEqPen();
    Canvas.Brush = doc ? doc->EmptyBoxBrush : TKVEqBrush();
    Canvas.Rectangle(PercentOfEm(Margin), 0, GetWidth(), GetHeight());
    Canvas.Pen = savedPen;
    Canvas.Brush = savedBrush;
}

void TKVEqRow::Invalidate()
{
    TKVEqList::Invalidate();
    m_caretTable.clear();
}

void TKVEqRow::InvalidateUp()
{
    m_caretTable.clear();
    TKVEqNode::InvalidateUp();
}

bool TKVEqRow::ContainsPoint(int X, int Y)
{
    const int from = IsBox() ? PercentOfEm(Margin) : 0;
    return X >= from && X <= GetWidth() - 1 && Y >= 0 && Y < GetHeight();
}

TKVEqNode *TKVEqRow::NodeAtPoint(int X, int Y)
{
    TKVEqNode *hit = TKVEqList::NodeAtPoint(X, Y);
    if (dynamic_cast<TKVEqRow *>(hit))
        return hit;
    return this;
}

int TKVEqRow::CaretLength()
{
    GetMetrics();
    if (m_children.isEmpty() || m_caretTable.isEmpty())
        return 1;
    return m_caretTable.last();
}

bool TKVEqRow::IsFilled()
{
    return !m_children.isEmpty() && TKVEqList::IsFilled();
}

bool TKVEqRow::IsInteger()
{
    return m_children.size() == 1 && m_children.first()->IsInteger();
}

bool TKVEqRow::IsNumeric()
{
    return m_children.size() == 1 && m_children.first()->IsNumeric();
}

std::unique_ptr<TKVEqNode> TKVEqRow::Clone() const
{
    auto row = std::make_unique<TKVEqRow>(Margin);
    row->CopyChildrenFrom(*this);
    return row;
}

void TKVEqRow::WriteMarkup(QStringList &Lines, int Level)
{
    const QString indent(Level, QLatin1Char(' '));
    Lines << indent + QStringLiteral("<mrow>");
    for (TKVEqNode *child : std::as_const(m_children))
        child->WriteMarkup(Lines, Level + 1);
    Lines << indent + QStringLiteral("</mrow>");
}

static bool IsBlankFiller(TKVEqNode *Node)
{
    if (auto *c = dynamic_cast<TKVEqChar *>(Node); c && !dynamic_cast<TKVEqParen *>(Node))
        return c->Char == QLatin1Char(' ');
    // Blanks only: a no-break space or another space character is written
    // text, not a separator the mixed number may swallow.
    if (auto *t = dynamic_cast<TKVEqText *>(Node))
        return std::all_of(t->Text.cbegin(), t->Text.cend(), [](QChar c) { return c == QLatin1Char(' '); });
    return false;
}

// "NUM(" where a text run would begin is read as the quoted-number form,
// whose value would replace what was written. Text that only happens to
// spell it (a name "num" before a bracket) is written with its first letter
// in a group of its own, which reads back as the same run. Where a run
// begins is the reader's own decision (after an escaped character such as
// \' a run begins although the quote is a text character), so the written
// text is scanned with the reader's scanner: no written node produces the
// number form, so every one it finds is accidental.
static QString BreakAccidentalNumParen(const QString &Text)
{
    if (!Text.contains(QLatin1String("um("), Qt::CaseInsensitive))
        return Text;
    TKVEqParserScanner scanner(Text);
    QString out;
    qsizetype copied = 0;
    for (TKVEqToken tok = scanner.Scan(); tok.Kind != eqtEOF; tok = scanner.Scan()) {
        if (tok.Kind != eqtNumParen)
            continue;
        out += QStringView(Text).mid(copied, tok.Pos - copied);
        out += QLatin1Char('{') + Text.at(tok.Pos) + QLatin1Char('}');
        copied = tok.Pos + 1;
    }
    if (copied == 0)
        return Text;
    out += QStringView(Text).mid(copied);
    return out;
}

QString TKVEqRow::GetText()
{
    TKVEqDocument *doc = GetDocument();
    const bool authoring = doc && doc->Authoring;
    QString out;
    const int count = int(m_children.size());
    for (int i = 0; i < count; ++i) {
        TKVEqNode *child = m_children.at(i);
        if (!authoring && i < count - 1 && child->IsInteger()) {
            // An integer followed by a fraction of integers is a mixed
            // number; blanks between them belong to it.
            int j = i + 1;
            while (j < count && IsBlankFiller(m_children.at(j)))
                ++j;
            auto *div = j < count ? dynamic_cast<TKVEqDivide *>(m_children.at(j)) : nullptr;
            if (div && div->GetRow(0) && div->GetRow(1) && div->GetRow(0)->IsInteger() && div->GetRow(1)->IsInteger()) {
                out += QStringLiteral("@MNUM{%1;%2;%3}")
                           .arg(child->GetText(), div->GetRow(0)->GetText(), div->GetRow(1)->GetText());
                i = j;
                continue;
            }
        }
        out += child->GetText();
        // "log" and "x" written side by side would read back as one name.
        if (auto *t = dynamic_cast<TKVEqText *>(child);
            t && t->Kind == etkFunction && t->Text.compare(QLatin1String("log"), Qt::CaseInsensitive) == 0 &&
            i + 1 < count) {
            auto *next = dynamic_cast<TKVEqText *>(m_children.at(i + 1));
            if (next && next->Kind == etkText && next->Text.compare(QLatin1String("x"), Qt::CaseInsensitive) == 0)
                out += QLatin1Char(' ');
        }
    }
    return BreakAccidentalNumParen(out);
}

int TKVEqRow::OffsetOf(int Index)
{
    GetMetrics();
    if (Index < 0)
        return 0;
    if (Index >= m_caretTable.size())
        throw ERangeError(QStringLiteral("Range check error"));
    return m_caretTable.at(Index);
}

int TKVEqRow::ChildIndexAt(int Position)
{
    GetMetrics();
    if (m_children.isEmpty() || m_caretTable.size() != m_children.size() + 1)
        return -1;
    int i = m_childHint;
    if (i < 0 || i >= m_children.size())
        i = 0;
    auto length = [this](int k) { return m_caretTable.at(k + 1) - m_caretTable.at(k); };
    if (Position < m_caretTable.at(i)) {
        while (i > 0 && !(m_caretTable.at(i) <= Position && length(i) > 0))
            --i;
    } else {
        int found = i;
        for (int k = i; k < m_children.size() && m_caretTable.at(k) <= Position; ++k)
            if (length(k) > 0)
                found = k;
        i = found;
    }
    m_childHint = i;
    return i;
}

TKVEqNode *TKVEqRow::NodeBefore(int Position)
{
    GetMetrics();
    if (m_children.isEmpty())
        return nullptr;
    if (Position <= 0 || m_caretTable.size() != m_children.size() + 1)
        return m_children.first();
    for (int i = 0; i < m_children.size(); ++i)
        if (m_caretTable.at(i) < Position && Position <= m_caretTable.at(i + 1))
            return m_children.at(i);
    return m_children.last();
}

void TKVEqRow::BuildCaretTable()
{
    m_caretTable.clear();
    m_caretTable.reserve(m_children.size() + 1);
    m_caretTable.append(0);
    for (TKVEqNode *child : std::as_const(m_children)) {
        child->GetMetrics();
        m_caretTable.append(m_caretTable.last() + child->CaretLength());
    }
}

void TKVEqRow::SetUpLexer(TKVEqTextParser &Lexer, TKVEqDocument *Doc)
{
    if (!Doc) {
        Lexer.CommaNumbers = true; // a fresh document's setting
        return;
    }
    Lexer.CommaNumbers = Doc->AllowCommaNumbers;
    Lexer.DollarNumbers = Doc->AllowDollarNumbers;
    Lexer.InterpretFunctions = Doc->InterpretFunctions();
    Lexer.NegativeParentheses = Doc->AllowNegParens;
    Lexer.Currency = Doc->CurrencyType;
    Lexer.OnVarExists = Doc->OnVarExists;
    Lexer.SIComma = Doc->SIComma;
    Lexer.SICommaChar = Doc->SICommaChar;
    Lexer.SIDecimalComma = Doc->SICommaDecimal;
    if (Doc->InterpretFunctions())
        Lexer.SetNames(&Doc->FunctionList);
}

namespace {
// Tidying the children while measuring is not an edit of the document.
class LayoutChangeScope
{
public:
    explicit LayoutChangeScope(TKVEqDocument *Doc) : m_doc(Doc)
    {
        if (m_doc)
            m_doc->BeginLayoutChange();
    }
    ~LayoutChangeScope()
    {
        if (m_doc)
            m_doc->EndLayoutChange();
    }
    LayoutChangeScope(const LayoutChangeScope &) = delete;
    LayoutChangeScope &operator=(const LayoutChangeScope &) = delete;

private:
    TKVEqDocument *m_doc;
};
} // namespace

void TKVEqRow::Normalise()
{
    TKVEqDocument *doc = GetDocument();
    LayoutChangeScope scope(doc);
    // The children are rebuilt in one pass per step, so that a long row is
    // tidied in time proportional to its length.
    TKVEqNodeList children = ReleaseChildren();

    // 1. Nested rows with content dissolve into this row; empty ones stay
    // as the boxes still to be filled.
    bool nestedRows = false;
    for (TKVEqNode *child : std::as_const(children))
        if (TKVEqRow *nested = child->AsRow(); nested && nested->GetCount() > 0) {
            nestedRows = true;
            break;
        }
    if (nestedRows) {
        TKVEqNodeList flat;
        flat.reserve(children.size());
        for (TKVEqNode *child : std::as_const(children)) {
            TKVEqRow *nested = child->AsRow();
            if (!nested || nested->GetCount() == 0) {
                flat.append(child);
                continue;
            }
            for (TKVEqNode *node : nested->ReleaseChildren()) {
                Adopt(node);
                flat.append(node);
                node->InvalidateUp();
            }
            FreeTaken(nested);
        }
        children = std::move(flat);
    }

    // 2. Adjacent text runs join.
    if (!Editing) {
        TKVEqNodeList joined;
        joined.reserve(children.size());
        TKVEqText *prev = nullptr;
        for (TKVEqNode *child : std::as_const(children)) {
            TKVEqText *run = child->AsText();
            if (prev && run) {
                prev->Append(*run);
                FreeTaken(run);
                continue;
            }
            prev = run;
            joined.append(child);
        }
        children = std::move(joined);
    }

    // 3. Every run is split again into its tokens; the runs split off
    // follow their first token.
    TKVEqTextParser lexer;
    SetUpLexer(lexer, doc);
    TKVEqNodeList tokens;
    tokens.reserve(children.size());
    for (TKVEqNode *child : std::as_const(children)) {
        tokens.append(child);
        TKVEqText *run = child->AsText();
        if (!run)
            continue;
        for (std::unique_ptr<TKVEqNode> &rest : run->SplitTokens(lexer)) {
            TKVEqNode *node = rest.release();
            Adopt(node);
            tokens.append(node);
        }
    }
    SetChildren(std::move(tokens));

    // 4. Brackets pair up.
    MatchBrackets();
}

void TKVEqRow::MatchBrackets()
{
    // Each open bracket collects the largest ascent and descent of what
    // follows it; when it leaves the stack (matched, passed over, or at the
    // end) what it collected also counts for the brackets still open below
    // it. So every child is looked at once however deeply brackets nest.
    struct Open
    {
        TKVEqParen *Paren;
        int Ascent;
        int Descent;
    };
    QList<Open> open;
    auto close = [&open]() {
        const Open top = open.takeLast();
        top.Paren->SetStretchAscent(top.Ascent);
        top.Paren->SetStretchDescent(top.Descent);
        if (!open.isEmpty()) {
            open.last().Ascent = qMax(open.last().Ascent, top.Ascent);
            open.last().Descent = qMax(open.last().Descent, top.Descent);
        }
        return top.Paren;
    };
    for (TKVEqNode *child : std::as_const(m_children)) {
        if (TKVEqParen *paren = child->AsParen()) {
            paren->Partner = nullptr;
            paren->SetStretchAscent(0);
            paren->SetStretchDescent(0);
            if (paren->IsOpening()) {
                open.append({paren, 0, 0});
            } else if (paren->IsClosing()) {
                while (!open.isEmpty()) {
                    TKVEqParen *candidate = close();
                    if (TKVEqParen::Matches(candidate->Char, paren->Char)) {
                        paren->SetStretchAscent(candidate->StretchAscent());
                        paren->SetStretchDescent(candidate->StretchDescent());
                        paren->Partner = candidate;
                        candidate->Partner = paren;
                        break;
                    }
                }
            }
            continue;
        }
        if (open.isEmpty())
            continue;
        open.last().Ascent = qMax(open.last().Ascent, child->GetAscent());
        open.last().Descent = qMax(open.last().Descent, child->GetDescent());
    }
    while (!open.isEmpty())
        close();
}
