#include "ClapPluginInstance.h"

#include "clap/ClapDiagnostics.h"

#include "ClapGuiController.h"
#include "ClapStateStreams.h"

#include <cmath>
#include <cstring>
#include <limits>
#include "core/VekUtf8.h"
#include "engine/common/BufferRates.h"

namespace vek::clap
{
std::atomic<int> ClapPluginInstance::instanceCount { 0 };

namespace
{
// Set while the layer itself hands a host value to a parameter, so the listener does not send
// the same value back to the host.
thread_local bool applyingHostValue = false;

// Set inside process() and flush(): parameter changes made there are drained before returning,
// and the host must not be asked for a flush from its audio thread.
thread_local bool insideAudioCallback = false;

constexpr uint32_t timerPeriodMs = 16;
// MIDI waiting for its sub-block: room for the longest event a MIDI buffer holds. A block that
// brings more is handed to the processor in parts.
constexpr int pendingMidiBytes = 64 * 1024;
// One sub-block's MIDI, which the processor hands back with what it adds (the on-screen
// keyboard's notes, outgoing system exclusive) in the same buffer: as much as the processor's
// own copy of a block holds.
constexpr int blockMidiBytes = 256 * 1024;
constexpr size_t sysexArenaBytes = 64 * 1024;

template <typename Extension>
const Extension* hostExtension (const clap_host* host, const char* id)
{
    if (host == nullptr || host->get_extension == nullptr)
        return nullptr;

    return static_cast<const Extension*> (host->get_extension (host, id));
}

uint8_t midiChannelOf (int16_t channel) noexcept
{
    return (uint8_t) (channel >= 0 && channel < 16 ? channel : 0);
}

uint8_t velocityByte (double velocity, bool noteOn) noexcept
{
    if (! std::isfinite (velocity))
        velocity = noteOn ? 1.0 : 0.0;

    const auto byte = (int) std::lround (juce::jlimit (0.0, 1.0, velocity) * 127.0);
    // A note-on of velocity 0 would be a note-off in MIDI.
    return (uint8_t) (noteOn ? juce::jlimit (1, 127, byte) : juce::jlimit (0, 127, byte));
}
} // namespace

//==============================================================================
// The C entry points of clap_plugin and of each plug-in extension.
struct ClapPluginInstance::Callbacks
{
    static ClapPluginInstance* self (const clap_plugin* p) noexcept
    {
        return p != nullptr ? static_cast<ClapPluginInstance*> (p->plugin_data) : nullptr;
    }

    // clap_plugin
    static bool init (const clap_plugin* p) { auto* s = self (p); return s != nullptr && s->init(); }
    static void destroy (const clap_plugin* p) { delete self (p); }
    static bool activate (const clap_plugin* p, double sr, uint32_t minFrames, uint32_t maxFrames)
    {
        auto* s = self (p);
        return s != nullptr && s->activate (sr, minFrames, maxFrames);
    }
    static void deactivate (const clap_plugin* p) { if (auto* s = self (p)) s->deactivate(); }
    static bool startProcessing (const clap_plugin* p)
    {
        auto* s = self (p);

        if (s == nullptr || ! s->active)
            return false;

        s->processing = true;
        return true;
    }
    static void stopProcessing (const clap_plugin* p) { if (auto* s = self (p)) s->processing = false; }
    static void reset (const clap_plugin* p)
    {
        if (auto* s = self (p); s != nullptr && s->processor != nullptr)
            s->processor->reset();
    }
    static int32_t process (const clap_plugin* p, const clap_process* pr)
    {
        auto* s = self (p);
        return s != nullptr && pr != nullptr ? s->process (*pr) : CLAP_PROCESS_ERROR;
    }
    static const void* getExtension (const clap_plugin* p, const char* id)
    {
        auto* s = self (p);
        return s != nullptr && id != nullptr ? s->getExtension (id) : nullptr;
    }
    static void onMainThread (const clap_plugin* p) { if (auto* s = self (p)) s->onMainThread(); }

    // clap.audio-ports: no input, one stereo main output.
    static uint32_t audioPortCount (const clap_plugin*, bool isInput) { return isInput ? 0 : 1; }
    static bool audioPortGet (const clap_plugin* p, uint32_t index, bool isInput, clap_audio_port_info* info)
    {
        auto* s = self (p);

        if (s == nullptr || info == nullptr || isInput || index != 0)
            return false;

        *info = {};
        info->id = 0;
        juce::String name ("Output");

        if (s->processor != nullptr)
            if (auto* bus = s->processor->getBus (false, 0))
                name = bus->getName();

        name.copyToUTF8 (info->name, sizeof (info->name));
        info->flags = CLAP_AUDIO_PORT_IS_MAIN;
        info->channel_count = 2;
        info->port_type = CLAP_PORT_STEREO;
        info->in_place_pair = CLAP_INVALID_ID;
        return true;
    }

    // clap.note-ports: notes, MIDI and MPE in (note expressions need the CLAP dialect); MIDI out.
    static uint32_t notePortCount (const clap_plugin*, bool) { return 1; }
    static bool notePortGet (const clap_plugin*, uint32_t index, bool isInput, clap_note_port_info* info)
    {
        if (info == nullptr || index != 0)
            return false;

        *info = {};
        info->id = 0;

        if (isInput)
        {
            info->supported_dialects = CLAP_NOTE_DIALECT_CLAP | CLAP_NOTE_DIALECT_MIDI | CLAP_NOTE_DIALECT_MIDI_MPE;
            info->preferred_dialect = CLAP_NOTE_DIALECT_CLAP;
            juce::String ("MIDI In").copyToUTF8 (info->name, sizeof (info->name));
        }
        else
        {
            info->supported_dialects = CLAP_NOTE_DIALECT_MIDI;
            info->preferred_dialect = CLAP_NOTE_DIALECT_MIDI;
            juce::String ("MIDI Out").copyToUTF8 (info->name, sizeof (info->name));
        }

        return true;
    }

    // clap.params
    static uint32_t paramCount (const clap_plugin* p)
    {
        auto* s = self (p);
        return s != nullptr ? (uint32_t) s->parameters.size() : 0;
    }
    static bool paramInfo (const clap_plugin* p, uint32_t index, clap_param_info* info)
    {
        auto* s = self (p);

        if (s == nullptr || info == nullptr)
            return false;

        if (auto* entry = s->parameters.entryAt (index))
        {
            s->parameters.fillInfo (*entry, *info);
            return true;
        }

        return false;
    }
    static bool paramValue (const clap_plugin* p, clap_id id, double* value)
    {
        auto* s = self (p);
        return s != nullptr && value != nullptr && s->getParamValue (id, *value);
    }
    static bool paramValueToText (const clap_plugin* p, clap_id id, double value, char* buffer, uint32_t capacity)
    {
        auto* s = self (p);
        return s != nullptr && s->paramValueToText (id, value, buffer, capacity);
    }
    static bool paramTextToValue (const clap_plugin* p, clap_id id, const char* text, double* value)
    {
        auto* s = self (p);
        return s != nullptr && text != nullptr && value != nullptr && s->paramTextToValue (id, text, *value);
    }
    static void paramFlush (const clap_plugin* p, const clap_input_events* in, const clap_output_events* out)
    {
        if (auto* s = self (p))
            s->flush (in, out);
    }

    // clap.state
    static bool stateSave (const clap_plugin* p, const clap_ostream* stream)
    {
        auto* s = self (p);
        return s != nullptr && stream != nullptr && s->saveState (*stream);
    }
    static bool stateLoad (const clap_plugin* p, const clap_istream* stream)
    {
        auto* s = self (p);
        return s != nullptr && stream != nullptr && s->loadState (*stream);
    }

    // clap.gui
    static ClapGuiController* guiOf (const clap_plugin* p)
    {
        auto* s = self (p);
        return s != nullptr ? s->gui.get() : nullptr;
    }
    static bool guiIsApiSupported (const clap_plugin*, const char* api, bool isFloating)
    {
        return ClapGuiController::isApiSupported (api, isFloating);
    }
    static bool guiPreferredApi (const clap_plugin*, const char** api, bool* isFloating)
    {
        if (api == nullptr || isFloating == nullptr)
            return false;

        *api = CLAP_WINDOW_API_X11;
        *isFloating = false;
        return true;
    }
    static bool guiCreate (const clap_plugin* p, const char* api, bool isFloating)
    {
        auto* g = guiOf (p);

        if (g == nullptr || ! ClapGuiController::isApiSupported (api, isFloating))
            return false;

        self (p)->joinEventLoop(); // the editor needs JUCE's loop running
        return g->create();
    }
    static void guiDestroy (const clap_plugin* p) { if (auto* g = guiOf (p)) g->destroy(); }
    static bool guiSetScale (const clap_plugin* p, double scale) { auto* g = guiOf (p); return g != nullptr && g->setScale (scale); }
    static bool guiGetSize (const clap_plugin* p, uint32_t* w, uint32_t* h)
    {
        auto* g = guiOf (p);
        return g != nullptr && w != nullptr && h != nullptr && g->getSize (*w, *h);
    }
    static bool guiCanResize (const clap_plugin* p) { auto* g = guiOf (p); return g != nullptr && g->canResize(); }
    static bool guiResizeHints (const clap_plugin* p, clap_gui_resize_hints* hints)
    {
        auto* g = guiOf (p);
        return g != nullptr && hints != nullptr && g->getResizeHints (*hints);
    }
    static bool guiAdjustSize (const clap_plugin* p, uint32_t* w, uint32_t* h)
    {
        auto* g = guiOf (p);
        return g != nullptr && w != nullptr && h != nullptr && g->adjustSize (*w, *h);
    }
    static bool guiSetSize (const clap_plugin* p, uint32_t w, uint32_t h) { auto* g = guiOf (p); return g != nullptr && g->setSize (w, h); }
    static bool guiSetParent (const clap_plugin* p, const clap_window* window) { auto* g = guiOf (p); return g != nullptr && g->setParent (window); }
    static bool guiSetTransient (const clap_plugin*, const clap_window*) { return false; } // embedded only
    static void guiSuggestTitle (const clap_plugin*, const char*) {}
    static bool guiShow (const clap_plugin* p) { auto* g = guiOf (p); return g != nullptr && g->show(); }
    static bool guiHide (const clap_plugin* p) { auto* g = guiOf (p); return g != nullptr && g->hide(); }

    // clap.latency, clap.tail, clap.render
    static uint32_t latency (const clap_plugin* p)
    {
        auto* s = self (p);
        return s != nullptr && s->processor != nullptr ? (uint32_t) juce::jmax (0, s->processor->getLatencySamples()) : 0;
    }
    static uint32_t tail (const clap_plugin* p)
    {
        auto* s = self (p);
        return s != nullptr ? s->tailSamples() : 0;
    }
    static bool renderHardRealtime (const clap_plugin*) { return false; }
    static bool renderSet (const clap_plugin* p, int32_t mode)
    {
        auto* s = self (p);

        if (s == nullptr || s->processor == nullptr || (mode != CLAP_RENDER_REALTIME && mode != CLAP_RENDER_OFFLINE))
            return false;

        s->processor->setNonRealtime (mode == CLAP_RENDER_OFFLINE);
        return true;
    }

    // clap.timer-support, clap.posix-fd-support: both run JUCE's message loop.
    static void onTimer (const clap_plugin*, clap_id) { ClapEventLoop::onTimer(); }
    static void onFd (const clap_plugin*, int fd, uint32_t) { ClapEventLoop::onFd (fd); }

    static uint32_t directEventsTaken (const clap_plugin* p)
    {
        auto* s = self (p);
        return s != nullptr ? s->directEventsTaken.load() : 0;
    }
    static uint32_t midiEventsDropped (const clap_plugin* p)
    {
        auto* s = self (p);
        return s != nullptr ? s->midiEventsRefused.load() + s->pending.droppedEvents() + s->block.droppedEvents() : 0;
    }

    static constexpr clap_plugin_audio_ports audioPorts { audioPortCount, audioPortGet };
    static constexpr clap_plugin_note_ports notePorts { notePortCount, notePortGet };
    static constexpr clap_plugin_params params { paramCount, paramInfo, paramValue, paramValueToText, paramTextToValue, paramFlush };
    static constexpr clap_plugin_state state { stateSave, stateLoad };
    static constexpr clap_plugin_gui gui { guiIsApiSupported, guiPreferredApi, guiCreate, guiDestroy, guiSetScale,
                                           guiGetSize, guiCanResize, guiResizeHints, guiAdjustSize, guiSetSize,
                                           guiSetParent, guiSetTransient, guiSuggestTitle, guiShow, guiHide };
    static constexpr clap_plugin_latency latencyExtension { latency };
    static constexpr clap_plugin_tail tailExtension { tail };
    static constexpr clap_plugin_render render { renderHardRealtime, renderSet };
    static constexpr clap_plugin_timer_support timers { onTimer };
    static constexpr clap_plugin_posix_fd_support fds { onFd };
    static constexpr vek_clap_diagnostics diagnostics { directEventsTaken, midiEventsDropped };
};

//==============================================================================
void ClapPluginInstance::LockedDeleter::operator() (juce::AudioProcessor* p) const
{
    const juce::MessageManagerLock lock;
    delete p;
}

ClapPluginInstance::ClapPluginInstance (const clap_host* hostIn, const clap_plugin_descriptor* descriptor)
    : host (hostIn)
{
    plugin.desc = descriptor;
    plugin.plugin_data = this;
    plugin.init = Callbacks::init;
    plugin.destroy = Callbacks::destroy;
    plugin.activate = Callbacks::activate;
    plugin.deactivate = Callbacks::deactivate;
    plugin.start_processing = Callbacks::startProcessing;
    plugin.stop_processing = Callbacks::stopProcessing;
    plugin.reset = Callbacks::reset;
    plugin.process = Callbacks::process;
    plugin.get_extension = Callbacks::getExtension;
    plugin.on_main_thread = Callbacks::onMainThread;
    pending.onFull ([] (void* self) { static_cast<ClapPluginInstance*> (self)->handOverPending(); }, this);
    ++instanceCount;
}

ClapPluginInstance::~ClapPluginInstance()
{
    destroyResources();
    --instanceCount;
}

bool ClapPluginInstance::init()
{
    if (processor != nullptr)
        return true;

    hostParams = hostExtension<clap_host_params> (host, CLAP_EXT_PARAMS);
    hostGui = hostExtension<clap_host_gui> (host, CLAP_EXT_GUI);
    hostTimers = hostExtension<clap_host_timer_support> (host, CLAP_EXT_TIMER_SUPPORT);
    hostFds = hostExtension<clap_host_posix_fd_support> (host, CLAP_EXT_POSIX_FD_SUPPORT);

    if (hostTimers != nullptr && (hostTimers->register_timer == nullptr || hostTimers->unregister_timer == nullptr))
        hostTimers = nullptr;

    if (hostFds != nullptr && (hostFds->register_fd == nullptr || hostFds->unregister_fd == nullptr))
        hostFds = nullptr;

    // A host that cannot run JUCE's loop is never asked to: JUCE's own message thread runs it
    // from the start. A host that can is asked only once it has looked up our timer and
    // descriptor extensions, which some hosts do only after init() returned: on the first
    // main-thread callback (asked for here), GUI creation or activation, whichever comes first.
    if (hostTimers == nullptr && hostFds == nullptr)
    {
        joinEventLoop();
    }
    else
    {
        ClapEventLoop::claimMessageThreadWhenIdle();

        if (host->request_callback != nullptr)
            host->request_callback (host);
    }

    {
        const juce::MessageManagerLock lock;
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        processor.reset (createPluginFilter());
        juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    }

    if (processor == nullptr)
    {
        destroyResources();
        return false;
    }

    capabilities = dynamic_cast<clap_juce_extensions::clap_juce_audio_processor_capabilities*> (processor.get());
    processor->enableAllBuses();
    processor->setPlayHead (&playHead);
    parameters.build (*processor);
    processor->addListener (this);
    gui = std::make_unique<ClapGuiController> (*processor, host, hostGui);
    return true;
}

void ClapPluginInstance::joinEventLoop()
{
    if (attachedToEventLoop)
        return;

    ClapEventLoop::attach (*this);
    attachedToEventLoop = true;

    if (hostTimers != nullptr && ! hostTimers->register_timer (host, timerPeriodMs, &timerId))
        timerId = CLAP_INVALID_ID;
}

void ClapPluginInstance::destroyResources()
{
    gui = nullptr; // the host closes the editor before it destroys us; this covers hosts that do not

    if (processor != nullptr)
    {
        if (active)
            deactivate();

        processor->removeListener (this);
        processor->setPlayHead (nullptr);
        processor = nullptr;
    }

    if (timerId != CLAP_INVALID_ID && hostTimers != nullptr)
        hostTimers->unregister_timer (host, timerId);

    timerId = CLAP_INVALID_ID;

    if (attachedToEventLoop)
        ClapEventLoop::detach (*this);

    attachedToEventLoop = false;
}

bool ClapPluginInstance::activate (double newSampleRate, uint32_t, uint32_t maxFrames)
{
    // Only the rates the plug-in plays at are taken: a host can offer another.
    if (processor == nullptr || active || ! vek::isPlayingRate (newSampleRate) || maxFrames == 0)
        return false;

    // The MIDI buffers are written as JUCE lays them out (checked once against JUCE); with
    // another layout nothing could be handed over safely.
    if (! VekMidiBlock::layoutIsKnown())
        return false;

    joinEventLoop();

    sampleRate = newSampleRate;
    maxFramesCount = maxFrames;

    // Everything the audio thread needs is allocated here, on the main thread.
    scratch.setSize (2, (int) maxFrames);
    pending.reserve (pendingMidiBytes);
    block.reserve (blockMidiBytes);
    sysexArena.assign (sysexArenaBytes, 0);
    heldNotes.clear();

    processor->setRateAndBufferSizeDetails (sampleRate, (int) maxFrames);
    processor->prepareToPlay (sampleRate, (int) maxFrames);
    active = true;
    return true;
}

void ClapPluginInstance::deactivate()
{
    if (! active)
        return;

    processing = false;
    processor->releaseResources();
    active = false;
}

uint32_t ClapPluginInstance::tailSamples() const
{
    if (processor == nullptr)
        return 0;

    const auto seconds = processor->getTailLengthSeconds();

    if (std::isinf (seconds))
        return std::numeric_limits<uint32_t>::max();

    if (! std::isfinite (seconds) || seconds <= 0.0)
        return 0;

    return (uint32_t) juce::jmin (seconds * sampleRate, (double) std::numeric_limits<uint32_t>::max() - 1.0);
}

const void* ClapPluginInstance::getExtension (const char* id) const
{
    const auto is = [id] (const char* name) { return std::strcmp (id, name) == 0; };

    if (is (CLAP_EXT_AUDIO_PORTS)) return &Callbacks::audioPorts;
    if (is (CLAP_EXT_NOTE_PORTS)) return &Callbacks::notePorts;
    if (is (CLAP_EXT_PARAMS)) return &Callbacks::params;
    if (is (CLAP_EXT_STATE)) return &Callbacks::state;
    if (is (CLAP_EXT_LATENCY)) return &Callbacks::latencyExtension;
    if (is (CLAP_EXT_TAIL)) return &Callbacks::tailExtension;
    if (is (CLAP_EXT_RENDER)) return &Callbacks::render;
    if (is (CLAP_EXT_TIMER_SUPPORT)) return &Callbacks::timers;
    if (is (CLAP_EXT_POSIX_FD_SUPPORT)) return &Callbacks::fds;
    if (is (VEK_CLAP_EXT_DIAGNOSTICS)) return &Callbacks::diagnostics;

    if (is (CLAP_EXT_GUI) && processor != nullptr && processor->hasEditor())
        return &Callbacks::gui;

    return nullptr;
}

void ClapPluginInstance::onMainThread()
{
    if (processor != nullptr)
        joinEventLoop();

    if (parameterTextsChanged.exchange (false) && hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (host, CLAP_PARAM_RESCAN_VALUES | CLAP_PARAM_RESCAN_TEXT);
}

//==============================================================================
// Audio.

bool ClapPluginInstance::push (const clap_output_events* out, const clap_event_header& event)
{
    return out != nullptr && out->try_push != nullptr && out->try_push (out, &event);
}

int32_t ClapPluginInstance::process (const clap_process& p)
{
    if (! active || processor == nullptr || p.frames_count > maxFramesCount)
        return CLAP_PROCESS_ERROR;

    const juce::ScopedNoDenormals noDenormals;
    const juce::ScopedValueSetter<bool> audioCallback (insideAudioCallback, true);

    BlockContext context;
    context.out = p.out_events;
    context.frames = p.frames_count;
    const juce::ScopedValueSetter<BlockContext*> blockInProgress (currentBlock, &context);

    const auto* mainOut = p.audio_outputs_count > 0 ? p.audio_outputs : nullptr;
    const bool direct = mainOut != nullptr && mainOut->data32 != nullptr && mainOut->channel_count >= 2
                        && mainOut->data32[0] != nullptr && mainOut->data32[1] != nullptr;

    for (int ch = 0; ch < 2; ++ch)
        context.channels[ch] = direct ? mainOut->data32[ch] : scratch.getWritePointer (ch);

    playHead.setBlock (p.transport, sampleRate);
    pending.clear();
    sysexArenaUsed = 0;

    drainOutbound (context.out, 0);

    {
        const juce::ScopedLock callbackLock (processor->getCallbackLock());

        if (processor->isSuspended())
        {
            for (auto* channel : context.channels)
                juce::FloatVectorOperations::clear (channel, (int) context.frames);
        }
        else
        {
            const auto* in = p.in_events;
            const auto count = in != nullptr && in->size != nullptr && in->get != nullptr ? in->size (in) : 0u;

            for (uint32_t i = 0; i < count; ++i)
            {
                const auto* event = in->get (in, i);

                if (event == nullptr || event->size < sizeof (clap_event_header))
                    continue;

                // Events out of order or past the block are taken at the nearest valid sample; a
                // call without frames takes its events all the same (a note-off must not be lost).
                auto time = juce::jmax (event->time, context.position);
                time = context.frames > 0 ? juce::jmin (time, context.frames - 1) : 0u;

                if (capabilities != nullptr && capabilities->supportsDirectEvent (event->space_id, event->type))
                {
                    // MIDI already queued for this very sample (a note-on, say) plays first.
                    const bool midiAtThisSample = ! pending.isEmpty() && (uint32_t) pending.getLastEventTime() >= time;
                    renderUntil (midiAtThisSample && time + 1 < context.frames ? time + 1 : time, context);
                    handDirectEvent (*event, time);
                    ++directEventsTaken;
                    continue;
                }

                if (event->space_id != CLAP_CORE_EVENT_SPACE_ID)
                    continue;

                if (event->type == CLAP_EVENT_PARAM_VALUE && event->size >= sizeof (clap_event_param_value))
                {
                    renderUntil (time, context);
                    applyHostParamValue (*reinterpret_cast<const clap_event_param_value*> (event));
                    continue;
                }

                // MIDI earlier than MIDI already queued (a host that breaks the time order) is
                // taken at that later time: the events keep the order they came in, and queueing
                // them stays an append.
                queueEventAsMidi (*event, pending.isEmpty() ? time : juce::jmax (time, (uint32_t) pending.getLastEventTime()));
            }

            renderUntil (context.frames, context);
        }
    }

    if (! direct && mainOut != nullptr && mainOut->data32 != nullptr)
    {
        // A host that gave us fewer than two channels gets what fits.
        for (uint32_t ch = 0; ch < mainOut->channel_count; ++ch)
            if (auto* destination = mainOut->data32[ch])
                juce::FloatVectorOperations::copy (destination, scratch.getReadPointer ((int) juce::jmin (ch, 1u)), (int) context.frames);
    }

    for (uint32_t port = 0; port < p.audio_outputs_count; ++port)
        p.audio_outputs[port].constant_mask = 0;

    drainOutbound (context.out, context.frames > 0 ? juce::jmax (context.lastOutTime, context.frames - 1) : 0);
    return CLAP_PROCESS_CONTINUE;
}

void ClapPluginInstance::renderUntil (uint32_t end, BlockContext& context, bool allPending)
{
    // A call without frames still hands its MIDI over, in a block of no samples; so does a
    // hand-over of everything waiting at the current position.
    const bool takeAll = (allPending || context.frames == 0) && ! pending.isEmpty();

    if (end <= context.position && ! takeAll)
        return;

    end = juce::jmax (end, context.position);

    // MIDI due before `end` goes into this sub-block relative to its start; later MIDI waits.
    // The pending MIDI is in time order, so what is due is a run at its start.
    block.clear();
    auto event = pending.begin();

    for (; event != pending.end(); ++event)
    {
        const auto metadata = *event;

        if ((uint32_t) metadata.samplePosition >= end && ! takeAll)
            break;

        block.add (metadata.data, metadata.numBytes, metadata.samplePosition - (int) context.position);
    }

    pending.takeUntil (event);

    juce::AudioBuffer<float> buffer (context.channels, 2, (int) context.position, (int) (end - context.position));
    buffer.clear();
    playHead.setOffset (context.position);
    processor->processBlock (buffer, blockMidi);

    sendMidiOut (blockMidi, context, end);
    context.position = end;
}

void ClapPluginInstance::handOverPending()
{
    if (currentBlock == nullptr || pending.isEmpty())
        return;

    // All waiting MIDI is due by the time of its last event: what is earlier plays up to there,
    // the rest in a sub-block of no samples at that time.
    auto& context = *currentBlock;
    const auto last = (uint32_t) pending.getLastEventTime();
    renderUntil (last, context);
    renderUntil (last, context, true);
}

void ClapPluginInstance::sendMidiOut (const juce::MidiBuffer& midi, BlockContext& context, uint32_t end)
{
    if (context.out == nullptr)
        return;

    // The last sample of the sub-block; a sub-block of no samples sends at its own position.
    const auto latest = juce::jmax (context.lastOutTime, end > context.position ? end - 1 : end);

    for (const auto event : midi)
    {
        if (event.numBytes <= 0)
            continue;

        auto time = (uint32_t) juce::jmax (0, event.samplePosition) + context.position;
        time = juce::jlimit (context.lastOutTime, latest, time);

        if (event.data[0] == 0xf0)
        {
            // The host copies the event but reads the bytes through our pointer: keep them in
            // an arena that lives until the end of the block.
            const auto size = (size_t) event.numBytes;

            if (sysexArenaUsed + size > sysexArena.size())
                continue;

            auto* bytes = sysexArena.data() + sysexArenaUsed;
            std::memcpy (bytes, event.data, size);
            sysexArenaUsed += size;

            clap_event_midi_sysex sysex {};
            sysex.header = { sizeof (sysex), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI_SYSEX, 0 };
            sysex.port_index = 0;
            sysex.buffer = bytes;
            sysex.size = (uint32_t) size;

            if (push (context.out, sysex.header))
                context.lastOutTime = time;
        }
        else if (event.numBytes <= 3)
        {
            clap_event_midi message {};
            message.header = { sizeof (message), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI, 0 };
            message.port_index = 0;
            std::memcpy (message.data, event.data, (size_t) event.numBytes);

            if (push (context.out, message.header))
                context.lastOutTime = time;
        }
    }
}

void ClapPluginInstance::queueEventAsMidi (const clap_event_header& event, uint32_t time)
{
    const auto sample = (int) time;

    switch (event.type)
    {
        case CLAP_EVENT_NOTE_ON:
        case CLAP_EVENT_NOTE_OFF:
        case CLAP_EVENT_NOTE_CHOKE:
        {
            if (event.size < sizeof (clap_event_note))
                return;

            const auto& note = reinterpret_cast<const clap_event_note&> (event);
            const bool on = event.type == CLAP_EVENT_NOTE_ON;
            const auto velocity = event.type == CLAP_EVENT_NOTE_CHOKE ? (uint8_t) 0 : velocityByte (note.velocity, on);
            const auto queue = [this, on, velocity, sample] (int channel, int key)
            {
                const uint8_t bytes[] { (uint8_t) ((on ? 0x90 : 0x80) | channel), (uint8_t) key, velocity };
                pending.add (bytes, 3, sample);
            };
            const bool wholeKey = note.key >= 0 && note.key <= 127;

            if (on)
            {
                // A note starts at a whole key; its address is kept until it ends.
                if (wholeKey)
                {
                    const auto channel = midiChannelOf (note.channel);
                    heldNotes.start ({ note.note_id, note.port_index, (int16_t) channel, note.key });
                    queue (channel, note.key);
                }

                return;
            }

            const ClapHeldNotes::Note address { note.note_id, note.port_index, note.channel, note.key };

            // Key and channel given: the note-off MIDI would send, whatever the rest says.
            if (wholeKey && note.channel >= 0 && note.channel < 16)
            {
                heldNotes.end (address);
                queue (note.channel, note.key);
                return;
            }

            // Otherwise the note id and -1 (a wildcard) in key, channel or port say which notes end.
            if ((note.key != -1 && ! wholeKey) || note.channel < -1 || note.channel > 15)
                return;

            heldNotes.match (address, true, [&queue] (const ClapHeldNotes::Note& held) { queue (held.channel, held.key); });
            return;
        }

        case CLAP_EVENT_MIDI:
        {
            if (event.size < sizeof (clap_event_midi))
                return;

            const auto& midi = reinterpret_cast<const clap_event_midi&> (event);
            const auto status = midi.data[0];

            // Status bytes only; system exclusive comes as its own event type.
            if (status < 0x80 || status == 0xf0 || status == 0xf7)
                return;

            // Notes in MIDI are held notes without an id, for note-offs with wildcards to find.
            if ((status & 0xe0) == 0x80 && midi.data[1] < 0x80)
            {
                const ClapHeldNotes::Note note { -1, (int16_t) midi.port_index, (int16_t) (status & 0x0f), midi.data[1] };

                if ((status & 0xf0) == 0x90 && midi.data[2] > 0)
                    heldNotes.start (note);
                else
                    heldNotes.end (note);
            }

            const auto length = juce::MidiMessage::getMessageLengthFromFirstByte (status);
            pending.add (midi.data, juce::jlimit (1, 3, length), sample);
            return;
        }

        case CLAP_EVENT_MIDI_SYSEX:
        {
            if (event.size < sizeof (clap_event_midi_sysex))
                return;

            const auto& sysex = reinterpret_cast<const clap_event_midi_sysex&> (event);

            if (sysex.buffer == nullptr || sysex.size < 2 || sysex.buffer[0] != 0xf0)
                return;

            // What a MIDI buffer stores is the message up to its first end byte, whatever size
            // the event declares; a message longer than the processor's buffers step over is
            // refused, and counted.
            const auto length = VekMidiBlock::storedLength (sysex.buffer, sysex.size);

            if (length > VekMidiBlock::largestEventBytes)
            {
                ++midiEventsRefused;
                return;
            }

            pending.add (sysex.buffer, length, sample);
            return;
        }

        default:
            return; // transport, modulation, MIDI 2 and note-end events are not used
    }
}

void ClapPluginInstance::handDirectEvent (const clap_event_header& event, uint32_t time)
{
    // The processor addresses note expressions by key. One without a key (-1) reaches each held
    // note that its note id, channel and port match (-1 matching all), with that note's channel
    // and key filled in.
    if (event.space_id == CLAP_CORE_EVENT_SPACE_ID && event.type == CLAP_EVENT_NOTE_EXPRESSION
        && event.size >= sizeof (clap_event_note_expression))
    {
        const auto& expression = reinterpret_cast<const clap_event_note_expression&> (event);

        if (expression.key == -1)
        {
            const ClapHeldNotes::Note address { expression.note_id, expression.port_index, expression.channel, -1 };
            heldNotes.match (address, false, [this, &expression, time] (const ClapHeldNotes::Note& note)
            {
                auto addressed = expression;
                addressed.header.size = sizeof (addressed);
                addressed.channel = note.channel;
                addressed.key = note.key;
                capabilities->handleDirectEvent (&addressed.header, (int) time);
            });
            return;
        }
    }

    capabilities->handleDirectEvent (&event, (int) time);
}

void ClapPluginInstance::applyHostParamValue (const clap_event_param_value& event)
{
    const auto* entry = parameters.find (event.param_id, event.cookie);

    if (entry == nullptr || ! std::isfinite (event.value))
        return;

    const auto normalised = (float) ClapParameterTable::toNormalised (*entry, event.value);
    const juce::ScopedValueSetter<bool> guard (applyingHostValue, true);
    entry->parameter->setValue (normalised);
    entry->parameter->sendValueChangedMessageToListeners (normalised);
}

void ClapPluginInstance::flush (const clap_input_events* in, const clap_output_events* out)
{
    if (processor == nullptr)
        return;

    const juce::ScopedValueSetter<bool> audioCallback (insideAudioCallback, true);
    const auto count = in != nullptr && in->size != nullptr && in->get != nullptr ? in->size (in) : 0u;

    for (uint32_t i = 0; i < count; ++i)
    {
        const auto* event = in->get (in, i);

        if (event != nullptr && event->space_id == CLAP_CORE_EVENT_SPACE_ID && event->type == CLAP_EVENT_PARAM_VALUE
            && event->size >= sizeof (clap_event_param_value))
            applyHostParamValue (*reinterpret_cast<const clap_event_param_value*> (event));
    }

    drainOutbound (out, 0);
}

void ClapPluginInstance::drainOutbound (const clap_output_events* out, uint32_t time)
{
    OutboundParamChange change;

    while (outbound.pop (change))
    {
        const auto* entry = parameters.entryForParameterIndex (change.parameterIndex);

        if (entry == nullptr)
            continue;

        if (change.kind == OutboundParamChange::Kind::value)
        {
            clap_event_param_value event {};
            event.header = { sizeof (event), time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
            event.param_id = entry->id;
            event.cookie = const_cast<ClapParameterTable::Entry*> (entry);
            event.note_id = -1;
            event.port_index = -1;
            event.channel = -1;
            event.key = -1;
            event.value = ClapParameterTable::toPlain (*entry, change.normalisedValue);
            push (out, event.header);
        }
        else
        {
            clap_event_param_gesture event {};
            const auto type = change.kind == OutboundParamChange::Kind::gestureBegin ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                                                                     : CLAP_EVENT_PARAM_GESTURE_END;
            event.header = { sizeof (event), time, CLAP_CORE_EVENT_SPACE_ID, type, 0 };
            event.param_id = entry->id;
            push (out, event.header);
        }
    }
}

//==============================================================================
// Changes that start in the plug-in: editor, MIDI learn, state restore.

void ClapPluginInstance::queueOutbound (const OutboundParamChange& change)
{
    if (applyingHostValue)
        return;

    outbound.push (change);

    // Inside process() or flush() the queue is drained before returning; anywhere else the host
    // is asked for a flush so the change reaches it soon.
    if (! insideAudioCallback && hostParams != nullptr && hostParams->request_flush != nullptr)
        hostParams->request_flush (host);
}

void ClapPluginInstance::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    queueOutbound ({ OutboundParamChange::Kind::value, parameterIndex, newValue });
}

void ClapPluginInstance::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    queueOutbound ({ OutboundParamChange::Kind::gestureBegin, parameterIndex, 0.0f });
}

void ClapPluginInstance::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    queueOutbound ({ OutboundParamChange::Kind::gestureEnd, parameterIndex, 0.0f });
}

void ClapPluginInstance::audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details)
{
    if (details.parameterInfoChanged)
    {
        parameterTextsChanged = true;

        if (host != nullptr && host->request_callback != nullptr)
            host->request_callback (host);
    }
}

//==============================================================================
// Parameters and state on the main thread.

bool ClapPluginInstance::getParamValue (clap_id id, double& value) const
{
    const auto* entry = parameters.find (id);

    if (entry == nullptr)
        return false;

    value = ClapParameterTable::toPlain (*entry, entry->parameter->getValue());
    return true;
}

bool ClapPluginInstance::paramValueToText (clap_id id, double value, char* buffer, uint32_t capacity) const
{
    const auto* entry = parameters.find (id);

    if (entry == nullptr || buffer == nullptr || capacity == 0 || ! std::isfinite (value))
        return false;

    ClapParameterTable::valueToText (*entry, value).copyToUTF8 (buffer, capacity);
    return true;
}

bool ClapPluginInstance::paramTextToValue (clap_id id, const char* text, double& value) const
{
    const auto* entry = parameters.find (id);
    return entry != nullptr && text != nullptr
           && ClapParameterTable::textToValue (*entry, VekUtf8::fromBytes (text, std::strlen (text)), value);
}

bool ClapPluginInstance::saveState (const clap_ostream& stream)
{
    if (processor == nullptr)
        return false;

    juce::MemoryBlock state;
    processor->getStateInformation (state);

    // Unchanged since the last load: the host gets back the very bytes it gave, which hosts
    // compare to tell whether a project changed. (The processor's own save differs in what a
    // restore resets, the program path.)
    if (! loadedState.isEmpty() && state == stateAfterLoad)
        return ClapStateStreams::writeAll (stream, loadedState.getData(), loadedState.getSize());

    return ClapStateStreams::writeAll (stream, state.getData(), state.getSize());
}

bool ClapPluginInstance::loadState (const clap_istream& stream)
{
    if (processor == nullptr)
        return false;

    juce::MemoryBlock state;

    // Nothing that is no state of ours reaches the processor: the load fails and changes nothing.
    if (! ClapStateStreams::readAll (stream, state) || ! ClapStateStreams::isStateOfOurs (state.getData(), state.getSize()))
        return false;

    std::vector<float> before;
    before.reserve (parameters.size());

    for (size_t i = 0; i < parameters.size(); ++i)
        before.push_back (parameters.entryAt (i)->parameter->getValue());

    processor->setStateInformation (state.getData(), (int) state.getSize());
    processor->getStateInformation (stateAfterLoad);
    loadedState = std::move (state);

    // The host hears of each change as a parameter event at its next flush; a load changes many
    // at once, and the host is also asked to read every value again now.
    bool changed = false;

    for (size_t i = 0; i < parameters.size(); ++i)
        changed = changed || parameters.entryAt (i)->parameter->getValue() != before[i];

    if (changed && hostParams != nullptr && hostParams->rescan != nullptr)
        hostParams->rescan (host, CLAP_PARAM_RESCAN_VALUES);

    return true;
}

//==============================================================================
bool ClapPluginInstance::watchFd (int fd)
{
    return hostFds != nullptr && hostFds->register_fd (host, fd, CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR);
}

void ClapPluginInstance::unwatchFd (int fd)
{
    if (hostFds != nullptr)
        hostFds->unregister_fd (host, fd);
}
} // namespace vek::clap
