#pragma once
#include "panels/choosers/VcfEnvChooserSlider.h"

// Envelope-mode choices of the amplifier: envelope, gate, and both following velocity.
class VcaEnvChooserSlider : public VcfEnvChooserSlider
{
public:
    ~VcaEnvChooserSlider() override;
    void paint (juce::Graphics&) override;
    juce::Colour setColourForRectangle (juce::Graphics&, int cell) override;
};
