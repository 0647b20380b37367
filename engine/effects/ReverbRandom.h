#pragma once

#include <cstdint>

// The engine's shared random step, as the reverb modulators use it.
inline int32_t reverbRandomStep (int32_t seed)
{
    return (int32_t) ((uint32_t) seed * 16807u);
}
