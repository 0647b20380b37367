// Moves the processor's state through the host's clap_ostream / clap_istream. Streams may move
// fewer bytes than asked at a time; both directions loop until everything is through, stop at
// an error, and never wait forever on a stream that makes no progress.
#pragma once

#include "clap/ClapAbi.h"

#include <juce_core/juce_core.h>

namespace vek::clap
{
struct ClapStateStreams
{
    // Largest state we accept from a host: far above any real preset, it only bounds a broken stream.
    static constexpr uint64_t maximumStateBytes = 64u * 1024u * 1024u;

    static bool writeAll (const clap_ostream& stream, const void* data, size_t size);
    static bool readAll (const clap_istream& stream, juce::MemoryBlock& destination);
};
} // namespace vek::clap
