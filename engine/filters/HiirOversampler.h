#pragma once
#include "hiir/Downsampler2xFpu.h"

// The downsampling half of the voice filter's oversampling, per channel: four-times to
// two-times through an eight-coefficient half-band filter, then two-times to the sample rate
// through a four-coefficient one.
template <int Factor>
struct HiirOversampler
{
    static_assert (Factor == 4, "the voice filter runs at four times the sample rate");

    hiir::Downsampler2xFpu<8> fourToTwo[2];
    hiir::Downsampler2xFpu<4> twoToOne[2];

    // Turns two four-times samples per channel into one two-times sample:
    // *left0 = left's output for (left0, left1), *right0 = right's for (right0, right1).
    static inline void processDownsampleStereo2 (hiir::Downsampler2xFpu<8>& leftDown,
                                                 hiir::Downsampler2xFpu<8>& rightDown,
                                                 float* left0, float* right0, float* left1, float* right1) noexcept
    {
        const float leftPair[2] = { *left0, *left1 };
        const float rightPair[2] = { *right0, *right1 };
        *left0 = leftDown.process_sample (leftPair);
        *right0 = rightDown.process_sample (rightPair);
    }

    void clear() noexcept
    {
        for (int c = 0; c < 2; ++c)
        {
            fourToTwo[c].clear_buffers();
            twoToOne[c].clear_buffers();
        }
    }
};
