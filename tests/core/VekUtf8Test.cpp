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
        const size_t size = std::strlen (c.bytes);
        EXPECT_EQ (VekUtf8::isValid (c.bytes, size), c.valid) << c.name;

        const auto text = VekUtf8::fromBytes (c.bytes, size);
        EXPECT_STREQ (text.toRawUTF8(), c.repaired) << c.name;
        EXPECT_TRUE (VekUtf8::isValid (text.toRawUTF8(), std::strlen (text.toRawUTF8()))) << c.name;

        // A juce::String that holds the raw bytes (as File::loadFileAsString gives them).
        const auto raw = juce::String::createStringFromData (c.bytes, (int) size);
        EXPECT_STREQ (VekUtf8::repair (raw).toRawUTF8(), c.repaired) << c.name;
    }
}

TEST (VekUtf8, TextEndsAtTheFirstZeroAndByteOrderMarkIsDropped)
{
    const char withZero[] = "ab\0\xFF";
    EXPECT_EQ (VekUtf8::fromBytes (withZero, sizeof (withZero) - 1), "ab");
    EXPECT_TRUE (VekUtf8::isValid (withZero, sizeof (withZero) - 1));

    const char withMark[] = "\xEF\xBB\xBF<vek/>";
    EXPECT_EQ (VekUtf8::fromBytes (withMark, sizeof (withMark) - 1), "<vek/>");
    EXPECT_EQ (VekUtf8::fromBytes (nullptr, 5), juce::String());
}

TEST (VekUtf8, LoadFileReadsUtf8AndUtf16Files)
{
    const auto folder = juce::File::createTempFile ("vekutf8");
    ASSERT_TRUE (folder.createDirectory());

    const auto utf8 = folder.getChildFile ("a.txt");
    ASSERT_TRUE (utf8.replaceWithData ("note \xE2\x82", 7));
    EXPECT_STREQ (VekUtf8::loadFile (utf8).toRawUTF8(), "note " REPLACED REPLACED);

    const auto utf16 = folder.getChildFile ("b.txt");
    ASSERT_TRUE (utf16.replaceWithText ("n\xC3\xA9", true, true, nullptr));
    EXPECT_STREQ (VekUtf8::loadFile (utf16).toRawUTF8(), "n\xC3\xA9");

    EXPECT_EQ (VekUtf8::loadFile (folder.getChildFile ("missing.txt")), juce::String());
    folder.deleteRecursively();
}
