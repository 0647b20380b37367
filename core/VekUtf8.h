// Text from outside that reaches juce::String as raw bytes (the host's state block, text a CLAP
// host or a tuning master hands over, text callers pass to the preset and tuning readers) made
// safe first.
//
// juce::String::fromUTF8 and the const char* constructors keep the bytes as they come, and the
// string's character iteration trusts every lead byte: a truncated or invalid sequence makes it
// step over the terminating zero and read or write past the end of the text. (Files read with
// juce::File::loadFileAsString are safe already: JUCE decodes invalid UTF-8 as Windows-1252.)
// Here valid UTF-8 stays exactly as it is, each invalid byte becomes U+FFFD, and the text ends
// at the first zero byte, as a C string would.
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
};
