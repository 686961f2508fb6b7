#pragma once
// Helpers shared by the equation tests: documents measured with the fixed
// glyph boxes, and a compact dump of a tree for table comparisons.

#include "equation/EqConstructs.h"
#include "equation/EqDocument.h"
#include "equation/EqLeaves.h"
#include "platform/paint/FakePaint.h"
#include "support/Printers.h"
#include "utils/Exceptions.h"

#include <QString>

#include <memory>
#include <ostream>

inline TKVEqFakeMeasurer &FakeMeasurer()
{
    static TKVEqFakeMeasurer measurer;
    return measurer;
}

inline std::unique_ptr<TKVEqDocument> FakeDocument()
{
    auto doc = std::make_unique<TKVEqDocument>();
    doc->Measurer = &FakeMeasurer();
    return doc;
}

// Text runs as "kind'text'", operators as their text form, symbols as
// "&name;", characters as "\c", brackets as the bracket, constructs as
// "@NAME[row|row]", rows nested as "[...]".
inline QString Dump(TKVEqNode *Node)
{
    if (auto *t = dynamic_cast<TKVEqText *>(Node))
        return EqTokenKindName(t->Kind).left(3) + QLatin1Char('\'') + t->Text + QLatin1Char('\'');
    if (auto *o = dynamic_cast<TKVEqOp *>(Node))
        return QStringLiteral("op") + EqOp(o->Code).Text;
    if (auto *s = dynamic_cast<TKVEqSymbolW *>(Node))
        return QStringLiteral("sym&") + QLatin1String(EqSymbol(s->Row).Name);
    if (auto *p = dynamic_cast<TKVEqParen *>(Node))
        return QStringLiteral("br") + p->Char;
    if (auto *c = dynamic_cast<TKVEqChar *>(Node))
        return QStringLiteral("ch") + c->Char;
    if (auto *o = dynamic_cast<TKVEqObject *>(Node))
        return QStringLiteral("input:") + o->Name;
    auto *list = dynamic_cast<TKVEqList *>(Node);
    if (!list)
        return Node->ClassName();
    QStringList parts;
    for (TKVEqNode *child : list->GetChildren())
        parts << Dump(child);
    if (auto *comp = dynamic_cast<TKVEqComposite *>(Node))
        return QLatin1Char('@') + comp->GetCommandName() + QLatin1Char('[') + parts.join(QLatin1Char('|')) +
               QLatin1Char(']');
    const QString inner = parts.join(QLatin1Char(' '));
    return dynamic_cast<TKVEqDocument *>(Node) ? inner : QLatin1Char('[') + inner + QLatin1Char(']');
}

// The message of the exception Fn raises, or "" when it raises none.
template <class Fn> QString RaisedMessage(Fn &&Call)
{
    try {
        Call();
    } catch (const Exception &e) {
        return e.Message;
    }
    return QString();
}
