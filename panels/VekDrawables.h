#pragma once
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

// Embedded SVG artwork as drawables. Black (0xff000000) is the artwork's placeholder colour
// and is replaced by the caller's colour. Data that does not parse gives nullptr, and every
// caller treats nullptr as "draw nothing".
namespace VekDrawables
{
std::unique_ptr<juce::Drawable> fromSvg (const void* data, size_t size);
std::unique_ptr<juce::Drawable> fromSvg (const void* data, size_t size, juce::Colour replaceBlackWith);
// Draws the drawable fitted into the area, centred with its aspect ratio kept; a null
// drawable draws nothing.
void drawFitted (juce::Graphics&, const juce::Drawable*, juce::Rectangle<float> area, float opacity = 1.0f);
} // namespace VekDrawables
