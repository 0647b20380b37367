// Every filter of the master chain and the effects, at every host rate the
// engine accepts a typical set of: each must stay finite and bounded when
// driven hard with its cutoff at or beyond Nyquist.
#include "engine/effects/ChorusEngine.h"
#include "engine/effects/DelayEngine.h"
#include "engine/effects/FilterBase.h"
#include "engine/effects/HighPassNew.h"
#include "engine/effects/ReverbEngine.h"
#include "engine/effects/StateVariableFilter.h"
#include "engine/effects/VekEq.h"

#include "core/VekConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <functional>

namespace
{
// Outputs above 1e4 in magnitude count as unstable; the drive itself peaks near 20.
constexpr float bound = 1.0e4f;

// Loud white noise plus a tone close to Nyquist.
struct Drive
{
    // A fixed seed, so every run at every rate sees the same noise.
    uint32_t state = 12345u;
    float sampleRate;
    int index = 0;

    explicit Drive (float fs) : sampleRate (fs) {}

    float next()
    {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits of the state are scaled to [-1, 1) and then to ±10.
        const float noise = ((float) (state >> 8) / 8388608.0f - 1.0f) * 10.0f;
        // 3.1 radians per sample is just below pi, so the tone sits close to Nyquist at every
        // rate.
        const float tone = 10.0f * std::sin (3.1f * (float) index++);
        return noise + tone;
    }
};

// Runs `seconds` (one by default) through process and reports the first bad output.
::testing::AssertionResult staysBounded (float sampleRate, const std::function<float (float)>& process,
                                         float seconds = 1.0f)
{
    Drive drive (sampleRate);
    // At least 1000 samples are run, so 100 Hz over 0.2 s, only 20 samples, still gets 1000.
    const int total = std::max (1000, (int) (sampleRate * seconds));
    for (int i = 0; i < total; ++i)
    {
        const float y = process (drive.next());
        // NaN and infinity fail isfinite, and the first bad sample ends the run with its value and
        // index.
        if (! std::isfinite (y) || std::fabs (y) > bound)
            return ::testing::AssertionFailure() << "output " << y << " at sample " << i;
    }
    return ::testing::AssertionSuccess();
}
}

class FilterStabilityTest : public ::testing::TestWithParam<float>
{
};

TEST_P (FilterStabilityTest, StateVariableFilterEveryType)
{
    const float fs = GetParam();
    // Types 0 to 8 are cast to FLT_TYPE. 20000 and 40000 Hz lie above Nyquist at several rates,
    // e.g. 40000 Hz against 11025 Hz at 22050.
    for (int type = 0; type <= 8; ++type)
        for (float frequency : { 20.0f, 1000.0f, 20000.0f, 40000.0f })
            for (float q : { 0.025f, 0.70710677f, 40.0f })
                for (float gainDb : { -24.0f, 0.0f, 24.0f })
                {
                    // A new filter for each combination, so no state carries over.
                    StateVariableFilter f;
                    // The gain passed is 10^(dB / 40), so +24 dB passes about 3.98 and 0 dB passes
                    // 1.
                    f.coefficients.setGain ((float) std::pow (10.0, gainDb / 40.0));
                    f.setup ((StateVariableFilter::FLT_TYPE) type, frequency, q, fs);
                    EXPECT_TRUE (staysBounded (fs, [&f] (float x) { return f.process (x); }, 0.2f))
                        << "type " << type << " f " << frequency << " q " << q << " gain " << gainDb;
                }
}

TEST_P (FilterStabilityTest, MasterChainFilters)
{
    const float fs = GetParam();
    // Fixed 0.8 Hz high-pass, bell EQ at its extremes, both bass boosts.
    StateVariableFilter fixed;
    fixed.setup (StateVariableFilter::HIGHPASS, 0.8f, 1.4142135f, fs);
    EXPECT_TRUE (staysBounded (fs, [&] (float x) { return fixed.process (x); }));

    StateVariableFilter bell;
    bell.coefficients.setGain (std::pow (2.0f, 24.0f * 0.0830482f));
    bell.setup (StateVariableFilter::BELL, 20000.0f, 40.0f, fs);
    EXPECT_TRUE (staysBounded (fs, [&] (float x) { return bell.process (x); }));

    StateVariableFilter shelf;
    shelf.coefficients.setGain (1.4125376f);
    shelf.setup (StateVariableFilter::LOWSHELF, 400.0f, 0.6f, fs);
    EXPECT_TRUE (staysBounded (fs, [&] (float x) { return shelf.process (x); }));

    for (float cutoff : { 3.0f, 200.0f, 800.0f })
    {
        HighPassNew hp;
        hp.setSampleRate (fs);
        hp.setCutoff (cutoff);
        // The right channel gets the inverted input, so both channels are driven and their sum is
        // checked.
        EXPECT_TRUE (staysBounded (fs, [&] (float x) { float l = x, r = -x; hp.process (l, r); return l + r; })) << cutoff;
    }
}

TEST_P (FilterStabilityTest, ReverbToneFilters)
{
    const float fs = GetParam();
    for (float amount : { 0.0f, 0.3f, 1.0f })
    {
        FilterLowPass lp (fs);
        FilterHighPass hp (fs);
        // The cutoff runs from 10 Hz to 20010 Hz, which is above Nyquist at 22050, 32000 and 100
        // Hz.
        lp.calcCoefficients (amount * 20000.0f + 10.0f, 0.68f, 0.0f);
        hp.calcCoefficients (amount * 20000.0f + 10.0f, 0.68f, 0.0f);
        EXPECT_TRUE (staysBounded (fs, [&] (float x) { return lp.process (x) + hp.process (x); })) << amount;
    }
}

TEST_P (FilterStabilityTest, ChorusAndDelayTone)
{
    const float fs = GetParam();
    ChorusEngine chorus;
    chorus.setUpChorus (fs);
    // 40 is the same fast sweep rate the chorus sweep test uses.
    EXPECT_TRUE (staysBounded (fs, [&] (float x) { float l = x, r = x; chorus.process (l, r, 40.0f); return l + r; }));

    for (float tone : { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f })
    {
        VekEq eq (fs);
        eq.setTone (tone);
        EXPECT_TRUE (staysBounded (fs, [&] (float x) { return eq.process (x); })) << tone;
    }
}

TEST_P (FilterStabilityTest, ReverbUnderFullSettings)
{
    const float fs = GetParam();
    ReverbEngine reverb;
    reverb.initialize (fs);
    // The same reverb runs all three tones, so the tail left by one setting feeds into the next.
    for (float tone : { 0.0f, 0.5f, 1.0f })
    {
        reverb.parameterChanged (vek::paramReverbDryWet, 1.0f);
        reverb.parameterChanged (vek::paramReverbDelay, 0.0f);
        reverb.parameterChanged (vek::paramReverbSize, 1.0f);
        reverb.parameterChanged (vek::paramReverbTone, tone);
        EXPECT_TRUE (staysBounded (fs, [&] (float x) { float l = x, r = x; reverb.process (l, r); return l + r; })) << tone;
    }
}

TEST_P (FilterStabilityTest, DelayUnderFullSettings)
{
    const float fs = GetParam();
    for (float tone : { 0.0f, 0.5f, 1.0f })
    {
        // A fresh delay for each tone, with zero time and full feedback: the shortest loop at its
        // highest gain.
        DelayEngine delay;
        delay.setSampleRate (fs);
        delay.parameterChanged (vek::paramDelayDryWet, 1.0f);
        delay.parameterChanged (vek::paramDelayTime, 0.0f);
        delay.parameterChanged (vek::paramDelayFeedback, 1.0f);
        delay.parameterChanged (vek::paramDelayTone, tone);
        EXPECT_TRUE (staysBounded (fs, [&] (float x) { float l = x, r = x; delay.process (l, r); return l + r; })) << tone;
    }
}

// 100 Hz is the lowest rate in the set; test names read like 44100Hz.
INSTANTIATE_TEST_SUITE_P (HostRates, FilterStabilityTest,
                          ::testing::Values (22050.0f, 32000.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f, 100.0f),
                          [] (const auto& info) { return std::to_string ((int) info.param) + "Hz"; });
