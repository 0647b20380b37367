/*
 * Implements the preset bar's triangle buttons. In momentary mode the mouse handlers bypass
 * Button's own handling: they set the toggle state on at press and off at release, notifying each
 * time. Painting fills the triangle in the look-and-feel's text colour, contrasted while on.
 */
#include "browser/VekArrowButtonComponent.h"

VekArrowButtonComponent::VekArrowButtonComponent (bool shouldPointLeft, IVekLookAndFeel& lf)
    : juce::Button ("no name"),
      pointsLeft (shouldPointLeft),
      lookAndFeel (lf)
{
    setClickingTogglesState (true);
    setWantsKeyboardFocus (false);
    // Starts off without a notification, so no listener sees a change at construction.
    setToggleState (false, juce::dontSendNotification);
}

VekArrowButtonComponent::~VekArrowButtonComponent() = default;

void VekArrowButtonComponent::mouseDown (const juce::MouseEvent& e)
{
    if (! momentary)
    {
        juce::Button::mouseDown (e);
        return;
    }
    setToggleState (true, juce::sendNotification);
    repaint();
}

void VekArrowButtonComponent::mouseUp (const juce::MouseEvent& e)
{
    if (! momentary)
    {
        juce::Button::mouseUp (e);
        return;
    }
    setToggleState (false, juce::sendNotification);
    repaint();
}

juce::Path VekArrowButtonComponent::getArrowPath() const
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    juce::Path path;
    // The triangle keeps 5 px margins, with its tip at mid-height of the pointing side. For
    // example, 30 × 20 pointing left gives (5,10), (25,5), (25,15).
    if (pointsLeft)
        path.addTriangle (5.0f, h / 2.0f, w - 5.0f, 5.0f, w - 5.0f, h - 5.0f);
    else
        path.addTriangle (w - 5.0f, h / 2.0f, 5.0f, 5.0f, 5.0f, h - 5.0f);
    return path;
}

void VekArrowButtonComponent::paintButton (juce::Graphics& g, bool, bool)
{
    const auto colour = lookAndFeel.getActualTextColour (*this);
    g.setColour (colour.contrasting (getToggleState() ? 0.3f : 0.0f));
    g.fillPath (getArrowPath());
}
