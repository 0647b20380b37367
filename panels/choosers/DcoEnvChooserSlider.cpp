/*
 * Paints the four envelope-mode cells on SawChooserSlider's helpers. Each cell gets its colour,
 * then an envelope shape, upright or flipped. The last two also get a VEL label, so the font is
 * set before any cell is drawn.
 */
#include "panels/choosers/DcoEnvChooserSlider.h"

DcoEnvChooserSlider::~DcoEnvChooserSlider() = default;

void DcoEnvChooserSlider::drawEnv (juce::Graphics& g, juce::Rectangle<float> cell, bool inverted)
{
    // The flipped shape mirrors each y fraction (0 becomes 1, 0.5 stays), so both shapes share the
    // same sustain height.
    auto path = inverted ? facePath (cell, { { 0, 1 }, { 0.25f, 0 }, { 0.5f, 0.5f }, { 0.75f, 0.5f }, { 1, 1 } })
                         : facePath (cell, { { 0, 0 }, { 0.25f, 1 }, { 0.5f, 0.5f }, { 0.75f, 0.5f }, { 1, 0 } });
    strokePath (g, path);
}

void DcoEnvChooserSlider::drawGate (juce::Graphics& g, juce::Rectangle<float> cell)
{
    auto path = facePath (cell, { { 0.1f, 0 }, { 0.1f, 1 }, { 0.9f, 1 }, { 0.9f, 0 } });
    strokePath (g, path);
}

void DcoEnvChooserSlider::drawVelocityMark (juce::Graphics& g, int cell, bool upper)
{
    const auto c = cellBounds[(size_t) cell];
    // The label box starts 8 px in and is half the cell width less 6; a 40-px cell gives 14.
    const int w = juce::jmax (0, c.getWidth() - 12) / 2;
    const int h = juce::jmax (0, c.getHeight() - 12);
    // Upper labels sit at the top, 4 px down; lower ones sit at the bottom of a box starting 8 px
    // down.
    if (upper)
        g.drawText ("VEL", c.getX() + 8, c.getY() + 4, w, h, juce::Justification::centredTop, true);
    else
        g.drawText ("VEL", c.getX() + 8, c.getY() + 8, w, h, juce::Justification::centredBottom, true);
}

void DcoEnvChooserSlider::paint (juce::Graphics& g)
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
    drawEnv (g, cellF (3), true);
    drawVelocityMark (g, 3, true);
}
