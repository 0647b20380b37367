#pragma once
#include <array>

#include <juce_gui_basics/juce_gui_basics.h>

#include "editor/ServiceControlEntry.h"
#include "panels/VekFrameTimer.h"

class VoiceTuningHandler;
class VekKnobComponent;
class VekTextButtonComponent;

// The voice calibration dialog: one row per calibration record of the engine (six, each serving
// two of the twelve voices) with knobs for small per-voice deviations of cutoff, pitch,
// envelope times and pan, and "RANDOM", which scatters all records around neutral by the
// amount set on the knob beside it. While shown, a 60 ms timer reloads the rows, so they follow
// presets that bring calibrations and light up while their voices sound.
//
// The main view creates it hidden, places it over the synth panels and shows or hides it with
// the top bar's "VT" button. All writes are single floats that the voices read without locks.
class ServiceControlDialog : public juce::Component
{
public:
    static constexpr int maxEntries = 12;

    ServiceControlDialog (juce::Component& parent, VoiceTuningHandler& tunings);
    ~ServiceControlDialog() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    int getNumEntries() const noexcept { return numEntries; }
    ServiceControlEntry& getEntry (int index) noexcept { return *entries[(size_t) index]; }
    void refreshEntries();

    // "RANDOM" at press: every record's cutoff, detune, attack, decay and release drawn
    // around 0.5 with spread `amount` (0: all neutral, 1: anywhere in 0..1); pan stays.
    void randomise (float amount);

    juce::Slider& getAmountKnob() noexcept;
    juce::Button& getRandomButton() noexcept;
    juce::Button& getOkButton() noexcept;
    juce::Label& getTitle() noexcept { return title; }

private:
    void timerCallback();

    std::array<std::unique_ptr<ServiceControlEntry>, maxEntries> entries;
    std::unique_ptr<VekKnobComponent> amountKnob;
    std::unique_ptr<VekTextButtonComponent> randomButton;
    std::unique_ptr<VekTextButtonComponent> okButton;
    juce::Label title;
    VoiceTuningHandler& tunings;
    juce::Component& parent;
    int numEntries = 0;
    VekFrameTimer frameTimer { *this, 60, [this] { timerCallback(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ServiceControlDialog)
};
