// Every construct measured with the fixed glyph boxes. At 20 points a
// character is 10 wide, "m" 15, the ascent 20, descent 5 and internal
// leading 4, so a letter is 16 high with no descent; the font height is 25.
// In script size (13 points) a character is 6 wide and 11 high, the font
// height 16. The expected numbers below are worked out by hand from those.

#include "EqTestSupport.h"

#include <QObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

struct Measured
{
    TKVEqMetrics Metrics;
    TKVEqComposite *Construct = nullptr;
};

// The first child of a document holding Text, laid out.
std::unique_ptr<TKVEqDocument> LaidOut(const QString &Text, bool Editable = false, bool Authoring = false)
{
    auto doc = FakeDocument();
    doc->Editable = Editable;
    doc->Authoring = Authoring;
    doc->SetText(Text);
    doc->EnsureLayout();
    return doc;
}

TKVEqNode *First(TKVEqDocument &Doc)
{
    return Doc.GetCount() > 0 ? Doc.GetChild(0) : nullptr;
}

QPoint RowAt(TKVEqNode *Construct, int Index)
{
    auto *c = dynamic_cast<TKVEqList *>(Construct);
    TKVEqNode *row = c && Index < c->GetCount() ? c->GetChild(Index) : nullptr;
    return row ? QPoint(row->Left(), row->Top()) : QPoint(-1, -1);
}

QStringList Painted(TKVEqDocument &Doc)
{
    TKVEqRecordingCanvas canvas;
    Doc.Draw(canvas);
    return canvas.Calls;
}

struct MetricsCase
{
    const char *Text;
    TKVEqMetrics Expected; // ascent, descent, width, em
    const char *Why;
};

void CheckTable(const std::vector<MetricsCase> &Cases, bool Editable = false, bool Authoring = false)
{
    for (const MetricsCase &c : Cases) {
        auto doc = LaidOut(QString::fromUtf8(c.Text), Editable, Authoring);
        TKVEqNode *node = First(*doc);
        ASSERT_NE(node, nullptr) << c.Text;
        EXPECT_EQ(*node->GetMetrics(), c.Expected) << c.Text << ": " << c.Why;
    }
}

TEST(EquationConstructs, ScriptsFractionsAndRoots)
{
    CheckTable({
        // Script em 16: width 6 + 16 % of 16 (3).
        {"@SUP{2}", {11, 0, 9, 16}, "script in 13 points, padded 8 % of em each side"},
        {"@SUB{2}", {11, 0, 9, 16}, "a subscript measures as a superscript"},
        // em 25: left part 24 % (6) + 10; ascent max(16, 2*16/3 + 11);
        // descent 25 % (6) + 0.
        {"@SUPSUB{x;2;3}", {21, 6, 22, 25}, "base with both scripts"},
        // gap 2, below max(25, 16 + 2), above max(9, 2) + 16, line offset 10.
        {"@DIV{1;2}", {35, 15, 20, 25}, "fraction bar and gaps"},
        // The same in 13 points: em 16, gap 2, above max(6, 2) + 11 = 17,
        // below 16, line offset round(6.5) = 6, width 6 + 2 + 4.
        {"@DIVSM{1;2}", {23, 10, 12, 16}, "small fraction"},
        {"@DIV{1;}", {0, 0, 0, 0}, "an unfilled fraction takes no room outside editing"},
        // m 15, c 4: width 15 + 4 + 2 + 10, ascent 16 + 4 + 1.
        {"@RT{x}", {21, 0, 31, 15}, "square root"},
        // Index 11 high, 6 wide: width + 3 + 6 - 7, ascent max(21, 15 + 11).
        {"@RT{x;3}", {26, 0, 33, 15}, "n-th root"},
    });
    // Editing shows the empty denominator's box (16 + 5 high, 10 wide).
    CheckTable({{"@DIV{1;}", {35, 20, 20, 25}, "empty denominator below the bar"}}, true);
}

TEST(EquationConstructs, ScriptFractionAndRootPlacement)
{
    auto doc = LaidOut(QStringLiteral("x^{2}"));
    // The row raises the script by two thirds of the letter's ascent.
    EXPECT_EQ(doc->GetAscent(), 11 + (2 * 16) / 3);
    EXPECT_EQ(RowAt(doc->GetChild(1), 0), QPoint(1, 0)); // 8 % of 16

    doc = LaidOut(QStringLiteral("@SUPSUB{x;2;3}"));
    EXPECT_EQ(RowAt(First(*doc), 0), QPoint(2, 5));
    EXPECT_EQ(RowAt(First(*doc), 1), QPoint(14, 0));
    EXPECT_EQ(RowAt(First(*doc), 2), QPoint(14, 16));

    doc = LaidOut(QStringLiteral("@DIV{1;2}"));
    EXPECT_EQ(RowAt(First(*doc), 0), QPoint(5, 0));
    EXPECT_EQ(RowAt(First(*doc), 1), QPoint(5, 34));
    EXPECT_TRUE(Painted(*doc).contains(QStringLiteral("Line 3,25 17,25 #000000")));

    doc = LaidOut(QStringLiteral("@DIV{1;}"));
    EXPECT_TRUE(Painted(*doc).isEmpty());

    doc = LaidOut(QStringLiteral("@RT{x;3}"));
    EXPECT_EQ(RowAt(First(*doc), 1), QPoint(3, 0));
    EXPECT_EQ(RowAt(First(*doc), 0), QPoint(18, 10));
    // x0 = 33 - 10 - 20, top = 26 - 16 - 4 - 1, e = 15.
    EXPECT_TRUE(Painted(*doc).contains(QStringLiteral("Polyline 4,15 6,12 10,26 15,5 31,5 #000000")));
}

TEST(EquationConstructs, IntegralsSumsPrimesAndStyles)
{
    CheckTable({
        // The Symbol face at 20 points: sign 2 * 20 high, glyph 10 wide;
        // ascent 40 / 2 + 20 / 4.
        {"&integral;", {25, 15, 10, 15}, "a bare sign"},
        // Limits 11 + 11 over and under: total 62, ascent 31 + 5.
        {"@INTEGRAL{0;1}", {36, 26, 10, 15}, "integral with limits"},
        // The sum glyph at 30 points: sign 30 + 7 - 6 high, 15 wide.
        {"&sum;", {20, 11, 15, 15}, "a bare summation sign"},
        {"@SUM{i;n}", {31, 22, 15, 15}, "summation with limits"},
        {"@PRIME2{f}", {16, 0, 30, 15}, "two marks as wide as two characters"},
        {"@B{x}", {16, 0, 10, 25}, "bold content"},
        {"@SIZE{x;4}", {20, 0, 12, 18}, "24 points"},
        {"@SIZE{x;-30}", {1, 0, 0, 0}, "1 point at least"},
        {"@SIZE{x}", {17, 0, 10, 15}, "one point more: 21"},
    });
    auto doc = LaidOut(QStringLiteral("@INTEGRAL{0;1}"));
    EXPECT_EQ(RowAt(First(*doc), 1), QPoint(2, 0));
    EXPECT_EQ(RowAt(First(*doc), 0), QPoint(2, 51));
    doc = LaidOut(QStringLiteral("@INTEGRAL{;}"));
    EXPECT_EQ(dynamic_cast<TKVEqList *>(First(*doc))->GetCount(), 0);
    // The contour circle: centre (0 + 5, 15 + 2), radius 3.
    doc = LaidOut(QStringLiteral("&contourintegral;"));
    EXPECT_TRUE(Painted(*doc).contains(QStringLiteral("Ellipse 2,14 9,21")));
    doc = LaidOut(QStringLiteral("@B{x}"));
    auto *run = dynamic_cast<TKVEqText *>(dynamic_cast<TKVEqComposite *>(First(*doc))->GetRow(0)->GetChild(0));
    ASSERT_NE(run, nullptr);
    EXPECT_TRUE(run->OwnFont()->Bold);
}

// A control of a fixed size that records where it was put.
class FakeControl : public QObject, public IKVEqHostedControl
{
public:
    QSize ControlSize() const override { return QSize(80, 24); }
    void PlaceControl(QObject *, const QRect &Bounds) override { Placed = Bounds; }
    QRect Placed;
};

TEST(EquationConstructs, EmbeddedControls)
{
    auto doc = LaidOut(QStringLiteral("@INPUT{a1}"));
    // The name's box: the font's ascent and descent, 2 * 25 % of 15 wider.
    EXPECT_EQ(*First(*doc)->GetMetrics(), TKVEqMetrics(20, 5, 28, 15));
    EXPECT_TRUE(Painted(*doc).contains(QStringLiteral("TextOut 4,0 \"a1\" Times New Roman 20 #000000")));

    QObject container;
    doc = FakeDocument();
    doc->Container = &container;
    FakeControl *made = nullptr;
    doc->OnCreateControl = [&made](TKVEqDocument *, const QString &) -> QObject * { return made = new FakeControl; };
    doc->SetText(QStringLiteral("x@INPUT{a1}"));
    doc->EnsureLayout();
    ASSERT_NE(made, nullptr);
    doc->SetControlOffset(made, -5);
    doc->EnsureLayout();
    TKVEqNode *object = doc->GetChild(1);
    EXPECT_EQ(*object->GetMetrics(), TKVEqMetrics(19, 5, 80, 15));
    // The control sits exactly over its placeholder.
    EXPECT_EQ(made->Placed, QRect(object->GetAbsoluteOrigin(), QSize(80, 24)));
    EXPECT_TRUE(Painted(*doc).filter(QStringLiteral("a1")).isEmpty());

    // A new name frees the control; the next measuring makes another.
    QPointer<QObject> old = made;
    dynamic_cast<TKVEqObject *>(object)->SetName(QStringLiteral("b2"));
    EXPECT_TRUE(old.isNull());
    doc->EnsureLayout();
    EXPECT_NE(made, nullptr);
    EXPECT_FALSE(QPointer<QObject>(made).isNull());
}

TEST(EquationConstructs, TAccounts)
{
    // pad 5: columns 30 ("100") and 20; the title "Cash" (40) widens the
    // left column to 35. Height 5 + 21 + 21 + 16.
    CheckTable({{"@CHECK{Cash;{100;50};{30;20}}", {31, 32, 75, 25}, "two entry pairs"}});
    auto doc = LaidOut(QStringLiteral("@CHECK{Cash;{100;50};{30;20}}"));
    TKVEqNode *check = First(*doc);
    EXPECT_EQ(RowAt(check, 0), QPoint(5, 0));
    EXPECT_EQ(RowAt(check, 1), QPoint(10, 26)); // 100
    EXPECT_EQ(RowAt(check, 2), QPoint(20, 47)); // 50
    EXPECT_EQ(RowAt(check, 3), QPoint(50, 26)); // 30, on the baseline of 100
    EXPECT_EQ(RowAt(check, 4), QPoint(50, 47)); // 20
    const QStringList calls = Painted(*doc);
    EXPECT_TRUE(calls.contains(QStringLiteral("Line 5,21 70,21 #000000")));
    EXPECT_TRUE(calls.contains(QStringLiteral("Line 45,21 45,63 #000000")));

    // The middle of the title's "=" lies on the vertical rule.
    doc = LaidOut(QStringLiteral("@CHECK{A=B;{1};{2}}"));
    auto *title = dynamic_cast<TKVEqComposite *>(First(*doc))->GetRow(0);
    TKVEqNode *equals = title->GetChild(1);
    auto *account = dynamic_cast<TKVEqCheck *>(First(*doc));
    const int middle = title->Left() + equals->Left() + equals->GetWidth() / 2;
    EXPECT_EQ(middle, 2 * 5 + account->LeftWidth);
}

TEST(EquationConstructs, MixedNumbers)
{
    // Authoring: one construct. Whole 10 wide before a fraction 20 wide.
    CheckTable({{"@MNUM{2;1;3}", {35, 15, 30, 25}, "mixed number"}}, false, true);
    auto doc = LaidOut(QStringLiteral("@MNUM{2;1;3}"), false, true);
    TKVEqNode *mixed = First(*doc);
    EXPECT_EQ(RowAt(mixed, 0), QPoint(0, 19));
    EXPECT_EQ(RowAt(mixed, 1), QPoint(15, 0));
    EXPECT_EQ(RowAt(mixed, 2), QPoint(15, 34));
    const QStringList calls = Painted(*doc);
    ASSERT_FALSE(calls.isEmpty());
    EXPECT_EQ(calls.first(), QStringLiteral("FillRect 0,0 31,51 #e1e1e1"));
    EXPECT_TRUE(calls.contains(QStringLiteral("Line 13,25 27,25 #000000")));
    // In a read-only display an empty numerator takes no room.
    CheckTable({{"@MNUM{2;;3}", {0, 0, 0, 0}, "unfilled"}}, false, true);
    // Outside authoring: an integer and a fraction.
    doc = LaidOut(QStringLiteral("@MNUM{2;1;3}"));
    EXPECT_EQ(Dump(doc.get()), QStringLiteral("int'2' @DIV[[int'1']|[int'3']]"));
    EXPECT_EQ(doc->GetText(), QStringLiteral("@MNUM{2;1;3}"));
}

TEST(EquationConstructs, DecorationsOverAndUnder)
{
    // em 15: A 4, B 4, s 1.
    CheckTable({
        {"@OVERBAR{x}", {18, 0, 10, 15}, "s + 1 above"},
        {"@OVERBAR{}", {18, 5, 10, 15}, "an empty row keeps its box"},
        {"@UNDBBAR{x}", {16, 5, 10, 15}, "s + 4 below"},
        {"@ARROWR{x}", {16, 7, 15, 15}, "at least 3A + 3 wide"},
        {"@ARROWDB{x}", {16, 7, 18, 15}, "at least 3A + 6 wide"},
        {"@RAYL{x}", {21, 0, 15, 15}, "s + A above"},
        {"@OVERBRC{x}", {27, 0, 10, 15}, "a brace 10 deep"},
        {"@UNDRBRC{x}", {16, 11, 10, 15}, "a brace under"},
        {"@HAT{x}", {21, 0, 10, 15}, "s + B above"},
        {"@TILDE{x}", {41, 0, 10, 15}, "the height of \"~\" above"},
        {"@UMLAUT{x}", {19, 0, 10, 15}, "s + 2 above"},
        {"@SLASH{x}", {16, 0, 10, 15}, "across: nothing added"},
        // t = 10 % of 25 = 2 (half to even), added on both sides.
        {"@OVER{x;2}", {29, 2, 10, 25}, "a smaller row over"},
        {"@UNDER{x;2}", {18, 13, 10, 25}, "a smaller row under"},
        {"@OVERUNDER{x;1;2}", {29, 13, 10, 25}, "both"},
    });
    auto doc = LaidOut(QStringLiteral("@ARROWR{x}"));
    EXPECT_EQ(RowAt(First(*doc), 0), QPoint(2, 0));
    doc = LaidOut(QStringLiteral("@OVER{x;2}"));
    EXPECT_EQ(RowAt(First(*doc), 0), QPoint(0, 13));
    EXPECT_EQ(RowAt(First(*doc), 1), QPoint(2, 0));
    doc = LaidOut(QStringLiteral("@OVERBRC{x}"));
    EXPECT_TRUE(Painted(*doc).contains(QStringLiteral(
        "Polyline 0,10 0,7 1,6 1,5 2,4 3,4 4,3 5,0 6,3 7,4 7,4 8,5 8,6 9,7 9,10 #000000")));
}

TEST(EquationConstructs, StretchyBracketsAndBars)
{
    // em 15: bw 5 (6 for the double brackets), P 3; at least 16 + 5 high.
    CheckTable({
        {"@PAREN{x}", {16, 5, 26, 15}, "two-sided"},
        {"@PAREN{}", {16, 5, 26, 15}, "empty content: the font's height"},
        {"@CBRACEL{x}", {16, 5, 18, 15}, "one-sided"},
        {"@DBRACEL{x}", {16, 5, 19, 15}, "double bracket at least 6 wide"},
        {"@HBRACET{x}", {24, 5, 10, 15}, "P + bw above, no width"},
        {"@HBRACE{x}", {24, 13, 10, 15}, "over and under"},
        {"@ABS{x}", {20, 5, 18, 15}, "the font's full ascent"},
        {"@NORM{x}", {20, 5, 24, 15}, "double bars"},
        {"@ABSR{x}", {20, 5, 17, 15}, "one bar"},
    });
    auto doc = LaidOut(QStringLiteral("@PAREN{x}"));
    EXPECT_EQ(RowAt(First(*doc), 0), QPoint(8, 0));
    // At 20 points (above 13) the parenthesis strokes are doubled: eight
    // arcs instead of four.
    EXPECT_EQ(Painted(*doc).filter(QStringLiteral("Arc")).size(), 8);
    doc = FakeDocument();
    TKVEqFont small;
    small.Size = 13;
    doc->SetFont(small);
    doc->SetText(QStringLiteral("@PAREN{x}"));
    EXPECT_EQ(Painted(*doc).filter(QStringLiteral("Arc")).size(), 4);

    // NORML around content 10 wide with em 20: 10 + 8 + 4, bars at 0 and
    // 2, content at 8. (27 points make "m" 20 wide; the content is a 20
    // point "x".)
    doc = FakeDocument();
    TKVEqFont large;
    large.Size = 27;
    doc->SetFont(large);
    doc->SetText(QStringLiteral("@NORML{@SIZE{x;-7}}"));
    doc->EnsureLayout();
    TKVEqNode *norm = First(*doc);
    EXPECT_EQ(norm->GetWidth(), 22);
    EXPECT_EQ(norm->GetEm(), 20);
    EXPECT_EQ(RowAt(norm, 0).x(), 8);
    const QStringList calls = Painted(*doc);
    EXPECT_EQ(calls.filter(QRegularExpression(QStringLiteral("^Line 0,0 0,\\d+ "))).size(), 1);
    EXPECT_EQ(calls.filter(QRegularExpression(QStringLiteral("^Line 2,0 2,\\d+ "))).size(), 1);
}

TEST(EquationConstructs, MatricesAndTables)
{
    // em 25, g 8: columns 10 + 16 wide.
    CheckTable({
        // Two rows: 32 above, 32 below, lowered by round(0.5 * 20) = 10.
        {"@MAT{{a;b};{c}}", {42, 22, 52, 25}, "even row count lowered"},
        {"@MAT{{a}}", {24, 8, 26, 25}, "1 x 1: g around the cell"},
        // Three rows: 24 + 24 + 8 above, 8 + 8 + 24 below; the middle row is
        // split at its baseline and nothing is lowered.
        {"@MAT{{a};{b};{c}}", {56, 40, 26, 25}, "odd row count not lowered"},
        {"@AUGMENT{{a;b}}", {24, 8, 53, 25}, "one more pixel for the bar"},
        {"@ROW{{a};{b}}", {42, 23, 27, 25}, "a rule under each row but the last"},
        {"@COLUMN{{a;b;c}}", {25, 8, 80, 25}, "TW + 2 for three columns"},
        {"@TAB{{a;b}}", {26, 10, 54, 25}, "framed"},
        {"@TABLE{{a;b};{c;d}}", {43, 22, 53, 25}, "header rules"},
    });
    auto doc = LaidOut(QStringLiteral("@MAT{{a;b};{c}}"));
    auto *mat = dynamic_cast<TKVEqMat *>(First(*doc));
    ASSERT_NE(mat, nullptr);
    EXPECT_EQ(mat->RowCount(), 2);
    EXPECT_EQ(mat->ColCount(), 2);
    EXPECT_EQ(RowAt(mat, 0), QPoint(8, 8));
    EXPECT_EQ(RowAt(mat, 1), QPoint(34, 8));
    EXPECT_EQ(RowAt(mat, 2), QPoint(8, 40));
    EXPECT_EQ(mat->RowBelow(0), mat->GetCell(1, 0));
    EXPECT_EQ(mat->RowBelow(1), nullptr); // no cell below "b"
    EXPECT_EQ(mat->RowAbove(0), nullptr);
    EXPECT_EQ(mat->RowAbove(2), mat->GetCell(0, 0));

    doc = LaidOut(QStringLiteral("@MATR{{a};{bb}}"));
    EXPECT_EQ(RowAt(First(*doc), 0), QPoint(18, 8)); // right-aligned: 36 - 10 - 8
    doc = LaidOut(QStringLiteral("@COLUMN{{a;b;c}}"));
    const QStringList calls = Painted(*doc);
    EXPECT_TRUE(calls.contains(QStringLiteral("Line 26,0 26,32 #000000")));
    EXPECT_TRUE(calls.contains(QStringLiteral("Line 53,0 53,32 #000000")));
    EXPECT_EQ(calls.filter(QStringLiteral("Line")).size(), 3);
}

TEST(EquationConstructs, LongDivisionAndCorners)
{
    // em 15: a 2, b 2, c 3.
    CheckTable({
        // Divisor wider than the dividend: 10 + 20 + 4 + 6 + 3.
        {"@LDIV{x;ab}", {21, 0, 43, 15}, "long division"},
        // The quotient (21 high with its descent) widens the right-hand
        // column: ascent 16 + 21 + 4 + 1, width 30 + 20 + 4 + 6 + 3.
        {"@LDIVQ{x;ab;yyy}", {42, 0, 63, 15}, "with a quotient"},
        // e 3, s 3, k 5.
        {"@CIS{a;b}", {16, 3, 31, 15}, "angle"},
        {"@SYNDIV{a;bb}", {16, 3, 37, 15}, "corner bracket"},
    });
    auto doc = LaidOut(QStringLiteral("@LDIV{x;ab}"));
    EXPECT_EQ(RowAt(First(*doc), 0), QPoint(29, 5)); // W - a - b - 10
    EXPECT_EQ(RowAt(First(*doc), 1), QPoint(2, 5));
    QStringList calls = Painted(*doc);
    // The rule at y = b, from the bracket to W - a; the arc of radius 16.
    EXPECT_TRUE(calls.contains(QStringLiteral("Line 24,2 41,2 #000000")));
    EXPECT_TRUE(calls.contains(QStringLiteral("Arc -5,-5 27,27 24,21 24,2 #000000")));

    // A font whose "m" is 2 wide: c rounds to 0 and the bracket is a
    // straight stroke.
    doc = FakeDocument();
    TKVEqFont tiny;
    tiny.Size = 3;
    doc->SetFont(tiny);
    doc->SetText(QStringLiteral("@LDIV{x;y}"));
    calls = Painted(*doc);
    EXPECT_TRUE(calls.filter(QStringLiteral("Arc")).isEmpty());
    EXPECT_EQ(calls.filter(QStringLiteral("Line")).size(), 2);

    // SYNDIV shows its second row on the left.
    doc = LaidOut(QStringLiteral("@SYNDIV{a;bb}"));
    EXPECT_EQ(RowAt(First(*doc), 1), QPoint(0, 0));
    EXPECT_EQ(RowAt(First(*doc), 0), QPoint(27, 0));
    EXPECT_TRUE(Painted(*doc).contains(QStringLiteral("Polyline 23,0 23,18 37,18 #000000")));
}

TEST(EquationConstructs, NegativeSizesAreZero)
{
    // A control whose offset puts its bottom above its top would have a
    // negative descent: it is measured as 0.
    QObject container;
    auto doc = FakeDocument();
    doc->Container = &container;
    FakeControl *made = nullptr;
    doc->OnCreateControl = [&made](TKVEqDocument *, const QString &) -> QObject * { return made = new FakeControl; };
    doc->SetText(QStringLiteral("@INPUT{a}"));
    doc->EnsureLayout();
    doc->SetControlOffset(made, 30);
    doc->EnsureLayout();
    EXPECT_EQ(*First(*doc)->GetMetrics(), TKVEqMetrics(54, 0, 80, 15));
}

TEST(EquationConstructs, WrittenBackAndCloned)
{
    const char *const cases[][2] = {
        {"@MAT{{a;b};{c}}", "@MAT{{a;b};{c;}}"},
        {"@RT{x}", "@RT{x}"},
        {"@RT{x;3}", "@RT{x;3}"},
        {"@DIVSM{1;2}", "@DIVSM{1;2}"},
        {"@TILDE{x}", "@TILDE{x}"},
        {"@ARROWR{x}", "@ARROWR{x}"},
        {"@NORM{x}", "@NORM{x}"},
        {"@HBRACET{x}", "@HBRACET{x}"},
        {"@OVER{x;2}", "@OVER{x;2}"},
        {"@TAB{{1;2;3};{4;5;6};{7;8;9}}", "@TAB{{1;2;3};{4;5;6};{7;8;9}}"},
        {"@LDIVQ{a;b;c}", "@LDivQ{a;b;c}"},
        {"@SYNDIV{a;b}", "@SYNDIV{a;b}"},
        {"@PRIME3{f}", "@PRIME3{f}"},
        {"&contourintegral;", "&contourintegral;"},
        {"@B{x}", "@b{x}"},
        {"@SIZE{x;4}", "@SIZE{x;4}"},
    };
    for (const auto &c : cases) {
        auto doc = LaidOut(QString::fromUtf8(c[0]), true);
        EXPECT_EQ(doc->GetText(), QString::fromUtf8(c[1])) << c[0];
        // Undo works on clones: a clone keeps every kind and lays out the
        // same.
        std::unique_ptr<TKVEqNode> copy = doc->Clone();
        copy->EnsureLayout();
        EXPECT_EQ(copy->GetText(), QString::fromUtf8(c[1])) << c[0];
        EXPECT_EQ(*copy->GetMetrics(), *doc->GetMetrics()) << c[0];
    }
}

TEST(EquationConstructs, ChangesMeasureOnlyWhatChanged)
{
    // After a change deep inside, the untouched siblings keep their metrics.
    auto doc = LaidOut(QStringLiteral("@DIV{a+b;c}+@RT{x}"));
    auto *fraction = dynamic_cast<TKVEqList *>(First(*doc));
    TKVEqNode *root = doc->GetChild(2);
    TKVEqRow *numerator = dynamic_cast<TKVEqComposite *>(fraction)->GetRow(0);
    auto *b = dynamic_cast<TKVEqText *>(numerator->GetChild(2));
    ASSERT_NE(b, nullptr);
    b->SetText(QStringLiteral("bb"));
    EXPECT_FALSE(doc->HasMetrics());
    EXPECT_FALSE(fraction->HasMetrics());
    EXPECT_TRUE(root->HasMetrics());
    doc->EnsureLayout();
    EXPECT_EQ(fraction->GetWidth(), 58); // 10 + 18 + 20 + 2 * 2 + 2 * 3
}

} // namespace

namespace {

TEST(EquationConstructs, FontsFollowTheTree)
{
    // A new size measures the content again in it.
    auto doc = LaidOut(QStringLiteral("@SIZE{x;4}"));
    auto *bigger = dynamic_cast<TKVEqBigger *>(First(*doc));
    ASSERT_NE(bigger, nullptr);
    bigger->SetPoints(10);
    doc->EnsureLayout();
    EXPECT_EQ(bigger->GetRow(0)->GetChild(0)->GetFont().Size, 30);
    EXPECT_EQ(doc->GetWidth(), 15);

    // A row taken out of a script and put into the document is measured in
    // the document's font again.
    doc = LaidOut(QStringLiteral("x^{@PAREN{y}}"));
    auto *script = dynamic_cast<TKVEqComposite *>(doc->GetChild(1));
    ASSERT_NE(script, nullptr);
    std::unique_ptr<TKVEqNode> row = script->Extract(0);
    auto *paren = dynamic_cast<TKVEqList *>(dynamic_cast<TKVEqList *>(row.get())->GetChild(0));
    ASSERT_NE(paren, nullptr);
    EXPECT_EQ(paren->GetFont().Size, 20); // detached: the shared default
    doc->Add(std::move(row));
    doc->EnsureLayout();
    EXPECT_EQ(paren->GetFont().Size, 20);
    EXPECT_EQ(paren->GetWidth(), 26);
}

} // namespace

namespace {

TEST(EquationConstructs, MarkupTags)
{
    // Written one level deep: tag lines take one blank, except the opening
    // line of a style, which is never indented.
    const char *const cases[][2] = {
        {"@I{x}", "<i>|  <mrow>|<mi>x</mi>|  </mrow>| </i>"},
        {"@SIZE{x;4}", " <size points=\"4\">|  <mrow>|<mi>x</mi>|  </mrow>| </size>"},
        {"@SIZE{x}", " <size>|  <mrow>|<mi>x</mi>|  </mrow>| </size>"},
        {"@INPUT{a1}", "<input>a1</input>"},
        {"@NORML{x}", " <mnorml>|  <mrow>|<mi>x</mi>|  </mrow>| </mnorml>"},
        {"@SYNDIV{a;b}", " <msyndiv>|  <mrow>|<mi>a</mi>|  </mrow>|  <mrow>|<mi>b</mi>|  </mrow>| </msyndiv>"},
    };
    for (const auto &c : cases) {
        auto doc = LaidOut(QString::fromUtf8(c[0]));
        QStringList lines;
        First(*doc)->WriteMarkup(lines, 1);
        EXPECT_EQ(lines.join(QLatin1Char('|')), QString::fromUtf8(c[1])) << c[0];
    }
}

} // namespace
