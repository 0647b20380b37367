// Connects the editor's on-screen keyboard state (juce::MidiKeyboardState, a message-thread
// object guarded by a lock of its own) with the audio thread without the audio thread ever
// taking that lock:
// - keys pressed on screen (the state's listener calls, on the message thread) are posted to
//   the on-screen MIDI ring that block processing merges into the next block;
// - notes that arrive from the host are handed back through a fixed queue and shown on the
//   keyboard by a message-thread timer.
#pragma once

#include <atomic>

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include "core/FixedQueue.h"
#include "core/VekOnScreenMidi.h"

class VekKeyboardBridge : private juce::MidiKeyboardState::Listener,
                          private juce::Timer
{
public:
    VekKeyboardBridge (juce::MidiKeyboardState& state, VekOnScreenMidi& onScreenMidi);
    ~VekKeyboardBridge() override;

    // Audio thread: notes on and off and all-notes-off of the host's block, for the keyboard's
    // display. Everything else is ignored; when the queue is full the rest of the block is not
    // shown.
    void showHostNotes (const juce::MidiBuffer& block) noexcept;

    // Message thread: shows the host notes waiting now (the timer does it every 20 ms).
    void showWaitingNotes();

    static constexpr size_t queueSize = 1024;

private:
    struct ShortMessage
    {
        juce::uint8 bytes[3] {};
    };

    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void timerCallback() override { showWaitingNotes(); }

    juce::MidiKeyboardState& state;
    VekOnScreenMidi& onScreen;
    FixedQueue<ShortMessage> hostNotes { queueSize };
    // Set while host notes are shown, so the listener does not play them a second time.
    bool showingHostNotes = false;

    JUCE_DECLARE_NON_COPYABLE (VekKeyboardBridge)
};
