#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The large square toggle of the MPE settings dialog. Every click toggles it; a momentary one
// is on only while pressed (its click handler runs on press with the state on and again on
// release). Light with dark text when on, dark with light text when off.
class VekMpeButtonComponent : public juce::Button
{
public:
    VekMpeButtonComponent (const juce::String& text, bool momentary);
    ~VekMpeButtonComponent() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    bool momentary;
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VekMpeButtonComponent)
};
