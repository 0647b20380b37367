/*
 * A Button that draws itself as a filled square with centred text, shaded by its toggle state. A
 * non-momentary instance keeps JUCE's click-to-toggle handling. A momentary one bypasses the base
 * mouse handling: it sets the state on with notification on press and off on release, so listeners
 * hear both edges.
 */
#include "editor/VekMpeButtonComponent.h"

#include "panels/VekLookAndFeelBase.h"
#include "panels/controls/MpeColors.h"

VekMpeButtonComponent::VekMpeButtonComponent (const juce::String& buttonText, bool isMomentary)
    : juce::Button (buttonText),
      momentary (isMomentary),
      text (buttonText)
{
    // The base constructor only names the component; this sets the text that getButtonText
    // reports.
    setButtonText (buttonText);
    setClickingTogglesState (true);
    // A click on it does not take the keyboard focus.
    setWantsKeyboardFocus (false);
}

VekMpeButtonComponent::~VekMpeButtonComponent() = default;

void VekMpeButtonComponent::mouseDown (const juce::MouseEvent& e)
{
    if (! momentary)
    {
        juce::Button::mouseDown (e);
        return;
    }
    // With sendNotification the click listeners and onClick run here, with the state on.
    setToggleState (true, juce::sendNotification);
    repaint();
}

void VekMpeButtonComponent::mouseUp (const juce::MouseEvent& e)
{
    if (! momentary)
    {
        juce::Button::mouseUp (e);
        return;
    }
    setToggleState (false, juce::sendNotification);
    repaint();
}

void VekMpeButtonComponent::paintButton (juce::Graphics& g, bool, bool)
{
    const bool on = getToggleState();
    // The blend of text and background colours gives the fill: 0.3 keeps it close to the text
    // colour when on, and 0.8 moves it toward the background when off.
    g.fillAll (MpeColors::Text.interpolatedWith (MpeColors::ButtonBackground, on ? 0.3f : 0.8f));
    g.setColour (on ? MpeColors::ButtonBackground : MpeColors::Text);
    g.setFont (VekLookAndFeelBase::getFont (18.0f, juce::Font::plain, VekLookAndFeelBase::VekDefaultFontName));
    g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 2);
}
