// Tells the host again, from the message thread, of parameter changes that the plug-in made on
// another thread (a system-exclusive parameter message on the audio thread, say).
//
// JUCE 7's VST3 wrapper tells the host's edit-controller side of a change (performEdit) only
// when the change happens on the plug-in's message thread. A change on the audio thread only
// goes out with the block's output parameter changes, which many hosts, JUCE's own VST3
// hosting among them, never take into the parameter values they show and automate: the sound
// changes while the host keeps the old value. This listener notes such changes with one flag
// per parameter (nothing allocates on the audio thread) and, on the message thread, hands each
// noted parameter's current value to the processor's listeners once more, which the wrapper
// then passes on with performEdit.
#pragma once

#include <atomic>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

class VekHostParameterEcho final : private juce::AudioProcessorListener,
                                   private juce::Timer
{
public:
    // Listens to the processor's parameters as they are now; the processor must outlive this.
    explicit VekHostParameterEcho (juce::AudioProcessor& processorToWatch);
    ~VekHostParameterEcho() override;

    // Message thread: tells the host of every change noted since the last call. The timer
    // calls it every 20 ms.
    void echoPendingChanges();

    // While one lives, changes made on its thread are not echoed: that thread restores the
    // host's own state, whose values a VST3 host reads back from the edit controller once it
    // has set the state. An echo would only come back from the host as its edit, after the
    // state load or after a later one, and undo what that load set.
    class HostStateRestore
    {
    public:
        HostStateRestore() noexcept;
        ~HostStateRestore();
        HostStateRestore (const HostStateRestore&) = delete;
        HostStateRestore& operator= (const HostStateRestore&) = delete;

    private:
        bool outer;
    };

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void timerCallback() override { echoPendingChanges(); }

    juce::AudioProcessor& processor;
    const int parameterCount;
    std::unique_ptr<std::atomic<bool>[]> pending;
    std::atomic<bool> anyPending { false };

    JUCE_DECLARE_NON_COPYABLE (VekHostParameterEcho)
};
