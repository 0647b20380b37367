#pragma once
#include <juce_audio_processors/juce_audio_processors.h>

#include "panels/VekDisplayParemterChangedCallback.h"
#include "panels/VekShowOnDisplayCallback.h"

// JUCE's slider attachment plus the display road: hovering or dragging the slider makes its
// parameter the display's active one, and value changes refresh the display while that
// parameter is active. The parameter ID is kept as a copy: the shared ID constants are plain
// C strings, so a reference would dangle on the temporary juce::String made from them.
class VekSliderAttachment : public juce::AudioProcessorValueTreeState::SliderAttachment,
                            public juce::Slider::Listener,
                            public VekShowOnDisplayCallback
{
public:
    VekSliderAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId,
                         juce::Slider& slider, VekDisplayParemterChangedCallback* display);
    ~VekSliderAttachment() override;

    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override {}
    void sliderDragEnded (juce::Slider*) override {}
    void showSliderValue (juce::Slider*) override;

private:
    const juce::String parameterId;
    VekDisplayParemterChangedCallback* display;
    juce::Slider* slider;
};
