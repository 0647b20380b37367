#include "VoiceRig.h"
#include "engine/common/FastMath.h"
#include "engine/voice/Dco.h"
#include "support/ToneAnalysis.h"
#include <algorithm>
#include <memory>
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

namespace
{
// A pitch that moves, so that edges fall at every fraction of a call.
float movingPitch (int i) { return 55.0f + 18.0f * std::sin (0.0013f * static_cast<float> (i)); }

// Two oscillators alike in phase and noise seed.
std::unique_ptr<Dco> twin (ParamHelper& settings, bool unison)
{
    auto dco = std::make_unique<Dco> (settings, unison);
    dco->setSampleRate (48000.0f);
    dco->subTwoOctaves.phase = 0.37f;
    dco->alignPhases();
    dco->noiseSeed = 4242;
    dco->pwmLfo.phase = 0.25f; // a unison oscillator's LFO starts at a random phase
    return dco;
}
} // namespace

TEST (Dco, SectionRaisedFromLevelZeroSoundsAsIfItHadRunAllAlong)
{
    struct Case
    {
        const char* name;
        bool unison;
        void (*patch) (Dco::Frame&); // the shapes, with every level on
        void (*silence) (Dco::Frame&);
    };
    const Case cases[] = {
        { "pwm pulse, synced, detuned", true,
          [] (Dco::Frame& f) {
              f.pulseShape = 3;
              f.pulseVolume = 1.0f;
              f.pulseSync = true;
              f.specialTune = 7.0f;
              f.pwmRate = 0.6f;
              f.pwmDepth = 0.8f;
              f.subShape = 1;
              f.subLevel = 1.0f;
          },
          [] (Dco::Frame& f) { f.pulseVolume = 0.0f; } },
        { "synced ramp", false,
          [] (Dco::Frame& f) {
              f.pulseShape = 4;
              f.pulseVolume = 0.8f;
              f.pulseSync = true;
              f.specialTune = 12.0f;
          },
          [] (Dco::Frame& f) { f.pulseVolume = 0.0f; } },
        { "saw with both pulse gates", false,
          [] (Dco::Frame& f) {
              f.sawShape = 5;
              f.sawVolume = 1.0f;
          },
          [] (Dco::Frame& f) { f.sawVolume = 0.0f; } },
        { "pulse-width saw", true,
          [] (Dco::Frame& f) {
              f.sawShape = 3;
              f.sawVolume = 1.0f;
              f.pwmRate = 0.3f;
              f.pwmDepth = 0.7f;
          },
          [] (Dco::Frame& f) { f.sawVolume = 0.0f; } },
        { "synced sub gates", false,
          [] (Dco::Frame& f) {
              f.subShape = 3;
              f.subLevel = 1.5f;
          },
          [] (Dco::Frame& f) { f.subLevel = 0.0f; } },
        { "two-octave sub", false,
          [] (Dco::Frame& f) {
              f.subShape = 5;
              f.subLevel = 2.0f;
          },
          [] (Dco::Frame& f) { f.subLevel = 0.0f; } },
    };
    for (const auto& c : cases)
    {
        auto settings = vektest::makeVoiceSettings();
        Dco::Frame on (*settings);
        c.patch (on);
        Dco::Frame off = on;
        c.silence (off);

        auto raised = twin (*settings, c.unison);
        auto always = twin (*settings, c.unison);
        const int quietCalls = 30011;
        for (int i = 0; i < quietCalls; ++i)
        {
            float y = 0.0f;
            raised->process (&y, movingPitch (i), 0.5f, 0.0f, off);
            always->process (&y, movingPitch (i), 0.5f, 0.0f, on);
        }
        // Once the corrections made before the change have left the ring, nothing may differ.
        double peak = 0.0;
        for (int i = quietCalls; i < quietCalls + 20000; ++i)
        {
            float y1 = 0.0f, y2 = 0.0f;
            raised->process (&y1, movingPitch (i), 0.5f, 0.0f, on);
            always->process (&y2, movingPitch (i), 0.5f, 0.0f, on);
            peak = std::max (peak, (double) std::abs (y2));
            if (i >= quietCalls + BlepMixer::ringSize)
                ASSERT_EQ (y1, y2) << c.name << " call " << i;
        }
        EXPECT_GT (peak, 0.2) << c.name << ": the raised section must sound";
    }
}

TEST (Dco, OscillatorsSharingAMixerSumAsWithTheirOwn)
{
    // The unison oscillators of a voice share one correction ring per output group: the shared
    // ring must give the sum of what each oscillator's own ring gives, up to rounding, also with
    // both calls of a sample made ahead of their mixes.
    auto settings = vektest::makeVoiceSettings();
    Dco::Frame f (*settings);
    f.sawShape = 2;
    f.sawVolume = 1.0f;
    f.pulseShape = 3;
    f.pulseVolume = 1.0f;
    f.pulseSync = true;
    f.specialTune = 5.0f;
    f.pwmRate = 0.5f;
    f.pwmDepth = 0.6f;
    f.subShape = 2;
    f.subLevel = 1.0f;
    f.noiseGain = 0.3f;

    std::unique_ptr<Dco> own[3], shared[3];
    BlepMixer mixer;
    for (int j = 0; j < 3; ++j)
    {
        own[j] = twin (*settings, true);
        shared[j] = twin (*settings, true);
        own[j]->subTwoOctaves.phase = shared[j]->subTwoOctaves.phase = 0.2f * static_cast<float> (j);
        own[j]->alignPhases();
        shared[j]->alignPhases();
        own[j]->noiseSeed = shared[j]->noiseSeed = 100 + j;
        shared[j]->useMixer (mixer);
    }
    // The shared oscillators make both calls of a sample at once, as a voice does.
    double worst = 0.0, peak = 0.0;
    for (int i = 0; i < 15000; ++i)
    {
        float separate[2] = { 0.0f, 0.0f }, naive[2] = { 0.0f, 0.0f };
        for (int j = 0; j < 3; ++j)
        {
            const float pitch = movingPitch (i) + 0.3f * static_cast<float> (j);
            own[j]->process (&separate[0], pitch, 0.0f, 0.0f, f);
            own[j]->process (&separate[1], pitch, 0.0f, 0.0f, f);
            float first = 0.0f, second = 0.0f;
            shared[j]->processNaivePair (pitch, 0.0f, 0.0f, f, first, second);
            naive[0] += first;
            naive[1] += second;
        }
        for (int half = 0; half < 2; ++half)
        {
            const float together = mixer.mix (naive[half]);
            worst = std::max (worst, (double) std::abs (together - separate[half]));
            peak = std::max (peak, (double) std::abs (separate[half]));
        }
    }
    EXPECT_GT (peak, 0.5);
    EXPECT_LT (worst, 1e-5) << "peak " << peak;
}

TEST (Dco, CallsBetweenEdgesGiveTheFullCallsResultsToTheBit)
{
    // A frame with serial 0 is never planned for, so `full` takes every call the long way;
    // `planned` takes calls between edges from its rest plan. Every shape combination, main and
    // unison, with the levels, shapes and pitch changing mid-run: outputs and rings must agree
    // to the bit, and the plan must have been used.
    auto settings = vektest::makeVoiceSettings();
    int combinations = 0;
    for (int saw = 0; saw <= 5; ++saw)
        for (int pulse = 0; pulse <= 4; ++pulse)
            for (int sub = 0; sub <= 5; ++sub)
            {
                const bool unison = (saw + pulse + sub) % 2 == 1;
                Dco::Frame f (*settings);
                f.sawShape = saw;
                f.pulseShape = pulse;
                f.subShape = sub;
                f.sawVolume = 0.9f;
                f.pulseVolume = 0.7f;
                f.subLevel = 1.2f;
                f.pulseSync = sub % 2 == 0;
                f.specialTune = pulse % 2 == 0 ? 0.0f : 4.0f;
                f.pwmRate = 0.5f;
                f.pwmDepth = 0.6f;
                f.noiseGain = 0.2f;
                // Halfway through the levels and the saw change, as after a settings change.
                Dco::Frame changed = f;
                changed.sawVolume = 0.0f;
                changed.subLevel = 0.4f;
                changed.sawShape = (saw + 2) % 6;

                auto full = twin (*settings, unison);
                auto planned = twin (*settings, unison);
                int plannedCalls = 0;
                const int calls = 3000;
                for (int i = 0; i < calls; ++i)
                {
                    Dco::Frame fullFrame = i < calls / 2 ? f : changed;
                    Dco::Frame plannedFrame = fullFrame;
                    fullFrame.serial = 0;
                    plannedFrame.serial = i < calls / 2 ? 7u : 8u;
                    fullFrame.mainPwmValue = plannedFrame.mainPwmValue = std::sin (0.01f * static_cast<float> (i));
                    // Steady pitch for a while (the increments stay cached), then moving.
                    const float pitch = i < calls / 4 ? 50.0f : movingPitch (i * 7);
                    plannedCalls += planned->rest.frameSerial == plannedFrame.serial ? 1 : 0;

                    float naive[2][2], out[2][2];
                    full->processNaivePair (pitch, 0.5f, 0.2f, fullFrame, naive[0][0], naive[0][1]);
                    planned->processNaivePair (pitch, 0.5f, 0.2f, plannedFrame, naive[1][0], naive[1][1]);
                    full->mixer.mixPair (naive[0][0], naive[0][1], out[0][0], out[0][1]);
                    planned->mixer.mixPair (naive[1][0], naive[1][1], out[1][0], out[1][1]);
                    for (int half = 0; half < 2; ++half)
                    {
                        ASSERT_EQ (naive[0][half], naive[1][half]) << saw << pulse << sub << " call " << i;
                        ASSERT_EQ (out[0][half], out[1][half]) << saw << pulse << sub << " call " << i;
                    }
                }
                // The ramp (pulse shape 4) always takes the long way.
                if (pulse != 4)
                    EXPECT_GT (plannedCalls, calls / 2) << saw << pulse << sub;
                ++combinations;
            }
    EXPECT_EQ (combinations, 180);
}
