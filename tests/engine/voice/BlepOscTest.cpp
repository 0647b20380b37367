#include "engine/voice/BlepCreator.h"
#include "engine/voice/BlepMixer.h"
#include "engine/voice/BlepOsc.h"
#include <algorithm>
#include <cstdint>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

TEST (BlepCreator, StepTableRisesFromZeroToOneThroughAHalfAtTheCentre)
{
    const auto creator = std::make_unique<BlepCreator>();
    const float* t = creator->getTable();
    EXPECT_NEAR (t[0], 0.0f, 1e-6f);
    EXPECT_EQ (t[4096], 1.0f);
    EXPECT_NEAR (t[2048], 0.5f, 0.01f);
    // Point symmetry about the centre: the windowed sinc is even.
    for (int m = 0; m <= 2048; m += 64)
        EXPECT_NEAR (t[m] + t[4096 - m], 1.0f, 0.01f) << m;
    // At whole samples away from the step the table sits near 0 (before) or 1 (after).
    EXPECT_NEAR (t[2048 - 8 * 128], 0.0f, 0.02f);
    EXPECT_NEAR (t[2048 + 8 * 128], 1.0f, 0.02f);
}

namespace
{
struct PulseRig
{
    std::unique_ptr<BlepCreator> creator = std::make_unique<BlepCreator>();
    BlepMixer mixer;
    BlepOsc osc;

    PulseRig() { osc.bind (*creator, mixer.ring, &mixer.ringIndex); }
};
} // namespace

TEST (BlepOsc, PulseIsLowUntilTheWidthThenHigh)
{
    for (float width : { 0.49995f, 0.749925f, 0.25f })
    {
        PulseRig rig;
        const float increment = 1.0f / 400.0f;
        // Settle into a cycle that uses the width (it takes effect at the next cycle start).
        for (int i = 0; i < 800; ++i)
            rig.osc.getPulse (increment, width, 0.0f);
        int low = 0;
        for (int i = 0; i < 4000; ++i)
            if (rig.osc.getPulse (increment, width, 0.0f) < 0.0f)
                ++low;
        EXPECT_NEAR (low / 4000.0, width, 0.005) << width;
    }
}

TEST (BlepOsc, CorrectionsTurnAnEdgeIntoABandLimitedStep)
{
    PulseRig rig;
    rig.osc.phase = 0.5f;
    rig.osc.level = 1.0f;
    rig.osc.pastWidth = 1;
    const float increment = 0.001f;
    for (int i = 0; i < 40; ++i)
        rig.mixer.mix (rig.osc.getPulse (increment, 0.5f, 1.0f));

    // The next call wraps: a fall of size 1 that arrives, band-limited, 15 to 16 calls later.
    rig.osc.phase = 0.9995f;
    float out[48];
    for (float& v : out)
        v = rig.mixer.mix (rig.osc.getPulse (increment, 0.5f, 1.0f));

    EXPECT_NEAR (out[0], 0.5f, 0.002f);
    EXPECT_NEAR (out[47], -0.5f, 0.002f);
    int crossing = -1;
    for (int i = 1; i < 48; ++i)
        if (out[i - 1] >= 0.0f && out[i] < 0.0f)
            crossing = i;
    EXPECT_GE (crossing, 14);
    EXPECT_LE (crossing, 16);
    for (float v : out)
    {
        // The windowed sinc's own ripple overshoots by about 6 % of the step.
        EXPECT_LT (v, 0.57f);
        EXPECT_GT (v, -0.57f);
    }
}

TEST (BlepOsc, HardSyncRestartsLowAtTheMastersWrap)
{
    PulseRig rig;
    rig.osc.phase = 0.3f;
    rig.osc.level = -1.0f;
    // Slave at 0.3 + 0.2 = 0.5 passes its width 0.4; the master wrapped 0.5 samples ago.
    const float value = rig.osc.getPulseHardSync (0.2f, 0.4f, 0.05f, 0.1f, 1.0f);
    // Order: the width edge (0.5 samples ago) comes at the same age as the sync: the sync is
    // not older, so the edge is taken first, then the sync restarts the phase low.
    EXPECT_EQ (value, -0.5f);
    EXPECT_NEAR (rig.osc.phase, 0.2f * 0.5f, 1e-6f);
    EXPECT_EQ (rig.osc.pastWidth, 0);
}

TEST (BlepOsc, SectionAtLevelZeroMovesOnAsASoundingOne)
{
    // A silent section skips its corrections; its phase, level and width must still follow
    // exactly the path of a sounding one, or a level raised later starts from the wrong edge.
    // Increments up to 0.5 cross both edges in one call; widths change every cycle.
    PulseRig silent, sounding;
    uint32_t random = 12345u;
    auto next = [&random] {
        random = random * 1664525u + 1013904223u;
        return static_cast<float> (random >> 8) * (1.0f / 16777216.0f);
    };
    for (int i = 0; i < 20000; ++i)
    {
        const float increment = i < 10000 ? 0.001f + 0.05f * next() : 0.5f * next();
        const float width = 0.05f + 0.9f * next();
        const float quiet = silent.osc.getPulse (increment, width, 0.0f);
        const float loud = sounding.osc.getPulse (increment, width, 1.0f);
        sounding.mixer.mix (0.0f);
        ASSERT_EQ (quiet, loud) << i;
        ASSERT_EQ (silent.osc.phase, sounding.osc.phase) << i;
        ASSERT_EQ (silent.osc.level, sounding.osc.level) << i;
        ASSERT_EQ (silent.osc.pastWidth, sounding.osc.pastWidth) << i;
        ASSERT_EQ (silent.osc.width, sounding.osc.width) << i;
        ASSERT_EQ (silent.osc.wrapped, sounding.osc.wrapped) << i;
    }
    for (float slot : silent.mixer.ring)
        EXPECT_EQ (slot, 0.0f);
}

TEST (BlepOsc, AStepAddsTheInterpolatedTableToEveryLaterSlot)
{
    // The corrections are added from rows rearranged out of the table: each slot u calls on
    // (u = 1..31) must get exactly size * (t[i] + (t[i+1] - t[i]) * fraction) at i = i0 + 128 u,
    // less size from the 16th on, and the call's own slot nothing, wherever the ring stands,
    // for steps at every part of a sample (a whole sample ago reaches one slot fewer).
    const auto creator = std::make_unique<BlepCreator>();
    const float* t = creator->getTable();
    BlepMixer mixer;
    BlepOsc osc;
    int position = 0;
    osc.bind (*creator, mixer.ring, &position);
    for (float samplesAgo : { 0.0f, 0.3f, 0.5f, 0.99f, 0.999999f, 1.0f, 7.0f, -2.0f })
        for (float size : { 1.0f, -0.37f })
            for (int start : { 0, 5, 31, 32 })
            {
                for (int s = 0; s < BlepMixer::ringSize; ++s)
                    mixer.ring[s] = 0.001f * static_cast<float> (s);
                position = start;
                osc.addStep (samplesAgo, size);

                const float d = std::max (0.0f, std::min (1.0f, samplesAgo));
                const float where = d * 128.0f;
                const int i0 = static_cast<int> (where);
                const float fraction = where - static_cast<float> (i0);
                float expected[BlepMixer::ringSize];
                for (int s = 0; s < BlepMixer::ringSize; ++s)
                    expected[s] = 0.001f * static_cast<float> (s);
                for (int u = 1, i = i0 + 128; i < 4096; ++u, i += 128)
                    expected[(start + u) & BlepMixer::ringMask] += size * (t[i] + (t[i + 1] - t[i]) * fraction) - (u >= 16 ? size : 0.0f);
                for (int s = 0; s < BlepMixer::ringSize; ++s)
                    ASSERT_EQ (mixer.ring[s], expected[s]) << samplesAgo << " " << size << " from " << start << " slot " << s;
            }
}
