// The notes that sound in MPE mode, as the on-screen MPE keyboard draws them.
//
// The processor's MPE instrument belongs to the audio thread; the editor must neither lock it
// nor read its note list. So the audio thread writes one word per MIDI note as the instrument
// starts, shapes and ends notes, and the editor's timer reads the words: plain atomics, so
// neither side waits or allocates. A word holds the note's channel, velocity, pressure and
// timbre in 7 bits each and its whole pitch bend in semitones as a float.
#pragma once

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

class VekMpeNoteSnapshot
{
public:
    static constexpr int numNotes = 128;

    struct Note
    {
        bool sounding = false;
        int channel = 0;       // 1..16
        float velocity = 0.0f; // 0..1, 7-bit steps
        float pressure = 0.0f; // 0..1, 7-bit steps
        float timbre = 0.0f;   // 0..1, 7-bit steps
        float bend = 0.0f;     // semitones, the note's own bend and the zone's together

        bool operator== (const Note& other) const noexcept
        {
            return sounding == other.sounding && channel == other.channel && velocity == other.velocity
                   && pressure == other.pressure && timbre == other.timbre && bend == other.bend;
        }
        bool operator!= (const Note& other) const noexcept { return ! operator== (other); }
    };

    // Audio thread. Values are 7-bit (0..127); other note numbers are ignored.
    void set (int note, int channel, int velocity7, int pressure7, int timbre7, float bendSemitones) noexcept
    {
        if (! isValidNote (note))
            return;
        if (! std::isfinite (bendSemitones))
            bendSemitones = 0.0f;
        uint32_t bendBits = 0;
        std::memcpy (&bendBits, &bendSemitones, sizeof (bendBits));
        const uint64_t word = soundingBit | (uint64_t) (velocity7 & 0x7f) | ((uint64_t) (pressure7 & 0x7f) << 8)
                              | ((uint64_t) (timbre7 & 0x7f) << 16) | ((uint64_t) ((channel - 1) & 0x0f) << 24)
                              | ((uint64_t) bendBits << 32);
        words[(size_t) note].store (word, std::memory_order_relaxed);
    }

    void clear (int note) noexcept
    {
        if (isValidNote (note))
            words[(size_t) note].store (0, std::memory_order_relaxed);
    }

    void clearAll() noexcept
    {
        for (auto& w : words)
            w.store (0, std::memory_order_relaxed);
    }

    // Any thread.
    Note get (int note) const noexcept
    {
        Note n;
        if (! isValidNote (note))
            return n;
        const uint64_t word = words[(size_t) note].load (std::memory_order_relaxed);
        if ((word & soundingBit) == 0)
            return n;
        n.sounding = true;
        n.velocity = (float) (word & 0x7f) / 127.0f;
        n.pressure = (float) ((word >> 8) & 0x7f) / 127.0f;
        n.timbre = (float) ((word >> 16) & 0x7f) / 127.0f;
        n.channel = (int) ((word >> 24) & 0x0f) + 1;
        const auto bendBits = (uint32_t) (word >> 32);
        std::memcpy (&n.bend, &bendBits, sizeof (n.bend));
        return n;
    }

private:
    static constexpr uint64_t soundingBit = 0x80;
    static bool isValidNote (int note) noexcept { return note >= 0 && note < numNotes; }

    std::array<std::atomic<uint64_t>, numNotes> words {};

    static_assert (std::atomic<uint64_t>::is_always_lock_free, "the audio thread must not lock");
};
