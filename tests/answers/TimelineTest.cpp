// The time line: its cells as read and written back, what each cell shows
// once evaluated (lists spread, other cells keep their text), the grid's
// layout, the axis drawn under labelled and unlabelled periods, and the caps
// on hostile sizes.

#include "AnswerFixture.h"

#include "answers/QVKTimeline.h"
#include "answers/controls/QVKTimelineControls.h"
#include "support/WrittenXml.h"

#include <QImage>
#include <QPainter>

#include <memory>

namespace {

const QString Four = QStringLiteral("<var name=\"x\" type=\"int\"><constraint><limits><limit type=\"ge\">4</limit>"
                                    "<limit type=\"le\">4</limit></limits></constraint></var>");

bool Dark(const QImage &Image, int X, int Y) { return qGray(Image.pixel(X, Y)) < 128; }

} // namespace

class Timelines : public AnswerObjects
{
protected:
    TQVKTimeline *T() { return dynamic_cast<TQVKTimeline *>(Problem.FindObject(QStringLiteral("t"))); }
    // The timeline's control, filled as a refresh of the text fills it.
    std::unique_ptr<TQVKTimelineControl> Show()
    {
        std::unique_ptr<TQVKTimelineControl> control(
            dynamic_cast<TQVKTimelineControl *>(T()->CreateControl(nullptr, QString(), QString())));
        int baseline = 0;
        T()->UpdateControl(nullptr, control.get(), baseline);
        return control;
    }
    static QImage Picture(TQVKTimelineControl &Control)
    {
        QImage image(Control.size(), QImage::Format_ARGB32);
        image.fill(Qt::red);
        QPainter painter(&image);
        Control.PaintTo(painter);
        return image;
    }
    static QString Row(const QString &Tag, const QString &Label, const QStringList &Values)
    {
        QString xml = QStringLiteral("<%1 label=\"%2\">").arg(Tag, Label);
        for (const QString &v : Values)
            xml += QStringLiteral("<data value=\"%1\"/>").arg(v);
        return xml + QStringLiteral("</%1>").arg(Tag);
    }
};

TEST_F(Timelines, DefaultsAreThreeRowsOfFiveCellsWrittenBackInFull)
{
    Load(QStringLiteral("<TimeLine name=\"t\"/>"));
    ASSERT_TRUE(T());
    EXPECT_TRUE(T()->IsOutputObject());
    ASSERT_EQ(T()->Cells.size(), 3u);
    for (const TStringArray &row : T()->Cells)
        EXPECT_EQ(row, TStringArray(5));
    const QString written = Written(T());
    EXPECT_EQ(written, "<Timeline basewidth=\"60\" gap=\"4\" datarows=\"3\" datacols=\"5\">"
                       "<periods label=\"\"><data value=\"\"/><data value=\"\"/><data value=\"\"/><data value=\"\"/>"
                       "</periods>"
                       "<dataseries label=\"\"><data value=\"\"/><data value=\"\"/><data value=\"\"/><data value=\"\"/>"
                       "</dataseries>"
                       "<dataseries label=\"\"><data value=\"\"/><data value=\"\"/><data value=\"\"/><data value=\"\"/>"
                       "</dataseries></Timeline>");
}

TEST_F(Timelines, ChildrenFillRowsInOrderAndGrowTheGrid)
{
    struct Case
    {
        const char *Name;
        QString Xml;
        std::vector<QStringList> Cells;
    };
    const Case cases[] = {
        {"three series with datarows 2 still give four rows",
         QStringLiteral("<timeline name=\"t\" datarows=\"2\" datacols=\"2\">") +
             Row("periods", "Year", {"1"}) + Row("dataseries", "A", {"a"}) + Row("DataSeries", "B", {"b"}) +
             Row("dataseries", "C", {"c"}) + QStringLiteral("</timeline>"),
         {{"Year", "1"}, {"A", "a"}, {"B", "b"}, {"C", "c"}}},
        {"a value past a row's cells lengthens that row only",
         QStringLiteral("<timeline name=\"t\" datarows=\"2\" datacols=\"2\">") +
             Row("PERIODS", "n", {"0", "1", "2"}) + QStringLiteral("<other/></timeline>"),
         {{"n", "0", "1", "2"}, {"", ""}}},
        {"data children in any case; other children passed over",
         QStringLiteral("<timeline name=\"t\" datarows=\"1\" datacols=\"1\"><periods label=\"p\"><DATA value=\"x\"/>"
                        "<note value=\"no\"/><Data value=\"y\"/></periods></timeline>"),
         {{"p", "x", "y"}}},
        {"datarows 0 and no children: no rows at all",
         QStringLiteral("<timeline name=\"t\" datarows=\"0\"/>"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Load(c.Xml);
        ASSERT_TRUE(T());
        ASSERT_EQ(T()->Cells.size(), c.Cells.size());
        for (size_t r = 0; r < c.Cells.size(); ++r)
            EXPECT_EQ(T()->Cells[r], c.Cells[r]) << r;
        // What is written reads back the same.
        QString again = Written(T());
        Load(again.replace(QLatin1String("<Timeline"), QLatin1String("<Timeline name=\"t\"")));
        ASSERT_EQ(T()->Cells.size(), c.Cells.size());
        for (size_t r = 0; r < c.Cells.size(); ++r)
            EXPECT_EQ(T()->Cells[r], c.Cells[r]) << r;
    }
}

TEST_F(Timelines, OnlyListsAreTakenFromEvaluationOtherCellsShowTheirText)
{
    struct Case
    {
        const char *Name;
        QStringList Values;
        QStringList Shown;
    };
    const Case cases[] = {
        {"a sum stays as written", {"2+3"}, {"2+3"}},
        {"a reference shows the variable's value", {"~x"}, {"4"}},
        {"a blank cell stays blank", {""}, {""}},
        {"text that does not parse is kept", {"Jan 1"}, {"Jan 1"}},
        {"a list of three pushes the rest two cells right", {"[10, 20, 30]", "a", "b"}, {"10", "20", "30", "a", "b"}},
        {"a list in the middle", {"a", "[1, 2]", "b"}, {"a", "1", "2", "b"}},
        {"an array object spreads, a failed entry shows blank", {"~flows"}, {"5", "", "7"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Load(Four +
             QStringLiteral("<array name=\"flows\"><data expr=\"5\"/><data expr=\"1/~nosuch\"/><data expr=\"7\"/></array>") +
             QStringLiteral("<timeline name=\"t\" datarows=\"2\" datacols=\"1\">") + Row("periods", "n", c.Values) +
             QStringLiteral("</timeline>"));
        const TStringArray2D shown = T()->EvaluateCells();
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[0], QStringList{"n"} + c.Shown);
        EXPECT_EQ(shown[1], QStringList{""});
    }
}

TEST_F(Timelines, GridLayoutAxisRowAndColumnWidths)
{
    Load(Four + QStringLiteral("<timeline name=\"t\" basewidth=\"50\" gap=\"6\" datarows=\"1\" datacols=\"1\">") +
         Row("periods", "", {"0", "1", "2", "3"}) + Row("dataseries", "Payment and interest", {"[100, 200]", "~x"}) +
         QStringLiteral("</timeline>"));
    auto control = Show();
    EXPECT_FALSE(control->isEnabled());
    ASSERT_EQ(control->GridRowCount(), 3); // periods, axis, one series
    ASSERT_EQ(control->ColCount(), 5);     // label and four periods
    // The texts by text row: grid row 1 has none.
    EXPECT_EQ(control->GetCellText(1, 1), "100");
    EXPECT_EQ(control->GetCellText(1, 3), "4");
    EXPECT_EQ(control->GetCellText(2, 0), "");
    EXPECT_EQ(control->GetCellText(-1, 0), "");
    for (int c = 1; c < 5; ++c)
        EXPECT_EQ(control->ColWidth(c), 50);
    // Column 0 is as wide as the long label, more than a period column.
    EXPECT_GT(control->ColWidth(0), 100);
    int width = 0, height = 0;
    for (int c = 0; c < 5; ++c)
        width += control->ColWidth(c);
    for (int r = 0; r < 3; ++r) {
        EXPECT_GT(control->RowHeight(r), 6) << r;
        height += control->RowHeight(r);
    }
    EXPECT_EQ(control->size(), QSize(width, height));
    // A wider base width widens every period column, and the control.
    T()->BaseWidth = 80;
    int baseline = 0;
    T()->UpdateControl(nullptr, control.get(), baseline);
    EXPECT_EQ(control->ColWidth(4), 80);
    EXPECT_EQ(control->width(), width + 4 * 30);
}

TEST_F(Timelines, TheTextStylesFontIsTheCellsFont)
{
    Load(QStringLiteral("<timeline name=\"t\" datarows=\"1\" datacols=\"1\">") + Row("periods", "Year", {"1", "2"}) +
         QStringLiteral("</timeline>"));
    auto control = Show();
    const int before = control->RowHeight(0);
    QFont big(QStringLiteral("Liberation Serif"));
    big.setPointSize(control->EqFont().Size * 2);
    control->setFont(big);
    EXPECT_EQ(control->EqFont().Size, big.pointSize());
    EXPECT_EQ(control->EqFont().Name, "Liberation Serif");
    EXPECT_GT(control->RowHeight(0), before + 5);
    EXPECT_EQ(control->ColWidth(1), 60) << "period columns keep the base width";
}

TEST_F(Timelines, TicksUnderLabelledPeriodsAndADashedAxisUnderEmptyOnes)
{
    Load(QStringLiteral("<timeline name=\"t\" basewidth=\"40\" gap=\"4\" datarows=\"1\" datacols=\"1\">") +
         Row("periods", "Year", {"0", "1", "", "3", "4"}) + QStringLiteral("</timeline>"));
    auto control = Show();
    ASSERT_EQ(control->ColCount(), 6);
    const QImage image = Picture(*control);
    // Nothing is left unpainted.
    for (int x = 0; x < image.width(); ++x)
        ASSERT_NE(image.pixel(x, image.height() - 1), qRgb(255, 0, 0));
    const QRect label = control->CellRect(0, 1);
    for (int x = label.left(); x <= label.right(); ++x)
        EXPECT_FALSE(Dark(image, x, label.center().y())) << "column 0 of the axis row stays empty";
    for (int c = 1; c < 6; ++c) {
        SCOPED_TRACE(c);
        const QRect r = control->CellRect(c, 1);
        const int y1 = r.top() + 2, y2 = r.top() + r.height() - 2, ym = (y1 + y2) / 2;
        const int middle = r.left() + r.width() / 2;
        const bool labelled = c != 3;
        // The tick: at the middle, above and below the axis.
        EXPECT_EQ(Dark(image, middle, y1), labelled);
        EXPECT_EQ(Dark(image, middle, y2 - 1), labelled);
        EXPECT_FALSE(Dark(image, middle, y1 - 1));
        EXPECT_FALSE(Dark(image, middle + 5, y1));
        // The axis: three rows, from the first column's middle to the last
        // column's middle.
        int dark = 0;
        for (int x = r.left(); x <= r.right(); ++x)
            dark += Dark(image, x, ym);
        for (int dy : {-1, 1})
            EXPECT_EQ(Dark(image, middle + 3, ym + dy), Dark(image, middle + 3, ym)) << dy;
        EXPECT_FALSE(Dark(image, middle + 3, ym - 2));
        EXPECT_FALSE(Dark(image, middle + 3, ym + 2));
        if (c == 1) {
            EXPECT_FALSE(Dark(image, r.left() + 2, ym));
            EXPECT_TRUE(Dark(image, r.right(), ym));
        } else if (c == 5) {
            EXPECT_TRUE(Dark(image, r.left(), ym));
            EXPECT_FALSE(Dark(image, r.right() - 2, ym));
        } else if (labelled) {
            EXPECT_EQ(dark, r.width()) << "a whole solid piece";
        } else {
            EXPECT_GT(dark, r.width() / 4) << "a dashed piece";
            EXPECT_LT(dark, r.width() - 4) << "a dashed piece has gaps";
        }
        // The period's value is centred above its tick.
        const QRect above = control->CellRect(c, 0);
        if (labelled) {
            int lo = above.right(), hi = above.left();
            for (int y = above.top(); y <= above.bottom(); ++y)
                for (int x = above.left(); x <= above.right(); ++x)
                    if (Dark(image, x, y)) {
                        lo = std::min(lo, x);
                        hi = std::max(hi, x);
                    }
            ASSERT_LE(lo, hi) << "the label is drawn";
            EXPECT_LE(std::abs((lo + hi) / 2 - middle), 2);
        }
    }
}

TEST_F(Timelines, HostileSizesAreCappedAndLogged)
{
    struct Case
    {
        const char *Name;
        QString Xml;
    };
    QString longRow = QStringLiteral("<periods label=\"p\">");
    for (int i = 0; i < 1000; ++i)
        longRow += QStringLiteral("<data value=\"1\"/>");
    longRow += QStringLiteral("</periods>");
    QString manySeries;
    for (int i = 0; i < 1000; ++i)
        manySeries += QStringLiteral("<dataseries label=\"s\"/>");
    const Case cases[] = {
        {"a million rows and cells", QStringLiteral("<timeline name=\"t\" datarows=\"1000000\" datacols=\"1000000\"/>")},
        {"a thousand values in a row", QStringLiteral("<timeline name=\"t\">") + longRow + QStringLiteral("</timeline>")},
        {"a thousand series", QStringLiteral("<timeline name=\"t\">") + manySeries + QStringLiteral("</timeline>")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Load(c.Xml);
        ASSERT_TRUE(T());
        ASSERT_TRUE(Problem.LoadMessages);
        EXPECT_TRUE(Problem.LoadMessages->join('\n').contains(QLatin1String("Time line t keeps at most")));
        EXPECT_LE(T()->Cells.size(), size_t(MaxTimelineRows));
        for (const TStringArray &row : T()->Cells)
            EXPECT_LE(row.size(), MaxTimelineCells);
        EXPECT_LE(T()->DataRows, MaxTimelineRows);
        EXPECT_LE(T()->DataCols, MaxTimelineCells);
    }
    // A list of a hundred thousand values (the most an expression makes) fills a row up to its cap and no further,
    // and huge widths are held: the control stays of a bounded size.
    Load(QStringLiteral("<timeline name=\"t\" basewidth=\"100000000\" gap=\"100000000\" datarows=\"1\" "
                        "datacols=\"1\"><periods label=\"p\"><data value=\"FillArray(100000, 1, 1)\"/></periods></timeline>"));
    ASSERT_EQ(T()->EvaluateCells().at(0).size(), MaxTimelineCells);
    auto control = Show();
    EXPECT_EQ(control->ColCount(), MaxTimelineCells);
    EXPECT_LE(control->width(), MaxTimelineCells * TQVKTimelineControl::MaxColumnWidth);
    EXPECT_LE(control->height(), 2 * (TQVKTimelineControl::MaxGap + 100));
}

TEST_F(Timelines, NoRowsGiveAnEmptyOneByOneControl)
{
    Load(QStringLiteral("<timeline name=\"t\" datarows=\"0\" datacols=\"0\"/>"));
    auto control = Show();
    EXPECT_EQ(control->size(), QSize(1, 1));
    EXPECT_EQ(control->GridRowCount(), 0);
    EXPECT_EQ(control->ColCount(), 0);
    const QImage image = Picture(*control);
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
}
