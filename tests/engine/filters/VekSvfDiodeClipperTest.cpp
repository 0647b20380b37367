#include "engine/filters/FilterHandler.h"
#include "engine/filters/VekSvfDiodeClipper.h"
#include "support/ToneAnalysis.h"
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586;

double cutoffHz (float c) { return 440.0 * std::exp2 ((127.0 * c - 57.0) / 12.0); }

// Gain of the whole voice filter (one channel) for a small sine at frequencyHz.
double filterGain (float cutoff, double frequencyHz, double fs = 44100.0)
{
    auto filter = std::make_unique<FilterHandler>();
    filter->setSampleRate (static_cast<float> (fs));
    const size_t count = static_cast<size_t> (fs); // one second
    std::vector<float> out (count);
    const double amplitude = 1e-3;
    for (size_t n = 0; n < count; ++n)
    {
        const float a = static_cast<float> (amplitude * std::sin (twoPi * frequencyHz * (2.0 * n) / (2.0 * fs)));
        const float b = static_cast<float> (amplitude * std::sin (twoPi * frequencyHz * (2.0 * n + 1) / (2.0 * fs)));
        filter->setParams (cutoff, 0.8f, false); // the voice's lowest resonance argument
        out[n] = filter->processMono (a, b, 1.0f);
    }
    return vektest::toneAmplitude (out, frequencyHz / fs, count / 2, count / 2) / amplitude;
}
} // namespace

TEST (VekSvfDiodeClipper, EachStageShiftsByAQuarterCycleAtTheCutoffFormula)
{
    // A two-pole low-pass is 90 degrees behind its input at its cutoff frequency; the bilinear
    // pre-warping keeps that true at four times the sample rate.
    const double fs4 = 4.0 * 44100.0;
    for (float c : { 0.3f, 0.5f, 0.7f, 0.85f })
    {
        const double f = cutoffHz (c);
        VekSvfDiodeClipper stage;
        stage.setSampleRate (44100.0f);
        const size_t count = 4 * 44100;
        std::vector<float> in (count), out (count);
        for (size_t n = 0; n < count; ++n)
        {
            in[n] = static_cast<float> (1e-4 * std::sin (twoPi * f * n / fs4));
            stage.setParamsVintage (c, 0.0f, false);
            out[n] = stage.processMono (in[n]);
        }
        double shift = vektest::tonePhase (out, f / fs4, count / 2, count / 2)
                       - vektest::tonePhase (in, f / fs4, count / 2, count / 2);
        shift = std::remainder (shift, twoPi);
        EXPECT_NEAR (shift * 360.0 / twoPi, -90.0, 2.0) << "cutoff " << c << " = " << f << " Hz";
    }
}

TEST (VekSvfDiodeClipper, CutoffArgumentIsLimitedToItsRange)
{
    VekSvfDiodeClipper a, b;
    a.setParamsVintage (1.0f, 0.0f, false);
    b.setParamsVintage (1.7f, 0.0f, false);
    EXPECT_EQ (a.cachedFrequency, b.cachedFrequency);
    a.setParamsVintage (-0.3f, 0.0f, false);
    b.setParamsVintage (-2.0f, 0.0f, false);
    EXPECT_EQ (a.cachedFrequency, b.cachedFrequency);
    EXPECT_NEAR (a.cachedFrequency * 4.0f, cutoffHz (-0.3f) < 8.0 ? 8.0 : cutoffHz (-0.3f), 0.01);
}

TEST (VekSvfDiodeClipper, ClipperCurveStaysPositiveAndMonotone)
{
    // The gain times the state is the clipper's transfer curve: it must rise with the state and
    // never turn negative, however large the state grows.
    for (bool hard : { false, true })
    {
        VekSvfDiodeClipper stage;
        stage.hardClip = hard;
        float previous = 0.0f;
        for (float v = 0.001f; v < 1000.0f; v *= 1.01f)
        {
            const float gain = stage.clipperGain (v);
            ASSERT_GT (gain, 0.0f) << v;
            ASSERT_EQ (gain, stage.clipperGain (-v));
            ASSERT_GE (gain * v, previous - 1e-6f) << v;
            previous = gain * v;
        }
        EXPECT_NEAR (previous, hard ? 0.0967f : 0.1887f, 0.001f);
    }
    // Small states: gain near its linear limit; the hard clipper saturates earlier.
    VekSvfDiodeClipper soft, hard;
    hard.hardClip = true;
    EXPECT_NEAR (soft.clipperGain (1e-4f), 0.76256f, 1e-3f);
    EXPECT_LT (hard.clipperGain (0.2f) * 0.2f, soft.clipperGain (0.2f) * 0.2f);
}

TEST (FilterHandler, SlopeIsTwentyFourDecibelsPerOctave)
{
    const float c = 0.4f; // about 306 Hz
    const double f = cutoffHz (c);
    const double octaveA = filterGain (c, 4.0 * f);
    const double octaveB = filterGain (c, 8.0 * f);
    EXPECT_NEAR (vektest::toDecibels (octaveB / octaveA), -24.0, 1.5);
    EXPECT_NEAR (filterGain (c, f / 8.0), 1.0, 0.05) << "unity gain well below the cutoff";
}

TEST (FilterHandler, StaysFiniteAndBoundedUnderWorstCaseDrive)
{
    // Loud square-ish input, maximum cutoff and the highest resonance the voice can ask for,
    // both clipper variants, at every host rate from the lowest the processor renders.
    for (float fs : { 100.0f, 8000.0f, 22050.0f, 44100.0f, 96000.0f, 192000.0f })
    {
        for (bool hard : { false, true })
        {
            auto filter = std::make_unique<FilterHandler>();
            filter->setSampleRate (fs);
            float peak = 0.0f;
            bool finite = true;
            for (int n = 0; n < 20000; ++n)
            {
                // Far beyond what six unison oscillators with every section at full level give.
                const float level = (n / 37) % 2 == 0 ? 40.0f : -40.0f;
                filter->setParams (1.0f, 0.36863998f + 0.8f, hard);
                float left, right;
                filter->processStereo (level, -level, level * 0.5f, level, 4.0f, left, right);
                const float mono = filter->processMono (level, level, 4.0f);
                finite = finite && std::isfinite (left) && std::isfinite (right) && std::isfinite (mono);
                peak = std::max ({ peak, std::abs (left), std::abs (right), std::abs (mono) });
            }
            EXPECT_TRUE (finite) << fs << (hard ? " hard" : " soft");
            EXPECT_LT (peak, 100.0f) << fs << (hard ? " hard" : " soft");
            EXPECT_TRUE (std::isfinite (filter->filter1.s1Left) && std::isfinite (filter->filter2.s2));
        }
    }
}

TEST (FilterHandler, RecoversFromANonFiniteInput)
{
    auto filter = std::make_unique<FilterHandler>();
    filter->setParams (0.8f, 0.8f, false);
    EXPECT_EQ (filter->processMono (std::nanf (""), 0.0f, 1.0f), 0.0f);
    float out = 0.0f;
    for (int n = 0; n < 100; ++n)
    {
        filter->setParams (0.8f, 0.8f, false);
        out = filter->processMono (0.5f, 0.5f, 1.0f);
    }
    EXPECT_TRUE (std::isfinite (out));
}
