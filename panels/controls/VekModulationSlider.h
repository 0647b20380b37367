#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/VekSetOnDisplay.h"

// The pitch and modulation wheels of the keyboard strip. The whole height is one full drag;
// with `springBack` (the pitch wheel) releasing the mouse returns the value to the middle.
class VekModulationSlider : public juce::Slider, public VekSetOnDisplay
{
public:
    VekModulationSlider();
    ~VekModulationSlider() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void setOnDisplay (VekShowOnDisplayCallback*) override;

    juce::Colour thumbColour { 0xff999999 };
    juce::Colour trackColour { 0xff1c1c1e };
    bool springBack = false;
    bool mpeActive = false;

private:
    VekShowOnDisplayCallback* displayCallback = nullptr;
};
