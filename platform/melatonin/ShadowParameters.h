#pragma once
#include <juce_graphics/juce_graphics.h>

namespace melatonin
{
// One shadow layer: its colour (the opacity is its strength), blur radius and offset in
// logical pixels, the spread by which the shape grows before blurring, and whether it is an
// inner shadow (drawn inside the shape) rather than a drop shadow (drawn under it).
struct ShadowParameters
{
    juce::Colour colour {};
    int radius = 1;
    juce::Point<int> offset {};
    int spread = 0;
    bool inner = false;
};
} // namespace melatonin
