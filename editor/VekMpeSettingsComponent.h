#pragma once
#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/VekMpeButtonComponent.h"

class VekPropertiesBase;
class VekMpeProcessor;
class VekMpeSliderComponent;
class VekSkewKnobComponent;

// Floating panel over the front panel that edits the MPE processor's settings: MPE on or off,
// the pressure/timbre mix of MPE 1 and MPE 2, rise and fall speed, pressure skew, bipolar
// timbre, and a lock that keeps these settings when presets load. Its controls write straight
// into the processor; only "mpeEnabled" stands behind them, kept in step by the processor's
// switch callback. Clicks on the panel's background fall through to the front panel.
//
// The processor carries the switch out on the audio thread: the dialog only asks for the zone
// or for legacy mode, and for the release of every note after the switch, so no note hangs
// and no voice is touched from the message thread.
class VekMpeSettingsComponent : public juce::Component, public juce::ActionListener
{
public:
    VekMpeSettingsComponent (VekPropertiesBase& settings, VekMpeProcessor& processor, juce::Component& parent,
                             int width, int height);
    ~VekMpeSettingsComponent() override;

    // Reloads the controls from the processor (not the lock, which only writes).
    void updateSettings();
    void actionListenerCallback (const juce::String&) override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // The "ON" button's action.
    void switchMpe (bool on);
    // The "X" button's action: the dialog leaves its parent (it is hidden, not destroyed).
    void close();

    VekMpeButtonComponent& getOnButton() noexcept { return *onButton; }
    VekMpeButtonComponent& getBipolarButton() noexcept { return *bipolarButton; }
    VekMpeButtonComponent& getCloseButton() noexcept { return *closeButton; }
    VekMpeButtonComponent& getLockButton() noexcept { return *lockButton; }
    juce::Slider& getMpe1Slider() noexcept;
    juce::Slider& getMpe2Slider() noexcept;
    juce::Slider& getRiseSlider() noexcept;
    juce::Slider& getFallSlider() noexcept;
    juce::Slider& getSkewKnob() noexcept;

private:
    VekPropertiesBase& settings;
    VekMpeProcessor& processor;
    juce::Component& parent;

    std::unique_ptr<VekMpeButtonComponent> onButton;
    std::unique_ptr<VekMpeSliderComponent> mpe1Slider;
    std::unique_ptr<VekMpeSliderComponent> mpe2Slider;
    std::unique_ptr<VekMpeSliderComponent> riseSlider;
    std::unique_ptr<VekMpeSliderComponent> fallSlider;
    std::unique_ptr<VekMpeButtonComponent> bipolarButton;
    std::unique_ptr<VekSkewKnobComponent> skewKnob;
    std::unique_ptr<VekMpeButtonComponent> closeButton;
    std::unique_ptr<VekMpeButtonComponent> lockButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VekMpeSettingsComponent)
};
