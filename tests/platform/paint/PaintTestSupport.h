#pragma once
// Shared by the raster tests: each family of probes writes one PNG under
// the test's temporary folder, for a person to look at.

#include "platform/paint/Bitmap32.h"

#include <QDir>
#include <QString>
#include <gtest/gtest.h>

inline QString paintPngPath(const char *Family)
{
    const QString dir = QDir(QString::fromStdString(::testing::TempDir())).filePath(QStringLiteral("ledgerly_paint"));
    QDir().mkpath(dir);
    return QDir(dir).filePath(QString::fromLatin1(Family) + QStringLiteral(".png"));
}

// Written four times enlarged (nearest pixel), so single pixels show.
inline void writePng(const Bitmap32 &Bitmap, const char *Family)
{
    const QString path = paintPngPath(Family);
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
