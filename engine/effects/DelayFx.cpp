#include "engine/effects/DelayFx.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float maxSeconds = 4.0f;
constexpr float glideSamplesAt44k = 2000.0f;   // about 45 ms
// No real host runs faster; an absurd rate gets a line of this rate's length.
constexpr float largestLineRate = 1.0e6f;

float saneRate (float fs) noexcept
{
    return (fs > 0.0f && std::isfinite (fs)) ? fs : 44100.0f;
}

size_t lineLengthFor (float fs) noexcept
{
    return (size_t) std::max (2.0f, std::floor (maxSeconds * std::min (saneRate (fs), largestLineRate) + 1.0f));
}
}

DelayFx::DelayFx (float fs)
{
    reserveFor (fs);
    setSampleRate (fs);
}

void DelayFx::reserveFor (float maxSampleRate)
{
    buffer.reserve (lineLengthFor (maxSampleRate));
}

void DelayFx::setSampleRate (float fs)
{
    sampleRate = saneRate (fs);
    timeSmoother.setTimeAndRate (glideSamplesAt44k, sampleRate);
    tone.setSampleRate (sampleRate);
    tone.reset();
    // Within the reserved capacity assign() only fills: nothing is allocated here.
    const size_t fullLength = lineLengthFor (sampleRate);
    span = (float) (fullLength - 1);
    const size_t length = std::min (fullLength, std::max<size_t> (buffer.capacity(), 2));
    buffer.assign (length, 0.0f);
    bufferLength = (int) length;
    writePosition = bufferLength - 1;
}

void DelayFx::clear()
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writePosition = bufferLength - 1;
    tone.reset();
}
