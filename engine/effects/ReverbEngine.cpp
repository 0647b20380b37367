/*
 * Turns the four reverb parameters into the atomics that ReverbEngine::process reads. The network
 * is built at 44100 Hz and given the room that reserveFor makes, and initialize re-tunes it.
 * Listeners are added one id at a time through registerAndSetDefaultValue.
 */
#include "engine/effects/ReverbEngine.h"

#include "core/Params.h"
#include "core/VekConstants.h"
#include "engine/common/BufferRates.h"

#include <cmath>

ReverbEngine::ReverbEngine (Params& parameterSet)
    : ReverbEngine (&parameterSet)
{
}

ReverbEngine::ReverbEngine (Params* parameterSet)
    : params (parameterSet)
{
    network = std::make_unique<VekReverb> (44100.0f);
    reserveFor (vek::bufferRateReadyWithoutPrepare);
}

ReverbEngine::~ReverbEngine()
{
    if (params != nullptr)
        params->removeListeners (this);
}

void ReverbEngine::reserveFor (float maxSampleRate)
{
    network->reserveFor (maxSampleRate);
}

void ReverbEngine::initialize (float sampleRate)
{
    network->setSampleRate (sampleRate);
}

void ReverbEngine::registerAndSetDefaultValue (const juce::String& id)
{
    if (params == nullptr)
        return;
    params->addListener (id, this);
    parameterChanged (id, params->getValue (id));
}

void ReverbEngine::parameterChanged (const juce::String& id, float v)
{
    if (! std::isfinite (v))
        return;
    if (id == vek::paramReverbDryWet)
    {
        // Mix 1 gives wet 0.5 and dry 0; mix 0 also asks the audio thread to empty the network.
        wetGain = 0.5f * v * v;
        dryGain = v < 0.5f ? 1.0f : 2.0f - 2.0f * v;
        if (v == 0.0f)
            clearRequest = true;
    }
    else if (id == vek::paramReverbDelay)
    {
        preDelay = v * v;
    }
    else if (id == vek::paramReverbSize)
    {
        // Size 0 gives about 0.03 and size 1 gives 1.0.
        size = 1.0510527f - 0.051052634f * std::exp (2.9957323f - 2.9957323f * v);
    }
    else if (id == vek::paramReverbTone)
    {
        if (v <= 0.5f)
        {
            // Tone 0 gives a low-pass amount of 0.0039 and tone 0.5 gives 1; above 0.5 the
            // high-pass amount rises from 0 to 0.316 at tone 1.
            const float t = 1.5f * v + 0.25f;
            lowPassAmount = (t * t) * (t * t);
            highPassAmount = 0.0f;
        }
        else
        {
            const float t = 1.5f * v - 0.75f;
            lowPassAmount = 1.0f;
            highPassAmount = (t * t) * (t * t);
        }
    }
}
