/*
 * Checks the fast math helpers against exact references. fastPow2 is compared with exp2 over a
 * wide range and at its overflow, underflow and NaN edges. randomStep is compared with wrapping
 * multiplication by 16807. ParamChangeUtil's coefficients and output reset are checked as the
 * sample rate changes.
 */
#include "engine/common/FastMath.h"
#include "engine/common/ParamChangeUtil.h"
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST (FastPow2, TracksExp2WithinAFifthOfACent)
{
    for (float x = -30.0f; x <= 30.0f; x += 0.01f)
    {
        // A pitch error in cents is 1200 times log2 of the ratio, so the 0.2 cent limit allows a
        // ratio within about 1.000116 either way.
        const double cents = 1200.0 * std::log2 (vek::fastPow2 (x) / std::exp2 (static_cast<double> (x)));
        ASSERT_LT (std::abs (cents), 0.2) << "x = " << x;
    }
}

TEST (FastPow2, LargeArgumentsStayFiniteAndNanIsGuarded)
{
    // 2^127 is about 1.7e38, the top of the float range, so these check that large or infinite
    // arguments clamp to a huge finite value instead of overflowing.
    const float bigArguments[] = { 127.0f, 128.0f, 200.0f, 1.0e6f, std::numeric_limits<float>::infinity() };
    for (float x : bigArguments)
    {
        const float y = vek::fastPow2 (x);
        EXPECT_TRUE (std::isfinite (y)) << x;
        EXPECT_GT (y, 1.0e37f) << x;
    }

    const float smallArguments[] = { -126.0f, -1000.0f, -std::numeric_limits<float>::infinity(),
                                     std::numeric_limits<float>::quiet_NaN() };
    for (float x : smallArguments)
    {
        const float y = vek::fastPow2 (x);
        EXPECT_TRUE (std::isfinite (y)) << x;
        EXPECT_GE (y, 0.0f) << x;
        EXPECT_LT (y, 1.0e-37f) << x;
        // 2^-126 is the smallest normal float, so from there down the result must flush to exactly
        // zero or stay normal.
        EXPECT_TRUE (y == 0.0f || std::isnormal (y)) << "no denormal for " << x;
    }
}

TEST (RandomStep, WrapsLikeThirtyTwoBitArithmetic)
{
    struct Case
    {
        int32_t seed;
        int32_t expected;
    };
    // Expected values: (seed * 16807) mod 2^32, read as signed.
    const Case cases[] = {
        { 1, 16807 },
        { 16807, 282475249 },
        { 282475249, static_cast<int32_t> (0x60B7A437u) },     // 4747561509943 mod 2^32
        { 0x7fffffff, static_cast<int32_t> (0x7FFFBE59u) },    // (2^31 - 1) * 16807 mod 2^32
        { -1, -16807 },
        { std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::min() },
    };
    // For INT_MIN, 2^31 times the odd 16807 leaves 2^31 mod 2^32, so INT_MIN maps to itself.
    for (const auto& c : cases)
    {
        int32_t seed = c.seed;
        EXPECT_EQ (vek::randomStep (seed), c.expected) << c.seed;
        // randomStep both returns the new value and stores it back through its argument.
        EXPECT_EQ (seed, c.expected);
    }
}

TEST (ParamChangeUtil, ScalesItsTimeWithTheSampleRate)
{
    // At 44100 Hz feedback equals the 22 passed in and gain is 1 / (feedback + 1). At 88200 Hz
    // feedback doubles to 44, so the smoothing time stays the same in seconds.
    ParamChangeUtil smoother (22.0f, 44100.0f);
    EXPECT_FLOAT_EQ (smoother.feedback, 22.0f);
    EXPECT_FLOAT_EQ (smoother.gain, 1.0f / 23.0f);
    EXPECT_FLOAT_EQ (smoother.reciprocal, 1.0f / (22.0f * 44100.0f));

    smoother.output = 0.7f;
    // Changing the rate also resets output, so the 0.7 set above must be gone.
    smoother.setSampleRate (88200.0f);
    EXPECT_FLOAT_EQ (smoother.feedback, 44.0f);
    EXPECT_FLOAT_EQ (smoother.gain, 1.0f / 45.0f);
    EXPECT_EQ (smoother.output, 0.0f);

    // One step towards 1 from 0 moves by the gain.
    EXPECT_FLOAT_EQ (smoother.step (1.0f), 1.0f / 45.0f);
}
