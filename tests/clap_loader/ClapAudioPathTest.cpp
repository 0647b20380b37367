// The built VEK-Vorn.clap under hostile input on its audio path: note expressions that are not
// numbers, note-offs in calls without frames, thousands of events in one block, system
// exclusive longer than a MIDI buffer holds, and state streams far larger than any state of ours.
#include <gtest/gtest.h>

#include "PluginUnderTest.h"
#include "clap/ClapDiagnostics.h"
#include "support/HangGuard.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace vekclap;

namespace
{
constexpr double rate = 48000.0;
constexpr uint32_t frames = 256;

bool allFinite (const PluginUnderTest& plugin, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (! std::isfinite (plugin.left[i]) || ! std::isfinite (plugin.right[i]))
            return false;

    return true;
}

double peakOf (const PluginUnderTest& plugin, uint32_t count)
{
    double p = 0.0;

    for (uint32_t i = 0; i < count; ++i)
        p = std::max ({ p, (double) std::abs (plugin.left[i]), (double) std::abs (plugin.right[i]) });

    return p;
}

// The largest step between neighbouring samples: a sounding note moves the output from one
// sample to the next, while the slow tail that the master high-pass leaves after a release
// hardly does.
double edgeOf (const PluginUnderTest& plugin, uint32_t count)
{
    double e = 0.0;

    for (uint32_t i = 1; i < count; ++i)
        e = std::max ({ e, (double) std::abs (plugin.left[i] - plugin.left[i - 1]),
                        (double) std::abs (plugin.right[i] - plugin.right[i - 1]) });

    return e;
}

// A plain patch: full sustain, no release, no effects and no adaptive DC stage, so a note
// sounds while held and falls silent within a few milliseconds of its note-off.
void setPlainPatch (PluginUnderTest& plugin)
{
    plugin.setParams ({ { "Attack Time", 0.0 }, { "Sustain Level", 1.0 }, { "Release Time", 0.0 }, { "VCA Level", 1.0 },
                         { "VCF Cutoff", 1.0 }, { "Chorus Switch", 0.0 }, { "FX Reverb Dry / Wet", 0.0 },
                         { "FX Delay Dry / Wet", 0.0 }, { "Number of Voices", 5.0 }, { "No DC-Offset", 1.0 } });
}

// Renders blocks without events; returns the loudest sample (or, with edges set, the largest
// step between samples) and fails on a non-finite one.
double renderQuietly (PluginUnderTest& plugin, int blocks, const std::string& stage, bool edges = false)
{
    double loudest = 0.0;

    for (int block = 0; block < blocks; ++block)
    {
        InputEvents none;
        OutputEvents out;
        EXPECT_EQ (plugin.process (frames, none, out), CLAP_PROCESS_CONTINUE);

        if (! allFinite (plugin, frames))
        {
            ADD_FAILURE() << "non-finite output " << stage << ", block " << block;
            return std::numeric_limits<double>::infinity();
        }

        loudest = std::max (loudest, edges ? edgeOf (plugin, frames) : peakOf (plugin, frames));
    }

    return loudest;
}

double renderEvents (PluginUnderTest& plugin, const InputEvents& in, const std::string& stage)
{
    OutputEvents out;
    EXPECT_EQ (plugin.process (frames, in, out), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE (allFinite (plugin, frames)) << stage;
    return peakOf (plugin, frames);
}

// An input stream of `length` bytes (unbounded when 0) whose first bytes are `head` and the
// rest filler; it counts what is read from it.
struct CountingStream
{
    std::vector<uint8_t> head;
    uint64_t length = 0;
    uint64_t delivered = 0;

    clap_istream stream()
    {
        clap_istream s {};
        s.ctx = this;
        s.read = [] (const clap_istream* is, void* buffer, uint64_t size) -> int64_t
        {
            auto& self = *static_cast<CountingStream*> (is->ctx);
            uint64_t n = size;

            if (self.length > 0)
                n = std::min (n, self.length - self.delivered);

            auto* bytes = static_cast<uint8_t*> (buffer);
            std::memset (bytes, 'x', (size_t) n);

            for (uint64_t at = self.delivered; at < self.head.size() && at < self.delivered + n; ++at)
                bytes[at - self.delivered] = self.head[(size_t) at];

            self.delivered += n;
            return (int64_t) n;
        };
        return s;
    }
};

// JUCE's binary XML header: its magic number and the length of the text that follows.
std::vector<uint8_t> binaryXmlHeader (uint32_t textLength)
{
    std::vector<uint8_t> header { 0x56, 0x43, 0x32, 0x21 };

    for (int shift = 0; shift < 32; shift += 8)
        header.push_back ((uint8_t) (textLength >> shift));

    return header;
}
} // namespace

//==============================================================================
TEST (ClapAudioPath, NoteExpressionsThatAreNotNumbersNeverReachTheOutput)
{
    PluginUnderTest plugin;
    ASSERT_TRUE (plugin.initialised);
    ASSERT_TRUE (plugin.activate (rate, frames));
    setPlainPatch (plugin);
    const auto healthyState = plugin.saveState();

    // MPE on (carried out at the next block), then a note on a member channel.
    clap_param_info mpe {};
    ASSERT_TRUE (plugin.findParam ("Mpe Enabled", mpe));
    InputEvents switchOn;
    switchOn.add (paramEvent (0, mpe.id, 1.0));
    renderEvents (plugin, switchOn, "switching MPE on");

    constexpr int16_t key = 60;
    InputEvents noteOn;
    noteOn.add (noteEvent (CLAP_EVENT_NOTE_ON, 0, key, 0.9, 1));
    renderEvents (plugin, noteOn, "note-on");
    ASSERT_GT (renderQuietly (plugin, 4, "before the expressions"), 1.0e-3) << "the note must sound";

    // Every kind of value that is not a usable number, on every expression the processor takes.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    InputEvents poison;
    uint32_t time = 0;

    for (const double value : { nan, inf, -inf, 1.0e20, -1.0e20 })
        for (const int32_t expression : { CLAP_NOTE_EXPRESSION_PRESSURE, CLAP_NOTE_EXPRESSION_BRIGHTNESS, CLAP_NOTE_EXPRESSION_TUNING })
            poison.add (expressionEvent (time++, expression, key, value));

    renderEvents (plugin, poison, "with the expressions");
    EXPECT_LT (renderQuietly (plugin, 20, "after the expressions"), 4.0);

    InputEvents noteOff;
    noteOff.add (noteEvent (CLAP_EVENT_NOTE_OFF, 0, key, 0.0, 1));
    renderEvents (plugin, noteOff, "note-off");
    renderQuietly (plugin, 20, "after the note-off");

    // New notes, the same key among them, are finite and heard.
    InputEvents newNotes;
    newNotes.add (noteEvent (CLAP_EVENT_NOTE_ON, 0, key, 0.9, 1));
    newNotes.add (noteEvent (CLAP_EVENT_NOTE_ON, 0, 67, 0.9, 2));
    renderEvents (plugin, newNotes, "new notes");
    EXPECT_GT (renderQuietly (plugin, 10, "with new notes"), 1.0e-3) << "new notes must be heard";

    // Reset, deactivate and activate, state load: still finite, and a new note is heard.
    plugin.plugin->reset (plugin.plugin);
    renderQuietly (plugin, 4, "after reset");
    plugin.plugin->stop_processing (plugin.plugin);
    plugin.plugin->deactivate (plugin.plugin);
    ASSERT_TRUE (plugin.activate (rate, frames));
    renderQuietly (plugin, 4, "after deactivate and activate");
    ASSERT_TRUE (plugin.loadState (healthyState));
    renderQuietly (plugin, 4, "after state load");

    InputEvents last;
    last.add (noteEvent (CLAP_EVENT_NOTE_ON, 0, 64, 0.9));
    renderEvents (plugin, last, "note after state load");
    EXPECT_GT (renderQuietly (plugin, 10, "last note"), 1.0e-3) << "a note after all that must be heard";
}

//==============================================================================
TEST (ClapAudioPath, NoteOffInACallWithoutFramesReleasesTheNote)
{
    PluginUnderTest plugin;
    ASSERT_TRUE (plugin.initialised);
    ASSERT_TRUE (plugin.activate (rate, frames));
    setPlainPatch (plugin);

    InputEvents noteOn;
    noteOn.add (noteEvent (CLAP_EVENT_NOTE_ON, 0, 57, 0.9));
    renderEvents (plugin, noteOn, "note-on");
    const double held = renderQuietly (plugin, 8, "held", true);
    ASSERT_GT (held, 1.0e-3);

    // The host flushes the note-off in a call of no frames (some do between transport jumps).
    InputEvents noteOff;
    noteOff.add (noteEvent (CLAP_EVENT_NOTE_OFF, 0, 57, 0.0));
    OutputEvents out;
    ASSERT_EQ (plugin.process (0, noteOff, out), CLAP_PROCESS_CONTINUE);

    // A quarter of a second later the note is gone.
    renderQuietly (plugin, 40, "releasing");
    EXPECT_LT (renderQuietly (plugin, 4, "released", true), 0.01 * held) << "the note-off of the empty call was lost";

    // A call without frames can also start a note; the next block plays it.
    InputEvents startOnly;
    startOnly.add (noteEvent (CLAP_EVENT_NOTE_ON, 0, 60, 0.9));
    ASSERT_EQ (plugin.process (0, startOnly, out), CLAP_PROCESS_CONTINUE);
    EXPECT_GT (renderQuietly (plugin, 8, "started in an empty call", true), 0.1 * held);
}

//==============================================================================
TEST (ClapAudioPath, TenThousandNoteEventsInOneBlockAllArriveInOrder)
{
    constexpr uint32_t bigBlock = 4096;
    constexpr int pairs = 5000;

    PluginUnderTest plugin;
    ASSERT_TRUE (plugin.initialised);
    ASSERT_TRUE (plugin.activate (rate, bigBlock));
    setPlainPatch (plugin);

    InputEvents in;

    for (int i = 0; i < pairs; ++i)
    {
        const auto key = (int16_t) (24 + i % 80);
        const auto time = (uint32_t) ((uint64_t) i * (bigBlock - 2) / pairs);
        in.add (noteEvent (CLAP_EVENT_NOTE_ON, time, key, 0.8));
        in.add (noteEvent (CLAP_EVENT_NOTE_OFF, time + 1, key, 0.0));
    }

    OutputEvents out;
    ASSERT_EQ (plugin.process (bigBlock, in, out), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE (allFinite (plugin, bigBlock));

    // The processor gives the host its MIDI back: every note event, in the order sent. The
    // pairs overlap, so the list is not in time order; an event earlier than one before it is
    // taken at that one's time.
    struct Note
    {
        uint32_t time;
        uint8_t status, key;
        bool operator== (const Note& o) const { return time == o.time && status == o.status && key == o.key; }
    };
    std::vector<Note> sent, echoed;

    for (int i = 0; i < pairs; ++i)
    {
        const auto key = (uint8_t) (24 + i % 80);
        const auto time = (uint32_t) ((uint64_t) i * (bigBlock - 2) / pairs);
        sent.push_back ({ std::max (time, sent.empty() ? 0u : sent.back().time), 0x90, key });
        sent.push_back ({ time + 1, 0x80, key });
    }

    for (const auto& e : out.events)
        if (e.header.type == CLAP_EVENT_MIDI && (e.midi.data[0] & 0xe0) == 0x80)
            echoed.push_back ({ e.header.time, (uint8_t) (e.midi.data[0] & 0xf0), e.midi.data[1] });

    ASSERT_EQ (echoed.size(), sent.size());
    EXPECT_TRUE (echoed == sent);

    // More than the layer's MIDI buffers hold at once: handed to the processor in parts, none lost.
    auto* diagnostics = plugin.extension<vek_clap_diagnostics> (VEK_CLAP_EXT_DIAGNOSTICS);
    ASSERT_NE (diagnostics, nullptr);
    EXPECT_EQ (diagnostics->midi_events_dropped (plugin.plugin), 0u);

    // Every note-off arrived: nothing is left sounding.
    renderQuietly (plugin, 40, "after the burst");
    EXPECT_LT (renderQuietly (plugin, 4, "silent", true), 1.0e-4);
}

//==============================================================================
// JUCE's MIDI buffer steps from event to event by the event's size plus 6, summed in 16 bits:
// 65,530 bytes step by 0, 65,531 to 65,535 by 1 to 5. System exclusive that long is refused
// (counted) before it reaches a buffer, whatever size the event declares beyond its end byte;
// every call returns, a note in the same block plays, and so does the next one.
TEST (ClapAudioPath, SystemExclusiveLongerThanAMidiBufferHoldsIsRefusedAndNotesStillPlay)
{
    struct Case
    {
        const char* label;
        size_t size;  // as the event declares it
        size_t endAt; // where its end byte F7 is
        bool taken;
    };
    constexpr size_t mega = 1u << 20;
    const Case cases[] = {
        { "65,529 bytes", 65529, 65528, true },
        { "65,530 bytes", 65530, 65529, false },
        { "65,531 bytes", 65531, 65530, false },
        { "65,532 bytes", 65532, 65531, false },
        { "65,533 bytes", 65533, 65532, false },
        { "65,534 bytes", 65534, 65533, false },
        { "65,535 bytes", 65535, 65534, false },
        { "65,536 bytes", 65536, 65535, false },
        { "1 MB", mega, mega - 1, false },
        { "1 MB with its end byte at 65,529", mega, 65528, true },
        { "1 MB with its end byte at 65,530", mega, 65529, false },
    };

    for (const bool sysexOn : { false, true })
    {
        PluginUnderTest plugin;
        ASSERT_TRUE (plugin.initialised);
        ASSERT_TRUE (plugin.activate (rate, frames));
        setPlainPatch (plugin);
        plugin.setParams ({ { "Sysex Enabled", sysexOn ? 1.0 : 0.0 } });
        auto* diagnostics = plugin.extension<vek_clap_diagnostics> (VEK_CLAP_EXT_DIAGNOSTICS);
        ASSERT_NE (diagnostics, nullptr);

        // One block; returns its largest step between samples.
        const auto render = [&plugin] (const InputEvents& in, const std::string& what) {
            OutputEvents out;
            int32_t status = CLAP_PROCESS_ERROR;
            vektest::mustReturn ("process() with " + what, [&] { status = plugin.process (frames, in, out); });
            EXPECT_EQ (status, CLAP_PROCESS_CONTINUE) << what;
            EXPECT_TRUE (allFinite (plugin, frames)) << what;
            return edgeOf (plugin, frames);
        };
        const auto sounds = [&] (const std::string& what) {
            double edge = 0.0;
            for (int block = 0; block < 4; ++block)
                edge = std::max (edge, render (InputEvents(), what));
            return edge;
        };
        // Ends the note; returns the largest step of the last block, once it has died away.
        const auto release = [&] (int16_t key, const std::string& what) {
            InputEvents off;
            off.add (noteEvent (CLAP_EVENT_NOTE_OFF, 0, key, 0.0));
            render (off, what);
            double edge = 0.0;
            for (int block = 0; block < 12; ++block)
                edge = render (InputEvents(), what);
            return edge;
        };

        uint32_t refused = 0;

        for (const auto& c : cases)
        {
            const std::string what = std::string (c.label) + (sysexOn ? ", sysex on" : ", sysex off");
            std::vector<uint8_t> message (c.size, 0x11);
            message.front() = 0xf0;
            message[c.endAt] = 0xf7;

            InputEvents in;
            in.add (sysexEvent (10, message.data(), (uint32_t) message.size()));
            in.add (noteEvent (CLAP_EVENT_NOTE_ON, 20, 60, 0.9));
            render (in, what);
            const double first = sounds (what);
            EXPECT_GT (first, 1.0e-3) << "the note in the block of the message is silent: " << what;
            const double gone = release (60, what);
            EXPECT_LT (gone, 0.01 * first) << what;

            InputEvents next;
            next.add (noteEvent (CLAP_EVENT_NOTE_ON, 0, 64, 0.9));
            render (next, what);
            const double second = sounds (what);
            EXPECT_GT (second, 1.0e-3) << "the next note is silent: " << what;
            release (64, what);

            if (! c.taken)
                ++refused;
            EXPECT_EQ (diagnostics->midi_events_dropped (plugin.plugin), refused) << what;
        }
    }
}

//==============================================================================
TEST (ClapAudioPath, StateStreamsLargerThanAnyStateAreRefusedEarly)
{
    PluginUnderTest plugin;
    ASSERT_TRUE (plugin.initialised);
    const auto before = plugin.saveState();
    auto* state = plugin.extension<clap_plugin_state> (CLAP_EXT_STATE);
    ASSERT_NE (state, nullptr);

    // Far more than the largest state (4 MB of preset document plus a little) could be.
    constexpr uint64_t enough = 5u * 1024u * 1024u;

    // Junk without end: refused once more bytes than a state can have have come.
    {
        CountingStream junk;
        const auto stream = junk.stream();
        EXPECT_FALSE (state->load (plugin.plugin, &stream));
        EXPECT_LT (junk.delivered, enough);
    }

    // A state whose header names 60 MB of text: refused on its first bytes.
    {
        CountingStream huge;
        huge.head = binaryXmlHeader (60u * 1024u * 1024u);
        huge.length = 60u * 1024u * 1024u + 9u;
        const auto stream = huge.stream();
        EXPECT_FALSE (state->load (plugin.plugin, &stream));
        EXPECT_LE (huge.delivered, 64u * 1024u);
    }

    // Nothing of it reached the processor, and a real state still loads.
    EXPECT_EQ (plugin.saveState(), before);
    EXPECT_TRUE (plugin.loadState (before));
}
