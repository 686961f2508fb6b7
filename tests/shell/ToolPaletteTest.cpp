// The symbol palettes on a real equation editor: which buttons a keyword
// list gives and where they sit, what each keyword does to the focused
// editor (one table), clicks through the real window that leave the focus
// in the editor, Undo, the more palette's lines and its hiding while no
// editor is the target.
#include "equation/EqEditorWidget.h"
#include "shell/ActiveControlManager.h"
#include "shell/DmPalette.h"
#include "shell/FrmToolPalette.h"
#include "shell/ToolCaptionBar.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Keeps the order of the buttons, so comparing the result with a list checks the order as well as
// which buttons are there.
QStringList Keywords(const std::vector<TSymbolPaletteButton *> &Buttons)
{
    QStringList out;
    for (TSymbolPaletteButton *b : Buttons)
        out << b->Keyword();
    return out;
}

// Gives each test a fresh, shown and active host window with an equation editor, which has the
// focus, and a plain line edit to move the focus to. The tool palette is built last, as a window
// of its own and still without an editor: a test that needs one calls SetEditor, and a test that
// clicks shows the palette first.
class ToolPaletteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Host = std::make_unique<QWidget>();
        Host->setGeometry(50, 50, 400, 200);
        auto *layout = new QVBoxLayout(Host.get());
        Editor = new TKVEqEditor(Host.get());
        Editor->setMinimumSize(200, 40);
        Other = new QLineEdit(Host.get());
        layout->addWidget(Editor);
        layout->addWidget(Other);
        Host->show();
        // The focus widget Qt reports belongs to the active window, so the host is activated
        // before the editor takes the focus. The events are then run so that both have settled
        // before a test looks.
        QApplication::setActiveWindow(Host.get());
        Editor->setFocus();
        QApplication::processEvents();
        Palette = new TfrmToolPalette(Host.get(), true);
    }
    // The editor and the line edit are children of the host through its layout and are deleted
    // with it. A test that deletes the editor itself is fine too, as a deleted child leaves its
    // parent.
    void TearDown() override { Host.reset(); }

    // Compares exactly, unlike the palette's own lookup, so the keyword must be in lower case as
    // the buttons carry it. The result is null when the list has no such button; callers use it
    // unchecked, so they ask only for keywords the palette shows at that moment.
    TSymbolPaletteButton *Find(const std::vector<TSymbolPaletteButton *> &Buttons, const QString &Keyword)
    {
        for (TSymbolPaletteButton *b : Buttons)
            if (b->Keyword() == Keyword)
                return b;
        return nullptr;
    }
    // A left click as the window system delivers it: to the button's
    // window, which passes it on (and would move the focus if it could).
    static void Click(QWidget *Button)
    {
        QWidget *top = Button->window();
        // The native window exists only once the top-level widget has been shown, so a test shows
        // the palette before it clicks. A failure here ends this helper only, not the test that
        // called it.
        ASSERT_TRUE(top->windowHandle());
        // The event goes to the window, so the middle of the button is given in the window's
        // coordinates. It serves as both the local and the window position, which are the same for
        // this receiver.
        const QPointF local = Button->mapTo(top, QPoint(Button->width() / 2, Button->height() / 2));
        const QPointF global = Button->mapToGlobal(QPoint(Button->width() / 2, Button->height() / 2));
        QMouseEvent press(QEvent::MouseButtonPress, local, local, global, Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(top->windowHandle(), &press);
        // The button state of a release is the state after it, hence no button held here, while
        // the press above already counts the left one as held.
        QMouseEvent release(QEvent::MouseButtonRelease, local, local, global, Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(top->windowHandle(), &release);
        QApplication::processEvents();
    }

    std::unique_ptr<QWidget> Host;
    // Plain pointers into the host's widgets: they are valid only until TearDown, and a test that
    // deletes one sets it to null.
    TKVEqEditor *Editor = nullptr;
    QLineEdit *Other = nullptr;
    TfrmToolPalette *Palette = nullptr;
};

} // namespace

TEST(PaletteModule, TableAndLookup)
{
    const auto &table = TdmPalette::Buttons();
    ASSERT_EQ(table.size(), 57u);
    int groups[PaletteGroupCount] = {};
    // Collects the image numbers of all rows; an insert that fails means that two faces, of one
    // row or of two, share a picture.
    std::set<int> images;
    for (const TPaletteButtonInfo &row : table) {
        // Checked before the count below, because the group is used there as an array index.
        ASSERT_TRUE(row.Group >= 0 && row.Group < PaletteGroupCount) << row.Keyword;
        ++groups[row.Group];
        // Compares addresses: the lookup has to return the table's own row and not an equal copy.
        // Two rows with the same keyword would fail here too, since the lookup can return only one
        // of them.
        EXPECT_EQ(dmPalette().FindButton(QString::fromLatin1(row.Keyword)), &row);
        for (int i : {row.Up, row.Disabled, row.Over, row.Down}) {
            EXPECT_TRUE(images.insert(i).second) << row.Keyword;
            EXPECT_FALSE(dmPalette().Image(TdmPalette::stSymbol, i).isNull()) << row.Keyword;
            EXPECT_EQ(dmPalette().Image(TdmPalette::stSymbol, i).size(), QSize(27, 27));
        }
    }
    // The nine counts add up to the 57 rows. The layout test of the more palette depends on them:
    // the first group's five buttons, for instance, put "cross" fifth on its line.
    EXPECT_EQ((std::vector<int>(groups, groups + PaletteGroupCount)), (std::vector<int>{5, 6, 4, 6, 8, 6, 4, 10, 8}));
    EXPECT_EQ(dmPalette().FindButton("SQRT"), dmPalette().FindButton("sqrt"));
    EXPECT_EQ(dmPalette().FindButton("nosuch"), nullptr);
    EXPECT_EQ(dmPalette().FindButton(""), nullptr);
    // 57 rows with four faces each use 228 images, so counted from 0 this is the first number past
    // the end; it gives a null image.
    EXPECT_TRUE(dmPalette().Image(TdmPalette::stSymbol, 57 * 4).isNull());
    const struct
    {
        TdmPalette::TStrip Strip;
        QSize Size;
    } strips[] = {{TdmPalette::stMore, {34, 19}}, {TdmPalette::stUndo, {54, 19}}, {TdmPalette::stHelp, {20, 19}}};
    for (const auto &s : strips)
        for (int face = 0; face < 4; ++face)
            EXPECT_EQ(dmPalette().Image(s.Strip, face).size(), s.Size);
}

TEST_F(ToolPaletteTest, ToolButtonsInTableOrderInTwoColumns)
{
    const struct
    {
        // The list handed to the palette, in any order and possibly with repeats or unknown words.
        QStringList Wanted;
        // The buttons expected from it, in the order of the palette table and not of the request.
        QStringList Shown;
    } cases[] = {
        {{}, {}},
        {TfrmToolPalette::DefaultButtons(), {"over", "mnum", "super", "abs", "sqrt", "nroot", "sub", "pair"}},
        {{"pair", "sub", "nroot", "sqrt", "abs", "super", "mnum", "over"},
         {"over", "mnum", "super", "abs", "sqrt", "nroot", "sub", "pair"}},
        {{"sqrt", "SQRT", "Sqrt", "over", "bogus", "", "x"}, {"over", "sqrt"}}, // no duplicates, no unknowns
        {{"alpha", "cross", "plus", "grad", "lt"}, {"plus", "cross", "lt", "alpha", "grad"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Wanted.join(',').toStdString());
        // All cases run on one palette, so each call also has to remove the buttons of the case
        // before. An empty list leaves no buttons; it does not bring back the default ones.
        Palette->SetToolButtons(c.Wanted);
        const auto buttons = Palette->SymbolButtons();
        EXPECT_EQ(Keywords(buttons), c.Shown);
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            // Even positions go left and odd ones right, and the columns touch, as 5 + 27 = 32.
            // Button 5, for example, sits at x 32 and y 54, in the third row.
            EXPECT_EQ(buttons[i]->geometry(), QRect(i % 2 ? 32 : 5, int(i / 2) * 27, 27, 27)) << i;
            EXPECT_EQ(buttons[i]->parentWidget(), Palette->SymbolPanel());
            EXPECT_EQ(buttons[i]->focusPolicy(), Qt::NoFocus);
        }
        // Rounds up, so an odd last button gets a row of its own: 8 buttons take 4 rows, 5 take 3
        // and none take 0.
        const int rows = int(buttons.size() + 1) / 2;
        EXPECT_EQ(Palette->SymbolPanel()->height(), rows * 27);
        // Symbol panel + undo bar + more bar + 12, and the caption bar.
        EXPECT_EQ(Palette->height(), rows * 27 + 31 + 23 + 12 + 16);
        EXPECT_EQ(Palette->width(), 74);
    }
    Palette->SetDefaultButtons();
    EXPECT_EQ(Keywords(Palette->SymbolButtons()), TfrmToolPalette::DefaultButtons());

    // A palette inside another window has no caption bar.
    TfrmToolPalette docked(Host.get(), false);
    // This palette lives on the stack and is destroyed when the test body ends, before TearDown
    // deletes the host it was built on.
    docked.SetDefaultButtons();
    // For the same eight buttons this is 174, against 190 for the palette with its own window: the
    // difference is the 16 of the caption bar.
    EXPECT_EQ(docked.height(), 4 * 27 + 31 + 23 + 12);
    EXPECT_FALSE(docked.isWindow());
}

TEST_F(ToolPaletteTest, EachKeywordActsOnTheFocusedEditor)
{
    const struct
    {
        const char *Keyword;
        // The editor's whole text after one click in an empty editor. Templates come with empty
        // slots, so "over" and "mnum" read the same here.
        const char *Text;
    } cases[] = {
        {"plus", "+"},
        {"minus", "-"},
        {"asterisk", "*"},
        {"divide", "&div;"},
        {"cross", "&times;"},
        {"lt", "&lt;"},
        {"le", "&le;"},
        {"gt", "&gt;"},
        {"ge", "&ge;"},
        {"ne", "&ne;"},
        {"equal", "="},
        {"over", "@DIV{;}"},
        {"mnum", "@DIV{;}"},
        {"super", "@Sup{}"},
        {"abs", "@ABS{}"},
        {"sqrt", "@RT{}"},
        {"nroot", "@RT{;}"},
        {"sub", "@Sub{}"},
        {"union", "&cup;"},
        {"intersect", "&cap;"},
        {"pair", "(,)"},
        {"pi", "&pi;"},
        {"inf", "&inf;"},
        {"imag", "i"},
        {"exp", "e"},
        {"pipe", "|"},
        {"emptyset", "&empty;"},
        {"angle", "&angle;"},
        {"cdelta", "&cdelta;"},
        {"element", "&in;"},
        {"notelement", "&notin;"},
        {"subset", "&subset;"},
        {"notsubset", "&notsubset;"},
        {"propsubset", "&propsubset;"},
        {"notpropsubset", "&notpropsubset;"},
        {"and", "&and;"},
        {"or", "&or;"},
        {"not", "~"},
        {"lognot", "&lognot;"},
        {"alpha", "&alpha;"},
        {"beta", "&beta;"},
        {"gamma", "&gamma;"},
        {"theta", "&theta;"},
        {"mu", "&mu;"},
        {"sigma", "&sigma;"},
        {"lambda", "&lambda;"},
        {"chi", "&chi;"},
        {"rho", "&rho;"},
        {"phiv", "&phiv;"},
        {"grad", "&grad;"},
        {"integral", "@INTEGRAL{;}"},
        {"hat", "@HAT{}"},
        {"overbar", "@OVERBAR{}"},
        {"overdbar", "@OVDBBAR{}"},
        {"sum", "@SUM{;}"},
        {"supsub", "@SupSub{;;}"},
        {"subsub", "@Sub{}@Sub{}"},
    };
    // Ties this list to the size that the table test expects; a new palette row needs a case here
    // as well.
    ASSERT_EQ(std::size(cases), 57u); // every row of the table
    Palette->SetEditor(Editor);
    ASSERT_EQ(TActiveControlManager::GetActiveControl(), Editor);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Keyword);
        // Without this the text of the earlier keywords would still be there, and the caret might
        // be inside one of their templates.
        Editor->Clear();
        Palette->ButtonClick(QString::fromLatin1(c.Keyword).toUpper()); // any case
        EXPECT_EQ(Editor->GetText(), c.Text);
    }

    // "super" directly inside an empty superscript does nothing.
    Editor->Clear();
    // The first click leaves the caret in the new, empty superscript, which is the position the
    // second click is about.
    Palette->ButtonClick("super");
    Palette->ButtonClick("super");
    EXPECT_EQ(Editor->GetText(), "@Sup{}");
    // An unknown keyword does nothing either.
    Palette->ButtonClick("bogus");
    EXPECT_EQ(Editor->GetText(), "@Sup{}");
}

// A click through the palette's real window inserts into the editor, and
// the keyboard stays in the editor: typing goes on where the caret is.
TEST_F(ToolPaletteTest, AClickInsertsAndTheFocusStaysInTheEditor)
{
    Palette->SetDefaultButtons();
    Palette->SetEditor(Editor);
    Palette->show();
    QApplication::processEvents();
    EXPECT_TRUE(Palette->windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(Palette->testAttribute(Qt::WA_ShowWithoutActivating));

    // The template goes in with the caret in its first slot, which is why the "3" sent below lands
    // before the semicolon.
    Click(Find(Palette->SymbolButtons(), "over"));
    EXPECT_EQ(Editor->GetText(), "@DIV{;}");
    EXPECT_EQ(QApplication::focusWidget(), Editor);
    EXPECT_EQ(QApplication::activeWindow(), Host.get());
    // Sent to whatever has the focus, not to the editor by name, so the text changes only if the
    // click left the focus alone.
    QKeyEvent three(QEvent::KeyPress, Qt::Key_3, Qt::NoModifier, "3");
    QApplication::sendEvent(QApplication::focusWidget(), &three);
    EXPECT_EQ(Editor->GetText(), "@DIV{3;}");

    // While the focus is elsewhere, a click does nothing.
    Other->setFocus();
    QApplication::processEvents();
    // The editor is still the palette's target at this point; the missing focus alone has to stop
    // the insertion.
    Click(Find(Palette->SymbolButtons(), "sqrt"));
    EXPECT_EQ(Editor->GetText(), "@DIV{3;}");
    EXPECT_EQ(QApplication::focusWidget(), Other);
}

TEST_F(ToolPaletteTest, UndoFollowsTheEditor)
{
    int ownHandlerCalls = 0;
    // Set before SetEditor, so that the palette takes on an editor that already has a handler. The
    // counter then shows whether that handler is still called while the palette listens as well.
    Editor->OnUndoChanged = [&](TKVEqEditor *) { ++ownHandlerCalls; };
    Palette->SetDefaultButtons();
    EXPECT_FALSE(Palette->UndoButton()->isEnabled()); // no editor

    Palette->SetEditor(Editor);
    EXPECT_FALSE(Palette->UndoButton()->isEnabled()); // nothing to undo
    Palette->ButtonClick("sqrt");
    EXPECT_TRUE(Editor->CanUndo());
    EXPECT_TRUE(Palette->UndoButton()->isEnabled());
    EXPECT_GT(ownHandlerCalls, 0); // the answer field still hears of it

    Palette->show();
    QApplication::processEvents();
    Click(Palette->UndoButton());
    EXPECT_EQ(Editor->GetText(), "");
    // Held against the editor's own answer and not a fixed state, so the check stays valid whether
    // or not the undo itself leaves something to undo.
    EXPECT_EQ(Palette->UndoButton()->isEnabled(), Editor->CanUndo());

    // Let go of the editor: its own handler is back, alone.
    Palette->SetEditor(nullptr);
    EXPECT_FALSE(Palette->UndoButton()->isEnabled());
    // Only calls from here on count: typing must reach the editor's handler again, while the
    // palette's Undo button no longer reacts.
    const int before = ownHandlerCalls;
    Editor->SetText("x");
    Editor->setFocus();
    Editor->TypeChar('1');
    EXPECT_GT(ownHandlerCalls, before);
    EXPECT_FALSE(Palette->UndoButton()->isEnabled());
}

TEST_F(ToolPaletteTest, ButtonsWithoutAnEditor)
{
    Palette->SetDefaultButtons();
    Palette->SetEditor(Other); // not an equation editor: none
    EXPECT_EQ(Palette->Editor(), nullptr);
    EXPECT_FALSE(Palette->SymbolButtons()[0]->isEnabled());
    EXPECT_FALSE(Palette->MoreButton()->isEnabled());
    // Calls the method directly, past the disabled button. The editor still has the focus from
    // SetUp, yet nothing may be inserted, because it is not the palette's target.
    Palette->ButtonClick("over");
    EXPECT_EQ(Editor->GetText(), "");

    // Enabled without an editor: the palette asks for one on a click.
    int asked = 0;
    // The handler receives the palette's editor pointer by reference. What it stores there becomes
    // the target, and the same click goes on to insert into it, so one click is enough.
    Palette->OnNeedEditor = [&](TKVEqEditor *&E) {
        ++asked;
        E = Editor;
    };
    // Enables the symbol buttons although there is no target; Undo stays off, as there is no
    // editor whose steps it could take back.
    Palette->SetEditorEnabled(true);
    EXPECT_TRUE(Palette->SymbolButtons()[0]->isEnabled());
    EXPECT_FALSE(Palette->UndoButton()->isEnabled());
    Palette->ButtonClick("over");
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(Palette->Editor(), Editor);
    EXPECT_EQ(Editor->GetText(), "@DIV{;}");

    // The editor goes away (the page was rebuilt): nothing happens.
    Palette->SetEditorEnabled(false);
    // Deleted while it is still the palette's target. The palette has to notice by itself, since
    // nobody calls SetEditor in between.
    delete Editor;
    Editor = nullptr;
    EXPECT_EQ(Palette->Editor(), nullptr);
    // With the handler gone the palette has no way to get another editor, so the click below runs
    // with no target at all.
    Palette->OnNeedEditor = nullptr;
    Palette->ButtonClick("over");
    Palette->UndoClick();
    // Letting go normally gives the editor its own undo handler back; here that editor no longer
    // exists, and the call has to cope with it.
    Palette->SetEditor(nullptr);
}

TEST_F(ToolPaletteTest, HelpModeColourAndClose)
{
    int helped = 0;
    Palette->OnHelp = [&] { ++helped; };
    Palette->show();
    QApplication::processEvents();
    Click(Palette->HelpButton());
    EXPECT_EQ(helped, 1);
    EXPECT_EQ(Palette->HelpButton()->toolTip(), "Help");
    // The click below still reaches the window, but the disabled button must not pass it on, so
    // the count stays at 1.
    Palette->SetHelpEnabled(false);
    Click(Palette->HelpButton());
    EXPECT_EQ(helped, 1);

    EXPECT_EQ(Palette->Colour(), QColor(179, 196, 227));
    Palette->SetTestMode(true);
    EXPECT_EQ(Palette->Colour(), QColor(165, 195, 189));
    // Looks at a pixel close to the lower left corner, to see that the colour is really painted
    // and not just stored.
    EXPECT_EQ(Palette->grab().toImage().pixelColor(2, Palette->height() - 3), QColor(165, 195, 189));
    Palette->SetTestMode(false);
    EXPECT_EQ(Palette->Colour(), QColor(179, 196, 227));

    // The caption's "X" sits inside the narrow window and closes it.
    QPushButton *x = Palette->CaptionBar()->CloseButton();
    EXPECT_TRUE(Palette->rect().contains(x->geometry()));
    Click(x);
    EXPECT_FALSE(Palette->isVisible());
}

TEST_F(ToolPaletteTest, MorePaletteLinesForTenColumns)
{
    TfrmMorePalette more(Palette);
    more.BuildAll();
    EXPECT_EQ(more.Columns(), 10);
    // 2 × (button panel border + outer border + 5) + 10 buttons.
    EXPECT_EQ(more.width(), 2 * (2 + 1 + 5) + 270);
    const auto buttons = more.Buttons();
    ASSERT_EQ(buttons.size(), 57u);
    // Ten columns hold no two groups side by side: a line per group.
    const struct
    {
        const char *Keyword;
        QPoint At;
    } firsts[] = {{"plus", {7, 7}},   {"cross", {115, 7}},  {"lt", {7, 37}},     {"over", {7, 67}},
                  {"sqrt", {7, 97}},  {"pi", {7, 127}},     {"element", {7, 157}}, {"and", {7, 187}},
                  {"alpha", {7, 217}}, {"phiv", {250, 217}}, {"grad", {7, 247}}};
    for (const auto &f : firsts)
        EXPECT_EQ(Find(buttons, f.Keyword)->pos(), f.At) << f.Keyword;
    EXPECT_EQ(more.Separators(), (std::vector<int>{34, 64, 94, 124, 154, 184, 214, 244}));
    EXPECT_EQ(more.height(), 247 + 35 + 16 + 2);

    // Twenty columns put groups side by side, 12 pixels apart.
    more.SetColumns(20);
    more.BuildAll();
    // The gaps take part in the width. The first group ends at 7 + 5 × 27 = 142, so "lt" starts at
    // 154. "sqrt" and "pi" bring 6 and 8 buttons to the second line; the 6 of "element" would make
    // exactly twenty, but with two gaps that is 564 pixels against the 540 of twenty buttons, so
    // they start a new line.
    const struct
    {
        const char *Keyword;
        QPoint At;
    } wide[] = {{"plus", {7, 7}},   {"lt", {154, 7}},    {"over", {328, 7}}, {"sqrt", {7, 37}},
                {"pi", {181, 37}},  {"element", {7, 67}}, {"and", {181, 67}}, {"alpha", {7, 97}},
                {"grad", {289, 97}}};
    for (const auto &f : wide)
        EXPECT_EQ(Find(more.Buttons(), f.Keyword)->pos(), f.At) << f.Keyword;
    EXPECT_EQ(more.Separators(), (std::vector<int>{34, 64, 94}));
    EXPECT_EQ(more.height(), 97 + 35 + 16 + 2);

    // A group wider than a line runs on, button by button; unknown
    // keywords are dropped, group breaks kept.
    more.SetColumns(3);
    // The first group fills a line of three and continues with "divide" and "cross" below. One
    // place is left there, but not the gap before a new group, so "lt" moves to the third line.
    more.SetButtons({"plus", "minus", "asterisk", "divide", "cross", "", "bogus", "lt"});
    EXPECT_EQ(Keywords(more.Buttons()), QStringList({"plus", "minus", "asterisk", "divide", "cross", "lt"}));
    const QPoint at[] = {{7, 7}, {34, 7}, {61, 7}, {7, 37}, {34, 37}, {7, 67}};
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(more.Buttons()[i]->pos(), at[i]) << i;
    // A separator is drawn between any two lines, even where, as at 34, both belong to the same
    // group.
    EXPECT_EQ(more.Separators(), (std::vector<int>{34, 64}));
}

TEST_F(ToolPaletteTest, MorePaletteFollowsTheEditor)
{
    Palette->SetDefaultButtons();
    Palette->SetEditor(Editor);
    Palette->show();
    QApplication::processEvents();
    Click(Palette->MoreButton());
    TfrmMorePalette *more = Palette->MorePalette();
    // The test goes on to use the pointer throughout, so it stops here if the click did not
    // produce the second palette.
    ASSERT_TRUE(more);
    EXPECT_TRUE(more->isVisible());
    EXPECT_EQ(more->Target(), Editor);
    EXPECT_EQ(more->Buttons().size(), 57u);
    EXPECT_TRUE(more->windowFlags() & Qt::WindowDoesNotAcceptFocus);

    // Its buttons act on the editor like the tool palette's.
    Click(Find(more->Buttons(), "pi"));
    EXPECT_EQ(Editor->GetText(), "&pi;");
    EXPECT_EQ(QApplication::focusWidget(), Editor);

    // Hidden while no editor is the target, back when one is.
    Palette->SetEditor(nullptr);
    EXPECT_FALSE(more->isVisible());
    Palette->SetEditor(Editor);
    EXPECT_TRUE(more->isVisible());

    // Closed by the student, it stays closed until "more" again.
    Click(more->findChild<TToolCaptionBar *>()->CloseButton());
    EXPECT_FALSE(more->isVisible());
    // The same change of target that reopened the palette above; this time it was closed by hand,
    // and that has to win.
    Palette->SetEditor(nullptr);
    Palette->SetEditor(Editor);
    EXPECT_FALSE(more->isVisible());
    Click(Palette->MoreButton());
    EXPECT_TRUE(more->isVisible());

    // The host's list of extra buttons replaces the full set.
    Palette->SetMoreList({"alpha", "beta", "", "pi"});
    EXPECT_EQ(Keywords(more->Buttons()), QStringList({"alpha", "beta", "pi"}));
    // An empty list means the full set here, unlike SetToolButtons, where it means no buttons.
    Palette->SetMoreList({});
    EXPECT_EQ(more->Buttons().size(), 57u);
}

TEST_F(ToolPaletteTest, RendersToPng)
{
    Palette->SetToolButtons({"over", "mnum", "super", "abs", "sqrt", "nroot", "sub", "pair", "pi", "le"});
    Palette->SetEditor(Editor);
    // Gives the picture a palette in use, with a step to undo. It works before the palette is
    // shown, because only the editor needs the focus.
    Palette->ButtonClick("over");
    Palette->show();
    QApplication::processEvents();
    const QImage tool = Palette->grab().toImage();
    EXPECT_EQ(tool.size(), Palette->size());
    // Saving reports failure by its result, so the test also fails when the picture cannot be
    // written to the build directory.
    EXPECT_TRUE(tool.save(QStringLiteral(LEDGERLY_BUILD_DIR "/toolpalette.png")));

    Palette->MoreClick();
    TfrmMorePalette *more = Palette->MorePalette();
    // The new column count is followed by BuildAll before the picture is taken, here and again for
    // ten columns below, so the two files show the two layouts checked by position above.
    more->SetColumns(20);
    more->BuildAll();
    QApplication::processEvents();
    EXPECT_TRUE(more->grab().toImage().save(QStringLiteral(LEDGERLY_BUILD_DIR "/morepalette.png")));
    more->SetColumns(10);
    more->BuildAll();
    EXPECT_TRUE(more->grab().toImage().save(QStringLiteral(LEDGERLY_BUILD_DIR "/morepalette10.png")));
}
