// The note sink that MIDI dispatch and the MPE processor drive: note on, note off and the
// mono query. Implemented by the engine (which forwards to the arpeggiator or the voice
// manager) and by the voice manager itself.
#pragma once

class VekMpeInterface
{
public:
    virtual ~VekMpeInterface() = default;

    // channel 1 to 16, note 0 to 127, velocity 0 to 1.
    virtual void setNoteOn (int channel, int note, float velocity) = 0;
    virtual void setNoteOff (int note) = 0;
    virtual bool isMono() = 0;
};
