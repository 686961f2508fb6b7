#pragma once
// Bitmaps laid over a buffer: a control paints its picture into the buffer
// once and keeps the parts that move (a dragged point, a cursor) each in a
// layer of its own, so a move repaints one small layer and composes again
// instead of rebuilding the picture.

#include "platform/paint/Bitmap32.h"

#include <QRect>

#include <memory>
#include <vector>

// One layer: a bitmap shown at Location (stretched when the sizes differ,
// nearest pixel) by the bitmap's own draw mode and master alpha. A new
// layer's bitmap draws blended, so its transparent pixels show what lies
// below.
struct BitmapLayer
{
    Bitmap32 bitmap;
    QRect location;
    bool visible = true;
};

// Layers in drawing order, the first lowest. The stack owns its layers; a
// layer's address stays valid until it is removed or the stack cleared.
class BitmapLayerStack
{
public:
    // A new top layer at Location, its bitmap of that size, cleared to
    // transparent white ($00FFFFFF) and set to blend.
    BitmapLayer &add(const QRect &Location);
    // Removes and frees Layer; a layer not in the stack is ignored.
    void remove(const BitmapLayer *Layer);
    void clear();
    int count() const { return int(m_layers.size()); }
    BitmapLayer &at(int I) { return *m_layers[std::size_t(I)]; }
    const BitmapLayer &at(int I) const { return *m_layers[std::size_t(I)]; }

    // Draws every visible layer onto Target, lowest first.
    void composeOver(Bitmap32 &Target) const;

private:
    std::vector<std::unique_ptr<BitmapLayer>> m_layers;
};
