#pragma once
#include <memory>

#include <juce_audio_processors/juce_audio_processors.h>

#include "panels/VekDisplay.h"
#include "panels/VekSliderAttachment.h"
#include "panels/controls/VekComboBox.h"
#include "panels/controls/VekTextButtonComponent.h"

// Construction helpers shared by the section panels. Every bound control is created, named
// with its parameter ID (component ID, so the main view and tests can find it), made visible
// and added to the panel, and only then attached, so the attachment's first update lands on
// a control that is already in place.
namespace sections
{
using ComboAttachment = juce::AudioProcessorValueTreeState::ComboBoxAttachment;
using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

// Names and adds a slider of any kind (fader, chooser, knob, bar slider) and binds it to the
// parameter through a VekSliderAttachment that also reports to the display.
template <typename SliderType>
void addSlider (juce::Component& panel, std::unique_ptr<SliderType>& control, std::unique_ptr<VekSliderAttachment>& attachment,
                juce::AudioProcessorValueTreeState& tree, const char* parameterId, VekDisplay& display)
{
    if (control == nullptr)
        control = std::make_unique<SliderType>();
    control->setComponentID (parameterId);
    panel.addAndMakeVisible (*control);
    attachment = std::make_unique<VekSliderAttachment> (tree, parameterId, *control, &display);
}

// A combo box with its items (ids from 1 in the order given) bound to a parameter.
inline void addCombo (juce::Component& panel, std::unique_ptr<VekComboBox>& control, std::unique_ptr<ComboAttachment>& attachment,
                      juce::AudioProcessorValueTreeState& tree, const char* parameterId, const juce::StringArray& items)
{
    control = std::make_unique<VekComboBox>();
    control->setComponentID (parameterId);
    for (int i = 0; i < items.size(); ++i)
        control->addItem (items[i], i + 1);
    panel.addAndMakeVisible (*control);
    attachment = std::make_unique<ComboAttachment> (tree, parameterId, *control);
}

// A latching text toggle bound to a parameter (on at a normalised value of 0.5 or more).
inline void addToggle (juce::Component& panel, std::unique_ptr<VekTextButtonComponent>& control,
                       std::unique_ptr<ButtonAttachment>& attachment, juce::AudioProcessorValueTreeState& tree,
                       const char* parameterId, const juce::String& text)
{
    control = std::make_unique<VekTextButtonComponent> (text, false);
    control->setComponentID (parameterId);
    panel.addAndMakeVisible (*control);
    attachment = std::make_unique<ButtonAttachment> (tree, parameterId, *control);
}

// The text colour of a themed panel before the first theme arrives: transparent, so nothing
// of the panel's own drawing shows until the main view has coloured it.
inline const juce::Colour initialTextColour { 0x00000000 };
inline const juce::Colour initialHeaderColour { 0xff851e1e };
} // namespace sections

namespace sections
{
// A row of knobs: each after the first takes the previous knob's x plus the first knob's width
// plus 4, and the previous knob's y and size.
inline void placeKnobRow (std::initializer_list<juce::Component*> knobs)
{
    juce::Component* first = *knobs.begin();
    juce::Component* previous = nullptr;
    for (auto* k : knobs)
    {
        if (previous != nullptr)
            k->setBounds (previous->getX() + first->getWidth() + 4, previous->getY(), previous->getWidth(), previous->getHeight());
        previous = k;
    }
}
} // namespace sections
