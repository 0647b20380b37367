#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/IVekLookAndFeel.h"

// A triangle button of the preset bar: previous (pointing left) or next (pointing right).
// Momentary: a press turns the toggle state on and the release off, each with notifications,
// so an attachment sees 1 then 0.
class VekArrowButtonComponent : public juce::Button
{
public:
    VekArrowButtonComponent (bool pointsLeft, IVekLookAndFeel& lookAndFeel);
    ~VekArrowButtonComponent() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // The triangle's corners for the button's current size.
    juce::Path getArrowPath() const;

    bool momentary = true;
    bool pointsLeft;

private:
    IVekLookAndFeel& lookAndFeel;
};
