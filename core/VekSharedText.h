// A text that one thread writes and other threads read, handed over without ever making the
// writer wait. The engine rewrites display texts on the audio thread and a system-exclusive
// import rewrites the program name there, while hosts and the editor read them elsewhere;
// a plain juce::String shared that way can be freed under a reader's feet.
//
// Writers put a fresh heap copy into a single "pending" slot by atomic exchange and free
// whatever unread copy they displaced; they take no lock. Readers (never the writer's lock,
// since writers have none) adopt the pending copy, if any, under a small spin lock that
// only readers contend for, and return a copy of the current text.
#pragma once

#include <atomic>
#include <juce_core/juce_core.h>

class VekSharedText
{
public:
    VekSharedText() = default;
    explicit VekSharedText (const juce::String& initialText);
    ~VekSharedText();

    // Any thread; never blocks. Allocates one string copy.
    void set (const juce::String& text);

    // Any thread; waits at most for another reader's string copy.
    juce::String get() const;

    VekSharedText& operator= (const juce::String& text)
    {
        set (text);
        return *this;
    }

    VekSharedText& operator= (const char* text)
    {
        set (juce::String (text));
        return *this;
    }

    operator juce::String() const { return get(); }

    bool isEmpty() const { return get().isEmpty(); }
    bool isNotEmpty() const { return get().isNotEmpty(); }

private:
    mutable std::atomic<juce::String*> pending { nullptr };
    mutable juce::SpinLock readLock;
    mutable juce::String current;

    JUCE_DECLARE_NON_COPYABLE (VekSharedText)
};
