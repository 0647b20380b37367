// The processor's MIDI-side helper.
//
// - The event cursor over the current block's MIDI buffer, shared by block processing (which
//   sets it up) and the per-sample dispatch (which advances it). Audio thread only.
// - Two hand-over queues from the audio thread to the message thread: parameter changes caused
//   by MIDI (pitch wheel, modulation wheel, hold, learned controllers) and program changes.
// - A 20 ms message-thread timer that drains both: all queued parameter changes of a tick go to
//   the host first (with notification), then the queued program changes select presets.
//
// While the host renders offline nothing is queued: the changes are made at once on the
// calling thread, so a bounce hears them at the right sample.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "core/IProgramSelector.h"
#include "core/ITreeStateWrapper.h"
#include "core/LockFreeQueue.h"

class VekMidiProcessorBase : public juce::Timer
{
public:
    struct ParamAndValue
    {
        juce::String id;
        float value = 0.0f; // normalised 0..1
    };

    explicit VekMidiProcessorBase (ITreeStateWrapper& parameters);
    ~VekMidiProcessorBase() override;

    void timerCallback() override;

    // Sets the parameter with the host told: queued for the message thread when deferred,
    // else at once on the calling thread. id must name an existing parameter.
    void notifyHostAboutParameterChange (const juce::String& id, float value, bool deferred);

    // A MIDI program change: queued when deferred, else the selector is called at once.
    // Dropped while no selector is set.
    void notifyProgramChange (int program, bool deferred);

    // Event cursor. startBlock points it at the first event of midi (which must outlive the
    // block's dispatch); advance moves to the next event.
    void startBlock (const juce::MidiBuffer& midi);
    void advance();

    bool hasNextEvent = false;
    int nextSamplePosition = 0;
    juce::MidiMessage nextMessage;
    // JUCE 7 deprecates MidiBuffer::Iterator; the cursor is the buffer's own iterator pair.
    juce::MidiBufferIterator eventIterator;
    juce::MidiBufferIterator eventEnd;

    ITreeStateWrapper* parameters = nullptr;
    LockFreeQueue<ParamAndValue> parameterQueue;
    LockFreeQueue<int> programQueue;
    IProgramSelector* programSelector = nullptr;

private:
    void setParameterNotifyingHost (const juce::String& id, float value);
    void takeMessage (const juce::MidiMessage& message);

    JUCE_DECLARE_NON_COPYABLE (VekMidiProcessorBase)
};
