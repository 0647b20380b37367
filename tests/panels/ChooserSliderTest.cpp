/*
 * Tests the column choosers, each a 48 x 146 slider split into six 24-pixel cells. Simulated mouse
 * input drives them through a VekSliderAttachment to a test processor's parameter, and offscreen
 * renders check which cell is shaded and marked. The fixture installs the editor's look-and-feel
 * before each test and owns the processor whose state every attachment binds to.
 */
#include <gtest/gtest.h>

#include "PanelTestSupport.h"
#include "panels/VekLookAndFeel.h"
#include "panels/VekSliderAttachment.h"
#include "panels/choosers/DcoEnvChooserSlider.h"
#include "panels/choosers/LfoWaveChooserSlider.h"
#include "panels/choosers/PulseChooserSlider.h"
#include "panels/choosers/SawChooserSlider.h"
#include "panels/choosers/SubOscChooserSlider.h"
#include "panels/choosers/VcaEnvChooserSlider.h"
#include "panels/choosers/VcfEnvChooserSlider.h"

namespace
{
class ChooserTest : public ::testing::Test
{
protected:
    void SetUp() override { look.makeDefault(); }

    // Clicks at y inside a fresh 48 x 146 chooser attached to `id` whose value starts at
    // `start`, and returns the slider value and the parameter value afterwards.
    template <typename Chooser>
    std::pair<double, float> clickAt (const juce::String& id, int start, float y)
    {
        Chooser chooser;
        VekSliderAttachment attachment (processor.state, id, chooser, nullptr);
        chooser.setBounds (0, 0, 48, 146);
        // The value is sent synchronously so the attachment moves the parameter to the start value
        // before the click.
        chooser.setValue (start, juce::sendNotificationSync);
        {
            // The mouse goes out of scope before pending messages are dispatched, so asynchronous
            // parameter updates from the click have reached the processor when it is read.
            paneltest::Mouse mouse (chooser);
            mouse.click ({ 24, y });
        }
        paneltest::dispatchPendingMessages();
        return { chooser.getValue(), processor.plain (id) };
    }

    VekLookAndFeel look;
    paneltest::TestProcessor processor;
};
} // namespace

// Six cells of 24 take 144 of the 146 pixels, so the last cell spans y 120 to 143 and the bottom
// two rows belong to no cell.
TEST_F (ChooserTest, CellsOfTheStandardSize)
{
    SawChooserSlider chooser;
    chooser.setBounds (0, 0, 48, 146);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (chooser.getCellBounds (i), juce::Rectangle<int> (0, 24 * i, 48, 24));
}

TEST_F (ChooserTest, ClickSelectsTheCellWithinTheRange)
{
    struct Case
    {
        const char* id;
        int start;
        float y;
        int expected;
    };
    // A click selects cell floor (y / 24): 47.9 stays in cell 1 and 48.0 falls in cell 2. Clicks
    // at 144 and 145 hit no cell and keep the start value 3. The range comes from the attached
    // parameter, so Pulse clamps at 4 and EnvMode at 3. From EnvMode at 3, a click in cell 0 goes
    // back to 0.
    const Case cases[] = {
        { "Wave", 0, 1.0f, 0 },    { "Wave", 0, 30.0f, 1 },  { "Wave", 0, 47.9f, 1 }, { "Wave", 0, 48.0f, 2 },
        { "Wave", 5, 80.0f, 3 },   { "Wave", 0, 143.0f, 5 }, { "Wave", 3, 144.0f, 3 }, { "Wave", 3, 145.0f, 3 },
        { "Pulse", 0, 130.0f, 4 }, { "Pulse", 0, 100.0f, 4 }, { "EnvMode", 0, 100.0f, 3 }, { "EnvMode", 0, 130.0f, 3 },
        { "EnvMode", 3, 10.0f, 0 },
    };
    for (const auto& c : cases)
    {
        const auto [value, parameter] = clickAt<SawChooserSlider> (c.id, c.start, c.y);
        EXPECT_EQ (value, c.expected) << c.id << " y " << c.y;
        EXPECT_EQ ((int) parameter, c.expected) << c.id << " y " << c.y;
    }
}

TEST_F (ChooserTest, DragOfOneCellAfterTheClick)
{
    SawChooserSlider chooser;
    VekSliderAttachment attachment (processor.state, juce::String ("Wave"), chooser, nullptr);
    chooser.setBounds (0, 0, 48, 146);
    paneltest::Mouse mouse (chooser);
    mouse.move ({ 24, 60 });
    // y 60 / 24 = 2.5, which falls in cell 2.
    mouse.down ({ 24, 60 }); // cell 2
    EXPECT_EQ (chooser.getValue(), 2.0);
    mouse.drag ({ 24, 32 }); // 28 pixels up: one step of a 0-to-5 range over 140 pixels
    mouse.up ({ 24, 32 });
    EXPECT_EQ (chooser.getValue(), 3.0);
}

TEST_F (ChooserTest, DoubleClickDoesNotResetOnceLaidOut)
{
    SawChooserSlider chooser;
    VekSliderAttachment attachment (processor.state, juce::String ("Wave"), chooser, nullptr);
    chooser.setBounds (0, 0, 48, 146);
    // Two clicks 20 ms apart at y 100 (cell 4) form a double click, and the value stays 4 instead
    // of returning to the default.
    EXPECT_FALSE (chooser.isDoubleClickReturnEnabled());
    paneltest::Mouse mouse (chooser);
    mouse.setStepMilliseconds (20);
    mouse.click ({ 24, 100 });
    mouse.click ({ 24, 100 });
    paneltest::dispatchPendingMessages();
    EXPECT_EQ (chooser.getValue(), 4.0); // not the default 1
}

TEST_F (ChooserTest, OnlyTheSelectedCellIsShadedAndMarked)
{
    PulseChooserSlider chooser;
    // A 0-to-4 range, like Pulse above; the cells beyond the range are still drawn unshaded.
    chooser.setRange (0.0, 4.0, 1.0);
    chooser.setBounds (0, 0, 48, 146);
    chooser.setValue (2.0);
    chooser.markerColour = juce::Colour (0xff33cc55);
    auto image = paneltest::render (chooser);
    // Corner pixels of each cell; the selected symbol's faint glow may reach the corner and
    // shift it by a unit of rounding.
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR (image.getPixelAt (1, 24 * i + 1).getRed(), i == 2 ? 0x40 : 0x28, 2) << i;

    // The selected symbol takes the marker colour; the others do not.
    auto hasMarkerGreen = [&] (int cell)
    {
        for (int y = 24 * cell; y < 24 * cell + 24; ++y)
            for (int x = 0; x < 48; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // A pixel counts as marker green only when green exceeds both red and blue by more
                // than 60. The marker 0x33cc55 passes with margins of 153 and 119, while greys and
                // orange fail.
                if (p.getGreen() > p.getRed() + 60 && p.getGreen() > p.getBlue() + 60)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE (hasMarkerGreen (2));
    EXPECT_FALSE (hasMarkerGreen (1));
    EXPECT_FALSE (hasMarkerGreen (3));

    // The unselected saw in cell 4 is orange.
    bool orange = false;
    // Rows 96 to 119 make up cell 4.
    for (int y = 96; y < 120 && ! orange; ++y)
        for (int x = 0; x < 48; ++x)
        {
            const auto p = image.getPixelAt (x, y);
            orange = orange || (p.getRed() > p.getBlue() + 80 && p.getGreen() > p.getBlue() + 40);
        }
    EXPECT_TRUE (orange);
}

TEST_F (ChooserTest, EverySubclassPaintsAndRandomFacesAreStable)
{
    SawChooserSlider saw;
    PulseChooserSlider pulse;
    SubOscChooserSlider sub;
    DcoEnvChooserSlider dcoEnv;
    LfoWaveChooserSlider lfo;
    VcfEnvChooserSlider vcfEnv;
    VcaEnvChooserSlider vcaEnv;
    juce::Slider* all[] = { &saw, &pulse, &sub, &dcoEnv, &lfo, &vcfEnv, &vcaEnv };
    for (auto* chooser : all)
    {
        chooser->setRange (0.0, 5.0, 1.0);
        chooser->setBounds (0, 0, 48, 146);
        chooser->setValue (1.0);
        auto image = paneltest::render (*chooser);
        // Something is drawn in every cell that has a face (cell 0 at least).
        EXPECT_GT (paneltest::countPixels (image, { 6, 6, 36, 12 }, juce::Colour (0xff282828)), 0);
        EXPECT_LT (paneltest::countPixels (image, { 6, 6, 36, 12 }, juce::Colour (0xff282828)), 36 * 12);
    }

    // Unlaid choosers have no cells: nothing can be hit and painting is harmless.
    SawChooserSlider unlaid;
    EXPECT_TRUE (unlaid.getCellBounds (3).isEmpty());

    // Two renders of the same chooser must match pixel for pixel over cells 4 and 5, so whatever
    // randomness shapes those faces is not drawn afresh on each paint.
    auto first = paneltest::render (lfo);
    auto second = paneltest::render (lfo);
    for (int y = 96; y < 144; ++y)
        for (int x = 0; x < 48; ++x)
            ASSERT_EQ (first.getPixelAt (x, y), second.getPixelAt (x, y));
}
