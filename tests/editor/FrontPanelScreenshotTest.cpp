// The whole front panel opened as a host would open it, then painted into an image that is
// written to /tmp/vek_frontpanel.png and checked by a few pixel probes against the layout:
// section headers in the theme's colours, the top bar, the keyboard strip, the artwork and the
// parameter display. No stored reference image.
#include "EditorTestSupport.h"
#include "editor/VekComponent.h"
#include "editor/VekMidiSelectorComponent.h"
#include "editor/VekScalableComponent.h"
#include "panels/PanelTestSupport.h"
#include "panels/VekDisplay.h"

using editortest::EditorTest;

namespace
{
// Mean colour of an area (the noise overlay makes single pixels vary a little).
juce::Colour meanColour (const juce::Image& image, juce::Rectangle<int> area)
{
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            r += c.getRed();
            g += c.getGreen();
            b += c.getBlue();
            ++n;
        }
    return juce::Colour ((juce::uint8) (r / n + 0.5), (juce::uint8) (g / n + 0.5), (juce::uint8) (b / n + 0.5));
}

::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance)
{
    const int d = juce::jmax (std::abs (actual.getRed() - expected.getRed()), std::abs (actual.getGreen() - expected.getGreen()),
                              std::abs (actual.getBlue() - expected.getBlue()));
    if (d <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toDisplayString (false) << " is not within " << tolerance << " of "
                                         << expected.toDisplayString (false);
}
} // namespace

TEST_F (EditorTest, FrontPanelOpensWithAllPanelsAndLooksRight)
{
    editortest::AttachedEngine engine (*core);
    VekComponent editor (*core);
    editor.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor.setVisible (true);
    paneltest::dispatchPendingMessages();

    auto& view = editor.getMainView();
    auto& panels = view.getSectionPanels();
    EXPECT_EQ (panels.getNumBuilt(), VekSectionPanels::numPanels);
    for (int i = 0; i < VekSectionPanels::numPanels; ++i)
    {
        auto* panel = panels.get ((VekSectionPanels::Panel) i);
        ASSERT_NE (panel, nullptr) << VekSectionPanels::getName ((VekSectionPanels::Panel) i);
        EXPECT_TRUE (panel->isShowing());
    }
    ASSERT_NE (view.getKeyboardStrip(), nullptr);
    EXPECT_TRUE (view.getKeyboardStrip()->isShowing());
    EXPECT_TRUE (view.getDisplay().isShowing());
    ASSERT_NE (view.getMidiSelector(), nullptr);
    EXPECT_TRUE (view.getMidiSelector()->isShowing());

    // Other tests share the virtual display and its pointer: park the pointer outside the
    // window so no key is drawn in its hover colour.
    juce::Desktop::getInstance().getMainMouseSource().setScreenPosition (
        editor.getScreenBounds().getBottomRight().toFloat() + juce::Point<float> (50.0f, 50.0f));
    paneltest::dispatchPendingMessages();

    view.timerCallback(); // status line and meter as on the first tick
    auto image = paneltest::render (view);
    const juce::File png ("/tmp/vek_frontpanel.png");
    png.deleteFile();
    {
        juce::FileOutputStream out (png);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
    editor.setVisible (false);

    // Section headers in the default theme.
    const std::pair<VekSectionPanels::Panel, juce::uint32> headers[] = {
        { VekSectionPanels::lfo, 0xff851e1e }, { VekSectionPanels::dco, 0xff1e6985 },     { VekSectionPanels::vcf, 0xff851e1e },
        { VekSectionPanels::env, 0xff851e1e }, { VekSectionPanels::vca, 0xff1e6985 },     { VekSectionPanels::control, 0xff525252 },
        { VekSectionPanels::master, 0xff851e1e },
    };
    for (const auto& [panel, colour] : headers)
    {
        const auto b = VekSectionPanels::getBounds (panel);
        EXPECT_TRUE (near (meanColour (image, { b.getX() + 2, b.getY() + 12, 6, 4 }), juce::Colour (colour), 10))
            << VekSectionPanels::getName (panel);
    }

    // The top bar band between the left buttons and the toolbar's place.
    EXPECT_TRUE (near (meanColour (image, { 360, 12, 20, 20 }), juce::Colour (0xff121212), 10));
    // The keyboard strip with MPE off (the default): the note keyboard, light white keys with
    // darker lines between them at the bottom, and black keys above.
    const auto whiteKeys = meanColour (image, { 150, 898, 12, 12 });
    EXPECT_TRUE (near (whiteKeys, juce::Colour (0xffb1b1b1), 24));
    int separators = 0;
    for (int x = 130; x < 1340; ++x)
        separators += image.getPixelAt (x, 905).getBrightness() < whiteKeys.getBrightness() - 0.15f ? 1 : 0;
    EXPECT_GT (separators, 10);
    EXPECT_LT (separators, 400);
    int blackKeyPixels = 0;
    for (int x = 130; x < 1340; ++x)
        blackKeyPixels += image.getPixelAt (x, 820).getBrightness() < whiteKeys.getBrightness() - 0.3f ? 1 : 0;
    EXPECT_GT (blackKeyPixels, 200);
    EXPECT_LT (blackKeyPixels, 800);
    // The artwork: light grey strokes around (200, 732).
    int artworkPixels = 0;
    for (int y = 708; y < 756; ++y)
        for (int x = 20; x < 380; ++x)
            artworkPixels += near (image.getPixelAt (x, y), juce::Colour (0xffaaaaaa), 24) ? 1 : 0;
    EXPECT_GT (artworkPixels, 300);
    // The parameter display's screen is the theme's LCD green.
    const auto lcd = meanColour (image, { 1200, 740, 60, 12 });
    EXPECT_GT (lcd.getGreen(), lcd.getRed());
    EXPECT_GT (lcd.getGreen(), lcd.getBlue());
}
