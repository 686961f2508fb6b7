// A bar chart of 1,000 bars (25,000 pixels wide) in the real panel: the
// page shows it at its full bar width, painted tile by tile only where the
// page shows it, and the printed page shows the chart.
#include "graphs/ChartWidget.h"
#include "graphs/KVBarChart.h"
#include "problem/QVKProblem.h"
#include "shell/LedgerlyStartup.h"
#include "shell/QVKPrinter.h"
#include "shell/QVKProblemPanel.h"
#include "support/KeyScript.h"
#include "support/ScriptedPresenter.h"

#include <poppler/qt6/poppler-qt6.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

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
    const QImage page = doc->page(0)->renderToImage(72, 72);
    ASSERT_FALSE(page.isNull());
    // Scaled onto the page, the bars' edges blend: count what is nearly red.
    int red = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb c = page.pixel(x, y);
            red += qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60 ? 1 : 0;
        }
    EXPECT_GT(red, 1000) << "no bars on the page";
    page.save(QDir(QString::fromStdString(::testing::TempDir())).filePath(QStringLiteral("long-chart-page.png")));
}
