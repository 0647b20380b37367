#pragma once

#include "engine/common/ParamChangeUtil.h"

#include <atomic>
#include <memory>

// Output fade around preset changes: a preset loaded while a voice sounds
// arms it (message thread); the audio thread then mutes for 100 ms and ramps
// linearly back to full level over another 100 ms. It also starts silent and
// rises after construction and after every sample-rate change.
class VekFadeOutAndIn
{
public:
    VekFadeOutAndIn();
    virtual ~VekFadeOutAndIn() = default;

    // Takes the rate; the ramp restarts from 0 (a 100 ms fade-in follows).
    void setSampleRate (float fs);

    // Message thread: mute for fadeTimeMs, then ramp up.
    void arm();

    // Audio thread, once per sample: the gain e of this sample (0 while the
    // mute runs, then a linear ramp to exactly 1).
    inline float nextGain() noexcept
    {
        if (silentSamples.load (std::memory_order_acquire) > 0)
        {
            ramp->output = 0.0f;
            silentSamples.fetch_sub (1, std::memory_order_acq_rel);
            return 0.0f;
        }
        float e = ramp->output;
        if (e < 1.0f)
            e = e + ramp->reciprocal < 1.0f ? e + ramp->reciprocal : 1.0f;
        else if (e > 1.0f)
            e = e - ramp->reciprocal > 1.0f ? e - ramp->reciprocal : 1.0f;
        ramp->output = e;
        return e;
    }

    std::atomic<float> sampleRate { 44100.0f };
    std::atomic<int> silentSamples { 0 };
    int armedSamples = 0;
    float fadeTimeMs = 100.0f;
    std::unique_ptr<ParamChangeUtil> ramp;
};
