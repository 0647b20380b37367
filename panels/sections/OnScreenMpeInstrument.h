#pragma once
#include <juce_audio_basics/juce_audio_basics.h>

#include "core/VekOnScreenMidi.h"

// The instrument that the on-screen MPE keyboard plays.
//
// The processor's MPE instrument belongs to the audio thread: its callbacks start and stop the
// engine's voices. The on-screen keyboard runs on the message thread, so it plays this
// instrument instead, which keeps the notes for the keyboard's own drawing and channel
// assignment and hands every note-on and note-off, on its MPE member channel, to the
// processor's keyboard state, and each note's pitch bend, pressure and timbre (controller 74)
// to the processor's on-screen MIDI ring. The processor merges both into the next audio block,
// where its MPE instrument plays them on the audio thread like MPE from the host.
//
// It stays in MPE mode (one lower zone of 15 member channels) for its whole life: the keyboard
// that plays it is shown only while the processor is in MPE mode, and a layout change would
// make JUCE's keyboard schedule an unguarded asynchronous update that could outlive it.
class OnScreenMpeInstrument : public juce::MPEInstrument
{
public:
    OnScreenMpeInstrument (juce::MidiKeyboardState& keyboardState, VekOnScreenMidi& expression);
    ~OnScreenMpeInstrument() override;

    void noteOn (int midiChannel, int midiNoteNumber, juce::MPEValue velocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, juce::MPEValue velocity) override;
    void pitchbend (int midiChannel, juce::MPEValue value) override;
    void pressure (int midiChannel, juce::MPEValue value) override;
    void timbre (int midiChannel, juce::MPEValue value) override;

    // Releases every note still held, in this instrument and in the keyboard state (used when
    // the keyboard is hidden with a key down). Cheap when nothing is held.
    void releaseHeldNotes();

private:
    void sendNoteOffsForHeldNotes();

    juce::MidiKeyboardState& keyboardState;
    VekOnScreenMidi& expression;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnScreenMpeInstrument)
};
