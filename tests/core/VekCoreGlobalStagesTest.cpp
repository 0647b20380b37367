// A value that is not finite in a state of the master chain (high-pass or bass boost, DC offset
// remover, fixed high-pass, chorus, bell equaliser, delay, reverb) lasts no longer than one
// block: the block it shows in reaches the host as silence, the chain restarts and a held chord
// is heard again; and a prepare restarts the chain before its first block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/Params.h"
#include "core/VekConstants.h"
#include "core/VekCore.h"
#include "engine/SynthEngine.h"
#include "engine/effects/ChorusEngine.h"
#include "engine/effects/DelayEngine.h"
#include "engine/effects/HighPassNew.h"
#include "engine/effects/ReverbEngine.h"
#include "engine/effects/StateVariableFilter.h"
#include "engine/filters/DcOffsetCalculator.h"

namespace
{
// Every rig prepares at 48000 Hz and renders blocks of 512 samples, so one block is a little over
// 10 ms and the counts of blocks below are small spans of time.
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
// The poison values written into a stage's state; cases use NaN and both signs of infinity.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// A summary of rendered output over both channels: how many samples were not finite, and the
// loudest absolute value among those that were.
struct Block
{
    int nonFinite = 0;
    float peak = 0.0f;  // of the finite samples
};

// One master stage to corrupt: its name labels the test and its messages, hpfMode is the plain
// value given to paramHpfCutoff, and secondBassBoost sets paramBassBoostFrequency to 1.
struct StageCase
{
    const char* stage;
    int hpfMode;         // 0 bass boost, 1..3 the high-pass
    bool secondBassBoost;
    std::function<void (SynthEngine&)> poison;
};

// Lets gtest print a case by its stage name instead of dumping the struct's bytes.
void PrintTo (const StageCase& c, std::ostream* os) { *os << c.stage; }

class Rig
{
public:
    explicit Rig (const StageCase& c)
    {
        // Parameters are set before prepareToPlay, with chorus on, bell gain at 12, delay and
        // reverb wet at 0.4, so the poisoned stages sit in the signal path.
        set (vek::paramDcoChorusSwitch, 1.0f);
        set (vek::paramEqBellGain, 12.0f);
        set (vek::paramDelayDryWet, 0.4f);
        set (vek::paramReverbDryWet, 0.4f);
        set (vek::paramNoDcOffset, 0.0f);
        set (vek::paramHpfCutoff, (float) c.hpfMode);
        set (vek::paramBassBoostFrequency, c.secondBassBoost ? 1.0f : 0.0f);
        core->setRateAndBufferSizeDetails (rate, blockSize);
        core->prepareToPlay (rate, blockSize);
        // Reserves 1024 bytes for the MIDI buffer up front, which the five note-ons of a chord fit
        // well within.
        midi.ensureSize (1024);
    }

    void set (const char* id, float plain)
    {
        auto* p = core->getParams().getParameter (id);
        ASSERT_NE (p, nullptr) << id;
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

    // With startChord, five note-ons land at sample 0 and no note-off is ever sent, so the chord
    // stays held through every later render.
    Block render (bool startChord = false)
    {
        midi.clear();
        if (startChord)
            for (const int key : { 48, 55, 60, 64, 67 })
                midi.addEvent (juce::MidiMessage::noteOn (1, key, (juce::uint8) 110), 0);
        core->processBlock (buffer, midi);
        Block b;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                const float s = buffer.getSample (ch, i);
                // Non-finite samples are only counted, never fed to max, so a NaN cannot hide in
                // or corrupt the peak.
                if (std::isfinite (s))
                    b.peak = std::max (b.peak, std::abs (s));
                else
                    ++b.nonFinite;
            }
        return b;
    }

    // The loudest finite sample of `blocks` blocks; every non-finite one is counted.
    Block renderMany (int blocks)
    {
        Block all;
        for (int i = 0; i < blocks; ++i)
        {
            const auto b = render();
            all.nonFinite += b.nonFinite;
            all.peak = std::max (all.peak, b.peak);
        }
        return all;
    }

    std::unique_ptr<VekCore> core = std::make_unique<VekCore>();
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;
};

// Fills a whole delay line, so whatever position the stage reads next yields the poison value.
void fillLine (std::vector<float>& line, float value) { std::fill (line.begin(), line.end(), value); }

// Each hpfMode puts the poisoned filter in use: the bass boost cases use 0, the high-pass case 2,
// the fixed high-pass 3; the second bass boost case also sets secondBassBoost.
const StageCase stageCases[] = {
    { "bass boost", 0, false, [] (SynthEngine& e) { e.bassBoostFilterLeft->s1 = nan; } },
    { "second bass boost", 0, true, [] (SynthEngine& e) { e.bassBoostAltFilterRight->s2 = inf; } },
    { "high-pass", 2, false, [] (SynthEngine& e) { e.highPassFilter->stateLeft = nan; } },
    { "DC offset remover", 1, false, [] (SynthEngine& e) { e.dcOffsetCalculator->hp5.stateRight = nan; } },
    { "fixed high-pass", 3, false, [] (SynthEngine& e) { e.fixedFilterLeft->s2 = -inf; } },
    { "chorus", 1, false, [] (SynthEngine& e) { fillLine (e.chorusEngine->leftChorus->buffer, nan); } },
    { "bell equaliser", 1, false, [] (SynthEngine& e) { e.eqFilterRight->s1 = nan; } },
    { "delay", 1, false, [] (SynthEngine& e) { fillLine (e.delayEngine->left->buffer, nan); } },
    { "reverb", 1, false, [] (SynthEngine& e) { fillLine (e.reverbEngine->network->linesRight[2].buffer, inf); } },
};

class GlobalStageRestart : public testing::TestWithParam<StageCase>
{
};
} // namespace

TEST_P (GlobalStageRestart, ANonFiniteStateLastsOneSilentBlockAtMost)
{
    const auto& c = GetParam();
    Rig rig (c);
    rig.render (true);
    const auto before = rig.renderMany (20);
    ASSERT_EQ (before.nonFinite, 0);
    ASSERT_GT (before.peak, 1.0e-3f) << "the chord must be heard";

    // The poison goes in between blocks, after 21 clean blocks have filled every stage's state
    // with the chord.
    c.poison (rig.core->getSynthEngine());
    const auto poisoned = rig.render();
    EXPECT_EQ (poisoned.nonFinite, 0) << "the block with the bad value must not reach the host";

    const auto after = rig.renderMany (30);
    EXPECT_EQ (after.nonFinite, 0) << "the " << c.stage << " must restart";
    // Recovery is judged against the clean level: with a peak of 0.5 before, the last 30 blocks
    // must reach above 0.1.
    EXPECT_GT (after.peak, 0.2f * before.peak) << "the chord must be heard again";
}

TEST_P (GlobalStageRestart, APrepareRestartsTheStageBeforeItsFirstBlock)
{
    const auto& c = GetParam();
    Rig rig (c);
    rig.render (true);
    ASSERT_GT (rig.renderMany (20).peak, 1.0e-3f) << "the chord must be heard";

    // A prepare at the same rate, the chord still held: the first block already plays it,
    // rather than a block silenced because a stage kept the bad value.
    c.poison (rig.core->getSynthEngine());
    // Same rate as before and no note-off in between, so the chord is still held when the first
    // block after the prepare renders.
    rig.core->prepareToPlay (rate, blockSize);
    const auto first = rig.render();
    EXPECT_EQ (first.nonFinite, 0);
    EXPECT_GT (first.peak, 0.0f) << "the " << c.stage << " must start clean at the prepare";
    EXPECT_EQ (rig.renderMany (10).nonFinite, 0);
}

// Test names keep only letters and digits of the stage name, so "DC offset remover" becomes
// "DCoffsetremover" and "bell equaliser" becomes "bellequaliser".
INSTANTIATE_TEST_SUITE_P (Stages, GlobalStageRestart, testing::ValuesIn (stageCases),
                          [] (const testing::TestParamInfo<StageCase>& info) {
                              std::string name;
                              for (const char* p = info.param.stage; *p != 0; ++p)
                                  if (std::isalnum ((unsigned char) *p))
                                      name += *p;
                              return name;
                          });
