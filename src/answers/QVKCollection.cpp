/*
 * Picks one of several named display objects and forwards property reads to it. The object list
 * comes from XML or from another collection, and both routes build it through AddItem, which ties
 * each condition to the current problem. ChooseObject then resolves a name through the problem's
 * host, either from an integer variable or from the conditions, and rejects whatever may not be
 * shown. The choice is not stored, so each call works it out again from the current values. A
 * problem must be set before anything can be chosen.
 */
#include "answers/QVKCollection.h"

#include "answers/AnswerControlKinds.h"

#include "expr/QVKValue.h"
#include "problem/IQVKProblemHost.h"
#include "utils/AttrReaders.h"

TQVKCollectionItem::TQVKCollectionItem(TQVKProblem *AProblem) : Condition(ProblemHostOf(AProblem))
{
    Condition.BlankIsZero = true;
}

TQVKCollection::TQVKCollection(TQVKObjectHolder *AOwner) : TQVKNamedObject(AOwner)
{
    ElementName = QStringLiteral("collection");
}

// The list holds pointers, so the returned item stays valid when later insertions move the
// vector's storage. With three items, index 1 inserts before the second, while -1 or 3 appends.
TQVKCollectionItem *TQVKCollection::AddItem(int Index)
{
    auto item = std::make_unique<TQVKCollectionItem>(Problem);
    TQVKCollectionItem *result = item.get();
    if (Index < 0 || size_t(Index) >= Items.size())
        Items.push_back(std::move(item));
    else
        Items.insert(Items.begin() + Index, std::move(item));
    return result;
}

void TQVKCollection::Assign(const TQVKNamedObject *Source)
{
    if (const auto *c = dynamic_cast<const TQVKCollection *>(Source)) {
        Comments = c->Comments;
        DefObj = c->DefObj;
        EnumVar = c->EnumVar;
        Conditional = c->Conditional;
        // This must come before the AddItem calls below, which bind each new condition to Problem.
        // A problem already set here is kept.
        if (!Problem)
            Problem = c->Problem;
        Items.clear();
        for (const auto &item : c->Items) {
            TQVKCollectionItem *copy = AddItem();
            copy->Name = item->Name;
            // Only the text is copied, so the new condition keeps its binding to this collection's
            // problem, not the source's.
            copy->Condition.SetText(item->Condition.Text());
        }
        return;
    }
    TQVKNamedObject::Assign(Source);
}

void TQVKCollection::SetProblem(TQVKProblem *AProblem)
{
    TQVKNamedObject::SetProblem(AProblem);
    // Conditions hold their own host pointer, set at construction, so they must be rebound here or
    // they would go on using the previous problem.
    for (auto &item : Items)
        item->Condition.Problem = ProblemHostOf(AProblem);
}

void TQVKCollection::Clear()
{
    TQVKNamedObject::Clear();
    Items.clear();
}

void TQVKCollection::ReadFromXML(TXmlNode Element)
{
    TQVKNamedObject::ReadFromXML(Element);
    DefObj = Element.Attribute(QStringLiteral("defobj"));
    EnumVar = Element.Attribute(QStringLiteral("enumvar"));
    Conditional = AttrToBool(Element.Attribute(QStringLiteral("conditional")), false);
    for (TXmlNode child = Element.FirstChild(); child; child = child.NextSibling()) {
        if (!child.IsElement() || child.Name().compare(QLatin1String("object"), Qt::CaseInsensitive) != 0)
            continue;
        TQVKCollectionItem *item = AddItem();
        item->Name = child.Attribute(QStringLiteral("name"));
        item->Condition.SetText(child.Attribute(QStringLiteral("cond")));
    }
}

void TQVKCollection::WriteToXML(TXmlNode Element)
{
    TQVKNamedObject::WriteToXML(Element);
    Element.SetAttribute(QStringLiteral("defobj"), DefObj);
    Element.SetAttribute(QStringLiteral("enumvar"), EnumVar);
    // Left out when false, since reading treats a missing attribute as false.
    if (Conditional)
        Element.SetAttribute(QStringLiteral("conditional"), QStringLiteral("yes"));
    for (const auto &item : Items) {
        TXmlNode e = Element.AppendElement(QStringLiteral("object"));
        e.SetAttribute(QStringLiteral("name"), item->Name);
        e.SetAttribute(QStringLiteral("cond"), item->Condition.Text());
    }
}

TQVKNamedObject *TQVKCollection::ChooseObject(QString &Message)
{
    Message.clear();
    auto find = [this](const QString &Name) { return Problem ? ProblemHost()->FindObject(Name) : nullptr; };
    TQVKNamedObject *chosen = nullptr;
    if (!Conditional) {
        qint64 n = 0;
        try {
            // The throw leads to the handler below, so a missing problem gives the same message as
            // a variable that can't be read as an integer.
            if (!Problem)
                throw Exception(QString());
            TQVKValue value;
            ProblemHost()->GetObjectValue(EnumVar, false, value);
            n = value.ToInt64();
        } catch (const std::exception &) {
            Message = QStringLiteral("Error obtaining integer value of enumeration variable.");
            return nullptr;
        }
        // The range test comes before the subtraction, so the index cannot wrap. With three items,
        // 3 picks Items[2], while 0 and 4 both go to the default.
        if (n <= 0 || n > qint64(Items.size())) {
            chosen = find(DefObj);
            if (!chosen)
                Message = QStringLiteral("No default object named ") + DefObj + QStringLiteral(".");
        } else {
            const QString &name = Items[size_t(n - 1)]->Name;
            chosen = find(name);
            if (!chosen)
                Message = QStringLiteral("No object named ") + name + QStringLiteral(".");
        }
    } else {
        // The first condition that holds ends the search, so item order sets priority.
        for (const auto &item : Items) {
            TQVKValue value;
            // Evaluation sits outside the try block, so its errors reach the caller; only a failed
            // comparison counts as false.
            item->Condition.Evaluate(value);
            bool holds = false;
            try {
                holds = ValueEquals(value, TQVKValue::FromBoolean(true));
            } catch (const std::exception &) {
                holds = false; // a list or another value that cannot equal true
            }
            if (holds) {
                chosen = find(item->Name);
                // Overwrites any earlier complaint about a missing default. If the matching item's
                // own object is missing, the result is null even when the default was found.
                Message = chosen ? QString() : QStringLiteral("No object named ") + item->Name + QStringLiteral(".");
                break;
            }
            // The default stands in until a later condition holds.
            if (!chosen && Message.isEmpty()) {
                chosen = find(DefObj);
                if (!chosen)
                    Message = QStringLiteral("No default object named ") + DefObj + QStringLiteral(".");
            }
        }
    }
    if (!chosen)
        return nullptr;
    // Refusing collections also keeps GetProperty from being forwarded in a circle between two
    // that name each other.
    if (dynamic_cast<TQVKCollection *>(chosen)) {
        Message = QStringLiteral("Reference can not be another collection.");
        return nullptr;
    }
    if (!chosen->IsOutputObject()) {
        Message = QStringLiteral("Reference can only be an output object.");
        return nullptr;
    }
    return chosen;
}

void TQVKCollection::GetProperty(const QString &PropName, TQVKValue &Value)
{
    // The reason for a failed choice is dropped here, but an exception from a condition still
    // passes through.
    QString message;
    if (TQVKNamedObject *chosen = ChooseObject(message))
        chosen->GetProperty(PropName, Value);
}

bool TQVKCollection::IsXYGraph(const TQVKNamedObject *Object)
{
    return Object && Object->ElementName.compare(QLatin1String("xygraph"), Qt::CaseInsensitive) == 0;
}

QObject *TQVKCollection::CreateControl(QObject *View, const QString &Params, const QString &PropertyName)
{
    return MakeKindControl(*this, View, Params, PropertyName);
}

void TQVKCollection::UpdateControlItem(QObject *View, TQVKRVControlItemInfo *Item)
{
    if (!UpdateKindControlItem(*this, View, Item))
        TQVKNamedObject::UpdateControlItem(View, Item);
}
