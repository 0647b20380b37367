#pragma once
#include <juce_graphics/juce_graphics.h>

// Receiver of a colour theme: the 18 theme colours in slot order (section headers and
// highlights, LCD back and front, background, text). The colour theme dialog calls it; the
// main view implements it. Nothing is ever deleted through this interface.
class IColourChanged
{
public:
    static constexpr int numThemeColours = 18;

    virtual void updateColours (juce::Array<juce::Colour> colours) = 0;

protected:
    ~IColourChanged() = default;
};
