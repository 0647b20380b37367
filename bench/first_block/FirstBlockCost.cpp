// The cost of the processor's first block after the host prepares it, as a host sees it: a fresh
// processor (or one released and prepared again at another rate) renders one 512-sample block
// of silence, and the program prints that block's thread CPU time and the heap allocations made
// during it, next to a steady block's cost. Run it on a Release build:
//
//   build-release/bench/vek_first_block [rounds]
//
// Thread CPU time is used (not wall time) so that other load on the machine counts less; the
// figures still vary, so each case runs several rounds and the median and the worst are shown.
#include "core/VekCore.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

#include <malloc.h>
#include <unistd.h>

//==============================================================================
// Allocation counting: the program's own malloc family forwards to glibc's and counts the calls
// made on a thread that asked for it. A sanitizer brings its own malloc; there nothing is counted.
#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define VEK_FIRST_BLOCK_SANITIZED 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define VEK_FIRST_BLOCK_SANITIZED 1
#endif

namespace
{
thread_local bool counting = false;
thread_local long allocations = 0;

[[maybe_unused]] inline void countOne() noexcept
{
    if (counting)
        ++allocations;
}
} // namespace

#if ! defined(VEK_FIRST_BLOCK_SANITIZED)
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void* __libc_memalign (size_t, size_t);

extern "C" void* malloc (size_t size)
{
    countOne();
    return __libc_malloc (size);
}

extern "C" void* calloc (size_t n, size_t size)
{
    countOne();
    return __libc_calloc (n, size);
}

extern "C" void* realloc (void* p, size_t size)
{
    countOne();
    return __libc_realloc (p, size);
}

extern "C" void* memalign (size_t alignment, size_t size)
{
    countOne();
    return __libc_memalign (alignment, size);
}

extern "C" void* aligned_alloc (size_t alignment, size_t size)
{
    countOne();
    return __libc_memalign (alignment, size);
}

extern "C" int posix_memalign (void** result, size_t alignment, size_t size)
{
    countOne();
    *result = __libc_memalign (alignment, size);
    return *result != nullptr ? 0 : 12; // ENOMEM
}
#endif

//==============================================================================
namespace
{
constexpr int blockSize = 512;

double threadSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1e-9 * (double) t.tv_nsec;
}

struct BlockCost
{
    double ms = 0.0;
    long allocations = 0;
};

BlockCost renderOneBlock (VekCore& core, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    midi.clear();
    allocations = 0;
    counting = true;
    const double start = threadSeconds();
    core.processBlock (buffer, midi);
    const double end = threadSeconds();
    counting = false;
    return { 1000.0 * (end - start), allocations };
}

struct Figures
{
    std::vector<double> ms;
    long maxAllocations = 0;

    void add (const BlockCost& cost)
    {
        ms.push_back (cost.ms);
        maxAllocations = std::max (maxAllocations, cost.allocations);
    }

    void print (const char* what, double rate) const
    {
        auto sorted = ms;
        std::sort (sorted.begin(), sorted.end());
        const double median = sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
        const double worst = sorted.empty() ? 0.0 : sorted.back();
        const double blockMs = 1000.0 * blockSize / rate;
        std::printf ("%-44s %7.0f Hz  median %8.3f ms  worst %8.3f ms  (block %6.3f ms)  allocations %ld\n", what, rate,
                     median, worst, blockMs, maxAllocations);
    }
};

void prepare (VekCore& core, double rate)
{
    core.setRateAndBufferSizeDetails (rate, blockSize);
    core.prepareToPlay (rate, blockSize);
}
} // namespace

int main (int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max (1, std::atoi (argv[1])) : 10;

    // The processor keeps its settings and presets under HOME: a temporary one.
    char home[] = "/tmp/vek_first_block_XXXXXX";
    if (mkdtemp (home) == nullptr)
        return 1;
    setenv ("HOME", home, 1);

    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    for (const double rate : { 44100.0, 192000.0 })
    {
        Figures fresh, steady, again, unprepared;

        for (int round = 0; round < rounds; ++round)
        {
            // A new instance: prepared, then its first block.
            VekCore core;
            prepare (core, rate);
            fresh.add (renderOneBlock (core, buffer, midi));
            steady.add (renderOneBlock (core, buffer, midi));

            // Released and prepared again at this rate after running at another one.
            core.releaseResources();
            prepare (core, rate == 44100.0 ? 48000.0 : 96000.0);
            renderOneBlock (core, buffer, midi);
            core.releaseResources();
            prepare (core, rate);
            again.add (renderOneBlock (core, buffer, midi));

            // The host's rate changes without a new prepare: the block finds the new rate itself.
            core.setRateAndBufferSizeDetails (rate == 44100.0 ? 48000.0 : 176400.0, blockSize);
            unprepared.add (renderOneBlock (core, buffer, midi));
        }

        fresh.print ("first block of a new instance", rate);
        again.print ("first block after release and re-prepare", rate);
        steady.print ("second block (steady)", rate);
        unprepared.print ("block after an unprepared rate change to", rate == 44100.0 ? 48000.0 : 176400.0);
    }

    juce::DeletedAtShutdown::deleteAll();
    juce::File (home).deleteRecursively();
    return 0;
}
