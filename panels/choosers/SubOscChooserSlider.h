#pragma once
#include "panels/choosers/SawChooserSlider.h"

// Sub-oscillator choices: square and narrow pulse one octave down, two faster patterns, and
// square and narrow pulse two octaves down (marked "2x").
class SubOscChooserSlider : public SawChooserSlider
{
public:
    ~SubOscChooserSlider() override;
    void paint (juce::Graphics&) override;

protected:
    void drawPulse1 (juce::Graphics&, juce::Rectangle<float> cell, bool narrow, bool);
    void draw2x (juce::Graphics&, juce::Rectangle<float> cell);
};
