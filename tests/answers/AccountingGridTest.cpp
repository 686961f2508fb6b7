// The accounting grid in a window between two other controls, driven by
// real key and mouse events sent where the window would send them: a
// two-entry journal of drop-down account cells and amount cells. Cells are
// drawn on the recording canvas with fixed glyph boxes (every character 5
// pixels wide, "m" 7, text 12 high at the grid's 10-point font), so the
// drawing rules are checked to the pixel.

#include "AccountingTableFixture.h"
#include "answers/controls/QVKAccountingGrid.h"
#include "platform/paint/FakePaint.h"
#include "support/Printers.h"
#include "support/ScriptedPresenter.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// B1 and B2 pick accounts (B2's list has a blank item of its own), C1 and
// C2 take amounts; A1 is a date, A2 an empty slot.
const QString Journal = QStringLiteral(
    " format=\"(#,###)\"><lists>"
    "<list name=\"acc\"><item text=\"Cash\"/><item text=\"Capital\"/><item text=\"Rent\"/></list>"
    "<list name=\"own\"><item text=\"Cash\"/><item text=\" \"/><item text=\"Rent\"/></list></lists>"
    "<columns><col widthm=\"5\"/><col widthm=\"10\"/><col widthm=\"6\"/></columns><rows>"
    "<row><cell text=\"Jan 1\"/><cell type=\"inputlist\" list=\"acc\" listitem=\"1\"/>"
    "<cell type=\"inputfield\" text=\"1250\" align=\"Right\"/></row>"
    "<row><cell/><cell type=\"inputlist\" list=\"own\" listitem=\"2\"/>"
    "<cell type=\"inputfield\" text=\"-500\" align=\"Right\"/></row></rows>");

const QChar EnDash(0x2013);

} // namespace

class AccountingGrid : public AccountingTables
{
protected:
    void SetUp() override
    {
        Window.resize(500, 300);
        Before = new QLineEdit(&Window);
        Before->setGeometry(0, 0, 100, 20);
        After = new QPushButton(QStringLiteral("Check Answer"), &Window);
        After->setGeometry(10, 250, 100, 24);
    }

    // The table "t" placed in the window as the page places it: made, given
    // its table and registered with the step.
    TQVKAccountingGrid *Place(const QString &Table, const QString &Property = QString())
    {
        T = LoadTable(Table);
        EXPECT_TRUE(T);
        if (!T)
            return nullptr;
        QObject *control = T->MakeControl(nullptr, QString(), Property);
        Problem.ObjectManager->ControlInfos.push_back(
            std::make_unique<TQVKControlInfo>(control, T, nullptr, Property, 0, 0));
        Info = Problem.ObjectManager->ControlInfos.back().get();
        auto *grid = dynamic_cast<TQVKAccountingGrid *>(control);
        if (!grid)
            return nullptr;
        grid->Measurer = &Fake;
        grid->GridFont.Name = QStringLiteral("Times New Roman");
        grid->GridFont.Size = 10;
        grid->setParent(&Window);
        grid->move(10, 30);
        int baseline = 0;
        T->UpdateControl(nullptr, grid, baseline);
        After->raise();
        QWidget::setTabOrder(Before, grid);
        QWidget::setTabOrder(grid, After);
        Window.show();
        QApplication::setActiveWindow(&Window);
        Before->setFocus();
        QApplication::processEvents();
        return grid;
    }

    static void Key(int K, Qt::KeyboardModifiers Mods = Qt::NoModifier, const QString &Text = QString())
    {
        QWidget *target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr) << "nothing has the focus";
        QKeyEvent press(QEvent::KeyPress, K, Mods, Text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, K, Mods, Text);
        QApplication::sendEvent(target, &release);
    }
    static void Type(const QString &Text)
    {
        for (QChar c : Text)
            Key(c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - u'A') : int(c.unicode()), Qt::NoModifier,
                QString(c));
    }
    static void Tab(bool Back = false) { Key(Back ? Qt::Key_Backtab : Qt::Key_Tab, Back ? Qt::ShiftModifier : Qt::NoModifier); }
    static QString Cur(TQVKAccountingGrid *G) { return TKVCustomGrid::CellName(G->Col(), G->Row()); }

    void MouseOver(TQVKAccountingGrid *G, int ACol, int ARow)
    {
        const QPoint at = G->ClientToWidget(G->CellRect(ACol, ARow).center());
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(G->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(G, &move);
    }

    // What the cell paints in Rect, one call a line.
    QStringList Paint(TQVKAccountingGrid *G, int ACol, int ARow, const QRect &Rect = QRect(0, 0, 100, 20))
    {
        TKVEqRecordingCanvas canvas;
        G->PaintCell(canvas, ACol, ARow, Rect);
        return canvas.Calls;
    }
    static QStringList Matching(const QStringList &Calls, const QString &Start)
    {
        QStringList out;
        for (const QString &c : Calls)
            if (c.startsWith(Start))
                out << c;
        return out;
    }

    QApplication *App = TestWidgetApp();
    TKVEqFakeMeasurer Fake;
    QWidget Window;
    QLineEdit *Before = nullptr;
    QPushButton *After = nullptr;
    TQVKAccountingTable *T = nullptr;
    TQVKControlInfo *Info = nullptr;
};

TEST_F(AccountingGrid, IsBuiltFromItsTableAndTakesAnswersOnlyWhileOpen)
{
    const int pointsBefore = Problem.TotalAnswerPoints;
    TQVKAccountingGrid *g = Place(Journal);
    ASSERT_TRUE(g);
    // Widths are "widthm" times the width of "m" (7), halves to even.
    EXPECT_EQ(g->ColWidths(0), 35);
    EXPECT_EQ(g->ColWidths(1), 70);
    EXPECT_EQ(g->ColWidths(2), 42);
    // 2 + 12 + 2 + 2 * 2 = 20 for every row.
    EXPECT_EQ(g->RowHeights(0), 20);
    EXPECT_EQ(g->size(), QSize(147, 40));
    EXPECT_EQ(g->GridLineWidth(), 0);
    EXPECT_EQ(g->Options(), goFixedVertLine | goFixedHorzLine | goTabs | goEditing | goAlwaysShowEditor);
    EXPECT_FALSE(g->HasCurrentCell());
    EXPECT_EQ(Problem.TotalAnswerPoints - pointsBefore, 4);
    EXPECT_TRUE(T->IsAnswerControl(Info));

    // The frame counts twice in the reported size.
    T->BorderWidth = 3;
    g->Rebuild();
    EXPECT_EQ(g->size(), QSize(153, 46));

    T->LockAnswer(Info);
    EXPECT_EQ(g->Options(), goFixedVertLine | goFixedHorzLine | goTabs);
    EXPECT_EQ(g->toolTip(), "Answered");
    EXPECT_FALSE(T->IsAnswerControl(Info));
}

TEST_F(AccountingGrid, ATableWithoutInputCellsNeverEdits)
{
    const int pointsBefore = Problem.TotalAnswerPoints;
    TQVKAccountingGrid *g =
        Place("><rows><row><cell text=\"Cash\"/><cell text=\"100\" isnumber=\"1\"/></row></rows>");
    ASSERT_TRUE(g);
    EXPECT_EQ(Problem.TotalAnswerPoints, pointsBefore);
    EXPECT_FALSE(g->Options().testFlag(goEditing));
    EXPECT_FALSE(T->IsAnswerControl(Info));
    g->setFocus(Qt::TabFocusReason);
    const QString before = Cur(g);
    Tab();
    EXPECT_EQ(Cur(g), before);
    EXPECT_FALSE(g->InplaceEditor() && g->InplaceEditor()->isVisible());
}

// The student's path through the journal by keyboard alone.
TEST_F(AccountingGrid, IsFilledInWithTheKeyboard)
{
    TQVKAccountingGrid *g = Place(Journal);
    ASSERT_TRUE(g);
    // Tab into the grid: its first input cell, with the editor on it.
    Tab();
    ASSERT_EQ(Cur(g), "B1");
    auto *e = g->Editor();
    ASSERT_TRUE(e);
    // The list's search runs on a clock the test moves: each typed word
    // starts a new search.
    qint64 now = 0;
    e->PickList()->NowMs = [&now] { return now; };
    EXPECT_EQ(QApplication::focusWidget(), e);
    EXPECT_EQ(e->EditStyle(), esPickList);
    EXPECT_TRUE(e->isReadOnly());
    EXPECT_EQ(e->accessibleName(), "Jan 1"); // the row's date: the column has no heading

    // Down opens the list without moving in it; a blank item stands first,
    // highlighted while the cell shows nothing.
    Key(Qt::Key_Down);
    ASSERT_TRUE(e->ListVisible());
    ASSERT_EQ(e->PickList()->count(), 4);
    EXPECT_EQ(e->PickList()->item(0)->text(), "");
    EXPECT_EQ(e->PickList()->currentRow(), 0);
    // Typed letters find an item; Enter takes it.
    Type("cap");
    EXPECT_EQ(e->PickList()->currentItem()->text(), "Capital");
    Key(Qt::Key_Return);
    EXPECT_FALSE(e->ListVisible());
    EXPECT_EQ(Cell("B1")->Choice, 1);
    EXPECT_EQ(e->text(), "Capital");

    // An arrow onto a cell that takes no answer does nothing.
    Key(Qt::Key_Left);
    EXPECT_EQ(Cur(g), "B1");

    Tab();
    ASSERT_EQ(Cur(g), "C1");
    EXPECT_EQ(e->EditStyle(), esSimple);
    EXPECT_EQ(e->TextAlign(), 1);
    EXPECT_TRUE(e->alignment().testFlag(Qt::AlignRight));
    Type("1,250");
    EXPECT_EQ(Cell("C1")->Response, "1,250");

    // A list with a blank item of its own gets no other; the index is the
    // list's own.
    Tab();
    ASSERT_EQ(Cur(g), "B2");
    Key(Qt::Key_Up);
    ASSERT_EQ(e->PickList()->count(), 3);
    now += TPopupListbox::SearchRestartMs + 1;
    Type("r");
    Key(Qt::Key_Return);
    EXPECT_EQ(Cell("B2")->Choice, 2);

    // A typed "-" shows as the en dash and is kept as "-".
    Tab();
    ASSERT_EQ(Cur(g), "C2");
    Type("-500");
    EXPECT_EQ(e->text(), QString(EnDash) + "500");
    EXPECT_EQ(Cell("C2")->Response, "-500");
    QString shown;
    g->GetCellDisplayText(2, 1, shown);
    EXPECT_EQ(shown, QString(EnDash) + "500");

    // Tab wraps both ways; Ctrl+Tab leaves the grid.
    Tab();
    EXPECT_EQ(Cur(g), "B1");
    Tab(true);
    EXPECT_EQ(Cur(g), "C2");
    Key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), After);

    EXPECT_FALSE(T->IsEmpty(Info));
    EXPECT_EQ(T->CheckAnswer(Info), qvkAnswerCorrect);
    EXPECT_DOUBLE_EQ(T->EarnedPoints, 4);
}

TEST_F(AccountingGrid, ChoosingTheInsertedBlankChoosesNothing)
{
    TQVKAccountingGrid *g = Place(Journal);
    ASSERT_TRUE(g);
    Cell("B1")->Choice = 2;
    Tab();
    auto *e = g->Editor();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->text(), "Rent");
    Key(Qt::Key_Down);
    EXPECT_EQ(e->PickList()->currentRow(), 3);
    Key(Qt::Key_Home);
    Key(Qt::Key_Return);
    EXPECT_EQ(Cell("B1")->Choice, -1);

    // In the list with its own blank, the blank is an item like the others.
    Tab();
    Tab();
    Key(Qt::Key_Down);
    ASSERT_EQ(e->PickList()->count(), 3);
    Key(Qt::Key_Home);
    Key(Qt::Key_Down);
    Key(Qt::Key_Return);
    EXPECT_EQ(Cell("B2")->Choice, 1);
}

// An open list takes every key the cell is given: at its first or last
// entry, where the list itself has nowhere to go, an arrow stays in it and
// never moves the keys to another cell.
TEST_F(AccountingGrid, AnOpenListKeepsTheKeysAtItsEnds)
{
    TQVKAccountingGrid *g = Place(Journal);
    ASSERT_TRUE(g);
    Tab();
    ASSERT_EQ(Cur(g), "B1");
    auto *e = g->Editor();
    ASSERT_TRUE(e);
    const struct
    {
        const char *Name;
        int To; // Home or End: the entry the list stands on
        int Key;
        Qt::KeyboardModifiers Modifiers;
        int Row; // the entry it stands on afterwards
    } cases[] = {
        {"Down at the last entry", Qt::Key_End, Qt::Key_Down, Qt::NoModifier, 3},
        {"Alt+Down at the last entry", Qt::Key_End, Qt::Key_Down, Qt::AltModifier, 3},
        {"Page Down at the last entry", Qt::Key_End, Qt::Key_PageDown, Qt::NoModifier, 3},
        {"Up at the first entry", Qt::Key_Home, Qt::Key_Up, Qt::NoModifier, 0},
        {"Right", Qt::Key_End, Qt::Key_Right, Qt::NoModifier, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        if (!e->ListVisible())
            Key(Qt::Key_Down, Qt::AltModifier);
        ASSERT_TRUE(e->ListVisible());
        Key(c.To);
        Key(c.Key, c.Modifiers);
        EXPECT_EQ(Cur(g), "B1");
        EXPECT_EQ(QApplication::focusWidget(), e);
        EXPECT_TRUE(e->ListVisible());
        EXPECT_EQ(e->PickList()->currentRow(), c.Row);
        Key(Qt::Key_Escape);
        EXPECT_FALSE(e->ListVisible());
    }
}

// The check's two faults, and the locked grid that shows them.
TEST_F(AccountingGrid, ACheckFindsWrongAmountsAndTextThatIsNoNumber)
{
    TQVKAccountingGrid *g = Place(Journal);
    ASSERT_TRUE(g);
    Tab();
    Cell("B1")->Choice = 1;
    Cell("B2")->Choice = 2;
    Cell("C1")->Response = "1,250";
    Cell("C2")->Response = "abc";
    Key(Qt::Key_Tab, Qt::ControlModifier);
    ASSERT_EQ(QApplication::focusWidget(), After);
    EXPECT_EQ(T->CheckAnswer(Info), qvkAnswerIncorrectMsg);
    EXPECT_EQ(Info->Message, "The value entered is not a valid number.");
    // The editor stands on the failing cell, ready to type.
    EXPECT_EQ(Cur(g), "C2");
    ASSERT_TRUE(g->Editor());
    EXPECT_TRUE(g->Editor()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), g->Editor());

    g->Editor()->clear();
    Type("499");
    EXPECT_EQ(T->CheckAnswer(Info), qvkAnswerIncorrect);
    EXPECT_DOUBLE_EQ(T->EarnedPoints, 3);

    // Locked: hover hints by cell; a move to another cell drops the old one.
    T->LockAnswer(Info);
    EXPECT_FALSE(g->Editor()->isVisible());
    MouseOver(g, 2, 1);
    EXPECT_EQ(g->toolTip(), "You answered: 499");
    EXPECT_EQ(g->HintCol, 2);
    EXPECT_EQ(g->HintRow, 1);
    MouseOver(g, 2, 0);
    EXPECT_EQ(g->toolTip(), "");
    Cell("C2")->Response.clear();
    MouseOver(g, 2, 1);
    EXPECT_EQ(g->toolTip(), "You answered: nothing");

    // The wrong cell shows the right amount on the answered colour, with
    // the red corner.
    const QStringList calls = Paint(g, 2, 1);
    EXPECT_EQ(calls.first(), "FillRect 0,0 100,20 " + QColor(217, 226, 241).name());
    EXPECT_EQ(Matching(calls, "Polygon"), QStringList{"Polygon 100,0 95,0 100,5"});
    EXPECT_EQ(Matching(calls, "Rectangle"), QStringList());
    EXPECT_EQ(Matching(calls, "TextRect").join('|'),
              "TextRect 5,4 91x14 right \"(500)\" Times New Roman 10 #000000");
    // The right one carries no mark.
    EXPECT_EQ(Matching(Paint(g, 2, 0), "Polygon"), QStringList());
}

// The drawing rules, cell by cell, on a 100 x 20 rectangle.
TEST_F(AccountingGrid, DrawsEachCellByItsRules)
{
    TQVKAccountingGrid *g = Place(
        " format=\"(#,###)\"><columns><col/><col/></columns><rows>"
        "<row><cell text=\"1250\" isnumber=\"1\" align=\"Right\"/><cell text=\"Cash\" showell=\"1\"/></row>"
        "<row><cell text=\"-300\" isnumber=\"1\" align=\"Right\"/><cell text=\"Total\" border=\"-3,0,0,0\"/></row>"
        "<row><cell text=\"-300\" isnumber=\"1\" format=\"#,###\" align=\"Right\"/>"
        "<cell text=\"Sum\" underline=\"double\" border=\"0,0,1,0\"/></row>"
        "<row><cell type=\"inputfield\" text=\"5\" format=\"$#,###\" align=\"Right\"/>"
        "<cell text=\"Far\" border=\"0,0,1000000,0\" indent=\"2000000000\"/></row></rows>");
    ASSERT_TRUE(g);
    Problem.ActiveBorderColor = RGBColor(1, 2, 3);

    // A positive amount keeps a ")" width free, so its digits line up with
    // those of an amount in parentheses; a negative without parentheses
    // keeps it free too.
    EXPECT_EQ(Matching(Paint(g, 0, 0), "TextRect"),
              QStringList{"TextRect 5,4 86x14 right \"1,250\" Times New Roman 10 #000000"});
    EXPECT_EQ(Matching(Paint(g, 0, 1), "TextRect"),
              QStringList{"TextRect 5,4 91x14 right \"(300)\" Times New Roman 10 #000000"});
    EXPECT_EQ(Matching(Paint(g, 0, 2), "TextRect"),
              QStringList{"TextRect 5,4 86x14 right \"" + QString(EnDash) + "300\" Times New Roman 10 #000000"});

    // The dot leader: bold ". " pairs right-aligned after "Cash" (20
    // pixels): (96 - 25) div 10 = 7 pairs.
    EXPECT_EQ(Matching(Paint(g, 1, 0), "TextRect").join('|'),
              "TextRect 5,4 91x14 left \"Cash\" Times New Roman 10 #000000|"
              "TextRect 5,4 91x14 right \". . . . . . . \" Times New Roman 10 bold #000000");

    // A top border of -3: its outermost and innermost lines only; the text
    // starts below all three.
    const QStringList total = Paint(g, 1, 1);
    EXPECT_EQ(Matching(total, "Line"), (QStringList{"Line 0,0 100,0 #000000", "Line 0,2 100,2 #000000"}));
    EXPECT_EQ(Matching(total, "TextRect"),
              QStringList{"TextRect 5,7 91x11 left \"Total\" Times New Roman 10 #000000"});

    // Double underline above a bottom border: at 20 - 1 - 1 - 5 = 13, and 3
    // pixels higher.
    const QStringList sum = Paint(g, 1, 2);
    EXPECT_EQ(Matching(sum, "Line"), (QStringList{"Line 3,13 98,13 #000000", "Line 3,10 98,10 #000000"}));
    EXPECT_TRUE(sum.contains("FillRect 0,19 100,20 #000000")) << sum.join('\n').toStdString();

    // An input cell: the white box inset by the margin, outlined in the
    // active border colour; the currency sign stands at the left edge.
    const QStringList input = Paint(g, 0, 3);
    EXPECT_TRUE(input.contains("FillRect 2,2 98,18 #ffffff")) << input.join('\n').toStdString();
    EXPECT_EQ(Matching(input, "Rectangle"), QStringList{"Rectangle 2,2 98,18 " + QColor(1, 2, 3).name() + " clear"});

    // Hostile sizes: a border no wider than the cell, the indent clipped.
    const QStringList far = Paint(g, 1, 3);
    EXPECT_TRUE(far.contains("FillRect 0,0 100,20 #000000")) << far.join('\n').toStdString();
    EXPECT_EQ(Matching(far, "Line"), QStringList());
}

TEST_F(AccountingGrid, TheReadOnlyDisplays)
{
    // A response grid says "nothing" for an unanswered cell.
    TQVKAccountingGrid *r = Place(Journal, "response");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->ResponseMode);
    EXPECT_FALSE(r->Options().testFlag(goEditing));
    QString s;
    r->GetCellDisplayText(2, 0, s);
    EXPECT_EQ(s, "nothing");
    r->GetCellDisplayText(1, 0, s);
    EXPECT_EQ(s, "nothing");

    // An output grid shows the right answers, and a blank for a cell whose
    // answer is blank.
    auto *o = dynamic_cast<TQVKAccountingGrid *>(T->MakeControl(nullptr, QString(), "OUTPUT"));
    ASSERT_TRUE(o);
    o->setParent(&Window);
    int baseline = 0;
    T->UpdateControl(nullptr, o, baseline);
    EXPECT_TRUE(o->OutputMode);
    o->GetCellDisplayText(1, 1, s);
    EXPECT_EQ(s, "Rent");
    T->GetCell(2, 1)->Text.clear();
    o->GetCellDisplayText(2, 1, s);
    EXPECT_EQ(s, " ");

    // Any other property is a label.
    std::unique_ptr<QObject> label(T->MakeControl(nullptr, QString(), "size"));
    ASSERT_TRUE(qobject_cast<QLabel *>(label.get()));
    EXPECT_EQ(qobject_cast<QLabel *>(label.get())->text(), "Cannot be printed");
}

TEST_F(AccountingGrid, TheFocusOffsetIsTheMiddleOfTheCurrentCell)
{
    TQVKAccountingGrid *g = Place(Journal);
    ASSERT_TRUE(g);
    int y = -1;
    EXPECT_FALSE(AccountingFocusOffset(g, y));
    EXPECT_EQ(AccountingFocusControl(Info), g);
    Tab();
    Tab();
    Tab();
    ASSERT_EQ(Cur(g), "B2");
    ASSERT_TRUE(AccountingFocusOffset(g, y));
    EXPECT_EQ(y, 30);
    EXPECT_EQ(AccountingFocusControl(Info), g->Editor());
    ASSERT_TRUE(AccountingFocusOffset(g->Editor(), y));
    EXPECT_EQ(y, g->Editor()->height() / 2);
    EXPECT_FALSE(AccountingFocusOffset(After, y));
}

TEST_F(AccountingGrid, TheContextMenuActsOnTheEditor)
{
    TQVKAccountingGrid *g = Place(Journal);
    ASSERT_TRUE(g);
    auto enabled = [&] {
        g->UpdateMenuStates();
        QString s;
        for (const char *name : {"Cut", "Copy", "Paste", "Delete", "Select All", "Save Table..."})
            s += g->MenuAction(QString::fromLatin1(name))->isEnabled() ? '1' : '0';
        return s;
    };
    QStringList texts;
    for (QAction *a : g->ContextMenu->actions())
        texts << (a->isSeparator() ? "-" : a->text() + (a->shortcut().isEmpty() ? "" : " " + a->shortcut().toString()));
    EXPECT_EQ(texts.join('|'), "Cut Ctrl+X|Copy Ctrl+C|Paste Ctrl+V|Delete|-|Select All Ctrl+A|Save Table...");

    QApplication::clipboard()->setText("75");
    // No editor yet.
    EXPECT_EQ(enabled(), "000011");
    Tab();
    Tab();
    ASSERT_EQ(Cur(g), "C1");
    EXPECT_EQ(enabled(), "001011");
    Type("1,250");
    g->MenuAction("Select All")->trigger();
    EXPECT_EQ(enabled(), "111111");
    g->MenuAction("Cut")->trigger();
    EXPECT_EQ(Cell("C1")->Response, "");
    g->MenuAction("Paste")->trigger();
    EXPECT_EQ(Cell("C1")->Response, "1,250");
}

TEST_F(AccountingGrid, SaveTableWritesTheTableAsCsv)
{
    TQVKAccountingGrid *g = Place(Journal);
    ASSERT_TRUE(g);
    Cell("B1")->Choice = 1;
    Cell("C1")->Response = "1,250";
    Cell("C2")->Response = "-500";
    T->GetCell(0, 0)->Text = "Jan \"1\", 2026";
    QTemporaryDir dir;
    const QString file = dir.filePath("journal.csv");
    TScriptedPresenter presenter;
    presenter.Expect("Save Table", [&](QObject *Dialog) {
        auto *d = qobject_cast<QFileDialog *>(Dialog);
        EXPECT_TRUE(d);
        if (!d)
            return 0;
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(d->defaultSuffix(), "csv");
        EXPECT_EQ(d->nameFilters(), QStringList{"CSV files (*.csv)"});
        EXPECT_FALSE(d->testOption(QFileDialog::DontConfirmOverwrite));
        d->selectFile(file);
        return int(QDialog::Accepted);
    });
    presenter.ExpectMessage();
    g->MenuAction("Save Table...")->trigger();
    EXPECT_EQ(presenter.Last("Message").Text, "File " + file + " has been saved.");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(QString::fromUtf8(bytes.mid(3)),
              "\"Jan \"\"1\"\", 2026\",Capital,\"1,250\"\r\n,," + QString(EnDash) + "500\r\n");

    // A file that cannot be made: the failure is shown, nothing is saved.
    TScriptedPresenter failing;
    const QString bad = dir.filePath("missing/journal.csv");
    failing.Expect("Save Table", [&](QObject *Dialog) {
        qobject_cast<QFileDialog *>(Dialog)->selectFile(bad);
        return int(QDialog::Accepted);
    });
    failing.ExpectMessage();
    g->MenuAction("Save Table...")->trigger();
    EXPECT_TRUE(failing.Last("Message").Text.startsWith("Cannot create file")) << failing.Last("Message").Text.toStdString();
    EXPECT_FALSE(QFile::exists(bad));
}

// An author's absurd sizes: the grid stays within what a window can show,
// and painting and Tab finish.
TEST_F(AccountingGrid, HostileSizesAreCapped)
{
    TQVKAccountingGrid *g = Place(
        "><columns><col widthm=\"1e300\"/><col widthm=\"-5\"/><col/></columns><rows>"
        "<row><cell text=\"x\" colspan=\"2000000000\" border=\"2000000000,-2147483648,5,5\"/><cell/>"
        "<cell type=\"inputfield\" text=\"1\" indent=\"2147483647\"/></row>"
        "<row><cell type=\"inputfield\" text=\"2\" colspan=\"-7\"/><cell/><cell type=\"inputfield\" text=\"3\"/></row>"
        "</rows>");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->ColWidths(0), TQVKAccountingGrid::MaxGridExtent);
    EXPECT_EQ(g->ColWidths(1), 0);
    EXPECT_LE(g->width(), TQVKAccountingGrid::MaxGridExtent);
    EXPECT_LE(g->height(), TQVKAccountingGrid::MaxGridExtent);
    EXPECT_EQ(g->ColSpan(0, 0), 3);
    QImage image(200, 200, QImage::Format_ARGB32);
    QPainter p(&image);
    g->PaintGrid(p, image.rect());
    Tab();
    EXPECT_EQ(Cur(g), "A2");
    Tab();
    EXPECT_EQ(Cur(g), "C2");
    Tab();
    EXPECT_EQ(Cur(g), "A2"); // C1 lies under A1's span
}

namespace {
// Counts how often the grid sums its rows and columns for its own size.
class CountingGrid : public TQVKAccountingGrid
{
public:
    int Sizings = 0;

protected:
    bool CanAutoSize(int &NewWidth, int &NewHeight) override
    {
        ++Sizings;
        return TQVKAccountingGrid::CanAutoSize(NewWidth, NewHeight);
    }
};

QString RowsOf(int Count)
{
    QString rows;
    for (int r = 0; r < Count; ++r)
        rows += QStringLiteral("<row><cell text=\"%1\"/><cell type=\"inputfield\" text=\"1\"/></row>").arg(r);
    return QStringLiteral("><columns><col/><col/></columns><rows>") + rows + QStringLiteral("</rows>");
}
} // namespace

TEST_F(AccountingGrid, ABuildSizesTheGridAsOftenForManyRowsAsForFew)
{
    // Each sizing sums every row: once per row set made a large table cost
    // the square of its rows.
    std::vector<int> sizings;
    for (int rows : {20, 200}) {
        T = LoadTable(RowsOf(rows));
        ASSERT_TRUE(T);
        CountingGrid grid;
        grid.Measurer = &Fake;
        grid.AutoSize = true; // as the page places it
        grid.SetTable(T);
        EXPECT_EQ(grid.RowCount(), rows);
        EXPECT_GE(grid.height(), rows * grid.MinRowHeight);
        sizings.push_back(grid.Sizings);
    }
    EXPECT_EQ(sizings[0], sizings[1]);
    EXPECT_GE(sizings[1], 1);
    EXPECT_LE(sizings[1], 3);
}

TEST_F(AccountingGrid, RowsPastTheCapAreLeftOutWithOneWarning)
{
    T = LoadTable(RowsOf(MaxAccountingRows + 5));
    ASSERT_TRUE(T);
    EXPECT_EQ(T->GetRowCount(), MaxAccountingRows);
    ASSERT_TRUE(Problem.LoadMessages);
    EXPECT_EQ(Problem.LoadMessages->filter(QStringLiteral("keeps at most")),
              QStringList{QStringLiteral("[Warning] Accounting table t keeps at most %1 rows; the rest is left out.")
                              .arg(MaxAccountingRows)});
}

TEST_F(AccountingGrid, WidthsThatAreNoNumberTakeTheDefaultAndAreNamed)
{
    TQVKAccountingGrid *g = Place("><columns><col widthm=\"nan\"/><col widthm=\"inf\"/><col width=\"nan\"/>"
                                  "<col widthm=\"1e308\"/><col widthm=\"2\"/><col/></columns>"
                                  "<rows><row><cell text=\"a\"/></row></rows>");
    ASSERT_TRUE(g);
    const int standard = g->ColWidths(5);
    EXPECT_GT(standard, 0);
    EXPECT_EQ(g->ColWidths(0), standard);
    EXPECT_EQ(g->ColWidths(1), standard);
    EXPECT_EQ(g->ColWidths(2), standard);
    // A number too large for the grid is capped, never lost to an overflow.
    EXPECT_EQ(g->ColWidths(3), TQVKAccountingGrid::MaxGridExtent);
    EXPECT_GT(g->ColWidths(4), 0);
    EXPECT_LT(g->ColWidths(4), standard);
    ASSERT_TRUE(Problem.LoadMessages);
    EXPECT_EQ(Problem.LoadMessages->filter(QStringLiteral("is not a number")),
              (QStringList{
                  "[Warning] Accounting table t: column widthm \"nan\" is not a number; the default width is used.",
                  "[Warning] Accounting table t: column widthm \"inf\" is not a number; the default width is used.",
                  "[Warning] Accounting table t: column width \"nan\" is not a number; the default width is used.",
              }));
}
