/*
 * Checks the pulse-width triangle LFO, whose phase runs over [0, 1) and advances by rate / fs on
 * each process() call. That call also returns the shape: a triangle from 1 at phase 0 down to -1
 * at 0.5, whose lower half mixes 0.85 of the triangle with 0.15 of a cosine.
 */
#include "engine/modulators/TriangleLfo.h"
#include <cmath>
#include <gtest/gtest.h>

TEST (TriangleLfo, EveryFirstRateTakesEffectIncludingOneHertz)
{
    for (float rate : { 1.0f, 0.5f, 20.0f })
    {
        TriangleLfo lfo;
        lfo.phase = 0.25f;
        // The very first call must take the rate, 1 Hz included, giving an increment of rate /
        // 44100.
        lfo.process (rate);
        EXPECT_FLOAT_EQ (lfo.increment, rate / 44100.0f) << rate;
        EXPECT_NEAR (lfo.phase, 0.25f + rate / 44100.0f, 1e-6f) << rate;

        // A full second at that rate makes `rate` whole cycles.
        lfo.phase = 0.0f;
        float previousPhase = 0.0f;
        int wraps = 0;
        for (int i = 0; i < 44100; ++i)
        {
            lfo.process (rate);
            if (lfo.phase < previousPhase)
                ++wraps;
            previousPhase = lfo.phase;
        }
        // A tolerance of one wrap covers the fractional 0.5 Hz and a wrap that may fall at the end
        // of the second.
        EXPECT_NEAR (wraps, std::floor (rate), 1.0) << rate;
    }
}

TEST (TriangleLfo, SampleRateChangeRefreshesTheIncrement)
{
    TriangleLfo lfo;
    lfo.process (2.0f);
    lfo.setSampleRate (96000.0f);
    lfo.process (2.0f);
    EXPECT_FLOAT_EQ (lfo.increment, 2.0f / 96000.0f);
}

TEST (TriangleLfo, ShapeIsATriangleWithACosineLowerHalf)
{
    TriangleLfo lfo;
    // Rate 0 leaves the phase unchanged, so each case below returns the shape at exactly the phase
    // set.
    lfo.process (0.0f); // rate 0: stands still
    const float still = lfo.phase;
    lfo.process (0.0f);
    EXPECT_EQ (lfo.phase, still);

    struct Case
    {
        float phase;
        float expected;
    };
    const Case cases[] = {
        { 0.0f, 1.0f },
        { 0.125f, 0.5f },
        { 0.25f, 0.0f },
        { 0.5f, -1.0f },                                        // 0.85 * -1 + 0.15 * cos(pi)
        { 0.375f, 0.85f * -0.5f + 0.15f * std::cos (0.75f * 3.14159265f) },
        { 0.875f, 0.5f },
    };
    for (const auto& c : cases)
    {
        lfo.phase = c.phase;
        EXPECT_NEAR (lfo.process (0.0f), c.expected, 1e-4f) << c.phase;
    }
}

TEST (TriangleLfo, InstancesStartAtDifferentPhasesInsideTheCycle)
{
    TriangleLfo a, b;
    EXPECT_GE (a.phase, 0.0f);
    EXPECT_LT (a.phase, 1.0f);
    // Two default instances must differ in their start phase.
    EXPECT_NE (a.phase, b.phase);
}
