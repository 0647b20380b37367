#pragma once
#include <array>

#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/GraphicHelper.h"
#include "panels/VekShowOnDisplayCallback.h"

class VoiceTuning;
class VekKnobComponent;

// One row of the voice calibration dialog: the six knobs (cutoff, detune, attack, decay,
// release, pan) of one calibration record, which serves two voices (row n: voices n and n + 6).
// Each knob writes its raw value into the record, which derives the value its voices use; the
// row lights up while one of its voices holds a note. The knobs report hover to this row,
// which ignores it, so the parameter display is never touched.
class ServiceControlEntry : public juce::Component, private VekShowOnDisplayCallback
{
public:
    static constexpr int numKnobs = 6;

    ServiceControlEntry (int number, VoiceTuning& record);
    ~ServiceControlEntry() override;

    // Reloads the knobs (without running their handlers) and the active flag, then repaints.
    void refresh();

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Slider& getKnob (int index) noexcept;
    bool isActive() const noexcept { return active; }

    // The texts under the knobs, from the record's derived values.
    static juce::String valueText (int knob, const VoiceTuning& record);

private:
    void showSliderValue (juce::Slider*) override {}

    int number;
    std::array<std::unique_ptr<VekKnobComponent>, numKnobs> knobs;
    VoiceTuning& record;
    GraphicHelper graphicHelper;
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ServiceControlEntry)
};
