// The caret, typing, deletion, the editor's commands and its undo, driven
// without a window through the editor core and measured with the fixed
// glyph boxes.

#include "EqTestSupport.h"

#include "equation/EqEditorCore.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Indices from the root down to a row.
QList<int> PathOf(TKVEqNode *Row)
{
    QList<int> path;
    for (TKVEqNode *n = Row; n && n->Parent(); n = n->Parent())
        path.prepend(n->Parent()->IndexOf(n));
    return path;
}

TKVEqRow *RowAt(TKVEqDocument *Doc, const QList<int> &Path)
{
    TKVEqNode *node = Doc;
    for (int i : Path)
        node = static_cast<TKVEqList *>(node)->GetChild(i);
    return node->AsRow();
}

struct Editor
{
    TKVEqEditorCore core;
    Editor()
    {
        core.EqDocument()->Measurer = &FakeMeasurer();
    }
    explicit Editor(const QString &Text) : Editor() { core.SetText(Text); }
    TKVEqDocument *Doc() { return core.EqDocument(); }
    // Puts the caret into the row at Path (a test's own shortcut: the core
    // moves it with a click at the caret rectangle).
    void Place(const QList<int> &Path, int Position)
    {
        TKVEqRow *row = RowAt(Doc(), Path);
        Doc()->SetPosition(0, 0);
        Doc()->EnsureLayout();
        const QRect r = row->GetCaretRect(Position);
        core.MouseDown(r.left() + 1, r.top() + r.height() / 2);
        ASSERT_EQ(core.CaretRow(), row) << "click did not land in the row";
        // A click lands on the nearest position; walk to the wanted one.
        while (core.Position() < Position)
            core.KeyDown(Qt::Key_Right, {});
        while (core.Position() > Position)
            core.KeyDown(Qt::Key_Left, {});
        ASSERT_EQ(core.CaretRow(), row);
    }
    void Key(int K, Qt::KeyboardModifiers M = {}) { core.KeyDown(K, M); }
    QList<int> Where() { return PathOf(core.CaretRow()); }
};

struct WalkCase
{
    const char *text;
    QList<int> fromRow;
    int fromPosition;
    std::vector<int> keys;
    QList<int> toRow;
    int toPosition;
};

} // namespace

TEST(EquationCaret, WalksIntoAndOutOfConstructs)
{
    const WalkCase cases[] = {
        // Fraction: rows are the numerator (0) and the denominator (1).
        {"@DIV{12;34}", {}, 0, {Qt::Key_Right}, {0, 0}, 0},
        {"@DIV{12;34}", {0, 1}, 0, {Qt::Key_Left}, {0, 0}, 2},
        {"@DIV{12;34}", {0, 0}, 2, {Qt::Key_Right}, {0, 1}, 0},
        {"@DIV{12;34}", {0, 1}, 2, {Qt::Key_Right}, {}, 1},
        {"@DIV{12;34}", {}, 1, {Qt::Key_Left}, {0, 1}, 2},
        {"@DIV{12;34}", {0, 1}, 0, {Qt::Key_Home}, {0, 0}, 0},
        {"@DIV{12;34}", {0, 1}, 1, {Qt::Key_Up}, {0, 0}, 1},
        {"@DIV{12;34}", {0, 0}, 1, {Qt::Key_Down}, {0, 1}, 1},
        {"@DIV{12;34}", {0, 0}, 0, {Qt::Key_End, Qt::Key_End}, {0, 1}, 2},
        {"@DIV{12;34}", {0, 0}, 1, {Qt::Key_Home, Qt::Key_Home}, {}, 0},
        // An n-th root: the radicand is row 0, the index row 1 and reads
        // first.
        {"@RT{x;3}", {}, 0, {Qt::Key_Right}, {0, 1}, 0},
        {"@RT{x;3}", {0, 0}, 0, {Qt::Key_Left}, {0, 1}, 1},
        {"@RT{x;3}", {0, 0}, 0, {Qt::Key_Left, Qt::Key_Left}, {0, 1}, 0},
        {"@RT{x;3}", {0, 0}, 0, {Qt::Key_Left, Qt::Key_Left, Qt::Key_Left}, {}, 0},
        {"@RT{x;3}", {0, 1}, 1, {Qt::Key_Right}, {0, 0}, 0},
        {"@RT{x;3}", {}, 1, {Qt::Key_Left}, {0, 0}, 1},
        // Up from the base into the superscript after it, Down back out.
        {"x@Sup{2}", {}, 0, {Qt::Key_Up}, {1, 0}, 0},
        {"x@Sup{2}", {1, 0}, 1, {Qt::Key_Down}, {}, 2},
        // Nothing moves at the document's edges.
        {"x", {}, 0, {Qt::Key_Left, Qt::Key_Home, Qt::Key_Up}, {}, 0},
        {"x", {}, 1, {Qt::Key_Right, Qt::Key_End, Qt::Key_Tab}, {}, 1},
    };
    for (const WalkCase &c : cases) {
        Editor e(QString::fromLatin1(c.text));
        e.Place(c.fromRow, c.fromPosition);
        for (int k : c.keys)
            e.Key(k);
        EXPECT_EQ(e.Where(), c.toRow) << c.text << " from " << c.fromPosition;
        EXPECT_EQ(e.core.Position(), c.toPosition) << c.text;
        EXPECT_FALSE(e.core.HasSelection()) << c.text;
    }
}

TEST(EquationCaret, ShiftRightAtTheEndOfTheLastRowSelectsTheConstruct)
{
    Editor e("a@DIV{1;2}");
    e.Place({1, 1}, 1);
    e.Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(e.Where(), QList<int>{});
    EXPECT_EQ(e.core.Anchor(), 1);
    EXPECT_EQ(e.core.Position(), 2);
    // The selection grows inside the row and never enters a construct.
    Editor f("ab@DIV{1;2}c");
    f.Place({}, 0);
    for (int i = 0; i < 4; ++i)
        f.Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(f.Where(), QList<int>{});
    EXPECT_EQ(f.core.Anchor(), 0);
    EXPECT_EQ(f.core.Position(), 4);
}

TEST(EquationCaret, TabWalksTheBoxesOfAPair)
{
    Editor e;
    e.core.InsertPair();
    EXPECT_EQ(Dump(e.Doc()), "br( [] ch, [] br)");
    EXPECT_EQ(e.Where(), QList<int>{1});
    e.core.TypeText("3");
    // The digit dissolves the box; the caret is after it in the document.
    EXPECT_EQ(e.Where(), QList<int>{});
    EXPECT_EQ(e.core.Position(), 2);
    e.Key(Qt::Key_Tab);
    EXPECT_EQ(e.Where(), QList<int>{3});
    e.core.TypeText("4");
    EXPECT_EQ(e.core.GetText(), "(3,4)");
    // Tab in the first box of a fresh pair goes to the second; Tab at the
    // end of the last box leaves it; Shift+Tab goes back.
    Editor f;
    f.core.InsertPair();
    f.Key(Qt::Key_Tab);
    EXPECT_EQ(f.Where(), QList<int>{3});
    f.Key(Qt::Key_Backtab);
    EXPECT_EQ(f.Where(), QList<int>{1});
    f.Key(Qt::Key_Tab);
    f.Key(Qt::Key_Tab);
    EXPECT_EQ(f.Where(), QList<int>{});
    EXPECT_EQ(f.core.Position(), 4);
}

TEST(EquationCaret, LessThenEqualsMakesOneOperator)
{
    Editor e;
    e.core.TypeText("x<=1");
    EXPECT_EQ(Dump(e.Doc()), "tex'x' op&le; int'1'");
    Editor g;
    g.core.TypeText("x>=1");
    EXPECT_EQ(g.core.GetText(), "x&ge;1");
    Editor f;
    f.core.TypeText("x=1");
    EXPECT_EQ(Dump(f.Doc()), "tex'x' op= int'1'");
}

TEST(EquationCaret, DeleteSelectsAConstructFirstAndRemovesItSecond)
{
    Editor e("a@DIV{1;2}b");
    e.Place({}, 1);
    e.Key(Qt::Key_Delete);
    EXPECT_EQ(e.core.GetText(), "a@DIV{1;2}b");
    EXPECT_EQ(e.core.Anchor(), 1);
    EXPECT_EQ(e.core.Position(), 2);
    e.Key(Qt::Key_Delete);
    EXPECT_EQ(e.core.GetText(), "ab");
    EXPECT_EQ(e.core.Position(), 1);

    // Backspace at the start of the numerator selects the fraction.
    Editor f("a@DIV{1;2}");
    f.Place({1, 0}, 0);
    f.Key(Qt::Key_Backspace);
    EXPECT_EQ(f.Where(), QList<int>{});
    EXPECT_TRUE(f.core.HasSelection());
    f.Key(Qt::Key_Backspace);
    EXPECT_EQ(f.core.GetText(), "a");

    // Backspace at the start of the document does nothing.
    Editor g("xy");
    g.Place({}, 0);
    g.Key(Qt::Key_Backspace);
    EXPECT_EQ(g.core.GetText(), "xy");
    EXPECT_EQ(g.core.Position(), 0);

    // Delete removes the character after the caret; in an empty row of a
    // construct it selects the construct.
    Editor h("abc");
    h.Place({}, 1);
    h.Key(Qt::Key_Delete);
    EXPECT_EQ(h.core.GetText(), "ac");
    Editor k("@DIV{;2}");
    k.Place({0, 0}, 0);
    k.Key(Qt::Key_Delete);
    EXPECT_EQ(k.Where(), QList<int>{});
    EXPECT_EQ(k.core.Anchor(), 0);
    EXPECT_EQ(k.core.Position(), 1);
}

TEST(EquationCaret, DeletingASelectionKeepsTheOuterPartsOfTheRuns)
{
    Editor e("abc+def");
    e.Place({}, 1);
    for (int i = 0; i < 5; ++i)
        e.Key(Qt::Key_Right, Qt::ShiftModifier);
    e.Key(Qt::Key_Delete);
    EXPECT_EQ(e.core.GetText(), "af");
    EXPECT_EQ(e.core.Position(), 1);
    // Typing over a selection replaces it.
    Editor f("12345");
    f.Place({}, 1);
    f.Key(Qt::Key_Right, Qt::ShiftModifier);
    f.Key(Qt::Key_Right, Qt::ShiftModifier);
    f.core.TypeText("9");
    EXPECT_EQ(f.core.GetText(), "1945");
}

TEST(EquationCaret, HomeAndEndInNestedRows)
{
    Editor e("1+@DIV{ab;@RT{cd}}");
    e.Place({2, 1, 0, 0}, 1);
    e.Key(Qt::Key_End);
    EXPECT_EQ(e.Where(), (QList<int>{2, 1, 0, 0}));
    EXPECT_EQ(e.core.Position(), 2);
    e.Key(Qt::Key_Home);
    EXPECT_EQ(e.core.Position(), 0);
    e.Key(Qt::Key_Home); // leaves the root to the left, then to the row start
    EXPECT_EQ(e.Where(), (QList<int>{2, 1}));
    EXPECT_EQ(e.core.Position(), 0);
}

TEST(EquationCaret, TypingIntoAnEmptyBoxPutsTheCaretAfterItInTheRow)
{
    Editor e;
    e.core.InsertMixedNumber();
    EXPECT_EQ(Dump(e.Doc()), "[] @DIV[[]|[]]");
    e.core.TypeText("2");
    EXPECT_EQ(e.Where(), QList<int>{});
    EXPECT_EQ(e.core.Position(), 1);
    e.Key(Qt::Key_Right);
    e.core.TypeText("1");
    e.Key(Qt::Key_Down);
    e.core.TypeText("3");
    EXPECT_EQ(e.core.GetText(), "@MNUM{2;1;3}");
}

TEST(EquationCommands, ASelectionBecomesTheContentOfTheNewConstruct)
{
    Editor e("x+1");
    e.Place({}, 0);
    e.Key(Qt::Key_End, Qt::ShiftModifier);
    e.core.InsertSqrt();
    EXPECT_EQ(e.core.GetText(), "@RT{x+1}");
    EXPECT_EQ(e.Where(), (QList<int>{0, 0}));
    EXPECT_EQ(e.core.Position(), 3);

    Editor f("5");
    f.Place({}, 0);
    f.Key(Qt::Key_Right, Qt::ShiftModifier);
    f.core.InsertPair();
    EXPECT_EQ(Dump(f.Doc()), "br( int'5' ch, [] br)");
    EXPECT_EQ(f.core.Position(), 3); // after the comma, before the second box

    Editor g("ab");
    g.Place({}, 2);
    g.core.InsertFraction();
    EXPECT_EQ(g.Where(), (QList<int>{1, 0}));
    EXPECT_EQ(g.core.GetText(), "ab@DIV{;}");
}

TEST(EquationCommands, ScriptsAreNotNestedInEmptyScriptsOfTheirKind)
{
    Editor e;
    e.core.TypeText("x^");
    EXPECT_EQ(e.core.GetText(), "x@Sup{}");
    e.core.TypeText("^");
    EXPECT_EQ(e.core.GetText(), "x@Sup{}");
    e.core.TypeText("_");
    EXPECT_EQ(e.core.GetText(), "x@Sup{@Sub{}}");
    e.Doc()->Authoring = true;
    Editor f;
    f.Doc()->Authoring = true;
    f.core.TypeText("x^^");
    EXPECT_EQ(f.core.GetText(), "x@Sup{@Sup{}}");
    // Shift+Up and Shift+Down insert the scripts too.
    Editor g;
    g.core.TypeText("y");
    g.Key(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(g.core.GetText(), "y@Sub{}");
}

TEST(EquationUndo, TypingMergesUntilTheRowChanges)
{
    Editor e;
    e.core.TypeText("x+1");
    EXPECT_EQ(e.core.UndoCount(), 3);
    e.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.core.GetText(), "x+");
    e.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.core.GetText(), "x");
    e.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.core.GetText(), "");
    EXPECT_FALSE(e.core.CanUndo());
    e.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.core.GetText(), "");

    // Moving inside the row keeps merging.
    Editor f;
    f.core.TypeText("123");
    f.Key(Qt::Key_Left);
    f.Key(Qt::Key_Left);
    f.core.TypeText("4");
    EXPECT_EQ(f.core.GetText(), "1423");
    EXPECT_EQ(f.core.UndoCount(), 1);
    f.core.Undo();
    EXPECT_EQ(f.core.GetText(), "");

    // A new row ends the merge; commands and Delete push their own steps.
    Editor g;
    g.core.InsertFraction();
    g.core.TypeText("12");
    g.Key(Qt::Key_Down);
    g.core.TypeText("34");
    g.Key(Qt::Key_Left);
    g.Key(Qt::Key_Delete);
    EXPECT_EQ(g.core.GetText(), "@DIV{12;3}");
    EXPECT_EQ(g.core.UndoCount(), 4);
    g.core.Undo();
    EXPECT_EQ(g.core.GetText(), "@DIV{12;34}");
    EXPECT_EQ(PathOf(g.core.CaretRow()), (QList<int>{0, 1}));
    EXPECT_EQ(g.core.Position(), 1);
    g.core.Undo();
    EXPECT_EQ(g.core.GetText(), "@DIV{12;}");
    g.core.Undo();
    EXPECT_EQ(g.core.GetText(), "@DIV{;}");
    g.core.Undo();
    EXPECT_EQ(g.core.GetText(), "");
}

TEST(EquationUndo, RestoresTheContentAndKeepsTheHostsSettings)
{
    Editor e;
    int changed = 0, undoChanged = 0;
    e.core.OnChanged = [&] { ++changed; };
    e.core.OnUndoChanged = [&] { ++undoChanged; };
    e.Doc()->AllowNegParens = true;
    e.Doc()->SetInterpretFunctions(true);
    e.core.TypeText("(5)"); // "(" and ")" are plain steps, "5" a typing one
    EXPECT_EQ(e.core.UndoCount(), 3);
    for (int i = 0; i < 3; ++i)
        e.core.Undo();
    EXPECT_TRUE(e.Doc()->AllowNegParens);
    EXPECT_TRUE(e.Doc()->InterpretFunctions());
    EXPECT_TRUE(e.Doc()->ColorTokens());
    EXPECT_EQ(e.core.GetText(), "");
    EXPECT_GT(changed, 0);
    EXPECT_GT(undoChanged, 0);
    // A 3 x 3 table comes back as a 3 x 3 table.
    Editor g("@TAB{{1;2;3};{4;5;6};{7;8;9}}");
    const QString text = g.core.GetText();
    g.Place({0, 4}, 1);
    g.Key(Qt::Key_Backspace);
    g.core.Undo();
    EXPECT_EQ(g.core.GetText(), text);
    // Clear empties the stack; SetText leaves it.
    e.core.TypeText("1");
    e.core.SetText("2");
    EXPECT_TRUE(e.core.CanUndo());
    e.core.Clear();
    EXPECT_FALSE(e.core.CanUndo());
}

TEST(EquationCommands, CtrlShortcutsInsertTheirSymbols)
{
    const struct
    {
        int key;
        int row; // symbol-table row, or -1 for the currency sign
    } cases[] = {{Qt::Key_A, 1},  {Qt::Key_B, 2},  {Qt::Key_G, 3},  {Qt::Key_I, 39}, {Qt::Key_N, 29},
                 {Qt::Key_O, 8},  {Qt::Key_P, 16}, {Qt::Key_U, 30}, {Qt::Key_6, 32}, {Qt::Key_4, -1}};
    for (const auto &c : cases) {
        Editor e;
        EXPECT_TRUE(e.core.CtrlShortcut(c.key));
        const QString expected = c.row < 0 ? QStringLiteral("$")
                                           : QLatin1Char('&') + QLatin1String(EqSymbol(c.row).Name) + QLatin1Char(';');
        EXPECT_EQ(e.core.GetText(), expected) << c.key;
        EXPECT_EQ(e.core.UndoCount(), 1);
    }
    Editor e;
    e.Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(e.core.GetText(), "&alpha;");
    e.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(e.core.GetText(), "");
    for (int k : {int(Qt::Key_M), int(Qt::Key_R), int(Qt::Key_Control)})
        EXPECT_TRUE(e.core.CtrlShortcut(k));
    EXPECT_FALSE(e.core.CtrlShortcut(Qt::Key_Q));
    EXPECT_EQ(e.core.GetText(), "");
    EXPECT_FALSE(e.core.CanUndo());
    // The pound sign with the pound currency.
    Editor p;
    p.Doc()->CurrencyType = eqcPound;
    p.Key(Qt::Key_4, Qt::ControlModifier);
    EXPECT_EQ(p.core.GetText(), QString(QChar(0xA3)));
}

TEST(EquationCommands, RefusedCharactersChangeNothing)
{
    Editor e;
    e.core.TypeText(QString(QChar(0x263A)) + QChar(0x7));
    EXPECT_EQ(e.core.GetText(), "");
    EXPECT_FALSE(e.core.CanUndo());
    e.core.TypeText(QString(QChar(0x20AC)));
    EXPECT_EQ(e.core.GetText(), QString(QChar(0x20AC)));
}

TEST(EquationCommands, ReadOnlyTakesNoKeys)
{
    Editor e("x");
    e.core.ReadOnly = true;
    e.core.TypeText("1");
    e.Key(Qt::Key_Delete);
    e.core.MouseDown(1, 1);
    EXPECT_EQ(e.core.GetText(), "x");
    EXPECT_FALSE(e.core.CanUndo());
}

// Random keys, characters, commands and clicks on every kind of construct:
// nothing breaks, the caret stays in its row, what is written reads back,
// and undoing every step gives the text back.
TEST(EquationEditing, RandomEditsKeepTheEquationSound)
{
    const char *texts[] = {"", "x+1", "@DIV{12;x}+@RT{y;3}-@CHECK{A;{1};{2}}", "@MNUM{1;2;3}@TAB{{1;2};{3;4}}",
                           "x@SUP{2}@SUB{3}@SupSub{a;b;c}", "@INTEGRAL{0;1}@SUM{i;n}@OVERBAR{x}@HAT{y}",
                           "(1,2)[3]{4}", "@ABS{x}@MAT{{1;2};{3;4}}", "1.5 abc sin(x) &alpha;&le;3"};
    static const int keys[] = {Qt::Key_Right, Qt::Key_Down, Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Up,
                               Qt::Key_End,   Qt::Key_Tab,  Qt::Key_Left, Qt::Key_Home, Qt::Key_Backtab};
    std::mt19937 rng(12345);
    for (int round = 0; round < 100; ++round) {
        TKVEqEditorCore e;
        e.EqDocument()->Measurer = &FakeMeasurer();
        e.EqDocument()->AllowNegParens = round & 1;
        e.EqDocument()->Authoring = round & 2;
        const QString text = QString::fromLatin1(texts[round % 9]);
        try { e.SetText(text); } catch (...) {}
        const QString before = e.GetText();
        for (int k = 0; k < 40; ++k) {
            const int r = rng() % 100;
            if (r < 50)
                e.KeyDown(keys[rng() % 10], (rng() % 4 == 0) ? Qt::ShiftModifier : Qt::NoModifier);
            else if (r < 75)
                e.KeyPress(QChar(char(32 + rng() % 95)));
            else if (r < 95) {
                switch (rng() % 17) {
                case 0: e.InsertSqrt(); break; case 1: e.InsertNthRoot(); break; case 2: e.InsertFraction(); break;
                case 3: e.InsertAbs(); break; case 4: e.InsertSuperscript(); break; case 5: e.InsertSubscript(); break;
                case 6: e.InsertSubSub(); break; case 7: e.InsertSupSub(); break; case 8: e.InsertOverbar(); break;
                case 9: e.InsertDoubleOverbar(); break; case 10: e.InsertHat(); break; case 11: e.InsertIntegral(); break;
                case 12: e.InsertSum(); break; case 13: e.InsertMixedNumber(); break; case 14: e.InsertPair(); break;
                case 15: e.InsertSymbol(rng() % 90); break; default: { static const int ops[] = {3, 8, 9, 10, 11, 12, 13, 14}; e.InsertOp(ops[rng() % 8]); break; }
                }
            } else {
                e.GetCaretBounds();
                e.GetSelectionBounds();
                e.MouseDown(rng() % 200, rng() % 60);
                e.MouseMove(rng() % 200, rng() % 60);
            }
            e.GetCaretBounds();
            ASSERT_GE(e.Position(), 0);
            ASSERT_LE(e.Position(), e.CaretRow()->CaretLength());
        }
        const QString after = e.GetText();
        TKVEqDocument again;
        again.Measurer = &FakeMeasurer();
        again.Authoring = round & 2;
        again.AllowNegParens = round & 1;
        EXPECT_NO_THROW(again.SetText(after)) << after.toStdString();
        while (e.CanUndo())
            e.Undo();
        ASSERT_EQ(e.GetText(), before) << round;
    }
}
