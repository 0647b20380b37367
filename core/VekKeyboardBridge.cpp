/*
 * Host notes are filtered on the audio thread into a fixed queue of three-byte messages, and the
 * 20 ms timer drains it into the keyboard state. The state's note callbacks forward only on-screen
 * key presses to the on-screen MIDI ring.
 */
#include "core/VekKeyboardBridge.h"

namespace
{
constexpr int displayPeriodMs = 20;
}

VekKeyboardBridge::VekKeyboardBridge (juce::MidiKeyboardState& keyboardState, VekOnScreenMidi& onScreenMidi)
    : state (keyboardState), onScreen (onScreenMidi)
{
    state.addListener (this);
    startTimer (displayPeriodMs);
}

VekKeyboardBridge::~VekKeyboardBridge()
{
    stopTimer();
    state.removeListener (this);
}

void VekKeyboardBridge::showHostNotes (const juce::MidiBuffer& block) noexcept
{
    for (const auto metadata : block)
    {
        if (metadata.numBytes != 3)
            continue;
        const auto status = metadata.data[0] & 0xF0;
        const bool note = status == 0x80 || status == 0x90;
        // Controller 123 is the MIDI all-notes-off message.
        const bool allNotesOff = status == 0xB0 && metadata.data[1] == 123;
        if (! note && ! allNotesOff)
            continue;
        ShortMessage message;
        std::copy (metadata.data, metadata.data + 3, message.bytes);
        // A full queue drops this message and the rest of the block.
        if (! hostNotes.push (message))
            return;
    }
}

void VekKeyboardBridge::showWaitingNotes()
{
    ShortMessage message;
    while (hostNotes.pop (message))
    {
        // The state calls the note handlers synchronously from processNextMidiEvent, and the flag
        // stops host notes from being posted back as on-screen presses.
        showingHostNotes = true;
        state.processNextMidiEvent (juce::MidiMessage (message.bytes, 3, 0.0));
        showingHostNotes = false;
    }
}

void VekKeyboardBridge::handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity)
{
    if (! showingHostNotes)
        onScreen.post (juce::MidiMessage::noteOn (midiChannel, midiNoteNumber, velocity));
}

void VekKeyboardBridge::handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity)
{
    if (! showingHostNotes)
        onScreen.post (juce::MidiMessage::noteOff (midiChannel, midiNoteNumber, velocity));
}
