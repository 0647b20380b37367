/*
 * Paints five pulse cells: off, square, narrow pulse, narrow pulse with a dashed mark, and a saw
 * drawn with the special colour rule.
 */
#include "panels/choosers/PulseChooserSlider.h"

PulseChooserSlider::~PulseChooserSlider() = default;

juce::Colour PulseChooserSlider::setColourForRectangleSpecial (juce::Graphics& g, int cell)
{
    // The cell whose index equals the slider value gets markerColour, every other cell a fixed
    // translucent colour; the choice is kept in currentColour and returned.
    currentColour = (int) getValue() == cell ? markerColour : juce::Colour (0x99fec61a);
    g.setColour (currentColour);
    return currentColour;
}

void PulseChooserSlider::drawPulse1 (juce::Graphics& g, juce::Rectangle<float> cell, bool narrow, bool dashed)
{
    auto path = narrow ? facePath (cell, { { 0, 1 }, { 0, 0 }, { 0.75f, 0 }, { 0.75f, 1 }, { 1, 1 }, { 1, 0 } })
                       : facePath (cell, { { 0, 0 }, { 0, 1 }, { 0.5f, 1 }, { 0.5f, 0 }, { 1, 0 }, { 1, 1 } });
    strokePath (g, path);
    // The dashed overlay traces the edge at 0.5, so the narrow pulse shows both widths.
    if (dashed)
        drawDashed (g, facePath (cell, { { 0.5f, 0 }, { 0.5f, 1 }, { 0.75f, 1 } }));
}

void PulseChooserSlider::paint (juce::Graphics& g)
{
    fillCells (g);

    setColourForRectangle (g, 0);
    drawOff (g, cellF (0));

    setColourForRectangle (g, 1);
    drawPulse1 (g, cellF (1), false, false);

    setColourForRectangle (g, 2);
    drawPulse1 (g, cellF (2), true, false);

    setColourForRectangle (g, 3);
    drawPulse1 (g, cellF (3), true, true);

    // Cell 4 takes its colour from the special rule instead of setColourForRectangle.
    setColourForRectangleSpecial (g, 4);
    auto saw = facePath (cellF (4), { { 0, 0 }, { 1, 1 }, { 1, 0 } });
    strokePath (g, saw);
}
