#pragma once

#include "engine/common/ParamChangeUtil.h"
#include "engine/effects/VekEq.h"

#include <algorithm>
#include <cstddef>
#include <vector>

// One channel of the delay: up to four seconds of line with a gliding read
// time, and a feedback path through the tone stage and a soft saturator.
//
// The line's storage is reserved apart from the rate it runs at: reserveFor
// (off the audio thread) makes room for four seconds at a rate, and
// setSampleRate re-tunes within that room without allocating.
class DelayFx
{
public:
    // Reserves room for the rate and runs at it.
    explicit DelayFx (float sampleRate);

    // Makes room for four seconds at rates up to maxSampleRate (allocates; never
    // shrinks). The line keeps its length and contents.
    void reserveFor (float maxSampleRate);

    // Runs at the rate from now on, with an empty line and tone stage. Never
    // allocates: above the reserved rate the line is shorter than four seconds.
    void setSampleRate (float sampleRate);

    // Empties the line and the tone stage; the write position returns to the end.
    void clear();

    // One sample: x is the (already scaled) input; returns the echo read from
    // the line before x is written.
    inline float process (float x)
    {
        const float smoothed = timeSmoother.step (time);
        const int d = std::min ((int) (span * smoothed), bufferLength - 1);
        int readPosition = writePosition - (d < 0 ? 0 : d);
        while (readPosition < 0)
            readPosition += bufferLength;
        const float echo = buffer[(size_t) readPosition];

        const float h = tone.process (feedback * echo + x);

        // Soft saturator: unity slope for small h, limits +-1.
        const float z = 2.0f * h;
        const float a = z < 0.0f ? -z : z;
        const float p = (3.0f + a) * a + 6.0f;
        buffer[(size_t) writePosition] = z * p / (p * a + 12.0f);
        if (++writePosition >= bufferLength)
            writePosition = 0;
        return echo;
    }

    std::vector<float> buffer;
    int writePosition = 0;
    int bufferLength = 0;
    // Four seconds in samples at the running rate; the line is shorter only above
    // the rate it was reserved for, and then the longest times are cut to it.
    float span = 0.0f;
    ParamChangeUtil timeSmoother;
    VekEq tone;
    float sampleRate = 44100.0f;
    float time = 1.0f;       // the delay as a fraction of four seconds, 0.01..1
    float feedback = 0.5f;
};
