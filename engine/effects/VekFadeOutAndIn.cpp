#include "engine/effects/VekFadeOutAndIn.h"

#include <cmath>

namespace
{
// 0.1 samples at 44100 Hz makes the record's reciprocal 1 / (0.1 * fs): a
// linear ramp from 0 to 1 in 100 ms.
constexpr float rampTimeSamples = 0.1f;
}

VekFadeOutAndIn::VekFadeOutAndIn()
    : ramp (std::make_unique<ParamChangeUtil> (rampTimeSamples, 44100.0f))
{
}

void VekFadeOutAndIn::setSampleRate (float fs)
{
    const float rate = (fs > 0.0f && std::isfinite (fs)) ? fs : 44100.0f;
    sampleRate = rate;
    ramp->setSampleRate (rate);
}

void VekFadeOutAndIn::arm()
{
    const int count = (int) (fadeTimeMs * 0.001f * sampleRate.load (std::memory_order_relaxed));
    silentSamples.exchange (count, std::memory_order_acq_rel);
    armedSamples = count;
}
