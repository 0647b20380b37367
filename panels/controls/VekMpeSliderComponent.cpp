/*
 * Paints the labelled arc knob: the label near the bottom, a faint track over a 270-degree sweep,
 * a value arc growing clockwise from the sweep's left end, and a round body with its shadow, a
 * gradient face and a light-to-dark rim. Angles are in radians, clockwise from twelve o'clock,
 * with ±2.355 as the sweep's ends. Values step by 0.01 over 0 to 1, and a colour change is handled
 * as a look-and-feel change.
 */
#include "panels/controls/VekMpeSliderComponent.h"

#include <cmath>

#include "panels/VekLookAndFeelBase.h"
#include "panels/controls/MpeColors.h"

VekMpeSliderComponent::VekMpeSliderComponent (juce::String labelText)
    : juce::Slider (juce::String()),
      label (labelText),
      shadow (melatonin::ShadowParameters { juce::Colour (0x46000000), 16, { 0, 18 }, 0, false },
              melatonin::ShadowParameters { juce::Colour (0x46000000), 6, { 0, 6 }, 0, false })
{
    setSliderStyle (juce::Slider::RotaryVerticalDrag);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setRange (0.0, 1.0, 0.01);
    // Painting goes to a cached image, so paint runs again only after the component is
    // invalidated.
    setBufferedToImage (true);
}

VekMpeSliderComponent::~VekMpeSliderComponent() = default;

void VekMpeSliderComponent::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // isMouseOver (false) does not count children, so a wheel event arriving while the pointer is
    // elsewhere leaves the knob unchanged.
    if (isMouseOver (false))
        juce::Slider::mouseWheelMove (e, wheel);
}

void VekMpeSliderComponent::colourChanged()
{
    lookAndFeelChanged();
}

juce::Rectangle<int> VekMpeSliderComponent::getLabelArea (const juce::String& text, const juce::Font& font, int w, int h)
{
    // Lines start 60 pixels above the bottom; a label with more lines than fit there starts
    // higher, so that its last line ends inside the component.
    const int lines = juce::jmax (1, juce::StringArray::fromLines (text).size());
    // Example: an 18-pixel font with two lines needs 36 pixels, so h = 100 gives top = min (40,
    // 64) = 40; four lines (72) give top = 28. The top never goes below 0.
    const int textHeight = (int) std::ceil (font.getHeight() * (float) lines);
    const int top = juce::jmax (0, juce::jmin (h - 60, h - textHeight));
    return { 0, top, w, h - top };
}

void VekMpeSliderComponent::paint (juce::Graphics& g)
{
    const float W = (float) getWidth();
    const float H = (float) getHeight();

    const auto font = VekLookAndFeelBase::getFont (18.0f, juce::Font::plain, VekLookAndFeelBase::VekDefaultFontName);
    g.setColour (MpeColors::Text);
    g.setFont (font);
    g.drawFittedText (label, getLabelArea (label, font, getWidth(), getHeight()), juce::Justification::centredTop, 3);

    const float m = juce::jmin (W, H);
    const float r = 0.32f * m;
    const float cx = W / 2.0f;
    // The centre's y is half the width, so in a component taller than wide the dial sits at the
    // top, with the label below it.
    const float cy = W / 2.0f;
    const float p = (float) valueToProportionOfLength (getValue());

    if (r > 0.0f)
    {
        juce::Path track;
        // Both end points are the circle's points at ±2.355 (0.32 × sin 2.355 ≈ 0.2265), so the
        // polyline stepped by 0.05 between them ends exactly on the sweep's ends.
        track.startNewSubPath (cx - 0.22654428f * m, cy + 0.22600372f * m);
        for (float a = -2.305f; a < 2.355f; a += 0.05f)
            track.lineTo (cx + r * std::sin (a), cy - r * std::cos (a));
        track.lineTo (cx + 0.22654428f * m, cy + 0.22600372f * m);
        g.setColour (MpeColors::Text.withAlpha ((juce::uint8) 0x33));
        g.strokePath (track, juce::PathStrokeType (6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    juce::Path valueArc;
    // The arc ends at p × 4.71 − 2.355: p = 0 gives an empty arc at the left end, p = 0.5 reaches
    // the top and p = 1 reaches the right end.
    valueArc.addCentredArc (cx, cy, r, r, 0.0f, -2.355f, p * 4.71f - 2.355f, true);
    g.setColour (MpeColors::SliderValueColor);
    g.strokePath (valueArc, juce::PathStrokeType (6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    const auto text = findColour (juce::Slider::textBoxTextColourId);
    const auto back = findColour (juce::Slider::backgroundColourId);

    // The body is inset 9 pixels inside the arc radius, clear of the 6-pixel strokes.
    const float k = r - 9.0f;
    const juce::Rectangle<float> bodyBounds (cx - k, cy - k, 2.0f * k, 2.0f * k);
    g.setColour (text.interpolatedWith (back, 0.5f));
    g.fillEllipse (bodyBounds);
    juce::Path bodyPath;
    bodyPath.addEllipse (bodyBounds);
    shadow.render (g, bodyPath);

    const float k2 = r - 9.5f;
    // How much background colour is mixed into the face's top and bottom depends on whether the
    // background or the text colour is brighter.
    const bool lightBackground = back.getBrightness() > text.getBrightness();
    const float t1 = lightBackground ? 0.9f : 0.8f;
    const float t2 = lightBackground ? 0.7f : 0.9f;
    g.setGradientFill (juce::ColourGradient (text.interpolatedWith (back, t1).withMultipliedSaturation (0.9f), 0.0f,
                                             cy - k2, text.interpolatedWith (back, t2).withMultipliedSaturation (0.9f),
                                             0.0f, cy + k2, false));
    g.fillEllipse (cx - k2, cy - k2, 2.0f * k2, 2.0f * k2);

    // The rim fades from translucent white at the top to translucent dark at the bottom.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x99ffffff), 0.0f, cy - k2, juce::Colour (0x99121212), 0.0f,
                                             cy + k2, false));
    g.drawEllipse (bodyBounds, 1.0f);
}
