#pragma once

// What the arpeggiator needs of the voice pool. The voice manager implements
// it; VoiceT is the voice class whose started voice setNoteOn returns.
template <typename VoiceT>
class ArpVoiceManagerInterface
{
public:
    // Requests a reset of all voices (applied by safeResetByAudioThread).
    virtual void allNotesOff() = 0;
    // Performs a pending reset on the audio thread.
    virtual void safeResetByAudioThread() = 0;
    // Starts a note; key is the note number a later note-off names. Returns
    // the voice that took the note, or null.
    virtual VoiceT* setNoteOn (int channel, int note, int key, float velocity, bool mono) = 0;
    virtual void setNoteOff (int note) = 0;

protected:
    ~ArpVoiceManagerInterface() = default;
};
