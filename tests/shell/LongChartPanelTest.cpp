// A bar chart of 1,000 bars (25,000 pixels wide) in the real panel: the
// page shows it at its full bar width, painted tile by tile only where the
// page shows it, its frame scrolls sideways to every bar, and the printout
// shows every bar.
#include "graphs/ChartWidget.h"
#include "graphs/KVBarChart.h"
#include "page/QVKFramePanel.h"
#include "problem/QVKProblem.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKPrinter.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyScript.h"
#include "support/ScriptedPresenter.h"

#include <poppler/qt6/poppler-qt6.h>

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

class LongChartPanel : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartLedgerly(); }
    void SetUp() override
    {
        Panel = std::make_unique<TQVKProblemPanel>();
        Panel->LoadFile(QStringLiteral(LEDGERLY_TEST_DATA "/graphs/thousand-bars.qvk"), false, false);
        ASSERT_TRUE(Panel->Problem());
        Panel->Form()->resize(800, 500);
        Panel->Form()->show();
        Panel->Form()->activateWindow();
        Settle();
        const QList<TKVChartWidget *> charts = Panel->Form()->findChildren<TKVChartWidget *>();
        ASSERT_EQ(charts.size(), 1);
        Widget = charts.front();
        Chart = qobject_cast<TKVBarChart *>(Widget->Graph());
        ASSERT_TRUE(Chart);
    }
    void TearDown() override
    {
        Panel.reset();
        Settle();
    }

    TScriptedPresenter Presenter;
    std::unique_ptr<TQVKProblemPanel> Panel;
    TKVChartWidget *Widget = nullptr;
    TKVBarChart *Chart = nullptr;
};

} // namespace

TEST_F(LongChartPanel, ThePageShowsTheBarsWholePaintingOnlyWhatItShows)
{
    ASSERT_EQ(Chart->VisibleCount(), 1000);
    EXPECT_EQ(Chart->PlotRect.Width(), 25000);
    EXPECT_EQ(Widget->width(), Chart->Width());
    std::vector<QRect> painted;
    Chart->OnPaintArea = [&](const QRect &A) { painted.push_back(A); };
    // The page resized, as a person drags the window's corner: it is laid
    // out and painted again.
    Panel->Form()->resize(820, 520);
    Settle();
    const QImage shot = Panel->Form()->grab().toImage();
    const QRect shown = Widget->visibleRegion().boundingRect();
    ASSERT_FALSE(shown.isEmpty());
    ASSERT_LT(shown.width(), 1000);
    ASSERT_FALSE(painted.empty());
    for (const QRect &r : painted) {
        EXPECT_LE(r.width(), TKVGraphWidget::WindowTileSide);
        EXPECT_LE(r.height(), TKVGraphWidget::WindowTileSide);
        // Tiles start on even pixels: a pixel more on the left or top.
        EXPECT_TRUE(shown.adjusted(-1, -1, 0, 0).contains(r))
            << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    }
    EXPECT_TRUE(Chart->Buffer().isEmpty()) << "the whole picture was kept";
    // Just above the value axis every bar is coloured: in a row there, the
    // bars shown are 20 pixels of colour inside their frames, less one as
    // rounding falls, every tenth blue.
    const QPoint base = Widget->mapTo(Panel->Form(), QPoint(0, Chart->PlotRect.Bottom - 3));
    ASSERT_TRUE(shot.rect().contains(QPoint(0, base.y())));
    std::vector<int> runs;
    int blue = 0;
    for (int x = 0, run = 0; x <= shot.width(); ++x) {
        const QRgb c = x < shot.width() ? shot.pixel(x, base.y()) : 0;
        const bool coloured = c == qRgb(255, 0, 0) || c == qRgb(0, 0, 255);
        blue += c == qRgb(0, 0, 255) ? 1 : 0;
        if (coloured) {
            ++run;
        } else if (run) {
            runs.push_back(run);
            run = 0;
        }
    }
    ASSERT_GE(runs.size(), 20u);
    runs.pop_back(); // the last may be cut by the page's edge
    for (int r : runs)
        EXPECT_NEAR(r, 19, 1);
    EXPECT_GE(blue, 19 * int(runs.size() / 10));
    shot.save(QDir(QString::fromStdString(::testing::TempDir())).filePath(QStringLiteral("long-chart-page-shown.png")));
}

// The frame scrolls sideways to the chart's far end (its bar, Shift with
// the wheel) and makes room for the bar below the chart; at the start, the
// middle and the end of the range the page shows that part of the chart.
TEST_F(LongChartPanel, TheFrameScrollsSidewaysToEveryBar)
{
    TQVKFramePanel *panel = nullptr;
    for (QWidget *w = Widget; w && !panel; w = w->parentWidget())
        panel = qobject_cast<TQVKFramePanel *>(w);
    ASSERT_TRUE(panel);
    TRVView *view = panel->View();
    QScrollBar *bar = view->horizontalScrollBar();
    ASSERT_TRUE(panel->HasHorizontalRange());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->maximum(), view->ScrollWidth() - view->viewport()->width());
    EXPECT_GE(view->ScrollWidth(), Chart->Width());
    EXPECT_EQ(panel->ContentHeight(),
              view->DocumentHeight() + 4 + panel->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // The whole chart is in view from top to bottom, above the bar.
    const QRect chartInView(Widget->mapTo(view->viewport(), QPoint(0, 0)), Widget->size());
    EXPECT_LE(chartInView.bottom(), view->viewport()->rect().bottom());

    const int chartLeft = Widget->x() + bar->value(); // in the text, unscrolled
    // Shift with the wheel moves sideways.
    QWheelEvent wheel(QPointF(50, 50), view->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &wheel);
    EXPECT_GT(bar->value(), 0);

    const QDir temp(QString::fromStdString(::testing::TempDir()));
    for (const auto &[name, value] :
         {std::pair{"start", 0}, std::pair{"middle", bar->maximum() / 2}, std::pair{"end", bar->maximum()}}) {
        SCOPED_TRACE(name);
        bar->setValue(value);
        Settle();
        const QRect shown = Widget->visibleRegion().boundingRect();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_EQ(shown.left(), std::max(0, value - chartLeft));
        Panel->Form()->grab().save(temp.filePath(QStringLiteral("long-chart-scrolled-%1.png").arg(name)));
        if (value == bar->maximum()) {
            EXPECT_EQ(shown.right(), Widget->width() - 1) << "the last bar is in view";
        }
    }
}

TEST_F(LongChartPanel, ThePrintedPageShowsTheChart)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
    TQVKPrinter &printer = Panel->Printer();
    printer.SetDevice(TPrintDevice::CreatePdf(pdf));
    printer.SetLandscape(true);
    printer.ShowPrintDialog = false;
    printer.SetProblem(Panel->Problem());
    printer.PrintProblem();
    auto doc = Poppler::Document::load(pdf);
    ASSERT_TRUE(doc);
    ASSERT_GE(doc->numPages(), 1);
    // Scaled onto the page, the bars' edges blend: count what is nearly
    // red, and nearly blue (every tenth bar, the last one too).
    const auto count = [](const QImage &Page, bool Blue) {
        int n = 0;
        for (int y = 0; y < Page.height(); ++y)
            for (int x = 0; x < Page.width(); ++x) {
                const QRgb c = Page.pixel(x, y);
                const int main = Blue ? qBlue(c) : qRed(c), other = Blue ? qRed(c) : qBlue(c);
                n += main > 200 && qGreen(c) < 60 && other < 60 ? 1 : 0;
            }
        return n;
    };
    const QImage first = doc->page(0)->renderToImage(72, 72);
    ASSERT_FALSE(first.isNull());
    const int firstRed = count(first, false);
    EXPECT_GT(firstRed, 1000) << "no bars on the page";
    first.save(QDir(QString::fromStdString(::testing::TempDir())).filePath(QStringLiteral("long-chart-page.png")));
    // The chart is not cut at the page's edge: it goes on in bands, page
    // after page, as red as the first page all the way.
    ASSERT_GE(doc->numPages(), 5);
    int red = 0, blue = 0;
    for (int i = 0; i < doc->numPages(); ++i) {
        const QImage page = doc->page(i)->renderToImage(72, 72);
        red += count(page, false);
        blue += count(page, true);
        if (i == doc->numPages() / 2 || i == doc->numPages() - 1)
            page.save(QDir(QString::fromStdString(::testing::TempDir()))
                          .filePath(QStringLiteral("long-chart-page-%1.png").arg(i + 1)));
    }
    EXPECT_GT(red, firstRed * (doc->numPages() - 2));
    // Nine red bars to a blue one, of the same heights on average.
    EXPECT_NEAR(double(red) / std::max(1, blue), 9.0, 2.5);
}
