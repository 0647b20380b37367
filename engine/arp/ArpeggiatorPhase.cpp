/*
 * Turns the arpeggiator's rate setting into the per-sample phase increment and the rate text,
 * either through a cubic curve in Hz or through the 18-entry table of tempo-synced note values.
 * setRate and setSyncedValue each write increment and rateText. setSampleRate only stores the
 * rate, so a caller must then call one of them. A sample rate that is zero, negative or not finite
 * is read as 44100.
 */
#include "engine/arp/ArpeggiatorPhase.h"

#include <cmath>
#include <cstdio>

namespace
{
struct SyncedEntry
{
    const char* text;
    double factor;
};

// Steps per sixteenth note: (1/16) / X, dotted x2/3, triplet x1.5; the thirds
// are single-precision values widened. The last three entries keep the
// factors 3, 4 and 4.5, so "1/64" steps as fast as "1/32T".
constexpr SyncedEntry syncedTable[ArpeggiatorPhase::syncedValueCount] = {
    { "1/2", 0.125 },
    { "1/4.", 0.1666666716337204 },
    { "1/2T", 0.1875 },
    { "1/4", 0.25 },
    { "1/8.", 0.3333333432674408 },
    { "1/4T", 0.375 },
    { "1/8", 0.5 },
    { "1/16.", 0.6666666865348816 },
    { "1/8T", 0.75 },
    { "1/16", 1.0 },
    { "1/32.", 1.3333333730697632 },
    { "1/16T", 1.5 },
    { "1/32", 2.0 },
    { "1/64.", 2.6666667461395264 },
    { "1/32T", 3.0 },
    { "1/64", 3.0 },
    { "1/128.", 4.0 },
    { "1/64T", 4.5 },
};

bool usableRate (float sampleRate)
{
    return sampleRate > 0.0f && std::isfinite (sampleRate);
}
}

ArpeggiatorPhase::ArpeggiatorPhase()
{
    // Setting 0.5 gives 0.125 * 24.5 + 0.5 = 3.5625 Hz, shown as "3.56 Hz".
    setRate (0.5f);
}

bool ArpeggiatorPhase::syncedValue (int n, const char** text, double* resultFactor)
{
    if (n < 0 || n >= syncedValueCount)
        return false;
    *text = syncedTable[n].text;
    *resultFactor = syncedTable[n].factor;
    return true;
}

void ArpeggiatorPhase::setRate (float setting)
{
    // The cube puts most of the setting's travel at slow rates; for example, setting 0.8 gives
    // 0.512 * 24.5 + 0.5 = 13.044 Hz.
    const float rate = setting * setting * setting * (maxRate - minRate) + minRate;
    const float current = sampleRate.load();
    const float fs = usableRate (current) ? current : 44100.0f;
    increment = (double) (rate / fs);
    char buffer[32];
    std::snprintf (buffer, sizeof (buffer), "%.2f Hz", (double) rate);
    rateText.set (buffer);
}

void ArpeggiatorPhase::setSyncedValue (int n)
{
    const char* text = "Invalid";
    double newFactor = 1.0;
    if (! syncedValue (n, &text, &newFactor))
    {
        text = "Invalid";
        newFactor = 1.0;
    }
    factor = newFactor;
    rateText.set (text);
    const float current = sampleRate.load();
    const double fs = usableRate (current) ? (double) current : 44100.0;
    // The factor is in steps per sixteenth, times 4 sixteenths per beat, times beats per second.
    // For "1/16" at 120 bpm and 44100 Hz: 1 * 4 * 120 / 2646000 ≈ 1.81e-4 per sample, which is 8
    // steps a second.
    increment = newFactor * 4.0 * bpm.load() / (fs * 60.0);
}

void ArpeggiatorPhase::setSampleRate (float newSampleRate)
{
    sampleRate = newSampleRate;
}
