#pragma once
// The stand-in for the problem document that tests share: named values in a
// map, references expanded by plain text replacement, and a log to read
// back. Lookups of unknown names fail the way the document does; SYMEQ is
// judged by the real answer evaluator. Tests that need one answer to differ
// override that method and keep the rest.

#include "expr/IQVKProblem.h"
#include "expr/QVKEvaluator.h"
#include "expr/QVKValue.h"
#include "utils/Exceptions.h"
#include "utils/KVStrUtils.h"

#include <QMap>
#include <QRegularExpression>
#include <QStringList>

class FakeProblem : public IQVKProblem
{
public:
    QMap<QString, TQVKValue> Values;      // by lower-case name
    QMap<QString, QString> Markup;        // by lower-case name
    QMap<QString, int> InputFields;       // name -> answer rule
    QStringList Log;
    TCurrencyType Currency = currDollar;
    QString Separator = QStringLiteral(",");
    bool DecimalComma = false;
    int ExpandCalls = 0;
    // Mode-2 comparisons: "response|answer" of each call, and the answer.
    QStringList EquivalentCalls;
    bool EquivalentResult = true;
    bool FailEquivalent = false;

    void Set(const QString &Name, const TQVKValue &Value) { Values[Name.toLower()] = Value; }

    QString ExpandVariablesEx(const QString &Text, int Flags) override
    {
        ++ExpandCalls;
        static const QRegularExpression ref(QStringLiteral("~\\[?([A-Za-z_][A-Za-z0-9_]*)\\]?"));
        QString out;
        qsizetype last = 0;
        auto it = ref.globalMatch(Text);
        while (it.hasNext()) {
            const auto m = it.next();
            out += Text.mid(last, m.capturedStart() - last);
            QString v = Lookup(m.captured(1)).ToText();
            if (Flags & evfParenthesize)
                v = QLatin1Char('(') + v + QLatin1Char(')');
            out += v;
            last = m.capturedEnd();
        }
        return out + Text.mid(last);
    }
    void GetObjectValue(const QString &Name, bool, TQVKValue &Value) override { Value = Lookup(Name); }
    void GetObjectExprValue(const QString &Name, TQVKValue &Value) override { Value = Lookup(Name); }
    void GetObjectMarkupText(const QString &Name, QString &Text) override
    {
        Text = Markup.contains(Name.toLower()) ? Markup[Name.toLower()] : Lookup(Name).ToText();
    }
    bool FindInputField(const QString &Name, int &AnswerRule) override
    {
        if (!InputFields.contains(Name.toLower()))
            return false;
        AnswerRule = InputFields[Name.toLower()];
        return true;
    }
    QString FormatNumber(const QString &Template, double Value) override
    {
        QString text = FormatNumberText(Template, Currency, Value);
        if (DecimalComma) // SI style: "." groups thousands, "," marks decimals
            for (QChar &c : text)
                c = c == QLatin1Char('.') ? QLatin1Char(',') : c == QLatin1Char(',') ? QLatin1Char('.') : c;
        return text;
    }
    long double ParseNumber(const QString &Text) override { return ParseNumberText(Text, Currency); }
    TCurrencyType CurrencyType() override { return Currency; }
    bool SICommaFormatting() override { return Separator != QLatin1String(","); }
    QString GetThousandsSeparator() override { return Separator; }
    bool SICommaDecimal() override { return DecimalComma; }
    void LogMessage(const QString &Message) override { Log << Message; }
    bool CheckEquivalent(const QString &Response, const QString &Answer) override
    {
        EquivalentCalls << Response + QLatin1Char('|') + Answer;
        if (FailEquivalent)
            throw EConvertError(QStringLiteral("cannot judge"));
        return EquivalentResult;
    }
    // SYMEQ is judged by the real answer evaluator, as the document does.
    bool CheckSymbolicEquation(const QString &Response, const QString &Solution, int Rule) override
    {
        return EvaluateSymbolicEquation(this, Response, Solution, Rule);
    }
    int GetModelArgCount(const QString &) override { return -1; }
    void EvaluateModel(const QString &, const TQVKValue &, TQVKValue &Result) override
    {
        Result = TQVKValue::FromInteger(42);
    }
    QString RequestMathText(const QString &Expr, bool) override { return Expr; }

private:
    TQVKValue Lookup(const QString &Name)
    {
        const QString key = Name.toLower();
        if (!Values.contains(key))
            throw Exception(QStringLiteral("Variable <%1> does not exist.").arg(Name));
        return Values[key];
    }
};
