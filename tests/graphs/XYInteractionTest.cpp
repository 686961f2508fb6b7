// A plot's interaction and the xygraph's services for exploring it: the
// "interaction" element read and written back, plot references and links,
// the variable values remembered during a change and put back, the texts
// that name what changed, and the ends of a straight line.

#include "XYGraphProblem.h"
#include "support/WrittenXml.h"

#include "expr/QVKValue.h"
#include "graphs/QVKXYGraph.h"
#include "graphs/QVKXYInteraction.h"
#include "problem/QVKArray.h"
#include "problem/QVKProblem.h"
#include "problem/QVKVariable.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The ranges are X -10..10 and Y -5..5. The expected ends in the straight line test are worked out
// from these limits, so changing them here changes those numbers too.
const QString Axes = QStringLiteral(R"(<xaxis title="" min="-10" max="10" tickspacing="2"/>)"
                                    R"(<yaxis title="" min="-5" max="5" tickspacing="1"/>)");

// The value goes in as the variable's single included expression. The texts are pasted into the
// XML unescaped, so a quote or an angle bracket in an argument would break the markup.
QString Var(const char *Name, const char *Value, const char *Comments = "", const char *Format = "")
{
    // The placeholders are numbered by argument, not by position, so %3 and %4 come before %2 in
    // the text. All four are filled in one call, which keeps a percent sign inside one argument
    // from being taken as a placeholder for the next.
    return QStringLiteral(R"(<var name="%1" type="real" comments="%3" format="%4"><constraint><incl><expr>%2</expr>)"
                          R"(</incl></constraint></var>)")
        .arg(QLatin1String(Name), QLatin1String(Value), QLatin1String(Comments), QLatin1String(Format));
}

// A data plot labelled Label with the given interaction element.
QString DataPlot(const char *Label, const QString &Interaction = QString())
{
    // The second point's y is the expression ~p, so a test that reads that point's value has to
    // declare a variable p as well. The interaction element is placed ahead of the data.
    return QStringLiteral(R"(<plot label="%1" linecolor="clBlack" type="data">%2<data><pt x="0" y="0"/>)"
                          R"(<pt x="4" y="~p"/></data></plot>)")
        .arg(QLatin1String(Label), Interaction);
}

TQVKValue Real(double V) { return TQVKValue::FromReal(V); }

// Gives null when the object found is not a variable. Most callers use the result unchecked, so
// the name has to be one the test declared with Var.
TQVKVariable *VarOf(XYGraphProblem &P, const char *Name)
{
    return dynamic_cast<TQVKVariable *>(P.Find(QLatin1String(Name)));
}

double ValueOf(TQVKVariable *V)
{
    TQVKValue v;
    V->GetValue(v);
    return v.ToReal();
}

} // namespace

// Each case loads plot a with the element under test, writes the whole graph out and cuts the
// interaction's text back out of the result. Plot b is there only as a target for the links.
TEST(XYInteractionXml, ReadAndWrittenBack)
{
    const struct
    {
        // Out is the exact text expected, including letter case and attribute order. An empty Out
        // means that no element may be written at all.
        const char *In, *Out;
        bool Interactive;
    } cases[] = {
        // Only plot links: empty, so neither written nor interactive.
        {R"(<interaction plotlinks="b"/>)", "", false},
        {R"(<interaction xaxis="0" yaxis="no"/>)", "", false},
        {R"(<INTERACTION xaxis="yes"/>)", R"(<Interaction xaxis="1"/>)", true},
        // Links whose plot is not found are dropped on the way out.
        {R"(<interaction yaxis="1" plotlinks="b.yy,nosuch,b"/>)", R"(<Interaction yaxis="1" plotlinks="b.yy,b"/>)",
         true},
        {R"(<interaction yaxis="1" plotlinks="nosuch"/>)", R"(<Interaction yaxis="1"/>)", true},
        // Parameters in order, each with all four texts.
        {R"(<interaction><param varname="p" min="0" max="~m" inc="0.5"/><PARAM varname="q"/></interaction>)",
         R"(<Interaction><Param varname="p" min="0" max="~m" inc="0.5"/>)"
         R"(<Param varname="q" min="" max="" inc=""/></Interaction>)",
         true},
    };
    for (const auto &c : cases) {
        XYGraphProblem p;
        TQVKXYGraph *g = p.Load(Axes + DataPlot("a", QLatin1String(c.In)) + DataPlot("b"));
        ASSERT_NE(g, nullptr) << c.In;
        EXPECT_EQ(g->HasInteractivePlots(), c.Interactive) << c.In;
        const QString written = Written(g);
        // The search is case-sensitive and looks for the capitalised spelling used on writing.
        // Plot b has no interaction, so a match can only come from plot a.
        const int start = written.indexOf(QLatin1String("<Interaction"));
        // The cut ends at the first data element after the match, so it relies on the interaction
        // being written before the plot's data. Without a match the string is empty, which equals
        // an empty Out.
        const QString out = start < 0 ? QString()
                                      : written.mid(start, written.indexOf(QLatin1String("<data"), start) - start);
        EXPECT_EQ(out, QLatin1String(c.Out)) << c.In;
    }
}

TEST(XYInteractionXml, OnlyTheFirstInteractionChildCountsAndKnowsItsGraph)
{
    XYGraphProblem p;
    // The two children set different flags. Merging them would turn both flags on, and letting the
    // last one win would turn on only YAxis, so the checks below tell all three outcomes apart.
    TQVKXYGraph *g = p.Load(Axes + DataPlot("a", QStringLiteral(R"(<interaction xaxis="1"/><interaction yaxis="1"/>)")));
    ASSERT_NE(g, nullptr);
    TQVKXYInteraction *in = g->GetPlot(0)->Interaction.get();
    ASSERT_NE(in, nullptr);
    EXPECT_TRUE(in->XAxis);
    EXPECT_FALSE(in->YAxis);
    EXPECT_EQ(in->Graph, g);
}

TEST(XYInteraction, ParamsFindTheirVariablesByName)
{
    // The parameter says P while the variable is called p, so the lookup must ignore letter case.
    // A name without a variable still yields a parameter, but its Variable() is null.
    XYGraphProblem p;
    TQVKXYGraph *g = p.Load(Axes + DataPlot("a", QStringLiteral(R"(<interaction><param varname="P" min="1" )"
                                                              R"(max="~p*2" inc="0.5"/><param varname="none"/>)"
                                                              R"(</interaction>)")),
                            QString(), Var("p", "3"));
    ASSERT_NE(g, nullptr);
    TQVKXYInteraction *in = g->GetPlot(0)->Interaction.get();
    ASSERT_EQ(in->ParamCount(), 2);
    EXPECT_EQ(in->GetParam(0)->Variable(), VarOf(p, "p"));
    EXPECT_EQ(in->GetParam(1)->Variable(), nullptr);
    // The limit is kept as an expression and evaluated through the graph: ~p*2 with p = 3 gives 6.
    EXPECT_DOUBLE_EQ(g->EvaluateDouble(in->GetParam(0)->Max), 6);
    EXPECT_TRUE(in->GetParam(0)->StartValue.IsEmpty());

    // Index 0 inserts at the front and -1 appends. The two parameters loaded become four, so the
    // appended one is found at index 3.
    in->AddParam(0)->VarName = QStringLiteral("first");
    in->AddParam(-1)->VarName = QStringLiteral("last");
    EXPECT_EQ(in->GetParam(0)->VarName, QLatin1String("first"));
    EXPECT_EQ(in->GetParam(3)->VarName, QLatin1String("last"));
}

// One link goes to a plot in the same graph, one to a plot in another graph with a mode suffix,
// and one to nothing. LinkCount includes the dead one until DropDeadLinks runs.
TEST(XYInteraction, LinksToThisAndAnotherGraph)
{
    XYGraphProblem p;
    const QString other = QStringLiteral(R"(<xygraph name="other" title="">)") + Axes + DataPlot("plotC") +
                          QStringLiteral("</xygraph>");
    TQVKXYGraph *g = p.Load(Axes + DataPlot("a", QStringLiteral(R"(<interaction xaxis="1" )"
                                                              R"(plotlinks="plotB,other:plotC.YX,gone"/>)")) +
                                DataPlot("plotB"),
                            QString(), other);
    ASSERT_NE(g, nullptr);
    TQVKXYInteraction *in = g->GetPlot(0)->Interaction.get();
    ASSERT_EQ(in->LinkCount(), 3);

    // The same record is reused for all three lookups. The failed one must therefore overwrite
    // Plot, or the pointer from the second link would still be there.
    TQVKPlotLinkInfo l;
    EXPECT_TRUE(in->GetLink(0, l));
    EXPECT_EQ(l.Graph, g);
    EXPECT_EQ(l.Plot, g->GetPlot(1));
    EXPECT_EQ(l.LinkMode, plmXX);
    EXPECT_EQ(l.Index, 0);

    auto *og = dynamic_cast<TQVKXYGraph *>(p.Find(QStringLiteral("other")));
    ASSERT_NE(og, nullptr);
    EXPECT_TRUE(in->GetLink(1, l));
    EXPECT_EQ(l.Graph, og);
    EXPECT_EQ(l.Plot, og->GetPlot(0));
    EXPECT_EQ(l.LinkMode, plmYX);
    EXPECT_EQ(l.GraphName, QLatin1String("other"));
    EXPECT_EQ(l.PlotName, QLatin1String("plotC"));
    EXPECT_EQ(l.Index, 1);

    EXPECT_FALSE(in->GetLink(2, l));
    EXPECT_EQ(l.Plot, nullptr);
    EXPECT_EQ(l.Index, 2);

    // Dropping removes only the entry that finds no plot. The others keep their original text and
    // order, including the .YX suffix.
    in->DropDeadLinks();
    EXPECT_EQ(in->PlotLinks, QStringList({QStringLiteral("plotB"), QStringLiteral("other:plotC.YX")}));
}

TEST(XYInteraction, ParsePlotReference)
{
    XYGraphProblem p;
    const QString objects = QStringLiteral(R"(<xygraph name="other" title="">)") + Axes + DataPlot("c") +
                            QStringLiteral("</xygraph>") + Var("v", "1");
    TQVKXYGraph *g = p.Load(Axes + DataPlot("a") + DataPlot("b"), QString(), objects);
    ASSERT_NE(g, nullptr);
    auto *other = dynamic_cast<TQVKXYGraph *>(p.Find(QStringLiteral("other")));
    ASSERT_NE(other, nullptr);

    // The names and the mode are filled in even when the graph or plot is not found: nosuch:a.YY
    // still reports plmYY. Graph can also be set without a plot, as other:a shows.
    const struct
    {
        const char *Text;
        TQVKXYGraph *Graph;
        int Plot; // index in Graph, -1 none
        int Mode;
        const char *GraphName, *PlotName;
    } cases[] = {
        {"b", g, 1, plmXX, "", "b"},
        {"A", g, 0, plmXX, "", "A"},
        {"other:c.XY", other, 0, plmXY, "other", "c"},
        {"other:c.yy", other, 0, plmYY, "other", "c"},
        {"other:c.yx", other, 0, plmYX, "other", "c"},
        {"b.ZZ", g, 1, plmXX, "", "b"},        // an unknown word is XX
        {"b.", g, 1, plmXX, "", "b"},
        {"other:a", other, -1, plmXX, "other", "a"}, // no such plot there
        {"v:a", nullptr, -1, plmXX, "v", "a"},       // not an xygraph
        {"nosuch:a.YY", nullptr, -1, plmYY, "nosuch", "a"},
        {":b", nullptr, -1, plmXX, "", "b"},         // a colon names a graph, even an empty one
        {"", g, -1, plmXX, "", ""},
    };
    for (const auto &c : cases) {
        TQVKPlotLinkInfo r;
        // The mode is preset before parsing, so a case that expects a different one passes only if
        // the parser sets it itself, even where the text has no suffix or no plot is found.
        r.LinkMode = 3;
        const bool found = g->ParsePlotReference(QLatin1String(c.Text), r);
        EXPECT_EQ(found, c.Plot >= 0) << c.Text;
        EXPECT_EQ(r.Graph, c.Graph) << c.Text;
        // Plot is tested first because Graph is null in some of the -1 cases and must not be
        // dereferenced there.
        EXPECT_EQ(r.Plot, c.Plot >= 0 ? c.Graph->GetPlot(c.Plot) : nullptr) << c.Text;
        EXPECT_EQ(r.LinkMode, c.Mode) << c.Text;
        EXPECT_EQ(r.GraphName, QLatin1String(c.GraphName)) << c.Text;
        EXPECT_EQ(r.PlotName, QLatin1String(c.PlotName)) << c.Text;
    }
}

// The link count covers every listed name, found or not. A name that belongs to a variable, a name
// that belongs to nothing and an index past the end all give null.
TEST(XYInteraction, LinkedGraphsByName)
{
    XYGraphProblem p;
    const QString objects = QStringLiteral(R"(<xygraph name="other" title="">)") + Axes +
                            QStringLiteral("</xygraph>") + Var("v", "1");
    TQVKXYGraph *g = p.Load(Axes, QStringLiteral(R"(graphlinks="other,v,nosuch")"), objects);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->GraphLinkCount(), 3);
    EXPECT_EQ(g->GetLinkedGraph(0), p.Find(QStringLiteral("other")));
    EXPECT_EQ(g->GetLinkedGraph(1), nullptr);
    EXPECT_EQ(g->GetLinkedGraph(2), nullptr);
    EXPECT_EQ(g->GetLinkedGraph(3), nullptr);
}

TEST(XYGraphVarValues, RememberingKeepsTheFirstValue)
{
    XYGraphProblem p;
    TQVKXYGraph *g = p.Load(Axes, QString(), Var("p", "3"));
    ASSERT_NE(g, nullptr);
    TQVKVariable *v = VarOf(p, "p");
    TQVKValue got;
    // Nothing has been remembered yet, so the result is empty even though p itself has the value
    // 3.
    g->GetVarValue(QStringLiteral("p"), got);
    EXPECT_TRUE(got.IsEmpty());

    g->RememberVarValue(QStringLiteral("p"));
    v->SetValue(Real(8));
    // By now p is 8. Were this second call to store again, or to treat P as a separate name, the
    // value read back next would be 8 instead of 3.
    g->RememberVarValue(QStringLiteral("P")); // the same name in other case
    g->GetVarValue(QStringLiteral("P"), got);
    EXPECT_DOUBLE_EQ(got.ToReal(), 3);

    g->RestoreVarValues();
    EXPECT_DOUBLE_EQ(ValueOf(v), 3);
    // Forgotten once restored.
    g->GetVarValue(QStringLiteral("p"), got);
    // The variable held 3 from the earlier read, so GetVarValue must clear its output when nothing
    // is remembered.
    EXPECT_TRUE(got.IsEmpty());
}

TEST(XYGraphVarValues, RestoringResetsArraysAndPointsOnlyWhenSomethingWasRemembered)
{
    // The run without a remembered value is the control: restoring must then leave the variable,
    // the array and the plot's points as they were.
    for (const bool remember : {false, true}) {
        XYGraphProblem p;
        TQVKXYGraph *g =
            p.Load(Axes + DataPlot("a"), QString(),
                   Var("p", "3") + QStringLiteral(R"(<array name="arr"><data expr="~p"/></array>)"));
        ASSERT_NE(g, nullptr);
        TQVKVariable *v = VarOf(p, "p");
        auto *arr = dynamic_cast<TQVKArray *>(p.Find(QStringLiteral("arr")));
        auto *plot = dynamic_cast<TQVKXYPlotData *>(g->GetPlot(0));
        ASSERT_TRUE(arr && plot);
        if (remember)
            g->RememberVarValue(QStringLiteral("p"));
        v->SetValue(Real(8));
        // Both built with the changed value.
        p.Problem()->ResetArrays();
        // The points are dropped here and computed again on the next read, which caches y = 8. The
        // array gets the same treatment, so both hold 8 before the restore.
        g->ResetValue();
        EXPECT_DOUBLE_EQ(plot->GetValue(1).Y, 8);
        TQVKValue item;
        arr->GetItem(0, item);
        EXPECT_DOUBLE_EQ(item.ToReal(), 8);

        g->RestoreVarValues();
        // Restored and rebuilt from the first value, or not touched at all.
        const double expected = remember ? 3 : 8;
        EXPECT_DOUBLE_EQ(ValueOf(v), expected) << remember;
        v->SetValue(Real(5)); // shows whether the caches were dropped
        // No reset follows the change to 5. A cache dropped by the restore is rebuilt now and
        // gives 5, while an untouched one still answers 8.
        EXPECT_DOUBLE_EQ(plot->GetValue(1).Y, remember ? 5 : 8) << remember;
        arr->GetItem(0, item);
        EXPECT_DOUBLE_EQ(item.ToReal(), remember ? 5 : 8) << remember;
    }
}

// The five parameters cover the ways to be left out: r has no comments, s was not remembered and
// nosuch has no variable. Only p and q can appear in the texts.
TEST(XYGraphVarValues, ChangeTextsNameOnlyChangedCommentedParameters)
{
    const struct
    {
        // New values for p and q, which start at 10 and 2. For p, 10.0005 is a relative change of
        // 0.00005 and is ignored, while 10.01 is a change of 0.001 and is reported. A mere change
        // of sign counts too.
        double P, Q;
        const char *New, *Old;
    } cases[] = {
        {10, 2, "", ""},                                  // nothing changed
        {10.0005, 2, "", ""},                             // within relative 0.0001
        {10.01, 2, "Price of 1,234 = 10.01", "Price of 1,234 = 10.00"},
        {10.01, 7, "Price of 1,234 = 10.01\r\nQty = 7", "Price of 1,234 = 10.00\r\nQty = 2"},
        {-10, 2, "Price of 1,234 = -10.00", "Price of 1,234 = 10.00"},
    };
    for (const auto &c : cases) {
        XYGraphProblem p;
        TQVKXYGraph *g = p.Load(
            Axes + DataPlot("a", QStringLiteral(R"(<interaction><param varname="p"/><param varname="q"/>)"
                                                R"(<param varname="r"/><param varname="s"/><param varname="nosuch"/>)"
                                                R"(</interaction>)")),
            QString(),
            Var("p", "10", "Price of ~n", "#.##") + Var("q", "2", "Qty", "#") + Var("r", "1") +
                Var("s", "1", "Never remembered") + Var("n", "1234", "", "#,###"));
        ASSERT_NE(g, nullptr);
        // Remembering has to come before the new values are set, because the stored values supply
        // the old text and the comparison.
        for (const char *n : {"p", "q", "r"})
            g->RememberVarValue(QLatin1String(n));
        VarOf(p, "p")->SetValue(Real(c.P));
        VarOf(p, "q")->SetValue(Real(c.Q));
        VarOf(p, "r")->SetValue(Real(99)); // changed, but has no comments
        VarOf(p, "s")->SetValue(Real(99)); // changed, but not remembered
        TQVKXYInteraction *in = g->GetPlot(0)->Interaction.get();
        // Planted so that the cases with no change show that the texts are rebuilt from empty, not
        // merely left alone.
        in->NewValuesText = QStringLiteral("stale");
        g->BuildChangeTexts();
        // Values follow the variable's own format, so 10 under #.## reads 10.00. The ~n inside the
        // comment is expanded with the format of n, giving 1,234. Several changes are joined by a
        // line break.
        EXPECT_EQ(in->NewValuesText, QLatin1String(c.New)) << c.P << " " << c.Q;
        EXPECT_EQ(in->OldValuesText, QLatin1String(c.Old)) << c.P << " " << c.Q;
    }
}

// The linear plot beside the data plot has no points of its own, so beginning an interaction must
// cope with a graph of mixed plot types.
TEST(XYGraphInteracting, BeginKeepsTheStartingCurve)
{
    XYGraphProblem p;
    TQVKXYGraph *g = p.Load(Axes + DataPlot("a") + QStringLiteral(R"(<plot type="linear" a="1" b="1" c="1"/>)"),
                            QString(), Var("p", "3"));
    ASSERT_NE(g, nullptr);
    auto *plot = dynamic_cast<TQVKXYPlotData *>(g->GetPlot(0));
    EXPECT_FALSE(g->Interacting);
    // The points are evaluated and copied here while p is 3, so the starting curve ends at (4, 3).
    // After p becomes 4 the reset moves only the current curve.
    g->BeginInteraction();
    EXPECT_TRUE(g->Interacting);
    ASSERT_EQ(plot->StartPointCount(), 2);
    VarOf(p, "p")->SetValue(Real(4));
    g->ResetValue();
    EXPECT_DOUBLE_EQ(plot->GetValue(1).Y, 4);
    EXPECT_DOUBLE_EQ(plot->GetStartPoint(1).Y, 3); // kept through the reset
    g->EndInteraction();
    EXPECT_FALSE(g->Interacting);
}

TEST(XYGraphLinear, PlotEndsOnTheAxes)
{
    // X axis -10..10, Y axis -5..5.
    const struct
    {
        // Coefficients of ax + by = c. For 2x + y = 4 the line is steep and is solved at y = -5
        // and y = 5, giving x = 4.5 and -0.5. For x + 2y = 4 it is flat and is solved at x = -10
        // and 10, giving y = 7 and -3. The 7 lies above the Y axis, so ends are not clipped to the
        // other range.
        const char *A, *B, *C;
        bool Ok;
        double X1, Y1, X2, Y2;
    } cases[] = {
        {"2", "1", "4", true, 4.5, -5, -0.5, 5},   // steep: across the Y range
        {"1", "1", "0", true, 5, -5, -5, 5},       // |a/b| = 1 counts as steep
        {"3", "0", "6", true, 2, -5, 2, 5},        // vertical
        {"1", "2", "4", true, -10, 7, 10, -3},     // flat: across the X range
        {"0", "1", "2", true, -10, 2, 10, 2},      // horizontal
        {"0", "0.0000000000001", "2", false, 0, 0, 0, 0}, // both within 1e-12 of zero
        {"~nosuch", "1", "2", false, 0, 0, 0, 0},  // a value fails
    };
    for (const auto &c : cases) {
        XYGraphProblem p;
        TQVKXYGraph *g = p.Load(Axes + QStringLiteral(R"(<plot type="linear" a="%1" b="%2" c="%3"/>)")
                                           .arg(QLatin1String(c.A), QLatin1String(c.B), QLatin1String(c.C)));
        ASSERT_NE(g, nullptr);
        auto *line = dynamic_cast<TQVKXYPlotLinear *>(g->GetPlot(0));
        TKVGraphPt p1{}, p2{};
        EXPECT_EQ(g->GetLinearPlotEnds(line, p1, p2), c.Ok) << c.A << " " << c.B;
        // The zeros in the failing rows are only fillers. Nothing is checked about the points when
        // no ends are found.
        if (!c.Ok)
            continue;
        EXPECT_DOUBLE_EQ(p1.X, c.X1) << c.A << " " << c.B;
        EXPECT_DOUBLE_EQ(p1.Y, c.Y1) << c.A << " " << c.B;
        EXPECT_DOUBLE_EQ(p2.X, c.X2) << c.A << " " << c.B;
        EXPECT_DOUBLE_EQ(p2.Y, c.Y2) << c.A << " " << c.B;
    }
}
