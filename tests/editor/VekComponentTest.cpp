/*
 * Checks the editor window's size and scale against the stored "scale" and "keyboardvisible" user
 * settings. It also covers settling a resized window into a stored scale, the keyboard toggle,
 * handing the default look-and-feel between editors, and the editor's colours. Each test builds a
 * VekComponent on the fixture's core and reads results back through settings(), the editor and its
 * main view. Tests call timerCallback directly to run the settle step that writes the window's
 * scale back to the settings.
 */
#include <optional>

#include "EditorTestSupport.h"
#include "editor/VekComponent.h"
#include "editor/VekScalableComponent.h"
#include "panels/VekLookAndFeel.h"

using editortest::EditorTest;

namespace
{
// One size case: a null storedScale writes no "scale" value, width and height are the expected
// window size, and appliedScale is the expected diagonal of the main view's transform.
struct SizeCase
{
    const char* name;
    std::optional<double> storedScale;
    bool keyboardVisible;
    int width, height;
    float appliedScale;
};

class VekComponentSizeTest : public EditorTest, public ::testing::WithParamInterface<SizeCase>
{
};
} // namespace

TEST_P (VekComponentSizeTest, WindowFollowsStoredScaleAndKeyboard)
{
    const auto& c = GetParam();
    auto* user = settings().getUserSettings();
    // Only a present value is written, so the null cases open with whatever scale the editor uses
    // when none is stored.
    if (c.storedScale)
        user->setValue ("scale", *c.storedScale);
    user->setValue ("keyboardvisible", c.keyboardVisible);

    VekComponent editor (*core);
    EXPECT_EQ (editor.getWidth(), c.width);
    EXPECT_EQ (editor.getHeight(), c.height);

    auto& view = editor.getMainView();
    // The main view always keeps the design size, 1370 wide and 940 or 770 high, and only its
    // transform scales it into the window.
    EXPECT_EQ (view.getWidth(), 1370);
    EXPECT_EQ (view.getHeight(), c.keyboardVisible ? 940 : 770);
    EXPECT_FLOAT_EQ (view.getTransform().mat00, c.appliedScale);
    EXPECT_FLOAT_EQ (view.getTransform().mat11, c.appliedScale);
    // The toggle is on when the keyboard is hidden, matching the "SHOW KEYB" text it then draws.
    EXPECT_EQ (view.getKeyboardToggle().getToggleState(), ! c.keyboardVisible);
    EXPECT_EQ (view.getKeyboardToggle().getDrawnText(), c.keyboardVisible ? "HIDE KEYB" : "SHOW KEYB");

    // The stored value is used as it stands until the first settle stores the window's scale.
    if (c.storedScale)
        EXPECT_DOUBLE_EQ (user->getDoubleValue ("scale"), *c.storedScale);
}

INSTANTIATE_TEST_SUITE_P (Scales, VekComponentSizeTest,
                          ::testing::Values (SizeCase { "NoStoredScale", std::nullopt, true, 959, 658, 0.7f },
                                             SizeCase { "NoStoredScaleNoKeyboard", std::nullopt, false, 959, 539, 0.7f },
                                             SizeCase { "Unity", 1.0, true, 1370, 940, 1.0f },
                                             SizeCase { "LargeIsClamped", 10.0, true, 8220, 5640, 6.0f },
                                             SizeCase { "TinyIsClamped", 0.05, true, 137, 94, 0.1f },
                                             SizeCase { "HalfNoKeyboard", 0.5, false, 685, 385, 0.5f },
                                             // A scale stored a hair under 1 by earlier versions.
                                             SizeCase { "JustUnderUnity", 0.99999994, true, 1370, 940, 0.99999994f }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST_F (EditorTest, ResizeSettlesIntoStoredScale)
{
    VekComponent editor (*core);
    // 1372 is 2000 * 940 / 1370 = 1372.26 rounded, the height the fixed aspect ratio gives for a
    // width of 2000.
    editor.setSize (2000, 1372);
    editor.timerCallback();

    EXPECT_NEAR (settings().getUserSettings()->getDoubleValue ("scale"), 2000.0 / 1370.0, 1.0e-5);
    EXPECT_NEAR (editor.getMainView().getTransform().mat00, 2000.0f / 1370.0f, 1.0e-6f);

    // The aspect ratio is the design's.
    ASSERT_NE (editor.getConstrainer(), nullptr);
    // With the keyboard shown the ratio is 1370 / 940; hiding the keyboard switches it to 1370 /
    // 770.
    EXPECT_DOUBLE_EQ (editor.getConstrainer()->getFixedAspectRatio(), 1370.0 / 940.0);
}

TEST_F (EditorTest, OpeningQuantisesTheScaleToTheWindowWidth)
{
    VekComponent editor (*core);
    editor.timerCallback();
    // The default 0.7 opens a 959-wide window, and settling stores 959 / 1370 rather than the
    // unrounded default scale.
    EXPECT_NEAR (settings().getScale(), 959.0f / 1370.0f, 1.0e-6f);
}

TEST_F (EditorTest, KeyboardToggleStoresItsStateAndResizes)
{
    auto* user = settings().getUserSettings();
    {
        VekComponent editor (*core);
        auto& toggle = editor.getMainView().getKeyboardToggle();

        // Turning the toggle on hides the keyboard: the height drops to 770 * 0.7 = 539 and the
        // value is written to the user settings straight away.
        toggle.setToggleState (true, juce::sendNotification); // what a click does
        EXPECT_FALSE (user->getBoolValue ("keyboardvisible", true));
        EXPECT_EQ (editor.getHeight(), 539);
        EXPECT_EQ (editor.getMainView().getHeight(), 770);
        EXPECT_EQ (toggle.getDrawnText(), "SHOW KEYB");
        EXPECT_DOUBLE_EQ (editor.getConstrainer()->getFixedAspectRatio(), 1370.0 / 770.0);

        // Saved at once: a fresh read of the file sees it.
        EXPECT_TRUE (user->getFile().loadFileAsString().contains ("name=\"keyboardvisible\" val=\"0\""));
    }
    {
        // The next editor opens without the keyboard, and the toggle brings it back.
        VekComponent editor (*core);
        // The new editor reads the stored false, so it opens at the keyboardless 539 with the
        // toggle already on.
        EXPECT_EQ (editor.getHeight(), 539);
        auto& toggle = editor.getMainView().getKeyboardToggle();
        EXPECT_TRUE (toggle.getToggleState());

        toggle.setToggleState (false, juce::sendNotification);
        EXPECT_TRUE (user->getBoolValue ("keyboardvisible", false));
        // Showing the keyboard again restores 940 * 0.7 = 658.
        EXPECT_EQ (editor.getHeight(), 658);
        EXPECT_EQ (toggle.getDrawnText(), "HIDE KEYB");
    }
}

// While both editors are open the newer one's look-and-feel is the default. Closing it passes the
// default back to the one still open, and closing that one too leaves some other default. The
// typeface check shows that the default font name still resolves to Roboto after each hand-off.
TEST_F (EditorTest, TwoEditorsKeepTheLookAndFeelAndFontsAlive)
{
    auto typefaceName = [] {
        juce::Font font (VekLookAndFeelBase::VekDefaultFontName, 14.0f, juce::Font::plain);
        return font.getTypefacePtr()->getName();
    };

    auto first = std::make_unique<VekComponent> (*core);
    auto second = std::make_unique<VekComponent> (*core);
    // The editor constructed last is the one that installs its look-and-feel as the default.
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &second->getVekLookAndFeel());
    EXPECT_TRUE (typefaceName().startsWith ("Roboto"));

    // Closing the newer editor hands the default to the one still open, fonts included.
    second.reset();
    EXPECT_EQ (&juce::LookAndFeel::getDefaultLookAndFeel(), &first->getVekLookAndFeel());
    EXPECT_TRUE (typefaceName().startsWith ("Roboto"));
    EXPECT_EQ (&first->getMainView().getLookAndFeel(), &first->getVekLookAndFeel());

    auto* firstLook = &first->getVekLookAndFeel();
    first.reset();
    EXPECT_NE (&juce::LookAndFeel::getDefaultLookAndFeel(), firstLook);
}

TEST_F (EditorTest, EditorColoursOverrideTheLookAndFeelDefaults)
{
    VekComponent editor (*core);
    auto& look = editor.getVekLookAndFeel();
    // Each expected colour is the editor's own value, which the editor sets over the base
    // look-and-feel's default.
    EXPECT_EQ (look.findColour (juce::Label::textColourId), juce::Colour (0x99a0a0a0));
    EXPECT_EQ (look.findColour (juce::TextEditor::highlightColourId), juce::Colour (0x00262323));
    EXPECT_EQ (look.findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xff262626));
    EXPECT_EQ (look.findColour (juce::ToggleButton::tickColourId), juce::Colour (0xff77ff77));
}

TEST_F (EditorTest, AStoredWidthReopensExactlyAndKeyboardTogglesKeepIt)
{
    // Window widths a user may leave behind, the design width among them. Each settles into a
    // stored scale; the next editor opens at that very width, and hiding and showing the
    // keyboard changes only the height, however often it is done.
    const int widths[] = { 342, 959, 1369, 1370, 1371, 2000 };
    // Rounds width times design height over 1370; for example width 342 gives 234.66, so 235 with
    // the keyboard, and 192.22, so 192 without it.
    auto heightFor = [] (int width, int designHeight) {
        return juce::roundToInt ((double) width * (double) designHeight / 1370.0);
    };

    for (const int width : widths)
    {
        // Clearing the stored keyboard state makes each width start with the keyboard shown, which
        // is why the reopened height is checked against 940.
        settings().getUserSettings()->removeValue ("keyboardvisible");
        {
            VekComponent editor (*core);
            // Sets the size that the fixed-aspect constrainer would give for this width, then
            // settles so the scale stored comes from that width.
            editor.setSize (width, heightFor (width, 940)); // what the constrainer gives
            editor.timerCallback();
        }
        {
            VekComponent editor (*core);
            EXPECT_EQ (editor.getWidth(), width) << width;
            EXPECT_EQ (editor.getHeight(), heightFor (width, 940)) << width;

            auto& toggle = editor.getMainView().getKeyboardToggle();
            // Two full hide-and-show rounds, each followed by a settle, show that the width does
            // not drift as the scale is repeatedly re-derived from the window.
            for (int i = 0; i < 2; ++i)
            {
                toggle.setToggleState (true, juce::sendNotification);
                editor.timerCallback();
                EXPECT_EQ (editor.getWidth(), width) << width;
                EXPECT_EQ (editor.getHeight(), heightFor (width, 770)) << width;
                toggle.setToggleState (false, juce::sendNotification);
                editor.timerCallback();
                EXPECT_EQ (editor.getWidth(), width) << width;
                EXPECT_EQ (editor.getHeight(), heightFor (width, 940)) << width;
            }
        }
    }
    // The design width is stored as exactly 1.
    EXPECT_EQ (VekComponent::scaleForWidth (1370), 1.0f);
}
