/*
 * Checks that VekUtf8 tells whether a byte run is valid UTF-8, and that fromBytes and repair
 * replace invalid bytes while valid text passes through unchanged. One table drives the first
 * test. Each case is run through isValid, fromBytes, a second isValid on the result, and repair of
 * a String that holds the raw bytes. The second test covers input that stops at the first zero
 * byte, a leading byte order mark, and a null pointer.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "core/VekUtf8.h"

namespace
{
struct Case
{
    const char* name;
    const char* bytes;
    bool valid;
    const char* repaired; // what fromBytes gives, as UTF-8 bytes
};

// U+FFFD, the replacement character.
#define REPLACED "\xEF\xBF\xBD"

// Each byte left outside a complete sequence costs one replacement. The cut-off sequence leaves
// two bytes and so expects two replacements, and the overlong, surrogate and out-of-range cases
// expect one per byte.
const Case cases[] = {
    { "plain ASCII", "Volume", true, "Volume" },
    { "two, three and four byte sequences", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB9", true, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xB9" },
    { "sequence cut off at the end", "ab\xE2\x82", false, "ab" REPLACED REPLACED },
    { "lead byte alone at the end", "ab\xF0", false, "ab" REPLACED },
    { "lead bytes that JUCE would step over the end with", "\xF8\xFF\xFE", false, REPLACED REPLACED REPLACED },
    { "stray continuation byte", "a\x80z", false, "a" REPLACED "z" },
    { "overlong form", "\xC0\xAF", false, REPLACED REPLACED },
    { "overlong three-byte form", "\xE0\x80\xAF", false, REPLACED REPLACED REPLACED },
    { "UTF-16 surrogate", "\xED\xA0\x80", false, REPLACED REPLACED REPLACED },
    { "above U+10FFFF", "\xF4\x90\x80\x80", false, REPLACED REPLACED REPLACED REPLACED },
    { "latin-1 text", "caf\xE9 cr\xE8me", false, "caf" REPLACED " cr" REPLACED "me" },
};
} // namespace

TEST (VekUtf8, ValidTextStaysAndInvalidBytesAreReplaced)
{
    for (const auto& c : cases)
    {
        // strlen stops at the first zero, which is the end of every entry here because no case
        // holds an embedded zero.
        const size_t size = std::strlen (c.bytes);
        EXPECT_EQ (VekUtf8::isValid (c.bytes, size), c.valid) << c.name;

        const auto text = VekUtf8::fromBytes (c.bytes, size);
        EXPECT_STREQ (text.toRawUTF8(), c.repaired) << c.name;
        // The repaired text must itself pass isValid, so fromBytes output never needs a second
        // pass.
        EXPECT_TRUE (VekUtf8::isValid (text.toRawUTF8(), std::strlen (text.toRawUTF8()))) << c.name;

        // A juce::String that holds the raw bytes (as String::fromUTF8 keeps them).
        const auto raw = juce::String (juce::CharPointer_UTF8 (c.bytes));
        // repair must reach the same bytes when it starts from a String that already holds the
        // invalid input.
        EXPECT_STREQ (VekUtf8::repair (raw).toRawUTF8(), c.repaired) << c.name;
    }
}

TEST (VekUtf8, TextEndsAtTheFirstZeroAndByteOrderMarkIsDropped)
{
    const char withZero[] = "ab\0\xFF";
    // The size reaches past the zero to the invalid byte, yet the result stops at the zero, and
    // isValid agrees by ignoring what follows it.
    EXPECT_EQ (VekUtf8::fromBytes (withZero, sizeof (withZero) - 1), "ab");
    EXPECT_TRUE (VekUtf8::isValid (withZero, sizeof (withZero) - 1));

    const char withMark[] = "\xEF\xBB\xBF<vek/>";
    // Only the mark is dropped, so the result begins at the markup.
    EXPECT_EQ (VekUtf8::fromBytes (withMark, sizeof (withMark) - 1), "<vek/>");
    // A null pointer with a nonzero size gives an empty String.
    EXPECT_EQ (VekUtf8::fromBytes (nullptr, 5), juce::String());
}
