#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// The flat text buttons along the bottom of the preset browser ("-", "+", "RELOAD", ...).
// With flashOnClick set, every click leaves the button in its on state for 200 ms; the
// browser's handlers act only while it is on, so each click acts exactly once.
class VekFileBrowserTextButtonComponent : public juce::Button, public juce::Timer
{
public:
    VekFileBrowserTextButtonComponent();
    ~VekFileBrowserTextButtonComponent() override;

    void clicked() override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void timerCallback() override;

    bool flashOnClick = false;
    juce::String buttonText;
    float scale = 1.0f;

    static constexpr int flashMilliseconds = 200;
};
