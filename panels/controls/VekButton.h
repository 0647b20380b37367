#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The flat text button of the top bar and the dialogs, and the base of the browser's icon
// buttons. Every click toggles its state. In momentary mode a press notifies twice: on press
// with the toggle state on, on release with it off; handlers that must act once act while
// the state is on.
class VekButton : public juce::Button
{
public:
    VekButton (const juce::String& text, bool momentary);
    ~VekButton() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    // Sets the dark end of the colour blend (the text colour while on), without repainting.
    virtual void setBackgroundColour (juce::Colour);

    bool isMomentary() const noexcept { return momentary; }
    bool isPressed() const noexcept { return pressed; }

protected:
    bool momentary;
    juce::String text;
    bool pressed = false;

public:
    float fontHeight = 13.0f;
    juce::Colour backgroundColour { 0xff1c1c1e };
    juce::Colour textColour { 0xffa0a0a0 };
};
