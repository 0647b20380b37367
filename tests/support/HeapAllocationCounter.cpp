/*
 * Counts heap allocations per thread while at least one HeapAllocationCounter is open on that
 * thread. It uses one of two routes, chosen at compile time: under a sanitizer it installs the
 * sanitizer's malloc hook, and otherwise the program defines its own malloc family, which counts
 * and then forwards to the C library's internal entry points. Counters on one thread nest: only
 * the outermost one resets the tally, so every open counter reports the same running total. Frees
 * are never counted.
 */
#include "support/HeapAllocationCounter.h"

#include <cstddef>

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  // Clang reports sanitizers through __has_feature; MemorySanitizer is detected only on this
  // branch.
  #define VEK_TEST_SANITIZER_ALLOCATOR 1
 #endif
#endif
#if ! defined(VEK_TEST_SANITIZER_ALLOCATOR) && (defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__))
 // GCC has no __has_feature, so it reports AddressSanitizer and ThreadSanitizer through these
 // macros instead.
 #define VEK_TEST_SANITIZER_ALLOCATOR 1
#endif

namespace
{
// Per thread: how many counters are open, and the allocations seen while one was.
thread_local int openCounters = 0;
thread_local long allocations = 0;

inline void noteAllocation() noexcept
{
    // Allocations made while no counter is open on this thread are dropped, so unrelated work
    // before or after a scope never shows up in its count.
    if (openCounters > 0)
        ++allocations;
}
} // namespace

#if defined(VEK_TEST_SANITIZER_ALLOCATOR)
 #include <sanitizer/allocator_interface.h>

namespace
{
// The sanitizer calls this for each allocation it serves, on the allocating thread, so the
// thread-local tally lands on the right thread.
void onMalloc (const volatile void*, size_t) { noteAllocation(); }
// Frees are ignored; the counter measures allocations only.
void onFree (const volatile void*) {}

// Installed once, before any test runs (the sanitizer keeps the hooks for the process).
const bool hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onMalloc, onFree) != 0;
} // namespace

// Counting is possible only if the sanitizer accepted the hooks (a nonzero return).
bool vektest::HeapAllocationCounter::available() noexcept { return hooksInstalled; }

#else
// These glibc entry points are what the replacements below forward to, so that they don't call
// themselves recursively.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);

extern "C" void* malloc (size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

extern "C" void* calloc (size_t n, size_t size)
{
    noteAllocation();
    return __libc_calloc (n, size);
}

extern "C" void* realloc (void* p, size_t size)
{
    noteAllocation();
    return __libc_realloc (p, size);
}

extern "C" void* memalign (size_t alignment, size_t size)
{
    noteAllocation();
    return __libc_memalign (alignment, size);
}

extern "C" void* aligned_alloc (size_t alignment, size_t size)
{
    noteAllocation();
    // aligned_alloc is served by the same memalign entry point.
    return __libc_memalign (alignment, size);
}

extern "C" int posix_memalign (void** result, size_t alignment, size_t size)
{
    noteAllocation();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : 12; // ENOMEM
}

// Without a sanitizer the replacements are always in place.
bool vektest::HeapAllocationCounter::available() noexcept { return true; }
#endif

namespace vektest
{
HeapAllocationCounter::HeapAllocationCounter()
{
    // Example: an outer counter opens and resets the tally to 0, and two allocations make it 2. An
    // inner counter then opens and leaves the tally at 2. One more allocation makes both counters
    // report 3.
    if (openCounters++ == 0)
        allocations = 0;
}

HeapAllocationCounter::~HeapAllocationCounter() { --openCounters; }

long HeapAllocationCounter::count() const noexcept { return allocations; }
} // namespace vektest
