/*
 * Checks and mends UTF-8 byte runs. sequenceLength measures one well-formed sequence, rejecting
 * overlong forms, UTF-16 surrogates and code points above U+10FFFF, and every public function
 * stops at the first zero byte. isValid walks whole sequences, fromBytes drops a leading byte
 * order mark and turns each bad byte into U+FFFD, and repair rebuilds a String only when its raw
 * bytes fail the check.
 */
#include "core/VekUtf8.h"

#include <cstring>

namespace
{
// Length of the well-formed sequence at p (at most `left` bytes available), 0 when invalid.
size_t sequenceLength (const unsigned char* p, size_t left) noexcept
{
    // Both callers loop while i < size, so left is at least 1 and p[0] is readable.
    const unsigned char b = p[0];
    if (b < 0x80)
        return 1;

    // The bound is tested before the read, so a sequence cut off by the end of the buffer gives 0.
    auto continuation = [&] (size_t i) { return i < left && (p[i] & 0xC0) == 0x80; };

    // 0xC0 and 0xC1 could only start overlong two-byte forms.
    if (b >= 0xC2 && b <= 0xDF)
        return continuation (1) ? 2 : 0;

    if (b >= 0xE0 && b <= 0xEF)
    {
        if (! continuation (1) || ! continuation (2))
            return 0;
        // E0 9F BF would encode U+07FF, which fits in two bytes.
        if (b == 0xE0 && p[1] < 0xA0) // overlong
            return 0;
        if (b == 0xED && p[1] >= 0xA0) // UTF-16 surrogate
            return 0;
        return 3;
    }

    if (b >= 0xF0 && b <= 0xF4)
    {
        if (! continuation (1) || ! continuation (2) || ! continuation (3))
            return 0;
        if (b == 0xF0 && p[1] < 0x90) // overlong
            return 0;
        // F4 90 80 80 would be U+110000.
        if (b == 0xF4 && p[1] >= 0x90) // above U+10FFFF
            return 0;
        return 4;
    }

    return 0;
}

size_t lengthToZero (const char* bytes, size_t size) noexcept
{
    const void* zero = std::memchr (bytes, 0, size);
    return zero != nullptr ? (size_t) (static_cast<const char*> (zero) - bytes) : size;
}
} // namespace

bool VekUtf8::isValid (const char* bytes, size_t size) noexcept
{
    if (bytes == nullptr)
        return true;

    // Bytes after a zero are ignored: "ab\0\xFF" counts as valid.
    size = lengthToZero (bytes, size);
    const auto* p = reinterpret_cast<const unsigned char*> (bytes);
    for (size_t i = 0; i < size;)
    {
        const size_t n = sequenceLength (p + i, size - i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

juce::String VekUtf8::fromBytes (const void* data, size_t size)
{
    if (data == nullptr || size == 0)
        return {};

    auto* bytes = static_cast<const char*> (data);
    if (size >= 3 && juce::CharPointer_UTF8::isByteOrderMark (bytes))
    {
        bytes += 3;
        size -= 3;
    }
    size = lengthToZero (bytes, size);

    if (isValid (bytes, size))
        return juce::String (juce::CharPointer_UTF8 (bytes), juce::CharPointer_UTF8 (bytes + size));

    juce::MemoryOutputStream repaired (size + 16);
    const auto* p = reinterpret_cast<const unsigned char*> (bytes);
    for (size_t i = 0; i < size;)
    {
        const size_t n = sequenceLength (p + i, size - i);
        if (n == 0)
        {
            static const unsigned char replacement[] { 0xEF, 0xBF, 0xBD };
            repaired.write (replacement, sizeof (replacement));
            // Only the first byte is dropped. E2 82 41 gives two U+FFFD (one for E2, one for the
            // stray 82), then "A".
            ++i;
        }
        else
        {
            repaired.write (p + i, n);
            i += n;
        }
    }
    return juce::String (juce::CharPointer_UTF8 (static_cast<const char*> (repaired.getData())),
                         juce::CharPointer_UTF8 (static_cast<const char*> (repaired.getData()) + repaired.getDataSize()));
}

juce::String VekUtf8::repair (const juce::String& text)
{
    // The raw bytes up to the terminating zero; nothing here iterates characters.
    const char* raw = text.toRawUTF8();
    const size_t size = std::strlen (raw);
    if (isValid (raw, size))
        return text;
    return fromBytes (raw, size);
}
