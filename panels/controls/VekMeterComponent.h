#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The output level meter: one bar per channel (upper left, lower right), levels as fractions
// of the bar width. The owner writes the public fields and repaints.
class VekMeterComponent : public juce::Component
{
public:
    VekMeterComponent();
    ~VekMeterComponent() override;

    void paint (juce::Graphics&) override;
    void mouseExit (const juce::MouseEvent&) override;

    int margin = 0;
    float leftLevel = 0.0f;
    float rightLevel = 0.0f;
    bool stereo = true;
};
