#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/VekSetOnDisplay.h"

// The small flat bar slider of the special oscillator controls: a bar from the left (or from
// the middle when bipolar) and the parameter's value text. Horizontal plus vertical drag.
class SimpleSlider : public juce::Slider, public VekSetOnDisplay
{
public:
    SimpleSlider();
    ~SimpleSlider() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void setOnDisplay (VekShowOnDisplayCallback*) override;

    juce::Colour barColour { 0xff464646 };
    bool bipolar = false;

private:
    void report();
    VekShowOnDisplayCallback* displayCallback = nullptr;
};
