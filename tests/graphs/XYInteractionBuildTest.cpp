// A data plot while its graph is explored, configured onto a real XY graph
// control: the moved curve beside the kept starting curve with the change
// texts in their hints, and value markers on both curves and carried to
// linked plots.

#include "XYGraphProblem.h"

#include "graphkit/KVGraphFunction.h"
#include "graphkit/KVGraphParts.h"
#include "graphkit/QVKXYGraphControl.h"
#include "graphs/QVKXYGraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

class XYInteractionBuild : public ::testing::Test
{
protected:
    // Plot "a" runs (0,0)-(4,4), plot "b" (0,8)-(8,0); X axis and Y axis 0..10.
    void SetUp() override
    {
        G = Problem.Load(QStringLiteral(
            R"(<xaxis title="" min="0" max="10" tickspacing="1"/><yaxis title="" min="0" max="10" tickspacing="1"/>)"
            R"(<plot label="a" title="Profit" linecolor="clBlack" shiftcolor="clRed" type="data" drawlines="1">)"
            R"(<interaction xaxis="1"/><data><pt x="0" y="0"/><pt x="4" y="4"/></data></plot>)"
            R"(<plot label="b" linecolor="clBlack" type="data"><data><pt x="0" y="8"/><pt x="8" y="0"/></data></plot>)"));
        ASSERT_NE(G, nullptr);
        A = dynamic_cast<TQVKXYPlotData *>(G->FindPlot(QStringLiteral("a")));
        B = dynamic_cast<TQVKXYPlotData *>(G->FindPlot(QStringLiteral("b")));
        ASSERT_TRUE(A && B);
    }
    void Configure() { G->ConfigureControl(&C, false); }
    std::vector<TKVGraphScatter *> Scatters() const
    {
        std::vector<TKVGraphScatter *> r;
        for (int i = 0; i < C.GetPlotCount(); ++i)
            if (auto *s = dynamic_cast<TKVGraphScatter *>(C.GetPlot(i)))
                r.push_back(s);
        return r;
    }
    static TKVGraphPt Point(TKVGraphScatter *S, int Index)
    {
        TKVGraphPt p{};
        EXPECT_TRUE(S->GetDataValue(Index, p));
        return p;
    }
    // The marker dots as (x, y), sorted.
    std::vector<std::pair<double, double>> Markers() const
    {
        std::vector<std::pair<double, double>> r;
        for (int i = 0; i < C.GetLabelCount(); ++i)
            r.emplace_back(C.GetLabel(i)->LocationX(), C.GetLabel(i)->LocationY());
        std::sort(r.begin(), r.end());
        return r;
    }
    // Moves plot a's second point, as a changed variable would.
    void MoveA(const char *Y)
    {
        A->GetPoint(1)->Y.SetText(QLatin1String(Y));
        G->ResetValue();
    }

    XYGraphProblem Problem;
    TQVKXYGraphControl C;
    TQVKXYGraph *G = nullptr;
    TQVKXYPlotData *A = nullptr;
    TQVKXYPlotData *B = nullptr;
};

using Pts = std::vector<std::pair<double, double>>;

} // namespace

TEST_F(XYInteractionBuild, OneCurveUntilTheStartIsKept)
{
    Configure();
    EXPECT_EQ(Scatters().size(), 2u); // a and b
    // Interacting without kept points shows no starting curve either.
    G->Interacting = true;
    Configure();
    EXPECT_EQ(Scatters().size(), 2u);
}

TEST_F(XYInteractionBuild, MovedCurveBesideTheStartingCurve)
{
    G->BeginInteraction();
    MoveA("6");
    A->Interaction->NewValuesText = QStringLiteral("Price = 12");
    A->Interaction->OldValuesText = QStringLiteral("Price = 10");
    Configure();
    const auto parts = Scatters();
    ASSERT_EQ(parts.size(), 4u); // a moved, a start, b moved, b start
    TKVGraphScatter *moved = parts[0];
    TKVGraphScatter *start = parts[1];
    EXPECT_EQ(moved->Color(), TColor(0x0000FF));
    EXPECT_EQ(moved->SymbolColor(), TColor(0x0000FF));
    EXPECT_EQ(moved->SymbolBackground(), TColor(0x0000FF));
    EXPECT_EQ(start->Color(), TColor(0));
    EXPECT_EQ(moved->Hint(), QStringLiteral("Profit\r\nPrice = 12"));
    EXPECT_EQ(start->Hint(), QStringLiteral("Profit\r\nPrice = 10"));
    EXPECT_DOUBLE_EQ(Point(moved, 1).Y, 6);
    EXPECT_DOUBLE_EQ(Point(start, 1).Y, 4);
    // A plot without an interaction and without a title: hints stay empty.
    EXPECT_EQ(parts[2]->Hint(), QString());
    EXPECT_EQ(parts[3]->Hint(), QString());

    G->EndInteraction();
    Configure();
    EXPECT_EQ(Scatters().size(), 2u);
}

TEST_F(XYInteractionBuild, MarkersOnBothCurvesAndCarriedToLinkedPlots)
{
    const struct
    {
        const char *Name;
        std::uint8_t Kind;
        bool Linked; // marker on b with a as its source
        std::uint8_t Mode;
        double Value;
        Pts Plain, Interacting; // after a moves to (4, 6)
    } cases[] = {
        // x = 2 on a itself: (2,2); moved curve (2,3), start (2,2).
        {"x on a", 0, false, plmXX, 2, {{2, 2}}, {{2, 2}, {2, 3}}},
        {"y on a", 1, false, plmXX, 3, {{3, 3}}, {{2, 3}, {3, 3}}},
        // Carried onto b: a's point (2,2) at b's x = 2 is (2,6).
        {"XX", 0, true, plmXX, 2, {{2, 6}}, {{2, 6}}},
        // a's (2,2) to b's y = 2: (6,2); moved a gives (2,3), b at y = 3: (5,3).
        {"YY", 0, true, plmYY, 2, {{6, 2}}, {{5, 3}, {6, 2}}},
        // a's (2,2): b's point whose y is 2 -> (6,2); moved (2,3): y = 2 still.
        {"XY", 0, true, plmXY, 2, {{6, 2}}, {{6, 2}}},
        // a's (2,2): b's point whose x is 2 -> (2,6); moved (2,3): x = 3 -> (3,5).
        {"YX", 0, true, plmYX, 2, {{2, 6}}, {{2, 6}, {3, 5}}},
        // Off the axes: no dot.
        {"outside", 0, false, plmXX, 11, {}, {}},
    };
    for (const auto &c : cases) {
        SetUp();
        TQVKXYPlotData *host = c.Linked ? B : A;
        TQVKPlotMarker *m = host->AddMarker(c.Kind, c.Linked ? A : nullptr, c.Mode, c.Value);
        m->Color = 0x0000FF;
        Configure();
        EXPECT_EQ(Markers(), c.Plain) << c.Name;
        for (int i = 0; i < C.GetLabelCount(); ++i)
            EXPECT_EQ(C.GetLabel(i)->SymbolColor(), TColor(0x0000FF)) << c.Name;

        G->BeginInteraction();
        MoveA("6");
        Configure();
        // A dot on the starting curve where the moved curve has one too is
        // counted once.
        auto got = Markers();
        got.erase(std::unique(got.begin(), got.end()), got.end());
        EXPECT_EQ(got, c.Interacting) << c.Name;
        G->EndInteraction();
    }
}
