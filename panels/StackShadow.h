#pragma once
#include <juce_graphics/juce_graphics.h>

// Blurs a single-channel image in place with the Stack Blur algorithm. The radius is limited
// to 2 ... 254; an image without pixels is left as it is. Integer arithmetic only, in time
// proportional to the pixel count whatever the radius.
void applyStackBlur (juce::Image& image, unsigned int radius);

// Multiplier and shift of the Stack Blur, indexed by the radius: (sum * mul) >> shr divides
// a stack sum by (radius + 1)^2, the total weight of the stack.
extern const unsigned short stackblur_mul[255];
extern const unsigned char stackblur_shr[255];

// A soft shadow of a path, rendered on every paint: the path goes into a single-channel mask
// the size of the visible shadow area, the mask is blurred and the colour painted through it.
// A small value type made on the stack where it is drawn.
class StackShadow
{
public:
    StackShadow() = default;
    StackShadow (juce::Colour shadowColour, juce::Point<int> shadowOffset, int shadowRadius, int shadowSpread = 0)
        : colour (shadowColour), offset (shadowOffset), radius (shadowRadius), spread (shadowSpread) {}

    // A shadow of the filled path, grown by `spread` before blurring.
    virtual void drawOuterShadowForPath (juce::Graphics&, juce::Path const&) const;
    // A blurred edge inside the path, `spread` wide; nothing is drawn outside the path.
    virtual void drawInnerShadowForPath (juce::Graphics&, juce::Path const&) const;
    // A glow along the path's outline, stroked with the given thickness.
    virtual void drawForPath (juce::Graphics&, juce::Path const&, float strokeThickness) const;
    // Blurs a single-channel image in place with this shadow's radius.
    virtual void drawForImage (juce::Image&) const;

    juce::Colour colour;
    juce::Point<int> offset;
    int radius = 1;
    int spread = 0;

private:
    enum class Shape { filled, innerEdge, outline };
    void render (juce::Graphics&, juce::Path const&, Shape, float strokeThickness) const;
};
