#pragma once
#include "panels/choosers/SawChooserSlider.h"

// Envelope-mode choices of the oscillator: envelope, inverted envelope, and both again
// following the key velocity ("VEL").
class DcoEnvChooserSlider : public SawChooserSlider
{
public:
    ~DcoEnvChooserSlider() override;
    void paint (juce::Graphics&) override;

protected:
    void drawEnv (juce::Graphics&, juce::Rectangle<float> cell, bool inverted);
    void drawGate (juce::Graphics&, juce::Rectangle<float> cell);
    // "VEL" below or above the symbol, in the current colour and font, without glow.
    void drawVelocityMark (juce::Graphics&, int cell, bool upper);
    void setEnvelopeFont (juce::Graphics& g) { g.setFont (juce::Font ("Roboto", 9.0f, juce::Font::plain)); }
};
