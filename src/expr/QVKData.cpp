#include "expr/QVKData.h"

#include "expr/QVKValue.h"

void TQVKData::SetText(const QString &Text)
{
    Formatted = Text;
    Number = Text.toDouble();
}

void VarQVKCreate(const QString &Formatted, TQVKValue &Value, double Number)
{
    Value = TQVKValue::FromData(Number, Formatted);
}

void VarQVKCreateInt(long long Number, const QString &Formatted, TQVKValue &Value)
{
    Value = TQVKValue::FromData(double(Number), Formatted);
}

bool VarIsQVK(const TQVKValue &Value) { return Value.IsData(); }
