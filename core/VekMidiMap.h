// The MIDI-learn table: which parameter each of the 128 controller numbers drives, whether
// learning is on, whether the table is locked against presets, and the parameter that
// changed last (the one a controller is bound to while learning).
//
// The slots and the learn target are texts shared between the audio thread (controller
// dispatch), the thread that changes a parameter and the message thread (preset reading and
// writing). Every copy or assignment of one of them is made under mapLock and nothing else
// is done under it, so the audio thread waits at most for one reference-counted text copy.
// The accessors below do exactly that; code may also take mapLock itself.
#pragma once

#include <atomic>
#include <juce_core/juce_core.h>

class VekMidiMap
{
public:
    static constexpr int numSlots = 128;

    VekMidiMap();
    virtual ~VekMidiMap();

    // Slot c holds the ID of the parameter that controller c drives; empty = unassigned.
    juce::String slots[numSlots];
    // MIDI learn is on (non-host parameter "midilearn" >= 0.5).
    std::atomic<bool> midiLearn { false };
    // The map is locked against presets (non-host parameter "midilock" >= 0.5).
    std::atomic<bool> midiLock { false };
    // ID of the parameter that changed last.
    juce::String learnTarget;
    // Guards slots and learnTarget.
    mutable juce::SpinLock mapLock;

    // Copy of slot c under mapLock; empty for a controller number outside 0..127.
    juce::String getSlot (int controller) const;
    // Assigns slot c under mapLock; a controller number outside 0..127 is ignored.
    void setSlot (int controller, const juce::String& parameterId);
    // Empties all 128 slots (one slot per lock hold).
    void clearSlots();

    juce::String getLearnTarget() const;
    void setLearnTarget (const juce::String& parameterId);

private:
    JUCE_DECLARE_NON_COPYABLE (VekMidiMap)
};
