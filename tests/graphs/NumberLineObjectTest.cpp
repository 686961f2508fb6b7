// The number line as a problem object: reading and writing its element,
// configuring a number line from it (axis settings, intervals, the height
// that brackets need, parts others keep on the line, settings that fail),
// and the control it places in rich text.

#include "NumberLineState.h"

#include "../support/WrittenXml.h"
#include "graphs/GraphKinds.h"
#include "graphs/QVKNumberLine.h"
#include "platform/richtext/RVItem.h"
#include "problem/ProblemKinds.h"
#include "problem/QVKObjectManager.h"
#include "problem/QVKProblem.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Each test passes one numberline element as text to Load, which sets it in a small problem with
// two fixed variables and hands back the object read from it. The checks then look at the object
// itself, at the XML it writes, or at a number line that ConfigureControl has filled, whose
// settings, parts and labels StateOf gathers for comparison. The problem belongs to the fixture,
// so it outlives the lines and controls a test makes, and its log and Printing flag are shared by
// all steps of that test.
class NumberLineObject : public ::testing::Test
{
protected:
    NumberLineObject()
    {
        // Both sets of kinds are registered before a test can load anything, since the documents
        // hold plain variables as well as a number line.
        RegisterProblemObjectKinds();
        RegisterGraphObjectKinds();
    }

    // A test that calls Load again reuses this problem, so it takes the new pointer and leaves the
    // one from the earlier load alone.
    TQVKProblem Problem;

    // The element in Line has to be named "n", because the result is looked up by that name; the
    // result is null when there is no such object or it is of another kind.
    TQVKNumberLine *Load(const QString &Line)
    {
        // Each variable's constraint includes a single value, so drawing cannot vary: lo is 2 and
        // hi is 8 in every run. The tests count on this, for example when "~lo - 2" has to give 0.
        const QString doc = QStringLiteral("<qvk><objects>"
                                           "<var name=\"lo\" type=\"int\"><constraint><incl><expr>2</expr></incl>"
                                           "</constraint></var>"
                                           "<var name=\"hi\" type=\"int\"><constraint><incl><expr>8</expr></incl>"
                                           "</constraint></var>") +
                            Line + QStringLiteral("</objects></qvk>");
        Problem.LoadFromStream(doc.toUtf8());
        // The values are drawn here so that expressions such as ~hi have something to refer to
        // when a line is configured.
        Problem.RegenerateValues();
        return dynamic_cast<TQVKNumberLine *>(Problem.FindObject(QStringLiteral("n")));
    }
};

} // namespace

// Pins the written form as well as the reading: the output is compared as one exact string, so
// attribute order and which defaults are written both matter.
TEST_F(NumberLineObject, ElementsReadAndWriteBack)
{
    struct Case
    {
        const char *Name;
        const char *In;
        // The expected text has no name attribute, as the element is written without it.
        const char *Out;
    };
    // The first case shows the clean-up on reading: "yes", "true", "on" and "1" all come back as
    // "1", a "0" flag is left out, " t " loses its blanks and "dashed" becomes "Dashed". Later
    // cases show that a plot's colour and line style are written even when the input gave none,
    // while a shift colour appears only if it was given.
    const Case cases[] = {
        {"every attribute",
         R"(<numberline name="n" comments="c"><axis labelspacing="2" min="0" max="~hi" tickspacing="0.5"/>)"
         R"(<plot min="1" max="2" mininclude="yes" maxinclude="0" minshowlabel="true" maxshowlabel="1")"
         R"( intervalnotation="on" linecolor="clRed" hide="1" title=" t " label="r" linestyle="dashed"/>)"
         R"(<label text="x" x="1" y="0"/></numberline>)",
         R"(<NumberLine comments="c"><axis labelspacing="2" min="0" max="~hi" tickspacing="0.5"/>)"
         R"(<plot hide="1" label="r" title="t" linecolor="clRed" linestyle="Dashed" min="1" max="2")"
         R"( mininclude="1" minshowlabel="1" maxshowlabel="1" intervalnotation="1"/>)"
         R"(<label x="1" y="0" text="x"/></NumberLine>)"},
        {"an empty axis element: no label spacing, empty expressions",
         R"(<numberline name="n"><axis/></numberline>)",
         R"(<NumberLine><axis min="" max="" tickspacing=""/></NumberLine>)"},
        {"no axis element: the settings of a new number line",
         R"(<numberline name="n"/>)",
         R"(<NumberLine><axis labelspacing="-2" min="-10" max="10" tickspacing="1"/></NumberLine>)"},
        {"tags in any case, unknown children left out, a plot with only a min",
         R"(<numberline name="n"><AXIS min="1" max="5" tickspacing="1"/><foo/><Plot min="3"/></numberline>)",
         R"(<NumberLine><axis min="1" max="5" tickspacing="1"/>)"
         R"(<plot linecolor="clBlack" linestyle="Solid" min="3" max=""/></NumberLine>)"},
        {"labels in document order after the intervals, with what an XY graph label keeps",
         R"(<numberline name="n"><label text="b" x="~lo" y="0.5" symbols="circle" fillsymbol="yes")"
         R"( symbolcolor="clRed" size="4" units="graph" halign="center" hide="1"/><plot min="1" max="2"/>)"
         R"(<LABEL x="3" y="-0.5" formula="1"/></numberline>)",
         R"(<NumberLine><axis labelspacing="-2" min="-10" max="10" tickspacing="1"/>)"
         R"(<plot linecolor="clBlack" linestyle="Solid" min="1" max="2"/>)"
         R"(<label hide="1" x="~lo" y="0.5" symbols="Circle" fillsymbol="1" symbolcolor="clRed" text="b")"
         R"( halign="Center" units="graph" size="4"/><label x="3" y="-0.5" formula="1"/></NumberLine>)"},
        {"a shift colour of its own is kept",
         R"(<numberline name="n"><plot min="1" max="2" linecolor="$00112233" shiftcolor="clLime"/></numberline>)",
         R"(<NumberLine><axis labelspacing="-2" min="-10" max="10" tickspacing="1"/>)"
         R"(<plot linecolor="$00112233" linestyle="Solid" shiftcolor="clLime" min="1" max="2"/></NumberLine>)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TQVKNumberLine *n = Load(QString::fromUtf8(c.In));
        // A failed assertion here leaves the whole test, so the cases after it do not run.
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(Written(n).toStdString(), c.Out);
        // And what was written reads back to the same.
        QString again = Written(n);
        // Load finds the object by name, so the name missing from the written text is put back
        // first. Only the opening tag matches, since the closing one starts with "</".
        again.replace(QStringLiteral("<NumberLine"), QStringLiteral("<NumberLine name=\"n\""));
        TQVKNumberLine *m = Load(again);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(Written(m).toStdString(), c.Out);
    }
}

// The description shows the expressions as typed, not their drawn values: ~lo stays "~lo" and does
// not become 2. An empty end leaves its place blank but still gets a bracket.
TEST_F(NumberLineObject, DescriptionShowsTheEndsAndWhetherEachBelongs)
{
    TQVKNumberLine *n = Load(QStringLiteral(R"(<numberline name="n"><plot min="~lo" max="5" mininclude="1"/>)"
                                            R"(<plot min="" max="~hi" maxinclude="1"/></numberline>)"));
    // Stops here if a plot is missing, because both are fetched by index below.
    ASSERT_EQ(n->PlotCount(), 2);
    QString d;
    n->GetPlot(0)->GetDescription(d);
    EXPECT_EQ(d, "[~lo,5)");
    n->GetPlot(1)->GetDescription(d);
    EXPECT_EQ(d, "(,~hi]");
}

// Four plots go in and three parts come out, in document order; together they cover both ends,
// only a min, only a max, and a hidden plot.
TEST_F(NumberLineObject, ConfigureBuildsTheAxisAndTheVisibleIntervals)
{
    TQVKNumberLine *n = Load(QStringLiteral(
        R"(<numberline name="n"><axis labelspacing="2" min="~lo - 2" max="~hi" tickspacing="0.5"/>)"
        R"(<plot min="~lo" max="~hi" mininclude="1" minshowlabel="1" maxshowlabel="1" linecolor="clGreen"/>)"
        R"(<plot min="3" max="" minshowlabel="1" maxshowlabel="1"/>)"
        R"(<plot min="" max="4" maxinclude="1"/>)"
        R"(<plot min="1" max="2" hide="1" intervalnotation="1"/></numberline>)"));
    ASSERT_NE(n, nullptr);
    auto line = NewNumberLine();
    // The object fills whichever number line it is given, so no control has to be created for this
    // test.
    n->ConfigureControl(line.get());
    const NumberLineState s = StateOf(line.get());
    // The axis minimum is an expression, not just a variable: lo is 2, so "~lo - 2" gives 0.
    EXPECT_EQ(s.Minimum, 0);
    EXPECT_EQ(s.Maximum, 8);
    EXPECT_EQ(s.TickSpacing, 0.5);
    EXPECT_EQ(s.LabelSpacing, 2);
    EXPECT_EQ(s.AxisColor, 0x666666);
    EXPECT_EQ(s.LabelFontName, "Arial");
    EXPECT_EQ(s.TickLabelMargin, 0);
    // The hidden interval makes no part, so its brackets ask for no room.
    EXPECT_EQ(s.Height, 40);
    // The parts are indexed below, so a wrong count has to end the test here.
    ASSERT_EQ(s.Parts.size(), 3u);
    // Both ends: a band, a closed and an open end, both labels.
    const NumberLinePartState &a = s.Parts[0];
    EXPECT_EQ(a.Minimum, 2);
    EXPECT_EQ(a.Maximum, 8);
    // The checks in this test show the style numbers: 0 for a missing end, 1 for an open one and 2
    // for a closed one. This plot sets mininclude but not maxinclude, hence 2 and then 1.
    EXPECT_EQ(a.MinStyle, 2);
    EXPECT_EQ(a.MaxStyle, 1);
    EXPECT_TRUE(a.MinShowLabel && a.MaxShowLabel && a.ShowLine);
    EXPECT_EQ(a.Color, 0x008000);
    // Only a min: one point, no band, no label at the missing end.
    const NumberLinePartState &b = s.Parts[1];
    EXPECT_EQ(b.MinStyle, 1);
    EXPECT_EQ(b.MaxStyle, 0);
    EXPECT_TRUE(b.MinShowLabel);
    // The plot does ask for a label at its max, but with no value there the request is dropped.
    EXPECT_FALSE(b.MaxShowLabel);
    EXPECT_FALSE(b.ShowLine);
    // Zero here only fills the place of the missing end; it is MaxStyle 0 that tells it apart from
    // a real end at 0.
    EXPECT_EQ(b.Maximum, 0);
    // Only a max.
    const NumberLinePartState &c = s.Parts[2];
    EXPECT_EQ(c.MinStyle, 0);
    EXPECT_EQ(c.MaxStyle, 2);
    EXPECT_FALSE(c.ShowLine);
}

// A single visible interval in bracket notation is enough to add 4 to both the height and the tick
// label margin, even when another interval on the line has none.
TEST_F(NumberLineObject, BracketsMakeTheLineTallerAndMoveTheTickLabels)
{
    struct Case
    {
        const char *Plots;
        int Height;
        int Margin;
    };
    const Case cases[] = {
        {R"(<plot min="1" max="2"/>)", 40, 0},
        {R"(<plot min="1" max="2" intervalnotation="1"/>)", 44, 4},
        {R"(<plot min="1" max="2" intervalnotation="1" hide="1"/>)", 40, 0},
        {R"(<plot min="1" max="2"/><plot min="3" max="4" intervalnotation="1"/>)", 44, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Plots);
        TQVKNumberLine *n =
            Load(QStringLiteral(R"(<numberline name="n">)") + QString::fromUtf8(c.Plots) + QStringLiteral("</numberline>"));
        // A fresh line for each case keeps the height from one case out of the next.
        auto line = NewNumberLine();
        n->ConfigureControl(line.get());
        EXPECT_EQ(StateOf(line.get()).Height, c.Height);
        EXPECT_EQ(StateOf(line.get()).TickLabelMargin, c.Margin);
    }
    // Back to 40 when the document no longer asks for brackets.
    TQVKNumberLine *n = Load(QStringLiteral(R"(<numberline name="n"><plot min="1" max="2" intervalnotation="1"/></numberline>)"));
    auto line = NewNumberLine();
    n->ConfigureControl(line.get());
    // The flag is changed on the object and the same line is configured again, so the height and
    // margin have to be set back, not just raised when brackets appear.
    n->GetPlot(0)->IntervalNotation = false;
    n->ConfigureControl(line.get());
    EXPECT_EQ(StateOf(line.get()).Height, 40);
    EXPECT_EQ(StateOf(line.get()).TickLabelMargin, 0);
}

// Configuring has to remove the parts it made earlier without touching those that other code put
// on the line.
TEST_F(NumberLineObject, ReconfiguringKeepsOnlyThePartsOthersOwn)
{
    TQVKNumberLine *n = Load(QStringLiteral(R"(<numberline name="n"><plot min="1" max="2"/></numberline>)"));
    auto line = NewNumberLine();
    AddForeignPart(line.get());
    n->ConfigureControl(line.get());
    // The second run is the one that matters: if the first run's part stayed there would be three
    // parts, and if everything were cleared the foreign one would be gone.
    n->ConfigureControl(line.get());
    const NumberLineState s = StateOf(line.get());
    ASSERT_EQ(s.Parts.size(), 2u);
    // The part from AddForeignPart is recognised by its tag of -1; each comparison adds 1 or 0 to
    // the count.
    int foreign = 0;
    for (const NumberLinePartState &p : s.Parts)
        foreign += p.Tag == -1;
    EXPECT_EQ(foreign, 1);
}

// The axis settings fail one by one: an unknown name in min and a broken expression in tickspacing
// do not keep max from being set to 8.
TEST_F(NumberLineObject, AFailingAxisSettingIsLoggedAndCountsAsZero)
{
    TQVKNumberLine *n = Load(
        QStringLiteral(R"(<numberline name="n"><axis min="~nosuch" max="~hi" tickspacing="1/0+"/></numberline>)"));
    // Drops whatever loading has logged, so the checks below see only messages from configuring.
    Problem.Log.clear();
    auto line = NewNumberLine();
    ASSERT_NO_THROW(n->ConfigureControl(line.get()));
    const NumberLineState s = StateOf(line.get());
    // Zero is the fallback for the failed setting, not a value left over: a new TKVNumberLine
    // starts at -10.
    EXPECT_EQ(s.Minimum, 0);
    EXPECT_EQ(s.Maximum, 8);
    EXPECT_EQ(s.TickSpacing, 0);
    const QString log = Problem.Log.join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("Error in object n setting min"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Error in object n setting tick spacing"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("setting max"))) << log.toStdString();
}

// Unlike a bad axis setting, which is logged and replaced by 0, a bad interval end lets the
// exception out to the caller. The test does not fix its type.
TEST_F(NumberLineObject, AnIntervalEndThatFailsStopsTheConfiguration)
{
    TQVKNumberLine *n =
        Load(QStringLiteral(R"(<numberline name="n"><plot min="~nosuch" max="2"/></numberline>)"));
    auto line = NewNumberLine();
    EXPECT_ANY_THROW(n->ConfigureControl(line.get()));
}

// Follows one control from its creation, through the rich text item that takes it over, to its
// release.
TEST_F(NumberLineObject, TheControlTakesTheTextWidthAndIsConfigured)
{
    TQVKNumberLine *n =
        Load(QStringLiteral(R"(<numberline name="n"><axis min="0" max="~hi"/><plot min="1" max="2" intervalnotation="1"/></numberline>)"));
    ASSERT_TRUE(n->IsOutputObject());
    // Made without a parent, so the test owns the control until the item takes it.
    std::unique_ptr<QObject> control(n->CreateControl(nullptr, QString(), QString()));
    auto *widget = qobject_cast<QWidget *>(control.get());
    ASSERT_NE(widget, nullptr);
    // A picture: the student cannot focus or click it.
    EXPECT_FALSE(widget->isEnabled());
    EXPECT_EQ(n->GetControl(), NumberLineOfControl(control.get()));

    TQVKRVControlItemInfo item;
    // Ownership passes to the item, and release keeps the unique_ptr from deleting the control a
    // second time. From here on it is reached through item.Control().
    item.SetControl(control.release());
    n->UpdateControlItem(nullptr, &item);
    EXPECT_EQ(item.PercentWidth, 100);
    // hi is 8, so the axis expression has been worked out for the line inside the control.
    EXPECT_EQ(StateOf(NumberLineOfControl(item.Control())).Maximum, 8);
    // The widget follows the height the brackets ask for.
    EXPECT_EQ(qobject_cast<QWidget *>(item.Control())->height(), 44);

    // The object forgets a control its view has freed.
    item.FreeControl();
    EXPECT_EQ(n->GetControl(), nullptr);
}

// The object keeps the display and the print control apart, and the problem's Printing flag
// decides which of them GetControl returns.
TEST_F(NumberLineObject, PrintingMakesThePrintControl)
{
    TQVKNumberLine *n = Load(QStringLiteral(R"(<numberline name="n"/>)"));
    std::unique_ptr<QObject> display(n->CreateControl(nullptr, QString(), QString()));
    // Has to be set before the next CreateControl, which otherwise would not make the print
    // control.
    Problem.Printing = true;
    std::unique_ptr<QObject> print(n->CreateControl(nullptr, QString(), QString()));
    EXPECT_EQ(n->GetControl(), NumberLineOfControl(print.get()));
    Problem.Printing = false;
    // Creating the print control has not replaced the display one: with the flag off, the first is
    // returned again. Both are still alive here, so the pointers can be compared.
    EXPECT_EQ(n->GetControl(), NumberLineOfControl(display.get()));
}

// The counts are checked before Clear too, so that the zeros afterwards cannot come from a
// document that failed to read.
TEST_F(NumberLineObject, ClearFreesIntervalsAndLabels)
{
    TQVKNumberLine *n = Load(QStringLiteral(R"(<numberline name="n"><plot min="1" max="2"/><label text="a"/></numberline>)"));
    ASSERT_EQ(n->PlotCount(), 1);
    ASSERT_EQ(n->LabelCount(), 1);
    n->Clear();
    EXPECT_EQ(n->PlotCount(), 0);
    EXPECT_EQ(n->LabelCount(), 0);
}

// Five labels go in and two come out; a bad label costs only itself, whereas a bad interval end
// stops the configuration.
TEST_F(NumberLineObject, LabelsArePlacedAndDrawnAsOnAnXYGraph)
{
    TQVKNumberLine *n = Load(QStringLiteral(
        R"(<numberline name="n"><plot min="-5" max="-3"/>)"
        R"(<label x="~lo" y="0.5" symbols="circle" fillsymbol="1" symbolcolor="clRed" symbolbg="clRed" size="4"/>)"
        R"(<label text="top" x="50" y="100" units="graph" halign="center"/>)"
        R"(<label text="hidden" x="1" y="0" hide="1"/>)"
        R"(<label text="broken" x="~nosuch" y="0"/>)"
        R"(<label text="crossing" units="intersect" plotint1="a" plotint2="b"/></numberline>)"));
    ASSERT_NE(n, nullptr);
    ASSERT_EQ(n->LabelCount(), 5);
    Problem.Log.clear();
    auto line = NewNumberLine();
    AddForeignPart(line.get());
    // Twice: a second configuration replaces the labels instead of adding.
    n->ConfigureControl(line.get());
    n->ConfigureControl(line.get());
    const NumberLineState s = StateOf(line.get());

    // The hidden label makes nothing, the broken one is logged and left
    // out, and the interval before it is still drawn. A number line has no
    // data plots, so a label at a crossing of two has no place.
    ASSERT_EQ(s.Labels.size(), 2u);
    // One part is the interval and the other the foreign one, so replacing the labels on the
    // second run has not doubled or lost any parts.
    EXPECT_EQ(s.Parts.size(), 2u);
    const NumberLineLabelState &dot = s.Labels[0];
    // The label's x is ~lo, which is 2.
    EXPECT_EQ(dot.X, 2);
    EXPECT_EQ(dot.Y, 0.5);
    // 0 is what a label gets when it names no units; the next one asks for "graph" and gets 1.
    EXPECT_EQ(dot.Units, 0);
    EXPECT_EQ(dot.Symbol, 1);
    // Red sits in the lowest byte of this colour value, while the painted pixels checked below
    // carry it in bits 16 to 23.
    EXPECT_EQ(dot.SymbolColor, 0x0000FFu);
    const NumberLineLabelState &top = s.Labels[1];
    EXPECT_EQ(top.Text, "top");
    EXPECT_EQ(top.Units, 1);
    const QString log = Problem.Log.join(u'\n');
    EXPECT_TRUE(log.contains(QStringLiteral("Error creating graph label <broken> for graph n."))) << log.toStdString();
    // The crossing label is left out without a message, unlike the broken one.
    EXPECT_FALSE(log.contains(QStringLiteral("crossing"))) << log.toStdString();

    // The dot is painted where its values put it, above the line; the
    // same height over the interval's band is background.
    const unsigned atDot = PixelAtValue(line.get(), 2, 0.5);
    // The limits ask for a clearly red pixel rather than an exact one, which leaves room for
    // blending at the dot.
    EXPECT_GT((atDot >> 16) & 0xFF, 200u) << std::hex << atDot;
    EXPECT_LT((atDot >> 8) & 0xFF, 80u) << std::hex << atDot;
    EXPECT_LT(atDot & 0xFF, 80u) << std::hex << atDot;
    // -4 is the middle of the interval from -5 to -3. The mask drops the top byte, so only the
    // three colour channels have to be white.
    EXPECT_EQ(PixelAtValue(line.get(), -4, 0.5) & 0xFFFFFFu, 0xFFFFFFu);
    WriteNumberLinePicture(line.get(), "labels");
}
