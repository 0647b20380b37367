/*
 * Draws the arc knob and then a small screen over its dial. The screen plots curve (v, t) with one
 * point per pixel column, strokes that line, and fills the area beneath it translucently.
 */
#include "panels/controls/VekSkewKnobComponent.h"

#include "panels/controls/MpeColors.h"

VekSkewKnobComponent::~VekSkewKnobComponent() = default;

// Below 0.5, v blends t² with t; above 0.5, it blends t with 1 − (1 − t)². Both branches give t at
// v = 0.5. At t = 0.5, v = 0 gives 0.25 and v = 1 gives 0.75.
float VekSkewKnobComponent::curve (float v, float t)
{
    if (v <= 0.5f)
        return (1.0f - 2.0f * v) * t * t + 2.0f * v * t;
    return 2.0f * (1.0f - v) * t + (2.0f * v - 1.0f) * (1.0f - (1.0f - t) * (1.0f - t));
}

void VekSkewKnobComponent::paint (juce::Graphics& g)
{
    VekMpeSliderComponent::paint (g);

    const int W = getWidth();
    const int H = getHeight();
    const int m = juce::jmin (W, H);
    // For a 100 × 100 knob: x0 = 16, y0 = 16, w = 68 and h = 59, which sets the screen over the
    // dial centred at half the width.
    const int x0 = (int) (((double) W - 0.64 * m) * 0.5 - 2.0);
    const int y0 = (int) ((double) (W / 2) - 2.0 - 0.32 * m);
    const int w = W - 2 * x0;
    const int h = (int) (0.88 * w);
    if (w <= 0 || h <= 0)
        return;

    g.setColour (MpeColors::ButtonBackground);
    g.fillRect (x0 - 1, y0 - 1, w + 2, h + 2);

    const float v = (float) getValue();
    juce::Path path;
    path.startNewSubPath ((float) x0, (float) (y0 + h));
    for (int i = 0; i < w; ++i)
    {
        const float t = (float) i / (float) w;
        path.lineTo ((float) (x0 + i), (float) (y0 + h) - (float) h * curve (v, t));
    }
    g.setColour (MpeColors::Text);
    g.strokePath (path, juce::PathStrokeType (2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // Closing the path along the bottom edge turns the stroked line into the area under the curve.
    path.lineTo ((float) (x0 - 1 + w), (float) (y0 + h));
    path.closeSubPath();
    g.setColour (MpeColors::Text.withAlpha ((juce::uint8) 0x33));
    g.fillPath (path);
}
