/*
 * Tests the preset bar on its own. It uses a fake processor pointed at a temporary folder of three
 * placeholder preset files, a menu that counts builds and records results, and a look and feel
 * with fixed colours. The arrows are driven through mouseDown and mouseUp with synthetic presses,
 * the name poll through direct timerCallback calls, and the menu both through the static callback
 * and through a real popup on a desktop window. The fixture creates the files before it builds the
 * bar, and it destroys the bar before it removes the folder.
 */
#include <gtest/gtest.h>

#include "browser/IVekPresetPopupMenu.h"
#include "browser/PresetComponent.h"
#include "browser/VekArrowButtonComponent.h"
#include "PresetBarTestSupport.h"
#include "panels/IVekLookAndFeel.h"
#include "support/FakePresetProcessor.h"
#include "panels/PanelTestSupport.h"
#include "support/TempHome.h"

namespace
{
using presetbartest::pressOn;

// Fixed colours make painted pixels predictable; PaintsWithoutAFault reads the background value
// back.
struct FixedLookAndFeel : IVekLookAndFeel
{
    juce::Colour getActualTextColour (juce::Component&) override { return juce::Colour (0xffaaaaaa); }
    juce::Colour getActualBackgroundColour (juce::Component&) override { return juce::Colour (0xff212121); }
};

// Stands in for the options menu: it counts how often the bar asks for a menu and keeps each
// delivered result id, in order.
struct RecordingMenu : IVekPresetPopupMenu
{
    juce::PopupMenu getPopupMenu() override
    {
        ++builds;
        juce::PopupMenu m;
        m.addItem (1, "one");
        return m;
    }
    void optionsMenuCallback (int id) override { results.push_back (id); }

    int builds = 0;
    std::vector<int> results;
};


// The files array keeps the creation order a1, a2, Sub/b, which is also the order the arrows step
// through, so files[0..2] serve as expected paths.
class PresetComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = juce::File (vektest::TempHome::makeFolder ("vek-bar"));
        // The sub-folder entry checks that stepping crosses into nested folders after the
        // top-level files.
        for (auto* name : { "a1.vekvornex", "a2.vekvornex", "Sub/b.vekvornex" })
        {
            auto f = folder.getChildFile (name);
            f.getParentDirectory().createDirectory();
            // A minimal XML element as content; the tests compare paths only, never contents.
            f.replaceWithText ("<x/>");
            files.add (f.getFullPathName());
        }
        // Points the fake processor at the temporary folder that the arrows step through.
        processor.presetFolder = folder.getFullPathName();
        bar = std::make_unique<PresetComponent> (menu, lookAndFeel, processor);
        // 272 wide by 26 high: the two 26-pixel square arrows sit at x 0 and x 272 - 26 = 246, as
        // ArrowsAtBothEnds checks.
        bar->setBounds (0, 0, 272, 26);
    }
    void TearDown() override
    {
        // The bar is reset first, so no component is left referring to the processor or menu while
        // the folder is removed.
        bar.reset();
        folder.deleteRecursively();
    }

    // A press and a release of an arrow, as the mouse gives them.
    void click (VekArrowButtonComponent& arrow)
    {
        // The same synthetic event serves as both press and release, because only the position and
        // the left button matter here.
        arrow.mouseDown (pressOn (arrow));
        arrow.mouseUp (pressOn (arrow));
    }

    juce::File folder;
    juce::StringArray files;
    vektest::FakePresetProcessor processor;
    RecordingMenu menu;
    FixedLookAndFeel lookAndFeel;
    std::unique_ptr<PresetComponent> bar;
};
} // namespace

TEST_F (PresetComponentTest, ArrowsAtBothEnds)
{
    EXPECT_EQ (bar->previousButton->getBounds(), juce::Rectangle<int> (0, 0, 26, 26));
    EXPECT_EQ (bar->nextButton->getBounds(), juce::Rectangle<int> (246, 0, 26, 26));
    EXPECT_TRUE (bar->previousButton->pointsLeft);
    EXPECT_FALSE (bar->nextButton->pointsLeft);
}

// Trace of loads: forward three times gives a1, a2, Sub/b (3 loads), and a fourth forward adds
// none; back twice gives a2 then a1 (5 loads), and a third back adds none.
TEST_F (PresetComponentTest, StepsThroughTheSortedListAndStopsAtBothEnds)
{
    // Without a current path, "back" does nothing and "forward" loads the first file.
    click (*bar->previousButton);
    // previousButton with an empty program path must not load anything.
    EXPECT_TRUE (processor.loaded.isEmpty());
    click (*bar->nextButton);
    ASSERT_EQ (processor.loaded.size(), 1);
    EXPECT_EQ (processor.loaded[0], files[0]);

    click (*bar->nextButton);
    click (*bar->nextButton); // into the sub-folder
    EXPECT_EQ (processor.programPath, files[2]);
    click (*bar->nextButton); // past the end: nothing
    EXPECT_EQ (processor.loaded.size(), 3);

    click (*bar->previousButton);
    click (*bar->previousButton);
    EXPECT_EQ (processor.programPath, files[0]);
    click (*bar->previousButton); // before the start: nothing
    EXPECT_EQ (processor.loaded.size(), 5);
}

TEST_F (PresetComponentTest, HoldingAnArrowStepsOnce)
{
    // The current path is set by hand so the next file is well defined: files[1].
    processor.programPath = files[0];
    bar->nextButton->mouseDown (pressOn (*bar->nextButton));
    // The step happens on the press; the release must not step a second time.
    EXPECT_EQ (processor.loaded.size(), 1);
    bar->nextButton->mouseUp (pressOn (*bar->nextButton));
    EXPECT_EQ (processor.loaded.size(), 1);
    EXPECT_EQ (processor.programPath, files[1]);
}

TEST_F (PresetComponentTest, ShowsTheProgramNameFromThePoll)
{
    // "Default" is the name the bar shows before any poll has changed it.
    EXPECT_EQ (bar->getProgramName(), "Default");
    processor.programName = "Brass Section";
    // Called directly in place of the poll timer, so no waiting is needed.
    bar->timerCallback();
    EXPECT_EQ (bar->getProgramName(), "Brass Section");

    // The arrows refresh the name at once.
    processor.programName = "Other";
    click (*bar->nextButton);
    EXPECT_EQ (bar->getProgramName(), "Other");
}

TEST_F (PresetComponentTest, MenuResultsReachTheMenuWhileTheBarLives)
{
    // The static callback gets the bar as its context pointer; a null context must be dropped, so
    // only 7 reaches the menu.
    PresetComponent::optionsMenuStaticCallback (7, bar.get());
    PresetComponent::optionsMenuStaticCallback (9, nullptr); // the bar is gone: dropped
    EXPECT_EQ (menu.results, std::vector<int> { 7 });
}

TEST_F (PresetComponentTest, APressOnTheNameBuildsTheMenuAndADismissDeliversZero)
{
    // A popup menu needs a component that is showing on the desktop, so the bar is put into a
    // small window.
    juce::Component window;
    window.setBounds (0, 0, 400, 100);
    window.addAndMakeVisible (*bar);
    window.addToDesktop (0);
    window.setVisible (true);

    bar->mouseDown (pressOn (*bar));
    EXPECT_EQ (menu.builds, 1);

    // A dismissed menu reports result 0 through the message loop, so the loop dispatches messages
    // for up to 200 rounds of 5 ms, about one second.
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    for (int i = 0; i < 200 && menu.results.empty(); ++i)
    {
        paneltest::dispatchPendingMessages();
        juce::Thread::sleep (5);
    }
    EXPECT_EQ (menu.results, std::vector<int> { 0 });
    // The window is a local that dies at the end of the test, while the bar lives on in the
    // fixture, so the bar is detached first.
    window.removeChildComponent (bar.get());
}

TEST_F (PresetComponentTest, PaintsWithoutAFault)
{
    // A name longer than the space between the arrows checks that painting copes with text that
    // cannot fit.
    processor.programName = "A name far too long to fit inside the bar between its two arrows";
    bar->timerCallback();
    juce::Image image (juce::Image::ARGB, 272, 26, true);
    juce::Graphics g (image);
    // Pixel (136, 25) is the horizontal middle (272 / 2) of the bottom row of the 26-pixel-high
    // image, clear of both arrow boxes.
    bar->paintEntireComponent (g, false);
    // The background colour shows at the bar's middle bottom edge.
    EXPECT_EQ (image.getPixelAt (136, 25).getARGB(), 0xff212121u);
}
