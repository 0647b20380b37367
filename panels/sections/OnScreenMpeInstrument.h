#pragma once
#include <juce_audio_basics/juce_audio_basics.h>

// The instrument that the on-screen MPE keyboard plays.
//
// The processor's MPE instrument belongs to the audio thread: its callbacks start and stop the
// engine's voices. The on-screen keyboard runs on the message thread, so it plays this
// instrument instead, which keeps the notes for the keyboard's own drawing and channel
// assignment and hands every note-on and note-off, on its MPE member channel, to the
// processor's keyboard state. The processor merges those into the next audio block, where
// the processor's MPE instrument starts the notes on the audio thread like notes from the host.
//
// It stays in MPE mode (one lower zone of 15 member channels) for its whole life: the keyboard
// that plays it is shown only while the processor is in MPE mode, and a layout change would
// make JUCE's keyboard schedule an unguarded asynchronous update that could outlive it.
class OnScreenMpeInstrument : public juce::MPEInstrument
{
public:
    explicit OnScreenMpeInstrument (juce::MidiKeyboardState& keyboardState);
    ~OnScreenMpeInstrument() override;

    void noteOn (int midiChannel, int midiNoteNumber, juce::MPEValue velocity) override;
    void noteOff (int midiChannel, int midiNoteNumber, juce::MPEValue velocity) override;

    // Releases every note still held, in this instrument and in the keyboard state (used when
    // the keyboard is hidden with a key down). Cheap when nothing is held.
    void releaseHeldNotes();

private:
    void sendNoteOffsForHeldNotes();

    juce::MidiKeyboardState& keyboardState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OnScreenMpeInstrument)
};
