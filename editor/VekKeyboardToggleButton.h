#pragma once
#include "panels/controls/VekButton.h"

// The top bar's keyboard show/hide toggle: a VekButton whose drawn label the editor window
// switches between "SHOW KEYB" and "HIDE KEYB" (JUCE's own button text stays "SHOW KYBD").
class VekKeyboardToggleButton : public VekButton
{
public:
    using VekButton::VekButton;

    void setDrawnText (const juce::String& newText) { text = newText; }
    const juce::String& getDrawnText() const noexcept { return text; }
};
