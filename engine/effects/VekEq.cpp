/*
 * Computes the coefficients that the header's process() uses and clears its states. setSampleRate
 * only stores rateScale, and setTone reads it, so a tone must be set again after a rate change
 * before the change is heard.
 */
#include "engine/effects/VekEq.h"

#include <algorithm>
#include <cmath>

VekEq::VekEq (float sampleRate)
{
    setSampleRate (sampleRate);
}

void VekEq::setSampleRate (float sampleRate)
{
    const float fs = (sampleRate > 0.0f && std::isfinite (sampleRate)) ? sampleRate : 44100.0f;
    // Rates above 44.1 kHz shrink the scale, so 88.2 kHz gives 0.5. Lower rates keep 1.
    const float scale = std::min (44100.0f / fs, 1.0f);
    lowPass.rateScale = scale;
    highPass.rateScale = scale;
}

void VekEq::setTone (float tone)
{
    LowPass& lp = lowPass;
    float s = 1.0f;
    if (tone <= 0.5f)
    {
        // Tone 0.5 gives base 1, so s is continuous at the split. Tone 0 gives s of about 0.0225.
        const float base = 1.7f * tone + 0.14999998f;
        s = base * base;
    }
    const float f = lp.rateScale * s;
    lp.a = 0.38f * f;
    lp.b = (0.9988f - 0.24662f * f) + (0.71174f * f + 0.4955f) * lp.a * lp.a;
    const float x = -0.38f * f * lp.pi * lp.b;
    // e^x - 1 by its series to the fifth power.
    const float x2 = x * x;
    const float expm1 = x + x2 * 0.5f + x2 * x / 6.0f + x2 * x2 / 24.0f + x2 * x2 * x / 120.0f;
    lp.coefficient = -lp.two * expm1;

    if (tone <= 0.5f)
    {
        highPass.pole = 0.999f;
    }
    else
    {
        const float d = 1.7f * tone - 0.85f;
        // At tone 1, d is 0.85 and the pole falls by 0.7225 times rateScale.
        highPass.pole = 0.999f - highPass.rateScale * d * d;
    }
}

void VekEq::reset()
{
    lowPass.y1 = lowPass.y2 = lowPass.y1Previous = lowPass.y2Previous = lowPass.scaledState = 0.0f;
    highPass.previousInput = highPass.output = 0.0f;
}
