#include "engine/effects/DelayFx.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float maxSeconds = 4.0f;
constexpr float glideSamplesAt44k = 2000.0f;   // about 45 ms
}

DelayFx::DelayFx (float fs)
    : timeSmoother (glideSamplesAt44k, (fs > 0.0f && std::isfinite (fs)) ? fs : 44100.0f),
      tone ((fs > 0.0f && std::isfinite (fs)) ? fs : 44100.0f)
{
    sampleRate = (fs > 0.0f && std::isfinite (fs)) ? fs : 44100.0f;
    bufferLength = std::max (2, (int) std::floor (maxSeconds * sampleRate + 1.0f));
    buffer.assign ((size_t) bufferLength, 0.0f);
    writePosition = bufferLength - 1;
}

void DelayFx::clear()
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writePosition = bufferLength - 1;
    tone.reset();
}
