/*
 * Paints a flat text button whose fill and text colours swap emphasis with its toggle state.
 */
#include "panels/controls/VekButton.h"

#include "panels/VekLookAndFeelBase.h"

VekButton::VekButton (const juce::String& buttonText, bool isMomentary)
    : VekMomentaryButton (juce::String(), isMomentary),
      text (buttonText)
{
    setButtonText (buttonText);
}

VekButton::~VekButton() = default;


void VekButton::setBackgroundColour (juce::Colour c)
{
    backgroundColour = c;
}

void VekButton::paintButton (juce::Graphics& g, bool, bool)
{
    const bool on = getToggleState();
    // Blend weight toward the background: with the default colours, 0.3 when on gives a light fill
    // under dark text, and 0.8 when off gives a dark fill under light text.
    g.fillAll (textColour.interpolatedWith (backgroundColour, on ? 0.3f : 0.8f));

    g.setColour (on ? backgroundColour : textColour);
    g.setFont (VekLookAndFeelBase::getFont (fontHeight, juce::Font::plain, VekLookAndFeelBase::VekDefaultFontName));
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 2, 0.0f);
}
