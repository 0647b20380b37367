#pragma once
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include "panels/VekSliderAttachment.h"
#include "panels/controls/VekModulationSlider.h"
#include "panels/sections/OnScreenMpeInstrument.h"
#include "panels/sections/VekMidiKeyboardComponent.h"
#include "panels/sections/VekMpeKeyboardComponent.h"

class VekDisplay;

// The strip at the bottom of the front panel: pitch and modulation wheels at the left and the
// on-screen keyboard beside them. The MIDI keyboard shows while the processor's MPE
// instrument is in legacy mode, the MPE keyboard while it is not; a 500 ms timer follows the
// mode and turns both wheels into outlines in MPE mode.
//
// Both keyboards reach the engine through the processor's keyboard state, which the audio
// thread merges into each block: the MIDI keyboard plays into it directly, the MPE keyboard
// through an on-screen instrument that sends each note on its MPE member channel.
class VekKeyboardComponent : public juce::Component, public juce::Timer
{
public:
    VekKeyboardComponent (juce::MidiKeyboardState& keyboardState, VekOnScreenMidi& onScreenMidi,
                          juce::MPEInstrument& processorMpeInstrument, juce::AudioProcessorValueTreeState& nonHostTree,
                          VekDisplay& display);
    ~VekKeyboardComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    // Applies lightColour and darkColour to both keyboards' colours.
    void refreshColours();

    // The white key width the layout gives a strip of this width: a whole number of keys of
    // about 36 pixels spans it.
    static float whiteKeyWidthFor (int stripWidth);

    juce::MPEInstrument* mpeInstrument;

private:
    // Declared before the keyboards: the MPE keyboard listens to it.
    OnScreenMpeInstrument onScreenInstrument;

public:
    VekMidiKeyboardComponent midiKeyboard;
    VekMpeKeyboardComponent mpeKeyboard;
    VekModulationSlider modulationWheel;
    VekModulationSlider pitchWheel;
    std::unique_ptr<VekSliderAttachment> modulationWheelAttachment;
    std::unique_ptr<VekSliderAttachment> pitchWheelAttachment;

    juce::Colour lightColour { 0xff777777 };
    juce::Colour darkColour { 0xff1c1c1e };

    OnScreenMpeInstrument& getOnScreenInstrument() noexcept { return onScreenInstrument; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VekKeyboardComponent)
};
