#include "engine/effects/Chorus.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float lowPassHz = 6000.0f;
constexpr float highPassHz = 50.0f;
// Two sections of a fourth-order Butterworth: k = 1.847759 and 0.76536685.
constexpr float lowPass1Q = 0.5411961f;
constexpr float lowPass2Q = 1.306563f;
constexpr float highPassQ = 0.5f;
constexpr float startLfoMax = 4.0f;    // the left line starts its sweep at 4
// No real host runs faster; an absurd rate gets a line of this rate's length.
constexpr float largestLineRate = 1.0e6f;

float saneRate (float fs) noexcept
{
    return (fs > 0.0f && std::isfinite (fs)) ? std::min (fs, largestLineRate) : 44100.0f;
}
}

int Chorus::lengthForRate (float fs)
{
    const int nominal = 2 * (int) std::floor (fs * 0.0053f);
    const float longestRead = 5.3f * 0.001f * fs * (0.3f * startLfoMax + 0.4f);
    const int needed = (int) std::floor (longestRead) + 3;
    return std::max (nominal, needed);
}

Chorus::Chorus (float fs, float phase, float /*rate*/, float /*delayTime*/)
{
    reserveFor (fs);
    restart (fs, phase);
}

void Chorus::reserveFor (float maxSampleRate)
{
    buffer.reserve ((size_t) lengthForRate (saneRate (maxSampleRate)));
}

void Chorus::restart (float fs, float phase)
{
    sampleRate = saneRate (fs);
    // Within the reserved capacity assign() only fills: nothing is allocated here. The read
    // position is held inside the line (process() limits it to bufferLength - 2).
    bufferLength = std::min (lengthForRate (sampleRate), std::max (3, (int) buffer.capacity()));
    buffer.assign ((size_t) bufferLength, 0.0f);
    writePosition = bufferLength - 1;
    output = 0.0f;
    lastOutput = 0.0f;
    delaySamples = 0.0f;
    fraction = 0.0f;
    lfoDirection = 1.0f;
    lfoValue = 4.0f * phase;
    lfoRate = 0.5f / sampleRate;
    for (auto* filter : { &lowPass1, &lowPass2, &highPass })
        *filter = StateVariableFilter();
    lowPass1.setup (StateVariableFilter::LOWPASS, lowPassHz, lowPass1Q, sampleRate);
    lowPass2.setup (StateVariableFilter::LOWPASS, lowPassHz, lowPass2Q, sampleRate);
    highPass.setup (StateVariableFilter::HIGHPASS, highPassHz, highPassQ, sampleRate);
}

float Chorus::process (float input)
{
    // Triangle LFO.
    if (lfoValue >= 1.0f)
        lfoDirection = -1.0f;
    else if (lfoValue <= -1.0f)
        lfoDirection = 1.0f;
    lfoValue += lfoDirection * lfoRate;

    // Read with all-pass interpolation between two neighbouring samples. The read stays inside
    // the line: at a rate above the one its room was made for, the line is shorter than the
    // sweep reaches, and a fraction past 1 would make the interpolation run away.
    delaySamples = std::clamp (delayTimeMs * 0.001f * sampleRate * (0.3f * lfoValue + 0.4f), 0.0f, (float) (bufferLength - 2));
    const int whole = (int) delaySamples;
    fraction = delaySamples - (float) whole;
    int p = writePosition - whole;
    if (p < 0)
        p += bufferLength;
    int q = p - 1;
    if (q < 0)
        q += bufferLength;
    output = (buffer[(size_t) p] - lastOutput) * (1.0f - fraction) + buffer[(size_t) q];
    lastOutput = output;

    // Write the filtered input; its level dips by up to 20 % at the short end.
    float y = lowPass2.process (lowPass1.process (input));
    const float u = 0.5f - 0.5f * lfoValue;
    const float u2 = u * u;
    y *= 1.0f - 0.2f * u2 * u2;
    y = highPass.process (y);
    buffer[(size_t) writePosition] = y;
    if (++writePosition >= bufferLength)
        writePosition = 0;

    return output;
}
