#pragma once
// The type information of the control: the members of ILedgerly and the
// events of ILedgerlyEvents, each in interface order with its DISPID, kind,
// type and access. Name lookup, calls, the property-bag load and the tests
// all read these two tables. The members are declared beside their bodies
// (LedgerlyMembers.cpp); the events here.

#include "platform/com/ComDispatch.h"

const TComMemberTable &LedgerlyMembers();
const TComMemberTable &LedgerlyEvents();

// The DISPIDs of ILedgerlyEvents.
enum TLedgerlyEventId : DISPID {
    DISPID_OnActivate = 1,
    DISPID_OnClick = 2,
    DISPID_OnCreate = 3,
    DISPID_OnDblClick = 5,
    DISPID_OnDestroy = 6,
    DISPID_OnDeactivate = 7,
    DISPID_OnKeyPress = 11,
    DISPID_OnPaint = 16,
    DISPID_OnProblemLoaded = 4,
    DISPID_OnNextExercise = 8,
    DISPID_OnNextObjective = 10,
    DISPID_OnResultsPosted = 9,
    DISPID_OnReviewTest = 12,
    DISPID_OnSubmitTest = 13,
    DISPID_OnResultsLoaded = 14,
    DISPID_OnPaletteHelp = 15,
    DISPID_OnLearningAide = 17,
    DISPID_OnSubmitHomework = 18,
    DISPID_OnGraphHelp = 19,
    DISPID_OnEmailGraph = 20,
    DISPID_OnLinkClicked = 21,
    DISPID_OnPrevObjective = 22,
};
