// The grid: spans in geometry, hit testing and painting; the current cell
// moved by keys, clicks and Tab, with SelectCell able to refuse; the wheel;
// the frame; leaving the grid by keyboard.

#include "KVGridFixture.h"

#include <QImage>
#include <QWheelEvent>

TEST_F(KVGridTest, CellRectsCoverSpansOverExistingColumnsOnly)
{
    struct Case
    {
        TCell Cell;
        QRect Rect;
    } cases[] = {
        {{0, 1}, QRect(0, 21, 50, 20)},
        {{1, 1}, QRect(51, 21, 152, 20)}, // columns 1-3 and the two lines inside
        {{4, 1}, QRect(204, 21, 50, 20)}, // right of the span, at its own column
        {{4, 2}, QRect(204, 42, 101, 20)}, // span 2 reaching the last column
        {{3, 3}, QRect(153, 63, 152, 20)}, // span 4 from column 3: only 3-5 exist
        {{2, 4}, QRect(102, 84, 50, 20)}, // span 0 counts as 1
        {{3, 0}, QRect(153, 0, 50, 20)}, // fixed row
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "cell " << c.Cell.first << "," << c.Cell.second);
        EXPECT_EQ(Grid->CellRect(c.Cell.first, c.Cell.second), c.Rect);
    }
}

TEST_F(KVGridTest, HitTestingMapsCoveredColumnsToTheSpansFirstColumn)
{
    struct Case
    {
        QPoint At;
        TGridCoord Cell;
    } cases[] = {
        {Middle(1, 1), {1, 1}},
        {Middle(2, 1), {1, 1}},
        {Middle(3, 1), {1, 1}},
        {Middle(4, 1), {4, 1}},
        {Middle(5, 2), {4, 2}},
        {Middle(5, 3), {3, 3}},
        {Middle(3, 4), {3, 4}}, // right of a span-0 cell nothing shifts
        {QPoint(50, 25), {0, 1}}, // the grid line right of a cell belongs to it
        {QPoint(-1, 25), {-1, -1}},
        {QPoint(20, 200), {-1, -1}},
        {QPoint(400, 25), {-1, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << c.At.x() << "," << c.At.y());
        EXPECT_EQ(Grid->MouseCoord(c.At.x(), c.At.y()), c.Cell);
    }
}

TEST_F(KVGridTest, EachSpanIsPaintedOnceRowByRow)
{
    Grid->Drawn.clear();
    Grid->repaint();
    std::vector<TCell> order;
    std::map<TCell, QRect> rects;
    for (const auto &[cell, rect] : Grid->Drawn) {
        order.push_back(cell);
        rects[cell] = rect;
    }
    const std::vector<TCell> expected = {
        {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, //
        {0, 1}, {1, 1}, {4, 1}, {5, 1},                 //
        {0, 2}, {1, 2}, {2, 2}, {3, 2}, {4, 2},         //
        {0, 3}, {1, 3}, {2, 3}, {3, 3},                 //
        {0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}, {5, 4},
    };
    EXPECT_EQ(order, expected);
    EXPECT_EQ(rects[TCell(1, 1)], Grid->CellRect(1, 1));
    EXPECT_EQ(rects[TCell(3, 3)].right(), 304); // stops at the last column's edge
}

TEST_F(KVGridTest, NoGridLineIsDrawnInsideASpan)
{
    Grid->Drawn.clear();
    QImage shot = Grid->grab().toImage();
    // Column 1's right line is inside row 1's span but shows on row 2.
    EXPECT_EQ(shot.pixelColor(101, 30), Grid->Color);
    EXPECT_EQ(shot.pixelColor(101, 50), Grid->GridLineColor);
}

TEST_F(KVGridTest, InvalidateCellRepaintsTheWholeSpan)
{
    QApplication::processEvents();
    Grid->LastPaint = QRect();
    Grid->InvalidateCell(1, 1);
    QApplication::processEvents();
    EXPECT_TRUE(Grid->LastPaint.contains(Grid->CellRect(1, 1))) << Grid->LastPaint.width();
}

// Each case starts on a cell placed by the program, presses keys on the
// grid, and names where the current cell ends.
TEST_F(KVGridTest, KeysMoveTheCurrentCellAndLandOnSpanStarts)
{
    struct Case
    {
        const char *Name;
        TCell Start;
        std::vector<std::pair<int, Qt::KeyboardModifiers>> Keys;
        TCell End;
        std::set<TCell> Refused;
    } cases[] = {
        {"Right skips the span", {1, 1}, {{Qt::Key_Right, {}}}, {4, 1}, {}},
        {"Right onto a span", {0, 1}, {{Qt::Key_Right, {}}}, {1, 1}, {}},
        {"Left from after a span lands on its start", {4, 1}, {{Qt::Key_Left, {}}}, {1, 1}, {}},
        {"Right at a span reaching the last column stays", {4, 2}, {{Qt::Key_Right, {}}}, {4, 2}, {}},
        {"...also when covered columns are refused", {4, 2}, {{Qt::Key_Right, {}}}, {4, 2}, {{5, 2}}},
        {"Right at the last column stays", {5, 1}, {{Qt::Key_Right, {}}}, {5, 1}, {}},
        {"Left at the first column stays", {0, 1}, {{Qt::Key_Left, {}}}, {0, 1}, {}},
        {"Down into a span", {4, 2}, {{Qt::Key_Down, {}}}, {3, 3}, {}},
        {"Up stops below the fixed row", {4, 1}, {{Qt::Key_Up, {}}}, {4, 1}, {}},
        {"Down refused stays", {2, 2}, {{Qt::Key_Down, {}}}, {2, 2}, {{2, 3}}},
        {"Right through a span-0 cell", {1, 4}, {{Qt::Key_Right, {}}, {Qt::Key_Right, {}}}, {3, 4}, {}},
        {"End maps the last column to its span", {1, 2}, {{Qt::Key_End, {}}}, {4, 2}, {}},
        {"Home", {4, 2}, {{Qt::Key_Home, {}}}, {0, 2}, {}},
        {"Ctrl+End", {0, 1}, {{Qt::Key_End, Qt::ControlModifier}}, {5, 4}, {}},
        {"Ctrl+Home", {5, 4}, {{Qt::Key_Home, Qt::ControlModifier}}, {0, 1}, {}},
        {"PgDn goes a page and stops at the last row", {0, 1}, {{Qt::Key_PageDown, {}}}, {0, 4}, {}},
        {"PgUp", {0, 4}, {{Qt::Key_PageUp, {}}}, {0, 1}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Grid->Refused = c.Refused;
        Grid->Place(c.Start.first, c.Start.second);
        for (auto [k, m] : c.Keys)
            Key(k, m);
        EXPECT_EQ(Grid->Current(), c.End);
    }
}

TEST_F(KVGridTest, EveryMoveAsksSelectCellFirst)
{
    Grid->Place(0, 1);
    Grid->Asked.clear();
    Key(Qt::Key_Right);
    ASSERT_EQ(Grid->Asked, std::vector<TCell>{TCell(1, 1)});
    Grid->Refused = {{4, 2}};
    Grid->Asked.clear();
    Click(Middle(5, 2)); // a covered column: the span's first column is asked
    EXPECT_EQ(Grid->Asked, std::vector<TCell>{TCell(4, 2)});
    EXPECT_EQ(Grid->Current(), TCell(1, 1));
}

TEST_F(KVGridTest, ClicksOnCoveredColumnsSelectTheSpan)
{
    struct Case
    {
        QPoint At;
        TCell Cell;
    } cases[] = {{Middle(2, 1), {1, 1}}, {Middle(3, 1), {1, 1}}, {Middle(5, 2), {4, 2}}, {Middle(4, 1), {4, 1}}};
    for (const Case &c : cases) {
        Grid->Place(0, 4);
        Click(c.At);
        EXPECT_EQ(Grid->Current(), c.Cell);
    }
    Click(Middle(2, 0)); // the fixed row is never current
    EXPECT_EQ(Grid->Current(), TCell(4, 1));
}

TEST_F(KVGridTest, TabWalksTabStopsWhenTheOwnerNamesNoCell)
{
    Grid->SetOptions(Grid->Options() | goTabs);
    struct Case
    {
        const char *Name;
        TCell Start;
        bool Back;
        TCell End;
    } cases[] = {
        {"over the span", {1, 1}, false, {4, 1}},
        {"to the next row", {5, 1}, false, {0, 2}},
        {"from the last cell to the first", {5, 4}, false, {0, 1}},
        {"from a span reaching the last column", {4, 2}, false, {0, 3}},
        {"back to a span's start", {4, 1}, true, {1, 1}},
        {"back to the previous row", {0, 2}, true, {5, 1}},
        {"back from the first cell to the last", {0, 1}, true, {5, 4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Grid->Place(c.Start.first, c.Start.second);
        Key(c.Back ? Qt::Key_Backtab : Qt::Key_Tab, c.Back ? Qt::ShiftModifier : Qt::NoModifier);
        EXPECT_EQ(Grid->Current(), c.End);
        EXPECT_EQ(QApplication::focusWidget(), Grid);
    }
    // A column without a tab stop is passed over.
    Grid->SetTabStops(0, false);
    Grid->Place(5, 1);
    Key(Qt::Key_Tab);
    EXPECT_EQ(Grid->Current(), TCell(1, 2));
}

TEST_F(KVGridTest, TabGoesWhereFindNextEditableCellSays)
{
    AlwaysEdit();
    std::vector<bool> asked;
    Grid->NextEditable = [&](bool Backward, int &ACol, int &ARow) {
        asked.push_back(Backward);
        ACol = Backward ? 0 : 3;
        ARow = 4;
        return true;
    };
    Grid->Place(1, 1);
    ASSERT_EQ(QApplication::focusWidget(), Grid->Editor());
    Key(Qt::Key_Tab); // from the editor
    EXPECT_EQ(Grid->Current(), TCell(3, 4));
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(Grid->Current(), TCell(0, 4));
    EXPECT_EQ(asked, (std::vector<bool>{false, true}));
    EXPECT_EQ(QApplication::focusWidget(), Grid->Editor());
    EXPECT_EQ(Grid->EditorClicks, 2); // each move landed on the editor's cell
}

// Ctrl+Tab leaves even a grid whose Tab wraps round its cells; without tab
// walking plain Tab leaves as well, from the grid or from its editor.
TEST_F(KVGridTest, CtrlTabLeavesTheGrid)
{
    struct Case
    {
        const char *Name;
        bool Walks;
        bool Editing;
        int K;
        Qt::KeyboardModifiers Mods;
        QWidget *Expected;
    } cases[] = {
        {"Ctrl+Tab from the editor", true, true, Qt::Key_Tab, Qt::ControlModifier, After},
        {"Ctrl+Shift+Tab from the editor", true, true, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, Before},
        {"Ctrl+Tab from the grid", true, false, Qt::Key_Tab, Qt::ControlModifier, After},
        {"Tab without tab walking", false, true, Qt::Key_Tab, Qt::NoModifier, After},
        {"Shift+Tab without tab walking", false, true, Qt::Key_Backtab, Qt::ShiftModifier, Before},
        {"Tab with tab walking stays", true, true, Qt::Key_Tab, Qt::NoModifier, nullptr},
    };
    Grid->NextEditable = [](bool, int &ACol, int &ARow) {
        ACol = 0;
        ARow = 1;
        return true;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TGridOptions o = goVertLine | goHorzLine;
        if (c.Walks)
            o |= goTabs;
        if (c.Editing)
            o |= goEditing | goAlwaysShowEditor;
        Grid->SetOptions(o);
        Grid->Place(2, 2);
        Grid->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), c.Editing ? static_cast<QWidget *>(Grid->Editor()) : Grid);
        Key(c.K, c.Mods);
        if (c.Expected)
            EXPECT_EQ(QApplication::focusWidget(), c.Expected);
        else
            EXPECT_TRUE(Grid->isAncestorOf(QApplication::focusWidget()));
    }
}

TEST_F(KVGridTest, EditorCellClickWhenAMoveOrAClickLandsOnTheEditorsCell)
{
    AlwaysEdit();
    Grid->Place(2, 2);
    const int before = Grid->EditorClicks;
    Key(Qt::Key_Right);
    EXPECT_EQ(Grid->EditorClicks, before + 1);
    Grid->Refused = {{4, 2}};
    Key(Qt::Key_Right); // refused: no move, no call
    EXPECT_EQ(Grid->EditorClicks, before + 1);
    Click(Middle(1, 3));
    EXPECT_EQ(Grid->Current(), TCell(1, 3));
    EXPECT_EQ(Grid->EditorClicks, before + 2);
    // Without an editor shown there is nothing to call.
    Grid->SetOptions(goVertLine | goHorzLine);
    Grid->Place(1, 3);
    Key(Qt::Key_Down);
    EXPECT_EQ(Grid->EditorClicks, before + 2);
}

TEST_F(KVGridTest, TheWheelNeverMovesTheCurrentCell)
{
    Grid->Place(2, 2);
    auto wheel = [&](int Delta) {
        QWheelEvent e(QPointF(Middle(2, 2)), QPointF(Grid->mapToGlobal(Middle(2, 2))), QPoint(), QPoint(0, Delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(Grid, &e);
        return e.isAccepted();
    };
    EXPECT_FALSE(wheel(-120)); // no handler: the page round the grid may scroll
    EXPECT_FALSE(wheel(120));
    EXPECT_EQ(Grid->Current(), TCell(2, 2));
    int downs = 0, ups = 0;
    Grid->OnMouseWheelDown = [&](Qt::KeyboardModifiers, const QPoint &, bool &Handled) { ++downs, Handled = true; };
    Grid->OnMouseWheelUp = [&](Qt::KeyboardModifiers, const QPoint &, bool &) { ++ups; };
    EXPECT_TRUE(wheel(-120));
    EXPECT_FALSE(wheel(120));
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(Grid->Current(), TCell(2, 2));
}

TEST_F(KVGridTest, TheFrameShrinksTheClientAreaAndShowsItsColour)
{
    Grid->resize(Grid->width() + 8, Grid->height() + 8); // room for every cell inside the frame
    Grid->SetBorderWidth(4);
    Grid->SetBorderColor(QColor(200, 0, 0));
    EXPECT_EQ(Grid->ClientWidth(), Grid->width() - 8);
    EXPECT_EQ(Grid->ClientHeight(), Grid->height() - 8);
    QImage shot = Grid->grab().toImage();
    const QColor red(200, 0, 0);
    for (QPoint p : {QPoint(0, 0), QPoint(3, 3), QPoint(Grid->width() - 1, Grid->height() - 1), QPoint(150, 2),
                     QPoint(Grid->width() - 4, 60)})
        EXPECT_EQ(shot.pixelColor(p), red) << p.x() << "," << p.y();
    // Inside the band the grid starts: the fixed row's fill at client (0, 0).
    EXPECT_EQ(shot.pixelColor(4, 4), Grid->FixedColor);
    // Clicks are measured from the inner corner.
    Grid->Place(0, 4);
    Click(Middle(2, 1));
    EXPECT_EQ(Grid->Current(), TCell(1, 1));
    Grid->SetBorderWidth(0);
    EXPECT_EQ(Grid->ClientWidth(), Grid->width());
}

TEST_F(KVGridTest, AResizeScrollsTheCurrentCellIntoViewAndTheEditorFollows)
{
    AlwaysEdit();
    Grid->Place(5, 4);
    Grid->resize(130, 50); // room for two columns and the fixed row and one more
    QApplication::processEvents();
    EXPECT_EQ(Grid->TopRow(), 4);
    EXPECT_EQ(Grid->LeftCol(), 4);
    QRect cell = Grid->CellRect(5, 4);
    EXPECT_TRUE(QRect(0, 0, Grid->ClientWidth(), Grid->ClientHeight()).contains(cell));
    EXPECT_EQ(Grid->Editor()->geometry(), cell);
    EXPECT_EQ(Grid->MouseCoord(cell.center().x(), cell.center().y()), (TGridCoord{5, 4}));
    Key(Qt::Key_Up); // column 5 of row 3 is covered: the span's start
    EXPECT_EQ(Grid->Current(), TCell(3, 3));
    EXPECT_EQ(Grid->LeftCol(), 3);
    EXPECT_EQ(Grid->Editor()->geometry(), Grid->CellRect(3, 3));
}
