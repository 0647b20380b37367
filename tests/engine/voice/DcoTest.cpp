#include "VoiceRig.h"
#include "engine/common/FastMath.h"
#include "engine/voice/Dco.h"
#include "support/ToneAnalysis.h"
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr size_t fftSize = 1 << 16;

// The oscillator's output at twice the sample rate, with its constant noise floor (0.002 times
// the noise generator, 15 calls late) taken out so that only the waveform is measured.
std::vector<float> renderDco (ParamHelper& settings, float fs, float pitch)
{
    auto dco = std::make_unique<Dco> (settings, false);
    dco->setSampleRate (fs);
    const int32_t seedAtStart = 777;
    dco->noiseSeed = seedAtStart;
    int32_t replica = seedAtStart;
    std::vector<float> noiseHistory (16, 0.0f);
    std::vector<float> out (fftSize);
    const size_t warmUp = 2048;
    for (size_t i = 0; i < warmUp + fftSize; ++i)
    {
        float y = 0.0f;
        dco->process (&y, pitch, 1.0f, 0.0f);
        float n = static_cast<float> (vek::randomStep (replica)) * 1.8626451e-8f;
        n = std::max (-1.0f, std::min (1.0f, n));
        noiseHistory[i % 16] = (settings.Noise * 0.65f + 0.002f) * n;
        const float delayedNoise = i >= 15 ? noiseHistory[(i - 15) % 16] : 0.0f;
        if (i >= warmUp)
            out[i - warmUp] = y - delayedNoise;
    }
    return out;
}

std::vector<float> naiveWave (float fs, float pitch, float width, bool saw)
{
    const double increment = 440.0 * std::exp2 ((pitch - 69.0) / 12.0) / (2.0 * fs);
    std::vector<float> out (fftSize);
    double phase = 0.3;
    for (float& v : out)
    {
        phase += increment;
        phase -= std::floor (phase);
        v = saw ? static_cast<float> (phase - 0.5) : (phase < width ? -0.5f : 0.5f);
    }
    return out;
}
} // namespace

TEST (Dco, HighSawAndPulseAreBandLimited)
{
    struct Case
    {
        float pitch; // semitones
        bool saw;
    };
    // About 2.1, 3.1 and 4.7 kHz at 48 kHz, so the oscillator runs at 96 kHz.
    const Case cases[] = { { 96.0f, true }, { 103.0f, true }, { 110.0f, true }, { 96.0f, false }, { 103.0f, false }, { 110.0f, false } };
    const float fs = 48000.0f;
    for (const auto& c : cases)
    {
        auto settings = vektest::makeVoiceSettings();
        settings->Noise = 0.0f;
        settings->DcoSubLevel = 0.0f;
        settings->DcoWaveSub = 0;
        if (c.saw)
        {
            settings->DcoWaveSaw = 1;
            settings->SpecialSawVolume = 1.0f;
            settings->DcoWavePulse = 0;
        }
        else
        {
            settings->DcoWaveSaw = 0;
            settings->DcoWavePulse = 1;
            settings->SpecialPulseVolume = 1.0f;
        }
        const double f0 = 440.0 * std::exp2 ((c.pitch - 69.0) / 12.0);
        const auto banded = renderDco (*settings, fs, c.pitch);
        const auto naive = naiveWave (fs, c.pitch, 0.49995f, c.saw);

        // What the rest of the voice keeps: the band below the output's Nyquist frequency.
        const double blep = vektest::nonHarmonicDecibels (banded, 2.0 * fs, f0, 20000.0);
        const double plain = vektest::nonHarmonicDecibels (naive, 2.0 * fs, f0, 20000.0);
        // First measurement: -88 to -91 dB with band-limited steps, -16 to -22 dB naive.
        EXPECT_LT (blep, -80.0) << (c.saw ? "saw " : "pulse ") << f0 << " Hz";
        EXPECT_LT (blep, plain - 55.0) << (c.saw ? "saw " : "pulse ") << f0 << " Hz: naive " << plain;
    }
}

TEST (Dco, IncrementIsLimitedAndCachedPerPitch)
{
    auto settings = vektest::makeVoiceSettings();
    auto dco = std::make_unique<Dco> (*settings, false);
    dco->setSampleRate (44100.0f);
    EXPECT_EQ (dco->incrementFor (200.0f), 0.5f);
    EXPECT_EQ (dco->incrementFor (-200.0f), 0.000001f);
    EXPECT_EQ (dco->incrementFor (std::nanf ("")), 0.000001f);
    EXPECT_NEAR (dco->incrementFor (69.0f), 440.0f / 88200.0f, 440.0f / 88200.0f * 1e-4f);

    float out = 0.0f;
    dco->process (&out, 69.0f, 0.0f, 0.0f);
    EXPECT_EQ (dco->cachedPitch, 69.0f);
    dco->setSampleRate (48000.0f);
    EXPECT_TRUE (std::isnan (dco->cachedPitch)) << "a new rate recomputes the increment";
    dco->process (&out, 69.0f, 0.0f, 0.0f);
    EXPECT_NEAR (dco->cachedIncrement, 440.0f / 96000.0f, 440.0f / 96000.0f * 1e-4f);
}

TEST (Dco, OffsetsAndSawRangeFollowTheMix)
{
    struct Case
    {
        int sawShape;
        float sawVolume;
        float low, high; // range of the output after the start-up
    };
    // Every sum carries the sub oscillator's -0.5 offset; the saw adds its own -0.5 when on.
    const Case cases[] = { { 0, 1.0f, -0.5f, -0.5f }, { 1, 1.0f, -1.0f, 0.0f }, { 1, 0.5f, -1.0f, -0.5f } };
    for (const auto& c : cases)
    {
        auto settings = vektest::makeVoiceSettings();
        settings->DcoWaveSaw = c.sawShape;
        settings->SpecialSawVolume = c.sawVolume;
        auto dco = std::make_unique<Dco> (*settings, false);
        float low = 10.0f, high = -10.0f;
        for (int i = 0; i < 20000; ++i)
        {
            float y = 0.0f;
            dco->process (&y, 40.0f, 0.0f, 0.0f);
            if (i > 100)
            {
                low = std::min (low, y);
                high = std::max (high, y);
            }
        }
        // Tolerance: the constant noise floor (0.002) and the step table's own overshoot (about 8 %).
        const float tolerance = c.sawShape == 0 ? 0.0021f : 0.09f * c.sawVolume;
        EXPECT_NEAR (low, c.low, tolerance) << c.sawShape << " " << c.sawVolume;
        EXPECT_NEAR (high, c.high, tolerance) << c.sawShape << " " << c.sawVolume;
    }
}
