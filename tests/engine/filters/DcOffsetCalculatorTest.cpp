#include "engine/filters/DcOffsetCalculator.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST (DcOffsetCalculator, VoiceHighPassRemovesDcAndPassesAudio)
{
    DcOffsetCalculator dc;
    float out = 0.0f;
    for (int n = 0; n < 44100; ++n)
        out = dc.highPass8Left (1.0f);
    EXPECT_LT (std::abs (out), 1e-3f);

    DcOffsetCalculator tone;
    float peak = 0.0f;
    for (int n = 0; n < 44100; ++n)
    {
        const float y = tone.highPass8Right (std::sin (6.2831853f * 1000.0f * n / 44100.0f));
        if (n > 22050)
            peak = std::max (peak, std::abs (y));
    }
    EXPECT_NEAR (peak, 1.0f, 0.01f);
}

TEST (DcOffsetCalculator, BlockFollowsTheSampleRate)
{
    DcOffsetCalculator dc;
    EXPECT_EQ (dc.block, 73);
    dc.setSampleRate (96000.0f);
    EXPECT_EQ (dc.block, 160);
    EXPECT_NEAR (dc.hp8.coefficient, std::tan (3.1415927f * 8.0f / 96000.0f) / (1.0f + std::tan (3.1415927f * 8.0f / 96000.0f)), 1e-7f);
}

TEST (DcOffsetCalculator, EngineStageRemovesAConstantOffsetAndCountSaturates)
{
    DcOffsetCalculator dc;
    float left = 0.0f, right = 0.0f;
    for (int n = 0; n < 44100 * 2; ++n)
    {
        left = 0.3f;
        right = 0.3f;
        dc.process (left, right);
    }
    EXPECT_LT (std::abs (left), 1e-3f);
    EXPECT_EQ (dc.armed, 1.0f);

    dc.samplesSinceNote = std::numeric_limits<int>::max() - 1;
    for (int n = 0; n < 3; ++n)
        dc.process (left, right);
    EXPECT_EQ (dc.samplesSinceNote, std::numeric_limits<int>::max());
}
