#pragma once
// Probes of drawn bitmaps shared by the raster and drawing tests: the
// channel-wise distance of two pixel colours, and one PNG per family of
// probes under the test's temporary folder (a folder per test program), for
// a person to look at. Test programs that include it link the paint layer.

#include "platform/paint/Bitmap32.h"

#include <QDir>
#include <QString>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

// The path of Family's picture in Folder under the test's temporary folder.
inline QString probePngPath(const char *Folder, const char *Family)
{
    const QString dir = QDir(QString::fromStdString(::testing::TempDir())).filePath(QString::fromLatin1(Folder));
    QDir().mkpath(dir);
    return QDir(dir).filePath(QString::fromLatin1(Family) + QStringLiteral(".png"));
}

// Written four times enlarged (nearest pixel), so single pixels show.
inline void writeEnlargedPng(const Bitmap32 &Bitmap, const char *Folder, const char *Family)
{
    const QString path = probePngPath(Folder, Family);
    Bitmap32 big(Bitmap.width() * 4, Bitmap.height() * 4);
    Bitmap.drawTo(big, big.rect(), Bitmap.rect(), Bitmap32::Resample::Nearest);
    EXPECT_TRUE(big.toImage().save(path, "PNG")) << path.toStdString();
}

// Channel-wise distance between two colours.
inline int colorDistance(Color32 A, Color32 B)
{
    int d = 0;
    for (int shift : {0, 8, 16, 24})
        d = std::max(d, std::abs(int((A >> shift) & 0xFF) - int((B >> shift) & 0xFF)));
    return d;
}

#define EXPECT_COLOR_NEAR(actual, expected, tol)                                                                       \
    EXPECT_LE(colorDistance((actual), (expected)), (tol))                                                               \
        << std::hex << "actual 0x" << (actual) << " expected 0x" << (expected)
