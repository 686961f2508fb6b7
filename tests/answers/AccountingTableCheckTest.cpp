// Checking an accounting table: each cell's status, the table's status,
// message, failing cell and partial points; group matching; what the grid
// is asked to do; the display texts of the three modes; the correct texts;
// the message conditions that read cells; and the instruction line.

#include "AccountingTableFixture.h"

#include "expr/QVKExpression.h"
#include "expr/QVKValue.h"
#include "problem/QVKMessage.h"

#include <algorithm>
#include <random>
#include <vector>

// Drives accounting tables through checking and reads back what the check leaves on the table and
// its cells. A test builds the table's XML from Grid, Field and List, loads it through the
// fixture, sets answers straight on the cells with Answer, then calls CheckAnswer, MatchGroups or
// a text getter and compares. Answers have to follow the load, because they are written to the
// cells of the table just loaded. Many tests are lists of cases run by one loop, so a new case is
// usually a new row. For group matching, a second, plain implementation at the end of the code
// serves as the yardstick on random tables.
class AccountingTableCheck : public AccountingTables
{
protected:
    // Answers typed into or chosen in cells of table t: "A1=1,235" types
    // into an input field, "B2=#3" chooses item 3 of a drop-down cell;
    // entries are separated by ";".
    void Answer(const QString &Answers)
    {
        // Empty entries are skipped, so an empty string changes nothing. Cells not named keep what
        // an earlier call gave them, and several tests rely on that to change one answer at a
        // time.
        for (const QString &entry : Answers.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            TQVKAccountingCell *cell = Cell(entry.section(QLatin1Char('='), 0, 0));
            // ASSERT_TRUE returns from this helper only: the entries after an unknown address are
            // not set, while the calling test carries on.
            ASSERT_TRUE(cell) << entry.toStdString();
            // Takes all that follows the first "=", so "B1=" sets an empty text and "A1=  " keeps
            // its two blanks.
            const QString value = entry.section(QLatin1Char('='), 1);
            if (value.startsWith(QLatin1Char('#')))
                cell->Choice = value.mid(1).toInt();
            else
                cell->Response = value;
        }
    }
    // The correct-flags of the input cells in row order, as "1" and "0".
    QString CellFlags(TQVKAccountingTable *T)
    {
        // Positions count input cells alone. Empty slots and text cells add no digit, so the
        // second digit need not belong to column B.
        QString flags;
        for (int i = 0; i < T->GetCellCount(); ++i)
            if (TQVKAccountingCell *c = T->GetCellByIndex(i); c && c->IsInputCell())
                flags += c->CellCorrect ? QLatin1Char('1') : QLatin1Char('0');
        return flags;
    }
    QString Address(TQVKAccountingCell *C)
    {
        // "-" stands for a null pointer, which lets a case expect that no cell is reported.
        return C ? CellAddressToText(C->GetColIndex(), C->GetRowIndex()) : QStringLiteral("-");
    }
    // The table's cells as XML rows of Columns columns.
    static QString Grid(int Columns, const QString &Rows, const QString &Attributes = QString())
    {
        // The result starts inside an open tag: the caller writes <acctable name="t", Grid adds
        // the attributes and the closing ">", and the caller ends the element. Attributes
        // therefore need a leading blank, as in " points=\"10\"".
        QString cols;
        for (int i = 0; i < Columns; ++i)
            cols += QStringLiteral("<col/>");
        return Attributes + QStringLiteral("><lists><list name=\"l\">") + Items()
               + QStringLiteral("</list></lists><columns>") + cols + QStringLiteral("</columns><rows>") + Rows
               + QStringLiteral("</rows>");
    }
    static QString Items()
    {
        // The texts carry their zero-based index, so item 4 of the list reads "item-4" and a wrong
        // index shows up in the text itself.
        QString items;
        for (int i = 0; i < 10; ++i)
            items += QStringLiteral("<item text=\"item-%1\"/>").arg(i);
        return items;
    }
    static QString Field(const QString &Text, const QString &More = QString())
    {
        // Both texts go in raw, so they must already be valid inside XML. The two-argument arg()
        // replaces both markers in one pass, so a "%2" within Text would stay as it is.
        return QStringLiteral("<cell type=\"inputfield\" text=\"%1\" %2/>").arg(Text, More);
    }
    static QString List(int Item, const QString &More = QString())
    {
        // An Item of -1 defines a drop-down that wants no choice.
        return QStringLiteral("<cell type=\"inputlist\" list=\"l\" listitem=\"%1\" %2/>").arg(Item).arg(More);
    }
};

// The statuses seen here are 0 for right, 5 for wrong and 6 for an answer reported with a message.
// Info gets no grid, so a table with nothing entered is graded like the others instead of being
// reported as empty.
TEST_F(AccountingTableCheck, StatusMessageFailingCellAndPoints)
{
    const QString money = QStringLiteral(" format=\"(#,###)\"");
    const struct
    {
        const char *Name;
        // Text from Grid, from the attributes up to the closing rows tag. The loop puts the
        // acctable tags around it.
        QString Table;
        const char *Answers;
        int Status;
        const char *Message;
        const char *Failing;
        // Without a points attribute the table is worth one point per defined answer. The expected
        // values fit points * right / (defined + unwanted entries): ten points, three right of
        // five and one entry in a cell that wants none give 10 * 3 / 6 = 5. The drop-down that
        // wants no choice gives 1 * 1 / 2 = 0.5 in the same way.
        double Points;
        // Follows CellFlags. In the linked case that expects "1010", A1 claims the definition of
        // A2, so B1 is graded against the 200 in B2 and its 100 is wrong, while the choice in A1
        // is right.
        const char *Flags;
        // Has a default so that cases which do not preview can leave it out.
        bool Preview = false;
    } cases[] = {
        {"no defined answers, nothing entered", Grid(2, "<row>" + Field("") + List(-1) + "</row>"), "", 0, "", "-", 0,
         "11"},
        {"a group graded as a set",
         Grid(1, "<row>" + List(3, "group=\"g\"") + "</row><row>" + List(5, "group=\"G\"") + "</row><row>"
                     + List(7, "group=\"g\"") + "</row><row>" + List(9, "group=\"g\"") + "</row>"),
         "A1=#9;A2=#3;A4=#5", 5, "", "-", 3, "1101"},
        {"number cells follow the choice of their group cell",
         Grid(2, "<row>" + List(0, "group=\"g\" links=\"B1\"") + Field("100") + "</row><row>"
                     + List(1, "group=\"g\" links=\"B2\"") + Field("200") + "</row>"),
         "A1=#1;B1=200;A2=#0;B2=100", 0, "", "-", 4, "1111"},
        {"the linked number graded against the claimed cell's link",
         Grid(2, "<row>" + List(0, "group=\"g\" links=\"B1\"") + Field("100") + "</row><row>"
                     + List(1, "group=\"g\" links=\"B2\"") + Field("200") + "</row>"),
         "A1=#1;B1=100;A2=#0;B2=200", 5, "", "-", 2, "1010"},
        {"the correct value rounded as shown", Grid(1, "<row>" + Field("1234.56") + "</row>", money), "A1=1,235", 0, "",
         "-", 1, "1"},
        {"the unrounded value is wrong then", Grid(1, "<row>" + Field("1234.56") + "</row>", money), "A1=1,234.56", 5,
         "", "-", 0, "0"},
        {"parentheses refused", Grid(1, "<row>" + Field("-500") + "</row>", money), "A1=(500)", 6,
         "The value entered is not a valid number.", "A1", 0, "0"},
        {"parentheses allowed", Grid(1, "<row>" + Field("-500") + "</row>", money + " allownegparen=\"1\""), "A1=(500)",
         0, "", "-", 1, "1"},
        {"dollar refused", Grid(1, "<row>" + Field("500") + "</row>", money), "A1=$500", 6,
         "The value entered is not a valid number.", "A1", 0, "0"},
        {"dollar allowed", Grid(1, "<row>" + Field("500") + "</row>", money + " allowdollar=\"1\""), "A1=$500", 0, "",
         "-", 1, "1"},
        {"sign ignored", Grid(1, "<row>" + Field("-400", "ignorenegative=\"1\"") + "</row>", money), "A1=400", 0, "",
         "-", 1, "1"},
        {"sign graded", Grid(1, "<row>" + Field("-400") + "</row>", money), "A1=400", 5, "", "-", 0, "0"},
        {"a leading point where the template has no integer digits",
         Grid(1, "<row>" + Field("0.5", "format=\".##\"") + "</row>"), "A1=.5", 0, "", "-", 1, "1"},
        {"a leading point where the template has integer digits", Grid(1, "<row>" + Field("0.5") + "</row>", money),
         "A1=.5", 6, "The value entered is not a valid number.", "A1", 0, "0"},
        {"a blank answer is wrong without a message", Grid(1, "<row>" + Field("5") + "</row>"), "A1=  ", 5, "", "-", 0,
         "0"},
        {"two failing cells: the first's status, the last message",
         Grid(3, "<row>" + Field("1") + Field("2") + Field("3") + "</row>"), "A1=9;B1=x;C1=3", 5,
         "The value entered is not a valid number.", "B1", 1, "001"},
        {"two messages: the last cell is reported", Grid(2, "<row>" + Field("1") + Field("2") + "</row>"), "A1=x;B1=y",
         6, "The value entered is not a valid number.", "B1", 0, "00"},
        {"a broken answer fails its cell silently", Grid(2, "<row>" + Field("1+") + Field("2") + "</row>"), "A1=1;B1=2",
         5, "", "A1", 1, "01"},
        {"a broken answer is reported to a previewing author", Grid(2, "<row>" + Field("1+") + Field("2") + "</row>"),
         "A1=1;B1=2", 6, "***Defined correct answer is not a valid number", "A1", 1, "01", true},
        {"an answer from variables", Grid(1, "<row>" + Field("~price*~qty") + "</row>"), "A1=1,500", 0, "", "-", 1,
         "1"},
        {"partial credit counts entries in cells that want none",
         Grid(6, "<row>" + Field("1") + Field("2") + Field("3") + Field("4") + Field("5") + Field("") + "</row>",
              " points=\"10\""),
         "A1=1;B1=2;C1=3;D1=40;F1=7", 5, "", "-", 5, "111000"},
        {"a drop-down that wants no choice", Grid(2, "<row>" + List(-1) + List(2) + "</row>"), "A1=#4;B1=#2", 5, "",
         "-", 0.5, "01"},
    };
    for (const auto &c : cases) {
        // Both variables are loaded for all cases, though just one uses them: 12.5 * 120 gives the
        // 1,500 it expects.
        Load(Var(QStringLiteral("price"), QStringLiteral("12.5")) + Var(QStringLiteral("qty"), QStringLiteral("120"))
             + QStringLiteral("<acctable name=\"t\"") + c.Table + QStringLiteral("</acctable>"));
        // Assigned for each case, so a previewing case cannot leave the setting on for the next
        // one.
        Problem.ObjectManager->PreviewTestItem = c.Preview;
        TQVKAccountingTable *t = Table();
        ASSERT_TRUE(t) << c.Name;
        Answer(QString::fromUtf8(c.Answers));
        TQVKControlInfo info = Info(t);
        EXPECT_FALSE(t->IsEmpty(&info)) << c.Name; // no grid: never empty
        EXPECT_EQ(t->CheckAnswer(&info), c.Status) << c.Name;
        // The message has to arrive in two places, the control info passed in and the table
        // itself.
        EXPECT_EQ(info.Message, QString::fromUtf8(c.Message)) << c.Name;
        EXPECT_EQ(t->MessageText, QString::fromUtf8(c.Message)) << c.Name;
        EXPECT_EQ(Address(t->FailingCell), QString::fromUtf8(c.Failing)) << c.Name;
        EXPECT_DOUBLE_EQ(t->EarnedPoints, c.Points) << c.Name;
        EXPECT_EQ(CellFlags(t), QString::fromUtf8(c.Flags)) << c.Name;
        EXPECT_EQ(t->IsCorrect(), c.Status == 0) << c.Name;
        EXPECT_TRUE(t->Checked) << c.Name;
    }
}

// Calls MatchGroups directly, without a check, to look at the pairs themselves. MatchedDefinition
// is the cell whose right answer a cell is graded against; MatchedResponse is the way back, from
// that definition to the cell that claimed it.
TEST_F(AccountingTableCheck, GroupMatchingPairsTheLeftoversInOrder)
{
    TQVKAccountingTable *t =
        LoadTable(Grid(1, "<row>" + List(3, "group=\"g\"") + "</row><row>" + List(5, "group=\"g\"") + "</row><row>"
                              + List(7, "group=\"g\"") + "</row><row>" + List(9, "group=\"g\"") + "</row>"));
    ASSERT_TRUE(t);
    Answer(QStringLiteral("A1=#9;A2=#3;A4=#5"));
    t->MatchGroups();
    // A1 chose item 9, which is the right item of A4, so it claims that definition. A2 claims A1
    // by item 3 and A4 claims A2 by item 5, which leaves the definition of A3 for A3, the cell
    // without an answer.
    EXPECT_EQ(Cell("A1")->MatchedDefinition, Cell("A4"));
    EXPECT_EQ(Cell("A2")->MatchedDefinition, Cell("A1"));
    EXPECT_EQ(Cell("A3")->MatchedDefinition, Cell("A3")); // the one whose right item is 7
    EXPECT_EQ(Cell("A4")->MatchedDefinition, Cell("A2"));
    EXPECT_EQ(Cell("A4")->MatchedResponse, Cell("A1"));
    // Matching again starts afresh.
    Answer(QStringLiteral("A1=#3;A2=#5;A3=#7;A4=#9"));
    t->MatchGroups();
    // Now each choice is the cell's own right item. A pair left over from the first matching, such
    // as A1 with A4, would fail here.
    for (const char *a : {"A1", "A2", "A3", "A4"})
        EXPECT_EQ(Cell(QString::fromLatin1(a))->MatchedDefinition, Cell(QString::fromLatin1(a))) << a;
    // The default points are the defined answers.
    EXPECT_EQ(t->GetDefaultPoints(), 4);
}

TEST_F(AccountingTableCheck, TwoGroupsAndLinkCyclesEndTheMatching)
{
    // Cells of two groups interleaved, one group cell linked to a cell of
    // the other group, and two cells linking each other.
    TQVKAccountingTable *t =
        LoadTable(Grid(2, "<row>" + List(1, "group=\"a\" links=\"B1\"") + List(2, "group=\"b\" links=\"A1\"")
                              + "</row><row>" + List(2, "group=\"b\"") + List(1, "group=\"a\"") + "</row>"));
    ASSERT_TRUE(t);
    // In the order PlainMatchGroups spells out, A1 claims itself and its link settles B1 before
    // group b has its turn, so group b has just A2 left to match. The link from B1 back to A1 must
    // not start this over.
    Answer(QStringLiteral("A1=#1;B1=#2;A2=#2;B2=#1"));
    TQVKControlInfo info = Info(t);
    EXPECT_EQ(t->CheckAnswer(&info), 0);
}

TEST_F(AccountingTableCheck, WhatTheGridIsAsked)
{
    TQVKAccountingTable *t = LoadTable(Grid(2, "<row>" + Field("1") + Field("2") + "</row>"));
    ASSERT_TRUE(t);
    FakeAccountingGrid grid;
    // The same grid object serves the whole test and its records add up, so the counts below are
    // totals, not the result of the latest check.
    TQVKControlInfo info = Info(t, &grid);

    // Only a table in a grid is an answer control of its step.
    TQVKControlInfo bare = Info(t);
    EXPECT_FALSE(t->IsAnswerControl(&bare));
    EXPECT_TRUE(t->IsAnswerControl(&info));

    // Nothing entered: empty, status 1, no editor shown.
    EXPECT_TRUE(t->IsEmpty(&info));
    // Status 1 is for an empty table and comes instead of grading. The same table without a grid
    // would be graded, since it then never counts as empty.
    EXPECT_EQ(t->CheckAnswer(&info), 1);
    EXPECT_EQ(grid.Hidden, 1);
    EXPECT_TRUE(grid.Shown.isEmpty());
    EXPECT_DOUBLE_EQ(t->EarnedPoints, 0);

    // Text still in the editor is an answer.
    grid.EditingWithText = true;
    EXPECT_FALSE(t->IsEmpty(&info));
    grid.EditingWithText = false;

    // A failing cell with a message gets the editor.
    Answer(QStringLiteral("A1=1;B1=oops"));
    EXPECT_FALSE(t->IsEmpty(&info));
    EXPECT_EQ(t->CheckAnswer(&info), 6);
    // The point is column, then row, both from zero: (1, 0) is B1.
    EXPECT_EQ(grid.Shown, QList<QPoint>({QPoint(1, 0)}));

    // A wrong number names no cell, so the editor stays closed; a grid that
    // cannot show its editor does not change the result.
    Answer(QStringLiteral("B1=3"));
    // B1 wants 2, and A1 still holds its right answer 1 from before. The count of shown editors
    // stays at one because this check asks for none.
    EXPECT_EQ(t->CheckAnswer(&info), 5);
    EXPECT_EQ(grid.Shown.size(), 1);
    grid.FailToShow = true;
    Answer(QStringLiteral("B1=x"));
    EXPECT_EQ(t->CheckAnswer(&info), 6);
    // The request is recorded although showing fails, so the second entry proves that the table
    // did ask.
    EXPECT_EQ(grid.Shown.size(), 2);

    // Blanks typed are an answer; a table whose answers are all blank is
    // never empty.
    Answer(QStringLiteral("A1= ;B1="));
    // A1 holds one blank and B1 an empty text, so the single blank is what keeps the table from
    // being empty.
    EXPECT_FALSE(t->IsEmpty(&info));
    TQVKAccountingTable *blank = LoadTable(Grid(2, "<row>" + Field(" ") + List(-1) + "</row>"));
    TQVKControlInfo blankInfo = Info(blank, &grid);
    EXPECT_FALSE(blank->IsEmpty(&blankInfo));
    // With a grid and nothing entered the status is 0, not 1: leaving such a table alone is the
    // right answer to it.
    EXPECT_EQ(blank->CheckAnswer(&blankInfo), 0);
}

TEST_F(AccountingTableCheck, DisplayTexts)
{
    using M = TQVKAcctDisplayMode;
    const struct
    {
        const char *Name;
        // XML of the single cell A1. It uses the table's format (#,###) unless it brings its own.
        QString Cell;
        const char *Answer;
        // Runs CheckAnswer before the text is read. The finished cases need it, since their text
        // depends on whether the cell was graded right.
        bool Check;
        // Separate from Check, so that a table can be checked but not yet locked: 400 typed for
        // -400 stays "400" then and turns into "(400)" once finished.
        bool Finished;
        M Mode;
        const char *Text;
        // Expected currency sign, which the display returns apart from the number: "$" and
        // "1,234.50" rather than "$1,234.50".
        const char *Sign;
    } cases[] = {
        {"unanswered, interactive", Field("5"), "", false, false, M::Interactive, " ", ""},
        {"unanswered, response", Field("5"), "", false, false, M::Response, "nothing", ""},
        {"typed text as typed, dash shown", Field("5"), "-5", false, false, M::Interactive, "\u20135", ""},
        {"typed text in response mode", Field("5"), "1,0-0", false, false, M::Response, "1,0\u20130", ""},
        {"correct answer in output mode", Field("-1234"), "", false, false, M::Output, "(1,234)", ""},
        {"blank answer in output mode", Field(""), "", false, false, M::Output, " ", ""},
        {"currency sign apart", Field("1234.5", "format=\"$#,###.##\""), "", false, false, M::Output, "1,234.50", "$"},
        {"finished and right: the student's number", Field("1234.4"), "1,234", true, true, M::Interactive, "1,234", ""},
        {"finished and wrong: the correct number", Field("1234.4"), "99", true, true, M::Interactive, "1,234", ""},
        {"finished, response mode: as typed", Field("1234.4"), "99", true, true, M::Response, "99", ""},
        {"sign not graded: the right sign once locked", Field("-400", "ignorenegative=\"1\""), "400", true, true,
         M::Interactive, "(400)", ""},
        {"sign not graded, before the lock", Field("-400", "ignorenegative=\"1\""), "400", true, false, M::Interactive,
         "400", ""},
        {"sign not graded, rounded answer keeps its sign", Field("400.2", "ignorenegative=\"1\""), "400", true, true,
         M::Interactive, " 400", ""}, // the template pads to its digits
        {"number text cell", "<cell text=\"-~price\" isnumber=\"1\" format=\"#.##\"/>", "", false, false,
         M::Interactive, "\u201312.50", ""},
        {"plain text cell with dashes", "<cell text=\"a - ~price\"/>", "", false, false, M::Interactive,
         "a \u2013 12.500", ""}, // the variable in its own format
        {"lookup keeps its hyphen", "<cell type=\"lookup\" list=\"l\" listitem=\"3\"/>", "", false, false,
         M::Interactive, "item-3", ""},
        {"broken number cell", "<cell text=\"1+\" isnumber=\"1\"/>", "", false, false, M::Output, "!!ERROR", ""},
        {"list, unanswered, response", List(2), "", false, false, M::Response, "nothing", ""},
        {"list, unanswered, interactive", List(2), "", false, false, M::Interactive, "", ""},
        {"list, the choice", List(2), "#4", false, false, M::Interactive, "item-4", ""},
        {"list, output", List(2), "#4", false, false, M::Output, "item-2", ""},
        {"list finished wrong shows the right item", List(2), "#4", true, true, M::Interactive, "item-2", ""},
        {"list finished right shows the choice", List(2), "#2", true, true, M::Interactive, "item-2", ""},
    };
    for (const auto &c : cases) {
        Load(Var(QStringLiteral("price"), QStringLiteral("12.5")) + QStringLiteral("<acctable name=\"t\"")
             + Grid(1, "<row>" + c.Cell + "</row>", QStringLiteral(" format=\"(#,###)\""))
             + QStringLiteral("</acctable>"));
        TQVKAccountingTable *t = Table();
        ASSERT_TRUE(t) << c.Name;
        // An empty answer leaves the cell untouched. Calling Answer with "A1=" would assign an
        // empty text instead.
        if (*c.Answer)
            Answer(QStringLiteral("A1=") + QString::fromUtf8(c.Answer));
        if (c.Check) {
            TQVKControlInfo info = Info(t);
            t->CheckAnswer(&info);
        }
        // Set after the check, so the case alone decides whether the table is locked when its text
        // is read.
        t->Finished = c.Finished;
        const TQVKAcctDisplay d = t->GetCellDisplay(0, 0, c.Mode);
        EXPECT_EQ(d.Text, QString::fromUtf8(c.Text)) << c.Name;
        EXPECT_EQ(d.CurrencySign, QString::fromUtf8(c.Sign)) << c.Name;
        // An error text must be there exactly when the cell shows "!!ERROR", so the other cases
        // also prove that they raise no error.
        EXPECT_EQ(d.ErrorText.isEmpty(), d.Text != "!!ERROR") << c.Name;
    }
    // An empty slot shows nothing; the euro is shown as the problem's sign.
    Load(QStringLiteral("<acctable name=\"t\"")
         + Grid(2, "<row>" + Field("1234", "format=\"$#,###\"") + "<cell/></row>") + QStringLiteral("</acctable>"));
    // The template still says "$". The sign shown comes from the problem's currency, and FullText
    // puts it back in front of the number.
    Problem.Currency = currEuro;
    EXPECT_EQ(Table()->GetCellDisplay(1, 0, M::Output).Text, "");
    EXPECT_EQ(Table()->GetCellDisplay(0, 0, M::Output).FullText(), "\u20ac1,234");
}

// Unlike the display texts, a correct text carries its currency sign within it.
TEST_F(AccountingTableCheck, CorrectTexts)
{
    TQVKAccountingTable *t =
        LoadTable(Grid(3, "<row>" + Field("1234.5", "format=\"$#,###.##\"") + Field(" ") + Field("2") + "</row>",
                       QStringLiteral(" format=\"(#,###)\"")));
    ASSERT_TRUE(t);
    // One string is reused on purpose: it still holds "$1,234.50" when B1 is asked, so the empty
    // result shows that the text is replaced and not left alone.
    QString s;
    Cell("A1")->GetCorrectText(s);
    EXPECT_EQ(s, "$1,234.50");
    Cell("B1")->GetCorrectText(s);
    EXPECT_EQ(s, "");
    Cell("C1")->GetCorrectText(s);
    EXPECT_EQ(s, "   2"); // the table's template, padded to its digits
}

// The format is looked up in the cell, then its column, then the table, and last comes a built-in
// default. A format of blanks counts as none: A1 has " " and so takes "C#" from its column, while
// B1 finds nothing in cell or column and takes "T#".
TEST_F(AccountingTableCheck, EffectiveFormat)
{
    TQVKAccountingTable *t =
        LoadTable(QStringLiteral(" format=\"T#\"><columns><col format=\"C#\"/><col/></columns><rows>"
                                 "<row><cell text=\"1\" format=\" \"/><cell text=\"1\"/></row>"
                                 "<row><cell text=\"1\" format=\" X# \"/><cell text=\"1\"/></row></rows>"));
    ASSERT_TRUE(t);
    EXPECT_EQ(Cell("A1")->GetFormat(), "C#");
    EXPECT_EQ(Cell("B1")->GetFormat(), "T#");
    EXPECT_EQ(Cell("A2")->GetFormat(), " X# "); // used untrimmed
    // With the table's format blank as well, nothing is left for B1 but the default. The change is
    // made on the loaded table, so the format must be looked up again on each call.
    t->Format = QStringLiteral("  ");
    EXPECT_EQ(Cell("B1")->GetFormat(), "$(#,###.##)");
}

TEST_F(AccountingTableCheck, MessageConditionsReadCells)
{
    TQVKAccountingTable *t =
        LoadTable(Grid(3,
                       "<row>" + Field("1234") + List(2, "group=\"g\"") + "<cell text=\"label\"/></row><row>"
                           + Field("") + List(4, "group=\"g\"") + "<cell/></row>",
                       QStringLiteral(" format=\"#,###\""))
                  + QStringLiteral("<msgwrong><expr>@A1.iswrong</expr><display step=\"s\"/></msgwrong>"));
    ASSERT_TRUE(t);
    ASSERT_EQ(t->GetMsgWrongCount(), 1);
    Answer(QStringLiteral("A1=1,234;B1=#4;B2=#3"));
    TQVKControlInfo info = Info(t);
    // The check pairs B1 with the definition of B2 by item 4. The choice 3 in B2 fits no
    // definition, so B2 gets what is left, the definition of B1 with item 2, and is wrong.
    EXPECT_EQ(t->CheckAnswer(&info), 5);
    // The message asks for A1 to be wrong, but A1 is right. A wrong table alone does not make the
    // message apply.
    EXPECT_FALSE(AnswerMessageApplies(t->GetMsgWrong(0)));

    // The test owns the message it creates, hence the unique_ptr.
    std::unique_ptr<TQVKMessage> m(t->CreateMessage());
    // Sets a new condition text on the same message each time. Exceptions pass through, which the
    // failure cases below depend on.
    auto eval = [&](const char *Condition) {
        m->Condition.SetText(QString::fromUtf8(Condition));
        TQVKValue v;
        m->Condition.Evaluate(v);
        return v;
    };
    EXPECT_TRUE(eval("@A1.iscorrect").ToBoolean());
    // Written with capitals here and in small letters elsewhere: letter case does not matter in
    // property names.
    EXPECT_FALSE(eval("@A1.IsWrong").ToBoolean());
    // B1 wants item 2; the choice 4 claimed B2's definition, so B1 reads the
    // answer matched to it (B2's choice 3, wrong) and "abs" the cell itself.
    EXPECT_EQ(eval("@B2").ToText(), "item-4");
    EXPECT_TRUE(eval("@B2.iscorrect").ToBoolean());
    EXPECT_EQ(eval("@B1").ToText(), "item-3");
    EXPECT_TRUE(eval("@B1.iswrong").ToBoolean());
    EXPECT_EQ(eval("@B1.abs").ToText(), "item-4");
    // A typed number is a formatted number carrying the typed text.
    const TQVKValue a1 = eval("@A1");
    EXPECT_DOUBLE_EQ(a1.ToReal(), 1234);
    EXPECT_EQ(a1.ToText(), "1,234");
    EXPECT_DOUBLE_EQ(eval("@A1 + 1").ToReal(), 1235);
    // No answer in A2: 0 with an empty text; A2 wants none, so it is right.
    EXPECT_DOUBLE_EQ(eval("@A2").ToReal(), 0);
    EXPECT_TRUE(eval("@A2.iscorrect").ToBoolean());
    EXPECT_EQ(eval("@C1").ToText(), "label");
    EXPECT_EQ(eval("@C2").ToText(), "");
    // Row 9 lies outside the table, yet reading it gives an empty text like the empty slot C2, not
    // an error.
    EXPECT_EQ(eval("@C9").ToText(), "");

    // Three ways a reference can fail: an unknown property, a row that is no number, and a column
    // that is no letter.
    const struct
    {
        const char *Condition;
        const char *Message;
    } failures[] = {
        {"@A1.value", "Invalid property <value> for <A1>."},
        {"@AB.iscorrect", "Invalid cell row number"},
        {"@_1.iscorrect", "First character of cell address must be A-Z"},
    };
    for (const auto &f : failures) {
        try {
            eval(f.Condition);
            // Reached when the condition did not throw. Without this line such a case would pass
            // unnoticed.
            ADD_FAILURE() << f.Condition;
        } catch (const Exception &e) {
            // Looks for the expected text within the message, so wording around it may differ.
            EXPECT_TRUE(e.Message.contains(QString::fromUtf8(f.Message)))
                << f.Condition << ": " << e.Message.toStdString();
        }
    }
    // A typed text that is no number fails the condition that reads it.
    Answer(QStringLiteral("A1=abc"));
    EXPECT_THROW(eval("@A1"), Exception);
}

// The wording depends on the kinds of input cells present: drop-downs, input fields, both, or
// neither, which gives no line at all. The boolean argument picks between the "Check Answer"
// ending and the one that names the question buttons.
TEST_F(AccountingTableCheck, InstructionLines)
{
    const struct
    {
        QString Cells;
        const char *Line;
        const char *TestLine;
    } cases[] = {
        {List(1), "Choose from any drop-down list, then click Check Answer.",
         "Choose from any drop-down list, then click \"Next Question\" or \"Previous Question.\""},
        {Field("1"), "Enter any number in the edit fields, then click Check Answer.",
         "Enter any number in the edit fields, then click \"Next Question\" or \"Previous Question.\""},
        {List(1) + Field("1"), "Choose from any list or enter any number in the input fields, then click Check Answer.",
         "Choose from any list or enter any number in the input fields, then click \"Next Question\" or "
         "\"Previous Question.\""},
        {"<cell text=\"x\"/><cell type=\"lookup\"/>", "", ""},
    };
    for (const auto &c : cases) {
        TQVKAccountingTable *t = LoadTable(Grid(2, "<row>" + c.Cells + "</row>"));
        ASSERT_TRUE(t);
        QString line;
        // With an empty list of tables the line describes the table it is called on.
        t->GetInstructionText(nullptr, {}, false, line);
        EXPECT_EQ(line, QString::fromUtf8(c.Line));
        t->GetInstructionText(nullptr, {}, true, line);
        EXPECT_EQ(line, QString::fromUtf8(c.TestLine));
    }
    // Several tables: what any of them holds.
    Load(QStringLiteral("<acctable name=\"t\"") + Grid(1, "<row>" + List(1) + "</row>")
         + QStringLiteral("</acctable><acctable name=\"u\"") + Grid(1, "<row>" + Field("1") + "</row>")
         + QStringLiteral("</acctable>"));
    QString line;
    // The table asked has just a drop-down; the input field is in "u". The combined line shows
    // that the listed tables are looked at together.
    Table()->GetInstructionText(nullptr, {Table(), Table(QStringLiteral("u"))}, false, line);
    EXPECT_EQ(line, "Choose from any list or enter any number in the input fields, then click Check Answer.");
    EXPECT_EQ(Table()->AnswerKind(), TQVKAnswerKind::AccountingTable);
    EXPECT_TRUE(Problem.HasAccountingTable());
}

TEST_F(AccountingTableCheck, ResponseAndOutputPropertiesAreEmptyTexts)
{
    TQVKAccountingTable *t = LoadTable(Grid(1, "<row>" + Field("1") + "</row>"));
    ASSERT_TRUE(t);
    // Starts with a text, so that the empty result shows it was overwritten.
    QString text = QStringLiteral("x");
    t->GetPropertyText(QStringLiteral("response"), text);
    EXPECT_EQ(text, "");
    t->GetPropertyText(QStringLiteral("output"), text);
    EXPECT_EQ(text, "");
}

namespace {

// Group matching written the plain way, group after group over every
// grouped cell: the order the table's matching must keep, however it finds
// the cells.
void PlainMatchGroups(TQVKAccountingTable *T)
{
    std::vector<TQVKAccountingCell *> cells;
    for (int i = 0; i < T->GetCellCount(); ++i) {
        TQVKAccountingCell *c = T->GetCellByIndex(i);
        if (!c)
            continue;
        // Clears all cells, not just the grouped ones, because links can also pair number cells
        // and cells without a group.
        c->MatchedDefinition = nullptr;
        c->MatchedResponse = nullptr;
        if (c->CellType == actInputList && !c->Group.isEmpty())
            cells.push_back(c);
    }
    // Pairs the links of a cell with those of its definition by position, first with first, as far
    // as the shorter list goes. It must run after MatchedDefinition is set, and it overwrites any
    // pair the linked cell already had.
    auto matchLinks = [](TQVKAccountingCell *Q) {
        TQVKAccountingCell *d = Q->MatchedDefinition;
        for (int i = 0; i < std::min(Q->GetLinkCount(), d->GetLinkCount()); ++i) {
            Q->GetLink(i)->MatchedDefinition = d->GetLink(i);
            d->GetLink(i)->MatchedResponse = Q->GetLink(i);
        }
    };
    // Handles one group per round. It ends because each round leaves all its cells with a
    // definition, so the number of unmatched cells shrinks until the list stays empty.
    for (;;) {
        // The definitions of this group still free to be claimed, in table order.
        std::vector<TQVKAccountingCell *> list;
        QString group;
        for (TQVKAccountingCell *c : cells) {
            // A cell may have been matched through a link in an earlier round. It then takes no
            // part here, neither as an answer nor as a definition.
            if (c->MatchedDefinition)
                continue;
            // The first unmatched cell in table order decides which group comes next.
            if (list.empty())
                group = c->Group;
            if (c->Group.compare(group, Qt::CaseInsensitive) == 0)
                list.push_back(c);
        }
        if (list.empty())
            return;
        // A copy, since claimed definitions are erased from list while the cells of the round are
        // still being walked.
        const std::vector<TQVKAccountingCell *> pending = list;
        // First pass, exact matches. It does not ask whether a link has already matched the cell:
        // a choice that finds a definition replaces the pair set by the link.
        for (TQVKAccountingCell *q : pending) {
            const auto r = std::find_if(list.begin(), list.end(),
                                        [q](const TQVKAccountingCell *c) { return c->ListItem == q->Choice; });
            if (r == list.end())
                continue;
            q->MatchedDefinition = *r;
            (*r)->MatchedResponse = q;
            matchLinks(q);
            // A definition can be claimed once. If two cells choose item 3 and one definition has
            // it, the later cell goes on to the leftovers.
            list.erase(r);
        }
        for (TQVKAccountingCell *q : pending) {
            if (list.empty())
                break;
            // Here, unlike in the first pass, a pair made through a link during this round is
            // kept.
            if (q->MatchedDefinition)
                continue;
            // Leftovers are handed out in table order, whatever their item: the first unmatched
            // cell gets the first free definition.
            q->MatchedDefinition = list.front();
            list.front()->MatchedResponse = q;
            matchLinks(q);
            list.erase(list.begin());
        }
        // No cell of the round may stay without a definition, or the next round would collect the
        // same group again and the loop would not end.
        for (TQVKAccountingCell *q : pending)
            if (!q->MatchedDefinition)
                q->MatchedDefinition = q;
    }
}

} // namespace

TEST_F(AccountingTableCheck, GroupMatchingKeepsItsOrderOnTablesOfEveryShape)
{
    // Random tables of drop-down cells: group names that differ only in
    // letter case, right items and choices that collide, cells without a
    // group, links within a group, across groups and in cycles. The table's
    // matching must pair exactly as the plain matching does.
    std::mt19937 random(11);
    // The empty name gives a cell without a group. The last pair tests that ignoring letter case
    // also works beyond ASCII.
    const char *const groups[] = {"", "a", "A", "b", "B", "c", "\xc3\x84", "\xc3\xa4"}; // the last two: Ä, ä
    for (int table = 0; table < 60; ++table) {
        QString rows;
        // 2 to 11 rows of three cells. With just four right items to share, 6 to 33 cells are
        // bound to collide.
        const int rowCount = 2 + int(random() % 10);
        for (int r = 1; r <= rowCount; ++r) {
            rows += QStringLiteral("<row>");
            for (int c = 0; c < 3; ++c) {
                QString more = QStringLiteral("group=\"%1\"").arg(QString::fromUtf8(groups[random() % 8]));
                // About a third of the cells get one link. Its address stays within columns A to C
                // and the rows made here, and it may name the cell itself.
                if (random() % 3 == 0)
                    more += QStringLiteral(" links=\"%1%2\"")
                                .arg(QChar(u'A' + int(random() % 3)))
                                .arg(1 + int(random() % rowCount));
                rows += List(int(random() % 4), more);
            }
            rows += QStringLiteral("</row>");
        }
        TQVKAccountingTable *t = LoadTable(Grid(3, rows));
        ASSERT_TRUE(t) << table;
        // Choices run from -1 to 3 while right items run from 0 to 3, so -1 fits no definition and
        // sends the cell to the leftovers.
        for (int i = 0; i < t->GetCellCount(); ++i)
            if (TQVKAccountingCell *c = t->GetCellByIndex(i))
                c->Choice = int(random() % 5) - 1;
        t->MatchGroups();
        // Both matchings write to the same cells, so the table's result has to be turned into text
        // before PlainMatchGroups clears the pairs. An entry such as "A1>B2<C3" means A1 is graded
        // against B2, and C3 claimed A1.
        QStringList got, expected;
        for (int i = 0; i < t->GetCellCount(); ++i)
            if (TQVKAccountingCell *c = t->GetCellByIndex(i))
                got << Address(c) + QLatin1Char('>') + Address(c->MatchedDefinition) + QLatin1Char('<')
                           + Address(c->MatchedResponse);
        PlainMatchGroups(t);
        for (int i = 0; i < t->GetCellCount(); ++i)
            if (TQVKAccountingCell *c = t->GetCellByIndex(i))
                expected << Address(c) + QLatin1Char('>') + Address(c->MatchedDefinition) + QLatin1Char('<')
                                + Address(c->MatchedResponse);
        // On failure the rows' XML is printed too, so the table can be rebuilt on its own.
        EXPECT_EQ(got.join(QLatin1Char(' ')), expected.join(QLatin1Char(' ')))
            << "table " << table << ": " << rows.toStdString();
    }
}
