// One value of the engine settings block.
//
// The parameter listeners write these on whatever thread changed the parameter (the host's
// audio thread for automation, the message thread for the editor and preset loads) while the
// voices read them on the audio thread without locks. Each value is a single naturally aligned
// word written and read whole; relaxed atomics make that explicit to the compiler (no torn or
// cached reads, no data race in the C++ sense) and cost the same plain load and store as a
// bare float on x86-64.
//
// Every write also counts up engineSettingsGeneration, so the voices can keep plain copies of
// the values they read every sample and refresh them only when something was written.
//
// Reading: `float c = settings.VcfCutoff;` or `settings.VcfCutoff.get()` (use get() where a
// template would otherwise deduce the wrapper type, e.g. std::min). Writing: `settings.X = v;`.
#pragma once
#include <atomic>
#include <cstdint>

// Counts the writes to every engine setting. Code on the audio thread that keeps its own copy
// of settings compares this count once per sample and copies again only after a write.
inline std::atomic<uint32_t> engineSettingsGeneration { 0 };

template <typename T>
class EngineSetting
{
public:
    constexpr EngineSetting() noexcept : value (T {}) {}
    constexpr EngineSetting (T initial) noexcept : value (initial) {}

    EngineSetting (const EngineSetting&) = delete;
    EngineSetting& operator= (const EngineSetting&) = delete;

    T get() const noexcept { return value.load (std::memory_order_relaxed); }
    void set (T v) noexcept
    {
        value.store (v, std::memory_order_relaxed);
        // After the value: a reader that sees the new count also sees the new value.
        engineSettingsGeneration.fetch_add (1, std::memory_order_release);
    }

    operator T() const noexcept { return get(); }
    EngineSetting& operator= (T v) noexcept
    {
        set (v);
        return *this;
    }

private:
    static_assert (std::atomic<T>::is_always_lock_free, "engine settings must be lock-free words");
    std::atomic<T> value;
};
