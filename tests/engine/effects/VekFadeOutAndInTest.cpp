/*
 * Drives VekFadeOutAndIn with one nextGain call per sample. After arm it returns zero for a set
 * number of samples, then rises linearly back to one over as many samples. Construction and a rate
 * change both start it in silence.
 */
#include "engine/effects/VekFadeOutAndIn.h"

#include <gtest/gtest.h>

struct FadeCase
{
    float sampleRate;
    int stretch;   // samples muted and samples of the ramp
};

class VekFadeOutAndInTest : public ::testing::TestWithParam<FadeCase>
{
};

TEST_P (VekFadeOutAndInTest, SilentStretchThenLinearRise)
{
    const FadeCase c = GetParam();
    VekFadeOutAndIn fade;
    fade.setSampleRate (c.sampleRate);
    // Two stretches of calls run out any fade left from setSampleRate, so the gain rests at one
    // before arming.
    for (int i = 0; i < 2 * c.stretch; ++i)
        fade.nextGain();
    ASSERT_EQ (fade.nextGain(), 1.0f);

    fade.arm();
    // The stretch is a tenth of a second at each rate: 4410 samples at 44100 Hz, 9600 at 96000 and
    // 10 at 100.
    EXPECT_EQ (fade.armedSamples, c.stretch);
    for (int i = 0; i < c.stretch; ++i)
        ASSERT_EQ (fade.nextGain(), 0.0f) << i;

    float previous = 0.0f;
    int rising = 0;
    for (int i = 0; i < c.stretch + 5; ++i)
    {
        const float e = fade.nextGain();
        ASSERT_GE (e, previous);
        ASSERT_LE (e, 1.0f);
        if (e < 1.0f)
            ++rising;
        if (i < c.stretch)
            ASSERT_NEAR (e, (float) (i + 1) / (float) c.stretch, 1e-3f) << i;
        previous = e;
    }
    EXPECT_NEAR (rising, c.stretch, 2);
    EXPECT_EQ (previous, 1.0f);
}

INSTANTIATE_TEST_SUITE_P (Rates, VekFadeOutAndInTest,
                          ::testing::Values (FadeCase { 44100.0f, 4410 }, FadeCase { 96000.0f, 9600 },
                                             FadeCase { 100.0f, 10 }));

TEST (VekFadeOutAndInSingleTest, StartsSilentAndRisesAfterConstructionAndRateChange)
{
    VekFadeOutAndIn fade;
    EXPECT_LT (fade.nextGain(), 0.001f);
    for (int i = 0; i < 5000; ++i)
        fade.nextGain();
    EXPECT_EQ (fade.nextGain(), 1.0f);
    fade.setSampleRate (48000.0f);
    EXPECT_LT (fade.nextGain(), 0.001f);
}
