/*
 * Tests check how VekLookAndFeel maps font requests onto the embedded Roboto faces, the fonts and
 * popup options it builds, the colours it reports, and how the default look-and-feel passes
 * between instances. The fixture installs a fresh instance as the default before each test, so
 * fonts that JUCE resolves through its own typeface cache reach that instance. The lifetime tests
 * manage their own instances instead.
 */
#include <gtest/gtest.h>

#include "panels/VekLookAndFeel.h"

namespace
{
// One typeface request: the font name, its style flags, and whether the Black face is expected
// rather than Medium.
struct FontCase
{
    const char* name;
    int style;
    bool black;
};

class VekLookAndFeelTest : public ::testing::Test
{
protected:
    void SetUp() override { look.makeDefault(); }
    VekLookAndFeel look;
};
} // namespace

TEST_F (VekLookAndFeelTest, TypefaceFollowsNameAndBoldStyle)
{
    // The name match is case-sensitive: "RobotoBlack" gives Black even when plain, while lowercase
    // "robotoblack" gives Black only with bold. Any bold request gives Black, and plain or italic
    // alone gives Medium.
    const FontCase cases[] = {
        { "RobotoBlack", juce::Font::plain, true },
        { "robotoblack", juce::Font::plain, false },
        { "robotoblack", juce::Font::bold, true },
        { "default", juce::Font::bold, true },
        { "Verdana", juce::Font::bold, true },
        { "Verdana", juce::Font::bold | juce::Font::italic, true },
        { "default", juce::Font::italic, false },
        { "Roboto", juce::Font::plain, false },
        { "default", juce::Font::plain, false },
    };

    for (const auto& c : cases)
    {
        const auto font = VekLookAndFeelBase::getFont (14.0f, (juce::Font::FontStyleFlags) c.style, c.name);
        auto typeface = look.getTypefaceForFont (font);
        ASSERT_NE (typeface, nullptr) << c.name;
        EXPECT_EQ (typeface->getName(), "Roboto") << c.name;
        EXPECT_EQ (typeface->getStyle(), c.black ? "Black" : "Medium") << c.name << " style " << c.style;
        // The font itself, resolved through JUCE's typeface cache, lands on the same face.
        EXPECT_EQ (font.getTypefacePtr()->getStyle(), c.black ? "Black" : "Medium") << c.name;
    }
}

TEST_F (VekLookAndFeelTest, GetFontTakesPointHeightAndStyleFlags)
{
    // The height is given in points: 20 points ends up above 20 in JUCE's height, which spans
    // ascent plus descent.
    const auto font = VekLookAndFeelBase::getFont (20.0f, juce::Font::bold, VekLookAndFeelBase::VekDefaultFontName);
    EXPECT_EQ (font.getTypefaceName(), "default");
    EXPECT_TRUE (font.isBold());
    EXPECT_NEAR (font.getHeightInPoints(), 20.0f, 0.01f);
    // JUCE's height spans ascent plus descent, so it is larger than the point height.
    EXPECT_GT (font.getHeight(), 20.0f);

    const auto underlined = VekLookAndFeelBase::getFont (12.0f, juce::Font::underlined, "default");
    EXPECT_TRUE (underlined.isUnderlined());
    // Underline is passed as a flag, and without bold or italic the style string stays "Regular".
    EXPECT_EQ (underlined.getTypefaceStyle(), "Regular");
}

TEST_F (VekLookAndFeelTest, LabelFontKeepsRobotoFontsOnly)
{
    juce::Label label;
    label.setFont (juce::Font ("Roboto", 31.0f, juce::Font::plain));
    // A Roboto label font keeps its own height of 31.
    EXPECT_FLOAT_EQ (look.getLabelFont (label).getHeight(), 31.0f);

    label.setFont (juce::Font ("Verdana", 31.0f, juce::Font::plain));
    // Any other family is swapped for a 16-point font.
    EXPECT_NEAR (look.getLabelFont (label).getHeightInPoints(), 16.0f, 0.01f);
}

TEST_F (VekLookAndFeelTest, ComboPopupOptionsFollowTheBox)
{
    juce::ComboBox box;
    box.addItem ("one", 1);
    box.addItem ("two", 2);
    box.setSelectedId (2, juce::dontSendNotification);
    box.setBounds (0, 0, 140, 22);
    juce::Label label;
    label.setSize (100, 19);

    // The options target the box and preselect its current id 2; the minimum width is the box's
    // 140 pixels, there is one column, and the item height is the label's 19 pixels.
    const auto options = look.getOptionsForComboBoxPopupMenu (box, label);
    EXPECT_EQ (options.getTargetComponent(), &box);
    EXPECT_EQ (options.getInitiallySelectedItemId(), 2);
    EXPECT_EQ (options.getMinimumWidth(), 140);
    EXPECT_EQ (options.getMaximumNumColumns(), 1);
    EXPECT_EQ (options.getStandardItemHeight(), 19);
    EXPECT_EQ (options.getItemThatMustBeVisible(), 0);
}

TEST_F (VekLookAndFeelTest, ReportedColoursAndDefaults)
{
    juce::Label any;
    EXPECT_EQ (look.getActualTextColour (any), juce::Colour (0xffaaaaaa));
    EXPECT_EQ (look.getActualBackgroundColour (any), juce::Colour (0xff212121));
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff454545));
    EXPECT_EQ (look.findColour (juce::ScrollBar::trackColourId), juce::Colour (0xff121212));
    // The alpha byte here is zero, so list boxes get a fully transparent background.
    EXPECT_EQ (look.findColour (juce::ListBox::backgroundColourId), juce::Colour (0x00ff1212));
}

// Two editors, each with its own look-and-feel: closing one must leave the other's fonts on
// the embedded faces, and closing the last must not leave JUCE with a dangling default.
TEST (VekLookAndFeelLifetime, DefaultPassesToSurvivingEditor)
{
    auto first = std::make_unique<VekLookAndFeel>();
    first->makeDefault();
    auto second = std::make_unique<VekLookAndFeel>();
    second->makeDefault();
    // The instance that called makeDefault last becomes the default.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), second.get());

    second.reset();
    // Destroying the current default hands the role back to the surviving instance, and a bold
    // font still resolves to its Black face.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), first.get());
    const auto bold = VekLookAndFeelBase::getFont (13.0f, juce::Font::bold, "default");
    EXPECT_EQ (bold.getTypefacePtr()->getStyle(), "Black");

    first.reset();
    // Once the last instance is gone, the default is no longer a VekLookAndFeel.
    EXPECT_EQ (dynamic_cast<VekLookAndFeel*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
}

TEST (VekLookAndFeelLifetime, ClosingANonDefaultEditorKeepsTheDefault)
{
    auto first = std::make_unique<VekLookAndFeel>();
    first->makeDefault();
    {
        VekLookAndFeel unused;
        juce::Label label;
        label.setLookAndFeel (&unused);
        label.setLookAndFeel (nullptr);
    }
    // An instance that was only set on a label and never made default leaves the default untouched
    // when it is destroyed.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), first.get());
    first.reset();
}
