/*
 * Tests the chorus at two levels. For a single Chorus line it checks buffer size per sample rate
 * and a wet output free of DC. For the stereo ChorusEngine it checks the LFO sweep range and turn
 * count, the two lines settling in opposite phase, and the left output being exactly dry plus wet.
 */
#include "engine/effects/ChorusEngine.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (ChorusTest, BufferLengthFollowsTheRate)
{
    EXPECT_EQ (Chorus (44100.0f, 1.0f, 0.5f, 5.3f).bufferLength, 466);
    EXPECT_EQ (Chorus (48000.0f, 1.0f, 0.5f, 5.3f).bufferLength, 508);
    // Even at 100 Hz the buffer must keep at least 3 samples.
    EXPECT_GE (Chorus (100.0f, 1.0f, 0.5f, 5.3f).bufferLength, 3);
}

TEST (ChorusTest, SweepRunsBetweenItsDelayLimitsAtAQuarterOfTheRate)
{
    ChorusEngine chorus;
    const float rateHz = 40.0f;
    float minDelay = 1e9f, maxDelay = 0.0f;
    int turns = 0;
    float lastDirection = chorus.leftChorus->lfoDirection;
    for (int i = 0; i < 44100 * 3; ++i)
    {
        float l = 0.0f, r = 0.0f;
        chorus.process (l, r, rateHz);
        if (i >= 44100 * 2)   // settled: the left line starts above its range
        {
            minDelay = std::min (minDelay, chorus.leftChorus->delaySamples);
            maxDelay = std::max (maxDelay, chorus.leftChorus->delaySamples);
            if (chorus.leftChorus->lfoDirection != lastDirection)
                ++turns;
        }
        // Updated on every sample, including the unmeasured first two seconds, so the first
        // counted comparison is against the sample just before.
        lastDirection = chorus.leftChorus->lfoDirection;
    }
    EXPECT_NEAR (minDelay, 23.4f, 0.3f);
    EXPECT_NEAR (maxDelay, 163.6f, 0.3f);
    EXPECT_NEAR (turns, 20, 1);   // 10 Hz triangle: two turns per period
}

TEST (ChorusTest, LinesSettleInOppositePhase)
{
    ChorusEngine chorus;
    for (int i = 0; i < 44100 * 2; ++i)
    {
        float l = 0.0f, r = 0.0f;
        chorus.process (l, r, 2.0f);
    }
    // In opposite phase the two LFO values cancel, so their sum stays near zero.
    EXPECT_NEAR (chorus.leftChorus->lfoValue + chorus.rightChorus->lfoValue, 0.0f, 0.01f);
}

TEST (ChorusTest, ConstantInputLeavesNoDcInTheWetPath)
{
    Chorus line (44100.0f, 1.0f, 0.5f, 5.3f);
    line.lfoRate = 1.0f / 44100.0f;
    float wet = 1.0f;
    for (int i = 0; i < 44100 * 3; ++i)
        wet = line.process (0.5f);
    EXPECT_LT (std::fabs (wet), 0.005f);
}

TEST (ChorusTest, DryPlusWetAtEqualWeight)
{
    ChorusEngine chorus;
    ChorusEngine reference;
    for (int i = 0; i < 2000; ++i)
    {
        const float x = std::sin (0.05f * (float) i);
        float l = x, r = x;
        chorus.process (l, r, 1.0f);
        // The reference line is given the rate that matches a chorus run at 1. Exact equality then
        // shows the left output is the dry input plus that line's wet signal.
        reference.leftChorus->lfoRate = 1.0f / 44100.0f;
        const float wet = reference.leftChorus->process (x);
        ASSERT_FLOAT_EQ (l, x + wet);
    }
}
