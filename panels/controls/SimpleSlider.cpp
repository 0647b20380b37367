/*
 * Sets up and paints the bar slider, and reports it to the display callback on hover, drag and
 * wheel moves whenever a callback is set.
 */
#include "panels/controls/SimpleSlider.h"

#include "panels/VekLookAndFeelBase.h"
#include "panels/controls/SliderProportion.h"

SimpleSlider::SimpleSlider()
    : juce::Slider (juce::String())
{
    setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // Default range 0 to 1 in steps of 0.001, with 300 pixels of drag for the whole range.
    setRange (0.0, 1.0, 0.001);
    setMouseDragSensitivity (300);
    setSliderSnapsToMousePosition (false);
    setWantsKeyboardFocus (true);
}

SimpleSlider::~SimpleSlider() = default;

void SimpleSlider::setOnDisplay (VekShowOnDisplayCallback* callback)
{
    displayCallback = callback;
}

void SimpleSlider::report()
{
    if (displayCallback != nullptr)
        displayCallback->showSliderValue (this);
}

void SimpleSlider::mouseEnter (const juce::MouseEvent&)
{
    report();
    repaint();
}

void SimpleSlider::mouseDrag (const juce::MouseEvent& e)
{
    // A disabled slider ignores the drag but still reports its value.
    if (isEnabled())
        juce::Slider::mouseDrag (e);
    report();
}

void SimpleSlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    juce::Slider::mouseWheelMove (e, wheel);
    report();
}

void SimpleSlider::paint (juce::Graphics& g)
{
    const float W = (float) getWidth();
    const float H = (float) getHeight();
    const float p = (float) linearProportion (*this);

    g.fillAll (juce::Colour (0xff282828));
    g.setColour (barColour);
    if (! bipolar)
    {
        g.fillRect (0.0f, 0.0f, p * W, H);
    }
    else
    {
        // Signed distance from the middle: at width 100, p 0.8 fills from 50 for 30 pixels, and p
        // 0.2 fills from 20 for 30 pixels.
        const float d = p - 0.5f;
        if (d > 0.0f)
            g.fillRect (0.5f * W, 0.0f, d * W, H);
        else
            g.fillRect ((0.5f + d) * W, 0.0f, -d * W, H);
    }

    g.setColour (juce::Colour (0xffcccccc));
    g.setFont (VekLookAndFeelBase::getFont (12.0f, juce::Font::plain, VekLookAndFeelBase::VekDefaultFontName));
    // The text area overhangs each side by 5 pixels.
    g.drawText (getTextFromValue (getValue()), -5, 0, getWidth() + 10, getHeight(), juce::Justification::centredTop,
                false);
}
