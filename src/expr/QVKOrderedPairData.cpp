#include "expr/QVKOrderedPairData.h"

QString TQVKOrderedPairData::GetText() const { return QString(); }
void TQVKOrderedPairData::SetText(const QString &) {}
void VarOrderedPairCreate(const TQVKValue &Item1, const TQVKValue &Item2, TQVKValue &Value)
{
    Value = TQVKValue::FromOrderedPair(Item1, Item2);
}
bool VarIsOrderedPair(const TQVKValue &Value) { return Value.IsOrderedPair(); }
void VarOrderedPairItem1(const TQVKValue &Value, TQVKValue &Item) { Item = Value.ToOrderedPair().Item1; }
void VarOrderedPairItem2(const TQVKValue &Value, TQVKValue &Item) { Item = Value.ToOrderedPair().Item2; }
