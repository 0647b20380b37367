#include "engine/AudioUtils.h"

#include <cmath>

namespace
{
struct SyncedNoteValue
{
    const char* text;
    float value; // 60 x the note length in whole notes
};

// Straight, triplet (x 2/3) and dotted (x 1.5) values of each note length. The triplet
// values are the single-precision products with 2/3, one unit in the last place below the
// exact thirds, as the delay has always used them.
constexpr SyncedNoteValue syncedNoteValues[21] = {
    { "1/16", 3.75f },   { "1/16T", 2.4999998f },  { "1/16.", 5.625f },
    { "1/8", 7.5f },     { "1/8T", 4.9999995f },   { "1/8.", 11.25f },
    { "1/4", 15.0f },    { "1/4T", 9.999999f },    { "1/4.", 22.5f },
    { "1/2", 30.0f },    { "1/2T", 19.999998f },   { "1/2.", 45.0f },
    { "1/1", 60.0f },    { "1/1T", 39.999996f },   { "1/1.", 90.0f },
    { "2/1", 120.0f },   { "2/1T", 79.99999f },    { "2/1.", 180.0f },
    { "4/1", 240.0f },   { "4/1T", 159.99998f },   { "4/1.", 360.0f },
};
} // namespace

const char* AudioUtils::getDelaySyncTimeAndText (float* value)
{
    if (value == nullptr)
        return "";

    const float position = std::floor (20.0f * *value + 0.5f);

    // Also rejects NaN, which fails both comparisons.
    if (! (position >= 0.0f && position <= 20.0f))
        return "";

    const auto& entry = syncedNoteValues[static_cast<int> (position)];
    *value = entry.value;
    return entry.text;
}
