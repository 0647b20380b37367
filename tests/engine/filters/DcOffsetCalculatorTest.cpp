#include "engine/filters/DcOffsetCalculator.h"
#include <cmath>
#include <gtest/gtest.h>

namespace
{
constexpr float twoPi = 6.2831853f;

// An offset tone as the oscillator hands it on: the saw's offset below a tone with five cycles
// in every 20 ms.
float offsetTone (int n) { return -0.5f + 0.25f * std::sin (twoPi * 250.0f * (float) n / 44100.0f); }
} // namespace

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
        const float y = tone.highPass8Right (std::sin (twoPi * 1000.0f * n / 44100.0f));
        if (n > 22050)
            peak = std::max (peak, std::abs (y));
    }
    EXPECT_NEAR (peak, 1.0f, 0.01f);
}

TEST (DcOffsetCalculator, VoiceHighPassStartsWhereItWouldHaveSettled)
{
    // A voice's very first note: the offset is there from the first sample. Each 20 ms window of
    // the output has no mean of its own, on either channel.
    DcOffsetCalculator fresh;
    const int window = 882;
    for (int start = 0; start < 10 * window; start += window)
    {
        double left = 0.0, right = 0.0;
        for (int n = start; n < start + window; ++n)
        {
            left += fresh.highPass8Left (offsetTone (n));
            right += fresh.highPass8Right (offsetTone (n));
        }
        EXPECT_LT (std::abs (left / window), 0.05) << "window from " << start;
        EXPECT_LT (std::abs (right / window), 0.05) << "window from " << start;
    }

    // Once settled it is the plain 8 Hz high-pass: the same output as one started at the offset.
    DcOffsetCalculator plain;
    plain.hp8.stateLeft = -0.5f;
    plain.hp8ShareLeft = 1.0f;
    DcOffsetCalculator settling;
    for (int n = 0; n < 44100; ++n)
    {
        const float a = settling.highPass8Left (offsetTone (n));
        const float b = plain.highPass8Left (offsetTone (n));
        if (n > 22050)
            ASSERT_NEAR (a, b, 2e-5f) << n;
    }
    EXPECT_EQ (settling.hp8ShareLeft, 1.0f);
    EXPECT_EQ (settling.hp8ShareRight, 0.0f) << "a channel settles only on its own input";
}

TEST (DcOffsetCalculator, SampleRateSetsTheHighPasses)
{
    DcOffsetCalculator dc;
    dc.setSampleRate (96000.0f);
    const float g8 = std::tan (3.1415927f * 8.0f / 96000.0f);
    const float g5 = std::tan (3.1415927f * 5.0f / 96000.0f);
    EXPECT_NEAR (dc.hp8.coefficient, g8 / (1.0f + g8), 1e-7f);
    EXPECT_NEAR (dc.hp5.coefficient, g5 / (1.0f + g5), 1e-7f);
}

TEST (DcOffsetCalculator, EngineStageRemovesAConstantOffset)
{
    DcOffsetCalculator dc;
    float left = 0.0f, right = 0.0f;
    for (int n = 0; n < 44100 * 2; ++n)
    {
        left = 0.3f;
        right = -0.2f;
        dc.process (left, right);
    }
    EXPECT_LT (std::abs (left), 1e-3f);
    EXPECT_LT (std::abs (right), 1e-3f);
}
