/*
 * Paints the text toggle. A grey background is picked by the toggle state, and the text is centred
 * in a bold font in the colour returned by the overridable getColourForRectangle. Press handling
 * is inherited.
 */
#include "panels/controls/VekTextButtonComponent.h"

#include "panels/VekLookAndFeelBase.h"

VekTextButtonComponent::VekTextButtonComponent (juce::String buttonText, bool isMomentary)
    : VekMomentaryButton (buttonText, isMomentary),
      text (buttonText)
{
    onTextColour = graphicHelper.textColour;
}

VekTextButtonComponent::~VekTextButtonComponent() = default;


juce::Colour VekTextButtonComponent::getColourForRectangle (juce::Graphics&, bool on)
{
    return on ? onTextColour : graphicHelper.textColour.withAlpha ((juce::uint8) 0x99);
}

// The highlight and press flags are ignored; only the toggle state changes the look.
void VekTextButtonComponent::paintButton (juce::Graphics& g, bool, bool)
{
    const bool on = getToggleState();
    g.fillAll (juce::Colour (on ? 0xff464646 : 0xff282828));
    g.setColour (getColourForRectangle (g, on));
    g.setFont (VekLookAndFeelBase::getFont (11.4f, juce::Font::bold, VekLookAndFeelBase::VekDefaultFontName));
    g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
}
