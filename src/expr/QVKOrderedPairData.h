#pragma once
// The ordered pair "(a, b)": a value of its own holding two values of any
// kind. Points from graphs and pair answers travel as ordered pairs. Its
// operation rules live with the value model (QVKValue.cpp).

#include "expr/QVKValue.h"

#include <QString>

class TQVKOrderedPairData
{
public:
    TQVKOrderedPairData() = default;
    TQVKOrderedPairData(const TQVKValue &AItem1, const TQVKValue &AItem2) : Item1(AItem1), Item2(AItem2) {}

    TQVKValue Item1;
    TQVKValue Item2;

    // "(" Item1 "," Item2 ")" with no blanks; texts and formatted numbers
    // join by their text ("(3,4.50)"), other items by their ToText.
    QString GetText() const;
    // Splits at the first ','; both halves become text items, untrimmed and
    // unparsed. Without a comma raises EConvertError
    // "Can not convert <Text> to an ordered pair" and leaves the record as it was.
    void SetText(const QString &Text);
};

// Clears Value and makes it an ordered pair of copies of the two items.
void VarOrderedPairCreate(const TQVKValue &Item1, const TQVKValue &Item2, TQVKValue &Value);
bool VarIsOrderedPair(const TQVKValue &Value);
// The value kind of ordered pairs, for code that switches on Kind().
constexpr TQVKValueKind VarOrderedPairType() noexcept { return TQVKValueKind::OrderedPair; }
// Value converted to a pair (a pair unchanged, a text split at its comma,
// anything else fails with "Invalid variant type conversion"), then a copy of
// the item.
void VarOrderedPairItem1(const TQVKValue &Value, TQVKValue &Item);
void VarOrderedPairItem2(const TQVKValue &Value, TQVKValue &Item);
