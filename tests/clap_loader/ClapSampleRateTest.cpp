// The built VEK-Vorn.clap activated at rates across and beyond the range it plays at, each time
// followed by an activation at 48 kHz, with the chorus and the bell equaliser on and a chord held.
#include <gtest/gtest.h>

#include "PluginUnderTest.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

using namespace vekclap;

namespace
{
constexpr uint32_t frames = 512;
constexpr int16_t chord[] = { 48, 55, 60, 64, 67 };

struct Rendered
{
    long nonFinite = 0;
    long samples = 0;
    double peak = 0.0;  // of the finite samples
};

// Starts the chord and renders `seconds` of it at the rate.
Rendered playChord (PluginUnderTest& plugin, double rate, double seconds)
{
    Rendered r;
    const int blocks = (int) std::ceil (seconds * rate / frames);

    for (int block = 0; block < blocks; ++block)
    {
        InputEvents in;

        if (block == 0)
            for (const auto key : chord)
                in.add (noteEvent (CLAP_EVENT_NOTE_ON, 0, key, 0.9));

        OutputEvents out;
        EXPECT_EQ (plugin.process (frames, in, out), CLAP_PROCESS_CONTINUE);

        for (uint32_t i = 0; i < frames; ++i)
            for (const float s : { plugin.left[i], plugin.right[i] })
            {
                ++r.samples;

                if (! std::isfinite (s))
                    ++r.nonFinite;
                else
                    r.peak = std::max (r.peak, (double) std::abs (s));
            }
    }

    return r;
}

std::string describe (const Rendered& r)
{
    std::ostringstream text;
    text << r.nonFinite << " of " << r.samples << " samples not finite, peak " << r.peak;
    return text.str();
}

struct RateCase
{
    double rate;
    bool plays;
};

void PrintTo (const RateCase& c, std::ostream* os) { *os << c.rate << " Hz"; }

class ClapSampleRate : public testing::TestWithParam<RateCase>
{
};
} // namespace

TEST_P (ClapSampleRate, OnlyPlayingRatesAreTakenAndNothingNonFiniteOutlivesTheReturnTo48kHz)
{
    const auto [rate, plays] = GetParam();
    PluginUnderTest plugin;
    ASSERT_TRUE (plugin.initialised);
    plugin.setParams ({ { "Chorus Switch", 1.0 }, { "Chorus Rate", 0.5 }, { "EQ Gain", 12.0 } });

    const bool accepted = plugin.activate (rate, frames);
    EXPECT_EQ (accepted, plays) << "activate at " << rate << " Hz";

    if (accepted)
    {
        const auto there = playChord (plugin, rate, 0.05);
        EXPECT_EQ (there.nonFinite, 0) << "at " << rate << " Hz: " << describe (there);
        if (plays)
            EXPECT_GT (there.peak, 1.0e-3) << "the chord must be heard at " << rate << " Hz";
        plugin.plugin->stop_processing (plugin.plugin);
        plugin.plugin->deactivate (plugin.plugin);
    }

    ASSERT_TRUE (plugin.activate (48000.0, frames));
    const auto back = playChord (plugin, 48000.0, 0.5);
    EXPECT_EQ (back.nonFinite, 0) << "at 48 kHz after " << rate << " Hz: " << describe (back);
    EXPECT_GT (back.peak, 1.0e-3) << "the chord must be heard at 48 kHz after " << rate << " Hz";
}

INSTANTIATE_TEST_SUITE_P (Rates, ClapSampleRate,
                          testing::Values (RateCase { 8000.0, true }, RateCase { 384000.0, true }, RateCase { 768000.0, true },
                                           RateCase { 4000.0, false }, RateCase { 999000.0, false },
                                           RateCase { 1536000.0, false }, RateCase { 1.0e-300, false }),
                          [] (const testing::TestParamInfo<RateCase>& info) {
                              if (info.param.rate < 1.0)
                                  return std::string ("Tiny");
                              return std::to_string ((long long) std::llround (info.param.rate)) + "Hz";
                          });
