// Counts the heap allocations made on the calling thread while a scope is open, for tests that
// check that real-time code (the first block after a prepare, a rate change) allocates nothing.
//
// Under AddressSanitizer or ThreadSanitizer the count comes from the sanitizer's allocator hooks;
// in a build without them the test program's own malloc family forwards to the C library's and
// counts. Either way every route to the heap (malloc, operator new, JUCE's HeapBlock) is seen.
#pragma once

namespace vektest
{
class HeapAllocationCounter
{
public:
    // Starts counting on this thread.
    HeapAllocationCounter();
    ~HeapAllocationCounter();

    HeapAllocationCounter (const HeapAllocationCounter&) = delete;
    HeapAllocationCounter& operator= (const HeapAllocationCounter&) = delete;

    // Allocations made on this thread since the counter was made.
    long count() const noexcept;

    // Whether this build can count at all.
    static bool available() noexcept;
};
} // namespace vektest
