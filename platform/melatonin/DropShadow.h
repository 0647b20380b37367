#pragma once
#include <initializer_list>
#include <vector>

#include "melatonin/ShadowParameters.h"

namespace melatonin
{
// A cached shadow of a path with one or more layers. The first render of a shape fills it
// into a single-channel mask at the display's physical scale, blurs the mask and keeps it;
// later renders only composite the kept mask in the layer's colour at the path's position
// plus the offset. A layer is blurred again only when the path's shape (compared at its own
// origin), the layer's radius or spread, or the physical scale changes: moving the path, or
// changing a colour or an offset, costs no blur.
class DropShadow
{
public:
    DropShadow() = default;
    explicit DropShadow (ShadowParameters single);
    DropShadow (ShadowParameters first, ShadowParameters second);
    DropShadow (std::initializer_list<ShadowParameters> layers);
    virtual ~DropShadow() = default;

    // Draws every layer for the path. With lowQuality the masks are composited with the
    // cheapest resampling.
    void render (juce::Graphics&, const juce::Path&, bool lowQuality = false);

    size_t getNumLayers() const noexcept { return layers.size(); }
    const ShadowParameters& getLayer (size_t index) const { return layers[index].parameters; }

    // Colour and offset changes never invalidate the cache; radius and spread changes do.
    void setColour (size_t index, juce::Colour);
    void setOffset (size_t index, juce::Point<int>);
    void setRadius (size_t index, int);
    void setSpread (size_t index, int);

    // How many masks were blurred since construction (cache misses), for diagnostics.
    int getNumBlurs() const noexcept { return numBlurs; }

private:
    struct Layer
    {
        ShadowParameters parameters;
        juce::Image mask;
        juce::Path shape;          // the path moved to its own origin when the mask was made
        float scale = 0.0f;        // physical pixels per logical pixel of the mask
        int radius = -1, spread = 0;
        juce::Point<float> maskOrigin; // top-left of the mask relative to the path's bounds, logical
    };

    void renderLayer (juce::Graphics&, Layer&, const juce::Path& shapeAtOrigin, juce::Rectangle<float> bounds,
                      float scale, bool lowQuality);
    void makeMask (Layer&, const juce::Path& shapeAtOrigin, juce::Rectangle<float> bounds, float scale);

    std::vector<Layer> layers;
    int numBlurs = 0;
};
} // namespace melatonin
