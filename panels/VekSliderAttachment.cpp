/*
 * Ties a slider to its parameter and to the display. Hover or drag arrives through showSliderValue
 * and makes the parameter active. Every value change arrives through sliderValueChanged and
 * refreshes the display only while that parameter is active.
 */
#include "panels/VekSliderAttachment.h"

#include "panels/VekSetOnDisplay.h"

VekSliderAttachment::VekSliderAttachment (juce::AudioProcessorValueTreeState& state, const juce::String& id,
                                          juce::Slider& s, VekDisplayParemterChangedCallback* d)
    : juce::AudioProcessorValueTreeState::SliderAttachment (state, id, s),
      parameterId (id),
      display (d),
      slider (&s)
{
    // Only sliders that mix in VekSetOnDisplay report hover; others still refresh through the
    // listener.
    if (auto* control = dynamic_cast<VekSetOnDisplay*> (slider))
        control->setOnDisplay (this);
    slider->addListener (this);
}

VekSliderAttachment::~VekSliderAttachment()
{
    // Undoes both constructor steps.
    slider->removeListener (this);
    // The control must not call back into an attachment that is gone.
    if (auto* control = dynamic_cast<VekSetOnDisplay*> (slider))
        control->setOnDisplay (nullptr);
}

void VekSliderAttachment::sliderValueChanged (juce::Slider*)
{
    // A null display makes both callbacks do nothing.
    if (display != nullptr)
        display->showParameterValueIfActive (parameterId, (float) slider->getValue());
}

void VekSliderAttachment::showSliderValue (juce::Slider*)
{
    if (display != nullptr)
        display->showParameterValue (parameterId, (float) slider->getValue());
}
