#pragma once
// The leaves of the equation tree: text runs (numbers, names, functions,
// variables, commas), single characters, brackets, operators and symbols.
// Every leaf cuts the font's internal leading ("crop") off its top: its
// ascent is the font's ascent less the crop, and it draws at y = -crop.

#include "equation/EqNode.h"
#include "equation/KVEqUtils.h"
#include "utils/EqTextParser.h"

class TKVEqText : public TKVEqNode
{
public:
    explicit TKVEqText(const QString &AText, TKVEqTokenKind AKind = etkText) : Text(AText), Kind(AKind) {}

    TKVEqMetrics CalcMetrics() override;
    void Arrange() override {}
    void Paint(TKVEqCanvas &Canvas) override;
    QRect GetCaretRect(int Position) override;
    int CaretPosFromPoint(int X, int Y) override;
    TKVEqNode *InsertNodes(TKVEqOwnedNodes Nodes, int Position) override;
    QString GetDescription() override;
    void DeleteRange(TKVEqCaretEvent &Event) override;
    int CaretLength() override { return int(Text.size()); }
    bool IsEmpty() override { return Text.isEmpty(); }
    bool IsNumeric() override { return Kind == etkInteger || Kind == etkFloat; }
    QRect GetSelectionRect(int From, int To) override;
    void SplitAt(int Position) override;
    std::unique_ptr<TKVEqNode> Clone() const override;
    void WriteMarkup(QStringList &Lines, int Level) override;
    QString GetText() override;
    bool IsInteger() override { return Kind == etkInteger; }
    QString ClassName() const override { return QStringLiteral("TKVEqText"); }
    TKVEqText *AsText() override { return this; }

    void SetText(const QString &AText);
    void Append(const TKVEqText &Other) { SetText(Text + Other.Text); }
    // Splits the run into the lexer's tokens: text tokens in a row join,
    // every other token becomes a run of its own kind after this one.
    void Retokenise(TKVEqTextParser &Lexer);
    // The same without inserting: the run keeps its first token and the
    // runs of the others are answered, in order, for the caller to place
    // after it.
    TKVEqOwnedNodes SplitTokens(TKVEqTextParser &Lexer);

    QString Text;
    TKVEqTokenKind Kind = etkText;
    int Pad = 0;
    int Crop = 0;

private:
    int PrefixWidth(int Count);
};

// One character; 0 means deleted.
class TKVEqChar : public TKVEqNode
{
public:
    explicit TKVEqChar(QChar AChar) : Char(AChar) {}

    TKVEqMetrics CalcMetrics() override;
    void Arrange() override {}
    void Paint(TKVEqCanvas &Canvas) override;
    void DeleteRange(TKVEqCaretEvent &Event) override;
    bool IsEmpty() override { return Char.isNull(); }
    std::unique_ptr<TKVEqNode> Clone() const override;
    void WriteMarkup(QStringList &Lines, int Level) override;
    QString GetText() override;
    QString ClassName() const override { return QStringLiteral("TKVEqChar"); }

    QChar Char;
    int PaddingPercent = 0;
    int Crop = 0;

protected:
    // The character as drawn.
    virtual QString Glyph() const { return Char.isNull() ? QString() : QString(Char); }
};

// A character of the Symbol face, drawn through its Unicode equivalent.
class TKVEqSymbol : public TKVEqChar
{
public:
    using TKVEqChar::TKVEqChar;
    TKVEqMetrics CalcMetrics() override;
    void Paint(TKVEqCanvas &Canvas) override;
    std::unique_ptr<TKVEqNode> Clone() const override;
    QString ClassName() const override { return QStringLiteral("TKVEqSymbol"); }

protected:
    QString Glyph() const override;
};

// One of ( ) [ ] { }. The row pairs brackets and gives each the ascent and
// descent of what it encloses; a bracket much taller than its character is
// drawn with strokes.
class TKVEqParen : public TKVEqChar
{
public:
    using TKVEqChar::TKVEqChar;

    TKVEqMetrics CalcMetrics() override;
    void Paint(TKVEqCanvas &Canvas) override;
    std::unique_ptr<TKVEqNode> Clone() const override;
    QString GetText() override;
    bool IsBalanced() override;
    QString ClassName() const override { return QStringLiteral("TKVEqParen"); }
    TKVEqParen *AsParen() override { return this; }

    void SetStretchAscent(int Value);
    void SetStretchDescent(int Value);
    int StretchAscent() const { return m_stretchAscent; }
    int StretchDescent() const { return m_stretchDescent; }
    bool IsOpening() const { return QStringView(u"({[").contains(Char); }
    bool IsClosing() const { return QStringView(u")}]").contains(Char); }
    static bool Matches(QChar Opening, QChar Closing);

    int CharWidth = 0;
    int NaturalHeight = 0;
    // The matching bracket in the same row, null when unmatched; not owned.
    TKVEqParen *Partner = nullptr;

private:
    void PaintStrokes(TKVEqCanvas &Canvas, int A, int W, int H);
    int m_stretchAscent = 0;
    int m_stretchDescent = 0;
};

// An operator of the operator table; code 0 means deleted.
class TKVEqOp : public TKVEqNode
{
public:
    explicit TKVEqOp(int ACode) : Code(quint8(ACode)) {}

    TKVEqMetrics CalcMetrics() override;
    void Arrange() override {}
    void Paint(TKVEqCanvas &Canvas) override;
    void DeleteRange(TKVEqCaretEvent &Event) override;
    bool IsEmpty() override { return Code == 0; }
    std::unique_ptr<TKVEqNode> Clone() const override;
    void WriteMarkup(QStringList &Lines, int Level) override;
    QString GetText() override;
    QString ClassName() const override { return QStringLiteral("TKVEqOp"); }

    void SetCode(int ACode);
    // The operator is drawn in the Symbol face (by its font rule and the
    // document's UseSymbolFont).
    bool UsesSymbolFace();

    quint8 Code;
    int Pad = 25;
    int Crop = 0;
};

// A symbol of the symbol table (Greek letters, relations, arrows, signs);
// row 0 means deleted.
class TKVEqSymbolW : public TKVEqNode
{
public:
    explicit TKVEqSymbolW(int ARow) : Row(quint8(ARow)) {}

    TKVEqMetrics CalcMetrics() override;
    void Arrange() override {}
    void Paint(TKVEqCanvas &Canvas) override;
    void DeleteRange(TKVEqCaretEvent &Event) override;
    bool IsEmpty() override { return Row == 0; }
    std::unique_ptr<TKVEqNode> Clone() const override;
    void WriteMarkup(QStringList &Lines, int Level) override;
    QString GetText() override;
    QString ClassName() const override { return QStringLiteral("TKVEqSymbolW"); }

    bool UsesSymbolFace();
    // The string drawn: the character (twice or three times for the double
    // and triple primes).
    QString Glyphs();

    quint8 Row;
    int PaddingPercent = 0;
    int Crop = 0;
};

// Font rule of a table entry under the document's UseSymbolFont.
bool EqRuleUsesSymbolFace(TKVEqFontRule Rule, TKVEqDocument *Doc);
