#pragma once
// QVKStrings: the texts the player shows students about their answers, kept
// as one table of numbered strings so that every subsystem draws the same
// wording from one place. Each text has a fixed number; callers use the
// names below or the numbers.
//
// Callers join and fill the texts themselves: sqvkWrongForm (which ends with
// a blank) + the answer object's message or sqvkFullySimplified;
// sqvkFormThousands has two %s, filled by FormatQVKString; feedback is wrapped
// in "<text>" ... "</text>" before it goes to the popup message window, so
// that the rich-text markup inside sqvkFormMixedNumber takes effect.

#include <QList>
#include <QString>
#include <QStringList>

enum TQVKStringId : int
{
    // Feedback on a checked step
    sqvkTryAgain = 64935,
    sqvkTryAgainOrHint = 64936,
    sqvkSelectHint = 64937,
    sqvkMismatchedParens = 64938,
    sqvkIncompleteExpression = 64939,
    sqvkWrongForm = 64940,
    sqvkFullySimplified = 64941,
    // Form messages of the answer evaluator. All but sqvkFormOrderedPair and
    // sqvkFormRoundedDigits (whole sentences) end the sentence begun by
    // sqvkWrongForm.
    sqvkFormNumeric = 64942,
    sqvkFormSimpleFraction = 64943,
    sqvkFormNumberOrProduct = 64912,
    sqvkFormMixedNumber = 64913,
    sqvkFormFraction = 64914,
    sqvkFormNoEvalFracParts = 64915,
    sqvkFormNoReduceFracParts = 64916,
    sqvkFormNoDecimalEquiv = 64917,
    sqvkFormReducedNum = 64918,
    sqvkFormNoMixedNumbers = 64919,
    sqvkFormThousands = 64920,
    sqvkFormNegativeParens = 64921,
    sqvkFormCurrencySymbol = 64922,
    sqvkFormReducedFraction = 64923,
    sqvkFormWholeFraction = 64924,
    sqvkFormSimpleQuotient = 64925,
    sqvkFormProduct = 64926,
    sqvkFormOrderedPair = 64927,
    sqvkFormRoundedDigits = 64896,
    // Instruction lines for the answer controls of a step
    sqvkInstrField = 64897,
    sqvkInstrFieldTest = 64898,
    sqvkInstrFields = 64905,
    sqvkInstrFieldsTest = 64904,
    sqvkInstrChoice = 64906,
    sqvkInstrChoiceTest = 64907,
    sqvkInstrMixed = 64908,
    sqvkInstrMixedTest = 64909,
    sqvkInstrEssayTest = 64911,
    sqvkInstrGraphCursorMixed = 64885,
    sqvkInstrGraphCursorMixedTest = 64886,
    sqvkInstrLineCursorMixed = 64894,
    sqvkInstrLineCursorMixedTest = 64895,
    // Instruction lines of accounting tables
    sqvkTableInstrLists = 64864,
    sqvkTableInstrListsTest = 64865,
    sqvkTableInstrNumbers = 64866,
    sqvkTableInstrNumbersTest = 64867,
    sqvkTableInstrBoth = 64868,
    sqvkTableInstrBothTest = 64869,
    // Instruction lines of graphs, cursors and the graph-drawing answer
    sqvkGraphCursorMovePlot = 64881,
    sqvkGraphCursorPlotted = 64882,
    sqvkGraphCursorMove = 64883,
    sqvkGraphCursorMoveTest = 64884,
    sqvkGraphClickPlot = 64887,
    sqvkGraphClickSelect = 64888,
    sqvkGraphClickOrKeysPlot = 64889,
    sqvkLineCursorMovePlot = 64890,
    sqvkLineCursorPlotted = 64891,
    sqvkLineCursorPlot = 64892,
    sqvkLineCursorPlotTest = 64893,
    sqvkGraphDrawEnlarge = 64910,
    // Status lines of the problem panel
    sqvkPanelContinue = 64899,
    sqvkPanelSelectHint = 64880,
    sqvkPanelComplete = 64900,
    sqvkPanelRollOver = 64901,
    sqvkPanelCompleteRollOver = 64903,
    sqvkPanelShowSample = 64902,
    sqvkPanelTableCompleteRollOver = 64870,
    sqvkPanelTableRollOver = 64871,
    sqvkPanelUpdatedByPublisher = 64872,
};

// The text with identifier Id; an empty text for an identifier the table does
// not hold (as loading a missing string resource gives).
QString LoadQVKString(int Id);

// Whether the table holds Id.
bool HasQVKString(int Id);

// Every identifier of the table, ascending.
QList<int> QVKStringIds();

// LoadQVKString(Id) with each "%s", in order, replaced by the next of Args
// (printf-style filling with string arguments).
QString FormatQVKString(int Id, const QStringList &Args);
