// Loads the built VEK-Vorn.clap as a host does and checks what a CLAP host sees of it.
#include <gtest/gtest.h>

#include "clap/ClapDiagnostics.h"

#include "PluginUnderTest.h"
#include "support/TempHome.h"
#include "support/Patience.h"
#include "support/ToneAnalysis.h"
#include "support/WholeNumberParameters.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>

using namespace vekclap;

namespace
{
// The same host parameter count as in the texts tests; the parameter test below pins it.
constexpr uint32_t hostParameterCount = 85;

// Skips a test when the plug-in lists no parameters. GTEST_SKIP returns from the enclosing
// function, so this must be used in the test body itself, not in a helper.
#define SKIP_WITHOUT_PARAMETERS(plugin)                                                              \
    if ((plugin).paramCount() == 0)                                                                 \
        GTEST_SKIP() << "the processor has no host parameters yet; runs once the parameter set lands"

// Checks only the first frames samples, since the plug-in's buffers can be longer than the block.
// The caller must pass frames no larger than the buffer size.
bool allFinite (const std::vector<float>& samples, uint32_t frames)
{
    for (uint32_t i = 0; i < frames; ++i)
        if (! std::isfinite (samples[i]))
            return false;

    return true;
}

// Every name="value" pair of a saved state's XML text, except those named skip; a load that
// keeps the state gives back the same pairs, however the writer wraps its lines.
std::multiset<std::string> attributesOf (const std::vector<uint8_t>& state, const std::string& skip)
{
    // The state is scanned as plain text; every =" opening an attribute value marks one pair.
    const std::string text (state.begin(), state.end());
    std::multiset<std::string> result;

    for (size_t equals = text.find ("=\""); equals != std::string::npos; equals = text.find ("=\"", equals))
    {
        // Walks back over letters, digits and underscores to find where the name starts. In `
        // path="x"` it stops at the p. A name holding other characters keeps only its trailing
        // part.
        size_t nameStart = equals;

        while (nameStart > 0 && (std::isalnum ((unsigned char) text[nameStart - 1]) || text[nameStart - 1] == '_'))
            --nameStart;

        // An attribute value in XML cannot hold a raw quote, so the next quote closes it.
        const size_t valueEnd = text.find ('"', equals + 2);

        // A value with no closing quote ends the scan rather than taking the rest of the text.
        if (valueEnd == std::string::npos)
            break;

        // Compares the whole name with skip. With skip "path", path="…" is left out but xpath="…"
        // is kept.
        if (text.compare (nameStart, equals - nameStart, skip) != 0)
            result.insert (text.substr (nameStart, valueEnd + 1 - nameStart));

        // The scan resumes after the closing quote, so the next match starts past this value.
        equals = valueEnd + 1;
    }

    return result;
}

// Largest magnitude among the first frames samples, the same range allFinite checks.
double peak (const std::vector<float>& samples, uint32_t frames)
{
    double p = 0.0;

    for (uint32_t i = 0; i < frames; ++i)
        p = std::max (p, (double) std::abs (samples[i]));

    return p;
}

clap_id paramId (const PluginUnderTest& plugin, const char* name)
{
    // If the name is not found, the failure is recorded and the id returned is whatever info
    // holds.
    clap_param_info info {};
    EXPECT_TRUE (plugin.findParam (name, info)) << name;
    return info.id;
}

// Hands values to the plug-in as a host does between blocks, through flush.
void setParams (const PluginUnderTest& plugin, const std::vector<std::pair<clap_id, double>>& values)
{
    InputEvents in;
    for (const auto& [id, value] : values)
        in.add (paramEvent (0, id, value));
    OutputEvents out;
    // Output events of the flush are discarded; tests that need them call flush themselves.
    plugin.extension<clap_plugin_params> (CLAP_EXT_PARAMS)->flush (plugin.plugin, in.list(), out.list());
}

double rms (const std::vector<float>& samples, size_t start)
{
    double sum = 0.0;
    for (size_t i = start; i < samples.size(); ++i)
        sum += (double) samples[i] * samples[i];
    // Mean square from start to the end of the samples. The max with 1 avoids dividing by zero
    // when start equals the size. Example: start 12000 of 24576 samples averages over the last
    // 12576.
    return std::sqrt (sum / (double) std::max<size_t> (1, samples.size() - start));
}
} // namespace

TEST (ClapEntry, DescriptorNamesTheInstrument)
{
    auto& module = ClapModule::get();
    ASSERT_NE (module.entry, nullptr);
    // The entry must report CLAP major version 1 and at least minor version 2.
    EXPECT_EQ (module.entry->clap_version.major, 1u);
    EXPECT_GE (module.entry->clap_version.minor, 2u);

    auto* factory = module.factory();
    ASSERT_NE (factory, nullptr);
    // The preset-discovery factory is not offered.
    EXPECT_EQ (module.entry->get_factory ("clap.preset-discovery-factory/2"), nullptr);
    ASSERT_EQ (factory->get_plugin_count (factory), 1u);
    // Index 1 is past the only plug-in, so no descriptor is returned.
    EXPECT_EQ (factory->get_plugin_descriptor (factory, 1), nullptr);

    const auto* d = factory->get_plugin_descriptor (factory, 0);
    ASSERT_NE (d, nullptr);
    EXPECT_STREQ (d->id, "com.vek-orvik.vek-vorn");
    EXPECT_STREQ (d->name, "VEK-Vorn");
    EXPECT_STREQ (d->vendor, "VEK-Orvik");
    EXPECT_STREQ (d->version, "1.3.6");
    ASSERT_NE (d->features, nullptr);

    std::set<std::string> features;

    // The feature list ends with a null pointer; a set makes the check below independent of order.
    for (auto* f = d->features; *f != nullptr; ++f)
        features.insert (*f);

    EXPECT_EQ (features, (std::set<std::string> { "instrument", "synthesizer" }));
}

TEST (ClapEntry, FactoryRefusesOtherIdsAndMissingHost)
{
    auto* factory = ClapModule::get().factory();
    TestHost host;
    // Refused: an id the factory does not make, a missing host, and a missing id.
    EXPECT_EQ (factory->create_plugin (factory, host.host(), "com.example.other"), nullptr);
    EXPECT_EQ (factory->create_plugin (factory, nullptr, pluginId), nullptr);
    EXPECT_EQ (factory->create_plugin (factory, host.host(), nullptr), nullptr);
}

TEST (ClapEntry, InitAndDeinitAreCounted)
{
    auto& module = ClapModule::get();
    auto* entry = module.entry;

    // A second init and its deinit leave the module live.
    ASSERT_TRUE (entry->init (VEK_CLAP_PLUGIN_PATH));
    entry->deinit();
    ASSERT_NE (module.factory(), nullptr);
    {
        PluginUnderTest plugin;
        EXPECT_TRUE (plugin.initialised);
    }

    // The last deinit ends the module: no factory, no plug-ins; a new init brings it back.
    auto* factory = module.factory();
    entry->deinit();
    EXPECT_EQ (entry->get_factory (CLAP_PLUGIN_FACTORY_ID), nullptr);
    TestHost host;
    EXPECT_EQ (factory->create_plugin (factory, host.host(), pluginId), nullptr);
    // This deinit comes when the count is already zero.
    entry->deinit(); // one deinit too many is ignored

    // A new init must bring back a working module: a fresh instance initialises, activates and
    // processes a block.
    ASSERT_TRUE (entry->init (VEK_CLAP_PLUGIN_PATH));
    PluginUnderTest again;
    EXPECT_TRUE (again.initialised);
    ASSERT_TRUE (again.activate());
    InputEvents in;
    OutputEvents out;
    EXPECT_EQ (again.process (256, in, out), CLAP_PROCESS_CONTINUE);
}

TEST (ClapPlugin, JoinsTheHostLoopOnlyAfterInit)
{
    // Nothing is registered during init() (PluginUnderTest fails the test if it is); the
    // timer and descriptors follow on the first main-thread callback, or on activation for a
    // host that never calls back.
    struct Case
    {
        const char* name;
        bool callbacks;
        bool activate;
    };

    // One host that answers main-thread callbacks, and one that never does and only activates.
    for (const auto& c : { Case { "callback", true, false }, Case { "activation", false, true } })
    {
        SCOPED_TRACE (c.name);
        HostOptions options;
        options.callbacks = c.callbacks;
        PluginUnderTest plugin (options);
        ASSERT_TRUE (plugin.initialised);
        // Right after init, no timer or descriptor is registered, but a main-thread callback has
        // been requested.
        EXPECT_TRUE (plugin.host.timers.empty());
        EXPECT_TRUE (plugin.host.fds.empty());
        EXPECT_GT (plugin.host.callbackRequests, 0);

        plugin.pump (1, 0);

        // Without callbacks, pumping registers nothing; activation is what brings the timer and
        // descriptors.
        if (c.activate)
        {
            EXPECT_TRUE (plugin.host.timers.empty());
            ASSERT_TRUE (plugin.activate());
        }

        // Whichever way it comes, exactly one timer and at least one descriptor are registered.
        EXPECT_EQ (plugin.host.timers.size(), 1u);
        EXPECT_FALSE (plugin.host.fds.empty());

        plugin.pump (3, 1); // the loop runs from the host's callbacks from then on
    }
}

TEST (ClapPlugin, PortsAreOneStereoOutputAndNoteInOut)
{
    PluginUnderTest plugin;
    ASSERT_TRUE (plugin.initialised);

    auto* audio = plugin.extension<clap_plugin_audio_ports> (CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE (audio, nullptr);
    // An instrument with no audio input: the only audio port is the stereo output.
    EXPECT_EQ (audio->count (plugin.plugin, true), 0u);
    ASSERT_EQ (audio->count (plugin.plugin, false), 1u);

    clap_audio_port_info info {};
    ASSERT_TRUE (audio->get (plugin.plugin, 0, false, &info));
    EXPECT_EQ (info.channel_count, 2u);
    EXPECT_EQ (info.flags & CLAP_AUDIO_PORT_IS_MAIN, CLAP_AUDIO_PORT_IS_MAIN);
    EXPECT_STREQ (info.port_type, "stereo");
    // With no input there is no port to process in place with.
    EXPECT_EQ (info.in_place_pair, CLAP_INVALID_ID);
    EXPECT_STREQ (info.name, "Output");
    // Index 1 and the input direction are both past what the plug-in has, so get refuses them.
    EXPECT_FALSE (audio->get (plugin.plugin, 1, false, &info));
    EXPECT_FALSE (audio->get (plugin.plugin, 0, true, &info));

    auto* notes = plugin.extension<clap_plugin_note_ports> (CLAP_EXT_NOTE_PORTS);
    ASSERT_NE (notes, nullptr);
    ASSERT_EQ (notes->count (plugin.plugin, true), 1u);
    ASSERT_EQ (notes->count (plugin.plugin, false), 1u);

    clap_note_port_info noteIn {}, noteOut {};
    ASSERT_TRUE (notes->get (plugin.plugin, 0, true, &noteIn));
    ASSERT_TRUE (notes->get (plugin.plugin, 0, false, &noteOut));
    // Notes come in as CLAP, MIDI or MPE with CLAP preferred, and go out only as MIDI.
    EXPECT_EQ (noteIn.supported_dialects, CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI | CLAP_NOTE_DIALECT_MIDI_MPE);
    EXPECT_EQ (noteIn.preferred_dialect, CLAP_NOTE_DIALECT_CLAP);
    EXPECT_EQ (noteOut.supported_dialects, CLAP_NOTE_DIALECT_MIDI);
    EXPECT_EQ (noteOut.preferred_dialect, CLAP_NOTE_DIALECT_MIDI);
}

TEST (ClapPlugin, OffersTheExtensionsHostsNeed)
{
    PluginUnderTest plugin;
    ASSERT_TRUE (plugin.initialised);

    for (auto* id : { CLAP_EXT_PARAMS, CLAP_EXT_STATE, CLAP_EXT_GUI, CLAP_EXT_TIMER_SUPPORT, CLAP_EXT_POSIX_FD_SUPPORT, CLAP_EXT_RENDER })
        EXPECT_NE (plugin.extension<void> (id), nullptr) << id;

    // An extension id the plug-in does not know gives null.
    EXPECT_EQ (plugin.extension<void> ("clap.unknown"), nullptr);

    auto* latency = plugin.extension<clap_plugin_latency> (CLAP_EXT_LATENCY);
    auto* tail = plugin.extension<clap_plugin_tail> (CLAP_EXT_TAIL);
    ASSERT_NE (latency, nullptr);
    ASSERT_NE (tail, nullptr);
    ASSERT_TRUE (plugin.activate());
    // Latency and tail are asked for while active, and both are zero samples.
    EXPECT_EQ (latency->get (plugin.plugin), 0u);
    EXPECT_EQ (tail->get (plugin.plugin), 0u);

    auto* render = plugin.extension<clap_plugin_render> (CLAP_EXT_RENDER);
    EXPECT_TRUE (render->set (plugin.plugin, CLAP_RENDER_OFFLINE));
    EXPECT_TRUE (render->set (plugin.plugin, CLAP_RENDER_REALTIME));
    // 7 is not one of the two render modes, so it is refused.
    EXPECT_FALSE (render->set (plugin.plugin, 7));
}

TEST (ClapPlugin, ActivationChecksItsArguments)
{
    PluginUnderTest plugin;
    ASSERT_TRUE (plugin.initialised);
    InputEvents in;
    OutputEvents out;

    // Processing before activation is refused with an error rather than output.
    EXPECT_EQ (plugin.process (64, in, out), CLAP_PROCESS_ERROR); // not active yet
    // A zero sample rate and a zero maximum block size are refused, and processing cannot start
    // while inactive.
    EXPECT_FALSE (plugin.plugin->activate (plugin.plugin, 0.0, 1, 512));
    EXPECT_FALSE (plugin.plugin->activate (plugin.plugin, 48000.0, 1, 0));
    EXPECT_FALSE (plugin.plugin->start_processing (plugin.plugin));

    ASSERT_TRUE (plugin.activate (48000.0, 256));
    EXPECT_FALSE (plugin.plugin->activate (plugin.plugin, 48000.0, 1, 256)); // already active
    // The limit is the 256 frames given at activation: 256 is accepted and 257 is refused. A block
    // of zero frames is accepted.
    EXPECT_EQ (plugin.process (257, in, out), CLAP_PROCESS_ERROR);          // above the maximum
    EXPECT_EQ (plugin.process (256, in, out), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ (plugin.process (0, in, out), CLAP_PROCESS_CONTINUE);

    // Deactivate and activate again at another rate.
    plugin.plugin->stop_processing (plugin.plugin);
    plugin.plugin->deactivate (plugin.plugin);
    ASSERT_TRUE (plugin.activate (44100.0, 128));
    plugin.plugin->reset (plugin.plugin);
    EXPECT_EQ (plugin.process (128, in, out), CLAP_PROCESS_CONTINUE);
}

TEST (ClapPlugin, NotesAndMidiGiveFiniteOutput)
{
    PluginUnderTest plugin;
    ASSERT_TRUE (plugin.initialised);
    ASSERT_TRUE (plugin.activate (48000.0, 256));

    const uint8_t sysex[] { 0xf0, 0x41, 0x10, 0x23, 0x01, 0xf7 };
    double loudest = 0.0;

    // Forty blocks of 256 frames, about 0.21 s at 48 kHz. Both notes start in block 0 and end in
    // block 30.
    for (int block = 0; block < 40; ++block)
    {
        InputEvents in;
        OutputEvents out;

        if (block == 0)
        {
            in.add (noteEvent (CLAP_EVENT_NOTE_ON, 10, 60, 0.8));
            in.add (midiEvent (20, 0x90, 64, 100));     // MIDI-dialect note on
            in.add (midiEvent (30, 0xb0, 1, 64));       // modulation wheel
            in.add (midiEvent (40, 0xe0, 0, 80));       // pitch bend
            in.add (midiEvent (50, 0xd0, 90, 0));       // channel pressure
            in.add (sysexEvent (60, sysex, sizeof (sysex)));
        }

        if (block == 30)
        {
            in.add (noteEvent (CLAP_EVENT_NOTE_OFF, 0, 60, 0.0));
            in.add (midiEvent (5, 0x80, 64, 0));
        }

        ASSERT_EQ (plugin.process (256, in, out), CLAP_PROCESS_CONTINUE);
        ASSERT_TRUE (allFinite (plugin.left, 256)) << "block " << block;
        ASSERT_TRUE (allFinite (plugin.right, 256)) << "block " << block;
        loudest = std::max ({ loudest, peak (plugin.left, 256), peak (plugin.right, 256) });
    }

    // The output must stay below 4 in magnitude and still carry the held notes.
    EXPECT_LT (loudest, 4.0);
    EXPECT_GT (loudest, 1.0e-4) << "the held notes must be heard";
}

TEST (ClapPlugin, MalformedEventsAreIgnored)
{
    PluginUnderTest plugin;
    ASSERT_TRUE (plugin.initialised);
    ASSERT_TRUE (plugin.activate (48000.0, 128));

    InputEvents in;
    OutputEvents out;

    // Each event below breaks one rule on its own, so a crash or a non-finite sample points to the
    // handling of malformed input.
    auto shortNote = noteEvent (CLAP_EVENT_NOTE_ON, 3, 60, 1.0);
    shortNote.header.size = 20; // too small for a note
    in.add (shortNote);
    in.add (noteEvent (CLAP_EVENT_NOTE_ON, 4, -1, 1.0));         // wildcard key cannot start a note
    in.add (noteEvent (CLAP_EVENT_NOTE_ON, 5, 200, 1.0));        // key out of range
    in.add (noteEvent (CLAP_EVENT_NOTE_ON, 6, 61, std::nan ("")));
    in.add (noteEvent (CLAP_EVENT_NOTE_OFF, 7, -1, 0.0, -1));    // every note of channel 1
    in.add (noteEvent (CLAP_EVENT_NOTE_CHOKE, 8, 61, 0.0, 99));  // channel out of range
    in.add (midiEvent (9, 0x40, 1, 2));                          // no status byte
    in.add (midiEvent (10, 0xf0, 1, 2));                         // sysex start in a short message
    in.add (sysexEvent (11, nullptr, 12));
    const uint8_t notSysex[] { 0x90, 60, 100 };
    in.add (sysexEvent (12, notSysex, 3));
    in.add (paramEvent (13, 0x12345, 0.5));                      // unknown parameter
    in.add (noteEvent (CLAP_EVENT_NOTE_ON, 5000, 62, 0.5));      // time past the block
    in.add (noteEvent (CLAP_EVENT_NOTE_OFF, 1, 62, 0.5));        // out of order

    // The block must be accepted as a whole despite every malformed event, and give finite
    // samples.
    ASSERT_EQ (plugin.process (128, in, out), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE (allFinite (plugin.left, 128));
    EXPECT_TRUE (allFinite (plugin.right, 128));
}

TEST (ClapPlugin, OutgoingEventsAreOrderedAndWellFormed)
{
    PluginUnderTest plugin;
    ASSERT_TRUE (plugin.initialised);
    ASSERT_TRUE (plugin.activate (48000.0, 256));

    const uint8_t sysex[] { 0xf0, 0x41, 0x10, 0x23, 0x12, 0x01, 0x02, 0xf7 };
    InputEvents in;
    in.add (noteEvent (CLAP_EVENT_NOTE_ON, 17, 60, 0.5));
    in.add (sysexEvent (40, sysex, sizeof (sysex)));
    in.add (midiEvent (90, 0xb0, 7, 100));

    OutputEvents out;
    ASSERT_EQ (plugin.process (256, in, out), CLAP_PROCESS_CONTINUE);

    // Whatever the processor sends: in time order, inside the block, complete messages.
    uint32_t previous = 0;

    for (const auto& e : out.events)
    {
        EXPECT_LT (e.header.time, 256u);
        // Times must not go down from one outgoing event to the next.
        EXPECT_GE (e.header.time, previous);
        previous = e.header.time;

        if (e.header.type == CLAP_EVENT_MIDI_SYSEX)
        {
            // A sysex message must be at least the two framing bytes, start with F0 and end with
            // F7.
            ASSERT_GE (e.sysex.size(), 2u);
            EXPECT_EQ (e.sysex.front(), 0xf0);
            EXPECT_EQ (e.sysex.back(), 0xf7);
        }
        else if (e.header.type == CLAP_EVENT_MIDI)
        {
            // A short MIDI message must start with a status byte, one with the top bit set.
            EXPECT_GE (e.midi.data[0], 0x80);
        }
    }
}

//==============================================================================
TEST (ClapParams, HostSeesEightyFiveParametersWithStableIds)
{
    PluginUnderTest plugin;
    ASSERT_TRUE (plugin.initialised);
    SKIP_WITHOUT_PARAMETERS (plugin);

    ASSERT_EQ (plugin.paramCount(), hostParameterCount);

    clap_param_info first {};
    ASSERT_TRUE (plugin.paramInfo (0, first));
    EXPECT_STREQ (first.name, "Volume");
    // The first listed parameter is Volume, with the id the test support expects for it.
    EXPECT_EQ (first.id, expectedParamId ("Volume"));

    std::set<clap_id> ids;
    std::set<std::string> names;
    auto* params = plugin.extension<clap_plugin_params> (CLAP_EXT_PARAMS);

    for (uint32_t i = 0; i < hostParameterCount; ++i)
    {
        clap_param_info info {};
        ASSERT_TRUE (plugin.paramInfo (i, info)) << i;
        SCOPED_TRACE (info.name);

        EXPECT_NE (info.id, CLAP_INVALID_ID);
        // Inserting into a set shows a duplicate id or name.
        EXPECT_TRUE (ids.insert (info.id).second) << "id used twice";
        EXPECT_TRUE (names.insert (info.name).second) << "name used twice";
        EXPECT_NE (info.name[0], '\0');
        EXPECT_NE (info.flags & CLAP_PARAM_IS_AUTOMATABLE, 0u);
        EXPECT_LT (info.min_value, info.max_value);
        EXPECT_GE (info.default_value, info.min_value);
        EXPECT_LE (info.default_value, info.max_value);
        // A NaN compares unequal with itself, so this fails if the value cannot be read as a
        // number.
        EXPECT_DOUBLE_EQ (plugin.paramValue (info.id), plugin.paramValue (info.id)); // readable

        if ((info.flags & CLAP_PARAM_IS_STEPPED) != 0)
        {
            // A stepped parameter's ends must be whole numbers.
            EXPECT_EQ (std::floor (info.min_value), info.min_value);
            EXPECT_EQ (std::floor (info.max_value), info.max_value);
        }

        // Every value has a text, and the default's text reads back inside the range.
        char text[256] {};

        for (double v : { info.min_value, info.default_value, info.max_value })
        {
            ASSERT_TRUE (params->value_to_text (plugin.plugin, info.id, v, text, sizeof (text)));
            EXPECT_NE (text[0], '\0');
        }

        // The default's own text is read back. A stepped parameter must give the default exactly;
        // a continuous one only needs to stay inside the range.
        ASSERT_TRUE (params->value_to_text (plugin.plugin, info.id, info.default_value, text, sizeof (text)));
        double parsed = -1.0e9;
        ASSERT_TRUE (params->text_to_value (plugin.plugin, info.id, text, &parsed)) << text;
        EXPECT_GE (parsed, info.min_value);
        EXPECT_LE (parsed, info.max_value);

        if ((info.flags & CLAP_PARAM_IS_STEPPED) != 0)
            EXPECT_EQ (parsed, info.default_value) << text;
    }

    // A tiny buffer still gets a terminated text; unknown ids are refused.
    char tiny[4] { 'x', 'x', 'x', 'x' };
    EXPECT_TRUE (params->value_to_text (plugin.plugin, first.id, first.default_value, tiny, sizeof (tiny)));
    EXPECT_NE (std::memchr (tiny, '\0', sizeof (tiny)), nullptr);
    double ignored = 0.0;
    // An id the plug-in does not list is refused both for its value and for its text.
    EXPECT_FALSE (params->get_value (plugin.plugin, 0x7ffffffe, &ignored));
    EXPECT_FALSE (params->value_to_text (plugin.plugin, 0x7ffffffe, 0.0, tiny, sizeof (tiny)));
}

TEST (ClapParams, WholeNumberParametersAreStepped)
{
    PluginUnderTest plugin;
    ASSERT_TRUE (plugin.initialised);
    SKIP_WITHOUT_PARAMETERS (plugin);

    int stepped = 0;

    for (uint32_t i = 0; i < plugin.paramCount(); ++i)
    {
        clap_param_info info {};
        ASSERT_TRUE (plugin.paramInfo (i, info));
        SCOPED_TRACE (info.name);

        // Parameters named in the whole-number table must be stepped, with the table's ends; all
        // other parameters must not be stepped.
        if (const auto* whole = vektest::findWholeNumberParameter (info.name))
        {
            ++stepped;
            EXPECT_NE (info.flags & CLAP_PARAM_IS_STEPPED, 0u);
            EXPECT_EQ (info.min_value, (double) whole->minimum);
            EXPECT_EQ (info.max_value, (double) whole->maximum);
        }
        else
        {
            EXPECT_EQ (info.flags & CLAP_PARAM_IS_STEPPED, 0u);
        }
    }

    // Names are unique, so this count matches the table's size only if every table entry is among
    // the host parameters.
    EXPECT_EQ (stepped, (int) vektest::wholeNumberParameters.size());
}

TEST (ClapParams, ParamEventsChangeTheParameterWithoutEcho)
{
    PluginUnderTest plugin;
    ASSERT_TRUE (plugin.initialised);
    SKIP_WITHOUT_PARAMETERS (plugin);

    clap_param_info volume {};
    ASSERT_TRUE (plugin.findParam ("Volume", volume));
    const auto range = volume.max_value - volume.min_value;
    // A quarter of the way up the range, away from the ends, so the change is visible.
    const auto target = volume.min_value + 0.25 * range;

    // Inside process, at a sample offset.
    ASSERT_TRUE (plugin.activate (48000.0, 256));
    InputEvents in;
    // At sample 100 inside the block; the value must have landed by the end of the block.
    in.add (paramEvent (100, volume.id, target));
    OutputEvents out;
    ASSERT_EQ (plugin.process (256, in, out), CLAP_PROCESS_CONTINUE);
    EXPECT_NEAR (plugin.paramValue (volume.id), target, 1.0e-3 * range);

    // Through flush, while not processing: applied, and not reported back to the host.
    const auto other = volume.min_value + 0.75 * range;
    InputEvents flushIn;
    flushIn.add (paramEvent (0, volume.id, other));
    OutputEvents flushOut;
    plugin.extension<clap_plugin_params> (CLAP_EXT_PARAMS)->flush (plugin.plugin, flushIn.list(), flushOut.list());
    EXPECT_NEAR (plugin.paramValue (volume.id), other, 1.0e-3 * range);

    // A change that came from the host must not be echoed back to it.
    for (const auto& e : flushOut.events)
        EXPECT_FALSE (e.header.type == CLAP_EVENT_PARAM_VALUE && e.paramValue.param_id == volume.id);

    // A change that came from the host must not make the plug-in ask for a flush.
    EXPECT_EQ (plugin.host.flushRequests, 0);
}

TEST (ClapParams, ChangesFromThePluginReachTheHost)
{
    PluginUnderTest plugin;
    ASSERT_TRUE (plugin.initialised);
    SKIP_WITHOUT_PARAMETERS (plugin);

    clap_param_info volume {};
    ASSERT_TRUE (plugin.findParam ("Volume", volume));
    // The value before the change: the start-up preset's, which need not be the default.
    const auto before = plugin.paramValue (volume.id);
    // The state is saved before the change, so loading it later restores before.
    const auto saved = plugin.saveState();

    auto* params = plugin.extension<clap_plugin_params> (CLAP_EXT_PARAMS);
    // Moves at least a tenth of the range. If before is 0.25 in a 0..1 range, 0.2 is too close and
    // 0.8 is used instead.
    auto changed = volume.min_value + 0.2 * (volume.max_value - volume.min_value);
    if (std::abs (changed - before) < 0.1 * (volume.max_value - volume.min_value))
        changed = volume.min_value + 0.8 * (volume.max_value - volume.min_value);
    InputEvents in;
    in.add (paramEvent (0, volume.id, changed));
    OutputEvents ignored;
    params->flush (plugin.plugin, in.list(), ignored.list());

    // Restoring the state moves the parameter back; the host is asked for a flush and hears of it.
    ASSERT_TRUE (plugin.loadState (saved));
    EXPECT_GT (plugin.host.flushRequests, 0);

    OutputEvents out;
    InputEvents none;
    // An empty flush collects what the plug-in reports; the restored Volume must appear among
    // those events.
    params->flush (plugin.plugin, none.list(), out.list());

    bool reported = false;

    for (const auto& e : out.events)
        if (e.header.type == CLAP_EVENT_PARAM_VALUE && e.paramValue.param_id == volume.id)
        {
            reported = true;
            EXPECT_NEAR (e.paramValue.value, before, 1.0e-3 * (volume.max_value - volume.min_value));
        }

    EXPECT_TRUE (reported);
}

//==============================================================================
TEST (ClapState, SaveAndLoadRoundTripThroughShortStreams)
{
    PluginUnderTest plugin;
    ASSERT_TRUE (plugin.initialised);

    const auto whole = plugin.saveState();
    ASSERT_NE (whole, (std::vector<uint8_t> { 0xde, 0xad }));

    // A stream that takes three bytes at a time gets the same bytes.
    EXPECT_EQ (plugin.saveState (3), whole);

    // A stream that gives five bytes at a time loads, and saving again gives the same bytes.
    EXPECT_TRUE (plugin.loadState (whole, 5));
    EXPECT_EQ (plugin.saveState(), whole);

    // A restored sound is no longer tied to the preset file it came from (the start-up preset
    // here): once it changes, its state names no path, and is otherwise the state it was.
    if (plugin.paramCount() > 0)
    {
        const auto volume = paramId (plugin, "Volume");
        const auto level = plugin.paramValue (volume);
        // Moves Volume at least 0.25 away: a level of 0.6 goes to 0.25, and a level of 0.3 goes to
        // 0.75.
        setParams (plugin, { { volume, level > 0.5 ? 0.25 : 0.75 } });
        const auto changed = plugin.saveState();
        // Once the sound changes, the state carries an empty path attribute.
        EXPECT_NE (std::string (changed.begin(), changed.end()).find ("path=\"\""), std::string::npos);
        setParams (plugin, { { volume, level } });
        const auto reloaded = plugin.saveState();
        // With Volume back at its level, every other attribute must match the original state.
        EXPECT_EQ (attributesOf (reloaded, "path"), attributesOf (whole, "path"));

        // From then on the round trip gives back the same bytes.
        EXPECT_TRUE (plugin.loadState (reloaded, 5));
        EXPECT_EQ (plugin.saveState(), reloaded);
    }

    // Broken streams are reported as failures.
    MemoryStreams failing;
    failing.bytes = whole;
    // The copy is padded to at least 16 bytes, so the failure set at 8 comes before the data runs
    // out.
    failing.bytes.resize (std::max<size_t> (whole.size(), 16), 0);
    failing.failAfter = 8;
    failing.chunk = 4;
    const auto in = failing.input();
    auto* state = plugin.extension<clap_plugin_state> (CLAP_EXT_STATE);
    EXPECT_FALSE (state->load (plugin.plugin, &in));

    // A save is only expected to fail on a stream that takes nothing if there are bytes to write.
    if (! whole.empty())
    {
        MemoryStreams refusing;
        refusing.failAfter = 0;
        const auto out = refusing.output();
        EXPECT_FALSE (state->save (plugin.plugin, &out));
    }
}

TEST (ClapState, LoadFromShortReadsRestoresParameters)
{
    PluginUnderTest plugin;
    ASSERT_TRUE (plugin.initialised);
    SKIP_WITHOUT_PARAMETERS (plugin);

    clap_param_info volume {};
    ASSERT_TRUE (plugin.findParam ("Volume", volume));
    const auto range = volume.max_value - volume.min_value;
    auto* params = plugin.extension<clap_plugin_params> (CLAP_EXT_PARAMS);

    const auto setVolume = [&] (double value)
    {
        InputEvents in;
        in.add (paramEvent (0, volume.id, value));
        OutputEvents out;
        params->flush (plugin.plugin, in.list(), out.list());
    };

    const auto kept = volume.min_value + 0.3 * range;
    setVolume (kept);
    // Saved seven bytes per write, then loaded one byte per read below.
    const auto saved = plugin.saveState (7);
    ASSERT_FALSE (saved.empty());

    setVolume (volume.min_value + 0.9 * range);
    ASSERT_TRUE (plugin.loadState (saved, 1)); // one byte per read
    EXPECT_NEAR (plugin.paramValue (volume.id), kept, 1.0e-3 * range);

    // A second instance takes the state as well.
    PluginUnderTest other;
    // A fresh instance must take the same state.
    ASSERT_TRUE (other.loadState (saved, 3));
    EXPECT_NEAR (other.paramValue (volume.id), kept, 1.0e-3 * range);
}

TEST (ClapState, RestoresEveryParameterAsSaved)
{
    // As pluginval checks it: every parameter moved (whole steps where stepped), the state
    // saved, every parameter moved again, the state restored; "Mts Enabled" on when saved.
    PluginUnderTest plugin;
    ASSERT_TRUE (plugin.initialised);
    SKIP_WITHOUT_PARAMETERS (plugin);

    std::vector<clap_param_info> infos (plugin.paramCount());
    for (uint32_t i = 0; i < infos.size(); ++i)
        ASSERT_TRUE (plugin.paramInfo (i, infos[i]));

    const auto moveAll = [&] (unsigned seed)
    {
        // Each seed gives the same values on every run, so any failure can be repeated.
        std::mt19937 random (seed);
        std::vector<std::pair<clap_id, double>> values;
        for (const auto& info : infos)
        {
            auto value = std::uniform_real_distribution<double> (info.min_value, info.max_value) (random);
            if ((info.flags & CLAP_PARAM_IS_STEPPED) != 0)
                value = std::round (value);
            if (std::string (info.name) == "Mts Enabled")
                value = seed == 1 ? 1.0 : 0.0;
            values.emplace_back (info.id, value);
        }
        setParams (plugin, values);
    };

    moveAll (1);
    std::vector<double> saved;
    // The values are read back from the plug-in rather than taken from the random ones, so any
    // clamping or rounding by the plug-in is already included.
    for (const auto& info : infos)
        saved.push_back (plugin.paramValue (info.id));
    const auto state = plugin.saveState();

    moveAll (2);
    ASSERT_TRUE (plugin.loadState (state));

    for (size_t i = 0; i < infos.size(); ++i)
        EXPECT_NEAR (plugin.paramValue (infos[i].id), saved[i], 1.0e-3 * (infos[i].max_value - infos[i].min_value)) << infos[i].name;
}

//==============================================================================
TEST (ClapParams, ChangesThePluginMakesReachTheHost)
{
    // A start-up preset with two learned controllers: 21 drives the resonance, 22 the MPE switch.
    const auto presets = vektest::TempHome::path() + "/.orvik/VEK-Vorn/presets";
    const auto startup = presets + "/default.vekvornex";
    // The existing start-up preset is read first, so it can be put back once the instance exists
    // and the next tests see the same file.
    std::string previous;
    {
        std::ifstream existing (startup, std::ios::binary);
        previous.assign (std::istreambuf_iterator<char> (existing), {});
    }
    std::filesystem::create_directories (presets);
    std::ofstream (startup, std::ios::binary | std::ios::trunc)
        << "<vek version=\"9\"><programs><program programname=\"default\">"
           "<midimap><map param=\"VcfResonance\" controllernumber=\"21\"/>"
           "<map param=\"mpeEnabled\" controllernumber=\"22\"/></midimap>"
           "</program></programs></vek>";

    // The instance is created while the written preset is in place; the file is put back right
    // after.
    PluginUnderTest plugin;

    // An empty read means there was no file, or an empty one, so the preset written here is
    // removed.
    if (previous.empty())
        std::filesystem::remove (startup);
    else
        std::ofstream (startup, std::ios::binary | std::ios::trunc) << previous;

    ASSERT_TRUE (plugin.initialised);
    SKIP_WITHOUT_PARAMETERS (plugin);
    plugin.pump (1, 0);
    ASSERT_TRUE (plugin.activate (48000.0, 256));

    const auto cutoff = paramId (plugin, "VCF Cutoff");
    const auto resonance = paramId (plugin, "VCF Resonance");
    const auto mpe = paramId (plugin, "Mpe Enabled");
    // Sysex is switched on, and each target parameter is set to the end opposite its expected
    // value, so every case must move it.
    setParams (plugin, { { paramId (plugin, "Sysex Enabled"), 1.0 }, { cutoff, 1.0 }, { resonance, 0.0 }, { mpe, 0.0 } });

    struct Case
    {
        const char* what;
        bool sysex;
        uint8_t controller;
        clap_id id;
        double expected;
    };
    const uint8_t cutoffToZero[] = { 0xF0, 0x41, 0x36, 0x00, 0x23, 0x20, 0x01, 0x10, 0x00, 0xF7 };
    // One change by system exclusive, and one by each learned controller; the expected values come
    // from the controller or message sent.
    const Case cases[] = {
        { "system exclusive", true, 0, cutoff, 0.0 },
        { "MIDI learn", false, 21, resonance, 1.0 },
        { "MPE switch", false, 22, mpe, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        InputEvents in;
        if (c.sysex)
            in.add (sysexEvent (10, cutoffToZero, sizeof (cutoffToZero)));
        else
            in.add (midiEvent (10, 0xb0, c.controller, 127));

        // The host hears of it in the block's output events, or in a flush it is asked for.
        OutputEvents out;
        ASSERT_EQ (plugin.process (256, in, out), CLAP_PROCESS_CONTINUE);
        auto* params = plugin.extension<clap_plugin_params> (CLAP_EXT_PARAMS);

        // The change may land asynchronously. keepTrying repeats pumping and empty flushes until
        // the value arrives, and out keeps the events of every try.
        vektest::keepTrying ([&] { return std::abs (plugin.paramValue (c.id) - c.expected) < 1.0e-3; },
                             [&] {
                                 plugin.pump (1, 10);
                                 InputEvents none;
                                 params->flush (plugin.plugin, none.list(), out.list());
                             });

        EXPECT_NEAR (plugin.paramValue (c.id), c.expected, 1.0e-3);
        bool told = false;
        for (const auto& e : out.events)
            if (e.header.type == CLAP_EVENT_PARAM_VALUE && e.paramValue.param_id == c.id)
                told = std::abs (e.paramValue.value - c.expected) < 1.0e-3;
        EXPECT_TRUE (told) << "no parameter event with the new value";
    }
}

//==============================================================================
TEST (ClapNoteExpressions, ReachTheProcessorDirectly)
{
    PluginUnderTest plugin;
    ASSERT_TRUE (plugin.initialised);
    ASSERT_TRUE (plugin.activate (48000.0, 256));

    // A diagnostics extension of this plug-in's own, which counts the events taken by the direct
    // route.
    auto* diagnostics = plugin.extension<vek_clap_diagnostics> (VEK_CLAP_EXT_DIAGNOSTICS);
    ASSERT_NE (diagnostics, nullptr);

    InputEvents in;
    in.add (noteEvent (CLAP_EVENT_NOTE_ON, 0, 60, 0.9));
    in.add (expressionEvent (0, CLAP_NOTE_EXPRESSION_TUNING, 60, 2.0));
    in.add (expressionEvent (64, CLAP_NOTE_EXPRESSION_BRIGHTNESS, 60, 1.0));
    in.add (expressionEvent (128, CLAP_NOTE_EXPRESSION_PRESSURE, 60, 0.7));
    in.add (expressionEvent (130, CLAP_NOTE_EXPRESSION_PRESSURE, -1, 0.7)); // a wildcard key: reaches the held note
    in.add (expressionEvent (140, CLAP_NOTE_EXPRESSION_TUNING, 60, 5.0, 7)); // another event space
    OutputEvents out;
    ASSERT_EQ (plugin.process (256, in, out), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE (allFinite (plugin.left, 256));
    EXPECT_TRUE (allFinite (plugin.right, 256));

    // The four core-space expressions go to handleDirectEvent; the other space and the note do not.
    EXPECT_EQ (diagnostics->direct_events_taken (plugin.plugin), 4u);

    // The note that the expressions address is heard: taking expressions directly does not
    // take the note itself away from the ordinary route into the engine.
    double loudest = std::max (peak (plugin.left, 256), peak (plugin.right, 256));

    // Ten more blocks give the note time to be heard.
    for (int block = 0; block < 10; ++block)
    {
        InputEvents none;
        OutputEvents ignored;
        ASSERT_EQ (plugin.process (256, none, ignored), CLAP_PROCESS_CONTINUE);
        ASSERT_TRUE (allFinite (plugin.left, 256) && allFinite (plugin.right, 256)) << "block " << block;
        loudest = std::max ({ loudest, peak (plugin.left, 256), peak (plugin.right, 256) });
    }

    EXPECT_GT (loudest, 1.0e-4) << "the note must be heard";
}

namespace
{
// One held note of key 69 on the zone's first member channel (MIDI channel 2), MPE switched on
// through a parameter event one block earlier, the given note expressions at the note's start;
// the left channel of about half a second at 48 kHz.
std::vector<float> renderMpeNote (const std::vector<std::pair<int32_t, double>>& expressions,
                                  const std::vector<std::pair<const char*, double>>& settings, bool expressionsFirst = false)
{
    constexpr uint32_t frames = 256;
    // 96 blocks of 256 frames is 24576 samples, about 0.51 s at 48 kHz.
    constexpr int blocks = 96;
    std::vector<float> output;

    PluginUnderTest plugin;
    EXPECT_TRUE (plugin.initialised);
    // Returns an empty output on failure; callers assert that it is not empty.
    if (! plugin.initialised || ! plugin.activate (48000.0, frames))
        return output;

    {
        // A plain tone whose pitch the zero crossings show: one oscillator, no modulation or effects.
        InputEvents in;
        const std::pair<const char*, double> plain[] = {
            { "Chorus Switch", 0.0 }, { "FX Reverb Dry / Wet", 0.0 }, { "FX Delay Dry / Wet", 0.0 },
            { "DCO LFO Mod", 0.0 }, { "DCO ENV Mod", 0.0 }, { "DCO Noise", 0.0 }, { "DCO Sub Level", 0.0 },
            { "Unison Voices", 0.0 }, { "Portamento Time", 0.0 }, { "Arp Mode", 0.0 }, { "VCF LFO Mod", 0.0 },
            { "VCF ENV Mod", 0.0 }, { "VCF Cutoff", 0.6 }, { "VCF Resonance", 0.0 }, { "DCO After Mod", 0.0 },
        };
        for (const auto& [name, value] : plain)
            in.add (paramEvent (0, paramId (plugin, name), value));
        // Settings come after the plain list, so a name in both, such as VCF Cutoff, ends at the
        // setting's value.
        for (const auto& [name, value] : settings)
            in.add (paramEvent (0, paramId (plugin, name), value));
        // MPE is switched on in the setup block, one block before the note.
        in.add (paramEvent (0, paramId (plugin, "Mpe Enabled"), 1.0));
        OutputEvents ignored;
        EXPECT_EQ (plugin.process (frames, in, ignored), CLAP_PROCESS_CONTINUE);
    }

    for (int block = 0; block < blocks; ++block)
    {
        InputEvents in;
        if (block == 0)
        {
            // The note-on goes before or after the expressions, all at sample 0, to test both
            // orders.
            if (! expressionsFirst)
                in.add (noteEvent (CLAP_EVENT_NOTE_ON, 0, 69, 0.8, 1));
            for (const auto& [id, value] : expressions)
            {
                auto event = expressionEvent (0, id, 69, value);
                // Channel 1 is the note's own channel, so the expressions address the held note.
                event.channel = 1;
                in.add (event);
            }
            if (expressionsFirst)
                in.add (noteEvent (CLAP_EVENT_NOTE_ON, 0, 69, 0.8, 1));
        }
        OutputEvents ignored;
        EXPECT_EQ (plugin.process (frames, in, ignored), CLAP_PROCESS_CONTINUE);
        output.insert (output.end(), plugin.left.begin(), plugin.left.begin() + frames);
    }

    return output;
}
} // namespace

TEST (ClapNoteExpressions, TuningBendsTheNote)
{
    // Pitch of the last quarter second: the per-note bend has settled by then. Expressions at
    // the note's first sample count whether the host lists them after or before the note-on.
    const size_t settled = 12000;
    const auto plain = renderMpeNote ({}, {});
    ASSERT_FALSE (plain.empty());
    const auto base = vektest::zeroCrossingFrequency (plain, 48000.0, settled);
    // With no expression, key 69 must sound at 440 Hz within 2 Hz.
    EXPECT_NEAR (base, 440.0, 2.0);

    for (const bool expressionsFirst : { false, true })
    {
        SCOPED_TRACE (expressionsFirst ? "expression listed before the note-on" : "expression listed after the note-on");
        const auto octaveUp = renderMpeNote ({ { CLAP_NOTE_EXPRESSION_TUNING, 12.0 } }, {}, expressionsFirst);
        const auto fifthDown = renderMpeNote ({ { CLAP_NOTE_EXPRESSION_TUNING, -7.0 } }, {}, expressionsFirst);
        EXPECT_NEAR (vektest::zeroCrossingFrequency (octaveUp, 48000.0, settled) / base, 2.0, 0.01);
        // Seven semitones down gives a ratio of 2^(−7/12), about 0.667.
        EXPECT_NEAR (vektest::zeroCrossingFrequency (fifthDown, 48000.0, settled) / base, std::pow (2.0, -7.0 / 12.0), 0.01);
    }
}

TEST (ClapNoteExpressions, BrightnessChangesTheSound)
{
    // Brightness drives the filter as far as "VCF Aftertouch" allows.
    const size_t settled = 12000;
    const std::vector<std::pair<const char*, double>> settings { { "VCF Aftertouch", 1.0 }, { "VCF Cutoff", 0.3 } };
    const auto without = renderMpeNote ({}, settings);
    ASSERT_FALSE (without.empty());
    EXPECT_GT (rms (without, settled), 1.0e-4) << "the note must be heard";

    for (const bool expressionsFirst : { false, true })
    {
        const auto with = renderMpeNote ({ { CLAP_NOTE_EXPRESSION_BRIGHTNESS, 1.0 } }, settings, expressionsFirst);
        // Full brightness must at least double the RMS of the settled part of the note.
        EXPECT_GT (rms (with, settled), 2.0 * rms (without, settled)) << (expressionsFirst ? "listed first" : "listed after");
    }
}

TEST (ClapNoteExpressions, PressureChangesTheSound)
{
    // Pressure opens the amplifier as far as "VCA Aftertouch" allows: full pressure adds 1 to the
    // amplifier's gain, which the patch's velocity mode makes 0.9 * 0.8 + 0.1 = 0.82 without it.
    const size_t settled = 12000;
    const std::vector<std::pair<const char*, double>> settings { { "VCA Aftertouch", 1.0 } };
    const auto without = renderMpeNote ({}, settings);
    ASSERT_FALSE (without.empty());
    EXPECT_GT (rms (without, settled), 1.0e-4) << "the note must be heard";

    for (const bool expressionsFirst : { false, true })
    {
        SCOPED_TRACE (expressionsFirst ? "expression listed before the note-on" : "expression listed after the note-on");
        const auto full = renderMpeNote ({ { CLAP_NOTE_EXPRESSION_PRESSURE, 1.0 } }, settings, expressionsFirst);
        const auto half = renderMpeNote ({ { CLAP_NOTE_EXPRESSION_PRESSURE, 0.5 } }, settings, expressionsFirst);
        // 1.82 / 0.82 is about 2.22, within 0.05.
        EXPECT_NEAR (rms (full, settled) / rms (without, settled), 1.82 / 0.82, 0.05);
        // Half pressure must lie clearly between no pressure and full pressure.
        EXPECT_GT (rms (half, settled), 1.2 * rms (without, settled));
        EXPECT_LT (rms (half, settled), 0.9 * rms (full, settled));
    }
}
