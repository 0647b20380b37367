#pragma once
#include <array>

#include <juce_audio_processors/juce_audio_processors.h>

// What the parameter display reads from the processor side: parameters by ID (from either
// parameter tree), the current program name, and the envelope preview. The processor's
// adapter answers from `Params`, `VekCore::getProgramNameInternal` and its own preview
// `Envelope`; tests answer from a small parameter tree of their own.
class IVekDisplaySource
{
public:
    static constexpr int previewColumns = 140;
    static constexpr int previewStepsPerColumn = 20;
    static constexpr int previewGateOffColumn = 105;

    virtual ~IVekDisplaySource() = default;

    // The parameter registered under the ID in either tree, or nullptr.
    virtual juce::RangedAudioParameter* getParameter (const juce::String& id) = 0;
    // The current program name.
    virtual juce::String getProgramName() = 0;
    // Runs the preview envelope over one second at 2800 Hz from the current envelope settings
    // and fills, per column, the sum of its 20 smoothed outputs (gate on for the first 105
    // columns). The envelope keeps its level from one preview to the next.
    virtual void runEnvelopePreview (std::array<float, previewColumns>& columnSums) = 0;
};
