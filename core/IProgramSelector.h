// Receiver of MIDI program changes: selects a preset by its program number. The engine
// implements it; the MIDI parameter queue calls it on the message thread (or on the audio
// thread while the host renders offline). No virtual destructor: never deleted through it.
#pragma once

class IProgramSelector
{
public:
    virtual void selectPresetByNumber (int program) = 0;

protected:
    ~IProgramSelector() = default;
};
