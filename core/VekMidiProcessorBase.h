// The processor's MIDI-side helper.
//
// - The event cursor over the current block's MIDI buffer, shared by block processing (which
//   sets it up) and the per-sample dispatch (which advances it). Audio thread only.
// - Two hand-over queues from the audio thread to the message thread: parameter changes caused
//   by MIDI (pitch wheel, modulation wheel, hold, learned controllers) and program changes.
//   Both have a fixed number of slots made up front, so the audio thread never allocates; a
//   change that finds its queue full is dropped.
// - A 20 ms message-thread timer that drains both: all queued parameter changes of a tick go to
//   the host first (with notification), then the queued program changes select presets.
//
// Pitch wheel, modulation wheel and hold are applied to the engine on the audio thread at their
// sample; their queued change only tells the host and the editor. While such a change is
// delivered isDeliveringAppliedChange() is true on the delivering thread, so the engine's
// parameter listener leaves the engine alone (a late pedal-down must not undo a pedal-up that
// the engine has already seen).
//
// While the host renders offline nothing is queued: the changes are made at once on the
// calling thread, so a bounce hears them at the right sample.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "core/IProgramSelector.h"
#include "core/ITreeStateWrapper.h"
#include "core/FixedQueue.h"

class VekMidiProcessorBase : public juce::Timer
{
public:
    struct ParamAndValue
    {
        juce::RangedAudioParameter* parameter = nullptr;
        float value = 0.0f;             // normalised 0..1
        bool appliedByAudioThread = false; // the engine has it already: only the host is told
    };

    // Slots of the two queues: far more than MIDI can bring in one 20 ms tick.
    static constexpr size_t parameterQueueSize = 4096;
    static constexpr size_t programQueueSize = 256;

    explicit VekMidiProcessorBase (ITreeStateWrapper& parameters);
    ~VekMidiProcessorBase() override;

    void timerCallback() override;

    // Sets the parameter with the host told: queued for the message thread when deferred,
    // else at once on the calling thread. id must name an existing parameter. With
    // appliedByAudioThread the engine already has the value and only the others hear of it.
    void notifyHostAboutParameterChange (const juce::String& id, float value, bool deferred);
    void notifyHostAboutParameterChange (juce::RangedAudioParameter* parameter, float value, bool deferred,
                                         bool appliedByAudioThread = false);

    // True on a thread while it delivers a change that the engine has already applied.
    static bool isDeliveringAppliedChange() noexcept;

    // Marks the calling thread as rendering a block for the scope's life (block processing
    // makes one), so code reached from there can leave work that allocates to other threads.
    struct RenderScope
    {
        RenderScope() noexcept;
        ~RenderScope();
        RenderScope (const RenderScope&) = delete;
        RenderScope& operator= (const RenderScope&) = delete;

    private:
        bool outer;
    };
    static bool isRendering() noexcept;

    // A MIDI program change: queued when deferred, else the selector is called at once.
    // Dropped while no selector is set.
    void notifyProgramChange (int program, bool deferred);

    // Event cursor. startBlock points it at the first event of midi (which must outlive the
    // block's dispatch and stay unchanged during it); advance moves to the next event. The
    // event is read in place (nextData, nextSize): nothing is copied.
    void startBlock (const juce::MidiBuffer& midi);
    void advance();
    // The next event as a message (a copy: long messages allocate; for tests and tools).
    juce::MidiMessage nextMessage() const;

    bool hasNextEvent = false;
    int nextSamplePosition = 0;
    const juce::uint8* nextData = nullptr;
    int nextSize = 0;
    // JUCE 7 deprecates MidiBuffer::Iterator; the cursor is the buffer's own iterator pair.
    juce::MidiBufferIterator eventIterator;
    juce::MidiBufferIterator eventEnd;

    ITreeStateWrapper* parameters = nullptr;
    FixedQueue<ParamAndValue> parameterQueue { parameterQueueSize };
    FixedQueue<int> programQueue { programQueueSize };
    IProgramSelector* programSelector = nullptr;

private:
    void setParameterNotifyingHost (juce::RangedAudioParameter* parameter, float value, bool appliedByAudioThread);
    void takeEvent();

    JUCE_DECLARE_NON_COPYABLE (VekMidiProcessorBase)
};
