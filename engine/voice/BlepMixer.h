#pragma once

// Collects the band-limited step corrections of one or more oscillators in a 32-slot ring and
// delays their naive waveform so that it lines up with the corrections' ideal steps (16 slots
// ahead). The naive value goes into the slot read 15 calls later, so the ring is the delay line
// as well.
//
// Oscillators whose outputs are only ever summed may share one mixer: a step lands in the same
// slot either way, and the sum of the delayed naive values is the delayed sum.
struct BlepMixer
{
    static constexpr int ringSize = 32;
    static constexpr int ringMask = ringSize - 1;
    static constexpr int naiveDelay = 15;

    float ring[ringSize] {};
    int ringIndex = 0;

    // Ends one call of the oscillators that share this mixer: advances the ring and returns the
    // corrected output (the pending corrections plus the naive value written 15 calls earlier).
    // A slot is cleared as it is read, so the slot at ringIndex is free again: the next call's
    // corrections start one slot after it, and a call made ahead of its mix (see
    // Dco::processNaivePair) may reach all the way round to it.
    inline float mix (float naive) noexcept
    {
        ringIndex = (ringIndex + 1) & ringMask;
        const float out = ring[ringIndex];
        ring[ringIndex] = 0.0f;
        ring[(ringIndex + naiveDelay) & ringMask] += naive;
        return out;
    }

    // mix (first) then mix (second), with the ring position advanced once for both.
    inline void mixPair (float first, float second, float& outFirst, float& outSecond) noexcept
    {
        const int i = (ringIndex + 1) & ringMask;
        const int j = (ringIndex + 2) & ringMask;
        outFirst = ring[i];
        ring[i] = 0.0f;
        ring[(i + naiveDelay) & ringMask] += first;
        outSecond = ring[j];
        ring[j] = 0.0f;
        ring[(j + naiveDelay) & ringMask] += second;
        ringIndex = j;
    }
};
