#pragma once
#include <juce_graphics/juce_graphics.h>

// Fixed colours of the MPE controls and the MPE settings dialog.
namespace MpeColors
{
inline const juce::Colour ButtonBackground { 0xff333333 };
inline const juce::Colour Text { 0xffcccccc };
inline const juce::Colour SliderValueColor { 0xffcccccc };
} // namespace MpeColors
