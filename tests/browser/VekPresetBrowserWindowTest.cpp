// The browser as the user meets it: on the desktop, over a window of the editor's size,
// scanned by its own timer, drawn, clicked and closed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "BrowserTestSupport.h"
#include "browser/VekPresetBrowserComponent.h"
#include "core/VekProperties.h"
#include "panels/PanelTestSupport.h"

using namespace browsertest;

namespace
{
using paneltest::hasDisplay;

using paneltest::runUntil;

void fillTree (PresetTree& tree)
{
    tree.add ("Factory/Bass/Round Bass.vekvornex", attributes ({ { "author", "VEK" }, { "description", "Warm and round." } }));
    tree.add ("Factory/Bass/Acid Line.vekvornex");
    tree.add ("Factory/Pads/Glass Pad.vekvornex", attributes ({ { "tags", "Pad Airy" } }));
    tree.add ("Factory/Pads/Slow Strings.vekvornex");
    tree.add ("Factory/Leads/Solo Lead.vekvornex");
    tree.add ("User/Keys/Electric Piano.vekvornex", attributes ({ { "author", "Me" } }));
    tree.add ("User/FX/Rising Noise.vekvornex");
    tree.addRaw ("User/FX/Broken.vekvornex", "not a document");
    tree.root.getChildFile ("favorite.txt").replaceWithText ("Factory Bass Acid Line\r\n");
}
} // namespace

TEST (VekPresetBrowserWindow, OpensScansDrawsAndClosesOnTheDesktop)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs an X display (run under xvfb-run)";

    PresetTree tree;
    fillTree (tree);
    FakeLoader processor;
    VekProperties settings (nullptr, 0);
    settings.setProperty (VekPresetBrowserComponent::scaleSettingKey, "0.75");

    juce::Component editor;
    editor.setSize (1370, 940);
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);

    {
        VekPresetBrowserComponent browser (editor, processor, settings, tree.root.getFullPathName());
        // What the toolbar does on the first opening.
        editor.addAndMakeVisible (browser);
        ASSERT_TRUE (browser.needsInitialLoad);
        browser.resized();
        browser.readAllPresets (false);
        browser.needsInitialLoad = false;

        // The window's own 200 ms timer takes the scan over.
        ASSERT_TRUE (runUntil ([&] { return ! browser.isLoadInProgress(); }));
        auto& list = *browser.presetList;
        EXPECT_EQ (list.allPresets.size(), 8);
        EXPECT_EQ (browser.bankFilter->chipList->chips.size(), 2);
        EXPECT_EQ (browser.tagFilter->chipList->chips.size(), 7);

        // A click on the "Round Bass" row loads it and fills the info panel.
        const int row = visibleNames (list).indexOf ("Round Bass");
        ASSERT_GE (row, 0);
        list.table.selectRow (row);
        ASSERT_TRUE (runUntil ([&] { return processor.loaded.size() == 1; }));
        EXPECT_EQ (browser.infoPanel->authorEditor.getText(), "VEK");
        EXPECT_EQ (browser.nameEditor.getText(), "Round Bass");
        browser.bankFilter->chipList->chips[0]->mouseUp (mouseEvent()); // one chip selected, for the picture
        paneltest::dispatchPendingMessages();

        auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
        ASSERT_TRUE (image.isValid());
        const auto png = juce::File ("/tmp/vek_browser.png");
        png.deleteFile();
        {
            juce::FileOutputStream out (png);
            juce::PNGImageFormat format;
            ASSERT_TRUE (format.writeImageToStream (image, out));
        }
        // Left column, table rows and the bottom bar in their colours.
        EXPECT_EQ (image.getPixelAt (2, 2), juce::Colour (0xff181818));
        EXPECT_EQ (image.getPixelAt (browser.presetList->getX() + 2, browser.presetList->table.getHeaderHeight() + 3)
                       .getARGB()
                       & 0x00ffffffu,
                   list.table.isRowSelected (0) ? 0x3b3f40u : 0x1f1f1fu);
        const auto reload = browser.reloadButton->getBounds();
        EXPECT_EQ (image.getPixelAt (reload.getX() + 3, reload.getY() + 3), juce::Colour (0xff303030));

        // "CLOSE" takes the window away; it survives for the next opening.
        browser.closeButton->triggerClick();
        ASSERT_TRUE (runUntil ([&] { return browser.getParentComponent() == nullptr; }));
        editor.addAndMakeVisible (browser);
        EXPECT_EQ (browser.presetList->allPresets.size(), 8);
    }
    editor.removeFromDesktop();
    paneltest::dispatchPendingMessages();
}
