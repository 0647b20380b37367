#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The output level meter: one bar per channel (upper left, lower right), levels as fractions
// of the bar width. The owner sets the levels on its polling tick; only a change repaints.
class VekMeterComponent : public juce::Component
{
public:
    VekMeterComponent();
    ~VekMeterComponent() override;

    void paint (juce::Graphics&) override;
    void mouseExit (const juce::MouseEvent&) override;

    // Takes new levels and repaints only when a bar's drawn width changes, so a silent or
    // steady signal costs no drawing. Returns whether it repainted.
    bool setLevels (float left, float right);

    int margin = 0;
    float leftLevel = 0.0f;
    float rightLevel = 0.0f;
    bool stereo = true;
};
