#pragma once
// The root of an equation: a row with the settings that the whole tree
// reads (number rules, colours, fonts, function names, currency) and the
// list of embedded-control placeholders. SetText parses equation text into
// it; GetText writes it back.
//
// The document owns its tree and its font; the hosts (editor, label) own
// their documents. Placeholders are listed, not owned.

#include "equation/EqRow.h"
#include "equation/KVEqUtils.h"
#include "utils/EqTextParser.h"

#include <QColor>
#include <QPointer>

#include <functional>

class QObject;
class TKVEqDocument;
class TKVEqObject;

using TKVEqGetVarTextEvent = std::function<void(TKVEqDocument *Sender, const QString &VarName, QString &VarValue)>;
// Makes the control of an "@INPUT" placeholder; the placeholder owns it.
using TKVEqCreateControlEvent = std::function<QObject *(TKVEqDocument *Sender, const QString &AName)>;

// The function names a new document recognises, in the order they are
// added (the list sorts itself).
const QStringList &EqDefaultFunctionNames();

// Keeps the text drawn on it and nothing else: what a screen reader reads
// of an equation.
class TKVEqTextRecorder : public TKVEqCanvas
{
public:
    QString Text;
    void TextOut(int, int, const QString &T) override { Text += T; }
    void LineTo(int, int) override {}
    void Polyline(const QList<QPoint> &) override {}
    void Arc(int, int, int, int, int, int, int, int) override {}
    void Rectangle(int, int, int, int) override {}
    void FillRect(const QRect &) override {}
    void Ellipse(int, int, int, int) override {}
    void Polygon(const QList<QPoint> &) override {}
    void TextRect(const QRect &, const QString &T, TTextAlign) override { Text += T; }
};

class TKVEqDocument : public TKVEqRow
{
public:
    TKVEqDocument();
    ~TKVEqDocument() override;

    // --- Published settings, under their streamed names.
    TKVEqPen EmptyBoxPen;
    TKVEqBrush EmptyBoxBrush;
    bool ItalicizeVariables() const { return m_italicizeVariables; }
    void SetItalicizeVariables(bool Value);
    bool UseSymbolFont() const { return m_useSymbolFont; }
    void SetUseSymbolFont(bool Value);
    QColor NumberCOlor = QColor(0, 0, 255);
    QColor VarCOlor = QColor(255, 0, 255);
    QColor UnMatchedParenColor = QColor(255, 0, 0);
    TKVEqGetVarTextEvent OnGetVarText;
    TKVEqOnVarExistsEvent OnVarExists;
    bool AllowCommaNumbers = true;
    bool AllowDollarNumbers = false;
    bool AllowNegParens = false;
    bool InterpretFunctions() const { return m_interpretFunctions; }
    void SetInterpretFunctions(bool Value);
    TKVEqNameList FunctionList;
    void SetFunctionList(const QStringList &Names);
    TKVEqCreateControlEvent OnCreateControl;
    QObject *Container = nullptr;
    bool Editable = false;
    bool Authoring = false;
    TKVEqCurrency CurrencyType = eqcDollar;
    bool SIComma = false;
    QChar SICommaChar = QLatin1Char(' ');
    bool SICommaDecimal = false;
    // SICommaChar when both SIComma and AllowCommaNumbers are set, else ",".
    QChar CommaChar() const;

    // Numbers, variables and unmatched brackets are drawn in their colours
    // only while this is on (the editor turns it on while editable).
    bool ColorTokens() const { return m_colorTokens; }
    void SetColorTokens(bool On);

    // The measurer of the whole tree; null uses DefaultEqMeasurer(). Not
    // owned.
    TKVEqMeasurer *Measurer = nullptr;

    // --- Text.
    // Parses Text into the document, unless it is the text last parsed and
    // the content has not changed since. Raises Exception "Error in
    // expression: ..." at the first syntax error, or the parser's own
    // failures; what was read before the error stays in the document.
    void SetText(const QString &Text);
    QString RememberedText() const { return m_rememberedText; }
    // The characters Draw paints, in the order it paints them (a number with
    // its separators and currency sign, a fraction's top before its
    // bottom): what a screen reader says for the equation.
    QString DrawnText();

    // The node a typed character becomes, or null when it is refused.
    std::unique_ptr<TKVEqNode> NodeForChar(QChar C) const;

    // --- Node overrides.
    void Clear() override;
    std::unique_ptr<TKVEqNode> Clone() const override;
    void Draw(TKVEqCanvas &Canvas) override;
    QString ClassName() const override { return QStringLiteral("TKVEqDocument"); }

    // --- Embedded controls.
    int GetControlCount() const { return int(m_placeholders.size()); }
    QObject *GetControl(int Index);
    TKVEqObject *GetPlaceholder(int Index) const { return m_placeholders.at(Index); }
    // Null when OnCreateControl is not set; raises Exception "EqDocument
    // needs a container to create a control." when it is set and Container
    // is null.
    QObject *CreateControl(const QString &AName);
    void SetControlOffset(QObject *Control, int Offset);

    // A number by a template text, with the document's SI settings, for
    // the dollar currency.
    QString FormatNumber(const QString &Template, double Value) const;

    // Placeholder bookkeeping for the lists of the tree.
    void RegisterPlaceholdersIn(TKVEqNode *Node);
    void ForgetPlaceholdersIn(TKVEqNode *Node);

    // The tree is being tidied for measuring; changes then are not edits.
    void BeginLayoutChange() { ++m_layoutDepth; }
    void EndLayoutChange() { --m_layoutDepth; }
    // Counts the edits of the content (not its tidying for layout): a view
    // that holds a node of the tree checks it again when this moved.
    quint64 ChangeCount() const { return m_changeCount; }
    void NoteChange()
    {
        if (m_layoutDepth == 0)
            ++m_changeCount;
    }

private:
    bool m_italicizeVariables = false;
    bool m_useSymbolFont = false;
    bool m_colorTokens = false;
    bool m_interpretFunctions = false;
    QString m_rememberedText;
    bool m_haveText = false;
    quint64 m_changeCount = 0;
    quint64 m_parsedAt = 0;
    int m_layoutDepth = 0;
    QList<TKVEqObject *> m_placeholders;
};
