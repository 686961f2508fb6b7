/*
 * Root node of an equation tree: it turns expression text into child nodes, holds the settings
 * that apply to the whole equation and draws the result. SetText empties the tree and runs the
 * parser with this document as its target. Placeholder nodes are also kept in a flat list in order
 * of registration, which lets the control methods reach them by index or by control without
 * walking the tree. That list holds plain pointers, so it has to follow each change to the tree.
 */
#include "equation/EqDocument.h"

#include "equation/EqConstructs.h"
#include "equation/EqParser.h"
#include "utils/Exceptions.h"
#include "utils/KVStrUtils.h"

#include <QObject>

const QStringList &EqDefaultFunctionNames()
{
    static const QStringList names = {
        QStringLiteral("abs"),     QStringLiteral("sin"),     QStringLiteral("cos"),     QStringLiteral("tan"),
        QStringLiteral("arcsin"),  QStringLiteral("arccos"),  QStringLiteral("arctan"),  QStringLiteral("sinh"),
        QStringLiteral("cosh"),    QStringLiteral("tanh"),    QStringLiteral("arcsinh"), QStringLiteral("arccosh"),
        QStringLiteral("arctanh"), QStringLiteral("ln"),      QStringLiteral("log"),     QStringLiteral("exp"),
        QStringLiteral("e"),       QStringLiteral("i"),       QStringLiteral("sec"),     QStringLiteral("csc"),
        QStringLiteral("cot"),     QStringLiteral("arcsec"),  QStringLiteral("arccsc"),  QStringLiteral("arccot"),
        QStringLiteral("csch"),    QStringLiteral("sech"),    QStringLiteral("coth"),    QStringLiteral("arccoth"),
        QStringLiteral("arcsech"), QStringLiteral("arccsch")};
    return names;
}

namespace {

// Sorted once: every document starts from this list, and a copy shares its
// names until a document changes its own.
const TKVEqNameList &DefaultFunctionList()
{
    static const TKVEqNameList list(EqDefaultFunctionNames());
    return list;
}

} // namespace

TKVEqDocument::TKVEqDocument()
{
    // Set here once so that Clone can dereference the font of either document without a check.
    m_ownFont.emplace(EqSharedDefaultFont());
    // The document is its own root.
    m_document = this;
    FunctionList = DefaultFunctionList();
}

TKVEqDocument::~TKVEqDocument()
{
    // The tree goes with the row; the placeholders in it are not ours.
    m_placeholders.clear();
    // The base class destructor runs after this body, when the members declared here are already
    // gone, so the link to them is cut first.
    m_document = nullptr;
}

// Invalidate runs only on a real change, so assigning the current value again costs nothing. The
// three setters below work the same way.
void TKVEqDocument::SetItalicizeVariables(bool Value)
{
    if (Value != m_italicizeVariables) {
        m_italicizeVariables = Value;
        Invalidate();
    }
}

void TKVEqDocument::SetUseSymbolFont(bool Value)
{
    if (Value != m_useSymbolFont) {
        m_useSymbolFont = Value;
        Invalidate();
    }
}

void TKVEqDocument::SetInterpretFunctions(bool Value)
{
    if (Value != m_interpretFunctions) {
        m_interpretFunctions = Value;
        Invalidate();
    }
}

void TKVEqDocument::SetColorTokens(bool On)
{
    if (On != m_colorTokens) {
        m_colorTokens = On;
        Invalidate();
    }
}

void TKVEqDocument::SetFunctionList(const QStringList &Names)
{
    FunctionList.Assign(Names);
}

// Both flags must be set for SICommaChar to apply; with either one off, the separator is a plain
// comma.
QChar TKVEqDocument::CommaChar() const
{
    return SIComma && AllowCommaNumbers ? SICommaChar : QLatin1Char(',');
}

void TKVEqDocument::SetText(const QString &Text)
{
    // The text alone is not enough to skip the work: the tree may have been changed since the
    // parse, which shows as m_changeCount differing from m_parsedAt.
    if (m_haveText && Text == m_rememberedText && m_changeCount == m_parsedAt)
        return;
    Clear();
    m_rememberedText = Text;
    m_haveText = true;
    TKVEqParser parser(this, Text);
    // The exception leaves SetText before m_parsedAt is updated. The three-argument arg()
    // substitutes in a single pass, so a "%2" typed in the expression stays as it is.
    parser.OnError = [&Text](int Number, int, int Column) {
        throw Exception(QStringLiteral("Error in expression: %1\r\n%2 near column %3")
                            .arg(Text, TKVEqParser::ErrorMessage(Number), QString::number(Column)));
    };
    parser.Execute();
    // Only a text that parsed completely counts as shown: setting a failed
    // text again parses it again and reports its error again.
    m_parsedAt = m_changeCount;
}

void TKVEqDocument::Clear()
{
    TKVEqList::Clear();
    m_placeholders.clear();
}

std::unique_ptr<TKVEqNode> TKVEqDocument::Clone() const
{
    auto copy = std::make_unique<TKVEqDocument>();
    copy->Editable = Editable;
    copy->EmptyBoxPen = EmptyBoxPen;
    copy->EmptyBoxBrush = EmptyBoxBrush;
    copy->FunctionList = FunctionList;
    copy->m_italicizeVariables = m_italicizeVariables;
    copy->Measurer = Measurer;
    *copy->m_ownFont = *m_ownFont;
    copy->CopyChildrenFrom(*this);
    return copy;
}

void TKVEqDocument::Draw(TKVEqCanvas &Canvas)
{
    // Font and pen are put back at the end, so the caller's canvas keeps its own state. Only the
    // colour of the pen is replaced; its other attributes stay those of the caller.
    const TKVEqFont savedFont = Canvas.Font;
    const TKVEqPen savedPen = Canvas.Pen;
    Canvas.Font = GetFont();
    Canvas.Pen.Color = GetFont().Color;
    TKVEqList::Draw(Canvas);
    Canvas.Font = savedFont;
    Canvas.Pen = savedPen;
}

QString TKVEqDocument::DrawnText()
{
    // Draw does no layout itself, so it must be up to date before recording.
    EnsureLayout();
    TKVEqTextRecorder recorder;
    Draw(recorder);
    return recorder.Text;
}

QObject *TKVEqDocument::GetControl(int Index)
{
    if (Index < 0 || Index >= m_placeholders.size())
        return nullptr;
    return m_placeholders.at(Index)->GetControl();
}

QObject *TKVEqDocument::CreateControl(const QString &AName)
{
    // Without a handler the result is null and the container is not checked; the exception comes
    // only when a handler is set but Container is not.
    if (!OnCreateControl)
        return nullptr;
    if (!Container)
        throw Exception(QStringLiteral("EqDocument needs a container to create a control."));
    return OnCreateControl(this, AName);
}

void TKVEqDocument::SetControlOffset(QObject *Control, int Offset)
{
    for (TKVEqObject *object : std::as_const(m_placeholders))
        if (Control && object->Control() == Control) {
            object->SetControlOffset(Offset);
            return;
        }
}

QString TKVEqDocument::FormatNumber(const QString &Template, double Value) const
{
    TKVNumberTemplate t = ParseNumberTemplate(Template);
    // The document's own SI settings replace whatever the parsed template holds in these three
    // fields.
    t.SIComma = SIComma;
    t.SICommaChar = SICommaChar;
    t.SICommaDecimal = SICommaDecimal;
    return FormatNumberByTemplate(t, currDollar, Value);
}

void TKVEqDocument::RegisterPlaceholdersIn(TKVEqNode *Node)
{
    // Every node that enters the document comes through here: the class
    // tests are the virtual ones, a failed dynamic_cast costs far more.
    if (TKVEqObject *object = Node->AsObject()) {
        // Removing first keeps each placeholder listed once. Registering A again in [A, B] gives
        // [B, A], so the indexes used by GetControl shift.
        m_placeholders.removeAll(object);
        m_placeholders.append(object);
        return;
    }
    if (TKVEqList *list = Node->AsList())
        for (int i = 0; i < list->GetCount(); ++i)
            RegisterPlaceholdersIn(list->GetChild(i));
}

void TKVEqDocument::ForgetPlaceholdersIn(TKVEqNode *Node)
{
    // Also ends the walk at once after the destructor has emptied the list.
    if (m_placeholders.isEmpty())
        return;
    // Compared by address: the node may already be half destroyed, when its
    // own class can no longer be told.
    m_placeholders.removeIf([Node](TKVEqObject *object) { return static_cast<TKVEqNode *>(object) == Node; });
    // Placeholders nested below the node go as well, or the list would keep pointers into a
    // removed branch.
    if (TKVEqList *list = Node->AsList())
        for (int i = 0; i < list->GetCount(); ++i)
            ForgetPlaceholdersIn(list->GetChild(i));
}
