/*
 * Paints the four filter envelope faces in cells 0 to 3 with the inherited envelope helpers; cells
 * 4 and 5 get only the shading.
 */
#include "panels/choosers/VcfEnvChooserSlider.h"

VcfEnvChooserSlider::~VcfEnvChooserSlider() = default;

juce::Colour VcfEnvChooserSlider::setColourForRectangle (juce::Graphics& g, int cell)
{
    // Calls SawChooserSlider's version directly, bypassing any override between it and this class.
    return SawChooserSlider::setColourForRectangle (g, cell);
}

void VcfEnvChooserSlider::paint (juce::Graphics& g)
{
    setEnvelopeFont (g);
    fillCells (g);

    setColourForRectangle (g, 0);
    drawEnv (g, cellF (0), false);

    setColourForRectangle (g, 1);
    drawEnv (g, cellF (1), true);

    setColourForRectangle (g, 2);
    drawEnv (g, cellF (2), false);
    drawVelocityMark (g, 2, false);

    setColourForRectangle (g, 3);
    g.setFont (juce::Font ("Roboto", 12.0f, juce::Font::plain));
    drawText (g, "VEL", innerBox (cellF (3)).toNearestInt(), juce::Justification::centred);
}
