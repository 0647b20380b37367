#pragma once
#include "panels/controls/VekMpeSliderComponent.h"

// The MPE dialog's response knob: the arc knob with a small screen on its face showing the
// response curve for the current value (0: slow start, 0.5: linear, 1: fast start).
class VekSkewKnobComponent : public VekMpeSliderComponent
{
public:
    using VekMpeSliderComponent::VekMpeSliderComponent;
    ~VekSkewKnobComponent() override;

    void paint (juce::Graphics&) override;

    // The response curve: f(0) = 0, f(1) = 1, bent by the value v.
    static float curve (float v, float t);
};
