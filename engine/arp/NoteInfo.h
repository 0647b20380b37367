#pragma once

#include <cstdint>

// One held key or one step of the arpeggio.
struct NoteInfo
{
    int32_t note = 0;        // the note to play (transposed for octave copies)
    int32_t sourceNote = 0;  // the key it comes from
    int32_t channel = 0;     // MIDI channel of the key
    float velocity = 0.0f;   // 0..1
};
