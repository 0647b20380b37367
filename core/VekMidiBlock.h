// Writing into a juce::MidiBuffer without the functions of JUCE 7's MidiBuffer that walk it.
//
// A MidiBuffer keeps, per event and in time order: the sample position as a 32-bit integer, the
// byte count as a 16-bit one, the bytes, all unaligned. Its iterator steps from event to event
// correctly, but addEvent, clear (start, count), getNumEvents and getLastEventTime step by the
// byte count plus the 6 header bytes, summed in 16 bits: an event of 65,530 bytes steps by 0
// (they loop for ever) and one of 65,531 to 65,535 bytes by 1 to 5 (they land inside its bytes
// and read on from there). Buffers written here hold no such event, find places through the
// iterator, and stay within the storage their owner set aside, so nothing here allocates once
// a buffer has its storage.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <cstring>
#include <limits>

namespace VekMidiBlock
{
constexpr int headerBytes = (int) (sizeof (int32_t) + sizeof (uint16_t));

// The longest event JUCE's buffer steps over correctly: with its header it still fits 16 bits.
constexpr int largestEventBytes = 0xffff - headerBytes;

// The bytes a buffer of this layout needs for one event.
constexpr int storedBytes (int eventBytes) noexcept { return headerBytes + eventBytes; }

// The byte count addEvent would store for a message starting at `bytes`: a short message's length
// from its status byte, a system-exclusive message up to and including its first end byte (F7)
// or all of maxBytes without one (largestEventBytes + 1 for anything longer than a buffer
// holds). 0 for anything that is not a message.
inline int storedLength (const uint8_t* bytes, int64_t maxBytes) noexcept
{
    if (bytes == nullptr || maxBytes <= 0)
        return 0;

    const auto status = bytes[0];

    if (status == 0xf0)
    {
        // Read no further than one byte past the longest event a buffer can hold: whatever
        // follows, the message is too long then.
        const int64_t limit = juce::jmin (maxBytes, (int64_t) largestEventBytes + 1);
        int64_t i = 1;

        while (i < limit)
            if (bytes[i++] == 0xf7)
                break;

        return (int) i;
    }

    if (status < 0x80 || status == 0xf7 || status == 0xff)
        return 0;

    return (int) juce::jmin (maxBytes, (int64_t) juce::MidiMessage::getMessageLengthFromFirstByte (status));
}

// The byte offset of the first event later than samplePosition (the buffer's size when none
// is), found through the iterator.
inline int offsetAfter (const juce::MidiBuffer& buffer, int samplePosition) noexcept
{
    for (const auto event : buffer)
        if (event.samplePosition > samplePosition)
            return (int) (event.data - headerBytes - buffer.data.begin());

    return buffer.data.size();
}

// Inserts one event at a byte offset that starts an event (or ends the buffer). False, with the
// buffer unchanged, when the event has no bytes, is longer than JUCE's buffer steps over, or
// would take the buffer past capacityBytes.
inline bool insertAt (juce::MidiBuffer& buffer, int offset, const uint8_t* bytes, int length, int samplePosition,
                      int capacityBytes) noexcept
{
    auto& data = buffer.data;

    if (bytes == nullptr || length <= 0 || length > largestEventBytes || offset < 0 || offset > data.size()
        || (int64_t) data.size() + storedBytes (length) > (int64_t) capacityBytes)
        return false;

    data.insertMultiple (offset, 0, storedBytes (length));
    auto* d = data.begin() + offset;
    const int32_t position = samplePosition;
    const auto size = (uint16_t) length;
    std::memcpy (d, &position, sizeof (position));
    std::memcpy (d + sizeof (position), &size, sizeof (size));
    std::memcpy (d + headerBytes, bytes, (size_t) length);
    return true;
}

inline bool append (juce::MidiBuffer& buffer, const uint8_t* bytes, int length, int samplePosition,
                    int capacityBytes) noexcept
{
    return insertAt (buffer, buffer.data.size(), bytes, length, samplePosition, capacityBytes);
}

// After the events at samplePosition and before any later one, as addEvent places it.
inline bool insertInOrder (juce::MidiBuffer& buffer, const uint8_t* bytes, int length, int samplePosition,
                           int capacityBytes) noexcept
{
    return insertAt (buffer, offsetAfter (buffer, samplePosition), bytes, length, samplePosition, capacityBytes);
}

// Makes `target` hold what `source` holds. The target's storage grows only when it is smaller
// than the source.
inline void copy (const juce::MidiBuffer& source, juce::MidiBuffer& target)
{
    target.data.clearQuick();
    target.data.addArray (source.data.begin(), source.data.size());
}

// True when addEvent lays events out as the functions above do (checked once against JUCE;
// call off the audio thread first: it allocates the first time).
inline bool layoutIsKnown()
{
    static const bool known = [] {
        const uint8_t note[] { 0x90, 60, 100 };
        const uint8_t sysex[] { 0xf0, 0x41, 0x10, 0xf7 };
        juce::MidiBuffer byJuce, byHand;
        byJuce.addEvent (note, 3, 5);
        byJuce.addEvent (sysex, 4, 7);
        byJuce.addEvent (note, 3, 6);
        append (byHand, note, 3, 5, std::numeric_limits<int>::max());
        append (byHand, sysex, 4, 7, std::numeric_limits<int>::max());
        insertInOrder (byHand, note, 3, 6, std::numeric_limits<int>::max());
        return byJuce.data.size() == byHand.data.size()
               && std::memcmp (byJuce.data.begin(), byHand.data.begin(), (size_t) byJuce.data.size()) == 0;
    }();
    return known;
}
} // namespace VekMidiBlock
