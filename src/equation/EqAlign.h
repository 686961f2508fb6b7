#pragma once
// Where a host docks an equation control in its parent. A control that
// sizes itself to its equation follows the equation's width unless it is
// docked to the top or bottom (which fixes its width), and its height unless
// it is docked to the left or right.

// Horizontal and vertical alignment of texts, shared by the equation label
// and the graph kit (one definition, so that both can be used in one unit).
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TKVVAlignment { taTop, taBottom, taMiddle };

enum class TKVEqAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

inline bool EqAlignFollowsWidth(TKVEqAlign Align)
{
    return Align == TKVEqAlign::alNone || Align == TKVEqAlign::alLeft || Align == TKVEqAlign::alRight;
}

inline bool EqAlignFollowsHeight(TKVEqAlign Align)
{
    return Align == TKVEqAlign::alNone || Align == TKVEqAlign::alTop || Align == TKVEqAlign::alBottom;
}
