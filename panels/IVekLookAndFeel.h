#pragma once
#include <juce_graphics/juce_graphics.h>

namespace juce { class Component; }

// The two colours a look-and-feel reports to components that paint themselves and want to
// match the window they sit in. The component argument is there for future use; the
// implementations report fixed colours.
class IVekLookAndFeel
{
public:
    virtual juce::Colour getActualTextColour (juce::Component&) = 0;
    virtual juce::Colour getActualBackgroundColour (juce::Component&) = 0;

protected:
    ~IVekLookAndFeel() = default;
};
