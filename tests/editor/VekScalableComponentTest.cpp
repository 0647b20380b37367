/*
 * Checks the editor's main view against fixed pixel places, colour themes, the parameter dump
 * behind the send button, the tuning status text and the timer-driven meter and status line. Most
 * tests build a VekComponent over the fixture's core and reach the view through getMainView. The
 * static helpers (section panel places, keyboard colours, the dump and the status text) are called
 * without building an editor. Timer tests call timerCallback directly, so the number of calls
 * decides when the status line is rebuilt.
 */
#include <cmath>
#include <set>

#include "EditorTestSupport.h"
#include "core/Params.h"
#include "core/SysexHandler.h"
#include "editor/ServiceControlDialog.h"
#include "editor/VekColourDialog.h"
#include "editor/VekMidiSelectorComponent.h"
#include "editor/VekMpeSettingsComponent.h"
#include "engine/ParamHelper.h"
#include "editor/VekComponent.h"
#include "editor/VekScalableComponent.h"
#include "panels/VekDisplay.h"
#include "panels/controls/VekButton.h"
#include "panels/controls/VekMeterComponent.h"

using editortest::EditorTest;

namespace
{
using View = VekScalableComponent;
} // namespace

TEST_F (EditorTest, TopBarAndLayoutBounds)
{
    VekComponent editor (*core);
    auto& view = editor.getMainView();

    // Every top-bar button is 26 px high at y 8. mpeParameter and mpeSettingsButton share one
    // rectangle, because the settings button is laid over the parameter button.
    const std::pair<View::TopBarButton, juce::Rectangle<int>> expected[] = {
        { View::fxLock, { 20, 8, 80, 26 } },        { View::hold, { 102, 8, 80, 26 } },
        { View::mpeParameter, { 184, 8, 80, 26 } }, { View::mpeSettingsButton, { 184, 8, 80, 26 } },
        { View::vt, { 797, 8, 30, 26 } },           { View::calibrationLock, { 829, 8, 50, 26 } },
        { View::midiLearn, { 889, 8, 83, 26 } },    { View::midiLock, { 974, 8, 50, 26 } },
        { View::midiClear, { 1026, 8, 50, 26 } },   { View::sysex, { 1092, 8, 60, 26 } },
        { View::send, { 1154, 8, 40, 26 } },
    };
    for (const auto& [button, bounds] : expected)
        EXPECT_EQ (view.getTopBarButton (button).getBounds(), bounds) << view.getTopBarButton (button).getButtonText();

    EXPECT_EQ (view.getKeyboardToggle().getBounds(), juce::Rectangle<int> (266, 8, 80, 26));
    EXPECT_EQ (view.getMeter().getBounds(), juce::Rectangle<int> (1316, 8, 42, 26));
    EXPECT_EQ (view.getDisplay().getBounds(), juce::Rectangle<int> (914, 704, 440, 60));
    EXPECT_EQ (view.getTuningStatusLabel().getBounds(), juce::Rectangle<int> (604, 714, 300, 30));
    ASSERT_NE (view.getColourDialog(), nullptr);
    EXPECT_EQ (view.getColourDialog()->getBounds(), juce::Rectangle<int> (495, 280, 380, 380));

    // The settings "MPE" lies invisibly over the parameter "MPE".
    EXPECT_EQ (view.getTopBarButton (View::mpeSettingsButton).getAlpha(), 0.0f);
    // A higher child index puts the transparent settings button above the parameter button, so it
    // is the topmost of the two while the parameter button stays the one that is seen.
    EXPECT_GT (view.getIndexOfChildComponent (&view.getTopBarButton (View::mpeSettingsButton)),
               view.getIndexOfChildComponent (&view.getTopBarButton (View::mpeParameter)));

    // Hidden keyboard: nothing moves but the colour dialog's centre.
    view.setSize (1370, 770);
    // At 770 px high the dialog is centred: (770 - 380) / 2 = 195, and its x of 495 is (1370 -
    // 380) / 2.
    EXPECT_EQ (view.getColourDialog()->getBounds(), juce::Rectangle<int> (495, 195, 380, 380));
    EXPECT_EQ (view.getDisplay().getBounds(), juce::Rectangle<int> (914, 704, 440, 60));
}

TEST (SectionPanelPlaces, ChainedLayout)
{
    using P = VekSectionPanels;
    // Panels lie in three rows, at y 48 (290 high), 338 (48 + 290, 240 high) and 578 (338 + 240,
    // 118 high). Within a row each x is the previous x plus its width: lfo 20 + 180 puts dco at
    // 200, and 200 + 714 puts vcf at 914.
    const std::pair<P::Panel, juce::Rectangle<int>> expected[] = {
        { P::lfo, { 20, 48, 180, 290 } },     { P::dco, { 200, 48, 714, 290 } },     { P::vcf, { 914, 48, 440, 290 } },
        { P::env, { 20, 338, 424, 240 } },    { P::vca, { 444, 338, 180, 240 } },    { P::control, { 624, 338, 224, 240 } },
        { P::master, { 848, 338, 506, 240 } }, { P::reverb, { 20, 578, 260, 118 } }, { P::delay, { 280, 578, 376, 118 } },
        { P::eq, { 656, 578, 196, 118 } },    { P::arp, { 852, 578, 300, 118 } },    { P::unison, { 1152, 578, 198, 118 } },
    };
    for (const auto& [panel, bounds] : expected)
        EXPECT_EQ (P::getBounds (panel), bounds) << P::getName (panel);
    // For a width of 1370 the keyboard keeps a 20 px margin on each side: 1370 - 2 * 20 = 1330.
    EXPECT_EQ (P::getKeyboardBounds (1370), juce::Rectangle<int> (20, 780, 1330, 150));
}

TEST_F (EditorTest, BuiltPanelsSitInTheirPlaces)
{
    VekComponent editor (*core);
    auto& panels = editor.getMainView().getSectionPanels();
    // Panels for which get returns null are skipped, so only panels that were built are checked.
    for (int i = 0; i < VekSectionPanels::numPanels; ++i)
        if (auto* panel = panels.get ((VekSectionPanels::Panel) i))
        {
            EXPECT_EQ (panel->getBounds(), VekSectionPanels::getBounds ((VekSectionPanels::Panel) i));
            // Being direct children of the main view puts the panels' bounds in the same
            // coordinates as VekSectionPanels::getBounds.
            EXPECT_EQ (panel->getParentComponent(), &editor.getMainView());
            EXPECT_TRUE (panel->isVisible());
        }
}

TEST_F (EditorTest, ThemeReachesDisplayAndBackground)
{
    VekComponent editor (*core);
    auto& view = editor.getMainView();

    // The stored (here: default) theme is applied while the view is built.
    EXPECT_EQ (view.getBackgroundColour(), juce::Colour (0xff303030));
    EXPECT_EQ (view.getTextColour(), juce::Colour (0xffcccccc));
    EXPECT_EQ (view.getDisplay().lcdBackColour, juce::Colour (0xff779966));

    // After this theme, the view background, the display background and the look-and-feel colour
    // under this ID all read 0xff666666.
    auto theme = VekColourDialog::LightGrayColours();
    view.updateColours (theme);
    EXPECT_EQ (view.getBackgroundColour(), juce::Colour (0xff666666));
    EXPECT_EQ (view.getTextColour(), juce::Colour (0xff050505));
    EXPECT_EQ (view.getDisplay().lcdBackColour, juce::Colour (0xffcc4444));
    EXPECT_EQ (view.getDisplay().lcdFrontColour, juce::Colour (0xff121212));
    EXPECT_EQ (view.getDisplay().backgroundColour, juce::Colour (0xff666666));
    EXPECT_EQ (view.getLookAndFeel().findColour (0x16F31), juce::Colour (0xff666666));

    // Seventeen colours change nothing.
    auto shortTheme = VekColourDialog::DarkColours();
    // Removing one entry leaves a theme one entry too short. It is rejected as a whole, so the
    // light-gray values set above all remain.
    shortTheme.removeLast();
    view.updateColours (shortTheme);
    EXPECT_EQ (view.getBackgroundColour(), juce::Colour (0xff666666));
    EXPECT_EQ (view.getDisplay().lcdBackColour, juce::Colour (0xffcc4444));
}

TEST (KeyboardColours, FromBackground)
{
    struct Case
    {
        juce::uint32 background, light, dark, middle;
    };
    // For dark grays, dark equals the background and middle is a little brighter (0x10 becomes
    // 0x19, 0x30 becomes 0x37). White instead gets dark 0x33 and light 0x77 and keeps white as its
    // middle.
    const Case cases[] = {
        { 0xffffffff, 0xff777777, 0xff333333, 0xffffffff },
        { 0xff101010, 0xff5f5f5f, 0xff101010, 0xff191919 },
        { 0xff303030, 0xff757575, 0xff303030, 0xff373737 },
    };
    for (const auto& c : cases)
    {
        const auto [light, dark] = VekScalableComponent::keyboardColoursFor (juce::Colour (c.background));
        EXPECT_EQ (light.getARGB(), c.light) << std::hex << c.background;
        EXPECT_EQ (dark.getARGB(), c.dark) << std::hex << c.background;
        EXPECT_EQ (VekScalableComponent::gradientMiddleFor (juce::Colour (c.background)).getARGB(), c.middle);
    }

    // A coloured light background keeps its hue at lightness 0.2.
    const auto [light, dark] = VekScalableComponent::keyboardColoursFor (juce::Colour (0xffff8080));
    EXPECT_NEAR (dark.getLightness(), 0.2f, 0.01f);
    EXPECT_NEAR (dark.getHue(), juce::Colour (0xffff8080).getHue(), 0.01f);
    juce::ignoreUnused (light);
}

TEST_F (EditorTest, SendDumpHasHeaderPairsAndEnd)
{
    auto& params = core->getParams();
    // Move a continuous and a stepped parameter off their defaults.
    params.getParameter ("VcfCutoff")->setValueNotifyingHost (0.5f);
    // The stepped parameter is set through convertTo0to1 so that its plain value is step 3, which
    // the dump must carry as 3.
    params.getParameter ("DcoWaveSaw")->setValueNotifyingHost (params.getParameter ("DcoWaveSaw")->convertTo0to1 (3.0f));

    const auto dump = VekScalableComponent::makeParameterDump (params);
    const auto* data = dump.getRawData();
    const int size = dump.getRawDataSize();

    // 7 header bytes, then 36 pairs of sysex index and value, then one end byte: 7 + 72 + 1 = 80.
    // This is the size the send test filters on.
    ASSERT_EQ (size, 7 + 36 * 2 + 1);
    const juce::uint8 header[] = { 0xf0, 0x41, 0x36, 0x00, 0x23, 0x20, 0x01 };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (data[i], header[i]) << i;
    EXPECT_EQ (data[size - 1], 0xf7);

    std::set<int> numbers;
    // Pairs start right after the header and step by two. The closing 0xf7 is excluded.
    for (int i = 7; i < size - 1; i += 2)
    {
        const int number = data[i];
        numbers.insert (number);
        const auto id = params.idBySysexIndex[number];
        auto* parameter = params.getParameter (id);
        ASSERT_NE (parameter, nullptr) << number;
        // Float parameters are expected as the normalised value times 127, rounded to nearest: 0.5
        // * 127 = 63.5, + 0.5 = 64. Stepped parameters are expected as their plain value,
        // truncated.
        const int expected = SysexHandler::getIsFloatValue (parameter)
                                 ? (int) std::floor (parameter->getValue() * 127.0 + 0.5)
                                 : (int) std::floor (parameter->convertFrom0to1 (parameter->getValue()));
        EXPECT_EQ (data[i + 1], (juce::uint8) expected) << id;
    }
    // 36 distinct numbers running from 0 to 35 mean each sysex index appears exactly once.
    EXPECT_EQ (numbers.size(), 36u);
    EXPECT_EQ (*numbers.begin(), 0);
    EXPECT_EQ (*numbers.rbegin(), 35);

    const auto cutoffIndex = params.sysexIndexById["VcfCutoff"];
    const auto sawIndex = params.sysexIndexById["DcoWaveSaw"];
    // The cutoff at 0.5 must come out as 64, as traced above, and the saw step as 3.
    for (int i = 7; i < size - 1; i += 2)
    {
        if (data[i] == cutoffIndex)
            EXPECT_EQ (data[i + 1], 64);
        if (data[i] == sawIndex)
            EXPECT_EQ (data[i + 1], 3);
    }
}

TEST_F (EditorTest, SendPushesOneMessagePerPress)
{
    // Without a handler there is no outgoing queue to read, so the test is skipped.
    if (core->sysexHandler == nullptr)
        GTEST_SKIP() << "no system-exclusive handler in this build";

    VekComponent editor (*core);
    auto& send = editor.getMainView().getTopBarButton (View::send);
    // Press and release together must yield a single dump, not one per change of state.
    send.setToggleState (true, juce::sendNotification);  // press
    send.setToggleState (false, juce::sendNotification); // release

    juce::MidiMessage message;
    int count = 0;
    // popOutgoing drains the queue. Only messages shaped like the dump are counted: sysex, 0x36 as
    // the third byte, 80 bytes long.
    while (core->sysexHandler->popOutgoing (message))
        if (message.isSysEx() && message.getRawData()[2] == 0x36 && message.getRawDataSize() == 80)
            ++count;
    EXPECT_EQ (count, 1);
}

TEST (TuningStatus, Texts)
{
    struct Case
    {
        bool mtsOn, master;
        const char* scale;
        const char* tuning;
        const char* expected;
    };
    // With MTS on and a master present, the text names the scale and ignores the tuning. With MTS
    // on and no master it reports the missing server. With MTS off it shows the tuning name, and
    // when that is empty it shows "Microtuning Disabled".
    const Case cases[] = {
        { true, true, "Bohlen-Pierce", "Ignored", "MTS server connected: Bohlen-Pierce" },
        { true, true, "", "", "MTS server connected: " },
        { true, false, "", "Just", "MTS server not connected!" },
        { false, true, "Bohlen-Pierce", "Just 5-limit", "Just 5-limit" },
        { false, false, "", "", "Microtuning Disabled" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (VekScalableComponent::makeTuningStatusText (c.mtsOn, c.master, c.scale, c.tuning), juce::String (c.expected));
}

TEST_F (EditorTest, StatusLineOnTheFirstTickAndEveryTwentieth)
{
    VekComponent editor (*core);
    auto& view = editor.getMainView();
    view.getTuningStatusLabel().setText ("stale", juce::dontSendNotification);
    // Counting calls from zero, calls 0 and 20 rebuild the label, while calls 1 to 19 leave
    // "stale" in place.
    view.timerCallback(); // first tick: rebuilt
    EXPECT_NE (view.getTuningStatusLabel().getText(), "stale");
    const auto text = view.getTuningStatusLabel().getText();
    // The text depends on the core's microtuning state, so both forms are accepted.
    EXPECT_TRUE (text == "Microtuning Disabled" || text.startsWith ("MTS server")) << text;

    view.getTuningStatusLabel().setText ("stale", juce::dontSendNotification);
    for (int i = 1; i < 20; ++i)
        view.timerCallback();
    EXPECT_EQ (view.getTuningStatusLabel().getText(), "stale");
    view.timerCallback(); // tick 20
    EXPECT_NE (view.getTuningStatusLabel().getText(), "stale");
}

TEST_F (EditorTest, EngineServicesOnTheFrontPanel)
{
    editortest::AttachedEngine engine (*core);
    VekComponent editor (*core);
    auto& view = editor.getMainView();
    // The ParamHelper reached through the attached engine holds the voice tunings and the
    // microtuning state that the view reads.
    auto* settings = engine->getParamHelper();

    // MIDI output selector after "SEND".
    ASSERT_NE (view.getMidiSelector(), nullptr);
    // The selector starts 2 px after the send button, which ends at 1154 + 40 = 1194.
    EXPECT_EQ (view.getMidiSelector()->getBounds(), juce::Rectangle<int> (1196, 8, 114, 26));

    // "VT" shows and hides the calibration dialog over the synth panels.
    auto* calibration = view.getCalibrationDialog();
    ASSERT_NE (calibration, nullptr);
    // The calibration dialog already exists but is only parented to the view while VT is on.
    EXPECT_EQ (calibration->getParentComponent(), nullptr);
    auto& vt = view.getTopBarButton (View::vt);
    vt.setToggleState (true, juce::sendNotification);
    EXPECT_EQ (calibration->getParentComponent(), &view);
    // The dialog spans the full width from just below the top bar down to y 696, where the last
    // panel row ends (578 + 118).
    EXPECT_EQ (calibration->getBounds(), juce::Rectangle<int> (0, 41, 1370, 655));
    vt.setToggleState (false, juce::sendNotification);
    EXPECT_EQ (calibration->getParentComponent(), nullptr);

    // Calibration "LOCK" writes the lock flag.
    view.getTopBarButton (View::calibrationLock).setToggleState (true, juce::sendNotification);
    EXPECT_TRUE (settings->voiceTunings->lock);

    // Meter: 1 - (1 - peak)^3.
    engine->peakLeft = 0.5f;
    engine->peakRight = 0.0f;
    view.timerCallback();
    // 1 - (1 - 0.5)^3 = 1 - 0.125 = 0.875, and a peak of 0 gives 0.
    EXPECT_FLOAT_EQ (view.getMeter().leftLevel, 0.875f);
    EXPECT_FLOAT_EQ (view.getMeter().rightLevel, 0.0f);

    // Tuning status from the engine's tuning, rebuilt every 20th tick.
    settings->microtuning.setTuningName ("Just 5-limit");
    // Twenty calls guarantee one rebuild whatever the tick counter stood at.
    for (int i = 0; i < 20; ++i)
        view.timerCallback();
    EXPECT_EQ (view.getTuningStatusLabel().getText(), "Just 5-limit");
    settings->microtuning.MtsEnabled = true;
    for (int i = 0; i < 20; ++i)
        view.timerCallback();
    // With a master present the text would name the scale, so the text is only checked when there
    // is none.
    if (! settings->microtuning.hasMtsMaster())
        EXPECT_EQ (view.getTuningStatusLabel().getText(), "MTS server not connected!");
}

TEST_F (EditorTest, MpeButtonOpensTheSettingsWithoutSwitchingMpe)
{
    VekComponent editor (*core);
    auto& view = editor.getMainView();
    ASSERT_NE (view.getMpeSettings(), nullptr);
    const float before = core->getParams().getParameter ("mpeEnabled")->getValue();

    auto& settingsButton = view.getTopBarButton (View::mpeSettingsButton);
    // Toggling to the opposite of the current state works whatever the button starts at. The first
    // toggle parents the settings to the view, and the second removes them.
    settingsButton.setToggleState (! settingsButton.getToggleState(), juce::sendNotification);
    EXPECT_EQ (view.getMpeSettings()->getParentComponent(), &view);
    settingsButton.setToggleState (! settingsButton.getToggleState(), juce::sendNotification);
    EXPECT_EQ (view.getMpeSettings()->getParentComponent(), nullptr);
    EXPECT_EQ (core->getParams().getParameter ("mpeEnabled")->getValue(), before);
}
