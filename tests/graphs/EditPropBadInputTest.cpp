// Hostile input to the properties: NaN and infinite coordinates, objects
// without points, every listed name and a few that are not, argument lists
// of every shape, references to the object itself and to nothing. Each
// evaluation gives a value, nothing, or an error of the player's own kind
// (which the rule turns into "does not hold"); none crashes or hangs.

#include "EditPropWorld.h"

#include "graphs/QVKEditPropTables.h"

#include <set>

using namespace editprops;

namespace {

const char *const Kinds[] = {"line",     "arrow1",   "arrow2", "circle", "parabola", "point",  "region",
                             "triangle", "rectangle", "polygon", "curve3", "curve4",   "text"};

QStringList AllNames()
{
    std::set<QString> names;
    for (TQVKPropTable t : {BasePropTable, LinePropTable, Arrow1PropTable, CirclePropTable, Curve3PropTable,
                            Curve4PropTable, PointPropTable, ParabolaPropTable})
        for (const TQVKPropInfo &row : t)
            names.insert(QString::fromLatin1(row.Name));
    QStringList list(names.begin(), names.end());
    list << QString() << QStringLiteral(".") << QStringLiteral("..y") << QStringLiteral("MidPt.x.y")
         << QStringLiteral("Bogus") << QString(300, QLatin1Char('Z'));
    return list;
}

} // namespace

TEST(EditPropBadInput, EveryNameArgumentsAndCoordinateGivesAValueNothingOrAClearError)
{
    World w;
    w.Add<TQVKXYGraphEditPoint>("pt", {P(1, 1)});
    w.Add<TQVKXYGraphEditLine>("ln", {P(0, 0), P(1, 1)});
    w.Add<TQVKXYGraphEditCircle>("ci", {P(5, 5), P(6, 5)});
    w.Add<TQVKXYGraphEditParabola>("pa", {P(5, 1), P(7, 5)});
    const std::vector<std::vector<TQVKValue>> argLists = {
        {},
        {N(1)},
        {Pt(1, 2)},
        {Ref("o")},  // itself
        {Ref("pt")}, {Ref("ln")}, {Ref("ci")}, {Ref("pa")},
        {Ref("nobody")},
        {S("V"), Pt(1, 2), N(NAN)},
        {Pt(1, 2), Pt(1, 2)},
        {Ref("ln"), Pt(NAN, INFINITY)},
        {TQVKValue::FromArray({N(1), N(2)})},
    };
    const std::vector<std::vector<std::pair<const char *, const char *>>> coordinateSets = {
        {{"1", "2"}, {"3", "5"}, {"6", "4"}, {"8", "9"}},
        {{"nan", "2"}, {"3", "nan"}, {"6", "4"}, {"8", "9"}},
        {{"inf", "-inf"}, {"1e308", "5"}, {"-1e308", "4"}, {"8", "inf"}},
        {{"2", "2"}, {"2", "2"}, {"2", "2"}, {"2", "2"}},
        {},
    };
    const QStringList names = AllNames();
    int answered = 0, refused = 0;
    for (const char *kind : Kinds)
        for (std::size_t set = 0; set < coordinateSets.size(); ++set) {
            auto o = CreateEditObject(QString::fromLatin1(kind), &w);
            o->Name = QStringLiteral("o");
            for (const auto &c : coordinateSets[set]) {
                TKVGraphExprPt *pt = o->AddPoint();
                pt->X = QString::fromLatin1(c.first);
                pt->Y = QString::fromLatin1(c.second);
            }
            // The world owns it, so that it can refer to itself by name.
            TQVKXYGraphEditObject *self = o.get();
            w.Objects[QStringLiteral("o")] = std::move(o);
            for (const QString &name : names)
                for (const auto &args : argLists) {
                    TQVKValue result;
                    try {
                        self->GetProperty(name, ArgsOf(args), result);
                        ++answered;
                    } catch (const Exception &) {
                        ++refused;
                    } catch (...) {
                        ADD_FAILURE() << kind << " set " << set << " " << name.toStdString()
                                      << ": an error that is not the player's own";
                    }
                    if (result.IsReal() && std::isnan(result.AsReal()) && name.startsWith(QLatin1String("Has")))
                        ADD_FAILURE() << name.toStdString() << " gave NaN instead of a Boolean";
                }
        }
    EXPECT_GT(answered, 0);
    EXPECT_GT(refused, 0);
}

TEST(EditPropBadInput, NonFiniteCoordinatesNeverMakeATestHold)
{
    // A comparison with NaN is false; the region grid refuses what it cannot
    // place. Neither may make a Boolean property true by accident.
    World w;
    w.AddTexts<TQVKXYGraphEditPoint>("n", {{"nan", "nan"}});
    w.AddTexts<TQVKXYGraphEditCircle>("cn", {{"5", "5"}, {"nan", "7"}});
    w.AddTexts<TQVKXYGraphEditParabola>("pn", {{"5", "1"}, {"7", "nan"}});
    w.AddTexts<TQVKXYGraphEditArrow1>("an", {{"nan", "1"}, {"3", "2"}});
    w.Add<TQVKXYGraphEditArrow1>("a", {P(1, 1), P(3, 2)});
    RunRows(w, {
        {"n", "IsRightOf", {Ref("a")}, Raises(), "the grid cannot place NaN"},
        {"a", "IsRightOf", {Ref("n")}, Raises(), "the same after the swap"},
        {"n", "HasX", {N(NAN)}, F, "NaN equals nothing"},
        {"n", "PassesThrough", {N(1), N(1)}, F, ""},
        {"cn", "IsCircle", {Pt(5, 5), N(2)}, F, "a box corner that cannot be computed"},
        {"cn", "HasRadius", {N(2)}, F, ""},
        {"cn", "Contains", {Pt(5, 5)}, F, ""},
        {"pn", "IsParabola", {S("V"), Pt(5, 1), N(1)}, F, ""},
        {"pn", "PassesThrough", {N(6), N(2)}, F, ""},
        {"an", "IsUp", {}, T, "1 < 2: the y values are fine"},
        {"an", "IsRight", {}, F, "NaN < 3 is false"},
        {"an", "HasSlope", {N(0.5)}, F, "a segment that cannot be placed has no slope"},
        {"an", "IsVertical", {}, F, ""},
        {"an", "IsParallelTo", {Pt(0, 0), Pt(2, 1)}, F, "no angle to a line that cannot be placed"},
        {"a", "IsParallelTo", {Ref("an")}, F, ""},
    });
}
