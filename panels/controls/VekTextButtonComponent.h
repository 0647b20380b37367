#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/GraphicHelper.h"
#include "panels/controls/VekMomentaryButton.h"

// The small bold text toggle of the section panels, with the same momentary mode as
// VekButton: a momentary press notifies on press (state on) and on release (state off).
class VekTextButtonComponent : public VekMomentaryButton
{
public:
    VekTextButtonComponent (juce::String text, bool momentary);
    ~VekTextButtonComponent() override;

    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    // The text colour for the on or off state; `onTextColour` when on, the helper's text
    // colour at opacity 0x99 when off.
    virtual juce::Colour getColourForRectangle (juce::Graphics&, bool on);

protected:
    juce::String text;

public:
    juce::Colour onTextColour;

protected:
    GraphicHelper graphicHelper;
};
