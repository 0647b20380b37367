/*
 * Tests the toolbar that holds the preset bar and the browser, save, undo and redo icons, against
 * a real VekCore whose preset folder is a fresh temporary folder. Icons are pressed by switching
 * their toggle state on and then off with synchronous notification. The undo history is built by
 * setting the volume parameter and closing each undo batch. The toolbar builds the browser up
 * front but attaches it only on opening. The tests wait for its background scan, take the result
 * over by hand, and then check row selection, the info panel, saving through the toolbar's preset
 * access, and the failure notice.
 */
#include <gtest/gtest.h>

#include "browser/IVekPresetPopupMenu.h"
#include "browser/ToolbarComponent.h"
#include "browser/VekIconButtonComponent.h"
#include "core/Params.h"
#include "core/VekConstants.h"
#include "panels/IVekLookAndFeel.h"
#include "BrowserTestSupport.h"
#include "PresetBarTestSupport.h"
#include "browser/VekPresetBrowserComponent.h"
#include "panels/PanelTestSupport.h"

namespace
{
// The text colour 0xffaaaaaa is the input that the dimmedIconColour checks start from.
struct FixedLookAndFeel : IVekLookAndFeel
{
    juce::Colour getActualTextColour (juce::Component&) override { return juce::Colour (0xffaaaaaa); }
    juce::Colour getActualBackgroundColour (juce::Component&) override { return juce::Colour (0xff212121); }
};

// An empty menu is enough here, because no test clicks the preset bar's name.
struct SilentMenu : IVekPresetPopupMenu
{
    juce::PopupMenu getPopupMenu() override { return {}; }
    void optionsMenuCallback (int) override {}
};

// Both calls notify synchronously, so the button's listeners run before press returns.
void press (juce::Button& b)
{
    // A momentary icon: on with notification at the press, off at the release.
    b.setToggleState (true, juce::sendNotificationSync);
    // UndoAndRedoButtonsStepTheUndoHistory shows that the release alone does nothing; the step
    // comes from the press.
    b.setToggleState (false, juce::sendNotificationSync);
}

// Builds on the shared fixture, so core, settings() and presetFolder are ready before the toolbar
// is made.
class ToolbarTest : public presetbartest::ProcessorWithPresetFolder
{
protected:
    void SetUp() override
    {
        ProcessorWithPresetFolder::SetUp();
        // The toolbar takes ownership of the preset bar; the bar's menu and look and feel are
        // fixture members that outlive it.
        toolbar = std::make_unique<ToolbarComponent> (*core, settings(), lookAndFeel,
                                                      std::make_unique<PresetComponent> (menu, lookAndFeel, *core));
    }
    void TearDown() override
    {
        // The toolbar is reset before the base TearDown resets core, since the toolbar was built
        // on *core.
        toolbar.reset();
        ProcessorWithPresetFolder::TearDown();
    }

    // Each call leaves exactly one undo step behind, so three calls give three separate steps to
    // walk back.
    void setVolume (float plain)
    {
        auto& params = core->getParams();
        auto* p = params.getParameter (vek::paramVolume);
        // The parameter takes a normalised value, so the plain volume is converted to the 0 to 1
        // range first.
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
        params.hostTree->copyState();
        // The batch is closed at once so the next call cannot fall into the same undo transaction.
        params.undoTransactions->closeBatchNow();
    }

    FixedLookAndFeel lookAndFeel;
    SilentMenu menu;
    std::unique_ptr<ToolbarComponent> toolbar;
};
} // namespace

TEST_F (ToolbarTest, LayoutWithTheMainViewsPlacement)
{
    // This is the main view's placement: the bar is centred and then shifted 160 pixels left.
    toolbar->centrePresetBar = true;
    toolbar->presetBarOffset = -160;
    // The expected x positions chain from the bar: it ends at 647, the browser icon starts 5 later
    // at 652, save follows directly at 682, undo starts at 723 and redo 28 pixels after that. The
    // y values are relative to the toolbar.
    toolbar->setBounds (0, 1, 1370, 940);

    const std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> expected {
        { toolbar->presetBar.get(), { 375, 6, 272, 26 } },
        { toolbar->openBrowserButton.get(), { 652, 4, 30, 30 } },
        { toolbar->saveButton.get(), { 682, 2, 34, 34 } },
        { toolbar->undoButton.get(), { 723, 4, 25, 30 } },
        { toolbar->redoButton.get(), { 751, 4, 25, 30 } },
    };
    for (const auto& [child, bounds] : expected)
        EXPECT_EQ (child->getBounds(), bounds);
}

TEST_F (ToolbarTest, DefaultPlacementAndScale)
{
    // At scale 1.5 the bar's height 26 becomes 39 while its width stays 272. The browser icon
    // grows from 30 to 45 and starts 5 past the bar's end, 14 + 272 + 5 = 291. Undo's width 25 ×
    // 1.5 = 37.5 is truncated to 37.
    toolbar->presetBarScale = 1.5f;
    toolbar->setBounds (0, 0, 1000, 500);
    EXPECT_EQ (toolbar->presetBar->getBounds(), juce::Rectangle<int> (14, 6, 272, 39));
    EXPECT_EQ (toolbar->openBrowserButton->getBounds(), juce::Rectangle<int> (291, 4, 45, 45));
    EXPECT_EQ (toolbar->undoButton->getWidth(), 37);
}

TEST_F (ToolbarTest, IconColoursAndClickThrough)
{
    // Each colour channel is cut to about 0.71 of its value while alpha is kept: 0xaa (170) gives
    // 0x79 (121), and 0xff (255) with alpha 0x80 gives 0xb6 (182) with alpha 0x80.
    EXPECT_EQ (ToolbarComponent::dimmedIconColour (juce::Colour (0xffaaaaaa)).getARGB(), 0xff797979u);
    EXPECT_EQ (ToolbarComponent::dimmedIconColour (juce::Colour (0x80ffffff)).getARGB(), 0x80b6b6b6u);

    // The flags start opposite to the expected values, so the checks prove that the call wrote
    // them.
    bool selfClicks = true, childClicks = false;
    toolbar->getInterceptsMouseClicks (selfClicks, childClicks);
    EXPECT_FALSE (selfClicks);
    EXPECT_TRUE (childClicks);
    // The preset bar is the first child, under the icons.
    EXPECT_EQ (toolbar->getChildComponent (0), toolbar->presetBar.get());
    for (auto* icon : { toolbar->openBrowserButton.get(), toolbar->saveButton.get(), toolbar->undoButton.get(),
                        toolbar->redoButton.get() })
        EXPECT_TRUE (icon->isMomentary() && icon->isVisible());
}

TEST_F (ToolbarTest, UndoAndRedoButtonsStepTheUndoHistory)
{
    // History 0.5, 0.8, 0.3: undo gives 0.8, a second undo gives 0.5, and redo returns 0.8.
    setVolume (0.5f);
    setVolume (0.8f);
    setVolume (0.3f);
    ASSERT_FLOAT_EQ (core->getParams().getValue (vek::paramVolume), 0.3f);

    press (*toolbar->undoButton);
    EXPECT_FLOAT_EQ (core->getParams().getValue (vek::paramVolume), 0.8f);
    press (*toolbar->undoButton);
    EXPECT_FLOAT_EQ (core->getParams().getValue (vek::paramVolume), 0.5f);
    press (*toolbar->redoButton);
    EXPECT_FLOAT_EQ (core->getParams().getValue (vek::paramVolume), 0.8f);

    // A release alone does nothing.
    toolbar->undoButton->setToggleState (true, juce::dontSendNotification);
    toolbar->undoButton->setToggleState (false, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (core->getParams().getValue (vek::paramVolume), 0.8f);
}

TEST_F (ToolbarTest, OpeningTheBrowserScansOnceAndSelectsTheCurrentPreset)
{
    // B lies in a sub-folder and is loaded, so it is the current preset when the browser opens.
    writePreset ("A.vekvornex");
    const auto b = writePreset ("Bank/B.vekvornex");
    writePreset ("C.vekvornex");
    core->loadPreset (b.getFullPathName());
    toolbar->setBounds (0, 1, 1370, 940);

    auto& browser = *toolbar->browser;
    // The toolbar builds the browser in its constructor but does not attach it until the first
    // opening.
    EXPECT_EQ (browser.getParentComponent(), nullptr); // built, not shown
    // The toolbar hands out the browser's own preset access, so saves made through the toolbar
    // reach the browser's list.
    EXPECT_EQ (toolbar->getPresetAccess(), browser.presetAccess.get());
    ASSERT_NE (toolbar->getPresetAccess(), nullptr);

    // Opening attaches the browser over the whole toolbar, puts the toolbar on top and starts the
    // first scan, which clears needsInitialLoad.
    press (*toolbar->openBrowserButton);
    EXPECT_EQ (browser.getParentComponent(), toolbar.get());
    EXPECT_TRUE (browser.isVisible());
    EXPECT_TRUE (toolbar->isAlwaysOnTop());
    EXPECT_FALSE (browser.needsInitialLoad);
    EXPECT_EQ (browser.getBounds(), toolbar->getLocalBounds());
    ASSERT_TRUE (browsertest::waitForScan (*browser.presetList));
    // The scan runs in the background; the test waits for it and then takes the result over, as
    // the browser's timer would.
    ASSERT_TRUE (browser.takeOverFinishedScan());
    ASSERT_EQ (browser.presetList->visiblePresets.size(), 3);

    // Closed and opened again: no second scan, and the current preset's row is selected.
    toolbar->removeChildComponent (&browser);
    // The selection is cleared by hand, so the selected row seen after reopening comes from the
    // reopening itself.
    browser.presetList->table.deselectAllRows();
    press (*toolbar->openBrowserButton);
    // The second opening starts no scan; the list from the first one is reused.
    EXPECT_FALSE (browser.isLoadInProgress());
    const int row = browser.presetList->table.getSelectedRow();
    ASSERT_GE (row, 0);
    EXPECT_EQ (browser.presetList->visiblePresets[row].fullPath, b.getFullPathName());

    // With no current preset nothing is selected.
    toolbar->removeChildComponent (&browser);
    browser.presetList->table.deselectAllRows();
    // An empty program path means there is no current preset to select.
    core->setProgramFullPath ({});
    press (*toolbar->openBrowserButton);
    EXPECT_EQ (browser.presetList->table.getNumSelectedRows(), 0);
}

TEST_F (ToolbarTest, ReopeningSelectsTheCurrentPresetAloneSoAnInfoSaveWritesOnlyIt)
{
    const auto a = writePreset ("Bank/A.vekvornex");
    const auto b = writePreset ("Bank/B.vekvornex");
    toolbar->setBounds (0, 1, 1370, 940);
    auto& browser = *toolbar->browser;
    auto& list = *browser.presetList;

    press (*toolbar->openBrowserButton);
    ASSERT_TRUE (browsertest::waitForScan (list));
    ASSERT_TRUE (browser.takeOverFinishedScan());
    const int rowA = browsertest::visibleNames (list).indexOf ("A");
    // Picking A in the table loads it, which makes A the core's current preset.
    list.table.selectRow (rowA); // the user picks A
    paneltest::dispatchPendingMessages();
    ASSERT_EQ (core->getProgramFullPath(), a.getFullPathName());

    // Closed; the preset bar steps to B; opened again.
    toolbar->removeChildComponent (&browser);
    // Loading B through the core stands in for a step of the preset bar while the browser is
    // closed.
    core->loadPreset (b.getFullPathName());
    press (*toolbar->openBrowserButton);
    // Lets the posted selection change arrive, so the info panel and name field follow B.
    paneltest::dispatchPendingMessages();

    EXPECT_EQ (list.table.getNumSelectedRows(), 1);
    EXPECT_EQ (list.getSelectedPresetData().fullPath, b.getFullPathName());
    EXPECT_EQ (browser.infoPanel->shownPath, b.getFullPathName());
    EXPECT_EQ (browser.nameEditor.getText(), "B");

    // A's contents are kept to prove that the save leaves it alone.
    const auto aBefore = a.loadFileAsString();
    // true sends the change notification, which marks the author as edited.
    browser.infoPanel->authorEditor.setText ("Bob", true);
    paneltest::dispatchPendingMessages();
    // Only B, the single selected and shown preset, may be written.
    press (*browser.saveButton);
    EXPECT_EQ (a.loadFileAsString(), aBefore);
    const auto document = juce::XmlDocument::parse (b);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getStringAttribute ("author"), "Bob");
}

TEST_F (ToolbarTest, ASaveFromTheToolbarShowsTheNewPresetInTheBrowserWithoutAReload)
{
    const auto a = writePreset ("Bank/A.vekvornex");
    core->loadPreset (a.getFullPathName());
    toolbar->setBounds (0, 1, 1370, 940);
    auto& browser = *toolbar->browser;
    auto& list = *browser.presetList;
    press (*toolbar->openBrowserButton);
    ASSERT_TRUE (browsertest::waitForScan (list));
    ASSERT_TRUE (browser.takeOverFinishedScan());
    toolbar->removeChildComponent (&browser);

    // What the save dialog hands over when the user names a new file.
    const auto saved = presetFolder.getChildFile ("Bank/Saved.vekvornex");
    // Called directly with the file a save dialog would return, so no dialog is needed.
    ASSERT_TRUE (toolbar->getPresetAccess()->handleSaveChoice (saved));
    ASSERT_TRUE (saved.existsAsFile());

    press (*toolbar->openBrowserButton);
    ASSERT_TRUE (browsertest::waitForScan (list));
    ASSERT_TRUE (browser.takeOverFinishedScan());
    paneltest::dispatchPendingMessages();
    // Saved shows up after a fresh scan at opening, next to A, without RELOAD being pressed.
    EXPECT_EQ (browsertest::visibleNames (list), juce::StringArray ({ "A", "Saved" }));
    ASSERT_EQ (list.table.getNumSelectedRows(), 1);
    EXPECT_EQ (list.getSelectedPresetData().fullPath, saved.getFullPathName());
    EXPECT_EQ (browser.nameEditor.getText(), "Saved");
    EXPECT_EQ (browser.infoPanel->shownPath, saved.getFullPathName());
    // A successful save leaves no failure notice behind.
    EXPECT_EQ (browser.failureNotice, nullptr);

    // A preset saved elsewhere (the menu has a save dialog of its own) is found at the next
    // opening too, because the list does not hold the current preset.
    toolbar->removeChildComponent (&browser);
    const auto elsewhere = presetFolder.getChildFile ("Bank/Elsewhere.vekvornex");
    // Saved through core alone, so the browser's preset access plays no part in this save.
    ASSERT_TRUE (core->savePreset (elsewhere.getFullPathName()));
    press (*toolbar->openBrowserButton);
    ASSERT_TRUE (browsertest::waitForScan (list));
    ASSERT_TRUE (browser.takeOverFinishedScan());
    // The fresh scan finds the new file, and the row selected is the current preset, Elsewhere.
    EXPECT_EQ (browsertest::visibleNames (list), juce::StringArray ({ "A", "Elsewhere", "Saved" }));
    EXPECT_EQ (list.getSelectedPresetData().fullPath, elsewhere.getFullPathName());
    EXPECT_EQ (browser.nameEditor.getText(), "Elsewhere");
}

TEST_F (ToolbarTest, AFailedSaveFromTheToolbarTellsTheUserAndChangesNothing)
{
    const auto a = writePreset ("A.vekvornex");
    core->loadPreset (a.getFullPathName());
    toolbar->setBounds (0, 1, 1370, 940);
    // A folder path whose parent is a regular file: no user, root included, can write there.
    const auto plainFile = presetFolder.getChildFile ("plain");
    ASSERT_TRUE (plainFile.replaceWithText ("x"));
    // The chosen file would need a folder inside the regular file plain, so creating it cannot
    // succeed.
    const auto chosen = plainFile.getChildFile ("New.vekvornex");

    // handleSaveChoice reports the failure through its return value.
    EXPECT_FALSE (toolbar->getPresetAccess()->handleSaveChoice (chosen));
    auto& browser = *toolbar->browser;
    // The failure notice is created even though the browser was never opened.
    ASSERT_NE (browser.failureNotice, nullptr);
    // The browser is hidden: the notice lies over the toolbar, above the icons.
    EXPECT_EQ (browser.failureNotice->asComponent().getParentComponent(), toolbar.get());
    EXPECT_TRUE (browser.failureNotice->asComponent().isAlwaysOnTop());
    EXPECT_TRUE (browser.failureNotice->message.contains (chosen.getFullPathName()));
    // The failed save changes neither the current path nor the current name.
    EXPECT_EQ (core->getProgramFullPath(), a.getFullPathName());
    EXPECT_EQ (core->getProgramNameInternal(), "A");
    // forgetKeys removed this key in SetUp, so its absence shows that the failed save did not
    // store a save folder.
    EXPECT_FALSE (settings().getUserSettings()->containsKey ("PreviousSampleSavePathKey"));
}
