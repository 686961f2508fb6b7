// Edit objects: the "object" element both ways, the reading rules (type
// words, colour defaults and exceptions, the label placement), bad input,
// scaling, the points each kind gives, and the trip from an edit object to
// a drawn object on a real graph (manager and factory) and back.

#include "../graphkit/GraphFrameSupport.h"

#include "expr/QVKOrderedPairData.h"
#include "expr/QVKValue.h"
#include "graphkit/GraphObjectFactory.h"
#include "graphkit/GraphObjects.h"
#include "graphkit/GraphTextObject.h"
#include "graphkit/QVKXYGraphControl.h"
#include "graphs/QVKXYGraphEditKinds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// The answer as the edit objects see it: "a" is 2, other texts are plain
// numbers; a graph of the given ranges or none.
struct FakeOwner : IQVKEditObjectOwner
{
    // While this is false, GetAxisRanges returns false and leaves its four arguments untouched, so
    // an object has to look at the result before it uses them.
    bool HasGraph = false;
    double XMin = 0, XMax = 10, YMin = 0, YMax = 10;
    // Keys must be lower case, because the lookup lowers the name it is given. The pointers are
    // not owned; the test keeps the objects alive.
    std::map<QString, TQVKXYGraphEditObject *> Objects;
    // Every name looked up, in order and as it arrived, before it is lowered. A test can see from
    // it what the object did to the name first.
    QStringList Asked;

    double EvaluatePointText(const QString &Text) override
    {
        if (Text == QLatin1String("a"))
            return 2;
        if (Text == QLatin1String("a+1"))
            return 3;
        bool ok = false;
        const double v = Text.toDouble(&ok);
        if (!ok)
            throw std::runtime_error("bad expression");
        return v;
    }
    TQVKXYGraphEditObject *FindRuleObject(const QString &Name) override
    {
        // Noted before the search, so that a name that is not found is recorded as well.
        Asked << Name;
        auto it = Objects.find(Name.toLower());
        return it == Objects.end() ? nullptr : it->second;
    }
    bool GetAxisRanges(double &X0, double &X1, double &Y0, double &Y1) override
    {
        if (!HasGraph)
            return false;
        X0 = XMin, X1 = XMax, Y0 = YMin, Y1 = YMax;
        return true;
    }
    // Without a problem there is no other answer to search, so a reference of the form
    // "answer:name" finds nothing.
    IQVKProblemHost *Problem() override { return nullptr; }
};

// Holds a document together with its root node, from the given text or as an empty "data" element
// to write into. Doc is declared first, so Root is destroyed before the document it came from.
struct Xml
{
    TXmlDocument Doc;
    TXmlNode Root;
    explicit Xml(const QString &Text = QStringLiteral("<data/>"))
    {
        Root = Doc.ImportXml(Text);
        Doc.SetDocumentElement(Root);
    }
};

// The document is gone when this returns, so the tests also show that the objects keep their own
// copies of the texts they read.
TQVKEditObjectList readList(const QString &Text, IQVKEditObjectOwner *Owner = nullptr)
{
    Xml x(Text);
    TQVKEditObjectList list;
    ReadEditObjects(x.Root, Owner, list);
    return list;
}

// Wraps one element in a root and reads it. The result is null unless exactly one object came out,
// so a caller's null check also catches an element that was skipped.
std::unique_ptr<TQVKXYGraphEditObject> readOne(const QString &ObjectXml, IQVKEditObjectOwner *Owner = nullptr)
{
    TQVKEditObjectList list = readList(QStringLiteral("<data>") + ObjectXml + QStringLiteral("</data>"), Owner);
    if (list.size() != 1)
        return nullptr;
    return std::move(list.front());
}

QString writeList(const TQVKEditObjectList &List)
{
    Xml x;
    WriteEditObjects(x.Root, List);
    return x.Root.ToXml();
}

// Stores the texts as they are and evaluates nothing, so a test can give expressions, blanks or
// bad numbers and decide later when they are evaluated.
void addPoints(TQVKXYGraphEditObject &O, std::initializer_list<std::pair<const char *, const char *>> Pts)
{
    for (const auto &[x, y] : Pts) {
        TKVGraphExprPt *p = O.AddPoint();
        p->X = QString::fromLatin1(x);
        p->Y = QString::fromLatin1(y);
    }
}

std::unique_ptr<TQVKXYGraphEditObject> make(const char *Type, std::initializer_list<std::pair<const char *, const char *>> Pts,
                                            IQVKEditObjectOwner *Owner = nullptr)
{
    auto o = CreateEditObject(QString::fromLatin1(Type), Owner);
    // If the factory refuses the type word, the caller gets null instead of a crash while points
    // are added.
    if (o)
        addPoints(*o, Pts);
    return o;
}

// "Curve4" has its capital because the round trip compares the type word exactly. The polyline is
// absent: it is neither written nor read, so it could not come back.
const char *const AllTypes[] = {"line",     "arrow1",    "arrow2",  "circle", "parabola", "point",  "region",
                                "triangle", "rectangle", "polygon", "curve3", "Curve4",   "text"};

} // namespace

// ------------------------------------------------------------------ the object element

TEST(EditObjectXml, EveryKindRoundTripsWithItsTextsVerbatim)
{
    for (const char *type : AllTypes) {
        SCOPED_TRACE(type);
        TQVKEditObjectList list;
        // Every kind gets three points, however many it needs to draw, because the element stores
        // whatever is there. The texts would change if they passed through a number: " 2.50 "
        // would lose its blanks and its last digit, and "-0" its sign or its form.
        list.push_back(make(type, {{"a+1", " 2.50 "}, {"1e3", "-0"}, {"x*y", ""}}));
        TQVKXYGraphEditObject &o = *list.back();
        o.Color = 0x00123456;
        o.UseExpr = true;
        o.LineStyle = 1;
        o.Label = QStringLiteral("Demand <D>");
        o.LabelPositionSet = true;
        o.LabelDX = 0.1 + 0.2; // not exactly 0.3: the text must read back to the same double
        // Small enough that a fixed number of decimals could turn it into 0.
        o.LabelDY = -1e-7;
        o.LabelRefPoint = 2;
        o.ShowPoints = true;
        if (auto *t = dynamic_cast<TQVKXYGraphEditText *>(&o))
            t->Text = QStringLiteral("P & Q");
        if (auto *p = dynamic_cast<TQVKXYGraphEditParabola *>(&o))
            p->ParabolaType = 1;

        const QString first = writeList(list);
        TQVKEditObjectList back = readList(first);
        ASSERT_EQ(back.size(), 1u);
        const TQVKXYGraphEditObject &b = *back.front();
        EXPECT_EQ(b.TypeWord, QString::fromLatin1(type));
        ASSERT_EQ(b.GetPointCount(), 3);
        EXPECT_EQ(b.GetPoint(0)->X, QStringLiteral("a+1"));
        EXPECT_EQ(b.GetPoint(0)->Y, QStringLiteral(" 2.50 "));
        EXPECT_EQ(b.GetPoint(2)->X, QStringLiteral("x*y"));
        // An empty text comes back as an empty text, and the point itself is not dropped.
        EXPECT_EQ(b.GetPoint(2)->Y, QString());
        EXPECT_TRUE(b.UseExpr);
        EXPECT_EQ(b.LineStyle, 1);
        EXPECT_EQ(b.Label, o.Label);
        EXPECT_TRUE(b.LabelPositionSet);
        // Compared exactly, not within a tolerance, because the written text must bring back the
        // same double.
        EXPECT_EQ(b.LabelDX, o.LabelDX);
        EXPECT_EQ(b.LabelDY, o.LabelDY);
        EXPECT_EQ(b.LabelRefPoint, 2);
        EXPECT_TRUE(b.ShowPoints);
        // A region always reads as the fill colour.
        EXPECT_EQ(b.Color, QLatin1String(type) == QLatin1String("region") ? EditRegionColor : 0x00123456);
        // Written again, nothing changes (but the region's colour).
        if (QLatin1String(type) != QLatin1String("region")) {
            // The comparison of the whole text also covers what is not checked above, such as the
            // parabola's type and the words of a text object: if the reader lost one that had been
            // written, the second text would differ.
            EXPECT_EQ(writeList(back), first);
        }
    }
}

TEST(EditObjectXml, WhatIsWrittenAndWhatIsLeftOut)
{
    TQVKEditObjectList list;
    list.push_back(make("line", {{"1", "2"}, {"3", "4"}}));
    // Given in lower case on purpose, to show that the written word comes from the object and not
    // from the text that created it.
    list.push_back(make("curve4", {{"0", "0"}}));
    list.back()->LabelPositionSet = true;
    list.push_back(std::make_unique<TQVKXYGraphEditPolyline>());
    const QString xml = writeList(list);
    // A fresh solid line: type and colour only (the colour by its value in
    // hex, having no name), then its points.
    EXPECT_TRUE(xml.contains(QStringLiteral("<object type=\"line\" color=\"$00E0703C\"><point x=\"1\" y=\"2\"/>")))
        << qPrintable(xml);
    EXPECT_FALSE(xml.contains(QStringLiteral("dashed")));
    EXPECT_FALSE(xml.contains(QStringLiteral("useexpr")));
    EXPECT_FALSE(xml.contains(QStringLiteral("showpoints")));
    // The equals sign matters: the second object does write "labelpositionset=" and "labeldx=",
    // which this search must not hit.
    EXPECT_FALSE(xml.contains(QStringLiteral("label=")));
    // The curve through several points writes its type with the capital;
    // the placement flag is "true" and brings its three values.
    EXPECT_TRUE(xml.contains(QStringLiteral("type=\"Curve4\" labelpositionset=\"true\" labeldx=\"0\" labeldy=\"0\" "
                                            "labelrefpoint=\"0\"")))
        << qPrintable(xml);
    // A polyline is never written.
    EXPECT_EQ(xml.count(QStringLiteral("<object")), 2);
    // A named colour is written by its name.
    list.front()->Color = 0x0000FF;
    // A colour keeps red in its lowest byte, so 0x0000FF is red and not blue.
    EXPECT_TRUE(writeList(list).contains(QStringLiteral("color=\"clRed\"")));
}

// Each row reads a single element and names the rule it stands for. The columns that a row is not
// about hold the defaults, so a rule that also disturbs another property fails as well.
TEST(EditObjectXml, ReadingRules)
{
    const struct
    {
        const char *Xml;
        const char *Type;
        TColor Colour;
        int LineStyle;
        // The expected offset is 0 both when the placement is ignored and when the offset cannot
        // be parsed; only the row with a true word and a number expects 3.
        double LabelDX;
        int DrawnKindOrParabola; // parabola type, else -1
        const char *Rule;
    } cases[] = {
        {R"(<object type="curve4"/>)", "Curve4", EditObjectColor, 0, 0, -1, "type word in any case"},
        {R"(<object type="Curve4"/>)", "Curve4", EditObjectColor, 0, 0, -1, "the written form"},
        {R"(<OBJECT type="LINE"/>)", "line", EditObjectColor, 0, 0, -1, "element and type in any case"},
        {R"(<object type="region" color="clRed"/>)", "region", EditRegionColor, 0, 0, -1, "a region is always the fill colour"},
        {R"(<object type="region"/>)", "region", EditRegionColor, 0, 0, -1, "also without colour"},
        {R"(<object type="rectangle" color="$00E0703C"/>)", "rectangle", EditRectangleColor, 0, 0, -1,
         "the line colour on a rectangle means the rectangle colour"},
        {R"(<object type="rectangle"/>)", "rectangle", EditRectangleColor, 0, 0, -1, "so does no colour"},
        {R"(<object type="rectangle" color="clRed"/>)", "rectangle", 0x0000FF, 0, 0, -1, "other colours stay"},
        {R"(<object type="point"/>)", "point", EditObjectColor, 0, 0, -1, "the point colour"},
        {R"(<object type="arrow1"/>)", "arrow1", EditArrowColor, 0, 0, -1, "arrows default to the arrow colour"},
        {R"(<object type="arrow2"/>)", "arrow2", EditArrowColor, 0, 0, -1, "both arrows"},
        {R"(<object type="arrow1" color="clLime"/>)", "arrow1", 0x00FF00, 0, 0, -1, "a given colour wins"},
        {R"(<object type="line"/>)", "line", EditObjectColor, 0, 0, -1, "other kinds keep the line colour"},
        {R"(<object type="line" color="no colour"/>)", "line", EditObjectColor, 0, 0, -1, "unreadable colour: default"},
        {R"(<object type="line" color="$0000FF00"/>)", "line", 0x00FF00, 0, 0, -1, "colour by value"},
        {R"(<object type="line" labeldx="3"/>)", "line", EditObjectColor, 0, 0, -1,
         "placement without labelpositionset is ignored"},
        {R"(<object type="line" labelpositionset="yes" labeldx="3"/>)", "line", EditObjectColor, 0, 3, -1,
         "any true word places the label"},
        {R"(<object type="line" labelpositionset="true" labeldx="three"/>)", "line", EditObjectColor, 0, 0, -1,
         "an offset that does not parse is 0"},
        {R"(<object type="line" dashed="true"/>)", "line", EditObjectColor, 1, 0, -1, "dashed by any true word"},
        {R"(<object type="line" dashed="0"/>)", "line", EditObjectColor, 0, 0, -1, "false leaves it solid"},
        {R"(<object type="parabola" parabolatype="LeftRight"/>)", "parabola", EditObjectColor, 0, 0, 1,
         "leftright in any case"},
        {R"(<object type="parabola" parabolatype="sideways"/>)", "parabola", EditObjectColor, 0, 0, 0,
         "an unknown word is updown"},
        {R"(<object type="parabola"/>)", "parabola", EditObjectColor, 0, 0, 0, "no word is updown"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Rule);
        auto o = readOne(QString::fromLatin1(c.Xml));
        // A fatal failure ends the whole test, so the rows after a row that reads no object are
        // not run.
        ASSERT_TRUE(o);
        EXPECT_EQ(o->TypeWord, QLatin1String(c.Type));
        EXPECT_EQ(o->Color, c.Colour);
        EXPECT_EQ(o->LineStyle, c.LineStyle);
        EXPECT_EQ(o->LabelDX, c.LabelDX);
        // Rows with -1 are not about parabolas and skip the cast, which would give null for other
        // kinds.
        if (c.DrawnKindOrParabola >= 0) {
            auto *p = dynamic_cast<TQVKXYGraphEditParabola *>(o.get());
            ASSERT_TRUE(p);
            EXPECT_EQ(p->ParabolaType, c.DrawnKindOrParabola);
            // The stored type and the drawn kind are different numbers: type 0 draws as kind 2,
            // type 1 as kind 3.
            EXPECT_EQ(p->DrawnKind(), c.DrawnKindOrParabola == 1 ? 3 : 2);
        }
    }
}

TEST(EditObjectXml, ListSkipsWhatItDoesNotKnow)
{
    const TQVKEditObjectList list = readList(QStringLiteral(
        R"(<data><object type="polyline"><point x="1" y="1"/></object><object type="hexagon"/><object/>)"
        R"(<thing type="line"/>text<object type="point"><POINT x="4" y="5"/><pt x="9" y="9"/>)"
        R"(<point y="7"/></object></data>)"));
    // What goes: the polyline, the unknown "hexagon", the object without a type, the element with
    // another name and the loose text. None of them stops the reading, so the point object after
    // them still arrives.
    ASSERT_EQ(list.size(), 1u);
    const TQVKXYGraphEditObject &p = *list.front();
    EXPECT_EQ(p.TypeWord, QStringLiteral("point"));
    // "POINT" counts in any case and "pt" does not, which leaves (4, 5) and the point that has
    // only a y.
    ASSERT_EQ(p.GetPointCount(), 2);
    EXPECT_EQ(p.GetPoint(0)->X, QStringLiteral("4"));
    // A point without "x" has an empty x text.
    EXPECT_EQ(p.GetPoint(1)->X, QString());
    EXPECT_EQ(p.GetPoint(1)->Y, QStringLiteral("7"));
}

TEST(EditObjectXml, BadInputGivesFallbacksOrClearErrors)
{
    QString many = QStringLiteral("<data><object type=\"polygon\">");
    for (int i = 0; i < 100000; ++i)
        many += QStringLiteral("<point x=\"%1\" y=\"1\"/>").arg(i);
    many += QStringLiteral("</object></data>");
    const TQVKEditObjectList big = readList(many);
    ASSERT_EQ(big.size(), 1u);
    // A hundred thousand points are more than any drawing has: the first
    // ones are kept, and the object says that it left the rest out.
    EXPECT_EQ(big.front()->GetPointCount(), EditObjectMaxPoints);
    // The evaluated points follow the same limit, so the later work on the object is bounded too.
    // The cast only matches the unsigned size.
    EXPECT_EQ(big.front()->GetPathPoints().size(), size_t(EditObjectMaxPoints));
    EXPECT_TRUE(big.front()->PointsLeftOut);
    // The list as a whole reports the cut as soon as one of its objects has the flag.
    EXPECT_TRUE(AnyPointsLeftOut(big));

    // Not a number and no evaluator: the evaluation raises to the caller.
    auto word = readOne(QStringLiteral(R"(<object type="line"><point x="abc" y="1"/><point x="1" y="2"/></object>)"));
    // Reading succeeds with "abc" in place, since the texts are only stored. The error appears
    // when a call needs the number.
    ASSERT_TRUE(word);
    EXPECT_ANY_THROW(word->GetSamplePoints());
    EXPECT_ANY_THROW(word->YOfX(1));

    // NaN and infinite coordinates: every kind gives its points without a
    // crash or a hang (what they are is not meaningful).
    for (const char *type : AllTypes)
        for (const char *bad : {"nan", "inf", "-inf", "1e308"}) {
            SCOPED_TRACE(std::string(type) + " " + bad);
            // Four points are enough for every kind in the list, so no kind stops early for want
            // of points. The bad text is once an x and once a y. 1e308 is finite, but its square
            // overflows to infinity.
            auto o = make(type, {{bad, "1"}, {"2", bad}, {"3", "4"}, {"1", "2"}});
            ASSERT_TRUE(o);
            // A thrown error is accepted, a crash or a hang is not. The first throw leaves the
            // block, so for that pair the calls after it are not reached.
            try {
                (void)o->GetSamplePoints();
                (void)o->GetVertices();
                (void)o->GetPathPoints();
                (void)o->XOfY(1);
                (void)o->YOfX(1);
                (void)o->IsLinear();
            } catch (const std::exception &) {
                // a text the platform does not take as a number is a clear error
            }
        }
}

// ------------------------------------------------------------------ model

TEST(EditObject, ScalingUsesTheGraphOrZeroToTen)
{
    // One owner that has no graph and one that has. With the object that has no owner at all, they
    // cover both ways to the default 0..10.
    FakeOwner noGraph, graph;
    graph.HasGraph = true;
    graph.XMin = -10, graph.XMax = 10, graph.YMin = 100, graph.YMax = 200;
    TQVKXYGraphEditPoint unowned, withoutGraph(&noGraph), withGraph(&graph);
    // The casts give the list one element type. Both objects must scale alike: an owner without a
    // graph counts the same as no owner.
    for (TQVKXYGraphEditObject *o : {static_cast<TQVKXYGraphEditObject *>(&unowned), static_cast<TQVKXYGraphEditObject *>(&withoutGraph)}) {
        EXPECT_DOUBLE_EQ(o->ScaleX(5), 0.5);
        // A value outside the range is not clamped: -10 on 0..10 becomes -1.
        EXPECT_DOUBLE_EQ(o->ScaleY(-10), -1);
        EXPECT_DOUBLE_EQ(o->ScaleDX(1), 0.1);
        EXPECT_DOUBLE_EQ(o->ScaleDY(2), 0.2);
    }
    // A position is measured from the axis minimum: (5 + 10) / 20 = 0.75.
    EXPECT_DOUBLE_EQ(withGraph.ScaleX(5), 0.75);
    EXPECT_DOUBLE_EQ(withGraph.ScaleY(150), 0.5);
    // A distance is only divided by the width of the range, 1 / 20 = 0.05; the minimum plays no
    // part.
    EXPECT_DOUBLE_EQ(withGraph.ScaleDX(1), 0.05);
    EXPECT_DOUBLE_EQ(withGraph.ScaleDY(1), 0.01);
}

TEST(EditObject, PointsEvaluateThroughTheOwnerAndFreeze)
{
    FakeOwner owner;
    auto o = make("line", {{"a", "a+1"}, {"1.23456", "0"}}, &owner);
    // The owner turns "a" into 2 and "a+1" into 3; the object's own texts stay as they are until
    // they are frozen.
    const TKVGraphPtArray pts = o->GetNumericPoints();
    EXPECT_EQ(pts[0].X, 2);
    EXPECT_EQ(pts[0].Y, 3);
    o->UseExpr = true;
    // Freezing replaces each text by its evaluated number and clears UseExpr, so the points no
    // longer depend on the answer's variables.
    o->FreezePoints();
    EXPECT_FALSE(o->UseExpr);
    EXPECT_EQ(o->GetPoint(0)->X, QStringLiteral("2"));
    EXPECT_EQ(o->GetPoint(0)->Y, QStringLiteral("3"));
    // Freezing also rounds: 1.23456 is kept as 1.235, so the frozen point can differ slightly from
    // the evaluated one.
    EXPECT_EQ(o->GetPoint(1)->X, QStringLiteral("1.235"));
    // Without an owner the same texts are no numbers.
    auto bare = make("line", {{"a", "1"}, {"1", "1"}});
    EXPECT_ANY_THROW(bare->GetNumericPoints());
}

TEST(EditObject, NamesAndReferences)
{
    FakeOwner owner;
    TQVKXYGraphEditLine target(&owner), self(&owner);
    owner.Objects[QStringLiteral("demand")] = &target;
    // The object takes off the "@" and passes "Demand" on; the owner lowers it and finds the
    // entry. The list of asked names below confirms both steps.
    EXPECT_EQ(self.FindObject(QStringLiteral("@Demand")), &target);
    EXPECT_EQ(self.FindObject(QStringLiteral("demand")), &target);
    EXPECT_EQ(self.FindObject(QStringLiteral("@")), nullptr);
    // "@" alone is a name, not a prefix; "answer:name" needs the problem.
    EXPECT_EQ(owner.Asked, (QStringList{QStringLiteral("Demand"), QStringLiteral("demand"), QStringLiteral("@")}));
    EXPECT_EQ(self.FindObject(QStringLiteral("@other:demand")), nullptr);
    // Without an owner there is nobody to ask, and the answer is null and not a crash.
    EXPECT_EQ(TQVKXYGraphEditLine().FindObject(QStringLiteral("demand")), nullptr);

    // Only a string value whose very first character is "@" is a reference. "@" alone counts here,
    // although FindObject treats it as a name, while a leading blank, an empty string, a number
    // and an empty value do not.
    const struct
    {
        TQVKValue Value;
        bool Reference;
    } refs[] = {{TQVKValue::FromString(QStringLiteral("@p")), true},
                {TQVKValue::FromString(QStringLiteral("@")), true},
                {TQVKValue::FromString(QStringLiteral(" @p")), false},
                {TQVKValue::FromString(QString()), false},
                {TQVKValue::FromReal(3), false},
                {TQVKValue(), false}};
    for (const auto &r : refs)
        EXPECT_EQ(TQVKXYGraphEditObject::IsObjectReference(r.Value), r.Reference) << qPrintable(r.Value.KindName());
}
