/*
 * Paints the four amplifier envelope faces in cells 0 to 3; cells 4 and 5 are shaded but get no
 * face.
 */
#include "panels/choosers/VcaEnvChooserSlider.h"

VcaEnvChooserSlider::~VcaEnvChooserSlider() = default;

juce::Colour VcaEnvChooserSlider::setColourForRectangle (juce::Graphics& g, int cell)
{
    return SawChooserSlider::setColourForRectangle (g, cell);
}

void VcaEnvChooserSlider::paint (juce::Graphics& g)
{
    setEnvelopeFont (g);
    fillCells (g);

    setColourForRectangle (g, 0);
    drawEnv (g, cellF (0), false);

    setColourForRectangle (g, 1);
    drawGate (g, cellF (1));

    setColourForRectangle (g, 2);
    drawEnv (g, cellF (2), false);
    drawVelocityMark (g, 2, false);

    setColourForRectangle (g, 3);
    drawGate (g, cellF (3));
    // Plain g.drawText over the whole cell, so this label gets no selection glow frame.
    g.drawText ("VEL", cellBounds[3], juce::Justification::centred, true);
}
