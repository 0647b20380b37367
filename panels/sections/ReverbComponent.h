/*
 * Declares the reverb panel, whose constructor creates and binds the knobs and whose resized and
 * paint place and label them.
 */
#pragma once
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/GraphicHelper.h"
#include "panels/VekSliderAttachment.h"
#include "panels/controls/VekKnobComponent.h"

class VekCore;
class VekDisplay;

// The reverb's four knobs: wet, size, pre-delay and tone. Effect panels take no theme.
class ReverbComponent : public juce::Component
{
public:
    ReverbComponent (VekCore&, VekDisplay&);
    ~ReverbComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    // Filled in by the constructor through sections::addSlider, which names each with its
    // parameter ID.
    std::unique_ptr<VekKnobComponent> wet;
    std::unique_ptr<VekKnobComponent> size;
    std::unique_ptr<VekKnobComponent> preDelay;
    std::unique_ptr<VekKnobComponent> tone;

    // Each binds its knob to a parameter and reports changes to the display.
    std::unique_ptr<VekSliderAttachment> wetAttachment;
    std::unique_ptr<VekSliderAttachment> sizeAttachment;
    std::unique_ptr<VekSliderAttachment> preDelayAttachment;
    std::unique_ptr<VekSliderAttachment> toneAttachment;

    GraphicHelper graphicHelper;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ReverbComponent)
};
