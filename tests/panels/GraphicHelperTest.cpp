/*
 * Pins GraphicHelper's drawing to exact pixels by painting into cleared ARGB images and reading
 * them back. Each test builds bare components only for their bounds, paints through draw(), and
 * checks alphas or colours at chosen points. Covered are the header bar, fader line scales, the
 * four-row scale, knob tick marks and label margins, and the colour helpers. The fixture makes
 * VekLookAndFeel the default before every test body, so each test paints with the same look.
 */
#include <gtest/gtest.h>

#include "PanelTestSupport.h"
#include "panels/GraphicHelper.h"
#include "panels/VekLookAndFeel.h"

namespace
{
class GraphicHelperTest : public ::testing::Test
{
protected:
    // Runs before every test; look is a fixture member, so it stays the default for the whole test
    // body.
    void SetUp() override { look.makeDefault(); }

    // The image is cleared to transparent, so any pixel the lambda leaves alone reads with alpha 0
    // and any ink shows as nonzero alpha.
    juce::Image draw (int w, int h, std::function<void (juce::Graphics&)> paint)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        paint (g);
        return image;
    }

    // Checks the half-open range x0 to x1 for an exact colour match, alpha included; an empty
    // range counts as true.
    static bool rowHasColour (const juce::Image& image, int y, int x0, int x1, juce::Colour c)
    {
        for (int x = x0; x < x1; ++x)
            if (image.getPixelAt (x, y) != c)
                return false;
        return true;
    }

    // Leftmost and rightmost columns that hold anything in the rows y0 .. y1.
    static std::pair<int, int> inkColumns (const juce::Image& image, int y0, int y1)
    {
        // Starting values of width and -1 mean a region with no ink returns left greater than
        // right, which callers can detect.
        int left = image.getWidth(), right = -1;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                {
                    left = std::min (left, x);
                    right = std::max (right, x);
                }
        return { left, right };
    }

    VekLookAndFeel look;
};
} // namespace

TEST_F (GraphicHelperTest, HeaderBarCoversTheTopOfThePanel)
{
    juce::Component panel;
    panel.setSize (200, 100);
    const juce::Colour bar (0xff336699);
    auto image = draw (200, 100, [&] (juce::Graphics& g) { GraphicHelper::drawHeader (g, panel, "", bar, juce::Colours::white); });

    // Expected extent: columns 3 to 196 on row 10 and rows 3 to 24 at x 100, while row 27 and the
    // outermost columns 0 and 199 stay clear.
    EXPECT_TRUE (rowHasColour (image, 10, 3, 197, bar));
    EXPECT_EQ (image.getPixelAt (100, 3), bar);
    EXPECT_EQ (image.getPixelAt (100, 24), bar);
    EXPECT_EQ (image.getPixelAt (100, 27).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (0, 10).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (199, 10).getAlpha(), 0);

    // With a title the text lies inside the bar.
    auto titled = draw (200, 100, [&] (juce::Graphics& g) { GraphicHelper::drawHeader (g, panel, "VCF", bar, juce::Colours::white); });
    // More than ten white pixels inside the bar's area shows the title is drawn in the text colour
    // within the bar.
    EXPECT_GT (paneltest::countPixels (titled, { 2, 2, 196, 24 }, juce::Colours::white), 10);
}

TEST_F (GraphicHelperTest, NarrowPanelGetsAnEmptyHeader)
{
    juce::Component panel;
    panel.setSize (4, 40);
    auto image = draw (4, 40, [&] (juce::Graphics& g) { GraphicHelper::drawHeader (g, panel, "LONG TITLE", juce::Colours::red, juce::Colours::white); });
    // A 4-pixel panel is expected to get neither the title nor the red bar.
    EXPECT_EQ (paneltest::countPixels (image, image.getBounds(), juce::Colours::white), 0);
    EXPECT_EQ (paneltest::countPixels (image, image.getBounds(), juce::Colours::red), 0);
}

TEST_F (GraphicHelperTest, FaderScaleLinesSpanTheTravel)
{
    juce::Component first, last;
    first.setBounds (20, 10, 48, 164); // travel 22 .. 142 inside the fader: rows every 12 pixels
    last.setBounds (120, 10, 48, 164);
    const juce::Colour c (0xffffffff);
    auto image = draw (200, 200, [&] (juce::Graphics& g) { GraphicHelper::drawScale (g, first, last, "", "", "", false, false, c); });

    // Rows at y = 32 + 12 i; 0, 5 and 10 are two pixels thick at 0x99, the others one at 0x66.
    for (int i = 0; i <= 10; ++i)
    {
        const int y = 32 + 12 * i;
        const bool major = i == 0 || i == 5 || i == 10;
        EXPECT_EQ (image.getPixelAt (90, y).getAlpha(), major ? 0x99 : 0x66) << i;
        EXPECT_EQ (image.getPixelAt (90, y + 1).getAlpha(), major ? 0x99 : 0) << i;
        EXPECT_EQ (image.getPixelAt (90, y - 1).getAlpha(), 0) << i;
    }
    // Column 19 lies just left of the first fader and 168 just past the last one's right edge (120
    // + 48), so lines run from 20 to 167.
    EXPECT_EQ (image.getPixelAt (19, 32).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (168, 32).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (167, 32).getAlpha(), 0x99);
}

TEST_F (GraphicHelperTest, BackwardsFaderScaleDrawsLabelsButNoLines)
{
    juce::Component first, last;
    first.setBounds (120, 10, 48, 164);
    last.setBounds (20, 10, 20, 164); // ends left of the first fader
    auto image = draw (200, 200, [&] (juce::Graphics& g) { GraphicHelper::drawScale (g, first, last, "10", "5", "0", false, false, juce::Colours::white); });
    // No line anywhere along the rows...
    for (int x = 0; x < 200; ++x)
        ASSERT_EQ (image.getPixelAt (x, 33).getAlpha(), 0) << x;
    // ...but the labels are there.
    EXPECT_GT (paneltest::countPixels (image, { 120, 20, 20, 14 }, juce::Colours::white.withAlpha ((juce::uint8) 0x99))
                   + inkColumns (image, 20, 34).second,
               0);
}

TEST_F (GraphicHelperTest, FourLineScaleMarksHomeRow)
{
    juce::Component first, last;
    first.setBounds (20, 0, 48, 134); // rows at 22, 52, 82, 112
    last.setBounds (20, 0, 48, 134);
    juce::String labels[] = { "32'", "16'", "8'", "4'" };
    auto image = draw (100, 140, [&] (juce::Graphics& g) { GraphicHelper::drawScale4 (g, first, last, false, false, labels, juce::Colours::white); });

    // The rows are 30 pixels apart; each is sampled at x 44, the middle of the 48-pixel fader.
    const int rows[] = { 22, 52, 82, 112 };
    for (int i = 0; i < 4; ++i)
    {
        const bool home = i == 1; // "8'" is on the second row from the top
        EXPECT_EQ (image.getPixelAt (44, rows[i]).getAlpha(), home ? 0x99 : 0x66) << i;
        EXPECT_EQ (image.getPixelAt (44, rows[i] + 1).getAlpha(), home ? 0x99 : 0) << i;
    }
}

TEST_F (GraphicHelperTest, KnobScaleLabelMarginsDependOnWidth)
{
    // Kind 10 labels sit 4 pixels in from the sides of a 55-pixel knob and 10 from a 56-pixel one.
    for (int width : { 55, 56 })
    {
        juce::Component knob;
        knob.setBounds (20, 10, width, 70);
        auto image = draw (120, 110, [&] (juce::Graphics& g)
                           { GraphicHelper::drawScale (g, knob, juce::Colours::white, 10, "MIN", "MAX", 0.0f); });
        // The label box runs from y + h - 14 = 66 for 20 pixels; ticks end above it.
        const auto [left, right] = inkColumns (image, 68, 86);
        // A tolerance of one or two pixels allows for glyph edges: for width 56 the margin is 10,
        // so left must be 30 or 31 and right 63 to 65.
        const int margin = width >= 56 ? 10 : 4;
        EXPECT_GE (left, 20 + margin) << width;
        EXPECT_LE (left, 20 + margin + 1) << width;
        EXPECT_LE (right, 20 + width - margin - 1) << width;
        EXPECT_GE (right, 20 + width - margin - 3) << width;
    }
}

TEST_F (GraphicHelperTest, KnobScaleTicksAndThickMarks)
{
    juce::Component knob;
    knob.setBounds (0, 0, 100, 100);
    auto image = draw (100, 100, [&] (juce::Graphics& g) { GraphicHelper::drawScale (g, knob, juce::Colours::white, 10, "", "", 0.0f); });
    // The middle tick points straight up from 0.3 R to R: y from 38 to 10 at x = 50, 2 pixels wide.
    EXPECT_GT (image.getPixelAt (49, 20).getAlpha(), 0x80);
    EXPECT_GT (image.getPixelAt (50, 20).getAlpha(), 0x80);
    // Point (50, 45) lies between the centre and the tick's inner end at 38, so it must stay
    // empty.
    EXPECT_EQ (image.getPixelAt (50, 45).getAlpha(), 0);

    auto five = draw (100, 100, [&] (juce::Graphics& g) { GraphicHelper::drawScale (g, knob, juce::Colours::white, 5, "", "", 0.0f); });
    // Kind 5 has a tick straight up as well, 1 pixel wide, and none at -150 degrees.
    EXPECT_GT (five.getPixelAt (50, 20).getAlpha() + five.getPixelAt (49, 20).getAlpha(), 0);
    // The sampled point is 30 pixels from the centre at -150 degrees from straight up: x = 50 - 15
    // = 35, y = 50 + 25.98, truncated to 75.
    EXPECT_EQ (five.getPixelAt ((int) (50 - 30 * 0.5f), (int) (50 + 30 * 0.866f)).getAlpha(), 0);
}

TEST_F (GraphicHelperTest, ColourHelpersFollowJuceChannelArithmetic)
{
    // atOpacity swaps in the alpha and keeps the colour bytes; darken by 0.4 divides each colour
    // byte by 1.4, so 0xbb (187) becomes 133 (0x85) and 0x44 (68) becomes 48 (0x30).
    EXPECT_EQ (GraphicHelper::atOpacity (juce::Colour (0xff123456), 0x99), juce::Colour (0x99123456));
    EXPECT_EQ (GraphicHelper::darken (juce::Colour (0xffbb4444), 0.4f), juce::Colour (0xff853030));
    // Brightening must keep the alpha unchanged.
    EXPECT_EQ (GraphicHelper::brighten (juce::Colour (0x80000000), 0.2f).getAlpha(), 0x80);

    GraphicHelper helper;
    EXPECT_EQ (helper.textColour, juce::Colour (0xffcccccc));
    ASSERT_TRUE (helper.noise.isValid());
    EXPECT_EQ (helper.noise.getWidth(), 60);
    EXPECT_EQ (helper.noise.getHeight(), 60);
    // A second helper must produce the same noise pixel for pixel, sampled along the diagonal;
    // pixels sampled at (i, 7i mod 60) must all have alpha below 16.
    GraphicHelper other;
    for (int i = 0; i < 60; ++i)
    {
        EXPECT_EQ (helper.noise.getPixelAt (i, i), other.noise.getPixelAt (i, i));
        EXPECT_LT (helper.noise.getPixelAt (i, (i * 7) % 60).getAlpha(), 16);
    }
}
