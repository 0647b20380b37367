/*
 * Turns embedded SVG data into drawables, optionally recolours their black, and draws them fitted
 * to an area. Null data, zero size or an empty area give nullptr or draw nothing.
 */
#include "panels/VekDrawables.h"

namespace VekDrawables
{
std::unique_ptr<juce::Drawable> fromSvg (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return nullptr;
    return juce::Drawable::createFromImageData (data, size);
}

std::unique_ptr<juce::Drawable> fromSvg (const void* data, size_t size, juce::Colour replaceBlackWith)
{
    auto drawable = fromSvg (data, size);
    if (drawable != nullptr)
        drawable->replaceColour (juce::Colour (0xff000000), replaceBlackWith);
    return drawable;
}

void drawFitted (juce::Graphics& g, const juce::Drawable* drawable, juce::Rectangle<float> area, float opacity)
{
    if (drawable == nullptr || area.isEmpty())
        return;
    drawable->drawWithin (g, area, juce::RectanglePlacement::centred, opacity);
}
} // namespace VekDrawables
