/*
 * Drives a vertical wheel with a value from 0 to 1. Dragging up and down turns it, and one drag
 * over its full height covers the range. Hovering or dragging reports the value through the
 * display callback set by setOnDisplay. On release, a springBack wheel is set back to 0.5.
 * Painting draws a body and a thumb whose height shrinks away from the middle; the thumb is filled
 * normally and outlined when mpeActive is set.
 */
#include "panels/controls/VekModulationSlider.h"

VekModulationSlider::VekModulationSlider()
    : juce::Slider (juce::String())
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // A step of 1e-7 keeps the value practically continuous.
    setRange (0.0, 1.0, 1e-7);
    // This value holds only until resized replaces it with the height.
    setMouseDragSensitivity (200);
    setWantsKeyboardFocus (false);
}

VekModulationSlider::~VekModulationSlider() = default;

void VekModulationSlider::setOnDisplay (VekShowOnDisplayCallback* callback)
{
    displayCallback = callback;
}

void VekModulationSlider::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    if (displayCallback != nullptr)
        displayCallback->showSliderValue (this);
}

void VekModulationSlider::mouseDrag (const juce::MouseEvent& e)
{
    // A disabled wheel ignores the drag but still shows its value on the display.
    if (isEnabled())
        juce::Slider::mouseDrag (e);
    if (displayCallback != nullptr)
        displayCallback->showSliderValue (this);
}

void VekModulationSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    if (springBack)
        setValue (0.5, juce::sendNotificationAsync);
}

// Before the first layout the height is zero, so the sensitivity falls back to 100.
void VekModulationSlider::resized()
{
    // One full drag covers the wheel's own height.
    setMouseDragSensitivity (getHeight() > 0 ? getHeight() : 100);
}

void VekModulationSlider::paint (juce::Graphics& g)
{
    const float W = (float) getWidth();
    const float H = (float) getHeight();
    const juce::Rectangle<float> body (1.0f, 1.0f, W - 2.0f, H - 2.0f);

    if (! mpeActive)
    {
        g.setColour (thumbColour.interpolatedWith (trackColour, 0.8f));
        g.fillRoundedRectangle (body, 1.0f);
    }
    else
    {
        g.setColour (trackColour.darker (0.1f).darker (0.02f));
        g.fillRoundedRectangle (body, 2.0f);
        g.setColour (thumbColour.withAlpha ((juce::uint8) 0x80));
        g.drawRoundedRectangle (body, 2.0f, 2.0f);
    }

    const float v = (float) getValue();
    // The thumb is 18 pixels tall at the middle and 10 at either end (v = 0 or 1).
    const float thumbHeight = 18.0f - 16.0f * std::abs (v - 0.5f);
    // v = 1 puts the thumb's top at 3, and v = 0 puts its bottom at H - 3; for example, H = 100
    // and v = 0 give a 10-pixel thumb at y = 87.
    const float y = (H - 6.0f - thumbHeight) * (1.0f - v) + 3.0f;
    const juce::Rectangle<float> thumb (3.0f, y, W - 6.0f, thumbHeight);
    if (! mpeActive)
    {
        g.setColour (thumbColour);
        g.fillRoundedRectangle (thumb, 1.0f);
    }
    else
    {
        g.setColour (thumbColour.withAlpha ((juce::uint8) 0x99));
        g.drawRoundedRectangle (thumb, 1.0f, 1.0f);
    }
}
