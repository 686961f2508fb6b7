// Caret editing in the rich-text view, driven by real key, input-method and
// mouse events sent to the shown view: a table of key scripts with the text
// and caret they leave, undo across paragraphs and hosted controls, the
// layout a keystroke costs, and Tab leaving the editor.

#include "platform/richtext/RVView.h"

#include "support/WidgetApp.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <random>

namespace {

// One step of a key script: a text typed character by character, or one
// key with its modifiers.
struct TStroke
{
    // Used only while Key is 0, since Send looks at Key first and ignores this text for a stroke
    // that has a key.
    QString Text;
    // 0 marks a step that types Text; any other value sends this one key with Mods.
    int Key = 0;
    Qt::KeyboardModifiers Mods = Qt::NoModifier;
};
// Key stays 0, which is what makes Send take the typing branch.
TStroke T(const char *Text) { return {QString::fromUtf8(Text)}; }
// Text stays empty; Send works out the text such a key event carries.
TStroke K(int Key, Qt::KeyboardModifiers Mods = Qt::NoModifier) { return {QString(), Key, Mods}; }

// Turns one stroke into the key events a keyboard would give. sendEvent delivers an event before
// it returns, so the tests can check text and caret straight after a call, with no event loop
// running.
void Send(QWidget *W, const TStroke &S)
{
    if (S.Key) {
        // Some keys carry a control character as their text, and the view must not type it. Ctrl
        // with a letter gives the letter's place in the alphabet: Ctrl+A is 1 and Ctrl+Z is 26.
        // Arrows, Home, End and Delete keep an empty text.
        QString text;
        if (S.Key == Qt::Key_Return)
            text = QStringLiteral("\r");
        else if (S.Key == Qt::Key_Backspace)
            text = QStringLiteral("\b");
        else if (S.Key == Qt::Key_Tab)
            text = QStringLiteral("\t");
        else if ((S.Mods & Qt::ControlModifier) && S.Key >= Qt::Key_A && S.Key <= Qt::Key_Z)
            text = QChar(S.Key - Qt::Key_A + 1);
        QKeyEvent press(QEvent::KeyPress, S.Key, S.Mods, text);
        QApplication::sendEvent(W, &press);
        QKeyEvent release(QEvent::KeyRelease, S.Key, S.Mods, text);
        QApplication::sendEvent(W, &release);
        return;
    }
    // The loop runs over UTF-16 units, so a character outside the basic plane would arrive as two
    // events, one per surrogate. Tests that need such a character whole build their own QKeyEvent.
    for (QChar c : S.Text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(W, &press);
    }
}

// Fixture with a shown window that holds the editor above a line edit. The line edit gives Tab
// somewhere to go, so a test can see the focus leave the editor and come back.
class RVEdit : public ::testing::Test
{
protected:
    RVEdit()
    {
        // Qt needs the application object before the first widget is made, so this call stays
        // first.
        TestWidgetApp();
        Window = std::make_unique<QWidget>();
        Window->resize(400, 300);
        auto *layout = new QVBoxLayout(Window.get());
        // View and Next have no parent here; adding them to the layout below makes them children
        // of Window, which deletes them. The raw pointers are valid as long as Window is.
        View = new TRVView;
        Next = new QLineEdit;
        layout->addWidget(View);
        layout->addWidget(Next);
        // A read-only view takes no typing, so the key tests depend on this call.
        View->SetReadOnly(false);
        Window->show();
        // QApplication::focusWidget() answers for the active window, and Play sends its strokes to
        // that widget. The window is therefore shown and made active before the view is given the
        // focus.
        QApplication::setActiveWindow(Window.get());
        View->setFocus();
    }

    // Paragraphs of text style 0, "\n" between them.
    void Load(const QString &Text)
    {
        // Starts from no items, so the item added in round i of the loop below has index i.
        View->Clear();
        // Empty parts are kept: an empty text still gives one empty paragraph, and "ab\n\ncd"
        // gives three with an empty one in the middle. The document thus has at least one item to
        // hold the caret.
        const QStringList paras = Text.split(QLatin1Char('\n'));
        for (int i = 0; i < paras.size(); ++i) {
            View->Document().Items.AddEmptyText();
            View->Document().Items.Item(i).ItemText = paras[i];
        }
        // The texts are written straight into the items, so the layout is made once all of them
        // are in place.
        View->Format();
        // The scroll bar it may have shown narrows the text: settle that.
        QApplication::processEvents();
    }
    // Plays the strokes in order and looks up the focused widget anew for each one. After a Tab
    // has moved the focus, the next stroke goes to the widget that received it; with no focus at
    // all, strokes go to the view.
    void Play(const std::vector<TStroke> &Script)
    {
        for (const TStroke &s : Script)
            Send(QApplication::focusWidget() ? QApplication::focusWidget() : View, s);
    }
    // The items hold the text the way the layout expects: one paragraph
    // start per "\n", no empty text beside other items of a paragraph.
    void ExpectWellFormed()
    {
        const TRVItemContainer &items = View->Document().Items;
        // A failed ASSERT leaves this helper but not the test that called it. It keeps Item(0)
        // below from being read in an empty list.
        ASSERT_GT(items.Count(), 0);
        EXPECT_FALSE(items.Item(0).SameAsPrev);
        for (int i = 0; i < items.Count(); ++i) {
            const TRVItem &item = items.Item(i);
            // True when the item is the whole of its paragraph: it starts one, and the next item
            // starts another or does not exist. In "ab\n\ncd" the empty middle item is alone and
            // allowed; an empty text left beside "ab" in the same paragraph is not.
            const bool alone =
                !item.SameAsPrev && (i + 1 == items.Count() || !items.Item(i + 1).SameAsPrev);
            if (item.IsText() && item.ItemText.isEmpty()) {
                EXPECT_TRUE(alone) << "an empty text beside other items at " << i;
            }
        }
    }

    // Owns the whole widget tree, including the two widgets pointed to below.
    std::unique_ptr<QWidget> Window;
    TRVView *View;
    QLineEdit *Next;
};

// One row of the key table. Caret positions count along the linear text, where a paragraph break
// takes one position like a letter: in "ab\ncd" position 2 is the end of "ab" and 3 the start of
// "cd".
struct TKeyCase
{
    const char *Name;
    const char *Start;
    int Caret;
    std::vector<TStroke> Script;
    const char *Text;
    int CaretAfter;
};

TEST_F(RVEdit, KeyScriptsLeaveTheTextAndCaret)
{
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    // Two rows traced: "down keeps the column" starts at 1 in "abc\ndef", Down leads to 4 + 1 = 5,
    // and the typed "x" leaves the caret at 6. In "undo of typing" a single Ctrl+Z takes back all
    // three letters, so letters typed in a row form one undo step, while the undo of a Backspace
    // brings back just the removed letter.
    const std::vector<TKeyCase> cases = {
        {"typing into an empty text", "", 0, {T("abc")}, "abc", 3},
        {"backspace corrects", "", 0, {T("hello"), K(Qt::Key_Backspace), K(Qt::Key_Backspace)}, "hel", 3},
        {"typing in the middle", "ab", 0, {K(Qt::Key_Right), T("x")}, "axb", 2},
        {"left then type", "ab", 2, {K(Qt::Key_Left), K(Qt::Key_Left), T("x")}, "xab", 1},
        {"enter splits a paragraph", "abcd", 2, {K(Qt::Key_Return)}, "ab\ncd", 3},
        {"enter at the end opens an empty paragraph", "ab", 2, {K(Qt::Key_Return), T("c")}, "ab\nc", 4},
        {"enter at the start", "ab", 0, {K(Qt::Key_Return)}, "\nab", 1},
        {"backspace joins paragraphs", "ab\ncd", 3, {K(Qt::Key_Backspace)}, "abcd", 2},
        {"delete joins paragraphs", "ab\ncd", 2, {K(Qt::Key_Delete)}, "abcd", 2},
        {"backspace into an empty paragraph", "ab\n\ncd", 4, {K(Qt::Key_Backspace)}, "ab\ncd", 3},
        {"backspace at the start does nothing", "ab", 0, {K(Qt::Key_Backspace)}, "ab", 0},
        {"delete at the end does nothing", "ab", 2, {K(Qt::Key_Delete)}, "ab", 2},
        {"ctrl+left by words", "one two", 7, {K(Qt::Key_Left, ctrl)}, "one two", 4},
        {"ctrl+left twice", "one two", 7, {K(Qt::Key_Left, ctrl), K(Qt::Key_Left, ctrl)}, "one two", 0},
        {"ctrl+right by words", "one two", 0, {K(Qt::Key_Right, ctrl)}, "one two", 4},
        {"home and end", "abc", 1, {K(Qt::Key_Home), T("x"), K(Qt::Key_End), T("y")}, "xabcy", 5},
        {"ctrl+end", "ab\ncd", 0, {K(Qt::Key_End, ctrl)}, "ab\ncd", 5},
        {"down keeps the column", "abc\ndef", 1, {K(Qt::Key_Down), T("x")}, "abc\ndxef", 6},
        {"up keeps the column", "abc\ndef", 6, {K(Qt::Key_Up), T("x")}, "abxc\ndef", 3},
        {"down on the last line goes to its end", "abc", 1, {K(Qt::Key_Down)}, "abc", 3},
        {"shift selects, backspace removes", "abcd", 4,
         {K(Qt::Key_Left, shift), K(Qt::Key_Left, shift), K(Qt::Key_Backspace)}, "ab", 2},
        {"selection across a paragraph replaced by typing", "ab\ncd", 1,
         {K(Qt::Key_Right, shift), K(Qt::Key_Right, shift), K(Qt::Key_Right, shift), T("X")}, "aXd", 2},
        {"select all and type", "ab\ncd", 0, {K(Qt::Key_A, ctrl), T("z")}, "z", 1},
        {"undo of typing", "", 0, {T("abc"), K(Qt::Key_Z, ctrl)}, "", 0},
        {"redo with ctrl+y", "", 0, {T("abc"), K(Qt::Key_Z, ctrl), K(Qt::Key_Y, ctrl)}, "abc", 3},
        {"redo with ctrl+shift+z", "", 0, {T("ab"), K(Qt::Key_Z, ctrl), K(Qt::Key_Z, ctrl | shift)}, "ab", 2},
        {"undo of a backspace", "", 0, {T("abc"), K(Qt::Key_Backspace), K(Qt::Key_Z, ctrl)}, "abc", 3},
        {"undo of a join", "ab\ncd", 3, {K(Qt::Key_Backspace), K(Qt::Key_Z, ctrl)}, "ab\ncd", 3},
        {"undo of enter", "abcd", 2, {K(Qt::Key_Return), K(Qt::Key_Z, ctrl)}, "abcd", 2},
        {"typing after undo drops the redo", "", 0,
         {T("ab"), K(Qt::Key_Z, ctrl), T("c"), K(Qt::Key_Y, ctrl)}, "c", 1},
        {"tab is never typed", "ab", 2, {K(Qt::Key_Tab)}, "ab", 2},
        {"ctrl+backspace removes a word", "one two", 7, {K(Qt::Key_Backspace, ctrl)}, "one ", 4},
    };
    for (const TKeyCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Load(QString::fromUtf8(c.Start));
        // Without this, a Ctrl+Z in the script could reach back beyond the script's own edits.
        View->ClearUndo();
        // Needed for each case, since the Tab case leaves the focus in Next and the following
        // script would be played into the line edit.
        View->setFocus();
        View->SetCaretPos(c.Caret);
        Play(c.Script);
        EXPECT_EQ(View->LinearText(), QString::fromUtf8(c.Text));
        EXPECT_EQ(View->CaretPos(), c.CaretAfter);
        ExpectWellFormed();
    }
}

// Long random key scripts against a plain string that does the same: the
// document keeps the text, the caret and a well-formed item list, and undoing
// every step gives the first text back, redoing them the last.
TEST_F(RVEdit, RandomScriptsAgreeWithAPlainTextModel)
{
    // A fixed seed, with plain remainders of the generator's output instead of a library
    // distribution, gives the same scripts on every run. The round and step printed on a failure
    // are enough to repeat it.
    std::mt19937 random(20261212);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // The empty paragraph in the middle lets the scripts join, split and cross empty text as
        // well as filled text.
        const QString start = QStringLiteral("first line\n\nthird");
        Load(start);
        View->ClearUndo();
        View->setFocus();
        QString model = start;
        // The selection of the model lies between these two, and equal values mean none. The caret
        // is the end that moves; the anchor stays where the selection began.
        int caret = 0, anchor = 0;
        View->SetCaretPos(0);
        for (int step = 0; step < 60; ++step) {
            // Taken before the key is played, in text order, so every case below can treat the
            // selection as the range from "from" to "to".
            const int from = qMin(caret, anchor), to = qMax(caret, anchor);
            // Two of the eight values type a letter, so typing comes up more often than any other
            // single step.
            const int op = int(random() % 8);
            switch (op) {
            case 0:
            case 1: {
                const QString c(QChar(u'a' + int(random() % 26)));
                Play({T(c.toUtf8().constData())});
                // With no selection the length is 0 and the same call inserts, so one line models
                // both typing and replacing.
                model.replace(from, to - from, c);
                caret = anchor = from + 1;
                break;
            }
            case 2:
                Play({K(Qt::Key_Backspace)});
                // A selection goes as a whole and the caret stays at its start; otherwise one
                // character before the caret goes. That character may be "\n", which joins two
                // paragraphs in the view. The texts here hold just letters, digits-free words,
                // spaces and breaks, so one UTF-16 unit is one character.
                if (from != to)
                    model.remove(from, to - from), caret = anchor = from;
                else if (caret > 0)
                    model.remove(caret - 1, 1), caret = anchor = caret - 1;
                break;
            case 3:
                Play({K(Qt::Key_Delete)});
                // Without a selection the caret does not move, as the text after it closes up. At
                // the end of the text nothing happens.
                if (from != to)
                    model.remove(from, to - from), caret = anchor = from;
                else if (caret < model.size())
                    model.remove(caret, 1);
                break;
            case 4:
                Play({K(Qt::Key_Return)});
                model.replace(from, to - from, QStringLiteral("\n"));
                caret = anchor = from + 1;
                break;
            case 5:
                Play({K(Qt::Key_Left)});
                // A plain arrow with a selection drops it and lands on its near edge without a
                // further step: with 2 to 5 selected, Left gives 2 and Right, in the next case,
                // gives 5.
                caret = anchor = from != to ? from : qMax(0, caret - 1);
                break;
            case 6:
                Play({K(Qt::Key_Right)});
                caret = anchor = from != to ? to : qMin(int(model.size()), caret + 1);
                break;
            case 7:
                Play({K(Qt::Key_Left, Qt::ShiftModifier)});
                // The anchor is left alone, which starts or extends a selection. At position 0 the
                // key changes nothing.
                caret = qMax(0, caret - 1);
                break;
            }
            // ASSERT ends the test at the first difference; once the view and the model disagree,
            // later steps would report nothing but the consequences.
            ASSERT_EQ(View->LinearText(), model) << "step " << step << " op " << op;
            ASSERT_EQ(View->CaretPos(), caret) << "step " << step << " op " << op;
            ExpectWellFormed();
        }
        const QString last = model;
        // Asks the view instead of counting, because letters typed in a row can share an undo step
        // and the number of steps is not the number of keys.
        while (View->CanUndo())
            Play({K(Qt::Key_Z, Qt::ControlModifier)});
        EXPECT_EQ(View->LinearText(), start);
        ExpectWellFormed();
        // Redo can reach the last text because nothing was typed since the undo; a new edit would
        // have dropped the redo steps.
        while (View->CanRedo())
            Play({K(Qt::Key_Y, Qt::ControlModifier)});
        EXPECT_EQ(View->LinearText(), last);
        ExpectWellFormed();
    }
}

TEST_F(RVEdit, CutCopyAndPastePlainText)
{
    Load(QStringLiteral("hello"));
    View->SetCaretPos(5);
    // Shift+Home from position 5 selects back to 0, so the cut takes the whole text and leaves one
    // empty paragraph for the paste below.
    Play({K(Qt::Key_Home, Qt::ShiftModifier), K(Qt::Key_X, Qt::ControlModifier)});
    EXPECT_EQ(View->LinearText(), QString());
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("hello"));
    // "\r\n" has to count as a single paragraph break; taken as two, it would leave an empty
    // paragraph between "one" and "two three".
    QApplication::clipboard()->setText(QStringLiteral("one\r\ntwo\tthree"));
    Play({K(Qt::Key_V, Qt::ControlModifier)});
    // Line ends become paragraphs, a tab a space: the essay takes no tabs.
    EXPECT_EQ(View->LinearText(), QStringLiteral("one\ntwo three"));
    // Copying joins the paragraphs with a plain "\n", whatever line ends the pasted text had.
    Play({K(Qt::Key_A, Qt::ControlModifier), K(Qt::Key_C, Qt::ControlModifier)});
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("one\ntwo three"));
}

TEST_F(RVEdit, InputMethodCommitsAreTypedPreeditIsNot)
{
    Load(QStringLiteral("cafe"));
    View->SetCaretPos(4);
    // A dead key: the accent waits as preedit text, then the composed
    // letter replaces the "e" before the caret.
    QInputMethodEvent preedit(QStringLiteral("\u00b4"), {});
    // Preedit text belongs to the unfinished composition, so the document must still read as
    // before.
    QApplication::sendEvent(View, &preedit);
    EXPECT_EQ(View->LinearText(), QStringLiteral("cafe"));
    QInputMethodEvent commit;
    // The replacement is counted from the caret: start one position before it and remove one. From
    // caret 4 that removes the "e" at 3 and inserts one letter there, so the caret is at 4 again.
    commit.setCommitString(QStringLiteral("\u00e9"), -1, 1);
    QApplication::sendEvent(View, &commit);
    EXPECT_EQ(View->LinearText(), QStringLiteral("caf\u00e9"));
    EXPECT_EQ(View->CaretPos(), 4);
    // An input method asks these two questions: whether the widget takes composed text, and where
    // the caret is, so that it can place its own window there.
    EXPECT_TRUE(View->inputMethodQuery(Qt::ImEnabled).toBool());
    EXPECT_FALSE(View->inputMethodQuery(Qt::ImCursorRectangle).toRect().isNull());
}

// A character beyond the basic plane (an emoji) comes as one key event
// holding both halves of its surrogate pair; it is typed whole, and a
// character that is not printable is still not typed.
TEST_F(RVEdit, ACharacterBeyondTheBasicPlaneIsTypedWhole)
{
    // Key is the text of a single key event, and Text is what the document must read after that
    // event is played at the end of "ab".
    const struct
    {
        const char *Name;
        QString Key;
        QString Text;
    } cases[] = {
        {"emoji", QString::fromUtf8("\xF0\x9F\x98\x80"), QString::fromUtf8("ab\xF0\x9F\x98\x80")},
        {"musical symbol", QString::fromUtf8("\xF0\x9D\x84\x9E"), QString::fromUtf8("ab\xF0\x9D\x84\x9E")},
        {"euro sign", QStringLiteral("\u20AC"), QStringLiteral("ab\u20AC")},
        // Format characters a keyboard sends: a joiner, a non-joiner, a mark.
        {"zero-width joiner", QStringLiteral("\u200D"), QStringLiteral("ab\u200D")},
        {"zero-width non-joiner", QStringLiteral("\u200C"), QStringLiteral("ab\u200C")},
        {"right-to-left mark", QStringLiteral("\u200F"), QStringLiteral("ab\u200F")},
        {"control character", QStringLiteral("\x01"), QStringLiteral("ab")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Load(QStringLiteral("ab"));
        View->SetCaretPos(2);
        // Sent directly, since Send would split a surrogate pair into two events.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, c.Key);
        QApplication::sendEvent(View, &press);
        EXPECT_EQ(View->LinearText(), c.Text);
    }
}

TEST_F(RVEdit, AHostedControlIsOnePositionAndComesBackOnUndo)
{
    Load(QStringLiteral("ab"));
    auto *edit = new QLineEdit;
    edit->setFixedWidth(40);
    auto item = std::make_unique<TQVKRVControlItemInfo>(edit, TRVVAlign::Baseline, 0, View->Style());
    // Puts the control into the paragraph of "ab"; without it the control would start a paragraph
    // of its own.
    item->SameAsPrev = true;
    View->Document().Items.Add(std::move(item));
    View->Document().Items.AddEmptyText();
    // Index 2 follows from the order of adding: 0 is "ab", 1 the control and 2 this text, which
    // continues the same paragraph.
    View->Document().Items.Item(2).SameAsPrev = true;
    View->Document().Items.Item(2).ItemText = QStringLiteral("cd");
    View->Format();
    // In the linear text a control stands as one U+FFFC, so "ab", the control and "cd" take five
    // positions, and caret 3 below is just behind the control.
    ASSERT_EQ(View->LinearText(), QStringLiteral("ab\uFFFCcd"));

    View->setFocus();
    View->SetCaretPos(3);
    Play({K(Qt::Key_Backspace)});
    EXPECT_EQ(View->LinearText(), QStringLiteral("abcd"));
    // The widget is hidden but has to stay alive after its item is removed, because the undo below
    // shows it again.
    EXPECT_FALSE(edit->isVisible());
    Play({K(Qt::Key_Z, Qt::ControlModifier)});
    EXPECT_EQ(View->LinearText(), QStringLiteral("ab\uFFFCcd"));
    // Undo must bring back an item with the very same widget, not a new one, so whatever was typed
    // into the control is kept.
    auto *back = dynamic_cast<TQVKRVControlItemInfo *>(&View->Document().Items.Item(1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Control(), edit);
    EXPECT_TRUE(edit->isVisible());

    // Tab enters the control before it leaves the editor; Shift+Tab comes
    // back.
    View->setFocus();
    // The path is view, control, Next, and the same way back. Play follows the focus, so the
    // second Tab is delivered to the control itself.
    Play({K(Qt::Key_Tab)});
    EXPECT_TRUE(edit->hasFocus());
    Play({K(Qt::Key_Tab)});
    EXPECT_TRUE(Next->hasFocus());
    // Qt reports Shift+Tab as a key of its own, Key_Backtab, with the Shift modifier set.
    Play({K(Qt::Key_Backtab, Qt::ShiftModifier)});
    EXPECT_TRUE(edit->hasFocus());
    Play({K(Qt::Key_Backtab, Qt::ShiftModifier)});
    EXPECT_TRUE(View->hasFocus());
}

TEST_F(RVEdit, ClickPlacesTheCaretAndDragSelects)
{
    Load(QStringLiteral("abcdef\nghijkl"));
    const QRect first = View->GetItemRect(0);
    // Item rectangles are in document coordinates and mouse events in those of the viewport, so
    // the scroll position is taken off.
    const QPoint origin(0, -View->VScrollPos());
    // Sends to the viewport, where a scroll area receives its mouse events. As Qt does, a move
    // names no button of its own and lists the held one in Buttons, while a release lists none as
    // held.
    auto mouse = [&](QEvent::Type Type, QPoint P, Qt::MouseButtons Buttons) {
        QMouseEvent e(Type, QPointF(P), View->viewport()->mapToGlobal(QPointF(P)),
                      Type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Buttons, Qt::NoModifier);
        QApplication::sendEvent(View->viewport(), &e);
    };
    // Far left of the second line: its start; far right of the first: its end.
    const QRect second = View->GetItemRect(1);
    // "abcdef" and its break fill positions 0 to 6, so the second line starts at 7.
    mouse(QEvent::MouseButtonPress, QPoint(0, second.center().y()) + origin, Qt::LeftButton);
    EXPECT_EQ(View->CaretPos(), 7);
    // The drag runs backwards, from 7 to the end of the first line at 6. Start and end are still
    // reported in text order, and the range holds just the paragraph break.
    mouse(QEvent::MouseMove, QPoint(first.right() + 50, first.center().y()) + origin, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(first.right() + 50, first.center().y()) + origin, Qt::NoButton);
    EXPECT_EQ(View->SelectionStart(), 6);
    EXPECT_EQ(View->SelectionEnd(), 7);
    EXPECT_EQ(View->SelectedText(), QStringLiteral("\n"));
}

TEST_F(RVEdit, AKeystrokeLaysOutItsParagraphOnly)
{
    QStringList paras;
    for (int i = 0; i < 20; ++i)
        paras << QStringLiteral("paragraph %1 with a few words to wrap over lines").arg(i);
    Load(paras.join(QLatin1Char('\n')));
    int changes = 0;
    // Connected after Load, so that the count covers the keystrokes alone.
    QObject::connect(View, &TRVView::Changed, [&] { ++changes; });
    // The middle of the text has paragraphs on both sides, so laying out everything before or
    // after the caret would show in the count.
    View->SetCaretPos(View->LinearLength() / 2);

    Play({T("x")});
    EXPECT_EQ(View->LastFormatted(), 1);
    EXPECT_EQ(changes, 1);
    // Takes back the "x" inside the same paragraph; no paragraphs are joined, so one is still all
    // there is to lay out.
    Play({K(Qt::Key_Backspace)});
    EXPECT_EQ(View->LastFormatted(), 1);
    EXPECT_EQ(changes, 2);
}

TEST_F(RVEdit, ReadOnlyTakesNoKeysAndTabLeaves)
{
    Load(QStringLiteral("ab"));
    View->SetReadOnly(true);
    View->setFocus();
    Play({T("x"), K(Qt::Key_Backspace)});
    EXPECT_EQ(View->LinearText(), QStringLiteral("ab"));
    // The view has the focus here, but a caret is shown only where typing is possible.
    EXPECT_FALSE(View->CaretShown());

    View->SetReadOnly(false);
    View->setFocus();
    ASSERT_TRUE(View->hasFocus());
    EXPECT_TRUE(View->CaretShown());
    // With no hosted control in the text, the first Tab already leaves for Next.
    Play({K(Qt::Key_Tab)});
    EXPECT_TRUE(Next->hasFocus());
    Play({K(Qt::Key_Backtab, Qt::ShiftModifier)});
    EXPECT_TRUE(View->hasFocus());
}

} // namespace

// What the reader sees as one character may be several UTF-16 units: an
// emoji (a surrogate pair), a family (three emoji joined by U+200D), a flag
// (two regional letters), "é" as e and a combining acute. Every key moves
// over it and removes it whole, except that BackSpace takes the accent alone
// off its letter; the caret never stands inside one, so nothing typed lands
// between its halves.
TEST_F(RVEdit, KeysMoveOverAndRemoveWholeCharacters)
{
    // AfterBackspace is empty where BackSpace removes the character whole. In UTF-16 units the
    // emoji has 2, the family 3 * 2 + 2 joiners = 8, the flag 4, and the accented letter 2.
    const struct
    {
        const char *Name;
        QString Char;
        QString AfterBackspace;
    } texts[] = {
        {"emoji", QString::fromUtf8("\xF0\x9F\x98\x80"), QString()},
        {"family", QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"),
         QString()},
        {"flag", QString::fromUtf8("\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5"), QString()},
        {"e with a combining acute", QStringLiteral("e\u0301"), QStringLiteral("e")},
    };
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    // "|" is the caret, {C} the character, {B} what BackSpace leaves of it.
    const struct
    {
        const char *Name;
        const char *Start;
        std::vector<TStroke> Script;
        const char *End;
    } keys[] = {
        {"left", "A{C}|B", {K(Qt::Key_Left)}, "A|{C}B"},
        {"right", "A|{C}B", {K(Qt::Key_Right)}, "A{C}|B"},
        {"left twice from the end, then a letter", "A{C}B|", {K(Qt::Key_Left), K(Qt::Key_Left), T("x")},
         "Ax|{C}B"},
        {"right then a letter", "A|{C}B", {K(Qt::Key_Right), T("x")}, "A{C}x|B"},
        {"shift+left selects it whole", "A{C}|B", {K(Qt::Key_Left, shift), K(Qt::Key_Backspace)}, "A|B"},
        {"shift+right selects it whole", "A|{C}B", {K(Qt::Key_Right, shift), T("y")}, "Ay|B"},
        {"delete", "A|{C}B", {K(Qt::Key_Delete)}, "A|B"},
        {"delete at the end", "AB|{C}", {K(Qt::Key_Delete)}, "AB|"},
        {"backspace", "A{C}|B", {K(Qt::Key_Backspace)}, "A{B}|B"},
        {"backspace at the end", "A{C}B{C}|", {K(Qt::Key_Backspace)}, "A{C}B{B}|"},
        {"backspace undone", "A{C}|B", {K(Qt::Key_Backspace), K(Qt::Key_Z, ctrl)}, "A{C}|B"},
    };
    // Builds the text of a pattern and stores where its "|" stands. The placeholders are filled in
    // first, so the position counts real UTF-16 units: "A{C}|B" with the emoji gives caret 1 + 2 =
    // 3. The marker is taken out last.
    auto fill = [](const char *Pattern, const auto &Text, int *Caret) {
        QString s = QString::fromUtf8(Pattern);
        s.replace(QLatin1String("{C}"), Text.Char).replace(QLatin1String("{B}"), Text.AfterBackspace);
        *Caret = int(s.indexOf(QLatin1Char('|')));
        return s.remove(QLatin1Char('|'));
    };
    for (const auto &text : texts) {
        for (const auto &key : keys) {
            SCOPED_TRACE(std::string(text.Name) + ": " + key.Name);
            int caret = 0, caretAfter = 0;
            Load(fill(key.Start, text, &caret));
            View->ClearUndo();
            View->setFocus();
            View->SetCaretPos(caret);
            Play(key.Script);
            // This call also sets caretAfter, so it has to come before the caret check on the next
            // line.
            EXPECT_EQ(View->LinearText(), fill(key.End, text, &caretAfter));
            EXPECT_EQ(View->CaretPos(), caretAfter);
        }
        // Typed a code point at a time, as a keyboard without an emoji
        // picker sends it (the joiner a key of its own), it is one character
        // just the same.
        Load(QStringLiteral("A"));
        View->setFocus();
        View->SetCaretPos(1);
        // toUcs4 keeps surrogate pairs together: the family comes as five events, three emoji and
        // two joiners, and the flag as two.
        for (uint code : text.Char.toUcs4()) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1));
            QApplication::sendEvent(View, &press);
        }
        EXPECT_EQ(View->LinearText(), QStringLiteral("A") + text.Char);
        // Left and Right cross the character and return behind it, so BackSpace meets it as
        // finished text, not as the last code point typed. For the family the caret goes from 9 to
        // 1 and back to 9.
        Play({K(Qt::Key_Left), K(Qt::Key_Right), K(Qt::Key_Backspace)});
        EXPECT_EQ(View->LinearText(), QStringLiteral("A") + text.AfterBackspace);

        // Wherever the caret is put, by a caller or by the mouse along the
        // line (a single and a double click), it stands between characters.
        SCOPED_TRACE(text.Name);
        const QString line = QStringLiteral("A") + text.Char + QStringLiteral("B");
        // First position behind the character. For the emoji it is 3, so the allowed positions in
        // a line of 4 units are 0, 1, 3 and 4; position 2 would split the pair.
        const int afterChar = 1 + int(text.Char.size());
        const QList<int> edges = {0, 1, afterChar, afterChar + 1};
        Load(line);
        for (int k = 0; k <= int(line.size()); ++k) {
            View->SetCaretPos(k);
            // Either neighbouring edge is accepted for a position inside the character; the test
            // does not fix which way the caret is moved.
            EXPECT_TRUE(edges.contains(View->CaretPos())) << "put at " << k << ", stands at " << View->CaretPos();
        }
        const QRect rect = View->GetItemRect(0);
        const QPoint origin(0, -View->VScrollPos());
        // Tries every pixel column of the text and two beyond its right end, so clicks on both
        // halves of the wide characters are covered.
        for (int x = rect.left(); x <= rect.right() + 2; ++x) {
            const QPointF at(QPoint(x, rect.center().y()) + origin);
            // The order in which Qt delivers a double click: press, release, double click,
            // release. The caret is checked after each event, not just at the end.
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                      QEvent::MouseButtonRelease}) {
                QMouseEvent e(type, at, View->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(View->viewport(), &e);
                EXPECT_TRUE(edges.contains(View->CaretPos())) << "clicked at " << x << ", stands at "
                                                              << View->CaretPos();
            }
        }
    }
}
