// The preset bar and toolbar as the main view places and wires them.
#include <cstdlib>

#include <gtest/gtest.h>

#include "PresetBarTestSupport.h"
#include "browser/PresetComponent.h"
#include "browser/ToolbarComponent.h"
#include "browser/VekArrowButtonComponent.h"
#include "browser/VekIconButtonComponent.h"
#include "browser/VekPresetBrowserComponent.h"
#include "browser/VekPresetPopupMenu.h"
#include "core/Params.h"
#include "core/VekConstants.h"
#include "editor/VekColourDialog.h"
#include "editor/VekComponent.h"
#include "editor/VekScalableComponent.h"
#include "panels/PanelTestSupport.h"
#include "support/Patience.h"

namespace
{
using presetbartest::pressOn;

class PresetBarInMainView : public presetbartest::ProcessorWithPresetFolder
{
protected:
    // Runs the message loop until the condition holds; a bound against a hang, not a timing test.
    template <typename Condition>
    bool pumpUntil (Condition condition)
    {
        return vektest::keepTrying (condition, [&] {
            paneltest::dispatchPendingMessages();
            if (! condition())
                juce::Thread::sleep (5);
        });
    }
};
} // namespace

TEST_F (PresetBarInMainView, PlacedInTheTopBarWithTheViewsMenu)
{
    VekComponent editor (*core);
    auto& view = editor.getMainView();
    auto* toolbar = view.getToolbar();
    ASSERT_NE (toolbar, nullptr);
    ASSERT_NE (view.getPresetMenu(), nullptr);

    EXPECT_EQ (toolbar->getParentComponent(), &view);
    EXPECT_EQ (toolbar->getBounds(), juce::Rectangle<int> (0, 1, view.getWidth(), view.getHeight()));
    EXPECT_TRUE (toolbar->centrePresetBar);
    EXPECT_EQ (toolbar->presetBarOffset, -160);
    EXPECT_EQ (toolbar->presetBar->getBounds(), juce::Rectangle<int> (375, 6, 272, 26));
    EXPECT_EQ (toolbar->redoButton->getBounds(), juce::Rectangle<int> (751, 4, 25, 30));
    // "VT" starts 21 pixels after the redo icon.
    EXPECT_EQ (view.getTopBarButton (VekScalableComponent::vt).getX(),
               toolbar->getX() + toolbar->redoButton->getRight() + 21);

    // The menu owns the colour theme dialog that the view lays out.
    EXPECT_EQ (view.getPresetMenu()->colourDialog.get(), view.getColourDialog());
    view.getPresetMenu()->optionsMenuCallback (VekPresetPopupMenu::showColourDialogItem);
    EXPECT_EQ (view.getColourDialog()->getParentComponent(), &view);

    // Icons in the editor look-and-feel's text colour.
    EXPECT_EQ (ToolbarComponent::dimmedIconColour (juce::Colour (0xffaaaaaa)).getARGB(), 0xff797979u);
}

TEST_F (PresetBarInMainView, ArrowsStepThroughTheNonHostParameters)
{
    const auto a = writePreset ("A.vekvornex");
    const auto b = writePreset ("B.vekvornex");
    writePreset ("C.vekvornex");
    core->loadPreset (a.getFullPathName());

    VekComponent editor (*core);
    auto& bar = *editor.getMainView().getToolbar()->presetBar;
    ASSERT_NE (bar.presetUpAttachment, nullptr);
    ASSERT_NE (bar.presetDownAttachment, nullptr);

    auto* up = core->getParams().getParameter (vek::paramPresetUp);
    auto* down = core->getParams().getParameter (vek::paramPresetDown);

    // A press sets the parameter, the release clears it; the engine then takes one step.
    bar.nextButton->mouseDown (pressOn (*bar.nextButton));
    EXPECT_EQ (up->getValue(), 1.0f);
    bar.nextButton->mouseUp (pressOn (*bar.nextButton));
    EXPECT_EQ (up->getValue(), 0.0f);
    ASSERT_TRUE (pumpUntil ([&] { return core->getProgramFullPath() == b.getFullPathName(); }));

    // The name shows at the next poll.
    bar.timerCallback();
    EXPECT_EQ (bar.getProgramName(), "B");

    bar.previousButton->mouseDown (pressOn (*bar.previousButton));
    EXPECT_EQ (down->getValue(), 1.0f);
    bar.previousButton->mouseUp (pressOn (*bar.previousButton));
    ASSERT_TRUE (pumpUntil ([&] { return core->getProgramFullPath() == a.getFullPathName(); }));

    // At the start of the list a step back does nothing (no wrap to "C"): the next step
    // forward lands on "B".
    bar.previousButton->mouseDown (pressOn (*bar.previousButton));
    bar.previousButton->mouseUp (pressOn (*bar.previousButton));
    bar.nextButton->mouseDown (pressOn (*bar.nextButton));
    bar.nextButton->mouseUp (pressOn (*bar.nextButton));
    ASSERT_TRUE (pumpUntil ([&] { return core->getProgramFullPath() != a.getFullPathName(); }));
    EXPECT_EQ (core->getProgramFullPath(), b.getFullPathName());
}

TEST_F (PresetBarInMainView, OpenIconShowsTheBrowserOverTheFrontPanel)
{
    writePreset ("Bank/A.vekvornex");
    VekComponent editor (*core);
    auto& view = editor.getMainView();
    auto& toolbar = *view.getToolbar();

    toolbar.openBrowserButton->mouseDown (pressOn (*toolbar.openBrowserButton));
    toolbar.openBrowserButton->mouseUp (pressOn (*toolbar.openBrowserButton));

    auto& browser = *toolbar.browser;
    ASSERT_EQ (browser.getParentComponent(), &toolbar);
    EXPECT_EQ (browser.getBounds(), toolbar.getLocalBounds());
    // The toolbar now stays above every other child of the view, dialogs shown later included.
    view.showColourDialog();
    EXPECT_EQ (view.getIndexOfChildComponent (&toolbar), view.getNumChildComponents() - 1);

    // The browser's own background (under the view's light noise overlay) covers the panels.
    auto image = paneltest::render (view);
    if (auto* keep = std::getenv ("VEK_KEEP_PNG"))
    {
        juce::FileOutputStream out { juce::File (juce::String (keep)) };
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    for (const auto& point : { juce::Point<int> (100, 600), juce::Point<int> (700, 400), juce::Point<int> (1200, 150) })
    {
        const auto c = image.getPixelAt (point.x, point.y);
        EXPECT_LE (std::abs (c.getRed() - 0x18) + std::abs (c.getGreen() - 0x18) + std::abs (c.getBlue() - 0x18), 12)
            << point.toString() << " " << c.toString();
    }
}
