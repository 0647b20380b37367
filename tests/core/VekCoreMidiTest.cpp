// MIDI through the processor: block processing and the per-sample dispatch, with a recording
// note sink in place of the engine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/Params.h"
#include "core/SysexHandler.h"
#include "core/VekCore.h"
#include "core/VekMidiBlock.h"
#include "core/VekMidiProcessorBase.h"
#include "support/FakePlayHead.h"
#include "support/HangGuard.h"

namespace
{
struct NoteEvent
{
    std::string kind; // "on" or "off"
    int channel = 0;
    int note = 0;
    float velocity = 0.0f;
    int sample = -1;

    bool operator== (const NoteEvent& o) const
    {
        return kind == o.kind && channel == o.channel && note == o.note && velocity == o.velocity && sample == o.sample;
    }
};

std::ostream& operator<< (std::ostream& os, const NoteEvent& e)
{
    return os << e.kind << " ch" << e.channel << " n" << e.note << " v" << e.velocity << " @" << e.sample;
}

struct RecordingNoteSink : VekMpeInterface
{
    void setNoteOn (int channel, int note, float velocity) override { events.push_back ({ "on", channel, note, velocity, currentSample }); }
    void setNoteOff (int note) override { events.push_back ({ "off", 0, note, 0.0f, currentSample }); }
    bool isMono() override { return false; }
    std::vector<NoteEvent> events;
    int currentSample = -1;
};

struct RecordingSelector : IProgramSelector
{
    void selectPresetByNumber (int program) override { programs.push_back (program); }
    std::vector<int> programs;
};

class VekCoreMidiTest : public testing::Test
{
protected:
    void SetUp() override
    {
        core.noteSink = &sink;
        core.getMidiProcessor().programSelector = &selector;
        core.setRateAndBufferSizeDetails (44100.0, blockSize);
    }

    void TearDown() override { core.getMidiProcessor().programSelector = nullptr; }

    // Dispatches a block sample by sample, as block processing does, noting the sample at
    // which each note reaches the sink.
    void dispatch (const juce::MidiBuffer& midi)
    {
        core.getMidiProcessor().startBlock (midi);
        for (int i = 0; i < blockSize; ++i)
        {
            sink.currentSample = i;
            core.processMidiPerSample (i);
        }
    }

    void dispatch (const juce::MidiMessage& m)
    {
        juce::MidiBuffer midi;
        midi.addEvent (m, 0);
        dispatch (midi);
    }

    float value (const char* id) { return params.getParameter (id)->getValue(); }

    void drain() { core.getMidiProcessor().timerCallback(); }

    static constexpr int blockSize = 64;
    VekCore core;
    Params& params = core.getParams();
    RecordingNoteSink sink;
    RecordingSelector selector;
};

juce::MidiMessage pitchBend (int channel, int lsb, int msb)
{
    return juce::MidiMessage ((juce::uint8) (0xE0 | (channel - 1)), (juce::uint8) lsb, (juce::uint8) msb);
}
} // namespace

TEST_F (VekCoreMidiTest, NotesReachTheSinkAtTheirSampleInBufferOrder)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 127), 0);
    midi.addEvent (juce::MidiMessage::noteOn (10, 64, (juce::uint8) 64), 17); // no channel filter
    midi.addEvent (juce::MidiMessage::noteOff (10, 64), 17);
    midi.addEvent (juce::MidiMessage::noteOn (2, 67, (juce::uint8) 0), 40);   // velocity 0 releases
    midi.addEvent (juce::MidiMessage::noteOn (1, 72, (juce::uint8) 1), blockSize + 5); // beyond the block
    dispatch (midi);

    const std::vector<NoteEvent> expected = {
        { "on", 1, 60, 127.0f * (1.0f / 127.0f), 0 },
        { "on", 10, 64, 64.0f * (1.0f / 127.0f), 17 },
        { "off", 0, 64, 0.0f, 17 },
        { "off", 0, 67, 0.0f, 40 },
    };
    EXPECT_EQ (sink.events, expected);
}

TEST_F (VekCoreMidiTest, MidiMovedParametersFollowTheTable)
{
    struct Case
    {
        const char* label;
        juce::MidiMessage message;
        const char* id;
        float expected;
    };
    const Case cases[] = {
        { "bend top", pitchBend (1, 0x7F, 0x7F), vek::paramPitchWheel, 1.0f },
        { "bend centre", pitchBend (3, 0, 0x40), vek::paramPitchWheel, 8192.0f * 6.103888e-05f },
        { "bend bottom", pitchBend (16, 0, 0), vek::paramPitchWheel, 0.0f },
        { "mod wheel", juce::MidiMessage::controllerEvent (5, 1, 100), vek::paramModulationWheel, 100.0f * (1.0f / 127.0f) },
        { "hold down", juce::MidiMessage::controllerEvent (1, 64, 64), vek::paramHold, 1.0f },
        { "hold up", juce::MidiMessage::controllerEvent (1, 64, 63), vek::paramHold, 0.0f },
    };
    for (const auto& c : cases)
    {
        dispatch (c.message);
        drain();
        EXPECT_NEAR (value (c.id), c.expected, 1.0e-6f) << c.label;
    }
    EXPECT_TRUE (sink.events.empty());
}

TEST_F (VekCoreMidiTest, RealtimeChangesAreQueuedAndOfflineChangesAreImmediate)
{
    dispatch (juce::MidiMessage::controllerEvent (1, 1, 127));
    EXPECT_EQ (value (vek::paramModulationWheel), 0.0f);
    dispatch (juce::MidiMessage::programChange (1, 12));
    EXPECT_TRUE (selector.programs.empty());
    drain();
    EXPECT_EQ (value (vek::paramModulationWheel), 1.0f);
    EXPECT_EQ (selector.programs, (std::vector<int> { 12 }));

    core.setNonRealtime (true);
    dispatch (juce::MidiMessage::controllerEvent (1, 1, 0));
    EXPECT_EQ (value (vek::paramModulationWheel), 0.0f);
    dispatch (juce::MidiMessage::programChange (16, 3));
    EXPECT_EQ (selector.programs, (std::vector<int> { 12, 3 }));
    core.setNonRealtime (false);
}

TEST_F (VekCoreMidiTest, MidiLearnBindsRebindsAndClears)
{
    auto& map = params.midiMap;
    map.midiLearn = true;
    map.setLearnTarget (vek::paramVcfCutoff);

    // Bind: the learning message itself already drives the parameter.
    dispatch (juce::MidiMessage::controllerEvent (1, 20, 100));
    EXPECT_EQ (map.getSlot (20), vek::paramVcfCutoff);
    drain();
    EXPECT_FLOAT_EQ (value (vek::paramVcfCutoff), 100.0f / 127.0f);

    // The target stays: a second controller binds to it too.
    dispatch (juce::MidiMessage::controllerEvent (1, 21, 10));
    EXPECT_EQ (map.getSlot (21), vek::paramVcfCutoff);
    EXPECT_EQ (map.getSlot (20), vek::paramVcfCutoff);

    // Rebind controller 20 to another target.
    map.setLearnTarget (vek::paramVcfResonance);
    dispatch (juce::MidiMessage::controllerEvent (1, 20, 127));
    EXPECT_EQ (map.getSlot (20), vek::paramVcfResonance);

    // With learning off the map still drives.
    map.midiLearn = false;
    dispatch (juce::MidiMessage::controllerEvent (1, 20, 0));
    drain();
    EXPECT_EQ (value (vek::paramVcfResonance), 0.0f);

    // Cleared slots drive nothing.
    map.clearSlots();
    dispatch (juce::MidiMessage::controllerEvent (1, 20, 127));
    drain();
    EXPECT_EQ (value (vek::paramVcfResonance), 0.0f);

    // A slot naming no parameter is ignored.
    map.setSlot (30, "NoSuchParameter");
    dispatch (juce::MidiMessage::controllerEvent (1, 30, 127));
    drain();
}

TEST_F (VekCoreMidiTest, CentredParametersTakeTheCentreAt64)
{
    const char* centred[] = { vek::paramSpecialPulseFineTune, vek::paramSpecialPulseDcoEnv, vek::paramSpecialPulseDcoLfo,
                              vek::paramFineTune, vek::paramEqBellGain };
    auto& map = params.midiMap;
    for (int i = 0; i < 5; ++i)
    {
        const int controller = 40 + i;
        map.setSlot (controller, centred[i]);
        dispatch (juce::MidiMessage::controllerEvent (1, controller, 64));
        drain();
        EXPECT_EQ (value (centred[i]), 0.5f) << centred[i];
        dispatch (juce::MidiMessage::controllerEvent (1, controller, 63));
        drain();
        EXPECT_FLOAT_EQ (value (centred[i]), 63.0f / 127.0f) << centred[i];
    }

    // Any other parameter takes 64/127.
    EXPECT_FLOAT_EQ (VekCore::controllerToParameterValue (vek::paramVcfCutoff, 64), 64.0f / 127.0f);
    EXPECT_EQ (VekCore::controllerToParameterValue (vek::paramEqBellGain, 64), 0.5f);
}

TEST_F (VekCoreMidiTest, LearnedModWheelDrivesBothTargets)
{
    params.midiMap.setSlot (1, vek::paramVcfCutoff);
    dispatch (juce::MidiMessage::controllerEvent (1, 1, 127));
    drain();
    EXPECT_EQ (value (vek::paramVcfCutoff), 1.0f);
    EXPECT_EQ (value (vek::paramModulationWheel), 1.0f);
}

//==============================================================================
// Block processing.

TEST_F (VekCoreMidiTest, FirstBlockTakesTheHostRate)
{
    core.setRateAndBufferSizeDetails (48000.0, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 8);
    core.processBlock (buffer, midi);
    EXPECT_EQ (core.getCurrentSampleRate(), 48000.0f);
    ASSERT_EQ (sink.events.size(), 1u);

    core.setRateAndBufferSizeDetails (44100.0, blockSize);
    core.processBlock (buffer, midi);
    EXPECT_EQ (core.getCurrentSampleRate(), 44100.0f);
}

TEST_F (VekCoreMidiTest, NoNoteIsLostAtOrPastTheBlockEndOrInABlockWithNothingToRenderInto)
{
    // Every event of a block reaches the engine: at or past the block's end it takes the last
    // sample, and a block without samples, or without the stereo pair to render into, still
    // handles its events (a lost note-off is a note that never ends).
    struct Case
    {
        const char* label;
        int channels;
        int samples;
        int noteOffAt;
    };
    const Case cases[] = {
        { "at the last sample", 2, blockSize, blockSize - 1 },
        { "at the block's end", 2, blockSize, blockSize },
        { "far past the end", 2, blockSize, 100000 },
        { "block without samples", 2, 0, 0 },
        { "block without samples, late", 2, 0, 9 },
        { "buffer without channels", 0, blockSize, 10 },
        { "one channel only", 1, blockSize, 10 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        sink.events.clear();
        juce::AudioBuffer<float> buffer (c.channels, c.samples);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::noteOff (1, 60), c.noteOffAt);
        core.processBlock (buffer, midi);

        ASSERT_EQ (sink.events.size(), 2u);
        EXPECT_EQ (sink.events[0].kind, "on");
        EXPECT_EQ (sink.events[1].kind, "off");
        EXPECT_EQ (midi.getNumEvents(), 2);
    }
}

TEST_F (VekCoreMidiTest, UnusableRatesGiveSilenceAndLeaveMidiUntouched)
{
    for (double rate : { 50.0, 0.0, 1.0e-300, std::nan (""), 99.0, 768001.0, 999000.0, 1536000.0 })
    {
        core.setRateAndBufferSizeDetails (rate, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.3f, blockSize);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        core.processBlock (buffer, midi);

        EXPECT_EQ (buffer.getMagnitude (0, blockSize), 0.0f) << rate;
        EXPECT_EQ (midi.getNumEvents(), 1) << rate;
        EXPECT_TRUE (sink.events.empty()) << rate;
        EXPECT_EQ (core.getCurrentSampleRate(), -1.0f) << rate;
    }

    core.setRateAndBufferSizeDetails (44100.0, blockSize);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    core.processBlock (buffer, midi);
    EXPECT_EQ (core.getCurrentSampleRate(), 44100.0f);
    EXPECT_EQ (sink.events.size(), 1u);
}

TEST_F (VekCoreMidiTest, OnScreenKeyboardNotesJoinTheBlock)
{
    core.getKeyboardState().noteOn (1, 62, 0.5f);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    core.processBlock (buffer, midi);

    ASSERT_EQ (sink.events.size(), 2u);
    EXPECT_EQ (sink.events[0].note, 60);
    EXPECT_EQ (sink.events[1].note, 62);
    EXPECT_EQ (midi.getNumEvents(), 2); // the host gets the keyboard's note back as well
    // The host's note shows on the keyboard once the message thread takes it.
    EXPECT_FALSE (core.getKeyboardState().isNoteOn (1, 60));
    core.keyboardBridge.showWaitingNotes();
    EXPECT_TRUE (core.getKeyboardState().isNoteOn (1, 60));
    EXPECT_TRUE (core.getKeyboardState().isNoteOn (1, 62));

    // Shown, not played: the next block does not get the host's note a second time.
    juce::MidiBuffer next;
    core.processBlock (buffer, next);
    EXPECT_EQ (sink.events.size(), 2u);
    EXPECT_TRUE (next.isEmpty());
}

// JUCE's MIDI buffer steps from event to event by the size plus 6 summed in 16 bits in the
// functions that place or count events: a system-exclusive message of 65,530 bytes steps by 0,
// 65,531 to 65,535 bytes by 1 to 5. A host buffer holding one (with a note after it, as a buffer
// filled without those functions can) gets through a block with the on-screen keyboard's note
// and outgoing system exclusive to add: the long message is left out of the block and of what
// the host gets back; every note plays.
TEST_F (VekCoreMidiTest, MessagesLongerThanAMidiBufferStepsOverAreLeftOut)
{
    params.getParameter (vek::paramSysexEnabled)->setValueNotifyingHost (1.0f);
    for (const int size : { 65529, 65530, 65531, 65532, 65533, 65534, 65535 })
    {
        sink.events.clear();
        std::vector<juce::uint8> message ((size_t) size, 0x11);
        message.front() = 0xF0;
        message.back() = 0xF7;
        const juce::uint8 noteOn[] { 0x90, 60, 100 }, secondOn[] { 0x90, 64, 100 };
        juce::MidiBuffer midi;
        midi.ensureSize (1 << 17);
        ASSERT_TRUE (VekMidiBlock::append (midi, noteOn, 3, 0, 1 << 17));
        midi.data.insertMultiple (midi.data.size(), 0, VekMidiBlock::storedBytes (size));
        auto* at = midi.data.end() - VekMidiBlock::storedBytes (size);
        const juce::int32 position = 0;
        const auto stored = (juce::uint16) size;
        std::memcpy (at, &position, 4);
        std::memcpy (at + 4, &stored, 2);
        std::memcpy (at + 6, message.data(), (size_t) size);
        ASSERT_TRUE (VekMidiBlock::append (midi, secondOn, 3, 10, 1 << 17));

        core.getKeyboardState().noteOn (1, 62, 0.5f);
        core.sysexHandler->pushParameterMessage (3, 40);
        juce::AudioBuffer<float> buffer (2, blockSize);
        vektest::mustReturn ("processBlock with " + std::to_string (size) + " bytes", [&] { core.processBlock (buffer, midi); });
        core.getKeyboardState().noteOff (1, 62, 0.0f);
        core.keyboardBridge.showWaitingNotes();

        std::vector<int> played;
        for (const auto& e : sink.events)
            if (e.kind == "on")
                played.push_back (e.note);
        EXPECT_EQ (played, (std::vector<int> { 60, 64, 62 })) << size;

        // The host's buffer: its notes, the keyboard's, the outgoing parameter message and the
        // long message only where a buffer steps over it.
        // JUCE's own count, which walks the buffer, agrees with its iterator.
        int sysex = 0, longest = 0, notes = 0, all = 0;
        for (const auto event : midi)
        {
            ++all;
            sysex += event.data[0] == 0xF0 ? 1 : 0;
            notes += (event.data[0] & 0xF0) == 0x90 ? 1 : 0;
            longest = std::max (longest, event.numBytes);
        }
        EXPECT_EQ (notes, 3) << size;
        EXPECT_EQ (sysex, size <= VekMidiBlock::largestEventBytes ? 2 : 1) << size;
        EXPECT_EQ (longest, size <= VekMidiBlock::largestEventBytes ? size : 10) << size;
        EXPECT_EQ (midi.getNumEvents(), all) << size;
    }
}

TEST_F (VekCoreMidiTest, HostTempoFollowsThePlayHead)
{
    vektest::FakePlayHead playHead;
    core.setPlayHead (&playHead);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    struct Step
    {
        const char* label;
        std::function<void()> setUp;
        float expectedBpm;
    };
    const Step steps[] = {
        { "stopped at 90", [&] { playHead.stop (90.0); }, 90.0f },
        { "stopped without tempo", [&] { playHead.stop ({}); }, 120.0f },
        { "playing at 100", [&] { playHead.play (100.0, 2.3); }, 100.0f },
        { "tempo change while playing", [&] { playHead.play (133.0, 4.0); }, 133.0f },
        { "playing without tempo", [&] { playHead.play ({}, 5.0); }, 120.0f },
        { "no position", [&] { playHead.removePosition(); }, 120.0f },
    };
    for (const auto& step : steps)
    {
        step.setUp();
        core.processBlock (buffer, midi);
        EXPECT_EQ (core.getHostBpm(), step.expectedBpm) << step.label;
    }

    core.setPlayHead (nullptr);
    playHead.stop (60.0);
    core.processBlock (buffer, midi);
    EXPECT_EQ (core.getHostBpm(), 120.0f);
}

TEST_F (VekCoreMidiTest, NoDispatchWithoutAStereoMainOutput)
{
    juce::AudioProcessor::BusesLayout mono;
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    EXPECT_FALSE (core.setBusesLayout (mono));

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    core.processBlock (buffer, midi);
    EXPECT_EQ (sink.events.size(), 1u); // the stereo layout stayed, so the note is dispatched
}
