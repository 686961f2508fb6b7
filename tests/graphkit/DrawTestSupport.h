#pragma once
// Shared by the drawing tests: a white canvas, pixel probes, and one PNG
// per routine family under the test's temporary folder, for a person to
// look at.

#include "graphkit/VectorHelpers.h"
#include "support/BitmapProbe.h"

#include <QDir>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

constexpr Color32 White = 0xFFFFFFFFu;
constexpr Color32 Red = 0xFFFF0000u;
constexpr Color32 Blue = 0xFF0000FFu;
constexpr Color32 Green = 0xFF00A000u;
constexpr Color32 Black = 0xFF000000u;

inline Bitmap32 canvas(int W = 100, int H = 100)
{
    Bitmap32 b(W, H);
    b.clear(White);
    return b;
}

inline TFixedPoint fp(double X, double Y)
{
    return {realToFixed(X), realToFixed(Y)};
}

inline TFixedRect frect(double L, double T, double R, double B)
{
    return {realToFixed(L), realToFixed(T), realToFixed(R), realToFixed(B)};
}

inline void writePng(const Bitmap32 &Bitmap, const char *Family) { writeEnlargedPng(Bitmap, "ledgerly_graphkit", Family); }

inline bool samePixels(const Bitmap32 &A, const Bitmap32 &B)
{
    return A.width() == B.width() && A.height() == B.height() &&
           std::equal(A.bits(), A.bits() + std::size_t(A.width()) * std::size_t(A.height()), B.bits());
}

inline int countNot(const Bitmap32 &B, Color32 C)
{
    int n = 0;
    for (int y = 0; y < B.height(); ++y)
        for (int x = 0; x < B.width(); ++x)
            n += B.pixel(x, y) != C;
    return n;
}

// Pixels that differ from white in the rectangle [X1, X2) x [Y1, Y2).
inline int inkIn(const Bitmap32 &B, int X1, int Y1, int X2, int Y2)
{
    int n = 0;
    for (int y = std::max(Y1, 0); y < std::min(Y2, B.height()); ++y)
        for (int x = std::max(X1, 0); x < std::min(X2, B.width()); ++x)
            n += B.pixel(x, y) != White;
    return n;
}

inline void PrintTo(const TFixedPoint &P, std::ostream *Os)
{
    *Os << "(" << P.X << ", " << P.Y << ")";
}

inline TArrayOfFixedPoint pts(std::initializer_list<std::pair<Fixed, Fixed>> L)
{
    TArrayOfFixedPoint r;
    for (const auto &[x, y] : L)
        r.push_back({x, y});
    return r;
}
