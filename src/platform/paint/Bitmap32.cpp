#include "platform/paint/Bitmap32.h"

#include "platform/paint/Polygon32.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// x / 255 rounded, for x up to 255 * 255 + 255 * 255.
inline std::uint32_t div255(std::uint32_t X)
{
    X += 128;
    return (X + (X >> 8)) >> 8;
}

// Src over an opaque Dst with alpha A (1..254): two channels at a time.
inline Color32 lerpOpaque(Color32 Dst, Color32 Src, std::uint32_t A)
{
    const std::uint32_t ia = 255 - A;
    std::uint32_t rb = (Src & 0xFF00FFu) * A + (Dst & 0xFF00FFu) * ia + 0x800080u;
    rb = ((rb + ((rb >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
    std::uint32_t g = ((Src >> 8) & 0xFFu) * A + ((Dst >> 8) & 0xFFu) * ia + 0x80u;
    g = ((g + (g >> 8)) >> 8) & 0xFFu;
    return 0xFF000000u | rb | (g << 8);
}

struct Edge
{
    double yTop, yBot, xTop, dxdy;
    int dir;
};

// An edge crossing the current sub-row: where, which way, and which edge
// (an index into the bucketed edges) to step it on by.
struct Crossing
{
    double x;
    int dir;
    int edge;
};

// The first index from X on (below W) whose pixel is not C, or W.
inline int runEnd(const Color32 *Row, int X, int W, Color32 C)
{
#ifdef __SSE2__
    const __m128i c = _mm_set1_epi32(int(C));
    while (X + 8 <= W) {
        const __m128i a = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(Row + X)), c);
        const __m128i b = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i *>(Row + X + 4)), c);
        const int mask = _mm_movemask_ps(_mm_castsi128_ps(a)) | (_mm_movemask_ps(_mm_castsi128_ps(b)) << 4);
        if (mask != 0xFF)
            return X + __builtin_ctz(unsigned(~mask));
        X += 8;
    }
#endif
    while (X < W && Row[X] == C)
        ++X;
    return X;
}

struct FloodSpan
{
    int y, xl, xr, dy;
};

// Working storage of the fills and the flood fill; it only grows.
// The coverage of antialiased fills, by their exact edges, rule and clip.
// Entries live in flat arrays (no allocation per fill once they have
// grown), found through an open-addressed table of indices by hash.
class CoverageCache
{
public:
    struct Entry
    {
        std::uint64_t hash;
        std::size_t edgeBegin, edgeCount; // the key's edges in m_edges
        std::size_t rowBegin;             // rows in m_rows, rowBot - rowTop of them
        int rule, width, rowTop, rowBot;
        QRect clip;
    };
    struct Row
    {
        int minX;             // first pixel kept
        int count;            // pixels kept from minX on
        std::size_t coverAt;  // where they start in m_cover
    };

    bool enabled = true;

    // The entry for this fill, or null.
    const Entry *find(std::uint64_t Hash, const std::vector<Edge> &Edges, int Rule, int Width, const QRect &Clip) const
    {
        if (m_slots.empty())
            return nullptr;
        for (std::size_t i = Hash & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            const int at = m_slots[i];
            if (at < 0)
                return nullptr;
            const Entry &e = m_entries[std::size_t(at)];
            if (e.hash == Hash && e.rule == Rule && e.width == Width && e.clip == Clip && e.edgeCount == Edges.size() &&
                std::equal(Edges.begin(), Edges.end(), m_edges.begin() + std::ptrdiff_t(e.edgeBegin), sameEdge))
                return &e;
        }
    }
    const Row *rows(const Entry &E) const { return m_rows.data() + E.rowBegin; }
    const std::uint16_t *cover() const { return m_cover.data(); }

    // Starts keeping a new fill (dropping everything first when full); its
    // rows follow with addRow, in order.
    void begin(std::uint64_t Hash, const std::vector<Edge> &Edges, int Rule, int Width, const QRect &Clip, int RowTop,
               int RowBot)
    {
        const std::size_t bytes = m_edges.size() * sizeof(Edge) + m_cover.size() * 2 + m_rows.size() * sizeof(Row);
        if (bytes + Edges.size() * sizeof(Edge) > MaxBytes || m_entries.size() >= MaxEntries)
            clear();
        if (m_slots.empty())
            m_slots.assign(2 * MaxEntries, -1);
        Entry e{Hash, m_edges.size(), Edges.size(), m_rows.size(), Rule, Width, RowTop, RowBot, Clip};
        m_edges.insert(m_edges.end(), Edges.begin(), Edges.end());
        m_entries.push_back(e);
    }
    // The row's coverage from MinX on; Count 0 for a row with nothing.
    std::uint16_t *addRow(int MinX, int Count)
    {
        m_rows.push_back({MinX, Count, m_cover.size()});
        m_cover.resize(m_cover.size() + std::size_t(Count));
        return m_cover.data() + (m_cover.size() - std::size_t(Count));
    }
    // The fill is complete: it can be found from now on.
    void commit()
    {
        if (m_cover.size() * 2 > MaxBytes) {
            clear();
            return;
        }
        const Entry &e = m_entries.back();
        std::size_t i = e.hash & (m_slots.size() - 1);
        while (m_slots[i] >= 0)
            i = (i + 1) & (m_slots.size() - 1);
        m_slots[i] = int(m_entries.size() - 1);
    }
    void clear()
    {
        m_entries.clear();
        m_edges.clear();
        m_rows.clear();
        m_cover.clear();
        std::fill(m_slots.begin(), m_slots.end(), -1);
    }

    static std::uint64_t hashOf(const std::vector<Edge> &Edges)
    {
        std::uint64_t h = 0x9E3779B97F4A7C15ull ^ Edges.size();
        auto mix = [&h](std::uint64_t V) {
            h ^= V;
            h *= 0xFF51AFD7ED558CCDull;
            h ^= h >> 32;
        };
        for (const Edge &e : Edges) {
            mix(std::bit_cast<std::uint64_t>(e.yTop));
            mix(std::bit_cast<std::uint64_t>(e.yBot));
            mix(std::bit_cast<std::uint64_t>(e.xTop));
            mix(std::bit_cast<std::uint64_t>(e.dxdy) + std::uint64_t(e.dir));
        }
        return h;
    }

private:
    // The same bits: a fill is replayed only for the very same outline.
    static bool sameEdge(const Edge &A, const Edge &B)
    {
        return std::bit_cast<std::uint64_t>(A.yTop) == std::bit_cast<std::uint64_t>(B.yTop) &&
               std::bit_cast<std::uint64_t>(A.yBot) == std::bit_cast<std::uint64_t>(B.yBot) &&
               std::bit_cast<std::uint64_t>(A.xTop) == std::bit_cast<std::uint64_t>(B.xTop) &&
               std::bit_cast<std::uint64_t>(A.dxdy) == std::bit_cast<std::uint64_t>(B.dxdy) && A.dir == B.dir;
    }

    static constexpr std::size_t MaxBytes = 4u << 20;
    static constexpr std::size_t MaxEntries = 4096; // the table has twice as many slots
    std::vector<Entry> m_entries;
    std::vector<Edge> m_edges;
    std::vector<Row> m_rows;
    std::vector<std::uint16_t> m_cover;
    std::vector<int> m_slots;
};

struct Scratch
{
    CoverageCache coverage;
    std::vector<Edge> edges;
    // The edges that cross at least one sub-row, grouped by the first
    // sub-row they cross; bucket[k] is where group k starts.
    std::vector<Edge> bucketed;
    std::vector<int> bucket;
    std::vector<int> firstSub;
    std::vector<Crossing> crossings;
    std::vector<Crossing> sortSpare; // the merge sort's second half of memory
    std::vector<int> area, delta;
    std::vector<FloodSpan> spans;
};

// Sorts V by x, keeping the order of equal crossings, with Spare as the
// merge buffer: std::stable_sort would allocate a buffer of its own on every
// call, and a thick polyline's many crossing edges call this on every row.
void stableSortCrossings(std::vector<Crossing> &V, std::vector<Crossing> &Spare)
{
    const std::size_t n = V.size();
    const auto byX = [](const Crossing &A, const Crossing &B) { return A.x < B.x; };
    constexpr std::size_t run = 16;
    for (std::size_t i = 0; i < n; i += run) {
        const auto b = V.begin() + std::ptrdiff_t(i);
        const auto e = V.begin() + std::ptrdiff_t(std::min(n, i + run));
        for (auto it = b + 1; it < e; ++it) {
            const Crossing c = *it;
            auto j = it;
            for (; j > b && c.x < (j - 1)->x; --j)
                *j = *(j - 1);
            *j = c;
        }
    }
    if (n <= run)
        return;
    Spare.resize(n);
    Crossing *from = V.data(), *to = Spare.data();
    for (std::size_t width = run; width < n; width *= 2) {
        for (std::size_t lo = 0; lo < n; lo += 2 * width) {
            const std::size_t mid = std::min(n, lo + width), hi = std::min(n, lo + 2 * width);
            std::merge(from + lo, from + mid, from + mid, from + hi, to + lo, byX);
        }
        std::swap(from, to);
    }
    if (from != V.data())
        std::copy(from, from + n, V.data());
}

Scratch &scratch()
{
    thread_local Scratch s;
    return s;
}

void addEdges(std::vector<Edge> &Edges, std::span<const QPointF> Pts)
{
    const std::size_t n = Pts.size();
    if (n < 2)
        return;
    for (std::size_t i = 0; i < n; ++i) {
        const QPointF a = Pts[i], b = Pts[(i + 1) % n];
        if (a.y() == b.y() || !std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x())
            || !std::isfinite(b.y()))
            continue;
        Edge e;
        if (a.y() < b.y()) {
            e = {a.y(), b.y(), a.x(), 0, 1};
        } else {
            e = {b.y(), a.y(), b.x(), 0, -1};
        }
        e.dxdy = (b.x() - a.x()) / (b.y() - a.y());
        Edges.push_back(e);
    }
}

Color32 blendTranslucent(Color32 Dst, Color32 Src, std::uint32_t A);

// Src (its own alpha ignored) laid over Dst with alpha A, 1..254.
inline Color32 blendInline(Color32 Dst, Color32 Src, std::uint32_t A)
{
    Src &= 0xFFFFFFu;
    const std::uint32_t da = Dst >> 24;
    if (da == 255)
        return lerpOpaque(Dst, Src, A);
    if (da == 0)
        return (A << 24) | Src;
    return blendTranslucent(Dst, Src, A);
}

} // namespace

Color32 blendColor32(Color32 Dst, Color32 Src, int Alpha)
{
    if (Alpha <= 0)
        return Dst;
    if (Alpha >= 255)
        return Src | 0xFF000000u;
    return blendInline(Dst, Src, std::uint32_t(Alpha));
}

namespace {

Color32 blendTranslucent(Color32 Dst, Color32 Src, std::uint32_t a)
{
    const std::uint32_t da = Dst >> 24;
    // Weights of source and destination, both scaled by 255.
    const std::uint32_t ws = a * 255, wd = da * (255 - a), sum = ws + wd;
    auto mix = [&](int Shift) {
        const std::uint32_t s = (Src >> Shift) & 0xFF, d = (Dst >> Shift) & 0xFF;
        return ((s * ws + d * wd + sum / 2) / sum) << Shift;
    };
    return (div255(sum) << 24) | mix(16) | mix(8) | mix(0);
}

} // namespace

Fixed realToFixed(double V)
{
    const double f = std::nearbyint(V * 65536.0);
    if (f >= 2147483647.0)
        return 2147483647;
    if (f <= -2147483648.0)
        return -2147483647 - 1;
    return Fixed(f);
}

Bitmap32::Bitmap32(int Width, int Height) { setSize(Width, Height); }

void Bitmap32::setSize(int Width, int Height)
{
    m_width = std::max(0, Width);
    m_height = std::max(0, Height);
    m_pixels.assign(std::size_t(m_width) * std::size_t(m_height), 0u);
}

Color32 Bitmap32::pixelChecked(int X, int Y) const
{
    if (X < 0 || Y < 0 || X >= m_width || Y >= m_height)
        return 0;
    return pixel(X, Y);
}

void Bitmap32::setPixelChecked(int X, int Y, Color32 C)
{
    if (X < 0 || Y < 0 || X >= m_width || Y >= m_height)
        return;
    setPixel(X, Y, C);
}

void Bitmap32::blendPixel(int X, int Y, Color32 C)
{
    if (X < 0 || Y < 0 || X >= m_width || Y >= m_height)
        return;
    Color32 &p = scanLine(Y)[X];
    p = blendColor32(p, C, alphaOf(C));
}

QImage Bitmap32::image()
{
    if (isEmpty())
        return QImage();
    return QImage(reinterpret_cast<uchar *>(m_pixels.data()), m_width, m_height, m_width * 4, QImage::Format_ARGB32);
}

QImage Bitmap32::toImage() const
{
    if (isEmpty())
        return QImage();
    QImage img(m_width, m_height, QImage::Format_ARGB32);
    for (int y = 0; y < m_height; ++y)
        std::memcpy(img.scanLine(y), scanLine(y), std::size_t(m_width) * 4);
    return img;
}

Bitmap32 Bitmap32::fromImage(const QImage &Image)
{
    Bitmap32 b;
    if (Image.isNull())
        return b;
    const QImage img = Image.convertToFormat(QImage::Format_ARGB32);
    b.setSize(img.width(), img.height());
    for (int y = 0; y < b.m_height; ++y)
        std::memcpy(b.scanLine(y), img.constScanLine(y), std::size_t(b.m_width) * 4);
    return b;
}

void Bitmap32::clear(Color32 C) { std::fill(m_pixels.begin(), m_pixels.end(), C); }

void Bitmap32::moveTo(double X, double Y) { m_pen = QPointF(X, Y); }

void Bitmap32::setStipple(std::span<const Color32> Pattern)
{
    m_stipple.assign(Pattern.begin(), Pattern.end());
    m_stippleCounter = 0;
}

void Bitmap32::setStipple(std::initializer_list<Color32> Pattern)
{
    setStipple(std::span<const Color32>(Pattern.begin(), Pattern.size()));
}

Color32 Bitmap32::nextStippleColor()
{
    const int n = int(m_stipple.size());
    if (n == 0)
        return m_penColor;
    double c = m_stippleCounter;
    if (!(c >= 0 && c < n)) {
        c = std::fmod(c, double(n));
        if (c < 0)
            c += n;
        if (!(c >= 0 && c < n)) // not a number
            c = 0;
    }
    const int i = std::min(n - 1, int(c));
    c += m_stippleStep;
    if (c >= n && c < 2.0 * n)
        c -= n;
    m_stippleCounter = c;
    return m_stipple[std::size_t(i)];
}

// ---------------------------------------------------------------- lines

namespace {

int roundPixel(double V)
{
    if (!(V > -1e9))
        return -1000000000;
    if (!(V < 1e9))
        return 1000000000;
    return int(std::nearbyint(V));
}

// The steps i in [0, Count) whose major coordinate Start + Dir * i lies in
// [0, Limit); empty when Lo > Hi.
void stepsInside(long long Start, int Dir, long long Limit, long long Count, long long &Lo, long long &Hi)
{
    if (Dir > 0) {
        Lo = -Start;
        Hi = Limit - 1 - Start;
    } else {
        Lo = Start - (Limit - 1);
        Hi = Start;
    }
    Lo = std::max(Lo, 0LL);
    Hi = std::min(Hi, Count - 1);
}

} // namespace

void Bitmap32::skipStipple(long long Steps)
{
    if (Steps > 0 && !m_stipple.empty())
        m_stippleCounter = std::fmod(m_stippleCounter + double(Steps) * m_stippleStep, double(m_stipple.size()));
}

template <class Next, class Skip>
void Bitmap32::plainLine(long long X1, long long Y1, long long X2, long long Y2, bool DrawLast, Next N, Skip S)
{
    const long long dx = std::llabs(X2 - X1), dy = std::llabs(Y2 - Y1);
    const int sx = X2 >= X1 ? 1 : -1, sy = Y2 >= Y1 ? 1 : -1;
    const bool xMajor = dx >= dy;
    const long long major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
    const int sMajor = xMajor ? sx : sy, sMinor = xMajor ? sy : sx;
    const long long count = major + (DrawLast ? 1 : 0);
    long long lo, hi;
    stepsInside(xMajor ? X1 : Y1, sMajor, xMajor ? m_width : m_height, count, lo, hi);
    if (lo > hi) {
        S(count);
        return;
    }
    S(lo);
    // Bresenham's walk, entered at step lo: the error term starts at half
    // the major length and loses the minor length per step; each time it
    // goes below 0 the minor coordinate moves on and the term regains the
    // major length.
    const long long half = major / 2;
    const long long t = lo * minor - half;
    const long long k = t <= 0 ? 0 : (t + major - 1) / major;
    long long err = half - lo * minor + k * major;
    long long m = (xMajor ? X1 : Y1) + sMajor * lo;
    long long n = (xMajor ? Y1 : X1) + sMinor * k;
    const long long minorLimit = xMajor ? m_height : m_width;
    for (long long i = lo; i <= hi; ++i) {
        const Color32 c = N();
        if (n >= 0 && n < minorLimit) {
            const int a = alphaOf(c);
            Color32 &p = xMajor ? scanLine(int(n))[m] : scanLine(int(m))[n];
            if (a == 255)
                p = c;
            else if (a)
                p = blendColor32(p, c, a);
        }
        m += sMajor;
        err -= minor;
        if (err < 0) {
            n += sMinor;
            err += major;
        }
    }
    S(count - 1 - hi);
}

void Bitmap32::line(double X1, double Y1, double X2, double Y2, Color32 C, bool DrawLast)
{
    plainLine(
        roundPixel(X1), roundPixel(Y1), roundPixel(X2), roundPixel(Y2), DrawLast, [C] { return C; }, [](long long) {});
}

void Bitmap32::lineStippled(double X1, double Y1, double X2, double Y2, bool DrawLast)
{
    plainLine(
        roundPixel(X1), roundPixel(Y1), roundPixel(X2), roundPixel(Y2), DrawLast, [this] { return nextStippleColor(); },
        [this](long long N) { skipStipple(N); });
}

void Bitmap32::lineTo(double X, double Y)
{
    line(m_pen.x(), m_pen.y(), X, Y, m_penColor, false);
    m_pen = QPointF(X, Y);
}

void Bitmap32::lineToStippled(double X, double Y)
{
    lineStippled(m_pen.x(), m_pen.y(), X, Y, false);
    m_pen = QPointF(X, Y);
}

template <class Next, class Skip>
void Bitmap32::wuLine(double X1, double Y1, double X2, double Y2, bool DrawLast, Next N, Skip S)
{
    if (!std::isfinite(X1) || !std::isfinite(Y1) || !std::isfinite(X2) || !std::isfinite(Y2))
        return;
    const bool steep = std::fabs(Y2 - Y1) > std::fabs(X2 - X1);
    if (steep) {
        std::swap(X1, Y1);
        std::swap(X2, Y2);
    }
    // Walk the major axis from the first end to the second, so that a
    // stipple runs from the line's start.
    const long long xs = roundPixel(X1), xe = roundPixel(X2);
    const long long steps = std::llabs(xe - xs);
    const int step = xe >= xs ? 1 : -1;
    const long long count = steps + (DrawLast ? 1 : 0);
    long long lo, hi;
    stepsInside(xs, step, steep ? m_height : m_width, count, lo, hi);
    if (lo > hi) {
        S(count);
        return;
    }
    S(lo);
    const double grad = X2 != X1 ? (Y2 - Y1) / (X2 - X1) : 0.0;
    const long long minorLimit = steep ? m_width : m_height;
    auto plot = [&](long long Major, long long Minor, Color32 C, int Cover) {
        if (Minor < 0 || Minor >= minorLimit)
            return;
        const int a = int(div255(std::uint32_t(alphaOf(C)) * std::uint32_t(Cover)));
        if (a) {
            Color32 &p = steep ? scanLine(int(Major))[Minor] : scanLine(int(Minor))[Major];
            p = a == 255 ? (C | 0xFF000000u) : blendColor32(p, C, a);
        }
    };
    for (long long i = lo; i <= hi; ++i) {
        const long long x = xs + i * step;
        const Color32 c = N();
        const double y = Y1 + (double(x) - X1) * grad;
        const double fl = std::floor(y);
        if (alphaOf(c) == 0 || !(fl > -2.0 && fl < double(minorLimit)))
            continue;
        const long long yi = (long long)fl;
        const int hiCover = int((y - fl) * 255 + 0.5);
        plot(x, yi, c, 255 - hiCover);
        if (hiCover)
            plot(x, yi + 1, c, hiCover);
    }
    S(count - 1 - hi);
}

void Bitmap32::lineAA(double X1, double Y1, double X2, double Y2, Color32 C, bool DrawLast)
{
    wuLine(
        X1, Y1, X2, Y2, DrawLast, [C] { return C; }, [](long long) {});
}

void Bitmap32::lineAAStippled(double X1, double Y1, double X2, double Y2, bool DrawLast)
{
    wuLine(
        X1, Y1, X2, Y2, DrawLast, [this] { return nextStippleColor(); }, [this](long long N) { skipStipple(N); });
}

void Bitmap32::lineToAA(double X, double Y)
{
    lineAA(m_pen.x(), m_pen.y(), X, Y, m_penColor, false);
    m_pen = QPointF(X, Y);
}

void Bitmap32::lineToAAStippled(double X, double Y)
{
    lineAAStippled(m_pen.x(), m_pen.y(), X, Y, false);
    m_pen = QPointF(X, Y);
}

void Bitmap32::polyline(std::span<const QPointF> Points, Color32 C, bool Closed, LineKind Kind)
{
    const std::size_t n = Points.size();
    if (n == 0)
        return;
    auto segment = [&](QPointF A, QPointF B, bool Last) {
        switch (Kind) {
        case LineKind::Plain:
            line(A.x(), A.y(), B.x(), B.y(), C, Last);
            break;
        case LineKind::Antialiased:
            lineAA(std::nearbyint(A.x()), std::nearbyint(A.y()), std::nearbyint(B.x()), std::nearbyint(B.y()), C, Last);
            break;
        case LineKind::SubPixel:
            lineAA(A.x(), A.y(), B.x(), B.y(), C, Last);
            break;
        }
    };
    if (n == 1) {
        segment(Points[0], Points[0], true);
        return;
    }
    // Each segment leaves out its end pixel, which the next one starts on;
    // an open polyline draws its very last pixel, a closed one ends where
    // it began.
    for (std::size_t i = 0; i + 1 < n; ++i)
        segment(Points[i], Points[i + 1], !Closed && i + 2 == n);
    if (Closed)
        segment(Points[n - 1], Points[0], false);
}

void Bitmap32::polyPolyline(const Polygon32 &Paths, Color32 C, bool Closed, LineKind Kind)
{
    for (int i = 0; i < Paths.contourCount(); ++i)
        polyline(Paths.contour(i), C, Closed, Kind);
}

// ----------------------------------------------------------- rectangles

void Bitmap32::blendSpan(int Y, int X1, int X2, Color32 C)
{
    X1 = std::max(X1, 0);
    X2 = std::min(X2, m_width);
    if (X2 <= X1 || Y < 0 || Y >= m_height)
        return;
    Color32 *row = scanLine(Y);
    const int a = alphaOf(C);
    if (a == 255) {
        std::fill(row + X1, row + X2, C);
    } else if (a) {
        for (int x = X1; x < X2; ++x)
            row[x] = blendColor32(row[x], C, a);
    }
}

void Bitmap32::fillRect(int X1, int Y1, int X2, int Y2, Color32 C, Combine How)
{
    X1 = std::max(X1, 0);
    Y1 = std::max(Y1, 0);
    X2 = std::min(X2, m_width);
    Y2 = std::min(Y2, m_height);
    if (X2 <= X1 || Y2 <= Y1)
        return;
    for (int y = Y1; y < Y2; ++y) {
        if (How == Combine::Replace)
            std::fill(scanLine(y) + X1, scanLine(y) + X2, C);
        else
            blendSpan(y, X1, X2, C);
    }
}

void Bitmap32::frameRect(int X1, int Y1, int X2, int Y2, Color32 C)
{
    if (X2 <= X1 || Y2 <= Y1)
        return;
    blendSpan(Y1, X1, X2, C);
    if (Y2 - 1 > Y1)
        blendSpan(Y2 - 1, X1, X2, C);
    for (int y = std::max(Y1 + 1, 0); y < std::min(Y2 - 1, m_height); ++y) {
        blendSpan(y, X1, X1 + 1, C);
        if (X2 - 1 > X1)
            blendSpan(y, X2 - 1, X2, C);
    }
}

// -------------------------------------------------------------- polygons

void Bitmap32::fillPolygon(std::span<const QPointF> Points, Color32 C, FillRule Rule, bool Antialiased,
                           const QRect *Clip)
{
    Scratch &s = scratch();
    s.edges.clear();
    addEdges(s.edges, Points);
    fillEdges(C, Rule, Antialiased, Clip);
}

void Bitmap32::fillPolygon(const Polygon32 &Polygon, Color32 C, FillRule Rule, bool Antialiased, const QRect *Clip)
{
    Scratch &s = scratch();
    s.edges.clear();
    for (int i = 0; i < Polygon.contourCount(); ++i)
        addEdges(s.edges, Polygon.contour(i));
    fillEdges(C, Rule, Antialiased, Clip);
}

void Bitmap32::setFillCoverageKept(bool Kept)
{
    CoverageCache &c = scratch().coverage;
    c.enabled = Kept;
    if (!Kept)
        c.clear();
}

void Bitmap32::fillEdges(Color32 C, FillRule Rule, bool Antialiased, const QRect *Clip)
{
    Scratch &s = scratch();
    const QRect clip = Clip ? Clip->intersected(rect()) : rect();
    if (s.edges.empty() || clip.isEmpty() || alphaOf(C) == 0)
        return;
    double yMin = s.edges[0].yTop, yMax = s.edges[0].yBot;
    for (const Edge &e : s.edges) {
        yMin = std::min(yMin, e.yTop);
        yMax = std::max(yMax, e.yBot);
    }
    const int rowTop = int(std::max(double(clip.top()), std::floor(yMin)));
    const int rowBot = int(std::min(double(clip.bottom() + 1), std::ceil(yMax)));
    if (rowTop >= rowBot)
        return;

    CoverageCache &kept = s.coverage;
    const bool keep = Antialiased && kept.enabled;
    if (keep) {
        const std::uint64_t hash = CoverageCache::hashOf(s.edges);
        if (const CoverageCache::Entry *e = kept.find(hash, s.edges, int(Rule), m_width, clip)) {
            // The same arithmetic as the row resolve below, on the kept
            // coverage.
            const std::uint32_t colorAlpha = std::uint32_t(alphaOf(C));
            const CoverageCache::Row *rows = kept.rows(*e);
            for (int row = e->rowTop; row < e->rowBot; ++row) {
                const CoverageCache::Row &r = rows[row - e->rowTop];
                const std::uint16_t *cover = kept.cover() + r.coverAt;
                Color32 *line = scanLine(row);
                for (int i = 0; i < r.count; ++i) {
                    const int c = cover[i];
                    if (c == 0)
                        continue;
                    const std::uint32_t ea = (std::uint32_t(c) * colorAlpha + 1024) >> 11;
                    const int x = r.minX + i;
                    if (ea == 255)
                        line[x] = C;
                    else if (ea)
                        line[x] = blendInline(line[x], C, ea);
                }
            }
            return;
        }
        kept.begin(hash, s.edges, int(Rule), m_width, clip, rowTop, rowBot);
    }
    if (s.area.size() < std::size_t(m_width) + 2) {
        s.area.assign(std::size_t(m_width) + 2, 0);
        s.delta.assign(std::size_t(m_width) + 2, 0);
    }

    const int subRows = Antialiased ? 8 : 1;
    const double subStep = 1.0 / subRows;
    const double clipLeft = clip.left(), clipRight = clip.right() + 1;
    // The sample line of sub-row K counted from the top row; every test
    // against a sample line uses this one expression, so an edge starts and
    // ends on exactly the same sub-rows however it was found.
    auto sampleY = [&](int K) { return (rowTop + K / subRows) + (K % subRows + 0.5) * subStep; };
    const int samples = (rowBot - rowTop) * subRows;

    // Group the edges by the first sub-row they cross (a counting sort, so
    // the order within a group is the outline's own). An edge that ends
    // before its first sample line, such as the many short pieces of a
    // flattened curve, or that starts below the last one, is dropped here
    // and costs nothing further.
    const std::size_t edgeCount = s.edges.size();
    s.firstSub.resize(edgeCount);
    s.bucket.assign(std::size_t(samples) + 2, 0);
    for (std::size_t i = 0; i < edgeCount; ++i) {
        const Edge &e = s.edges[i];
        int k = samples;
        const double guess = std::ceil((e.yTop - rowTop) * subRows - 0.5);
        if (guess < samples) {
            k = guess <= 0 ? 0 : int(guess);
            while (k > 0 && sampleY(k - 1) >= e.yTop)
                --k;
            while (k < samples && sampleY(k) < e.yTop)
                ++k;
        }
        if (k < samples && !(e.yBot > sampleY(k)))
            k = samples;
        s.firstSub[i] = k;
        ++s.bucket[std::size_t(k) + 1];
    }
    for (int k = 0; k <= samples; ++k)
        s.bucket[std::size_t(k) + 1] += s.bucket[std::size_t(k)];
    const int used = s.bucket[std::size_t(samples)];
    s.bucketed.resize(std::size_t(used));
    std::vector<Crossing> &active = s.crossings;
    active.clear();
    {
        // Scatter through a running copy of the starts (reusing the slot
        // past the last group, which counts the dropped edges).
        std::vector<int> &at = s.bucket;
        for (std::size_t i = 0; i < edgeCount; ++i) {
            const int k = s.firstSub[i];
            if (k < samples)
                s.bucketed[std::size_t(at[std::size_t(k)]++)] = s.edges[i];
        }
        // Shift the starts back: group k now begins where group k - 1 ended.
        for (int k = samples; k > 0; --k)
            at[std::size_t(k)] = at[std::size_t(k) - 1];
        at[0] = 0;
    }
    const std::uint32_t colorAlpha = std::uint32_t(alphaOf(C));
    // Inside is an odd winding for even-odd and any winding for non-zero.
    const int windMask = Rule == FillRule::EvenOdd ? 1 : ~0;
    int *const area = s.area.data();
    int *const delta = s.delta.data();

    int sampleIndex = 0;
    for (int row = rowTop; row < rowBot; ++row) {
        int minX = m_width + 1, maxX = -1;
        for (int sub = 0; sub < subRows; ++sub, ++sampleIndex) {
            const double ys = row + (sub + 0.5) * subStep;
            // Step the active edges down to this sub-row, dropping ended ones.
            std::size_t keep = 0;
            for (std::size_t i = 0; i < active.size(); ++i) {
                const Edge &e = s.bucketed[std::size_t(active[i].edge)];
                if (e.yBot <= ys)
                    continue;
                active[keep++] = {e.xTop + (ys - e.yTop) * e.dxdy, e.dir, active[i].edge};
            }
            active.resize(keep);
            for (int j = s.bucket[std::size_t(sampleIndex)]; j < s.bucket[std::size_t(sampleIndex) + 1]; ++j) {
                const Edge &e = s.bucketed[std::size_t(j)];
                active.push_back({e.xTop + (ys - e.yTop) * e.dxdy, e.dir, j});
            }
            // The order of the crossings barely changes from one sub-row to
            // the next, so an insertion sort is nearly free. Many edges that
            // cross each other (a dense zig-zag) make it quadratic, though;
            // past a budget of moves a stable sort finishes the job, which
            // gives the very same order as the insertion sort would.
            std::size_t moves = 0;
            const std::size_t moveBudget = 8 * active.size() + 64;
            for (std::size_t i = 1; i < active.size(); ++i) {
                if (!(active[i].x < active[i - 1].x))
                    continue;
                if (moves > moveBudget) {
                    stableSortCrossings(active, s.sortSpare);
                    break;
                }
                const Crossing c = active[i];
                std::size_t j = i;
                do {
                    active[j] = active[j - 1];
                    --j;
                    ++moves;
                } while (j > 0 && active[j - 1].x > c.x);
                active[j] = c;
            }

            int wind = 0;
            double spanStart = 0;
            for (const Crossing &c : active) {
                const bool was = (wind & windMask) != 0;
                wind += c.dir;
                const bool now = (wind & windMask) != 0;
                if (!was && now) {
                    spanStart = c.x;
                } else if (was && !now) {
                    const double xa = std::clamp(spanStart, clipLeft, clipRight);
                    const double xb = std::clamp(c.x, clipLeft, clipRight);
                    if (!(xb > xa))
                        continue;
                    if (!Antialiased) {
                        blendSpan(row, int(std::ceil(xa - 0.5)), int(std::ceil(xb - 0.5)), C);
                        continue;
                    }
                    const int ia = int(xa), ib = int(xb);
                    if (ia == ib) {
                        area[ia] += int((xb - xa) * 256 + 0.5);
                    } else {
                        area[ia] += int((ia + 1 - xa) * 256 + 0.5);
                        delta[ia + 1] += 256;
                        delta[ib] -= 256;
                        area[ib] += int((xb - ib) * 256 + 0.5);
                    }
                    minX = std::min(minX, ia);
                    maxX = std::max(maxX, ib);
                }
            }
        }
        if (!Antialiased)
            continue;
        if (maxX < 0) {
            if (keep)
                kept.addRow(0, 0);
            continue;
        }

        // Resolve the row: coverage 2048 (8 sub-rows of 256) is a whole
        // pixel; the colour's alpha scales it.
        Color32 *line = scanLine(row);
        const int last = std::min(maxX, m_width - 1);
        std::uint16_t *keptCover = keep ? kept.addRow(minX, std::max(0, last - minX + 1)) : nullptr;
        int run = 0;
        for (int x = minX; x <= last; ++x) {
            run += delta[x];
            const int cover = std::min(2048, run + area[x]);
            delta[x] = 0;
            area[x] = 0;
            if (keptCover)
                keptCover[x - minX] = std::uint16_t(std::max(cover, 0));
            if (cover <= 0)
                continue;
            const std::uint32_t ea = (std::uint32_t(cover) * colorAlpha + 1024) >> 11;
            if (ea == 255)
                line[x] = C;
            else if (ea)
                line[x] = blendInline(line[x], C, ea);
        }
        for (int x = last + 1; x <= maxX + 1 && x < int(s.area.size()); ++x) {
            s.delta[std::size_t(x)] = 0;
            s.area[std::size_t(x)] = 0;
        }
    }
    if (keep)
        kept.commit();
}

// ------------------------------------------------------------ flood fill

void Bitmap32::floodFill(int X, int Y, Color32 Surface, Color32 Fill)
{
    if (X < 0 || Y < 0 || X >= m_width || Y >= m_height || Fill == Surface || pixel(X, Y) != Surface)
        return;
    // Span filling: each pending entry is a span [xl, xr] of row y already
    // filled, and the direction dy of the row still to be looked at next to
    // it. Runs found in that row are filled and queued on in the same
    // direction; where a run reaches past its parent span it may also leak
    // back round the parent's ends, so those parts are queued the other way.
    // Every pixel is read about twice, and the stack holds spans, not
    // pixels.
    std::vector<FloodSpan> &stack = scratch().spans;
    stack.clear();
    auto push = [&](int Row, int L, int R, int Dy) {
        if (Row + Dy >= 0 && Row + Dy < m_height)
            stack.push_back({Row, L, R, Dy});
    };
    push(Y, X, X, 1);
    push(Y + 1, X, X, -1);
    while (!stack.empty()) {
        const FloodSpan sp = stack.back();
        stack.pop_back();
        const int y = sp.y + sp.dy, x1 = sp.xl, x2 = sp.xr;
        Color32 *row = scanLine(y);
        int x = x1;
        while (x >= 0 && row[x] == Surface)
            row[x--] = Fill;
        // When the pixel above (or below) the span's start is no surface,
        // the first run is looked for further right.
        bool seekFirst = x >= x1;
        int l = x + 1;
        if (!seekFirst) {
            if (l < x1)
                push(y, l, x1 - 1, -sp.dy);
            x = x1 + 1;
        }
        while (true) {
            if (!seekFirst) {
                const int end = runEnd(row, x, m_width, Surface);
                std::fill(row + x, row + end, Fill);
                x = end;
                push(y, l, x - 1, sp.dy);
                if (x > x2 + 1)
                    push(y, x2 + 1, x - 1, -sp.dy);
            }
            seekFirst = false;
            for (++x; x <= x2 && row[x] != Surface; ++x) {
            }
            if (x > x2)
                break;
            l = x;
        }
    }
}

// --------------------------------------------------------------- copies

void Bitmap32::drawTo(Bitmap32 &Target, int X, int Y) const { drawTo(Target, QRect(X, Y, m_width, m_height), rect()); }

void Bitmap32::drawTo(Bitmap32 &Target, const QRect &DstRect, const QRect &SrcRect, Resample Filter) const
{
    const QRect src = SrcRect.intersected(rect());
    if (src.isEmpty() || DstRect.isEmpty() || Target.isEmpty() || (&Target == this))
        return;
    const bool blend = m_drawMode == DrawMode::Blend;
    const std::uint32_t master = std::uint32_t(m_masterAlpha);
    if (blend && master == 0)
        return;
    auto put = [&](Color32 &D, Color32 S) {
        if (!blend) {
            D = S;
            return;
        }
        const std::uint32_t a = master == 255 ? (S >> 24) : div255((S >> 24) * master);
        if (a == 255)
            D = S | 0xFF000000u;
        else if (a)
            D = blendColor32(D, S, int(a));
    };

    if (DstRect.size() == SrcRect.size()) {
        // One to one: the part of SrcRect inside this bitmap, moved.
        const QRect dst =
            QRect(DstRect.topLeft() + (src.topLeft() - SrcRect.topLeft()), src.size()).intersected(Target.rect());
        if (dst.isEmpty())
            return;
        const int sx0 = SrcRect.left() + (dst.left() - DstRect.left());
        const int sy0 = SrcRect.top() + (dst.top() - DstRect.top());
        for (int y = 0; y < dst.height(); ++y) {
            const Color32 *s = scanLine(sy0 + y) + sx0;
            Color32 *d = Target.scanLine(dst.top() + y) + dst.left();
            if (!blend) {
                std::memcpy(d, s, std::size_t(dst.width()) * 4);
            } else {
                for (int x = 0; x < dst.width(); ++x)
                    put(d[x], s[x]);
            }
        }
        return;
    }

    const QRect dst = DstRect.intersected(Target.rect());
    if (dst.isEmpty())
        return;
    const double kx = double(SrcRect.width()) / DstRect.width();
    const double ky = double(SrcRect.height()) / DstRect.height();
    for (int y = dst.top(); y <= dst.bottom(); ++y) {
        Color32 *d = Target.scanLine(y);
        const double fy = SrcRect.top() + (y - DstRect.top() + 0.5) * ky;
        for (int x = dst.left(); x <= dst.right(); ++x) {
            const double fx = SrcRect.left() + (x - DstRect.left() + 0.5) * kx;
            Color32 c;
            if (Filter == Resample::Nearest) {
                const int sx = std::clamp(int(std::floor(fx)), src.left(), src.right());
                const int sy = std::clamp(int(std::floor(fy)), src.top(), src.bottom());
                c = pixel(sx, sy);
            } else {
                const double gx = fx - 0.5, gy = fy - 0.5;
                const int x0 = int(std::floor(gx)), y0 = int(std::floor(gy));
                const double tx = gx - x0, ty = gy - y0;
                double acc[4] = {0, 0, 0, 0}; // alpha, and colour weighted by alpha
                for (int j = 0; j < 2; ++j) {
                    for (int i = 0; i < 2; ++i) {
                        const double w = (i ? tx : 1 - tx) * (j ? ty : 1 - ty);
                        const Color32 p = pixel(std::clamp(x0 + i, src.left(), src.right()),
                                                std::clamp(y0 + j, src.top(), src.bottom()));
                        const double a = alphaOf(p) * w;
                        acc[0] += a;
                        acc[1] += redOf(p) * a;
                        acc[2] += greenOf(p) * a;
                        acc[3] += blueOf(p) * a;
                    }
                }
                if (acc[0] <= 1e-9) {
                    c = pixel(std::clamp(int(std::floor(fx)), src.left(), src.right()),
                              std::clamp(int(std::floor(fy)), src.top(), src.bottom()))
                        & 0xFFFFFFu;
                } else {
                    c = color32(int(acc[1] / acc[0] + 0.5), int(acc[2] / acc[0] + 0.5), int(acc[3] / acc[0] + 0.5),
                                int(acc[0] + 0.5));
                }
            }
            put(d[x], c);
        }
    }
}
