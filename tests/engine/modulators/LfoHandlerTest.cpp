/*
 * Checks the LFO handler's rate setting, which is a tempo-scaled note value when synced and
 * otherwise a free rate in hertz, together with the display text each one gives. The inner
 * oscillator's phase runs over 0 to 255, so its increment is rateHz * 255 / fs and one cycle lasts
 * fs / rateHz samples. Further tests cover the waveform starts, note restarts, and the delay that
 * holds the output at zero and then ramps it in. They also cover host position alignment and
 * degenerate tempo, rate and sample-rate input.
 */
#include "engine/modulators/LfoHandler.h"
#include "engine/modulators/TriangleLfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// At 120 BPM: setting for synced value n is n / 31.
float syncedSetting (int n)
{
    // Dividing by 31 puts setting n exactly on entry n, from entry 0 (16/1) to entry 31 (1/16T).
    return (float) n / 31.0f;
}

void makeSynced (LfoHandler& lfo, float bpm, int n, float sampleRate = 44100.0f)
{
    lfo.setSampleRate (sampleRate);
    lfo.sync = true;
    lfo.setBpm (bpm);
    lfo.setRate (syncedSetting (n));
}
}

// At 120 BPM a quarter note lasts 0.5 s. So 1/16 is 0.125 s or 8 Hz and its triplet 12 Hz, 16/1 is
// 32 s or 0.03125 Hz, and a dotted whole is 3 s. 2/1T is two thirds of 4 s, which is 0.375 Hz.
struct SyncedCase
{
    int n;
    const char* text;
    float hzAt120;
};

class LfoSyncedRateTest : public ::testing::TestWithParam<SyncedCase>
{
};

TEST_P (LfoSyncedRateTest, RateAndText)
{
    LfoHandler lfo;
    lfo.sync = true;
    lfo.setBpm (120.0f);
    lfo.setRate (syncedSetting (GetParam().n));
    EXPECT_NEAR (lfo.rateHz, GetParam().hzAt120, GetParam().hzAt120 * 1e-6);
    EXPECT_EQ (lfo.getRateText(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P (At120Bpm, LfoSyncedRateTest,
                          ::testing::Values (SyncedCase { 29, "1/16", 8.0f }, SyncedCase { 23, "1/4", 2.0f },
                                             SyncedCase { 0, "16/1", 0.03125f }, SyncedCase { 31, "1/16T", 12.0f },
                                             SyncedCase { 16, "2/1T", 0.375f }, SyncedCase { 15, "1/1.", 0.3333333f }));

// 0.5 * 31 is 15.5, halfway between entry 15 (1/1.) and entry 16 (2/1T), and the expected text is
// entry 16's.
TEST (LfoHandlerTest, HalfSettingInSyncIsTwoWholeTriplets)
{
    LfoHandler lfo;
    lfo.sync = true;
    lfo.setBpm (120.0f);
    lfo.setRate (0.5f);
    EXPECT_EQ (lfo.getRateText(), "2/1T");
}

TEST (LfoHandlerTest, FreeRates)
{
    LfoHandler lfo;
    EXPECT_EQ (lfo.getRateText(), "0.01 Hz");   // built with setting 0
    EXPECT_NEAR (lfo.rateHz, 0.014892578f, 1e-9f);
    lfo.setRate (1.0f);
    EXPECT_FLOAT_EQ (lfo.rateHz, 61.0f);
    EXPECT_EQ (lfo.getRateText(), "61.00 Hz");
    EXPECT_NEAR (lfo.lfo->increment.load(), 61.0 * 255.0 / 44100.0, 1e-12);
}

TEST (LfoHandlerTest, SyncedSettingOutsideTheTableHasNoText)
{
    LfoHandler lfo;
    lfo.sync = true;
    lfo.setBpm (120.0f);
    // 1.5 * 31 lies beyond the last entry, so there is no text and rateHz takes the setting
    // itself.
    lfo.setRate (1.5f);
    EXPECT_EQ (lfo.getRateText(), "");
    EXPECT_FLOAT_EQ (lfo.rateHz, 1.5f);
}

TEST (LfoHandlerTest, OneCycleIsExactlySampleRateOverRate)
{
    // 1/16 at 120 BPM is 8 Hz: 6000 samples per cycle at 48 kHz.
    LfoHandler lfo;
    makeSynced (lfo, 120.0f, 29, 48000.0f);
    lfo.waveform = LfoHandler::square;
    std::vector<int> wraps;
    for (int i = 0; i < 6000 * 10 + 10; ++i)
    {
        lfo.process();
        if (lfo.lfo->wrapped)
            wraps.push_back (i);
    }
    // 60010 samples at 6000 per cycle must give exactly ten wraps. Gaps may differ by one because
    // the increment is not exact in floating point.
    ASSERT_EQ (wraps.size(), 10u);
    for (size_t k = 1; k < wraps.size(); ++k)
        EXPECT_NEAR (wraps[k] - wraps[k - 1], 6000, 1);
}

TEST (LfoHandlerTest, WaveformsStartAsDocumented)
{
    struct Case
    {
        int waveform;
        float firstQuarter;   // unsmoothed value a quarter cycle in
    };
    for (Case c : { Case { LfoHandler::triangle, 1.0f }, Case { LfoHandler::sine, 1.0f },
                    Case { LfoHandler::risingSaw, -0.5f }, Case { LfoHandler::square, 1.0f } })
    {
        LfoHandler lfo;
        lfo.waveform = c.waveform;
        // Phase 0 and 400-sample cycles make sample 100 a quarter cycle in. There the triangle and
        // sine peak, the square is high and the rising saw has climbed from -1 to -0.5.
        lfo.lfo->phase = 0.0;
        lfo.lfo->increment = 255.0 / 400.0;   // 400 samples per cycle
        lfo.process();
        // The square's first value is not checked.
        if (c.waveform != LfoHandler::square)
            EXPECT_NEAR (lfo.lfo->value, c.waveform == LfoHandler::risingSaw ? -1.0 : 0.0, 1e-6) << c.waveform;
        for (int i = 1; i <= 100; ++i)
            lfo.process();
        EXPECT_NEAR (lfo.lfo->value, c.firstQuarter, 0.01) << c.waveform;
    }
}

TEST (LfoHandlerTest, SampleAndHoldChangesOnlyAtTheWrap)
{
    LfoHandler lfo;
    lfo.waveform = LfoHandler::sampleAndHold;
    // 500-sample cycles give 200 wraps over the run. Every value change must fall on a wrap, and
    // the held values may exceed the 1.0 noise range up to 2.0.
    lfo.lfo->increment = 255.0 / 500.0;
    double last = lfo.lfo->value;
    int changes = 0;
    double extreme = 0.0;
    for (int i = 0; i < 500 * 200; ++i)
    {
        lfo.process();
        if (lfo.lfo->value != last)
        {
            ASSERT_TRUE (lfo.lfo->wrapped) << "sample " << i;
            ++changes;
        }
        last = lfo.lfo->value;
        extreme = std::max (extreme, std::fabs (last));
        ASSERT_LE (std::fabs (last), 2.0);
    }
    EXPECT_GT (changes, 150);
    EXPECT_GT (extreme, 1.0);   // the hold values reach beyond the noise range
}

TEST (LfoHandlerTest, TriggerRestartsTheWaveAndNewPhraseTheDelay)
{
    LfoHandler lfo;
    lfo.lfo->phase = 100.0;
    lfo.delayGain = 0.7f;
    // Neither flag is set, so phase and delay survive. Setting both then restarts the wave at
    // phase 0 and clears the delay.
    lfo.restartForNote (false);
    EXPECT_EQ (lfo.lfo->phase, 100.0);
    EXPECT_EQ (lfo.delayGain, 0.7f);
    lfo.trigger = true;
    lfo.restartForNote (true);
    EXPECT_EQ (lfo.lfo->phase, 0.0);
    EXPECT_EQ (lfo.delayGain, 0.0f);
    EXPECT_EQ (lfo.delayCount, 0);
}

TEST (LfoHandlerTest, DelayWaitsThenRamps)
{
    LfoHandler lfo;
    lfo.delaySetting = 0.5f;
    lfo.delayTime = std::exp2 (12.8f * 0.5f - 12.8f);
    lfo.restartForNote (true);
    // delayTime is 2^(6.4 - 12.8), about 0.01184, so the wait is about 0.01184 * 34 * 44100,
    // roughly 17755 samples of zero gain.
    const int wait = (int) (lfo.delayTime * 34.0f * 44100.0f);
    for (int i = 0; i < wait; ++i)
    {
        lfo.process();
        ASSERT_EQ (lfo.delayGain, 0.0f) << i;
    }
    lfo.process();
    EXPECT_GT (lfo.delayGain, 0.0f);
    // The ramp takes 1 / (1.02 * (3 - 0.5)) seconds.
    const int ramp = (int) (44100.0 / (1.02 * 2.5));
    // The ramp lasts about 44100 / 2.55, roughly 17294 samples. Ten short of that the gain is
    // still below 1; ten past it the gain is at 1.
    for (int i = 0; i < ramp - 10; ++i)
        lfo.process();
    EXPECT_LT (lfo.delayGain, 1.0f);
    for (int i = 0; i < 20; ++i)
        lfo.process();
    EXPECT_NEAR (lfo.delayGain, 1.0f, 1e-3f);
}

TEST (LfoHandlerTest, ZeroDelayKeepsFullGain)
{
    LfoHandler lfo;
    // With the default zero delay the first sample already has full gain.
    lfo.restartForNote (true);
    lfo.process();
    EXPECT_EQ (lfo.delayGain, 1.0f);
}

TEST (LfoHandlerTest, InvertFlipsTheOutput)
{
    LfoHandler plain, inverted;
    inverted.invert = -1.0f;
    for (LfoHandler* l : { &plain, &inverted })
    {
        l->lfo->phase = 0.0;
        // Increment 1 gives 255-sample cycles. 50 samples in, the plain output is clearly
        // positive, and invert -1 must give exactly its negative.
        l->lfo->increment = 1.0;
        for (int i = 0; i < 50; ++i)
            l->process();
    }
    EXPECT_GT (plain.output, 0.1f);
    EXPECT_FLOAT_EQ (inverted.output, -plain.output);
}

TEST (LfoHandlerTest, HostPositionAlignsThePhase)
{
    LfoHandler lfo;
    makeSynced (lfo, 120.0f, 23);   // 1/4: 2 Hz, one cycle per quarter note
    // 2.25 quarter notes at one cycle per quarter leave a quarter cycle, which is 0.25 * 255 =
    // 63.75.
    lfo.alignToHostPosition (2.25);
    EXPECT_NEAR (lfo.lfo->phase, 0.25 * 255.0, 1e-6);
}

TEST (LfoHandlerTest, TempoZeroAndPreRollGiveAValidPhase)
{
    LfoHandler lfo;
    makeSynced (lfo, 120.0f, 29);
    // Tempo 0 must not give an infinite or zero rate. Positions before the start, at zero and far
    // ahead must still map into [0, 255).
    lfo.setBpm (0.0f);
    EXPECT_TRUE (std::isfinite (lfo.rateHz.load()));
    EXPECT_GT (lfo.rateHz, 0.0f);
    for (double q : { -3.7, -0.001, 0.0, 1e12 })
    {
        lfo.alignToHostPosition (q);
        EXPECT_GE (lfo.lfo->phase, 0.0) << q;
        EXPECT_LT (lfo.lfo->phase, 255.0) << q;
        lfo.process();
        EXPECT_TRUE (std::isfinite (lfo.output)) << q;
    }
    lfo.setBpm (-40.0f);
    lfo.alignToHostPosition (-2.5);
    EXPECT_GE (lfo.lfo->phase, 0.0);
}

TEST (LfoHandlerTest, NegativeRateStillReadsInsideTheTables)
{
    LfoHandler lfo;
    lfo.sync = true;
    // A negative rate runs the phase backwards. The test only requires the phase to stay above
    // -255 and the output to stay finite.
    lfo.setRate (-0.9f);   // outside the table: the rate is the setting itself
    lfo.waveform = LfoHandler::sine;
    for (int i = 0; i < 100000; ++i)
    {
        lfo.process();
        ASSERT_TRUE (std::isfinite (lfo.output));
        ASSERT_GE (lfo.lfo->phase, -255.0);
    }
}

TEST (LfoHandlerTest, SampleRateChangeKeepsHzAndRestartsTheDelay)
{
    LfoHandler lfo;
    lfo.setRate (0.8f);
    const float hz = lfo.rateHz;
    lfo.delayGain = 1.0f;
    lfo.delayCount = 123;
    // Changing fs keeps rateHz, recomputes the increment for 96 kHz and restarts the delay, whose
    // step becomes 1.02 / 96000.
    lfo.setSampleRate (96000.0f);
    EXPECT_FLOAT_EQ (lfo.rateHz, hz);
    EXPECT_NEAR (lfo.lfo->increment.load(), hz * 255.0 / 96000.0, 1e-9);
    EXPECT_EQ (lfo.delayGain, 0.0f);
    EXPECT_EQ (lfo.delayCount, 0);
    EXPECT_FLOAT_EQ (lfo.delayStep, 1.02f / 96000.0f);
}

TEST (PulseWidthLfoTest, FollowsASampleRateChange)
{
    // The engine steps it at DcoPwmRate * 20 Hz; a rate change must give the
    // same period in seconds.
    TriangleLfo pwm;
    // Measures the samples between the first two wraps, seen as a drop in phase. At rate 10 a
    // cycle is fs / 10: 4410 or 9600 samples.
    auto periodSamples = [&pwm] (float fs) {
        pwm.setSampleRate (fs);
        int count = 0;
        float previous = pwm.phase;
        int first = -1, second = -1;
        for (int i = 0; i < (int) fs * 2 && second < 0; ++i)
        {
            pwm.process (10.0f);
            if (pwm.phase < previous)
                (first < 0 ? first : second) = i;
            previous = pwm.phase;
            ++count;
        }
        return second - first;
    };
    EXPECT_NEAR (periodSamples (44100.0f), 4410, 1);
    EXPECT_NEAR (periodSamples (96000.0f), 9600, 1);
}
