// The element model: placement texts, the local matrix of elements and
// groups, the free matrix routines, bounds, naming, and the operations that
// move an element's insertion point or take a placement into its
// expressions without moving the drawing.

#include "expr/QVKValue.h"
#include "figures/FigureShapes.h"
#include "figures/QVKFigure.h"

#include "utils/Exceptions.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds small figures in memory and checks them through the numbers they yield. Placement values
// go in as texts or numbers and are evaluated into a 3 x 3 matrix whose last row holds the shift;
// a point put through that matrix shows where the drawing lands. ApplyLocalMatrix multiplies into
// the matrix it is handed, so a test starts from identity to see an element alone, or from
// GetParentMatrix to see it in the world. Later tests compare such images before and after an
// operation, and set the reading of plain numbers against the expression engine.
TFigureMatrix Identity()
{
    TFigureMatrix m;
    MatrixSetIdentity(m);
    return m;
}

// Gives where a point of the element's own space lands by its local matrix alone. The parents are
// left out, so for a child of a group this is a place in the group, not in the world.
TDoublePt Image(TAbstractElement &E, double X, double Y)
{
    TFigureMatrix m = Identity();
    E.ApplyLocalMatrix(m);
    TDoublePt p;
    MatrixTransformPoint(m, p, X, Y);
    return p;
}

TEST(FigureElement, StoredTexts)
{
    TQVKFigure fig(nullptr);
    auto *r = fig.AddElement(std::make_unique<TRectangleElement>(&fig));
    struct Case
    {
        const char *Rotation, *Cosine, *Sine;
    } rotations[] = {{"90", "0", "1"}, {"30", "0.866", "0.5"}, {"0", "1", "0"}, {"-90", "0", "-1"},
                     {"180", "-1", "0"}, {"45+45", "0", "1"}};
    // Cosine and sine are kept to four decimals without trailing zeros: cos 30 is 0.8660254,
    // rounds to 0.8660 and reads 0.866. The angle may be an expression; 45+45 keeps its text and
    // gives the values of 90.
    for (const Case &c : rotations) {
        r->SetRotation(QString::fromLatin1(c.Rotation));
        EXPECT_EQ(r->RotationText(), QString::fromLatin1(c.Rotation));
        EXPECT_EQ(r->CosineText(), QString::fromLatin1(c.Cosine)) << c.Rotation;
        EXPECT_EQ(r->SineText(), QString::fromLatin1(c.Sine)) << c.Rotation;
    }
    struct NumberCase
    {
        double Value;
        const char *Text;
    } numbers[] = {{1.23456, "1.2346"}, {0.0000001, "0"}, {-2.5, "-2.5"}, {NAN, "0"}, {INFINITY, "0"}};
    // NaN and infinity become 0, as does a value too small for four decimals.
    for (const NumberCase &c : numbers) {
        r->SetPositionX(c.Value);
        r->SetInsertionY(c.Value);
        EXPECT_EQ(r->PositionXText(), QString::fromLatin1(c.Text)) << c.Value;
        EXPECT_EQ(r->InsertionYText(), QString::fromLatin1(c.Text)) << c.Value;
    }
    // Text-valued properties keep what they are given.
    r->SetScaleX(QStringLiteral("2*3"));
    r->SetTranslationY(QStringLiteral("1/4"));
    EXPECT_EQ(r->ScaleXText(), QStringLiteral("2*3"));
    // Turned a quarter (the last rotation), the unit x axis runs up by the
    // scale of 6, shifted by the translation.
    r->SetPositionX(0);
    r->SetPositionY(0);
    r->SetInsertionY(0);
    // The scale text gives 6 and the translation 0.25, so (1, 0) goes to (6, 0), then to (0, 6),
    // and ends at y 6.25.
    EXPECT_DOUBLE_EQ(Image(*r, 1, 0).Y, 6.25);
}

TEST(FigureElement, LocalMatrixOfLeafAndGroup)
{
    TQVKFigure fig(nullptr);
    // A leaf: scaled about its insertion point, turned, then placed at its
    // position and shifted by its translation.
    auto *r = fig.AddElement(std::make_unique<TRectangleElement>(&fig));
    r->SetScaleX(QStringLiteral("2"));
    r->SetScaleY(QStringLiteral("3"));
    r->SetInsertionX(0.5);
    r->SetInsertionY(0.5);
    r->SetPositionX(10);
    r->SetPositionY(20);
    r->SetTranslationX(QStringLiteral("1"));
    // The insertion point is not moved by scaling, so it shows the placement alone: x is 10 + 1.
    TDoublePt p = Image(*r, 0.5, 0.5);
    EXPECT_DOUBLE_EQ(p.X, 11);
    EXPECT_DOUBLE_EQ(p.Y, 20);
    // (1, 1) is (0.5, 0.5) from the insertion point; scaled by 2 and 3 that is (1, 1.5), which
    // added to (11, 20) gives (12, 21.5).
    p = Image(*r, 1, 1);
    EXPECT_DOUBLE_EQ(p.X, 12);
    EXPECT_DOUBLE_EQ(p.Y, 21.5);

    // A group turns about its insertion point, which stays put; its
    // position plays no part.
    auto *g = fig.AddElement(std::make_unique<TPartElement>(nullptr, &fig));
    g->SetRotation(QStringLiteral("90"));
    g->SetInsertionX(5);
    g->SetInsertionY(5);
    // Would throw the results off by 100 if the group's matrix took the position in.
    g->SetPositionX(100);
    p = Image(*g, 6, 5);
    EXPECT_DOUBLE_EQ(p.X, 5);
    EXPECT_DOUBLE_EQ(p.Y, 6);
    p = Image(*g, 5, 5);
    EXPECT_DOUBLE_EQ(p.X, 5);
    EXPECT_DOUBLE_EQ(p.Y, 5);
}

TEST(FigureElement, LeafMatrixComposesThroughItsParents)
{
    TQVKFigure fig(nullptr);
    auto *g = fig.AddElement(std::make_unique<TPartElement>(nullptr, &fig));
    g->SetTranslationX(QStringLiteral("100"));
    g->SetRotation(QStringLiteral("90"));
    auto *l = g->AddElement(std::make_unique<TLineElement>(g));
    l->SetScaleX(QStringLiteral("10"));
    l->SetPositionX(1);
    TFigureMatrix parent;
    // Starting from the parent's matrix makes the line's own placement act on a point first and
    // the group's after it.
    l->GetParentMatrix(parent);
    TFigureMatrix m = parent;
    l->ApplyLocalMatrix(m);
    // The line's end (1, 0) is (11, 0) in the group, turned to (0, 11),
    // then shifted by the group's translation.
    TDoublePt p;
    MatrixTransformPoint(m, p, 1, 0);
    EXPECT_NEAR(p.X, 100, 1e-9);
    EXPECT_NEAR(p.Y, 11, 1e-9);
    TDoublePt w;
    // The insertion point lands at the line's position, (1, 0) in the group; the quarter turn
    // makes that (0, 1) and the shift (100, 1).
    l->GetWorldInsertion(w);
    EXPECT_NEAR(w.X, 100, 1e-9);
    EXPECT_NEAR(w.Y, 1, 1e-9);
}

TEST(FigureMatrix, PreMultiplyKeepsTheThirdColumn)
{
    TQVKFigure fig(nullptr);
    auto *r = fig.AddElement(std::make_unique<TRectangleElement>(&fig));
    r->SetRotation(QStringLiteral("30"));
    r->SetScaleX(QStringLiteral("4"));
    r->SetPositionX(7);
    // The 9s do not belong in an affine matrix. They show that the third column is set to 0, 0, 1
    // instead of being multiplied through.
    TFigureMatrix p{{{1, 2, 9}, {3, 4, 9}, {5, 6, 9}}};
    r->ApplyLocalMatrix(p);
    EXPECT_EQ(p[0][2], 0);
    EXPECT_EQ(p[1][2], 0);
    EXPECT_EQ(p[2][2], 1);
    // The first two columns are the full product's.
    TFigureMatrix local = Identity();
    r->ApplyLocalMatrix(local);
    TFigureMatrix full;
    // Points are row vectors, so the local matrix is the left operand. The parent's 9s reach just
    // the third column of this product, which the loop leaves out.
    MatrixMultiply(local, TFigureMatrix{{{1, 2, 9}, {3, 4, 9}, {5, 6, 9}}}, full);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_NEAR(p[i][j], full[i][j], 1e-12);
}

TEST(FigureMatrix, EntriesOutsideTheMatrixRaise)
{
    TQVKExpression one(nullptr, QStringLiteral("1")), zero(nullptr, QStringLiteral("0"));
    TTransformMatrix t(&zero, &zero, &zero, &zero, &one, &one, &one, &zero, &zero, &zero);
    EXPECT_EQ(t.GetEntry(1, 1), 1);
    EXPECT_EQ(t.GetEntry(3, 3), 1);
    // Rows and columns count from 1 to 3. Each pair puts one index just outside while the other is
    // valid, so row and column must both be checked.
    for (auto [r, c] : {std::pair{0, 1}, {1, 0}, {4, 1}, {1, 4}})
        EXPECT_THROW(t.GetEntry(r, c), ERangeError) << r << "," << c;
}

TEST(FigureMatrix, DecomposeAndInvert)
{
    struct Case
    {
        const char *Name;
        double Angle, SX, SY;
        // A matrix does not fix its angle and scales uniquely: 180 degrees with scales 2 and 3 has
        // the same entries as 0 degrees with -2 and -3. These fields settle which reading is
        // returned.
        double ExpectAngle, ExpectSX, ExpectSY;
    } cases[] = {
        {"plain", 30, 2, 3, 30, 2, 3},
        {"quarter turn", 90, 2, 3, 90, 2, 3},
        // A mirrored x scale reads as a mirror, not as a half turn.
        {"mirror", 0, -2, 3, 0, -2, 3},
        {"half turn is a double mirror", 180, 2, 3, 0, -2, -3},
    };
    for (const Case &c : cases) {
        const double a = c.Angle * M_PI / 180;
        // Row 0 is the image of the x axis, row 1 that of the y axis, and row 2 a shift that must
        // not disturb the decomposition.
        TFigureMatrix m{{{std::cos(a) * c.SX, std::sin(a) * c.SX, 0}, {-std::sin(a) * c.SY, std::cos(a) * c.SY, 0},
                         {4, 5, 1}}};
        double angle = 0, sx = 0, sy = 0;
        MatrixDecompose(m, angle, sx, sy);
        EXPECT_NEAR(angle, c.ExpectAngle, 1e-9) << c.Name;
        EXPECT_NEAR(sx, c.ExpectSX, 1e-9) << c.Name;
        EXPECT_NEAR(sy, c.ExpectSY, 1e-9) << c.Name;
        if (c.SX > 0) {
            // The inversion works in place, so it gets a copy and m stays for the product.
            TFigureMatrix inv = m, product;
            MatrixInvertAffine(inv);
            MatrixMultiply(m, inv, product);
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j)
                    EXPECT_NEAR(product[i][j], i == j ? 1 : 0, 1e-9) << c.Name;
        }
    }
    // Zero scales on either axis give zero entries, never infinities.
    for (TFigureMatrix m : {TFigureMatrix{{{0, 0, 0}, {0, 2, 0}, {3, 4, 1}}},
                            TFigureMatrix{{{2, 0, 0}, {0, 0, 0}, {3, 4, 1}}}}) {
        // The loop variable is a copy because the inversion writes into it. A zero scale makes the
        // determinant 0, which must not be divided by.
        MatrixInvertAffine(m);
        for (const auto &row : m)
            for (double v : row)
                EXPECT_TRUE(std::isfinite(v));
    }
}

TEST(FigureElement, EmptyGroupBoundsAndGroupBounds)
{
    TQVKFigure fig(nullptr);
    auto *g = fig.AddElement(std::make_unique<TPartElement>(nullptr, &fig));
    TDoublePtList pts;
    TFigureMatrix p = Identity();
    g->GetBounds(pts, p);
    // Point 0 is the lower corner and point 2 the upper. An empty group gives a box turned inside
    // out, so taking minima and maxima with a real box leaves the real box unchanged.
    ASSERT_EQ(pts.Count(), 4);
    EXPECT_EQ(pts.GetX(0), 1e100);
    EXPECT_EQ(pts.GetY(0), 1e100);
    EXPECT_EQ(pts.GetX(2), -1e100);
    EXPECT_EQ(pts.GetY(2), -1e100);

    auto *r = g->AddElement(std::make_unique<TRectangleElement>(g));
    r->SetScaleX(QStringLiteral("4"));
    r->SetScaleY(QStringLiteral("2"));
    r->SetPositionX(1);
    TDoublePtList box;
    p = Identity();
    g->GetBounds(box, p);
    ASSERT_EQ(box.Count(), 4);
    // The unit square scaled to 4 by 2 and set at x 1 spans (1, 0) to (5, 2).
    EXPECT_DOUBLE_EQ(box.GetX(0), 1);
    EXPECT_DOUBLE_EQ(box.GetY(0), 0);
    EXPECT_DOUBLE_EQ(box.GetX(2), 5);
    EXPECT_DOUBLE_EQ(box.GetY(2), 2);
}

TEST(FigureElement, UniqueNames)
{
    TQVKFigure fig(nullptr);
    auto *a = fig.AddElement(std::make_unique<TLineElement>(&fig));
    a->AssignDefaultName();
    EXPECT_EQ(a->Name(), QStringLiteral("Line1"));
    auto *b = fig.AddElement(std::make_unique<TLineElement>(&fig));
    // The bare kind name gets a number, and 1 is taken. A name of another kind, such as axis
    // below, stays without one.
    b->SetUniqueName(QStringLiteral("Line"), false);
    EXPECT_EQ(b->Name(), QStringLiteral("Line2"));
    auto *c = fig.AddElement(std::make_unique<TLineElement>(&fig));
    c->SetUniqueName(QStringLiteral("axis"), false);
    EXPECT_EQ(c->Name(), QStringLiteral("axis"));
    // A taken name falls back to the kind name.
    auto *d = fig.AddElement(std::make_unique<TLineElement>(&fig));
    // Names are compared without regard to case, so AXIS clashes with axis.
    d->SetUniqueName(QStringLiteral("AXIS"), true);
    EXPECT_EQ(d->Name(), QStringLiteral("Line_1"));
    auto *e = fig.AddElement(std::make_unique<TLineElement>(&fig));
    EXPECT_THROW(e->SetUniqueName(QStringLiteral("not valid"), false), Exception);
    // Names live in the figure's own scope: a second figure starts over.
    TQVKFigure other(nullptr);
    auto *f = other.AddElement(std::make_unique<TLineElement>(&other));
    f->AssignDefaultName();
    EXPECT_EQ(f->Name(), QStringLiteral("Line1"));

    QStringList lines;
    std::vector<TAbstractElement *> objects;
    // The two lists run in parallel: entry 0 stands for the figure, and a child's line, indented
    // by a tab, has the same index as its element.
    fig.ListElements(lines, objects, 0);
    EXPECT_EQ(lines.first(), QStringLiteral("Model"));
    EXPECT_EQ(lines.at(1), QStringLiteral("\tLine1"));
    EXPECT_EQ(objects.at(1), a);
}

TEST(FigureElement, NamingGivesUpAfterAThousand)
{
    TQVKFigure fig(nullptr);
    for (int i = 1; i <= 1000; ++i)
        fig.AddElement(std::make_unique<TLineElement>(&fig))->SetName(QStringLiteral("Line%1").arg(i));
    // With Line1 to Line1000 taken, the search ends in an error instead of going on to Line1001.
    auto *last = fig.AddElement(std::make_unique<TLineElement>(&fig));
    try {
        last->AssignDefaultName();
        FAIL() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Can not figure out a unique name."));
    }
}

TEST(FigureElement, MoveInsertionToKeepsTheDrawing)
{
    TQVKFigure fig(nullptr);
    auto *r = fig.AddElement(std::make_unique<TRectangleElement>(&fig));
    r->SetScaleX(QStringLiteral("10"));
    r->SetScaleY(QStringLiteral("4"));
    r->SetRotation(QStringLiteral("30"));
    r->SetPositionX(20);
    r->SetPositionY(30);
    const TDoublePt before[2] = {Image(*r, 0, 0), Image(*r, 1, 1)};
    // The new point is (5, 1) from the old one. Turned back by 30 degrees that is about (4.83,
    // -1.634); divided by the scales 10 and 4, the insertion becomes about (0.483, -0.4085), which
    // may lie outside the unit square.
    r->MoveInsertionTo(25, 31);
    TDoublePt w;
    r->GetWorldInsertion(w);
    // Numbers are stored with four decimals, so an insertion can be off by 0.00005, which the x
    // scale of 10 turns into 0.0005. A much tighter tolerance would fail on rounding.
    EXPECT_NEAR(w.X, 25, 1e-3);
    EXPECT_NEAR(w.Y, 31, 1e-3);
    const TDoublePt after[2] = {Image(*r, 0, 0), Image(*r, 1, 1)};
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(after[i].X, before[i].X, 1e-3);
        EXPECT_NEAR(after[i].Y, before[i].Y, 1e-3);
    }
}

TEST(FigureElement, ApplyTransformTakesThePlacement)
{
    TQVKFigure fig(nullptr);
    auto *r = fig.AddElement(std::make_unique<TRectangleElement>(&fig));
    r->SetScaleX(QStringLiteral("2"));
    r->SetScaleY(QStringLiteral("3"));
    r->SetPositionX(1);
    // Turn a quarter about the origin and move by (10, 0).
    TFigureMatrix p{{{0, 1, 0}, {-1, 0, 0}, {10, 0, 1}}};
    // A copy, so that the expected product does not depend on what is done to p. The matrix sends
    // (x, y) to (10 - y, x), so the position (1, 0) ends at (10, 1).
    const TFigureMatrix outer = p;
    TFigureMatrix expected = Identity();
    r->ApplyLocalMatrix(expected);
    // The destination is also the first operand, so MatrixMultiply must not overwrite entries it
    // still has to read.
    MatrixMultiply(expected, outer, expected);
    r->ApplyTransform(p);
    EXPECT_EQ(r->RotationText(), QStringLiteral("90"));
    EXPECT_EQ(r->ScaleXText(), QStringLiteral("2"));
    EXPECT_EQ(r->ScaleYText(), QStringLiteral("3"));
    TFigureMatrix now = Identity();
    r->ApplyLocalMatrix(now);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_NEAR(now[i][j], expected[i][j], 1e-3) << i << j;
}

TEST(FigureElement, GroupMovesItsChildren)
{
    TQVKFigure fig(nullptr);
    auto *g = fig.AddElement(std::make_unique<TPartElement>(nullptr, &fig));
    auto *l = g->AddElement(std::make_unique<TLineElement>(g));
    // A group's own position plays no part in its matrix, so a move has to reach the children; the
    // insertion point goes along to stay the same centre for them.
    g->MoveBy(3, 4);
    EXPECT_EQ(l->PositionXText(), QStringLiteral("3"));
    EXPECT_EQ(l->PositionYText(), QStringLiteral("4"));
    EXPECT_EQ(g->InsertionXText(), QStringLiteral("3"));
    // In a rectangle or not: the leaf's unit square, the group by a child.
    auto *r = g->AddElement(std::make_unique<TRectangleElement>(g));
    r->SetPositionX(3);
    r->SetPositionY(4);
    TFigureMatrix p = Identity();
    // The corners come in reverse order and must still enclose the child.
    EXPECT_TRUE(g->InRect(TViewPort(), p, 10, 10, 0, 0));
    p = Identity();
    // The rectangle starts at x 3 and the limit of 3.5 cuts through it: overlapping is not enough.
    EXPECT_FALSE(r->InRect(TViewPort(), p, 0, 0, 3.5, 10));
    g->RemoveElement(l);
    EXPECT_EQ(g->Children.size(), 1u);
}

TEST(FigureElement, PlacementCannotReadProblemVariables)
{
    TQVKFigure fig(nullptr);
    auto *r = fig.AddElement(std::make_unique<TRectangleElement>(&fig));
    // The setter accepts the text; the error comes when the matrix is built and the name has to be
    // read.
    r->SetTranslationX(QStringLiteral("Units"));
    TFigureMatrix p = Identity();
    EXPECT_THROW(r->ApplyLocalMatrix(p), Exception);
}

} // namespace

TEST(FigureElement, PlacementNumbersReadAsTheParserReadsThem)
{
    // Plain numbers are read without the expression parser: every text must
    // give what the parser gives (or fail as it fails), whether it takes the
    // short way or not.
    const char *texts[] = {"0",    "12",  "-3",   "0.5",    "-0.25", "007", "123456789012345678",
                           "-0",   "-0.0", "1.",  ".5",     "1.2.3", "- 4", " 5",  "5 ",
                           "1e3",  "2*3", "-",    "",       "x",     "1,5", "99999999999999999999"};
    // The texts probe the edge of a plain number: signs, a missing digit beside the point, blanks,
    // exponents, and digit strings too long for a double to hold exactly (past 2^53, about
    // 9.007e15) or for a 64-bit integer (about 9.22e18).
    for (const char *t : texts) {
        SCOPED_TRACE(t);
        const QString text = QString::fromLatin1(t);
        // Two objects of one text, so that parsing the second leaves the first unparsed.
        TQVKExpression quick(nullptr, text), parsed(nullptr, text);
        double want = 0;
        bool wantFails = false;
        try {
            parsed.Parse();
            TQVKValue v;
            parsed.Evaluate(v);
            want = v.ToReal();
        } catch (const Exception &) {
            wantFails = true;
        }
        try {
            const double got = EvaluateFigureNumber(quick);
            EXPECT_FALSE(wantFails);
            EXPECT_EQ(got, want);
            // 0 and -0 compare equal, so the sign needs its own check.
            EXPECT_EQ(std::signbit(got), std::signbit(want));
        } catch (const Exception &) {
            EXPECT_TRUE(wantFails);
        }
    }
}

TEST(FigureElement, PlacementValuesKeepTextAndNumber)
{
    // Whatever a value stores inside, it reads back the text it was given
    // and the number the expression engine gives for that text.
    const char *texts[] = {"0",     "30",   "-12",  "1.50", "007",  "0.0001", "0.00005", "-0.5",
                           "2.25",  "1.",   "-0",   "2*3",  "1/4",  "123456789012345", "1234567890123456",
                           "12345678901.2345", "99999999999999999999999"};
    // One value serves the whole list, so a number left over from the text before would show.
    TFigureValue value(0);
    for (const char *t : texts) {
        SCOPED_TRACE(t);
        const QString text = QString::fromLatin1(t);
        value.SetText(text);
        // 1.50 and 007 must come back letter for letter, and 0.00005 must not be cut to four
        // decimals as SetNumber would.
        EXPECT_EQ(value.Text(), text);
        TQVKExpression parsed(nullptr, text);
        TQVKValue v;
        parsed.Evaluate(v);
        EXPECT_EQ(value.Value(), v.ToReal());
    }
    // A number set as a number is its four-decimal text, read back as that
    // text reads, ties at the fifth decimal included.
    const double numbers[] = {0,        1.23456,  -2.5,    0.03125,  -0.03125,      7857.40625,
                              -0.00004, 1e-7,     0.1 + 0.2, 123456.78915, 1e20,       -1e300,
                              NAN,      INFINITY, std::cos(30 * std::acos(-1.0) / 180)};
    // 0.03125 and 7857.40625 are exact in binary, so their fifth decimal is a true tie.
    for (double n : numbers) {
        SCOPED_TRACE(n);
        value.SetNumber(n);
        const QString text = FigureNumberText(n);
        EXPECT_EQ(value.Text(), text);
        TQVKExpression parsed(nullptr, text);
        TQVKValue v;
        parsed.Evaluate(v);
        EXPECT_EQ(value.Value(), v.ToReal());
        // A small negative such as -0.00004 rounds to zero and must not come back as minus zero.
        EXPECT_FALSE(std::signbit(value.Value()) && value.Value() == 0);
    }
    // A text the engine cannot read fails when the value is used.
    value.SetText(QStringLiteral("Units"));
    EXPECT_THROW(value.Value(), Exception);
    // A failed reading must not stick: the next text is read afresh.
    value.SetText(QStringLiteral("4"));
    EXPECT_EQ(value.Value(), 4);
}

TEST(FigureElement, ClearFreesEveryElementAndForgetsTheirNames)
{
    TQVKFigure fig(nullptr);
    auto *g = fig.AddElement(std::make_unique<TPartElement>(nullptr, &fig));
    g->SetUniqueName(QStringLiteral("Group"), false);
    // Nested one level down, to show that names inside a group are forgotten too.
    g->AddElement(std::make_unique<TLineElement>(g))->SetUniqueName(QStringLiteral("Inner"), false);
    for (const char *name : {"A", "B", "C"})
        fig.AddElement(std::make_unique<TRectangleElement>(&fig))->SetUniqueName(QString::fromLatin1(name), false);
    fig.Clear();
    EXPECT_TRUE(fig.Children.empty());
    EXPECT_TRUE(fig.Components.Components.empty());
    EXPECT_EQ(fig.Components.FindComponent(QStringLiteral("b")), nullptr);
    // The names are free again.
    auto *r = fig.AddElement(std::make_unique<TRectangleElement>(&fig));
    r->SetUniqueName(QStringLiteral("B"), false);
    EXPECT_EQ(r->Name(), QStringLiteral("B"));
    EXPECT_EQ(fig.Components.FindComponent(QStringLiteral("b")), r);
}
