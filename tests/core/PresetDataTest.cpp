/*
 * Checks that reset clears every field except the index, and that the unique string joins the
 * soundbank, the first tag and the name with single spaces.
 */
#include <gtest/gtest.h>

#include "core/PresetData.h"

TEST (PresetData, ResetEmptiesEverythingButTheIndex)
{
    PresetData data;
    data.index = 7;
    data.fullPath = "/p/Bank/Lead.vekvornex";
    data.relativePath = "Bank";
    data.name = "Lead";
    data.soundbank = "Factory";
    data.folder = "Factory";
    data.tags = juce::StringArray { "lead", "bright" };
    data.author = "someone";
    data.description = "a lead";
    data.favourite = true;

    // Only the first tag, "lead", appears in the string; "bright" does not.
    EXPECT_EQ (data.getUniqueString(), "Factory lead Lead");

    data.reset();

    EXPECT_EQ (data.index, 7);
    EXPECT_TRUE (data.fullPath.isEmpty());
    EXPECT_TRUE (data.relativePath.isEmpty());
    EXPECT_TRUE (data.name.isEmpty());
    EXPECT_TRUE (data.soundbank.isEmpty());
    EXPECT_TRUE (data.folder.isEmpty());
    EXPECT_TRUE (data.author.isEmpty());
    EXPECT_TRUE (data.description.isEmpty());
    EXPECT_FALSE (data.favourite);
    // After reset, tags hold one empty string rather than nothing, so the unique string is three
    // empty parts joined by two spaces.
    ASSERT_EQ (data.tags.size(), 1);
    EXPECT_TRUE (data.tags[0].isEmpty());
    EXPECT_EQ (data.getUniqueString(), "  ");
}

TEST (PresetData, UniqueStringWithoutTags)
{
    PresetData data;
    data.soundbank = "User";
    data.name = "Pad";
    // With no tags, the missing tag still leaves its place, giving two spaces between soundbank
    // and name.
    EXPECT_EQ (data.getUniqueString(), "User  Pad");
}
