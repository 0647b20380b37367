#include "core/VekMidiMap.h"

VekMidiMap::VekMidiMap() = default;

VekMidiMap::~VekMidiMap() = default;

juce::String VekMidiMap::getSlot (int controller) const
{
    if (controller < 0 || controller >= numSlots)
        return {};

    const juce::SpinLock::ScopedLockType lock (mapLock);
    return slots[controller];
}

void VekMidiMap::setSlot (int controller, const juce::String& parameterId)
{
    if (controller < 0 || controller >= numSlots)
        return;

    // Swap under the lock and let the displaced text go after it, so the lock covers
    // pointer moves only and never a free.
    juce::String incoming (parameterId);
    {
        const juce::SpinLock::ScopedLockType lock (mapLock);
        slots[controller].swapWith (incoming);
    }
}

void VekMidiMap::clearSlots()
{
    for (int c = 0; c < numSlots; ++c)
        setSlot (c, {});
}

juce::String VekMidiMap::getLearnTarget() const
{
    const juce::SpinLock::ScopedLockType lock (mapLock);
    return learnTarget;
}

void VekMidiMap::setLearnTarget (const juce::String& parameterId)
{
    juce::String incoming (parameterId);
    {
        const juce::SpinLock::ScopedLockType lock (mapLock);
        learnTarget.swapWith (incoming);
    }
}
