// Capability interface through which our CLAP format layer asks the processor what it
// wants beyond the plain juce::AudioProcessor contract. Every capability is off by
// default; a processor overrides what it supports. The VST3 and VST2 builds never call it.
#pragma once

#include <cstdint>

struct clap_event_header;

namespace clap_juce_extensions
{
struct clap_juce_audio_processor_capabilities
{
    virtual ~clap_juce_audio_processor_capabilities() = default;

    // Events the processor takes directly instead of through the MIDI buffer.
    virtual bool supportsDirectEvent (uint16_t /*spaceId*/, uint16_t /*type*/) { return false; }
    virtual void handleDirectEvent (const clap_event_header* /*event*/, int /*sampleOffset*/) {}

    // Capabilities the format layer offers hosts; none is used by this instrument.
    virtual bool supportsVoiceInfo() { return false; }
    virtual bool supportsNoteName() { return false; }
    virtual bool supportsRemoteControls() { return false; }
    virtual bool supportsParamIndication() { return false; }
    virtual bool supportsPresetLoad() { return false; }
    virtual bool supportsDirectProcess() { return false; }
    virtual bool supportsDirectParamsFlush() { return false; }
    virtual bool supportsOutboundEvents() { return false; }
};
} // namespace clap_juce_extensions
