#pragma once
#include "engine/filters/FilterHandler.h"
#include "engine/filters/FilterLaneParts.h"
#include <cstdint>

// Several voices' filter chains run side by side in SIMD lanes, sample after sample, with their
// states kept in the lanes between samples: while the same handlers come again in the same
// layout (same order, same one- or two-channel paths, no state change from outside), a sample
// costs no gathering of states into lanes and no scattering back. The results are the same,
// bit for bit, as FilterHandler::processBatch on the same handlers.
//
// The lanes are four wide (SSE2, any x86-64 processor) or eight wide (AVX2, chosen at start-up
// where the processor has it); both paths give the same results bit for bit. The environment
// variable VEK_FILTER_LANES=sse2 keeps the four-wide path (for comparisons and measurements).
//
// While a handler's chains are held here, its own state fields are out of date: release()
// writes them back. Clearing a handler's states (setSampleRate, a restart) is noticed through
// its stateEpoch, and the cleared states win over the held ones.
class FilterLanes
{
public:
    static constexpr int maxHandlers = 12;

    FilterLanes() = default;
    FilterLanes (const FilterLanes&) = delete;
    FilterLanes& operator= (const FilterLanes&) = delete;

    // One sample of the handlers' chains, with each handler's `job` as in processBatch.
    void process (FilterHandler* const handlers[], int count) noexcept;

    // Writes the held states back to their handlers; the next process() loads them again.
    void release() noexcept;

    // The number of handlers whose chains are held (0 after release()).
    int heldHandlers() const noexcept { return heldCount; }

    // The instruction set the lanes of every FilterLanes use.
    enum class Path
    {
        sse2,
        avx2
    };
    static bool isAvailable (Path path) noexcept;
    static Path activePath() noexcept;
    // Switches every FilterLanes to the path (they may hold chains: the layout is the same);
    // false, and no change, where the processor lacks it. For tests and measurements.
    static bool usePath (Path path) noexcept;

private:
    static constexpr int maxStreams = FilterLaneParts::maxStreams;
    static_assert (maxStreams == 2 * maxHandlers, "every handler may take two streams");

    bool holds (FilterHandler* const handlers[], int count) const noexcept;
    void attach (FilterHandler* const handlers[], int count) noexcept;
    // One sample; a chain whose output was not finite restarts (the states are then released).
    void run() noexcept;

    FilterLaneParts::Block block;
    FilterHandler* held[maxHandlers] {};
    bool heldStereo[maxHandlers] {};
    uint32_t heldEpoch[maxHandlers] {};
    int heldCount = 0;
    int streamCount = 0;
    int laneCount = 0; // streamCount padded to a multiple of four
};
