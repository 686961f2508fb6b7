#pragma once
// The answer rules: the table of keys and names that input fields, SYMEQ
// and the answer evaluator share. The expression language needs only this
// table (to validate SYMEQ's rule); the judging itself is reached through
// IQVKProblem::CheckSymbolicEquation, so the language does not depend on the
// evaluator.

#include <QString>

#include <cstdint>

// The answer rules. The keys are what an input field's "rule" attribute and
// SYMEQ's third argument name; the names are shown to authors.
enum TQVKAnswerRule : std::uint8_t {
    arAnyForm = 0,
    arSimilarForm = 1,
    arExact = 2,
    arText = 3, // input fields compare texts themselves; nothing is added here
    arReducedNum = 4,
    arNumeric = 5,
    arNumericFrac = 6,
    arNumericMult = 7,
    arNoEvalFrac = 8,
    arNoReduceFrac = 9,
    arNoDecimalEquiv = 10
};
constexpr int QVKAnswerRuleCount = 11;

struct TQVKAnswerRuleInfo
{
    const char *Key;  // "anyform"
    const char *Name; // "Accept any form"
};
extern const TQVKAnswerRuleInfo QVKAnswerRules[QVKAnswerRuleCount];

// The rule whose key equals Key ignoring letter case, or -1.
int FindAnswerRule(const QString &Key);
