#include "engine/common/FastMath.h"
#include <cmath>
#include <cstdlib>

namespace vek
{
int32_t seedFromRand() noexcept
{
    const int r = std::rand();
    return r == 0 ? 12 : static_cast<int32_t> (r);
}

float fastSin (float x) noexcept
{
    constexpr float pi = 3.14159265f;
    constexpr float twoPi = 6.28318531f;
    constexpr float halfPi = 1.57079633f;

    // Range reduction to [-pi, pi], then fold to [-pi/2, pi/2] using sin(pi - x) = sin(x).
    x -= twoPi * std::floor (x * (1.0f / twoPi) + 0.5f);
    if (x > halfPi)
        x = pi - x;
    else if (x < -halfPi)
        x = -pi - x;

    // Odd Taylor polynomial to x^11: truncation error below 6e-8 on [-pi/2, pi/2].
    const float x2 = x * x;
    return x * (1.0f + x2 * (-1.0f / 6.0f + x2 * (1.0f / 120.0f + x2 * (-1.0f / 5040.0f
               + x2 * (1.0f / 362880.0f + x2 * (-1.0f / 39916800.0f))))));
}
} // namespace vek
