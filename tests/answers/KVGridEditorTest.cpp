// The in-place editor and its pick list: which keys leave the editor for the
// grid, Enter's selection toggle, insets, and the list's keys, search,
// choice and closing.

#include "KVGridFixture.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScreen>

#include <algorithm>

// Drives the grid's in-place editor with key and mouse events and checks what the editor, the
// cells and the focus do. The constructor fills the cell texts and turns on the permanently shown
// editor, so each test begins in that state. A test calls EditAt to bring editor and focus to a
// cell, then sends events with Key, Type or Click. It reads the outcome from the editor and from
// the grid's records: Texts holds the cell contents and Written gains an entry with each
// SetEditText call. Texts is a plain map, so a test that changes it directly does so before the
// editor enters the cell.
class KVGridEditorTest : public KVGridTest
{
protected:
    KVGridEditorTest()
    {
        // Keys are column first, then row. Filling the map directly bypasses SetEditText, so
        // Written stays empty until an edit really goes through the grid.
        Grid->Texts = {{{2, 2}, "abcd"}, {{1, 2}, "left"}, {{3, 2}, "right"}, {{0, 2}, "Capital"}, {{0, 3}, ""}};
        AlwaysEdit();
    }
    // The editor on a cell, with the focus.
    QLineEdit *EditAt(int ACol, int ARow)
    {
        // The focus is moved only when it lies outside the grid. A test that ended on another
        // control is brought back this way, while an editor that already has the focus keeps it.
        QWidget *focus = QApplication::focusWidget();
        if (focus != Grid && !Grid->isAncestorOf(focus))
            Grid->setFocus();
        Grid->Place(ACol, ARow);
        QApplication::processEvents();
        // Key sends to the focus widget, so a test that went on without the focus in the editor
        // would be testing something else.
        EXPECT_EQ(QApplication::focusWidget(), Grid->Editor());
        return Grid->Editor();
    }
};

// Horizontal keys leave the editor only at the edges of its text (or with
// Ctrl); the vertical ones always do.
TEST_F(KVGridEditorTest, ArrowsLeaveTheEditorOnlyAtTheEdgesOfItsText)
{
    enum Sel { Caret, All };
    struct Case
    {
        // Cursor counts only for Caret cases; with All the whole text is selected and Cursor is
        // ignored. The expected cells follow the fixture's spans: End goes to (4, 2) because
        // column 5 is covered there, and Up from (2, 2) lands on (1, 1), the start of the span
        // over columns 1 to 3.
        const char *Name;
        int Cursor;
        Sel Selection;
        int K;
        Qt::KeyboardModifiers Mods;
        TCell Cell;  // the current cell after the key
        int After;   // the caret after the key when it stayed, else -1
    } cases[] = {
        {"Left inside the text", 2, Caret, Qt::Key_Left, {}, {2, 2}, 1},
        {"Left at the start", 0, Caret, Qt::Key_Left, {}, {1, 2}, -1},
        {"Left with all selected", 0, All, Qt::Key_Left, {}, {1, 2}, -1},
        {"Ctrl+Left inside the text", 2, Caret, Qt::Key_Left, Qt::ControlModifier, {1, 2}, -1},
        {"Home inside the text", 2, Caret, Qt::Key_Home, {}, {2, 2}, 0},
        {"Home at the start", 0, Caret, Qt::Key_Home, {}, {0, 2}, -1},
        {"Right inside the text", 2, Caret, Qt::Key_Right, {}, {2, 2}, 3},
        {"Right at the end", 4, Caret, Qt::Key_Right, {}, {3, 2}, -1},
        {"Right with all selected", 0, All, Qt::Key_Right, {}, {3, 2}, -1},
        {"End inside the text", 1, Caret, Qt::Key_End, {}, {2, 2}, 4},
        {"End at the end", 4, Caret, Qt::Key_End, {}, {4, 2}, -1},
        {"Up inside the text, into a span", 2, Caret, Qt::Key_Up, {}, {1, 1}, -1},
        {"Down inside the text", 2, Caret, Qt::Key_Down, {}, {2, 3}, -1},
        {"PgDn inside the text", 2, Caret, Qt::Key_PageDown, {}, {2, 4}, -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Every case starts again from (2, 2), whatever cell the one before ended on. None of the
        // keys edits, so the text is still "abcd".
        QLineEdit *e = EditAt(2, 2);
        ASSERT_EQ(e->text(), "abcd");
        if (c.Selection == All)
            e->selectAll();
        else
            e->setCursorPosition(c.Cursor);
        Key(c.K, c.Mods);
        EXPECT_EQ(Grid->Current(), c.Cell);
        if (c.After >= 0) {
            EXPECT_EQ(e->cursorPosition(), c.After);
        }
        EXPECT_EQ(QApplication::focusWidget(), Grid->Editor()); // the editor follows
        // For a cell without an entry, such as (4, 2), operator[] adds an empty string, which is
        // also what GetEditText returns for it.
        EXPECT_EQ(Grid->Editor()->text(), Grid->Texts[c.Cell]);
    }
}

TEST_F(KVGridEditorTest, EnterTogglesTheSelectionAndTypingGoesToTheCell)
{
    QLineEdit *e = EditAt(2, 2);
    e->setCursorPosition(1);
    // With only a caret in the text, Enter selects everything; the next Enter finds a selection
    // and removes it.
    Key(Qt::Key_Return);
    EXPECT_EQ(e->selectedText(), "abcd");
    Key(Qt::Key_Return);
    EXPECT_FALSE(e->hasSelectedText());
    EXPECT_EQ(Grid->Current(), TCell(2, 2)); // the grid does nothing on Enter
    EXPECT_TRUE(e->isVisible());

    // Sets the caret behind the "d" and leaves nothing selected, so the typed letter is appended
    // instead of replacing the text.
    e->setCursorPosition(4);
    Type("x");
    // The change reaches the cell as it is typed; neither Enter nor a move to another cell is
    // needed to store it.
    EXPECT_EQ(Grid->Texts[TCell(2, 2)], "abcdx");
    EXPECT_EQ(Grid->Written.back(), TCell(2, 2));
}

TEST_F(KVGridEditorTest, EscReachesTheGridsKeyPressAndTypesNothing)
{
    QLineEdit *e = EditAt(2, 2);
    std::vector<QChar> pressed;
    std::vector<int> down;
    // Key sends Escape without any text, yet the handler must receive the character \x1b. Left has
    // no character, so it shows up in OnKeyDown only.
    Grid->OnKeyPress = [&](QChar &K) {
        pressed.push_back(K);
        if (K == QChar(u'\x1b'))
            Grid->HideEditor(false); // as the accounting grid does
    };
    Grid->OnKeyDown = [&](int &K, Qt::KeyboardModifiers) { down.push_back(K); };
    // The expected "abcdz" also relies on the caret standing at the end, with nothing selected,
    // when the editor enters the cell. The Left that follows then has text to move through and
    // stays in the editor.
    Type("z");
    Key(Qt::Key_Left); // kept by the editor, shown to the key event too
    Key(Qt::Key_Escape);
    EXPECT_EQ(pressed, (std::vector<QChar>{QChar(u'z'), QChar(u'\x1b')}));
    EXPECT_EQ(down, (std::vector<int>{Qt::Key_Z, Qt::Key_Left, Qt::Key_Escape}));
    EXPECT_EQ(Grid->Texts[TCell(2, 2)], "abcdz");
    // Hiding the editor from inside its own key handler must hand the focus back to the grid, or
    // later keys would have no proper target.
    EXPECT_FALSE(e->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), Grid);
    EXPECT_FALSE(Grid->EditorMode());
}

TEST_F(KVGridEditorTest, ACellThatMayNotChangeRefusesEveryEdit)
{
    Grid->Modifiable = false;
    // Going to a neighbour first makes the next EditAt a real change of cell, so the editor enters
    // (2, 2) with Modifiable already false.
    Grid->Place(3, 2);
    QLineEdit *e = EditAt(2, 2);
    // With the caret at 2, Backspace would remove the "b" and Delete the "c", so either key would
    // show in the text if it were let through.
    e->setCursorPosition(2);
    Type("q");
    Key(Qt::Key_Backspace);
    Key(Qt::Key_Delete);
    EXPECT_EQ(e->text(), "abcd");
    EXPECT_TRUE(Grid->Written.empty());
    Key(Qt::Key_Right); // moving still works
    EXPECT_EQ(e->cursorPosition(), 3);
}

TEST_F(KVGridEditorTest, TheEditorSitsInsideItsCellByTheBordersAndNamesIt)
{
    // The values are taken as left, top, right and bottom: the cell at (51, 21) of 152 by 20
    // leaves an editor at (53, 24) of 146 by 12, since 2 + 4 comes off the width and 3 + 5 off the
    // height.
    Grid->Insets[TCell(1, 1)] = TCellBorders{2, 3, 4, 5};
    struct Case
    {
        // A column starts at its index times 51 and a row at its index times 21. Span 2 at (4, 2)
        // is 101 wide: two columns of 50 and the line between them. The name is the column's
        // letter and the row counted from 1.
        TCell Cell;
        QRect Rect;
        const char *Name;
    } cases[] = {
        {{1, 1}, QRect(51 + 2, 21 + 3, 152 - 6, 20 - 8), "B2"},
        {{2, 2}, QRect(102, 42, 50, 20), "C3"},
        {{4, 2}, QRect(204, 42, 101, 20), "E3"},
    };
    for (const Case &c : cases) {
        EditAt(c.Cell.first, c.Cell.second);
        EXPECT_EQ(Grid->Editor()->geometry(), c.Rect);
        EXPECT_EQ(Grid->Editor()->accessibleName(), c.Name);
    }
    // The 8 extra pixels equal a frame of 4 on both sides, so the client area keeps its size. The
    // editor, still on (4, 2), moves from (204, 42) to (208, 46).
    Grid->resize(Grid->width() + 8, Grid->height() + 8);
    Grid->SetBorderWidth(4); // the frame moves the editor with the client area
    EXPECT_EQ(Grid->Editor()->geometry(), QRect(208, 46, 101, 20));
    // Columns past Z take two letters: 26 is AA, so 27 is AB.
    EXPECT_EQ(TKVCustomGrid::CellName(27, 0), "AB1");
}

TEST_F(KVGridEditorTest, HideEditorWithForceHidesAnEditorNotYetShown)
{
    EditAt(2, 2);
    Grid->HideEditor(false);
    EXPECT_FALSE(Grid->Editor()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), Grid);
    // Hides the widget behind the grid's back, so that the forced call meets an editor that is
    // already invisible. F2 then proves that the grid can still open it.
    Grid->Editor()->setVisible(false);
    Grid->HideEditor(true);
    EXPECT_FALSE(Grid->Editor()->isVisible());
    Key(Qt::Key_F2);
    EXPECT_TRUE(Grid->Editor()->isVisible());
    EXPECT_TRUE(Grid->EditorMode());
}

// ---- the pick list

TEST_F(KVGridEditorTest, AltDownDropsTheListWithTheCellsItemAndTheFocusStays)
{
    // The cast holds because the fixture's CreateEditor makes a TKVInplaceEditList; column 0
    // answers esPickList.
    auto *e = static_cast<TKVInplaceEditList *>(EditAt(0, 2));
    EXPECT_EQ(e->EditStyle(), esPickList);
    Key(Qt::Key_Down, Qt::AltModifier);
    ASSERT_TRUE(e->ListVisible());
    TPopupListbox *list = e->PickList();
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(list->isWindow());
    // The list is a window of its own but does not take the focus, so its keys arrive through the
    // editor.
    EXPECT_EQ(QApplication::focusWidget(), e);
    EXPECT_EQ(list->currentItem()->text(), "Capital");
    EXPECT_EQ(list->count(), 5);
    EXPECT_GE(list->width(), e->width());
    // The list may be wider than its cell: the longest choice has to fit with room to spare.
    EXPECT_GT(list->width(), list->fontMetrics().horizontalAdvance("Accounts receivable"));
    EXPECT_EQ(list->height(), list->ItemHeight() * 5 + 4);
    EXPECT_GE(list->ItemHeight(), TPopupListbox::MinItemHeight);
    // The point (0, height) is the first pixel below the editor, so the list touches it without
    // overlapping.
    EXPECT_EQ(list->pos(), e->mapToGlobal(QPoint(0, e->height())));
    Key(Qt::Key_Up, Qt::AltModifier); // closes, taking the item
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(e->text(), "Capital");
    EXPECT_TRUE(Grid->Written.empty()); // nothing changed, nothing written

    // An empty cell selects no item; a limited row count gives the height.
    e->DropDownRows = 2;
    // The list pointer stays good here because the same editor and list serve each cell.
    EditAt(0, 3);
    Key(Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(list->currentItem(), nullptr);
    EXPECT_EQ(list->height(), list->ItemHeight() * 2 + 4);
}

TEST_F(KVGridEditorTest, EnterTakesTheChoiceEscAndFocusLossDoNot)
{
    struct Case
    {
        const char *Name;
        // Key is static and needs no capture, while After is a member of the fixture and needs
        // this.
        std::function<void()> Close;
        QString Text;
    } cases[] = {
        {"Enter", [] { Key(Qt::Key_Return); }, "Accounts payable"},
        {"Esc", [] { Key(Qt::Key_Escape); }, "Capital"},
        {"focus to another control", [this] { After->setFocus(); }, "Capital"},
        {"Alt+Up", [] { Key(Qt::Key_Up, Qt::AltModifier); }, "Accounts payable"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Grid->Texts[TCell(0, 2)] = "Capital";
        Grid->Written.clear();
        // Leaves the cell so that EditAt enters it afresh and loads the "Capital" just put back
        // into Texts; otherwise the editor could still hold the choice from the case before.
        Grid->Place(0, 1);
        auto *e = static_cast<TKVInplaceEditList *>(EditAt(0, 2));
        Key(Qt::Key_Down, Qt::AltModifier);
        // "Capital" is the second choice, so one Down goes to "Accounts payable". With the list
        // closed the same key would have moved the grid to the next row.
        Key(Qt::Key_Down); // the list takes the arrows while it shows
        EXPECT_EQ(e->PickList()->currentItem()->text(), "Accounts payable");
        EXPECT_EQ(Grid->Current(), TCell(0, 2));
        c.Close();
        EXPECT_FALSE(e->ListVisible());
        EXPECT_FALSE(e->PickList()->isVisible());
        EXPECT_EQ(e->text(), c.Text);
        EXPECT_EQ(Grid->Texts[TCell(0, 2)], c.Text);
        // A choice that is taken is written exactly once; a dropped one is not written at all, not
        // even as the old text.
        EXPECT_EQ(Grid->Written.size(), c.Text == "Capital" ? 0u : 1u);
        EXPECT_EQ(Grid->Current(), TCell(0, 2)); // Esc with the list open only closes it
    }
}

TEST_F(KVGridEditorTest, TypedLettersSearchTheListAndRestartAfterAPause)
{
    auto *e = static_cast<TKVInplaceEditList *>(EditAt(0, 2));
    qint64 now = 100000;
    // The list reads its time from this function, so pauses are simulated by raising now and the
    // test never waits.
    e->PickList()->NowMs = [&] { return now; };
    Key(Qt::Key_Down, Qt::AltModifier);
    struct Step
    {
        // Wait passes before the step's first letter, and the letters of one step share the same
        // time. The search ignores case and matches the start of an item: "ca" finds "Cash" ahead
        // of "Capital" because it comes first. A letter without a match still joins the search
        // text, as in "accounts rc".
        const char *Typed;
        qint64 Wait;
        const char *Item;
        const char *Search;
    } steps[] = {
        {"a", 0, "Accounts payable", "a"},
        {"ccounts r", 0, "Accounts receivable", "accounts r"},
        {"c", 2000, "Accounts receivable", "accounts rc"}, // exactly 2000 ms: still one search
        {"r", 2001, "Revenue", "r"},
        {"x", 0, "Revenue", "rx"}, // no item: the selection stays
        {"ca", 3000, "Cash", "ca"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.Typed);
        now += s.Wait;
        Type(QString::fromLatin1(s.Typed));
        EXPECT_EQ(e->PickList()->currentItem()->text(), s.Item);
        EXPECT_EQ(e->PickList()->SearchText(), s.Search);
    }
    EXPECT_EQ(e->text(), "Capital"); // typing went to the list, not the editor
    // One Backspace empties the whole search, not just its last letter.
    Key(Qt::Key_Backspace);
    EXPECT_TRUE(e->PickList()->SearchText().isEmpty());
    // Forty letters at one moment count as a single search, which must stop growing at the limit.
    // No item starts with "cc", so "Cash" stays selected for the Enter below.
    Type(QString(40, QChar(u'c')));
    EXPECT_EQ(e->PickList()->SearchText().size(), TPopupListbox::MaxSearchLength);
    Key(Qt::Key_Return);
    EXPECT_EQ(e->text(), "Cash");
}

TEST_F(KVGridEditorTest, ADoubleClickSelectsTheNextItemWrapping)
{
    Grid->Texts[TCell(0, 2)] = "Accounts receivable";
    EditAt(0, 2);
    std::vector<QString> seen;
    // From "Accounts receivable", the fourth of five, the steps go to the fifth, wrap to the first
    // and then reach the second. Click sends a plain press and release before the double click, so
    // the results also show that those do not advance the choice.
    for (int i = 0; i < 3; ++i) {
        Click(Middle(0, 2), true);
        seen.push_back(Grid->Texts[TCell(0, 2)]);
    }
    EXPECT_EQ(seen, (std::vector<QString>{"Revenue", "Cash", "Capital"}));
    EXPECT_EQ(Grid->Current(), TCell(0, 2));
}

TEST_F(KVGridEditorTest, AClickOnTheButtonDropsTheListAndAClickInItTakesTheItem)
{
    auto *e = static_cast<TKVInplaceEditList *>(EditAt(0, 2));
    // The button lies at the editor's right end; half its width back from the edge is its middle.
    const QPoint button(e->width() - e->ButtonWidth() / 2, e->height() / 2);
    auto press = [&](QWidget *W, QPoint At, QEvent::Type Type) {
        // Qt reports the buttons still held after the event, so a release carries none.
        QMouseEvent m(Type, QPointF(At), QPointF(W->mapToGlobal(At)), Qt::LeftButton,
                      Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(W, &m);
    };
    press(e, button, QEvent::MouseButtonPress);
    press(e, button, QEvent::MouseButtonRelease);
    ASSERT_TRUE(e->ListVisible());
    press(e, button, QEvent::MouseButtonPress); // a second press closes without taking
    press(e, button, QEvent::MouseButtonRelease);
    EXPECT_FALSE(e->ListVisible());
    press(e, button, QEvent::MouseButtonPress);
    press(e, button, QEvent::MouseButtonRelease);
    TPopupListbox *list = e->PickList();
    // A list widget receives its mouse events on the viewport, and visualItemRect is in the
    // viewport's coordinates too.
    QWidget *items = list->viewport();
    const QPoint fifth = list->visualItemRect(list->item(4)).center();
    press(items, fifth, QEvent::MouseButtonPress);
    press(items, fifth, QEvent::MouseButtonRelease);
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(Grid->Texts[TCell(0, 2)], "Revenue");

    // Pressing the button and releasing over an item, as one drag, takes it.
    const QPoint second = e->mapFromGlobal(items->mapToGlobal(list->visualItemRect(list->item(1)).center()));
    press(e, button, QEvent::MouseButtonPress);
    ASSERT_TRUE(e->ListVisible());
    // A move names no button of its own but reports the left one as held. It goes to the editor
    // because the widget that was pressed keeps getting the mouse until the release, even over the
    // list.
    QMouseEvent drag(QEvent::MouseMove, QPointF(second), QPointF(e->mapToGlobal(second)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(e, &drag);
    EXPECT_EQ(list->currentItem()->text(), "Capital");
    // The release over an item takes it, whereas the earlier releases over the button left the
    // list as it was.
    press(e, second, QEvent::MouseButtonRelease);
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(Grid->Texts[TCell(0, 2)], "Capital");
}

TEST_F(KVGridEditorTest, TheListDropsAboveWhenItWouldPassTheScreensBottom)
{
    const QRect screen = Window.screen()->availableGeometry();
    // Puts the window's lower edge 40 pixels past the usable screen, so the bottom row has little
    // room below it.
    Window.move(Window.x(), screen.bottom() - Window.frameGeometry().height() + 40);
    QApplication::processEvents();
    auto *e = static_cast<TKVInplaceEditList *>(EditAt(0, 4));
    // Checks the setup itself: even at a mere 11 pixels an item, five items would not fit below
    // the editor. If the window could not be moved, the test stops here.
    ASSERT_GT(e->mapToGlobal(QPoint(0, e->height())).y() + 5 * 11, screen.bottom());
    Key(Qt::Key_Down, Qt::AltModifier);
    TPopupListbox *list = e->PickList();
    // QRect::bottom() is the last row inside the rectangle, so one more is the editor's top edge.
    EXPECT_EQ(list->geometry().bottom() + 1, e->mapToGlobal(QPoint(0, 0)).y());
}

TEST_F(KVGridEditorTest, CtrlEnterOnAnEllipsisCellClicksItsButtonOnly)
{
    Grid->Texts[TCell(4, 4)] = "memo";
    auto *e = static_cast<TKVInplaceEditList *>(EditAt(4, 4));
    EXPECT_EQ(e->EditStyle(), esEllipsis);
    // Starts without a selection, because Enter's toggle would then select "memo" and give itself
    // away.
    e->setCursorPosition(2);
    Key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Grid->ButtonClicks, 1);
    EXPECT_FALSE(e->hasSelectedText()); // not taken as Enter as well
    EXPECT_EQ(e->text(), "memo");
    // Ten pixels into the cell is over the text, not the button, so it is the double click that
    // counts as the second button click.
    Click(Grid->CellRect(4, 4).topLeft() + QPoint(10, 10), true);
    EXPECT_EQ(Grid->ButtonClicks, 2);
    Key(Qt::Key_Down, Qt::AltModifier); // no list on an ellipsis cell
    EXPECT_FALSE(e->ListVisible());
}

// A picture of the grid with spans, a frame, an inset editor and the list
// dropped, composed as the screen would show it, for a person to look at.
TEST_F(KVGridEditorTest, PictureOfASpannedGridWithTheListDropped)
{
    Grid->SetBorderWidth(3);
    Grid->SetBorderColor(QColor(40, 90, 160));
    Grid->SetColWidths(0, 90);
    // Sized to fit exactly: 90 + 1 and five times 51 make 346, plus 6 of frame gives 352; five
    // rows of 21 plus 6 give 111. Nothing has to scroll.
    Grid->resize(352, 111);
    Grid->Insets[TCell(0, 2)] = TCellBorders{2, 2, 2, 2};
    Grid->Texts[TCell(1, 1)] = "span of three";
    const QColor current(255, 244, 190);
    // Replaces the fixture's handler, so this test records nothing in Drawn.
    Grid->OnDrawCell = [this, current](int c, int r, const QRect &rect, TGridDrawState State) {
        QPainter *p = Grid->Canvas();
        if (State.testFlag(gdFocused))
            p->fillRect(rect, current);
        p->setPen(Qt::black);
        QString t = r == 0 ? QString(QChar(u'A' + c)) : Grid->Texts[TCell(c, r)];
        if (r > 0 && Grid->ColSpan(c, r) > 1 && t.isEmpty())
            t = QStringLiteral("span %1").arg(Grid->ColSpan(c, r));
        p->drawText(rect.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft, t);
    };
    auto *e = static_cast<TKVInplaceEditList *>(EditAt(0, 2));
    Key(Qt::Key_Down, Qt::AltModifier);
    Key(Qt::Key_Down);
    QApplication::processEvents();
    ASSERT_TRUE(e->ListVisible());

    TPopupListbox *list = e->PickList();
    const QPoint origin = Grid->mapToGlobal(QPoint(0, 0));
    // The list's geometry is in screen coordinates; taking off the grid's origin puts both on one
    // scale.
    const QRect listAt = list->geometry().translated(-origin);
    // Large enough for whichever reaches further, the grid or the list, with a margin of 4 on each
    // side.
    QImage shot(std::max(Grid->width(), listAt.right() + 1) + 8, std::max(Grid->height(), listAt.bottom() + 1) + 8,
                QImage::Format_ARGB32);
    shot.fill(QColor(230, 230, 230));
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is saved and read.
        QPainter p(&shot);
        p.drawPixmap(4, 4, Grid->grab());
        // The list is a separate window and does not appear in the grid's own grab, so it is drawn
        // on top.
        p.drawPixmap(listAt.topLeft() + QPoint(4, 4), list->grab());
    }
    const QString path = QDir(QStringLiteral(LEDGERLY_BUILD_DIR)).filePath(QStringLiteral("KVGrid.png"));
    ASSERT_TRUE(shot.save(path)) << path.toStdString();
    // The frame's colour, the editor inside its cell and the list below it.
    EXPECT_EQ(shot.pixelColor(5, 5), QColor(40, 90, 160));
    const QRect editor = Grid->Editor()->geometry().translated(4, 4);
    EXPECT_EQ(editor.topLeft(), Grid->ClientToWidget(Grid->CellRect(0, 2).topLeft() + QPoint(2, 2)) + QPoint(4, 4));
    // One pixel up and left of the editor falls in the 2-pixel inset, where the current cell's
    // fill must show.
    EXPECT_EQ(shot.pixelColor(editor.topLeft() - QPoint(1, 1)), current); // the cell shows round the editor
    // The second Down only moved the list's selection; the editor keeps its text until a choice is
    // taken.
    EXPECT_EQ(Grid->Editor()->text(), "Capital");
    EXPECT_EQ(listAt.top(), Grid->Editor()->geometry().bottom() + 1);
}

// Without the editor always shown, typing on the grid starts editing with the
// character, Enter ends it and a move leaves the editor behind.
TEST_F(KVGridEditorTest, TypingOnTheGridStartsEditingAndEnterEndsIt)
{
    // Drops goAlwaysShowEditor, which the constructor had set; with it, Enter would toggle the
    // selection instead of ending the edit.
    Grid->SetOptions(goVertLine | goHorzLine | goEditing);
    Grid->HideEditor(false);
    Grid->Place(2, 2);
    Grid->setFocus();
    std::vector<QChar> pressed;
    Grid->OnKeyPress = [&](QChar &K) { pressed.push_back(K); };
    ASSERT_EQ(QApplication::focusWidget(), Grid);
    Type("7");
    ASSERT_TRUE(Grid->Editor()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), Grid->Editor());
    Type("5");
    // The first character replaces "abcd" and the second is added to it, so the opening key must
    // neither be lost nor typed twice.
    EXPECT_EQ(Grid->Texts[TCell(2, 2)], "75");
    EXPECT_EQ(pressed, (std::vector<QChar>{QChar(u'7'), QChar(u'5')})); // each character once
    Key(Qt::Key_Return);
    EXPECT_FALSE(Grid->Editor()->isVisible());
    EXPECT_FALSE(Grid->EditorMode());
    EXPECT_EQ(QApplication::focusWidget(), Grid);
    Key(Qt::Key_Return); // and on the grid starts it again
    EXPECT_TRUE(Grid->Editor()->isVisible());
    Key(Qt::Key_Down);
    EXPECT_EQ(Grid->Current(), TCell(2, 3));
    EXPECT_FALSE(Grid->Editor()->isVisible());
}

TEST_F(KVGridEditorTest, TheCellUnderTheEditorIsPaintedLikeAnyOther)
{
    EditAt(1, 1);
    // Forgets earlier paints, so a match can only come from the repaint below, which runs at once
    // without the event loop.
    Grid->Drawn.clear();
    Grid->repaint();
    auto drawn = std::find_if(Grid->Drawn.begin(), Grid->Drawn.end(), [](const auto &d) { return d.first == TCell(1, 1); });
    ASSERT_NE(drawn, Grid->Drawn.end());
    // The full span must be painted, including the part the editor covers.
    EXPECT_EQ(drawn->second, Grid->CellRect(1, 1));
}

TEST_F(KVGridEditorTest, DeletingAColumnOrARowForgetsWhereTheEditorWas)
{
    EditAt(5, 2);
    // A width unlike the default of 50 marks the column, so it can be recognised at index 4 once
    // column 2 is gone.
    Grid->SetColWidths(5, 70);
    Grid->DeleteColumn(2);
    EXPECT_EQ(Grid->ColCount(), 5);
    EXPECT_EQ(Grid->ColWidths(4), 70); // the widths move with their columns
    EXPECT_EQ(Grid->InplaceCol(), -1);
    EXPECT_EQ(Grid->Current(), TCell(4, 2));
    // Deletes from the bottom up so that each index still exists. The last call removes the
    // current row 2, and the selection falls back to row 1, the last one left.
    Grid->DeleteRow(4);
    Grid->DeleteRow(3);
    Grid->DeleteRow(2);
    EXPECT_EQ(Grid->RowCount(), 2);
    EXPECT_EQ(Grid->Current(), TCell(4, 1));
}
