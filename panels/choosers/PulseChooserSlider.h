#pragma once
#include "panels/choosers/SawChooserSlider.h"

// Pulse-wave choices: off, square, narrow pulse, modulated pulse, and the saw that the pulse
// is derived from (drawn in orange while unselected).
class PulseChooserSlider : public SawChooserSlider
{
public:
    ~PulseChooserSlider() override;
    void paint (juce::Graphics&) override;
    // As setColourForRectangle, with a translucent orange in place of the dim grey.
    virtual juce::Colour setColourForRectangleSpecial (juce::Graphics&, int cell);

protected:
    void drawPulse1 (juce::Graphics&, juce::Rectangle<float> cell, bool narrow, bool dashed);
};
