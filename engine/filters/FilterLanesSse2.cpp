#include "engine/filters/FilterLaneKernel.h"
#include "engine/filters/SimdLanes.h"

// The filter lanes four streams at a time, with the base instruction set of x86-64.
namespace
{
struct Sse2 {};
using Lanes = Lanes4<Sse2>;
} // namespace

void FilterLaneParts::runSse2 (Block& block, int lanes) noexcept
{
    FilterLaneKernel::runGroups<Lanes> (block, 0, lanes);
}
