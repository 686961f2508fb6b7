#pragma once
// How every part of the system keeps an expression: the text as written, and
// the tree parsed from it the first time a value is asked for. The tree is
// kept and parsed again only when the text changes, a handler changes, or
// (with SubstituteVariables) the text's references expand differently than
// before, letter case aside.
//
// Messages: a parse error raises TQVKParseException "Error in expression:
// <Text>\r\n<error text> near column <n>", where n counts characters of the
// expanded, bar-prepared text; a failure of the tree while evaluating or
// writing raises EQVKEvalError "Error evaluating expression: <Text>\r\n<the
// failure's message>". Other failures during a parse (a number text that
// cannot be read, a handler rejecting a name) pass through unchanged. The
// holder itself never shows a message; owners catch and report.
//
// Evaluate, GetMarkup and GetDisplayValue each run under one array budget
// (TQVKArrayBudget, expr/QVKValue.h).

#include "expr/QVKExpr.h"

#include <QString>

class IQVKProblem;
class TQVKExprParser;
struct TQVKParseError;

LEDGERLY_DECLARE_EXCEPTION(TQVKParseException, Exception)
LEDGERLY_DECLARE_EXCEPTION(EQVKEvalError, Exception)

class TQVKExpression
{
public:
    explicit TQVKExpression(IQVKProblem *AProblem = nullptr);
    TQVKExpression(IQVKProblem *AProblem, const QString &AText); // CreateWithText
    // SubstituteVariables and BlankIsZero on.
    static TQVKExpression CreateWithVariables(IQVKProblem *AProblem);
    virtual ~TQVKExpression();

    // Copying is Assign: Problem, Text, BlankIsZero and SubstituteVariables
    // are copied (no other option, no handler) and the tree is not.
    TQVKExpression(const TQVKExpression &Source);
    TQVKExpression &operator=(const TQVKExpression &Source);
    void Assign(const TQVKExpression &Source);

    IQVKProblem *Problem; // not owned; may be null

    bool BlankIsZero = false;          // a blank text is the literal 0, unparsed
    bool SubstituteVariables = false;  // references are expanded before parsing
    bool ParenthesizeValues = false;   // expansion puts values in parentheses
    bool RawMath = false;              // raw math text, and the parser's RawMath
    bool MarkFunctionPowers = false;   // the parser's MarkFunctionPowers
    TQVKSymbolicVariableEvent OnSymbolicVariable;
    TQVKSymbolicValueEvent OnSymbolicValue;

    const QString &Text() const { return m_Text; }
    // Drops the tree when the text differs (letter case counts).
    void SetText(const QString &AText);
    const QString &ExpandedText() const { return m_ExpandedText; }
    // The parsed tree, or null before the first successful parse.
    TQVKExpr *Tree() const { return m_Tree.get(); }

    void Clear();
    // True when the text holds nothing but blanks and control characters.
    bool IsEmpty() const;
    void SetObjectEvalHandler(TQVKObjectEvalEvent Handler);
    void SetObjectCheckHandler(TQVKObjectCheckEvent Handler);

    // Builds the tree when needed.
    void Parse();
    void Evaluate(TQVKValue &Value);
    // The tree's markup with variables replaced by their values.
    void GetMarkup(QString &AText);
    void GetDisplayValue(TQVKValue &Value);

private:
    [[noreturn]] void OnParseError(TQVKExprParser *Parser, const TQVKParseError &Error);
    [[noreturn]] void RaiseEvalError(const Exception &Failure) const;

    QString m_Text;
    QString m_ExpandedText;
    TQVKExprPtr m_Tree;
    TQVKObjectEvalEvent m_ObjectEvalHandler;
    TQVKObjectCheckEvent m_ObjectCheckHandler;
};
