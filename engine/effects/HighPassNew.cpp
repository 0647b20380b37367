#include "engine/effects/HighPassNew.h"

#include "engine/effects/StateVariableFilter.h"

HighPassNew::HighPassNew()
{
    computeCoefficient();
}

void HighPassNew::setSampleRate (float newSampleRate)
{
    sampleRate = newSampleRate;
    computeCoefficient();
}

void HighPassNew::setCutoff (float newCutoff)
{
    if (newCutoff == cutoff)
        return;
    cutoff = newCutoff;
    computeCoefficient();
}

void HighPassNew::reset()
{
    stateLeft = stateRight = 0.0f;
}

void HighPassNew::computeCoefficient()
{
    // The same pre-warp as the state-variable filters: at low host rates the
    // 800 Hz position would otherwise lie above Nyquist and turn unstable.
    const float d = StateVariableFilter::prewarp (cutoff, sampleRate);
    coefficient = d / (1.0f + d);
}
