#include "graphs/GraphKinds.h"

#include "graphs/QVKSDGrapher.h"
#include "graphs/QVKXYGraph.h"
#include "problem/QVKObjectManager.h"

void RegisterGraphObjectKinds()
{
    // Each graph or chart kind installs its row here with SetObjectFactory
    // (one row per tag, so that the other layers' rows stay as they are).
    SetObjectFactories({
        {"xygraph", ObjectConstructor<TQVKXYGraph>},
        {"sdgrapher", ObjectConstructor<TQVKSDGrapher>},
    });
}
