#include "shell/LedgerlyStartup.h"

#include "answers/AnswerKinds.h"
#include "answers/controls/AnswerControls.h"
#include "figures/FigureKinds.h"
#include "graphs/GraphKinds.h"
#include "page/QVKPageSetup.h"
#include "problem/ProblemKinds.h"
#include "problem/RVSymbolRenderer.h"
#include "shell/DmPalette.h"
#include "utils/HeapPolicy.h"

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
}
