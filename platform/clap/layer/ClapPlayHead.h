// The host's transport of the current block as a juce::AudioPlayHead. process() sets it from the
// clap_event_transport once per block and moves it forward to each sub-block it renders, so the
// processor sees the position of the first sample it is asked for.
#pragma once

#include "clap/ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace vek::clap
{
class ClapPlayHead final : public juce::AudioPlayHead
{
public:
    void setBlock (const clap_event_transport* transport, double sampleRate) noexcept;
    void setOffset (uint32_t samplesIntoBlock) noexcept { offset = samplesIntoBlock; }

    juce::Optional<PositionInfo> getPosition() const override;

private:
    bool hasTransport = false;
    clap_event_transport block {};
    double rate = 44100.0;
    uint32_t offset = 0;
};
} // namespace vek::clap
