// Unpacking of the factory bank into the preset folder, with a small injected bank, and the
// reverse export step.
#include <gtest/gtest.h>

#include <cstring>

#include "core/VekFiles.h"
#include "core/VekProperties.h"
#include "support/TempHome.h"

namespace
{
// The folder the store falls back to under the temporary HOME when no usable special folder is
// set. Every test in this file unpacks into it or reads from it.
juce::File presetFolder() { return juce::File (vektest::TempHome::path()).getChildFile (".orvik/VEK-Vorn/presets"); }

// Four entries: one at the top, two in category sub-folders, and one whose path climbs out of the
// folder. So a complete unpack writes three files, and nothing lands beside the folder. Only
// "Round Bass" carries an author attribute.
const char* const smallBank = R"(<?xml version="1.0" encoding="UTF-8"?>
<programs>
  <vek presetName="default" path="default.vekvornex" curprogram="0" version="9">
    <programs><program programname="default" Volume="0.5"/></programs>
  </vek>
  <vek presetName="Round Bass" path="Factory/Bass/Round Bass.vekvornex" curprogram="0" version="9" author="VEK">
    <programs><program programname="Round Bass" VcfCutoff="0.3"/></programs>
  </vek>
  <vek presetName="Glass Keys" path="Factory/Keys/Glass Keys.vekvornex" curprogram="0" version="9">
    <programs><program programname="Glass Keys"/></programs>
  </vek>
  <vek presetName="Escape" path="../escaped.vekvornex" curprogram="0" version="9">
    <programs><program programname="Escape"/></programs>
  </vek>
</programs>
)";

// Builds a VekProperties from a bank buffer, so the constructor runs the unpacking step against
// whatever bank a test passes.
struct Store
{
    // The length comes from strlen, so the terminating null is not part of the bank. A null bank
    // is passed with length 0 instead of calling strlen on it.
    explicit Store (const char* bank)
        : properties (bank, bank == nullptr ? 0 : (int) std::strlen (bank))
    {
    }
    VekProperties properties;
};

class FactoryBankTest : public ::testing::Test
{
protected:
    // Wiping before and after gives each test no settings file and no preset folder, which is the
    // state the unpack rules treat as a first start.
    void SetUp() override { vektest::TempHome::wipe(); }
    void TearDown() override { vektest::TempHome::wipe(); }

    static int countPresetFiles()
    {
        // Searches recursively and matches only the preset extension. The settings file sits
        // outside this folder, and the marker file is not matched, as the cut-short test relies
        // on.
        return presetFolder().findChildFiles (juce::File::findFiles, true, "*.vekvornex").size();
    }
};
} // namespace

TEST_F (FactoryBankTest, EmptyFolderGetsEveryPresetInItsPlace)
{
    Store store (smallBank);
    EXPECT_TRUE (store.properties.getNeedsFactoryPresets());
    // Three, not four: the "../escaped" entry is not written.
    EXPECT_EQ (countPresetFiles(), 3);
    EXPECT_TRUE (presetFolder().getChildFile ("default.vekvornex").existsAsFile());
    // getSiblingFile names the place "../escaped.vekvornex" would resolve to from inside the
    // preset folder.
    EXPECT_FALSE (presetFolder().getSiblingFile ("escaped.vekvornex").exists());

    const auto bass = presetFolder().getChildFile ("Factory/Bass/Round Bass.vekvornex");
    ASSERT_TRUE (bass.existsAsFile());
    const auto text = bass.loadFileAsString();
    // A written preset begins with the XML declaration followed by CRLF, and the rest of the
    // entry's attributes are carried over unchanged.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));
    auto xml = juce::XmlDocument::parse (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("presetName"), "Round Bass");
    EXPECT_EQ (xml->getStringAttribute ("path"), "Factory/Bass/Round Bass.vekvornex");
    EXPECT_EQ (xml->getStringAttribute ("author"), "VEK");
}

TEST_F (FactoryBankTest, OnlyDefaultAtTopUnpacksAgainWithoutOverwritingDefault)
{
    // A folder holding only a top-level file still counts as fresh. Only sub-folders stop the
    // unpacking.
    ASSERT_TRUE (presetFolder().createDirectory());
    ASSERT_TRUE (presetFolder().getChildFile ("default.vekvornex").replaceWithText ("mine"));

    Store store (smallBank);
    EXPECT_TRUE (store.properties.getNeedsFactoryPresets());
    EXPECT_EQ (countPresetFiles(), 3);
    // The bank's "default" entry is skipped because a file already exists at its path. The other
    // two are still written, which gives the count of 3.
    EXPECT_EQ (presetFolder().getChildFile ("default.vekvornex").loadFileAsString(), "mine");
}

TEST_F (FactoryBankTest, AnySubFolderStopsTheUnpacking)
{
    // Even an empty sub-folder is enough to mark the folder as the user's own. The store then
    // reports no need for factory presets and writes nothing.
    ASSERT_TRUE (presetFolder().getChildFile ("Empty").createDirectory());
    Store store (smallBank);
    EXPECT_FALSE (store.properties.getNeedsFactoryPresets());
    EXPECT_EQ (countPresetFiles(), 0);

    // A hidden folder counts as well.
    vektest::TempHome::wipe();
    ASSERT_TRUE (presetFolder().getChildFile (".hidden").createDirectory());
    Store again (smallBank);
    EXPECT_EQ (countPresetFiles(), 0);
}

TEST_F (FactoryBankTest, UserPresetAtBankPathStays)
{
    // A first unpack lays out the bank; the user then edits one of its files.
    ASSERT_TRUE (presetFolder().createDirectory());
    // After this, sub-folders exist, so any later store skips unpacking on its own.
    Store first (smallBank);
    const auto bass = presetFolder().getChildFile ("Factory/Bass/Round Bass.vekvornex");
    ASSERT_TRUE (bass.replaceWithText ("user edit"));

    // A second unpack over that layout (forced: a store would skip it, since sub-folders
    // exist) leaves the user's file alone.
    struct Unpacker : VekPropertiesBase
    {
        // Constructs the base class directly with the product name, extension and bank. Its
        // constructor applies the same folder check, so the flag is false here, as checked below.
        Unpacker() : VekPropertiesBase ("VEK-Vorn", "vekvornex", smallBank, (int) std::strlen (smallBank)) {}
        void unpackNow()
        {
            // Setting the flag by hand and calling createFactoryPresets bypasses the sub-folder
            // rule and forces the unpack to run over existing files.
            needsFactoryPresets = true;
            createFactoryPresets();
        }
    } unpacker;
    EXPECT_FALSE (unpacker.getNeedsFactoryPresets());
    unpacker.unpackNow();
    EXPECT_EQ (bass.loadFileAsString(), "user edit");
    // Still three: files already at a bank path are skipped, not written again under another name.
    EXPECT_EQ (countPresetFiles(), 3);
}

namespace
{
// A disk that fills up after a number of files: every write to a file after the first
// `files` ones fails.
struct DiskFullAfterFiles : VekFiles::SystemCalls
{
    // How many more files may receive writes before the disk counts as full.
    explicit DiskFullAfterFiles (int files) : filesLeft (files) {}
    ssize_t write (int fd, const void* data, size_t size) override
    {
        // A new descriptor marks a new file, so several writes to one file use up a single slot.
        // With 3: the first, second and third files take the count to 2, 1 and 0. Any write to a
        // fourth file makes it -1 and fails.
        if (fd != lastFd)
        {
            lastFd = fd;
            --filesLeft;
        }
        if (filesLeft < 0)
        {
            // Reports the failure the way a full disk does, so VekFiles sees a real write error.
            errno = ENOSPC;
            return -1;
        }
        return SystemCalls::write (fd, data, size);
    }
    int close (int fd) override
    {
        // Forgetting the descriptor on close means a reused descriptor number still counts as a
        // new file.
        lastFd = -1;
        return SystemCalls::close (fd);
    }
    int filesLeft;
    int lastFd = -1;
};
} // namespace

TEST_F (FactoryBankTest, UnpackingCutShortIsCompletedAtTheNextStart)
{
    const auto marker = presetFolder().getChildFile (VekPropertiesBase::getFactoryBankMarkerName());
    {
        // The disk fills up after the settings file, the marker and one preset.
        DiskFullAfterFiles disk (3);
        // Routes VekFiles' system calls through the counting disk for this block only, so the
        // later stores write normally.
        const VekFiles::ScopedSystemCalls injected (disk);
        Store store (smallBank);
        // The settings file, the marker and "default.vekvornex" fit; every later preset write
        // fails.
        EXPECT_EQ (countPresetFiles(), 1);
        // The marker stays behind because the unpack did not reach its last preset.
        EXPECT_TRUE (marker.existsAsFile());
    }

    // The user changes the one file that made it; a sub-folder exists now, yet the marker
    // tells the next start to complete the bank, without touching that file.
    const auto first = presetFolder().getChildFile ("default.vekvornex");
    ASSERT_TRUE (first.replaceWithText ("user edit"));
    // The marker overrides the sub-folder rule that would otherwise stop this start. The user's
    // edited file is still skipped, as an existing file.
    Store next (smallBank);
    EXPECT_TRUE (next.properties.getNeedsFactoryPresets());
    EXPECT_EQ (countPresetFiles(), 3);
    EXPECT_EQ (first.loadFileAsString(), "user edit");
    // A completed unpack deletes the marker, so a later start falls back to the folder rules.
    EXPECT_FALSE (marker.exists());

    // A finished install is left alone: a deleted factory preset does not come back.
    ASSERT_TRUE (presetFolder().getChildFile ("Factory/Keys/Glass Keys.vekvornex").deleteFile());
    // With no marker and sub-folders present, nothing is unpacked, so the deleted preset stays
    // gone.
    Store later (smallBank);
    EXPECT_FALSE (later.properties.getNeedsFactoryPresets());
    EXPECT_EQ (countPresetFiles(), 2);
}

TEST_F (FactoryBankTest, MarkerIsWrittenBeforeTheFirstPresetAndGoneAfterTheLast)
{
    // A start killed at any point after the first preset leaves the marker behind.
    struct WatchingCalls : VekFiles::SystemCalls
    {
        // Watches link calls whose target has the preset extension. At each one it records whether
        // the marker already existed, so one preset appearing before the marker turns the flag
        // false for good.
        int link (const char* from, const char* to) override
        {
            if (juce::String (to).endsWith (".vekvornex"))
                markerSeenAtEveryPreset = markerSeenAtEveryPreset && marker.existsAsFile();
            return SystemCalls::link (from, to);
        }
        juce::File marker;
        bool markerSeenAtEveryPreset = true;
    } calls;
    calls.marker = presetFolder().getChildFile (VekPropertiesBase::getFactoryBankMarkerName());
    {
        const VekFiles::ScopedSystemCalls injected (calls);
        Store store (smallBank);
    }
    EXPECT_EQ (countPresetFiles(), 3);
    // Gone after the last preset, and seen at every one before.
    EXPECT_FALSE (calls.marker.exists());
    EXPECT_TRUE (calls.markerSeenAtEveryPreset);
}

TEST_F (FactoryBankTest, NoBankOrForeignBankWritesNothing)
{
    {
        // No bank at all: the store is built and nothing is written.
        Store none (nullptr);
        EXPECT_EQ (countPresetFiles(), 0);
    }
    {
        // A document whose root is not "programs" is not taken as a bank.
        Store foreign ("<vek><programs><program/></programs></vek>");
        EXPECT_EQ (countPresetFiles(), 0);
    }
    {
        // Bytes that do not parse as XML give no entries.
        Store garbage ("\x01\x02 not xml <<<");
        EXPECT_EQ (countPresetFiles(), 0);
    }
    // An unfinished document writes no preset at all, not even its first complete-looking entry.
    Store truncated ("<programs><vek presetName=\"x\" path=\"x.vekvornex\"><programs>");
    EXPECT_EQ (countPresetFiles(), 0);
}

TEST_F (FactoryBankTest, ExportCollectsPresetsWithoutMidiMap)
{
    Store store (smallBank);
    auto userFile = presetFolder().getChildFile ("User/Mine.vekvornex");
    ASSERT_TRUE (userFile.getParentDirectory().createDirectory());
    ASSERT_TRUE (userFile.replaceWithText (R"(<vek version="9"><programs><program programname="Mine"/></programs><midimap><map param="Volume" controllernumber="7"/></midimap></vek>)"));
    ASSERT_TRUE (presetFolder().getChildFile ("User/broken.vekvornex").replaceWithText ("no document here"));

    const auto exportFolder = juce::File (vektest::TempHome::path()).getChildFile ("export");
    ASSERT_TRUE (exportFolder.createDirectory());
    // Export writes into exportFolder, set here to a fresh folder under the temporary HOME.
    store.properties.exportFolder = exportFolder;
    store.properties.exportFactoryPresets();

    auto bank = juce::XmlDocument::parse (exportFolder.getChildFile ("factory_VEK-Vorn.vekvornexAll"));
    ASSERT_NE (bank, nullptr);
    EXPECT_EQ (bank->getTagName(), "programs");
    // Four: the three unpacked presets plus "Mine". The file with no XML document is left out.
    EXPECT_EQ (bank->getNumChildElements(), 4);
    bool foundMine = false;
    for (auto* preset : bank->getChildIterator())
    {
        if (preset->getStringAttribute ("presetName") == "Mine")
        {
            foundMine = true;
            // The path attribute is relative to the preset folder, and the midimap child is
            // dropped from the exported copy.
            EXPECT_EQ (preset->getStringAttribute ("path"), "User/Mine.vekvornex");
            EXPECT_EQ (preset->getChildByName ("midimap"), nullptr);
        }
    }
    EXPECT_TRUE (foundMine);
}

TEST_F (FactoryBankTest, EmbeddedBankUnpacksDefaultAtTopAndCategoryFolders)
{
    // The default constructor uses the embedded factory bank instead of an injected one.
    VekProperties store;
    EXPECT_TRUE (presetFolder().getChildFile ("default.vekvornex").existsAsFile());
    const auto files = presetFolder().findChildFiles (juce::File::findFiles, true, "*.vekvornex");
    EXPECT_GE (files.size(), 65);
    int wrongRoot = 0;
    for (const auto& file : files)
    {
        auto xml = juce::XmlDocument::parse (file);
        // Counts any file that fails to parse, has a root other than "vek", or has no author.
        if (xml == nullptr || ! xml->hasTagName ("vek") || xml->getStringAttribute ("author").isEmpty())
            ++wrongRoot;
    }
    EXPECT_EQ (wrongRoot, 0);
}
