#pragma once
// What the expression engine asks of the problem document. The expression
// nodes and the expression holder never see the document itself: they hold a
// pointer to this interface (not owned; it may be null when an expression is
// parsed without a problem, as formula models are), and the problem document
// implements it. Tests implement it with a fake.
//
// Every operation may raise an Exception with the document's own message
// (an unknown name gives "Variable <%s> does not exist."); the nodes let such
// failures through, except where a comment says otherwise.

#include "utils/KVStrUtils.h"

#include <QString>

class TQVKValue;

// Expansion flags of ExpandVariablesEx.
enum : int {
    evfResponse = 1,     // an input field named without property gives its response
    evfParenthesize = 2, // variable values in parentheses
    evfRawMath = 4,      // math-variable text kept as the math server gave it
    evfPlainNumber = 8,  // a variable written with "@CNUM" gives its value as text
    evfSymbolicEq = 16   // a symbolic variable without property gives its "eq"
};

// The answer rule of an input field that is judged as text.
constexpr int QVKAnswerRuleText = 3;

class IQVKProblem
{
public:
    virtual ~IQVKProblem() = default;

    // Text with every "~name" reference replaced by the object's text.
    virtual QString ExpandVariablesEx(const QString &Text, int Flags) = 0;

    // Value of an object or of "object.property"; Raw keeps a math
    // variable's text raw.
    virtual void GetObjectValue(const QString &Name, bool Raw, TQVKValue &Value) = 0;
    // The object's value as it takes part in an expression (an input field
    // gives its response).
    virtual void GetObjectExprValue(const QString &Name, TQVKValue &Value) = 0;
    // The property text of the object as equation markup.
    virtual void GetObjectMarkupText(const QString &Name, QString &Text) = 0;

    // Whether the object that FindObject(Name) finds is an input field; when
    // it is, AnswerRule receives the number of the rule it is judged by.
    // Never raises: an unknown name is simply no input field.
    virtual bool FindInputField(const QString &Name, int &AnswerRule) = 0;

    // Value formatted by a number template with the problem's currency and
    // separator settings.
    virtual QString FormatNumber(const QString &Template, double Value) = 0;
    // A typed number read with the problem's currency sign; text that is not
    // a number raises the conversion error.
    virtual long double ParseNumber(const QString &Text) = 0;
    // The currency sign that "$" in a template stands for.
    virtual TCurrencyType CurrencyType() = 0;
    // Whether thousands are grouped by the SI separator instead of commas.
    virtual bool SICommaFormatting() = 0;
    // The problem's thousands separator ("," unless SI formatting is on).
    virtual QString GetThousandsSeparator() = 0;
    // Whether the problem writes the decimal point as a comma.
    virtual bool SICommaDecimal() = 0;

    // Appends a line to the problem's log.
    virtual void LogMessage(const QString &Message) = 0;

    // Comparison mode 2 of "=": judges Response against the one correct
    // answer Answer with the answer evaluator (rule "anyform", ordered pairs
    // allowed, no number format) and answers whether the check said correct.
    // A failure of the check is raised; the relation logs it and takes the
    // comparison as false. Implemented by the document with the evaluator.
    virtual bool CheckEquivalent(const QString &Response, const QString &Answer) = 0;

    // SYMEQ: judges Response against the one solution Solution under the
    // answer rule Rule (0..10); true when the check says correct. Texts that
    // do not parse give false; nothing is raised for bad answer texts.
    virtual bool CheckSymbolicEquation(const QString &Response, const QString &Solution, int Rule) = 0;

    // Named models: the number of arguments a model takes (-n: at least n;
    // 0 also for an unknown model) and its value for Args (empty or a
    // 0-based array of the argument values).
    virtual int GetModelArgCount(const QString &Name) = 0;
    virtual void EvaluateModel(const QString &Name, const TQVKValue &Args, TQVKValue &Result) = 0;

    // The math server's text for an expression text (MATH without, MEVAL
    // with the server's evaluate flag); a failed request gives a text that
    // begins with "Error: " and raises nothing.
    virtual QString RequestMathText(const QString &Expr, bool Evaluate) = 0;
};
