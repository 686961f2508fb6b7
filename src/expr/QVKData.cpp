#include "expr/QVKData.h"

#include "expr/QVKValue.h"
#include "utils/Exceptions.h"
#include "utils/KVStrUtils.h"

// The one reader of typed numbers, as literals and NUM('...') read them.
// Without a currency named it is the dollar's, so "$5" reads as 5 here as in
// NUM('$5'): texts written by the number templates of a dollar problem, and
// stored with its values, read back.
void TQVKData::SetText(const QString &Text)
{
    const double n = double(ParseNumberText(Text));
    Formatted = Text;
    Number = n;
}

void VarQVKCreate(const QString &Formatted, TQVKValue &Value, double Number)
{
    Value = TQVKValue::FromData(Number, Formatted);
}

void VarQVKCreateInt(long long Number, const QString &Formatted, TQVKValue &Value)
{
    Value = TQVKValue::FromData(double(Number), Formatted);
}

bool VarIsQVK(const TQVKValue &Value)
{
    return Value.IsData();
}
