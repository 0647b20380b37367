#pragma once

// One-pole smoothing record shared by the master volume, the envelopes, the LFOs, the voice
// smoothers, the delay time, the DC blocker and the fade ramp.
//
// The time is given in samples at 44100 Hz and scaled to the running sample rate, so a smoother
// keeps its time in seconds whatever the host rate is.
struct ParamChangeUtil
{
    float timeSamples = 1.0f; // smoothing time in samples at 44100 Hz
    float feedback = 1.0f;    // timeSamples * sampleRate / 44100
    float reciprocal = 0.0f;  // unity / (timeSamples * sampleRate): the per-sample step of a linear ramp
    float unity = 1.0f;
    float gain = 0.5f;        // 1 / (feedback + 1)
    float sampleRate = 44100.0f;
    float output = 0.0f;

    ParamChangeUtil() { setTimeAndRate (1.0f, 44100.0f); }
    ParamChangeUtil (float timeInSamples, float fs) { setTimeAndRate (timeInSamples, fs); }

    // Takes a new sample rate: the output restarts from 0.
    void setSampleRate (float fs)
    {
        sampleRate = fs;
        output = 0.0f;
        feedback = timeSamples * fs / 44100.0f;
        gain = 1.0f / (feedback + 1.0f);
        reciprocal = unity / (timeSamples * fs);
    }

    void setTimeAndRate (float timeInSamples, float fs)
    {
        timeSamples = timeInSamples;
        setSampleRate (fs);
    }

    // Changes the smoothing time at the current rate; the output restarts from 0.
    void setTimeSamples (float timeInSamples) { setTimeAndRate (timeInSamples, sampleRate); }

    // One step towards x; returns the new output.
    inline float step (float x) noexcept
    {
        output = (output * feedback + x) * gain;
        return output;
    }
};
