/*
 * Draws the six sub-oscillator faces on the inherited cells, using the same colour-then-draw order
 * for each cell; cells 4 and 5 reuse the shapes of cells 0 and 1 and add a "2x" label.
 */
#include "panels/choosers/SubOscChooserSlider.h"

SubOscChooserSlider::~SubOscChooserSlider() = default;

void SubOscChooserSlider::drawPulse1 (juce::Graphics& g, juce::Rectangle<float> cell, bool narrow, bool)
{
    // The last flag is ignored. The narrow shape stays low for the first three quarters and high
    // for the last; the square is high from 0 to 0.5.
    auto path = narrow ? facePath (cell, { { 0, 1 }, { 0, 0 }, { 0.75f, 0 }, { 0.75f, 1 }, { 1, 1 }, { 1, 0 } })
                       : facePath (cell, { { 0, 0 }, { 0, 1 }, { 0.5f, 1 }, { 0.5f, 0 }, { 1, 0 }, { 1, 1 } });
    strokePath (g, path);
}

void SubOscChooserSlider::draw2x (juce::Graphics& g, juce::Rectangle<float> cell)
{
    const auto b = innerBox (cell);
    g.setFont (juce::Font ("Roboto", 10.0f, juce::Font::plain));
    // Drawn in the colour g already holds, on the left half of the inner box, with no glow even
    // when the cell is selected.
    g.drawText ("2x", juce::Rectangle<float> (b.getX(), b.getY(), b.getWidth() / 2.0f, b.getHeight()),
                juce::Justification::centred, true);
}

void SubOscChooserSlider::paint (juce::Graphics& g)
{
    fillCells (g);

    setColourForRectangle (g, 0);
    drawPulse1 (g, cellF (0), false, false);

    setColourForRectangle (g, 1);
    drawPulse1 (g, cellF (1), true, false);

    setColourForRectangle (g, 2);
    // Low for the first half, then alternating every sixth of the width; cell 3 below alternates
    // every tenth.
    auto fast = facePath (cellF (2), { { 0, 1 }, { 0, 0 }, { 0.5f, 0 }, { 0.5f, 1 }, { 2.0f / 3.0f, 1 },
                                       { 2.0f / 3.0f, 0 }, { 5.0f / 6.0f, 0 }, { 5.0f / 6.0f, 1 }, { 1, 1 }, { 1, 0 } });
    strokePath (g, fast);

    setColourForRectangle (g, 3);
    auto faster = facePath (cellF (3), { { 0, 1 }, { 0, 0 }, { 0.5f, 0 }, { 0.5f, 1 }, { 0.6f, 1 }, { 0.6f, 0 },
                                         { 0.7f, 0 }, { 0.7f, 1 }, { 0.8f, 1 }, { 0.8f, 0 }, { 0.9f, 0 }, { 0.9f, 1 },
                                         { 1, 1 }, { 1, 0 } });
    strokePath (g, faster);

    setColourForRectangle (g, 4);
    drawPulse1 (g, cellF (4), false, false);
    draw2x (g, cellF (4));

    setColourForRectangle (g, 5);
    drawPulse1 (g, cellF (5), true, false);
    draw2x (g, cellF (5));
}
