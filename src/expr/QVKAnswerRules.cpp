/*
 * Holds the key and display name of each answer rule and finds a rule's number by scanning the
 * keys.
 */
#include "expr/QVKAnswerRules.h"

// A row's index is the number FindAnswerRule returns, so rows must stay in TQVKAnswerRule order:
// "text" at index 3 is arText.
const TQVKAnswerRuleInfo QVKAnswerRules[QVKAnswerRuleCount] = {
    {"anyform", "Accept any form"},
    {"similarform", "Accept similar form"},
    {"exact", "Accept only specified answer"},
    {"text", "Text comparison"},
    {"reducednum", "Fully-Reduced Number, Fraction or Mixed Number"},
    {"numeric", "Any Numeric"},
    {"numericfrac", "Numeric Fraction no operations"},
    {"numericmult", "Numeric with multiplication only"},
    {"noevalfrac", "Single non-reduced fraction"},
    {"noreducefrac", "Any non-reduced fraction"},
    {"nodecimalequiv", "Do not accept decimal equivalents"},
};

int FindAnswerRule(const QString &Key)
{
    for (int i = 0; i < QVKAnswerRuleCount; ++i)
        if (Key.compare(QLatin1String(QVKAnswerRules[i].Key), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
