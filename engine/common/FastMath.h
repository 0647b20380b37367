#pragma once
#include <cstdint>
#include <cstring>
#include <xmmintrin.h>

namespace vek
{
// Fast approximation of 2^x in single precision (error well below a cent over the audio range).
// The argument is kept inside the range of normal floats: below -126 the mantissa trick would
// produce denormals, above 127 the integer conversion overflows. NaN is treated as the lower
// bound so a broken pitch gives a tiny, finite result that the callers' limits then catch.
inline float fastPow2 (float x) noexcept
{
    // Limits and the sign test without branches (the callers' arguments change sign at random
    // with modulation, which made compare-and-jump code mispredict). MAXSS returns its second
    // operand when the first is NaN, so NaN becomes the lower bound.
    const __m128 limited = _mm_min_ss (_mm_max_ss (_mm_set_ss (x), _mm_set_ss (-126.0f)), _mm_set_ss (127.0f));
    x = _mm_cvtss_f32 (limited);
    const float negative = _mm_cvtss_f32 (_mm_and_ps (_mm_cmplt_ss (limited, _mm_setzero_ps()), _mm_set_ss (1.0f)));

    const float w = (x - static_cast<float> (static_cast<int32_t> (x))) + negative;
    const float v = x + 121.274055f + 27.728024f / (4.8425255f - w) - 1.4901291f * w;
    const int32_t bits = static_cast<int32_t> (v * 8388608.0f);
    float result;
    std::memcpy (&result, &bits, sizeof (result));
    return result;
}

// The engine's random step: seed = seed * 16807 with 32-bit wrap-around, the result read as a
// signed 32-bit value. The multiplication runs on unsigned integers because signed overflow is
// undefined in C++; the bit pattern is then reinterpreted.
inline int32_t randomStep (int32_t& seed) noexcept
{
    const uint32_t product = static_cast<uint32_t> (seed) * 16807u;
    std::memcpy (&seed, &product, sizeof (seed));
    return seed;
}

// A seed from the C library's rand(), with the fixed replacement 12 when rand() gives 0
// (a zero seed would stay zero forever).
int32_t seedFromRand() noexcept;

// Fast single-precision sine, accurate to a few 1e-6 for any finite argument of moderate size.
float fastSin (float x) noexcept;
} // namespace vek
