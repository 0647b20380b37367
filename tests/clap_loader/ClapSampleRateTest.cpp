// The built VEK-Vorn.clap activated at rates across and beyond the range it plays at (100 Hz to
// 768 kHz, fractional rates included), each time followed by an activation at 48 kHz. Every
// global stage runs at extreme settings while a chord is held and random notes, chokes, note
// expressions and MIDI notes come in, as a conformance host sends them.
#include <gtest/gtest.h>

#include "PluginUnderTest.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace vekclap;

namespace
{
constexpr uint32_t frames = 512;
constexpr int16_t chord[] = { 36, 48, 60, 72 };
// A stretch this long of exact silence on both channels, while the chord is held and the delay
// repeats at full feedback, is a block the plug-in had to silence.
constexpr long silentStretch = 16;

struct Rendered
{
    long nonFinite = 0;
    long subnormal = 0;
    long samples = 0;
    long silentStretches = 0;
    double peak = 0.0;  // of the finite samples
};

std::string describe (const Rendered& r)
{
    std::ostringstream text;
    text << r.nonFinite << " of " << r.samples << " samples not finite, " << r.subnormal << " subnormal, "
         << r.silentStretches << " silent stretches, peak " << r.peak;
    return text.str();
}

// Every global stage at its extreme: chorus at its fastest, the bell at +24 dB with its highest
// frequency and Q, the shortest free delay at full feedback, the largest reverb, the second bass
// boost, full resonance with its strongest boost and seven-voice unison.
void setExtremes (const PluginUnderTest& plugin)
{
    plugin.setParams ({ { "Chorus Switch", 1.0 },       { "Chorus Rate", 1.0 },         { "EQ Gain", 24.0 },
                        { "EQ Freq", 1.0 },             { "EQ Q", 1.0 },                { "FX Delay Dry / Wet", 0.75 },
                        { "FX Delay Sync", 0.0 },       { "FX Delay Time", 0.0 },       { "FX Delay Feedback", 1.0 },
                        { "FX Delay Tone", 1.0 },       { "FX Reverb Dry / Wet", 0.75 }, { "FX Reverb Size", 1.0 },
                        { "FX Reverb Tone", 1.0 },      { "HPF Cutoff", 0.0 },          { "Bass Boost Frequency", 1.0 },
                        { "No DC-Offset", 0.0 },        { "VCF Cutoff", 1.0 },          { "VCF Resonance", 1.0 },
                        { "Resonance Boost", 2.0 },     { "Unison Voices", 1.0 },       { "Number of Voices", 11.0 },
                        { "LFO Rate", 1.0 },            { "DCO LFO Mod", 1.0 },         { "VCF LFO Mod", 1.0 },
                        { "DCO PWM Rate", 1.0 },        { "Volume", 1.0 } });
}

// Random events of one block, in time order: note-ons, note-offs and chokes of keys outside the
// chord, note expressions of any kind on any key (the wildcard included) and MIDI notes.
void addRandomEvents (InputEvents& in, std::mt19937& random)
{
    const auto draw = [&random] (int low, int high) { return std::uniform_int_distribution<int> (low, high) (random); };
    const auto unit = [&random] { return std::uniform_real_distribution<double> (0.0, 1.0) (random); };
    const auto freeKey = [&draw] {
        const int key = draw (0, 126);
        return (int16_t) (std::find (std::begin (chord), std::end (chord), key) != std::end (chord) ? key + 1 : key);
    };

    std::vector<uint32_t> times ((size_t) draw (0, 8));
    for (auto& time : times)
        time = (uint32_t) draw (0, 64);
    std::sort (times.begin(), times.end());

    for (const auto time : times)
    {
        const auto channel = (int16_t) draw (0, 15);
        switch (draw (0, 5))
        {
            case 0: in.add (noteEvent (CLAP_EVENT_NOTE_ON, time, freeKey(), 0.05 + 0.95 * unit(), channel)); break;
            case 1: in.add (noteEvent (CLAP_EVENT_NOTE_OFF, time, freeKey(), unit(), channel)); break;
            case 2: in.add (noteEvent (CLAP_EVENT_NOTE_CHOKE, time, freeKey(), 0.0, channel)); break;
            case 3:
            {
                const auto id = (int32_t) draw (CLAP_NOTE_EXPRESSION_VOLUME, CLAP_NOTE_EXPRESSION_PRESSURE);
                const double value = id == CLAP_NOTE_EXPRESSION_TUNING   ? -120.0 + 240.0 * unit()
                                     : id == CLAP_NOTE_EXPRESSION_VOLUME ? 4.0 * unit()
                                                                         : unit();
                in.add (expressionEvent (time, id, (int16_t) draw (-1, 127), value));
                break;
            }
            default:
                in.add (midiEvent (time, (uint8_t) ((draw (0, 1) == 0 ? 0x90 : 0x80) | channel), (uint8_t) freeKey(),
                                   (uint8_t) draw (1, 127)));
                break;
        }
    }
}

// Holds the chord from the first block on and renders `blocks` blocks with random events; the
// high-pass takes the place of the bass boost half-way through.
Rendered play (PluginUnderTest& plugin, int blocks, unsigned seed)
{
    Rendered r;
    std::mt19937 random (seed);
    clap_param_info hpf {};
    EXPECT_TRUE (plugin.findParam ("HPF Cutoff", hpf));
    long zeros = 0;

    for (int block = 0; block < blocks; ++block)
    {
        InputEvents in;

        if (block == 0)
            for (const auto key : chord)
                in.add (noteEvent (CLAP_EVENT_NOTE_ON, 0, key, 0.9));
        if (block == blocks / 2)
            in.add (paramEvent (0, hpf.id, 3.0));
        addRandomEvents (in, random);

        OutputEvents out;
        EXPECT_EQ (plugin.process (frames, in, out), CLAP_PROCESS_CONTINUE);

        for (uint32_t i = 0; i < frames; ++i)
        {
            const float both[] = { plugin.left[i], plugin.right[i] };
            for (const float s : both)
            {
                ++r.samples;
                if (! std::isfinite (s))
                    ++r.nonFinite;
                else
                    r.peak = std::max (r.peak, (double) std::abs (s));
                if (std::fpclassify (s) == FP_SUBNORMAL)
                    ++r.subnormal;
            }

            zeros = both[0] == 0.0f && both[1] == 0.0f ? zeros + 1 : 0;
            if (block > 0 && zeros == silentStretch)
                ++r.silentStretches;
        }
    }

    return r;
}

void expectClean (const Rendered& r, const std::string& where)
{
    EXPECT_EQ (r.nonFinite, 0) << where << ": " << describe (r);
    EXPECT_EQ (r.subnormal, 0) << where << ": " << describe (r);
    EXPECT_EQ (r.silentStretches, 0) << where << ": nothing may be silenced; " << describe (r);
    EXPECT_GT (r.peak, 1.0e-3) << where << ": the chord must be heard; " << describe (r);
    EXPECT_LT (r.peak, 100.0) << where << ": no stage may run away; " << describe (r);
}

std::string rateName (double rate)
{
    if (std::isnan (rate))
        return "NaN";
    if (std::isinf (rate))
        return rate > 0.0 ? "Infinity" : "MinusInfinity";
    if (rate < 1.0)
        return rate == 0.0 ? "Zero" : rate < 0.0 ? "Negative" : "Tiny";
    std::string name = std::to_string (rate);
    name.erase (name.find_last_not_of ('0') + 1);
    std::replace (name.begin(), name.end(), '.', '_');
    if (name.back() == '_')
        name.pop_back();
    return name + "Hz";
}

void PrintTo (double rate, std::ostream* os) { *os << rateName (rate); }

// An instance with every global stage at its extreme.
class ClapRate : public testing::TestWithParam<double>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (plugin.initialised);
        setExtremes (plugin);
    }

    // A new activation at 48 kHz plays clean.
    void expectCleanAt48kHzAfter (const std::string& after)
    {
        ASSERT_TRUE (plugin.activate (48000.0, frames));
        expectClean (play (plugin, 24, 12), "at 48 kHz after " + after);
    }

    PluginUnderTest plugin;
};

class PlayingRate : public ClapRate
{
};

class RefusedRate : public ClapRate
{
};
} // namespace

TEST_P (PlayingRate, IsTakenAndEveryStagePlaysCleanThereAndAt48kHzAfterwards)
{
    const double rate = GetParam();
    ASSERT_TRUE (plugin.activate (rate, frames)) << "activate at " << rate << " Hz";
    // At least 12 blocks, and at least 50 ms: a chord takes a few milliseconds to rise.
    const int blocks = std::max (12, (int) std::ceil (0.05 * rate / frames));
    expectClean (play (plugin, blocks, 11), "at " + rateName (rate));
    plugin.plugin->stop_processing (plugin.plugin);
    plugin.plugin->deactivate (plugin.plugin);

    expectCleanAt48kHzAfter (rateName (rate));
}

TEST_P (RefusedRate, IsRefusedAndTheNextActivationAt48kHzPlays)
{
    const double rate = GetParam();
    EXPECT_FALSE (plugin.activate (rate, frames)) << "activate at " << rate << " Hz";
    expectCleanAt48kHzAfter (rateName (rate));
}

INSTANTIATE_TEST_SUITE_P (Rates, PlayingRate,
                          testing::Values (100.0, 1234.5678, 8000.0, 12345.678, 45678.901, 123456.78, 768000.0),
                          [] (const testing::TestParamInfo<double>& info) { return rateName (info.param); });

INSTANTIATE_TEST_SUITE_P (Rates, RefusedRate,
                          testing::Values (99.0, 768001.0, 999000.0, 1536000.0, 1.0e-300, 0.0, -48000.0,
                                           std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()),
                          [] (const testing::TestParamInfo<double>& info) { return rateName (info.param); });
