/*
 * Declares the arpeggiator panel. Every control and attachment lives in a public unique_ptr that
 * the constructor fills and that resized and paint dereference. The attachments are declared after
 * the controls, so they are destroyed before them.
 */
#pragma once
#include <memory>

#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/GraphicHelper.h"
#include "panels/VekSliderAttachment.h"
#include "panels/controls/VekComboBox.h"
#include "panels/controls/VekKnobComponent.h"
#include "panels/sections/SectionPanelSupport.h"

class VekCore;
class VekDisplay;

// The arpeggiator: mode, range and sync-mode selectors and the tempo knob. Effect panels take
// no theme.
class ArpComponent : public juce::Component
{
public:
    ArpComponent (VekCore&, VekDisplay&);
    ~ArpComponent() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    std::unique_ptr<VekComboBox> mode;
    std::unique_ptr<VekComboBox> syncMode;
    std::unique_ptr<VekComboBox> range;
    std::unique_ptr<VekKnobComponent> tempo;

    std::unique_ptr<sections::ComboAttachment> modeAttachment;
    std::unique_ptr<sections::ComboAttachment> syncModeAttachment;
    std::unique_ptr<sections::ComboAttachment> rangeAttachment;
    std::unique_ptr<VekSliderAttachment> tempoAttachment;

    // Supplies paint with its text colour and header drawing.
    GraphicHelper graphicHelper;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArpComponent)
};
