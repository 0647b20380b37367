/*
 * Carries short MIDI messages from the message thread to the audio thread through a one-writer,
 * one-reader ring, kept in order.
 */
#include "core/VekOnScreenMidi.h"

#include "core/VekMidiBlock.h"

bool VekOnScreenMidi::post (const juce::MidiMessage& message)
{
    const int size = message.getRawDataSize();
    if (size < 1 || size > 3 || message.isSysEx())
        return false;

    // When the ring is full both sizes are 0 and the message is dropped. The scope publishes the
    // slot only as it ends, after the bytes and the size are stored.
    const auto scope = fifo.write (1);
    if (scope.blockSize1 + scope.blockSize2 != 1)
        return false;

    auto& slot = ring[(size_t) (scope.blockSize1 == 1 ? scope.startIndex1 : scope.startIndex2)];
    std::copy (message.getRawData(), message.getRawData() + size, slot.bytes);
    slot.size = size;
    return true;
}

void VekOnScreenMidi::addTo (juce::MidiBuffer& block, int samplePosition, int capacityBytes)
{
    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifo.prepareToRead (fifo.getNumReady(), start1, size1, start2, size2);

    int offset = VekMidiBlock::offsetAfter (block, samplePosition);
    int taken = 0;
    const auto take = [&] (int start, int size) {
        for (int index = start; index < start + size; ++index)
        {
            const auto& slot = ring[(size_t) index];
            if (! VekMidiBlock::insertAt (block, offset, slot.bytes, slot.size, samplePosition, capacityBytes))
                return false;
            offset += VekMidiBlock::storedBytes (slot.size);
            ++taken;
        }
        return true;
    };

    // The second half is tried only if all of the first fit. finishedRead frees just what was
    // taken, so the rest waits, in order, for the next block.
    if (take (start1, size1))
        take (start2, size2);

    fifo.finishedRead (taken);
}
