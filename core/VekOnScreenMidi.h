// MIDI that the editor plays on the message thread for the next audio block, beyond what the
// keyboard state carries (notes): the on-screen MPE keyboard's per-note pitch bend, pressure and
// timbre. A fixed ring between one writer (the message thread) and one reader (the audio thread):
// neither ever waits, and when the ring is full the newest message is dropped.
#pragma once

#include <array>
#include <limits>

#include <juce_audio_basics/juce_audio_basics.h>

class VekOnScreenMidi
{
public:
    // Message thread. Takes channel messages of one to three bytes; false when the message is
    // longer or the ring is full.
    bool post (const juce::MidiMessage& message);

    // Audio thread. Moves the waiting messages into the block at the given sample, after the
    // events there, without walking the block and without taking it past capacityBytes (what
    // does not fit waits for the next block).
    void addTo (juce::MidiBuffer& block, int samplePosition, int capacityBytes = std::numeric_limits<int>::max());

    static constexpr int capacity = 512;

private:
    struct ShortMessage
    {
        juce::uint8 bytes[3] {};
        int size = 0;
    };

    // JUCE's FIFO keeps one slot free to tell full from empty.
    juce::AbstractFifo fifo { capacity + 1 };
    std::array<ShortMessage, capacity + 1> ring;
};
