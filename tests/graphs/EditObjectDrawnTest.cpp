// Edit objects to drawn objects on a real XY graph control (its manager and
// factory) and back: the class picks the kind both ways, and points,
// colour, style, movability, label with its placement and show-points
// travel with the object.

#include "../graphkit/GraphFrameSupport.h"

#include "graphkit/GraphObjectFactory.h"
#include "graphkit/GraphObjects.h"
#include "graphkit/GraphTextObject.h"
#include "graphkit/QVKXYGraphControl.h"
#include "graphs/QVKXYGraphEditKinds.h"

#include <gtest/gtest.h>

namespace {

struct Drawing
{
    std::unique_ptr<TQVKXYGraphControl> G = std::make_unique<TQVKXYGraphControl>();
    TGraphManager *M = G->Manager();
    Drawing()
    {
        useFakeText(*G);
        G->Resize(321, 321);
        G->AxisX()->SetRange(0, 10);
        G->AxisY()->SetRange(0, 10);
    }
};

std::unique_ptr<TQVKXYGraphEditObject> edit(const char *Type, int Points)
{
    auto o = CreateEditObject(QString::fromLatin1(Type), nullptr);
    for (int i = 0; i < Points; ++i) {
        TKVGraphExprPt *p = o->AddPoint();
        p->X = QString::number(i + 1);
        p->Y = QStringLiteral("%1.5").arg(2 * i + 1);
    }
    return o;
}

} // namespace

TEST(EditObjectDrawn, EveryKindThereAndBack)
{
    const struct
    {
        const char *Type;
        int Points;
        int Kind;
        const char *Class;
    } kinds[] = {
        {"line", 2, 0, "TGraphLineObject"},          {"arrow1", 2, 9, "TGraphArrowLineObject"},
        {"arrow2", 2, 10, "TGraphDblArrowLineObject"}, {"circle", 2, 1, "TGraphCircleObject"},
        {"parabola", 2, 2, "TGraphParabolaObject"},  {"point", 1, 4, "TGraphPointObject"},
        {"region", 1, 12, "TGraphRegionObject"},     {"text", 1, 11, "TGraphTextObject"},
        {"triangle", 3, 5, "TGraphTriangleObject"},  {"rectangle", 2, 6, "TGraphRectangleObject"},
        {"polygon", 5, 13, "TGraphPolygonObject"},   {"curve3", 3, 7, "TGraphCurve3Object"},
        {"Curve4", 4, 8, "TGraphCurveXObject"},
    };
    Drawing d;
    d.M->LabelKinds = 0xFFFF;
    for (const auto &k : kinds) {
        SCOPED_TRACE(k.Type);
        auto e = edit(k.Type, k.Points);
        e->Color = 0x00336699;
        e->LineStyle = 1;
        e->UseExpr = true;
        e->ShowPoints = true;
        e->Label = QStringLiteral("  S1 ");
        e->LabelPositionSet = true;
        e->LabelDX = 0.5;
        e->LabelDY = -0.25;
        e->LabelRefPoint = k.Points - 1;
        if (auto *t = dynamic_cast<TQVKXYGraphEditText *>(e.get()))
            t->Text = QStringLiteral("words");

        IEditableGraphObject *drawn = e->CreateDrawnObject(d.M);
        ASSERT_TRUE(drawn);
        EXPECT_EQ(drawn->GetKind(), k.Kind);
        EXPECT_STREQ(drawn->GetComponent()->metaObject()->className(), k.Class);
        EXPECT_EQ(ComponentTag(drawn->GetComponent()), -1);
        ASSERT_EQ(drawn->GetPointCount(), k.Points);
        EXPECT_EQ(drawn->GetPoint(0)->Y, QStringLiteral("1.5"));
        EXPECT_FALSE(drawn->GetMovable());
        EXPECT_TRUE(drawn->GetShowPoints());

        auto back = EditObjectFromDrawn(drawn, nullptr);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->TypeWord, e->TypeWord);
        ASSERT_EQ(back->GetPointCount(), k.Points);
        for (int i = 0; i < k.Points; ++i) {
            EXPECT_EQ(back->GetPoint(i)->X, e->GetPoint(i)->X);
            EXPECT_EQ(back->GetPoint(i)->Y, e->GetPoint(i)->Y);
        }
        EXPECT_TRUE(back->UseExpr);
        EXPECT_TRUE(back->ShowPoints);
        EXPECT_EQ(back->Color, 0x00336699);
        // Only lines and curves have a line style; the filled kinds, points
        // and texts answer 2.
        const bool styled = k.Kind == 0 || k.Kind == 2 || k.Kind == 7 || k.Kind == 8 || k.Kind == 9 || k.Kind == 10;
        EXPECT_EQ(back->LineStyle, styled ? 1 : 2);
        if (k.Kind == 11) {
            EXPECT_EQ(static_cast<TQVKXYGraphEditText *>(back.get())->Text, QStringLiteral("words"));
            continue;
        }
        // The label text is trimmed on the way out.
        EXPECT_EQ(back->Label, QStringLiteral("S1"));
        if (k.Kind == 12)
            continue; // a region's label placement is not kept
        ASSERT_TRUE(drawn->GetLabel());
        EXPECT_TRUE(back->LabelPositionSet);
        EXPECT_EQ(back->LabelDX, 0.5);
        EXPECT_EQ(back->LabelDY, -0.25);
        EXPECT_EQ(back->LabelRefPoint, k.Points - 1);
        // The label stands at its offset from the reference point.
        const TKVGraphPt ref = drawn->GetPoint(k.Points - 1)->GetPoint();
        const TKVGraphPt at = drawn->GetLabel()->LabelPoint()->GetPoint();
        EXPECT_DOUBLE_EQ(at.X, ref.X + 0.5);
        EXPECT_DOUBLE_EQ(at.Y, ref.Y - 0.25);
    }
}

TEST(EditObjectDrawn, ManagerKindSetsDecideLabelsAndPoints)
{
    Drawing d;
    auto e = edit("line", 2);
    e->Label = QStringLiteral("D");
    e->LabelPositionSet = true;
    // Not a label kind: no label object, and none comes back.
    IEditableGraphObject *plain = e->CreateDrawnObject(d.M);
    EXPECT_EQ(plain->GetLabel(), nullptr);
    EXPECT_FALSE(plain->GetShowPoints());
    auto back = EditObjectFromDrawn(plain, nullptr);
    EXPECT_FALSE(back->LabelPositionSet);
    EXPECT_EQ(back->Label, QString());

    d.M->ShowPointsKinds = KindBit(0);
    EXPECT_TRUE(e->CreateDrawnObject(d.M)->GetShowPoints());
    // The parabola's kind bit follows its type.
    auto side = edit("parabola", 2);
    static_cast<TQVKXYGraphEditParabola *>(side.get())->ParabolaType = 1;
    d.M->ShowPointsKinds = KindBit(2);
    IEditableGraphObject *drawnSide = side->CreateDrawnObject(d.M);
    EXPECT_EQ(drawnSide->GetKind(), 3);
    EXPECT_FALSE(drawnSide->GetShowPoints());
    EXPECT_EQ(static_cast<TQVKXYGraphEditParabola *>(EditObjectFromDrawn(drawnSide, nullptr).get())->ParabolaType, 1);

    // Hidden point values.
    auto point = edit("point", 1);
    auto *shown = qobject_cast<TGraphPointObject *>(point->CreateDrawnObject(d.M)->GetComponent());
    d.M->HidePointValues = true;
    auto *hidden = qobject_cast<TGraphPointObject *>(point->CreateDrawnObject(d.M)->GetComponent());
    ASSERT_TRUE(shown && hidden);
    EXPECT_FALSE(hidden->DrawValues());

    // A label on a reference point that does not exist stays where the
    // object put it.
    d.M->LabelKinds = KindBit(0);
    e->LabelRefPoint = 7;
    IEditableGraphObject *odd = e->CreateDrawnObject(d.M);
    ASSERT_TRUE(odd->GetLabel());
    EXPECT_EQ(odd->GetLabel()->RefPoint(), 7);
}

TEST(EditObjectDrawn, ClassesWithoutAKindAreSkipped)
{
    Drawing d;
    EXPECT_EQ(EditObjectFromDrawn(nullptr, nullptr), nullptr);
    // A label is a text object by its base but not by its class name.
    auto e = edit("line", 2);
    d.M->LabelKinds = KindBit(0);
    e->Label = QStringLiteral("L");
    IEditableGraphObject *line = e->CreateDrawnObject(d.M);
    ASSERT_TRUE(line->GetLabel());
    EXPECT_EQ(EditObjectFromDrawn(line->GetLabel(), nullptr), nullptr);
}
