// One CLAP plug-in instance around the one juce::AudioProcessor that createPluginFilter makes.
// It answers the clap_plugin calls and the plug-in extensions (audio and note ports, params,
// state, gui, latency, tail, render, timer and descriptor support) and turns CLAP events into
// what the processor understands: MIDI in its MidiBuffer at sample offsets, parameter values at
// their sample positions (the block is split there), note expressions through the capability
// interface. Parameter changes that start in the plug-in reach the host as parameter events.
#pragma once

#include "clap/ClapAbi.h"
#include "clap/ClapJuceExtensions.h"

#include "ClapEventLoop.h"
#include "ClapHeldNotes.h"
#include "ClapOrderedMidi.h"
#include "ClapOutboundQueue.h"
#include "ClapParameterTable.h"
#include "ClapPlayHead.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>
#include <vector>

namespace vek::clap
{
class ClapGuiController;

class ClapPluginInstance final : private juce::AudioProcessorListener,
                                 private ClapEventLoopClient
{
public:
    ClapPluginInstance (const clap_host* host, const clap_plugin_descriptor* descriptor);
    ~ClapPluginInstance() override;

    const clap_plugin* clapPlugin() const noexcept { return &plugin; }

    static int liveInstances() noexcept { return instanceCount.load(); }

private:
    struct Callbacks;
    friend struct Callbacks;

    // clap_plugin
    bool init();
    void destroyResources();
    bool activate (double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    int32_t process (const clap_process& process);
    const void* getExtension (const char* id) const;
    void onMainThread();

    // Lets JUCE's message loop run from this host (its timer and descriptors, or JUCE's own
    // thread when the host offers neither); once per instance, on the main thread.
    void joinEventLoop();

    // clap.params
    bool getParamValue (clap_id id, double& value) const;
    bool paramValueToText (clap_id id, double value, char* buffer, uint32_t capacity) const;
    bool paramTextToValue (clap_id id, const char* text, double& value) const;
    void flush (const clap_input_events* in, const clap_output_events* out);

    // clap.state
    bool saveState (const clap_ostream& stream);
    bool loadState (const clap_istream& stream);

    uint32_t tailSamples() const;

    // Block rendering
    struct BlockContext
    {
        float* channels[2] {};
        const clap_output_events* out = nullptr;
        uint32_t frames = 0;
        uint32_t position = 0;   // first sample not yet rendered
        uint32_t lastOutTime = 0;
    };

    // Renders from the context's position up to `end` with the MIDI due before it; with
    // allPending, with all that waits (a sub-block of no samples when `end` is the position).
    void renderUntil (uint32_t end, BlockContext& context, bool allPending = false);
    // Called when the pending MIDI is full: hands all of it to the processor.
    void handOverPending();
    void sendMidiOut (const juce::MidiBuffer& midi, BlockContext& context, uint32_t end);
    void queueEventAsMidi (const clap_event_header& event, uint32_t time);
    void handDirectEvent (const clap_event_header& event, uint32_t time);
    void applyHostParamValue (const clap_event_param_value& event);
    void drainOutbound (const clap_output_events* out, uint32_t time);
    static bool push (const clap_output_events* out, const clap_event_header& event);

    // juce::AudioProcessorListener
    void audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override;
    void queueOutbound (const OutboundParamChange& change);

    // ClapEventLoopClient
    bool canDriveEventLoop() const override { return hostTimers != nullptr || hostFds != nullptr; }
    bool canWatchFds() const override { return hostFds != nullptr; }
    bool watchFd (int fd) override;
    void unwatchFd (int fd) override;

    struct LockedDeleter
    {
        void operator() (juce::AudioProcessor* processor) const;
    };

    juce::ScopedJuceInitialiser_GUI juceInitialiser; // first in, last out

    clap_plugin plugin {};
    const clap_host* host = nullptr;
    const clap_host_params* hostParams = nullptr;
    const clap_host_gui* hostGui = nullptr;
    const clap_host_timer_support* hostTimers = nullptr;
    const clap_host_posix_fd_support* hostFds = nullptr;

    std::unique_ptr<juce::AudioProcessor, LockedDeleter> processor;
    clap_juce_extensions::clap_juce_audio_processor_capabilities* capabilities = nullptr;
    ClapParameterTable parameters;
    ClapOutboundQueue outbound;
    ClapPlayHead playHead;
    std::unique_ptr<ClapGuiController> gui;

    bool attachedToEventLoop = false;
    clap_id timerId = CLAP_INVALID_ID;

    double sampleRate = 44100.0;
    uint32_t maxFramesCount = 0;
    bool active = false;
    std::atomic<bool> processing { false };

    juce::AudioBuffer<float> scratch;
    // MIDI of the block not yet handed to the processor, and what one sub-block hands over; both
    // filled in time order in linear time through their OrderedMidi.
    juce::MidiBuffer pendingMidi, blockMidi;
    OrderedMidi pending { pendingMidi }, block { blockMidi };
    BlockContext* currentBlock = nullptr; // set while process() runs
    std::atomic<uint32_t> midiEventsRefused { 0 }; // longer than a MIDI buffer holds
    std::vector<uint8_t> sysexArena;
    size_t sysexArenaUsed = 0;
    ClapHeldNotes heldNotes; // what note ids and wildcards address

    // The last state loaded, and what the processor saved right after it (main thread).
    juce::MemoryBlock loadedState, stateAfterLoad;

    std::atomic<uint32_t> directEventsTaken { 0 };
    std::atomic<bool> parameterTextsChanged { false };

    static std::atomic<int> instanceCount;
};
} // namespace vek::clap
