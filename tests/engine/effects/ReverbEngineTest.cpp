/*
 * Tests the reverb network and its engine. VekReverb's line lengths are checked at 44100, 48000
 * and 100 Hz. ReverbEngine is checked for parameter mapping, zero-mix passthrough and tail
 * clearing, a one-second pre-delay, decay growing with size, and wiring to Params. tailEnergy
 * converts seconds to samples at 44100 Hz.
 */
#include "engine/effects/ReverbEngine.h"

#include "core/AudioProcessorDummy.h"
#include "core/Params.h"
#include "core/VekConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
void setReverb (ReverbEngine& reverb, float mix, float delay, float size, float tone)
{
    reverb.parameterChanged (vek::paramReverbDryWet, mix);
    reverb.parameterChanged (vek::paramReverbDelay, delay);
    reverb.parameterChanged (vek::paramReverbSize, size);
    reverb.parameterChanged (vek::paramReverbTone, tone);
}

std::vector<int> lengths (const ReverbLine* lines, int count)
{
    std::vector<int> result;
    for (int i = 0; i < count; ++i)
        result.push_back (lines[i].length);
    return result;
}

// Energy of the reverb's answer to an impulse between two times (seconds).
double tailEnergy (float size, double from, double to)
{
    // A fresh reverb at full wet, with no pre-delay and middle tone, gets an impulse on sample 0
    // in both channels. Squared outputs are summed from from * 44100 on, so 0.5 to 1.5 s spans
    // samples 22050 to 66149.
    ReverbEngine reverb;
    setReverb (reverb, 1.0f, 0.0f, size, 0.5f);
    double energy = 0.0;
    const int end = (int) (to * 44100.0);
    for (int i = 0; i < end; ++i)
    {
        float l = i == 0 ? 1.0f : 0.0f;
        float r = l;
        reverb.process (l, r);
        if (i >= (int) (from * 44100.0))
            energy += (double) l * l + (double) r * r;
    }
    return energy;
}
}

TEST (VekReverbTest, LineLengthsArePrimesOfTheTable)
{
    VekReverb at44 (44100.0f);
    // At 44100 Hz the pre-delay line holds one second plus one sample.
    EXPECT_EQ (at44.preDelayLine.length, 44101);
    EXPECT_EQ (lengths (at44.linesLeft, 6), std::vector<int> ({ 3797, 3943, 4127, 4283, 4481, 4643 }));
    EXPECT_EQ (lengths (at44.linesRight, 6), std::vector<int> ({ 3767, 3989, 4091, 4327, 4441, 4679 }));
    std::vector<int> allPass;
    for (const auto& a : at44.allPassLeft)
        allPass.push_back (a.length);
    EXPECT_EQ (allPass, std::vector<int> ({ 347, 367, 379, 397, 409, 431, 443, 461, 479, 499, 521 }));

    VekReverb at48 (48000.0f);
    EXPECT_EQ (at48.preDelayLine.length, 48017);
    EXPECT_EQ (lengths (at48.linesLeft, 6), std::vector<int> ({ 4133, 4297, 4483, 4657, 4871, 5059 }));
    EXPECT_EQ (lengths (at48.linesRight, 6), std::vector<int> ({ 4099, 4327, 4451, 4703, 4831, 5099 }));
    EXPECT_EQ (at48.allPassLeft[0].length, 379);
    EXPECT_EQ (at48.allPassRight[10].length, 569);
}

TEST (VekReverbTest, NoEmptyLinesAtTheLowestHostRate)
{
    // At 100 Hz every delay line keeps at least 5 samples and every all-pass at least 1, and a
    // full-size run stays finite.
    VekReverb low (100.0f);
    for (const auto& line : low.linesLeft)
        EXPECT_GE (line.length, 5);
    for (const auto& a : low.allPassRight)
        EXPECT_GE (a.length, 1);
    VekReverb::Settings s;
    s.size = 1.0f;
    for (int i = 0; i < 1000; ++i)
    {
        float l = 0.0f, r = 0.0f;
        low.process (1.0f, -1.0f, s, l, r);
        ASSERT_TRUE (std::isfinite (l) && std::isfinite (r));
    }
}

TEST (ReverbEngineTest, ParameterMapping)
{
    ReverbEngine reverb;
    // Mix 1 gives no dry and half wet, and pre-delay 0.5 becomes 0.25. Size 0 maps to 0.03, and
    // tone 0.3 puts the low-pass near 4812 Hz.
    setReverb (reverb, 1.0f, 0.5f, 0.0f, 0.3f);
    EXPECT_FLOAT_EQ (reverb.dryGain, 0.0f);
    EXPECT_FLOAT_EQ (reverb.wetGain, 0.5f);
    EXPECT_FLOAT_EQ (reverb.preDelay, 0.25f);
    EXPECT_NEAR (reverb.size, 0.03f, 1e-5);
    EXPECT_NEAR (reverb.lowPassAmount * 20000.0f + 10.0f, 4812.0f, 1.0f);
    reverb.parameterChanged (vek::paramReverbSize, 0.5f);
    EXPECT_NEAR (reverb.size, 0.823f, 1e-3);
    reverb.parameterChanged (vek::paramReverbSize, 1.0f);
    EXPECT_NEAR (reverb.size, 1.0f, 1e-5);
    // Tone 0.5 opens the low-pass fully and turns the high-pass off.
    reverb.parameterChanged (vek::paramReverbTone, 0.5f);
    EXPECT_FLOAT_EQ (reverb.lowPassAmount, 1.0f);
    EXPECT_FLOAT_EQ (reverb.highPassAmount, 0.0f);
    reverb.parameterChanged (vek::paramReverbDryWet, 0.25f);
    EXPECT_FLOAT_EQ (reverb.dryGain, 1.0f);
}

TEST (ReverbEngineTest, ZeroWetPassesInputAndFreezesTheNetwork)
{
    ReverbEngine reverb;
    setReverb (reverb, 0.0f, 0.3f, 0.8f, 0.3f);
    // With mix 0 the network is not run, so the pre-delay write index stays where it was.
    const int writeBefore = reverb.network->preDelayLine.writeIndex;
    for (int i = 0; i < 100; ++i)
    {
        float l = 0.37f * (float) i, r = -0.11f * (float) i;
        reverb.process (l, r);
        ASSERT_EQ (l, 0.37f * (float) i);
        ASSERT_EQ (r, -0.11f * (float) i);
    }
    EXPECT_EQ (reverb.network->preDelayLine.writeIndex, writeBefore);
}

TEST (ReverbEngineTest, FullPreDelayIsOneSecond)
{
    ReverbEngine reverb;
    setReverb (reverb, 1.0f, 1.0f, 0.8f, 0.5f);
    const int length = reverb.network->preDelayLine.length;
    int arrival = -1;
    // Stops at the first sample where the pre-delay line's output state turns nonzero.
    for (int i = 0; i < length + 10 && arrival < 0; ++i)
    {
        float l = i == 0 ? 1.0f : 0.0f, r = l;
        reverb.process (l, r);
        if (reverb.network->preDelayLine.state != 0.0f)
            arrival = i;
    }
    // The impulse enters at sample 0 and leaves at length - 1, which is 44100 samples, one second
    // at 44100 Hz.
    EXPECT_EQ (arrival, length - 1);
}

TEST (ReverbEngineTest, DecayGrowsWithSize)
{
    const double small = tailEnergy (0.0f, 0.5, 1.5);
    const double medium = tailEnergy (0.5f, 0.5, 1.5);
    const double large = tailEnergy (1.0f, 0.5, 1.5);
    // From 0.5 to 1.5 s, size 0.5 must carry more than ten times the tail energy of size 0.
    EXPECT_GT (medium, small * 10.0);
    EXPECT_GT (large, medium);
}

TEST (ReverbEngineTest, ZeroMixClearsTheTailAtTheNextRun)
{
    ReverbEngine reverb;
    setReverb (reverb, 1.0f, 0.0f, 1.0f, 0.5f);
    for (int i = 0; i < 4000; ++i)
    {
        float l = 1.0f, r = 1.0f;
        reverb.process (l, r);
    }
    auto nonZero = [&reverb] {
        int count = 0;
        for (const auto& line : reverb.network->linesLeft)
            for (float v : line.buffer)
                count += v != 0.0f ? 1 : 0;
        return count;
    };
    EXPECT_GT (nonZero(), 1000);
    // Mix 0 followed at once by mix 1 leaves a clear pending. The next process call wipes the
    // lines before it writes.
    reverb.parameterChanged (vek::paramReverbDryWet, 0.0f);
    reverb.parameterChanged (vek::paramReverbDryWet, 1.0f);
    float l = 0.0f, r = 0.0f;
    reverb.process (l, r);
    // Only the sample written by this run remains in each line.
    EXPECT_LE (nonZero(), VekReverb::lineCount);
    EXPECT_FALSE (reverb.clearRequest.load());
}

TEST (ReverbEngineTest, ListensToItsParameters)
{
    AudioProcessorDummy processor;
    Params params (processor);
    {
        ReverbEngine reverb (params);
        // Registering each id applies its current default, so size already follows the Params
        // default before any change.
        for (const char* id : { vek::paramReverbDryWet, vek::paramReverbDelay, vek::paramReverbSize, vek::paramReverbTone })
            reverb.registerAndSetDefaultValue (id);
        // Size follows an exponential curve of the size parameter, checked here against the Params
        // default.
        EXPECT_NEAR (reverb.size, 1.0510527f - 0.051052634f * std::exp (2.9957323f - 2.9957323f * params.getValue (vek::paramReverbSize)), 1e-5);

        params.getParameter (vek::paramReverbDryWet)->setValueNotifyingHost (1.0f);
        // Unlike the delay, the reverb applies a listener call at once: wetGain changes without a
        // process call.
        EXPECT_FLOAT_EQ (reverb.wetGain, 0.5f);
    }
    // The destroyed reverb is no longer a listener.
    params.getParameter (vek::paramReverbDryWet)->setValueNotifyingHost (0.2f);
}
