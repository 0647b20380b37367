/*
 * Tests the preset browser window on its own, with a temporary preset tree, a fake loader in place
 * of the processor, and in-memory settings. Scans run in the background: a test starts one with
 * readAllPresets or RELOAD, waits for the list to finish, and takes the result over by hand as the
 * browser's timer would. Row selection, clicks and momentary presses are driven directly, and
 * pending messages are then dispatched so that posted notifications arrive. The tests cover the
 * stored scale, the layout, the bank and tag chips, loading on selection, delete, copy, info save,
 * rename, favourites, and failure notices that must leave files, list and loaded sound as they
 * were.
 */
#include <gtest/gtest.h>

#include "BrowserTestSupport.h"
#include "browser/VekPresetBrowserComponent.h"
#include "core/VekProperties.h"
#include "panels/PanelTestSupport.h"

using namespace browsertest;

namespace
{
// Each test gets its own tree, fake loader, settings and parent. The browser is created only by
// makeBrowser, or directly when a test needs a different root.
class BrowserTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // With the scale removed, each test starts from the default unless it stores a value
        // first.
        settings.getUserSettings()->removeValue (VekPresetBrowserComponent::scaleSettingKey);
        parent.setSize (1370, 940);
    }

    void TearDown() override
    {
        // Messages posted by the browser are dispatched after it is gone, so none carries over
        // into the next test.
        browser.reset();
        paneltest::dispatchPendingMessages();
    }

    void makeBrowser()
    {
        // The browser sizes itself from the parent, so the parent must already have its size; see
        // AParentWithoutSizeYetGivesAnEmptyWindowThatLaysOutLater.
        browser = std::make_unique<VekPresetBrowserComponent> (parent, processor, settings, tree.root.getFullPathName());
        parent.addAndMakeVisible (*browser);
    }

    // A full rescan as the toolbar or "RELOAD" starts it, taken over as the timer does.
    void scan (bool keepFilters = false)
    {
        // With keepFilters, the chip selection and the favourites filter survive the rescan;
        // without it, they start afresh.
        browser->readAllPresets (keepFilters);
        ASSERT_TRUE (waitForScan (*browser->presetList));
        // It returns true only when a finished scan was waiting to be taken over.
        ASSERT_TRUE (browser->takeOverFinishedScan());
        EXPECT_FALSE (browser->isLoadInProgress());
    }

    // Selects a row as a click does and lets the change message arrive.
    void select (int row, bool deselectOthers = true)
    {
        // The second argument keeps the table from scrolling. deselectOthers false adds the row to
        // the existing selection, which gives multi-row selections.
        list().table.selectRow (row, true, deselectOthers);
        paneltest::dispatchPendingMessages();
    }

    int rowOf (const juce::String& name)
    {
        return visibleNames (list()).indexOf (name);
    }

    // A mouse click on a text button (JUCE posts it and runs it from the message loop).
    static void click (juce::Button& button)
    {
        // triggerClick only posts the click, so the dispatch is what runs the button's handler.
        button.triggerClick();
        paneltest::dispatchPendingMessages();
    }

    VekPresetListBox& list() { return *browser->presetList; }
    // A missing key reads as an empty string, which gives 0.
    float storedScale() { return settings.getProperty (VekPresetBrowserComponent::scaleSettingKey, {}).getFloatValue(); }
    // A press and release as the momentary buttons report them (on, then off).
    static void press (juce::Button& button)
    {
        button.setToggleState (true, juce::sendNotification);
        button.setToggleState (false, juce::sendNotification);
    }

    PresetTree tree;
    FakeLoader processor;
    VekProperties settings { nullptr, 0 };
    juce::Component parent;
    std::unique_ptr<VekPresetBrowserComponent> browser;
};

// XmlDocument::parse returns nullptr when the file is not well-formed XML, so callers check for
// null before use.
std::unique_ptr<juce::XmlElement> readDocument (const juce::File& file)
{
    return juce::XmlDocument::parse (file);
}
} // namespace

// The table gives the rules. A missing setting gives the default 0.75. An in-range value is kept.
// 12, 99 and nan fall back to 0.75. Values under the range (0.2, and abc, which reads as 0) clamp
// to 0.41, while 1.7 clamps to 1.5. Each result is also written back to the settings.
TEST_F (BrowserTest, StoredScaleIsReadLimitedAndWrittenBack)
{
    struct Case
    {
        const char* stored; // nullptr: no setting
        float expected;
    };
    const Case cases[] = { { nullptr, 0.75f }, { "1.2", 1.2f }, { "12", 0.75f }, { "99", 0.75f },
                           { "0.2", 0.41f },   { "abc", 0.41f }, { "1.7", 1.5f }, { "nan", 0.75f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored == nullptr ? "absent" : c.stored);
        if (c.stored == nullptr)
            settings.getUserSettings()->removeValue (VekPresetBrowserComponent::scaleSettingKey);
        else
            settings.setProperty (VekPresetBrowserComponent::scaleSettingKey, c.stored);
        // A new browser is built for each case, because the stored scale is read when the browser
        // is constructed.
        makeBrowser();
        EXPECT_FLOAT_EQ (browser->getScale(), c.expected);
        EXPECT_FLOAT_EQ (storedScale(), c.expected);
        browser.reset();
    }
}

TEST_F (BrowserTest, ZoomButtonsStepTheScaleWithinItsLimitsEvenDuringAScan)
{
    settings.setProperty (VekPresetBrowserComponent::scaleSettingKey, "1.45");
    makeBrowser();
    tree.add ("Bank/Tag/One.vekvornex");
    // The scan is left running on purpose, so the zoom clicks below happen while it is in
    // progress.
    browser->readAllPresets (false); // a scan in progress blocks other buttons, not these

    browser->zoomInButton->triggerClick();
    paneltest::dispatchPendingMessages();
    // 1.45 plus one zoom step is capped at the upper limit of 1.5.
    EXPECT_FLOAT_EQ (browser->getScale(), 1.5f);
    EXPECT_TRUE (browser->zoomInButton->getToggleState()); // on for 200 ms after the click
    // Called directly to end the lit state that follows a click, before the second click is made.
    browser->zoomInButton->timerCallback();
    browser->zoomInButton->triggerClick();
    paneltest::dispatchPendingMessages();
    EXPECT_FLOAT_EQ (browser->getScale(), 1.5f);

    // 0.42 minus one zoom step cannot go below the lower limit of 0.41, and the clamped value is
    // stored.
    browser->setScaling (0.42f);
    browser->zoomOutButton->triggerClick();
    paneltest::dispatchPendingMessages();
    EXPECT_FLOAT_EQ (browser->getScale(), 0.41f);
    EXPECT_FLOAT_EQ (storedScale(), 0.41f);
}

TEST_F (BrowserTest, LayoutAtScaleOneOnTheFullEditor)
{
    settings.setProperty (VekPresetBrowserComponent::scaleSettingKey, "1");
    makeBrowser();
    EXPECT_EQ (browser->getBounds(), juce::Rectangle<int> (0, 0, 1370, 940));
    EXPECT_EQ (browser->margin, 20);
    // The list starts at 10 + 1370 × 0.45454544 + 20 = 652.7, truncated to 652. It fills the
    // remaining width, 1370 − 652 = 718, and stops above the 40-pixel button row at 900.
    EXPECT_EQ (browser->presetList->getBounds(), juce::Rectangle<int> (652, 0, 718, 900));
    EXPECT_EQ (browser->zoomOutButton->getBounds(), juce::Rectangle<int> (652, 899, 40, 40));
    EXPECT_EQ (browser->zoomInButton->getBounds(), juce::Rectangle<int> (693, 899, 40, 40));
    // The bottom buttons follow one another with a 1-pixel gap: zoom out at 652 and zoom in at
    // 693, each 40 wide, then reload at 734, and open folder at 734 + 212 + 1 = 947.
    EXPECT_EQ (browser->reloadButton->getBounds(), juce::Rectangle<int> (734, 899, 212, 40));
    EXPECT_EQ (browser->openFolderButton->getX(), 947);
    EXPECT_EQ (browser->closeButton->getBounds(), juce::Rectangle<int> (1160, 899, 212, 40));
    EXPECT_EQ (browser->infoPanel->getBounds().getTopLeft(), juce::Point<int> (20, 60));
    // The width 612 is the left column between the two 20-pixel margins, 652 − 20 − 20.
    EXPECT_EQ (browser->infoPanel->getWidth(), 612);
    // Two rows of 32 with a gap of 2, plus 20.
    EXPECT_EQ (browser->infoPanel->getHeight(), 86);
    EXPECT_EQ (browser->searchEditor->getBounds(), juce::Rectangle<int> (64, 156, 514, 36));
    // The favourites button ends at 632, the same right edge as the info panel.
    EXPECT_EQ (browser->favoritesButton->getBounds(), juce::Rectangle<int> (598, 156, 34, 34));
    EXPECT_EQ (browser->bankFilter->getBounds(), juce::Rectangle<int> (20, 252, 632, 304));
    EXPECT_EQ (browser->tagFilter->getBounds(), juce::Rectangle<int> (20, 596, 632, 336));
    EXPECT_EQ (browser->saveButton->getBounds(), juce::Rectangle<int> (556, 10, 30, 30));
    EXPECT_EQ (browser->copyButton->getBounds(), juce::Rectangle<int> (594, 12, 26, 26));
    EXPECT_EQ (browser->deleteButton->getBounds(), juce::Rectangle<int> (624, 10, 30, 30));

    // The window follows its parent.
    parent.setSize (1000, 700);
    browser->resized();
    EXPECT_EQ (browser->getBounds(), juce::Rectangle<int> (0, 0, 1000, 700));
    // The same formula as at full size: 10, plus 0.45454544 of the width, plus the 20-pixel
    // margin.
    EXPECT_EQ (browser->presetList->getX(), (int) (10.0f + 1000.0f * 0.45454544f + 20.0f));
}

TEST_F (BrowserTest, FinishedScanBuildsBankAndTagChips)
{
    // The expected chips come from the folder names. Pads and PADS give one bank chip, keyed PADS.
    // X and Y give no chips. Root.vekvornex has no bank. D's tags attribute adds alpha and Bright.
    tree.add ("Pads/Soft/A.vekvornex");
    tree.add ("PADS/Hard/B.vekvornex");       // same bank ignoring case: one chip, the first met
    tree.add ("X/Y/C.vekvornex");             // one-character bank and tag: no chips
    tree.add ("Zeta/Alpha/D.vekvornex", attributes ({ { "tags", "alpha Bright" } }));
    tree.add ("Root.vekvornex");
    makeBrowser();
    scan();

    auto& banks = browser->bankFilter->chipList->chips;
    ASSERT_EQ (banks.size(), 2);
    EXPECT_EQ (banks[0]->chipKey, "PADS");
    EXPECT_EQ (banks[1]->chipKey, "Zeta");

    juce::StringArray tagKeys;
    for (auto* chip : browser->tagFilter->chipList->chips)
        tagKeys.add (chip->chipKey);
    // The tag keys come out sorted without regard to case, so alpha comes before Bright.
    EXPECT_EQ (tagKeys, juce::StringArray ({ "alpha", "Bright", "Hard", "Soft" }));

    // A chip click filters the table.
    banks[1]->mouseUp (mouseEvent());
    paneltest::dispatchPendingMessages();
    EXPECT_EQ (visibleNames (list()), juce::StringArray ({ "D" }));
}

TEST_F (BrowserTest, ChipSelectionAndFavouritesSurviveARescanThatKeepsFilters)
{
    tree.add ("Pads/Soft/A.vekvornex");
    tree.add ("Keys/Soft/B.vekvornex");
    makeBrowser();
    scan();
    // Keys sorts before Pads, so chips[0] is the Keys chip.
    browser->bankFilter->chipList->chips[0]->mouseUp (mouseEvent()); // Keys
    paneltest::dispatchPendingMessages();
    ASSERT_EQ (visibleNames (list()), juce::StringArray ({ "B" }));

    // With keepFilters, the same chip stays selected and the table still shows only B.
    scan (true);
    EXPECT_TRUE (browser->bankFilter->chipList->chips[0]->selected);
    EXPECT_EQ (visibleNames (list()), juce::StringArray ({ "B" }));

    // RELOAD drops favourites-only and starts the chips afresh.
    browser->favoritesButton->setToggleState (true, juce::sendNotification);
    EXPECT_TRUE (list().showFavoritesOnly);
    EXPECT_TRUE (list().visiblePresets.isEmpty());
    click (*browser->reloadButton);
    ASSERT_TRUE (waitForScan (list()));
    ASSERT_TRUE (browser->takeOverFinishedScan());
    EXPECT_FALSE (list().showFavoritesOnly);
    EXPECT_FALSE (browser->favoritesButton->getToggleState());
    // After RELOAD the first tag chip, Soft, matches both presets; this shows that the bank chip
    // chosen earlier no longer filters.
    browser->tagFilter->chipList->chips[0]->mouseUp (mouseEvent());
    paneltest::dispatchPendingMessages();
    EXPECT_EQ (visibleNames (list()), juce::StringArray ({ "B", "A" }));
}

TEST_F (BrowserTest, ButtonsAreIgnoredWhileAScanRuns)
{
    tree.add ("Bank/Tag/A.vekvornex");
    makeBrowser();
    browser->readAllPresets (false);
    ASSERT_TRUE (browser->isLoadInProgress());
    // While a scan runs, close does nothing and the browser stays attached.
    click (*browser->closeButton);
    EXPECT_EQ (browser->getParentComponent(), &parent);
    ASSERT_TRUE (waitForScan (list()));
    browser->takeOverFinishedScan();
    click (*browser->closeButton);
    // Once the scan is taken over, close detaches the browser from its parent.
    EXPECT_EQ (browser->getParentComponent(), nullptr);
}

TEST_F (BrowserTest, HiddenWindowEndsTheLoadStateAndTakesTheResultOverLater)
{
    tree.add ("Bank/Tag/A.vekvornex");
    makeBrowser();
    browser->readAllPresets (false);
    ASSERT_TRUE (waitForScan (list()));
    // The parent is on no desktop, so the browser is not showing. The timer then ends the load
    // state but leaves the finished result in the list for a later takeover.
    browser->timerCallback(); // not showing (no desktop window)
    EXPECT_FALSE (browser->isLoadInProgress());
    EXPECT_TRUE (list().loadFinished);
    EXPECT_TRUE (browser->takeOverFinishedScan());
    // Taking the result over clears the list's finished flag.
    EXPECT_FALSE (list().loadFinished);
}

TEST_F (BrowserTest, ClickLoadsOnceRefreshesInfoAndDoubleClickCloses)
{
    tree.add ("Bank/Tag/A.vekvornex", attributes ({ { "author", "Ann" } }));
    tree.add ("Bank/Tag/B.vekvornex");
    makeBrowser();
    scan();
    // With no row selected, the save button is hidden.
    EXPECT_FALSE (browser->saveButton->isVisible());

    // Selecting a row loads its file once and fills the info panel and the name field from it.
    select (0);
    ASSERT_EQ (processor.loaded.size(), 1);
    EXPECT_EQ (processor.loaded[0], tree.root.getChildFile ("Bank/Tag/A.vekvornex").getFullPathName());
    EXPECT_EQ (browser->infoPanel->authorEditor.getText(), "Ann");
    EXPECT_EQ (browser->nameEditor.getText(), processor.programName);
    EXPECT_TRUE (browser->saveButton->isVisible() && browser->deleteButton->isVisible()
                 && browser->copyButton->isVisible());

    // The preset already loaded: no second load, but the name field follows the processor.
    processor.programName = "Renamed";
    // The same row is selected again after a deselection, so the browser sees the preset that is
    // already loaded.
    list().table.deselectAllRows();
    select (0);
    EXPECT_EQ (processor.loaded.size(), 1);
    EXPECT_EQ (browser->nameEditor.getText(), "Renamed");

    // A double click on row 1, column 2 sets the flag. The selection that follows loads B, closes
    // the browser and clears the flag.
    list().cellDoubleClicked (1, 2, mouseEvent());
    select (1);
    EXPECT_EQ (processor.loaded.size(), 2);
    EXPECT_EQ (browser->getParentComponent(), nullptr);
    EXPECT_FALSE (list().doubleClicked);
}

TEST_F (BrowserTest, SelectionOfAVanishedFileChangesNothing)
{
    auto file = tree.add ("Bank/Tag/A.vekvornex", attributes ({ { "author", "Ann" } }));
    makeBrowser();
    scan();
    file.deleteFile();
    // The double click is set up before the selection, so the test also shows that a missing file
    // does not close the browser.
    list().cellDoubleClicked (0, 2, mouseEvent());
    select (0);
    EXPECT_TRUE (processor.loaded.isEmpty());
    // Nothing is loaded, the info panel stays empty and the flag is cleared, but the browser stays
    // open.
    EXPECT_TRUE (browser->infoPanel->authorEditor.isEmpty());
    EXPECT_EQ (browser->getParentComponent(), &parent);
    EXPECT_FALSE (list().doubleClicked);
}

TEST_F (BrowserTest, DeleteKeepsTheFileUnderADeletedNameAndLoadsTheNeighbour)
{
    auto a = tree.add ("Bank/Tag/A.vekvornex");
    auto b = tree.add ("Bank/Tag/B.vekvornex");
    auto c = tree.add ("Bank/Tag/C.vekvornex");
    makeBrowser();
    scan();

    // Row 2 is C, the last row, so its neighbour is the row above.
    select (2);
    press (*browser->deleteButton);
    ASSERT_NE (browser->confirmDialog, nullptr);
    EXPECT_EQ (browser->confirmDialog->message, "Delete the Preset \"C\" ?");
    // The confirmation dialog lies over the browser, as its child.
    EXPECT_EQ (browser->confirmDialog->asComponent().getParentComponent(), browser.get());

    // CANCEL removes the dialog from the browser, but the object stays in confirmDialog, and C is
    // kept.
    press (*browser->confirmDialog->buttons[0]); // CANCEL
    EXPECT_TRUE (c.existsAsFile());
    EXPECT_EQ (browser->confirmDialog->asComponent().getParentComponent(), nullptr);

    press (*browser->deleteButton);
    // YES renames C to C.vekvornex.deleted in its own folder, loads B (the row above) and starts a
    // rescan, which the test waits for.
    press (*browser->confirmDialog->buttons[1]); // YES
    EXPECT_FALSE (c.existsAsFile());
    EXPECT_TRUE (tree.root.getChildFile ("Bank/Tag/C.vekvornex.deleted").existsAsFile());
    EXPECT_EQ (processor.loaded.strings.getLast(), b.getFullPathName()); // the row above
    ASSERT_TRUE (waitForScan (list()));
    ASSERT_TRUE (browser->takeOverFinishedScan());
    EXPECT_EQ (visibleNames (list()), juce::StringArray ({ "A", "B" }));
    EXPECT_EQ (list().getSelectedPresetData().name, "B");

    // The first row hands over to the second.
    select (0);
    // The first row has no row above, so the row below, B, is loaded.
    press (*browser->deleteButton);
    press (*browser->confirmDialog->buttons[1]);
    EXPECT_FALSE (a.existsAsFile());
    EXPECT_EQ (processor.loaded.strings.getLast(), b.getFullPathName());
    ASSERT_TRUE (waitForScan (list()));
    browser->takeOverFinishedScan();

    // The only row: moved, nothing loaded.
    const int loadsBefore = processor.loaded.size();
    select (0);
    press (*browser->deleteButton);
    press (*browser->confirmDialog->buttons[1]);
    EXPECT_FALSE (b.existsAsFile());
    EXPECT_EQ (processor.loaded.size(), loadsBefore);

    // A second C in the same folder gets a unique deleted name.
    tree.add ("Bank/Tag/C.vekvornex");
    // The deletion's own rescan is taken over first, then a full scan picks up the new C.
    ASSERT_TRUE (waitForScan (list()));
    browser->takeOverFinishedScan();
    scan();
    select (0);
    press (*browser->deleteButton);
    press (*browser->confirmDialog->buttons[1]);
    // C.vekvornex.deleted already exists, so _000 is added before the .deleted suffix.
    EXPECT_TRUE (tree.root.getChildFile ("Bank/Tag/C.vekvornex_000.deleted").existsAsFile());
}

TEST_F (BrowserTest, DeleteWithoutSelectionAsksNothing)
{
    tree.add ("Bank/Tag/A.vekvornex");
    makeBrowser();
    scan();
    // With no row selected, delete opens no dialog and moves no file.
    press (*browser->deleteButton);
    EXPECT_EQ (browser->confirmDialog, nullptr);
    EXPECT_EQ (tree.root.findChildFiles (juce::File::findFiles, true, "*.deleted").size(), 0);
}

TEST_F (BrowserTest, CopyMakesAUniqueFileAndLoadsIt)
{
    auto pad = tree.add ("Bank/Tag/Pad.vekvornex", attributes ({ { "author", "Ann" } }));
    makeBrowser();
    scan();
    // Each copy of Pad takes the next free number: _000, _001, _002. Each copy is loaded and keeps
    // the original's exact contents.
    for (const char* expected : { "Pad_000", "Pad_001", "Pad_002" })
    {
        select (rowOf ("Pad"));
        press (*browser->copyButton);
        const auto copy = tree.root.getChildFile ("Bank/Tag/" + juce::String (expected) + ".vekvornex");
        EXPECT_TRUE (copy.existsAsFile());
        EXPECT_EQ (processor.loaded.strings.getLast(), copy.getFullPathName());
        EXPECT_EQ (copy.loadFileAsString(), pad.loadFileAsString());
        // Every copy starts a rescan, which is taken over before the next round so the new file is
        // in the list.
        ASSERT_TRUE (waitForScan (list()));
        browser->takeOverFinishedScan();
    }
    select (rowOf ("Pad_000"));
    press (*browser->copyButton);
    // Copying a copy adds a suffix to its full name: Pad_000 becomes Pad_000_000.
    EXPECT_TRUE (tree.root.getChildFile ("Bank/Tag/Pad_000_000.vekvornex").existsAsFile());
}

TEST_F (BrowserTest, SaveWritesOnlyTheEditedAttributesOfEverySelectedRow)
{
    auto a = tree.add ("Bank/Tag/A.vekvornex", attributes ({ { "author", "Ann" }, { "description", "old" } }));
    auto b = tree.add ("Bank/Tag/B.vekvornex", attributes ({ { "soundbank", "Mine" } }));
    auto c = tree.add ("Bank/Tag/C.vekvornex");
    makeBrowser();
    scan();
    select (0);
    // Adds row 2 without clearing the selection, so both A and C are selected.
    select (2, false);
    // Half alpha means there is nothing to save yet.
    EXPECT_NEAR (browser->saveButton->getAlpha(), 0.5f, 0.01f);

    auto& info = *browser->infoPanel;
    // Tags are split on commas, semicolons and spaces, and Pad is dropped as a repeat of pad that
    // differs only in case, which gives "pad warm dark".
    info.tagsEditor.setText ("pad, warm;Pad  dark", true);
    // The description is written exactly as typed, including its blank lines and leading spaces.
    info.descriptionEditor.setText ("\n  line one\n\n", true);
    paneltest::dispatchPendingMessages();
    EXPECT_TRUE (info.tagsChanged && info.descriptionChanged);
    EXPECT_FALSE (info.authorChanged || info.soundbankChanged);
    EXPECT_NEAR (browser->saveButton->getAlpha(), 1.0f, 0.01f);

    // Cleared, so the check below sees only what the save itself loads.
    processor.loaded.clear();
    press (*browser->saveButton);
    EXPECT_NEAR (browser->saveButton->getAlpha(), 0.5f, 0.01f);

    for (const auto& file : { a, c })
    {
        auto document = readDocument (file);
        ASSERT_NE (document, nullptr);
        EXPECT_EQ (document->getStringAttribute ("tags"), "pad warm dark");
        EXPECT_EQ (document->getStringAttribute ("description"), "\n  line one\n\n");
        EXPECT_EQ (document->getDoubleAttribute ("Volume"), 0.5); // the rest of the preset stays
        // The saved files use CRLF line endings.
        EXPECT_TRUE (file.loadFileAsString().contains ("\r\n"));
    }
    EXPECT_EQ (readDocument (a)->getStringAttribute ("author"), "Ann");
    // Only the edited attributes are written, so C gets no author, and A keeps Ann.
    EXPECT_FALSE (readDocument (c)->hasAttribute ("author"));
    EXPECT_EQ (readDocument (b)->getStringAttribute ("soundbank"), "Mine"); // not selected: untouched
    EXPECT_FALSE (readDocument (b)->hasAttribute ("tags"));

    // The catalogue follows the files, the flags are cleared and the selection is loaded.
    EXPECT_EQ (list().visiblePresets[0].tags, juce::StringArray ({ "pad", "warm", "dark" }));
    EXPECT_EQ (list().allPresets[2].description, "\n  line one\n\n");
    EXPECT_FALSE (info.tagsChanged || info.descriptionChanged);
    // After the save only one file is loaded: C.
    EXPECT_EQ (processor.loaded, juce::StringArray ({ c.getFullPathName() }));

    // Spaces only: an empty tags attribute.
    info.tagsEditor.setText ("   ", true);
    paneltest::dispatchPendingMessages();
    press (*browser->saveButton);
    EXPECT_EQ (readDocument (c)->getStringAttribute ("tags", "absent"), "");
}

TEST_F (BrowserTest, SaveRenamesInTheSameFolderAndKeepsTheFavourite)
{
    auto pad = tree.add ("Bank/Tag/Pad.vekvornex");
    tree.add ("Bank/Tag/Other.vekvornex");
    makeBrowser();
    scan();
    const int row = rowOf ("Pad");
    select (row);
    // A click on column 1 marks the row as a favourite.
    list().cellClicked (row, 1, mouseEvent()); // favourite

    // Surrounding spaces only: no rename.
    browser->nameEditor.setText ("  Pad ", true);
    paneltest::dispatchPendingMessages();
    press (*browser->saveButton);
    EXPECT_TRUE (pad.existsAsFile());

    // No dispatch runs before this press, and the rename still happens.
    browser->nameEditor.setText ("Lead", true);
    press (*browser->saveButton);
    const auto lead = tree.root.getChildFile ("Bank/Tag/Lead.vekvornex");
    EXPECT_FALSE (pad.existsAsFile());
    EXPECT_TRUE (lead.existsAsFile());
    EXPECT_EQ (list().visiblePresets[row].name, "Lead");
    EXPECT_EQ (list().visiblePresets[row].fullPath, lead.getFullPathName());
    EXPECT_EQ (processor.programName, "Lead");
    EXPECT_EQ (processor.programPath, lead.getFullPathName());
    // The favourites file names the renamed preset, so the mark follows the file to its new name.
    EXPECT_EQ (tree.root.getChildFile ("favorite.txt").loadFileAsString(), "Bank Tag Lead");

    // A name taken by another preset does not replace it; path characters stay in the folder.
    browser->nameEditor.setText ("Other", true);
    // Other is taken, so the rename goes to Other_000 and the existing file stays.
    press (*browser->saveButton);
    EXPECT_TRUE (tree.root.getChildFile ("Bank/Tag/Other.vekvornex").existsAsFile());
    EXPECT_TRUE (tree.root.getChildFile ("Bank/Tag/Other_000.vekvornex").existsAsFile());

    browser->nameEditor.setText ("../../Escape", true);
    press (*browser->saveButton);
    // Nothing lands above the root, and Bank/Tag still holds two presets, Other and the renamed
    // file.
    EXPECT_EQ (tree.root.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.vekvornex").size(), 0);
    EXPECT_EQ (tree.root.getChildFile ("Bank/Tag").findChildFiles (juce::File::findFiles, false, "*.vekvornex").size(), 2);
}

TEST_F (BrowserTest, InfoEditsOfAMissingPresetMarkNothing)
{
    auto a = tree.add ("Bank/Tag/A.vekvornex");
    makeBrowser();
    scan();
    select (0);
    // The file is deleted after the selection, so the panel shows a preset that is no longer on
    // disk.
    a.deleteFile();
    browser->infoPanel->authorEditor.setText ("Bob", true);
    paneltest::dispatchPendingMessages();
    // Editing the info of a missing file marks no field as changed, and save stays dimmed.
    EXPECT_FALSE (browser->infoPanel->authorChanged);
    EXPECT_NEAR (browser->saveButton->getAlpha(), 0.5f, 0.01f);

    // A save then writes nothing and keeps the flags; the reload of the missing file loads
    // nothing in the processor.
    browser->infoPanel->authorChanged = true;
    press (*browser->saveButton);
    EXPECT_FALSE (a.exists());
    // Nothing was written, so the flag is kept.
    EXPECT_TRUE (browser->infoPanel->authorChanged);
}

TEST_F (BrowserTest, NormalisedTags)
{
    // Same rules as the info save: commas, semicolons and runs of spaces separate tags, and a
    // repeat that differs only in case is dropped. Input with no tags gives an empty string.
    EXPECT_EQ (VekPresetBrowserComponent::normaliseTags ("pad, warm;Pad  dark"), "pad warm dark");
    EXPECT_EQ (VekPresetBrowserComponent::normaliseTags ("   "), "");
    EXPECT_EQ (VekPresetBrowserComponent::normaliseTags (",;"), "");
    EXPECT_EQ (VekPresetBrowserComponent::normaliseTags (" Lead "), "Lead");
}

TEST_F (BrowserTest, RescanLeavesFilesOutsideTheRootAndLoopingLinksAlone)
{
    tree.add ("Bank/Tag/A.vekvornex");
    // A link inside the tree that points back at the root would make a naive walk loop forever.
    tree.root.createSymbolicLink (tree.root.getChildFile ("Bank/Tag/loop"), true);
    makeBrowser();
    const auto files = browser->findPresetFiles();
    EXPECT_GE (files.size(), 1);
    // Only a range is checked: the walk has to finish and find A, whatever it does with the link.
    EXPECT_LE (files.size(), 3);
    // The root itself does not count as inside, and neither does a file beside it; only paths
    // below the root do.
    EXPECT_FALSE (browser->isInsidePresetRoot (tree.root));
    EXPECT_FALSE (browser->isInsidePresetRoot (tree.root.getParentDirectory().getChildFile ("x.vekvornex")));
    EXPECT_TRUE (browser->isInsidePresetRoot (tree.root.getChildFile ("Bank/Tag/A.vekvornex")));
}

TEST_F (BrowserTest, AParentWithoutSizeYetGivesAnEmptyWindowThatLaysOutLater)
{
    // A zero-sized parent gives the browser empty bounds at construction.
    parent.setSize (0, 0);
    makeBrowser();
    EXPECT_TRUE (browser->getBounds().isEmpty());
    paneltest::render (parent); // nothing to draw, no failure
    parent.setSize (1370, 940);
    // resized is called by hand, and then the browser takes the parent's new bounds.
    browser->resized();
    EXPECT_EQ (browser->getBounds(), parent.getLocalBounds());
    EXPECT_GT (browser->presetList->getWidth(), 0);
}

namespace
{
// Everything in a folder, directories included, as relative paths: what a failed action must
// leave as it was.
juce::StringArray folderListing (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, true))
        names.add (f.getRelativePathFrom (folder));
    // The sort is case-sensitive, so the same listing always gives the same order and the two
    // listings can be compared.
    names.sort (false);
    return names;
}
} // namespace

// Two refusals times four actions give eight cases, each with its own tree and browser.
TEST_F (BrowserTest, FailedFileActionsTellTheUserAndChangeNeitherTheViewNorTheLoadedSound)
{
    // Two ways a preset folder refuses an action, both holding for a root user (who writes
    // into a read-only folder anyway): every file operation of the browser fails as in a
    // read-only folder, or the selected preset's file was replaced by a folder since the scan.
    enum class Refusal { failingOperations, fileReplacedByFolder };
    enum class Action { rename, infoSave, copy, remove };
    const std::pair<Action, const char*> actions[] = {
        { Action::rename, "rename" }, { Action::infoSave, "info save" }, { Action::copy, "copy" }, { Action::remove, "delete" }
    };

    for (const auto refusal : { Refusal::failingOperations, Refusal::fileReplacedByFolder })
    {
        for (const auto& [action, actionName] : actions)
        {
            SCOPED_TRACE (juce::String (actionName) + (refusal == Refusal::failingOperations ? ", failing operations"
                                                                                              : ", file replaced by a folder"));
            // Each case uses its own tree, so files left by one case cannot affect the next.
            PresetTree own;
            own.add ("Bank/Tag/A.vekvornex");
            const auto b = own.add ("Bank/Tag/B.vekvornex", attributes ({ { "author", "Ann" } }));
            own.add ("Bank/Tag/C.vekvornex");
            browser = std::make_unique<VekPresetBrowserComponent> (parent, processor, settings, own.root.getFullPathName());
            parent.addAndMakeVisible (*browser);
            scan();
            select (rowOf ("B"));
            ASSERT_EQ (processor.programPath, b.getFullPathName());
            // Cleared, so any load caused by the failed action would show.
            processor.loaded.clear();

            // The user's edits come before the refusal: an edit of a missing file marks nothing.
            if (action == Action::rename)
                browser->nameEditor.setText ("Lead", true);
            if (action == Action::infoSave)
                browser->infoPanel->authorEditor.setText ("Bob", true);
            paneltest::dispatchPendingMessages();

            if (refusal == Refusal::failingOperations)
            {
                // Every entry of fileOperations is replaced by a function that reports failure,
                // whatever it is given.
                auto refuse = [] (const auto&, const juce::File&) { return false; };
                browser->fileOperations = { refuse, refuse, refuse };
            }
            else
            {
                // A folder with a file inside now stands at B's path, so B can be neither written
                // nor moved as a file.
                b.deleteFile();
                ASSERT_TRUE (b.createDirectory());
                ASSERT_TRUE (b.getChildFile ("inside").replaceWithText ("x"));
            }
            // The listing is taken after the setup, so the comparison covers only the action
            // itself.
            const auto filesBefore = folderListing (own.root);

            switch (action)
            {
                case Action::rename:
                // A rename and an info save both go through the save button; the edit made earlier
                // decides which one runs.
                case Action::infoSave: press (*browser->saveButton); break;
                case Action::copy: press (*browser->copyButton); break;
                case Action::remove:
                    press (*browser->deleteButton);
                    ASSERT_NE (browser->confirmDialog, nullptr);
                    // buttons[1] confirms the deletion.
                    press (*browser->confirmDialog->buttons[1]);
                    break;
            }
            paneltest::dispatchPendingMessages();

            // Told, over the browser, naming the preset.
            auto* notice = browser->failureNotice.get();
            EXPECT_NE (notice, nullptr);
            if (notice != nullptr)
            {
                EXPECT_EQ (notice->asComponent().getParentComponent(), browser.get());
                // The message names the preset in quotes.
                EXPECT_TRUE (notice->message.contains ("\"B\"")) << notice->message;
            }

            // Files, list, selection, loaded sound and unsaved edits as they were.
            EXPECT_EQ (folderListing (own.root), filesBefore);
            EXPECT_FALSE (browser->isLoadInProgress());
            EXPECT_EQ (visibleNames (list()), juce::StringArray ({ "A", "B", "C" }));
            EXPECT_EQ (list().table.getNumSelectedRows(), 1);
            EXPECT_EQ (list().getSelectedPresetData().name, "B");
            EXPECT_TRUE (processor.loaded.isEmpty());
            EXPECT_EQ (processor.programPath, b.getFullPathName());
            EXPECT_EQ (processor.programName, "B");
            if (action == Action::rename)
                EXPECT_EQ (browser->nameEditor.getText(), "Lead");
            if (action == Action::infoSave)
            {
                EXPECT_EQ (browser->infoPanel->authorEditor.getText(), "Bob");
                EXPECT_TRUE (browser->infoPanel->authorChanged);
                // The catalogue still holds the old author, so only the editor shows Bob.
                EXPECT_EQ (list().getSelectedPresetData().author, "Ann");
            }
            if (action == Action::rename || action == Action::infoSave)
                EXPECT_NEAR (browser->saveButton->getAlpha(), 1.0f, 0.01f); // still unsaved

            // The notice goes with its "OK".
            if (notice != nullptr)
            {
                // buttons[0] is OK; pressing it detaches the notice.
                press (*notice->buttons[0]);
                EXPECT_EQ (notice->asComponent().getParentComponent(), nullptr);
            }
            // The browser is reset before the next case replaces it and its tree.
            browser.reset();
        }
    }
}

TEST_F (BrowserTest, AFavouriteThatCannotBeSavedIsNotShownAndTheUserIsTold)
{
    tree.add ("Bank/Tag/A.vekvornex");
    // A folder in place of the favourites file refuses the write, also to a root user.
    ASSERT_TRUE (tree.root.getChildFile ("favorite.txt").createDirectory());
    // A file inside keeps the folder from being empty.
    ASSERT_TRUE (tree.root.getChildFile ("favorite.txt").getChildFile ("inside").replaceWithText ("x"));
    makeBrowser();
    scan();

    // A click on column 1 tries to mark A as a favourite. The write fails, so a notice names the
    // favourites file and the row stays unmarked.
    list().cellClicked (0, 1, mouseEvent());
    ASSERT_NE (browser->failureNotice, nullptr);
    EXPECT_TRUE (browser->failureNotice->message.contains ("favorite.txt"));
    EXPECT_FALSE (list().visiblePresets[0].favourite);

    // What RELOAD reads back is what the list showed.
    click (*browser->reloadButton);
    ASSERT_TRUE (waitForScan (list()));
    ASSERT_TRUE (browser->takeOverFinishedScan());
    // After RELOAD, A is still not a favourite, matching what the list showed.
    EXPECT_FALSE (list().visiblePresets[0].favourite);
}

TEST_F (BrowserTest, InfoSavesAndRenamesActOnThePresetTheInfoPanelShows)
{
    auto a = tree.add ("Bank/Tag/A.vekvornex", attributes ({ { "author", "Ann" } }));
    auto b = tree.add ("Bank/Tag/B.vekvornex");
    makeBrowser();
    scan();
    select (rowOf ("A"));
    const auto bBefore = b.loadFileAsString();

    // A search for B drops the selection; the panel still shows A, and A is what is saved.
    browser->searchEditor->setText ("B", true);
    paneltest::dispatchPendingMessages();
    ASSERT_EQ (list().table.getNumSelectedRows(), 0);
    ASSERT_EQ (browser->infoPanel->authorEditor.getText(), "Ann");
    browser->infoPanel->authorEditor.setText ("Bob", true);
    browser->nameEditor.setText ("Lead", true);
    paneltest::dispatchPendingMessages();
    // The save acts on the preset the panel shows, A: it renames A to Lead and writes author Bob,
    // and leaves B's file unchanged.
    press (*browser->saveButton);

    EXPECT_EQ (browser->failureNotice, nullptr);
    const auto lead = tree.root.getChildFile ("Bank/Tag/Lead.vekvornex");
    EXPECT_FALSE (a.exists());
    ASSERT_TRUE (lead.existsAsFile());
    EXPECT_EQ (readDocument (lead)->getStringAttribute ("author"), "Bob");
    EXPECT_EQ (b.loadFileAsString(), bBefore);
    EXPECT_EQ (processor.programPath, lead.getFullPathName());
    EXPECT_EQ (browser->infoPanel->shownPath, lead.getFullPathName());
    // With everything written, the save button returns to half alpha.
    EXPECT_NEAR (browser->saveButton->getAlpha(), 0.5f, 0.01f);
}
