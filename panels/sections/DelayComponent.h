/*
 * Declares the delay panel, which owns each control and its parameter attachment through
 * unique_ptr members that its constructor fills.
 */
#pragma once
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/GraphicHelper.h"
#include "panels/VekSliderAttachment.h"
#include "panels/controls/VekKnobComponent.h"
#include "panels/controls/VekTextButtonComponent.h"
#include "panels/sections/SectionPanelSupport.h"

// Only references to these types pass through the constructor, so forward declarations are enough
// here.
class VekCore;
class VekDisplay;

// The delay: wet and time knobs, the tempo-sync toggle, and spread, tone and feedback knobs.
// Effect panels take no theme.
class DelayComponent : public juce::Component
{
public:
    DelayComponent (VekCore&, VekDisplay&);
    ~DelayComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    std::unique_ptr<VekKnobComponent> wet;
    std::unique_ptr<VekKnobComponent> time;
    std::unique_ptr<VekTextButtonComponent> sync;
    std::unique_ptr<VekKnobComponent> spread;
    std::unique_ptr<VekKnobComponent> tone;
    std::unique_ptr<VekKnobComponent> feedback;

    // The attachments are declared after the controls, so they are destroyed first and never
    // outlive the control they bind.
    std::unique_ptr<VekSliderAttachment> wetAttachment;
    std::unique_ptr<VekSliderAttachment> timeAttachment;
    std::unique_ptr<sections::ButtonAttachment> syncAttachment;
    std::unique_ptr<VekSliderAttachment> spreadAttachment;
    std::unique_ptr<VekSliderAttachment> toneAttachment;
    std::unique_ptr<VekSliderAttachment> feedbackAttachment;

    // Supplies the text colour and the header drawing that paint uses.
    GraphicHelper graphicHelper;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayComponent)
};
