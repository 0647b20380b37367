// Listing, selecting by program number and stepping through the preset folder.
#include <gtest/gtest.h>

#include "core/ChangePresetUtil.h"
#include "support/FakePresetProcessor.h"
#include "support/TempHome.h"

namespace
{
// Each test starts from a wiped temporary home. Its "presets" folder holds three flat preset
// files, one preset in the "Sub" sub-folder, and one file with another extension, "notes.txt",
// which no listing may return.
class ChangePresetUtilTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vektest::TempHome::wipe();
        folder = juce::File (vektest::TempHome::path()).getChildFile ("presets");
        for (auto name : { "a10.vekvornex", "B1.vekvornex", "a2.vekvornex", "notes.txt", "Sub/c.vekvornex" })
        {
            // The parent directory is created first so that "Sub/c.vekvornex" can be made; for the
            // flat names the parent is the preset folder itself.
            folder.getChildFile (name).getParentDirectory().createDirectory();
            folder.getChildFile (name).create();
        }
        // The processor's folder string ends with a separator, so the utility is given a path
        // ending in "/".
        processor.presetFolder = folder.getFullPathName() + "/";
    }
    void TearDown() override { vektest::TempHome::wipe(); }

    juce::String path (const char* name) const { return folder.getChildFile (name).getFullPathName(); }

    juce::File folder;
    vektest::FakePresetProcessor processor;
};
} // namespace

// Order is natural and ignores case: "a2" comes before "a10" by number, and "B1" follows both "a"
// names despite its capital. With sub-folders included, the sub-folder file comes last. A missing
// folder and an empty folder string both give an empty list.
TEST_F (ChangePresetUtilTest, ListsNaturallyWithoutCase)
{
    const auto flat = ChangePresetUtil::getAllPresets (processor, false);
    ASSERT_EQ (flat.size(), 3);
    EXPECT_EQ (flat[0].getFileName(), "a2.vekvornex");
    EXPECT_EQ (flat[1].getFileName(), "a10.vekvornex");
    EXPECT_EQ (flat[2].getFileName(), "B1.vekvornex");

    const auto all = ChangePresetUtil::getAllPresets (processor, true);
    ASSERT_EQ (all.size(), 4);
    EXPECT_EQ (all[3].getFullPathName(), path ("Sub/c.vekvornex"));

    processor.presetFolder = folder.getChildFile ("missing").getFullPathName();
    EXPECT_TRUE (ChangePresetUtil::getAllPresets (processor, true).isEmpty());
    processor.presetFolder = "";
    EXPECT_TRUE (ChangePresetUtil::getAllPresets (processor, true).isEmpty());
}

TEST_F (ChangePresetUtilTest, SelectByNumberAtTheBoundaries)
{
    struct Case { int number; const char* expected; };
    // Program numbers index the recursive list of four files. 0 and 3 are its ends, -1 and 4 lie
    // just outside it, and 127 is the highest MIDI program number; any number outside the list
    // loads nothing.
    const Case cases[] = { { -1, nullptr }, { 0, "a2.vekvornex" }, { 3, "Sub/c.vekvornex" }, { 4, nullptr }, { 127, nullptr } };
    for (const auto& c : cases)
    {
        processor.loaded.clear();
        ChangePresetUtil::selectPresetByNumber (c.number, processor);
        if (c.expected == nullptr)
            EXPECT_TRUE (processor.loaded.isEmpty()) << c.number;
        else
            EXPECT_EQ (processor.loaded, juce::StringArray (path (c.expected))) << c.number;
    }
}

TEST_F (ChangePresetUtilTest, StepsWithoutWrapping)
{
    struct Case { juce::String current; int step; const char* expected; };
    const Case cases[] = {
        { "", 1, "a2.vekvornex" },                       // not in the list: +1 loads the first
        { "", -1, nullptr },                             // ... and -1 does nothing
        { path ("a2.vekvornex"), -1, nullptr },          // first, backwards
        { path ("a2.vekvornex"), 1, "a10.vekvornex" },
        { path ("A10.VEKVORNEX"), 1, "B1.vekvornex" },   // current path compared without case
        { path ("Sub/c.vekvornex"), 1, nullptr },        // last, forwards
        { path ("Sub/c.vekvornex"), -3, "a2.vekvornex" },
        { path ("a2.vekvornex"), std::numeric_limits<int>::max(), nullptr },
    };
    for (const auto& c : cases)
    {
        processor.loaded.clear();
        // A path not found in the list (such as the empty string) is treated as "no current
        // preset".
        processor.programPath = c.current;
        // Passing true includes sub-folders, so each case steps through the four-entry list. For
        // example, -3 from index 3 lands on index 0, and the largest int step from the first file
        // must load nothing.
        ChangePresetUtil::nextPreset (processor, true, c.step);
        if (c.expected == nullptr)
            EXPECT_TRUE (processor.loaded.isEmpty()) << c.current << " " << c.step;
        else
            EXPECT_EQ (processor.loaded, juce::StringArray (path (c.expected))) << c.current << " " << c.step;
    }

    // Without sub-folders the last flat file is the end.
    processor.loaded.clear();
    // In the flat list of three, B1 is the last entry; only the recursive list has "Sub/c" after
    // it.
    processor.programPath = path ("B1.vekvornex");
    ChangePresetUtil::nextPreset (processor, false, 1);
    EXPECT_TRUE (processor.loaded.isEmpty());
}
