/*
 * Checks the half-band polyphase IIR designer in two ways: its attenuation formula against a table
 * of coefficient counts and transition widths, and its designed coefficients by running sines
 * through the 2x downsampler and upsampler and measuring the tone that comes out. downsamplerGain
 * feeds the downsampler pairs of input samples and folds the output frequency back into 0..0.5,
 * because decimation aliases anything above the output Nyquist.
 */
#include "hiir/Downsampler2xFpu.h"
#include "hiir/PolyphaseIir2Designer.h"
#include "hiir/Upsampler2xFpu.h"
#include "support/ToneAnalysis.h"
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr double twoPi = 6.283185307179586;

// Gain of a 2x downsampler for a sine at `cyclesPerInputSample`, measured at the (possibly
// aliased) output frequency.
template <int N>
double downsamplerGain (const double* coefs, double cyclesPerInputSample)
{
    // A fresh filter for each call, so no state carries over from an earlier frequency.
    hiir::Downsampler2xFpu<N> down;
    down.set_coefs (coefs);
    const size_t outCount = 24000;
    std::vector<float> out (outCount);
    for (size_t n = 0; n < outCount; ++n)
    {
        // Each output sample consumes two consecutive input samples, at input indices 2n and 2n +
        // 1.
        const float pair[2] = { static_cast<float> (std::sin (twoPi * cyclesPerInputSample * (2.0 * n))),
                                static_cast<float> (std::sin (twoPi * cyclesPerInputSample * (2.0 * n + 1))) };
        out[n] = down.process_sample (pair);
    }
    // Example: 0.33 cycles per input sample becomes 0.66 per output sample; the fractional part is
    // 0.66, which is above 0.5, so the aliased tone is measured at 1 - 0.66 = 0.34.
    double outFrequency = 2.0 * cyclesPerInputSample; // cycles per output sample
    outFrequency -= std::floor (outFrequency);
    if (outFrequency > 0.5)
        outFrequency = 1.0 - outFrequency;
    return vektest::toneAmplitude (out, outFrequency, 4000, 20000);
}
} // namespace

TEST (PolyphaseIir2Designer, AttenuationFollowsOrderAndTransitionBand)
{
    struct Case
    {
        int coefs;
        double tbw;
        double decibels;
    };
    // Expected attenuation in dB for each coefficient count and transition width; the tolerance
    // below is 0.06 dB.
    const Case cases[] = { { 8, 0.01, 69.2 }, { 12, 0.01, 104.5 }, { 4, 0.05, 53.6 }, { 2, 0.1, 36.2 } };
    for (const auto& c : cases)
        EXPECT_NEAR (hiir::PolyphaseIir2Designer::compute_atten_from_order_tbw (c.coefs, c.tbw), c.decibels, 0.06)
            << c.coefs << " at " << c.tbw;
}

TEST (PolyphaseIir2Designer, EightCoefficientsRejectTheStopBandBy69Decibels)
{
    double coefs[8];
    hiir::PolyphaseIir2Designer::compute_coefs_spec_order_tbw (coefs, 8, static_cast<double> (0.01f));
    for (int i = 0; i < 8; ++i)
    {
        // Designed coefficients must lie strictly between 0 and 1 and rise strictly with the
        // index.
        EXPECT_GT (coefs[i], 0.0);
        EXPECT_LT (coefs[i], 1.0);
        if (i > 0)
            EXPECT_GT (coefs[i], coefs[i - 1]);
    }

    // Stop-band tones lie between just above the half-band point and just below Nyquist; each must
    // fall below -69 dB, and a failure prints the frequency.
    for (double f : { 0.261, 0.28, 0.33, 0.4, 0.45, 0.49 })
        EXPECT_LT (vektest::toDecibels (downsamplerGain<8> (coefs, f)), -69.0) << f;
    // Pass-band tones must keep unit gain to within 0.001.
    for (double f : { 0.01, 0.1, 0.2, 0.238 })
        EXPECT_NEAR (downsamplerGain<8> (coefs, f), 1.0, 1e-3) << f;
}

TEST (PolyphaseIir2Designer, FourCoefficientsAtAWideTransitionKeepTheAudioBandFlat)
{
    // The two-to-one stage of the voice filter: flat far into the audio band, falling to -3 dB at
    // the half-band point, and a deep stop band near the input's Nyquist frequency.
    double coefs[4];
    hiir::PolyphaseIir2Designer::compute_coefs_spec_order_tbw (coefs, 4, static_cast<double> (0.255f));
    for (double f : { 0.005, 0.05, 0.1, 0.15, 0.2 })
        EXPECT_NEAR (vektest::toDecibels (downsamplerGain<4> (coefs, f)), 0.0, 0.01) << f;
    // Near the half-band point the response rolls off: about -1 dB at 0.24 and -2.47 dB at 0.248.
    EXPECT_NEAR (vektest::toDecibels (downsamplerGain<4> (coefs, 0.24)), -1.0, 0.1);
    EXPECT_NEAR (vektest::toDecibels (downsamplerGain<4> (coefs, 0.248)), -2.47, 0.05); // -3 dB at 0.25
    EXPECT_LT (vektest::toDecibels (downsamplerGain<4> (coefs, 0.3)), -29.0);
    EXPECT_LT (vektest::toDecibels (downsamplerGain<4> (coefs, 0.42)), -90.0);
}

TEST (PolyphaseIir2Designer, UpsamplerPassesTheToneAndSuppressesItsImage)
{
    double coefs[4];
    hiir::PolyphaseIir2Designer::compute_coefs_spec_order_tbw (coefs, 4, static_cast<double> (0.01f));
    const double expectedRejection = hiir::PolyphaseIir2Designer::compute_atten_from_order_tbw (4, 0.01);

    hiir::Upsampler2xFpu<4> up;
    up.set_coefs (coefs);
    const double f = 0.1; // cycles per input sample
    std::vector<float> out (2 * 24000);
    for (size_t n = 0; n < 24000; ++n)
        up.process_sample (out[2 * n], out[2 * n + 1], static_cast<float> (std::sin (twoPi * f * n)));

    // The input tone at 0.1 cycles per input sample appears at 0.05 cycles per output sample,
    // because the output rate is doubled.
    EXPECT_NEAR (vektest::toneAmplitude (out, f / 2.0, 8000, 40000), 1.0, 2e-3);
    // The image sits mirrored about the output's half-band point, at 0.5 - 0.05 = 0.45.
    const double image = vektest::toneAmplitude (out, 0.5 - f / 2.0, 8000, 40000);
    // The image must be at least the designed attenuation down, with a 0.5 dB margin.
    EXPECT_LT (vektest::toDecibels (image), -expectedRejection + 0.5);
}
