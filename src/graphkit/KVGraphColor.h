#pragma once
// Colours as graph documents and controls store them: TColor is 0x00BBGGRR,
// or a system colour (0x80000000 plus its index, as everywhere), resolved to
// the fixed values below when a graph turns it into a 32-bit pixel colour.
// The resolved values are those of the classic light desktop scheme, so a
// picture looks the same on every machine and in every test.

#include "platform/paint/Bitmap32.h"

#include "utils/TColor.h"

#include <cstdint>


constexpr TColor clSystemColor = TColor(0x80000000u);
constexpr TColor SystemColor(int Index) { return TColor(std::uint32_t(clSystemColor) | std::uint32_t(Index)); }

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clNavy = 0x800000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);

// A system colour resolved to plain 0x00BBGGRR; other colours unchanged.
constexpr TColor ColorToRGB(TColor C)
{
    // A system colour has its top bit set and its index in the low byte.
    if (C >= 0)
        return C & 0xFFFFFF;
    switch (C & 0xFF) {
    case 5: // window
        return 0xFFFFFF;
    case 15: // button face
        return 0xF0F0F0;
    case 17: // grey text
        return 0x6D6D6D;
    default: // window text, button text and the rest: black
        return 0x000000;
    }
}

// The colour as a 32-bit pixel colour with Alpha.
constexpr Color32 Color32Of(TColor C, int Alpha = 255)
{
    const TColor rgb = ColorToRGB(C);
    return color32(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF, Alpha);
}
