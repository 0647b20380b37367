// The MIDI services as the processor wires them: MPE switching and CLAP note expressions,
// system exclusive in through the MIDI dispatch and out at sample 0 of the next block.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/Params.h"
#include "core/SysexHandler.h"
#include "core/VekConstants.h"
#include "core/VekCore.h"
#include "core/VekMpeProcessor.h"

namespace
{
// Every block in these tests holds 64 samples; render builds its buffer from this, and SetUp
// reports it to the core.
constexpr int blockSize = 64;

// A CLAP 1.2 note-expression event (40 bytes).
struct NoteExpressionEvent
{
    // Zeroed bytes leave the time, flags, note id, port and channel at 0. alignas (8) keeps the
    // double at offset 32 and the header cast aligned.
    alignas (8) unsigned char bytes[40] {};

    // Fills the fields of CLAP's note-expression layout: size at 0, event space and type at 8 and
    // 10, expression id at 16, key at 28, value at 32.
    NoteExpressionEvent (int32_t expressionId, int16_t key, double value)
    {
        const uint32_t size = sizeof (bytes);
        const uint16_t space = 0, type = 4;
        std::memcpy (bytes + 0, &size, 4);
        std::memcpy (bytes + 8, &space, 2);
        std::memcpy (bytes + 10, &type, 2);
        std::memcpy (bytes + 16, &expressionId, 4);
        std::memcpy (bytes + 28, &key, 2);
        std::memcpy (bytes + 32, &value, 8);
    }
    const clap_event_header* header() const { return reinterpret_cast<const clap_event_header*> (bytes); }
};

class VekCoreMidiServicesTest : public testing::Test
{
protected:
    // Only tells the core the rate and block size, without prepareToPlay; the first processBlock
    // is what applies them.
    void SetUp() override { core.setRateAndBufferSizeDetails (48000.0, blockSize); }

    // The MIDI buffer is in and out: processBlock reads the host's events from it and may add
    // outgoing messages to it.
    void render (juce::MidiBuffer& midi)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        core.processBlock (buffer, midi);
    }
    void render()
    {
        juce::MidiBuffer midi;
        render (midi);
    }
    // Takes a plain value, converts it with the parameter's own range and notifies the host. The
    // core sees the change only in its next block.
    void setPlain (const char* id, float plain)
    {
        auto* parameter = core.getParams().getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    VekCore core;
};
} // namespace

TEST_F (VekCoreMidiServicesTest, ServicesExistAndTheFirstBlockTunesTheMpeRecords)
{
    ASSERT_NE (core.sysexHandler, nullptr);
    ASSERT_NE (core.mpeProcessor, nullptr);
    // Before any block, the note records still carry the rate they were built with.
    EXPECT_FLOAT_EQ (core.mpeProcessor->noteRecords[60].pressureRamp.sampleRate, 100.0f);
    render();
    EXPECT_FLOAT_EQ (core.mpeProcessor->noteRecords[60].pressureRamp.sampleRate, 48000.0f);
}

TEST_F (VekCoreMidiServicesTest, MpeSwitchAndClapNoteExpressions)
{
    setPlain (vek::paramBenderRange, 5.0f);
    setPlain (vek::paramMpeEnabled, 1.0f);
    EXPECT_FALSE (core.mpeProcessor->isMpeOn()); // carried out by the next block
    render();
    ASSERT_TRUE (core.mpeProcessor->isMpeOn());
    EXPECT_EQ (core.mpeProcessor->instrument.getZoneLayout().getLowerZone().masterPitchbendRange, 5);

    auto& record = core.mpeProcessor->noteRecords[64];
    // With MPE on, expressions for a concrete key go to that key's record; the three that are kept
    // set the bend, timbre and pressure targets.
    core.handleDirectEvent (NoteExpressionEvent (2, 64, -3.5).header(), 0); // tuning
    core.handleDirectEvent (NoteExpressionEvent (5, 64, 1.0).header(), 0);  // brightness
    core.handleDirectEvent (NoteExpressionEvent (6, 64, 1.0).header(), 0);  // pressure
    core.handleDirectEvent (NoteExpressionEvent (6, -1, 0.2).header(), 0);  // wildcard key: ignored
    core.handleDirectEvent (NoteExpressionEvent (0, 64, 2.0).header(), 0);  // volume: ignored
    EXPECT_FLOAT_EQ (record.noteBendTarget, -3.5f);
    EXPECT_FLOAT_EQ (record.timbreTarget, 0.5f);
    EXPECT_FLOAT_EQ (record.pressureTarget, 1.0f);

    // The settings dialog's switch goes through the parameter, so host and listeners hear it.
    core.mpeProcessor->switchCallback (false);
    // The parameter changes at once, but the MPE processor still follows the old setting until the
    // next render.
    EXPECT_FLOAT_EQ (core.getParams().getParameter (vek::paramMpeEnabled)->getValue(), 0.0f);
    render();
    EXPECT_FALSE (core.mpeProcessor->isMpeOn());
    // With MPE off, tuning expressions are dropped, so the target keeps the -3.5 from earlier.
    core.handleDirectEvent (NoteExpressionEvent (2, 64, 7.0).header(), 0);
    EXPECT_FLOAT_EQ (record.noteBendTarget, -3.5f);
}

TEST_F (VekCoreMidiServicesTest, SysexInOnlyWhileEnabledAndOutAtSampleZero)
{
    const juce::uint8 cutoff64[] = { 0xF0, 0x41, 0x36, 0x00, 0x23, 0x20, 0x01, 0x10, 0x40, 0xF7 };
    auto* cutoff = core.getParams().getParameter (vek::paramVcfCutoff);
    cutoff->setValueNotifyingHost (0.0f);

    juce::MidiBuffer midi;
    midi.addEvent (cutoff64, (int) sizeof (cutoff64), 10);
    render (midi);
    EXPECT_FLOAT_EQ (cutoff->getValue(), 0.0f); // sysexEnabled off: dropped

    // Switching the parameter on takes effect in the following render, so the same buffer is now
    // applied.
    setPlain (vek::paramSysexEnabled, 1.0f);
    render (midi);
    EXPECT_FLOAT_EQ (cutoff->getValue(), 64.0f / 127.0f);

    // An outgoing message waits for the next block and leaves at its sample 0, after what the
    // host sent is kept.
    core.sysexHandler->pushOutgoing (SysexHandler::makeParameterMessage (0, 2));
    juce::MidiBuffer next;
    next.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 5);
    render (next);
    std::vector<std::pair<int, std::vector<juce::uint8>>> events;
    for (const auto metadata : next)
        events.push_back ({ metadata.samplePosition,
                            { metadata.data, metadata.data + metadata.numBytes } });
    // Two events in buffer order: the queued message at sample 0, and the host's note still at
    // sample 5.
    ASSERT_EQ (events.size(), 2u);
    EXPECT_EQ (events[0].first, 0);
    EXPECT_EQ (events[0].second, (std::vector<juce::uint8> { 0xF0, 0x41, 0x36, 0x00, 0x23, 0x20, 0x01, 0x00, 0x02, 0xF7 }));
    EXPECT_EQ (events[1].first, 5);
}
