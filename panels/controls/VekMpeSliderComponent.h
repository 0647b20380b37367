#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/MelatoninShadow.h"

// The labelled arc knob of the MPE settings dialog. Buffered to an image; its soft two-layer
// shadow is cached and re-rendered only when the knob's shape changes.
class VekMpeSliderComponent : public juce::Slider
{
public:
    explicit VekMpeSliderComponent (juce::String label);
    ~VekMpeSliderComponent() override;

    // Only while the pointer is over this component; otherwise the event is dropped.
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void colourChanged() override;

    // Where the label is drawn in a component of this size: never past its bottom edge.
    static juce::Rectangle<int> getLabelArea (const juce::String& label, const juce::Font& font, int width, int height);

protected:
    juce::String label;
    MelatoninShadow shadow;
};
