/*
 * Keeps separately allocated layers in one vector and draws them into a target from first to last;
 * the target is not restored first, so composing twice over it lays translucent pixels down twice.
 */
#include "platform/paint/BitmapLayers.h"

#include <algorithm>

BitmapLayer &BitmapLayerStack::add(const QRect &Location)
{
    auto layer = std::make_unique<BitmapLayer>();
    layer->location = Location;
    layer->bitmap.setSize(Location.width(), Location.height());
    layer->bitmap.clear(0x00FFFFFFu);
    layer->bitmap.setDrawMode(Bitmap32::DrawMode::Blend);
    // The vector may move its pointers as it grows, but the layer itself stays put.
    m_layers.push_back(std::move(layer));
    return *m_layers.back();
}

void BitmapLayerStack::remove(const BitmapLayer *Layer)
{
    // Compares addresses only, so Layer is not dereferenced.
    const auto it = std::find_if(m_layers.begin(), m_layers.end(),
                                 [Layer](const std::unique_ptr<BitmapLayer> &L) { return L.get() == Layer; });
    if (it != m_layers.end())
        m_layers.erase(it);
}

void BitmapLayerStack::clear()
{
    m_layers.clear();
}

void BitmapLayerStack::composeOver(Bitmap32 &Target) const
{
    for (const std::unique_ptr<BitmapLayer> &l : m_layers) {
        if (l->visible && !l->bitmap.isEmpty())
            l->bitmap.drawTo(Target, l->location, l->bitmap.rect());
    }
}
