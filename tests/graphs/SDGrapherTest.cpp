// The graph-drawing answer: its element, its saved answer, the pairing of
// drawn with required objects, the rule handlers and their messages.

#include "XYGraphProblem.h"

#include "expr/QVKValue.h"
#include "graphs/QVKSDGrapher.h"
#include "problem/QVKProblem.h"
#include "platform/xml/XmlDom.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using ::testing::HasSubstr;

namespace {

// Both axes run from -10 to 10, and the drawings below mostly stay within that range.
const QString Axes = QStringLiteral("<xaxis min=\"-10\" max=\"10\" tickspacing=\"1\"/>"
                                    "<yaxis min=\"-10\" max=\"10\" tickspacing=\"1\"/>");

// A problem of the graph g and the answers Answers (on g); the first
// answer is returned.
struct Fixture
{
    // Load puts the axes and GraphBody into the graph and returns the answer named "a", so each
    // test has to give its main answer that name. The result is null when there is no such answer
    // or it is of another class.
    XYGraphProblem P;
    TQVKSDGrapher *Load(const QString &Answers, const QString &GraphBody = QString())
    {
        P.Load(Axes + GraphBody, QString(), Answers);
        return dynamic_cast<TQVKSDGrapher *>(P.Find(QStringLiteral("a")));
    }
    TQVKSDGrapher *Find(const QString &Name) { return dynamic_cast<TQVKSDGrapher *>(P.Find(Name)); }
};

// The drawing given as "object" elements, as a saved answer restores it.
void Draw(TQVKSDGrapher *A, const QString &Objects)
{
    // LoadResponse replaces the drawing, so a second Draw does not add to the first. It also marks
    // the answer as checked. The document is a local and outlives the node taken from it for the
    // whole call.
    TXmlDocument doc;
    TXmlNode data = doc.ImportXml(QStringLiteral("<data>") + Objects + QStringLiteral("</data>"));
    A->LoadResponse(data);
}

QString Obj(const QString &Type, const QString &Points, const QString &Extra = QString())
{
    // Extra lands among the attributes and Points inside the element, although the parameters come
    // in the other order. One arg call fills all three markers, so a percent sign in a label is
    // left alone.
    return QStringLiteral("<object type=\"%1\" %2>%3</object>").arg(Type, Extra, Points);
}
// arg writes a double with six significant digits, so 2.5 stays "2.5" and 1e300 becomes "1e+300".
QString Pt(double X, double Y) { return QStringLiteral("<point x=\"%1\" y=\"%2\"/>").arg(X).arg(Y); }

QString Rule(const QString &Expr, const QString &Step = QString())
{
    // The expression is escaped because rules compare with signs such as <=, which would otherwise
    // break the markup. Without a Step the rule gets no display element, and its failure then
    // leaves no feedback.
    QString r = QStringLiteral("<rule><expr>%1</expr>").arg(Expr.toHtmlEscaped());
    if (!Step.isEmpty())
        r += QStringLiteral("<display step=\"%1\"/>").arg(Step);
    return r + QStringLiteral("</rule>");
}

std::uint8_t Check(TQVKSDGrapher *A, QString *Message = nullptr)
{
    // The message starts with a marker text, so a test can tell a check that left it alone from
    // one that emptied it. In the tests here code 0 means right, 1 nothing drawn, 5 wrong and 7 a
    // wrong number of objects.
    TQVKControlInfo info(nullptr, A, nullptr, QString(), 0, 0);
    info.Message = QStringLiteral("(untouched)");
    const std::uint8_t code = A->CheckAnswer(&info);
    if (Message)
        *Message = info.Message;
    return code;
}

QStringList Names(TQVKSDGrapher *A)
{
    // Lists the names in drawing order. After a check they are the names of the required objects
    // each drawn one was paired with, so the list shows the pairing chosen.
    QStringList n;
    for (const auto &o : A->DrawnObjects)
        n << o->Name;
    return n;
}

} // namespace

// ---- which drawn kind stands for which required kind ---------------------------------

TEST(SDGrapherMatch, KindsSatisfyByClassAndTheirSpecialCases)
{
    // Each case requires one object, draws one and has no rules, so the code depends on the kinds
    // alone: 0 when the drawn kind may stand for the required one, 5 when not. The relation has a
    // direction: a region passes for a point, but a point does not pass for a region.
    struct Case
    {
        const char *Required;
        QString Drawn;
        bool Admissible;
    };
    const QString line = Obj("line", Pt(0, 0) + Pt(1, 1));
    const Case cases[] = {
        {"line", line, true},
        {"line", Obj("arrow1", Pt(0, 0) + Pt(1, 1)), true},
        {"line", Obj("arrow2", Pt(0, 0) + Pt(1, 1)), true},
        {"line", Obj("parabola", Pt(0, 0) + Pt(3, 0)), true},  // level with its vertex: a line
        {"line", Obj("parabola", Pt(0, 0) + Pt(2, 4)), false}, // a real parabola
        {"point", Obj("region", Pt(2, 2)), true},
        {"region", Obj("point", Pt(2, 2)), false},
        {"arrow1", line, false},
        {"lineorcurve", Obj("curve4", Pt(-3, 1) + Pt(-1, 2) + Pt(1, 2.5) + Pt(3, 2.7)), true},
        {"lineorcurve", Obj("arrow2", Pt(0, 0) + Pt(1, 1)), true},
        {"lineorcurve", Obj("circle", Pt(0, 0) + Pt(1, 1)), false},
        {"curve3", Obj("curve4", Pt(-3, -3) + Pt(-1, -1) + Pt(1, 1) + Pt(3, 3)), true},
        {"curve3", Obj("curve4", Pt(-3, 0) + Pt(-1, 3) + Pt(1, -3) + Pt(3, 0)), false}, // an S: inflection
        {"circle", Obj("parabola", Pt(0, 0) + Pt(2, 4)), false},
        {"polygon", Obj("polygon", Pt(0, 0) + Pt(1, 0) + Pt(1, 1)), true},
        {"rectangle", Obj("triangle", Pt(0, 0) + Pt(1, 0) + Pt(1, 1)), false},
    };
    for (const Case &c : cases) {
        Fixture f;
        TQVKSDGrapher *a = f.Load(QStringLiteral("<sdgrapher name=\"a\" graph=\"g\"><reqobject name=\"r\" type=\"%1\"/>"
                                                 "</sdgrapher>")
                                      .arg(QLatin1String(c.Required)));
        ASSERT_TRUE(a);
        Draw(a, c.Drawn);
        // An object lost in loading would give code 1 instead of 5, so the count is asserted first
        // to show where the trouble lies.
        ASSERT_EQ(a->DrawnObjects.size(), 1u) << c.Required << " " << c.Drawn.toStdString();
        EXPECT_EQ(Check(a), c.Admissible ? 0 : 5) << c.Required << " by " << c.Drawn.toStdString();
    }
}

TEST(SDGrapherMatch, LabelAndDashAreMatchedNotCoordinates)
{
    // The required objects name no type and so are lines. Every drawing uses the same two points,
    // which leaves label and dash as the only differences. Dashes must agree both ways, and labels
    // are compared without regard to case, so "cOST" matches "Cost".
    struct Case
    {
        QString Req;
        QString Drawn;
        int Code;
    };
    const QString p = Pt(0, 0) + Pt(1, 1);
    const Case cases[] = {
        {"dashed=\"1\"", Obj("line", p), 5},
        {"dashed=\"1\"", Obj("line", p, "dashed=\"1\""), 0},
        {"", Obj("line", p, "dashed=\"1\""), 5},
        {"requirelabel=\"1\" label=\"Cost\"", Obj("line", p, "label=\"cOST\""), 0},
        {"requirelabel=\"1\" label=\"Cost\"", Obj("line", p, "label=\"Revenue\""), 5},
        {"requirelabel=\"1\" label=\"Cost\"", Obj("line", p), 5},
        {"label=\"Cost\"", Obj("line", p, "label=\"other\""), 0}, // a label only counts when required
    };
    for (const Case &c : cases) {
        Fixture f;
        TQVKSDGrapher *a =
            f.Load(QStringLiteral("<sdgrapher name=\"a\" graph=\"g\"><reqobject name=\"r\" %1/></sdgrapher>").arg(c.Req));
        Draw(a, c.Drawn);
        EXPECT_EQ(Check(a), c.Code) << c.Req.toStdString() << " / " << c.Drawn.toStdString();
    }
}

// ---- the check's codes and messages --------------------------------------------------------

TEST(SDGrapherCheck, CountsGiveTheirCodesAndLeaveCorrectAlone)
{
    // Nothing drawn where something is required is a case of its own, code 1, and leaves the
    // message untouched. Any other difference in number gives code 7 with a text. Nothing required
    // and nothing drawn counts as right and empties the message.
    struct Case
    {
        int Required;
        int Drawn;
        int Code;
        const char *Message;
    };
    const Case cases[] = {
        {2, 0, 1, "(untouched)"},
        {3, 2, 7, "Not enough objects have been drawn."},
        {0, 1, 7, "Too many objects have been drawn."},
        {1, 3, 7, "Too many objects have been drawn."},
        {0, 0, 0, ""},
        {2, 2, 0, ""},
    };
    for (const Case &c : cases) {
        QString req, drawn;
        for (int i = 0; i < c.Required; ++i)
            req += QStringLiteral("<reqobject name=\"p%1\" type=\"point\"/>").arg(i);
        // The points are all different, but no rules are given, so for equal numbers any pairing
        // is right.
        for (int i = 0; i < c.Drawn; ++i)
            drawn += Obj("point", Pt(i, i));
        Fixture f;
        TQVKSDGrapher *a = f.Load(QStringLiteral("<sdgrapher name=\"a\" graph=\"g\">%1</sdgrapher>").arg(req));
        Draw(a, drawn);
        // These values stand for the result of an earlier try and show whether the check writes to
        // them.
        a->Correct = true; // from an earlier try
        a->EarnedPoints = 7;
        QString msg;
        EXPECT_EQ(Check(a, &msg), c.Code) << c.Required << "/" << c.Drawn;
        EXPECT_EQ(msg, QLatin1String(c.Message)) << c.Required << "/" << c.Drawn;
        // Codes 1 and 7 end the check before any grading, so the earlier result must survive. The
        // other rows are right and earn the full points anew.
        if (c.Code == 1 || c.Code == 7) {
            EXPECT_TRUE(a->Correct);
            EXPECT_EQ(a->EarnedPoints, 7);
        } else {
            EXPECT_TRUE(a->Correct);
            EXPECT_EQ(a->EarnedPoints, a->GetPoints());
        }
        // Even a check that ends early marks the answer as checked.
        EXPECT_TRUE(a->Checked);
    }
}

TEST(SDGrapherCheck, TheLabelledLineTakesTheLabelledNameWhateverTheDrawingOrder)
{
    // The first line is level and has no label, so it cannot be "rev". The second runs from (0,0)
    // to (1,2), slope 2, and carries the label. Only the swapped pairing is left, and the rule
    // holds for it.
    Fixture f;
    TQVKSDGrapher *a = f.Load(QStringLiteral("<sdgrapher name=\"a\" graph=\"g\">"
                                             "<reqobject name=\"rev\" type=\"line\" requirelabel=\"1\" label=\"Revenue\"/>"
                                             "<reqobject name=\"other\" type=\"line\"/>") +
                              Rule(QStringLiteral("@rev.HasSlope(2)"), QStringLiteral("s1")) +
                              QStringLiteral("</sdgrapher>"));
    Draw(a, Obj("line", Pt(0, 1) + Pt(1, 1)) + Obj("line", Pt(0, 0) + Pt(1, 2), "label=\"Revenue\""));
    EXPECT_EQ(Check(a), 0);
    EXPECT_EQ(Names(a), QStringList({"other", "rev"}));
    EXPECT_EQ(a->PairingsTried, 1); // the identity pairing is not admissible
}

TEST(SDGrapherCheck, TiesKeepTheEarlierPairingUnlessMaxTriesIsNegative)
{
    // Both rules ask for the point (1,1), but only one drawn point is there, so either pairing
    // holds one rule and fails the other.
    const QString rules = Rule(QStringLiteral("@p.HasPoint(1,1)"), QStringLiteral("s1")) +
                          Rule(QStringLiteral("@q.HasPoint(1,1)"), QStringLiteral("s2"));
    for (int maxtries : {0, -1}) {
        Fixture f;
        // The first arg fills the attribute and the second the rules, since arg replaces the
        // lowest marker still present.
        TQVKSDGrapher *a = f.Load(QStringLiteral("<sdgrapher name=\"a\" graph=\"g\" maxtries=\"%1\">"
                                                 "<reqobject name=\"p\" type=\"point\"/>"
                                                 "<reqobject name=\"q\" type=\"point\"/>%2</sdgrapher>")
                                      .arg(maxtries)
                                      .arg(rules));
        // MaxTries is also set on the object, so the case does not depend on how the attribute was
        // read.
        a->MaxTries = maxtries;
        Draw(a, Obj("point", Pt(1, 1)) + Obj("point", Pt(2, 2)));
        EXPECT_EQ(Check(a), 5);
        EXPECT_FALSE(a->Correct);
        ASSERT_TRUE(a->FailedRule);
        if (maxtries == 0) {
            // Identity: p holds, q fails; the swap fails p and holds q. Equal
            // counts: the identity stays, its failing rule is q's.
            EXPECT_EQ(a->FailedRule->Message->Steps, QStringList({"s2"}));
            EXPECT_EQ(Names(a), QStringList({"p", "q"}));
        } else {
            // With a negative value an equally good later pairing replaces the earlier one. After
            // the swap q has (1,1) and p has (2,2), so it is p's rule that fails.
            EXPECT_EQ(a->FailedRule->Message->Steps, QStringList({"s1"}));
            EXPECT_EQ(Names(a), QStringList({"q", "p"}));
        }
    }
}

TEST(SDGrapherCheck, FailingRulesAndTheFeedbackTheyLeave)
{
    // The drawing is one point at (1,1), and it can only be paired with p, so each row tests the
    // rules alone. A rule that cannot be evaluated, through an unknown object or property, counts
    // as failed and does not stop the check. The code is 5 even when no failed rule has steps to
    // show.
    struct Case
    {
        QString Rules;
        int Code;
        const char *FailedStep; // null: no failed rule
    };
    const Case cases[] = {
        // A rule on an object that is neither required nor a plot never holds.
        {Rule("@zz.HasPoint(1,1)", "unknown"), 5, "unknown"},
        // A rule without display steps fails silently; the next one with steps is shown.
        {Rule("@p.HasPoint(5,5)") + Rule("@p.HasPoint(6,6)", "second"), 5, "second"},
        {Rule("@p.HasPoint(5,5)"), 5, nullptr},
        {Rule("@p.HasPoint(1,1)", "ok") + Rule("not @p.HasPoint(2,2)", "elsewhere"), 0, nullptr},
        {Rule("@p.HasPoint(1,1)") + Rule("@p.Nonsense(1)", "bad property"), 5, "bad property"},
        {Rule("@p.MidPt.x = 1 and @p.MidPt.y = 1", "mid"), 0, nullptr},
    };
    for (const Case &c : cases) {
        Fixture f;
        TQVKSDGrapher *a = f.Load(QStringLiteral("<sdgrapher name=\"a\" graph=\"g\">"
                                                 "<reqobject name=\"p\" type=\"point\"/>%1</sdgrapher>")
                                      .arg(c.Rules));
        Draw(a, Obj("point", Pt(1, 1)));
        EXPECT_EQ(Check(a), c.Code) << c.Rules.toStdString();
        if (c.FailedStep) {
            ASSERT_TRUE(a->FailedRule) << c.Rules.toStdString();
            // value(0) gives an empty text for an empty list, so missing steps fail the comparison
            // instead of reading out of range.
            EXPECT_EQ(a->FailedRule->Message->Steps.value(0), QLatin1String(c.FailedStep));
        } else {
            EXPECT_FALSE(a->FailedRule) << c.Rules.toStdString();
        }
    }
}

TEST(SDGrapherCheck, TheRightPairingIsFoundHoweverLateItComes)
{
    // Nine alike points whose right pairing is the last of 362,880: every
    // earlier pairing fails some rule, and the check still finds it.
    {
        // Drawn point i lies at (8 - i, 0) and p3, for example, must be at (3,0), so the drawn
        // point 5 has to become p3. The right pairing is therefore the exact reverse of the
        // listing.
        QString req, drawn, rules;
        for (int i = 0; i < 9; ++i) {
            req += QStringLiteral("<reqobject name=\"p%1\" type=\"point\"/>").arg(i);
            drawn += Obj("point", Pt(8 - i, 0));
            // A single arg call replaces every %1, so i gives both the object's number and its x
            // value.
            rules += Rule(QStringLiteral("@p%1.HasPoint(%1,0)").arg(i), QStringLiteral("s%1").arg(i));
        }
        Fixture f;
        TQVKSDGrapher *a = f.Load(QStringLiteral("<sdgrapher name=\"a\" graph=\"g\">%1%2</sdgrapher>").arg(req, rules));
        Draw(a, drawn);
        EXPECT_EQ(Check(a), 0);
        EXPECT_TRUE(a->Correct);
        EXPECT_FALSE(a->FailedRule);
        // The first drawn point is at (8,0) and is therefore p8, and so on down to p0 at the
        // origin.
        EXPECT_EQ(Names(a), QStringList({"p8", "p7", "p6", "p5", "p4", "p3", "p2", "p1", "p0"}));
        // Each rule met each of the nine points at most once.
        EXPECT_LE(a->RuleEvaluations, 9 * 9);
        // The search must also log nothing about pairings, although 362,880 of them are possible.
        for (const QString &l : f.P.LogLines())
            EXPECT_FALSE(l.contains(QLatin1String("pairings"))) << l.toStdString();
    }
}

TEST(SDGrapherCheck, NineAlikeObjectsWithNoRightPairingKeepTheFirstBest)
{
    // The points lie at (0,0) to (8,0). None is at (9,9), so the rule on p0 fails in every
    // pairing, while the rule on p3 holds where the drawn point 3 keeps its place. One rule of two
    // is thus the most that can hold.
    QString req, drawn;
    for (int i = 0; i < 9; ++i) {
        req += QStringLiteral("<reqobject name=\"p%1\" type=\"point\"/>").arg(i);
        drawn += Obj("point", Pt(i, 0));
    }
    Fixture f;
    TQVKSDGrapher *a = f.Load(QStringLiteral("<sdgrapher name=\"a\" graph=\"g\">%1%2%3</sdgrapher>")
                                  .arg(req, Rule("@p0.HasPoint(9,9)", "never"), Rule("@p3.HasPoint(3,0)", "three")));
    Draw(a, drawn);
    EXPECT_EQ(Check(a), 5);
    ASSERT_TRUE(a->FailedRule);
    EXPECT_EQ(a->FailedRule->Message->Steps, QStringList({"never"}));
    // The identity already holds the most rules any pairing can: it stays.
    EXPECT_EQ(Names(a), QStringList({"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8"}));
    // Each of the two rules refers to one object and so has nine possible bindings, 18 in all.
    EXPECT_LE(a->RuleEvaluations, 2 * 9);
}

namespace {

// A random drawing with random required objects and rules, small enough
// for the plain walk.
QString RandomAnswer(std::mt19937 &Rng, int &Required, QString &Drawn)
{
    // Gives a number from 0 to N - 1, so N must be at least 1. The generator is held by reference,
    // so all picks draw on one sequence. The standard fixes the generator's numbers but not how
    // the distribution uses them, so another library may produce other drawings.
    const auto pick = [&Rng](int N) { return int(std::uniform_int_distribution<int>(0, N - 1)(Rng)); };
    // Points fill three of the five places, so alike objects are common and many pairings are
    // admissible.
    static const char *const reqTypes[] = {"point", "point", "point", "line", "region"};
    static const char *const labels[] = {"A", "B"};
    // One time in four there are 0 to 2 required objects, otherwise 3 to 6. Six alike objects have
    // 720 pairings, few enough for the plain walk to try in each round.
    Required = pick(4) == 0 ? pick(3) : 3 + pick(4);
    // Some names repeat (in another case) and one rule names an object
    // nobody requires, so the lookups of every kind are met.
    const auto name = [&](int i) {
        // This is picked anew at each call, so the sixth object may be called "N1" in its element
        // and "n5" in a rule, or the other way round. "N1" differs from the second object's "n1"
        // only in case.
        if (i == 5 && pick(3) == 0)
            return QStringLiteral("N1");
        return QStringLiteral("n%1").arg(i);
    };
    // One time in three the value is -1, so the rule for ties is compared both ways.
    QString body = QStringLiteral("<sdgrapher name=\"a\" graph=\"g\" maxtries=\"%1\">").arg(pick(3) == 0 ? -1 : 0);
    // The drawing mostly fits the required objects in some order (so that
    // pairings are admissible and the rules decide), now and then not.
    std::vector<QString> kinds, extras;
    for (int i = 0; i < Required; ++i) {
        const int type = pick(5);
        QString extra, drawnExtra;
        // One object in five requires a label. The drawn label is copied seven times in eight and
        // otherwise picked from both, so it matches 15 times in 16.
        if (pick(5) == 0) {
            const QString label = QLatin1String(labels[pick(2)]);
            extra += QStringLiteral(" requirelabel=\"1\" label=\"%1\"").arg(label);
            drawnExtra += QStringLiteral(" label=\"%1\"").arg(pick(8) ? label : QLatin1String(labels[pick(2)]));
        }
        const bool dashed = pick(6) == 0;
        if (dashed)
            extra += QStringLiteral(" dashed=\"1\"");
        // The comparison flips the dash one time in ten and copies it otherwise.
        if (dashed != (pick(10) == 0))
            drawnExtra += QStringLiteral(" dashed=\"1\"");
        body += QStringLiteral("<reqobject name=\"%1\" type=\"%2\"%3/>").arg(name(i), QLatin1String(reqTypes[type]), extra);
        QString kind = QLatin1String(reqTypes[type]);
        // A region may stand for a required point, so this changes the kind without making the
        // pairing inadmissible.
        if (kind == QLatin1String("point") && pick(4) == 0)
            kind = QStringLiteral("region");
        // One time in twelve the kind is picked at random, which can leave a required object
        // without a match.
        if (pick(12) == 0)
            kind = QLatin1String(reqTypes[pick(5)]);
        kinds.push_back(kind);
        extras.push_back(drawnExtra);
    }
    // The test for 0 comes first because pick cannot choose from nothing. Otherwise one name in
    // twelve is "zz", which no element uses.
    const auto anyName = [&]() { return Required == 0 || pick(12) == 0 ? QStringLiteral("zz") : name(pick(Required)); };
    const int rules = pick(6);
    for (int r = 0; r < rules; ++r) {
        QString expr;
        // The rules refer to none, one, two, three or four names, and the same name may come up
        // twice in a rule. The more different names a rule has, the more bindings a table for it
        // must hold.
        switch (pick(6)) {
        case 0: expr = pick(2) ? QStringLiteral("1 = 1") : QStringLiteral("1 = 0"); break;
        case 1:
        case 2: expr = QStringLiteral("@%1.MidPt.x <= %2").arg(anyName()).arg(pick(4)); break;
        case 3: expr = QStringLiteral("@%1.MidPt.x < @%2.MidPt.x").arg(anyName(), anyName()); break;
        case 4:
            expr = QStringLiteral("@%1.MidPt.y + @%2.MidPt.y = @%3.MidPt.x").arg(anyName(), anyName(), anyName());
            break;
        default: expr = QStringLiteral("@%1.MidPt.x + @%2.MidPt.x + @%3.MidPt.y + @%4.MidPt.y > %5")
                            .arg(anyName(), anyName(), anyName(), anyName())
                            .arg(pick(8));
        }
        // One rule in four has no steps, so a failing rule is not always the one reported.
        body += Rule(expr, pick(4) ? QStringLiteral("s%1").arg(r) : QString());
    }
    body += QStringLiteral("</sdgrapher>");
    Drawn.clear();
    // The order starts as 0, 1, 2 and so on and is then shuffled. The drawing follows it, while
    // kinds and extras stay indexed by required object, so each drawn object fits its partner but
    // seldom stands in its place.
    std::vector<int> order(size_t(Required), 0);
    for (int i = 0; i < Required; ++i)
        order[size_t(i)] = i;
    std::shuffle(order.begin(), order.end(), Rng);
    for (int i : order) {
        // Coordinates run from 0 to 3 only, so equal values are frequent and pairings often tie.
        const int x = pick(4), y = pick(4);
        const QString &kind = kinds[size_t(i)];
        // A line needs a second point. It lies one to the right and 0 to 2 up, so the two points
        // never coincide and the line is never vertical. The other kinds get a single point.
        if (kind == QLatin1String("line"))
            Drawn += Obj(kind, Pt(x, y) + Pt(x + 1, y + pick(3)), extras[size_t(i)]);
        else
            Drawn += Obj(kind, Pt(x, y), extras[size_t(i)]);
    }
    return body;
}

} // namespace

TEST(SDGrapherCheck, TheTableSearchGradesAsThePlainWalkOnRandomDrawings)
{
    // The seed is fixed, so a failing round comes back on the next run of the same build.
    std::mt19937 rng(20261213);
    int correct = 0, withFeedback = 0, reordered = 0;
    for (int n = 0; n < 400; ++n) {
        int required = 0;
        QString drawn;
        const QString answer = RandomAnswer(rng, required, drawn);
        Fixture f;
        TQVKSDGrapher *a = f.Load(answer);
        ASSERT_TRUE(a) << answer.toStdString();
        Draw(a, drawn);
        // What a student would notice of a grading: the code, the names given to the drawn objects
        // and the rule whose feedback is shown. Failed is that rule's index, or -1 when there is
        // none. The defaulted comparison covers all three.
        struct Outcome
        {
            int Code;
            QStringList Names;
            int Failed;
            bool operator==(const Outcome &) const = default;
        };
        // Both searches grade the same answer object, one after the other. The second therefore
        // starts with the names and the result the first one left, and must not be swayed by them.
        const auto grade = [&](bool Plain) {
            a->PlainSearch = Plain;
            const int code = Check(a);
            int failed = -1;
            for (int r = 0; r < a->GetRuleCount(); ++r)
                if (a->GetRule(r) == a->FailedRule)
                    failed = r;
            return Outcome{code, Names(a), failed};
        };
        const Outcome plain = grade(true);
        // The count is taken between the two gradings, because the second one changes the same
        // counter.
        const long plainEvaluations = a->RuleEvaluations;
        const Outcome fast = grade(false);
        // A mismatch prints the answer and the drawing in full, so that the random case can be
        // replayed by itself.
        ASSERT_EQ(fast, plain) << answer.toStdString() << "\n" << drawn.toStdString() << "\nplain " << plain.Code
                               << " " << plain.Names.join(',').toStdString() << " " << plain.Failed << "\nfast  "
                               << fast.Code << " " << fast.Names.join(',').toStdString() << " " << fast.Failed;
        // Each rule is evaluated at most once per binding: hardly more often
        // than the plain walk evaluates it, past the few bindings that a
        // table is filled with.
        EXPECT_LE(a->RuleEvaluations, plainEvaluations + long(a->GetRuleCount() * required * required));
        // The comparison gives 0 or 1, so these lines count rounds.
        correct += plain.Code == 0;
        withFeedback += plain.Failed >= 0;
        QStringList identity;
        for (int i = 0; i < a->GetRequiredObjectCount(); ++i)
            identity << a->GetRequiredObject(i)->Name;
        // Compares the plain walk's names with the required names in their listed order. Rounds
        // with fewer than three required objects are not counted.
        reordered += required >= 3 && plain.Names != identity;
    }
    // The random answers meet every kind of outcome often enough to mean
    // something: right, wrong with feedback, and named out of order.
    EXPECT_GT(correct, 40);
    EXPECT_GT(withFeedback, 100);
    EXPECT_GT(reordered, 100);
}

// ---- the handlers' messages ----------------------------------------------------------------

TEST(SDGrapherRefs, ReferencesThatCannotBeResolvedSayWhy)
{
    // The answer "b" and the variable "v" are there for references with a prefix, and the plot for
    // a reference to something that was not drawn. No check runs in this test, so names get
    // attached to drawn objects only by hand.
    Fixture f;
    TQVKSDGrapher *a = f.Load(QStringLiteral("<sdgrapher name=\"a\" graph=\"g\"><reqobject name=\"p\" type=\"point\"/>"
                                             "</sdgrapher><sdgrapher name=\"b\" graph=\"g\">"
                                             "<reqobject name=\"q\" type=\"line\"/></sdgrapher>"
                                             "<variable name=\"v\"><expr>1</expr></variable>"),
                              QStringLiteral("<plot type=\"linear\" label=\"Supply\" a=\"1\" b=\"-1\" c=\"0\"/>"));
    ASSERT_TRUE(a);
    struct Case
    {
        const char *Text;
        const char *Error; // empty: parses and evaluates
    };
    // A variable's name before the colon gives the same refusal as a name that does not exist. The
    // plot is found as "supply" although its label is "Supply", and the point (1,1) fits it: 1 * 1
    // - 1 * 1 = 0.
    const Case cases[] = {
        {"@nope.HasPoint(1,1)", "Object <nope> not found in list of available objects."},
        {"@v:q.IsLinear", "Reference to SDGrapher <v> not found."},
        {"@zz:q.IsLinear", "Reference to SDGrapher <zz> not found."},
        {"@b:nope.IsLinear", "Object <nope> not found in list of available objects."},
        {"@p.HasPoint(1,1)", "Object <p> not found in SDGrapher <a>."}, // nothing drawn yet
        {"@b:q.IsLinear", "Object <b:q> not found in SDGrapher <a>."},
        {"@supply.PassesThrough(1,1)", ""},
        {"@p.HasPoint", "HasPoint"}, // too few arguments: the kind's own refusal
    };
    for (const Case &c : cases) {
        TQVKExpression e(nullptr, QString::fromLatin1(c.Text));
        // HookExpression ties the references in the expression to this answer and therefore has to
        // come before Evaluate. It stands outside the try, so an exception here fails the test
        // instead of passing for an expected error.
        a->HookExpression(e);
        TQVKValue v;
        try {
            e.Evaluate(v);
            // Getting here means nothing was thrown, so a row that expects an error fails with
            // that error's text.
            EXPECT_STREQ(c.Error, "") << c.Text;
        } catch (const std::exception &x) {
            // This check is needed besides the next one, since every text contains the empty
            // string and HasSubstr alone would accept any error on a row that expects none.
            EXPECT_NE(std::string(c.Error), "") << c.Text << ": " << x.what();
            EXPECT_THAT(std::string(x.what()), HasSubstr(c.Error)) << c.Text;
        }
    }
    // A reference without member is the object's name for the predicates.
    TQVKExpression e(nullptr, QStringLiteral("@p"));
    a->HookExpression(e);
    TQVKValue v;
    e.Evaluate(v);
    EXPECT_EQ(v.ToText(), QLatin1String("@p"));
    // A property that gives nothing names the whole reference.
    Draw(a, QStringLiteral("<object type=\"point\"/>"));
    // The name is set by hand because no check has paired the object. Without it the reference
    // would fail earlier, as not found. The object has no points, which is why MidPt has nothing
    // to give.
    a->DrawnObjects.front()->Name = QStringLiteral("p");
    TQVKExpression mid(nullptr, QStringLiteral("@p.MidPt"));
    a->HookExpression(mid);
    try {
        mid.Evaluate(v);
        ADD_FAILURE() << "an empty result must raise";
    } catch (const std::exception &x) {
        EXPECT_THAT(std::string(x.what()), HasSubstr("Error get result of <@p.MidPt>.  Property does not exist"));
    }
}

// ---- the element -----------------------------------------------------------------------------

TEST(SDGrapherXml, ReadingAndWritingFollowTheirRules)
{
    // A missing or unknown type becomes "line". "REGION" is read in any case, "yes" counts as true
    // and is written back as 1, and labels lose their outer blanks. The last row shows that an
    // element with nothing set writes none of its optional parts.
    struct Case
    {
        QString In;
        QStringList Expected; // pieces of the written element
        QStringList Absent;
    };
    const Case cases[] = {
        {"<reqobject name=\"r\"/>", {"type=\"line\""}, {}},
        {"<reqobject name=\"r\" type=\"bogus\"/>", {"type=\"line\""}, {}},
        {"<reqobject name=\"r\" type=\"REGION\" dashed=\"yes\" showpoints=\"1\" label=\" x \"/>",
         {"type=\"region\"", "dashed=\"1\"", "showpoints=\"1\"", "label=\"x\""},
         {"requirelabel"}},
        {"", {}, {"snap", "clear", "sampleanswer", "<answer", "<label", "formulalabels"}},
    };
    for (const Case &c : cases) {
        Fixture f;
        TQVKSDGrapher *a = f.Load(QStringLiteral("<sdgrapher name=\"a\" graph=\"g\">%1</sdgrapher>").arg(c.In));
        const QString out = QString::fromUtf8(a->SaveToStream());
        for (const QString &s : c.Expected)
            EXPECT_TRUE(out.contains(s)) << out.toStdString() << " lacks " << s.toStdString();
        // The pieces looked for leave out the closing sign or the value, so they are found
        // whatever follows them.
        for (const QString &s : c.Absent)
            EXPECT_FALSE(out.contains(s)) << out.toStdString() << " has " << s.toStdString();
    }
}

TEST(SDGrapherXml, SnapIsWrittenOnlyWhereItSaysSomething)
{
    // "grid" and unknown words write no snap at all, while a snapx given beside "grid" is still
    // kept. "NONE" comes back in lower case. A step as small as 1e-13 counts as none, and longer
    // fractions are cut to six digits, as 0.333333333 to 0.333333.
    struct Case
    {
        const char *Attrs;
        const char *Snap; // null: no "snap"
        const char *SnapX;
    };
    const Case cases[] = {
        {"snap=\"custom\" snapx=\"0.5\"", "custom", "0.5"},
        {"snap=\"grid\" snapx=\"0.5\"", nullptr, "0.5"},
        {"snap=\"NONE\"", "none", nullptr},
        {"snap=\"custom\" snapx=\"1e-13\"", "custom", nullptr},
        {"snapx=\"0.333333333\"", nullptr, "0.333333"},
        {"snap=\"weird\"", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        Fixture f;
        TQVKSDGrapher *a = f.Load(QStringLiteral("<sdgrapher name=\"a\" graph=\"g\" %1/>").arg(QLatin1String(c.Attrs)));
        const QString out = QString::fromUtf8(a->SaveToStream());
        if (c.Snap)
            EXPECT_TRUE(out.contains(QStringLiteral("snap=\"%1\"").arg(QLatin1String(c.Snap)))) << out.toStdString();
        else
            EXPECT_FALSE(out.contains(QLatin1String("snap="))) << out.toStdString();
        if (c.SnapX)
            EXPECT_TRUE(out.contains(QStringLiteral("snapx=\"%1\"").arg(QLatin1String(c.SnapX)))) << out.toStdString();
        else
            EXPECT_FALSE(out.contains(QLatin1String("snapx"))) << out.toStdString();
    }
}

TEST(SDGrapherXml, BlankRulesAndLabelsAreDroppedAnswersKept)
{
    Fixture f;
    TQVKSDGrapher *a =
        f.Load(QStringLiteral("<sdgrapher name=\"a\" graph=\"g\" clear=\"1\" sampleanswer=\"true\">"
                              "<reqobject name=\"p\" type=\"point\"/>") +
               Rule(QStringLiteral("  "), QStringLiteral("blank")) + Rule(QStringLiteral("@p.HasPoint(1,1)"), "s") +
               QStringLiteral("<answer>") + Obj("point", Pt(1, 1)) + Obj("polyline", Pt(0, 0)) +
               QStringLiteral("</answer><label value=\" Cost \"/><label value=\"  \"/><other/></sdgrapher>"));
    // The blank rule is still there after reading. It is the writing that drops it, as the single
    // rule in the output shows.
    EXPECT_EQ(a->GetRuleCount(), 2);
    EXPECT_EQ(a->AnswerObjects.size(), 1u); // an unknown type is skipped
    // Labels differ from rules here: the blank one is already dropped on reading, and the other
    // one is trimmed.
    EXPECT_EQ(a->Labels, QStringList({"Cost"}));
    EXPECT_TRUE(a->IsSampleAnswer());
    const QString out = QString::fromUtf8(a->SaveToStream());
    EXPECT_EQ(out.count(QLatin1String("<rule")), 1) << out.toStdString();
    EXPECT_FALSE(out.contains(QLatin1String("blank")));
    EXPECT_EQ(out.count(QLatin1String("<answer")), 1);
    EXPECT_EQ(out.count(QLatin1String("<label")), 1);
    EXPECT_TRUE(out.contains(QLatin1String("clear=\"1\"")));
    EXPECT_TRUE(out.contains(QLatin1String("sampleanswer=\"1\"")));
    // Read back, the element writes the same again.
    Fixture g;
    // The written element carries no name, so one is put back for Load to find the answer by.
    // Anything before the element is cut off. The closing tag has a slash and so is not touched by
    // the replacement.
    TQVKSDGrapher *b = g.Load(out.mid(out.indexOf(QLatin1String("<sdgrapher")))
                                  .replace(QLatin1String("<sdgrapher"), QLatin1String("<sdgrapher name=\"a\"")));
    ASSERT_TRUE(b);
    const QString again = QString::fromUtf8(b->SaveToStream());
    EXPECT_EQ(again, out);
}

TEST(SDGrapherXml, SavedDataRestoresTheDrawingAndSurvivesDamage)
{
    Fixture f;
    TQVKSDGrapher *a = f.Load(QStringLiteral("<sdgrapher name=\"a\" graph=\"g\"/>"));
    TXmlDocument doc;
    TXmlNode root = doc.ImportXml(QStringLiteral("<r/>"));
    // An answer without a drawing still saves a data element, only without children.
    TXmlNode empty = a->SaveResponse(root);
    EXPECT_EQ(empty.Name(), QLatin1String("data"));
    EXPECT_FALSE(empty.FirstChild());

    // Four objects go in and three stay: the unknown type is skipped, while the point with the
    // unfinished "1+" is kept, since coordinates are held as text.
    Draw(a, Obj("line", Pt(0, 0) + Pt(2, 3), "dashed=\"1\" label=\"Cost\"") + Obj("region", Pt(1, 1)) +
                QStringLiteral("<object type=\"nothing\"/>") + Obj("point", "<point x=\"1+\" y=\"2\"/>"));
    EXPECT_TRUE(a->Checked);
    ASSERT_EQ(a->DrawnObjects.size(), 3u);
    TXmlNode saved = a->SaveResponse(root);
    // b is the same answer under another name. Still finding three objects after this load shows
    // that loading replaces the drawing, where adding to it would give six.
    TQVKSDGrapher *b = a;
    b->LoadResponse(saved);
    ASSERT_EQ(b->DrawnObjects.size(), 3u);
    EXPECT_EQ(b->DrawnObjects[0]->Label, QLatin1String("Cost"));
    EXPECT_EQ(b->DrawnObjects[0]->LineStyle, 1);
    EXPECT_EQ(b->DrawnObjects[0]->GetPoint(1)->X, QLatin1String("2"));
    EXPECT_EQ(b->DrawnObjects[1]->TypeWord, QLatin1String("region"));
}

// What a student can throw at the check: hundreds of objects, objects far
// outside the axes, labels of 10,000 characters. A code and the check's
// text, the drawing kept whole.
TEST(SDGrapherXml, ASavedDrawingKeepsAtMostTheCapAndSaysSo)
{
    // The first size is exactly the cap and must pass without a warning, the second goes over it
    // by seven.
    for (int n : {SDMaxDrawnObjects, SDMaxDrawnObjects + 7}) {
        Fixture f;
        TQVKSDGrapher *a = f.Load(QStringLiteral("<sdgrapher name=\"a\" graph=\"g\"/>"));
        QString drawn;
        // The positions repeat after 400 points but stay within the axes, so it is the number of
        // objects alone that matters.
        for (int i = 0; i < n; ++i)
            drawn += Obj("point", Pt(i % 20 - 10, i / 20 % 20 - 10));
        Draw(a, drawn);
        EXPECT_EQ(int(a->DrawnObjects.size()), SDMaxDrawnObjects) << n;
        // LoadMessages can be null, which is treated as an empty list.
        const QStringList messages = f.P.Problem()->LoadMessages ? *f.P.Problem()->LoadMessages : QStringList();
        const QString warning = QStringLiteral("[Warning] Graph answer a keeps at most 1000 drawn objects; the rest is left out.");
        // The warning comes once for the whole drawing, not once for each of the seven objects
        // left out.
        EXPECT_EQ(messages.count(warning), n > SDMaxDrawnObjects ? 1 : 0) << messages.join('\n').toStdString();
    }
}

// A drawn object of more points than any drawing has keeps the first ones,
// in the saved drawing and in the author's answer alike, with one warning.
TEST(SDGrapherXml, ADrawnObjectKeepsAtMostThePointCapAndSaysSo)
{
    const QString warning =
        QStringLiteral("[Warning] Graph answer a keeps at most 1000 points in a drawn object; the rest is left out.");
    // As with the objects, one size sits on the cap and the other just beyond it.
    for (int n : {EditObjectMaxPoints, EditObjectMaxPoints + 5}) {
        QString points;
        for (int i = 0; i < n; ++i)
            points += Pt(i % 20 - 10, i / 20 % 20 - 10);
        const QString polygon = Obj("polygon", points);
        Fixture f;
        TQVKSDGrapher *a =
            f.Load(QStringLiteral("<sdgrapher name=\"a\" graph=\"g\"><answer>%1</answer></sdgrapher>").arg(polygon));
        ASSERT_TRUE(a);
        ASSERT_EQ(a->AnswerObjects.size(), 1u);
        EXPECT_EQ(a->AnswerObjects[0]->GetPointCount(), EditObjectMaxPoints) << n;
        // The polygon is drawn twice, so that each object is seen to be cut on its own while the
        // drawing as a whole adds one warning.
        Draw(a, polygon + polygon);
        ASSERT_EQ(a->DrawnObjects.size(), 2u);
        for (const auto &o : a->DrawnObjects) {
            EXPECT_EQ(o->GetPointCount(), EditObjectMaxPoints) << n;
            // The last point kept must be the one at index 999, whose x is 999 % 20 - 10 = 9. Had
            // the last points been kept instead, index 1004 would give -6.
            EXPECT_EQ(o->GetPoint(EditObjectMaxPoints - 1)->X, QString::number((EditObjectMaxPoints - 1) % 20 - 10));
        }
        const QStringList messages = f.P.Problem()->LoadMessages ? *f.P.Problem()->LoadMessages : QStringList();
        // The two warnings are one from reading the author's answer and one from loading the
        // drawing, although the drawing has two polygons over the cap.
        EXPECT_EQ(messages.count(warning), n > EditObjectMaxPoints ? 2 : 0) << messages.join('\n').toStdString();
    }
}

TEST(SDGrapherCheck, HostileDrawingsGiveACodeAndKeepTheDrawing)
{
    // The drawing must still be whole after the check and after saving and loading again, whatever
    // the code. Kept is that expected number.
    struct Case
    {
        QString Objects;
        int Required;
        int Code;
        size_t Kept;
    };
    QString many, far, longLabel;
    for (int i = 0; i < 400; ++i)
        many += Obj("point", Pt(i % 20 - 10, i / 20 - 10));
    // Three lines for three required ones, so the check gets past the count and has to evaluate
    // the rule on them. For i = 1 and 2 the product exceeds the largest double and becomes
    // infinite.
    for (int i = 0; i < 3; ++i)
        far += Obj("line", Pt(1e300, -1e300) + Pt(-1e308, 1e308 * (i + 1)));
    longLabel = Obj("line", Pt(0, 0) + Pt(1, 1), QStringLiteral("label=\"%1\"").arg(QString(10000, QLatin1Char('w'))));
    // The 400 points fail on their number alone, with or without required objects. The long label
    // is not required and so does not count, and the line from (0,0) to (1,1) meets the rule with
    // slope 1.
    const Case cases[] = {
        {many, 3, 7, 400},
        {many, 0, 7, 400},
        {far, 3, 5, 3},
        {longLabel, 1, 0, 1},
    };
    for (const Case &c : cases) {
        QString req;
        for (int i = 0; i < c.Required; ++i)
            req += QStringLiteral("<reqobject name=\"o%1\" type=\"line\"/>").arg(i);
        Fixture f;
        // Without required objects there is no o0 for a rule to name, so the rule is left out.
        TQVKSDGrapher *a =
            f.Load(QStringLiteral("<sdgrapher name=\"a\" graph=\"g\">%1%2</sdgrapher>")
                       .arg(req, c.Required ? Rule("@o0.HasSlope(1) and @o0.PassesThrough(0,0)", "s") : QString()));
        Draw(a, c.Objects);
        ASSERT_EQ(a->DrawnObjects.size(), c.Kept);
        EXPECT_EQ(Check(a), c.Code);
        EXPECT_EQ(a->DrawnObjects.size(), c.Kept);
        TXmlDocument doc;
        // 400 objects are below the cap of 1000, so the round trip through the saved data must not
        // lose any.
        TXmlNode saved = a->SaveResponse(doc.ImportXml(QStringLiteral("<r/>")));
        a->LoadResponse(saved);
        EXPECT_EQ(a->DrawnObjects.size(), c.Kept);
        // The label is compared by length after the reload, which shows that it was not shortened
        // on the way.
        if (c.Objects == longLabel) {
            EXPECT_EQ(a->DrawnObjects.front()->Label.size(), 10000);
        }
    }
}
