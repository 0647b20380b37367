#include "panels/controls/VekMeterComponent.h"

VekMeterComponent::VekMeterComponent()
{
    setOpaque (true);
}

VekMeterComponent::~VekMeterComponent() = default;

void VekMeterComponent::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void VekMeterComponent::paint (juce::Graphics& g)
{
    const int w = getWidth();
    const int h = getHeight();
    const int m = margin;
    const int s = stereo ? 1 : 0;
    const int row = stereo ? h / 2 : h;
    const int trackWidth = w - 2 * m;

    g.fillAll (juce::Colour (0xff232323));

    g.setColour (juce::Colour (0xff353535));
    g.fillRect (m, 0, trackWidth, row - s);
    if (stereo)
        g.fillRect (m, row + 1, trackWidth, row - 1);

    // A bar of no width is not drawn at all: under a scaling transform the renderer would
    // still cover a one-pixel column at the bar's left edge.
    g.setColour (juce::Colour (0xff999999));
    const int leftWidth = (int) (leftLevel * (float) trackWidth);
    if (leftWidth > 0)
        g.fillRect (m, 0, leftWidth, row - s);
    const int rightWidth = (int) (rightLevel * (float) trackWidth);
    if (stereo && rightWidth > 0)
        g.fillRect (m, row + 1, rightWidth, row - 1);
}

bool VekMeterComponent::setLevels (float left, float right)
{
    // Compared as the bar widths paint() draws, the only thing a repaint could change.
    const float trackWidth = (float) (getWidth() - 2 * margin);
    auto barWidth = [trackWidth] (float level) { return (int) (level * trackWidth); };
    const bool changed = barWidth (left) != barWidth (leftLevel) || barWidth (right) != barWidth (rightLevel);
    leftLevel = left;
    rightLevel = right;

    if (changed)
        repaint();
    return changed;
}
