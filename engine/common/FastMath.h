#pragma once
#include <cstdint>
#include <cstring>

namespace vek
{
// Fast approximation of 2^x in single precision (error well below a cent over the audio range).
// The argument is kept inside the range of normal floats: below -126 the mantissa trick would
// produce denormals, above 127 the integer conversion overflows. NaN is treated as the lower
// bound so a broken pitch gives a tiny, finite result that the callers' limits then catch.
inline float fastPow2 (float x) noexcept
{
    if (! (x >= -126.0f)) // also catches NaN
        x = -126.0f;
    if (x > 127.0f)
        x = 127.0f;

    const float w = (x - static_cast<float> (static_cast<int32_t> (x))) + (x < 0.0f ? 1.0f : 0.0f);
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
