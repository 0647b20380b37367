#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/VekSetOnDisplay.h"

// Look-and-feel colour id of the faders' track; the theme sets it on the look-and-feel.
inline constexpr int faderTrackColourId = 94001;

// The vertical fader of the section panels and the base of the chooser sliders. Dragging is
// relative (140 pixels for the whole range); clicking the track does not move the thumb.
class ImageSlider : public juce::Slider, public VekSetOnDisplay
{
public:
    ImageSlider();
    ~ImageSlider() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void setOnDisplay (VekShowOnDisplayCallback*) override;

    // Top of the thumb's 28-pixel body for the current value: 8 at the maximum, H - 36 at
    // the minimum.
    double getThumbOffset() const;
    // The look-and-feel's `faderTrackColourId`, or a dark grey while no theme has set it.
    juce::Colour getTrackColour();

    juce::Colour markerColour { 0xffbb4444 };

protected:
    VekShowOnDisplayCallback* displayCallback = nullptr;
};
