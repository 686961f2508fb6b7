// Arbitrary text through the expression language: the holder parses and
// evaluates it, the tree is cloned, compared and written back, and the bare
// parser runs once more with an error handler that returns, so that the
// path that goes on after an error is exercised too. Any outcome but a value
// or an Exception (a crash, a hang, a leak, a foreign exception) is a fault.
//
// The same text is then what a student typed into an input field, checked
// under several answer rules: it must give one of the status codes, never
// an exception or a crash.

#include "answers/QVKInputField.h"
#include "answers/controls/QVKInputFieldControls.h"
#include "expr/FloatControl.h"
#include "expr/QVKExprParser.h"
#include "expr/QVKExpression.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"
#include "shell/LedgerlyStartup.h"

#include <QApplication>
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

// One problem with a field per rule family and their editors, made once:
// the widgets need the application object, which lives as long as the
// process.
struct TFieldBench
{
    TFieldBench()
    {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "expr_fuzz";
        static char *argv[] = {name, nullptr};
        App = new QApplication(argc, argv);
        StartLedgerly();
        Problem = new TQVKProblem();
        Problem->LoadFromStream(QByteArray(
            "<qvk><objects>"
            "<field name=\"a\"><solution><expr>2*x+1</expr></solution></field>"
            "<field name=\"n\" rule=\"numeric\" tol=\"0.01\" commanumber=\"required\" format=\"$#,###.##\">"
            "<solution><expr>1500.5</expr></solution></field>"
            "<field name=\"r\" rule=\"reducednum\"><solution><expr>6/4</expr></solution></field>"
            "<field name=\"t\" rule=\"text\" allsolutions=\"1\"><solution><expr>\"a\"</expr></solution>"
            "<solution><expr>\"b\"</expr></solution></field>"
            "<field name=\"p\" orderedpairs=\"1\"><solution><expr>(1,2)</expr></solution></field>"
            "</objects></qvk>"));
        for (int i = 0; i < Problem->ObjectManager->GetObjectCount(); ++i) {
            auto *field = dynamic_cast<TQVKInputField *>(Problem->ObjectManager->GetObject(i));
            if (!field)
                continue;
            QObject *control = field->MakeControl(nullptr, QString(), QString());
            Infos.push_back(new TQVKControlInfo(control, field, nullptr, QString(), 0, 0));
        }
    }
    QApplication *App;
    TQVKProblem *Problem;
    std::vector<TQVKControlInfo *> Infos;
};

void CheckAsField(const QString &Text)
{
    static TFieldBench *bench = new TFieldBench();
    for (TQVKControlInfo *info : bench->Infos) {
        auto *field = static_cast<TQVKInputField *>(info->Object);
        auto *editor = dynamic_cast<TKVEqEditor *>(info->Control.data());
        try {
            editor->SetText(Text);
        } catch (const Exception &) {
            // Not equation text: what typing it gives is checked instead.
            editor->Clear();
            editor->TypeText(Text.left(200));
        }
        const std::uint8_t code = field->CheckAnswer(info);
        if (code > qvkAnswerNotGradable)
            __builtin_trap();
        // The saved answer and the displays of it must hold up too.
        QString text;
        try {
            TQVKValue value;
            field->GetPropertyAsExpression(QString(), value);
            field->GetCorrectAnswerText(-1, text);
        } catch (const Exception &) {
        }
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

    CheckAsField(text);
    return 0;
}
