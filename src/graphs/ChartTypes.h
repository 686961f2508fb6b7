#pragma once
// The settings types the chart controls and their document objects share.
// Kept free of the graph frame and of the problem so that either side can
// include it.

#include <cstdint>

using TColor = std::int32_t;

enum TKVPieLegendAlign { lpLeft, lpRight, lpTop, lpBottom };
enum TKVPieLegendLabelFormat { lfPercent, lfDecimal, lfFraction, lfDataValues, lfLabelOnly };

enum TKVBarOrientation { barVertical, barHorizontal };
