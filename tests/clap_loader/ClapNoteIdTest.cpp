// Notes addressed the CLAP way through the built VEK-Vorn.clap: by the id the host gave a note
// at its start, and with -1 in key, channel or port as a wildcard that matches every note.
#include <gtest/gtest.h>

#include "PluginUnderTest.h"
#include "support/ToneAnalysis.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace vekclap;

namespace
{
constexpr double rate = 48000.0;
constexpr uint32_t frames = 256;

// A note event with every part of its address given: note id, port, channel and key.
clap_event_note addressed (uint16_t type, uint32_t time, int32_t noteId, int16_t port, int16_t channel, int16_t key)
{
    auto event = noteEvent (type, time, key, type == CLAP_EVENT_NOTE_ON ? 0.8 : 0.0, channel);
    event.note_id = noteId;
    event.port_index = port;
    return event;
}

clap_id paramId (const PluginUnderTest& plugin, const char* name)
{
    clap_param_info info {};
    EXPECT_TRUE (plugin.findParam (name, info)) << name;
    return info.id;
}

// A plain tone whose pitch the zero crossings show (one oscillator, no modulation or effects),
// held at full level while the key is down and silent a few milliseconds after its release;
// twelve voices. With mpe set, MPE is on, which note expressions need.
bool startPlainTone (PluginUnderTest& plugin, bool mpe)
{
    if (! plugin.initialised || ! plugin.activate (rate, frames))
        return false;

    const std::pair<const char*, double> plain[] = {
        { "Chorus Switch", 0.0 }, { "FX Reverb Dry / Wet", 0.0 }, { "FX Delay Dry / Wet", 0.0 },
        { "DCO LFO Mod", 0.0 }, { "DCO ENV Mod", 0.0 }, { "DCO Noise", 0.0 }, { "DCO Sub Level", 0.0 },
        { "Unison Voices", 0.0 }, { "Portamento Time", 0.0 }, { "Arp Mode", 0.0 }, { "VCF LFO Mod", 0.0 },
        { "VCF ENV Mod", 0.0 }, { "VCF Cutoff", 0.6 }, { "VCF Resonance", 0.0 }, { "DCO After Mod", 0.0 },
        { "Attack Time", 0.0 }, { "Sustain Level", 1.0 }, { "Release Time", 0.0 }, { "VCA Level", 1.0 },
        { "Number of Voices", 11.0 }, { "No DC-Offset", 1.0 }, { "Mpe Enabled", mpe ? 1.0 : 0.0 },
    };
    InputEvents in;

    for (const auto& [name, value] : plain)
        in.add (paramEvent (0, paramId (plugin, name), value));

    OutputEvents ignored;
    return plugin.process (frames, in, ignored) == CLAP_PROCESS_CONTINUE;
}

// Plays the events (the first block gets them) and returns the left channel of `blocks` blocks;
// what the plug-in sends in the first block goes to sent.
std::vector<float> render (PluginUnderTest& plugin, const InputEvents& in, int blocks, OutputEvents* sent = nullptr)
{
    std::vector<float> output;

    for (int block = 0; block < blocks; ++block)
    {
        OutputEvents ignored;
        const InputEvents none;
        EXPECT_EQ (plugin.process (frames, block == 0 ? in : none, block == 0 && sent != nullptr ? *sent : ignored),
                   CLAP_PROCESS_CONTINUE);
        output.insert (output.end(), plugin.left.begin(), plugin.left.begin() + frames);
    }

    return output;
}

double peakOf (const std::vector<float>& samples)
{
    double p = 0.0;

    for (const auto s : samples)
        p = std::max (p, (double) std::abs (s));

    return p;
}

// The largest step between neighbouring samples: a sounding note moves the output from one
// sample to the next, while the slow tail that the master high-pass leaves after a release
// hardly does.
double edgeOf (const std::vector<float>& samples)
{
    double e = 0.0;

    for (size_t i = 1; i < samples.size(); ++i)
        e = std::max (e, (double) std::abs (samples[i] - samples[i - 1]));

    return e;
}

double frequencyOf (const std::vector<float>& samples)
{
    return vektest::zeroCrossingFrequency (samples, rate, 0);
}

double frequencyOfKey (int key)
{
    return 440.0 * std::pow (2.0, (key - 69) / 12.0);
}
} // namespace

//==============================================================================
TEST (ClapNoteIds, TuningExpressionReachesTheNotesItAddresses)
{
    // One note, key 69 on MIDI channel 2 (CLAP channel 1), started with note id 7; a +12
    // semitone tuning expression a few blocks later doubles its pitch wherever it addresses it.
    struct Case
    {
        const char* what;
        int32_t noteId;
        int16_t channel, key;
        double ratio;
    };
    const Case cases[] = {
        { "its note id alone", 7, -1, -1, 2.0 },
        { "its note id, channel and key", 7, 1, 69, 2.0 },
        { "its key and channel", -1, 1, 69, 2.0 },
        { "every note (full wildcard)", -1, -1, -1, 2.0 },
        { "every note of its channel", -1, 1, -1, 2.0 },
        { "an id that no note has", 8, -1, -1, 1.0 },
        { "every note of another channel", -1, 2, -1, 1.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PluginUnderTest plugin;
        ASSERT_TRUE (startPlainTone (plugin, true));

        InputEvents noteOn;
        noteOn.add (addressed (CLAP_EVENT_NOTE_ON, 0, 7, 0, 1, 69));
        render (plugin, noteOn, 4);

        auto expression = expressionEvent (10, CLAP_NOTE_EXPRESSION_TUNING, c.key, 12.0);
        expression.note_id = c.noteId;
        expression.channel = c.channel;
        expression.port_index = -1;
        InputEvents in;
        in.add (expression);
        render (plugin, in, 40); // the per-note bend settles

        const auto settled = render (plugin, {}, 40);
        EXPECT_GT (peakOf (settled), 1.0e-3) << "the note must still sound";
        EXPECT_NEAR (frequencyOf (settled) / frequencyOfKey (69), c.ratio, 0.01);
    }
}

TEST (ClapNoteIds, TuningByNoteIdMovesThatNoteAlone)
{
    // Two notes on member channels: key 69 (id 7) and key 64 (id 8). +12 semitones by id 7 alone
    // moves 440 Hz to 880 Hz and leaves key 64's 329.6 Hz where it was.
    PluginUnderTest plugin;
    ASSERT_TRUE (startPlainTone (plugin, true));

    InputEvents notesOn;
    notesOn.add (addressed (CLAP_EVENT_NOTE_ON, 0, 7, 0, 1, 69));
    notesOn.add (addressed (CLAP_EVENT_NOTE_ON, 0, 8, 0, 2, 64));
    render (plugin, notesOn, 4);

    auto expression = expressionEvent (10, CLAP_NOTE_EXPRESSION_TUNING, -1, 12.0);
    expression.note_id = 7;
    expression.channel = -1;
    expression.port_index = -1;
    InputEvents in;
    in.add (expression);
    render (plugin, in, 40);

    const auto settled = render (plugin, {}, 40);
    const auto level = [&settled] (double hz) { return vektest::toneAmplitude (settled, hz / rate, 0, settled.size()); };
    const auto other = level (frequencyOfKey (64));
    EXPECT_GT (level (880.0), 0.3 * other) << "the note of id 7 must have moved up an octave";
    EXPECT_LT (level (440.0), 0.05 * other) << "the note of id 7 must have left 440 Hz";
    EXPECT_GT (other, 0.5 * level (880.0)) << "the note of id 8 must not have moved";
    EXPECT_GT (other, 1.0e-3);
}

//==============================================================================
TEST (ClapNoteIds, NoteOffsAndChokesEndTheNotesTheyAddress)
{
    // Notes are held, then one note-off or choke comes with a wildcard somewhere in its address.
    // What it addresses ends; what it does not keeps sounding (here always key 67 alone, whose
    // pitch shows that it is the one left), or nothing is left. The MIDI that the plug-in passes
    // on to the host shows what the synthesizer was told: a note-off for each note ended, on the
    // note's own channel.
    struct Held
    {
        int32_t noteId;
        int16_t channel, key;
    };
    struct Case
    {
        const char* what;
        std::vector<Held> held;
        uint16_t type;
        int32_t noteId;
        int16_t port, channel, key;
        bool key67Left;
        bool mpe = false;
    };

    std::vector<Held> everyChannel;
    for (int16_t channel = 0; channel < 16; ++channel)
        everyChannel.push_back ({ 100 + channel, channel, (int16_t) (40 + 3 * channel) });

    const std::vector<Held> twoOnOneChannel { { 1, 0, 60 }, { 2, 0, 67 } };
    const std::vector<Held> twoChannels { { -1, 3, 60 }, { -1, 5, 67 } };
    const std::vector<Held> twoChannelsWithIds { { 11, 2, 60 }, { 12, 0, 67 } };

    const Case cases[] = {
        { "note-off by id alone", twoOnOneChannel, CLAP_EVENT_NOTE_OFF, 1, -1, -1, -1, true },
        { "choke by id alone", twoOnOneChannel, CLAP_EVENT_NOTE_CHOKE, 1, -1, -1, -1, true },
        { "note-off by id and port", twoOnOneChannel, CLAP_EVENT_NOTE_OFF, 1, 0, -1, -1, true },
        { "note-off by id and channel", twoChannelsWithIds, CLAP_EVENT_NOTE_OFF, 11, -1, 2, -1, true },
        { "note-off of every key of one channel", twoChannels, CLAP_EVENT_NOTE_OFF, -1, 0, 3, -1, true },
        { "note-off of one key on every channel", twoChannelsWithIds, CLAP_EVENT_NOTE_OFF, -1, -1, -1, 60, true },
        { "note-off by key and channel, no id", twoOnOneChannel, CLAP_EVENT_NOTE_OFF, -1, 0, 0, 60, true },
        { "full wildcard note-off, notes on channels 1 to 16", everyChannel, CLAP_EVENT_NOTE_OFF, -1, -1, -1, -1, false },
        { "full wildcard choke, notes on channels 1 to 16", everyChannel, CLAP_EVENT_NOTE_CHOKE, -1, -1, -1, -1, false },
        { "full wildcard note-off, MPE on", everyChannel, CLAP_EVENT_NOTE_OFF, -1, -1, -1, -1, false, true },
        { "full wildcard choke, MPE on", everyChannel, CLAP_EVENT_NOTE_CHOKE, -1, -1, -1, -1, false, true },
        { "note-off by id alone, MPE on", twoChannelsWithIds, CLAP_EVENT_NOTE_OFF, 11, -1, -1, -1, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PluginUnderTest plugin;
        ASSERT_TRUE (startPlainTone (plugin, c.mpe));

        InputEvents notesOn;
        for (const auto& note : c.held)
            notesOn.add (addressed (CLAP_EVENT_NOTE_ON, 0, note.noteId, 0, note.channel, note.key));
        const auto held = render (plugin, notesOn, 8);
        EXPECT_GT (peakOf (held), 1.0e-3) << "the notes must sound";

        InputEvents off;
        off.add (addressed (c.type, 10, c.noteId, c.port, c.channel, c.key));
        OutputEvents sent;
        render (plugin, off, 20, &sent); // the ended notes fall silent

        std::vector<std::pair<int, int>> told, ended;
        for (const auto& e : sent.events)
            if (e.header.type == CLAP_EVENT_MIDI && (e.midi.data[0] & 0xf0) != 0xf0)
                told.emplace_back (e.midi.data[0], e.midi.data[1]);
        for (const auto& note : c.held)
            if (! (c.key67Left && note.key == 67))
                ended.emplace_back (0x80 | note.channel, note.key);
        std::sort (told.begin(), told.end());
        std::sort (ended.begin(), ended.end());
        EXPECT_EQ (told, ended);

        const auto after = render (plugin, {}, 40);

        if (c.key67Left)
        {
            EXPECT_GT (edgeOf (after), 1.0e-3) << "a note it does not address was ended";
            EXPECT_NEAR (frequencyOf (after) / frequencyOfKey (67), 1.0, 0.01) << "the wrong note was ended";
        }
        else
        {
            EXPECT_LT (edgeOf (after), 1.0e-4) << "a note was left sounding (peak " << peakOf (after) << ")";
        }
    }
}

TEST (ClapNoteIds, NoteOffByAnIdThatNoNoteHasEndsNothing)
{
    PluginUnderTest plugin;
    ASSERT_TRUE (startPlainTone (plugin, false));

    InputEvents noteOn;
    noteOn.add (addressed (CLAP_EVENT_NOTE_ON, 0, 5, 0, 0, 67));
    render (plugin, noteOn, 8);

    // Another id, a port the plug-in does not have, and the note's own id after it has ended.
    InputEvents others;
    others.add (addressed (CLAP_EVENT_NOTE_OFF, 0, 6, -1, -1, -1));
    others.add (addressed (CLAP_EVENT_NOTE_OFF, 1, 5, 3, -1, -1));
    render (plugin, others, 20);
    const auto after = render (plugin, {}, 40);
    ASSERT_GT (edgeOf (after), 1.0e-3);
    EXPECT_NEAR (frequencyOf (after) / frequencyOfKey (67), 1.0, 0.01);

    // Its own id ends it; a new note on the same key is then not ended by that old id.
    InputEvents own;
    own.add (addressed (CLAP_EVENT_NOTE_OFF, 0, 5, -1, -1, -1));
    render (plugin, own, 20);
    EXPECT_LT (edgeOf (render (plugin, {}, 10)), 1.0e-4);

    InputEvents again;
    again.add (addressed (CLAP_EVENT_NOTE_ON, 0, 9, 0, 0, 67));
    again.add (addressed (CLAP_EVENT_NOTE_OFF, 20, 5, -1, -1, -1));
    render (plugin, again, 20);
    EXPECT_GT (edgeOf (render (plugin, {}, 10)), 1.0e-3) << "an id that ended must not end a later note";
}
