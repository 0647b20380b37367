#pragma once
#include "panels/IVekDisplaySource.h"

class VekCore;
class Envelope;

// What the parameter display reads, answered from the processor: parameters of both trees by
// ID, the current program name, and the envelope preview, which runs a private envelope at
// 2800 Hz over one second from the current envelope times (host parameters) and levels (the
// engine's settings block; the parameters' own values while no engine is attached).
class VekCoreDisplaySource : public IVekDisplaySource
{
public:
    static constexpr double previewSampleRate = 2800.0;

    explicit VekCoreDisplaySource (VekCore& core);
    ~VekCoreDisplaySource() override;

    juce::RangedAudioParameter* getParameter (const juce::String& id) override;
    juce::String getProgramName() override;
    void runEnvelopePreview (std::array<float, previewColumns>& columnSums) override;

private:
    VekCore& core;
    std::unique_ptr<Envelope> previewEnvelope;

    JUCE_DECLARE_NON_COPYABLE (VekCoreDisplaySource)
};
