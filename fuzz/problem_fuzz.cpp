// Arbitrary bytes as a problem document: loaded, its values drawn, printed
// (paginated in memory, as its layout and frames say), written back and the
// written text loaded again. A load may fail with an Exception
// (not XML, a wrong root, an unreadable number), and so may the save (a
// step's text it cannot write back); anything else (a crash, a hang, a leak,
// a foreign exception, a file of the local system read) is a fault.
//
// Every object kind the player registers is installed, so variables, arrays,
// fields, math images, popup steps and detour links are read, evaluated
// through each other's references and written as in a play. Only the math
// server is replaced: a math variable's request gets its own expression back
// at once, so no input reaches the network or waits on it, and the text a
// server returns still goes through the same path. The picture files the
// texts name are taken from the input after its document (InputFiles.h).

#include "InputFiles.h"
#include "answers/QVKInputField.h"
#include "figures/MathImage.h"
#include "problem/QVKMathText.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKPopupStep.h"
#include "problem/QVKProblem.h"
#include "problem/QVKVariable.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKPrinter.h"
#include "utils/KVMath.h"

#include <QApplication>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

class TEchoMathClient : public IQVKMathTextClient
{
public:
    void Configure(const QString &, QObject *, const QString &, bool) override {}
    QString RequestText(const QString &Expr) override
    {
        m_Failed = Expr.isEmpty();
        return m_Failed ? QStringLiteral("Error: empty request") : Expr;
    }
    bool LastRequestFailed() const override { return m_Failed; }

private:
    bool m_Failed = false;
};

void Install()
{
    static const bool done = [] {
        // Fields and popup steps build fonts and widgets: they need the
        // application object, which lives as long as the process.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "problem_fuzz";
        static char *argv[] = {name, nullptr};
        new QApplication(argc, argv);
        StartLedgerly();
        SetMathTextClientFactory([] { return std::make_unique<TEchoMathClient>(); });
        // No DTD is ever found: the lookup goes to a folder that does not exist.
        TQVKProblem::DtdFolder = QStringLiteral("/nonexistent-ledgerly-dtd-folder");
        return true;
    }();
    (void)done;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    Install();
    // The same draws for the same input at every run, so that a finding
    // replays (an unseeded generator would seed itself from the clock).
    RandomSeed(1);
    QList<QByteArray> files;
    const QByteArray bytes =
        fuzzfiles::SplitInput(QByteArray(reinterpret_cast<const char *>(Data), qsizetype(Size)), files);
    TQVKProblem problem;
    problem.OnErrorMessage = [](const QString &, TMessageKind) {};
    try {
        problem.LoadFromStream(bytes);
    } catch (const Exception &) {
        return 0;
    }
    // The picture files its texts name come from the input (InputFiles.h).
    problem.DocumentFiles = fuzzfiles::InputFiles(files);
    problem.Display(nullptr);
    for (int i = 0; i < problem.ObjectManager->GetObjectCount(); ++i) {
        QString text;
        try {
            problem.ObjectManager->GetObject(i)->GetPropertyText(QString(), text);
        } catch (const Exception &) {
            // A value that could not be drawn (a reference to a variable
            // that failed or does not exist) says so, as the player shows.
        }
    }
    {
        // A letter page at a low resolution: the layouts, not the pixels.
        TQVKPrinter printer;
        printer.SetFixedMetrics(425, 550, 50, 50);
        printer.SetProblem(&problem);
        try {
            printer.Prepare();
        } catch (const Exception &) {
            // A problem past the page limit is refused with its message.
        }
    }
    QByteArray written;
    try {
        written = problem.SaveToBytes();
    } catch (const Exception &) {
        // A step's text that cannot be written back (an entity the saved
        // text no longer declares) refuses the save instead of losing it.
        return 0;
    }
    TQVKProblem again;
    again.OnErrorMessage = [](const QString &, TMessageKind) {};
    try {
        again.LoadFromStream(written);
    } catch (const Exception &) {
        // What the writer wrote must read back.
        __builtin_trap();
    }
    return 0;
}
