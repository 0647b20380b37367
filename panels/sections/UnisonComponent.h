/*
 * Declares the unison panel with its three knobs, their attachments and its graphic helper.
 */
#pragma once
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/GraphicHelper.h"
#include "panels/VekSliderAttachment.h"
#include "panels/controls/VekKnobComponent.h"

class VekCore;
class VekDisplay;

// Unison: number of voices, detune and stereo spread. Effect panels take no theme.
class UnisonComponent : public juce::Component
{
public:
    UnisonComponent (VekCore&, VekDisplay&);
    ~UnisonComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Filled in by the constructor through sections::addSlider, which names each with its
    // parameter ID.
    std::unique_ptr<VekKnobComponent> voices;
    std::unique_ptr<VekKnobComponent> detune;
    std::unique_ptr<VekKnobComponent> spread;

    std::unique_ptr<VekSliderAttachment> voicesAttachment;
    std::unique_ptr<VekSliderAttachment> detuneAttachment;
    std::unique_ptr<VekSliderAttachment> spreadAttachment;

    // Supplies the text colour and the header drawing that paint uses.
    GraphicHelper graphicHelper;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UnisonComponent)
};
