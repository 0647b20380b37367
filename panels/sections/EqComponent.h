/*
 * Declares the equaliser panel, which owns each knob and its attachment through unique_ptr members
 * that the constructor fills.
 */
#pragma once
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/GraphicHelper.h"
#include "panels/VekSliderAttachment.h"
#include "panels/controls/VekKnobComponent.h"

class VekCore;
class VekDisplay;

// The bell equaliser: frequency, Q and gain. Effect panels take no theme.
class EqComponent : public juce::Component
{
public:
    EqComponent (VekCore&, VekDisplay&);
    ~EqComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    GraphicHelper graphicHelper;

    std::unique_ptr<VekKnobComponent> frequency;
    std::unique_ptr<VekKnobComponent> q;
    std::unique_ptr<VekKnobComponent> gain;

    // These are declared after the knobs, so they are destroyed first and never outlive the knob
    // they bind.
    std::unique_ptr<VekSliderAttachment> frequencyAttachment;
    std::unique_ptr<VekSliderAttachment> qAttachment;
    std::unique_ptr<VekSliderAttachment> gainAttachment;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EqComponent)
};
