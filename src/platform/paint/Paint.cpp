/*
 * Converts point sizes to pixels and keeps the process-wide choice of default measurer.
 */
#include "platform/paint/Paint.h"

#include "platform/paint/FakePaint.h"

int TKVEqFont::PixelSize() const
{
    // The screen's MulDiv: rounded half up.
    const int ppi = PixelsPerInch > 0 ? PixelsPerInch : 96;
    // 36 is half of 72: 20 points at 96 per inch give 1956 / 72 = 27.
    return (Size * ppi + 36) / 72;
}

namespace {
TKVEqMeasurer *g_measurer = nullptr;
} // namespace

TKVEqMeasurer *DefaultEqMeasurer()
{
    if (g_measurer)
        return g_measurer;
    static TKVEqFakeMeasurer fake;
    return &fake;
}

void SetDefaultEqMeasurer(TKVEqMeasurer *Measurer)
{
    g_measurer = Measurer;
}
