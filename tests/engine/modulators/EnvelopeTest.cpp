#include "engine/modulators/Envelope.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

TEST (EnvelopeCalcCoef, MapsTimesThroughTheRateTable)
{
    struct Case
    {
        float time;
        double rate;
        double tolerance;
    };
    const Case cases[] = {
        { 0.0f, 4.0, 0.0 },
        { 0.001f, 4.0, 0.0 },
        { 0.003f, 4.0, 0.0 },
        { 0.004f, 0.0045322834645669, 1e-9 }, // q = 1: between 0.0048 and 0.0014
        { 0.1f, 0.0013858267716535, 1e-9 },   // q = 13
        { 0.5f, 0.0000538582677165, 1e-10 },  // q = 64
        { 0.501f, 0.0000538582677165, 1e-10 },
        { 0.8f, 0.0000033281889764, 1e-12 }, // q = 102: just above the 0.8 breakpoint
        { 1.0f, 0.0, 0.0 },
        { 1.001f, 0.0, 0.0 },
        { 1.01f, 0.0, 0.0 },  // outside the table
        { -0.1f, 0.0, 0.0 },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (Envelope::calcCoef (c.time), c.rate, c.tolerance + 1e-7 * c.rate) << "time " << c.time;
}

namespace
{
// Runs an attack at rate 0 (the slowest) and records the sample indices at which the level moved.
std::vector<int> levelChangeTimes (double fs, int samples)
{
    Envelope env;
    env.setSampleRate (fs);
    env.trigger();
    std::vector<int> changes;
    float last = -1.0f;
    for (int i = 0; i < samples; ++i)
    {
        const auto out = env.tick (0.0, 1.0, 0.0, 1.0, 0.0, 1.0, 0.0, true, 1.0);
        if (out.level != last)
            changes.push_back (i);
        last = out.level;
    }
    return changes;
}
} // namespace

TEST (Envelope, StepsAtTheControlRateWhateverTheSampleRate)
{
    struct Case
    {
        double fs;
        int shortStep;
    };
    for (const Case c : { Case { 44100.0, 181 }, Case { 96000.0, 395 } })
    {
        const auto changes = levelChangeTimes (c.fs, static_cast<int> (c.fs));
        ASSERT_GT (changes.size(), 200u);
        EXPECT_EQ (changes[0], 0) << "the first step comes at once";
        for (size_t i = 1; i < changes.size(); ++i)
        {
            const int gap = changes[i] - changes[i - 1];
            EXPECT_TRUE (gap == c.shortStep || gap == c.shortStep + 1) << c.fs << " gap " << gap;
        }
    }
}

TEST (Envelope, FullAttackAtRateZeroTakesItsMaximumTimeAtAnyRate)
{
    for (double fs : { 44100.0, 96000.0 })
    {
        Envelope env;
        env.setSampleRate (fs);
        env.trigger();
        int samples = 0;
        while (env.state == Envelope::attack && samples < static_cast<int> (40 * fs))
        {
            env.tick (0.0, 1.0, 0.0, 1.0, 0.0, 1.0, 0.0, true, 1.0);
            ++samples;
        }
        EXPECT_NEAR (samples / fs, 33.3, 0.02) << fs;
    }
}

TEST (Envelope, ReleaseEndsAtExactlyZeroAndCountsIdleSamples)
{
    Envelope env;
    env.setSampleRate (44100.0);
    env.trigger();
    const double fast = Envelope::calcCoef (0.0f);
    for (int i = 0; i < 2000; ++i)
        env.tick (fast, 1.0, fast, 0.8, fast, 0.6, fast, true, 1.0);
    EXPECT_EQ (env.state, Envelope::sustain);
    EXPECT_DOUBLE_EQ (env.level, 0.6);

    const double release = Envelope::calcCoef (0.3f);
    int samples = 0;
    while (env.state != Envelope::idle && samples < 44100 * 60)
    {
        const auto out = env.tick (fast, 1.0, fast, 0.8, fast, 0.6, release, false, 1.0);
        ++samples;
        if (env.state == Envelope::idle)
            EXPECT_EQ (out.level, 0.0f);
    }
    ASSERT_EQ (env.state, Envelope::idle);
    EXPECT_EQ (env.level, 0.0);
    EXPECT_EQ (env.idleSamples, 0);
    EXPECT_FALSE (env.isSilent());

    for (int i = 0; i < 400; ++i)
        env.tick (fast, 1.0, fast, 0.8, fast, 0.6, release, true, 1.0); // a true gate never leaves idle
    EXPECT_EQ (env.idleSamples, 400);
    EXPECT_EQ (env.state, Envelope::idle);
    EXPECT_TRUE (env.isSilent()); // more than two control steps (about 363 samples)
}

TEST (Envelope, IdleCounterSaturatesInsteadOfWrapping)
{
    Envelope env;
    env.setSampleRate (44100.0);
    env.idleSamples = std::numeric_limits<int>::max() - 1;
    for (int i = 0; i < 5; ++i)
        env.tick (0.0, 1.0, 0.0, 1.0, 0.0, 1.0, 0.0, false, 1.0);
    EXPECT_EQ (env.idleSamples, std::numeric_limits<int>::max());
    EXPECT_TRUE (env.isSilent());
}

TEST (Envelope, SegmentsFollowTheirLevelsAndRetriggerKeepsTheLevel)
{
    Envelope env;
    env.setSampleRate (44100.0);
    env.trigger();
    const double fast = 4.0;
    const double slow = Envelope::calcCoef (0.5f);

    // Attack to 0.5 at once, then a break that rises (break level above attack level).
    env.tick (fast, 0.5, slow, 0.9, fast, 0.2, fast, true, 1.0);
    EXPECT_EQ (env.state, Envelope::breakSegment);
    EXPECT_DOUBLE_EQ (env.level, 0.5);
    for (int i = 0; i < 182; ++i)
        env.tick (fast, 0.5, slow, 0.9, fast, 0.2, fast, true, 1.0);
    EXPECT_GT (env.level, 0.5);
    EXPECT_LT (env.level, 0.9);

    // Releasing the gate during the break goes straight to release; a trigger then climbs from
    // the current level while the smoothed output restarts from 0.
    env.tick (fast, 0.5, slow, 0.9, fast, 0.2, slow, false, 1.0);
    EXPECT_EQ (env.state, Envelope::release);
    const double held = env.level;
    env.trigger();
    EXPECT_EQ (env.smoother.output, 0.0f);
    EXPECT_EQ (env.level, held);
    const auto out = env.tick (slow, 1.0, slow, 0.9, fast, 0.2, slow, true, 1.0);
    EXPECT_EQ (env.state, Envelope::attack);
    EXPECT_GT (out.level, held);
    EXPECT_LT (out.smoothed, out.level);
}
