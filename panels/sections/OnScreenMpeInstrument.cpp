/*
 * Mirrors the on-screen MPE keyboard's playing into the processor. Each callback first updates the
 * base JUCE instrument's own note list. Note-ons and note-offs then go to the shared keyboard
 * state, and pitch bend, pressure and timbre go as MIDI messages to the expression ring. Held
 * notes are ended in the keyboard state by reading that list, so it must still hold them when the
 * note-offs go out.
 */
#include "panels/sections/OnScreenMpeInstrument.h"

OnScreenMpeInstrument::OnScreenMpeInstrument (juce::MidiKeyboardState& state, VekOnScreenMidi& expressionRing)
    : keyboardState (state),
      expression (expressionRing)
{
    juce::MPEZoneLayout layout;
    // One lower zone: 15 member channels, 48 semitones of per-note pitch bend and 2 on the master
    // channel.
    layout.setLowerZone (15, 48, 2);
    setZoneLayout (layout);
}

OnScreenMpeInstrument::~OnScreenMpeInstrument()
{
    // The keyboard that listened is gone by now; only the keyboard state must hear the ends.
    sendNoteOffsForHeldNotes();
}

void OnScreenMpeInstrument::noteOn (int midiChannel, int midiNoteNumber, juce::MPEValue velocity)
{
    juce::MPEInstrument::noteOn (midiChannel, midiNoteNumber, velocity);
    keyboardState.noteOn (midiChannel, midiNoteNumber, velocity.asUnsignedFloat());
}

void OnScreenMpeInstrument::noteOff (int midiChannel, int midiNoteNumber, juce::MPEValue velocity)
{
    juce::MPEInstrument::noteOff (midiChannel, midiNoteNumber, velocity);
    keyboardState.noteOff (midiChannel, midiNoteNumber, velocity.asUnsignedFloat());
}

void OnScreenMpeInstrument::pitchbend (int midiChannel, juce::MPEValue value)
{
    juce::MPEInstrument::pitchbend (midiChannel, value);
    expression.post (juce::MidiMessage::pitchWheel (midiChannel, value.as14BitInt()));
}

void OnScreenMpeInstrument::pressure (int midiChannel, juce::MPEValue value)
{
    juce::MPEInstrument::pressure (midiChannel, value);
    expression.post (juce::MidiMessage::channelPressureChange (midiChannel, value.as7BitInt()));
}

void OnScreenMpeInstrument::timbre (int midiChannel, juce::MPEValue value)
{
    juce::MPEInstrument::timbre (midiChannel, value);
    expression.post (juce::MidiMessage::controllerEvent (midiChannel, 74, value.as7BitInt()));
}

void OnScreenMpeInstrument::sendNoteOffsForHeldNotes()
{
    // Each note-off goes out on the note's channel and its initial note, so a bent note still ends
    // the key that started it.
    for (int i = getNumPlayingNotes(); --i >= 0;)
    {
        const auto note = getNote (i);
        if (note.isValid())
            keyboardState.noteOff (note.midiChannel, note.initialNote, 0.0f);
    }
}

void OnScreenMpeInstrument::releaseHeldNotes()
{
    if (getNumPlayingNotes() == 0)
        return;
    sendNoteOffsForHeldNotes();
    // Note-offs come first, because releaseAllNotes empties the list they are read from.
    releaseAllNotes();
}
