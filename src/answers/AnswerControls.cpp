/*
 * Connects the tags of eight answer kinds with the functions that make and refresh their controls.
 * Each function takes its own model class, and the adapter templates wrap it into the common
 * signature of a row. RegisterAnswerControlKinds has to run before the first control is made,
 * because an object whose tag has no row gets none.
 */
#include "answers/AnswerControls.h"

#include "answers/AnswerControlKinds.h"
#include "answers/QVKAccountingGrid.h"
#include "answers/QVKAccountingTable.h"
#include "answers/QVKCollection.h"
#include "answers/QVKCollectionControls.h"
#include "answers/QVKEssay.h"
#include "answers/QVKEssayControls.h"
#include "answers/QVKFillIn.h"
#include "answers/QVKFillInControls.h"
#include "answers/QVKFormula.h"
#include "answers/QVKFormulaControls.h"
#include "answers/QVKInputField.h"
#include "answers/QVKInputFieldControls.h"
#include "answers/QVKMultChoice.h"
#include "answers/QVKMultChoiceControls.h"
#include "answers/QVKTimeline.h"
#include "answers/QVKTimelineControls.h"

void RegisterAnswerControlKinds()
{
    // The class in a row must be the one that carries the row's tag, since the adapters cast
    // without a check. The rows of collection and essay have no Update, so UpdateKindControl
    // answers false for them and only their items are refreshed here.
    SetControlKinds({
        {"field", ControlMaker<TQVKInputField, CreateInputFieldControl>,
         ControlUpdater<TQVKInputField, UpdateInputFieldControl>},
        {"acctable", ControlMaker<TQVKAccountingTable, CreateAccountingControl>,
         ControlUpdater<TQVKAccountingTable, UpdateAccountingControl>},
        {"fillin", ControlMaker<TQVKFillIn, CreateFillInControl>, ControlUpdater<TQVKFillIn, UpdateFillInControl>},
        {"formula", ControlMaker<TQVKFormula, CreateFormulaControl>, ControlUpdater<TQVKFormula, UpdateFormulaControl>},
        {"multchoice", ControlMaker<TQVKMultChoice, CreateMultChoiceControl>,
         ControlUpdater<TQVKMultChoice, UpdateMultChoiceControl>,
         ControlItemUpdater<TQVKMultChoice, UpdateMultChoiceControlItem>},
        {"timeline", ControlMaker<TQVKTimeline, CreateTimelineControl>,
         ControlUpdater<TQVKTimeline, UpdateTimelineControl>},
        {"collection", ControlMaker<TQVKCollection, CreateCollectionControl>, nullptr,
         ControlItemUpdater<TQVKCollection, UpdateCollectionControlItem>},
        {"essay", ControlMaker<TQVKEssay, CreateEssayControl>, nullptr,
         ControlItemUpdater<TQVKEssay, UpdateEssayControlItem>},
    });
}
