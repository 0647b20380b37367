// The parameters' value texts as a CLAP host uses them: the text of a value reads back as a
// value with the same text, typed texts read on the shown scale, and a text that names no
// value is refused.
#include <gtest/gtest.h>

#include "PluginUnderTest.h"

#include <iostream>
#include <string>
#include <vector>

using namespace vekclap;

namespace
{
// The number of parameters a host sees. Every loop below walks the indices 0 to 84 against it, so
// a change in the parameter set must change this count, and the same count in the loader tests.
constexpr uint32_t hostParameterCount = 85;

// Asks for a value's text through the params extension. The 256-byte buffer starts zeroed. A
// refusal is recorded as a test failure, but the caller still goes on with the text it gets back.
std::string textOf (const PluginUnderTest& plugin, clap_id id, double value)
{
    char text[256] {};
    EXPECT_TRUE (plugin.extension<clap_plugin_params> (CLAP_EXT_PARAMS)->value_to_text (plugin.plugin, id, value, text, sizeof (text)));
    return text;
}

// Returns the plug-in's own verdict on a text, so callers can test refusals as well as readings.
// value is only what the plug-in leaves in it; the refusal test relies on a refused text leaving
// it untouched.
bool valueOf (const PluginUnderTest& plugin, clap_id id, const char* text, double& value)
{
    return plugin.extension<clap_plugin_params> (CLAP_EXT_PARAMS)->text_to_value (plugin.plugin, id, text, &value);
}

// Sets one parameter by name through flush, as a host does between blocks. A missing name makes
// ASSERT_TRUE return from this helper only, so the calling test goes on. Events the plug-in sends
// back are dropped.
void setParam (const PluginUnderTest& plugin, const char* name, double value)
{
    clap_param_info info {};
    ASSERT_TRUE (plugin.findParam (name, info)) << name;
    InputEvents in;
    in.add (paramEvent (0, info.id, value));
    OutputEvents out;
    plugin.extension<clap_plugin_params> (CLAP_EXT_PARAMS)->flush (plugin.plugin, in.list(), out.list());
}

// The sync switches in their defaults (free LFO and arpeggiator, synced delay), then the
// other way round: the rates and the delay time read as note values or as numbers.
struct SyncState
{
    // label names the state in failure messages and in the printed summary.
    const char* label;
    // Written straight to the three switch parameters: 0 is off and 1 is on, as the defaults
    // comment above describes.
    double lfoSync, arpSyncMode, delaySync;
};

// Each test runs through both states, so every text is checked with the rates shown both as
// numbers and as note values.
const SyncState syncStates[] = { { "defaults", 0, 0, 1 }, { "switched", 1, 1, 0 } };

// Flushes the three switches one after another. The later texts of LFO Rate, LFO Delay, Arp Rate
// and FX Delay Time depend on them, so this must come before the texts are asked for.
void setSync (const PluginUnderTest& plugin, const SyncState& sync)
{
    setParam (plugin, "Lfo Sync", sync.lfoSync);
    setParam (plugin, "Arp Sync Mode", sync.arpSyncMode);
    setParam (plugin, "FX Delay Sync", sync.delaySync);
}
} // namespace

TEST (ClapParamTexts, EveryTextReadsBackAsAValueShowingTheSameText)
{
    PluginUnderTest plugin;
    ASSERT_TRUE (plugin.initialised);
    // The count is checked first, so that the index loop below covers exactly the host's list.
    ASSERT_EQ (plugin.paramCount(), hostParameterCount);

    for (const auto& sync : syncStates)
    {
        // The same instance is kept across both passes. The second pass therefore starts from the
        // switched state, not from a fresh plug-in.
        setSync (plugin, sync);
        std::vector<std::string> failing;

        for (uint32_t index = 0; index < hostParameterCount; ++index)
        {
            clap_param_info info {};
            // A fatal failure here ends the whole test, because one missing index would make the
            // rest of the list meaningless.
            ASSERT_TRUE (plugin.paramInfo (index, info));
            bool roundTrips = true;

            // value -> text -> value -> text, at 0, 0.1, ... 1 of the range.
            for (int point = 0; point <= 10; ++point)
            {
                // Eleven evenly spaced points, both ends included. For a range of 0..11 these are
                // 0, 1.1, 2.2 … 11. Stepped parameters are asked for in-between values too, so
                // their texts must round consistently.
                const double value = info.min_value + (info.max_value - info.min_value) * point / 10.0;
                const auto text = textOf (plugin, info.id, value);
                double parsed = 0.0;
                const bool read = valueOf (plugin, info.id, text.c_str(), parsed);
                // On a refusal, again gets a marker text, so the equality check below also fails
                // and reports the value that was asked for.
                const auto again = read ? textOf (plugin, info.id, parsed) : std::string ("(refused)");

                EXPECT_TRUE (read) << info.name << " '" << text << "'";
                EXPECT_EQ (again, text) << info.name << " at " << value << " (" << sync.label << ")";
                // Gathered over all eleven points, so each parameter that fails at any point is
                // listed once in the summary.
                roundTrips = roundTrips && read && again == text;

                if (read)
                {
                    // Even a text taken from an end of the range must read back inside it.
                    EXPECT_GE (parsed, info.min_value) << info.name;
                    EXPECT_LE (parsed, info.max_value) << info.name;
                }
            }

            if (! roundTrips)
                failing.push_back (info.name);
        }

        // Only a printed summary: the EXPECTs above already fail the test. This line just gives
        // the count and the names that did not round-trip.
        std::cout << "[ texts    ] " << sync.label << ": " << hostParameterCount - failing.size() << " of "
                  << hostParameterCount << " parameters read their texts back";
        for (const auto& name : failing)
            std::cout << (&name == &failing.front() ? "; not: " : ", ") << name;
        std::cout << std::endl;
    }
}

TEST (ClapParamTexts, TextsThatNameNoValueAreRefused)
{
    PluginUnderTest plugin;
    ASSERT_TRUE (plugin.initialised);

    for (const auto& sync : syncStates)
    {
        setSync (plugin, sync);

        for (uint32_t index = 0; index < hostParameterCount; ++index)
        {
            clap_param_info info {};
            ASSERT_TRUE (plugin.paramInfo (index, info));

            // An empty text, letters, not-a-number, a value too large for a double, infinity, and
            // a number followed by other words.
            for (const char* nonsense : { "", "abc", "nan", "1e999", "inf", "12 apples" })
            {
                // The sentinel shows whether a refused text wrote into the output; it must stay
                // -12345 after every refusal.
                double value = -12345.0;
                EXPECT_FALSE (valueOf (plugin, info.id, nonsense, value)) << info.name << " '" << nonsense << "'";
                EXPECT_EQ (value, -12345.0) << info.name;
            }
        }
    }
}

TEST (ClapParamTexts, RateTextsFollowTheValueAsked)
{
    PluginUnderTest plugin;
    ASSERT_TRUE (plugin.initialised);

    for (const auto& sync : syncStates)
    {
        setSync (plugin, sync);

        for (const char* name : { "LFO Rate", "LFO Delay", "Arp Rate" })
        {
            clap_param_info info {};
            ASSERT_TRUE (plugin.findParam (name, info));

            // Each end's text, asked while the parameter sits at the other end, is the text
            // the parameter shows once it is set there.
            setParam (plugin, name, info.max_value);
            // The low end's text is asked for while the parameter sits at its high end. The text
            // must depend only on the value asked for, not on the current setting.
            const auto lowAsked = textOf (plugin, info.id, info.min_value);
            setParam (plugin, name, info.min_value);
            const auto highAsked = textOf (plugin, info.id, info.max_value);
            // Reads back the stored value after the flush, so this is the text of the value as the
            // plug-in actually holds it.
            const auto lowShown = textOf (plugin, info.id, plugin.paramValue (info.id));
            setParam (plugin, name, info.max_value);
            const auto highShown = textOf (plugin, info.id, plugin.paramValue (info.id));

            // The two ends must differ; otherwise the two equality checks below could pass with
            // one fixed text.
            EXPECT_NE (lowAsked, highAsked) << name << " (" << sync.label << ")";
            EXPECT_EQ (lowAsked, lowShown) << name << " (" << sync.label << ")";
            EXPECT_EQ (highAsked, highShown) << name << " (" << sync.label << ")";
        }
    }

    // The texts themselves, free and synced.
    setSync (plugin, syncStates[0]);
    clap_param_info lfoRate {}, lfoDelay {}, arpRate {};
    ASSERT_TRUE (plugin.findParam ("LFO Rate", lfoRate));
    ASSERT_TRUE (plugin.findParam ("LFO Delay", lfoDelay));
    ASSERT_TRUE (plugin.findParam ("Arp Rate", arpRate));
    // Free rates are in Hz and the delay in seconds, both with two decimals; the ends of the 0..1
    // range show the extremes of each scale.
    EXPECT_EQ (textOf (plugin, lfoRate.id, 0.0), "0.01 Hz");
    EXPECT_EQ (textOf (plugin, lfoRate.id, 1.0), "61.00 Hz");
    EXPECT_EQ (textOf (plugin, lfoDelay.id, 0.0), "0.00 s");
    EXPECT_EQ (textOf (plugin, lfoDelay.id, 1.0), "34.00 s");
    EXPECT_EQ (textOf (plugin, arpRate.id, 0.0), "0.50 Hz");
    EXPECT_EQ (textOf (plugin, arpRate.id, 1.0), "25.00 Hz");
    setSync (plugin, syncStates[1]);
    // Synced, the slowest end shows 16/1 and the fastest a triplet. LFO Delay is only checked
    // free.
    EXPECT_EQ (textOf (plugin, lfoRate.id, 0.0), "16/1");
    EXPECT_EQ (textOf (plugin, lfoRate.id, 1.0), "1/16T");
    EXPECT_EQ (textOf (plugin, arpRate.id, 0.0), "1/2");
    EXPECT_EQ (textOf (plugin, arpRate.id, 1.0), "1/64T");
}

TEST (ClapParamTexts, TypedTextsReadOnTheShownScale)
{
    PluginUnderTest plugin;
    ASSERT_TRUE (plugin.initialised);

    struct Typed
    {
        const char* name;
        const char* typed;
        const char* shown; // the text of the value it reads as
    };

    // Each typed text reads as a value that shows the expected text.
    const auto readEach = [&plugin] (const auto& forms)
    {
        for (const Typed& form : forms)
        {
            clap_param_info info {};
            ASSERT_TRUE (plugin.findParam (form.name, info)) << form.name;
            double value = 0.0;
            ASSERT_TRUE (valueOf (plugin, info.id, form.typed, value)) << form.name << " '" << form.typed << "'";
            // Compares the text of the parsed value rather than the value itself, so readings that
            // land anywhere that shows the expected text pass.
            EXPECT_EQ (textOf (plugin, info.id, value), form.shown) << form.name << " '" << form.typed << "'";
        }
    };

    // Defaults: free LFO and arpeggiator, synced delay.
    const Typed typedForms[] = {
        { "Volume", "1.00", "1.00" },        // the shown scale, not the 0..1 value
        { "Volume", " 5 ", "5.00" },
        { "VCF Resonance", "0.21", "0.21" },
        { "Master Fine Tune", "0.00", "0.00" },
        { "FX Delay Dry / Wet", "0.00", "0.00" },
        { "FX Delay Dry / Wet", "off", "OFF" },
        { "FX Reverb Delay", "10 ms", "10 ms" },
        { "FX Reverb Delay", "10", "10 ms" },
        { "FX Delay Time", "1/16", "1/16" },
        { "FX Delay Time", "1/8t", "1/8T" },
        { "EQ Freq", "20 Hz", "20 Hz" },
        { "EQ Freq", "440 HZ", "440 Hz" },
        { "EQ Freq", "440", "440 Hz" },
        { "EQ Q", "1.000", "1.000" },
        { "EQ Gain", "-6 db", "-6.00 dB" },
        { "Unison Voices", "5", "5" },
        { "LFO Rate", "2.5 hz", "2.50 Hz" },
        { "LFO Delay", "1", "1.00 s" },
        { "Arp Rate", "10 Hz", "10.00 Hz" },
        { "DCO Range", "16", "16'" },
        { "Bender Range", "7 semitones", "7 Semitones" },
        { "Lfo Waveform", "sine", "SINE" },
        { "Chorus Switch", "On", "ON" },
        { "Volume", "12", "10.00" },         // clamped to the range
    };

    readEach (typedForms);

    // From here on the LFO and arpeggiator rates take note values, and the delay time takes
    // seconds.
    setSync (plugin, syncStates[1]);
    const Typed syncedForms[] = {
        { "LFO Rate", "1/4", "1/4" },
        { "Arp Rate", "1/16t", "1/16T" },
        { "FX Delay Time", "2.00 S", "2.00 s" },
    };

    readEach (syncedForms);
}

// The voice count is stored as its step 0..11; hosts show and take the count itself.
TEST (ClapParamTexts, NumberOfVoicesShowsAndReadsTheVoiceCount)
{
    PluginUnderTest plugin;
    ASSERT_TRUE (plugin.initialised);
    clap_param_info info {};
    ASSERT_TRUE (plugin.findParam ("Number of Voices", info));

    // Step 0 shows "1" and step 11 shows "12": the text is the step plus one, so step 5 reads "6".
    for (int step = 0; step <= 11; ++step)
        EXPECT_EQ (textOf (plugin, info.id, step), std::to_string (step + 1)) << "step " << step;

    struct Typed
    {
        const char* typed;
        double step;
    };
    // A count outside 1..12 takes the nearest one.
    for (const Typed form : { Typed { "12", 11 }, Typed { "6", 5 }, Typed { " 6 ", 5 }, Typed { "1", 0 },
                              Typed { "0", 0 }, Typed { "99", 11 }, Typed { "-3", 0 } })
    {
        // -1 lies outside 0..11, so a reading that leaves the value untouched fails the check
        // below.
        double value = -1.0;
        ASSERT_TRUE (valueOf (plugin, info.id, form.typed, value)) << "'" << form.typed << "'";
        EXPECT_EQ (value, form.step) << "'" << form.typed << "'";
    }
}
