#pragma once

#include <cstdint>
#include <cstdlib>

// Random source of the RANDOM mode: seeded from rand() (12 when that gives 0)
// and advanced by the engine's shared multiplicative step.
inline int32_t arpRandomSeed()
{
    const int r = std::rand();
    return (int32_t) (r == 0 ? 12 : r);
}

inline int32_t arpRandomStep (int32_t seed)
{
    return (int32_t) ((uint32_t) seed * 16807u);
}
