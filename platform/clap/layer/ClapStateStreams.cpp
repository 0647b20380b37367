#include "ClapStateStreams.h"

#include "core/VekUtf8.h"
#include "core/VekXmlText.h"

namespace vek::clap
{
namespace
{
constexpr uint64_t chunkBytes = 16 * 1024;
constexpr int maximumStalls = 64; // consecutive calls that move nothing

// JUCE's binary XML (AudioProcessor::copyXmlToBinary): this magic number, then the text's length,
// both 32-bit little-endian.
constexpr uint32_t binaryXmlMagic = 0x21324356;
constexpr size_t binaryXmlHeaderBytes = 8;

// Whether the bytes read so far begin with a binary XML header whose text could not fit a state.
bool declaresTooLongAText (const juce::MemoryBlock& bytesSoFar, size_t used)
{
    if (used < binaryXmlHeaderBytes)
        return false;

    const auto* header = static_cast<const char*> (bytesSoFar.getData());
    return juce::ByteOrder::littleEndianInt (header) == binaryXmlMagic
           && (uint64_t) juce::ByteOrder::littleEndianInt (header + 4) + binaryXmlHeaderBytes + 1
                  > ClapStateStreams::maximumStateBytes;
}

const juce::XmlElement* childNamed (const juce::XmlElement& parent, const char* name)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (name))
            return child;

    return nullptr;
}
} // namespace

bool ClapStateStreams::isStateOfOurs (const void* data, size_t size)
{
    if (data == nullptr || size <= binaryXmlHeaderBytes || juce::ByteOrder::littleEndianInt (data) != binaryXmlMagic)
        return false;

    const auto* bytes = static_cast<const char*> (data);
    const auto length = (uint64_t) juce::ByteOrder::littleEndianInt (bytes + 4);

    if (length == 0 || length > largestPresetDocumentBytes || length > size - binaryXmlHeaderBytes)
        return false;

    // Read as the processor reads a state, so what passes here is what it restores.
    const auto root = juce::parseXML (VekXmlText::makeSafe (VekUtf8::fromBytes (bytes + binaryXmlHeaderBytes, (size_t) length)));

    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("vek"))
        return false;

    const auto* programs = childNamed (*root, "programs");
    return programs != nullptr && programs->getNumChildElements() > 0;
}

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
    size_t used = 0;

    for (;;)
    {
        const auto got = stream.read (&stream, buffer, sizeof (buffer));

        if (got < 0 || (uint64_t) got > sizeof (buffer))
            return false;

        if (got == 0) // end of the stream
        {
            destination.setSize (used);
            return true;
        }

        if (used + (uint64_t) got > maximumStateBytes)
            return false;

        // The block grows by doubling, so a state of many chunks is not copied once per chunk.
        if (used + (size_t) got > destination.getSize())
            destination.setSize (juce::jmax (used + (size_t) got, juce::jmin<size_t> (2 * destination.getSize(), maximumStateBytes)));

        destination.copyFrom (buffer, (int) used, (size_t) got);
        used += (size_t) got;

        if (declaresTooLongAText (destination, used))
            return false;
    }
}
} // namespace vek::clap
