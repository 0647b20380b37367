#pragma once

#include <atomic>
#include <cstring>
#include <string>

// A short display text (a rate such as "3.56 Hz" or a note value such as
// "1/16T") that one thread writes while another reads it. Rate texts are set
// from the parameter listener (message or audio thread) and from the host
// tempo update (audio thread), so the text lives in a fixed buffer behind a
// spin lock that is held only for a copy of a few bytes: no allocation on
// the writing side, and no torn or freed text on the reading side.
class RateText
{
public:
    static constexpr size_t capacity = 24;

    explicit RateText (const char* initial = "")
    {
        set (initial);
    }

    RateText (const RateText&) = delete;
    RateText& operator= (const RateText&) = delete;

    void set (const char* text)
    {
        lock();
        std::strncpy (buffer, text, capacity - 1);
        buffer[capacity - 1] = '\0';
        unlock();
    }

    std::string get() const
    {
        char copy[capacity];
        lock();
        std::memcpy (copy, buffer, capacity);
        unlock();
        return std::string (copy);
    }

    bool operator== (const char* text) const { return get() == text; }

private:
    void lock() const
    {
        while (busy.test_and_set (std::memory_order_acquire))
        {
        }
    }

    void unlock() const
    {
        busy.clear (std::memory_order_release);
    }

    mutable std::atomic_flag busy = ATOMIC_FLAG_INIT;
    char buffer[capacity] {};
};
