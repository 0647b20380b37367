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

    g.setColour (juce::Colour (0xff999999));
    g.fillRect (m, 0, (int) (leftLevel * (float) trackWidth), row - s);
    if (stereo)
        g.fillRect (m, row + 1, (int) (rightLevel * (float) trackWidth), row - 1);
}
