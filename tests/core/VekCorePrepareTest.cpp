// What the host's prepare leaves ready: the first block after it, and after a rate change that a
// block brings without a new prepare, renders without a single heap allocation.
#include <gtest/gtest.h>

#include <cmath>

#include "core/VekCore.h"
#include "engine/SynthEngine.h"
#include "engine/effects/ChorusEngine.h"
#include "engine/effects/DelayEngine.h"
#include "engine/effects/ReverbEngine.h"
#include "support/HeapAllocationCounter.h"

namespace
{
class VekCorePrepareTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (! vektest::HeapAllocationCounter::available())
            GTEST_SKIP() << "this build cannot count heap allocations";
        midi.ensureSize (1024);
    }

    void prepare (double rate)
    {
        core.releaseResources();
        core.setRateAndBufferSizeDetails (rate, blockSize);
        core.prepareToPlay (rate, blockSize);
    }

    // Renders one block of silence; returns the heap allocations made during it.
    long renderCountingAllocations()
    {
        midi.clear();
        long count = 0;
        {
            vektest::HeapAllocationCounter counter;
            core.processBlock (buffer, midi);
            count = counter.count();
        }
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                EXPECT_TRUE (std::isfinite (buffer.getSample (ch, i)));
        return count;
    }

    // Four seconds of delay line at the rate, as a fresh line for it would hold.
    static int fullDelayLength (double rate) { return (int) std::floor (4.0 * rate + 1.0); }

    int delayLength() { return core.getSynthEngine().delayEngine->left->bufferLength; }

    static constexpr int blockSize = 512;
    VekCore core;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
};
} // namespace

TEST_F (VekCorePrepareTest, FirstBlockAfterAPrepareAllocatesNothing)
{
    // Each rate after another: every prepare is a rate change for the engine.
    for (const double rate : { 44100.0, 48000.0, 192000.0, 22050.0, 96000.0, 384000.0, 44100.0 })
    {
        SCOPED_TRACE (rate);
        prepare (rate);
        EXPECT_EQ (renderCountingAllocations(), 0);
        EXPECT_EQ (core.getCurrentSampleRate(), (float) rate);
        EXPECT_EQ (delayLength(), fullDelayLength (rate)) << "the full four seconds at the prepared rate";
        EXPECT_EQ (renderCountingAllocations(), 0);
    }
}

TEST_F (VekCorePrepareTest, RateChangeWithoutAPrepareAllocatesNothing)
{
    prepare (48000.0);
    ASSERT_EQ (renderCountingAllocations(), 0);

    // The host changes its rate and the next block finds it; up to 192 kHz every line is as
    // long as a prepare would make it, above that the lines keep the room they have.
    struct Step
    {
        double rate;
        bool fullLines;
    };
    for (const auto& step : { Step { 44100.0, true }, Step { 176400.0, true }, Step { 192000.0, true },
                              Step { 22050.0, true }, Step { 384000.0, false }, Step { 48000.0, true } })
    {
        SCOPED_TRACE (step.rate);
        core.setRateAndBufferSizeDetails (step.rate, blockSize);
        EXPECT_EQ (renderCountingAllocations(), 0);
        EXPECT_EQ (core.getCurrentSampleRate(), (float) step.rate);
        if (step.fullLines)
            EXPECT_EQ (delayLength(), fullDelayLength (step.rate));
        else
            EXPECT_LT (delayLength(), fullDelayLength (step.rate));
    }
}

TEST_F (VekCorePrepareTest, PreparedRateAboveTheDefaultRoomGetsFullLines)
{
    // After a block at 384 kHz without a prepare cut the lines short, the host's prepare at that
    // rate gives them their full length.
    prepare (48000.0);
    core.setRateAndBufferSizeDetails (384000.0, blockSize);
    renderCountingAllocations();
    ASSERT_LT (delayLength(), fullDelayLength (384000.0));

    prepare (384000.0);
    EXPECT_EQ (renderCountingAllocations(), 0);
    EXPECT_EQ (delayLength(), fullDelayLength (384000.0));
    auto& engine = core.getSynthEngine();
    EXPECT_EQ (engine.chorusEngine->leftChorus->bufferLength, Chorus::lengthForRate (384000.0f));
    EXPECT_EQ (engine.reverbEngine->network->preDelayLine.length, VekReverb::nextPrime (384000));
}
