/*
 * Tests for VekPresetPopupMenu. They check the items, sub-menus and ticks that getPopupMenu
 * builds, and how optionsMenuCallback changes processor state for each item id. They also cover
 * preset saves and loads, whose failures are reported through failureNotice or the showMessage
 * hook, plus tuning-file import and system-exclusive file import and splitting. Each fixture
 * builds the menu on a processor that owns a preset folder and sends openFolder requests into a
 * list. Input files go in a separate scratch folder. Preset-tree ids exist only after getPopupMenu
 * has filled presetFiles, so tests build the menu before sending those ids.
 */
#include <gtest/gtest.h>

#include "browser/VekPresetPopupMenu.h"
#include "core/Params.h"
#include "core/VekConstants.h"
#include "core/VekMicrotuning.h"
#include "core/VekProperties.h"
#include "editor/VekColourDialog.h"
#include "PresetBarTestSupport.h"
#include "browser/VekDialogComponent.h"
#include "support/FileSizeLimit.h"
#include "support/TempHome.h"

namespace
{
// Walks the menu in recursive mode (true), so items inside the tuning and MIDI-channel sub-menus
// are found too. It returns the first item with that id, or nullptr. The pointer points into the
// menu, so the menu must outlive it.
const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, int id)
{
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (it.getItem().itemID == id)
            return &it.getItem();
    return nullptr;
}

// An id that is not in the menu reads as unticked, so this cannot tell a missing item from an
// unticked one.
bool isTicked (const juce::PopupMenu& menu, int id)
{
    const auto* item = findItem (menu, id);
    return item != nullptr && item->isTicked;
}

// A colour receiver that ignores every update. It is needed only because the VekColourDialog
// constructor takes one.
struct NoColours : IColourChanged
{
    void updateColours (juce::Array<juce::Colour>) override {}
};

class PresetMenuTest : public presetbartest::ProcessorWithPresetFolder
{
protected:
    // The base class sets up the processor and preset folder first, because the menu is built from
    // *core and attached to parent. openFolder is swapped for a recorder, so "Show Presets
    // Folder..." stores the path instead of opening a system window.
    void SetUp() override
    {
        ProcessorWithPresetFolder::SetUp();
        menu = std::make_unique<VekPresetPopupMenu> (*core, parent);
        menu->openFolder = [this] (const juce::File& f) { openedFolders.add (f.getFullPathName()); };
    }
    // The menu is released before the base teardown runs, since it was built from *core.
    void TearDown() override
    {
        menu.reset();
        ProcessorWithPresetFolder::TearDown();
    }

    VekMicrotuning& tuning() { return engineSettings().microtuning; }
    // Reads the value Params reports for an id. The MTS toggle case compares it with 0.5.
    float plain (const char* id) { return core->getParams().getValue (id); }

    // Creates parent folders first, so nested names such as "scales/scale.tun" work. An existing
    // file is overwritten.
    juce::File writeText (const juce::String& name, const juce::String& text)
    {
        auto f = scratch.getChildFile (name);
        f.getParentDirectory().createDirectory();
        f.replaceWithText (text);
        return f;
    }
    // Same as writeText, but for raw bytes. An empty vector gives an empty file.
    juce::File writeBytes (const juce::String& name, const std::vector<juce::uint8>& bytes)
    {
        auto f = scratch.getChildFile (name);
        f.getParentDirectory().createDirectory();
        f.replaceWithData (bytes.data(), bytes.size());
        return f;
    }

    juce::Component parent;
    std::unique_ptr<VekPresetPopupMenu> menu;
    juce::StringArray openedFolders;
    // Input files live here rather than in the preset folder, so checks that the preset folder
    // stays empty are not disturbed by the test's own inputs.
    juce::File scratch { vektest::TempHome::makeFolder ("vek-menu-files") };

public:
    // gtest runs TearDown before the destructor, so the scratch folder goes last.
    ~PresetMenuTest() override { scratch.deleteRecursively(); }
};

// A tone message: header, 36 value bytes, ten name codes (A-Z = 0..25, space 62), end.
std::vector<juce::uint8> toneMessage (juce::uint8 value, const char* name)
{
    // Seven header bytes, then 36 value bytes, ten name bytes and the end byte: 54 bytes per
    // message.
    std::vector<juce::uint8> m { 0xF0, 0x41, 0x35, 0x00, 0x23, 0x00, 0x00 };
    for (int i = 0; i < 36; ++i)
        m.push_back (value);
    std::string padded (name);
    // Shorter names are padded with spaces and longer ones cut to ten. "PAD" gives codes 15, 0, 3
    // followed by seven 62s.
    padded.resize (10, ' ');
    for (char c : padded)
        m.push_back (c >= 'A' && c <= 'Z' ? (juce::uint8) (c - 'A') : (juce::uint8) 62);
    m.push_back (0xF7);
    return m;
}
} // namespace

//==============================================================================
TEST_F (PresetMenuTest, ItemsInOrderAllEnabledWithTheirTicks)
{
    const auto built = menu->getPopupMenu();

    // (id, text, sub-menu size); separators as id 0 with empty text, sub-menus as id 0.
    struct Row { int id; const char* text; int subItems; };
    const std::vector<Row> expected {
        { 1, "Save Preset...", 0 }, { 2, "Load Preset...", 0 }, { 20, "Set as Default Preset", 0 },
        { 21, "Reset Parameters", 0 }, { 0, "MicroTuning", 4 }, { 0, "", 0 },
        { 5, "Import Sysex to Presets...", 0 }, { 3, "Sysex to Preset Files", 0 }, { 6, "Lock send Sysex", 0 },
        { 0, "Direct MIDI Out-Channel", 16 }, { 14, "Lock send Sysex", 0 }, { 0, "", 0 },
        { 7, "Show Colour Dialog...", 0 }, { 0, "", 0 }, { 4, "Show Presets Folder...", 0 }, { 0, "", 0 },
    };
    // Iterates without recursion (false), so each sub-menu shows up as one entry with subMenu set
    // instead of being flattened.
    std::vector<const juce::PopupMenu::Item*> items;
    for (juce::PopupMenu::MenuItemIterator it (built, false); it.next();)
        items.push_back (&it.getItem());
    ASSERT_EQ (items.size(), expected.size()); // the preset folder is empty: no tree

    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto& item = *items[i];
        EXPECT_EQ (item.itemID, expected[i].id);
        EXPECT_EQ (item.text, expected[i].text);
        // A row is a separator exactly when its text is empty. Sub-menu rows have id 0 but carry
        // text.
        EXPECT_EQ (item.isSeparator, juce::String (expected[i].text).isEmpty());
        // Sub-menus are checked by size: four tuning items and sixteen channels.
        EXPECT_EQ (item.subMenu != nullptr ? item.subMenu->getNumItems() : 0, expected[i].subItems);
        EXPECT_TRUE (item.isEnabled);
        // At start only channel 1 is ticked.
        EXPECT_FALSE (item.isTicked);
    }

    const std::vector<std::pair<int, const char*>> tuningItems {
        { 10, "Load *.tun file..." }, { 11, "MTS" }, { 12, "Reset tuning" }, { 13, "Lock tuning" }
    };
    int k = 0;
    // items[4] is the MicroTuning sub-menu, matching row 4 of expected.
    for (juce::PopupMenu::MenuItemIterator it (*items[4]->subMenu, false); it.next(); ++k)
    {
        EXPECT_EQ (it.getItem().itemID, tuningItems[(size_t) k].first);
        EXPECT_EQ (it.getItem().text, tuningItems[(size_t) k].second);
        EXPECT_FALSE (it.getItem().isTicked);
    }
    k = 0;
    // items[9] is the MIDI-channel sub-menu. Entry k has id 51 + k and text k + 1, so channel 16
    // is id 66. Only channel 1 starts ticked.
    for (juce::PopupMenu::MenuItemIterator it (*items[9]->subMenu, false); it.next(); ++k)
    {
        EXPECT_EQ (it.getItem().itemID, 51 + k);
        EXPECT_EQ (it.getItem().text, juce::String (k + 1));
        EXPECT_EQ (it.getItem().isTicked, k == 0);
    }
}

TEST_F (PresetMenuTest, ToggleItemsChangeTheirStateAndTheNextMenusTick)
{
    // One toggle item: the id sent, the items whose tick mirrors the state, and a reader for that
    // state.
    struct Case
    {
        int id;
        std::vector<int> tickedIds; // items that show the state
        std::function<bool()> state;
    };
    // Ids 6 and 14 both flip sysexLock, so each lists both ticks. Item 11 counts as on only when
    // the MtsEnabled flag and the parameter (at or above 0.5) agree.
    const std::vector<Case> cases {
        { 3, { 3 }, [this] { return core->sysexToPresetFiles.load(); } },
        { 6, { 6, 14 }, [this] { return engineSettings().sysexLock.get(); } },
        { 14, { 6, 14 }, [this] { return engineSettings().sysexLock.get(); } },
        { 13, { 13 }, [this] { return tuning().tuningLock.load(); } },
        { 11, { 11 }, [this] { return tuning().MtsEnabled.load() && plain (vek::paramMtsEnabled) >= 0.5f; } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        const bool before = c.state();
        // The menu is built before the callback, as it would be when a user opens it.
        menu->getPopupMenu();
        menu->optionsMenuCallback (c.id);
        EXPECT_NE (c.state(), before);
        auto rebuilt = menu->getPopupMenu();
        for (int id : c.tickedIds)
            EXPECT_EQ (isTicked (rebuilt, id), c.state());

        // A second toggle must restore the starting state, so each case leaves the state as it
        // found it for the next one.
        menu->optionsMenuCallback (c.id);
        EXPECT_EQ (c.state(), before);
        rebuilt = menu->getPopupMenu();
        for (int id : c.tickedIds)
            EXPECT_EQ (isTicked (rebuilt, id), before);
    }
}

TEST_F (PresetMenuTest, MidiChannelItemsSetTheChannel)
{
    // Channel c maps to id 50 + c: 16 gives 66, 1 gives 51, 9 gives 59. The order covers both ends
    // and a middle value, and exactly one tick must follow each change.
    for (int channel : { 16, 1, 9 })
    {
        menu->optionsMenuCallback (50 + channel);
        EXPECT_EQ (core->sysexMidiChannel.load(), channel);
        const auto rebuilt = menu->getPopupMenu();
        for (int id = 51; id <= 66; ++id)
            EXPECT_EQ (isTicked (rebuilt, id), id == 50 + channel);
    }
}

TEST_F (PresetMenuTest, ResetTuningWorksWhileLocked)
{
    // 6100 cents is stored as 61.0 in the table. The lock is set afterwards, so the reset below
    // must run despite it.
    tuning().importScalaFile ("[Tuning]\nnote 60 = 6100\n", "odd.tun");
    tuning().tuningLock = true;
    ASSERT_FLOAT_EQ (tuning().tuningTable[60].load(), 61.0f);

    // Item 12 must restore identity for all 128 notes and clear the name, while leaving the lock
    // as it was.
    menu->optionsMenuCallback (12);
    for (int n = 0; n < 128; ++n)
        EXPECT_FLOAT_EQ (tuning().tuningTable[n].load(), (float) n);
    EXPECT_TRUE (tuning().getTuningName().isEmpty());
    EXPECT_TRUE (tuning().tuningLock.load());
}

TEST_F (PresetMenuTest, SetAsDefaultWritesTheCurrentStateIntoThePresetFolder)
{
    // Volume is moved off its default so the written state is distinguishable. The target is
    // pre-filled with "old" so an overwrite is checked.
    core->getParams().getParameter (vek::paramVolume)->setValueNotifyingHost (0.25f);
    const auto target = presetFolder.getChildFile ("default.vekvornex");
    target.replaceWithText ("old");

    menu->optionsMenuCallback (20);

    const auto text = target.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml"));
    // The file is written with CRLF line endings.
    EXPECT_TRUE (text.contains ("\r\n"));
    const auto written = juce::XmlDocument::parse (text);
    ASSERT_NE (written, nullptr);
    const auto expected = core->getCurrentProgramStateInformationAsXml ({});
    // The second argument is false, so attribute order must also match the processor's current
    // state XML.
    EXPECT_TRUE (written->isEquivalentTo (&expected, false));
}

TEST_F (PresetMenuTest, FailedSavesAndDefaultsTellTheUserOverTheEditor)
{
    // Gives the parent a real size so the notice has a visible editor to sit in.
    parent.setSize (1370, 940);
    const auto before = core->getProgramNameInternal();

    // "Save Preset..." into a folder path whose parent is a regular file, which no user, root
    // included, can write to.
    const auto plainFile = presetFolder.getChildFile ("plain");
    ASSERT_TRUE (plainFile.replaceWithText ("x"));
    const auto chosen = plainFile.getChildFile ("New.vekvornex");
    // The path cannot be created under a regular file. handleSaveChoice returns false, and the
    // notice names the chosen path.
    EXPECT_FALSE (menu->presetAccess->handleSaveChoice (chosen));
    ASSERT_NE (menu->failureNotice, nullptr);
    EXPECT_EQ (menu->failureNotice->asComponent().getParentComponent(), &parent);
    EXPECT_TRUE (menu->failureNotice->message.contains (chosen.getFullPathName()));
    EXPECT_EQ (core->getProgramNameInternal(), before);

    // "Set as Default Preset" where a folder holds the default file's name.
    const auto target = presetFolder.getChildFile ("default.vekvornex");
    // A folder with content sits where the default file goes, so the write fails. The folder's
    // contents must survive the attempt.
    ASSERT_TRUE (target.createDirectory());
    ASSERT_TRUE (target.getChildFile ("inside").replaceWithText ("x"));
    // Clears the earlier notice so the next assertion sees a fresh one.
    menu->failureNotice.reset();
    menu->optionsMenuCallback (VekPresetPopupMenu::setDefaultPresetItem);
    ASSERT_NE (menu->failureNotice, nullptr);
    EXPECT_TRUE (menu->failureNotice->message.contains (target.getFullPathName()));
    EXPECT_TRUE (target.getChildFile ("inside").existsAsFile());

    // A save that works says nothing.
    menu->failureNotice.reset();
    EXPECT_TRUE (menu->presetAccess->handleSaveChoice (presetFolder.getChildFile ("Fine.vekvornex")));
    EXPECT_EQ (menu->failureNotice, nullptr);
}

TEST_F (PresetMenuTest, ResetParametersPutsEveryParameterBackToItsDefault)
{
    auto& params = core->getParams();
    params.getParameter (vek::paramVolume)->setValueNotifyingHost (0.1f);
    params.getParameter (vek::paramVcfCutoff)->setValueNotifyingHost (0.2f);

    // Item 21 resets every parameter, not just the two moved above.
    menu->optionsMenuCallback (21);

    int checked = 0;
    // The count confirms the loop saw every entry in parameterMap (94). On a failure the key is
    // printed.
    for (juce::HashMap<juce::String, juce::RangedAudioParameter*>::Iterator it (params.parameterMap); it.next(); ++checked)
        EXPECT_FLOAT_EQ (it.getValue()->getValue(), it.getValue()->getDefaultValue()) << it.getKey();
    EXPECT_EQ (checked, 94);
}

TEST_F (PresetMenuTest, ColourDialogAndPresetsFolderItems)
{
    // Without a dialog the item does nothing.
    menu->optionsMenuCallback (7);
    // Without a colour dialog, item 7 adds nothing to parent.
    EXPECT_EQ (parent.getNumChildComponents(), 0);

    NoColours receiver;
    menu->colourDialog = std::make_unique<VekColourDialog> (settings(), parent, receiver);
    menu->optionsMenuCallback (7);
    EXPECT_EQ (menu->colourDialog->getParentComponent(), &parent);
    EXPECT_TRUE (menu->colourDialog->isVisible());

    // Item 4 calls openFolder exactly once, with the preset folder.
    menu->optionsMenuCallback (4);
    ASSERT_EQ (openedFolders.size(), 1);
    EXPECT_EQ (juce::File (openedFolders[0]), presetFolder);

}

TEST_F (PresetMenuTest, PresetTreeItemsLoadTheirFileAndFollowTheFolder)
{
    const auto a = writePreset ("A.vekvornex");
    const auto b = writePreset ("Bank/B.vekvornex");
    // Clears the current path so the first build has no current preset.
    core->setProgramFullPath ({});

    auto built = menu->getPopupMenu();
    // Tree ids start at 100: A.vekvornex in the root gets 100, and Bank/B gets 101.
    ASSERT_EQ (menu->presetFiles.size(), 2u);
    EXPECT_EQ (menu->presetFiles[100], a.getFullPathName());
    EXPECT_EQ (menu->presetFiles[101], b.getFullPathName());

    menu->optionsMenuCallback (101);
    EXPECT_EQ (core->getProgramFullPath(), b.getFullPathName());
    // The program name comes from the file name without its extension.
    EXPECT_EQ (core->getProgramNameInternal(), "B");

    // Dismissed and unknown ids change nothing.
    for (int id : { 0, 8, 67, 99, 102, 5000 })
        menu->optionsMenuCallback (id);
    EXPECT_EQ (core->getProgramFullPath(), b.getFullPathName());

    // The next opening lists a preset saved since and ticks the current one and its folder.
    const auto c = writePreset ("C.vekvornex");
    core->loadPreset (b.getFullPathName());
    built = menu->getPopupMenu();
    EXPECT_EQ (menu->currentPresetPath, b.getFullPathName());
    ASSERT_EQ (menu->presetFiles.size(), 3u);
    EXPECT_EQ (menu->presetFiles[101], c.getFullPathName());
    EXPECT_TRUE (isTicked (built, 102));
    EXPECT_FALSE (isTicked (built, 100));

    // A listed file deleted before it is chosen loads nothing, and a message box inside the
    // editor says so.
    a.deleteFile();
    // Id 100 still maps to A's path from the last build, but the file is gone, so nothing loads
    // and a notice appears.
    menu->optionsMenuCallback (100);
    EXPECT_EQ (core->getProgramFullPath(), b.getFullPathName());
    ASSERT_NE (menu->failureNotice, nullptr);
    EXPECT_EQ (menu->failureNotice->asComponent().getParentComponent(), &parent);
    EXPECT_TRUE (menu->failureNotice->message.contains ("A.vekvornex"));
}

TEST_F (PresetMenuTest, PresetThatCannotBeLoadedIsReportedAndChangesNothing)
{
    const auto a = writePreset ("A.vekvornex");
    // A preset document far larger than any preset (its description alone is 5 MB).
    const auto big = presetFolder.getChildFile ("Big.vekvornex");
    // 5 << 20 is 5,242,880 description characters, above the 4 MB limit named in the message.
    ASSERT_TRUE (big.replaceWithText ("<vek version=\"9\" description=\"" + juce::String::repeatedString ("x", 5 << 20)
                                      + "\"><programs><program programname=\"Big\" Volume=\"0.1\"/></programs></vek>"));
    core->loadPreset (a.getFullPathName());
    const float volume = plain (vek::paramVolume);
    const auto description = core->getParams().presetData.get().description;

    juce::StringArray messages;
    // Messages are captured instead of shown, so the test can count them.
    menu->showMessage = [&messages] (const juce::String& text) { messages.add (text); };
    menu->getPopupMenu();
    // Alphabetical tree: A is 100 and Big is 101.
    ASSERT_EQ (menu->presetFiles[101], big.getFullPathName());
    menu->optionsMenuCallback (101);

    ASSERT_EQ (messages.size(), 1);
    EXPECT_TRUE (messages[0].contains ("Big.vekvornex") && messages[0].contains ("4 MB")) << messages[0];
    EXPECT_EQ (core->getProgramFullPath(), a.getFullPathName());
    EXPECT_EQ (core->getProgramNameInternal(), "A");
    EXPECT_FLOAT_EQ (plain (vek::paramVolume), volume);
    EXPECT_EQ (core->getParams().presetData.get().description, description);

    // The same from the load dialog.
    EXPECT_TRUE (menu->presetAccess->handleLoadChoice (big).failed());
    EXPECT_EQ (messages.size(), 2);
    EXPECT_EQ (core->getProgramFullPath(), a.getFullPathName());
}

TEST_F (PresetMenuTest, DefaultPresetThatDoesNotFitIsReportedAndTheOldOneStays)
{
    const auto target = presetFolder.getChildFile ("default.vekvornex");
    ASSERT_TRUE (target.replaceWithText ("old"));
    juce::StringArray messages;
    menu->showMessage = [&messages] (const juce::String& text) { messages.add (text); };
    {
        // Writes are capped at 4096 bytes only inside this scope. isActive is asserted so the test
        // cannot pass without the cap in place.
        const vektest::ScopedFileSizeLimit limit (4096);
        ASSERT_TRUE (limit.isActive());
        menu->optionsMenuCallback (20);
    }
    // The failed write leaves the old default file untouched.
    EXPECT_EQ (target.loadFileAsString(), "old");
    ASSERT_EQ (messages.size(), 1);
    EXPECT_TRUE (messages[0].startsWith ("The default preset was not saved."));
}

TEST_F (PresetMenuTest, PresetLoadDialogResultLoadsIntoTheProcessor)
{
    const auto a = writePreset ("Chosen.vekvornex");
    core->setProgramFullPath ({});
    menu->presetAccess->handleLoadChoice (a);
    EXPECT_EQ (core->getProgramFullPath(), a.getFullPathName());
    // An empty File counts as a cancelled dialog and keeps the current preset.
    menu->presetAccess->handleLoadChoice (juce::File()); // cancelled
    EXPECT_EQ (core->getProgramFullPath(), a.getFullPathName());
}

//==============================================================================
// Tuning files.

TEST_F (PresetMenuTest, TuningFileImportReadsTheTableAndRemembersTheFile)
{
    tuning().tuningLock = true;
    // CRLF lines, a comment line and an "[Exact Tuning]" header are accepted. 6950 cents gives
    // 69.5, and 7100.5 gives 71.005.
    const auto file = writeText ("scales/scale.tun", "; comment\r\n[Exact Tuning]\r\nnote 69 = 6950\r\nnote 70 = 7100.5\r\n");

    menu->importTuningFile (file);

    EXPECT_FLOAT_EQ (tuning().tuningTable[69].load(), 69.5f);
    EXPECT_FLOAT_EQ (tuning().tuningTable[70].load(), 71.005f);
    // Notes not listed keep identity tuning.
    EXPECT_FLOAT_EQ (tuning().tuningTable[71].load(), 71.0f);
    EXPECT_EQ (tuning().getTuningName(), "scale.tun");
    EXPECT_FALSE (tuning().tuningLock.load());

    const auto stored = settings().getProperty ("tuningDirectory", {});
    // The stored value is the file's full path with "/" appended.
    EXPECT_EQ (stored, file.getFullPathName() + "/");
    // The next dialog starts at that file.
    auto* store = dynamic_cast<VekProperties*> (core->getProperties());
    ASSERT_NE (store, nullptr);
    EXPECT_EQ (juce::File (store->readFileProperty ("tuningDirectory")), file);
}

TEST_F (PresetMenuTest, UnreadableOrNonTuningFilesChangeNothing)
{
    tuning().importScalaFile ("[Tuning]\nnote 60 = 6100\n", "kept.tun");
    tuning().tuningLock = true;

    juce::MemoryBlock huge;
    // Ten zero bytes over maximumTuningFileBytes, so only the size makes the file bad.
    huge.setSize ((size_t) VekPresetPopupMenu::maximumTuningFileBytes + 10, true);
    const auto hugeFile = scratch.getChildFile ("huge.tun");
    scratch.createDirectory();
    hugeFile.replaceWithData (huge.getData(), huge.getSize());

    const std::vector<juce::File> bad {
        juce::File(),                                            // cancelled dialog
        scratch.getChildFile ("missing.tun"),                    // gone
        scratch,                                                 // a folder
        writeText ("empty.tun", ""),
        writeText ("text.tun", "hello\nnote 60 = 0\n"),          // no tuning section
        writeBytes ("binary.tun", { 0x00, 0xFF, 0xFE, 0x80, 0x5B, 0x00, 0x01 }),
        hugeFile,
    };
    // Every bad input must leave the table, name and lock alone and store no tuningDirectory key.
    for (const auto& f : bad)
    {
        SCOPED_TRACE (f.getFullPathName());
        menu->importTuningFile (f);
        EXPECT_FLOAT_EQ (tuning().tuningTable[60].load(), 61.0f);
        EXPECT_EQ (tuning().getTuningName(), "kept.tun");
        EXPECT_TRUE (tuning().tuningLock.load());
        EXPECT_FALSE (settings().getUserSettings()->containsKey ("tuningDirectory"));
    }

    // Garbage lines inside a tuning section are skipped; the good ones still count.
    menu->importTuningFile (writeText ("messy.tun", "[Tuning]\nnote x = 1\nnote 200 = 5\nnote 61 = nan\nnote 62 = 6300\n"));
    EXPECT_FLOAT_EQ (tuning().tuningTable[61].load(), 61.0f);
    EXPECT_FLOAT_EQ (tuning().tuningTable[62].load(), 63.0f);
    EXPECT_EQ (tuning().getTuningName(), "messy.tun");
}

//==============================================================================
// System-exclusive files.

TEST (PresetMenuSysexSplit, EachEndByteYieldsAMessage)
{
    struct Case { std::vector<juce::uint8> bytes; std::vector<std::vector<juce::uint8>> messages; };
    const std::vector<Case> cases {
        { { 0xF0, 1, 2, 0xF7, 0xF0, 3, 4, 0xF7 }, { { 0xF0, 1, 2, 0xF7 }, { 0xF0, 3, 4, 0xF7 } } },
        // The collected bytes stay after an end byte.
        { { 0xF0, 1, 0xF7, 9, 0xF7 }, { { 0xF0, 1, 0xF7 }, { 0xF0, 1, 9, 0xF7 } } },
        // Bytes before the first start byte are collected too.
        { { 5, 6, 0xF7 }, { { 0xF0, 5, 6, 0xF7 } } },
        { { 0xF0, 1, 2 }, {} },
        { {}, {} },
    };
    for (const auto& c : cases)
    {
        // Every end byte emits the collected bytes plus 0xF7, with 0xF0 put in front when the
        // collection lacks one. Input with no end byte, or empty input, gives no messages.
        const auto messages = VekPresetPopupMenu::splitSysexData (c.bytes.data(), c.bytes.size());
        ASSERT_EQ ((size_t) messages.size(), c.messages.size());
        for (size_t i = 0; i < c.messages.size(); ++i)
        {
            const auto& m = messages.getReference ((int) i);
            EXPECT_EQ (std::vector<juce::uint8> (m.getRawData(), m.getRawData() + m.getRawDataSize()), c.messages[i]);
        }
    }
}

TEST (PresetMenuSysexSplit, OverlongCollectionsYieldNothingUntilTheNextStart)
{
    std::vector<juce::uint8> bytes { 0xF0 };
    // A collection of maximumSysexMessageBytes bytes after the start byte exceeds the limit.
    bytes.insert (bytes.end(), (size_t) VekPresetPopupMenu::maximumSysexMessageBytes, 0x11);
    // Many end bytes after the overlong run must not each copy it again.
    bytes.insert (bytes.end(), 100000, 0xF7);
    bytes.insert (bytes.end(), { 0xF0, 7, 0xF7 });

    const auto messages = VekPresetPopupMenu::splitSysexData (bytes.data(), bytes.size());
    ASSERT_EQ (messages.size(), 1);
    // Only the final short message survives: 0xF0, 7, 0xF7.
    EXPECT_EQ (messages[0].getRawDataSize(), 3);
}

TEST_F (PresetMenuTest, SysexFileImportAppliesTonesSavesThemAndClearsTheChord)
{
    // Fills the chord memory so the clearing done by the import can be seen.
    engineSettings().loadStoredChord (3);
    ASSERT_GE (engineSettings().chordNotes[0].get(), 0);

    auto bytes = toneMessage (100, "BRASS");
    const auto second = toneMessage (20, "PAD");
    bytes.insert (bytes.end(), second.begin(), second.end());
    // One file holding two 54-byte messages.
    const auto file = writeBytes ("dumps/bank.syx", bytes);

    menu->importSysexFile (file);

    // The chord memory is emptied before the import.
    for (int i = 0; i < ParamHelper::chordSize; ++i)
        EXPECT_EQ (engineSettings().chordNotes[i].get(), -1);
    EXPECT_EQ (engineSettings().chordRecordCount.load(), 0);
    // The last tone is the current sound; both were written as preset files.
    EXPECT_EQ (core->getProgramNameInternal(), "PAD");
    const auto saved = presetFolder.findChildFiles (juce::File::findFiles, true, "*.vekvornex");
    juce::StringArray names;
    for (const auto& f : saved)
        names.add (f.getFileNameWithoutExtension());
    // Sorted case-sensitively, in ascending order.
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "BRASS", "PAD" }));
    for (const auto& f : saved)
        EXPECT_TRUE (f.isAChildOf (presetFolder));

    // Unlike the tuning entry, this stores the folder holding the file, with "/" appended.
    EXPECT_EQ (settings().getProperty ("sysexDirectory", {}), file.getParentDirectory().getFullPathName() + "/");
}

TEST_F (PresetMenuTest, BadSysexFilesChangeNothing)
{
    engineSettings().loadStoredChord (3);
    const int chordNote = engineSettings().chordNotes[0].get();
    // Known cutoff, name and chord values, so any partial import would show.
    core->getParams().getParameter (vek::paramVcfCutoff)->setValueNotifyingHost (0.3f);
    core->setProgramNameInternal ("Before");

    const std::vector<juce::File> bad {
        juce::File(),
        scratch.getChildFile ("missing.syx"),
        writeText ("text.syx", "just some text"),
        writeBytes ("other.syx", { 0xF0, 0x43, 0x10, 0x00, 0x23, 1, 2, 3, 0xF7 }), // another maker
        writeBytes ("short.syx", { 0xF0, 0x41, 0x35, 0xF7, 0xF7, 0xF7 }),
        writeBytes ("noise.syx", { 0xF7, 0xF7, 0x00, 0xFF, 0xF0 }),
    };
    // Each bad file must leave the chord, the cutoff, the name and the empty preset folder as they
    // were, and store no sysexDirectory key.
    for (const auto& f : bad)
    {
        SCOPED_TRACE (f.getFullPathName());
        menu->importSysexFile (f);
        EXPECT_EQ (engineSettings().chordNotes[0].get(), chordNote);
        EXPECT_FLOAT_EQ (core->getParams().getParameter (vek::paramVcfCutoff)->getValue(), 0.3f);
        EXPECT_EQ (core->getProgramNameInternal(), "Before");
        EXPECT_TRUE (presetFolder.findChildFiles (juce::File::findFiles, true, "*").isEmpty());
        EXPECT_FALSE (settings().getUserSettings()->containsKey ("sysexDirectory"));
    }
}
