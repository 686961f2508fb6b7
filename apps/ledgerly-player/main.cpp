// ledgerly-player: the host program of the player.
//
//   ledgerly-player --log FILE
//
// loads the problem FILE (a problem document, or a zip package holding one)
// without a window, draws its values as a play does,
// and prints the load messages, the log (time of day, a tab, the message)
// and every variable and array with its value. The exit status is 0 when the
// problem loaded, 1 when it could not be read, 2 for a wrong command line.

#include "answers/QVKInputField.h"
#include "figures/MathImage.h"
#include "problem/QVKArray.h"
#include "problem/QVKProblem.h"
#include "problem/QVKVariable.h"
#include "shell/QVKProblemPanelBase.h"
#include "utils/KVMath.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

const char *const Usage = "usage: ledgerly-player --log FILE\n"
                          "  Loads the problem FILE (a document or a package), draws its values\n"
                          "  and prints the load messages, the log and each variable with its value.\n";

// A value as a reader would write it; a value that could not be chosen says so.
QString ValueOf(TQVKNamedObject *Object, QString &Error)
{
    try {
        if (auto *variable = dynamic_cast<TQVKVariable *>(Object)) {
            if (!variable->Held && variable->Value.IsEmpty())
                return QStringLiteral("(no value)");
            return variable->Value.ToText();
        }
        QString text;
        Object->GetPropertyText(QString(), text);
        return QLatin1Char('[') + text + QLatin1Char(']');
    } catch (const Exception &e) {
        Error = e.Message;
        return QStringLiteral("(no value)");
    }
}

void PrintSection(QTextStream &Out, const char *Title, const QStringList &Lines)
{
    Out << Title << '\n';
    if (Lines.isEmpty())
        Out << "  (none)\n";
    for (const QString &line : Lines)
        Out << "  " << line << '\n';
}

int Play(const QString &FileName, QTextStream &Out, QTextStream &Err)
{
    // The panel reads the file as a package first and as a document second,
    // and displays what it loaded, as the player's panel does.
    const TQVKLoadResult loaded = LoadProblemOrPackage(FileName);
    if (!loaded.Problem) {
        Err << "ledgerly-player: " << loaded.Error << '\n';
        return 1;
    }
    TQVKProblem &problem = *loaded.Problem;

    Out << "Problem: " << QFileInfo(FileName).fileName();
    const QString title = problem.MetaValue(QStringLiteral("title"));
    if (!title.isEmpty())
        Out << " - " << title;
    Out << '\n';
    PrintSection(Out, "Load messages:", problem.LoadMessages ? *problem.LoadMessages : QStringList());
    PrintSection(Out, "Log:", problem.Log);

    QStringList values;
    int width = 0;
    for (int i = 0; i < problem.ObjectManager->GetObjectCount(); ++i)
        width = std::max(width, int(problem.ObjectManager->GetObject(i)->Name().size()));
    for (int i = 0; i < problem.ObjectManager->GetObjectCount(); ++i) {
        TQVKNamedObject *object = problem.ObjectManager->GetObject(i);
        if (!dynamic_cast<TQVKVariable *>(object) && !dynamic_cast<TQVKArray *>(object))
            continue;
        QString error;
        QString line = object->Name().leftJustified(width) + QStringLiteral(" = ") + ValueOf(object, error);
        if (!error.isEmpty())
            line += QStringLiteral("  ") + error;
        values << line;
    }
    PrintSection(Out, "Variables:", values);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() != 2 || args[0] != QLatin1String("--log")) {
        err << Usage;
        return 2;
    }
    RandomizeFromClock();
    RegisterValueObjectKinds();
    RegisterAnswerObjectKinds();
    RegisterFigureObjectKinds();
    const int status = Play(args[1], out, err);
    out.flush();
    err.flush();
    return status;
}
