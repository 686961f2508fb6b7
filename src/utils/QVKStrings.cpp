/*
 * Looks up fixed English texts by number in a constant table and fills their "%s" places. Lookups
 * go through one binary search over the table, so the ascending order of its rows is what makes
 * each of them work. A found row is turned into a new QString, and an unknown number becomes an
 * empty text rather than an error. Filling starts from that same loaded text, and the listing of
 * numbers reads the rows as they stand. Nothing here changes after start-up, so there is no set-up
 * call and no order of calls to keep.
 */
#include "utils/QVKStrings.h"

#include <algorithm>
#include <iterator>

namespace {

// One row of the table: the search key and a pointer to a string literal. The literal lives as
// long as the program, so rows own nothing and need no clean-up.
struct Entry
{
    // Must grow from row to row without duplicates. A row out of order can make the binary search
    // miss it or its neighbours, although its text is present.
    int id;
    // Read one byte per character on loading. A letter stored as two UTF-8 bytes would therefore
    // show as two wrong characters.
    const char *text; // ASCII
};

// Sorted by identifier. The texts are exact: double blanks after full stops,
// the trailing blank of sqvkWrongForm, the CR LF line breaks of
// sqvkPanelUpdatedByPublisher and the backslashes of the equation markup in
// sqvkFormMixedNumber are all part of them.
const Entry kTable[] = {
    {sqvkTableInstrLists, "Choose from any drop-down list, then click Check Answer."},
    {sqvkTableInstrListsTest, "Choose from any drop-down list, then click \"Next Question\" or \"Previous Question.\""},
    {sqvkTableInstrNumbers, "Enter any number in the edit fields, then click Check Answer."},
    {sqvkTableInstrNumbersTest, "Enter any number in the edit fields, then click \"Next Question\" or \"Previous Question.\""},
    {sqvkTableInstrBoth, "Choose from any list or enter any number in the input fields, then click Check Answer."},
    {sqvkTableInstrBothTest, "Choose from any list or enter any number in the input fields, then click \"Next Question\" or \"Previous Question.\""},
    {sqvkPanelTableCompleteRollOver, "This question is complete. Roll your mouse over the cells with red arrows to see incorrect answers."},
    {sqvkPanelTableRollOver, "Roll your mouse over the cells with red arrows to see incorrect answers."},
    {sqvkPanelUpdatedByPublisher, "This problem has been updated by the Publisher since your\r\nstudent's test was submitted.  The student's answer is now\r\naccepted as correct.  You may want to change his or her grade."},
    {sqvkPanelSelectHint, "Please select a hint to continue."},
    {sqvkGraphCursorMovePlot, "Use the arrow keys to move the graph cursor, then press enter to plot a point."},
    {sqvkGraphCursorPlotted, "Click Check Answer, or click on the point to select it for moving or deleting."},
    {sqvkGraphCursorMove, "Use the arrow keys to move the graph cursor, then click Check Answer."},
    {sqvkGraphCursorMoveTest, "Use the arrow keys to move the graph cursor, then click Next Question or Previous Question."},
    {sqvkInstrGraphCursorMixed, "Use the arrow keys to plot your point. Enter your answers, then click Check Answer."},
    {sqvkInstrGraphCursorMixedTest, "Use the arrow keys to plot your point. Enter your answers, then click Next or Previous Question."},
    {sqvkGraphClickPlot, "Click on the graph to plot a point."},
    {sqvkGraphClickSelect, "Click on the point to select it."},
    {sqvkGraphClickOrKeysPlot, "Click on the graph or use the arrow keys to plot a point."},
    {sqvkLineCursorMovePlot, "Use the arrow keys to move the graph cursor, then press enter to plot a point."},
    {sqvkLineCursorPlotted, "Click Check Answer, or click on the point to select it for moving or deleting."},
    {sqvkLineCursorPlot, "Use the arrow keys to plot your point, then click Check Answer."},
    {sqvkLineCursorPlotTest, "Use the arrow keys to plot your point, then click Next Question or Previous Question."},
    {sqvkInstrLineCursorMixed, "Use the arrow keys to plot your point. Enter your answers, then click Check Answer."},
    {sqvkInstrLineCursorMixedTest, "Use the arrow keys to plot your point. Enter your answers, then click Next or Previous Question."},
    {sqvkFormRoundedDigits, "Be sure to read any instructions given in the problem. If there are no special instructions make sure your answer is rounded to the correct number of digits."},
    {sqvkInstrField, "Enter any number or expression in the edit field, then click Check Answer."},
    {sqvkInstrFieldTest, "Enter any number or expression in the edit field, then click Next Question or Previous Question."},
    {sqvkPanelContinue, "Press Continue to see more."},
    {sqvkPanelComplete, "This question is complete."},
    {sqvkPanelRollOver, "Roll your mouse over the red indicators to see incorrect answers."},
    {sqvkPanelShowSample, "Click Show Sample Answer to view a possible answer for this essay question."},
    {sqvkPanelCompleteRollOver, "The question is complete. Roll your mouse over the red indicators to see incorrect answers."},
    {sqvkInstrFieldsTest, "Enter any number or expression in each of the edit fields, then click Next or Previous Question."},
    {sqvkInstrFields, "Enter any number or expression in each of the edit fields, then click Check Answer."},
    {sqvkInstrChoice, "Click to select your answer, then click Check Answer."},
    {sqvkInstrChoiceTest, "Click to select your answer, then click Next Question or Previous Question."},
    {sqvkInstrMixed, "Enter your answers, then click Check Answer."},
    {sqvkInstrMixedTest, "Enter your answers, then click Next Question or Previous Question."},
    {sqvkGraphDrawEnlarge, "To pop up your graph, click the Click to enlarge graph button."},
    {sqvkInstrEssayTest, "Enter your answer in the form of an essay."},
    {sqvkFormNumberOrProduct, "your answer must be a single number or the product of two numbers."},
    {sqvkFormMixedNumber, "make sure your answer is in the form of a mixed number </text><qvksym br=\"0\">(for \\exampl\\e, @MNUM{2;3;4})</qvksym><text br=\"0\">."},
    {sqvkFormFraction, "your answer must be a fraction."},
    {sqvkFormNoEvalFracParts, "please check the numerator and denominator of your fraction.  It is not in the required form."},
    {sqvkFormNoReduceFracParts, "please check the numerator and denominator of your fraction.  It is not in the required form."},
    {sqvkFormNoDecimalEquiv, "your answer must be in the form of a whole number, an integer, or fraction."},
    {sqvkFormReducedNum, "make sure your answer is simplified and entered in a fully-reduced form."},
    {sqvkFormNoMixedNumbers, "your answer must be in the form of a whole number, a decimal, or fraction. Do not use mixed numbers."},
    {sqvkFormThousands, "numbers equal to or greater than 1000 need to be specified with %s (for example, 1%s000)."},
    {sqvkFormNegativeParens, "please check your usage of parentheses for negative numbers."},
    {sqvkFormCurrencySymbol, "your answer must contain a valid currency symbol."},
    {sqvkFormReducedFraction, "your answer must be in the form of a fraction.  Make sure the numerator and denominator are in their simplest form."},
    {sqvkFormWholeFraction, "your answer must be in the form of a fraction.  Make sure the numerator and denominator are whole numbers."},
    {sqvkFormSimpleQuotient, "make sure your answer is simplified and entered in a fully-reduced form."},
    {sqvkFormProduct, "your answer must be a product of two numbers."},
    {sqvkFormOrderedPair, "Your answer must be in the form of an ordered pair.  Make sure you have enclosed your answer in parentheses."},
    {sqvkTryAgain, "Please try again."},
    {sqvkTryAgainOrHint, "Please try again or select a hint."},
    {sqvkSelectHint, "Your answer is not correct. Please select a hint."},
    {sqvkMismatchedParens, "Sorry, your answer is not in the correct format.  Please make sure there are no mismatched parentheses in your answer."},
    {sqvkIncompleteExpression, "Your expression is not complete.  Make sure that all blue boxes are filled in."},
    {sqvkWrongForm, "Although your answer is equal to the correct answer, it is not in the correct form. Be sure to read any instructions given in the problem.  If there are no special instructions, "},
    {sqvkFullySimplified, "make sure your answer is fully simplified."},
    {sqvkFormNumeric, "make sure your answer is a whole number, an integer, or a decimal.  Note: the problem may state specific rounding instructions."},
    {sqvkFormSimpleFraction, "make sure your answer is in the form of a simple fraction."},
};

// Returns a pointer into the static table, so the caller may keep it and must not free it, or null
// when no row has this number.
const Entry *Find(int Id)
{
    // Finds the first row whose number is not below Id. That is only a candidate, because the
    // numbers have gaps: 64873 lands on the row of 64880.
    const auto it = std::lower_bound(std::begin(kTable), std::end(kTable), Id,
                                     [](const Entry &e, int id) { return e.id < id; });
    // The end test has to come first: 64944 lies above the last number, 64943, so the search gives
    // the end position, which must not be dereferenced. The equality test then turns away
    // candidates reached through a gap.
    return (it != std::end(kTable) && it->id == Id) ? it : nullptr;
}

} // namespace

QString LoadQVKString(int Id)
{
    const Entry *e = Find(Id);
    // The literal's bytes are converted into a QString of its own, so callers can change the
    // result without touching the table. A missing row gives a null QString, for which isEmpty()
    // is true.
    return e ? QString::fromLatin1(e->text) : QString();
}

// Tells a missing number from a present one without building the text.
bool HasQVKString(int Id)
{
    return Find(Id) != nullptr;
}

QList<int> QVKStringIds()
{
    QList<int> ids;
    // Reserves room for all rows at once, so the appends below don't reallocate.
    ids.reserve(static_cast<int>(std::size(kTable)));
    // Table order is kept as it is; the ascending result promised to callers rests on the rows
    // being sorted, as no sort is done here.
    for (const Entry &e : kTable)
        ids.append(e.id);
    return ids;
}

// Copies the stretches between placeholders and puts an argument in each gap. Only the two
// characters "%s" are special; other printf forms, "%%" included, stay as written. An unknown Id
// gives an empty result whatever Args holds.
QString FormatQVKString(int Id, const QStringList &Args)
{
    const QString text = LoadQVKString(Id);
    QString out;
    // Index of the argument for the next placeholder.
    int next = 0;
    // Start of the part of the text not yet copied to the output.
    int from = 0;
    for (;;) {
        // The search runs over the original text, not the output, so a "%s" inside an argument is
        // copied literally and never filled in turn.
        const int at = text.indexOf(QLatin1String("%s"), from);
        if (at < 0)
            break;
        // For "1%s000" the placeholder is found at 1, so "1" is copied here, the argument follows,
        // and copying resumes at 3 with "000". With "," as argument this gives "1,000".
        out += QStringView(text).mid(from, at - from);
        // With too few arguments the placeholder vanishes and nothing takes its place; "1%s000"
        // would read "1000". Surplus arguments are ignored.
        if (next < Args.size())
            out += Args.at(next);
        ++next;
        // Steps over both characters of "%s", which also guarantees that the loop ends.
        from = at + 2;
    }
    // Adds what follows the last placeholder, or the whole text if there was none. When the text
    // ends in "%s" this part is empty.
    out += QStringView(text).mid(from);
    return out;
}
