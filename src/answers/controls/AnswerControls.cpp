/*
 * Ties each answer kind's model class to the functions that make and refresh its control. Each row
 * of the table pairs a kind's name with templates that wrap the typed functions, so the models can
 * ask for a control by kind without including any widget code. The input gate is set in the same
 * call, so both are in place once it returns.
 */
#include "answers/controls/AnswerControls.h"

#include "answers/AnswerControlKinds.h"
#include "answers/QVKAccountingTable.h"
#include "answers/QVKCollection.h"
#include "answers/QVKEssay.h"
#include "answers/QVKFillIn.h"
#include "answers/QVKFormula.h"
#include "answers/QVKInputField.h"
#include "answers/QVKMultChoice.h"
#include "answers/QVKTimeline.h"
#include "answers/controls/AnswerInputGate.h"
#include "answers/controls/QVKAccountingGrid.h"
#include "answers/controls/QVKCollectionControls.h"
#include "answers/controls/QVKEssayControls.h"
#include "answers/controls/QVKFillInControls.h"
#include "answers/controls/QVKFormulaControls.h"
#include "answers/controls/QVKInputFieldControls.h"
#include "answers/controls/QVKMultChoiceControls.h"
#include "answers/controls/QVKTimelineControls.h"
#include "problem/QVKObjectManager.h"

void RegisterAnswerControlKinds()
{
    // The entries after the name are the maker, the updater and the item updater. Collection and
    // essay pass a null updater and refresh by item instead, multchoice has both, and the other
    // rows leave the item updater out. A new row must keep this order.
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
    // The answer controls of a handed-in copy take no input, whichever
    // kind made them.
    SetAnswerInputGate(TAnswerInputGate::Install);
}
