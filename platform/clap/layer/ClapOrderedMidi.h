// Filling a juce::MidiBuffer with events in time order, in time that grows linearly with their
// number, within storage set aside at activation, and handing its events on in runs from its
// start.
//
// JUCE 7's MidiBuffer::addEvent walks the buffer from its start to find each new event's place
// (and getLastEventTime walks all of it), so a buffer filled event by event costs time that grows
// with the square of its events; its range clear walks it too and gives storage back, which
// reallocates. Here an event is appended at the end directly (core/VekMidiBlock.h), the events
// handed on are only marked as taken until all are, and the buffer never grows: an event that
// finds it full first has what waits handed on through onFull.
#pragma once

#include "core/VekMidiBlock.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

namespace vek::clap
{
class OrderedMidi
{
public:
    // Hands on every waiting event (the buffer is empty afterwards).
    using HandOver = void (*) (void* context);

    explicit OrderedMidi (juce::MidiBuffer& target) : buffer (target) {}

    // Main thread: sets the storage aside. A buffer may hold capacityBytes in all.
    void reserve (int capacityBytes)
    {
        buffer.ensureSize ((size_t) capacityBytes);
        capacity = capacityBytes;
    }

    void onFull (HandOver handOver, void* context) noexcept
    {
        onFullCall = handOver;
        onFullContext = context;
    }

    void clear() noexcept
    {
        buffer.clear(); // keeps the storage
        lastTime = 0;
        taken = 0;
    }

    bool isEmpty() const noexcept { return taken >= buffer.data.size(); }

    // The position of the last event (0 when empty), without walking the buffer.
    int getLastEventTime() const noexcept { return isEmpty() ? 0 : lastTime; }

    // Appends `length` bytes as one event at samplePosition (or at the last event's position when
    // that is later, so the buffer stays in time order). False, the event dropped and counted,
    // when it has no bytes, is longer than a buffer steps over, or finds no room even after what
    // waits was handed on.
    bool add (const uint8_t* bytes, int length, int samplePosition) noexcept
    {
        if (! isEmpty() && samplePosition < lastTime)
            samplePosition = lastTime;

        if (VekMidiBlock::append (buffer, bytes, length, samplePosition, capacity))
        {
            lastTime = samplePosition;
            return true;
        }

        if (bytes != nullptr && length > 0 && length <= VekMidiBlock::largestEventBytes && ! isEmpty()
            && onFullCall != nullptr)
        {
            onFullCall (onFullContext);

            if (VekMidiBlock::append (buffer, bytes, length, samplePosition, capacity))
            {
                lastTime = samplePosition;
                return true;
            }
        }

        ++dropped;
        return false;
    }

    // The events not yet taken, in time order.
    juce::MidiBufferIterator begin() const noexcept { return juce::MidiBufferIterator (buffer.data.begin() + taken); }
    juce::MidiBufferIterator end() const noexcept { return buffer.cend(); }

    // Marks the events before `next` (an iterator of this buffer) as taken; once all are, the
    // buffer is empty again.
    void takeUntil (juce::MidiBufferIterator next) noexcept
    {
        if (next == end())
            clear();
        else
            taken = (int) ((*next).data - VekMidiBlock::headerBytes - buffer.data.begin());
    }

    uint32_t droppedEvents() const noexcept { return dropped.load(); }

private:
    juce::MidiBuffer& buffer;
    int capacity = 0;
    int lastTime = 0;
    int taken = 0; // bytes at the start already handed on
    HandOver onFullCall = nullptr;
    void* onFullContext = nullptr;
    std::atomic<uint32_t> dropped { 0 };
};
} // namespace vek::clap
