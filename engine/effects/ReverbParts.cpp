/*
 * Sizes the reverb's delay lines and all-passes and seeds its random modulators. reserve makes
 * room first; allocate then picks a length within that room, so re-tuning never grows a buffer.
 */
#include "engine/effects/ReverbParts.h"

#include "engine/common/FastMath.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace
{
// The length that fits the room already reserved (at least 1; the room is made first).
int lengthWithin (const std::vector<float>& buffer, int wanted)
{
    const int room = (int) std::min (buffer.capacity(), (size_t) std::numeric_limits<int>::max());
    // With no room reserved the wanted length is used as is; otherwise it is cut to the capacity,
    // and it is never below 1.
    return std::max (1, room > 0 ? std::min (wanted, room) : wanted);
}
}

void ReverbLine::allocate (int newLength, float newDamping)
{
    length = lengthWithin (buffer, newLength);
    damping = newDamping;
    buffer.assign ((size_t) length, 0.0f);
    readIndex = previousReadIndex = writeIndex = 0;
    state = 0.0f;
}

void ReverbLine::reserve (int maxLength)
{
    buffer.reserve ((size_t) std::max (maxLength, 1));
}

void ReverbLine::clear()
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}

NoiseGenerator::NoiseGenerator (float fs, int index)
    : sampleRate (fs)
{
    const int r = std::rand();
    // std::rand never returns a negative value, so only a draw of 0 takes the fixed seed; any
    // other draw is advanced one step first.
    seed = r <= 0 ? 20739838 : (int32_t) r;
    if (r > 0)
        vek::randomStep (seed);
    restart (fs, index);
}

void NoiseGenerator::restart (float fs, int index)
{
    sampleRate = fs;
    value = 1.001f;
    // The period grows with index, from 86000 at index 0 to 90300 at index 3; at 44100 Hz
    // periodSamples is about the period.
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
    length = lengthWithin (buffer, newLength);
    buffer.assign ((size_t) length, 0.0f);
    writeIndex = 0;
}

void ReverbAllPass::reserve (int maxLength)
{
    buffer.reserve ((size_t) std::max (maxLength, 1));
}

void ReverbAllPass::clear()
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
}
