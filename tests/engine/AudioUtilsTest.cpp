/*
 * Checks AudioUtils::getDelaySyncTimeAndText, which takes a pointer to a 0-to-1 setting, returns
 * the note-value label and overwrites the setting with its time value. syncTable holds the label
 * and value expected for each of the 21 indices, and the tests cover exact indices, rounding,
 * out-of-range input and a null pointer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/AudioUtils.h"

namespace
{
struct SyncCase
{
    const char* text;
    float value;
};

// Index n = floor(20 * setting + 0.5); value = 60 x note length in whole notes.
const SyncCase syncTable[21] = {
    { "1/16", 3.75f },  { "1/16T", 2.4999998f }, { "1/16.", 5.625f },
    { "1/8", 7.5f },    { "1/8T", 4.9999995f },  { "1/8.", 11.25f },
    { "1/4", 15.0f },   { "1/4T", 9.999999f },   { "1/4.", 22.5f },
    { "1/2", 30.0f },   { "1/2T", 19.999998f },  { "1/2.", 45.0f },
    { "1/1", 60.0f },   { "1/1T", 39.999996f },  { "1/1.", 90.0f },
    { "2/1", 120.0f },  { "2/1T", 79.99999f },   { "2/1.", 180.0f },
    { "4/1", 240.0f },  { "4/1T", 159.99998f },  { "4/1.", 360.0f },
};
} // namespace

TEST (AudioUtils, EachIndexGivesItsNoteValueAndTime)
{
    for (int n = 0; n < 21; ++n)
    {
        SCOPED_TRACE (n);
        // n / 20 is the exact centre of index n. Because the value is compared exactly, the
        // triplet entries hold figures such as 2.4999998 rather than 2.5.
        float setting = (float) n / 20.0f;
        EXPECT_STREQ (AudioUtils::getDelaySyncTimeAndText (&setting), syncTable[n].text);
        EXPECT_EQ (setting, syncTable[n].value);
    }
}

TEST (AudioUtils, SettingsRoundToTheNearestIndex)
{
    // floor(20 * s + 0.5) for each case: 0.024 gives 0, 0.026 gives 1, 0.3 gives 6, 0.2 gives 4,
    // 0.974 gives 19, and -0.024 gives floor(0.02) = 0.
    const std::pair<float, const char*> cases[] = {
        { 0.024f, "1/16" }, { 0.026f, "1/16T" }, { 0.3f, "1/4" }, { 0.2f, "1/8T" }, { 0.974f, "4/1T" }, { 1.0f, "4/1." },
        { -0.024f, "1/16" },
    };

    for (const auto& [setting, text] : cases)
    {
        float value = setting;
        EXPECT_STREQ (AudioUtils::getDelaySyncTimeAndText (&value), text) << setting;
    }

    // A quarter note at 120 BPM is 0.125 of four seconds, i.e. half a second.
    float quarter = 0.3f;
    AudioUtils::getDelaySyncTimeAndText (&quarter);
    // The quarter-note value of 15, divided by 120 BPM and multiplied by 4, gives 0.5 s.
    EXPECT_FLOAT_EQ (quarter / 120.0f * 4.0f, 0.5f);
}

TEST (AudioUtils, SettingsOutsideTheTableAreLeftAlone)
{
    // -0.03 rounds to index -1 and 1.03 to index 21, both outside 0..20. NaN and infinity also
    // give an empty label and leave the setting untouched.
    for (float setting : { -0.03f, 1.03f, 5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        float value = setting;
        EXPECT_STREQ (AudioUtils::getDelaySyncTimeAndText (&value), "");
        if (std::isnan (setting))
            EXPECT_TRUE (std::isnan (value));
        else
            EXPECT_EQ (value, setting);
    }

    EXPECT_STREQ (AudioUtils::getDelaySyncTimeAndText (nullptr), "");
}
