// Moves the processor's state through the host's clap_ostream / clap_istream. Streams may move
// fewer bytes than asked at a time; both directions loop until everything is through, stop at
// an error, and never wait forever on a stream that makes no progress.
#pragma once

#include "clap/ClapAbi.h"
#include "core/VekConstants.h"

#include <juce_core/juce_core.h>

namespace vek::clap
{
struct ClapStateStreams
{
    // The largest preset document the plug-in reads. A state is that document in JUCE's binary
    // XML form: an 8-byte header (a magic number and the text's length), the text and its
    // terminating zero.
    static constexpr uint64_t largestPresetDocumentBytes = (uint64_t) vek::maxPresetDocumentBytes;
    // Largest state we accept from a host: the largest document with room to spare. A longer
    // stream cannot be a state of ours and is refused as soon as that shows (its header names a
    // longer text, or more bytes arrive), without reading the rest.
    static constexpr uint64_t maximumStateBytes = largestPresetDocumentBytes + 64u * 1024u;

    // Whether the bytes are a state of ours: JUCE's binary XML whose text fits the bytes and no
    // preset document is longer than, a document with our root element and at least one program.
    // Anything else (nothing at all, another plug-in's state, damaged bytes) is no state to load.
    static bool isStateOfOurs (const void* data, size_t size);

    static bool writeAll (const clap_ostream& stream, const void* data, size_t size);
    static bool readAll (const clap_istream& stream, juce::MemoryBlock& destination);
};
} // namespace vek::clap
