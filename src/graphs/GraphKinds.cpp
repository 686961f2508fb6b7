#include "graphs/GraphKinds.h"

#include "graphs/FrmInteractions.h"
#include "graphs/FrmDataGrapher.h"
#include "graphs/GraphTools.h"

#include "graphs/QVKBarChart.h"
#include "graphs/QVKPieChart.h"
#include "graphs/QVKSDGrapher.h"
#include "graphs/QVKXYCursor.h"
#include "graphs/QVKXYGraph.h"
#include "graphs/QVKNumberLine.h"
#include "graphs/QVKNumberLineCursor.h"
#include "problem/QVKObjectManager.h"

void RegisterGraphObjectKinds()
{
    // Each graph or chart kind installs its row here with SetObjectFactory
    // (one row per tag, so that the other layers' rows stay as they are).
    SetObjectFactories({
        {"xygraph", ObjectConstructor<TQVKXYGraph>},
        {"piechart", ObjectConstructor<TQVKPieChart>},
        {"barchart", ObjectConstructor<TQVKBarChart>},
        {"numberline", ObjectConstructor<TQVKNumberLine>},
        {"sdgrapher", ObjectConstructor<TQVKSDGrapher>},
        {"xycursor", ObjectConstructor<TQVKXYCursor>},
        {"nlcursor", ObjectConstructor<TQVKNumberLineCursor>},
    });
    // The tool windows a click on a graph's plot opens register with
    // RegisterGraphTool; this installs the problem's hooks over them.
    RegisterGraphInteractionsTool();
    RegisterGraphTool(QStringLiteral("Data Grapher"), DataGrapherTool());
    InstallGraphToolHooks();
}
