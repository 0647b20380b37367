#pragma once
#include <cstdint>

// Free-running pulse-width LFO: a triangle whose lower half is bent toward a cosine.
// The engine holds one in its settings block; every unison oscillator owns one more.
class TriangleLfo
{
public:
    TriangleLfo();
    virtual ~TriangleLfo() = default;

    // Stores the rate; the increment is recomputed at the next step.
    void setSampleRate (float fs) noexcept;

    // One step at the given rate in Hz; returns the new output (-1..1).
    float process (float rateHz) noexcept;

    float sampleRate = 44100.0f;
    float phase = 0.0f;
    float increment = 0.0f;
    // Rate the increment belongs to. Starts as "none" so that every first rate (1 Hz included)
    // computes its increment.
    float lastRate = -1.0f;
    int32_t seed = 0;
    float output = 0.0f;
};
