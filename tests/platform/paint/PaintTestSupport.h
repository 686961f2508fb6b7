#pragma once
// Shared by the raster tests: each family of probes writes one PNG under
// the test's temporary folder, for a person to look at.

#include "platform/paint/Bitmap32.h"
#include "support/BitmapProbe.h"

#include <QDir>
#include <QString>
#include <gtest/gtest.h>

inline QString paintPngPath(const char *Family) { return probePngPath("ledgerly_paint", Family); }

inline void writePng(const Bitmap32 &Bitmap, const char *Family) { writeEnlargedPng(Bitmap, "ledgerly_paint", Family); }
