/*
 * Ties four element tags to their constructors, so that the object manager can make a variable,
 * array, popup step or detour link by tag.
 */
#include "problem/ProblemKinds.h"

#include "problem/QVKArray.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKPopupStep.h"
#include "problem/QVKVariable.h"

void RegisterProblemObjectKinds()
{
    SetObjectFactories({
        {"var", ObjectConstructor<TQVKVariable>},
        {"array", ObjectConstructor<TQVKArray>},
        {"popupstep", ObjectConstructor<TQVKPopupStep>},
        {"detourlink", ObjectConstructor<TQVKDetourLink>},
    });
}
