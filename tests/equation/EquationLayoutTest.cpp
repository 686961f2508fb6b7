// The node model and the row layout, measured with the fixed glyph boxes:
// a 20-point font has ascent 20, descent 5, internal leading 4, characters
// 10 wide and "m" 15 wide.

#include "EqTestSupport.h"

#include "utils/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// A leaf of a given size, to stand for constructs the row must place.
class FixedLeaf : public TKVEqNode
{
public:
    // The fourth metric is fixed at 15, the em of the 20-point test font, so the leaf mixes with
    // real 20-point glyphs without changing em-based padding.
    FixedLeaf(int A, int D, int W) : m_m(A, D, W, 15) {}
    TKVEqMetrics CalcMetrics() override { return m_m; }
    void Arrange() override {}
    void Paint(TKVEqCanvas &) override {}
    std::unique_ptr<TKVEqNode> Clone() const override
    {
        // The three sizes are enough to rebuild the leaf, because the em is the same constant in
        // each instance.
        return std::make_unique<FixedLeaf>(m_m.Ascent, m_m.Descent, m_m.Width);
    }
    // Writing nothing here, and an empty string from GetText, keeps the leaf out of markup and
    // text; it only takes up space in the row.
    void WriteMarkup(QStringList &, int) override {}
    QString GetText() override { return QString(); }
    QString ClassName() const override { return QStringLiteral("FixedLeaf"); }

private:
    TKVEqMetrics m_m;
};

// A superscript or subscript of a given size.
template <class Base> class FixedScript : public Base
{
public:
    // Deriving from the real script class lets the row treat the node as a superscript or
    // subscript and apply its raising or lowering rule, while the size comes from the test instead
    // of from the script's content.
    FixedScript(int A, int D, int W) : m_m(A, D, W, 15) {}
    TKVEqMetrics CalcMetrics() override { return m_m; }
    // Skips the base class's placing of its own content, which has no part in the fixed size. The
    // tests read only the position that the outer row gives the script.
    void Arrange() override {}

private:
    TKVEqMetrics m_m;
};

// Draws the document into a recording canvas and returns the calls as text, in drawing order. Draw
// brings a stale layout up to date itself, so callers may change the document and call this
// without EnsureLayout.
QStringList Paint(TKVEqDocument &Doc)
{
    TKVEqRecordingCanvas canvas;
    Doc.Draw(canvas);
    return canvas.Calls;
}

TEST(EquationLayout, EmptyDocumentIsABoxThatDrawsNothing)
{
    auto doc = FakeDocument();
    doc->EnsureLayout();
    // An empty root still has a size: ascent 20 less leading 4 gives 16, the descent is the font's
    // 5, and the width is two thirds of the em, 15 * 2 / 3 = 10.
    EXPECT_EQ(*doc->GetMetrics(), TKVEqMetrics(16, 5, 10, 15));
    EXPECT_TRUE(Paint(*doc).isEmpty());
    EXPECT_EQ(doc->GetText(), QString());
}

TEST(EquationLayout, EmptyNestedRowDrawsItsBox)
{
    auto doc = FakeDocument();
    doc->Add(std::make_unique<TKVEqRow>());
    // The argument is the space before the row, in percent of the em. The first row has none and
    // fills 0 to 10; this one starts at 10, leaves 2, and draws its box from 12 to 22. Both boxes
    // are 16 + 5 = 21 high.
    auto *box = doc->Add(std::make_unique<TKVEqRow>(15));
    doc->EnsureLayout();
    // A box row: 15 % of em = 2 before the box, then two thirds of em.
    EXPECT_EQ(box->GetWidth(), 12);
    EXPECT_EQ(doc->GetCount(), 2); // empty rows do not dissolve
    EXPECT_EQ(Paint(*doc), (QStringList{QStringLiteral("Rectangle 0,0 10,21 #000000 #ffffff"),
                                        QStringLiteral("Rectangle 12,0 22,21 #000000 #ffffff")}));
    EXPECT_FALSE(doc->IsFilled());
}

TEST(EquationLayout, LeavesOnTheBaseline)
{
    auto doc = FakeDocument();
    doc->SetText(QStringLiteral("x+gy"));
    // Reading a position lays out the whole document first.
    TKVEqNode *gy = doc->GetChild(2);
    EXPECT_EQ(gy->GetLeft(), 28); // x is 10 wide, + is 10 plus 2 x 4 padding
    EXPECT_EQ(*doc->GetChild(0)->GetMetrics(), TKVEqMetrics(16, 0, 10, 15));
    EXPECT_EQ(*gy->GetMetrics(), TKVEqMetrics(16, 5, 20, 15)); // g and y descend
    // The widths add up to 10 + 18 + 20 = 48. The row's descent of 5 would hold even without "gy",
    // since the root keeps its font's descent.
    EXPECT_EQ(*doc->GetMetrics(), TKVEqMetrics(16, 5, 48, 15));
    // Text is drawn from the top of its glyph cell, which includes the internal leading: the
    // baseline is at 16 and the cell's ascent is 20, so the top is 16 - 20 = -4. The plus starts
    // at 14, its left edge 10 plus 4 of padding.
    EXPECT_EQ(Paint(*doc), (QStringList{QStringLiteral("TextOut 0,-4 \"x\" Times New Roman 20 #000000"),
                                        QStringLiteral("TextOut 14,-4 \"") + QChar(0x2212 - 0x2212 + '+') +
                                            QStringLiteral("\" Times New Roman 20 #000000"),
                                        QStringLiteral("TextOut 28,-4 \"gy\" Times New Roman 20 #000000")}));

    // A change before it moves it; the position read agrees with the paint.
    doc->Insert(std::make_unique<TKVEqText>(QStringLiteral("zz")), 0);
    // Two more characters before it move the run from 28 to 28 + 20 = 48. The pointer stays usable
    // because the plus keeps this run from being joined with the letters in front.
    EXPECT_EQ(gy->GetLeft(), 48);
    EXPECT_TRUE(Paint(*doc).last().startsWith(QStringLiteral("TextOut 48,-4 \"gy\"")));
}

TEST(EquationLayout, NestedRowDescentCanBeZero)
{
    auto doc = FakeDocument();
    auto nested = std::make_unique<TKVEqRow>();
    nested->Add(std::make_unique<TKVEqText>(QStringLiteral("a")));
    auto *div = doc->Add(std::make_unique<TKVEqDivide>());
    div->GetRow(0)->Add(std::make_unique<TKVEqText>(QStringLiteral("a")));
    doc->EnsureLayout();
    // A row inside a construct takes its descent from its content alone, and "a" does not go below
    // the baseline. Using the font's descent here would push the numerator away from the fraction
    // line.
    EXPECT_EQ(div->GetRow(0)->GetDescent(), 0);
    EXPECT_EQ(doc->GetDescent(), 5); // the root keeps its font's descent
}

TEST(EquationLayout, ScriptsAreRaisedAndLowered)
{
    const struct
    {
        bool Sub;
        int A, D;
        // Expected results, with ScriptTop measured from the top of the row. First case: the
        // script is 10 + 6 = 16 high and its bottom is 5 above the baseline, so the row's ascent
        // is 21. Second: the script's baseline is 15 - 5 = 10 up, plus its ascent 10 gives 20.
        // Third: the top is 5 above the baseline, so it lies at 15 - 5 = 10 and the bottom reaches
        // 16 - 5 = 11 below.
        int RowAscent, RowDescent, ScriptTop;
    } cases[] = {
        // prev = 15 (18-point letter: ascent 18 less leading 3); prev div 3 = 5.
        {false, 10, 6, 21, 3, 0}, // descent above 5: bottom 5 above the baseline
        {false, 10, 2, 20, 3, 0}, // otherwise the baseline 10 above the row's
        {true, 10, 6, 15, 11, 10}, // subscript: top 5 above the baseline
    };
    for (const auto &c : cases) {
        auto doc = FakeDocument();
        TKVEqFont font = doc->GetFont();
        font.Size = 18;
        doc->SetFont(font);
        doc->Add(std::make_unique<TKVEqText>(QStringLiteral("x")));
        // Both branches need the cast to the common base, since pointers to the two template
        // instances have no common type for the conditional operator.
        TKVEqNode *script =
            c.Sub ? static_cast<TKVEqNode *>(doc->Add(std::make_unique<FixedScript<TKVEqSubScript>>(c.A, c.D, 7)))
                  : static_cast<TKVEqNode *>(doc->Add(std::make_unique<FixedScript<TKVEqSuperScript>>(c.A, c.D, 7)));
        doc->EnsureLayout();
        EXPECT_EQ(doc->GetAscent(), c.RowAscent) << c.Sub << c.D;
        // The root never has less descent than its own font, which is 4 at 18 points, so the 3 in
        // the table becomes 4 for the superscripts while the subscript's 11 stands.
        EXPECT_EQ(doc->GetDescent(), qMax(c.RowDescent, 4)) << c.Sub << c.D;
        EXPECT_EQ(script->GetTop(), c.ScriptTop) << c.Sub << c.D;
        // The script follows the letter directly: an 18-point character is 9 wide.
        EXPECT_EQ(script->GetLeft(), 9);
    }
}

TEST(EquationLayout, NormalisationJoinsAndSplitsRuns)
{
    const struct
    {
        // Each string becomes a text node of its own, so the layout has to do the joining and
        // splitting, not the parser. Neighbouring runs are joined before they are split by kind,
        // which is how five pieces become "1,234". A comma takes exactly three digits after it, so
        // "1,2345" splits into "1,234" and "5".
        QStringList Runs;
        bool Functions;
        const char *Tree;
    } cases[] = {
        {{"x", "2"}, false, "tex'x' int'2'"},
        {{"1", ",", "2", "3", "4"}, false, "int'1,234'"},
        {{"sin2"}, true, "fun'sin' int'2'"},
        {{"sin2"}, false, "tex'sin' int'2'"},
        {{"1,2345"}, false, "int'1,234' int'5'"},
    };
    for (const auto &c : cases) {
        auto doc = FakeDocument();
        doc->SetInterpretFunctions(c.Functions);
        for (const QString &run : c.Runs)
            doc->Add(std::make_unique<TKVEqText>(run));
        doc->EnsureLayout();
        EXPECT_EQ(Dump(doc.get()), QString::fromLatin1(c.Tree)) << c.Runs.join(QLatin1Char('|')).toStdString();
    }
}

TEST(EquationLayout, NestedRowsDissolve)
{
    auto doc = FakeDocument();
    auto *empty = doc->Add(std::make_unique<TKVEqRow>());
    doc->EnsureLayout();
    EXPECT_EQ(doc->GetChild(0), empty); // an empty nested row stays
    // Once the row has content, the next layout moves that content up into the parent and the row
    // itself leaves the tree. The pointer must not be used after that layout.
    empty->Add(std::make_unique<TKVEqText>(QStringLiteral("7")));
    doc->EnsureLayout();
    EXPECT_EQ(Dump(doc.get()), QStringLiteral("int'7'"));
    EXPECT_TRUE(doc->IsInteger());
}

TEST(EquationLayout, BracketsPairUp)
{
    const struct
    {
        const char *Text;
        // One character for each child, brackets or not, so the "x" also gives '-'. In "((x)" the
        // closing bracket takes the nearest opening one, leaving the first alone: "-3-1". In
        // "([)]" the round pair closes across the square bracket, and the later "]" finds no
        // partner: "2-0-". Brackets of different shapes do not pair.
        const char *Partners; // index of each bracket's partner, '-' for none
    } cases[] = {{"(x)", "2-0"}, {"(]", "--"}, {"((x)", "-3-1"}, {"([)]", "2-0-"}};
    for (const auto &c : cases) {
        auto doc = FakeDocument();
        doc->SetInterpretFunctions(true);
        doc->SetText(QString::fromLatin1(c.Text));
        doc->EnsureLayout();
        QString partners;
        bool balanced = true;
        for (int i = 0; i < doc->GetCount(); ++i) {
            auto *p = dynamic_cast<TKVEqParen *>(doc->GetChild(i));
            if (!p) {
                partners += QLatin1Char('-');
                continue;
            }
            partners += p->Partner ? QString::number(doc->IndexOf(p->Partner)) : QStringLiteral("-");
            // Only brackets count towards the balance; other children have already left the loop
            // body through continue. The result is worked out from the partners, independently of
            // IsBalanced.
            balanced = balanced && p->Partner;
        }
        EXPECT_EQ(partners, QString::fromLatin1(c.Partners)) << c.Text;
        EXPECT_EQ(doc->IsBalanced(), balanced) << c.Text;
    }
}

TEST(EquationLayout, TallBracketsAreDrawnWithStrokes)
{
    auto doc = FakeDocument();
    doc->Add(std::make_unique<TKVEqParen>(QLatin1Char('(')));
    // A neighbour 30 + 20 = 50 high is taller than the bracket character, which makes the brackets
    // take over its ascent and descent and switch from text to strokes.
    doc->Add(std::make_unique<FixedLeaf>(30, 20, 5));
    doc->Add(std::make_unique<TKVEqParen>(QLatin1Char(')')));
    doc->EnsureLayout();
    auto *open = static_cast<TKVEqParen *>(doc->GetChild(0));
    EXPECT_EQ(*open->GetMetrics(), TKVEqMetrics(30, 20, 14, 15)); // 10 wide plus 2 x 10 % of em
    const QStringList calls = Paint(*doc);
    // a = 2, w = 10, h = 50; 20 points draws every stroke twice.
    EXPECT_EQ(calls.mid(0, 6), (QStringList{QStringLiteral("Arc 2,0 25,21 12,0 2,10 #000000"),
                                            QStringLiteral("Arc 2,30 25,51 2,40 12,50 #000000"),
                                            QStringLiteral("Line 2,9 2,40 #000000"),
                                            // The second stroke: the box moves in, the end points stay.
                                            QStringLiteral("Arc 3,0 24,21 12,0 2,10 #000000"),
                                            QStringLiteral("Arc 3,30 24,51 2,40 12,50 #000000"),
                                            QStringLiteral("Line 3,9 3,40 #000000")}));
    // Two brackets with two strokes of three calls each make 12; the fixed leaf between them draws
    // nothing.
    EXPECT_EQ(calls.size(), 12);

    // Around a letter the bracket is its character.
    doc->SetText(QStringLiteral("(x)"));
    EXPECT_EQ(Paint(*doc).first(), QStringLiteral("TextOut 2,-4 \"(\" Times New Roman 20 #000000"));
}

TEST(EquationLayout, ColoursFollowTheSwitch)
{
    auto doc = FakeDocument();
    doc->SetInterpretFunctions(true);
    // Gives three children, each drawn with one call: a number, a bracket without a partner and a
    // function name. The indices into the calls below rely on this.
    doc->SetText(QStringLiteral("12(sin"));
    EXPECT_TRUE(Paint(*doc).first().endsWith(QStringLiteral("#000000")));
    doc->SetColorTokens(true);
    const QStringList calls = Paint(*doc);
    EXPECT_TRUE(calls[0].endsWith(QStringLiteral("#0000ff"))) << calls[0].toStdString();
    EXPECT_TRUE(calls[1].endsWith(QStringLiteral("#ff0000"))) << calls[1].toStdString(); // unmatched
    EXPECT_TRUE(calls[2].contains(QStringLiteral(" bold "))) << calls[2].toStdString();
}

TEST(EquationLayout, OperatorAndSymbolFonts)
{
    auto doc = FakeDocument();
    doc->SetText(QStringLiteral("&cong;&compfn;&precedes;+&omicron;&prime2;&gamma;"));
    doc->EnsureLayout();
    EXPECT_EQ(doc->GetChild(0)->GetFont().Name, QStringLiteral("Symbol"));
    // The chosen font also changes the size: from a 20-point document, this symbol is set one
    // point larger in Symbol, and the one in Lucida Sans Unicode one point smaller.
    EXPECT_EQ(doc->GetChild(0)->GetFont().Size, 21);
    EXPECT_EQ(doc->GetChild(1)->GetFont().Name, QStringLiteral("Times New Roman"));
    EXPECT_EQ(doc->GetChild(2)->GetFont().Name, QStringLiteral("Lucida Sans Unicode"));
    EXPECT_EQ(doc->GetChild(2)->GetFont().Size, 19);
    EXPECT_EQ(doc->GetChild(3)->GetFont().Name, QStringLiteral("Times New Roman"));
    // The switch moves the plus to Symbol but leaves the second child in Times New Roman, so it is
    // a preference that not each operator follows.
    doc->SetUseSymbolFont(true);
    doc->EnsureLayout();
    EXPECT_EQ(doc->GetChild(3)->GetFont().Name, QStringLiteral("Symbol"));
    EXPECT_EQ(doc->GetChild(1)->GetFont().Name, QStringLiteral("Times New Roman"));

    const QStringList calls = Paint(*doc);
    EXPECT_TRUE(calls[4].contains(QStringLiteral("\"") + QChar(0x03BF) + QStringLiteral("\""))); // omicron
    EXPECT_TRUE(calls[5].contains(QString(2, QChar(0x2032))));                                    // two primes
    // Gamma is raised by half its descent: 21-point Symbol, descent 5, leading 4.
    EXPECT_TRUE(calls[6].contains(QStringLiteral(",-6 \"") + QChar(0x03B3))) << calls[6].toStdString();
}

TEST(EquationLayout, FontSizes)
{
    auto doc = FakeDocument();
    auto *run = doc->Add(std::make_unique<TKVEqText>(QStringLiteral("a")));
    run->SetScriptSize();
    EXPECT_EQ(run->OwnFont()->Size, 13); // 13.2
    // 13 - 30 would be negative; the size stops at 1.
    run->ChangeSize(-30);
    EXPECT_EQ(run->OwnFont()->Size, 1);

    TKVEqFont small = doc->GetFont();
    small.Size = 10;
    doc->SetFont(small);
    run->SetScriptSize();
    // A script size has a higher floor than ChangeSize: 8 points, not 1.
    EXPECT_EQ(run->OwnFont()->Size, 8); // 6.6 would round to 7

    // A font set inside the tree does not last; on the document it does.
    TKVEqFont big = doc->GetFont();
    big.Size = 40;
    run->SetFont(big);
    doc->EnsureLayout();
    // The layout hands the document's font down again and overwrites the run's 40 points. At the
    // document's 10 points a character is 5 wide; after the document itself is set to 40 it is 20
    // wide.
    EXPECT_EQ(run->GetWidth(), 5);
    doc->SetFont(big);
    doc->EnsureLayout();
    EXPECT_EQ(run->GetWidth(), 20);
}

TEST(EquationLayout, CaretPositions)
{
    auto doc = FakeDocument();
    doc->SetText(QStringLiteral("ab+c"));
    EXPECT_EQ(doc->CaretLength(), 4);
    // Expected results for positions 0 to 4. On a border between two children, ChildIndexAt gives
    // the one that starts there and NodeBefore the one that ends there: position 2 gives index 1
    // but the run "ab". At the ends there is no such neighbour, so position 0 gives the first
    // child and position 4 the last in both.
    const int index[] = {0, 0, 1, 2, 2};
    TKVEqNode *before[] = {doc->GetChild(0), doc->GetChild(0), doc->GetChild(0), doc->GetChild(1), doc->GetChild(2)};
    for (int p = 0; p <= 4; ++p) {
        EXPECT_EQ(doc->ChildIndexAt(p), index[p]) << p;
        EXPECT_EQ(doc->NodeBefore(p), before[p]) << p;
    }
    // An index equal to the child count is allowed and means the end of the row, -1 counts as the
    // start, and anything above the count throws.
    EXPECT_EQ(doc->OffsetOf(3), 4);
    EXPECT_EQ(doc->OffsetOf(-1), 0);
    EXPECT_THROW(doc->OffsetOf(4), ERangeError);

    // Deleting at position 2 of "abc" takes the character after it.
    auto *run = static_cast<TKVEqText *>(doc->GetChild(0));
    run->SetText(QStringLiteral("abc"));
    // Equal start and end positions mean a caret without a selection, so the delete takes one
    // character instead of a range.
    TKVEqCaretEvent del(TKVEqCaretEvent::ckDelete, 2, 2, doc.get());
    run->DeleteRange(del);
    EXPECT_EQ(run->Text, QStringLiteral("ab"));
    EXPECT_TRUE(del.Changed);
    // At the end of the run nothing is left to delete, and the event is
    // still marked as handled; beyond the end it is not.
    TKVEqCaretEvent atEnd(TKVEqCaretEvent::ckDelete, 2, 2, doc.get());
    run->DeleteRange(atEnd);
    EXPECT_EQ(run->Text, QStringLiteral("ab"));
    EXPECT_TRUE(atEnd.Changed);
    TKVEqCaretEvent beyond(TKVEqCaretEvent::ckDelete, 3, 3, doc.get());
    run->DeleteRange(beyond);
    EXPECT_FALSE(beyond.Changed);
    // The caret is one pixel wide and stands just left of the border between the characters at 10,
    // hence 9. Its height of 16 is that of the letters without leading.
    EXPECT_EQ(run->GetCaretRect(1), QRect(9, 0, 1, 16));
    // A point goes to the nearer border: 14 is closer to 10, 16 is closer to 20.
    EXPECT_EQ(run->CaretPosFromPoint(14, 0), 1);
    EXPECT_EQ(run->CaretPosFromPoint(16, 0), 2);
}

TEST(EquationLayout, PaintingAnUnchangedEquationMeasuresNothing)
{
    // Counts both kinds of measuring call and passes them on, so the layout is the same as with
    // the plain fake. It is declared before the document, which holds only a pointer to it, and so
    // outlives it.
    struct CountingMeasurer : TKVEqFakeMeasurer
    {
        int Calls = 0;
        TKVEqTextMetrics GetTextMetrics(const TKVEqFont &Font) override
        {
            ++Calls;
            return TKVEqFakeMeasurer::GetTextMetrics(Font);
        }
        QSize GetTextExtent(const TKVEqFont &Font, const QString &Text) override
        {
            ++Calls;
            return TKVEqFakeMeasurer::GetTextExtent(Font, Text);
        }
    } measurer;
    auto doc = FakeDocument();
    doc->Measurer = &measurer;
    doc->SetText(QStringLiteral("(x+1,234)&alpha;@DIV{a;b}"));
    Paint(*doc);
    // Shows that the counter is really in use; without this, the zero after the second paint would
    // prove nothing.
    EXPECT_GT(measurer.Calls, 0);
    measurer.Calls = 0;
    Paint(*doc);
    EXPECT_EQ(measurer.Calls, 0);
    // A change measures again, from the changed leaf up.
    static_cast<TKVEqText *>(doc->GetChild(1))->SetText(QStringLiteral("y"));
    Paint(*doc);
    EXPECT_GT(measurer.Calls, 0);
}

TEST(EquationModel, InsertAfterIndex)
{
    TKVEqRow row;
    row.Add(std::make_unique<TKVEqText>(QStringLiteral("a")));
    row.Add(std::make_unique<TKVEqText>(QStringLiteral("b")));
    auto owned = std::make_unique<TKVEqText>(QStringLiteral("c"));
    auto *c = owned.get();
    row.InsertAfterIndex(std::move(owned), 1);
    EXPECT_EQ(row.LastChild(), c);
    // Declared as the base pointer type on purpose. A pointer to TKVEqText would be converted
    // through a temporary that takes the node and frees it when the call throws, leaving d empty
    // for the check below.
    std::unique_ptr<TKVEqNode> d = std::make_unique<TKVEqText>(QStringLiteral("d"));
    try {
        // The row has three children, so 2 is the last index to insert after. A refused insert
        // must leave the row unchanged and the node with its caller, without a parent.
        row.InsertAfterIndex(std::move(d), 3);
        ADD_FAILURE() << "no exception";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Could not add child to list at this position."));
    }
    EXPECT_EQ(d->Parent(), nullptr);
    EXPECT_EQ(row.GetCount(), 3);
}

TEST(EquationModel, PlaceholdersAreListedOnceAndForgotten)
{
    auto doc = FakeDocument();
    doc->SetText(QStringLiteral("@DIV{@INPUT{a};@INPUT{b}}"));
    ASSERT_EQ(doc->GetControlCount(), 2);
    TKVEqObject *a = doc->GetPlaceholder(0);
    auto *div = static_cast<TKVEqDivide *>(doc->GetChild(0));
    // Moved to another row: still listed once, now last.
    div->GetRow(1)->Add(a->Parent()->Remove(a));
    EXPECT_EQ(doc->GetControlCount(), 2);
    EXPECT_EQ(doc->GetPlaceholder(1), a);
    // A construct taken out of the document takes its placeholders along.
    std::unique_ptr<TKVEqNode> removed = doc->Remove(div);
    EXPECT_EQ(doc->GetControlCount(), 0);
    doc->Add(std::move(removed));
    EXPECT_EQ(doc->GetControlCount(), 2);
    // The returned owner is dropped at once, which frees the placeholder; a must not be used after
    // this line.
    a->Parent()->Remove(a); // a placeholder taken out and freed leaves the list too
    EXPECT_EQ(doc->GetControlCount(), 1);
    EXPECT_EQ(doc->GetText(), QStringLiteral("@DIV{;@INPUT{b}}"));
}

TEST(EquationModel, ControlsNeedAContainer)
{
    auto doc = FakeDocument();
    EXPECT_EQ(doc->CreateControl(QStringLiteral("f")), nullptr);
    // Without a handler, CreateControl returns null quietly. With one set, a missing container is
    // an error, whatever the handler would return.
    doc->OnCreateControl = [](TKVEqDocument *, const QString &) -> QObject * { return nullptr; };
    EXPECT_EQ(RaisedMessage([&] { doc->CreateControl(QStringLiteral("f")); }),
              QStringLiteral("EqDocument needs a container to create a control."));
}

TEST(EquationModel, CloneCopiesContentAndDisplaySettingsOnly)
{
    auto doc = FakeDocument();
    doc->Editable = true;
    doc->SetItalicizeVariables(true);
    doc->EmptyBoxPen.Color = QColor(1, 2, 3);
    doc->EmptyBoxBrush.Style = TKVEqBrushStyle::Clear;
    doc->SetFunctionList({QStringLiteral("f"), QStringLiteral("g")});
    // This and the next two settings get values unlike their defaults, so that the copy would show
    // it if they were carried over.
    doc->Authoring = true;
    doc->AllowDollarNumbers = true;
    doc->NumberCOlor = QColor(9, 9, 9);
    doc->SetText(QStringLiteral("@MNUM{1;2;3}+x"));
    // Clone returns the base type, so ownership is released and taken up again under the document
    // type.
    auto copy = std::unique_ptr<TKVEqDocument>(static_cast<TKVEqDocument *>(doc->Clone().release()));
    EXPECT_EQ(Dump(copy.get()), Dump(doc.get()));
    EXPECT_TRUE(copy->Editable);
    EXPECT_TRUE(copy->ItalicizeVariables());
    EXPECT_EQ(copy->EmptyBoxPen, doc->EmptyBoxPen);
    EXPECT_EQ(copy->EmptyBoxBrush, doc->EmptyBoxBrush);
    EXPECT_EQ(copy->FunctionList.Names(), (QStringList{QStringLiteral("f"), QStringLiteral("g")}));
    EXPECT_FALSE(copy->Authoring);
    EXPECT_FALSE(copy->AllowDollarNumbers);
    EXPECT_EQ(copy->NumberCOlor, QColor(0, 0, 255));
}

TEST(EquationModel, MarkupLines)
{
    auto doc = FakeDocument();
    doc->SetText(QStringLiteral("x@DIV{1;&alpha;}"));
    doc->EnsureLayout();
    QStringList lines;
    // The second argument is the starting depth. Rows and constructs are indented by one space per
    // level, while leaves are written without any indent, so the expected lines for the letter,
    // the number and the symbol start at the left edge.
    doc->WriteMarkup(lines, 0);
    EXPECT_EQ(lines, (QStringList{QStringLiteral("<mrow>"), QStringLiteral("<mi>x</mi>"), QStringLiteral(" <mfrac>"),
                                  QStringLiteral("  <mrow>"), QStringLiteral("<mn>1</mn>"), QStringLiteral("  </mrow>"),
                                  QStringLiteral("  <mrow>"), QStringLiteral("<mo>&alpha;</mo>"),
                                  QStringLiteral("  </mrow>"), QStringLiteral(" </mfrac>"), QStringLiteral("</mrow>")}));
}

} // namespace
