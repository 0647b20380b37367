/*
 * Exercises VekMidiProcessorBase inside a whole VekCore. It covers host parameter changes that are
 * either set at once or queued for timerCallback, program changes queued for an IProgramSelector,
 * and the cursor that walks a MidiBuffer block. The fixture holds the core's Params and MIDI
 * processor by reference and uses the pitch-wheel parameter as its probe, so each test reads what
 * the processor wrote there. Tests that install a local selector set programSelector back to null
 * before that selector goes out of scope.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/Params.h"
#include "core/VekCore.h"
#include "core/VekMidiProcessorBase.h"

namespace
{
// Test selector that logs each program number together with the pitch wheel value at that moment;
// -1 means no wheel was given.
struct RecordingSelector : IProgramSelector
{
    void selectPresetByNumber (int program) override
    {
        programs.push_back (program);
        // What the pitch wheel reads when the preset is selected: parameters go first.
        wheelAtSelection.push_back (wheel != nullptr ? wheel->getValue() : -1.0f);
    }
    std::vector<int> programs;
    std::vector<float> wheelAtSelection;
    juce::RangedAudioParameter* wheel = nullptr;
};

class VekMidiProcessorBaseTest : public testing::Test
{
protected:
    VekCore core;
    Params& params = core.getParams();
    VekMidiProcessorBase& midi = core.getMidiProcessor();
    // The probe parameter; the first test shows it starts at 0.5.
    juce::RangedAudioParameter* wheel = params.getParameter (vek::paramPitchWheel);
};
} // namespace

TEST_F (VekMidiProcessorBaseTest, DeferredChangesWaitForTheTimerAndKeepTheirOrder)
{
    // Queues 1001 changes from 0.0 to 1.0; after the drain the wheel holds 1.0, the last value
    // pushed.
    for (int i = 0; i <= 1000; ++i)
        midi.notifyHostAboutParameterChange (vek::paramPitchWheel, (float) i / 1000.0f, true);
    EXPECT_FLOAT_EQ (wheel->getValue(), 0.5f); // untouched until the message thread drains

    midi.timerCallback();
    EXPECT_FLOAT_EQ (wheel->getValue(), 1.0f);

    // One timerCallback leaves the queue empty, so a tick drains every entry and not one per call.
    VekMidiProcessorBase::ParamAndValue left;
    EXPECT_FALSE (midi.parameterQueue.pop (left));
}

TEST_F (VekMidiProcessorBaseTest, ImmediateChangesAreSetOnTheCallingThread)
{
    // false sets the value at once, so nothing reaches the queue.
    midi.notifyHostAboutParameterChange (vek::paramPitchWheel, 0.25f, false);
    EXPECT_FLOAT_EQ (wheel->getValue(), 0.25f);
    VekMidiProcessorBase::ParamAndValue queued;
    EXPECT_FALSE (midi.parameterQueue.pop (queued));
}

TEST_F (VekMidiProcessorBaseTest, ParametersOfATickComeBeforeProgramChanges)
{
    RecordingSelector selector;
    selector.wheel = wheel;
    midi.programSelector = &selector;

    // Program 7 is queued before the wheel change and 3 after it. The selector still sees the
    // wheel at 0.75 when it selects 7, so a tick applies all queued parameters before any program
    // change.
    midi.notifyProgramChange (7, true);
    midi.notifyHostAboutParameterChange (vek::paramPitchWheel, 0.75f, true);
    midi.notifyProgramChange (3, true);
    EXPECT_TRUE (selector.programs.empty());

    midi.timerCallback();
    EXPECT_EQ (selector.programs, (std::vector<int> { 7, 3 }));
    EXPECT_FLOAT_EQ (selector.wheelAtSelection.front(), 0.75f);
    midi.programSelector = nullptr;
}

TEST_F (VekMidiProcessorBaseTest, ProgramChangesWithoutSelectorAreDropped)
{
    // With no selector, even a deferred program change is not queued, so a selector installed
    // later never receives it.
    midi.programSelector = nullptr;
    midi.notifyProgramChange (5, true);
    int program = -1;
    EXPECT_FALSE (midi.programQueue.pop (program));

    RecordingSelector selector;
    midi.programSelector = &selector;
    // false calls the selector at once.
    midi.notifyProgramChange (9, false);
    EXPECT_EQ (selector.programs, (std::vector<int> { 9 }));
    midi.programSelector = nullptr;
}

TEST_F (VekMidiProcessorBaseTest, CursorWalksTheBlockInBufferOrder)
{
    juce::MidiBuffer buffer;
    // Two events share sample position 3; the cursor gives them in insertion order, note on first.
    buffer.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 3);
    buffer.addEvent (juce::MidiMessage::noteOff (1, 60), 3);
    buffer.addEvent (juce::MidiMessage::programChange (1, 2), 9);

    midi.startBlock (buffer);
    ASSERT_TRUE (midi.hasNextEvent);
    EXPECT_EQ (midi.nextSamplePosition, 3);
    EXPECT_TRUE (midi.nextMessage().isNoteOn());
    midi.advance();
    EXPECT_TRUE (midi.nextMessage().isNoteOff());
    midi.advance();
    EXPECT_EQ (midi.nextSamplePosition, 9);
    // Stepping past the last event clears hasNextEvent; an empty block starts with it cleared.
    midi.advance();
    EXPECT_FALSE (midi.hasNextEvent);

    const juce::MidiBuffer empty;
    midi.startBlock (empty);
    EXPECT_FALSE (midi.hasNextEvent);
}

TEST_F (VekMidiProcessorBaseTest, CursorKeepsLongSystemExclusiveMessagesWhole)
{
    // Long messages live on the heap: each one the cursor moves past is released (the
    // sanitizer run's leak check sees any that is not) and each one it holds is whole.
    const juce::uint8 shortBody[] { 0x41, 0x36, 0x00, 0x23, 0x20, 0x01, 0x05, 0x40 };
    std::vector<juce::uint8> longBody (300, 0x11);
    juce::MidiBuffer buffer;
    buffer.addEvent (juce::MidiMessage::createSysExMessage (longBody.data(), (int) longBody.size()), 0);
    buffer.addEvent (juce::MidiMessage::createSysExMessage (shortBody, (int) sizeof (shortBody)), 1);
    buffer.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 2);
    buffer.addEvent (juce::MidiMessage::createSysExMessage (longBody.data(), 20), 3);

    // Raw sizes include the F0 and F7 bytes that createSysExMessage adds: 300 data bytes give 302,
    // 8 give 10 and 20 give 22. A note on is 3 bytes.
    const int sizes[] { 302, 10, 3, 22 };
    midi.startBlock (buffer);
    for (int expected : sizes)
    {
        ASSERT_TRUE (midi.hasNextEvent);
        EXPECT_EQ (midi.nextMessage().getRawDataSize(), expected);
        midi.advance();
    }
    EXPECT_FALSE (midi.hasNextEvent);
    const juce::MidiBuffer empty;
    // Restarting on the same buffer puts the 302-byte message under the cursor again. Switching to
    // an empty block must then let it go.
    midi.startBlock (buffer);
    midi.startBlock (empty);
}
