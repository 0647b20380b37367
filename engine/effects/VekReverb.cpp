/*
 * Derives every delay length from the sample rate as a prime. The constructor reserves the lines
 * once, setSampleRate lays them out again, and process runs the network one sample at a time. A
 * sample goes from the pre-delay through the high-pass and low-pass into all twelve feedback
 * lines. Each channel's sum then passes through that channel's all-pass chain and is averaged with
 * the undiffused sum. setSampleRate resets the cached room and tone amounts, so the next process
 * call recomputes the modulation periods and filter coefficients.
 */
#include "engine/effects/VekReverb.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// Only entries 0 to 5 feed the lines and entries 5 to 15 the all-passes in this file.
constexpr float timeFactors[17] = { 42.7063f, 44.4835f, 46.3347f, 48.263f, 50.2715f, 52.3636f, 54.5428f, 56.8126f, 59.177f,
                                    61.6397f, 64.2049f, 66.8768f, 69.66f, 72.5589f, 75.5786f, 78.7238f, 82.0f };
constexpr float gains[17] = { 0.69698f, 0.68659f, 0.67593f, 0.665f, 0.65381f, 0.64234f, 0.63062f, 0.61864f, 0.6064f,
                              0.5939f, 0.58116f, 0.56818f, 0.55497f, 0.54154f, 0.52789f, 0.51404f, 0.5f };
constexpr float toneQ = 0.68f;

// Lines need room for a two-tap read behind the write position; an all-pass
// needs at least one sample. Very low host rates would otherwise give empty
// lines.
constexpr int minLineLength = 5;
constexpr int minAllPassLength = 2;

// Trial division by odd divisors up to the square root. The test d <= n / d avoids overflowing d *
// d.
bool isPrime (int n)
{
    if (n < 2)
        return false;
    if (n % 2 == 0)
        return n == 2;
    for (int d = 3; d <= n / d; d += 2)
        if (n % d == 0)
            return false;
    return true;
}

int lengthFor (float product)
{
    // Truncates the product, then rounds up to a prime: 2050.6 gives 2050 and then 2053.
    return VekReverb::nextPrime ((int) product);
}

// No real host runs faster; an absurd rate gets lines of this rate's lengths.
constexpr float largestLineRate = 1.0e6f;

float saneRate (float fs)
{
    // Non-positive, NaN or infinite rates fall back to 44100, and finite rates are capped at
    // largestLineRate.
    return (fs > 0.0f && std::isfinite (fs)) ? std::min (fs, largestLineRate) : 44100.0f;
}
}

int VekReverb::nextPrime (int n)
{
    // Values 0 to 3, and negatives, come back unchanged, so callers clamp to a minimum length.
    if (n < 4)
        return n;
    while (! isPrime (n))
        ++n;
    return n;
}

VekReverb::Lengths VekReverb::lengthsFor (float fs)
{
    Lengths result;
    // The rate is truncated to whole hertz first, so 44100.7 and 44100 give the same lengths.
    const float rate = (float) (int) fs;
    // About one second of pre-delay: the next prime at or above the whole rate.
    result.preDelay = std::max (nextPrime ((int) fs), minLineLength);
    for (int k = 0; k < lineCount; ++k)
    {
        const bool even = (k % 2) == 0;
        const float base = timeFactors[k] * rate;
        // The left and right factors differ for each line, and even and odd lines use different
        // factors as well.
        result.left[k] = std::max (lengthFor (base * (even ? 0.0020160002f : 0.0020100002f)), minLineLength);
        result.right[k] = std::max (lengthFor (base * (even ? 0.002f : 0.0020260802f)), minLineLength);
    }
    for (int j = 0; j < allPassCount; ++j)
        result.allPass[j] = std::max (lengthFor (timeFactors[5 + j] * rate * 0.00015f), minAllPassLength);
    return result;
}

VekReverb::VekReverb (float fs)
{
    std::copy (std::begin (gains), std::end (gains), gainTable);
    std::copy (std::begin (timeFactors), std::end (timeFactors), timeTable);

    const float rate = saneRate (fs);
    // Reserving comes first, so the first allocate in setSampleRate finds room at this rate.
    reserveFor (rate);
    modulatorsLeft.reserve (lineCount);
    modulatorsRight.reserve (lineCount);
    for (int k = 0; k < lineCount; ++k)
    {
        modulatorsLeft.emplace_back (rate, k);
        modulatorsRight.emplace_back (rate, k);
    }
    highPass = std::make_unique<FilterHighPass> (rate);
    lowPass = std::make_unique<FilterLowPass> (rate);
    // Must follow the filter construction, since setSampleRate reaches through both filter
    // pointers.
    setSampleRate (rate);
}

void VekReverb::reserveFor (float maxSampleRate)
{
    const Lengths lengths = lengthsFor (saneRate (maxSampleRate));
    preDelayLine.reserve (lengths.preDelay);
    for (int k = 0; k < lineCount; ++k)
    {
        linesLeft[k].reserve (lengths.left[k]);
        linesRight[k].reserve (lengths.right[k]);
    }
    for (int j = 0; j < allPassCount; ++j)
    {
        allPassLeft[j].reserve (lengths.allPass[j]);
        allPassRight[j].reserve (lengths.allPass[j]);
    }
}

void VekReverb::setSampleRate (float fs)
{
    sampleRate = saneRate (fs);
    const Lengths lengths = lengthsFor (sampleRate);
    preDelayLine.allocate (lengths.preDelay, 0.0f);
    for (int k = 0; k < lineCount; ++k)
    {
        linesLeft[k].allocate (lengths.left[k], gainTable[k]);
        linesRight[k].allocate (lengths.right[k], gainTable[k]);
        // Each modulator restarts at the new rate with its line index k.
        modulatorsLeft[(size_t) k].restart (sampleRate, k);
        modulatorsRight[(size_t) k].restart (sampleRate, k);
    }
    for (int j = 0; j < allPassCount; ++j)
    {
        allPassLeft[j].allocate (lengths.allPass[j]);
        allPassRight[j].allocate (lengths.allPass[j]);
    }
    // Both filters go through the base pointer, so one loop sets the rate and clears their state.
    for (FilterBase* filter : { (FilterBase*) highPass.get(), (FilterBase*) lowPass.get() })
    {
        filter->setSampleRate (sampleRate);
        filter->reset();
    }
    // NaN never compares equal, so the next process call recomputes both coefficient sets whatever
    // the amounts are. A room of -1 forces the modulation periods to be set again.
    lastHighPassAmount = lastLowPassAmount = std::numeric_limits<float>::quiet_NaN();
    lastRoom = -1.0f;
}

void VekReverb::clear()
{
    for (int k = 0; k < lineCount; ++k)
    {
        linesLeft[k].clear();
        linesRight[k].clear();
    }
    for (int j = 0; j < allPassCount; ++j)
    {
        allPassLeft[j].clear();
        allPassRight[j].clear();
    }
}

template <bool Negative>
inline float VekReverb::runLine (ReverbLine& line, NoiseGenerator& modulator, float input, const Settings& s, float sizeTerm)
{
    // The sign of the line is +1 or -1, and a product with it only flips the sign bit, so it
    // is taken as a negation.
    const float value = modulator.tick();
    // With a depth of 0.1 and a value of 1, the swing is 0.01.
    const float swing = (value * 0.5f + 0.5f) * s.modulationDepth * 0.1f;
    const float span = (float) (line.length - 2);
    // With size 0.823 the size term is about 0.409, so a 1002-sample line with no swing reads
    // about 410 samples back.
    float delay = span * ((Negative ? -swing : swing) + sizeTerm) + 1.0f;
    // The delay stays between 1 and length-2, so the second tap, one sample further back, never
    // lands on the write slot.
    delay = std::min (std::max (delay, 1.0f), span);
    const int whole = (int) delay;
    const float fraction = delay - (float) whole;

    int first = line.writeIndex - whole;
    if (first < 0)
        first += line.length;
    int second = first - 1;
    if (second < 0)
        second += line.length;

    float* buffer = line.buffer.data();
    const float a = buffer[first];
    // Linear interpolation between the samples whole and whole+1 behind the writer.
    const float r = a + (buffer[second] - a) * fraction;
    // A one-pole smoothing of the read: a damping of 0 passes r through, and 100 holds the
    // previous state.
    line.state = r + (line.state - r) * line.damping * 0.01f;
    buffer[line.writeIndex] = line.state * 0.994f * s.size + input;
    if (++line.writeIndex >= line.length)
        line.writeIndex = 0;
    return Negative ? -r : r;
}

void VekReverb::process (float left, float right, const Settings& s, float& wetLeft, float& wetRight)
{
    // Modulation periods follow the room (once, as the room never changes).
    if (s.room != lastRoom)
    {
        lastRoom = s.room;
        const float inverse = 1.0f - s.room;
        // At room 0.6, p is 0.16 * 88200 + 1000 = 15112. Line k stretches it by k/60, and
        // periodSamples rescales it from 44.1 kHz to the modulator's rate, with a minimum of 1.
        const float p = inverse * inverse * 88200.0f + 1000.0f;
        for (int k = 0; k < lineCount; ++k)
        {
            for (NoiseGenerator* m : { &modulatorsLeft[(size_t) k], &modulatorsRight[(size_t) k] })
            {
                m->period = p * (1.0f + (float) k / 60.0f);
                m->periodSamples = std::max (1, (int) (m->sampleRate * m->period / 44100.0f));
                m->value = 0.0f;
            }
        }
    }

    // Pre-delay, up to one second.
    ReverbLine& pre = preDelayLine;
    const float preDelay = std::min (std::max (s.preDelay, 0.0f), 1.0f);
    // d runs from 1 at a pre-delay of 0 to length-1 at 1, so the read is taken before its slot is
    // overwritten.
    const int d = (int) (preDelay * (float) (pre.length - 2) + 1.0f);
    int readAt = pre.writeIndex - d;
    while (readAt < 0)
        readAt += pre.length;
    pre.readIndex = readAt;
    pre.state = pre.buffer[(size_t) readAt];
    // The mono input is a quarter of the channel sum.
    pre.buffer[(size_t) pre.writeIndex] = (left + right) * 0.25f;
    if (++pre.writeIndex >= pre.length)
        pre.writeIndex = 0;

    // Tone; the coefficients follow a changed amount (the filters would find nothing to do
    // for an unchanged one).
    if (s.highPassAmount != lastHighPassAmount)
    {
        lastHighPassAmount = s.highPassAmount;
        // Amounts from 0 to 1 map to cutoffs from 10 to 20010 Hz.
        highPass->calcCoefficients (s.highPassAmount * 20000.0f + 10.0f, toneQ, 0.0f);
    }
    if (s.lowPassAmount != lastLowPassAmount)
    {
        lastLowPassAmount = s.lowPassAmount;
        lowPass->calcCoefficients (s.lowPassAmount * 20000.0f + 10.0f, toneQ, 0.0f);
    }
    const float x = lowPass->process (highPass->process (pre.state));

    // The lines in the order left, right, pair by pair, so the sums add up as ever.
    const float sizeTerm = s.size * 0.497f;
    NoiseGenerator* modLeft = modulatorsLeft.data();
    NoiseGenerator* modRight = modulatorsRight.data();
    float sumLeft = 0.0f;
    float sumRight = 0.0f;
    // Steps by pairs, which relies on lineCount being even.
    for (int k = 0; k < lineCount; k += 2)
    {
        sumLeft += runLine<false> (linesLeft[k], modLeft[k], x, s, sizeTerm);
        sumRight += runLine<false> (linesRight[k], modRight[k], x, s, sizeTerm);
        sumLeft += runLine<true> (linesLeft[k + 1], modLeft[k + 1], x, s, sizeTerm);
        sumRight += runLine<true> (linesRight[k + 1], modRight[k + 1], x, s, sizeTerm);
    }

    float a = sumLeft;
    for (auto& stage : allPassLeft)
        a = stage.process (a);
    float b = sumRight;
    for (auto& stage : allPassRight)
        b = stage.process (b);

    // Each channel averages its diffused and undiffused sums.
    wetLeft = (a + sumLeft) * 0.5f;
    wetRight = (b + sumRight) * 0.5f;
}
