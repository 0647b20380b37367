/*
 * Tests DelayEngine through its parameter listener. It checks derived line times, dry and wet
 * gains, echo spacing and saturation under full feedback. It also covers passthrough and buffer
 * clearing at zero mix, rate scaling of the tone filters and tempo limits. The rest cover
 * rebuilding during concurrent parameter writes and wiring to Params.
 */
#include "engine/effects/DelayEngine.h"

#include "core/AudioProcessorDummy.h"
#include "core/Params.h"
#include "core/VekConstants.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{
// Defaults used when a test brace-initializes only the leading fields, so { 0.5f } changes the mix
// alone.
struct DelaySettings
{
    float mix = 1.0f;
    float time = 0.5f;
    float sync = 0.0f;
    float spread = 0.5f;
    float tone = 0.5f;
    float feedback = 0.0f;
};

// Every field is posted, including defaults, so settings from an earlier call never leak into the
// next.
void apply (DelayEngine& delay, const DelaySettings& s)
{
    delay.parameterChanged (vek::paramDelayDryWet, s.mix);
    delay.parameterChanged (vek::paramDelayTime, s.time);
    delay.parameterChanged (vek::paramDelaySync, s.sync);
    delay.parameterChanged (vek::paramDelaySpread, s.spread);
    delay.parameterChanged (vek::paramDelayTone, s.tone);
    delay.parameterChanged (vek::paramDelayFeedback, s.feedback);
    float l = 0.0f, r = 0.0f;
    delay.process (l, r);   // the audio thread picks the values up
}

// Synced setting of note value n (0..20).
float syncedTime (int n)
{
    // syncedTime (6) gives 0.3, the value the synced-quarter cases use.
    return (float) n / 20.0f;
}
}

struct TimeCase
{
    const char* name;
    DelaySettings settings;
    float bpm;
    float leftTime;
    float rightTime;
};

class DelayTimeTest : public ::testing::TestWithParam<TimeCase>
{
};

// left->time is a fraction of the 4 s maximum. 40 ms reads 0.01, 4 s reads 1.0, and a synced
// quarter at 120 BPM (0.5 s) reads 0.125.
TEST_P (DelayTimeTest, LineTimes)
{
    const TimeCase& c = GetParam();
    DelayEngine delay;
    delay.setTempo (c.bpm);
    apply (delay, c.settings);
    EXPECT_NEAR (delay.left->time, c.leftTime, 1e-5f) << c.name;
    EXPECT_NEAR (delay.right->time, c.rightTime, 1e-5f) << c.name;
}

// At 120 BPM a 4/1 lasts 8 s, past the 4 s limit, so it clamps to 1.0. Spread 0 or 1 halves one
// side, from 0.125 to 0.0625.
INSTANTIATE_TEST_SUITE_P (
    Times, DelayTimeTest,
    ::testing::Values (TimeCase { "free 0 is 40 ms", { 1.0f, 0.0f }, 120.0f, 0.01f, 0.01f },
                       TimeCase { "free 1 is 4 s", { 1.0f, 1.0f }, 120.0f, 1.0f, 1.0f },
                       TimeCase { "synced 1/4 at 120", { 1.0f, syncedTime (6), 1.0f }, 120.0f, 0.125f, 0.125f },
                       TimeCase { "synced 1/4 at 60", { 1.0f, syncedTime (6), 1.0f }, 60.0f, 0.25f, 0.25f },
                       TimeCase { "synced 4/1 clamps to 4 s", { 1.0f, syncedTime (18), 1.0f }, 120.0f, 1.0f, 1.0f },
                       TimeCase { "spread 0 halves the left", { 1.0f, syncedTime (6), 1.0f, 0.0f }, 120.0f, 0.0625f, 0.125f },
                       TimeCase { "spread 1 halves the right", { 1.0f, syncedTime (6), 1.0f, 1.0f }, 120.0f, 0.125f, 0.0625f }),
    [] (const auto& info) { return "Case" + std::to_string (info.index); });

// Mix 0.5 keeps full dry with half wet; mix 1 drops the dry signal and gives full wet.
TEST (DelayEngineTest, MixGains)
{
    DelayEngine delay;
    apply (delay, { 0.5f });
    EXPECT_FLOAT_EQ (delay.dryGain, 1.0f);
    EXPECT_FLOAT_EQ (delay.wetGain, 0.5f);
    apply (delay, { 1.0f });
    EXPECT_FLOAT_EQ (delay.dryGain, 0.0f);
    EXPECT_FLOAT_EQ (delay.wetGain, 1.0f);
}

TEST (DelayEngineTest, EchoesOfASyncedQuarterAreHalfASecondApart)
{
    DelayEngine delay;
    delay.setSampleRate (44100.0f);
    delay.setTempo (120.0f);
    // At 120 BPM a synced quarter is 0.5 s, which is 22050 samples at 44100 Hz. Feedback 0.6 makes
    // each later echo weaker than the one before.
    DelaySettings s { 1.0f, syncedTime (6), 1.0f, 0.5f, 0.5f, 0.6f };
    apply (delay, s);
    for (int i = 0; i < 44100; ++i)   // let the time glide settle
    {
        float l = 0.0f, r = 0.0f;
        delay.process (l, r);
    }
    std::vector<float> out;
    for (int i = 0; i < 3 * 22050 + 100; ++i)
    {
        float l = i == 0 ? 1.0f : 0.0f, r = l;
        delay.process (l, r);
        out.push_back (l);
    }
    std::vector<int> peaks;
    for (int k = 0; k < 3; ++k)
    {
        // Window k starts one sample after k * 22050 and ends 100 samples past the next multiple.
        // It skips the input impulse and holds echo k + 1 with some slack.
        int best = k * 22050 + 1;
        for (int i = best; i < (k + 1) * 22050 + 100; ++i)
            if (std::fabs (out[(size_t) i]) > std::fabs (out[(size_t) best]))
                best = i;
        peaks.push_back (best);
    }
    EXPECT_NEAR (peaks[0], 22050, 3);
    EXPECT_NEAR (peaks[1] - peaks[0], 22050, 3);
    EXPECT_NEAR (peaks[2] - peaks[1], 22050, 3);
    EXPECT_GT (std::fabs (out[(size_t) peaks[0]]), 0.3f);
    EXPECT_LT (std::fabs (out[(size_t) peaks[1]]), std::fabs (out[(size_t) peaks[0]]));
    EXPECT_EQ (out[0], 0.0f);   // mix 1: no dry signal
}

TEST (DelayEngineTest, FullFeedbackStaysBoundedByTheSaturator)
{
    DelayEngine delay;
    apply (delay, { 1.0f, 0.0f, 0.0f, 0.5f, 0.5f, 1.0f });
    uint32_t noise = 1u;
    for (int i = 0; i < 44100 * 2; ++i)
    {
        noise = noise * 1664525u + 1013904223u;
        // The upper 24 bits of the generator are scaled to [-1, 1) and then to ±100, driving the
        // feedback loop far above full scale.
        float l = ((float) (noise >> 8) / 8388608.0f - 1.0f) * 100.0f;
        float r = -l;
        delay.process (l, r);
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r));
        ASSERT_LE (std::fabs (l), 5.0f);
        ASSERT_LE (std::fabs (r), 5.0f);
    }
    // Samples stored in the line stay within ±1 even though the input reaches 100.
    for (float v : delay.left->buffer)
        ASSERT_LE (std::fabs (v), 1.0f);
}

TEST (DelayEngineTest, ZeroWetPassesInputUnchanged)
{
    DelayEngine delay;
    // Mix 0 passes both channels unchanged, bit for bit, even with feedback 0.9 and a nonzero
    // time.
    apply (delay, { 0.0f, 0.3f, 0.0f, 0.5f, 0.5f, 0.9f });
    for (int i = 0; i < 1000; ++i)
    {
        float l = 0.01f * (float) i, r = -l;
        delay.process (l, r);
        ASSERT_EQ (l, 0.01f * (float) i);
        ASSERT_EQ (r, -0.01f * (float) i);
    }
}

TEST (DelayEngineTest, ZeroMixEmptiesTinyMixOnlyStops)
{
    DelayEngine delay;
    apply (delay, { 1.0f, 0.2f, 0.0f, 0.5f, 0.5f, 0.5f });
    for (int i = 0; i < 2000; ++i)
    {
        float l = 1.0f, r = 1.0f;
        delay.process (l, r);
    }
    auto energy = [&delay] {
        double e = 0.0;
        for (float v : delay.left->buffer)
            e += (double) v * v;
        return e;
    };
    ASSERT_GT (energy(), 0.0);

    // A mix this small stops the write position, yet the stored echoes survive. Only an exact 0
    // below empties the buffer.
    apply (delay, { 0.000005f, 0.2f, 0.0f, 0.5f, 0.5f, 0.5f });
    const int position = delay.left->writePosition;
    for (int i = 0; i < 100; ++i)
    {
        float l = 1.0f, r = 1.0f;
        delay.process (l, r);
    }
    EXPECT_EQ (delay.left->writePosition, position);
    EXPECT_GT (energy(), 0.0);

    apply (delay, { 0.0f, 0.2f, 0.0f, 0.5f, 0.5f, 0.5f });
    // The single process call inside apply is enough for mix 0 to wipe the buffer.
    EXPECT_EQ (energy(), 0.0);
}

TEST (DelayEngineTest, ToneKeepsItsFrequenciesAtHigherRates)
{
    DelayEngine delay;
    delay.setSampleRate (96000.0f);
    // At 96000 Hz the tone filters scale by 44100 / 96000, and the line holds 4 s plus one sample,
    // 384001.
    EXPECT_FLOAT_EQ (delay.left->tone.lowPass.rateScale, 44100.0f / 96000.0f);
    EXPECT_EQ (delay.left->bufferLength, 384001);
    apply (delay, { 1.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0.0f });
    // With tone 1 the high-pass pole is 0.999 minus the rate scale times 0.85 squared, about 0.667
    // here.
    EXPECT_NEAR (delay.left->tone.highPass.pole, 0.999f - (44100.0f / 96000.0f) * 0.85f * 0.85f, 1e-6f);
}

TEST (DelayEngineTest, TempoOutsideItsRangeIsIgnored)
{
    DelayEngine delay;
    apply (delay, { 1.0f, syncedTime (6), 1.0f });
    // 0 and 1 BPM fall below the accepted range and 5000 lies above it. The default 120 BPM and
    // the 0.125 quarter therefore remain.
    delay.setTempo (0.0f);
    delay.setTempo (1.0f);
    delay.setTempo (5000.0f);
    EXPECT_FLOAT_EQ (delay.bpm, 120.0f);
    EXPECT_NEAR (delay.left->time, 0.125f, 1e-6f);
}

TEST (DelayEngineTest, RebuildOnTheAudioThreadWhileListenersWrite)
{
    // Listeners on another thread only post values, so rebuilding the lines
    // for a new rate never leaves them writing into freed lines.
    DelayEngine delay;
    std::atomic<bool> done { false };
    std::thread listener ([&] {
        int i = 0;
        while (! done)
        {
            const float v = (float) (i++ % 100) / 100.0f;
            delay.parameterChanged (vek::paramDelayTone, v);
            delay.parameterChanged (vek::paramDelayFeedback, v);
            delay.parameterChanged (vek::paramDelaySpread, v);
            delay.parameterChanged (vek::paramDelayDryWet, 0.5f + v * 0.5f);
        }
    });
    for (int round = 0; round < 200; ++round)
    {
        // Alternating rates forces the lines to be rebuilt every round while the listener thread
        // keeps posting.
        delay.setSampleRate (round % 2 == 0 ? 1000.0f : 1500.0f);
        for (int i = 0; i < 200; ++i)
        {
            float l = 0.5f, r = -0.5f;
            delay.process (l, r);
            ASSERT_TRUE (std::isfinite (l) && std::isfinite (r));
        }
    }
    done = true;
    listener.join();
}

TEST (DelayEngineTest, ListensToItsParameters)
{
    AudioProcessorDummy processor;
    Params params (processor);
    DelayEngine delay (params);
    float l = 0.0f, r = 0.0f;
    delay.process (l, r);
    // Defaults: time 0.3 synced at 120 BPM is a 1/4 (0.5 s), feedback 0.2.
    EXPECT_TRUE (delay.sync);
    EXPECT_NEAR (delay.left->time, 0.125f, 1e-6f);
    EXPECT_NEAR (delay.left->feedback, 0.2f * 0.9949874f, 1e-5f);

    // Setting the value through Params reaches the engine as a listener call; the next process
    // applies it.
    params.getParameter (vek::paramDelayDryWet)->setValueNotifyingHost (1.0f);
    delay.process (l, r);
    EXPECT_FLOAT_EQ (delay.wetGain, 1.0f);
}
