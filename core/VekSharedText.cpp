#include "core/VekSharedText.h"

VekSharedText::VekSharedText (const juce::String& initialText) : current (initialText)
{
}

VekSharedText::~VekSharedText()
{
    delete pending.exchange (nullptr);
}

void VekSharedText::set (const juce::String& text)
{
    auto* fresh = new juce::String (text);
    // The displaced copy was never adopted by a reader (adopting takes it out of the slot),
    // so nobody else can hold it.
    delete pending.exchange (fresh);
}

juce::String VekSharedText::get() const
{
    const juce::SpinLock::ScopedLockType lock (readLock);

    if (auto* latest = pending.exchange (nullptr))
    {
        current = std::move (*latest);
        delete latest;
    }

    return current;
}
