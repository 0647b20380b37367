/*
 * Connects the six delay parameters to two DelayFx lines. Listeners only store plain values in the
 * posted atomics and raise settingsChanged. applyPostedSettings, run from process on the audio
 * thread or from setSampleRate, turns those values into gains, line times, feedback and tone. Line
 * times come from a free curve or from a synced value divided by bpm.
 */
#include "engine/effects/DelayEngine.h"

#include "core/Params.h"
#include "core/VekConstants.h"
#include "engine/AudioUtils.h"
#include "engine/common/BufferRates.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float provisionalRate = 22100.0f;

const char* const delayIds[] = { vek::paramDelayDryWet, vek::paramDelayTime, vek::paramDelaySync,
                                 vek::paramDelaySpread, vek::paramDelayTone, vek::paramDelayFeedback };
}

DelayEngine::DelayEngine()
{
    // Until parameters arrive: mix 0, time 0.5, sync off, spread 0.5, tone 0.5, feedback 0.
    posted[mixValue] = 0.0f;
    posted[timeValue] = 0.5f;
    posted[syncValue] = 0.0f;
    posted[spreadValue] = 0.5f;
    posted[toneValue] = 0.5f;
    posted[feedbackValue] = 0.0f;
    left = std::make_unique<DelayFx> (provisionalRate);
    right = std::make_unique<DelayFx> (provisionalRate);
    reserveFor (vek::bufferRateReadyWithoutPrepare);
    applyPostedSettings();
    clearRequest = true;
}

DelayEngine::DelayEngine (Params& parameterSet)
    : DelayEngine (&parameterSet)
{
}

DelayEngine::DelayEngine (Params* parameterSet)
    : DelayEngine()
{
    params = parameterSet;
    if (params == nullptr)
        return;
    for (const char* id : delayIds)
        params->addListener (id, this);
    // Posts the set's current values; the flags make the audio thread apply them and empty the
    // lines.
    initParams();
    clearRequest = true;
}

DelayEngine::~DelayEngine()
{
    if (params != nullptr)
        params->removeListeners (this);
}

void DelayEngine::reserveFor (float maxSampleRate)
{
    left->reserveFor (maxSampleRate);
    right->reserveFor (maxSampleRate);
}

void DelayEngine::setSampleRate (float sampleRate)
{
    left->setSampleRate (sampleRate);
    right->setSampleRate (sampleRate);
    applyPostedSettings();
}

void DelayEngine::initParams()
{
    if (params == nullptr)
        return;
    for (const char* id : delayIds)
        parameterChanged (id, params->getValue (id));
}

void DelayEngine::parameterChanged (const juce::String& id, float value)
{
    if (! std::isfinite (value))
        return;
    if (id == vek::paramDelayDryWet)
    {
        posted[mixValue] = value;
        // Silencing the delay empties its lines, so raising the mix again starts without stale
        // echoes.
        if (value == 0.0f)
            clearRequest = true;
    }
    else if (id == vek::paramDelayTime)
        posted[timeValue] = value;
    else if (id == vek::paramDelaySync)
        posted[syncValue] = value;
    else if (id == vek::paramDelaySpread)
        posted[spreadValue] = value;
    else if (id == vek::paramDelayTone)
        posted[toneValue] = value;
    else if (id == vek::paramDelayFeedback)
        posted[feedbackValue] = value;
    else
        return;
    // Raised only after the value is stored, so the audio thread that takes the flag reads the new
    // value; unknown ids return earlier and raise nothing.
    settingsChanged = true;
}

void DelayEngine::setTempo (float newBpm)
{
    // A NaN tempo fails the range test and is ignored too.
    if (newBpm == bpm || ! (newBpm > 1.0f && newBpm < 1000.0f))
        return;
    bpm = newBpm;
    updateLineTimes();
}

void DelayEngine::applyPostedSettings()
{
    const float mix = posted[mixValue];
    wetGain = mix;
    // Mix 0.25 gives dry 1 and wet 0.25; mix 0.75 gives dry 0.5 and wet 0.75.
    dryGain = mix < 0.5f ? 1.0f : 2.0f - 2.0f * mix;

    timeSetting = posted[timeValue];
    sync = posted[syncValue] > 0.5f;
    const float spread = posted[spreadValue];
    // Spread below 0.5 shortens the left line and spread above it shortens the right: 0.25 gives
    // left 0.75 and right 1, while 0.8 gives left 1 and right 0.7.
    spreadLeft = spread < 0.5f ? spread + 0.5f : 1.0f;
    spreadRight = spread < 0.5f ? 1.0f : 1.5f - spread;
    updateLineTimes();

    const float fb = posted[feedbackValue];
    feedbackSquared = fb * fb;
    updateFeedback();

    toneSetting = posted[toneValue];
    updateTone();
}

void DelayEngine::updateLineTimes()
{
    float t = 0.0f;
    if (sync)
    {
        float synced = timeSetting;
        AudioUtils::getDelaySyncTimeAndText (&synced);
        t = synced / bpm;
    }
    else
    {
        // Maps 0 to 0.01 and 1 to 1.0, the full four seconds.
        t = std::exp (2.9957323f * timeSetting) * 0.052105263f - 0.042105265f;
    }
    if (! std::isfinite (t))
        t = 1.0f;
    left->time = std::clamp (spreadLeft * t, 0.01f, 1.0f);
    right->time = std::clamp (t * spreadRight, 0.01f, 1.0f);
}

void DelayEngine::updateFeedback()
{
    // f is fb times sqrt(0.99), so feedback 1 gives about 0.995; each line is scaled by the other
    // side's spread.
    const float product = 0.99f * feedbackSquared;
    const float f = product > 0.0f ? std::sqrt (product) : 0.0f;
    left->feedback = (spreadRight * 0.5f + 0.5f) * f;
    right->feedback = (spreadLeft * 0.5f + 0.5f) * f;
}

void DelayEngine::updateTone()
{
    left->tone.setTone (toneSetting);
    right->tone.setTone (toneSetting);
}
