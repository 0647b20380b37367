#pragma once
#include <memory>

#include "panels/controls/VekButton.h"

// A button that shows an embedded SVG icon: black in the artwork is drawn in the off colour
// while the toggle state is off, in the on colour while it is on, and in a lighter hover
// colour (the on colour moved 2/7 of the way toward white) while the pointer rests over an
// enabled button that is off. Used for the browser's star, copy, delete and save icons and
// for the toolbar's icons; momentary ones notify on press and on release like VekButton.
class VekIconButtonComponent : public VekButton
{
public:
    VekIconButtonComponent (const juce::String& svgText, juce::Colour onColour, juce::Colour offColour, bool momentary);
    ~VekIconButtonComponent() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void enablementChanged() override;
    void resized() override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void buttonStateChanged() override;
    void setBackgroundColour (juce::Colour) override;

    // Shows the icon of the current state: the hover icon over the off icon while hovered,
    // enabled and off; the on icon while on; the off icon otherwise.
    void updateVisibility();

    // The hover colour made from an on colour (opacity kept).
    static juce::Colour hoverColourFor (juce::Colour onColour);

    // Null when the SVG text does not parse (the button then shows nothing).
    std::unique_ptr<juce::Drawable> offIcon;
    std::unique_ptr<juce::Drawable> hoverIcon;
    std::unique_ptr<juce::Drawable> onIcon;
    bool mouseOver = false;
};
