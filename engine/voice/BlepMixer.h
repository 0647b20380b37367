#pragma once

// Collects the band-limited step corrections of one oscillator in a 32-slot ring and delays the
// naive waveform so that it lines up with the corrections' ideal steps (16 slots ahead).
struct BlepMixer
{
    static constexpr int ringSize = 32;
    static constexpr int ringMask = ringSize - 1;

    struct Delay
    {
        float buffer[128] {};
        int length = 16;
        int writeIndex = 0;
    };

    float ring[ringSize] {};
    int ringIndex = 0;
    Delay delay;

    // Ends one oscillator call: advances the ring and the delay line and returns the corrected
    // output (the pending correction plus the naive value written 15 calls earlier).
    inline float mix (float naive) noexcept
    {
        ring[ringIndex] = 0.0f;
        ringIndex = (ringIndex + 1) & ringMask;
        const float correction = ring[ringIndex];
        delay.buffer[delay.writeIndex] = naive;
        ++delay.writeIndex;
        if (delay.writeIndex >= delay.length)
            delay.writeIndex = 0;
        return correction + delay.buffer[delay.writeIndex];
    }
};
