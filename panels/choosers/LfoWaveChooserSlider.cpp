/*
 * Paints six LFO waveform cells. Each cell gets its colour, then a path made from face fractions
 * or computed pixel by pixel inside innerBox. The sample-and-hold and noise faces share
 * generatorState, which is reset to generatorSeed before each of them, so both draw the same
 * sequence on every paint.
 */
#include "panels/choosers/LfoWaveChooserSlider.h"

#include <cmath>

LfoWaveChooserSlider::~LfoWaveChooserSlider() = default;

juce::Colour LfoWaveChooserSlider::setColourForRectangle (juce::Graphics& g, int cell)
{
    // Forwards to the base, keeping its colour rule unchanged.
    return SawChooserSlider::setColourForRectangle (g, cell);
}

void LfoWaveChooserSlider::paint (juce::Graphics& g)
{
    fillCells (g);

    setColourForRectangle (g, 0);
    auto triangle = facePath (cellF (0), { { 0, 0 }, { 0.5f, 1 }, { 1, 0 } });
    strokePath (g, triangle);

    {
        setColourForRectangle (g, 1);
        const auto b = innerBox (cellF (1));
        const float x0 = b.getX(), y0 = b.getY(), w = b.getWidth(), h = b.getHeight();
        juce::Path sine;
        sine.startNewSubPath (x0, y0 + h / 2.0f);
        // One point per pixel of width, starting at mid height; 6.28 makes one full cycle across
        // the box.
        for (int i = 0; (float) i < w; ++i)
            sine.lineTo (x0 + (float) i, y0 + h / 2.0f + (h / 2.0f) * std::sin (6.28f * (float) i / w));
        strokePath (g, sine);
    }

    setColourForRectangle (g, 2);
    auto saw = facePath (cellF (2), { { 0, 0 }, { 1, 1 }, { 1, 0 } });
    strokePath (g, saw);

    setColourForRectangle (g, 3);
    auto square = facePath (cellF (3), { { 0, 0 }, { 0, 1 }, { 0.5f, 1 }, { 0.5f, 0 }, { 1, 0 }, { 1, 1 } });
    strokePath (g, square);

    {
        setColourForRectangle (g, 4);
        const auto b = innerBox (cellF (4));
        const float x0 = b.getX(), y0 = b.getY(), w = b.getWidth(), h = b.getHeight();
        // Reset here, so the steps do not depend on what an earlier paint left in the state.
        generatorState = generatorSeed;
        juce::Path steps;
        const float startY = y0 + 0.36865592f * h;
        steps.startNewSubPath (x0, startY);
        steps.lineTo (x0 + 6.0f, startY);
        // Each new value becomes a vertical jump followed by a flat 6-px run.
        for (int d = 6; (float) d < w; d += 6)
        {
            // The unsigned multiply wraps modulo 2^32; the low 31 bits scaled by 2^-31 give a
            // fraction in [0, 1), so y stays inside the box.
            generatorState *= 16807u;
            const float y = y0 + h * (float) (generatorState & 0x7fffffffu) / 2147483648.0f;
            steps.lineTo (x0 + (float) d, y);
            steps.lineTo (x0 + (float) d + 6.0f, y);
        }
        strokePath (g, steps);
    }

    {
        setColourForRectangle (g, 5);
        const auto b = innerBox (cellF (5));
        const float x0 = b.getX(), y0 = b.getY(), w = b.getWidth(), h = b.getHeight();
        generatorState = generatorSeed;
        juce::Path noise;
        const float startY = y0 + 0.36865592f * h;
        noise.startNewSubPath (x0, startY);
        noise.lineTo (x0 + 1.0f, startY);
        for (int k = 1; (float) k < w; ++k)
        {
            generatorState *= 16807u;
            // Read as signed, the state gives roughly -1 to 1; after scaling by 1.2 and clamping,
            // some samples sit flat on the box edges, and the result is mapped to 0..1 for y.
            const float s = juce::jlimit (-1.0f, 1.0f, (float) (int32_t) generatorState * 1.2f / 2147483648.0f);
            const float y = y0 + h * (0.5f * s + 0.5f);
            noise.lineTo (x0 + (float) k, y);
            noise.lineTo (x0 + (float) k + 1.0f, y);
        }
        strokePath (g, noise);
    }
}
