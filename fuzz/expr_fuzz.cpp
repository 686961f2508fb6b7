// Arbitrary text through the expression language: the holder parses and
// evaluates it, the tree is cloned, compared and written back, and the bare
// parser runs once more with an error handler that returns, so that the
// path that goes on after an error is exercised too. Any outcome but a value
// or an Exception (a crash, a hang, a leak, a foreign exception) is a fault.

#include "expr/FloatControl.h"
#include "expr/QVKExprParser.h"
#include "expr/QVKExpression.h"

#include <QString>

#include <cstddef>
#include <cstdint>

namespace {

// Bytes as the Windows-1252 characters the language reads; the three
// currency bytes matter to the scanner, the rest map one to one.
QString Decode(const uint8_t *Data, size_t Size)
{
    QString text;
    text.reserve(qsizetype(Size));
    for (size_t i = 0; i < Size; ++i) {
        const uint8_t b = Data[i];
        text += b == 128 ? QChar(0x20AC) : QChar(b);
    }
    return text;
}

void Walk(const TQVKExpr &Tree)
{
    try {
        const TQVKExprPtr copy = Tree.Clone();
        (void)copy->Equals(&Tree);
        (void)Tree.AsText();
        (void)Tree.AsMarkup(true);
        const TQVKExprPtr normal = Tree.Normalize();
        (void)normal->IsSimilar(copy.get(), false);
        (void)Tree.IsReducedFraction();
        TQVKValue v;
        copy->Evaluate(v);
    } catch (const Exception &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QString text = Decode(Data, Size);

    for (const bool strict : {false, true}) {
        TStrictArithmetic scope(strict);
        TQVKExpression expression(nullptr, text);
        expression.OnSymbolicValue = [](const TQVKExprSymbolicVar *, const QString &Name, TQVKValue &Result) {
            Result = TQVKValue::FromReal(double(Name.size()) + 0.5);
        };
        try {
            TQVKValue value;
            expression.Evaluate(value);
        } catch (const Exception &) {
        }
        if (expression.Tree())
            Walk(*expression.Tree());
    }

    TQVKExprParserX parser;
    parser.EquationMode = true;
    parser.MarkFunctionPowers = true;
    parser.OnError = [](TQVKExprParser *, const TQVKParseError &) {};
    QString prepared = text;
    TQVKExprParser::MarkClosingBars(prepared);
    parser.Load(prepared);
    try {
        parser.Execute();
        if (parser.Root)
            Walk(*parser.Root);
    } catch (const Exception &) {
    }
    return 0;
}
