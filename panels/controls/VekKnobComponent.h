#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/VekSetOnDisplay.h"

// The round knob of the section panels, the effect panels and the calibration dialog:
// vertical drag, painted entirely here, reports hover to the parameter display.
class VekKnobComponent : public juce::Slider, public VekSetOnDisplay
{
public:
    VekKnobComponent();
    ~VekKnobComponent() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void setOnDisplay (VekShowOnDisplayCallback*) override;

    // For knobs without a parameter attachment: range 0 to 1, no steps, 200 pixels of drag.
    void setDefaultRange();

    // The pointer angle for a proportion p of the range, radians clockwise from straight up.
    // Ranges whose maximum is 2 or 3 sweep ±2.0933332, all others ±2.6166668.
    float getPointerAngle() const;

private:
    VekShowOnDisplayCallback* displayCallback = nullptr;
};
