/*
 * Compares VekMpeInstrument with juce::MPEInstrument by playing the same steps into both. After
 * each step it checks that their recording listeners logged identical lines and that the playing
 * notes, the legacy flag and the zone layout match. Steps are MIDI messages or layout and
 * legacy-mode changes, built either as named hand-written cases or as long seeded random streams.
 * Two further tests use VekMpeInstrument alone: RPN messages reshaping the lower zone, and a note
 * store filled past its capacity, which must release its oldest notes in order and leave none
 * hanging.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/VekMpeInstrument.h"

namespace
{
// Writes every callback, with the whole note it carries, as one line.
struct RecordingListener final : juce::MPEInstrument::Listener
{
    // One string per callback in call order; tests compare the strings or search them.
    std::vector<std::string> calls;

    // Every field of the note goes into the line, so a difference in any 14-bit value, key state,
    // note-off velocity or total bend shows up as unequal strings. std::to_string prints the total
    // bend with six decimals.
    void record (const char* what, const juce::MPENote& n)
    {
        calls.push_back (std::string (what) + " id " + std::to_string (n.noteID) + " ch " + std::to_string (n.midiChannel)
                         + " key " + std::to_string (n.initialNote) + " vel " + std::to_string (n.noteOnVelocity.as14BitInt())
                         + " bend " + std::to_string (n.pitchbend.as14BitInt()) + " pressure "
                         + std::to_string (n.pressure.as14BitInt()) + " timbre " + std::to_string (n.timbre.as14BitInt())
                         + " initialTimbre " + std::to_string (n.initialTimbre.as14BitInt()) + " total "
                         + std::to_string (n.totalPitchbendInSemitones) + " state " + std::to_string ((int) n.keyState)
                         + " offVel " + std::to_string (n.noteOffVelocity.as14BitInt()));
    }

    void noteAdded (juce::MPENote n) override { record ("added", n); }
    void notePressureChanged (juce::MPENote n) override { record ("pressure", n); }
    void notePitchbendChanged (juce::MPENote n) override { record ("bend", n); }
    void noteTimbreChanged (juce::MPENote n) override { record ("timbre", n); }
    void noteKeyStateChanged (juce::MPENote n) override { record ("keyState", n); }
    void noteReleased (juce::MPENote n) override { record ("released", n); }
    // A layout change carries no note, so only the word is logged.
    void zoneLayoutChanged() override { calls.push_back ("layout"); }
};

// One step of a sequence: a MIDI message, or a change of layout or mode.
struct Step
{
    // Used only when onJuce is empty.
    juce::MidiMessage message;
    // The same change written twice because the two instruments have different types;
    // expectSameAsJuce runs both when onJuce is set.
    std::function<void (juce::MPEInstrument&)> onJuce;
    std::function<void (VekMpeInstrument&)> onOurs;
};

// A message step with no layout actions.
Step midi (const juce::MidiMessage& m) { return { m, {}, {} }; }

// Arguments go to setLowerZone in the same order. Each lambda captures its own copy of the layout,
// so the step can be played more than once.
Step lowerZone (int members, int perNoteRange, int masterRange)
{
    juce::MPEZoneLayout layout;
    layout.setLowerZone (members, perNoteRange, masterRange);
    return { {}, [layout] (juce::MPEInstrument& i) { i.setZoneLayout (layout); },
             [layout] (VekMpeInstrument& i) { i.setZoneLayout (layout); } };
}

// With no argument this is legacy mode with a bend range of 2.
Step legacy (int bendRange = 2)
{
    return { {}, [bendRange] (juce::MPEInstrument& i) { i.enableLegacyMode (bendRange); },
             [bendRange] (VekMpeInstrument& i) { i.enableLegacyMode (bendRange); } };
}

// Expands one RPN into its controller messages. The two false flags ask for an RPN rather than an
// NRPN, with a 7-bit value. In the cases below, parameter 0 sets a bend range and parameter 6 the
// zone's member count.
std::vector<Step> rpn (int channel, int parameter, int value)
{
    std::vector<Step> steps;
    for (const auto meta : juce::MidiRPNGenerator::generate (channel, parameter, value, false, false))
        steps.push_back (midi (meta.getMessage()));
    return steps;
}

using M = juce::MidiMessage;
using Sequence = std::vector<Step>;

// Concatenates the parts in the order given.
Sequence join (std::initializer_list<Sequence> parts)
{
    Sequence all;
    for (const auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());
    return all;
}

// Plays the sequence into JUCE's instrument and ours, each with a recording listener, and
// compares the calls of every step and the notes left playing after it.
void expectSameAsJuce (const Sequence& steps)
{
    juce::MPEInstrument theirs;
    VekMpeInstrument ours;
    RecordingListener theirCalls, ourCalls;
    theirs.addListener (&theirCalls);
    ours.setListener (&ourCalls);

    for (size_t s = 0; s < steps.size(); ++s)
    {
        const auto& step = steps[s];
        // Layout steps run both lambdas; steps from midi() have an empty onJuce.
        if (step.onJuce)
        {
            step.onJuce (theirs);
            step.onOurs (ours);
        }
        else
        {
            theirs.processNextMidiEvent (step.message);
            ours.processNextMidiEvent (step.message);
        }
        // On the first mismatch the ASSERT returns from this call, and the message names the step
        // index.
        ASSERT_EQ (ourCalls.calls, theirCalls.calls)
            << "after step " << s << (step.onJuce ? std::string (" (layout)") : " " + step.message.getDescription());
        // Emptying both logs makes the next step compare only its own calls.
        ourCalls.calls.clear();
        theirCalls.calls.clear();
        ASSERT_EQ (ours.getNumPlayingNotes(), theirs.getNumPlayingNotes()) << "after step " << s;
        // Notes are compared by index, so both instruments must keep their playing notes in the
        // same order, not only the same set.
        for (int i = 0; i < theirs.getNumPlayingNotes(); ++i)
        {
            ASSERT_EQ (ours.getNote (i).noteID, theirs.getNote (i).noteID) << "after step " << s;
            ASSERT_EQ (ours.getNote (i).keyState, theirs.getNote (i).keyState) << "after step " << s;
        }
        ASSERT_EQ (ours.isLegacyModeEnabled(), theirs.isLegacyModeEnabled());
        ASSERT_TRUE (ours.getZoneLayout() == theirs.getZoneLayout()) << "after step " << s;
    }
    // theirCalls is declared after theirs, so it is destroyed first; the listener is removed
    // before that.
    theirs.removeListener (&theirCalls);
}

struct Case
{
    const char* name;
    Sequence steps;
};

std::vector<Case> cases()
{
    // The product's zone: master on channel 1, 15 member channels on 2 to 16, per-note range 48
    // and master range 2.
    const auto zone = lowerZone (15, 48, 2);
    // Several sequences send a message twice in a row, such as the same wheel position, a second
    // note-off or the same master pressure, so the handling of repeats is compared too. A note on
    // with velocity 0, as on channel 3 below, is a note-off in MIDI.
    return {
        { "notes on member channels, the last note played takes the channel's expression",
          { zone, midi (M::noteOn (2, 60, (juce::uint8) 100)), midi (M::noteOn (3, 64, (juce::uint8) 90)),
            midi (M::noteOn (2, 67, (juce::uint8) 80)), midi (M::pitchWheel (2, 12000)),
            midi (M::channelPressureChange (2, 50)), midi (M::controllerEvent (2, 74, 20)),
            midi (M::pitchWheel (2, 12000)), // unchanged: no call
            midi (M::noteOff (2, 67, (juce::uint8) 30)), midi (M::pitchWheel (2, 3000)),
            midi (M::channelPressureChange (3, 70)), midi (M::noteOn (3, 64, (juce::uint8) 0)),
            midi (M::noteOff (2, 60)), midi (M::noteOff (2, 60)) } },
        { "expression before a note starts it there; a channel without keys down rests again",
          { zone, midi (M::pitchWheel (4, 4096)), midi (M::channelPressureChange (4, 99)),
            midi (M::controllerEvent (4, 74, 5)), midi (M::noteOn (4, 50, (juce::uint8) 64)),
            midi (M::noteOn (4, 52, (juce::uint8) 64)), midi (M::noteOff (4, 50)), midi (M::noteOff (4, 52)),
            midi (M::noteOn (4, 54, (juce::uint8) 64)) } },
        { "master bend adds to every note of the zone; master pressure and timbre set them",
          { zone, midi (M::noteOn (2, 60, (juce::uint8) 100)), midi (M::noteOn (1, 62, (juce::uint8) 100)),
            midi (M::pitchWheel (2, 10000)), midi (M::pitchWheel (1, 16383)), midi (M::pitchWheel (1, 16383)),
            midi (M::noteOn (5, 70, (juce::uint8) 100)), midi (M::channelPressureChange (1, 40)),
            midi (M::controllerEvent (1, 74, 100)), midi (M::channelPressureChange (1, 40)) } },
        { "sustain pedal on the master channel",
          { zone, midi (M::noteOn (2, 60, (juce::uint8) 100)), midi (M::controllerEvent (1, 64, 127)),
            midi (M::noteOn (3, 62, (juce::uint8) 100)), midi (M::noteOff (2, 60)), midi (M::noteOff (3, 62)),
            midi (M::noteOn (2, 60, (juce::uint8) 70)), midi (M::controllerEvent (1, 64, 0)),
            midi (M::noteOff (2, 60)), midi (M::controllerEvent (2, 64, 127)), // member channel: ignored
            midi (M::noteOn (2, 61, (juce::uint8) 70)), midi (M::noteOff (2, 61)) } },
        { "sostenuto holds only the notes already down",
          { zone, midi (M::noteOn (2, 60, (juce::uint8) 100)), midi (M::controllerEvent (1, 66, 127)),
            midi (M::noteOn (3, 62, (juce::uint8) 100)), midi (M::noteOff (2, 60)), midi (M::noteOff (3, 62)),
            midi (M::controllerEvent (1, 66, 0)) } },
        { "all notes off and reset all controllers end the zone's notes from the master channel only",
          { zone, midi (M::noteOn (2, 60, (juce::uint8) 100)), midi (M::noteOn (3, 62, (juce::uint8) 100)),
            midi (M::allNotesOff (3)), midi (M::allNotesOff (1)), midi (M::noteOn (2, 60, (juce::uint8) 100)),
            midi (M::controllerEvent (1, 121, 0)) } },
        { "poly aftertouch reaches notes on the master channel only",
          { zone, midi (M::noteOn (1, 60, (juce::uint8) 100)), midi (M::noteOn (2, 60, (juce::uint8) 100)),
            midi (M::aftertouchChange (2, 60, 80)), midi (M::aftertouchChange (1, 60, 80)),
            midi (M::aftertouchChange (1, 60, 80)) } },
        { "pressure and timbre with low bits",
          { zone, midi (M::noteOn (2, 60, (juce::uint8) 100)), midi (M::controllerEvent (2, 70, 33)),
            midi (M::controllerEvent (2, 102, 5)), midi (M::controllerEvent (2, 70, 33)),
            midi (M::controllerEvent (2, 106, 77)), midi (M::controllerEvent (2, 74, 12)) } },
        { "the same key again on its channel starts it anew",
          { zone, midi (M::noteOn (2, 60, (juce::uint8) 100)), midi (M::pitchWheel (2, 9000)),
            midi (M::noteOn (2, 60, (juce::uint8) 50)), midi (M::noteOn (3, 60, (juce::uint8) 50)) } },
        { "layout changes release every note",
          { zone, midi (M::noteOn (2, 60, (juce::uint8) 100)), midi (M::noteOn (3, 61, (juce::uint8) 100)),
            lowerZone (15, 48, 7), zone, zone, midi (M::noteOn (2, 60, (juce::uint8) 100)), legacy(), legacy(),
            zone } },
        { "zone and bend-range messages change the layout under playing notes",
          join ({ { zone, midi (M::noteOn (2, 60, (juce::uint8) 100)), midi (M::pitchWheel (1, 12000)) },
                  rpn (1, 0, 12), { midi (M::pitchWheel (1, 13000)) }, rpn (2, 0, 24),
                  { midi (M::pitchWheel (2, 1000)) }, rpn (1, 6, 7), { midi (M::noteOn (9, 70, (juce::uint8) 100)),
                  midi (M::noteOn (8, 71, (juce::uint8) 100)), midi (M::pitchWheel (1, 200)) },
                  rpn (16, 6, 3), { midi (M::noteOn (15, 72, (juce::uint8) 100)),
                  midi (M::pitchWheel (16, 16000)), midi (M::controllerEvent (16, 64, 127)),
                  midi (M::noteOff (15, 72)), midi (M::controllerEvent (16, 64, 0)) } }) },
        { "legacy mode: every channel its own, pedals per channel",
          { legacy (12), midi (M::noteOn (1, 60, (juce::uint8) 100)), midi (M::noteOn (1, 64, (juce::uint8) 100)),
            midi (M::noteOn (5, 67, (juce::uint8) 100)), midi (M::pitchWheel (1, 0)), midi (M::channelPressureChange (5, 9)),
            midi (M::controllerEvent (1, 64, 100)), midi (M::noteOff (1, 60)), midi (M::noteOff (5, 67)),
            midi (M::controllerEvent (1, 64, 0)), midi (M::noteOn (5, 67, (juce::uint8) 10)), midi (M::allNotesOff (5)),
            midi (M::aftertouchChange (1, 64, 3)), midi (M::controllerEvent (1, 121, 0)) } },
    };
}

// A long stream of everything the tracker reacts to, on a few keys of every channel, switching
// between the product's zone, a zone with master range 0, and legacy mode now and then.
Sequence randomSequence (unsigned seed)
{
    // A fixed seed replays the same stream on each run, and std::mt19937's output is fixed by the
    // standard. pick(n) gives 0 to n-1.
    std::mt19937 random (seed);
    auto pick = [&random] (int n) { return (int) (random() % (unsigned) n); };
    Sequence steps { lowerZone (15, 48, 2) };
    for (int i = 0; i < 3000; ++i)
    {
        // About one step in six goes to channel 1, the master channel, on top of the 1/16 share it
        // has among the rest.
        const int channel = pick (6) == 0 ? 1 : 1 + pick (16);
        // Only keys 48 to 53, so the same key on the same channel comes up again often.
        const int key = 48 + pick (6);
        // pick(14) gives 0 to 13: three in fourteen are note-ons and two note-offs; 13 falls to
        // default.
        switch (pick (14))
        {
            case 0: case 1: case 2: steps.push_back (midi (M::noteOn (channel, key, (juce::uint8) pick (128)))); break;
            case 3: case 4: steps.push_back (midi (M::noteOff (channel, key, (juce::uint8) pick (128)))); break;
            case 5: steps.push_back (midi (M::pitchWheel (channel, pick (16384)))); break;
            // Only 0, 40, 80 or 120, so a value often repeats the last one on its channel.
            case 6: steps.push_back (midi (M::channelPressureChange (channel, pick (4) * 40))); break;
            case 7: steps.push_back (midi (M::controllerEvent (channel, 74, pick (4) * 40))); break;
            case 8: steps.push_back (midi (M::aftertouchChange (channel, key, pick (4) * 40))); break;
            // Sustain (64) or sostenuto (66), off at 0 or on at 127.
            case 9: steps.push_back (midi (M::controllerEvent (channel, pick (2) == 0 ? 64 : 66, pick (2) * 127))); break;
            case 10: steps.push_back (midi (M::controllerEvent (channel, pick (2) == 0 ? 102 : 106, pick (128)))); break;
            // 121 resets all controllers and 123 ends all notes; only one draw in 20 sends one, so
            // notes build up between them.
            case 11: if (pick (20) == 0) steps.push_back (midi (M::controllerEvent (channel, pick (2) == 0 ? 121 : 123, 0))); break;
            case 12: if (pick (10) == 0) steps.push_back (midi (M::controllerEvent (channel, 70, pick (128)))); break;
            // One draw in 60 changes the layout: a third of these to legacy mode with range 2, the
            // rest to the product's zone with master range 0 or 5.
            default:
                if (pick (60) == 0)
                    steps.push_back (pick (3) == 0 ? legacy() : lowerZone (15, 48, pick (2) * 5));
                break;
        }
    }
    return steps;
}
} // namespace

TEST (VekMpeInstrument, CallsItsListenerAsJucesInstrumentDoes)
{
    // SCOPED_TRACE adds the case name to any failure. An ASSERT inside expectSameAsJuce ends only
    // that call, so later cases still run.
    for (const auto& c : cases())
    {
        SCOPED_TRACE (c.name);
        expectSameAsJuce (c.steps);
    }
}

TEST (VekMpeInstrument, CallsItsListenerAsJucesInstrumentDoesForLongRandomStreams)
{
    for (unsigned seed : { 1u, 2u, 3u })
    {
        SCOPED_TRACE (seed);
        expectSameAsJuce (randomSequence (seed));
    }
}

TEST (VekMpeInstrument, ZoneAndBendRangeMessagesChangeTheLayout)
{
    VekMpeInstrument instrument;
    juce::MPEZoneLayout layout;
    layout.setLowerZone (15, 48, 2);
    instrument.setZoneLayout (layout);
    // Member count first, then RPN 0 on master channel 1 for the master range and RPN 0 on member
    // channel 3 for the per-note range.
    for (const auto& step : join ({ rpn (1, 6, 7), rpn (1, 0, 12), rpn (3, 0, 24) }))
        instrument.processNextMidiEvent (step.message);
    const auto lower = instrument.getZoneLayout().getLowerZone();
    EXPECT_EQ (lower.numMemberChannels, 7);
    EXPECT_EQ (lower.masterPitchbendRange, 12);
    EXPECT_EQ (lower.perNotePitchbendRange, 24);
}

TEST (VekMpeInstrument, AFullStoreReleasesItsOldestNoteAndLosesNone)
{
    VekMpeInstrument instrument;
    RecordingListener calls;
    instrument.setListener (&calls);
    juce::MPEZoneLayout layout;
    layout.setLowerZone (15, 48, 2);
    instrument.setZoneLayout (layout);

    // The pedal holds every note: 16 channels of 128 keys are more than the store takes.
    instrument.processNextMidiEvent (M::controllerEvent (1, 64, 127));
    int added = 0;
    // Fills channel 2's keys, then channel 3's and so on, until capacity + 3 notes are in. The
    // last one added, channel 4 key 2, is number 258 counting from 0, which the checks below tie
    // to a capacity of 256.
    for (int channel = 2; channel <= 16; ++channel)
        for (int key = 0; key < 128 && added < VekMpeInstrument::capacity + 3; ++key, ++added)
        {
            instrument.processNextMidiEvent (M::noteOn (channel, key, (juce::uint8) 100));
            instrument.processNextMidiEvent (M::noteOff (channel, key));
        }
    ASSERT_EQ (instrument.getNumPlayingNotes(), VekMpeInstrument::capacity);

    // The three notes beyond the store released the three oldest, in their order.
    std::vector<int> released;
    // rfind at position 0 is a prefix test. The key follows " key ", which is five characters, and
    // stoi stops at the next space.
    for (const auto& call : calls.calls)
        if (call.rfind ("released", 0) == 0)
            released.push_back (std::stoi (call.substr (call.find (" key ") + 5)));
    EXPECT_EQ (released, (std::vector<int> { 0, 1, 2 }));
    // After three evictions the oldest note kept is channel 2 key 3.
    EXPECT_EQ (instrument.getNote (0).initialNote, 3);
    const auto newest = instrument.getNote (VekMpeInstrument::capacity - 1);
    EXPECT_EQ (newest.midiChannel, 4);
    EXPECT_EQ (newest.initialNote, 2);

    // Every note left ends with the pedal: nothing hangs.
    calls.calls.clear();
    instrument.processNextMidiEvent (M::controllerEvent (1, 64, 0));
    EXPECT_EQ (instrument.getNumPlayingNotes(), 0);
    // Pedal up ends every held note, with one released call each.
    EXPECT_EQ ((int) calls.calls.size(), VekMpeInstrument::capacity);
    // With nothing playing, index 0 gives a note that is not valid.
    EXPECT_FALSE (instrument.getNote (0).isValid());
}
