// The "acctable" element: its shapes, cell addresses, links, pick lists,
// borders and the saved answers; every attribute written back in order; and
// hostile input that must neither crash nor keep a broken table.

#include "AccountingTableFixture.h"

#include "platform/xml/XmlDom.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// The slots of a table that hold a cell, as addresses joined by ",".
QString Occupied(TQVKAccountingTable *T)
{
    // Walks row by row, so the result follows reading order. An empty slot is a null cell and is
    // skipped, while a cell with empty text still shows, as "A1=". A table with no cells gives an
    // empty string.
    QStringList cells;
    for (int r = 0; r < T->GetRowCount(); ++r)
        for (int c = 0; c < T->GetColCount(); ++c)
            if (T->GetCell(c, r))
                cells.append(CellAddressToText(c, r) + QLatin1Char('=') + T->GetCell(c, r)->Text);
    return cells.join(QLatin1Char(','));
}

} // namespace

// Adds nothing to the fixture; it gives the tests below a suite name of their own.
class AccountingTableXml : public AccountingTables
{
};

// A row's cells are fitted to the columns known when the row is read: surplus cells are dropped
// and missing ones become empty slots. That is why "a" is lost both when there is no columns
// element and when it comes after the rows, although the table still ends with at least one
// column.
TEST_F(AccountingTableXml, ShapesOfTheElement)
{
    // Body starts with ">" because LoadTable supplies the opening tag up to the name and leaves it
    // unclosed. A case could put further attributes before that ">".
    const struct
    {
        const char *Name;
        const char *Body;
        int Cols;
        int Rows;
        const char *Cells;
    } cases[] = {
        {"nothing", ">", 1, 1, ""},
        {"no columns", "><rows><row><cell text=\"a\"/></row><row/></rows>", 1, 2, ""},
        {"no rows", "><columns><col/><col/></columns>", 2, 1, ""},
        {"too many cells",
         "><columns><col/><col/></columns><rows><row><cell text=\"a\"/><cell text=\"b\"/>"
         "<cell text=\"c\"/></row></rows>",
         2, 1, "A1=a,B1=b"},
        {"too few cells", "><columns><col/><col/><col/></columns><rows><row><cell text=\"a\"/></row></rows>", 3, 1,
         "A1=a"},
        {"a cell without attributes is an empty slot",
         "><columns><col/><col/></columns><rows><row><cell/><cell text=\"b\"/></row></rows>", 2, 1, "B1=b"},
        {"other children of a row are not slots",
         "><columns><col/><col/></columns><rows><row><note/>text<cell text=\"a\"/></row></rows>", 2, 1, "A1=a"},
        {"columns after rows only add empty slots",
         "><rows><row><cell text=\"a\"/></row></rows><columns><col/><col/></columns>", 2, 1, ""},
        {"names in any case", "><COLUMNS><Col/></COLUMNS><Rows><ROW><Cell TEXT=\"x\" text=\"a\"/></ROW></Rows>", 1, 1,
         "A1=a"},
    };
    for (const auto &c : cases) {
        TQVKAccountingTable *t = LoadTable(QString::fromUtf8(c.Body));
        ASSERT_TRUE(t) << c.Name;
        EXPECT_EQ(t->GetColCount(), c.Cols) << c.Name;
        EXPECT_EQ(t->GetRowCount(), c.Rows) << c.Name;
        EXPECT_EQ(Occupied(t), QString::fromUtf8(c.Cells)) << c.Name;
        // The shape rule the rest of the table code can lean on: a row has exactly as many slots
        // as there are columns, whatever the XML held, so a column index valid for the table is
        // valid in the row.
        for (TQVKAccountingRow *row : t->Rows)
            EXPECT_EQ(row->Cells.Count(), t->GetColCount()) << c.Name;
        // LoadMessages may be null when nothing was reported, so the pointer is tested before the
        // list. None of these odd shapes counts as a load problem.
        EXPECT_FALSE(Problem.LoadMessages && !Problem.LoadMessages->isEmpty()) << c.Name;
    }
}

// The constructor's defaults and the reader's defaults are two different sets. Reading assigns a
// value even for an absent attribute, so the flags go from true to false and the "(#,###)" format
// becomes empty. Changing one set must not silently change the other, or saved problems would look
// different after loading.
TEST_F(AccountingTableXml, AbsentAttributesReadDifferentlyFromANewTable)
{
    TQVKAccountingTable fresh(nullptr);
    EXPECT_TRUE(fresh.AllowDollar);
    EXPECT_TRUE(fresh.AllowNegParen);
    EXPECT_EQ(fresh.Format, "(#,###)");
    EXPECT_EQ(fresh.GetColCount(), 1);
    EXPECT_EQ(fresh.GetRowCount(), 1);

    TQVKAccountingTable *t = LoadTable(QStringLiteral(">"));
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->AllowDollar);
    EXPECT_FALSE(t->AllowNegParen);
    EXPECT_EQ(t->Format, "");
    EXPECT_EQ(t->BackColor, 0xFFFFFF);
    EXPECT_EQ(t->BorderColor, 0xFFFFFF);
    // Written back: no "format", no flags, colours and sizes always.
    EXPECT_EQ(Written(t), "<acctable dlgw=\"0\" dlgh=\"0\" backcolor=\"clWhite\" bordercolor=\"clWhite\" "
                          "borderwidth=\"0\"><lists/><columns><col widthm=\"15\"/></columns><rows><row><cell/></row>"
                          "</rows></acctable>");
}

// A positive "width" wins over "widthm" and is divided by 11, so 110 becomes 10 and the 3 beside
// it is ignored. A zero or negative "width" counts as absent: the third column falls back to its
// "widthm" of 4, and the fourth, having none, to the default of 15.
TEST_F(AccountingTableXml, ColumnWidths)
{
    TQVKAccountingTable *t = LoadTable(QStringLiteral("><columns><col width=\"110\" widthm=\"3\"/><col widthm=\"2.5\" "
                                                      "format=\"#.##\"/><col width=\"0\" widthm=\"4\"/>"
                                                      "<col width=\"-5\"/></columns>"));
    ASSERT_TRUE(t);
    ASSERT_EQ(t->GetColCount(), 4);
    EXPECT_DOUBLE_EQ(t->GetColumn(0)->WidthM, 10);
    EXPECT_DOUBLE_EQ(t->GetColumn(1)->WidthM, 2.5);
    EXPECT_DOUBLE_EQ(t->GetColumn(2)->WidthM, 4);
    EXPECT_DOUBLE_EQ(t->GetColumn(3)->WidthM, 15);
    const QString xml = Written(t);
    EXPECT_TRUE(xml.contains("<columns><col widthm=\"10\"/><col widthm=\"2.5\" format=\"#.##\"/><col widthm=\"4\"/>"
                             "<col widthm=\"15\"/></columns>"))
        << xml.toStdString();
    // The leading space matters: "borderwidth=" is written for the table and would match a plain
    // "width=". The old attribute is read but not written, having been converted to "widthm".
    EXPECT_FALSE(xml.contains(" width=")) << xml.toStdString();
}

// A cell has at most one Master, while a master may hold several links. Commas, spaces and quotes
// all separate addresses, letter case is ignored, and a link may point forward, as from A2 to B2,
// or back, as from C3 to C1.
TEST_F(AccountingTableXml, LinksAreResolvedAndTheLastMasterWins)
{
    TQVKAccountingTable *t = LoadTable(QStringLiteral(
        "><columns><col/><col/><col/></columns><rows>"
        "<row><cell text=\"1\"/><cell text=\"2\"/><cell text=\"3\"/></row>"
        "<row><cell text=\"a\" links=\"B2, C2\"/><cell text=\"b\"/><cell text=\"c\"/></row>"
        "<row><cell text=\"x\" links='\"b2\" Z 9A A0 A9 D1 B3'/><cell/><cell text=\"y\" links=\",,C1,,\"/></row>"
        "</rows>"));
    ASSERT_TRUE(t);
    TQVKAccountingCell *a2 = Cell("A2"), *b2 = Cell("B2"), *c2 = Cell("C2"), *a3 = Cell("A3"), *c3 = Cell("C3");
    // A3 took B2 from A2; Z (too short), 9A (bad letter), A0 and A9 (no
    // such row), D1 (no such column) and B3 (empty slot) make no link.
    ASSERT_EQ(a2->GetLinkCount(), 1);
    EXPECT_EQ(a2->GetLink(0), c2);
    EXPECT_EQ(c2->Master, a2);
    ASSERT_EQ(a3->GetLinkCount(), 1);
    EXPECT_EQ(a3->GetLink(0), b2);
    EXPECT_EQ(b2->Master, a3);
    // The empty entries between the commas of ",,C1,," are skipped without an error, leaving a
    // single link.
    ASSERT_EQ(c3->GetLinkCount(), 1);
    EXPECT_EQ(c3->GetLink(0), Cell("C1"));
    // "links" is written from the links in force.
    const QString xml = Written(t);
    // A2 was read with "B2, C2" but has lost B2 to A3, so writing the original text back would
    // bring the lost link to life again. A3's list likewise shrinks to the one address that
    // resolved, now in upper case.
    EXPECT_TRUE(xml.contains("<cell text=\"a\" links=\"C2\"/>")) << xml.toStdString();
    EXPECT_TRUE(xml.contains("<cell text=\"x\" links=\"B2\"/>")) << xml.toStdString();

    // A freed cell leaves no link behind in either direction.
    t->GetRow(1)->Cells.SetItem(2, nullptr);
    // Emptying the slot destroyed C2, so c2 dangles from here on and the check goes through its
    // master. The next step does the reverse: it destroys the master A3 and looks at the linked
    // cell B2, after which a3 must not be used either.
    EXPECT_EQ(a2->GetLinkCount(), 0);
    t->GetRow(2)->Cells.SetItem(0, nullptr);
    EXPECT_EQ(b2->Master, nullptr);
}

// The text order is top, left, bottom, right, but the struct is initialised as left, top, right,
// bottom. So "1,2,3,4" becomes {2, 1, 4, 3}, and the -3 of "0,0,-3,0" is the bottom edge, last in
// the struct.
TEST_F(AccountingTableXml, BordersReadTopLeftBottomRight)
{
    const struct
    {
        const char *Text;
        TQVKCellBorder Border;
    } cases[] = {
        {"0,0,-3,0", {0, 0, 0, -3}},
        {"1,2,3,4", {2, 1, 4, 3}},
        {" 1 , 2 , 3 , 4 ", {2, 1, 4, 3}},
        {"1000000,-2147483648,2147483647,0", {-2147483648, 1000000, 0, 2147483647}},
    };
    for (const auto &c : cases) {
        TQVKAccountingTable *t = LoadTable(
            QStringLiteral("><columns><col/></columns><rows><row><cell text=\"a\" border=\"%1\"/></row></rows>")
                .arg(QString::fromUtf8(c.Text)));
        ASSERT_TRUE(t) << c.Text;
        EXPECT_EQ(Cell("A1")->Border, c.Border) << c.Text;
        // Strips the 9 characters of "<acctable" and the 11 of "</acctable>" from the written
        // element, since LoadTable puts both back along with the name. The second load must then
        // give the same border, which shows that reader and writer agree on the order of the
        // edges.
        TQVKAccountingTable *again = LoadTable(Written(t).mid(9).chopped(11).prepend(QLatin1Char(' ')));
        ASSERT_TRUE(again) << c.Text;
        EXPECT_EQ(Cell("A1")->Border, c.Border) << c.Text;
    }
    TQVKAccountingTable *t = LoadTable(
        QStringLiteral("><columns><col/></columns><rows><row><cell text=\"a\" border=\"0,0,-3,0\"/></row></rows>"));
    EXPECT_TRUE(Written(t).contains("<cell text=\"a\" border=\"0,0,-3,0\"/>"));
}

// Too few numbers, letters, too many numbers and a value beyond 32 bits are all treated alike. The
// whole table is given up, not just the border or the cell.
TEST_F(AccountingTableXml, AMalformedBorderDropsTheTableWithAWarning)
{
    for (const char *border : {"1,2,3", "a,b,c,d", "1,2,3,4,5", "99999999999,0,0,0"}) {
        // Cleared on each pass so that a warning left by the previous border cannot satisfy the
        // check for this one.
        Problem.LoadMessages.reset();
        Load(
            QStringLiteral(
                "<acctable name=\"t\"><columns><col/></columns><rows><row><cell text=\"a\" border=\"%1\"/></row></rows>"
                "</acctable>"
                "<acctable name=\"u\"/>")
                .arg(QString::fromUtf8(border)));
        EXPECT_FALSE(Table()) << border;
        // The table after the bad one must still load: the error is contained to one object and
        // does not end the reading of the problem.
        EXPECT_TRUE(Table(QStringLiteral("u"))) << border;
        ASSERT_TRUE(Problem.LoadMessages) << border;
        EXPECT_TRUE(Problem.LoadMessages->join('\n').contains("[Warning] ")) << border;
    }
}

// The reader does not clamp sizes, so code that lays out or draws a table has to cope with the
// full 32-bit range, negative spans and widths included.
TEST_F(AccountingTableXml, ExtremeSizesAreKeptAsRead)
{
    TQVKAccountingTable *t = LoadTable(
        QStringLiteral(" borderwidth=\"-2147483648\" dlgw=\"2147483647\"><columns><col width=\"2147483647\"/></columns>"
                       "<rows><row><cell text=\"a\" indent=\"2147483647\" colspan=\"-2147483648\"/></row></rows>"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->BorderWidth, std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(Cell("A1")->Indent, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(Cell("A1")->ColSpan, std::numeric_limits<std::int32_t>::min());
    // The division by 11 is done in floating point, so the largest integer width neither overflows
    // nor gets rounded to a whole number.
    EXPECT_DOUBLE_EQ(t->GetColumn(0)->WidthM, 2147483647 / 11.0);
    const QString xml = Written(t);
    EXPECT_TRUE(xml.contains("indent=\"2147483647\" colspan=\"-2147483648\"")) << xml.toStdString();
}

TEST_F(AccountingTableXml, TablesBeyondTheSizeLimitFailToRead)
{
    // Many columns and many empty rows cost a few bytes of XML each but a
    // slot per pair: the reader stops before the slots fill the memory.
    QString cols, rows;
    for (int i = 0; i < 2000; ++i)
        cols += QStringLiteral("<col/>");
    for (int i = 0; i < 600; ++i)
        rows += QStringLiteral("<row/>");
    // 2000 columns by 600 rows make 1,200,000 slots, above the limit of 1,000,000, while 2000
    // columns alone stay far below 65535. It is therefore the product that trips the check here,
    // not the column count.
    Load(QStringLiteral("<acctable name=\"t\"><columns>") + cols + QStringLiteral("</columns><rows>") + rows
         + QStringLiteral("</rows></acctable>"));
    EXPECT_FALSE(Table());
    ASSERT_TRUE(Problem.LoadMessages);
    EXPECT_TRUE(Problem.LoadMessages->join('\n').contains("more than 65535 columns or 1000000 cells"));
}

// Item numbers count from zero, so "listitem" 1 is the second item, "Sales". Names may repeat when
// case is ignored, and the first match is used: "Acc" finds "acc", and the later "ACC" with its
// "Other" is never reached.
TEST_F(AccountingTableXml, PickLists)
{
    TQVKAccountingTable *t = LoadTable(QStringLiteral(
        "><lists><list name=\"acc\"><item text=\"Cash\"/><item text=\"Sales\"/></list>"
        "<list name=\"ACC\"><item text=\"Other\"/></list><list/></lists>"
        "<columns><col/><col/><col/></columns><rows><row><cell type=\"lookup\" list=\"Acc\" listitem=\"1\"/>"
        "<cell type=\"lookup\" list=\"acc\" listitem=\"2\"/><cell type=\"lookup\" list=\" \" listitem=\"0\"/>"
        "</row></rows>"));
    ASSERT_TRUE(t);
    ASSERT_EQ(t->GetPickListCount(), 3);
    EXPECT_EQ(t->GetPickList(1)->Name, "ACC");
    EXPECT_EQ(t->GetPickList(2)->Name, ""); // renamed to its (absent) "name"
    QString s;
    Cell("A1")->GetListItemText(s);
    EXPECT_EQ(s, "Sales"); // the first list of that name, case ignored
    Cell("B1")->GetListItemText(s);
    // The string still held "Sales" from the call before, so an item number past the end must
    // clear the output and not leave it untouched.
    EXPECT_EQ(s, ""); // no such item
    // A blank list name means no list. It must not match the third list, whose own name is empty.
    EXPECT_EQ(Cell("C1")->GetPickList(), nullptr);

    // New lists take the smallest free number.
    TQVKAccountingTable fresh(nullptr);
    EXPECT_EQ(fresh.GetPickList(fresh.AddPickList())->Name, "List1");
    EXPECT_EQ(fresh.GetPickList(fresh.AddPickList())->Name, "List2");
    fresh.GetPickList(0)->Name = QStringLiteral("Accounts");
    // Renaming the first list freed "List1" while "List2" is still in use, so the next two
    // additions get "List1" and then "List3". Numbering by the count of lists would have produced
    // "List3" first.
    EXPECT_EQ(fresh.GetPickList(fresh.AddPickList())->Name, "List1");
    EXPECT_EQ(fresh.GetPickList(fresh.AddPickList())->Name, "List3");
}

// Parsing has three outcomes: true for a well-formed address, false for text shorter than two
// characters, and an exception for anything malformed. "A0" is well formed yet gives row -1, so
// callers must check the range themselves. Rows count from 1 in the text and from 0 in the result:
// "c12" is column 2, row 11.
TEST_F(AccountingTableXml, CellAddresses)
{
    const struct
    {
        const char *Text;
        bool Address;
        int Col;
        int Row;
    } good[] = {{"A1", true, 0, 0},  {"c12", true, 2, 11}, {"Z99", true, 25, 98},
                {"A0", true, 0, -1}, {"", false, 0, 0},    {"B", false, 0, 0}};
    for (const auto &c : good) {
        int col = 0, row = 0;
        EXPECT_EQ(ParseCellAddress(QString::fromUtf8(c.Text), col, row), c.Address) << c.Text;
        EXPECT_EQ(col, c.Col) << c.Text;
        EXPECT_EQ(row, c.Row) << c.Text;
    }
    const struct
    {
        const char *Text;
        const char *Message;
    } bad[] = {{"9A", "First character of cell address must be A-Z"},
               {"@1", "First character of cell address must be A-Z"},
               {"AB", "Invalid cell row number"},
               {"A1.5", "Invalid cell row number"},
               {"A99999999999", "Invalid cell row number"}};
    for (const auto &c : bad) {
        int col = 0, row = 0;
        try {
            ParseCellAddress(QString::fromUtf8(c.Text), col, row);
            // Reports a missing exception without throwing, so the loop goes on to the remaining
            // addresses.
            ADD_FAILURE() << c.Text << " parsed";
        } catch (const Exception &e) {
            EXPECT_EQ(e.Message, QString::fromUtf8(c.Message)) << c.Text;
        }
    }
    EXPECT_EQ(CellAddressToText(0, 0), "A1");
    EXPECT_EQ(CellAddressToText(2, 11), "C12");
}

// Traces one cell through insertions. It starts at A1; a column added at 0 pushes it to B1; a row
// added at -1 is appended and leaves it there; a row added at 0 pushes it down to B2.
TEST_F(AccountingTableXml, StructureOperations)
{
    TQVKAccountingTable t(nullptr);
    t.GetRow(0)->Cells.SetItem(0, new TQVKAccountingCell(t.GetRow(0)));
    t.GetCell(0, 0)->Text = QStringLiteral("a");
    t.AddColumn(0); // before the cell
    t.AddRow(-1);
    t.AddRow(0);
    ASSERT_EQ(t.GetColCount(), 2);
    ASSERT_EQ(t.GetRowCount(), 3);
    EXPECT_EQ(Occupied(&t), "B2=a");
    // The flat index runs row by row: row 1 times 2 columns plus column 1 gives 3.
    EXPECT_EQ(t.GetCellByIndex(3), t.GetCell(1, 1));
    EXPECT_EQ(t.GetCell(1, 1)->GetColIndex(), 1);
    EXPECT_EQ(t.GetCell(1, 1)->GetRowIndex(), 1);
    // Counts slots, empty ones included: 2 columns by 3 rows, though one cell exists.
    EXPECT_EQ(t.GetCellCount(), 6);
    EXPECT_FALSE(t.HasInputCells());
    t.GetCell(1, 1)->CellType = actInputList;
    EXPECT_TRUE(t.HasInputCells());
    // The two lookups differ outside the table: GetCell throws, FindCell returns null. For an
    // empty slot inside the table GetCell also returns null, so its result still needs a check.
    EXPECT_THROW(t.GetCell(2, 0), Exception);
    EXPECT_EQ(t.FindCell(2, 0), nullptr);
}

TEST_F(AccountingTableXml, EveryAttributeRoundTripsInOrder)
{
    // Cells in the writer's attribute order; the document written back is
    // the document read.
    const QString body = QStringLiteral(
        "<acctable comments=\"c\" points=\"4\" maxtries=\"2\" dlgw=\"300\" dlgh=\"200\" format=\"#,###.##\" "
        "allowdollar=\"1\" allownegparen=\"1\" backcolor=\"clYellow\" bordercolor=\"$00102030\" borderwidth=\"2\">"
        "<solution><expr>1</expr></solution>"
        "<lists><list name=\"accounts\"><item text=\"Cash\"/><item text=\"Sales &amp; ~x\"/></list>"
        "<list name=\"empty\"/></lists>"
        "<columns><col widthm=\"12.5\" format=\"$#,###\"/><col widthm=\"15\"/><col widthm=\"7\"/></columns>"
        "<rows>"
        "<row><cell type=\"inputlist\" list=\"accounts\" listitem=\"1\" group=\"g\" indent=\"2\" "
        "conditionalindent=\"1\" underline=\"double\" bold=\"1\" italic=\"1\" align=\"Center\" showell=\"1\" "
        "format=\"#.#\" fill=\"clAqua\" bordercolor=\"clRed\" colspan=\"2\" border=\"0,0,-3,0\" links=\"B2,C2\"/>"
        "<cell/><cell type=\"lookup\" list=\"accounts\" listitem=\"0\"/></row>"
        "<row><cell text=\"Total\" underline=\"single\" align=\"Right\"/>"
        "<cell type=\"inputfield\" text=\"~x*2\" isnumber=\"1\" ignorenegative=\"1\"/>"
        "<cell type=\"inputfield\" text=\"5\"/></row>"
        "</rows></acctable>");
    // Position 10 is just past "<acctable ", so the name becomes the first attribute. A copy is
    // changed because insert works in place and body is needed intact for the comparison, where
    // the element is written without a name.
    Load(Var(QStringLiteral("x"), QStringLiteral("3")) + QString(body).insert(10, QStringLiteral("name=\"t\" ")));
    TQVKAccountingTable *t = Table();
    ASSERT_TRUE(t);
    EXPECT_EQ(Written(t), body);
    // The whole problem writes the same element again.
    const QByteArray saved = Problem.SaveToBytes();
    // The saved problem may have white space between elements, which is collapsed before searching
    // for the compact text.
    EXPECT_TRUE(QString::fromUtf8(saved)
                    .replace(QRegularExpression(QStringLiteral(">\\s+<")), QStringLiteral("><"))
                    .contains(QString(body).insert(10, QStringLiteral("name=\"t\" "))))
        << saved.toStdString();
    EXPECT_FALSE(Problem.LoadMessages && !Problem.LoadMessages->isEmpty());
}

TEST_F(AccountingTableXml, FieldsThatDoNotBelongToAKindAreNotWritten)
{
    // "text" only for text and number cells; "list", "listitem" and
    // "group" only for list cells; a blank group not at all.
    TQVKAccountingTable *t = LoadTable(QStringLiteral(
        "><columns><col/><col/><col/></columns><rows><row>"
        "<cell type=\"lookup\" text=\"gone\" list=\"l\" listitem=\"-4\" group=\" g \"/>"
        "<cell type=\"TEXT\" list=\"l\" listitem=\"3\" group=\"g\" underline=\"wavy\" align=\"justify\"/>"
        "<cell type=\"inputlist\" group=\"   \"/>"
        "</row></rows>"));
    ASSERT_TRUE(t);
    // The lookup cell loses its text and its negative "listitem", and its group is trimmed from "
    // g " to "g". The unknown underline and alignment words are not written back.
    EXPECT_TRUE(Written(t).contains("<row><cell type=\"lookup\" list=\"l\" group=\"g\"/><cell/>"
                                    "<cell type=\"inputlist\"/></row>"))
        << Written(t).toStdString();
    // The second cell's fields differ from a new cell's, but none of them is
    // written for a text cell, so it reads back as an empty slot.
    EXPECT_FALSE(Cell("B1")->IsDefault());
}

TEST_F(AccountingTableXml, SavedAnswersRoundTripThroughTheAnswerState)
{
    const QString table = QStringLiteral(
        "<acctable name=\"t\"><lists><list name=\"l\"><item text=\"a\"/><item text=\"b\"/></list></lists>"
        "<columns><col/><col/><col/></columns><rows>"
        "<row><cell type=\"inputfield\" text=\"1\"/><cell type=\"inputlist\" list=\"l\" listitem=\"1\"/>"
        "<cell text=\"label\"/></row>"
        "<row><cell type=\"inputfield\" text=\"2\"/><cell type=\"inputlist\" list=\"l\" listitem=\"0\"/><cell/></row>"
        "</rows></acctable>");
    Load(table);
    TQVKAccountingTable *t = Table();
    ASSERT_TRUE(t);
    // The spaces and the comma are part of what is tested: a response is saved as typed, not as a
    // parsed number.
    Cell("A1")->Response = QStringLiteral(" 1,000 ");
    Cell("B1")->Choice = 1;
    TXmlDocument doc;
    TXmlNode root = doc.CreateElement(QStringLiteral("responses"));
    doc.SetDocumentElement(root);
    Problem.ObjectManager->SaveResponses(root);
    const QString xml = root.ToXml();
    // A2 has no response and is left out; B2 is saved with -1.
    EXPECT_TRUE(xml.contains("<cell value=\" 1,000 \" row=\"0\" col=\"0\"/><cell value=\"1\" row=\"0\" col=\"1\"/>"
                             "<cell value=\"-1\" row=\"1\" col=\"1\"/>"))
        << xml.toStdString();

    // Reloaded into a fresh problem, with entries that point outside the
    // table, at an empty slot, at a text cell, or carry garbage.
    Load(table);
    TQVKAccountingTable *u = Table();
    ASSERT_TRUE(u);
    // Set to a real choice first, so that the saved "-1" has something to overwrite. Without this,
    // the check at the end could pass on a new table's starting value alone.
    Cell("B2")->Choice = 0;
    TXmlNode data = root.FirstChild();
    ASSERT_TRUE(data);
    // The entries are appended after the good ones, so any that wrongly applied would win. If a
    // missing or unreadable row were taken as 0, for instance, the "9" would replace the " 1,000 "
    // in A1.
    for (const char *extra :
         {"row=\"0\" col=\"2\" value=\"x\"", "row=\"1\" col=\"2\" value=\"x\"", "row=\"5\" col=\"0\" value=\"9\"",
          "row=\"-1\" col=\"0\" value=\"9\"", "row=\"x\" col=\"y\" value=\"9\"", "col=\"0\" value=\"9\""}) {
        TXmlNode cell = data.AppendElement(QStringLiteral("cell"));
        const QStringList parts = QString::fromUtf8(extra).split(' ');
        // Splits name from value at the first "=" and drops the quotes. The earlier split on
        // spaces works because none of these values contains one.
        for (const QString &part : parts)
            cell.SetAttribute(part.section('=', 0, 0), part.section('=', 1).remove('"'));
    }
    data.AppendElement(QStringLiteral("other")).SetAttribute(QStringLiteral("row"), QStringLiteral("0"));
    Problem.ObjectManager->LoadResponses(root);
    EXPECT_EQ(Cell("A1")->Response, " 1,000 ");
    EXPECT_EQ(Cell("B1")->Choice, 1);
    EXPECT_EQ(Cell("A2")->Response, "");
    EXPECT_EQ(Cell("B2")->Choice, -1); // "-1" restores nothing chosen
    EXPECT_EQ(Cell("C1")->Text, "label");
}

TEST_F(AccountingTableXml, CollectTextsGivesEveryTemplate)
{
    TQVKAccountingTable *t = LoadTable(
        QStringLiteral(" format=\" (#,###) \"><columns><col format=\" #.# \"/><col format=\"  \"/></columns>"
                       "<rows><row><cell text=\"a\" format=\" $#\"/><cell text=\"b\" format=\" \"/></row></rows>"));
    ASSERT_TRUE(t);
    QStringList texts;
    t->CollectTexts(texts);
    // The order is table, columns, cells. Column and cell formats are trimmed and left out when
    // blank, while the table's own format keeps its spaces.
    EXPECT_EQ(texts, QStringList({" (#,###) ", "#.#", "$#"}));
}

TEST_F(AccountingTableXml, ClearEmptiesTheTable)
{
    TQVKAccountingTable *t =
        LoadTable(QStringLiteral("><lists><list name=\"l\"/></lists><columns><col/><col/></columns>"
                                 "<rows><row><cell text=\"a\" links=\"B1\"/><cell text=\"b\"/></row></rows>"));
    ASSERT_TRUE(t);
    // FailingCell points at a cell that Clear destroys, so Clear must reset it as well. Cleared
    // also means no rows and no columns at all, unlike a new table, which starts with one of each.
    t->FailingCell = Cell("A1");
    t->Clear();
    EXPECT_EQ(t->GetColCount(), 0);
    EXPECT_EQ(t->GetRowCount(), 0);
    EXPECT_EQ(t->GetPickListCount(), 0);
    EXPECT_EQ(t->FailingCell, nullptr);
}

TEST_F(AccountingTableXml, SeedProblemsLoadAsAPlayWould)
{
    // A file that cannot be opened is recorded as a failure but does not stop the test; the load
    // then gets empty data.
    const auto read = [](const char *Name) {
        QFile file(QStringLiteral(LEDGERLY_TEST_DATA "/../fuzz/corpus/problem/") + QString::fromLatin1(Name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << Name;
        return file.readAll();
    };
    // A full journal loads without a message, and what it writes reads back
    // to the same element.
    Problem.LoadFromStream(read("acctable_journal.qvk"));
    // The message text is evaluated only when the expectation fails, and that requires a non-null
    // list, so the dereference is sound.
    EXPECT_FALSE(Problem.LoadMessages && !Problem.LoadMessages->isEmpty())
        << Problem.LoadMessages->join('\n').toStdString();
    TQVKAccountingTable *t = Table(QStringLiteral("journal"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->GetMsgWrongCount(), 1);
    EXPECT_EQ(Cell("B1", t)->GetLinkCount(), 2);
    // Kept as text because the reload on the next line replaces the problem's objects; the table
    // is looked up again by name afterwards.
    const QString written = Written(t);
    Problem.LoadFromStream(Problem.SaveToBytes());
    ASSERT_TRUE(Table(QStringLiteral("journal")));
    EXPECT_EQ(Written(Table(QStringLiteral("journal"))), written);

    // Malformed borders drop their tables, each with a warning.
    Problem.LoadMessages.reset();
    Problem.LoadFromStream(read("acctable_bad_border.qvk"));
    EXPECT_FALSE(Table(QStringLiteral("broken")));
    EXPECT_FALSE(Table(QStringLiteral("short")));
    EXPECT_TRUE(Table(QStringLiteral("kept")));
    ASSERT_TRUE(Problem.LoadMessages);
    EXPECT_EQ(Problem.LoadMessages->filter(QStringLiteral("[Warning] ")).size(), 2);

    // Hostile sizes and addresses load, check and show without a fault.
    Problem.LoadFromStream(read("acctable_hostile.qvk"));
    // Evaluated before the check, so that cells holding expressions are compared after the
    // problem's variables have been given values.
    Problem.ObjectManager->EvaluateAll();
    TQVKAccountingTable *h = Table();
    ASSERT_TRUE(h);
    EXPECT_EQ(h->GetColCount(), 3);
    // No grid is passed, so the check has to work for a table without a control.
    TQVKControlInfo info = Info(h);
    EXPECT_EQ(h->CheckAnswer(&info), 5);
    // There is nothing to compare here: the loop passes if each slot can be displayed in all three
    // modes without an exception or a crash.
    for (int r = 0; r < h->GetRowCount(); ++r)
        for (int c = 0; c < h->GetColCount(); ++c)
            for (TQVKAcctDisplayMode m :
                 {TQVKAcctDisplayMode::Interactive, TQVKAcctDisplayMode::Output, TQVKAcctDisplayMode::Response})
                h->GetCellDisplay(c, r, m);
}
