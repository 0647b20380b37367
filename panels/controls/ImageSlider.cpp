/*
 * Sets up and paints the vertical fader: a framed track with an inner shadow, a central slot, and
 * a layered thumb whose position comes from getThumbOffset and whose marker line uses
 * markerColour. Hovering reports the slider to the display callback when one is set.
 */
#include "panels/controls/ImageSlider.h"

#include "panels/StackShadow.h"
#include "panels/controls/SliderProportion.h"

ImageSlider::ImageSlider()
    : juce::Slider (juce::String())
{
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // 140 pixels of drag span the full range; with snapping off, clicking the track leaves the
    // thumb where it is.
    setMouseDragSensitivity (140);
    setSliderSnapsToMousePosition (false);
    setWantsKeyboardFocus (false);
}

ImageSlider::~ImageSlider() = default;

void ImageSlider::setOnDisplay (VekShowOnDisplayCallback* callback)
{
    // Kept as a raw pointer; the slider never deletes it, and null turns reporting off.
    displayCallback = callback;
}

void ImageSlider::mouseEnter (const juce::MouseEvent&)
{
    if (displayCallback != nullptr)
        displayCallback->showSliderValue (this);
}

juce::Colour ImageSlider::getTrackColour()
{
    // The theme sets the track colour on the look-and-feel; until it has, a dark grey.
    if (isColourSpecified (faderTrackColourId) || getLookAndFeel().isColourSpecified (faderTrackColourId))
        return findColour (faderTrackColourId);
    return juce::Colour (0xff2a2a2a);
}

double ImageSlider::getThumbOffset() const
{
    // Linear in the value: at height 200 and proportion 0.25, (200 - 44) × 0.75 gives 117, so the
    // body's top sits at 125.
    return ((double) getHeight() - 44.0) * (1.0 - linearProportion (*this));
}

void ImageSlider::paint (juce::Graphics& g)
{
    const float H = (float) getHeight();
    const float cx = (float) getWidth() / 2.0f;
    const float t = (float) getThumbOffset();

    g.setColour (juce::Colour (0x88000000));
    g.fillRoundedRectangle (cx - 11.0f, 8.0f, 22.0f, H - 16.0f, 1.0f);
    g.setColour (juce::Colour (0x88666666));
    g.fillRoundedRectangle (cx - 10.0f, 9.0f, 21.0f, H - 17.0f, 1.0f);

    const auto track = juce::Rectangle<float> (cx - 10.0f, 9.0f, 20.0f, H - 18.0f);
    g.setColour (getTrackColour().darker (0.1f));
    g.fillRect (track);

    juce::Path trackPath;
    // Uses the smaller y and the absolute height, so a component under 18 pixels high, where H -
    // 18 is negative, still gives a valid rectangle.
    trackPath.addRectangle (track.getX(), juce::jmin (track.getY(), track.getBottom()), track.getWidth(),
                            std::abs (track.getHeight()));
    StackShadow (juce::Colour (0x66000000), { 1, 1 }, 1, 0).drawInnerShadowForPath (g, trackPath);

    g.setColour (juce::Colour (0x99000000));
    // The slot runs from 22 to H - 22, about the travel of the marker line, which sits at t + 21
    // for t from 0 to H - 44.
    g.fillRect (cx - 2.0f, 22.0f, 4.0f, H - 44.0f);

    juce::Path thumb;
    thumb.addRectangle (cx - 10.0f, t + 8.0f, 20.0f, 28.0f);
    StackShadow (juce::Colour (0x66000000), { 4, 4 }, 6, 0).drawOuterShadowForPath (g, thumb);

    g.setColour (juce::Colour (0xff555555));
    g.fillRoundedRectangle (cx - 10.0f, t + 8.0f, 20.0f, 28.0f, 1.0f);
    g.setColour (juce::Colour (0xff121212));
    g.fillRoundedRectangle (cx - 9.0f, t + 9.0f, 20.0f, 28.0f, 1.0f);
    g.setColour (juce::Colour (0xff343434));
    g.fillRect (cx - 9.0f, t + 9.0f, 18.0f, 26.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff111111), cx - 10.0f, t + 8.0f, juce::Colour (0xff666666),
                                             cx - 10.0f, t + 22.0f, false));
    g.fillRect (cx - 8.0f, t + 10.0f, 16.0f, 8.0f);
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff111111), cx - 10.0f, t + 26.0f, juce::Colour (0xff333333),
                                             cx - 10.0f, t + 36.0f, false));
    g.fillRect (cx - 8.0f, t + 26.0f, 16.0f, 8.0f);

    g.setColour (markerColour);
    // A 3-pixel marker band, then a darker top row and a brighter bottom row drawn over it.
    g.fillRect (cx - 9.0f, t + 21.0f, 18.0f, 3.0f);
    g.setColour (markerColour.darker (0.4f));
    g.fillRect (cx - 9.0f, t + 21.0f, 18.0f, 1.0f);
    g.setColour (markerColour.brighter (0.4f));
    g.fillRect (cx - 9.0f, t + 23.0f, 18.0f, 1.0f);
}
