#include "ClapStateStreams.h"

namespace vek::clap
{
namespace
{
constexpr uint64_t chunkBytes = 16 * 1024;
constexpr int maximumStalls = 64; // consecutive calls that move nothing
} // namespace

bool ClapStateStreams::writeAll (const clap_ostream& stream, const void* data, size_t size)
{
    if (stream.write == nullptr)
        return false;

    auto* bytes = static_cast<const uint8_t*> (data);
    uint64_t done = 0;
    int stalls = 0;

    while (done < size)
    {
        const auto wanted = juce::jmin<uint64_t> (chunkBytes, size - done);
        const auto written = stream.write (&stream, bytes + done, wanted);

        if (written < 0 || (uint64_t) written > wanted)
            return false;

        if (written == 0)
        {
            if (++stalls > maximumStalls)
                return false;

            continue;
        }

        stalls = 0;
        done += (uint64_t) written;
    }

    return true;
}

bool ClapStateStreams::readAll (const clap_istream& stream, juce::MemoryBlock& destination)
{
    destination.reset();

    if (stream.read == nullptr)
        return false;

    uint8_t buffer[chunkBytes];

    for (;;)
    {
        const auto got = stream.read (&stream, buffer, sizeof (buffer));

        if (got < 0 || (uint64_t) got > sizeof (buffer))
            return false;

        if (got == 0) // end of the stream
            return true;

        if (destination.getSize() + (uint64_t) got > maximumStateBytes)
            return false;

        destination.append (buffer, (size_t) got);
    }
}
} // namespace vek::clap
