#pragma once

namespace juce { class Slider; }

// Called by a value control when the pointer enters or drags it.
class VekShowOnDisplayCallback
{
public:
    virtual ~VekShowOnDisplayCallback() = default;
    virtual void showSliderValue (juce::Slider*) = 0;
};
