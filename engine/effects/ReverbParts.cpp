#include "engine/effects/ReverbParts.h"

#include "engine/common/FastMath.h"

#include <algorithm>
#include <cstdlib>

void ReverbLine::allocate (int newLength, float newDamping)
{
    length = std::max (newLength, 1);
    damping = newDamping;
    buffer.assign ((size_t) length, 0.0f);
    readIndex = previousReadIndex = writeIndex = 0;
    state = 0.0f;
}

void ReverbLine::clear()
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}

NoiseGenerator::NoiseGenerator (float fs, int index)
    : sampleRate (fs)
{
    const int r = std::rand();
    seed = r <= 0 ? 20739838 : (int32_t) r;
    if (r > 0)
        vek::randomStep (seed);
    value = 1.001f;
    period = 86000.0f + 1433.3334f * (float) index;
    periodSamples = std::max (1, (int) (sampleRate * 2.2675737e-5f * period));
    step = 1.0f / (((float) (seed & 0x7fffffff) * 3.4924597e-10f + 0.25f) * (float) periodSamples);
}

float NoiseGenerator::nextLegScale()
{
    vek::randomStep (seed);
    return (float) (seed & 0x7fffffff) * 3.4924597e-10f + 0.25f;
}

void ReverbAllPass::allocate (int newLength)
{
    length = std::max (newLength, 1);
    buffer.assign ((size_t) length, 0.0f);
    writeIndex = 0;
}

void ReverbAllPass::clear()
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}
