// A bounded queue of trivially copyable values for handing work between threads without
// allocating or waiting: any number of producers and consumers, a fixed number of slots made
// once by the constructor. A full queue refuses the value (push returns false) instead of
// growing; an empty one answers false.
//
// Each slot carries a sequence number that says whose turn it is: a producer claims the next
// write position by compare-and-swap, fills the slot and then publishes it by advancing the
// slot's sequence; a consumer claims the next read position the same way and hands the slot
// back one lap later. A producer stalled between its claim and its publish makes the queue
// look empty to consumers until it resumes; nobody ever spins on it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>

template <typename T>
class FixedQueue
{
    static_assert (std::is_trivially_copyable_v<T>, "slots are copied as plain bytes");

public:
    // capacity is rounded up to a power of two (at least 2).
    explicit FixedQueue (size_t capacity)
    {
        size_t size = 2;
        while (size < capacity)
            size *= 2;
        mask = size - 1;
        cells = std::make_unique<Cell[]> (size);
        for (size_t i = 0; i < size; ++i)
            cells[i].sequence.store (i, std::memory_order_relaxed);
    }

    FixedQueue (const FixedQueue&) = delete;
    FixedQueue& operator= (const FixedQueue&) = delete;

    size_t capacity() const noexcept { return mask + 1; }

    // Any thread. False when every slot is taken.
    bool push (const T& value) noexcept
    {
        size_t position = enqueuePosition.load (std::memory_order_relaxed);
        Cell* cell = nullptr;
        for (;;)
        {
            cell = &cells[position & mask];
            const size_t sequence = cell->sequence.load (std::memory_order_acquire);
            const auto difference = (std::intptr_t) sequence - (std::intptr_t) position;
            if (difference == 0)
            {
                if (enqueuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                    break;
            }
            else if (difference < 0)
                return false;
            else
                position = enqueuePosition.load (std::memory_order_relaxed);
        }
        cell->value = value;
        cell->sequence.store (position + 1, std::memory_order_release);
        return true;
    }

    // Any thread. False when nothing is waiting.
    bool pop (T& result) noexcept
    {
        size_t position = dequeuePosition.load (std::memory_order_relaxed);
        Cell* cell = nullptr;
        for (;;)
        {
            cell = &cells[position & mask];
            const size_t sequence = cell->sequence.load (std::memory_order_acquire);
            const auto difference = (std::intptr_t) sequence - (std::intptr_t) (position + 1);
            if (difference == 0)
            {
                if (dequeuePosition.compare_exchange_weak (position, position + 1, std::memory_order_relaxed))
                    break;
            }
            else if (difference < 0)
                return false;
            else
                position = dequeuePosition.load (std::memory_order_relaxed);
        }
        result = cell->value;
        cell->sequence.store (position + mask + 1, std::memory_order_release);
        return true;
    }

private:
    struct Cell
    {
        std::atomic<size_t> sequence { 0 };
        T value {};
    };

    std::unique_ptr<Cell[]> cells;
    size_t mask = 1;
    alignas (64) std::atomic<size_t> enqueuePosition { 0 };
    alignas (64) std::atomic<size_t> dequeuePosition { 0 };
};
