// The notes the host has started and not yet ended, each with the address it started with:
// note id, port, channel and key. CLAP events may address notes by note id alone, or with -1 in
// any part of the address as a wildcard that matches every value there; the processor knows
// notes only by channel and key, so the layer looks them up here first. Fixed storage, used on
// the audio thread only (and cleared on the main thread while the plug-in is inactive).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vek::clap
{
class ClapHeldNotes
{
public:
    struct Note
    {
        int32_t noteId = -1; // -1: the host gave none
        int16_t port = -1;
        int16_t channel = -1;
        int16_t key = -1;
    };

    // Every key of every channel, each once without a note id; more only where a host starts
    // notes with new ids and never ends them. Then the oldest note is forgotten.
    static constexpr size_t capacity = 16 * 128;

    void clear() noexcept { count = 0; }

    // A note starts. One held at the same whole address is the same note struck again.
    void start (const Note& note) noexcept
    {
        for (size_t i = 0; i < count;)
        {
            const auto& held = notes[i];

            if (held.noteId == note.noteId && held.port == note.port && held.channel == note.channel && held.key == note.key)
                removeAt (i);
            else
                ++i;
        }

        if (count == capacity)
            removeAt (0);

        notes[count++] = note;
    }

    // Calls found (note) for every held note that the address matches, where -1 (any negative
    // value) in a part matches every value; with end set those notes are held no longer.
    template <typename Found>
    void match (const Note& address, bool end, Found&& found) noexcept
    {
        for (size_t i = 0; i < count;)
        {
            const auto note = notes[i];

            if (! matches (address, note))
            {
                ++i;
                continue;
            }

            if (end)
                removeAt (i);
            else
                ++i;

            found (note);
        }
    }

    void end (const Note& address) noexcept
    {
        match (address, true, [] (const Note&) {});
    }

private:
    static bool matches (const Note& address, const Note& note) noexcept
    {
        const auto part = [] (int wanted, int value) { return wanted < 0 || wanted == value; };
        return part (address.noteId, note.noteId) && part (address.port, note.port) && part (address.channel, note.channel)
               && part (address.key, note.key);
    }

    // Keeps the order of the rest, oldest first.
    void removeAt (size_t index) noexcept
    {
        for (size_t i = index + 1; i < count; ++i)
            notes[i - 1] = notes[i];

        --count;
    }

    std::array<Note, capacity> notes {};
    size_t count = 0;
};
} // namespace vek::clap
