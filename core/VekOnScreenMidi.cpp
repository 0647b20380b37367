#include "core/VekOnScreenMidi.h"

bool VekOnScreenMidi::post (const juce::MidiMessage& message)
{
    const int size = message.getRawDataSize();
    if (size < 1 || size > 3 || message.isSysEx())
        return false;

    const auto scope = fifo.write (1);
    if (scope.blockSize1 + scope.blockSize2 != 1)
        return false;

    auto& slot = ring[(size_t) (scope.blockSize1 == 1 ? scope.startIndex1 : scope.startIndex2)];
    std::copy (message.getRawData(), message.getRawData() + size, slot.bytes);
    slot.size = size;
    return true;
}

void VekOnScreenMidi::addTo (juce::MidiBuffer& block, int samplePosition)
{
    const auto scope = fifo.read (fifo.getNumReady());
    scope.forEach ([&] (int index) {
        const auto& slot = ring[(size_t) index];
        block.addEvent (slot.bytes, slot.size, samplePosition);
    });
}
