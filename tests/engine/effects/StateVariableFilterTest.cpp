/*
 * Checks the state-variable filter's coefficients and steady-state magnitudes for each response
 * type, and the one-pole high-pass's coefficient caching and corner. gainAt feeds a sine through a
 * per-sample lambda that wraps a filter built by makeFilter, and measures the settled peak. dB
 * then turns that peak into decibels for comparison within a tolerance.
 */
#include "engine/effects/HighPassNew.h"
#include "engine/effects/StateVariableFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{
constexpr double twoPi = 6.283185307179586;

// Steady-state gain of a per-sample process at one frequency: a sine runs
// long enough for the filter to settle, the peak of the last part is taken.
double gainAt (const std::function<float (float)>& process, double frequency, double sampleRate)
{
    // Two seconds of samples, 88200 at 44100 Hz. Only the second half counts, so the filter's
    // start-up transient is skipped.
    const int total = (int) (sampleRate * 2.0);
    const int settle = total / 2;
    double peak = 0.0;
    for (int i = 0; i < total; ++i)
    {
        // The phase restarts at zero on each call. A filter reused across calls carries its old
        // state only into the discarded first half.
        const float y = process ((float) std::sin (twoPi * frequency * i / sampleRate));
        if (i >= settle)
            peak = std::max (peak, (double) std::fabs (y));
    }
    return peak;
}

double dB (double gain)
{
    // A zero peak gives minus infinity, and a gain of 0.5 gives about -6.02 dB.
    return 20.0 * std::log10 (gain);
}

StateVariableFilter makeFilter (StateVariableFilter::FLT_TYPE type, float frequency, float q, float gainFactor,
                                float sampleRate = 44100.0f)
{
    StateVariableFilter f;
    // The gain factor is stored before setup, because the bell and shelf cases expect it in the
    // response that setup produces.
    f.coefficients.setGain (gainFactor);
    f.setup (type, frequency, q, sampleRate);
    return f;
}
}

TEST (StateVariableFilterTest, NewFilterHasTheDefaultLowPassCoefficients)
{
    // A default-constructed filter must already hold the coefficients that updateCoefficients
    // derives from the default settings.
    StateVariableFilter f;
    StateVariableFilter fresh;
    fresh.updateCoefficients();
    EXPECT_NEAR (f.coefficients.a1, fresh.coefficients.a1, 1e-6);
    EXPECT_NEAR (f.coefficients.a2, fresh.coefficients.a2, 1e-7);
    EXPECT_NEAR (f.coefficients.a3, fresh.coefficients.a3, 1e-7);
}

struct GainCase
{
    const char* name;
    StateVariableFilter::FLT_TYPE type;
    float frequency;
    float q;
    float gainDb;      // sets A = 10^(gain/40)
    double probeHz;
    double expectedDb;
    double toleranceDb;
};

class SvfGainTest : public ::testing::TestWithParam<GainCase>
{
};

TEST_P (SvfGainTest, MagnitudeAtProbe)
{
    const GainCase& c = GetParam();
    // Decibels become the factor A as 10^(dB/40). For +12 dB that is about 1.995, the square root
    // of the amplitude ratio 3.98.
    auto f = makeFilter (c.type, c.frequency, c.q, (float) std::pow (10.0, c.gainDb / 40.0));
    const double g = gainAt ([&f] (float x) { return f.process (x); }, c.probeHz, 44100.0);
    EXPECT_NEAR (dB (g), c.expectedDb, c.toleranceDb) << c.name;
}

// Cases are named by index because the descriptive names hold spaces and signs that test names may
// not contain; the descriptive name is printed on failure instead. For the high-pass an octave
// below its corner with Q 0.7071, the expected magnitude is 0.25 / sqrt(0.5625 + 0.5) ≈ 0.2425,
// about -12.3 dB.
INSTANTIATE_TEST_SUITE_P (
    Types, SvfGainTest,
    ::testing::Values (
        GainCase { "bell +12 dB at centre", StateVariableFilter::BELL, 1000.0f, 1.4142135f, 12.0f, 1000.0, 12.0, 0.1 },
        GainCase { "bell -12 dB at centre", StateVariableFilter::BELL, 1000.0f, 1.4142135f, -12.0f, 1000.0, -12.0, 0.1 },
        GainCase { "bell far from centre", StateVariableFilter::BELL, 1000.0f, 4.0f, 12.0f, 60.0, 0.0, 0.2 },
        GainCase { "bass boost shelf below", StateVariableFilter::LOWSHELF, 400.0f, 0.6f, 6.0f, 20.0, 6.0, 0.2 },
        GainCase { "bass boost shelf far above", StateVariableFilter::LOWSHELF, 400.0f, 0.6f, 6.0f, 12000.0, 0.0, 0.2 },
        GainCase { "alternative bass boost bell", StateVariableFilter::BELL, 80.0f, 0.76f, 6.0f, 80.0, 6.0, 0.1 },
        GainCase { "high shelf above", StateVariableFilter::HIGHSHELF, 1000.0f, 0.7071f, 6.0f, 15000.0, 6.0, 0.3 },
        GainCase { "all-pass low", StateVariableFilter::ALLPASS, 1000.0f, 0.7071f, 0.0f, 100.0, 0.0, 0.02 },
        GainCase { "all-pass centre", StateVariableFilter::ALLPASS, 1000.0f, 0.7071f, 0.0f, 1000.0, 0.0, 0.02 },
        GainCase { "all-pass high", StateVariableFilter::ALLPASS, 1000.0f, 0.7071f, 0.0f, 9000.0, 0.0, 0.02 },
        GainCase { "high-pass corner", StateVariableFilter::HIGHPASS, 200.0f, 0.70710677f, 0.0f, 200.0, -3.01, 0.1 },
        GainCase { "high-pass octave below", StateVariableFilter::HIGHPASS, 200.0f, 0.70710677f, 0.0f, 100.0, -12.3, 0.3 },
        GainCase { "low-pass corner", StateVariableFilter::LOWPASS, 1000.0f, 0.70710677f, 0.0f, 1000.0, -3.01, 0.1 }),
    [] (const auto& info) { return "Case" + std::to_string (info.index); });

TEST (StateVariableFilterTest, FixedHighPassRemovesDc)
{
    // With a corner of 0.8 Hz and a constant 1.0 fed for five seconds, almost nothing of the step
    // may remain.
    auto f = makeFilter (StateVariableFilter::HIGHPASS, 0.8f, 1.4142135f, 1.0f);
    float y = 1.0f;
    for (int i = 0; i < 44100 * 5; ++i)
        y = f.process (1.0f);
    EXPECT_LT (std::fabs (y), 1e-3f);
}

TEST (StateVariableFilterTest, TypeAboveEightKeepsCoefficients)
{
    StateVariableFilter f = makeFilter (StateVariableFilter::BELL, 500.0f, 1.0f, 2.0f);
    const auto before = f.coefficients;
    // A type value of 9, beyond the enumerators, must leave the coefficients as they were.
    f.coefficients.update (2000.0f, 3.0f, (StateVariableFilter::FLT_TYPE) 9, 44100.0f);
    EXPECT_EQ (f.coefficients.a1, before.a1);
    EXPECT_EQ (f.coefficients.m1, before.m1);
}

TEST (StateVariableFilterTest, CutoffIsKeptBelowNyquist)
{
    // The ratio 20000/22050 ≈ 0.907 lies past one half, where tan would turn negative. The
    // expected tan(0.49π) shows that the ratio is held at 0.49.
    const float g = StateVariableFilter::prewarp (20000.0f, 22050.0f);
    EXPECT_TRUE (std::isfinite (g));
    EXPECT_GT (g, 0.0f);
    EXPECT_NEAR (g, std::tan (3.14159265 * 0.49), 1e-3);
}

TEST (HighPassNewTest, CoefficientAndCorner)
{
    HighPassNew hp;
    hp.setCutoff (3.0f);
    // d = tan(π·3/44100) ≈ 2.137e-4, and d/(1+d) rounds to the same 0.0002137.
    const double d = std::tan (3.141592653589793 * 3.0 / 44100.0);
    EXPECT_NEAR (hp.coefficient, d / (1.0 + d), 1e-8);
    EXPECT_NEAR (hp.coefficient, 0.0002137, 1e-7);

    HighPassNew left;
    left.setCutoff (800.0f);
    // Only the left channel is driven and read. At the 800 Hz cutoff a first-order high-pass gives
    // -3.01 dB, and at 12 kHz it gives about unity.
    const double corner = gainAt ([&left] (float x) { float l = x, r = 0.0f; left.process (l, r); return l; }, 800.0, 44100.0);
    EXPECT_NEAR (dB (corner), -3.01, 0.1);
    const double above = gainAt ([&left] (float x) { float l = x, r = 0.0f; left.process (l, r); return l; }, 12000.0, 44100.0);
    EXPECT_NEAR (dB (above), 0.0, 0.1);
}

TEST (HighPassNewTest, CoefficientRecomputedOnlyForANewCutoff)
{
    HighPassNew hp;
    hp.setCutoff (200.0f);
    // No computation would produce this value, so an unchanged coefficient proves that setCutoff
    // skipped recomputing for the same cutoff.
    hp.coefficient = 0.5f;    // marker
    hp.setCutoff (200.0f);
    EXPECT_EQ (hp.coefficient, 0.5f);
    // A new sample rate recomputes the coefficient from the stored cutoff of 200 Hz.
    hp.setSampleRate (96000.0f);
    const double d = std::tan (3.141592653589793 * 200.0 / 96000.0);
    EXPECT_NEAR (hp.coefficient, d / (1.0 + d), 1e-7);
}
