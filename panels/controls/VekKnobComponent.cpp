/*
 * Sets up, reports and paints the round knob: a shadowed body, two gradient discs and a pointer
 * line whose angle getPointerAngle derives from the value's linear proportion.
 */
#include "panels/controls/VekKnobComponent.h"

#include "panels/StackShadow.h"
#include "panels/controls/SliderProportion.h"

VekKnobComponent::VekKnobComponent()
    : juce::Slider (juce::String())
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setWantsKeyboardFocus (false);
    // Set without notification, so no listener hears this initial value.
    setValue (0.5, juce::dontSendNotification);
}

VekKnobComponent::~VekKnobComponent() = default;

void VekKnobComponent::setDefaultRange()
{
    setNormalisableRange (juce::NormalisableRange<double> (0.0, 1.0, 0.0, 1.0));
    setMouseDragSensitivity (200);
}

void VekKnobComponent::setOnDisplay (VekShowOnDisplayCallback* callback)
{
    displayCallback = callback;
}

void VekKnobComponent::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    if (displayCallback != nullptr)
        displayCallback->showSliderValue (this);
}

float VekKnobComponent::getPointerAngle() const
{
    const double p = linearProportion (*this);
    const int top = (int) getMaximum();
    // With a maximum of 3, proportion 0 gives -2.0933332, 0.5 gives 0 (straight up) and 1 gives
    // +2.0933332; the maximum is truncated to int before the test.
    const double angle = (top == 2 || top == 3) ? p * 4.1866665 - 2.0933332 : p * 5.2333336 - 2.6166668;
    return (float) angle;
}

void VekKnobComponent::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float m = juce::jmin (w, h);
    const float cx = w / 2.0f;
    // Integer division of the height, so an odd height puts the centre half a pixel above the
    // middle.
    const float cy = (float) (getHeight() / 2);
    const float r = 0.33f * m;
    const float d = 0.66f * m;
    const float pointerLength = 0.2838f * m;
    const float angle = getPointerAngle();

    juce::Path body;
    body.addEllipse (cx - r, cy - r, d, d);
    StackShadow (juce::Colour (0x66000000), { 3, 6 }, 6, 0).drawOuterShadowForPath (g, body);

    g.setColour (juce::Colour (0xff000000));
    g.fillEllipse (cx - r, cy - r, d, d);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff666666), cx - r, cy - r, juce::Colour (0xff222222),
                                             cx - r + d, cy - r + d, false));
    g.fillEllipse (cx - r + 1.0f, cy - r + 1.0f, d - 2.0f, d - 2.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff323232), cx - r, cy - r, juce::Colour (0xff121212),
                                             cx - r + d, cy - r + d, false));
    // Inset 0.0462m on a 0.5676m diameter, which is 0.66m less twice the inset, so the face stays
    // concentric with the body.
    g.fillEllipse (cx - r + 0.0462f * m, cy - r + 0.0462f * m, 0.5676f * m, 0.5676f * m);

    const float s = std::sin (angle), c = std::cos (angle);
    g.setColour (juce::Colour (0xffcccccc));
    // y subtracts the cosine because screen y grows downward; the line runs from 0.3 of the
    // pointer length out to its full length, about 5.1 to 17 pixels when m is 60.
    g.drawLine (cx + 0.3f * pointerLength * s, cy - 0.3f * pointerLength * c, cx + pointerLength * s,
                cy - pointerLength * c, 3.0f);
}
