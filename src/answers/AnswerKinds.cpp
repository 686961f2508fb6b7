#include "answers/AnswerKinds.h"

#include "answers/QVKAccountingTable.h"
#include "answers/QVKCollection.h"
#include "answers/QVKEssay.h"
#include "answers/QVKFillIn.h"
#include "answers/QVKFormula.h"
#include "answers/QVKInputField.h"
#include "answers/QVKInputObject.h"
#include "answers/QVKMultChoice.h"
#include "answers/QVKTimeline.h"
#include "problem/QVKMessage.h"
#include "problem/QVKObjectManager.h"

void RegisterAnswerObjectKinds()
{
    // Right and wrong messages of answer objects open in the problem's popup
    // message window (whose page code installs the popup hooks).
    SetAnswerMessageShower([](TQVKMessage *Message, bool Modal) { return Message ? Message->Show(Modal) : 0; });
    SetObjectFactories({
        {"field", ObjectConstructor<TQVKInputField>},
        {"acctable", ObjectConstructor<TQVKAccountingTable>},
        {"fillin", ObjectConstructor<TQVKFillIn>},
        {"formula", ObjectConstructor<TQVKFormula>},
        {"multchoice", ObjectConstructor<TQVKMultChoice>},
        {"timeline", ObjectConstructor<TQVKTimeline>},
        {"collection", ObjectConstructor<TQVKCollection>},
        {"essay", ObjectConstructor<TQVKEssay>},
    });
}
