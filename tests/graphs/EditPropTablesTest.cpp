// Reading a rule: which property names each kind accepts and with how many
// arguments, searched in the kind's table, then its parent's, then the base
// table; the exact refusals.

#include "EditPropWorld.h"

#include "graphs/QVKEditPropTables.h"

using namespace editprops;

namespace {

// One case for reading a rule: CheckProperty sees only the name and the number of arguments, never
// their values.
struct Accepts
{
    // Passed to the factory by Named, which turns a word the factory gives null for into a
    // polyline.
    const char *Kind;
    const char *Prop;
    int ArgCount;
    // Compared in full, so it repeats the property name as the row spells it: "haspoint" stays in
    // lower case in its refusal.
    const char *Refusal; // null: accepted
    const char *Rule;
};

// Builds an object with no owner, which is enough here because its callers read the tables and
// evaluate nothing.
std::unique_ptr<TQVKXYGraphEditObject> Named(const char *Kind)
{
    auto o = CreateEditObject(QString::fromLatin1(Kind), nullptr);
    // The "polyline" rows rely on this fallback. Any other word the factory does not know would
    // also be tested as a polyline, so spell the kinds exactly.
    if (!o)
        o = std::make_unique<TQVKXYGraphEditPolyline>();
    // The expected messages all start with "@o.", which comes from this name.
    o->Name = QStringLiteral("o");
    return o;
}

} // namespace

// Pins the table sizes, so adding or removing a row means changing the count here as well.
TEST(EditPropTables, RowsAndCounts)
{
    EXPECT_EQ(BasePropTable.size(), 54u);
    EXPECT_EQ(LinePropTable.size(), 14u);
    EXPECT_EQ(Arrow1PropTable.size(), 4u);
    EXPECT_EQ(CirclePropTable.size(), 8u);
    EXPECT_EQ(Curve3PropTable.size(), 14u);
    EXPECT_EQ(Curve4PropTable.size(), 13u);
    EXPECT_EQ(PointPropTable.size(), 5u);
    EXPECT_EQ(ParabolaPropTable.size(), 24u);
    // The parabola's doubled rows: the first decides.
    EXPECT_EQ(FindPropInfo(ParabolaPropTable, QStringLiteral("isvertical")), &ParabolaPropTable[8]);
    // The capitals show that the search ignores case, and -1 is the minimum that lets any count
    // through.
    EXPECT_EQ(FindPropInfo(BasePropTable, QStringLiteral("HASVERTICES"))->MinArgs, -1);
}

TEST(EditPropTables, EachKindAcceptsItsChainAndRefusesTheRest)
{
    // To trace one row: arrow1 has no HasSlope row of its own, the line's table has one with
    // minimum 1, and 0 arguments are fewer than 1, so the message is the "needs at least 1
    // argument" one and not "is not a valid property".
    const Accepts rows[] = {
        {"line", "HasPoint", 2, nullptr, "base row, minimum 2"},
        {"line", "haspoint", 1, "@o.haspoint needs at least 2 argument.", "found ignoring case, too few"},
        {"line", "YMinPt.x", 0, nullptr, "the suffixed names are rows of their own"},
        {"line", "YMinPt.z", 0, "@o.YMinPt.z is not a valid property", "no such row"},
        {"line", "MidPt.y", 1, nullptr, "more arguments than the least are fine"},
        {"line", "HasVertices", 0, nullptr, "minimum -1: any count"},
        {"line", "Slope", 0, nullptr, "line row"},
        {"line", "IsLine", 1, "@o.IsLine needs at least 2 argument.", "line row, minimum 2"},
        {"line", "IsUp", 0, "@o.IsUp is not a valid property", "arrow1's row, not the line's"},
        {"line", "IsConcave", 0, nullptr, "listed by the line"},
        {"line", "", 0, "@o. is not a valid property", "an empty name is no row"},
        {"arrow1", "IsUp", 0, nullptr, "own row"},
        {"arrow1", "HasSlope", 0, "@o.HasSlope needs at least 1 argument.", "the line's row through the chain"},
        {"arrow1", "IsTangentTo", 1, nullptr, "the base row through the chain"},
        {"arrow2", "IsUp", 0, "@o.IsUp is not a valid property", "arrow2 has no rows of its own"},
        {"arrow2", "IsParallelTo", 1, nullptr, "the line's row"},
        {"circle", "HasCenter", 1, nullptr, "table minimum 1 although evaluation needs 2"},
        {"circle", "IsCircle", 1, nullptr, "the same"},
        {"circle", "Contains", 0, "@o.Contains needs at least 1 argument.", "own row"},
        {"circle", "Slope", 0, "@o.Slope is not a valid property", "not on the circle's chain"},
        {"circle", "IsConcave", 0, "@o.IsConcave is not a valid property", "evaluated by the base, listed only by kinds"},
        {"curve3", "HasSlope", 1, "@o.HasSlope is not a valid property", "curve3 evaluates it but does not list it"},
        {"curve4", "HasSlope", 1, nullptr, "curve4 lists it"},
        {"curve3", "X", 0, "@o.X needs at least 1 argument.", "own row, minimum 1"},
        {"curve3", "IsUShaped", 0, nullptr, "own row"},
        {"point", "X", 0, nullptr, "the point's X takes no argument"},
        {"region", "Y", 0, nullptr, "a region is a point"},
        {"region", "HasX", 0, "@o.HasX needs at least 1 argument.", "the point's row"},
        {"point", "IsLinear", 0, "@o.IsLinear is not a valid property", "not a point row"},
        {"parabola", "HasNegativeSlope", 0, nullptr, "listed, though it does not evaluate"},
        {"parabola", "IsParabola", 2, "@o.IsParabola needs at least 3 argument.", "own row, minimum 3"},
        {"parabola", "IsHorizontal", 0, nullptr, "listed twice"},
        {"parabola", "IsUp", 0, nullptr, "own row"},
        {"parabola", "HasPoint", 0, "@o.HasPoint needs at least 2 argument.", "straight to the base"},
        {"text", "MidPt", 0, nullptr, "base only"},
        {"text", "Slope", 0, "@o.Slope is not a valid property", "base only"},
        {"triangle", "HasVertices", 3, nullptr, "base only"},
        {"rectangle", "IsUp", 0, "@o.IsUp is not a valid property", "base only"},
        {"polygon", "Bogus", 0, "@o.Bogus is not a valid property", "reading refuses on every kind"},
        {"polyline", "PassesThrough", 1, nullptr, "base only"},
        {"polyline", "Bogus", 3, "@o.Bogus is not a valid property", "reading refuses on every kind"},
    };
    for (const Accepts &r : rows) {
        SCOPED_TRACE(std::string(r.Kind) + " " + r.Prop + ": " + r.Rule);
        auto o = Named(r.Kind);
        // MessageOf gives "<no exception>" when nothing is thrown, so a single comparison below
        // covers both accepted and refused rows.
        const QString got = MessageOf([&] { o->CheckProperty(QString::fromLatin1(r.Prop), r.ArgCount); });
        EXPECT_EQ(got, r.Refusal ? QString::fromLatin1(r.Refusal) : QStringLiteral("<no exception>"));
    }
}

// Walks every row of every table on a kind's chain, calls GetProperty with the fewest arguments
// the row allows, and looks only at how the error text ends. A name found in two tables is
// evaluated once for each row, with that row's minimum.
TEST(EditPropTables, EveryListedNameEvaluatesOnItsKind)
{
    // Whatever a kind's chain accepts when a rule is read, evaluation must
    // know too (a result, an arithmetic error, or nothing), never refuse the
    // name, but for the parabola's HasNegativeSlope and the curve3's
    // HasSlope, which the tables treat apart.
    World w;
    struct Kind
    {
        const char *Word;
        // Written out by hand instead of read from PropertyChain(), so it has to be kept in step
        // when a kind gains or loses a table.
        std::vector<TQVKPropTable> Chain;
    };
    const Kind kinds[] = {
        {"line", {LinePropTable, BasePropTable}},
        {"arrow1", {Arrow1PropTable, LinePropTable, BasePropTable}},
        {"circle", {CirclePropTable, BasePropTable}},
        {"curve3", {Curve3PropTable, BasePropTable}},
        {"curve4", {Curve4PropTable, BasePropTable}},
        {"point", {PointPropTable, BasePropTable}},
        {"parabola", {ParabolaPropTable, BasePropTable}},
        {"triangle", {BasePropTable}},
    };
    // The target of the "@other" argument below; it must be in the world before the first
    // evaluation looks it up.
    w.Add<TQVKXYGraphEditPoint>("other", {P(1, 1)});
    for (const Kind &k : kinds) {
        // The object stays outside the world's map, so only "other" can be found by name; the
        // world serves it as owner, for point texts and axis ranges.
        auto o = CreateEditObject(QString::fromLatin1(k.Word), &w);
        o->Name = QStringLiteral("o");
        // Every kind gets the same four points. SetPoint keeps 4 significant digits, which leaves
        // these one-digit coordinates unchanged.
        for (const TKVGraphPt &p : {P(1, 2), P(3, 5), P(6, 4), P(8, 9)})
            o->AddPoint()->SetPoint(p);
        for (TQVKPropTable table : k.Chain)
            for (const TQVKPropInfo &row : table) {
                const QString name = QString::fromLatin1(row.Name);
                SCOPED_TRACE(std::string(k.Word) + " " + row.Name);
                const bool refusedByDesign = (QLatin1String(k.Word) == QLatin1String("parabola") && name == QLatin1String("HasNegativeSlope"));
                // Filled up to the row's minimum: 2 gives {@other, 1}, and -1 is raised to 0 and
                // gives no arguments. IsParabola is set apart because its three arguments are a
                // text, a point and a number, which the general pattern would not supply.
                std::vector<TQVKValue> args;
                if (name == QLatin1String("IsParabola"))
                    args = {S("V"), Pt(1, 2), N(1)};
                else
                    for (int i = 0; i < std::max(row.MinArgs, 0); ++i)
                        args.push_back(i == 0 ? Ref("other") : N(1));
                // The result is dropped on purpose: a value, nothing or an arithmetic error all
                // pass, and only a refusal of the name counts.
                const QString message = MessageOf([&] {
                    TQVKValue result;
                    o->GetProperty(name, ArgsOf(args), result);
                });
                if (refusedByDesign)
                    EXPECT_EQ(message, QStringLiteral("@o.HasNegativeSlope is not a valid property"));
                else
                    EXPECT_FALSE(message.endsWith(QLatin1String("is not a valid property"))) << message.toStdString();
            }
    }
}

// Takes the chain from the object itself and checks it in two walks, first the listed tables
// against the bodies, then the unlisted tables against what reading accepts.
TEST(EditPropTables, EveryNameOnAChainHasOneRowThatAnswersIt)
{
    // A listed row without a body leaves its name to a later table on the
    // chain; an unlisted row answers a name that reading refuses unless a
    // kind lists it.
    const char *const kinds[] = {"line",     "arrow1",   "arrow2",    "circle",  "curve3", "curve4", "point",
                                 "region",   "parabola", "triangle", "rectangle", "text",  "polygon", "polyline"};
    for (const char *kind : kinds) {
        auto o = Named(kind);
        const TQVKPropChain &chain = o->PropertyChain();
        for (TQVKPropTable table : chain.Listed)
            for (const TQVKPropInfo &row : table) {
                const QString name = QString::fromLatin1(row.Name);
                SCOPED_TRACE(std::string(kind) + " " + row.Name);
                const bool unanswered = QLatin1String(kind) == QLatin1String("parabola")
                                        && name == QLatin1String("HasNegativeSlope");
                // Bodies are looked up by the part before the first dot, so "YMinPt.x" is answered
                // by the body of "YMinPt". The comparison works both ways: it also fails if the
                // one exempted name gains a body.
                EXPECT_EQ(FindPropBody(chain, name.section(QLatin1Char('.'), 0, 0)) == nullptr, unanswered);
            }
        for (TQVKPropTable table : chain.Unlisted)
            for (const TQVKPropInfo &row : table) {
                SCOPED_TRACE(std::string(kind) + " unlisted " + row.Name);
                // An unlisted row exists only to answer a name, so it must carry a body.
                EXPECT_TRUE(row.Body);
                const QString name = QString::fromLatin1(row.Name);
                bool listed = false;
                for (TQVKPropTable t : chain.Listed)
                    listed = listed || FindPropInfo(t, name);
                // One argument is passed, so a listed name must have a minimum of 1 or less to
                // pass. IsConcave shows both outcomes in the rows further up: the line lists it
                // and accepts it, the circle refuses it.
                EXPECT_EQ(MessageOf([&] { o->CheckProperty(name, 1); }),
                          listed ? QStringLiteral("<no exception>")
                                 : QStringLiteral("@o.%1 is not a valid property").arg(name));
            }
        // This flag is separate from reading: "Bogus" is refused by CheckProperty on polygon and
        // polyline too, although their chains have it false.
        const bool refuses = QLatin1String(kind) != QLatin1String("polygon")
                             && QLatin1String(kind) != QLatin1String("polyline");
        EXPECT_EQ(chain.RefusesUnknown, refuses) << kind;
    }
}
