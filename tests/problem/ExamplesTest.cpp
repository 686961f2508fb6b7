// The example problems of examples/: each loads without a message and draws
// values that keep every constraint, over many plays. The list is built from
// the folder, so a new example is tested without an edit here.
#include "ValueObjectFixture.h"

#include "graphs/QVKXYGraph.h"

#include <QDir>
#include <QLocale>
#include <QWidget>

#include <functional>
#include <map>
#include <numeric>

namespace {

QDir ExamplesDir() { return QDir(QStringLiteral(LEDGERLY_TEST_DATA "/../examples")); }

} // namespace

using Examples = ValueObjects;

TEST_F(Examples, LoadAndDrawWithinTheirConstraints)
{
    // What each example promises beyond its limits, checked on every play.
    const std::map<QString, std::function<void()>> checks = {
        {"account-classification.qvk",
         [&] {
             // Liabilities (assets less equity) are positive.
             ASSERT_TRUE(Number("equity") >= 20000 && Number("equity") <= 60000);
             ASSERT_GE(Number("assets_total"), Number("equity") + 5000);
             ASSERT_LE(Number("assets_total"), Number("equity") + 80000);
         }},
        {"bank-reconciliation.qvk",
         [&] {
             ASSERT_TRUE(Number("bank_bal") >= 8000 && Number("bank_bal") <= 15000);
             ASSERT_TRUE(Number("dit") >= 500 && Number("dit") <= 2000);
             ASSERT_TRUE(Number("oc") >= 300 && Number("oc") <= 1500);
         }},
        {"break-even.qvk",
         [&] {
             // A margin of at least 8 that leaves the variable cost at least
             // half the price, and a break-even volume in whole hundreds.
             ASSERT_EQ(Number("vc"), Number("price") - Number("cm"));
             ASSERT_GE(Number("cm"), 8);
             ASSERT_LE(Number("cm") * 2, Number("price"));
             ASSERT_EQ(Number("fixed"), Number("cm") * Number("be_h") * 100);
             ASSERT_TRUE(Text("fixed").startsWith("@CNUM{$")) << Text("fixed").toStdString();
         }},
        {"break-even-graph.qvk",
         [&] {
             // Every point of the answer lies on the unit grid inside the
             // axes (0..10 by 0..40), so the snapping cursor reaches it.
             ASSERT_EQ(Number("fixed"), (Number("price") - Number("vc")) * Number("bex"));
             ASSERT_EQ(Number("bey"), Number("price") * Number("bex"));
             ASSERT_LE(Number("price") * 10, 40);
             ASSERT_LE(Number("fixed") + Number("vc") * 10, 40);
         }},
        {"plot-break-even.qvk",
         [&] {
             // The break-even point lies on the unit grid inside the axes
             // (0..10 by 0..40), where the cursor's steps reach it.
             ASSERT_EQ(Number("fixed"), (Number("price") - Number("vc")) * Number("bex"));
             ASSERT_EQ(Number("bey"), Number("price") * Number("bex"));
             ASSERT_LE(Number("bey"), 40);
             ASSERT_LE(Number("fixed") + Number("vc") * 10, 40);
         }},
        {"cost-volume-profit.qvk",
         [&] {
             // The break-even volume sits mid-axis, and the graph finds it
             // where its revenue and cost plots cross; configuring the graph
             // logs nothing.
             ASSERT_EQ(Number("vc"), Number("price") - Number("cm"));
             ASSERT_EQ(Number("fixed"), Number("cm") * Number("be_h") * 100);
             ASSERT_EQ(Number("umax"), Number("be_h") * 200);
             auto *graph = dynamic_cast<TQVKXYGraph *>(Problem.FindObject(QStringLiteral("cvp")));
             ASSERT_TRUE(graph);
             std::unique_ptr<QObject> control(graph->MakeControl(nullptr, QString(), QString()));
             int baseline = 0;
             graph->UpdateControl(nullptr, control.get(), baseline);
             ASSERT_TRUE(Problem.Log.isEmpty()) << Problem.Log.join('\n').toStdString();
             TKVGraphPt be;
             graph->FindPlotIntersection(QStringLiteral("revenue"), QStringLiteral("cost"), be);
             ASSERT_NEAR(be.X, Number("be_h") * 100, 1e-6);
             ASSERT_NEAR(be.Y, Number("be_h") * 100 * Number("price"), 1e-6);
         }},
        {"cvp-explorer.qvk",
         [&] {
             // The price sits on the track bar's range (20 to 60 by 2) and
             // the volume asked about on a point of the profit curve; both
             // graphs configure without a log line.
             ASSERT_TRUE(Number("price") >= 30 && Number("price") <= 40);
             ASSERT_EQ(Number("fixed"), Number("fk") * 1000);
             ASSERT_EQ(Number("units"), Number("volume") * 100);
             for (const char *name : {"profitgraph", "revenuegraph"}) {
                 auto *graph = dynamic_cast<TQVKXYGraph *>(Problem.FindObject(QLatin1String(name)));
                 ASSERT_TRUE(graph) << name;
                 std::unique_ptr<QObject> control(graph->MakeControl(nullptr, QString(), QString()));
                 int baseline = 0;
                 graph->UpdateControl(nullptr, control.get(), baseline);
             }
             ASSERT_TRUE(Problem.Log.isEmpty()) << Problem.Log.join('\n').toStdString();
         }},
        {"capital-budgeting.qvk",
         [&] {
             // The investment pays back within the schedule: more than the
             // first year brings in, less than all four years.
             double total = 0;
             for (int year = 1; year <= 4; ++year) {
                 const double flow = Number(QStringLiteral("cf%1_h").arg(year)) * 100;
                 QString item;
                 Arr("flows")->GetPropertyText(QString::number(year), item);
                 ASSERT_EQ(item, "$" + QLocale(QLocale::English, QLocale::UnitedStates).toString(qint64(flow))) << year;
                 total += flow;
             }
             ASSERT_EQ(Number("invest"), Number("invest_k") * 1000);
             ASSERT_GT(Number("invest"), Number("cf1_h") * 100);
             ASSERT_LT(Number("invest"), total);
             ASSERT_TRUE(Text("invest").startsWith("@CNUM{$")) << Text("invest").toStdString();
         }},
        {"loan-schedule.qvk",
         [&] {
             // Four equal instalments repay the note; each year's interest is
             // the rate on the balance owed during it, in whole dollars.
             ASSERT_EQ(Number("principal"), Number("principal_k") * 1000);
             ASSERT_EQ(Number("inst") * 4, Number("principal"));
             for (int year = 1; year <= 4; ++year) {
                 const double owed = Number("principal") - Number("inst") * (year - 1);
                 const qint64 interest = qint64(owed * Number("rate") / 100);
                 ASSERT_EQ(interest * 100, qint64(owed * Number("rate"))) << year;
                 QString item;
                 Arr("interest")->GetPropertyText(QString::number(year), item);
                 ASSERT_EQ(item, "$" + QLocale(QLocale::English, QLocale::UnitedStates).toString(interest)) << year;
             }
             ASSERT_TRUE(Number("view") >= 1 && Number("view") <= 3);
         }},
        {"socratic-cogs.qvk",
         [&] {
             // Closing inventory never exceeds the opening one, so the cost
             // of goods sold is at least the purchases.
             ASSERT_GE(Number("end_inv"), 1000);
             ASSERT_LE(Number("end_inv"), Number("begin_inv"));
             ASSERT_TRUE(Number("purchases") >= 10000 && Number("purchases") <= 30000);
         }},
        {"current-ratio-toolbuttons.qvk",
         [&] {
             // The quick assets exceed half the current liabilities, and
             // the amounts are the thousands drawn.
             ASSERT_GT(Number("quick") * 2, Number("cl"));
             ASSERT_LE(Number("quick"), Number("cl") * 2);
             ASSERT_EQ(Number("ca_amt"), (Number("quick") + Number("inv")) * 1000);
             ASSERT_EQ(Number("cl_amt"), Number("cl") * 1000);
             ASSERT_EQ(Number("inv_amt"), Number("inv") * 1000);
         }},
        {"current-ratio.qvk",
         [&] {
             // Current assets are the liabilities times a ratio in tenths,
             // so the ratio the student works out is exact to one decimal.
             ASSERT_TRUE(Number("ratio10") >= 8 && Number("ratio10") <= 34);
             ASSERT_EQ(Number("cl"), Number("cl_k") * 1000);
             ASSERT_EQ(Number("ca") * 10, Number("cl") * Number("ratio10"));
         }},
        {"depreciation.qvk",
         [&] {
             const double cost = Number("cost"), salvage = Number("salvage_h") * 100;
             ASSERT_TRUE(cost >= 24000 && cost <= 90000) << cost;
             ASSERT_TRUE(salvage >= cost * 0.05 - 100 && salvage <= cost * 0.2) << salvage << " " << cost;
             const int k = QStringList({"delivery truck", "office furniture", "packaging machine"}).indexOf(Text("asset"));
             ASSERT_EQ(Number("life"), (QList<int>{5, 7, 10}).value(k, -1));
             ASSERT_TRUE(Text("cost").startsWith("@CNUM{$")) << Text("cost").toStdString();
         }},
        {"explain-interest.qvk",
         [&] {
             // The principal is repaid in whole thousands a year, so both
             // years' interest are whole dollars and the second is lower.
             ASSERT_EQ(Number("principal"), Number("instalment") * Number("years"));
             ASSERT_EQ(Number("interest1"), Number("principal") * Number("rate") / 100);
             ASSERT_EQ(Number("interest1") - Number("interest2"), Number("instalment") * Number("rate") / 100);
             ASSERT_LT(Number("interest2"), Number("interest1"));
         }},
        {"interest.qvk",
         [&] {
             ASSERT_NE(Number("principal"), 10000);
             ASSERT_GT(Number("rate_b"), Number("rate"));
             ASSERT_LE(Number("rate_b"), Number("rate") + 2);
             if (Number("years") > 4) {
                 ASSERT_LE(Number("rate"), 5);
             }
             const int k = QStringList({"annually", "quarterly", "monthly"}).indexOf(Text("compounding"));
             ASSERT_EQ(Number("periods"), (QList<int>{1, 4, 12}).value(k, -1));
         }},
        {"journal-entries.qvk",
         [&] {
             ASSERT_TRUE(Number("capital") >= 20000 && Number("capital") <= 50000);
             ASSERT_TRUE(Number("supplies") >= 400 && Number("supplies") <= 1800);
             ASSERT_TRUE(Number("rent") >= 900 && Number("rent") <= 2500);
             ASSERT_TRUE(Number("revenue") >= 3000 && Number("revenue") <= 9000);
             // The cash account never runs into a credit balance.
             ASSERT_GT(Number("capital") + Number("revenue") - Number("rent"), 0);
         }},
        {"expense-analysis.qvk",
         [&] {
             // Wages are the largest slice; both charts are filled from the
             // values without a log line and size themselves to hold them.
             ASSERT_EQ(Number("total"), Number("wages") + Number("rent") + Number("utilities") + Number("supplies"));
             for (const char *other : {"rent", "utilities", "supplies"})
                 ASSERT_GT(Number("wages"), Number(other)) << other;
             for (const char *chart : {"expenses", "sales"}) {
                 TQVKNamedObject *object = Problem.FindObject(QLatin1String(chart));
                 ASSERT_TRUE(object) << chart;
                 std::unique_ptr<QObject> control(object->MakeControl(nullptr, QString(), QString()));
                 int baseline = 0;
                 object->UpdateControl(nullptr, control.get(), baseline);
                 ASSERT_TRUE(Problem.Log.isEmpty()) << Problem.Log.join('\n').toStdString();
                 auto *widget = qobject_cast<QWidget *>(control.get());
                 ASSERT_TRUE(widget);
                 ASSERT_GE(widget->width(), 120) << chart;
                 ASSERT_GE(widget->height(), 120) << chart;
             }
             // The Data Grapher's arrays: twelve months, each inside its
             // series' axis range (revenue 0..100, expenses and profit
             // 0..70), and every month makes a profit.
             const auto element = [&](const char *Array, int Index) {
                 TQVKValue v;
                 Arr(QLatin1String(Array))->GetItem(Index, v);
                 return v.ToReal();
             };
             for (const char *array : {"month", "revenue", "expense", "profit"})
                 ASSERT_EQ(Arr(QLatin1String(array))->GetLength(), 12) << array;
             for (int m = 0; m < 12; ++m) {
                 ASSERT_EQ(element("month", m), m + 1);
                 ASSERT_TRUE(element("revenue", m) > 0 && element("revenue", m) <= 100) << m;
                 ASSERT_TRUE(element("expense", m) > 0 && element("expense", m) <= 70) << m;
                 ASSERT_EQ(element("profit", m), element("revenue", m) - element("expense", m)) << m;
                 ASSERT_TRUE(element("profit", m) > 0 && element("profit", m) <= 70) << m;
             }
         }},
        {"inventory.qvk",
         [&] {
             const int units = int(Number("units"));
             for (int d = 2; d * d <= units; ++d)
                 ASSERT_NE(units % d, 0) << units;
             ASSERT_EQ(std::gcd(int(Number("discount_days")), int(Number("credit_days"))), 1);
             ASSERT_LT(Number("unit_cost"), 40);
         }},
    };
    const QStringList files = ExamplesDir().entryList({QStringLiteral("*.qvk")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        Problem.LoadFromFile(ExamplesDir().filePath(file));
        ASSERT_TRUE(!Problem.LoadMessages || Problem.LoadMessages->isEmpty()) << Problem.LoadMessages->join('\n').toStdString();
        const auto check = checks.find(file);
        ASSERT_NE(check, checks.end()) << "an example without its checks";
        for (int play = 0; play < 200; ++play) {
            Problem.RegenerateValues();
            ASSERT_TRUE(Problem.Log.isEmpty()) << Problem.Log.join('\n').toStdString();
            ASSERT_LT(Problem.RecalcTries, 50);
            check->second();
        }
    }
}

TEST_F(Examples, InitialValuesGiveTheAuthorsVersion)
{
    Problem.LoadFromFile(ExamplesDir().filePath(QStringLiteral("inventory.qvk")));
    Problem.UsingInitialValues = qvkDefaultInitialValues;
    Problem.RegenerateValues();
    EXPECT_TRUE(Problem.Log.isEmpty());
    EXPECT_EQ(Text("supplier"), "Harbor Supply Co.");
    EXPECT_EQ(Text("units"), "47");
    EXPECT_EQ(Text("unit_cost"), "12.25");
    QString entry;
    Arr("entry")->GetPropertyText(QString(), entry);
    EXPECT_EQ(entry, "$575.75,$11.52,$564.24");
}

TEST_F(Examples, DisplayTellsWhetherThePlayCanVary)
{
    Problem.LoadFromFile(ExamplesDir().filePath(QStringLiteral("depreciation.qvk")));
    Problem.Display(nullptr);
    EXPECT_TRUE(Problem.IsAlgorithmic);
    // Custom initial values give the same values at every play.
    Problem.SetUsingInitialValues(qvkCustomInitialValues);
    Problem.Display(nullptr);
    EXPECT_FALSE(Problem.IsAlgorithmic);
}

// The break-even figure carries its labels, the break-even formula as a
// formula text that shows each play's numbers, and its logo as PNG lines.
TEST_F(Examples, TheBreakEvenFigureCarriesLabelsFormulaAndLogo)
{
    Problem.LoadFromFile(ExamplesDir().filePath(QStringLiteral("break-even.qvk")));
    ASSERT_TRUE(!Problem.LoadMessages || Problem.LoadMessages->isEmpty());
    TQVKNamedObject *figure = Problem.FindObject(QStringLiteral("cvp"));
    ASSERT_TRUE(figure);
    const QString xml = QString::fromUtf8(figure->SaveToStream());
    for (const char *part : {"<text name=\"revenuelabel\"", "value=\"Revenue\"", "value=\"Total cost\"",
                             "value=\"units = @DIV{~fixed;~price - ~vc}\" color=\"clBlack\" formula=\"1\"",
                             "<picture name=\"logo\"", "iVBORw0KGgo"})
        EXPECT_TRUE(xml.contains(QLatin1String(part))) << part;
    for (int play = 0; play < 20; ++play) {
        Problem.RegenerateValues();
        const QString shown =
            Problem.ExpandVariablesEx(QStringLiteral("units = @DIV{~fixed;~price - ~vc}"), evfSymbolicEq);
        EXPECT_EQ(shown, QStringLiteral("units = @DIV{%1;%2 - %3}").arg(Text("fixed"), Text("price"), Text("vc")));
        EXPECT_FALSE(shown.contains(QLatin1Char('~')));
    }
}

// The break-even example's figure is a fixed sketch: its placements are
// bound to no problem, so one that names a variable of the problem fails
// to evaluate when the figure is painted, and the drawing stops there.
TEST_F(Examples, FigurePlacementCannotReadTheProblemsVariables)
{
    Problem.LoadFromFile(ExamplesDir().filePath(QStringLiteral("break-even.qvk")));
    TQVKNamedObject *figure = Problem.FindObject(QStringLiteral("cvp"));
    ASSERT_TRUE(figure);
    EXPECT_EQ(figure->ElementName, QStringLiteral("figure"));
    QString xml = QString::fromUtf8(figure->SaveToStream());
    ASSERT_TRUE(xml.contains(QStringLiteral("length=\"212.132\"")));
    for (const char *placement : {"~cm", "cm", "price*2"}) {
        QString broken = xml;
        broken.replace(QStringLiteral("length=\"212.132\""), QStringLiteral("length=\"%1\"").arg(QLatin1String(placement)));
        figure->LoadFromStream(broken.toUtf8());
        std::unique_ptr<QObject> control(figure->CreateControl(nullptr, QString(), QString()));
        ASSERT_TRUE(control);
        int baseline = 0;
        try {
            figure->UpdateControl(nullptr, control.get(), baseline);
            ADD_FAILURE() << "painted with " << placement;
        } catch (const Exception &e) {
            EXPECT_TRUE(e.Message.startsWith(QStringLiteral("Error evaluating expression"))) << e.Message.toStdString();
        }
    }
}
