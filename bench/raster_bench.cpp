// Speed of the raster layer on the shapes a graph paints, each measured
// beside QPainter (antialiasing on) drawing the same shapes on a QImage of
// the same size in the same run: 100 antialiased ellipses filled as
// polygons, 100 antialiased thick polylines of 50 points, 1,000 one-pixel
// stippled lines, and a flood fill of a 300 x 300 region (QPainter has no
// flood fill; its figure is the same area filled as a rectangle, the lower
// bound of any fill). Every iteration clears the picture first, on both
// sides.
//
// The "allocs" counter is the number of heap allocations per iteration after
// a warm-up iteration; the raster layer's goal is zero.
//
// The same shapes are filled at every iteration, so fills here keep no
// coverage between them (Bitmap32::setFillCoverageKept(false)): the figures
// are the scan itself, not a repaint of what was kept.

#include "platform/paint/Bitmap32.h"
#include "platform/paint/Polygon32.h"

#include <QImage>
#include <QPainter>
#include <QPen>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>
#include <random>
#include <vector>

namespace {
std::atomic<long> g_allocations{0};
}

void *operator new(std::size_t N)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(N ? N : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void *P) noexcept
{
    std::free(P);
}
void operator delete(void *P, std::size_t) noexcept
{
    std::free(P);
}

namespace {

constexpr int Size = 320;

struct Shapes
{
    std::vector<std::vector<QPointF>> ellipses;
    std::vector<Color32> ellipseColors;
    std::vector<std::vector<QPointF>> polylines;
    std::vector<double> widths;
    std::vector<QLineF> lines;
};

const Shapes &shapes()
{
    static const Shapes s = [] {
        Shapes r;
        std::mt19937 rng(27);
        std::uniform_real_distribution<double> pos(0, Size), rad(4, 60), unit(0, 1);
        for (int i = 0; i < 100; ++i) {
            const double cx = pos(rng), cy = pos(rng), rx = rad(rng), ry = rad(rng);
            std::vector<QPointF> e;
            for (int k = 0; k < 64; ++k) {
                const double a = k * 2 * std::numbers::pi / 64;
                e.emplace_back(cx + rx * std::cos(a), cy + ry * std::sin(a));
            }
            r.ellipses.push_back(std::move(e));
            r.ellipseColors.push_back(color32(int(unit(rng) * 255), int(unit(rng) * 255), int(unit(rng) * 255), 0xC0));
        }
        for (int i = 0; i < 100; ++i) {
            std::vector<QPointF> p;
            double x = pos(rng), y = pos(rng);
            for (int k = 0; k < 50; ++k) {
                p.emplace_back(x, y);
                x = std::clamp(x + (unit(rng) - 0.5) * 40, 0.0, double(Size));
                y = std::clamp(y + (unit(rng) - 0.5) * 40, 0.0, double(Size));
            }
            r.polylines.push_back(std::move(p));
            r.widths.push_back(1.5 + unit(rng) * 2.5);
        }
        for (int i = 0; i < 1000; ++i)
            r.lines.emplace_back(std::round(pos(rng)), std::round(pos(rng)), std::round(pos(rng)), std::round(pos(rng)));
        return r;
    }();
    return s;
}

// Dashes of six pixels on, six off.
std::vector<Color32> dashPattern(Color32 C)
{
    std::vector<Color32> p(12, 0x00FFFFFFu);
    std::fill(p.begin(), p.begin() + 6, C);
    return p;
}

template <class Draw>
void runCounted(benchmark::State &State, Draw &&DrawOnce)
{
    Bitmap32::setFillCoverageKept(false);
    DrawOnce(); // warm-up: scratch buffers reach their size
    const long before = g_allocations.load();
    long iterations = 0;
    for (auto _ : State) {
        DrawOnce();
        ++iterations;
    }
    State.counters["allocs"] = iterations ? double(g_allocations.load() - before) / double(iterations) : 0.0;
    Bitmap32::setFillCoverageKept(true);
}

// ------------------------------------------------------------- Bitmap32

void Bitmap32Ellipses(benchmark::State &State)
{
    const Shapes &s = shapes();
    Bitmap32 b(Size, Size);
    runCounted(State, [&] {
        b.clear(0xFFFFFFFFu);
        for (std::size_t i = 0; i < s.ellipses.size(); ++i)
            b.fillPolygon(s.ellipses[i], s.ellipseColors[i], Bitmap32::FillRule::NonZero, true);
        benchmark::DoNotOptimize(b.bits());
    });
}

void Bitmap32ThickPolylines(benchmark::State &State)
{
    const Shapes &s = shapes();
    Bitmap32 b(Size, Size);
    Polygon32 path, outline, band;
    path.setClosed(false);
    runCounted(State, [&] {
        b.clear(0xFFFFFFFFu);
        for (std::size_t i = 0; i < s.polylines.size(); ++i) {
            path.clear();
            path.addContour(s.polylines[i]);
            path.outline(outline);
            outline.grow(s.widths[i], band);
            b.fillPolygon(band, 0xFF2040A0u, Bitmap32::FillRule::NonZero, true);
        }
        benchmark::DoNotOptimize(b.bits());
    });
}

void Bitmap32StippledLines(benchmark::State &State)
{
    const Shapes &s = shapes();
    Bitmap32 b(Size, Size);
    const std::vector<Color32> dash = dashPattern(0xFF000000u);
    b.setStipple(dash);
    runCounted(State, [&] {
        b.clear(0xFFFFFFFFu);
        for (const QLineF &l : s.lines) {
            b.resetStipple();
            b.lineStippled(l.x1(), l.y1(), l.x2(), l.y2(), true);
        }
        benchmark::DoNotOptimize(b.bits());
    });
}

void Bitmap32FloodFill(benchmark::State &State)
{
    Bitmap32 b(Size, Size);
    b.clear(0x00010101u);
    b.frameRect(9, 9, 311, 311, 0xFFFEFEFEu); // encloses 300 x 300
    Color32 surface = 0x00010101u, fill = 0x00FF0000u;
    runCounted(State, [&] {
        b.floodFill(160, 160, surface, fill);
        std::swap(surface, fill);
        benchmark::DoNotOptimize(b.bits());
    });
}

// -------------------------------------------------------------- QPainter

QImage image()
{
    return QImage(Size, Size, QImage::Format_ARGB32);
}

// Cleared on the calling thread, as Bitmap32::clear does (QImage::fill may
// hand large images to Qt's thread pool, which would blur the comparison).
void clearWhite(QImage &Img)
{
    auto *p = reinterpret_cast<quint32 *>(Img.bits());
    std::fill(p, p + std::size_t(Img.width()) * std::size_t(Img.height()), 0xFFFFFFFFu);
}

void QPainterEllipses(benchmark::State &State)
{
    const Shapes &s = shapes();
    QImage img = image();
    runCounted(State, [&] {
        clearWhite(img);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (std::size_t i = 0; i < s.ellipses.size(); ++i) {
            p.setBrush(QColor::fromRgba(s.ellipseColors[i]));
            p.drawPolygon(s.ellipses[i].data(), int(s.ellipses[i].size()), Qt::WindingFill);
        }
    });
}

void QPainterThickPolylines(benchmark::State &State)
{
    const Shapes &s = shapes();
    QImage img = image();
    runCounted(State, [&] {
        clearWhite(img);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        for (std::size_t i = 0; i < s.polylines.size(); ++i) {
            p.setPen(QPen(QColor(0x20, 0x40, 0xA0), s.widths[i], Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            p.drawPolyline(s.polylines[i].data(), int(s.polylines[i].size()));
        }
    });
}

void QPainterStippledLines(benchmark::State &State)
{
    const Shapes &s = shapes();
    QImage img = image();
    QPen pen(Qt::black, 1);
    pen.setDashPattern({6, 6});
    pen.setCapStyle(Qt::FlatCap);
    runCounted(State, [&] {
        clearWhite(img);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(pen);
        for (const QLineF &l : s.lines)
            p.drawLine(l);
    });
}

void QPainterFillRegion(benchmark::State &State)
{
    QImage img = image();
    img.fill(QColor(1, 1, 1, 0));
    bool red = true;
    runCounted(State, [&] {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(QRect(10, 10, 300, 300), red ? QColor(255, 0, 0, 0) : QColor(1, 1, 1, 0));
        red = !red;
    });
}

} // namespace

BENCHMARK(Bitmap32Ellipses)->Unit(benchmark::kMicrosecond);
BENCHMARK(QPainterEllipses)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bitmap32ThickPolylines)->Unit(benchmark::kMicrosecond);
BENCHMARK(QPainterThickPolylines)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bitmap32StippledLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(QPainterStippledLines)->Unit(benchmark::kMicrosecond);
BENCHMARK(Bitmap32FloodFill)->Unit(benchmark::kMicrosecond);
BENCHMARK(QPainterFillRegion)->Unit(benchmark::kMicrosecond);
