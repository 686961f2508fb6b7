/*
 * Builds the event table on the first call and gives each later caller a reference to that same
 * object, so the rows are fixed for the life of the library.
 */
#include "control/LedgerlyTypeInfo.h"

namespace {
constexpr TComMember::TKind M = TComMember::Method;
} // namespace

const TComMemberTable &LedgerlyEvents()
{
    // Rows stand in interface order, not by number: 16 is followed by 4. Name and number must
    // agree with TLedgerlyEventId in the header, since nothing here ties the two lists together.
    // The last two lists of a row run in parallel, types then parameter names, as in
    // OnResultsPosted. OnKeyPress takes its Key by reference, so a handler can write the value
    // back.
    static const TComMemberTable Table({
        {"OnActivate", 1, M, VT_EMPTY, false, false, {}, {}},
        {"OnClick", 2, M, VT_EMPTY, false, false, {}, {}},
        {"OnCreate", 3, M, VT_EMPTY, false, false, {}, {}},
        {"OnDblClick", 5, M, VT_EMPTY, false, false, {}, {}},
        {"OnDestroy", 6, M, VT_EMPTY, false, false, {}, {}},
        {"OnDeactivate", 7, M, VT_EMPTY, false, false, {}, {}},
        {"OnKeyPress", 11, M, VT_EMPTY, false, false, {std::uint16_t(VT_I2 | VT_BYREF)}, {"Key"}},
        {"OnPaint", 16, M, VT_EMPTY, false, false, {}, {}},
        {"OnProblemLoaded", 4, M, VT_EMPTY, false, false, {}, {}},
        {"OnNextExercise", 8, M, VT_EMPTY, false, false, {}, {}},
        {"OnNextObjective", 10, M, VT_EMPTY, false, false, {}, {}},
        {"OnResultsPosted", 9, M, VT_EMPTY, false, false, {VT_BSTR, VT_BSTR}, {"time", "result"}},
        {"OnReviewTest", 12, M, VT_EMPTY, false, false, {}, {}},
        {"OnSubmitTest", 13, M, VT_EMPTY, false, false, {}, {}},
        {"OnResultsLoaded", 14, M, VT_EMPTY, false, false, {}, {}},
        {"OnPaletteHelp", 15, M, VT_EMPTY, false, false, {}, {}},
        {"OnLearningAide", 17, M, VT_EMPTY, false, false, {VT_BSTR}, {"name"}},
        {"OnSubmitHomework", 18, M, VT_EMPTY, false, false, {}, {}},
        {"OnGraphHelp", 19, M, VT_EMPTY, false, false, {}, {}},
        {"OnEmailGraph", 20, M, VT_EMPTY, false, false, {VT_BSTR}, {"gname"}},
        {"OnLinkClicked", 21, M, VT_EMPTY, false, false, {VT_BSTR, VT_BSTR}, {"linkname", "linktext"}},
        {"OnPrevObjective", 22, M, VT_EMPTY, false, false, {}, {}},
    });
    return Table;
}
