#pragma once
#include <array>
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/IColourChanged.h"
#include "editor/VekKeyboardToggleButton.h"
#include "editor/VekSectionPanels.h"
#include "panels/GraphicHelper.h"
#include "panels/VekFrameTimer.h"

class VekCore;
class Params;
class IVekLookAndFeel;
class VekDisplay;
class VekCoreDisplaySource;
class VekButton;
class VekMeterComponent;
class VekColourDialog;
class ServiceControlDialog;
class VekMidiSelectorComponent;
class VekMpeSettingsComponent;
class VekPresetPopupMenu;
class ToolbarComponent;

// The front panel: one component of fixed design size (1370 x 940, or 1370 x 770 while the
// keyboard is hidden) that the editor window scales as a whole. It builds, owns, wires and lays
// out everything on it: the section panels, the parameter display, the keyboard strip, the
// level meter, the top bar, the MIDI output selector, the tuning status line, the artwork and
// the dialogs (MPE settings, voice calibration, colour theme). It paints the background behind
// them and a noise texture over them, polls the meter and the tuning status every 40 ms on
// its window's frames, and receives the colour theme.
//
// The processor's services are reached through VekCore. Those that a build does not attach
// (no engine: no meter levels, calibration records or MIDI output; no MPE processor or
// system-exclusive handler) leave their controls without effect and their dialogs unbuilt.
class VekScalableComponent : public juce::Component, public IColourChanged
{
public:
    static constexpr int designWidth = 1370;
    static constexpr int designHeight = 940;
    static constexpr int designHeightWithoutKeyboard = 770;
    static constexpr int timerPeriodMs = 40;
    static constexpr int ticksPerStatusUpdate = 20;

    VekScalableComponent (VekCore& processor, IVekLookAndFeel& lookAndFeel);
    ~VekScalableComponent() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    // The meter and, every ticksPerStatusUpdate ticks, the tuning status: the frame timer's tick.
    void timerCallback();
    void updateColours (juce::Array<juce::Colour> colours) override;

    //==============================================================================
    // Top-bar actions.
    void toggleMpeSettings();
    void toggleCalibrationDialog (bool show);
    void setCalibrationLock (bool locked);
    // Pushes one parameter dump onto the system-exclusive handler's outgoing queue.
    void sendParameterDump();
    // Shows the colour theme dialog centred on the front panel (the options menu's item).
    void showColourDialog();

    // The dump that "SEND" sends: F0 41 36 00 23 20 01, then for every parameter with a
    // system-exclusive number 0..35 the number and its value byte, then F7.
    static juce::MidiMessage makeParameterDump (Params& params);

    // The status line: MTS-ESP state while its switch is on, else the tuning's name.
    static juce::String makeTuningStatusText (bool mtsSwitchOn, bool masterConnected, const juce::String& scaleName,
                                              const juce::String& tuningName);

    // Keyboard strip colours from the background colour: dark is the background with its
    // lightness capped at 0.2, light lies two thirds of the way from dark to white.
    static std::pair<juce::Colour, juce::Colour> keyboardColoursFor (juce::Colour background); // (light, dark)
    // The middle stop of the background gradient: the background a touch lighter.
    static juce::Colour gradientMiddleFor (juce::Colour background);

    //==============================================================================
    // Children used by the editor window and by tests.
    VekKeyboardToggleButton& getKeyboardToggle() noexcept { return *keyboardToggle; }
    juce::Component* getKeyboardStrip() const noexcept { return sectionPanels.getKeyboardStrip(); }
    VekSectionPanels& getSectionPanels() noexcept { return sectionPanels; }
    VekDisplay& getDisplay() noexcept { return *display; }
    juce::Label& getTuningStatusLabel() noexcept { return tuningStatusLabel; }
    VekMeterComponent& getMeter() noexcept { return *meter; }
    juce::Drawable* getLogo() const noexcept { return logo.get(); }
    VekColourDialog* getColourDialog() const noexcept { return colourDialog; }
    VekPresetPopupMenu* getPresetMenu() const noexcept { return presetMenu.get(); }
    ToolbarComponent* getToolbar() const noexcept { return toolbar.get(); }
    ServiceControlDialog* getCalibrationDialog() const noexcept { return calibrationDialog.get(); }
    VekMidiSelectorComponent* getMidiSelector() const noexcept { return midiSelector.get(); }
    VekMpeSettingsComponent* getMpeSettings() const noexcept { return mpeSettings.get(); }
    juce::Colour getBackgroundColour() const noexcept { return backgroundColour; }
    juce::Colour getTextColour() const noexcept { return textColour; }
    const juce::ColourGradient& getBackgroundGradient() const noexcept { return backgroundGradient; }

    enum TopBarButton { midiLearn, midiClear, midiLock, mpeParameter, mpeSettingsButton, sysex, hold, fxLock, send, vt,
                        calibrationLock, numTopBarButtons };
    VekButton& getTopBarButton (TopBarButton b) noexcept { return *topBarButtons[(size_t) b]; }

private:
    void buildTopBar();
    void buildLogo();
    void updateTuningStatus();

    juce::ColourGradient backgroundGradient;
    juce::Label tuningStatusLabel;
    std::unique_ptr<VekCoreDisplaySource> displaySource;
    std::unique_ptr<VekDisplay> display;
    std::unique_ptr<juce::Drawable> logo;
    // Owned by the preset and options menu, which shows it.
    VekColourDialog* colourDialog = nullptr;
    std::unique_ptr<ServiceControlDialog> calibrationDialog;
    std::unique_ptr<VekMidiSelectorComponent> midiSelector;
    std::unique_ptr<VekMpeSettingsComponent> mpeSettings;
    std::array<std::unique_ptr<VekButton>, numTopBarButtons> topBarButtons;
    VekCore& processor;
    GraphicHelper graphicHelper;
    std::unique_ptr<VekMeterComponent> meter;
    std::array<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>, 7> buttonAttachments;
    int tickCounter = 0;
    VekSectionPanels sectionPanels;
    juce::Colour backgroundColour;
    juce::Colour textColour;
    std::unique_ptr<VekKeyboardToggleButton> keyboardToggle;
    // The menu owns the colour theme dialog; the toolbar (preset bar, icons, browser) uses the
    // menu, so it is declared after it and goes first.
    std::unique_ptr<VekPresetPopupMenu> presetMenu;
    std::unique_ptr<ToolbarComponent> toolbar;
    // Last: goes first, so no tick meets a half-destroyed panel.
    VekFrameTimer frameTimer { *this, timerPeriodMs, [this] { timerCallback(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VekScalableComponent)
};
