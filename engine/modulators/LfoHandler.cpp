/*
 * Maps the rate setting to Hz, either freely or through the synced note-value table, and stores
 * the phase increment in the shared Lfo. process() runs once per sample: it advances the delayed
 * fade-in, folds the phase into 0..255, interpolates the table or produces sample-and-hold or
 * noise, and writes the inverted smoothed output. setRate depends on the sample rate and the
 * tempo, so setSampleRate and setBpm both call it again.
 */
#include "engine/modulators/LfoHandler.h"

#include "engine/common/FastMath.h"

#include <climits>
#include <cmath>
#include <cstdio>

namespace
{
struct SyncedEntry
{
    const char* text;
    double factor;   // cycles per sixteenth note
};

// Ordered from slowest to fastest so that rising settings give rising rates; "1/4" at 0.25 means
// one cycle per four sixteenths.
constexpr SyncedEntry syncedTable[LfoHandler::syncedValueCount] = {
    { "16/1", 1.0 / 256.0 }, { "15/1", 1.0 / 240.0 }, { "14/1", 1.0 / 224.0 }, { "13/1", 1.0 / 208.0 },
    { "12/1", 1.0 / 192.0 }, { "11/1", 1.0 / 176.0 }, { "10/1", 1.0 / 160.0 }, { "9/1", 1.0 / 144.0 },
    { "8/1", 1.0 / 128.0 },  { "7/1", 1.0 / 112.0 },  { "6/1", 1.0 / 96.0 },   { "5/1", 1.0 / 80.0 },
    { "4/1", 1.0 / 64.0 },   { "3/1", 1.0 / 48.0 },   { "2/1", 1.0 / 32.0 },   { "1/1.", 0.041666666665625 },
    { "2/1T", 0.046875 },    { "1/1", 0.0625 },       { "1/2.", 0.08333333333125 }, { "1/1T", 0.09375 },
    { "1/2", 0.125 },        { "1/4.", 0.1666666666625 }, { "1/2T", 0.1875 },  { "1/4", 0.25 },
    { "1/8.", 0.333333333325 }, { "1/4T", 0.375 },    { "1/8", 0.5 },          { "1/16.", 0.66666666665 },
    { "1/8T", 0.75 },        { "1/16", 1.0 },         { "1/32.", 1.3333333333 }, { "1/16T", 1.5 },
};

constexpr float defaultBpm = 120.0f;
constexpr double noiseScale = 4.656612873077393e-10;   // 2^-31

// Rejects zero, negatives, NaN and infinities.
bool usable (float x)
{
    return x > 0.0f && std::isfinite (x);
}
}

LfoHandler::LfoHandler()
    : lfo (std::make_unique<Lfo>())
{
    setRate (0.0f);
}

bool LfoHandler::syncedValue (int n, const char** text, double* factor)
{
    if (n < 0 || n >= syncedValueCount)
        return false;
    *text = syncedTable[n].text;
    *factor = syncedTable[n].factor;
    return true;
}

float LfoHandler::effectiveBpm() const
{
    const float b = bpm.load (std::memory_order_relaxed);
    return usable (b) ? b : defaultBpm;
}

void LfoHandler::setRate (float setting)
{
    rateSetting = setting;
    float hz = 0.0f;
    if (! sync.load (std::memory_order_relaxed))
    {
        // Setting 0 gives 61 / 4096 = 0.0149 Hz; setting 1 gives 61 Hz.
        hz = std::exp2 (12.0f * setting - 12.0f) * 61.0f;
        char text[RateText::capacity];
        std::snprintf (text, sizeof (text), "%.2f Hz", (double) hz);
        rateText.set (text);
    }
    else
    {
        // Setting 0.5 gives floor (16.0) = 16, which is "2/1T". A setting outside 0..1 gives an
        // index outside the table and takes the fallback branch.
        const int n = (int) std::floor (31.0 * (double) setting + 0.5);
        // At 120 BPM this is 8 sixteenths per second, so "1/16" (factor 1) runs at 8 Hz.
        const float sixteenthsPerSecond = effectiveBpm() * 0.06666667f;
        const char* text = "";
        double factor = 0.0;
        if (syncedValue (n, &text, &factor))
        {
            hz = (float) (sixteenthsPerSecond * factor);
            rateText.set (text);
        }
        else
        {
            hz = setting;
            rateText.set ("");
        }
    }
    if (! std::isfinite (hz))
        hz = 0.0f;
    rateHz = hz;
    const float fs = usable (lfo->sampleRate) ? lfo->sampleRate : 44100.0f;
    // The increment is in cycle units per sample: 1 Hz at 44100 Hz gives 255 / 44100, about
    // 0.00578.
    lfo->increment.store ((double) hz * Lfo::cycleUnits / (double) fs, std::memory_order_relaxed);
}

void LfoHandler::setSampleRate (float fs)
{
    const float rate = usable (fs) ? fs : 44100.0f;
    sampleRate = rate;
    delayStep = 1.02f / rate;
    lfo->setSampleRate (rate);
    // The increment depends on the sample rate, so the stored setting is applied again.
    setRate (rateSetting);
    delayGain = 0.0f;
    delayCount = 0;
}

void LfoHandler::setBpm (float newBpm)
{
    // An unchanged tempo skips rebuilding the rate and its text.
    if (newBpm == bpm.load (std::memory_order_relaxed))
        return;
    bpm = newBpm;
    setRate (rateSetting);
}

void LfoHandler::alignToHostPosition (double positionQuarters)
{
    if (! sync.load (std::memory_order_relaxed))
        return;
    const double q = std::isfinite (positionQuarters) ? positionQuarters : 0.0;
    // Cycles since position 0: quarters times seconds per quarter times Hz. Example: 3 quarters at
    // 120 BPM and 2 Hz gives 3 cycles, so the phase becomes 0.
    const double cycles = q * (60.0 / (double) effectiveBpm()) * (double) rateHz.load (std::memory_order_relaxed);
    if (! std::isfinite (cycles))
        return;
    // floor keeps the fraction in 0..1 for negative positions (pre-roll) too.
    double fraction = cycles - std::floor (cycles);
    // Guards the case where rounding leaves the fraction at exactly 1.
    if (! (fraction >= 0.0 && fraction < 1.0))
        fraction = 0.0;
    lfo->phase = fraction * Lfo::cycleUnits;
}

void LfoHandler::restartForNote (bool newPhrase)
{
    if (trigger.load (std::memory_order_relaxed))
    {
        lfo->phase = 0.0;
        lfo->drawHoldValue();
    }
    if (newPhrase)
    {
        delayGain = 0.0f;
        delayCount = 0;
    }
}

void LfoHandler::process()
{
    // 1. Delayed fade-in: wait 34 * delayTime seconds, then ramp up.
    const float setting = delaySetting.load (std::memory_order_relaxed);
    if (setting == 0.0f)
    {
        delayGain = 1.0f;
    }
    else if (delayGain > 1.0f)
    {
        delayGain = 1.0f;
    }
    else
    {
        // The count before the increment is compared, so the ramp starts on the sample after wait
        // samples have passed.
        const int32_t before = delayCount;
        if (delayCount < INT32_MAX)   // saturates instead of overflowing on long notes
            ++delayCount;
        const float wait = delayTime.load (std::memory_order_relaxed) * 34.0f * sampleRate;
        // Each sample adds (3 - setting) * 1.02 / fs. At setting 1 and 44100 Hz, the gain reaches
        // 1 after about 21600 samples.
        if ((double) before >= (double) (int64_t) wait)
            delayGain += (3.0f - setting) * delayStep;
    }

    // 2. Phase over 255 units; a rate that went negative or a broken value
    //    still leaves a valid table position.
    Lfo& w = *lfo;
    double p = w.phase;
    bool wrapped = false;
    // Phase 255 itself is valid because entry 256 exists. Only values outside 0..255 need folding.
    if (! (p >= 0.0 && p <= Lfo::cycleUnits))   // inside the cycle, as almost always, nothing to do
    {
        if (! std::isfinite (p))
            p = 0.0;
        if (p > Lfo::cycleUnits)
        {
            // The 1e-9 maps an exact multiple such as 510 to 255 rather than 0.
            p -= Lfo::cycleUnits * std::floor ((p - 1e-9) / Lfo::cycleUnits);
            if (p > Lfo::cycleUnits)
                p -= Lfo::cycleUnits;
            wrapped = true;
        }
        else if (p < 0.0)
        {
            // Example: -1 becomes 254. A backward run is not flagged as wrapped, so
            // sample-and-hold does not draw a new value.
            p -= Lfo::cycleUnits * std::floor (p / Lfo::cycleUnits);
            if (p > Lfo::cycleUnits)
                p = 0.0;
        }
    }
    w.wrapped = wrapped;
    const int i = (int) p;
    const double r = p - (double) i;
    // This sample is computed from the phase before the increment; the next call folds any
    // overflow.
    w.phase = p + w.increment.load (std::memory_order_relaxed);

    // 3. Value by waveform.
    const int form = waveform.load (std::memory_order_relaxed);
    switch (form)
    {
        case triangle:
        case sine:
        case risingSaw:
        case square:
        {
            // The waveform enum and the table enum are in different orders, so the index is
            // mapped.
            static constexpr int tableFor[4] = { Lfo::triangleTable, Lfo::sineTable, Lfo::sawTable, Lfo::squareTable };
            const float* t = w.tables[tableFor[form]];
            const double a = t[i];
            w.value = a + ((double) t[i + 1] - a) * r;
            w.smoothed = w.waveSmoother.step ((float) w.value);
            break;
        }
        case sampleAndHold:
            // A new hold value is drawn once per forward cycle.
            if (w.wrapped)
                w.drawHoldValue();
            w.value = w.holdValue;
            w.smoothed = w.waveSmoother.step (w.holdValue);
            break;
        case noise:
            vek::randomStep (w.seed);
            // An int32 seed times 2^-31 lies in -1..1.
            w.value = (double) w.seed * noiseScale;
            w.smoothed = w.noiseSmoother.step ((float) w.value);
            break;
        default:
            break;
    }

    // 4. Inversion.
    output = (float) w.smoothed * invert.load (std::memory_order_relaxed);
}
