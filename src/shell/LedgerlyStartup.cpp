#include "shell/LedgerlyStartup.h"

#include "answers/AnswerKinds.h"
#include "answers/controls/AnswerControls.h"
#include "expr/QVKExprObject.h"
#include "figures/FigureKinds.h"
#include "graphs/GraphKinds.h"
#include "page/QVKPageSetup.h"
#include "platform/ui/ReaderText.h"
#include "problem/ProblemKinds.h"
#include "problem/RVSymbolRenderer.h"
#include "shell/DmPalette.h"
#include "utils/HeapPolicy.h"

#include <QClipboard>
#include <QGuiApplication>

void StartLedgerly()
{
    KeepFreedHeap();
    RegisterProblemObjectKinds();
    RegisterAnswerObjectKinds();
    RegisterAnswerControlKinds();
    RegisterGraphObjectKinds();
    RegisterFigureObjectKinds();
    InstallRVSymbolRenderer();
    InstallQVKPage();
    dmPalette(); // the palettes' button table, once for the program
    // Before any line edit (a cell's, a dialog's) is asked for its face.
    InstallLineEditReaderFace();
    // An author who names an unknown answer rule gets the list of valid
    // ones to paste. Without a GUI application (a run that only prints the
    // drawn values) there is no clipboard to put it on.
    TQVKExprSimEq::CopyToClipboard = [](const QString &Text) {
        if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            QGuiApplication::clipboard()->setText(Text);
    };
}
