// Text from outside (preset files, host state, tuning files, the settings file, text a host or
// a tuning master hands over) made safe for juce::String.
//
// juce::String keeps UTF-8 bytes as they come, and its character iteration trusts every lead
// byte: a truncated or invalid sequence makes it step over the terminating zero and read or
// write past the end of the text. Everything read from outside therefore passes through here
// first: valid UTF-8 stays exactly as it is, each invalid byte becomes U+FFFD, and the text
// ends at the first zero byte, as a C string would.
#pragma once

#include <cstddef>

#include <juce_core/juce_core.h>

struct VekUtf8
{
    // True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing
    // above U+10FFFF), up to size or the first zero byte.
    static bool isValid (const char* bytes, size_t size) noexcept;

    // The text of size bytes (a leading byte-order mark is dropped).
    static juce::String fromBytes (const void* data, size_t size);

    // The same text when it is valid already, else its repaired copy.
    static juce::String repair (const juce::String& text);

    // A whole file as text, like juce::File::loadFileAsString (UTF-16 files with a byte-order
    // mark are converted), but safe for any content.
    static juce::String loadFile (const juce::File& file);
};
