#pragma once
#include <cstdint>

#include "panels/choosers/SawChooserSlider.h"

// LFO waveforms: triangle, sine, saw, square, sample and hold, noise. The two random faces
// restart their generator from a fixed seed on every paint, so they never flicker.
class LfoWaveChooserSlider : public SawChooserSlider
{
public:
    ~LfoWaveChooserSlider() override;
    void paint (juce::Graphics&) override;
    juce::Colour setColourForRectangle (juce::Graphics&, int cell) override;

    static constexpr uint32_t generatorSeed = 0xAF301DFAu;

private:
    uint32_t generatorState = generatorSeed;
};
