// Filling a juce::MidiBuffer with events in time order, in time that grows linearly with their
// number.
//
// JUCE 7's MidiBuffer::addEvent walks the buffer from its start to find each new event's place
// (and getLastEventTime walks all of it), so a buffer filled event by event costs time that grows
// with the square of its events: thousands of notes in one block would take a large part of a
// second. An event that is not earlier than the buffer's last one belongs at its end, so here it
// is appended there directly, in the layout MidiBuffer keeps (per event: the sample position as
// a 32-bit integer, the byte count as a 16-bit one, the bytes, all unaligned, in time order).
// That layout is checked once against addEvent; should a JUCE version lay buffers out otherwise,
// or an event be earlier than the last, addEvent takes it as before.
#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <cstring>

namespace vek::clap
{
class OrderedMidi
{
public:
    // Checks the layout once. Call off the audio thread before the first add (it allocates the
    // first time).
    static bool layoutIsKnown()
    {
        static const bool known = checkLayout();
        return known;
    }

    explicit OrderedMidi (juce::MidiBuffer& target) : buffer (target) {}

    void clear() noexcept
    {
        buffer.clear();
        lastTime = 0;
    }

    bool isEmpty() const noexcept { return buffer.isEmpty(); }

    // The position of the last event (0 when empty), without walking the buffer.
    int getLastEventTime() const noexcept { return buffer.isEmpty() ? 0 : lastTime; }

    void add (const uint8_t* bytes, int numBytes, int samplePosition)
    {
        const int length = eventLength (bytes, numBytes);

        if (length > 0 && layoutIsKnown() && (buffer.isEmpty() || samplePosition >= lastTime))
        {
            append (buffer, bytes, length, samplePosition);
            lastTime = samplePosition;
            return;
        }

        const bool wasEmpty = buffer.isEmpty();
        buffer.addEvent (bytes, numBytes, samplePosition);

        if (wasEmpty || samplePosition > lastTime)
            lastTime = samplePosition;
    }

private:
    static constexpr int headerBytes = (int) (sizeof (int32_t) + sizeof (uint16_t));

    // The byte count addEvent would store: a short message's length from its status byte, a
    // system-exclusive message up to its end byte. 0 for anything else (addEvent decides).
    static int eventLength (const uint8_t* bytes, int maxBytes) noexcept
    {
        if (bytes == nullptr || maxBytes <= 0 || maxBytes > 0xffff)
            return 0;

        const auto status = bytes[0];

        if (status == 0xf0)
        {
            int i = 1;

            while (i < maxBytes)
                if (bytes[i++] == 0xf7)
                    break;

            return i;
        }

        if (status < 0x80 || status == 0xf7 || status == 0xff)
            return 0;

        return juce::jmin (maxBytes, juce::MidiMessage::getMessageLengthFromFirstByte (status));
    }

    static bool checkLayout()
    {
        const uint8_t note[] { 0x90, 60, 100 };
        const uint8_t sysex[] { 0xf0, 0x41, 0x10, 0xf7 };
        juce::MidiBuffer byJuce, byHand;
        byJuce.addEvent (note, 3, 5);
        byJuce.addEvent (sysex, 4, 7);
        append (byHand, note, 3, 5);
        append (byHand, sysex, 4, 7);
        return byJuce.data.size() == byHand.data.size()
               && std::memcmp (byJuce.data.begin(), byHand.data.begin(), (size_t) byJuce.data.size()) == 0;
    }

    static void append (juce::MidiBuffer& target, const uint8_t* bytes, int length, int samplePosition)
    {
        const int32_t position = samplePosition;
        const auto size = (uint16_t) length;
        auto& data = target.data;
        data.ensureStorageAllocated (data.size() + headerBytes + length);
        data.addArray (reinterpret_cast<const uint8_t*> (&position), (int) sizeof (position));
        data.addArray (reinterpret_cast<const uint8_t*> (&size), (int) sizeof (size));
        data.addArray (bytes, length);
    }

    juce::MidiBuffer& buffer;
    int lastTime = 0;
};
} // namespace vek::clap
