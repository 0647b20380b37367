#include "engine/modulators/TriangleLfo.h"
#include "engine/common/FastMath.h"
#include <cmath>

TriangleLfo::TriangleLfo()
{
    seed = vek::seedFromRand();
    vek::randomStep (seed);
    phase = static_cast<float> (seed & 0x7fffffff) * 4.656612873077393e-10f; // 2^-31
    if (phase >= 1.0f)
        phase = 0.0f;
}

void TriangleLfo::setSampleRate (float fs) noexcept
{
    sampleRate = fs;
    lastRate = -1.0f; // the increment follows the new rate at the next step
}

float TriangleLfo::process (float rateHz) noexcept
{
    if (rateHz != lastRate)
    {
        lastRate = rateHz;
        increment = rateHz / sampleRate;
    }

    phase += increment;
    if (phase >= 1.0f)
        phase -= 1.0f;
    // A rate above the sample rate (possible for a unison oscillator's LFO at very low pitch)
    // would let the phase grow without bound; the wave is periodic in the phase, so folding it
    // back changes nothing audible and keeps its precision.
    if (phase >= 1.0f)
        phase -= std::floor (phase);

    // fmod (phase, 1) is the phase itself inside (-1, 1), where it almost always is.
    const float x = (phase < 1.0f && phase > -1.0f) ? phase : std::fmod (phase, 1.0f);
    float t = std::abs (2.0f * x - 1.0f) * 2.0f - 1.0f;
    if (t < 0.0f)
        t = 0.85f * t + 0.15f * vek::fastSin (6.2831855f * phase + 1.5707964f);
    output = t;
    return t;
}
