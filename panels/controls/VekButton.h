#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/controls/VekMomentaryButton.h"

// The flat text button of the top bar and the dialogs, and the base of the browser's icon
// buttons. Every click toggles its state. In momentary mode a press notifies twice: on press
// with the toggle state on, on release with it off; handlers that must act once act while
// the state is on.
class VekButton : public VekMomentaryButton
{
public:
    VekButton (const juce::String& text, bool momentary);
    ~VekButton() override;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    // Sets the dark end of the colour blend (the text colour while on), without repainting.
    virtual void setBackgroundColour (juce::Colour);

protected:
    juce::String text;

public:
    float fontHeight = 13.0f;
    juce::Colour backgroundColour { 0xff1c1c1e };
    juce::Colour textColour { 0xffa0a0a0 };
};
