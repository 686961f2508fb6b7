#pragma once
// Probes of drawn output for tests: colours at points, the ink inside an
// area, where ink lies, and a whole-image comparison with a tolerance that
// saves a picture of the differences when it fails. Prefer probes of a few
// pixels and of geometry to whole-image comparisons: they survive font
// hinting changes and say what went wrong.

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace imageprobe {

// Two colours whose red, green and blue each differ by at most Tolerance.
inline bool Near(const QColor &A, const QColor &B, int Tolerance = 0)
{
    return std::abs(A.red() - B.red()) <= Tolerance && std::abs(A.green() - B.green()) <= Tolerance
           && std::abs(A.blue() - B.blue()) <= Tolerance;
}

// The pixels of Area (clipped to the image) that Match accepts.
inline int Count(const QImage &Image, QRect Area, const std::function<bool(const QColor &)> &Match)
{
    Area = Area.intersected(Image.rect());
    int n = 0;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            if (Match(Image.pixelColor(x, y)))
                ++n;
    return n;
}

// Pixels of Area that differ from the background Paper by more than Tolerance.
inline int Ink(const QImage &Image, const QRect &Area, const QColor &Paper = Qt::white, int Tolerance = 40)
{
    return Count(Image, Area, [&](const QColor &c) { return !Near(c, Paper, Tolerance); });
}

// Pixels of Area close to Color.
inline int ColorPixels(const QImage &Image, const QRect &Area, const QColor &Color, int Tolerance = 40)
{
    return Count(Image, Area, [&](const QColor &c) { return Near(c, Color, Tolerance); });
}

// The smallest rectangle holding every ink pixel of Area; null when none.
inline QRect InkBounds(const QImage &Image, QRect Area, const QColor &Paper = Qt::white, int Tolerance = 40)
{
    Area = Area.intersected(Image.rect());
    QRect r;
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            if (!Near(Image.pixelColor(x, y), Paper, Tolerance))
                r = r.united(QRect(x, y, 1, 1));
    return r;
}

// The lowest row of Area holding at least MinInk ink pixels: where the
// letters of a line of text sit (their baseline, descenders aside).
inline int BaselineRow(const QImage &Image, QRect Area, int MinInk, const QColor &Paper = Qt::white)
{
    Area = Area.intersected(Image.rect());
    for (int y = Area.bottom(); y >= Area.top(); --y)
        if (Ink(Image, QRect(Area.left(), y, Area.width(), 1), Paper) >= MinInk)
            return y;
    return -1;
}

// Actual against Expected: equal sizes and at most MaxPixels pixels whose
// channels differ by more than Tolerance. On failure a picture of the
// differences (red where they differ, the expected image faded elsewhere)
// is saved as DiffFile and named in the message.
inline ::testing::AssertionResult SameImage(const QImage &Actual, const QImage &Expected, int Tolerance,
                                            int MaxPixels, const QString &DiffFile)
{
    if (Actual.size() != Expected.size())
        return ::testing::AssertionFailure() << "sizes differ: " << Actual.width() << "x" << Actual.height()
                                             << " against " << Expected.width() << "x" << Expected.height();
    QImage diff(Expected.size(), QImage::Format_ARGB32);
    int bad = 0;
    for (int y = 0; y < Expected.height(); ++y)
        for (int x = 0; x < Expected.width(); ++x) {
            const QColor a = Actual.pixelColor(x, y), e = Expected.pixelColor(x, y);
            if (!Near(a, e, Tolerance) || std::abs(a.alpha() - e.alpha()) > Tolerance) {
                ++bad;
                diff.setPixelColor(x, y, QColor(255, 0, 0));
            } else {
                const int g = 192 + (e.lightness() / 4);
                diff.setPixelColor(x, y, QColor(g, g, g));
            }
        }
    if (bad <= MaxPixels)
        return ::testing::AssertionSuccess();
    QDir().mkpath(QFileInfo(DiffFile).absolutePath());
    diff.save(DiffFile);
    return ::testing::AssertionFailure() << bad << " pixels differ by more than " << Tolerance << " (at most "
                                         << MaxPixels << " may); differences saved to " << DiffFile.toStdString();
}

} // namespace imageprobe
