#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

// One chip of a filter view: a key that the preset list filters on and a label that it shows.
// Every mouse-up that ends a press on the chip toggles it and sends a change message.
class FilterComponent : public juce::Component, public juce::ChangeBroadcaster
{
public:
    FilterComponent (const juce::String& key, const juce::String& label, float scale);
    ~FilterComponent() override;

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    // Labels longer than this show "..." and their last characters.
    static constexpr int maxLabelLength = 28;
    static juce::String shortenLabel (const juce::String& label);

    // Gives the chip the font of the scale and the size of its label in it.
    void applyScale (float scale);

    juce::String chipKey;
    juce::String chipLabel;
    bool selected = false;
    juce::Font font;
};
