#pragma once
#include "engine/filters/FilterLaneParts.h"
#include <cstdint>

// Several voices' filter chains run side by side in SSE lanes, sample after sample, with their
// states kept in the lanes between samples: while the same handlers come again in the same
// layout (same order, same one- or two-channel paths, no state change from outside), a sample
// costs no gathering of states into lanes and no scattering back. The results are the same,
// bit for bit, as FilterHandler::processBatch on the same handlers.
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

private:
    static constexpr int maxStreams = 2 * maxHandlers;
    static constexpr int maxGroups = maxStreams / 4;

    bool holds (FilterHandler* const handlers[], int count) const noexcept;
    void attach (FilterHandler* const handlers[], int count) noexcept;
    // One sample; false when an output was not finite (the states are then released).
    void run() noexcept;

    FilterLaneParts::Stream streams[maxStreams];
    FilterLaneParts::Group groups[maxGroups];
    FilterLaneParts::HalfBandGroup halfBand[maxGroups];
    FilterLaneParts::SpareChains spare;
    FilterHandler* held[maxHandlers] {};
    bool heldStereo[maxHandlers] {};
    uint32_t heldEpoch[maxHandlers] {};
    int heldCount = 0;
    int streamCount = 0;
    int groupCount = 0;
};
