/*
 * Fills the four wave tables with one cycle over entries 0..255, plus entry 256 equal to the
 * cycle's start, so interpolating from index 255 reads a real neighbour. The generator is seeded
 * from vek::seedFromRand; each hold value comes from the next random step.
 */
#include "engine/modulators/Lfo.h"

#include "engine/common/FastMath.h"

#include <cmath>

Lfo::Lfo()
    : seed (vek::seedFromRand())
{
    constexpr double twoPi = 6.283185307179586;
    for (int i = 0; i < 256; ++i)
    {
        const float position = (float) i / 256.0f;
        tables[sineTable][i] = (float) std::sin (twoPi * (double) position);

        float triangle;
        if (i < 64)
            triangle = (float) i / 64.0f;
        else if (i < 128)
            triangle = (float) (128 - i) / 64.0f;
        else if (i < 192)
            triangle = -(float) (i - 128) / 64.0f;
        else
            triangle = (float) (i - 256) / 64.0f;
        tables[triangleTable][i] = triangle;

        // Rises from -1 at index 0 to about 1 at index 255, then jumps back to -1 at entry 256.
        tables[sawTable][i] = (float) i * 0.007843137f - 1.0f;
        tables[squareTable][i] = i < 128 ? 1.0f : -1.0f;
    }
    tables[sineTable][256] = (float) std::sin (twoPi);
    tables[triangleTable][256] = 0.0f;
    tables[sawTable][256] = -1.0f;
    tables[squareTable][256] = 1.0f;
}

void Lfo::setSampleRate (float fs)
{
    sampleRate = fs;
    waveSmoother.setSampleRate (fs);
    noiseSmoother.setSampleRate (fs);
}

void Lfo::drawHoldValue()
{
    vek::randomStep (seed);
    holdValue = (float) seed * 9.313225746e-10f;   // 2^-30
}
