#pragma once
#include <juce_graphics/juce_graphics.h>

// The 60 x 60 grain that the main view lays over the front panel: grey pixels of random
// brightness at a low, random opacity. Generated from a fixed seed, so every instance and
// every run gets the same pixels.
namespace NoiseTexture
{
inline constexpr int size = 60;
juce::Image create();
}
