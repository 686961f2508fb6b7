// "@" references in an xygraph's own labels and shapes: a label placed by a
// property of a named plot, shape vertices and conditions that read the
// shape's own vertices as "@1.x", and what a reference to nothing does.

#include "../graphkit/GraphFrameSupport.h"

#include "XYGraphProblem.h"
#include "graphkit/QVKXYGraphControl.h"
#include "graphs/QVKXYGraph.h"

#include <gtest/gtest.h>

namespace {

struct Built
{
    XYGraphProblem Problem;
    TQVKXYGraphControl C;
    Built(const QString &Body)
    {
        useFakeText(C);
        if (TQVKXYGraph *g = Problem.Load(Body))
            g->ConfigureControl(&C, false);
    }
};

const QString Up = QStringLiteral(R"~(<plot label="up" type="data"><data><pt x="0" y="0"/><pt x="4" y="4"/></data></plot>)~");

} // namespace

TEST(GraphResolver, ALabelIsPlacedByAPropertyOfANamedPlot)
{
    Built b(Up + QStringLiteral(R"~(<label text="on" x="1" y="@up.FofX(3)"/>)~"
                                R"~(<label text="gone" x="1" y="@nothing.FofX(3)"/>)~"));
    ASSERT_EQ(b.C.GetLabelCount(), 1);
    EXPECT_EQ(b.C.GetLabel(0)->Text(), QLatin1String("on"));
    EXPECT_NEAR(b.C.GetLabel(0)->LocationY(), 3, 1e-9);
    const QStringList log = b.Problem.LogLines();
    ASSERT_GE(log.size(), 2) << log.join('\n').toStdString();
    EXPECT_EQ(log[0], QLatin1String("Error creating graph label <gone> for graph g."));
    EXPECT_TRUE(log[1].contains(QLatin1String("Object <nothing> not found in list of available objects."))) << log[1].toStdString();
}

// A shape's references to named plots.
TEST(GraphResolver, ShapeVerticesAndConditionsReadNamedPlots)
{
    struct Case
    {
        const char *Points;
        const char *Cond;
        bool CondColours;
        double X1, Y1; // the second vertex
    };
    const Case cases[] = {
        {R"~(<pt x="2" y="0"/><pt x="3" y="3"/>)~", "@up.XMaxPt.y = 4", true, 3, 3},
        {R"~(<pt x="2" y="0"/><pt x="3" y="3"/>)~", "@up.XMaxPt.y = 3", false, 3, 3},
        {R"~(<pt x="2" y="0"/><pt x="3" y="3"/>)~", "@nothing.XMaxPt.y = 4", false, 3, 3},
        {R"~(<pt x="2" y="0"/><pt x="3" y="@up.XMaxPt.y - 1"/>)~", "", false, 3, 3},
    };
    for (const Case &c : cases) {
        Built b(Up + QStringLiteral(R"~(<shape fillcolor="clBlue" condfillcolor="clLime" condexpr="%1"><data>%2</data></shape>)~")
                         .arg(QLatin1String(c.Cond), QLatin1String(c.Points)));
        ASSERT_EQ(b.C.GetShapeCount(), 1) << c.Points << " " << b.Problem.LogLines().join('\n').toStdString();
        TKVGraphShape *s = b.C.GetShape(0);
        EXPECT_EQ(s->FillColor() & 0xFFFFFF, (c.CondColours ? color32(0, 255, 0) : color32(0, 0, 255)) & 0xFFFFFF)
            << c.Points << " " << c.Cond;
        EXPECT_NEAR(s->GetPoint(1).X, c.X1, 1e-9) << c.Points;
        EXPECT_NEAR(s->GetPoint(1).Y, c.Y1, 1e-9) << c.Points;
    }
}

// A shape names its own vertices by number: "@1.x" is the first vertex's x,
// in the condition and in later vertices; a vertex not yet built reads 0; a
// condition that fails (a vertex that does not exist, a parse error) gives
// the normal colours.
TEST(GraphResolver, ShapeVerticesAndConditionsReadTheShapesOwnVertices)
{
    struct Case
    {
        const char *Name;
        const char *Points;
        const char *Cond;
        bool CondColours;
        double X0, Y0, X1, Y1;
    };
    const char *Triangle = R"~(<pt x="2" y="1"/><pt x="4" y="1"/><pt x="3" y="5"/>)~";
    const char *LeftTriangle = R"~(<pt x="-2" y="1"/><pt x="4" y="1"/><pt x="3" y="5"/>)~";
    const Case cases[] = {
        {"first vertex right of the Y axis", Triangle, "@1.x > 0", true, 2, 1, 4, 1},
        {"first vertex left of it", LeftTriangle, "@1.x > 0", false, -2, 1, 4, 1},
        {"members without regard to case", Triangle, "@3.Y = 5 and @2.X = 4", true, 2, 1, 4, 1},
        {"no such vertex", Triangle, "@9.x > 0", false, 2, 1, 4, 1},
        {"no such member", Triangle, "@1.z > 0", false, 2, 1, 4, 1},
        {"a condition that does not parse", Triangle, "@1.x >", false, 2, 1, 4, 1},
        {"a later vertex reads an earlier one", R"~(<pt x="2" y="1"/><pt x="@1.x + 3" y="@1.y"/><pt x="0" y="4"/>)~",
         "", false, 2, 1, 5, 1},
        {"a vertex not yet built reads 0", R"~(<pt x="2" y="@2.y"/><pt x="6" y="7"/><pt x="0" y="4"/>)~", "", false, 2,
         0, 6, 7},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Built b(QStringLiteral(R"~(<shape fillcolor="clBlue" condfillcolor="clLime" condexpr="%1"><data>%2</data></shape>)~")
                    .arg(QString(QLatin1String(c.Cond)).replace(QLatin1Char('>'), QLatin1String("&gt;")),
                         QLatin1String(c.Points)));
        ASSERT_EQ(b.C.GetShapeCount(), 1) << b.Problem.LogLines().join('\n').toStdString();
        TKVGraphShape *s = b.C.GetShape(0);
        EXPECT_EQ(s->FillColor() & 0xFFFFFF, (c.CondColours ? color32(0, 255, 0) : color32(0, 0, 255)) & 0xFFFFFF);
        EXPECT_NEAR(s->GetPoint(0).X, c.X0, 1e-9);
        EXPECT_NEAR(s->GetPoint(0).Y, c.Y0, 1e-9);
        EXPECT_NEAR(s->GetPoint(1).X, c.X1, 1e-9);
        EXPECT_NEAR(s->GetPoint(1).Y, c.Y1, 1e-9);
    }
}

// Numbered objects exist only where a shape answers them: a label of the
// same graph that says "@1.x" has an invalid token and adds nothing.
TEST(GraphResolver, ALabelCannotNameAVertex)
{
    Built b(QStringLiteral(R"~(<label text="v" x="@1.x" y="1"/><label text="ok" x="1" y="1"/>)~"));
    ASSERT_EQ(b.C.GetLabelCount(), 1);
    EXPECT_EQ(b.C.GetLabel(0)->Text(), QLatin1String("ok"));
    const QString log = b.Problem.LogLines().join('\n');
    EXPECT_TRUE(log.contains(QLatin1String("Error creating graph label <v>"))) << log.toStdString();
}
