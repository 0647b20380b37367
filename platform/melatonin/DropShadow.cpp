/*
 * Renders cached, blurred shadows of a path. render moves the path to its own origin and passes
 * each layer to renderLayer. renderLayer calls makeMask only when the scale, radius, spread or
 * shape differ from the ones the mask was made with, and then composites the mask. makeMask stores
 * those values in the layer, so the next render compares against them.
 */
#include "melatonin/DropShadow.h"

#include <cmath>

#include "panels/StackShadow.h"

namespace melatonin
{
namespace
{
// Two shapes at their origins are the same when every element matches to a thousandth of a
// pixel: moving a path and moving it back, or rebuilding it, leaves float rounding behind
// that must not cost a blur.
bool sameShape (const juce::Path& a, const juce::Path& b)
{
    if (a.isUsingNonZeroWinding() != b.isUsingNonZeroWinding())
        return false;

    // Walks both paths element by element. moveTo and lineTo carry one point, quadraticTo two,
    // cubicTo three and closePath none, so only the points that a type uses are compared.
    juce::Path::Iterator i (a), j (b);
    constexpr float tolerance = 1.0e-3f;
    auto near = [] (float x, float y) { return std::abs (x - y) <= tolerance; };

    for (;;)
    {
        const bool moreA = i.next();
        const bool moreB = j.next();
        if (moreA != moreB)
            return false;
        if (! moreA)
            return true;
        if (i.elementType != j.elementType)
            return false;

        using Type = juce::Path::Iterator::PathElementType;
        if (i.elementType == Type::closePath)
            continue;
        if (! near (i.x1, j.x1) || ! near (i.y1, j.y1))
            return false;
        if ((i.elementType == Type::quadraticTo || i.elementType == Type::cubicTo)
            && (! near (i.x2, j.x2) || ! near (i.y2, j.y2)))
            return false;
        if (i.elementType == Type::cubicTo && (! near (i.x3, j.x3) || ! near (i.y3, j.y3)))
            return false;
    }
}
} // namespace

DropShadow::DropShadow (ShadowParameters single)
{
    layers.push_back ({ single });
}

DropShadow::DropShadow (ShadowParameters first, ShadowParameters second)
{
    layers.push_back ({ first });
    layers.push_back ({ second });
}

DropShadow::DropShadow (std::initializer_list<ShadowParameters> list)
{
    for (const auto& parameters : list)
        layers.push_back ({ parameters });
}

void DropShadow::setColour (size_t index, juce::Colour colour)
{
    if (index < layers.size())
        layers[index].parameters.colour = colour;
}

void DropShadow::setOffset (size_t index, juce::Point<int> offset)
{
    if (index < layers.size())
        layers[index].parameters.offset = offset;
}

void DropShadow::setRadius (size_t index, int radius)
{
    if (index < layers.size())
        layers[index].parameters.radius = radius;
}

void DropShadow::setSpread (size_t index, int spread)
{
    if (index < layers.size())
        layers[index].parameters.spread = spread;
}

void DropShadow::render (juce::Graphics& g, const juce::Path& path, bool lowQuality)
{
    const auto bounds = path.getBounds();
    // A path with no area, such as a straight horizontal line, casts no shadow and leaves the
    // cached masks untouched.
    if (bounds.getWidth() <= 0.0f || bounds.getHeight() <= 0.0f)
        return;

    // The floor of 0.01 keeps a zero or negative scale from giving empty masks or a division by
    // zero in renderLayer.
    const float scale = std::max (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    auto shapeAtOrigin = path;
    // Because the comparison happens at the origin, a moved path reuses its mask.
    shapeAtOrigin.applyTransform (juce::AffineTransform::translation (-bounds.getX(), -bounds.getY()));

    for (auto& layer : layers)
        renderLayer (g, layer, shapeAtOrigin, bounds, scale, lowQuality);
}

void DropShadow::renderLayer (juce::Graphics& g, Layer& layer, const juce::Path& shapeAtOrigin,
                              juce::Rectangle<float> bounds, float scale, bool lowQuality)
{
    const auto& p = layer.parameters;
    if (p.colour.isTransparent())
        return;

    // The cache compares the raw radius and spread, before makeMask clamps them at zero, so a
    // change from -3 to 0 still rebuilds the mask.
    if (! layer.mask.isValid() || layer.scale != scale || layer.radius != p.radius || layer.spread != p.spread
        || ! sameShape (layer.shape, shapeAtOrigin))
        makeMask (layer, shapeAtOrigin, bounds, scale);

    // makeMask leaves the mask invalid when its size comes out non-positive, and then nothing is
    // drawn.
    if (! layer.mask.isValid())
        return;

    // Example: bounds at (30, 40), a margin of 10 and an offset of (0, 4) put the mask's top-left
    // at (20, 34).
    const auto topLeft = bounds.getPosition() + layer.maskOrigin + p.offset.toFloat();
    // The mask holds physical pixels, so it is first scaled down to logical units and then moved.
    const auto placement = juce::AffineTransform::scale (1.0f / scale).translated (topLeft);

    juce::Graphics::ScopedSaveState state (g);
    if (p.inner)
        g.reduceClipRegion (shapeAtOrigin, juce::AffineTransform::translation (bounds.getPosition()));
    g.setImageResamplingQuality (lowQuality ? juce::Graphics::lowResamplingQuality
                                            : juce::Graphics::mediumResamplingQuality);
    g.setColour (p.colour);
    // With the alpha-fill flag, the single-channel mask serves as the alpha of the current colour.
    g.drawImageTransformed (layer.mask, placement, true);
}

void DropShadow::makeMask (Layer& layer, const juce::Path& shapeAtOrigin, juce::Rectangle<float> bounds, float scale)
{
    const auto& p = layer.parameters;
    const int radius = std::max (0, p.radius);
    const int spread = std::max (0, p.spread);
    // A drop shadow grows by the spread, and its blur reaches `radius` further. An inner
    // shadow needs room around the shape so that the outside, which casts it, is blurred in.
    const float margin = (float) (radius + spread + (p.inner ? std::max (radius, 1) + std::abs (p.offset.x) + std::abs (p.offset.y) : 0));

    // Example: a drop shadow with radius 8 and spread 2 has a margin of 10; bounds of 100 by 50 at
    // scale 2 then give a 240 by 140 mask.
    const int width = (int) std::ceil ((bounds.getWidth() + 2.0f * margin) * scale);
    const int height = (int) std::ceil ((bounds.getHeight() + 2.0f * margin) * scale);

    layer.shape = shapeAtOrigin;
    layer.scale = scale;
    layer.radius = p.radius;
    layer.spread = p.spread;
    layer.maskOrigin = { -margin, -margin };
    // The cache fields are stored before the size check. A mask that fails the check is rebuilt on
    // the next render only because it stays invalid.
    layer.mask = {};

    if (width <= 0 || height <= 0)
        return;

    juce::Image mask (juce::Image::SingleChannel, width, height, true);
    {
        juce::Graphics mg (mask);
        mg.setColour (juce::Colours::white);
        const auto toMask = juce::AffineTransform::translation (margin, margin).scaled (scale);

        if (p.inner)
        {
            // Everything outside the shape casts the inner shadow; a spread pushes it inwards.
            juce::Path outside;
            outside.addRectangle (mask.getBounds().toFloat());
            // With even-odd winding, the rectangle plus the shape fills the rectangle minus the
            // shape.
            outside.setUsingNonZeroWinding (false);
            outside.addPath (shapeAtOrigin, toMask);
            mg.fillPath (outside);
            if (spread > 0)
                mg.strokePath (shapeAtOrigin, juce::PathStrokeType ((float) (2 * spread)), toMask);
        }
        else
        {
            mg.fillPath (shapeAtOrigin, toMask);
            if (spread > 0)
                mg.strokePath (shapeAtOrigin, juce::PathStrokeType ((float) (2 * spread), juce::PathStrokeType::curved),
                               toMask);
        }
    }

    // The blur radius is in physical pixels: radius 8 at scale 2 blurs by 16.
    const int physicalRadius = (int) std::lround ((float) radius * scale);
    if (physicalRadius > 0)
    {
        applyStackBlur (mask, (unsigned int) physicalRadius);
        ++numBlurs;
    }

    layer.mask = mask;
}
} // namespace melatonin
