/*
 * Drives the panel controls with simulated mouse input and offscreen renders, then checks what
 * each click reports and which colours land on given pixels. One table of click cases runs against
 * two button types through a template, so both must take a label and a momentary flag and expose
 * onClick and a toggle state. The paint checks compare exact colours, and all but the meter tests
 * first install the editor's look-and-feel. A change to a drawing colour or to the geometry
 * therefore shows up as a pixel mismatch.
 */
#include <gtest/gtest.h>

#include "PanelTestSupport.h"
#include "panels/VekLookAndFeel.h"
#include "panels/controls/VekButton.h"
#include "panels/controls/VekComboBox.h"
#include "panels/controls/VekMeterComponent.h"
#include "panels/controls/VekTextButtonComponent.h"

namespace
{
// One press and release of a button: its mode, its state before the press, the toggle states that
// onClick must see in order, and its state afterwards.
struct ClickCase
{
    bool momentary;
    bool initiallyOn;
    std::vector<bool> expectedClickStates; // the toggle state seen by each click notification
    bool finallyOn;
};

template <typename ButtonType>
void runClickCases (const char* name)
{
    // A momentary button that starts off reports two clicks, on at the press and off at the
    // release. A momentary button that starts on reports a single click that sees off. A toggle
    // button reports one click with the flipped state and keeps that state.
    const ClickCase cases[] = {
        { true, false, { true, false }, false },
        { true, true, { false }, false },
        { false, false, { true }, true },
        { false, true, { false }, false },
    };

    for (const auto& c : cases)
    {
        ButtonType button ("HOLD", c.momentary);
        button.setBounds (0, 0, 60, 24);
        button.setToggleState (c.initiallyOn, juce::dontSendNotification);
        std::vector<bool> seen;
        // Read between the press and the release; it is checked only for momentary buttons, which
        // must show on while held whatever state they started in.
        bool faceOnWhileHeld = false;
        // The lambda reads the toggle state at the moment of each notification, so the vector
        // records both how many notifications came and in what order.
        button.onClick = [&] { seen.push_back (button.getToggleState()); };

        paneltest::Mouse mouse (button);
        mouse.move ({ 30, 12 });
        mouse.down ({ 30, 12 });
        faceOnWhileHeld = button.getToggleState();
        mouse.up ({ 30, 12 });

        EXPECT_EQ (seen, c.expectedClickStates) << name << " momentary " << c.momentary << " on " << c.initiallyOn;
        EXPECT_EQ (button.getToggleState(), c.finallyOn) << name;
        if (c.momentary)
            EXPECT_TRUE (faceOnWhileHeld) << name;
    }
}
} // namespace

TEST (VekButtonClicks, MomentaryAndToggleSequences)
{
    runClickCases<VekButton> ("VekButton");
}

TEST (VekTextButtonClicks, MomentaryAndToggleSequences)
{
    runClickCases<VekTextButtonComponent> ("VekTextButtonComponent");
}

TEST (VekButtonPaint, OnAndOffColours)
{
    VekLookAndFeel look;
    look.makeDefault();
    VekButton button ("", false);
    button.setSize (40, 20);
    auto off = paneltest::render (button);
    // The off face is the grey taken 80% of the way toward the dark colour, and the on face only
    // 30%, so the on face is the lighter one.
    EXPECT_EQ (off.getPixelAt (5, 5), juce::Colour (0xffa0a0a0).interpolatedWith (juce::Colour (0xff1c1c1e), 0.8f));
    button.setToggleState (true, juce::dontSendNotification);
    auto on = paneltest::render (button);
    EXPECT_EQ (on.getPixelAt (5, 5), juce::Colour (0xffa0a0a0).interpolatedWith (juce::Colour (0xff1c1c1e), 0.3f));

    VekTextButtonComponent text ("", false);
    text.setSize (40, 20);
    EXPECT_EQ (paneltest::render (text).getPixelAt (3, 3), juce::Colour (0xff282828));
    // getColourForRectangle needs a Graphics, and a 1 x 1 scratch image supplies one that is never
    // inspected.
    juce::Image scratch (juce::Image::ARGB, 1, 1, true);
    juce::Graphics g (scratch);
    EXPECT_EQ (text.getColourForRectangle (g, false), juce::Colour (0x99cccccc));
    text.onTextColour = juce::Colours::red;
    EXPECT_EQ (text.getColourForRectangle (g, true), juce::Colours::red);
}

TEST (VekComboBoxBehaviour, EmptyBoxDrawsArrowOnlyAndIgnoresKeys)
{
    VekLookAndFeel look;
    look.makeDefault();
    VekComboBox box;
    box.addItem ("Saw", 1);
    box.setSize (90, 24);
    auto image = paneltest::render (box);
    // Text area holds only the background; the arrow is drawn around (w - h/3, h/2).
    EXPECT_EQ (paneltest::countPixels (image, { 4, 0, 70, 24 }, juce::Colour (0xffaaaaaa)), 0);
    // For a 90 x 24 box the arrow centres on (90 - 24/3, 24/2) = (82, 12), so the pixel at (82,
    // 10) lies on the arrow.
    EXPECT_EQ (image.getPixelAt (82, 10), juce::Colour (0xffaaaaaa));

    // The key is not consumed, and it leaves the box with no selection.
    EXPECT_FALSE (box.keyPressed (juce::KeyPress ('a')));
    EXPECT_EQ (box.getSelectedId(), 0);

    // Once an item is selected, its text adds pixels of the same colour in the same area. This
    // shows the earlier zero count came from the absence of text and not from a misplaced region.
    box.setSelectedId (1, juce::dontSendNotification);
    EXPECT_GT (paneltest::countPixels (paneltest::render (box), { 4, 0, 70, 24 }, juce::Colour (0xffaaaaaa)), 0);
}

TEST (VekMeter, BarsAtZeroAndFullLevel)
{
    VekMeterComponent meter;
    meter.setSize (100, 21);
    // With a margin of 5 on a width of 100, each bar spans 90 columns, x 5 to 94.
    meter.margin = 5;
    const juce::Colour bar (0xff999999), track (0xff353535), back (0xff232323);

    auto silent = paneltest::render (meter);
    EXPECT_EQ (paneltest::countPixels (silent, silent.getBounds(), bar), 0);
    // A silent meter draws only the track, with no bar pixel anywhere in the image.
    EXPECT_EQ (silent.getPixelAt (50, 4), track);

    meter.leftLevel = 1.0f;
    meter.rightLevel = 1.0f;
    auto full = paneltest::render (meter);
    // Rows of 10: upper bar 9 high at y 0, a background line at 9 and 10, lower bar 9 high at 11.
    EXPECT_EQ (paneltest::countPixels (full, { 5, 0, 90, 9 }, bar), 90 * 9);
    EXPECT_EQ (paneltest::countPixels (full, { 5, 11, 90, 9 }, bar), 90 * 9);
    EXPECT_EQ (full.getPixelAt (50, 9), back);
    EXPECT_EQ (full.getPixelAt (50, 10), back);
    EXPECT_EQ (full.getPixelAt (50, 20), back);
    EXPECT_EQ (full.getPixelAt (4, 5), back);
    EXPECT_EQ (full.getPixelAt (95, 5), back);

    // Half level lights 45 of the 90 columns of the upper bar, and zero lights none of the lower
    // bar. The regions are widened to the full width so that a bar pixel in the margins would also
    // be counted.
    meter.leftLevel = 0.5f;
    meter.rightLevel = 0.0f;
    auto half = paneltest::render (meter);
    EXPECT_EQ (paneltest::countPixels (half, { 0, 0, 100, 9 }, bar), 45 * 9);
    EXPECT_EQ (paneltest::countPixels (half, { 0, 11, 100, 9 }, bar), 0);

    // In mono the single bar follows leftLevel and fills the whole 21-pixel height, giving 90 x 21
    // pixels.
    meter.stereo = false;
    meter.leftLevel = 1.0f;
    auto mono = paneltest::render (meter);
    EXPECT_EQ (paneltest::countPixels (mono, mono.getBounds(), bar), 90 * 21);
}

TEST (VekMeter, SilentMeterShowsNoBarAtAnyScale)
{
    // The editor scales the whole front panel, so the meter at (1316, 8) lands on fractional
    // pixels. A silent meter must stay free of bar pixels at every scale (bars are 0xff999999,
    // everything else is at most as light as the track).
    VekMeterComponent meter;
    meter.setBounds (1316, 8, 42, 26);
    for (const float scale : { 0.7f, 0.5f, 0.93f, 1.0f, 1.2345f, 2.0f })
    {
        // The scaled origin is floored so that the image starts at the first pixel the meter
        // touches. The image is 2 pixels larger than the meter in each direction to catch spill
        // from fractional edges. Example: at scale 0.93, left = floor (1223.88) = 1223, top =
        // floor (7.44) = 7, and the width is ceil (40.92) = 41.
        const float left = std::floor (1316.0f * scale), top = std::floor (8.0f * scale);
        juce::Image image (juce::Image::ARGB, (int) std::ceil (44.0f * scale), (int) std::ceil (28.0f * scale), true);
        {
            juce::Graphics g (image);
            // The meter paints in its own coordinates; the transform moves it to its editor
            // position, scales it, and shifts it back by the floored origin.
            g.addTransform (juce::AffineTransform::translation (1316.0f, 8.0f).scaled (scale).translated (-left, -top));
            meter.paintEntireComponent (g, true);
        }
        int lightest = 0;
        // Only red is compared: bars have red 0x99 and the track 0x35, so any blend of a bar into
        // a pixel raises red above the limit.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                lightest = juce::jmax (lightest, (int) image.getPixelAt (x, y).getRed());
        EXPECT_LE (lightest, 0x35) << "scale " << scale;
    }
}

TEST (VekComboBox, TextKeepsClearOfTheArrow)
{
    // The panels' narrowest boxes with their longest items. The text's pixels are those that a
    // selection adds; the arrow's are the only ones a box without selection draws.
    struct Case
    {
        int w, h;
        const char* text;
    };
    const Case cases[] = { { 55, 24, "U&D 2" }, { 55, 24, "DOWN" }, { 95, 24, "SYNC HOST" }, { 68, 24, "Normal" },
                           { 46, 26, "ALL" },   { 40, 26, "12" } };
    VekLookAndFeel look; // the editor's fonts
    look.makeDefault();
    const juce::Colour background (0xff282828); // the rounded corners are a shade off it
    for (const auto& c : cases)
    {
        VekComboBox box;
        box.addItem (c.text, 1);
        box.setSize (c.w, c.h);
        const auto bare = paneltest::render (box);
        box.setSelectedId (1, juce::dontSendNotification);
        const auto withText = paneltest::render (box);

        // The start values mark "not found": an absent arrow leaves arrowLeft at the width, and
        // absent text leaves textRight at -1, which the assertion below catches.
        int arrowLeft = c.w, textLeft = c.w, textRight = -1;
        for (int x = 0; x < c.w; ++x)
            for (int y = 0; y < c.h; ++y)
            {
                // The 4-unit tolerance lets the rounded corners, a shade off the background, pass
                // as background.
                if (bare.getPixelAt (x, y).getRed() > background.getRed() + 4)
                    arrowLeft = juce::jmin (arrowLeft, x);
                if (std::abs ((int) withText.getPixelAt (x, y).getRed() - (int) bare.getPixelAt (x, y).getRed()) > 4)
                {
                    textLeft = juce::jmin (textLeft, x);
                    textRight = juce::jmax (textRight, x);
                }
            }
        ASSERT_GE (textRight, 0) << c.text;
        // At least two clear columns must separate the text's last column from the arrow's first.
        EXPECT_GE (arrowLeft - textRight - 1, 2) << c.text << " in " << c.w << " x " << c.h;
        EXPECT_GE (textLeft, 2) << c.text;
    }
}
