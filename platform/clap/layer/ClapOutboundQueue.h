// Bounded lock-free queue of parameter changes on their way to the host. Any thread may push
// (editor on the message thread, MIDI learn on the audio thread, a state restore on the host's
// main thread); only the thread inside process() or flush() pops, and the host never runs those
// two at once. Cells carry a sequence number so producers claim slots with one compare-exchange.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace vek::clap
{
struct OutboundParamChange
{
    enum class Kind : uint8_t { value, gestureBegin, gestureEnd };

    Kind kind = Kind::value;
    int32_t parameterIndex = 0;
    float normalisedValue = 0.0f;
};

class ClapOutboundQueue
{
public:
    static constexpr size_t capacity = 4096; // a power of two

    ClapOutboundQueue()
    {
        for (size_t i = 0; i < capacity; ++i)
            cells[i].sequence.store (i, std::memory_order_relaxed);
    }

    // Returns false when the queue is full; the change is then dropped.
    bool push (const OutboundParamChange& change) noexcept
    {
        auto position = writePosition.load (std::memory_order_relaxed);

        for (;;)
        {
            auto& cell = cells[position & mask];
            const auto sequence = cell.sequence.load (std::memory_order_acquire);
            const auto difference = static_cast<std::intptr_t> (sequence) - static_cast<std::intptr_t> (position);

            if (difference == 0)
            {
                if (writePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                {
                    cell.change = change;
                    cell.sequence.store (position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (difference < 0)
            {
                return false;
            }
            else
            {
                position = writePosition.load (std::memory_order_relaxed);
            }
        }
    }

    bool pop (OutboundParamChange& change) noexcept
    {
        const auto position = readPosition.load (std::memory_order_relaxed);
        auto& cell = cells[position & mask];
        const auto sequence = cell.sequence.load (std::memory_order_acquire);

        if (static_cast<std::intptr_t> (sequence) - static_cast<std::intptr_t> (position + 1) < 0)
            return false;

        change = cell.change;
        readPosition.store (position + 1, std::memory_order_relaxed);
        cell.sequence.store (position + capacity, std::memory_order_release);
        return true;
    }

private:
    static constexpr size_t mask = capacity - 1;
    static_assert ((capacity & mask) == 0, "capacity must be a power of two");

    struct Cell
    {
        std::atomic<size_t> sequence { 0 };
        OutboundParamChange change;
    };

    std::array<Cell, capacity> cells;
    alignas (64) std::atomic<size_t> writePosition { 0 };
    alignas (64) std::atomic<size_t> readPosition { 0 };
};
} // namespace vek::clap
