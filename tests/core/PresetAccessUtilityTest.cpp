// What the save and open dialogs do with the chosen file (the dialogs themselves are not
// opened: their completions call these handlers).
#include <gtest/gtest.h>

#include "core/PresetAccessUtility.h"
#include "core/VekProperties.h"
#include "support/FakePresetProcessor.h"
#include "support/TempHome.h"

namespace
{
// Each test starts from an empty temporary home and a fresh property store; the utility saves
// through the fake processor, remembers folders in the store under "PreviousSampleSavePathKey",
// and uses the extension "vekvornex".
class PresetAccessUtilityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Wiping before the store is created keeps a folder remembered in an earlier test out of
        // this one.
        vektest::TempHome::wipe();
        store = std::make_unique<VekProperties> (nullptr, 0);
        presets = juce::File (store->getDefaultPresetDirectory());
        processor.presetFolder = store->getDefaultPresetDirectory();
        // The utility is given the raw pointers &processor and store.get(), so it must not outlive
        // either of them.
        utility = std::make_unique<PresetAccessUtility> ("PreviousSampleSavePathKey", &processor, nullptr, store.get(),
                                                         processor.presetFolder, "vekvornex");
    }
    void TearDown() override
    {
        // The utility is destroyed before the store it was given a pointer to.
        utility.reset();
        store.reset();
        vektest::TempHome::wipe();
    }

    vektest::FakePresetProcessor processor;
    std::unique_ptr<VekProperties> store;
    std::unique_ptr<PresetAccessUtility> utility;
    juce::File presets;
};
} // namespace

TEST_F (PresetAccessUtilityTest, SaveAppendsExtensionAndRemembersFolder)
{
    auto user = presets.getChildFile ("User");
    ASSERT_TRUE (user.createDirectory());

    // "Lead.txt" gets ".vekvornex" appended instead of having its extension replaced, while
    // "Lead.VEKVORNEX" is saved as written, so the extension check ignores case.
    EXPECT_TRUE (utility->handleSaveChoice (user.getChildFile ("Lead.txt")));
    EXPECT_TRUE (utility->handleSaveChoice (user.getChildFile ("Lead.VEKVORNEX")));
    EXPECT_EQ (processor.saved, juce::StringArray (user.getChildFile ("Lead.txt.vekvornex").getFullPathName(),
                                                   user.getChildFile ("Lead.VEKVORNEX").getFullPathName()));
    // After a successful save, the store holds the folder of the saved file, not the file itself.
    EXPECT_EQ (store->getProperty ("PreviousSampleSavePathKey", {}), user.getFullPathName());
}

TEST_F (PresetAccessUtilityTest, AppendedNameNeverReplacesAnotherFile)
{
    ASSERT_TRUE (presets.getChildFile ("Pad.vekvornex").create());
    // "Pad" would become "Pad.vekvornex", which already exists, so the expected save goes to
    // "Pad_000.vekvornex" and the existing file is left alone.
    EXPECT_TRUE (utility->handleSaveChoice (presets.getChildFile ("Pad")));
    EXPECT_EQ (processor.saved, juce::StringArray (presets.getChildFile ("Pad_000.vekvornex").getFullPathName()));
}

TEST_F (PresetAccessUtilityTest, CancelledOrFailedSaveChangesNothing)
{
    // An empty File, as a cancelled dialog passes it, returns false and never reaches the
    // processor.
    EXPECT_FALSE (utility->handleSaveChoice (juce::File()));
    EXPECT_TRUE (processor.saved.isEmpty());

    // A save that fails in the processor returns false, and the store keeps no folder from it.
    processor.saveSucceeds = false;
    EXPECT_FALSE (utility->handleSaveChoice (presets.getChildFile ("Other/X.vekvornex")));
    EXPECT_EQ (store->getProperty ("PreviousSampleSavePathKey", "unset"), "unset");
}

TEST_F (PresetAccessUtilityTest, ProposedFileFollowsCurrentPresetThenRememberedFolder)
{
    // A program name that contains path steps still yields a single file name directly in the
    // preset folder, spelled as the next expectation shows.
    processor.programName = "../../Evil/Name";
    EXPECT_EQ (utility->getProposedSaveFile().getParentDirectory(), presets);
    EXPECT_EQ (utility->getProposedSaveFile().getFileName(), "_.._Evil_Name.vekvornex");

    auto bank = presets.getChildFile ("Bank");
    ASSERT_TRUE (bank.createDirectory());
    // With no current preset path, the remembered folder replaces the default folder, and the file
    // name comes from the program name.
    store->setProperty ("PreviousSampleSavePathKey", bank.getFullPathName());
    processor.programName = "Warm";
    EXPECT_EQ (utility->getProposedSaveFile(), bank.getChildFile ("Warm.vekvornex"));

    auto current = presets.getChildFile ("Keys/Bell.vekvornex");
    ASSERT_TRUE (current.getParentDirectory().createDirectory());
    ASSERT_TRUE (current.create());
    // Once the current preset has a path, its folder wins over the remembered one, while the name
    // still comes from the program name.
    processor.programPath = current.getFullPathName();
    EXPECT_EQ (utility->getProposedSaveFile(), presets.getChildFile ("Keys/Warm.vekvornex"));
}

TEST_F (PresetAccessUtilityTest, LoadChoiceLoadsLocalFilesOnly)
{
    // An empty File loads nothing. "A.vekvornex" is never created, yet it is still passed to the
    // processor.
    utility->handleLoadChoice (juce::File());
    EXPECT_TRUE (processor.loaded.isEmpty());
    utility->handleLoadChoice (presets.getChildFile ("A.vekvornex"));
    EXPECT_EQ (processor.loaded, juce::StringArray (presets.getChildFile ("A.vekvornex").getFullPathName()));
}
