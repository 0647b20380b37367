/*
 * Draws a flat text button. When flashOnClick is set, each click turns the toggle state on without
 * notification, and a timer turns it off again after flashMilliseconds.
 */
#include "browser/VekFileBrowserTextButtonComponent.h"

#include "panels/VekLookAndFeelBase.h"

VekFileBrowserTextButtonComponent::VekFileBrowserTextButtonComponent()
    : juce::Button ("no name")
{
}

VekFileBrowserTextButtonComponent::~VekFileBrowserTextButtonComponent()
{
    // The timer is stopped before the button goes away.
    stopTimer();
}

void VekFileBrowserTextButtonComponent::clicked()
{
    if (! flashOnClick)
        return;
    // Sends no notification, so listeners read the on state themselves; another click within 200
    // ms restarts the timer.
    setToggleState (true, juce::dontSendNotification);
    startTimer (flashMilliseconds);
}

void VekFileBrowserTextButtonComponent::timerCallback()
{
    stopTimer();
    setToggleState (false, juce::dontSendNotification);
    repaint();
}

void VekFileBrowserTextButtonComponent::paintButton (juce::Graphics& g, bool, bool)
{
    const bool down = isDown();
    // The pressed look swaps the light and dark colours; a disabled button only greys its text.
    auto background = down ? juce::Colour (0xffaaaaaa) : juce::Colour (0xff303030);
    auto text = down ? juce::Colour (0xff121212) : juce::Colour (0xffaaaaaa);
    if (! isEnabled())
        text = juce::Colour (0xff777777);

    g.setColour (background);
    g.fillRect (1, 1, getWidth() - 1, getHeight() - 1);

    g.setColour (text);
    g.setFont (VekLookAndFeelBase::getFont (19.0f * scale, juce::Font::plain, VekLookAndFeelBase::VekDefaultFontName));
    g.drawText (buttonText, juce::Rectangle<int> (4, 0, getWidth() - 8, getHeight()), juce::Justification::centred, true);
}
