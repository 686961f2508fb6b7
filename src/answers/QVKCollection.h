#pragma once
// The collection: one placeholder in the step's text that shows one of
// several other named display objects, chosen anew at every refresh. The
// choice goes by the integer value of a variable (1 the first listed
// object, 2 the second, ...) or, when conditional, by the last listed object
// whose condition holds; a default object covers the other cases. Only
// output objects may be shown, never another collection; when nothing can
// be shown the placeholder shows "!ERROR" with the reason as its hint. The
// collection takes no answer.

#include "expr/QVKExpression.h"
#include "problem/QVKNamedObject.h"

#include <memory>
#include <vector>

// One listed object: its name and the condition that picks it (a blank
// condition is 0, so false).
class TQVKCollectionItem
{
public:
    explicit TQVKCollectionItem(TQVKProblem *AProblem);
    QString Name;
    TQVKExpression Condition;
};

class TQVKCollection : public TQVKNamedObject
{
public:
    explicit TQVKCollection(TQVKObjectHolder *AOwner);

    std::vector<std::unique_ptr<TQVKCollectionItem>> Items; // in document order
    QString DefObj;          // the default object's name
    QString EnumVar;         // the variable whose value picks an item
    bool Conditional = false; // choose by the items' conditions

    // A new item: appended when Index < 0 (or past the end), else inserted.
    TQVKCollectionItem *AddItem(int Index = -1);
    // The object to show, or null with the reason in Message (empty when a
    // conditional collection has no items). A condition that fails to
    // evaluate raises.
    TQVKNamedObject *ChooseObject(QString &Message);

    void Assign(const TQVKNamedObject *Source) override;
    void SetProblem(TQVKProblem *AProblem) override;
    void ReadFromXML(TXmlNode Element) override;
    void WriteToXML(TXmlNode Element) override;
    // Hosts the chosen object's control in the collection's panel, or an
    // error label: the collection's row of the controls kinds table.
    void UpdateControlItem(QObject *View, TQVKRVControlItemInfo *Item) override;
    void Clear() override;
    QObject *CreateControl(QObject *View, const QString &Params, const QString &PropertyName) override;
    // The chosen object's property; Value stays as it is when nothing is
    // chosen.
    void GetProperty(const QString &PropName, TQVKValue &Value) override;

    // Whether a hosted object stays enabled: only an XY graph does, so that
    // it stays interactive. Goes by the tag until that kind exists here.
    static bool IsXYGraph(const TQVKNamedObject *Object);
};
