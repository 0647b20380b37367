#pragma once
#include "panels/choosers/DcoEnvChooserSlider.h"

// Envelope-mode choices of the filter: envelope, inverted envelope, envelope following
// velocity, and velocity alone.
class VcfEnvChooserSlider : public DcoEnvChooserSlider
{
public:
    ~VcfEnvChooserSlider() override;
    void paint (juce::Graphics&) override;
    juce::Colour setColourForRectangle (juce::Graphics&, int cell) override;
};
