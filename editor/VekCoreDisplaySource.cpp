/*
 * Answers the parameter display from the processor: parameter lookups and the program name pass
 * straight through to it, and the envelope preview drives an Envelope owned here rather than the
 * engine's. The preview takes its times from host parameters and its levels from the engine's
 * settings block when one is reachable. Each preview run restarts the attack but keeps the level
 * the previous run ended on, so successive previews share that state.
 */
#include "editor/VekCoreDisplaySource.h"

#include "core/Params.h"
#include "core/VekConstants.h"
#include "core/VekCore.h"
#include "engine/ParamHelper.h"
#include "engine/SynthEngine.h"
#include "engine/modulators/Envelope.h"

VekCoreDisplaySource::VekCoreDisplaySource (VekCore& processor)
    : core (processor),
      previewEnvelope (std::make_unique<Envelope>())
{
}

VekCoreDisplaySource::~VekCoreDisplaySource() = default;

juce::RangedAudioParameter* VekCoreDisplaySource::getParameter (const juce::String& id)
{
    return core.getParams().getParameter (id);
}

juce::String VekCoreDisplaySource::getProgramName()
{
    return core.getProgramNameInternal();
}

void VekCoreDisplaySource::runEnvelopePreview (std::array<float, previewColumns>& columnSums)
{
    auto& params = core.getParams();

    // Times as the display wants them: the preview compresses the attack and break further so
    // short and long settings both read well in one second.
    const double attackRate = Envelope::calcCoef (params.getValue (vek::paramEnvAttackTime) * 0.3f) * 0.3;
    const double breakRate = Envelope::calcCoef (params.getValue (vek::paramEnvBreakTime) * 0.3f) * 0.3;
    const double decayRate = Envelope::calcCoef (params.getValue (vek::paramEnvDecayTime) * 0.3f);
    const double releaseRate = Envelope::calcCoef (params.getValue (vek::paramEnvReleaseTime) * 0.3f);

    double attackLevel, breakLevel, sustainLevel;
    // Both the engine and its helper must exist; if either is null, the levels come from the
    // parameters instead.
    if (core.synthEngine != nullptr && core.synthEngine->getParamHelper() != nullptr)
    {
        const auto& s = *core.synthEngine->getParamHelper();
        attackLevel = s.EnvAttackLevel;
        breakLevel = s.EnvBreakLevel;
        sustainLevel = s.EnvSustainLevel;
    }
    else
    {
        attackLevel = params.getValue (vek::paramEnvAttackLevel);
        breakLevel = params.getValue (vek::paramEnvBreakLevel);
        sustainLevel = params.getValue (vek::paramEnvSustainLevel);
    }

    // Back to the start of the attack; the level carries over from the previous preview.
    auto& env = *previewEnvelope;
    env.setSampleRate (previewSampleRate);
    env.state = Envelope::attack;
    env.stepCountdown = 0.0;

    for (int column = 0; column < previewColumns; ++column)
    {
        // Columns before previewGateOffColumn hold the note down; the remaining columns show the
        // release.
        const bool gate = column < previewGateOffColumn;
        float sum = 0.0f;
        for (int step = 0; step < previewStepsPerColumn; ++step)
            sum += env.tick (attackRate, attackLevel, breakRate, breakLevel, decayRate, sustainLevel, releaseRate, gate, 1.0)
                       .smoothed;
        // Each column holds the sum of its steps, not their mean: 10 steps at level 0.5 would give
        // 5.
        columnSums[(size_t) column] = sum;
    }
}
